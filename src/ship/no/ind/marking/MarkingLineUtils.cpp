#include "ship/no/ind/marking/MarkingLineUtils.h"

#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/kernel.h"

namespace Vemo {
namespace Ship {
namespace MarkingLineUtils {

std::set<tag_t> GetFacesByAttributeName(tag_t body, const char* title, const char* definition, const char* value,
                                        unsigned char sameSurface) {
    return SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(body, title, definition, value, sameSurface != 0);
}

void CollectSessionEntities(int flags, std::set<tag_t>& out) {
    if (flags == 0) return;
    out.clear();
    // The kernel keeps one partition, the session's: its bodies and free
    // geometry are everything it holds.
    if (flags & COLLECT_SESSION_BODIES)
        for (tag_t b : Kernel::List(QG_SESSION_ask_bodies)) out.insert(b);
    if (flags & COLLECT_SESSION_GEOMETRY)
        for (tag_t g : Kernel::List(QG_SESSION_ask_geoms)) out.insert(g);
}

}  // namespace MarkingLineUtils
}  // namespace Ship
}  // namespace Vemo
