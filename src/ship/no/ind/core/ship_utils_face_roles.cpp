// Plate face roles and thickness queries.
#include "ship/no/ind/core/ship_utils_face_roles.h"

#include <cmath>
#include <vector>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_topology.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace K = Vemo::Ship::Kernel;
namespace Units = Vemo::Ship::Units;

namespace {

// Tells plate faces apart by their MK_TYPE attribute and measures thickness, nearness and contact
// between faces. Thickness comes from opposite-face searches, started at a point on the face or at
// grid points inside it; the section functions walk from section members to edges to the faces
// beside them. Nearness and contact rest on one kernel distance query, and the nearest-topology
// search is reused by the functions that add a second condition. Units differ: section thickness
// is in part units, while the inside search, nearness and contact work in kernel units.
const char* const kUtilsFaceRolesSource = "src/ship/no/ind/ship_utils_face_roles";
constexpr double kFaceRolesPi = 3.14159265358979323846;

// The tie tolerance in kernel units.
double kernelTolerance() { return MODL_ask_distance_tolerance() * Units::PartToKernel(); }

bool isTopology(tag_t t) { return K::IsSubclass(t, QG_CLASS_topol); }

bool marked(tag_t kernelFace, const char* value) {
    return SHIP_UTILS_qgtag_has_attribute_value(kernelFace, "MK_TYPE", value);
}

// Opposite-face search from the point the host gives on the face.
bool searchFromFacePoint(tag_t face, SMOF_result_s* r) {
    // The point only seeds the search; when none can be had, a null start is passed. The result is
    // filled for the caller only if this returns true.
    double p[3], n[3];
    bool start = MODL_ask_face_point_and_normal(face, p, n);
    return SMOF_find_opposite_face(face, start ? p : nullptr, r);
}

// Distance between two topologies (kernel units); false when not measured.
bool range(tag_t a, tag_t b, double bound, QG_range_2_t* out) {
    QG_TOPOL_range_o_t options{};
    options.o_t_version = 1;
    // A bound of 0 or less means an unlimited search. With a positive bound, pairs farther apart
    // are not reported as found, so the caller gets false and no distance.
    options.bound = bound > 0 ? QG_range_bound_upper : QG_range_bound_none;
    options.bound_distance = bound;
    int result = 0;
    QG_TOPOL_range(a, b, &options, &result, out);
    return result == QG_range_result_found;
}

std::vector<tag_t> sectionEdges(tag_t section) {
    std::vector<tag_t> edges;
    // Members that do not lead to a kernel edge are skipped, so the list may be shorter than the
    // member list.
    for (tag_t member : SC_section_ask_members(section, 0)) {
        tag_t k = K::Of(SC_ask_edge_of_member(member));
        if (K::ClassOf(k) == QG_CLASS_edge) edges.push_back(k);
    }
    return edges;
}

}  // namespace

tag_t SHIP_UTILS_getOppositeFace(tag_t face) {
    SMOF_result_s r;
    // The result structure is read only after a successful search.
    return searchFromFacePoint(face, &r) ? r.opposite : NULL_TAG;
}

bool SHIP_UTILS_body_has_base_and_mold_faces(tag_t body) {
    bool base = false, mould = false;
    // The two marks may sit on different faces, so the flags build up over the loop, which stops
    // once both are seen.
    for (tag_t face : BODY_ask_faces(K::Prototype(body))) {
        base = base || SHIP_UTILS_zantag_has_attribute_value(face, "MK_TYPE", "BASELINE");
        mould = mould || SHIP_UTILS_zantag_has_attribute_value(face, "MK_TYPE", "MOLDINGLINE");
        if (base && mould) return true;
    }
    return false;
}

