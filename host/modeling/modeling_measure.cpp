// Measuring services on kernel entities: points and normals of faces, edge
// samples, the opposite-face search, the deviation check, the tangent index
// and the closest-edge search.
#include <algorithm>
#include <cmath>
#include <vector>

#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/kernel_store.h"
#include "vemo/om_vla.h"
#include "vemo/part.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling_measure.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

namespace {

// The opposite side of a sheet faces back along the ray within this angle.
constexpr double kOppositeAngle = 25.0;

using Vemo::Modeling::Dot;

// Scales the vector to unit length in place. False leaves it unchanged and tells the caller there
// is no direction to use.
bool normalizeDirection(double v[3]) {
    double l = std::sqrt(Dot(v, v));
    // The comparison is negated so that a NaN length fails too; l <= 1e-300 would let it through
    // to the division.
    if (!(l > 1e-300)) return false;
    for (int i = 0; i < 3; ++i) v[i] /= l;
    return true;
}

using Vemo::Modeling::KernelClassOf;

// In kernel units, asked from the session on each call, so the tests built on it follow a change
// of the session's precision.
double precision() {
    double p = 0;
    QG_SESSION_ask_precision(&p);
    return p;
}

}  // namespace

// Evaluates the untrimmed surface under the face, in kernel units. Nothing here tests that (u, v)
// lies within the face's boundary, so callers that need a point on the face classify it
// afterwards.
void MODL_eval_face(tag_t face, double u, double v, double point[3], double normal[3]) {
    tag_t surf = 0;
    logical orientation = 1;
    QG_FACE_ask_oriented_surf(face, &surf, &orientation);
    double p[12];
    QG_SURF_eval_with_normal(surf, u, v, 0, 0, 0, p, normal);
    for (int i = 0; i < 3; ++i) point[i] = p[i];
    // The evaluator gives the surface's own normal. A face may use its surface the other way
    // round, so the normal is turned to the face's side; callers compare normals between faces and
    // rely on this.
    if (!orientation)
        for (int i = 0; i < 3; ++i) normal[i] = -normal[i];
}

namespace {

// Inside, on the boundary or outside, within ten times the session precision. The margin makes
// "inside" mean clear of the boundary, not just barely within it.
int classify(tag_t face, const double p[3]) {
    int cls = 0;
    QG_FACE_contains_vector(face, p, precision() * 10, &cls);
    return cls;
}

}  // namespace

// Finds a point well inside the face by trying the centre of its parameter box and then ever finer
// grids. Results are in kernel units. When it returns false, point and normal may still hold the
// last trial, so they must not be used.
bool MODL_ask_face_point_and_normal(tag_t kernelFace, double point[3], double normal[3]) {
    if (KernelClassOf(kernelFace) != QG_CLASS_face) return false;
    try {
        QG_UVBOX_t box;
        QG_FACE_find_uvbox(kernelFace, &box);
        double u0 = box.param[0], v0 = box.param[1], u1 = box.param[2], v1 = box.param[3];
        MODL_eval_face(kernelFace, 0.5 * (u0 + u1), 0.5 * (v0 + v1), point, normal);
        // The box centre can miss the face: for a flat ring it falls in the hole and is classified
        // outside, which sends the search on to the grids.
        int centre = classify(kernelFace, point);
        if (centre == QG_TOPOL_class_inside) return true;
        // The grid search below writes its trials into point and normal, so the centre is kept for
        // the fallback after it.
        double onPoint[3] = {point[0], point[1], point[2]}, onNormal[3] = {normal[0], normal[1], normal[2]};
        // With n = 4 the trials sit at 1/4, 1/2 and 3/4 of the box each way, so its borders are
        // left out. A face that fails every grid costs 9 + 49 + 225 + 961 + 3969 = 5213
        // evaluations.
        for (int n = 4; n <= 64; n *= 2)
            for (int i = 1; i < n; ++i)
                for (int j = 1; j < n; ++j) {
                    MODL_eval_face(kernelFace, u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * j / n, point, normal);
                    if (classify(kernelFace, point) == QG_TOPOL_class_inside) return true;
                }
        // A sliver narrower than the tolerance has no point clear of its
        // boundary; the centre of its box still lies on it.
        if (centre == QG_TOPOL_class_on) {
            for (int k = 0; k < 3; ++k) {
                point[k] = onPoint[k];
                normal[k] = onNormal[k];
            }
            return true;
        }
    } catch (Vemo::Error::Exception& e) {
        // A kernel error raised on the way ends here and becomes a plain false for the caller.
        e.Acknowledge();
    }
    return false;
}

