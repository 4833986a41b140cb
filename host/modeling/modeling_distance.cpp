// Distances from model objects to positions, measured by the kernel for
// curves and topology and directly for points and sketch members.
#include "vemo/modeling_distance.h"

#include <algorithm>
#include <cmath>

#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_store.h"
#include "vemo/link.h"
#include "vemo/error.h"
#include "vemo/part.h"
#include "vemo/sketch.h"

namespace {

using Vemo::Modeling::Dot;


// Part lengths to kernel metres for the object's part.
double partToKernel(tag_t object) {
    // Multiplying by this factor goes from part to kernel lengths, and dividing goes back. Every
    // kernel call below is wrapped in that pair.
    return PART_ask_kernel_scale(PART_ask_part_of_object(object));
}

double length(const double v[3]) { return std::sqrt(Dot(v, v)); }

// A position in the sketch's coordinates (x, y in its plane, z off it).
void toSketch(tag_t sketch, const double model[3], double local[3]) {
    double o[3], x[3], y[3];
    SKETCH_ask_placement(sketch, o, x, y);
    double z[3];
    // The placement gives only x and y, so the sketch normal is completed as their cross product.
    // The dot products below are true coordinates as long as x and y are perpendicular unit
    // vectors.
    Vemo::Modeling::Cross(x, y, z);
    double d[3] = {model[0] - o[0], model[1] - o[1], model[2] - o[2]};
    local[0] = Dot(d, x);
    local[1] = Dot(d, y);
    local[2] = Dot(d, z);
}

// Distance to the nearest point of a bounded segment. For p = (13, 4, 0) and a segment from the
// origin to (10, 0, 0), the parameter 1.3 is clamped to 1 and the distance to the end is 5.
double segmentDistance(const double p[3], const double a[3], const double b[3]) {
    double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    double ap[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    double l2 = Dot(ab, ab);
    // Coincident end points would divide by zero, so t stays 0 and the segment is measured as a
    // point.
    double t = l2 > 0 ? std::clamp(Dot(ap, ab) / l2, 0.0, 1.0) : 0.0;
    double d[3] = {ap[0] - t * ab[0], ap[1] - t * ab[1], ap[2] - t * ab[2]};
    return length(d);
}

// Tells whether an angle lies on the arc from start to end, in radians and whatever turn it was
// expressed in.
bool angleWithin(double angle, double start, double end) {
    const double turn = 2 * Vemo::Modeling::kPi;
    // fmod keeps the sign of its argument, hence the added turn and second fmod, which bring the
    // offset into one positive turn. In degrees, 5 against an arc from 350 to 370 gives -345, then
    // 15, then 365, which is on the arc.
    double a = start + std::fmod(std::fmod(angle - start, turn) + turn, turn);
    return a <= end + 1e-12;
}

// Measures in the sketch's own coordinates, where arcs are flat and described by angles. No kernel
// scale is involved, so the result is in part units.
bool sketchMemberDistance(tag_t member, const double position[3], double* distance) {
    double p[3];
    toSketch(SKETCH_ask_sketch_of_curve(member), position, p);
    switch (SKETCH_ask_curve_kind(member)) {
        case SKETCH_CURVE_POINT: {
            double q[3];
            SKETCH_ask_point(member, q);
            double d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
            *distance = length(d);
            return true;
        }
        case SKETCH_CURVE_LINE: {
            double a[3], b[3];
            SKETCH_ask_line(member, a, b);
            *distance = segmentDistance(p, a, b);
            return true;
        }
        case SKETCH_CURVE_ARC: {
            double c[3], r = 0, a0 = 0, a1 = 0;
            SKETCH_ask_arc(member, c, &r, &a0, &a1);
            double angle = std::atan2(p[1] - c[1], p[0] - c[0]);
            // The distance within the sketch plane is found first and then joined with the height
            // off the plane, as the two are perpendicular: 3 in the plane and 4 above it make 5.
            double inPlane;
            if (angleWithin(angle, a0, a1)) {
                // Inside the arc's sector the nearest point lies on the ray from the centre
                // through the position, so only the difference of radii counts.
                inPlane = std::fabs(std::hypot(p[0] - c[0], p[1] - c[1]) - r);
            } else {
                // Outside the sector the nearest point of the arc is one of its ends.
                double e0 = std::hypot(p[0] - c[0] - r * std::cos(a0), p[1] - c[1] - r * std::sin(a0));
                double e1 = std::hypot(p[0] - c[0] - r * std::cos(a1), p[1] - c[1] - r * std::sin(a1));
                inPlane = std::min(e0, e1);
            }
            *distance = std::hypot(inPlane, p[2]);
            return true;
        }
        default: return false;  // ellipses and splines are not measured
    }
}

}  // namespace

// Tries points, then sketch curves, then kernel curves, then topology. The first two are computed
// directly in part units; the others are scaled into kernel units and back. False means there is
// no distance, and distance is then unwritten.
bool MODL_ask_distance_to_point(tag_t object, const double position[3], double* distance) {
    object = Vemo::Modeling::PrototypeOf(object);
    if (!object || !distance) return false;
    double q[3];
    if (POINT_ask(object, q)) {
        double d[3] = {position[0] - q[0], position[1] - q[1], position[2] - q[2]};
        *distance = length(d);
        return true;
    }
    if (SKETCH_is_curve(object)) return sketchMemberDistance(object, position, distance);
    double s = partToKernel(object);
    double k[3] = {position[0] * s, position[1] * s, position[2] * s};
    int result = 0;
    if (tag_t curve = CURVE_ask_kernel_curve(object)) {
        QG_GEOM_range_o_t options{};
        options.o_t_version = 1;
        options.bound = QG_range_bound_none;
        // Restricts the search to the object's own interval. Without it the kernel curve's
        // underlying extent would count, such as the whole infinite line behind a line segment.
        options.have_limit[0] = 1;
        CURVE_ask_interval(object, options.limit[0]);
        QG_range_1_t range;
        QG_GEOM_range_vector(curve, k, &options, &result, &range);
        // The kernel can finish without a nearest point, and range.distance is read only when it
        // reports one.
        if (result != QG_range_result_found) return false;
        *distance = range.distance / s;
        return true;
    }
    if (tag_t topol = TOPOL_ask_kernel_entity(object)) {
        QG_TOPOL_range_o_t options{};
        options.o_t_version = 1;
        options.bound = QG_range_bound_none;
        QG_range_1_t range;
        QG_TOPOL_range_vector(topol, k, &options, &result, &range);
        if (result != QG_range_result_found) return false;
        *distance = range.distance / s;
        return true;
    }
    return false;
}

// Gives the point at the middle of the parameter range. That is also the middle by length for
// sketch lines and arcs, but need not be for a kernel curve with uneven parameters.
bool MODL_ask_curve_mid_point(tag_t curve, double position[3]) {
    curve = Vemo::Modeling::PrototypeOf(curve);
    if (tag_t kernel = CURVE_ask_kernel_curve(curve)) {
        double interval[2], p[3];
        CURVE_ask_interval(curve, interval);
        // Asks for no derivatives, so p needs room for one position only.
        QG_CURVE_eval(kernel, (interval[0] + interval[1]) / 2, 0, p);
        double s = partToKernel(curve);
        for (int i = 0; i < 3; ++i) position[i] = p[i] / s;
        return true;
    }
    if (!SKETCH_is_curve(curve)) return false;
    tag_t sketch = SKETCH_ask_sketch_of_curve(curve);
    // The third coordinate stays zero for an arc, which lies in the sketch plane.
    double local[3] = {0, 0, 0};
    switch (SKETCH_ask_curve_kind(curve)) {
        case SKETCH_CURVE_LINE: {
            double a[3], b[3];
            SKETCH_ask_line(curve, a, b);
            for (int i = 0; i < 3; ++i) local[i] = (a[i] + b[i]) / 2;
            break;
        }
        case SKETCH_CURVE_ARC: {
            double c[3], r = 0, a0 = 0, a1 = 0;
            SKETCH_ask_arc(curve, c, &r, &a0, &a1);
            // Halfway between the end angles: from 0 to a quarter turn with radius 2, the point is
            // about (1.414, 1.414) from the centre.
            double m = (a0 + a1) / 2;
            local[0] = c[0] + r * std::cos(m);
            local[1] = c[1] + r * std::sin(m);
            break;
        }
        default: return false;
    }
    // Lines and arcs were worked out in sketch coordinates, so both pass through the sketch's
    // placement here.
    SKETCH_map_to_model(sketch, local, position);
    return true;
}

namespace {

// One side of a distance measurement: a kernel topology (a temporary wire
// body for a curve object, deleted with the side) or a position.
struct DistanceSide {
    tag_t topol = NULL_TAG;
    // Set when topol was made for this measurement and must be deleted with it. Topology belonging
    // to a model object leaves it false.
    bool temporary = false;
    // At most one of isPosition and isPlane is set. With neither, the side is described by topol.
    bool isPosition = false;
    bool isPlane = false;            // an unbounded plane through `position` along `normal`
    double position[3] = {0, 0, 0};  // kernel units
    double normal[3] = {0, 0, 1};
    DistanceSide() = default;
    // Copying is ruled out because two sides holding the same temporary body would both delete it.
    DistanceSide(const DistanceSide&) = delete;
    DistanceSide& operator=(const DistanceSide&) = delete;
    ~DistanceSide() {
        if (temporary && topol) QG_ENTITY_delete(1, &topol);
    }
};

// Fills the side for the object; false for an object without geometry.
bool sideOf(tag_t object, double scale, DistanceSide* side) {
    object = Vemo::Modeling::PrototypeOf(object);
    if (!object) return false;
    double q[3];
    if (POINT_ask(object, q)) {
        side->isPosition = true;
        for (int i = 0; i < 3; ++i) side->position[i] = q[i] * scale;
        return true;
    }
    double origin[3], normal[3];
    if (DPLANE_ask(object, origin, normal) || PLANE_ask(object, origin, normal)) {
        const double n = length(normal);
        // A plane without a usable normal cannot be placed, so the object counts as having no
        // geometry.
        if (n <= 0) return false;
        side->isPlane = true;
        for (int i = 0; i < 3; ++i) {
            side->position[i] = origin[i] * scale;
            side->normal[i] = normal[i] / n;
        }
        return true;
    }
    if (tag_t curve = CURVE_ask_kernel_curve(object)) {
        QG_INTERVAL_t interval{};
        CURVE_ask_interval(object, interval.value);
        // The range calls below need topology, so a bare curve is wrapped in a wire body cut to
        // its interval.
        QG_CURVE_make_wire_body(1, &curve, &interval, nullptr, &side->topol, nullptr, nullptr, nullptr);
        // Set even when no body was made; the destructor checks the tag as well.
        side->temporary = true;
        return side->topol != NULL_TAG;
    }
    side->topol = TOPOL_ask_kernel_entity(object);
    return side->topol != NULL_TAG;
}

// Turns a plane side into a temporary square sheet of its plane, centred on
// the foot of the other side's box centre and larger than that box and its
// distance from the plane together, so that the nearest point of the plane
// to the other side lies on the sheet. A position stays a position: its
// foot on the plane is the sheet's centre.
void distancePlaneSheetFor(DistanceSide& plane, const DistanceSide& other) {
    // Starting at 1 keeps the sheet from collapsing when the other side is a position lying on the
    // plane.
    double centre[3], radius = 1.0;
    if (other.isPosition) {
        std::copy(other.position, other.position + 3, centre);
    } else {
        QG_BOX_t box{};
        QG_TOPOL_find_box(other.topol, &box);
        double diagonal[3];
        for (int i = 0; i < 3; ++i) {
            centre[i] = 0.5 * (box.coord[i] + box.coord[3 + i]);
            diagonal[i] = box.coord[3 + i] - box.coord[i];
        }
        // With a box diagonal of 5 and a centre 2 units from the plane, the radius becomes 1 + 5 +
        // 2 = 8, and the sheet runs from -8 to 8 both ways.
        radius += length(diagonal);
    }
    double offset[3] = {centre[0] - plane.position[0], centre[1] - plane.position[1], centre[2] - plane.position[2]};
    // Signed distance of the centre from the plane, valid because sideOf made the normal a unit
    // vector. The sign is needed below to step back to the foot, while the size uses its absolute
    // value.
    const double height = offset[0] * plane.normal[0] + offset[1] * plane.normal[1] + offset[2] * plane.normal[2];
    radius += std::fabs(height);
    QG_AXIS2_sf_t frame{};
    for (int i = 0; i < 3; ++i) {
        frame.location[i] = centre[i] - height * plane.normal[i];
        frame.axis[i] = plane.normal[i];
    }
    // Any direction across the normal will do as the sheet's x.
    const double* n = plane.normal;
    double x[3] = {0, -n[2], n[1]};
    // The first candidate shrinks to nothing as the normal nears the x axis. Below a length of 0.5
    // the normal's x component is over 0.86, so the replacement is long enough: (1, 0, 0) gives
    // (0, 0, -1).
    if (length(x) < 0.5) x[0] = n[2], x[1] = 0, x[2] = -n[0];
    const double lx = length(x);
    for (int i = 0; i < 3; ++i) frame.ref_direction[i] = x[i] / lx;
    tag_t surface = NULL_TAG;
    QG_PLANE_create(&frame, &surface);
    QG_SURF_make_sheet_body(surface, QG_UVBOX_t{{-radius, -radius, radius, radius}}, &plane.topol);
    // The sheet keeps its surface; it goes with the sheet.
    plane.isPlane = false;
    // Hands the sheet to the side's destructor, and from here on the side is handled like any
    // other topology.
    plane.temporary = true;
}

}  // namespace

// Reduces both objects to a position or a topology, then picks the matching calculation. The
// distance and both points are returned in the units of object1's part, and each of the three
// outputs may be null. A missing object2 makes position2 the second side.
int MEASUREMENT_UTIL_get_minimum_distance(tag_t object1, tag_t object2, const double position2[3], double* distance,
                                          double point1[3], double point2[3]) {
    try {
        const double s = partToKernel(Vemo::Modeling::PrototypeOf(object1));
        // Declared inside the try block so that early returns and exceptions alike delete the
        // temporary bodies.
        DistanceSide a, b;
        if (!sideOf(object1, s, &a)) return FERREL_ERR_NO_GEOMETRY;
        if (object2) {
            if (!sideOf(object2, s, &b)) return FERREL_ERR_NO_GEOMETRY;
        } else if (position2) {
            b.isPosition = true;
            for (int i = 0; i < 3; ++i) b.position[i] = position2[i] * s;
        } else {
            return FERREL_ERR_NO_GEOMETRY;
        }
        // Each sheet is sized from the geometry of the other side, so two unbounded planes have
        // nothing to size from.
        if (a.isPlane && b.isPlane) return FERREL_ERR_NO_GEOMETRY;
        // At most one side is still a plane here, so the other already has its final position or
        // topology when the sheet is built.
        if (a.isPlane) distancePlaneSheetFor(a, b);
        if (b.isPlane) distancePlaneSheetFor(b, a);
        double d = 0, pa[3], pb[3];
        int result = QG_range_result_found;
        if (a.isPosition && b.isPosition) {
            double v[3] = {a.position[0] - b.position[0], a.position[1] - b.position[1], a.position[2] - b.position[2]};
            d = length(v);
            std::copy(a.position, a.position + 3, pa);
            std::copy(b.position, b.position + 3, pb);
        } else if (a.isPosition || b.isPosition) {
            // The kernel call takes the topology first, whichever argument it came from. The
            // pointers below put the two end points back in the caller's order.
            const DistanceSide& t = a.isPosition ? b : a;
            const DistanceSide& p = a.isPosition ? a : b;
            QG_TOPOL_range_o_t options{};
            options.o_t_version = 1;
            options.bound = QG_range_bound_none;
            QG_range_1_t range{};
            QG_TOPOL_range_vector(t.topol, p.position, &options, &result, &range);
            d = range.distance;
            double* onTopol = a.isPosition ? pb : pa;
            double* onPosition = a.isPosition ? pa : pb;
            std::copy(range.end.vector, range.end.vector + 3, onTopol);
            std::copy(p.position, p.position + 3, onPosition);
        } else {
            QG_TOPOL_range_o_t options{};
            options.o_t_version = 1;
            options.bound = QG_range_bound_none;
            QG_range_2_t range{};
            QG_TOPOL_range(a.topol, b.topol, &options, &result, &range);
            d = range.distance;
            std::copy(range.ends[0].vector, range.ends[0].vector + 3, pa);
            std::copy(range.ends[1].vector, range.ends[1].vector + 3, pb);
        }
        // Stops before any output is written when the kernel found no nearest pair. Two positions
        // skip the kernel and keep the initial found status.
        if (result != QG_range_result_found) return QG_ERROR_failed;
        if (distance) *distance = d / s;
        for (int i = 0; i < 3; ++i) {
            if (point1) point1[i] = pa[i] / s;
            if (point2) point2[i] = pb[i] / s;
        }
    } catch (Vemo::Error::Exception& e) {
        // Errors raised on the way leave as return codes, not as exceptions.
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}