void SHIP_UTILS_find_possible_baseline_faces(tag_t body, tag_t* mouldFace, tag_t* baseFace, int* count,
                                             tag_t** faces) {
    *mouldFace = *baseFace = NULL_TAG;
    *count = 0;
    *faces = nullptr;
    tag_t kb = K::Of(body);
    if (K::ClassOf(kb) != QG_CLASS_body) return;
    // If several faces carry the same mark, the last one wins. When just one of the two roles is
    // found, its output stays set while the face list stays null with count 0.
    for (tag_t f : K::BodyFaces(kb)) {
        if (marked(f, "MOLDINGLINE"))
            *mouldFace = f;
        else if (marked(f, "BASELINE"))
            *baseFace = f;
    }
    if (!*mouldFace || !*baseFace) return;
    std::vector<tag_t> common = K::CommonEdges(*mouldFace, *baseFace);
    std::vector<tag_t> found;
    if (!common.empty()) {
        // The first shared edge supplies the reference curve. Other edges of the mould face on
        // that curve continue the same line, and the faces beyond them are the candidates. If the
        // line is split in two and the base face borders only one piece, the face beside the other
        // piece is found.
        tag_t curve = K::CurveOfEdge(common[0]);
        for (tag_t e : K::FaceEdges(*mouldFace)) {
            tag_t c = 0;
            QG_EDGE_ask_curve(e, &c);
            logical same = c && curve && c == curve;
            // Edges split from one curve carry copies of it in this kernel.
            if (c && curve && !same) QG_GEOM_is_coincident(c, curve, &same);
            if (!same) continue;
            // A face that meets several of these edges is listed once for each of them; duplicates
            // are not removed.
            for (tag_t f : K::EdgeFaces(e))
                if (f != *mouldFace && f != *baseFace) found.push_back(f);
        }
    }
    *count = static_cast<int>(found.size());
    *faces = static_cast<tag_t*>(SM_alloc(sizeof(tag_t) * (found.empty() ? 1 : found.size())));
    // The array comes from SM_alloc and passes to the caller. It holds at least one slot, so it is
    // allocated even when the count is 0.
    for (std::size_t i = 0; i < found.size(); ++i) (*faces)[i] = found[i];
}

double SHIP_UTILS_ask_opposite_face_inside(tag_t face, tag_t* opposite) {
    if (opposite) *opposite = NULL_TAG;
    // The face must already be a kernel face, as no conversion takes place here. The value -1
    // means nothing was measured; other results are in kernel units.
    if (K::ClassOf(face) != QG_CLASS_face) return -1;
    QG_UVBOX_t box;
    QG_FACE_find_uvbox(face, &box);
    tag_t surf = 0;
    logical orientation = 1;
    QG_FACE_ask_oriented_surf(face, &surf, &orientation);
    double precision = 0;
    QG_SESSION_ask_precision(&precision);
    double distance = -1;
    tag_t last = NULL_TAG;
    // Tries grids of 11, 33 and 99 divisions, stopping early once the face found shares no edge
    // with this one. If a finer grid finds nothing, or again just a neighbour, the latest hit is
    // still returned.
    for (int n = 11; n < 100; n *= 3) {
        bool found = false;
        // The indices run from 1 to n - 1, which keeps samples off the border of the parameter
        // box: with n = 11 the first lies 1/11 of the way along.
        for (int i = 1; i < n && !found; ++i)
            for (int j = 1; j < n && !found; ++j) {
                double u = box.param[0] + (box.param[2] - box.param[0]) * i / n;
                double v = box.param[1] + (box.param[3] - box.param[1]) * j / n;
                double p[3];
                QG_SURF_eval(surf, u, v, 0, 0, 0, p);
                int cls = 0;
                QG_FACE_contains_vector(face, p, precision * 10, &cls);
                // The parameter box can cover holes and areas outside the trimmed face, so each
                // sample must be classed as inside before it may start a search.
                if (cls != QG_TOPOL_class_inside) continue;
                SMOF_result_s r;
                if (!SMOF_find_opposite_face(face, p, &r)) continue;
                distance = r.distance;
                last = r.opposite;
                found = true;
            }
        // A face found across a shared edge is a neighbour seen from near the
        // edge: look again on a finer grid.
        if (found && K::CommonEdges(face, last).empty()) break;
    }
    if (opposite) *opposite = last;
    return distance;
}

