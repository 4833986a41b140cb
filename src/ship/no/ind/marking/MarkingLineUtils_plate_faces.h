// Faces of plates that the marking lines and the on-stiffener test share:
// the cutting-side faces of a body and a plate's edge (thickness) faces.
#pragma once
#include <set>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {
namespace MarkingLineUtils {

// The kernel faces of the body (host tag) whose "MK_SIDE" (host or kernel
// form) is the configured cutting-side name.
KEELFORM_EXPORT void GetCuttingSideFaces(std::set<tag_t>& faces, tag_t body);
// The edge faces of the plate the side faces (kernel tags) belong to: its
// faces other than the side faces and their opposite faces whose normal
// stands within the angle (degrees) of square to the first side face's.
KEELFORM_EXPORT void GetPlateEdgeFaces(const std::set<tag_t>& sideFaces, double angle, std::set<tag_t>& edgeFaces);

}  // namespace MarkingLineUtils
}  // namespace Ship
}  // namespace Vemo