// Takes the nearest point of the untrimmed surface and evaluates the face's normal there. The
// position need not lie on the face: one over a hole or past its boundary still gives a normal.
// Kernel errors are not caught here.
bool MODL_ask_face_normal_at(tag_t kernelFace, const double position[3], double normal[3]) {
    if (KernelClassOf(kernelFace) != QG_CLASS_face) return false;
    tag_t surf = 0;
    logical orientation = 1;
    QG_FACE_ask_oriented_surf(kernelFace, &surf, &orientation);
    int result = 0;
    QG_range_1_t range{};
    QG_GEOM_range_vector(surf, position, nullptr, &result, &range);
    if (result != QG_range_result_found) return false;
    double p[3];
    MODL_eval_face(kernelFace, range.end.parameters[0], range.end.parameters[1], p, normal);
    return true;
}

// Gives the foot of the position on the face's untrimmed surface, in kernel units. True means a
// foot was found, even one beyond the face's boundary; `onFace`, which may be null, tells the two
// apart. A foot on the boundary counts as on the face.
bool MODL_project_point_on_face(tag_t kernelFace, const double position[3], double projected[3], bool* onFace) {
    if (onFace) *onFace = false;
    if (KernelClassOf(kernelFace) != QG_CLASS_face) return false;
    tag_t surf = 0;
    QG_FACE_ask_surf(kernelFace, &surf);
    int result = 0;
    QG_range_1_t range{};
    QG_GEOM_range_vector(surf, position, nullptr, &result, &range);
    if (result != QG_range_result_found) return false;
    for (int i = 0; i < 3; ++i) projected[i] = range.end.vector[i];
    if (onFace) {
        int cls = 0;
        QG_FACE_contains_vector(kernelFace, projected, precision() * 10, &cls);
        *onFace = cls != QG_TOPOL_class_outside;
    }
    return true;
}

// Replaces the contents of `points` with x, y, z triples spaced evenly in the curve's parameter,
// not in length, and in the edge's direction. The vector is emptied even when the call fails.
bool MODL_ask_edge_interior_points(tag_t kernelEdge, int count, std::vector<double>* points) {
    points->clear();
    if (KernelClassOf(kernelEdge) != QG_CLASS_edge || count < 1) return false;
    tag_t curve = 0;
    QG_INTERVAL_t interval{};
    logical sense = 1;
    QG_EDGE_ask_geometry(kernelEdge, 1, &curve, nullptr, nullptr, &interval, &sense);
    if (!curve) return false;
    for (int i = 1; i <= count; ++i) {
        // Dividing by count + 1 keeps both ends out: three points lie at 1/4, 1/2 and 3/4.
        double f = static_cast<double>(i) / (count + 1);
        // An edge that runs against its curve is walked backwards, so its first point of three is
        // at 3/4 of the curve's interval.
        if (!sense) f = 1.0 - f;
        double p[3];
        QG_CURVE_eval(curve, interval.value[0] + f * (interval.value[1] - interval.value[0]), 0, p);
        points->insert(points->end(), p, p + 3);
    }
    return true;
}

