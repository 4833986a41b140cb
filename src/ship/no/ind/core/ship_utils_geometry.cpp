// Vector, plane and curve geometry.
#include "ship/no/ind/core/ship_utils_geometry.h"

#include <cmath>
#include <utility>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"

namespace K = Vemo::Ship::Kernel;
namespace Units = Vemo::Ship::Units;

namespace {

// Turns host entities into points, directions and kernel geometry, and kernel curves back into
// host curves. Entities are sorted out by trying them in turn as plane, face, edge or curve, and
// the shared helpers at the top do this for the functions below. Points are scaled to kernel units
// just before a kernel call and scaled back afterwards, while directions pass unscaled. Output
// vectors are mostly zeroed first, so an entity of the wrong kind shows up as zeros rather than as
// an error. Kernel geometry created for a calculation has to be deleted by whoever asked for it.
const char* const kUtilsGeometrySource = "src/ship/no/ind/ship_utils_geometry";
constexpr double kGeometryPi = 3.14159265358979323846;

void zero(double v[3]) { v[0] = v[1] = v[2] = 0.0; }

// Yields a tag only when the entity's kernel counterpart is a face, so callers use the result both
// as a type test and as the face itself.
tag_t geometryKernelFaceOf(tag_t entity) {
    tag_t k = K::Of(entity);
    return K::ClassOf(k) == QG_CLASS_face ? k : NULL_TAG;
}

tag_t geometryKernelEdgeOf(tag_t entity) {
    tag_t k = K::Of(entity);
    return K::ClassOf(k) == QG_CLASS_edge ? k : NULL_TAG;
}

// The kernel curve and interval of a curve object or an edge (0 for neither).
tag_t curveOf(tag_t entity, QG_INTERVAL_t* interval) {
    // Edges are tried before curve objects. The interval is filled only along with a curve, so
    // callers must check the returned tag before using it.
    if (tag_t edge = geometryKernelEdgeOf(entity)) {
        tag_t curve = 0;
        QG_EDGE_ask_geometry(edge, 1, &curve, nullptr, nullptr, interval, nullptr);
        return curve;
    }
    if (tag_t curve = CURVE_ask_kernel_curve(entity)) {
        CURVE_ask_interval(entity, interval->value);
        return curve;
    }
    return NULL_TAG;
}

// Datum planes are asked first, and plane objects only if that fails. Faces are not covered here;
// callers handle them separately.
bool planeOf(tag_t entity, double origin[3], double normal[3]) {
    return DPLANE_ask(entity, origin, normal) || PLANE_ask(entity, origin, normal);
}

// A B-curve copy of the curve over the interval.
tag_t geometryBcurveOf(tag_t curve, const QG_INTERVAL_t& interval, double tolerance) {
    // The result is a new kernel entity, separate from the curve it was made from.
    QG_CURVE_make_bcurve_o_t options{};
    options.o_t_version = 1;
    options.tolerance = tolerance;
    tag_t bcurve = 0;
    double achieved = 0;
    QG_CURVE_make_bcurve(curve, interval, &options, &bcurve, &achieved);
    return bcurve;
}

// A B-curve copy of an edge's curve over the edge's interval.
tag_t bcurveOfEdge(tag_t edge, double tolerance) {
    tag_t curve = 0;
    QG_INTERVAL_t interval{};
    QG_EDGE_ask_geometry(edge, 1, &curve, nullptr, nullptr, &interval, nullptr);
    return curve ? geometryBcurveOf(curve, interval, tolerance) : NULL_TAG;
}

}  // namespace

