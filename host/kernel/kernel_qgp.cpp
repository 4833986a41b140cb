// Compound kernel queries (QGP_) made of the kernel's public calls.
#include "vemo/kernel_qgp.h"

#include <cmath>

#include "vemo/error.h"
#include "vemo/kernel.h"

namespace {

// Scales v to unit length in place, so (0, 3, 4) with length 5 becomes (0, 0.6, 0.8). The negated
// comparison turns away NaN as well as zero, and the second test an infinite length. Either raises
// before v is touched.
void Normalise(double v[3]) {
    double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(l > 0) || !std::isfinite(l)) ERROR_RAISE(QG_ERROR_degenerate, "QGP: zero normal");
    for (int i = 0; i < 3; ++i) v[i] /= l;
}

// The face's normal at surface parameters, on the face's side.
void NormalAt(tag_t face, const double uv[2], double point[3], double normal[3]) {
    tag_t surf = NULL_TAG;
    logical same = 1;
    QG_FACE_ask_oriented_surf(face, &surf, &same);
    double p[3];
    QG_SURF_eval_with_normal(surf, uv[0], uv[1], 0, 0, 0, p, normal);
    // The point is optional: callers that already know where they are pass null and get just the
    // normal.
    if (point)
        for (int i = 0; i < 3; ++i) point[i] = p[i];
    // A face may run against its surface. Then same is 0 and the surface normal (0, 0, 1) becomes
    // (0, 0, -1), so the result follows the face.
    if (!same)
        for (int i = 0; i < 3; ++i) normal[i] = -normal[i];
    // Comes last, so a point where the surface yields no usable normal raises here, after point
    // has been written.
    Normalise(normal);
}

}  // namespace

// Takes the middle of the face's parameter box, not of its area. On a trimmed face the point can
// fall outside the material, for example in the hole of a ring.
int QGP_FACE_GetMidFaceNormal(tag_t face, double point[3], double normal[3]) {
    if (!point || !normal) ERROR_RAISE(QG_ERROR_null_argument, "QGP_FACE_GetMidFaceNormal: null output");
    QG_UVBOX_t box;
    QG_FACE_find_uvbox(face, &box);
    // The box holds both low values first, then both high ones: (0, 0, 4, 2) gives the middle (2,
    // 1).
    double uv[2] = {0.5 * (box.param[0] + box.param[2]), 0.5 * (box.param[1] + box.param[3])};
    NormalAt(face, uv, point, normal);
    return 0;
}

// The position need not lie on the face. The normal is taken at the nearest point of the whole
// underlying surface, which may lie beyond the face's edges, and is then turned to the face's side
// by NormalAt.
int QGP_FACE_evaluate_normal(tag_t face, const double position[3], double normal[3]) {
    if (!position || !normal) ERROR_RAISE(QG_ERROR_null_argument, "QGP_FACE_evaluate_normal: null argument");
    tag_t surf = NULL_TAG;
    QG_FACE_ask_surf(face, &surf);
    int result = 0;
    QG_range_1_t range{};
    QG_GEOM_range_vector(surf, position, nullptr, &result, &range);
    // Must stop here: range would still hold its zeros, and the normal would be taken at
    // parameters (0, 0) as if they were an answer.
    if (result != QG_range_result_found) ERROR_RAISE(QG_ERROR_failed, "QGP_FACE_evaluate_normal: no nearest point");
    NormalAt(face, range.end.parameters, nullptr, normal);
    return 0;
}

// The parameter t is a required output, while closest may be null.
int QGP_CURVE_closest_point(tag_t curve, const double position[3], double* t, double closest[3]) {
    if (!position || !t) ERROR_RAISE(QG_ERROR_null_argument, "QGP_CURVE_closest_point: null argument");
    QG_INTERVAL_t interval{};
    QG_CURVE_ask_interval(curve, &interval);
    QG_GEOM_range_o_t options{};
    options.o_t_version = 1;
    // Slot 0 limits the first geometry, here the curve, with the low end of its interval before
    // the high end.
    options.have_limit[0] = 1;
    options.limit[0][0] = interval.value[0];
    options.limit[0][1] = interval.value[1];
    int result = 0;
    QG_range_1_t range{};
    QG_GEOM_range_vector(curve, position, &options, &result, &range);
    if (result != QG_range_result_found) ERROR_RAISE(QG_ERROR_failed, "QGP_CURVE_closest_point: no nearest point");
    *t = range.end.parameters[0];
    if (closest)
        for (int i = 0; i < 3; ++i) closest[i] = range.end.vector[i];
    return 0;
}

