// A customer default's text as it is set (empty when unset), for the
// features that only read one: identifiers, labels, the ship number.
#pragma once
#include <string>

#include "vemo/env.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

inline std::string CustomerDefault(const char* key) {
    char* text = PMAN_ask_string(key);
    std::string value = text ? text : "";
    SM_free(text);
    return value;
}

}  // namespace Ship
}  // namespace Vemo