// Ranges the position against the body's faces together and takes the normal of the face that came
// nearest. Both outputs are written only on success; a body without faces gives false.
bool SMD_qg_body_find_near_pos(tag_t kernelBody, const double position[3], double nearest[3], double normal[3]) {
    if (KernelClassOf(kernelBody) != QG_CLASS_body) return false;
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(kernelBody, &n, &faces);
    bool ok = false;
    if (n) {
        int result = 0;
        QG_range_array_1_t range{};
        QG_TOPOL_range_array_vector(n, faces, position, nullptr, &result, &range);
        double m[3];
        // The index returned by the range counts into the array passed in, so `faces` has to stay
        // allocated until this lookup is done.
        if (result == QG_range_result_found && MODL_ask_face_normal_at(faces[range.index], range.range.end.vector, m)) {
            for (int i = 0; i < 3; ++i) {
                nearest[i] = range.range.end.vector[i];
                normal[i] = m[i];
            }
            ok = true;
        }
    }
    SM_free(faces);
    return ok;
}

// Same search as above with the nearest point dropped; the normal is that of the nearest face, not
// one for the sheet as a whole.
bool MODL_ask_sheet_normal(tag_t kernelBody, const double position[3], double normal[3]) {
    double nearest[3];
    return SMD_qg_body_find_near_pos(kernelBody, position, nearest, normal);
}

// Shoots a ray from the face against its normal and judges the first face it meets. With no
// `start` an interior point of the face is chosen. The start, the hit point and the distance are
// in kernel units, and a false return leaves the result in its default state.
bool SMOF_find_opposite_face(tag_t kernelFace, const double* start, SMOF_result_s* result) {
    *result = SMOF_result_s();
    if (KernelClassOf(kernelFace) != QG_CLASS_face) return false;
    double s[3], n[3];
    if (start) {
        for (int i = 0; i < 3; ++i) s[i] = start[i];
        if (!MODL_ask_face_normal_at(kernelFace, s, n)) return false;
    } else if (!MODL_ask_face_point_and_normal(kernelFace, s, n)) {
        return false;
    }
    // With a face normal that points out of the material, the reversed normal leads into it,
    // towards the other side.
    double d[3] = {-n[0], -n[1], -n[2]};
    if (!normalizeDirection(d)) return false;
    tag_t body = 0;
    QG_FACE_ask_body(kernelFace, &body);
    // Hits this close to the start are taken as the start itself, such as a neighbouring face
    // touched at a shared edge, and would otherwise give a wall of no thickness.
    const double skip = precision() * 10;
    // Only the first hit beyond the face itself decides, so the pick asks for
    // a few nearest hits, and for more only while all of them are skipped: a
    // plate searched from each of its faces then costs each face only the
    // faces near it.
    for (int limit = 2;; limit *= 4) {
        int picked = 0;
        tag_t* faces = nullptr;
        double* points = nullptr;
        double* distances = nullptr;
        QG_BODY_pick_faces(1, &body, s, d, limit, &picked, &faces, &points, &distances);
        bool decided = false, found = false;
        for (int i = 0; i < picked && !decided; ++i) {
            if (faces[i] == kernelFace || distances[i] <= skip) continue;
            decided = true;
            // The ray leaves the material at its first hit: that face is the
            // other side when it faces back along the ray.
            double hn[3];
            // The cosine of 25 degrees is about 0.906. The far side of a parallel plate gives 1
            // and passes; a face tilted by 30 degrees gives 0.866 and fails, and since the hit has
            // already decided the search, no farther face is tried.
            if (MODL_ask_face_normal_at(faces[i], points + 3 * i, hn) &&
                Dot(hn, d) >= std::cos(kOppositeAngle * Vemo::Modeling::kPi / 180.0)) {
                result->opposite = faces[i];
                result->distance = distances[i];
                for (int k = 0; k < 3; ++k) {
                    result->point[k] = points[3 * i + k];
                    result->direction[k] = d[k];
                }
                found = true;
            }
        }
        SM_free(faces);
        SM_free(points);
        SM_free(distances);
        // Fewer hits than asked for means the ray has no more to give. Otherwise all of them were
        // skipped and the pick is repeated from the start with limits of 8, 32 and so on.
        if (decided || picked < limit) return found;
    }
}