// Finds the nearest point over all the faces at once, then the normal of the face it lies on. The
// normal and face outputs may be null, but closest may not, since the fallback for the normal
// starts from it.
int QGP_FACE_eval_closest_pt_normal_on_faces_2(int n_faces, const tag_t* faces, const double position[3],
                                               double closest[3], double normal[3], tag_t* face) {
    if (n_faces <= 0 || !faces) ERROR_RAISE(QG_ERROR_bad_count, "QGP_FACE_eval_closest_pt_normal_on_faces_2: no faces");
    if (!position || !closest) ERROR_RAISE(QG_ERROR_null_argument, "QGP_FACE_eval_closest_pt_normal_on_faces_2: null");
    int result = 0;
    QG_range_array_1_t range{};
    QG_TOPOL_range_array_vector(n_faces, faces, position, nullptr, &result, &range);
    if (result != QG_range_result_found)
        ERROR_RAISE(QG_ERROR_failed, "QGP_FACE_eval_closest_pt_normal_on_faces_2: no nearest point");
    // The index counts in the caller's array, so hit is one of the tags passed in, even when the
    // nearest point lies on an edge or vertex of that face.
    tag_t hit = faces[range.index];
    for (int i = 0; i < 3; ++i) closest[i] = range.range.end.vector[i];
    // Inside the face the range has found the surface parameters already;
    // on its boundary the nearest point of the surface may lie elsewhere.
    if (normal && range.range.end.type == QG_CLASS_face && range.range.end.entity == hit)
        NormalAt(hit, range.range.end.parameters, nullptr, normal);
    else if (normal)
        QGP_FACE_evaluate_normal(hit, closest, normal);
    if (face) *face = hit;
    return 0;
}

// The normal may have any length above zero: (0, 0, 5) gives the same sheet as (0, 0, 1). How the
// square is turned about the normal is left to the perpendicular chosen below.
int QGP_BODY_make_sheet_square(const double centre[3], const double normal[3], double size, tag_t* body) {
    if (!centre || !normal || !body) ERROR_RAISE(QG_ERROR_null_argument, "QGP_BODY_make_sheet_square: null argument");
    QG_AXIS2_sf_t basis{};
    for (int i = 0; i < 3; ++i) basis.location[i] = centre[i], basis.axis[i] = normal[i];
    // Works on the copy in basis, so the caller's normal is left as it was.
    Normalise(basis.axis);
    QG_VECTOR_perpendicular(basis.axis, nullptr, basis.ref_direction);
    return QG_BODY_create_sheet_rectangle(size, size, &basis, body);
}

// The block is half open: with a base of 1000 and a size of 100, the codes 1000 to 1099 would
// belong to it and 1100 would not.
bool KI_is_lithon_error(int code) { return code >= QG_ERROR_base && code < QG_ERROR_base + QG_ERROR_block_size; }

// Tells whether two faces meet back to back at a pair of points. Points farther apart than the
// tolerance are an ordinary answer of 0, not an error.
int QGP_FACE_are_anti_parallel(tag_t face1, const double point1[3], tag_t face2, const double point2[3],
                               double tolerance, logical* anti_parallel) {
    if (!point1 || !point2 || !anti_parallel)
        ERROR_RAISE(QG_ERROR_null_argument, "QGP_FACE_are_anti_parallel: null argument");
    // Written as a negation so that NaN is refused along with negative values.
    if (!(tolerance >= 0)) ERROR_RAISE(QG_ERROR_bad_tolerance, "QGP_FACE_are_anti_parallel: bad tolerance");
    *anti_parallel = 0;
    const double gap = std::sqrt((point1[0] - point2[0]) * (point1[0] - point2[0]) +
                                 (point1[1] - point2[1]) * (point1[1] - point2[1]) +
                                 (point1[2] - point2[2]) * (point1[2] - point2[2]));
    if (gap > tolerance) return 0;
    double n1[3], n2[3];
    QGP_FACE_evaluate_normal(face1, point1, n1);
    QGP_FACE_evaluate_normal(face2, point2, n2);
    // Both normals have unit length, so the dot product is the cosine of the angle between them,
    // -1 when exactly opposed. Were the permitted angle 0.1 radians, the dot product would have to
    // be -0.995 or less.
    const double dot = n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2];
    *anti_parallel = dot <= -std::cos(QGP_anti_parallel_angle) ? 1 : 0;
    return 0;
}

