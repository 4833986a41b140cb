// Plate thickness and face contact tests.
#include "ship/no/ind/core/ship_utils_contact.h"

#include <algorithm>
#include <cmath>

#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_topology.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/marking/MarkingLineUtils_intersection.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/sm.h"

namespace K = Vemo::Ship::Kernel;

namespace {

const double kContactPi = 3.14159265358979323846;
const char* const kUtilsContactSource = "src/ship/no/ind/ship_utils_contact";

// Asked from the session on each call rather than kept, so every threshold built on it follows the
// session's current setting.
double Precision() {
    double p = 0.0;
    QG_SESSION_ask_precision(&p);
    return p;
}
// Angle limits arrive in degrees. Dot products of unit vectors are compared with Sin for nearly
// perpendicular and Cos for nearly parallel: at 1 degree the limits are about 0.0175 and 0.9998.
double Sin(double degrees) { return std::sin(degrees * kContactPi / 180.0); }
double Cos(double degrees) { return std::cos(degrees * kContactPi / 180.0); }

// The least distance between two topologies within the bound.
bool Range(tag_t a, tag_t b, double bound, QG_range_2_t* range) {
    // The order of a and b matters to callers: ends[0] of the result lies on a and ends[1] on b.
    // They may read the ends only after true is returned.
    QG_TOPOL_range_o_t o = K::UpperBound(bound);
    int result = 0;
    QG_TOPOL_range(a, b, &o, &result, range);
    return result == QG_range_result_found;
}

// The face's outward normal at the point of its surface nearest the position.
bool Normal(tag_t face, const double at[3], double n[3]) {
    n[0] = n[1] = n[2] = 0.0;
    return MODL_ask_face_normal_at(face, at, n);
}

// The sign carries meaning: taken from a point on B to one on A, a positive dot product with B's
// outward normal puts A in front of B.
void Direction(const double from[3], const double to[3], double d[3]) {
    for (int i = 0; i < 3; ++i) d[i] = to[i] - from[i];
    K::Unitise(d, 0.0);
}

// A curve lies on the face's surface: points along it within ten times the
// kernel's precision of the surface.
bool CurveOnSurface(tag_t curve, const QG_INTERVAL_t& interval, tag_t face) {
    tag_t surf = NULL_TAG;
    QG_FACE_ask_surf(face, &surf);
    // Five evenly spaced parameters with both ends included: an interval of 2 to 10 is tested at
    // 2, 4, 6, 8 and 10. The distance is taken to the surface, not to the trimmed face, so the
    // face's own edges play no part here.
    for (int i = 0; i <= 4; ++i) {
        double t = interval.value[0] + (interval.value[1] - interval.value[0]) * i / 4.0, p[3];
        QG_CURVE_eval(curve, t, 0, p);
        int result = 0;
        QG_range_1_t r{};
        QG_GEOM_range_vector(surf, p, nullptr, &result, &r);
        if (result != QG_range_result_found || r.distance > 10.0 * Precision()) return false;
    }
    return true;
}

// The curve of an edge (or of its first fin) and its interval; null for a
// degenerate edge.
tag_t EdgeCurve(tag_t edge, QG_INTERVAL_t* interval) {
    tag_t curve = K::CurveOfEdge(edge);
    // The interval is filled only when there is a curve, so callers must test the returned tag
    // before they use it.
    if (curve) QG_EDGE_find_interval(edge, interval);
    return curve;
}

// One edge of the edge test: it lies on B, or within reach of B, in front of
// it, running along it within the edge angle.
bool EdgeRunsAlongFace(tag_t edge, tag_t faceB, double tolerance, double gap, double angle, double edgeAngle) {
    QG_INTERVAL_t interval{};
    tag_t curve = EdgeCurve(edge, &interval);
    if (!curve) return false;
    // An edge on B's surface is accepted at once, without the distance, front and tangent tests
    // below.
    if (CurveOnSurface(curve, interval, faceB)) return true;
    QG_range_2_t r{};
    if (!Range(faceB, edge, tolerance + gap, &r)) return false;
    double nB[3];
    if (!Normal(faceB, r.ends[0].vector, nB)) return false;
    // Within the gap the two closest points may coincide, and the direction between them would
    // then mean nothing, so the front test is made only for edges farther away.
    if (r.distance > gap) {
        double d[3];
        Direction(r.ends[0].vector, r.ends[1].vector, d);
        if (!(K::Dot(d, nB) > Sin(angle))) return false;
    }
    double p[3], tangent[3];
    // Clamped to the edge's interval, so that the curve is never evaluated past the ends of the
    // edge.
    double t = std::min(std::max(r.ends[1].parameters[0], interval.value[0]), interval.value[1]);
    try {
        QG_CURVE_eval_with_tangent(curve, t, 0, p, tangent);
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();  // no tangent there: the edge cannot run along B
        return false;
    }
    // An edge running along B is nearly perpendicular to B's normal. The absolute value makes the
    // curve's own direction irrelevant; with an edge angle of 5 degrees the dot product must stay
    // below about 0.087.
    return std::fabs(K::Dot(tangent, nB)) < Sin(edgeAngle);
}

}  // namespace