namespace {

// The point of the curve at the fraction of the edge's interval (in the
// edge's direction) and the edge's unit tangent there.
void edgePointAt(tag_t curve, const QG_INTERVAL_t& interval, logical sense, double f, double p[3], double t[3]) {
    // Turning the fraction round makes f = 0 the start of the edge whichever way its curve runs;
    // the tangent is negated below to agree.
    if (!sense) f = 1.0 - f;
    double q[6];
    QG_CURVE_eval_with_tangent(curve, interval.value[0] + f * (interval.value[1] - interval.value[0]), 0, q, t);
    for (int k = 0; k < 3; ++k) p[k] = q[k];
    if (!sense)
        for (int k = 0; k < 3; ++k) t[k] = -t[k];
}

// Two faces: the check runs along the edge of the first face whose middle
// lies nearest the second face, and compares the faces' normals there: a
// face running on tangentially from the other shows no angle along it.
int faceToFace(tag_t faceA, tag_t faceB, double tolerance, int count, double scale, int* nRecords,
               DEVCHK_record_s** records) {
    // Needs a count of at least 2, which the caller has checked, because the samples are spaced by
    // count - 1.
    int nEdges = 0;
    tag_t* edges = nullptr;
    QG_FACE_ask_edges(faceA, &nEdges, &edges);
    std::vector<tag_t> candidates(edges, edges + nEdges);
    SM_free(edges);
    QG_TOPOL_range_o_t options{};
    options.o_t_version = 1;
    options.bound = QG_range_bound_none;
    // The tolerance comes in part units while the kernel ranges in its own, so it is scaled here
    // and the distances are scaled back below.
    options.tolerance = tolerance * scale;
    tag_t nearestCurve = 0;
    QG_INTERVAL_t nearestInterval{};
    logical nearestSense = 1;
    double nearest = 0.0;
    for (tag_t edge : candidates) {
        tag_t curve = 0;
        QG_INTERVAL_t interval{};
        logical sense = 1;
        QG_EDGE_ask_geometry(edge, 1, &curve, nullptr, nullptr, &interval, &sense);
        if (!curve) continue;
        double p[3], t[3];
        edgePointAt(curve, interval, sense, 0.5, p, t);
        int result = 0;
        QG_range_1_t range{};
        QG_TOPOL_range_vector(faceB, p, &options, &result, &range);
        if (result != QG_range_result_found) continue;
        // Testing for no curve yet lets the first edge in whatever its distance, as `nearest`
        // starts at 0. On a tie the earlier edge stays.
        if (!nearestCurve || range.distance < nearest) {
            nearestCurve = curve;
            nearestInterval = interval;
            nearestSense = sense;
            nearest = range.distance;
        }
    }
    // Leaving before the allocation keeps the caller's outputs at the zero count and null array it
    // set.
    if (!nearestCurve) return MODL_ERR_BAD_CHECK;
    auto* out = static_cast<DEVCHK_record_s*>(SM_alloc(sizeof(DEVCHK_record_s) * count));
    for (int i = 0; i < count; ++i) {
        DEVCHK_record_s& r = out[i];
        // Status 1 marks a sample without a result. It stands, with zero vectors, distance and
        // angle, whenever the loop moves on early.
        r = DEVCHK_record_s{1, {0, 0, 0}, {0, 0, 0}, 0.0, 0.0};
        double p[3], t[3], nA[3], nB[3];
        // Both ends are sampled: a count of 5 gives 0, 0.25, 0.5, 0.75 and 1.
        edgePointAt(nearestCurve, nearestInterval, nearestSense, static_cast<double>(i) / (count - 1), p, t);
        int result = 0;
        QG_range_1_t range{};
        QG_TOPOL_range_vector(faceB, p, &options, &result, &range);
        if (result != QG_range_result_found) continue;
        if (!MODL_ask_face_normal_at(faceA, p, nA) || !MODL_ask_face_normal_at(faceB, range.end.vector, nB)) continue;
        // Status 0 means the nearest point is within the second face, 3 that it is on one of its
        // edges or vertices.
        r.status = range.end.type == QG_CLASS_face ? 0 : 3;
        for (int k = 0; k < 3; ++k) {
            r.vector1[k] = nA[k];
            r.vector2[k] = nB[k];
        }
        r.distance = range.distance * (1.0 / scale);
        // The absolute value makes opposite normals count as 0 degrees, so the angle runs from 0
        // to 90. The cap at 1 stops rounding from handing acos a value it turns into NaN.
        double c = std::min(1.0, std::fabs(Dot(nA, nB)));
        r.angle = std::acos(c) * 180.0 / Vemo::Modeling::kPi;
    }
    *nRecords = count;
    *records = out;
    return 0;
}

}  // namespace

