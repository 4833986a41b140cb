// Cutting-side and edge faces of plates.
#include "ship/no/ind/marking/MarkingLineUtils_plate_faces.h"

#include <cmath>
#include <string>

#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/modeling_measure.h"

namespace K = Vemo::Ship::Kernel;

namespace Vemo {
namespace Ship {
namespace MarkingLineUtils {

// Picks out a plate's faces for marking: those named as the cutting side by attribute, and those
// standing roughly square to its sides. The configured face name is read once and kept for the
// rest of the process, so a later change of the default is not seen. Both functions add to the
// caller's set without clearing it.
void GetCuttingSideFaces(std::set<tag_t>& faces, tag_t body) {
    static const std::string name = [] {
        std::string value;
        ReadCustomerDefault("PMAN_Ship_Manufacturing_Cutting_Face_Name", &value);
        return value;
    }();
    std::set<tag_t> found =
        SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(body, "MK_SIDE", "RAREVIRE/MK_SIDE", name.c_str(), false);
    faces.insert(found.begin(), found.end());
}

void GetPlateEdgeFaces(const std::set<tag_t>& sideFaces, double angle, std::set<tag_t>& edgeFaces) {
    if (sideFaces.empty()) return;
    tag_t first = *sideFaces.begin();
    double point[3], normal[3];
    if (!MODL_ask_face_point_and_normal(first, point, normal)) return;
    std::set<tag_t> sides = sideFaces;
    // Opposite faces join the sides so that the loop below skips them as well.
    for (tag_t f : sideFaces)
        if (tag_t opposite = SHIP_UTILS_getOppositeFace(f)) sides.insert(opposite);
    tag_t body = NULL_TAG;
    QG_FACE_ask_body(first, &body);
    // An angle of 5 degrees gives a limit of about 0.087: a face 87 degrees from the reference
    // normal gives 0.052 and is taken, one at 80 degrees gives 0.174 and is not.
    const double limit = std::sin(angle * 3.14159265358979323846 / 180.0);
    for (tag_t f : K::BodyFaces(body)) {
        if (sides.count(f)) continue;
        double p[3], n[3];
        if (!MODL_ask_face_point_and_normal(f, p, n)) continue;
        if (std::fabs(K::Dot(n, normal)) <= limit) edgeFaces.insert(f);
    }
}

}  // namespace MarkingLineUtils
}  // namespace Ship
}  // namespace Vemo
