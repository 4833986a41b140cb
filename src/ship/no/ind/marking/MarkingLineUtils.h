// Face queries of the marking lines that other subsystems share.
#pragma once
#include <set>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {
namespace MarkingLineUtils {

// The kernel faces of the host body whose host attribute `title` or kernel
// attribute `definition` has the value (with the faces on their surfaces
// when `sameSurface` is set). The marking lines answer repeated queries from
// their face cache while one is active; without one the search runs each time.
KEELFORM_EXPORT std::set<tag_t> GetFacesByAttributeName(tag_t body, const char* title, const char* definition,
                                                        const char* value, unsigned char sameSurface);

}  // namespace MarkingLineUtils
}  // namespace Ship
}  // namespace Vemo