// Two faces go to faceToFace; otherwise at least one of the two must be an edge, and the samples
// run along it while the other is ranged against. On success the record array, allocated with
// SM_alloc, passes to the caller.
int DEVCHK_edge_to_edge(tag_t a, tag_t b, double tolerance, int count, double angleTolerance, int* nRecords,
                        DEVCHK_record_s** records) {
    *nRecords = 0;
    *records = nullptr;
    tag_t kernelA = TOPOL_ask_kernel_entity(a), kernelB = TOPOL_ask_kernel_entity(b);
    double scale = PART_ask_kernel_scale(CONTEXT_ask_work_part());
    int ca = KernelClassOf(kernelA), cb = KernelClassOf(kernelB);
    if (ca == QG_CLASS_face && cb == QG_CLASS_face) {
        if (count < 2 || tolerance < 0 || angleTolerance < 0) return MODL_ERR_BAD_CHECK;
        return faceToFace(kernelA, kernelB, tolerance, count, scale, nRecords, records);
    }
    tag_t edge = 0, other = 0;
    // When both are edges, b is the one sampled, so vector1 holds tangents of b and vector2 those
    // of a.
    if (cb == QG_CLASS_edge) {
        edge = kernelB;
        other = kernelA;
    } else if (ca == QG_CLASS_edge) {
        edge = kernelA;
        other = kernelB;
    }
    int co = KernelClassOf(other);
    // A dead or null entity has class 0, so it is turned away here along with bodies and other
    // kinds.
    if (!edge || (co != QG_CLASS_face && co != QG_CLASS_edge) || count < 2 || tolerance < 0 || angleTolerance < 0)
        return MODL_ERR_BAD_CHECK;
    tag_t curve = 0;
    QG_INTERVAL_t interval{};
    logical sense = 1;
    QG_EDGE_ask_geometry(edge, 1, &curve, nullptr, nullptr, &interval, &sense);
    if (!curve) return MODL_ERR_BAD_CHECK;
    tag_t otherCurve = 0;
    logical otherSense = 1;
    if (co == QG_CLASS_edge) {
        // The other edge's interval is not needed: its parameters come from the range. Its curve
        // and sense are, for the tangent.
        QG_EDGE_ask_geometry(other, 0, &otherCurve, nullptr, nullptr, nullptr, &otherSense);
        if (!otherCurve) return MODL_ERR_BAD_CHECK;
    }
    auto* out = static_cast<DEVCHK_record_s*>(SM_alloc(sizeof(DEVCHK_record_s) * count));
    QG_TOPOL_range_o_t options{};
    options.o_t_version = 1;
    options.bound = QG_range_bound_none;
    options.tolerance = tolerance * scale;
    for (int i = 0; i < count; ++i) {
        DEVCHK_record_s& r = out[i];
        r = DEVCHK_record_s{1, {0, 0, 0}, {0, 0, 0}, 0.0, 0.0};
        double f = static_cast<double>(i) / (count - 1);
        if (!sense) f = 1.0 - f;
        double p[6], t[3];
        QG_CURVE_eval_with_tangent(curve, interval.value[0] + f * (interval.value[1] - interval.value[0]), 0, p, t);
        if (!sense)
            for (double& x : t) x = -x;
        // Stored before the range, so a sample that finds nothing keeps status 1 but still carries
        // the edge's tangent.
        for (int k = 0; k < 3; ++k) r.vector1[k] = t[k];
        int result = 0;
        QG_range_1_t range{};
        QG_TOPOL_range_vector(other, p, &options, &result, &range);
        if (result != QG_range_result_found) continue;
        double v2[3];
        if (co == QG_CLASS_face) {
            double n[3];
            if (!MODL_ask_face_normal_at(other, range.end.vector, n)) continue;
            double tn = Dot(t, n);
            // Compares the tangent with its own projection onto the face's tangent plane. A
            // tangent 30 degrees off the plane has tn = 0.5, leaving a projection of length 0.866,
            // and the angle comes out as 30. An edge exactly square to the face leaves no
            // projection and keeps status 1.
            for (int k = 0; k < 3; ++k) v2[k] = t[k] - tn * n[k];
            if (!normalizeDirection(v2)) continue;
            r.status = range.end.type == QG_CLASS_face ? 0 : 3;
        } else {
            double q[6];
            double param = range.end.parameters[0];
            // A nearest point at a vertex is not given as a parameter on the curve, so the
            // parameter is worked out from its position.
            if (range.end.type == QG_CLASS_vertex) QG_CURVE_parameterise_vector(otherCurve, range.end.vector, &param);
            QG_CURVE_eval_with_tangent(otherCurve, param, 0, q, v2);
            // The angle ignores the sign, so this matters only for vector2, which is to follow the
            // edge and not its curve.
            if (!otherSense)
                for (double& x : v2) x = -x;
            r.status = range.end.type == QG_CLASS_edge ? 0 : 3;
        }
        for (int k = 0; k < 3; ++k) r.vector2[k] = v2[k];
        r.distance = range.distance * (1.0 / scale);
        double c = std::min(1.0, std::fabs(Dot(t, v2)));
        r.angle = std::acos(c) * 180.0 / Vemo::Modeling::kPi;
    }
    *nRecords = count;
    *records = out;
    return 0;
}

