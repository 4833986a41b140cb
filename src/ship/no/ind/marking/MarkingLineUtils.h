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

// What the kernel session holds: with flag bit 1 every body, with bit 2
// every piece of free geometry (curves, surfaces, points of no topology).
// Flags 0 leave `out` as it is; otherwise it is cleared first.
enum { COLLECT_SESSION_BODIES = 1, COLLECT_SESSION_GEOMETRY = 2 };
KEELFORM_EXPORT void CollectSessionEntities(int flags, std::set<tag_t>& out);

}  // namespace MarkingLineUtils
}  // namespace Ship
}  // namespace Vemo