// Works in two stages: a ray through the body first, then a comparison of face normals if the ray
// gives no opposite face. Every early return leaves the opposite face null and the thickness at
// 10000, so callers should test the tag to know whether a thickness was measured.
double SHIP_UTILS_get_plate_thickness(tag_t face, tag_t* oppositeFace) {
    *oppositeFace = NULL_TAG;
    // Doubles as the upper limit of the ray stage, where a hit counts only when it is nearer than
    // the result so far.
    double result = 10000.0;
    if (!K::Alive(face)) return result;
    const double precision = Precision();
    double amount = 0, mass = 0, cog[3] = {0, 0, 0};
    QG_TOPOL_eval_mass_props(1, &face, 0.1, nullptr, &amount, &mass, cog, nullptr, nullptr);
    int found = 0;
    QG_range_1_t near{};
    // The centre of gravity of a curved face, or of one with a hole, can lie off the face, so the
    // ray is based on the face's nearest point to it.
    QG_TOPOL_range_vector(face, cog, nullptr, &found, &near);
    if (found != QG_range_result_found) return result;
    double n[3];
    if (!Normal(face, near.end.vector, n)) return result;
    double inward[3] = {-n[0], -n[1], -n[2]};
    K::Unitise(inward, 0.0);
    double start[3];
    // The start is moved ten precisions out of the material, against the inward direction, so that
    // the ray crosses the face itself and reports it among the hits.
    for (int i = 0; i < 3; ++i) start[i] = near.end.vector[i] - 10.0 * precision * inward[i];

    tag_t body = NULL_TAG;
    QG_FACE_ask_body(face, &body);
    QG_BOX_t box;
    QG_TOPOL_find_box(body, &box);
    // No two points of the body are farther apart than its box diagonal, so hits beyond that are
    // ignored. A box of 3 by 4 by 12 gives a reach of 13.
    double diag[3] = {box.coord[3] - box.coord[0], box.coord[4] - box.coord[1], box.coord[5] - box.coord[2]};
    double reach = K::Length(diag);
    double tolerance = MODL_ask_distance_tolerance() * Vemo::Ship::Units::PartToKernel();

    int n_hits = 0;
    tag_t* faces = nullptr;
    double *points = nullptr, *distances = nullptr;
    QG_BODY_pick_faces(1, &body, start, inward, 0, &n_hits, &faces, &points, &distances);
    // The face's own hit is the zero point of the measurement, which keeps the small step back at
    // the start out of the thickness. Without it no hit is used and the normals decide. It points
    // into the points array, so that array must outlive the loop below.
    const double* own = nullptr;
    for (int i = 0; i < n_hits && !own; ++i)
        if (faces[i] == face) own = points + 3 * i;
    if (own) {
        for (int i = 0; i < n_hits; ++i) {
            if (faces[i] == face || distances[i] > reach) continue;
            double d = K::Distance(own, points + 3 * i);
            if (d <= tolerance) continue;  // a sliver at the ray's start
            // A hit must be nearer by more than the precision to replace the current one, so of
            // practically equal distances the earlier hit stays.
            if (d < result - precision) {
                result = d;
                *oppositeFace = faces[i];
            }
        }
    }
    SM_free(faces);
    SM_free(points);
    SM_free(distances);
    if (*oppositeFace) return result;

    // No hit: the faces whose normal is the inward normal, nearest first.
    double angular = MODL_ask_angle_tolerance() * kContactPi / 180.0;
    // Lets the first suitable face in at whatever distance, even beyond the 10000 that result
    // still holds at this point.
    bool first = true;
    for (tag_t other : K::BodyFaces(body)) {
        if (other == face) continue;
        double m[3];
        if (!Normal(other, start, m)) continue;
        double diff[3] = {m[0] - inward[0], m[1] - inward[1], m[2] - inward[2]};
        // For small angles the length of the difference of two unit vectors is about the angle
        // between them in radians, so comparing squares tests the angle without a square root or
        // arc cosine. A tolerance of 0.5 degrees allows a length of about 0.0087.
        if (K::Dot(diff, diff) > angular * angular) continue;
        QG_range_2_t r{};
        int res = 0;
        QG_TOPOL_range(face, other, nullptr, &res, &r);
        if (res != QG_range_result_found) continue;
        if (first || r.distance < result - angular) {
            result = r.distance;
            *oppositeFace = other;
            first = false;
        }
    }
    return result;
}