namespace Vemo {
namespace ModlDirect {

// The angle tolerance is in degrees and is converted when a search is made.
TangentIndex::TangentIndex(double distanceTolerance, double angleTolerance)
    : m_distanceTolerance(distanceTolerance), m_angleTolerance(angleTolerance) {}

// Takes one step from `key` to the candidates that meet it at a smooth edge; following a chain of
// tangent faces means calling again with those found. Tags are kernel faces. `result` is added to,
// not cleared, and the return value counts the new ones.
int TangentIndex::FindTangentRelation(tag_t key, const std::set<tag_t>& candidates, std::set<tag_t>& result) const {
    if (KernelClassOf(key) != QG_CLASS_face) return 0;
    int n = 0, found = 0;
    tag_t* edges = nullptr;
    QG_FACE_ask_edges(key, &n, &edges);
    // A negative tolerance is treated as 0.
    double angle = std::max(m_angleTolerance, 0.0) * Vemo::Modeling::kPi / 180.0;
    for (int i = 0; i < n; ++i) {
        int nf = 0;
        tag_t* faces = nullptr;
        QG_EDGE_ask_faces(edges[i], &nf, &faces);
        // The smoothness test is made only where the edge leads to a candidate not yet in the
        // result.
        bool wanted = false;
        for (int j = 0; j < nf; ++j)
            if (faces[j] != key && candidates.count(faces[j]) && !result.count(faces[j])) wanted = true;
        logical smooth = 0;
        if (wanted) QG_EDGE_is_smooth(edges[i], angle, &smooth);
        // A face that meets `key` along two smooth edges is counted once, by the edge that inserts
        // it first.
        if (smooth)
            for (int j = 0; j < nf; ++j)
                if (faces[j] != key && candidates.count(faces[j]) && result.insert(faces[j]).second) ++found;
        SM_free(faces);
    }
    SM_free(edges);
    return found;
}

}  // namespace ModlDirect
}  // namespace Vemo