void SHIP_CUTOUT_get_face_normal(tag_t entity, double normal[3], double point[3]) {
    zero(normal);
    zero(point);
    // Planes already give their origin in part units, so they return before the scaling that the
    // face branch needs.
    if (planeOf(entity, point, normal)) return;
    tag_t face = geometryKernelFaceOf(entity);
    if (!face) return;
    QG_UVBOX_t box;
    QG_FACE_find_uvbox(face, &box);
    double p[3];
    // A parameter box of u 0 to 4 and v 0 to 2 is evaluated at u 2, v 1. On a face with a hole or
    // an irregular outline this spot can lie off the face, though still on its surface.
    MODL_eval_face(face, 0.5 * (box.param[0] + box.param[2]), 0.5 * (box.param[1] + box.param[3]), p, normal);
    Units::ToPart(p, point);
}

void SHIP_CUTOUT_get_face_normal_at_point(tag_t entity, const double point[3], double normal[3]) {
    zero(normal);
    double origin[3];
    // A plane has the same normal everywhere, so the given point plays no part and the origin is
    // discarded.
    if (planeOf(entity, origin, normal)) return;
    tag_t face = geometryKernelFaceOf(entity);
    if (!face) return;
    double p[3];
    Units::ToKernel(point, p);
    tag_t surf = 0;
    QG_FACE_ask_surf(face, &surf);
    int result = 0;
    QG_range_1_t range{};
    // The search runs on the whole underlying surface, not the trimmed face, so a point beyond the
    // face's edges still gets a normal. If nothing is found the normal stays zero.
    QG_GEOM_range_vector(surf, p, nullptr, &result, &range);
    if (result != QG_range_result_found) return;
    double at[3];
    MODL_eval_face(face, range.end.parameters[0], range.end.parameters[1], at, normal);
}

void SHIP_CUTOUT_get_line_direction(tag_t line, tag_t plane, double direction[3], double point[3]) {
    zero(direction);
    zero(point);
    double o1[3], n1[3];
    // Only a datum plane as first entity takes the plane-plane branch; its normal and point are
    // then read again through the common function.
    if (DPLANE_ask(line, o1, n1)) {
        double p1[3], p2[3], n2[3];
        SHIP_CUTOUT_get_face_normal(line, n1, p1);
        SHIP_CUTOUT_get_face_normal(plane, n2, p2);
        double u[3];
        K::Cross(n1, n2, u);
        double uu = K::Dot(u, u);
        // The squared length of the cross product is the squared sine of the angle for unit
        // normals, so planes within about 1e-10 radians count as parallel. The check also protects
        // the divisions by uu.
        if (!(uu > 1e-20)) return;  // parallel planes meet nowhere
        double d1 = K::Dot(n1, p1), d2 = K::Dot(n2, p2), n12 = K::Dot(n1, n2);
        // Solves for the point a*n1 + b*n2 lying on both planes. With x = 2 and y = 3 as the
        // planes, uu is 1 and n12 is 0, so a = 2, b = 3, the point is (2, 3, 0) and the direction
        // (0, 0, 1).
        double a = (d1 * K::Dot(n2, n2) - d2 * n12) / uu, b = (d2 * K::Dot(n1, n1) - d1 * n12) / uu;
        for (int i = 0; i < 3; ++i) point[i] = a * n1[i] + b * n2[i];
        double l = std::sqrt(uu);
        for (int i = 0; i < 3; ++i) direction[i] = u[i] / l;
        return;
    }
    // An edge reference stands for its edge.
    tag_t referenced = geometryKernelEdgeOf(line) ? NULL_TAG : EDGEREF_ask_edge(line);
    QG_INTERVAL_t interval{};
    tag_t curve = curveOf(geometryKernelEdgeOf(referenced) ? referenced : line, &interval);
    if (!curve) return;
    double ends[2][3];
    QG_CURVE_eval(curve, interval.value[0], 0, ends[0]);
    QG_CURVE_eval(curve, interval.value[1], 0, ends[1]);
    // The ends are in kernel units here, as the range query requires. An end for which no nearest
    // point is found keeps its place on the curve.
    if (!PLANE_ask(plane, o1, n1)) {
        if (tag_t topol = K::Of(plane)) {
            for (auto& end : ends) {
                int result = 0;
                QG_range_1_t range{};
                QG_TOPOL_range_vector(topol, end, nullptr, &result, &range);
                if (result == QG_range_result_found)
                    for (int i = 0; i < 3; ++i) end[i] = range.end.vector[i];
            }
        }
    }
    double d[3] = {ends[1][0] - ends[0][0], ends[1][1] - ends[0][1], ends[1][2] - ends[0][2]};
    // Ends closer than 1e-7 kernel units give no usable direction, so point and direction both
    // stay zero.
    if (!K::Unitise(d, 1e-7)) return;
    for (int i = 0; i < 3; ++i) direction[i] = d[i];
    // The returned point is the start end after any move onto the second entity, not the original
    // end of the curve.
    Units::ToPart(ends[0], point);
}