// Each edge of F is represented by its midpoint, and what is collected are edges of A, not of F.
// Both outputs are added to and never cleared here; the set keeps an edge once even if several
// edges of F match it.
void SHIP_UTILS_collect_matching_edges(tag_t faceF, double tolerance, double gap, std::set<tag_t>* edges,
                                       std::vector<tag_t>* curves, tag_t faceA) {
    std::vector<tag_t> edgesOfF = K::FaceEdges(faceF);
    if (edgesOfF.empty()) {
        // A face without edges (a closed surface) has none to match: where it
        // meets A is computed instead.
        if (curves) Vemo::Ship::MarkingLineUtils::IntersectFacesCreateCurves(faceF, faceA, gap, tolerance, *curves);
        return;
    }
    std::vector<tag_t> edgesOfA = K::FaceEdges(faceA);
    for (tag_t e : edgesOfF) {
        QG_INTERVAL_t iv{};
        tag_t curve = EdgeCurve(e, &iv);
        if (!curve) continue;
        double mid[3];
        QG_CURVE_eval(curve, 0.5 * (iv.value[0] + iv.value[1]), 0, mid);
        tag_t match = NULL_TAG;
        // The search reaches to the larger of the two limits, but the check below accepts only the
        // gap. With a tolerance of 5 and a gap of 1, an edge found 3 away is dropped.
        if (OPTCRV_ask_edge_of_array_closest_to_pt(static_cast<int>(edgesOfA.size()), edgesOfA.data(), mid,
                                                   std::max(tolerance, gap), &match) != 0)
            continue;
        int res = 0;
        QG_range_1_t r{};
        QG_TOPOL_range_vector(match, mid, nullptr, &res, &r);
        if (res == QG_range_result_found && r.distance <= gap) edges->insert(match);
    }
}

// One matched edge running along B is enough to pass, after which the second face can still veto
// the result. A null first face gives false, which lets callers pass an opposite face that was not
// found.
bool SHIP_UTILS_shared_edges_touch_face(tag_t firstFace, tag_t secondFace, tag_t faceA, tag_t faceB,
                                        double tolerance, double gap, double angle, double edgeAngle) {
    if (!firstFace) return false;
    std::set<tag_t> edges;
    std::vector<tag_t> curves;
    SHIP_UTILS_collect_matching_edges(firstFace, tolerance, gap, &edges, &curves, faceA);
    // The curves are kernel entities made only for this call and the edge test does not use them,
    // so they are deleted before it starts.
    if (!curves.empty()) QG_ENTITY_delete(static_cast<int>(curves.size()), curves.data());
    bool ok = false;
    for (tag_t e : edges)
        if (EdgeRunsAlongFace(e, faceB, tolerance, gap, angle, edgeAngle)) {
            ok = true;
            break;
        }
    if (ok && secondFace) {
        // All matched edges are checked against the second face, not only the one that passed, so
        // a single edge within the gap of it turns the answer to false.
        for (tag_t e : edges) {
            QG_range_2_t r{};
            if (Range(secondFace, e, gap, &r)) {
                ok = false;
                break;
            }
        }
    }
    return ok;
}