// Returns 0 with the edge, or 1 with a null edge when none lies within the tolerance. The position
// and the tolerance are in kernel units.
int OPTCRV_ask_edge_of_array_closest_to_pt(int n, const tag_t* kernelEdges, const double position[3],
                                            double tolerance, tag_t* edge) {
    *edge = 0;
    if (n <= 0 || !kernelEdges) return 1;
    QG_TOPOL_range_o_t options{};
    options.o_t_version = 1;
    options.bound = QG_range_bound_upper;
    // The tolerance is a cut-off for the search. It is never less than the session precision, so a
    // tolerance of 0 still finds an edge through the point.
    options.bound_distance = std::max(tolerance, precision());
    int result = 0;
    QG_range_array_1_t range{};
    QG_TOPOL_range_array_vector(n, kernelEdges, position, &options, &result, &range);
    if (result != QG_range_result_found) return 1;
    *edge = kernelEdges[range.index];
    return 0;
}

// Box of a curve, face, edge or other topology, or of what a face or edge reference points to, in
// units of the work part. `box` is written only on success.
bool MODL_ask_object_box(tag_t object, double box[6]) {
    using namespace Vemo;
    if (!box || !OM::TAG_ask_pointer_of_tag(object)) return false;
    tag_t target = object;
    if (tag_t face = FACEREF_ask_face(object)) target = face;
    if (tag_t edge = EDGEREF_ask_edge(object)) target = edge;
    QG_BOX_t b{};
    if (auto* curve = static_cast<WireFrame::Curve*>(Modeling::ObjectOfClass(target, WireFrame::CurveClassId))) {
        tag_t kernel = ModelingAccess::kernelCurve(curve);
        if (!Modeling::KernelAlive(kernel)) return false;
        // The kernel curve can run beyond the object, as a line does, so the box is limited to the
        // object's own low and high parameters.
        QG_INTERVAL_t interval{};
        interval.value[0] = ModelingAccess::low(curve);
        interval.value[1] = ModelingAccess::high(curve);
        QG_CURVE_find_box(kernel, interval, &b);
    } else {
        tag_t kernel = TOPOL_ask_kernel_entity(target);
        if (!Modeling::KernelAlive(kernel)) return false;
        QG_TOPOL_find_box(kernel, &b);
    }
    const double scale = PART_ask_kernel_scale(CONTEXT_ask_work_part());
    for (int i = 0; i < 6; ++i) box[i] = b.coord[i] / scale;
    return true;
}