void SHIP_SUPPORT_project_point_to_plane(tag_t entity, const double direction[3], double point[3]) {
    double d[3] = {direction[0], direction[1], direction[2]};
    // The direction is copied and unitised because the kernel line needs a unit direction; a zero
    // direction leaves the point alone.
    if (!K::Unitise(d, 1e-10)) return;
    tag_t geometry = 0;
    SHIP_UTILS_ask_qg_geometry_of_entity(entity, &geometry);
    if (!geometry) return;
    tag_t line = 0;
    try {
        double p[3];
        Units::ToKernel(point, p);
        QG_LINE_create(p, d, &line);
        int result = 0;
        QG_range_2_t range{};
        // The geometry is passed first, so ends[0] is the point on it, and ends[1] would be the
        // one on the line. The line has no limits, so the point can move forwards or backwards
        // along the direction.
        QG_GEOM_range(geometry, line, nullptr, &result, &range);
        if (result == QG_range_result_found) Units::ToPart(range.ends[0].vector, point);
    } catch (Vemo::Error::Exception&) {
        tag_t temporaries[2] = {geometry, line};
        // The line tag is still 0 if creating the line is what failed; then only the geometry is
        // deleted.
        QG_ENTITY_delete(line ? 2 : 1, temporaries);
        throw;
    }
    tag_t temporaries[2] = {geometry, line};
    QG_ENTITY_delete(2, temporaries);
}

void SHIP_STEEL_rotate_vectors_by_angle(double angle, double x[3], double y[3], double* z) {
    // A negligible angle, in degrees, leaves the axes exactly as given, without rounding.
    if (std::fabs(angle) <= 1e-10) return;
    double zz[3];
    if (z)
        for (int i = 0; i < 3; ++i) zz[i] = z[i];
    else
        K::Cross(x, y, zz);
    // Rows x, y, z of the frame turned by the rotation about its own z axis.
    double a = angle * kGeometryPi / 180.0, c = std::cos(a), s = std::sin(a);
    // Both results are built before anything is written back, because each needs the old x and y.
    // At 90 degrees the new x is the old y, and the new y is the old x reversed.
    double nx[3], ny[3];
    for (int i = 0; i < 3; ++i) {
        nx[i] = c * x[i] + s * y[i];
        ny[i] = -s * x[i] + c * y[i];
    }
    for (int i = 0; i < 3; ++i) {
        x[i] = nx[i];
        y[i] = ny[i];
    }
    if (z)
        for (int i = 0; i < 3; ++i) z[i] = zz[i];
}