// The tests run from cheap to costly: distance, side of B, coincident surfaces, angle between the
// normals, and the edge test only for oblique faces. The odd-angle flag is cleared first and can
// be set only on the last path.
bool SHIP_UTILS_faces_are_in_contact(tag_t referenceFace, tag_t oppositeFace, tag_t faceA, tag_t faceB,
                                     double weldGap, double tangentThreshold, double distance, double angle,
                                     bool* oddAngle) {
    *oddAngle = false;
    // Both lengths are converted before any kernel query; the edge test below receives them
    // already in kernel units. With a scale of 0.001, a weld gap of 2 and a distance of 0.5 reach
    // 0.0025.
    double scale = Vemo::Ship::Units::PartToKernel();
    weldGap *= scale;
    distance *= scale;
    QG_range_2_t r{};
    if (!Range(faceB, faceA, distance + weldGap, &r)) return false;
    const double* onB = r.ends[0].vector;
    const double* onA = r.ends[1].vector;
    double nB[3];
    if (!Normal(faceB, onB, nB)) return false;
    if (r.distance > distance) {
        double u[3];
        Direction(onB, onA, u);
        if (!(K::Dot(u, nB) > Sin(angle))) return false;  // A is not in front of B
    }
    double nA[3];
    if (!Normal(faceA, onA, nA)) return false;
    double d = K::Dot(nA, nB);
    // Touching faces with opposed normals on coincident surfaces are in contact whatever the angle
    // tolerance says. If the surfaces differ, the angle tests below still decide.
    if (d < -1e-10 && r.distance <= Precision()) {
        tag_t sA = NULL_TAG, sB = NULL_TAG;
        QG_FACE_ask_surf(faceA, &sA);
        QG_FACE_ask_surf(faceB, &sB);
        logical same = 0;
        QG_GEOM_is_coincident(sA, sB, &same);
        if (same) return true;
    }
    // The normals fall into three bands. With an angle of 5 degrees, an absolute dot product above
    // about 0.996 is contact, one up to about 0.087 is perpendicular and refused, and anything
    // between needs the edge test.
    if (std::fabs(d) > Cos(angle)) return true;
    if (std::fabs(d) <= Sin(angle)) return false;
    // Either side of the plate may carry the contact edge, so the two faces swap roles in the
    // second call. The weld gap is passed as the search tolerance and the distance as the gap.
    bool edge = SHIP_UTILS_shared_edges_touch_face(referenceFace, oppositeFace, faceA, faceB, weldGap, distance,
                                                   angle, tangentThreshold) ||
                SHIP_UTILS_shared_edges_touch_face(oppositeFace, referenceFace, faceA, faceB, weldGap, distance,
                                                   angle, tangentThreshold);
    if (!edge) return false;
    // The absolute value folds the angle into 0 to 90 degrees, and the minimum keeps a dot product
    // rounded slightly above 1 from making acos return NaN. A dot product of -0.5 gives 60
    // degrees, which is odd.
    double between = std::fmod(std::acos(std::min(1.0, std::fabs(d))) * 180.0 / kContactPi, 90.0);
    *oddAngle = std::fabs(between) > 0.1 && std::fabs(between - 90.0) > 0.1;
    return true;
}

bool SHIP_UTILS_faces_share_edge(tag_t face1, tag_t face2) { return !K::CommonEdges(face1, face2).empty(); }

bool SHIP_UTILS_face_shares_edge_with_set(tag_t face, const std::set<tag_t>& faces) {
    // The face is not compared with itself, so merely being a member of the set does not count as
    // sharing an edge.
    for (tag_t f : faces)
        if (f != face && SHIP_UTILS_faces_share_edge(face, f)) return true;
    return false;
}

bool SHIP_UTILS_nearest_face_normal_differs(const std::vector<tag_t>& faces, tag_t face, double cosine) {
    if (faces.empty()) return false;
    int res = 0;
    QG_range_array_2_t r{};
    QG_TOPOL_range_array(1, &face, static_cast<int>(faces.size()), faces.data(), nullptr, &res, &r);
    if (res != QG_range_result_found) return false;
    double n1[3], n2[3];
    // The second index is a position in the list passed in, so it picks the nearest face. A
    // missing normal gives false, the same answer as for normals that agree.
    if (!Normal(face, r.range.ends[0].vector, n1) || !Normal(faces[r.index[1]], r.range.ends[1].vector, n2))
        return false;
    // With a cosine of 0.866 (30 degrees), normals 45 degrees apart give 0.707 and count as
    // different.
    return K::Dot(n1, n2) < cosine;
}