// Parallel planar faces get the distance between their planes, even where the faces lie side by
// side without overlapping. Other pairs are measured as bounded faces, and the tolerance matters
// to that measurement alone.
int QGP_FACE_GetDistanceBetweenFaces(tag_t face1, tag_t face2, double tolerance, double* distance) {
    if (!distance) ERROR_RAISE(QG_ERROR_null_argument, "QGP_FACE_GetDistanceBetweenFaces: null output");
    if (!(tolerance >= 0) || !std::isfinite(tolerance))
        ERROR_RAISE(QG_ERROR_bad_tolerance, "QGP_FACE_GetDistanceBetweenFaces: bad tolerance");
    int c1 = 0, c2 = 0;
    QG_ENTITY_ask_class(face1, &c1);
    QG_ENTITY_ask_class(face2, &c2);
    if (c1 != QG_CLASS_face || c2 != QG_CLASS_face)
        ERROR_RAISE(QG_ERROR_wrong_class, "QGP_FACE_GetDistanceBetweenFaces: not a face");
    tag_t s1 = NULL_TAG, s2 = NULL_TAG;
    QG_FACE_ask_surf(face1, &s1);
    QG_FACE_ask_surf(face2, &s2);
    int k1 = 0, k2 = 0;
    // A face without a surface leaves its class at 0, which fails the plane test and sends the
    // pair to the general measurement.
    if (s1) QG_ENTITY_ask_class(s1, &k1);
    if (s2) QG_ENTITY_ask_class(s2, &k2);
    if (k1 == QG_CLASS_plane && k2 == QG_CLASS_plane) {
        // Two planes that run parallel within the tolerance over the first
        // face are as far apart as the planes, wherever the faces lie on them.
        double p1[3], n1[3], p2[3], n2[3];
        QGP_FACE_GetMidFaceNormal(face1, p1, n1);
        QGP_FACE_GetMidFaceNormal(face2, p2, n2);
        // For unit normals the length of the cross product is the sine of their angle. It vanishes
        // for equal and for opposite normals, so facing sides do not matter. The limit of 1e-9 is
        // fixed and does not follow the caller's tolerance.
        double c[3] = {n1[1] * n2[2] - n1[2] * n2[1], n1[2] * n2[0] - n1[0] * n2[2], n1[0] * n2[1] - n1[1] * n2[0]};
        if (std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) <= 1e-9) {
            // Only the part of d along the normal counts: with n1 = (0, 0, 1) and d = (3, 0, 5)
            // the distance is 5, and the sideways 3 drops out.
            double d[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
            *distance = std::fabs(d[0] * n1[0] + d[1] * n1[1] + d[2] * n1[2]);
            return 0;
        }
    }
    return QGP_ENTITY_getDistance(face1, face2, tolerance, distance);
}

int QGP_ENTITY_getDistance(tag_t entity1, tag_t entity2, double tolerance, double* distance) {
    if (!distance) ERROR_RAISE(QG_ERROR_null_argument, "QGP_ENTITY_getDistance: null output");
    // No bound is set, so a distance is found however far apart the entities are. The closing
    // zeros keep the default search and inside test.
    QG_TOPOL_range_o_t options{1, QG_range_bound_none, 0.0, tolerance, 0, 0};
    int result = 0;
    QG_range_2_t range{};
    QG_TOPOL_range(entity1, entity2, &options, &result, &range);
    if (result != QG_range_result_found) ERROR_RAISE(QG_ERROR_failed, "QGP_ENTITY_getDistance: no distance found");
    *distance = range.distance;
    return 0;
}

int QGP_FACE_eval_closest_pt_normal_on_faces(int n_faces, const tag_t* faces, const double position[3],
                                             double closest[3], double normal[3]) {
    return QGP_FACE_eval_closest_pt_normal_on_faces_2(n_faces, faces, position, closest, normal, nullptr);
}

// The default normal is the one at the middle of the parameter box.
int QGP_FACE_evaluate_default_normal(tag_t face, double point[3], double normal[3]) {
    return QGP_FACE_GetMidFaceNormal(face, point, normal);
}

int QGP_FACE_ask_common_edges(tag_t face1, tag_t face2, int* n_edges, tag_t** edges) {
    if (!n_edges || !edges) ERROR_RAISE(QG_ERROR_null_argument, "QGP_FACE_ask_common_edges: null output");
    return QG_FACE_find_edges_common(face1, face2, n_edges, edges);
}

