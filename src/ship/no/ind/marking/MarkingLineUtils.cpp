#include "ship/no/ind/marking/MarkingLineUtils.h"

#include "ship/no/ind/core/ship_utils_faces.h"

namespace Vemo {
namespace Ship {
namespace MarkingLineUtils {

std::set<tag_t> GetFacesByAttributeName(tag_t body, const char* title, const char* definition, const char* value,
                                        unsigned char sameSurface) {
    return SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(body, title, definition, value, sameSurface != 0);
}

}  // namespace MarkingLineUtils
}  // namespace Ship
}  // namespace Vemo
