// Planes, corners, boxes and the section reference set of ship sections.
#include "ship/no/ind/definition/ship_section_utils.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/definition/Ship_ShipGridSorter.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/jam_host_interfaces.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/surface_props.h"

namespace Vemo {
namespace Ship {
namespace Section {

namespace {

// Computes planes, corners and boxes, and keeps a section reference set in step with the section's
// bodies. RefreshSectionSet draws on most of the helpers: it finds or makes the set, boxes each
// body in the frame of the grid's main planes, keeps the planes that fall inside and finally
// removes the members it did not keep. During the run, one local set mirrors the members to
// prevent double adds, and two others collect the bodies and planes that stay.
double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool isDatumPlane(tag_t object) {
    OM::Object* o = object ? TAG_ask_pointer_of_tag(object) : nullptr;
    // The class must match exactly; an object of a subclass does not count.
    return o && o->GetClassId() == DPLANEClassId;
}

// The layer and colour of section bodies; a hidden user layer is shown.
void showSectionBody(PART_part* work, tag_t body) {
    int layer = PMAN_ask_int("PMAN_Ship_Section_Volume_Layer");
    int colour = PMAN_ask_int("PMAN_Ship_Section_Volume_Color");
    // Layer 0 leaves the body on its layer, while the colour is set in either case.
    if (layer != 0) PART_set_layer(body, layer);
    if (layer > 0 && layer <= PART_LAYER_LAST_USER) {
        auto* layers = static_cast<JAM::LayerManager_Interface*>(
            JAM::ClassInitializer::GetUnjournalledInterface("Layer.LayerManager"));
        if (layers) {
            int states[PART_LAYER_LAST_USER];
            layers->GetStates(OM_ask_object_tag(work), states);
            // Layers count from 1 and the array from 0, so layer 5 is states[4]. The range test
            // above keeps the index inside the array.
            if (states[layer - 1] == LAYER_STATE_HIDDEN) {
                states[layer - 1] = LAYER_STATE_VISIBLE;
                layers->SetStates(OM_ask_object_tag(work), states);
            }
        }
    }
    DISPLAY_set_color(body, colour);
}

}  // namespace

tag_t FindPlaneByName(const PART_part* part, const std::string& name) {
    if (!part || name.empty()) return NULL_TAG;
    // Objects of other kinds may bear the same name, so the first datum plane is taken rather than
    // the first object.
    for (tag_t t : OBJ_ask_objects_of_name(part, name.c_str()))
        if (isDatumPlane(t)) return t;
    return NULL_TAG;
}

bool PlaneOf(tag_t plane, double point[3], double normal[3]) {
    return plane && DPLANE_ask(plane, point, normal);
}

bool Corner(tag_t a, tag_t b, tag_t c, double corner[3]) {
    double pa[3], na[3], pb[3], nb[3], pc[3], nc[3];
    if (!PlaneOf(a, pa, na) || !PlaneOf(b, pb, nb) || !PlaneOf(c, pc, nc)) return false;
    int kind = 0;
    double q[3], d[3];
    h634(pa, na, pb, nb, &kind, q, d);
    // Parallel or coincident planes have no single line in common, so there is no corner.
    if (kind != H634_LINE) return false;
    // The line q + t d meets the third plane where (q + t d - pc) . nc = 0.
    double den = dot(d, nc);
    // The limit grows with the lengths of both vectors, so the test depends on the angle and not
    // on their size. A zero vector gives 0 <= 0 and is refused too, which keeps the division below
    // from dividing by zero.
    if (std::fabs(den) <= 1e-12 * std::sqrt(dot(d, d)) * std::sqrt(dot(nc, nc))) return false;
    double w[3] = {pc[0] - q[0], pc[1] - q[1], pc[2] - q[2]};
    // With q = (0,0,0), d = (0,0,1) and a third plane through (0,0,5) with normal (0,0,1), den is
    // 1 and t is 5, so the corner is (0,0,5).
    double t = dot(w, nc) / den;
    for (int i = 0; i < 3; ++i) corner[i] = q[i] + t * d[i];
    return true;
}

double OffsetValue(const EXP_expression* offset) { return offset ? SHIP_UTILS_EvaluateExpressionRHS(offset) : 0.0; }

bool BoxInFrame(const PART_part* part, tag_t kernelBody, const double origin[3], const double z[3],
                const double x[3], double box[6]) {
    if (!part || !kernelBody) return false;
    // Only positions and lengths are scaled, the axes being directions. With a scale of 0.001 an
    // origin at 2000 goes in as 2, and a box value of 3 comes back as 3000.
    const double s = PART_ask_kernel_scale(part);
    QG_TOPOL_find_nabox_o_t options{};
    options.o_t_version = 1;
    options.have_basis = true;
    for (int i = 0; i < 3; ++i) {
        options.basis_set.location[i] = origin[i] * s;
        options.basis_set.axis[i] = z[i];
        options.basis_set.ref_direction[i] = x[i];
    }
    QG_NABOX_t nabox{};
    QG_TOPOL_find_nabox(1, &kernelBody, nullptr, &options, &nabox);
    for (int i = 0; i < 6; ++i) box[i] = nabox.box[i] / s;
    return true;
}

bool IsSolidBody(tag_t body) {
    // An occurrence is refused before its kernel body is asked for.
    if (!body || OCC_is_occurrence(body)) return false;
    tag_t kernel = SOLID_ask_kernel_body(body);
    if (!kernel) return false;
    int type = 0;
    QG_BODY_ask_type(kernel, &type);
    return type == QG_BODY_type_solid;
}

std::vector<tag_t> BodiesOfPart(const PART_part* part) {
    std::vector<tag_t> out;
    if (!part) return out;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(const_cast<PART_part*>(part))))
        if (tag_t b = FREC_ask_body(r)) out.push_back(b);
    return out;
}

tag_t RefreshSectionSet(PART_part* work, const ShipGridSorter& sorter, const RefreshInput& in) {
    // A section made without a section part has no name: no reference set
    // (the part refuses an empty name) and so no section part.
    if (in.setName.empty()) return NULL_TAG;
    tag_t set = OCC_find_ref_set_by_name(work, in.setName.c_str());
    if (!set) {
        const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        set = PART_create_ref_set(work, in.setName.c_str(), origin, identity);
    }
    std::vector<tag_t> current = REFSET_ask_members(set);
    // Mirrors the set's members and is updated with each add, so that nothing is added twice.
    std::set<tag_t> members(current.begin(), current.end());
    std::set<tag_t> bodies, planes;
    auto keepPlane = [&](tag_t plane) {
        if (!plane) return;
        if (!members.count(plane)) {
            REFSET_add_members(set, 1, &plane);
            members.insert(plane);
        }
        // Recorded even when the plane was a member already, since the clean-up at the end removes
        // whatever is not recorded. A null plane is ignored, so the sorter's unset planes can be
        // passed in.
        planes.insert(plane);
    };
    const double tol = MODL_ask_distance_tolerance();
    double yPoint[3], xNormal[3], zNormal[3], unused[3];
    // The frame takes its origin from the main Y plane and its x and z axes from the normals of
    // the main X and Z planes. The chain stops at the first missing plane, and the points and
    // normals are then not used.
    const bool haveFrame = PlaneOf(sorter.m_mainPlaneY, yPoint, unused) &&
                           PlaneOf(sorter.m_mainPlaneX, unused, xNormal) &&
                           PlaneOf(sorter.m_mainPlaneZ, unused, zNormal);
    // Stays 0 when no index name matches, so the first list of Y frames is then used.
    int yIndex = 0;
    for (std::size_t i = 0; i < sorter.m_yIndexNames.size(); ++i)
        if (sorter.m_yIndexNames[i].str() == in.yIndexName) yIndex = static_cast<int>(i);
    for (tag_t body : in.bodies) {
        bodies.insert(body);
        showSectionBody(work, body);
        double box[6];
        if (haveFrame && BoxInFrame(work, SOLID_ask_kernel_body(body), yPoint, zNormal, xNormal, box)) {
            // Axis 0, 1 or 2 picks the low value and, three places on, the high one. With a box
            // from 0 to 100 and a tolerance of 0.01, a plane at 100.005 is inside and one at
            // 100.02 is not.
            auto inside = [&](double c, int axis) { return c > box[axis] - tol && c < box[axis + 3] + tol; };
            for (const auto& [c, plane] : sorter.m_xPlanes)
                if (inside(c, 0)) keepPlane(plane);
            for (const std::string& name : in.extraX)
                if (tag_t p = FindPlaneByName(work, name)) keepPlane(p);
            if (yIndex < static_cast<int>(sorter.m_yFrameNamePositions.size()))
                for (const auto& pair : sorter.m_yFrameNamePositions[yIndex])
                    if (inside(pair.position, 1))
                        if (tag_t p = FindPlaneByName(work, pair.name.str())) keepPlane(p);
            for (const auto& [c, plane] : sorter.m_zPlanes)
                if (inside(c, 2)) keepPlane(plane);
            for (const std::string& name : in.extraZ)
                if (tag_t p = FindPlaneByName(work, name)) keepPlane(p);
        }
        // These are kept even when there is no frame or box, but only once there is a body: an
        // empty body list retains no plane, and the last step then empties the set.
        for (tag_t p : {sorter.m_mainPlaneX, sorter.m_mainPlaneY, sorter.m_mainPlaneZ, sorter.m_xMinPlane,
                        sorter.m_yMinPlane, sorter.m_zMinPlane, sorter.m_xMaxPlane, sorter.m_yMaxPlane,
                        sorter.m_zMaxPlane})
            keepPlane(p);
        if (!members.count(body)) {
            REFSET_add_members(set, 1, &body);
            members.insert(body);
        }
    }
    if (in.withSheets)
        for (const auto& [name, sheet] : sorter.m_sheetBodiesByName) {
            // Works on the planes retained above, so it has to follow the loop over the bodies.
            tag_t plane = FindPlaneByName(work, name);
            if (!plane || !planes.count(plane)) continue;
            bodies.insert(sheet);
            if (!members.count(sheet)) {
                REFSET_add_members(set, 1, &sheet);
                members.insert(sheet);
            }
        }
    // Gathered first and removed in one call, so the member list is not changed while it is
    // walked.
    std::vector<tag_t> stale;
    for (tag_t m : REFSET_ask_members_by_selector(set, REFSET_SELECT_ALL))
        if (!planes.count(m) && !bodies.count(m)) stale.push_back(m);
    if (!stale.empty()) REFSET_remove_members(set, static_cast<int>(stale.size()), stale.data());
    return set;
}

std::string LeafName(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = leaf.find_last_of('.');
    // The directory is already gone, so its dots do not matter. "frames/fr.10.prt" gives "fr.10",
    // and a leaf such as ".prt", whose only dot comes first, is kept whole.
    return dot == std::string::npos || dot == 0 ? leaf : leaf.substr(0, dot);
}

}  // namespace Section
}  // namespace Ship
}  // namespace Vemo
