// Moulding and base faces of profiles and collar-plate placement.
#include "ship/no/ind/core/ship_utils_collar_plate.h"

#include <cmath>
#include <vector>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_topology.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/rules/ship_library.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/sm.h"

namespace K = Vemo::Ship::Kernel;
namespace Units = Vemo::Ship::Units;

namespace {

// The shared edge of the two faces nearest the reference; 0 without one.
tag_t NearestSharedEdge(tag_t a, tag_t b, tag_t reference) {
    // The faces may meet in several edges. If the nearest search names none, the first is taken,
    // so faces that touch always yield an edge.
    std::vector<tag_t> common = K::CommonEdges(a, b);
    if (common.empty()) return NULL_TAG;
    tag_t edge = NULL_TAG;
    SHIP_UTILS_find_nearest_topol(reference, common.data(), static_cast<int>(common.size()), &edge);
    return edge ? edge : common.front();
}


void SetVector(Vemo::Math::Vector3* v, const double d[3]) {
    v->x = d[0];
    v->y = d[1];
    v->z = d[2];
}

}  // namespace

void SHIP_UTILS_set_to_array(const std::set<tag_t>& set, tag_t** array, int* count) {
    *count = static_cast<int>(set.size());
    *array = nullptr;
    if (set.empty()) return;
    *array = static_cast<tag_t*>(SM_alloc(set.size() * sizeof(tag_t)));
    int i = 0;
    for (tag_t t : set) (*array)[i++] = t;
}

void SHIP_UTILS_find_possible_moldline_and_baseline_faces(tag_t profileBody, tag_t reference, tag_t* mouldFace,
                                                          tag_t* baseFace, int* count, tag_t** sideFaces) {
    *mouldFace = *baseFace = NULL_TAG;
    *count = 0;
    *sideFaces = nullptr;
    tag_t body = K::Prototype(profileBody);
    // The distances compared below are in kernel units, so the part tolerance is converted first.
    const double tie = MODL_ask_distance_tolerance() * Units::PartToKernel();
    std::set<tag_t> mouldSet =
        SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(body, "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE", true);
    std::set<tag_t> baseSet =
        SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(body, "MK_TYPE", "RAREVIRE/MK_TYPE", "BASELINE", true);
    if (mouldSet.empty() || baseSet.empty()) return;
    // The nearest searches take plain arrays, and the index they return is used to look up the
    // base face in this same order.
    std::vector<tag_t> moulds(mouldSet.begin(), mouldSet.end()), bases(baseSet.begin(), baseSet.end());
    int nm = static_cast<int>(moulds.size()), nb = static_cast<int>(bases.size());

    SHIP_UTILS_find_nearest_topol(reference, moulds.data(), nm, mouldFace);
    SHIP_UTILS_find_nearest_topol(reference, bases.data(), nb, baseFace);
    // Each face was chosen on its own, so the two may belong to different ends of the profile and
    // share no edge. The two steps below widen the search only in that case.
    tag_t edge = NearestSharedEdge(*mouldFace, *baseFace, reference);
    if (!edge) {
        double d1 = 0, d2 = 0;
        // Second try: the moulding face stays and the base face is chosen again, now by its
        // distance to both that face and the reference.
        SHIP_UTILS_find_nearest_topol_to_both(*mouldFace, reference, nb, bases.data(), baseFace, &d1, &d2);
        edge = NearestSharedEdge(*mouldFace, *baseFace, reference);
    }
    if (!edge) {
        // Last try: each moulding face is paired with the base faces, and the pair whose common
        // edge lies nearest the reference wins.
        double best = 0.0;
        for (tag_t m : moulds) {
            int index = -1;
            tag_t e = NULL_TAG;
            double d = 0.0;
            SHIP_UTILS_find_nearest_common_edge(m, reference, nb, bases.data(), &index, &e, &d);
            if (!e || index < 0) continue;
            // A later pair must be nearer by more than the tolerance. With a tolerance of 0.01, a
            // distance of 4.995 does not replace 5.0, so near ties go to the first face in set
            // order rather than to rounding noise.
            if (!edge || d < best - tie) {
                edge = e;
                best = d;
                *mouldFace = m;
                *baseFace = bases[index];
            }
        }
    }
    // The two faces can be set here although they share no edge, so a caller that needs the edge
    // must check for it, as the placement below does.
    if (!edge) return;
    tag_t curve = K::CurveOfEdge(edge);
    std::vector<tag_t> sides;
    for (tag_t e : K::FaceEdges(*mouldFace)) {
        // The border may be split into several edges lying on one curve. Comparing curves, not
        // edges, finds the neighbours along its whole length, and a face touching two such pieces
        // is listed twice.
        if (!curve || K::CurveOfEdge(e) != curve) continue;
        for (tag_t f : K::EdgeFaces(e))
            if (f != *mouldFace && f != *baseFace) sides.push_back(f);
    }
    *count = static_cast<int>(sides.size());
    if (!sides.empty()) {
        *sideFaces = static_cast<tag_t*>(SM_alloc(sides.size() * sizeof(tag_t)));
        for (std::size_t i = 0; i < sides.size(); ++i) (*sideFaces)[i] = sides[i];
    }
}

