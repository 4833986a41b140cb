/*
 * Answers questions about a profile body by reading string attributes off the body and its faces,
 * then testing the geometry of the faces found. The role lookups walk the body's face list; the
 * faces they return feed the common-edge and straightness tests and the moulding-line side of the
 * flip test. The naming and flip functions build their library key from the same two body
 * attributes. No state is kept between calls, so each question reads the attributes and faces
 * afresh.
 */
#include "ship/no/ind/endcuts/ship_profile_cutout_faces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/shipzr_string_attributes.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/solid_faces.h"

namespace Vemo {
namespace Ship {

namespace {

std::vector<tag_t> FacesOf(tag_t body) {
    int count = 0;
    tag_t* faces = nullptr;
    // A null body and a non-zero status both give an empty list, so the role loops simply find
    // nothing.
    if (!body || ES_solid_ask_faces(body, &count, &faces)) return {};
    return Kernel::Take(count, faces);
}

// A string attribute's value; false ("" out) without one.
bool FaceStringAttribute(tag_t object, const char* title, std::string* value) {
    char* text = nullptr;
    const bool found = SHIPZR_get_string_attribute(object, title, &text);
    *value = found && text ? text : "";
    SM_free(text);
    return found;
}

// The outward unit normal of the face of the list nearest the point (part
// units); false when no face answers.
bool NearestFaceNormal(const std::vector<tag_t>& faces, const Math::Point3& at, Math::Vector3* normal) {
    // Squared distances are enough to rank the faces. The strict comparison keeps the earlier face
    // on a tie, and the normal stays untouched when no face answers.
    double best = std::numeric_limits<double>::max();
    bool found = false;
    for (tag_t face : faces) {
        Math::Point3 on;
        Math::Vector3 n;
        if (!SPT_AskFacePointAndNormal(face, at, &on, &n)) continue;
        const double dx = on.x - at.x, dy = on.y - at.y, dz = on.z - at.z;
        const double d = dx * dx + dy * dy + dz * dz;
        if (d < best) {
            best = d;
            *normal = n;
            found = true;
        }
    }
    return found;
}

}  // namespace

tag_t ProfileCutoutFaceOfRole(tag_t body, const char* role) {
    for (tag_t face : FacesOf(body)) {
        std::string value;
        // This comparison is case-sensitive, unlike the one in ProfileCutoutCountFacesOfRole, so a
        // face counted there may not be found here.
        if (FaceStringAttribute(face, "MK_TYPE", &value) && value == role) return face;
    }
    return NULL_TAG;
}

int ProfileCutoutCountFacesOfRole(tag_t body, const char* role, tag_t* last) {
    int count = 0;
    *last = NULL_TAG;
    for (tag_t face : FacesOf(body))
        if (SHIP_UTILS_HasAttributeValue(face, "MK_TYPE", role, false)) {
            ++count;
            *last = face;
        }
    return count;
}

tag_t ProfileCutoutCommonEdge(tag_t first, tag_t second) {
    if (!first || !second) return NULL_TAG;
    const std::vector<tag_t> others = FACE_ask_edges(second);
    for (tag_t edge : FACE_ask_edges(first))
        if (std::find(others.begin(), others.end(), edge) != others.end()) return edge;
    return NULL_TAG;
}

bool ProfileCutoutEdgeIsLinear(tag_t edge) {
    const tag_t kernel = edge ? TOPOL_ask_kernel_entity(edge) : NULL_TAG;
    // This also answers true for a null edge, so a caller that needs a real edge must test for it
    // first.
    if (!Kernel::Alive(kernel)) return true;
    tag_t curve = NULL_TAG;
    return QG_EDGE_ask_curve(kernel, &curve) == 0 && Kernel::ClassOf(curve) == QG_CLASS_line;
}

bool ProfileCutoutBodyIsLinear(tag_t body) {
    tag_t mold = NULL_TAG, base = NULL_TAG;
    if (ProfileCutoutCountFacesOfRole(body, "MOLDINGLINE", &mold) != 1) return false;
    if (ProfileCutoutCountFacesOfRole(body, "BASELINE", &base) < 1) return false;
    const tag_t edge = ProfileCutoutCommonEdge(mold, base);
    // The edge is tested before the call because ProfileCutoutEdgeIsLinear would call a missing
    // edge straight, while faces that share no edge must give false here.
    return edge && ProfileCutoutEdgeIsLinear(edge);
}

bool ProfileCutoutLibraryName(tag_t body, const std::string& cutoutSize, std::string* name) {
    std::string parameter, size;
    const bool hasParameter = FaceStringAttribute(body, "VUZ_PARAMETER", &parameter);
    // The separators stay when a part is missing: parameter "A", no size and cutout size "C" give
    // "A__C".
    const bool hasSize = FaceStringAttribute(body, "VUZ_SIZE", &size);
    *name = hasParameter || hasSize ? parameter + "_" + size + "_" + cutoutSize : "";
    return hasParameter || hasSize;
}

bool ProfileCutoutIsFlipped(tag_t body, tag_t guideSection, tag_t selectFaces) {
    // The library's answer for the profile's section.
    std::string parameter, size;
    const bool hasParameter = FaceStringAttribute(body, "VUZ_PARAMETER", &parameter);
    const bool hasSize = FaceStringAttribute(body, "VUZ_SIZE", &size);
    const bool library =
        (hasParameter || hasSize) && SHIP_LIBRARY_sketch_is_flipped("ProfileLib", UString(parameter + "_" + size));
    // Without the guide's curves and the selected faces it is not flipped.
    const std::vector<tag_t> curves = guideSection ? SC_section_ask_all_members(guideSection) : std::vector<tag_t>{};
    const std::vector<tag_t> faces = selectFaces ? SC_ask_faces(selectFaces) : std::vector<tag_t>{};
    if (curves.empty() || faces.empty()) return false;
    // The start of the first curve and its unit tangent.
    const tag_t curve = CURVE_ask_kernel_curve(curves.front());
    if (!Kernel::Alive(curve)) return false;
    double interval[2] = {0, 0};
    CURVE_ask_interval(curves.front(), interval);
    double p[3], t[3];
    if (QG_CURVE_eval_with_tangent(curve, interval[0], 0, p, t)) return false;
    // The kernel evaluates in its own units, while the guide point must be in part units for the
    // nearest-face search.
    const double back = 1.0 / Units::PartToKernel();
    const Math::Point3 at{p[0] * back, p[1] * back, p[2] * back};
    const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    // A vanishing tangent has no direction, and dividing by its length would spoil the cross
    // product below.
    if (length <= 1e-10) return false;
    const Math::Vector3 tangent{t[0] / length, t[1] / length, t[2] / length};
    // The way the tangent turns on the nearest select face.
    Math::Vector3 n;
    if (!NearestFaceNormal(faces, at, &n)) return false;
    // This is the cross product of the tangent with the reversed face normal. Tangent (1,0,0) and
    // normal (0,0,1) give d = (0,1,0).
    const Math::Vector3 d{tangent.y * -n.z - tangent.z * -n.y, tangent.z * -n.x - tangent.x * -n.z,
                          tangent.x * -n.y - tangent.y * -n.x};
    // Seen from the moulding-line face.
    Math::Vector3 m;
    const tag_t mold = ProfileCutoutFaceOfRole(body, "MOLDINGLINE");
    if (!mold || !NearestFaceNormal({mold}, at, &m)) return false;
    // The sign of s tells whether d points with or against the moulding-line normal. With d =
    // (0,1,0), a normal m = (0,1,0) gives s = 1, which is flipped only if the library says so; m =
    // (0,-1,0) gives s = -1, flipped only if it does not. Within the tolerance of zero the side is
    // undecided and the answer is false.
    const double s = m.x * d.x + m.y * d.y + m.z * d.z, e = MODL_ask_distance_tolerance();
    return (s > e && library) || (s < -e && !library);
}

}  // namespace Ship
}  // namespace Vemo