tag_t* SHIP_UTILS_get_thickness_faces_from_section(tag_t section, int* count) {
    *count = 0;
    // Any element count but one gives a null pointer, whereas a section without usable faces gives
    // an allocated array with count 0.
    if (SC_section_ask_element_count(section) != 1) return nullptr;
    const double tol = MODL_ask_distance_tolerance(), toPart = Units::KernelToPart();
    std::vector<tag_t> listed;
    for (tag_t edge : sectionEdges(section)) {
        std::vector<tag_t> faces;
        for (tag_t f : K::EdgeFaces(edge))
            if (!marked(f, "MOLDINGLINE") && !marked(f, "OPPOSINGMOLDINGLINE")) faces.push_back(f);
        tag_t chosen = NULL_TAG;
        // A lone unmarked face is taken without measuring. Among several, the one with the
        // greatest distance to its opposite face wins: 5 and 12 give the face with 12.
        if (faces.size() == 1) {
            chosen = faces[0];
        } else {
            double best = 0;
            for (tag_t f : faces) {
                double d = SHIP_UTILS_ask_opposite_face_inside(f, nullptr) * toPart;
                // A failed measurement is negative and cannot beat the starting 0; faces within
                // the tolerance of the best leave the earlier one in place.
                if (d > best + tol) {
                    best = d;
                    chosen = f;
                }
            }
        }
        // Edges without a host face add nothing, so entries cannot be matched to section edges by
        // index.
        if (tag_t host = K::HostOf(chosen)) listed.push_back(host);
    }
    *count = static_cast<int>(listed.size());
    auto* out = static_cast<tag_t*>(SM_alloc(sizeof(tag_t) * (listed.empty() ? 1 : listed.size())));
    for (std::size_t i = 0; i < listed.size(); ++i) out[i] = listed[i];
    return out;
}

double SHIP_UTILS_get_thickness_section(tag_t section, double direction[3]) {
    if (SC_section_ask_element_count(section) != 1) return 0.0;
    const double tol = MODL_ask_distance_tolerance(), toPart = Units::KernelToPart();
    double result = 0.0;
    for (tag_t edge : sectionEdges(section)) {
        bool first = true;
        for (tag_t f : K::EdgeFaces(edge)) {
            SMOF_result_s r;
            // A face without an opposite is passed over. If no search succeeds, the result is 0
            // and the direction stays as the caller left it.
            if (!searchFromFacePoint(f, &r)) continue;
            double d = r.distance * toPart;
            // Of the faces beside an edge the smaller distance wins, and its direction is stored
            // with it so that the two belong together.
            if (first || d < result - tol) {
                result = d;
                for (int i = 0; i < 3; ++i) direction[i] = r.direction[i];
                first = false;
            }
        }
    }
    return result;
}

double SHIP_UTILS_find_nearest_topol(tag_t topology, const tag_t* candidates, int count, tag_t* nearest) {
    *nearest = NULL_TAG;
    // A return of 0 may also mean touching, so callers must look at nearest to learn whether
    // anything was found.
    if (count <= 0 || !candidates || !isTopology(topology)) return 0.0;
    const double tie = kernelTolerance();
    double best = 0.0;
    for (int i = 0; i < count; ++i) {
        QG_range_2_t r{};
        if (!isTopology(candidates[i]) || !range(topology, candidates[i], 0, &r)) continue;
        // A later candidate must be nearer by more than the tolerance. With a tolerance of 0.01
        // and distances 5, 4.995 and 4.98, the second is ignored as a tie and the third replaces
        // the first.
        if (!*nearest || r.distance < best - tie) {
            *nearest = candidates[i];
            best = r.distance;
        }
    }
    return best;
}

void SHIP_UTILS_find_nearest_topol_to_both(tag_t first, tag_t second, int count, const tag_t* candidates,
                                           tag_t* nearest, double* distanceToFirst, double* distanceToSecond) {
    *nearest = NULL_TAG;
    *distanceToFirst = *distanceToSecond = 0.0;
    if (!isTopology(first) || !isTopology(second) || count <= 0 || !candidates) return;
    // The value -1 marks candidates that were not measured; real distances are 0 or more, so the
    // filter below can tell them apart.
    std::vector<double> d(count, -1.0);
    double best = -1.0;
    const double tie = kernelTolerance();
    for (int i = 0; i < count; ++i) {
        QG_range_2_t r{};
        if (isTopology(candidates[i]) && range(first, candidates[i], 0, &r)) {
            d[i] = r.distance;
            if (best < 0 || r.distance < best - tie) best = r.distance;
        }
    }
    if (best < 0) return;
    // Keeps those candidates that tie for nearest to the first topology, and lets the distance to
    // the second decide among them. Distances 2, 7 and 2 send the first and third candidate on.
    std::vector<tag_t> running;
    for (int i = 0; i < count; ++i)
        if (d[i] >= 0 && d[i] <= best + tie) running.push_back(candidates[i]);
    *distanceToSecond =
        SHIP_UTILS_find_nearest_topol(second, running.data(), static_cast<int>(running.size()), nearest);
    // The second search returns a tag and not a position, so the distance to the first is looked
    // up again by tag.
    for (int i = 0; i < count; ++i)
        if (candidates[i] == *nearest) *distanceToFirst = d[i];
}

