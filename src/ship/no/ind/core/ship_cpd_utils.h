// The collaborative-design utilities the builders map, link, load and
// clone through. The host hands them out for each use; a host without them
// is a failure of the caller, raised with its source.
#pragma once
#include "vemo/commit_services.h"
#include "vemo/error.h"

namespace Vemo {
namespace Ship {

inline CPD::ICPDUtils* CpdUtils(const char* source) {
    CPD::ICPDUtils* utils = CPD::AskUtils();
    if (!utils) ERROR_raise(source, __LINE__, ERROR_NULL_PTR, "The collaborative-design utilities are missing.");
    return utils;
}

}  // namespace Ship
}  // namespace Vemo