// Starts from the neighbours of S2 that share no edge with S1, picks the faces to test from them
// or from the next ring, and keeps those whose normal agrees with a close face of S1. The result
// must be a different set from S1 and S2, because it is cleared before they are read.
void SHIP_UTILS_find_touching_faces(const std::set<tag_t>& s1, const std::set<tag_t>& s2, double angle,
                                    std::set<tag_t>* r) {
    r->clear();
    if (s1.empty() || s2.empty()) {
        *r = s1;
        return;
    }
    auto adjacent = [](tag_t f) {
        std::set<tag_t> out;
        for (tag_t e : K::FaceEdges(f))
            for (tag_t g : K::EdgeFaces(e))
                if (g != f) out.insert(g);
        return out;
    };
    std::vector<tag_t> s2v(s2.begin(), s2.end());
    std::set<tag_t> candidates;
    for (tag_t f : s2)
        for (tag_t c : adjacent(f))
            if (!s2.count(c) && !SHIP_UTILS_face_shares_edge_with_set(c, s1)) candidates.insert(c);
    const double cosine = Cos(angle);
    std::set<tag_t> tests;
    for (tag_t c : candidates) {
        // A neighbour that turns away from S2 is tested itself. One that continues S2 within the
        // angle is stepped over, and its own neighbours are tested in its place.
        if (SHIP_UTILS_nearest_face_normal_differs(s2v, c, cosine)) {
            tests.insert(c);
            continue;
        }
        for (tag_t a : adjacent(c))
            if (!s2.count(a) && !candidates.count(a) && !SHIP_UTILS_face_shares_edge_with_set(a, s1)) tests.insert(a);
    }
    // Once a face is accepted, later faces on the same surface are accepted without another
    // search. Refused surfaces are not remembered, so another face on one gets its own attempt.
    std::set<tag_t> acceptedSurfaces;
    for (tag_t t : tests) {
        tag_t surf = NULL_TAG;
        QG_FACE_ask_surf(t, &surf);
        if (acceptedSurfaces.count(surf)) {
            r->insert(t);
            continue;
        }
        std::vector<tag_t> search(s1.begin(), s1.end());
        // The nearest face of S1 may have the wrong normal, so it is removed and the next nearest
        // gets one try; a third is never looked at.
        for (int attempt = 0; attempt < 2 && !search.empty(); ++attempt) {
            int res = 0;
            QG_range_array_2_t range{};
            QG_TOPOL_range_array(1, &t, static_cast<int>(search.size()), search.data(), nullptr, &res, &range);
            if (res != QG_range_result_found) break;
            tag_t s = search[range.index[1]];
            double nt[3], ns[3];
            bool normals = Normal(t, range.range.ends[0].vector, nt) && Normal(s, range.range.ends[1].vector, ns);
            if (normals && K::Dot(nt, ns) > cosine) {
                r->insert(t);
                acceptedSurfaces.insert(surf);
                break;
            }
            search.erase(std::find(search.begin(), search.end(), s));
        }
    }
    if (r->empty()) *r = s1;
}

bool SHIP_UTILS_entity_sets_within_distance(const std::set<tag_t>& set1, const std::set<tag_t>& set2,
                                            double distance) {
    if (set1.empty() || set2.empty()) return false;
    std::vector<tag_t> a(set1.begin(), set1.end()), b(set2.begin(), set2.end());
    try {
        // With the distance as upper bound, being found is already the answer, so the measured
        // range is not read.
        QG_TOPOL_range_o_t o = K::UpperBound(distance);
        int res = 0;
        QG_range_array_2_t r{};
        QG_TOPOL_range_array(static_cast<int>(a.size()), a.data(), static_cast<int>(b.size()), b.data(), &o, &res,
                             &r);
        return res == QG_range_result_found;
    } catch (Vemo::Error::Exception& e) {
        e.SetLocation(kUtilsContactSource, __LINE__);
        ERROR_report(e);
        return false;
    }
}

bool SHIP_UTILS_face_touches_any_plate(tag_t face, int count, const tag_t* plateFaces, double distanceTolerance,
                                       double normalTolerance) {
    double faceNormal[3] = {0, 0, 0};
    bool facePlanar = SHIP_UTILS_ask_planar_face_normal(face, faceNormal);
    for (int i = 0; i < count; ++i) {
        tag_t plate = plateFaces[i];
        tag_t opposite = NULL_TAG;
        // Measured anew for each plate face. When there is no opposite face the thickness is only
        // the 10000 default, so the contact checks are also told whether one was found.
        double thickness = SHIP_UTILS_get_plate_thickness(plate, &opposite);
        double plateNormal[3] = {0, 0, 0};
        bool platePlanar = SHIP_UTILS_ask_planar_face_normal(plate, plateNormal);
        int side = 0;
        bool found = false;
        if (facePlanar && platePlanar)
            SHIP_UTILS_check_planar_face_contact(face, plate, thickness, opposite != NULL_TAG, distanceTolerance,
                                                 normalTolerance, plateNormal, faceNormal, &side, &found);
        else
            SHIP_UTILS_check_face_contact(thickness, opposite != NULL_TAG, distanceTolerance, normalTolerance, &found,
                                          &side, plate, face);
        if (found) return true;
    }
    return false;
}

void SHIP_UTILS_faces_with_opposite_faces(const std::set<tag_t>& faces, std::vector<tag_t>* out) {
    if (faces.empty()) return;
    // The loop runs over the original set while opposites go into this copy, so an added face is
    // not searched for its own opposite. An opposite already in the set adds nothing.
    std::set<tag_t> all = faces;
    for (tag_t f : faces) {
        tag_t opposite = NULL_TAG;
        SHIP_UTILS_ask_opposite_face_inside(f, &opposite);
        if (opposite) all.insert(opposite);
    }
    out->assign(all.begin(), all.end());
}