Vemo::Math::Vector3 Ship_Utils_RotateVector(const Vemo::Math::Vector3& vector, double angle,
                                            const Vemo::Math::Vector3& axis) {
    double k[3] = {axis.x, axis.y, axis.z};
    double v[4] = {vector.x, vector.y, vector.z, 1.0};
    // Starts as the identity, so an axis too short to unitise leaves the vector unturned, though
    // still unitised at the end.
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    if (K::Unitise(k, 1e-10)) {
        double a = angle * kGeometryPi / 180.0, c = std::cos(a), s = std::sin(a), t = 1.0 - c;
        // The upper 3 by 3 block is the axis-angle rotation matrix, counterclockwise about the
        // axis for positive angles: (2, 0, 0) turned 90 degrees about (0, 0, 1) becomes (0, 2, 0).
        m[0][0] = t * k[0] * k[0] + c;
        m[0][1] = t * k[0] * k[1] - s * k[2];
        m[0][2] = t * k[0] * k[2] + s * k[1];
        m[1][0] = t * k[0] * k[1] + s * k[2];
        m[1][1] = t * k[1] * k[1] + c;
        m[1][2] = t * k[1] * k[2] - s * k[0];
        m[2][0] = t * k[0] * k[2] - s * k[1];
        m[2][1] = t * k[1] * k[2] + s * k[0];
        m[2][2] = t * k[2] * k[2] + c;
    }
    double r[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[i] += m[i][j] * v[j];
    // The bottom row of the matrix stays 0, 0, 0, 1, so w is 1 here and the division changes
    // nothing.
    double w = r[3];
    if (w >= 0 && w < 1e-19) w = 1e-19;
    if (w < 0 && w > -1e-19) w = -1e-19;
    double out[3] = {r[0] / w, r[1] / w, r[2] / w};
    // The input's length is lost: the (0, 2, 0) from the example above comes back as (0, 1, 0).
    K::Unitise(out, 1e-10);
    return Vemo::Math::Vector3{out[0], out[1], out[2]};
}

void SHIP_UTILS_create_qg_plane(const double point[3], const double normal[3], tag_t* plane) {
    *plane = 0;
    double n[3] = {normal[0], normal[1], normal[2]};
    if (!K::Unitise(n, 1e-10)) return;
    QG_AXIS2_sf_t basis{};
    Units::ToKernel(point, basis.location);
    for (int i = 0; i < 3; ++i) basis.axis[i] = n[i];
    // A plane has no natural direction for its parameters, so one perpendicular to the normal is
    // chosen; callers should not count on which.
    QG_VECTOR_perpendicular(n, nullptr, basis.ref_direction);
    QG_PLANE_create(&basis, plane);
}

void SHIP_UTILS_ask_qg_geometry_of_entity(tag_t entity, tag_t* geometry) {
    *geometry = 0;
    double origin[3], normal[3];
    // Edge references are resolved before the other tests, so the result is built from the edge
    // they refer to.
    if (tag_t referenced = EDGEREF_ask_edge(entity)) {
        if (tag_t edge = geometryKernelEdgeOf(referenced))
            *geometry = bcurveOfEdge(edge, MODL_ask_distance_tolerance() * Units::PartToKernel());
    } else if (PLANE_ask(entity, origin, normal) || DPLANE_ask(entity, origin, normal)) {
        SHIP_UTILS_create_qg_plane(origin, normal, geometry);
    } else if (geometryKernelFaceOf(entity)) {
        // A face is represented by a plane through its parameter centre, even if the face is
        // curved. The point travels in part units and is scaled once, inside
        // SHIP_UTILS_create_qg_plane.
        double point[3];
        SHIP_CUTOUT_get_face_normal(entity, normal, point);
        SHIP_UTILS_create_qg_plane(point, normal, geometry);
    } else if (tag_t edge = geometryKernelEdgeOf(entity)) {
        *geometry = bcurveOfEdge(edge, 0.0);
    } else if (tag_t curve = CURVE_ask_kernel_curve(entity)) {
        // A copy: the curve object keeps its own.
        QG_ENTITY_copy(curve, geometry);
    }
}

double SHIP_UTILS_ask_closest_parameter(tag_t geometry1, tag_t geometry2) {
    int result = 0;
    QG_range_2_t range{};
    QG_GEOM_range(geometry1, geometry2, nullptr, &result, &range);
    // The order of the arguments matters: ends[1] belongs to geometry2. Since 0 can also be a
    // genuine parameter, the result alone does not reveal a failed measurement.
    return result == QG_range_result_found ? range.ends[1].parameters[0] : 0.0;
}

void SHIP_UTILS_ask_curve_end_and_mid_points(tag_t curve, double start[3], double end[3], double middle[3]) {
    zero(start);
    zero(end);
    zero(middle);
    QG_INTERVAL_t interval{};
    tag_t k = curveOf(curve, &interval);
    if (!k) return;
    double p[3];
    QG_CURVE_eval(k, interval.value[0], 0, p);
    Units::ToPart(p, start);
    QG_CURVE_eval(k, interval.value[1], 0, p);
    Units::ToPart(p, end);
    // Halfway in parameter, which on a general curve need not be halfway along its length.
    QG_CURVE_eval(k, 0.5 * (interval.value[0] + interval.value[1]), 0, p);
    Units::ToPart(p, middle);
}

namespace {

// Leaves out the square root; callers compare with a squared tolerance instead.
double squared(const double a[3], const double b[3]) {
    double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return K::Dot(d, d);
}

// Centre of the circle through three points.
void circumcentre(const double a[3], const double b[3], const double c[3], double centre[3]) {
    double ab[3], ac[3], n[3];
    for (int i = 0; i < 3; ++i) {
        ab[i] = b[i] - a[i];
        ac[i] = c[i] - a[i];
    }
    K::Cross(ab, ac, n);
    double nn = K::Dot(n, n);
    // Points on one line, or coinciding, have no circle; the first point is returned rather than
    // dividing by zero.
    if (!(nn > 0)) {
        for (int i = 0; i < 3; ++i) centre[i] = a[i];
        return;
    }
    double t1[3], t2[3];
    K::Cross(n, ab, t1);
    K::Cross(ac, n, t2);
    // For (0,0,0), (2,0,0) and (0,2,0), nn is 16 and both factors are 4/32 = 0.125; t1 is (0,8,0)
    // and t2 is (8,0,0), giving the centre (1,1,0).
    double s1 = K::Dot(ac, ac) / (2 * nn), s2 = K::Dot(ab, ab) / (2 * nn);
    for (int i = 0; i < 3; ++i) centre[i] = a[i] + s1 * t1[i] + s2 * t2[i];
}

}  // namespace

bool SHIP_UTILS_curves_are_identical(tag_t curveA, tag_t curveB) {
    QG_INTERVAL_t ia{}, ib{};
    tag_t ka = curveOf(curveA, &ia), kb = curveOf(curveB, &ib);
    if (!ka || !kb) return false;
    int ca = K::ClassOf(ka), cb = K::ClassOf(kb);
    // The kernel class decides, so a straight B-curve does not match a line even where the two
    // coincide.
    if (ca != cb || (ca != QG_CLASS_line && ca != QG_CLASS_circle)) return false;
    double tol = MODL_ask_distance_tolerance(), tol2 = tol * tol;
    double sa[3], ea[3], ma[3], sb[3], eb[3], mb[3];
    SHIP_UTILS_ask_curve_end_and_mid_points(curveA, sa, ea, ma);
    SHIP_UTILS_ask_curve_end_and_mid_points(curveB, sb, eb, mb);
    // Accepts the ends in the same or in swapped order, so curves running opposite ways can still
    // match.
    bool ends = (squared(sa, sb) <= tol2 && squared(ea, eb) <= tol2) ||
                (squared(sa, eb) <= tol2 && squared(ea, sb) <= tol2);
    if (ca == QG_CLASS_line) return ends;
    double centreA[3], centreB[3];
    circumcentre(sa, ma, ea, centreA);
    circumcentre(sb, mb, eb, centreB);
    // The middle points tell apart arcs that share centre and ends: the upper and lower halves of
    // a unit circle have middles 2 apart.
    if (squared(centreA, centreB) > tol2 || !ends || squared(ma, mb) > tol2) return false;
    return std::fabs(K::Distance(centreA, sa) - K::Distance(centreB, sb)) <= tol;
}

bool SHIP_UTILS_boxes_overlap(tag_t topologyA, tag_t topologyB, double margin) {
    QG_BOX_t a, b;
    QG_TOPOL_find_box(topologyA, &a);
    QG_TOPOL_find_box(topologyB, &b);
    for (int i = 0; i < 3; ++i) {
        // The boxes are apart as soon as one axis shows a gap larger than the margin. With a
        // ending at 10 and b starting at 12, a margin of 2 still overlaps and a margin of 1 does
        // not.
        if ((b.coord[i] - margin) - a.coord[i + 3] > 1e-10) return false;
        if (a.coord[i] - (b.coord[i + 3] + margin) > 1e-10) return false;
    }
    return true;
}

tag_t SHIP_UTILS_GetTrimmedZanCurveFromQGCurve(tag_t kernelCurve, const double interval[2]) {
    if (!K::IsSubclass(kernelCurve, QG_CLASS_curve))
        ERROR_raise(kUtilsGeometrySource, __LINE__, MODL_ERR_INVALID_CURVE, nullptr);
    // Lines are made directly from their two end points, so they remain host lines instead of
    // turning into B-curves.
    if (K::ClassOf(kernelCurve) == QG_CLASS_line) {
        double p[3], a[3], b[3];
        QG_CURVE_eval(kernelCurve, interval[0], 0, p);
        Units::ToPart(p, a);
        QG_CURVE_eval(kernelCurve, interval[1], 0, p);
        Units::ToPart(p, b);
        return CURVE_create_line(a, b);
    }
    tag_t bcurve = 0;
    try {
        bcurve = geometryBcurveOf(kernelCurve, QG_INTERVAL_t{{interval[0], interval[1]}},
                                  MODL_ask_distance_tolerance() * Units::PartToKernel());
    } catch (Vemo::Error::Exception& e) {
        // A failed conversion is reported by the null result alone, so the error is acknowledged
        // here and not passed on.
        e.Acknowledge();
        return NULL_TAG;
    }
    QG_INTERVAL_t range{};
    // The limits are read back from the new B-curve, as its parameters need not match the interval
    // requested.
    QG_CURVE_ask_interval(bcurve, &range);
    return CURVE_create_from_kernel(bcurve, range.value);
}

tag_t SHIP_UTILS_CurveAlongEdge(tag_t edge, double tolerance) {
    tag_t curve = NULL_TAG;
    int curveClass = 0;
    double ends[2][3];
    QG_INTERVAL_t interval{};
    logical sense = 1;
    QG_EDGE_ask_geometry(edge, 1, &curve, &curveClass, ends, &interval, &sense);
    if (!curve) return NULL_TAG;
    const QG_CURVE_make_bcurve_o_t options{1, tolerance, 0, 0};
    tag_t bcurve = NULL_TAG;
    QG_CURVE_make_bcurve(curve, interval, &options, &bcurve, nullptr);
    tag_t made = NULL_TAG;
    try {
        double t[2];
        // The edge's ends are located afresh on the B-curve, since the trimming below works in
        // that curve's parameters.
        QG_CURVE_parameterise_vector(bcurve, ends[0], &t[0]);
        QG_CURVE_parameterise_vector(bcurve, ends[1], &t[1]);
        // The stretch between the ends, whichever way the edge runs; a closed
        // edge's ends meet, and it is the whole curve.
        if (t[0] > t[1]) std::swap(t[0], t[1]);
        // Runs after the swap, so the difference is never negative: parameters 3 and 1 have become
        // 1 and 3 and are kept, while 3 and 3 select the whole curve.
        if (!(t[1] - t[0] > 1e-10)) {
            QG_INTERVAL_t whole{};
            QG_CURVE_ask_interval(bcurve, &whole);
            t[0] = whole.value[0];
            t[1] = whole.value[1];
        }
        made = SHIP_UTILS_GetTrimmedZanCurveFromQGCurve(bcurve, t);
    } catch (...) {
        // The intermediate B-curve belongs to this function and is deleted on failure as well as
        // on success.
        QG_ENTITY_delete(1, &bcurve);
        throw;
    }
    QG_ENTITY_delete(1, &bcurve);
    return made;
}