// Gives a new B-curve made for this call, not the edge's own curve, so the caller has to dispose
// of it. It covers just the edge's interval and runs in the edge's direction. On failure the
// output stays null.
int QGP_EDGE_ask_curve(tag_t edge, tag_t* curve) {
    if (!curve) ERROR_RAISE(QG_ERROR_null_argument, "QGP_EDGE_ask_curve: null output");
    *curve = NULL_TAG;
    tag_t own = NULL_TAG;
    int curveClass = 0;
    double ends[2][3];
    QG_INTERVAL_t interval{};
    logical sense = 1;
    QG_EDGE_ask_geometry(edge, 1, &own, &curveClass, ends, &interval, &sense);
    if (!own) ERROR_RAISE(QG_ERROR_failed, "QGP_EDGE_ask_curve: the edge has no curve");
    QG_CURVE_make_bcurve_o_t options{1, 0.0, 0, 0};
    tag_t copy = NULL_TAG;
    double achieved = 0;
    QG_CURVE_make_bcurve(own, interval, &options, &copy, &achieved);
    // With sense 0 the edge runs against its curve: a copy from A to B is replaced by one from B
    // to A.
    if (!sense) {
        tag_t reversed = NULL_TAG;
        try {
            QG_CURVE_make_curve_reversed(copy, &reversed);
        } catch (...) {
            // Nobody else holds the tag of the copy yet, so it has to be deleted before the error
            // travels on.
            QG_ENTITY_delete(1, &copy);
            throw;
        }
        // The reversed curve is an entity of its own, which leaves the forward copy unneeded.
        QG_ENTITY_delete(1, &copy);
        copy = reversed;
    }
    *curve = copy;
    return 0;
}

// The middle is taken in the parameter, not along the length: an interval from 0 to 4 is evaluated
// at 2. The sense is not needed, as the middle is the same from both ends.
int QGP_EDGE_get_mid_point(tag_t edge, double point[3]) {
    if (!point) ERROR_RAISE(QG_ERROR_null_argument, "QGP_EDGE_get_mid_point: null output");
    tag_t own = NULL_TAG;
    int curveClass = 0;
    double ends[2][3];
    QG_INTERVAL_t interval{};
    logical sense = 1;
    QG_EDGE_ask_geometry(edge, 1, &own, &curveClass, ends, &interval, &sense);
    if (!own) ERROR_RAISE(QG_ERROR_failed, "QGP_EDGE_get_mid_point: the edge has no curve");
    QG_CURVE_eval(own, 0.5 * (interval.value[0] + interval.value[1]), 0, point);
    return 0;
}

// Gives the unit tangent at the point of the edge nearest to the position, which need not lie on
// the edge.
int QGP_EDGE_EvalTangentAtPoint(tag_t edge, const double position[3], double tangent[3]) {
    if (!position || !tangent) ERROR_RAISE(QG_ERROR_null_argument, "QGP_EDGE_EvalTangentAtPoint: null argument");
    tag_t own = NULL_TAG;
    int curveClass = 0;
    double ends[2][3];
    QG_INTERVAL_t interval{};
    logical sense = 1;
    QG_EDGE_ask_geometry(edge, 1, &own, &curveClass, ends, &interval, &sense);
    if (!own) ERROR_RAISE(QG_ERROR_failed, "QGP_EDGE_EvalTangentAtPoint: the edge has no curve");
    QG_GEOM_range_o_t options{};
    options.o_t_version = 1;
    // Without the limit the nearest point could fall on a part of the curve that the edge does not
    // use.
    options.have_limit[0] = 1;
    options.limit[0][0] = interval.value[0];
    options.limit[0][1] = interval.value[1];
    int result = 0;
    QG_range_1_t range{};
    QG_GEOM_range_vector(own, position, &options, &result, &range);
    if (result != QG_range_result_found) ERROR_RAISE(QG_ERROR_failed, "QGP_EDGE_EvalTangentAtPoint: no nearest point");
    double p[3], t[3];
    QG_CURVE_eval_with_tangent(own, range.end.parameters[0], 0, p, t);
    Normalise(t);
    // The tangent follows the edge, not the curve: (1, 0, 0) on the curve becomes (-1, 0, 0) when
    // the sense is 0.
    for (int i = 0; i < 3; ++i) tangent[i] = sense ? t[i] : -t[i];
    return 0;
}