bool SHIP_STEEL_COLLAR_PLATE_find_placement_data(tag_t profileBody, tag_t plateFace, Vemo::Math::Vector3* x,
                                                 Vemo::Math::Vector3* y, Vemo::Math::Vector3* z,
                                                 Vemo::Math::Point3* origin) {
    const double ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0}, ez[3] = {0, 0, 1};
    auto defaults = [&] {
        SetVector(x, ex);
        SetVector(y, ey);
        SetVector(z, ez);
    };
    defaults();
    *origin = Vemo::Math::Point3();
    if (!profileBody || !plateFace) return false;
    tag_t body = K::Prototype(profileBody);
    tag_t kernelPlate = K::Of(plateFace);
    if (!K::Alive(K::Of(body)) || K::ClassOf(kernelPlate) != QG_CLASS_face) return false;

    tag_t mould = NULL_TAG, base = NULL_TAG, *sides = nullptr;
    int n = 0;
    // Only the two faces matter here, so the side faces are released at once.
    SHIP_UTILS_find_possible_moldline_and_baseline_faces(body, kernelPlate, &mould, &base, &n, &sides);
    SM_free(sides);
    if (!mould || !base) return false;
    std::vector<tag_t> common = K::CommonEdges(mould, base);
    if (common.empty()) return false;
    tag_t curve = K::CurveOfEdge(common.front());
    if (!curve) return false;

    tag_t plateSurf = NULL_TAG;
    QG_FACE_ask_surf(kernelPlate, &plateSurf);
    int result = 0;
    QG_range_2_t range{};
    // The surface and the curve are measured, not the face and the edge, so the point found is not
    // held to the edge's ends.
    QG_GEOM_range(plateSurf, curve, nullptr, &result, &range);
    if (result != QG_range_result_found) return false;
    // The ends follow the argument order: 0 lies on the plate surface, 1 on the curve. This point
    // stays in kernel units for the normal queries; only the origin is converted to part units.
    // The origin is already written if a later check fails.
    const double* onCurve = range.ends[1].vector;
    double o[3];
    Units::ToPart(onCurve, o);
    origin->x = o[0];
    origin->y = o[1];
    origin->z = o[2];

    double nb[3], nz[3], m[3];
    if (!MODL_ask_face_normal_at(base, onCurve, nb) || !MODL_ask_face_normal_at(kernelPlate, range.ends[0].vector, nz))
        return false;
    // The base face's normal points out of the profile, so its negative runs into it.
    double vy[3] = {-nb[0], -nb[1], -nb[2]}, vz[3] = {nz[0], nz[1], nz[2]}, vx[3];
    K::Cross(vy, vz, vx);
    if (K::Length(vx) <= MODL_ask_distance_tolerance()) {
        defaults();
        return false;  // the plate face is parallel to the base face
    }
    // The first y need not be square to z, so it is rebuilt from z and x. With y (0, 0.6, 0.8) and
    // z (0, 0, 1), x is (0.6, 0, 0) and the new y (0, 0.6, 0), which unitising turns into (0, 1,
    // 0).
    K::Cross(vz, vx, vy);
    // The frame is made orthonormal: the sketch placed in it must keep its size.
    K::Unitise(vx, 0.0);
    K::Unitise(vy, 0.0);
    K::Unitise(vz, 0.0);
    if (MODL_ask_face_normal_at(mould, onCurve, m)) {
        double my[3];
        K::Cross(m, vy, my);
        // This product equals the moulding normal's component along x, so x is turned to point
        // against that normal. The small threshold leaves x alone when the two are perpendicular
        // up to rounding.
        if (K::Dot(my, vz) > 1e-10)
            for (double& c : vx) c = -c;
    }
    // A profile whose library section is drawn flipped turns the other way.
    Vemo::UString parameter, size;
    const bool hasParameter = Vemo::Ship::SHIP_UTILS_GetAttributeValue(profileBody, "VUZ_PARAMETER", &parameter);
    const bool hasSize = Vemo::Ship::SHIP_UTILS_GetAttributeValue(profileBody, "VUZ_SIZE", &size);
    // The section name joins both values, so "HP" and "200x10" give "HP_200x10". If one attribute
    // is absent the underscore stays; if both are, the name is empty.
    const Vemo::UString section =
        hasParameter || hasSize ? Vemo::UString(parameter.str() + "_" + size.str()) : Vemo::UString();
    // This reversal comes on top of the one for the moulding side, so when both apply x is back
    // where it started.
    if (SHIP_LIBRARY_sketch_is_flipped("ProfileLib", section))
        for (double& c : vx) c = -c;
    SetVector(x, vx);
    SetVector(y, vy);
    SetVector(z, vz);
    return true;
}