void SHIP_UTILS_find_nearest_common_edge(tag_t face, tag_t topology, int count, const tag_t* candidateFaces,
                                         int* index, tag_t* edge, double* distance) {
    *index = 0;
    *edge = NULL_TAG;
    *distance = 0.0;
    // Index 0 is also a valid position, so the edge and not the index tells whether a result was
    // found.
    if (!isTopology(topology) || K::ClassOf(face) != QG_CLASS_face || count <= 0 || !candidateFaces) return;
    const double tie = kernelTolerance();
    for (int i = 0; i < count; ++i) {
        if (K::ClassOf(candidateFaces[i]) != QG_CLASS_face) continue;
        // Each candidate face offers just the edges it shares with the given face; its nearest one
        // then competes with the best of the earlier candidates, and ties keep the earlier face.
        std::vector<tag_t> shared = K::CommonEdges(face, candidateFaces[i]);
        if (shared.empty()) continue;
        tag_t near = NULL_TAG;
        double d = SHIP_UTILS_find_nearest_topol(topology, shared.data(), static_cast<int>(shared.size()), &near);
        if (near && (!*edge || d < *distance - tie)) {
            *index = i;
            *edge = near;
            *distance = d;
        }
    }
}

bool SHIP_UTILS_ask_planar_face_normal(tag_t face, double normal[3]) {
    normal[0] = normal[1] = normal[2] = 0.0;
    if (K::ClassOf(face) != QG_CLASS_face) return false;
    tag_t surf = 0;
    logical orientation = 1;
    QG_FACE_ask_oriented_surf(face, &surf, &orientation);
    if (K::ClassOf(surf) != QG_CLASS_plane) return false;
    double p[3];
    // A plane has the same normal everywhere, so parameters 0, 0 serve even if that point lies off
    // the face. The surface normal is turned round when the face runs against its surface.
    QG_SURF_eval_with_normal(surf, 0, 0, 0, 0, 0, p, normal);
    if (!orientation)
        for (int i = 0; i < 3; ++i) normal[i] = -normal[i];
    return true;
}

void SHIP_UTILS_check_planar_face_contact(tag_t faceA, tag_t faceB, double thickness, bool bothSides,
                                          double distanceTolerance, double normalTolerance, const double normalB[3],
                                          const double normalA[3], int* side, bool* found) {
    *side = 0;
    *found = false;
    // Both normals must have unit length for this test. The tolerance applies to the dot product,
    // not to an angle: 0.001 lets through about 2.6 degrees.
    double d = K::Dot(normalA, normalB);
    if (std::fabs(std::fabs(d) - 1) > normalTolerance) return;
    QG_range_2_t r{};
    // The search is cut off just beyond the plate thickness: 10 with a tolerance of 0.01 gives a
    // bound of 10.01, and anything farther cannot be a contact.
    if (!range(faceA, faceB, thickness + distanceTolerance, &r)) return;
    double s = r.distance;
    // Touching faces must look at each other, so their normals oppose. Faces one thickness apart
    // must look the same way, and they count only when both sides are allowed. Side 0 is also the
    // initial value, so found must be read first.
    if (std::fabs(s) <= distanceTolerance && d < 0) {
        *found = true;
        *side = 0;
    } else if (std::fabs(s - thickness) <= distanceTolerance && d > 0 && bothSides) {
        *found = true;
        *side = 1;
    }
}

void SHIP_UTILS_check_face_contact(double thickness, bool bothSides, double distanceTolerance,
                                   double normalTolerance, bool* found, int* side, tag_t faceB, tag_t faceA) {
    *found = false;
    *side = 0;
    QG_range_2_t r{};
    if (!range(faceB, faceA, thickness + distanceTolerance, &r)) return;
    double s = r.distance;
    bool touching = std::fabs(s) <= distanceTolerance, apart = std::fabs(s - thickness) <= distanceTolerance;
    if (!touching && !apart) return;
    // The normals are taken at the closest points, which lets this work on curved faces. The first
    // end belongs to faceB because faceB was passed first to the distance query; the two orders
    // must stay in step.
    double nb[3], na[3];
    if (!MODL_ask_face_normal_at(faceB, r.ends[0].vector, nb) || !MODL_ask_face_normal_at(faceA, r.ends[1].vector, na))
        return;
    double m = K::Dot(nb, na);
    if (touching && std::fabs(m + 1) <= normalTolerance) {
        *found = true;
        *side = 0;
    } else if (apart && std::fabs(m - 1) <= normalTolerance && bothSides) {
        *found = true;
        *side = 1;
    }
}