// Boxes the objects together in a frame chosen to fit them. Objects that are gone or have no live
// kernel entity are passed over; false means nothing was left to box. The corner and extents are
// in units of the work part, the axes are unit vectors.
bool MODL_ask_bounding_box_aligned(int count, const tag_t* objects, double corner[3], double axes[3][3],
                                   double extents[3]) {
    using namespace Vemo;
    if (count <= 0 || !objects || !corner || !axes || !extents) return false;
    std::vector<tag_t> topols, wires;
    for (int i = 0; i < count; ++i) {
        const tag_t object = objects[i];
        if (!OM::TAG_ask_pointer_of_tag(object)) continue;
        tag_t target = object;
        if (tag_t face = FACEREF_ask_face(object)) target = face;
        if (tag_t edge = EDGEREF_ask_edge(object)) target = edge;
        if (auto* curve = static_cast<WireFrame::Curve*>(Modeling::ObjectOfClass(target, WireFrame::CurveClassId))) {
            tag_t kernel = ModelingAccess::kernelCurve(curve);
            if (!Modeling::KernelAlive(kernel)) continue;
            // The kernel boxes topology: a curve goes in as a wire of itself.
            QG_INTERVAL_t interval{};
            interval.value[0] = ModelingAccess::low(curve);
            interval.value[1] = ModelingAccess::high(curve);
            tag_t wire = NULL_TAG;
            QG_CURVE_make_wire_body(1, &kernel, &interval, nullptr, &wire, nullptr, nullptr, nullptr);
            wires.push_back(wire);
            topols.push_back(wire);
        } else {
            tag_t kernel = TOPOL_ask_kernel_entity(target);
            if (Modeling::KernelAlive(kernel)) topols.push_back(kernel);
        }
    }
    // Deletes the temporary wires however the function ends from here on, by the early return or
    // by an error from the box search. The other entities in `topols` belong to the model and are
    // left alone.
    struct WireRelease {
        std::vector<tag_t>& wires;
        ~WireRelease() {
            if (!wires.empty()) QG_ENTITY_delete(static_cast<int>(wires.size()), wires.data());
        }
    } release{wires};
    if (topols.empty()) return false;
    QG_TOPOL_find_nabox_o_t options{};
    options.o_t_version = 1;
    // Without a basis given, the kernel picks the orientation itself.
    options.have_basis = false;
    QG_NABOX_t box{};
    QG_TOPOL_find_nabox(static_cast<int>(topols.size()), topols.data(), nullptr, &options, &box);
    const double* x = box.basis_set.ref_direction;
    const double* z = box.basis_set.axis;
    // The basis carries only z and x; y is z cross x, which makes the frame right-handed: z = (0,
    // 0, 1) and x = (1, 0, 0) give y = (0, 1, 0).
    const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    const double* frame[3] = {x, y, z};
    const double scale = PART_ask_kernel_scale(CONTEXT_ask_work_part());
    // The box limits are measured along the frame from its location, so the low corner is rebuilt
    // from them. With location x = 10, world axes and limits -2 to 3 along x, the corner is at 8
    // and the extent is 5, before scaling.
    for (int k = 0; k < 3; ++k) {
        corner[k] = box.basis_set.location[k];
        for (int a = 0; a < 3; ++a) corner[k] += box.box[a] * frame[a][k];
        corner[k] /= scale;
    }
    for (int a = 0; a < 3; ++a) {
        for (int k = 0; k < 3; ++k) axes[a][k] = frame[a][k];
        extents[a] = (box.box[a + 3] - box.box[a]) / scale;
    }
    return true;
}

// Drops the point onto the face's surface and returns 0, or 1 when no foot is found, with both
// status values 0 and uv and surfacePoint untouched. A null argument raises. Points are in part
// units, uv is the kernel's parameters unscaled.
int OPTCRV_eval_surf_at_3d_pt(tag_t kernelFace, const double point[3], double uv[2], double surfacePoint[3],
                              int status[2]) {
    if (!point || !uv || !surfacePoint || !status)
        ERROR_RAISE(QG_ERROR_null_argument, "OPTCRV_eval_surf_at_3d_pt: null argument");
    status[0] = status[1] = 0;
    // With a scale of 25.4, x = 2 is searched at 50.8 and a foot at 50.8 comes back as 2.
    const double toKernel = Vemo::Modeling::WorkKernelScale();
    const double k[3] = {point[0] * toKernel, point[1] * toKernel, point[2] * toKernel};
    tag_t surf = NULL_TAG;
    QG_FACE_ask_surf(kernelFace, &surf);
    int result = 0;
    QG_range_1_t range{};
    QG_GEOM_range_vector(surf, k, nullptr, &result, &range);
    if (result != QG_range_result_found) return 1;
    uv[0] = range.end.parameters[0];
    uv[1] = range.end.parameters[1];
    for (int i = 0; i < 3; ++i) surfacePoint[i] = range.end.vector[i] / toKernel;
    // 1 when the given point lies on the surface within the distance tolerance, which is brought
    // to kernel units to match the range's distance.
    status[0] = range.distance <= MODL_ask_distance_tolerance() * toKernel ? 1 : 0;
    int cls = QG_TOPOL_class_outside;
    // The foot is tested, not the given point, so a point high above the face can still count as
    // within its boundary. Here 1 means outside, the reverse sense of the first status.
    QG_FACE_contains_vector(kernelFace, range.end.vector, precision() * 10, &cls);
    status[1] = cls == QG_TOPOL_class_outside ? 1 : 0;
    return 0;
}