bool SHIP_UTILS_face_contains_point(tag_t face, const double point[3]) {
    try {
        double p[3], precision = 0;
        // The point arrives in part units, while the containment query and the session precision
        // use kernel units.
        Units::ToKernel(point, p);
        QG_SESSION_ask_precision(&precision);
        int cls = 0;
        QG_FACE_contains_vector(face, p, precision * 10, &cls);
        // Only the inside class counts; a point classed in any other way gives false.
        return cls == QG_TOPOL_class_inside;
    } catch (Vemo::Error::Exception& e) {
        e.SetLocation(kUtilsFaceRolesSource, __LINE__);
        // The error ends here, so a caller cannot tell a failed query from a point that lies
        // outside.
        e.Acknowledge();
        return false;
    }
}

namespace {

// The point rotated about the axis (unit) through the origin by the angle (degrees).
void rotateAbout(const double axis[3], const double origin[3], double angle, const double in[3], double out[3]) {
    // Splits the offset from the origin into a part along the axis, which stays, and a part across
    // it, which turns. About the z axis, (1,0,0) turned by 90 degrees becomes (0,1,0). An axis
    // that is not of unit length would distort the result.
    double a = angle * kFaceRolesPi / 180.0, c = std::cos(a), s = std::sin(a);
    double v[3] = {in[0] - origin[0], in[1] - origin[1], in[2] - origin[2]}, kxv[3];
    K::Cross(axis, v, kxv);
    double kv = K::Dot(axis, v);
    for (int i = 0; i < 3; ++i) out[i] = origin[i] + v[i] * c + kxv[i] * s + axis[i] * kv * (1 - c);
}

// Projects the point (part units) onto the face; true when the projection
// lies on the face and inside it.
bool projectsInside(tag_t face, const double point[3]) {
    double p[3], q[3], part[3];
    Units::ToKernel(point, p);
    bool onFace = false;
    if (!MODL_project_point_on_face(face, p, q, &onFace) || !onFace) return false;
    // The projected point is in kernel units and is scaled back, because the containment test
    // expects part units and converts them itself.
    Units::ToPart(q, part);
    return SHIP_UTILS_face_contains_point(face, part);
}

}  // namespace

bool SHIP_UTILS_check_opposing_faces(const double axis[3], const double origin[3], double radius, double angleStep,
                                     tag_t faceC, tag_t* outC, tag_t* outD, tag_t faceD) {
    const char* const token = "performance_Ship_OnStiffener_CheckOpposingFaces";
    // This block only prints a message and has no influence on the result.
    if (SHIP_UTILS_ask_current_feature() && RDEBUG_ask_check_level() >= 1 && RDEBUG_is_token_on(token))
        ERROR_lprintf("Dumping to PERF file : %s\n", token);
    double z[3] = {axis[0], axis[1], axis[2]};
    // A step of 0 or less would keep the loop below from ending; the negated comparison also turns
    // away a NaN.
    if (!(angleStep > 0) || !K::Unitise(z, 1e-10)) return false;
    double x[3];
    QG_VECTOR_perpendicular(z, nullptr, x);
    double start[3];
    for (int i = 0; i < 3; ++i) start[i] = origin[i] + radius * x[i];
    // Walks a circle of the given radius round the axis, four points a quarter turn apart for each
    // offset. A step of 30 uses offsets 0, 30, 60 and 90, so up to 16 points. The small excess
    // over 90 lets the last offset in despite rounding.
    for (double offset = 0; offset < 90.0000000001; offset += angleStep)
        for (double quarter : {0.0, 90.0, 180.0, 270.0}) {
            double p[3];
            rotateAbout(z, origin, offset + quarter, start, p);
            // One and the same point must project inside both faces; hits from different points do
            // not count. The outputs are written only on success.
            if (projectsInside(faceD, p) && projectsInside(faceC, p)) {
                if (outC) *outC = faceC;
                if (outD) *outD = faceD;
                return true;
            }
        }
    return false;
}
