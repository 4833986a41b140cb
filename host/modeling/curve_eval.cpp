// Curve evaluators of part curves, edges and edge references, and the kernel
// curves behind them.
#include "vemo/curve_eval.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sm.h"

// Evaluates curves in part units, whether they come from part curves, sketch members, edges, edge
// references or bare kernel curves. An initialize function resolves the object to a kernel curve
// and an interval, the EVC_ queries work on that pair, and EVC_free ends it. Lengths and positions
// are scaled by toPart, parameters are not. A sketch member's curve is made for the evaluator and
// deleted with it; other curves are borrowed and must outlive it. The remaining functions copy,
// trim or wrap kernel curves, and the last replaces a curve by a line or arc when its samples fit
// one.
struct EVC_evaluator_s {
    tag_t curve = NULL_TAG;  // kernel curve (kernel units) of the object
    double limits[2] = {0, 0};
    // Factor from kernel lengths to part lengths, the inverse of the work kernel scale: a scale of
    // 0.001 gives 1000.
    double toPart = 1.0;
    bool owned = false;  // made for this evaluator (a sketch member's), deleted with it
};

namespace {

double kernelToPart() {
    return 1.0 / Vemo::Modeling::WorkKernelScale();
}

// The kernel edge behind a host edge or an edge reference.
tag_t kernelEdgeOf(tag_t object) {
    // When the object yields no edge as a reference, it is taken to be the edge itself. The class
    // test and the kernel lookup both use the prototype, so they judge the same object.
    tag_t edge = EREF_ask_zan_eid_of_eref(object);
    if (!edge) edge = object;
    if (!Vemo::Modeling::IsHostTopol(Vemo::Modeling::PrototypeOf(edge), QG_CLASS_edge)) return NULL_TAG;
    return TOPOL_ask_kernel_entity(Vemo::Modeling::PrototypeOf(edge));
}

// A kernel curve in model coordinates (kernel units) of a line or arc member
// of a sketch, reference members included, and its interval: a line runs
// from its start to its end, an arc's parameter is its angle in the sketch.
tag_t sketchMemberCurve(tag_t member, double limits[2]) {
    if (!SKETCH_is_curve(member)) return NULL_TAG;
    const int kind = SKETCH_ask_curve_kind(member);
    // Other kinds of sketch curve get no kernel curve, which EVC_initialize reports as
    // MODL_ERR_NO_EVALUATOR.
    if (kind != SKETCH_CURVE_LINE && kind != SKETCH_CURVE_ARC) return NULL_TAG;
    const tag_t sketch = SKETCH_ask_sketch_of_curve(member);
    const double toKernel = Vemo::Modeling::WorkKernelScale();
    double origin[3], x[3], y[3];
    SKETCH_ask_placement(sketch, origin, x, y);
    // Points are placed in the model first and scaled to kernel units afterwards, so the sketch's
    // own mapping works on unscaled coordinates.
    auto model = [&](const double p[3], double out[3]) {
        SKETCH_map_to_model(sketch, p, out);
        for (int i = 0; i < 3; ++i) out[i] *= toKernel;
    };
    tag_t curve = NULL_TAG;
    if (kind == SKETCH_CURVE_LINE) {
        double s[3], e[3], ms[3], me[3];
        SKETCH_ask_line(member, s, e);
        model(s, ms);
        model(e, me);
        double d[3] = {me[0] - ms[0], me[1] - ms[1], me[2] - ms[2]};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // A line whose ends coincide has no direction to build from. The negated test also catches
        // a NaN length.
        if (!(length > 0)) return NULL_TAG;
        QG_LINE_create(ms, d, &curve);
        // The limits are asked from the new curve instead of being set to 0 and the length, so
        // they agree with the kernel's own parameter.
        QG_CURVE_parameterise_vector(curve, ms, &limits[0]);
        QG_CURVE_parameterise_vector(curve, me, &limits[1]);
    } else {
        double c[3], mc[3], r = 0, a0 = 0, a1 = 0;
        SKETCH_ask_arc(member, c, &r, &a0, &a1);
        model(c, mc);
        // The circle's axis is x cross y and its reference direction is x, so angle 0 lies along
        // the sketch's x and angles grow towards y. That is why a0 and a1 can serve directly as
        // limits, while the centre and radius need scaling.
        QG_AXIS2_sf_t basis{{mc[0], mc[1], mc[2]},
                            {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]},
                            {x[0], x[1], x[2]}};
        QG_CIRCLE_create(&basis, r * toKernel, &curve);
        limits[0] = a0;
        limits[1] = a1;
    }
    return curve;
}

}  // namespace

tag_t EREF_ask_zan_eid_of_eref(tag_t reference) { return EDGEREF_ask_edge(reference); }

// The result is a copy, so deleting it leaves the edge's curve alone. It is the edge's whole
// underlying curve, not cut to the edge's ends, and NULL_TAG when the edge has no curve.
tag_t pxcutc(tag_t edge) {
    tag_t k = kernelEdgeOf(edge);
    if (!k) return NULL_TAG;
    tag_t curve = NULL_TAG;
    QG_EDGE_ask_curve(k, &curve);
    if (!curve) return NULL_TAG;
    tag_t copy = NULL_TAG;
    QG_ENTITY_copy(curve, &copy);
    return copy;
}

// The returned kernel curve covers just the part curve's interval, unlike the one from pxcvpr1,
// which ignores the interval. Edges are not accepted here.
int INT__get_wq_curve_from_curve(tag_t curve, double tolerance, tag_t* kernelCurve) {
    *kernelCurve = NULL_TAG;
    tag_t k = CURVE_ask_kernel_curve(curve);
    if (!k) return MODL_ERR_NO_EVALUATOR;
    double interval[2];
    CURVE_ask_interval(curve, interval);
    QG_INTERVAL_t whole;
    QG_CURVE_ask_interval(k, &whole);
    // When the part curve uses the whole kernel curve, an exact copy will do and keeps its class.
    // A part interval of 0 to 1 on a kernel curve running from 0 to 2 differs by 1 at the end, so
    // that piece is made as a B-curve within the tolerance.
    if (std::fabs(whole.value[0] - interval[0]) <= 1e-10 && std::fabs(whole.value[1] - interval[1]) <= 1e-10)
        return QG_ENTITY_copy(k, kernelCurve);
    QG_CURVE_make_bcurve_o_t options{1, tolerance, 0, 0};
    QG_INTERVAL_t part{{interval[0], interval[1]}};
    double achieved = 0;
    return QG_CURVE_make_bcurve(k, part, &options, kernelCurve, &achieved);
}

// Part curves are tried before edges. The caller gets a copy of the full curve in kernel units in
// either case.
int pxcvpr1(tag_t object, tag_t* kernelCurve) {
    if (!kernelCurve) return ERROR_NULL_PTR;
    *kernelCurve = NULL_TAG;
    if (tag_t k = CURVE_ask_kernel_curve(object)) return QG_ENTITY_copy(k, kernelCurve);
    if (tag_t edge = kernelEdgeOf(object)) {
        tag_t curve = NULL_TAG;
        QG_EDGE_ask_curve(edge, &curve);
        if (curve) return QG_ENTITY_copy(curve, kernelCurve);
    }
    return MODL_ERR_NO_EVALUATOR;
}

int kcrvev(tag_t kernelCurve, const double interval[2], tag_t* curve) {
    if (!curve || !interval) return ERROR_NULL_PTR;
    *curve = NULL_TAG;
    tag_t copy = NULL_TAG;
    try {
        QG_INTERVAL_t whole{};
        QG_CURVE_ask_interval(kernelCurve, &whole);
        // The interval may overshoot the curve by 1e-9 at each end to absorb rounding, but it must
        // run forwards: on a curve from 0 to 1, the interval 0.5 to 0.5 is refused. The negated
        // comparison refuses NaN as well.
        if (interval[0] < whole.value[0] - 1e-9 || interval[1] > whole.value[1] + 1e-9 || !(interval[0] < interval[1]))
            return QG_ERROR_bad_parameter;
        // The part curve is built on a copy, so it does not depend on the caller's kernel curve
        // staying alive.
        QG_ENTITY_copy(kernelCurve, &copy);
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    *curve = CURVE_create_from_kernel(copy, interval);
    return 0;
}

// The piece comes out as a B-curve, whatever the class of the source. On a kernel error the code
// is returned; trimmed itself must not be null.
int CRTRCU(tag_t kernelCurve, double t0, double t1, tag_t* trimmed) {
    *trimmed = NULL_TAG;
    try {
        QG_CURVE_make_bcurve_o_t options{1, 0.0, 0, 0};
        QG_INTERVAL_t interval{{t0, t1}};
        double achieved = 0;
        QG_CURVE_make_bcurve(kernelCurve, interval, &options, trimmed, &achieved);
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

// The first match decides: a part curve with a kernel curve, then a sketch curve, then an edge. A
// sketch curve that cannot be converted fails at once and is not tried as an edge.
int EVC_initialize(tag_t object, EVC_p_t* evaluator) {
    *evaluator = nullptr;
    auto* ev = new EVC_evaluator_s;
    ev->toPart = kernelToPart();
    if (tag_t k = CURVE_ask_kernel_curve(object)) {
        ev->curve = k;
        CURVE_ask_interval(object, ev->limits);
    } else if (SKETCH_is_curve(object)) {
        ev->curve = sketchMemberCurve(object, ev->limits);
        // Marks the curve for deletion in EVC_free, since nothing else refers to it. The other two
        // branches leave owned false because their curves belong to the part curve or the edge.
        ev->owned = ev->curve != NULL_TAG;
    } else if (tag_t edge = kernelEdgeOf(object)) {
        QG_EDGE_ask_curve(edge, &ev->curve);
        if (ev->curve) {
            QG_INTERVAL_t interval;
            QG_EDGE_find_interval(edge, &interval);
            ev->limits[0] = interval.value[0];
            ev->limits[1] = interval.value[1];
        }
    }
    if (!ev->curve) {
        delete ev;
        return MODL_ERR_NO_EVALUATOR;
    }
    *evaluator = ev;
    return 0;
}

// The limits are the kernel curve's full interval, and the curve stays the caller's property.
int EVC_initialize_kernel_curve(tag_t kernelCurve, EVC_p_t* evaluator) {
    if (!evaluator) return ERROR_NULL_PTR;
    *evaluator = nullptr;
    int cls = 0;
    try {
        // A null tag skips the query and leaves cls at 0, so it ends in the same error as a tag
        // that is no curve.
        if (kernelCurve) QG_ENTITY_ask_class(kernelCurve, &cls);
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return MODL_ERR_NO_EVALUATOR;
    }
    logical isCurve = 0;
    if (cls) QG_CLASS_is_subclass(cls, QG_CLASS_curve, &isCurve);
    if (!isCurve) return MODL_ERR_NO_EVALUATOR;
    auto* ev = new EVC_evaluator_s;
    ev->toPart = kernelToPart();
    ev->curve = kernelCurve;
    QG_INTERVAL_t interval{};
    QG_CURVE_ask_interval(kernelCurve, &interval);
    ev->limits[0] = interval.value[0];
    ev->limits[1] = interval.value[1];
    *evaluator = ev;
    return 0;
}

int EVC_ask_curve_limits(EVC_p_t evaluator, double limits[2]) {
    if (!evaluator) return ERROR_NULL_PTR;
    limits[0] = evaluator->limits[0];
    limits[1] = evaluator->limits[1];
    return 0;
}

// The parameter is not checked against the limits, so staying inside them is up to the caller.
// Derivatives are taken by the kernel parameter and only their lengths are scaled.
int EVC_evaluate(EVC_p_t evaluator, int n_derivs, double t, double point[3], double* derivatives) {
    if (!evaluator || n_derivs < 0 || (n_derivs > 0 && !derivatives)) return ERROR_NULL_PTR;
    // The kernel writes the point and then one triple per derivative. With n_derivs 1 there are
    // six values: p[0] to p[2] go to point, and p[3] to p[5] to derivatives[0] to derivatives[2].
    std::vector<double> p(3 * (n_derivs + 1));
    QG_CURVE_eval(evaluator->curve, t, n_derivs, p.data());
    for (int i = 0; i < 3; ++i) point[i] = p[i] * evaluator->toPart;
    for (int i = 3; i < 3 * (n_derivs + 1); ++i) derivatives[i - 3] = p[i] * evaluator->toPart;
    return 0;
}

void EVC_free(EVC_p_t evaluator) {
    if (evaluator && evaluator->owned) {
        logical alive = 0;
        // The curve may already have been deleted in the kernel, so it is looked up before it is
        // deleted. A null evaluator passes through harmlessly, as delete accepts null.
        QG_ENTITY_is(evaluator->curve, &alive);
        if (alive) QG_ENTITY_delete(1, &evaluator->curve);
    }
    delete evaluator;
}

// The order of t1 and t2 does not matter; the length is never negative.
int EVC_ask_arc_length(EVC_p_t evaluator, double t1, double t2, double* length) {
    if (!evaluator || !length) return ERROR_NULL_PTR;
    *length = 0;
    const double low = std::min(t1, t2), high = std::max(t1, t2);
    // Rounding just past an end is tolerated and then clamped away. With limits 0 and 2 the slack
    // is 2e-12, so 2 + 1e-12 is accepted and measured as 2.
    const double slack = 1e-12 * std::max(1.0, evaluator->limits[1] - evaluator->limits[0]);
    if (!(low >= evaluator->limits[0] - slack && high <= evaluator->limits[1] + slack)) return QG_ERROR_bad_parameter;
    if (high - low <= 0) return 0;
    try {
        double l = 0;
        QG_CURVE_find_length(evaluator->curve,
                             QG_INTERVAL_t{{std::max(low, evaluator->limits[0]), std::min(high, evaluator->limits[1])}}, &l);
        *length = l * evaluator->toPart;
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

int EVC_ask_closest_point(EVC_p_t evaluator, const double position[3], double* t, double closest[3]) {
    if (!evaluator || !position || !t || !closest) return ERROR_NULL_PTR;
    double at[3];
    // The kernel searches in its own units, so the position is divided by toPart on the way in and
    // the answer multiplied by it on the way out.
    for (int i = 0; i < 3; ++i) at[i] = position[i] / evaluator->toPart;
    QG_GEOM_range_o_t options{};
    options.o_t_version = 1;
    options.bound = QG_range_bound_none;
    // Limiting the search to the evaluator's interval keeps the answer on the used piece, even
    // where the underlying curve passes closer outside it.
    options.have_limit[0] = true;
    options.limit[0][0] = evaluator->limits[0];
    options.limit[0][1] = evaluator->limits[1];
    int result = 0;
    QG_range_1_t range{};
    try {
        QG_GEOM_range_vector(evaluator->curve, at, &options, &result, &range);
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    if (result != QG_range_result_found) return QG_ERROR_failed;
    *t = range.end.parameters[0];
    for (int i = 0; i < 3; ++i) closest[i] = range.end.vector[i] * evaluator->toPart;
    return 0;
}

namespace {

// The class of the evaluated curve, seen through a trimmed curve to its basis.
int evaluatedClass(EVC_p_t evaluator) {
    tag_t curve = evaluator->curve;
    int c = 0;
    QG_ENTITY_ask_class(curve, &c);
    if (c == QG_CLASS_trcurve) {
        tag_t basis = NULL_TAG;
        QG_INTERVAL_t interval;
        QG_TRCURVE_ask(curve, &basis, &interval);
        if (basis) QG_ENTITY_ask_class(basis, &c);
    }
    return c;
}

}  // namespace

// Classes without a case, B-curves among them, are reported as EVC_CURVE_OTHER and not as an
// error.
int EVC_ask_curve_type(EVC_p_t evaluator, int* type) {
    if (!evaluator || !type) return ERROR_NULL_PTR;
    switch (evaluatedClass(evaluator)) {
        case QG_CLASS_line: *type = EVC_CURVE_LINE; break;
        case QG_CLASS_circle: *type = EVC_CURVE_ARC; break;
        case QG_CLASS_ellipse: *type = EVC_CURVE_CONIC; break;
        default: *type = EVC_CURVE_OTHER; break;
    }
    return 0;
}

int EVC_ask_line_data(EVC_p_t evaluator, double start[3], double end[3], double* length) {
    if (!evaluator || !start || !end || !length) return ERROR_NULL_PTR;
    if (evaluatedClass(evaluator) != QG_CLASS_line) return MODL_ERR_NO_EVALUATOR;
    // The ends come from the evaluator's limits and are already in part units, so their distance
    // is the length of the line.
    EVC_evaluate(evaluator, 0, evaluator->limits[0], start, nullptr);
    EVC_evaluate(evaluator, 0, evaluator->limits[1], end, nullptr);
    double d[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    *length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    return 0;
}

int EVC_ask_arc_data(EVC_p_t evaluator, double centre[3], double* radius, double* startAngle, double* endAngle) {
    if (!evaluator || !centre || !radius || !startAngle || !endAngle) return ERROR_NULL_PTR;
    if (evaluatedClass(evaluator) != QG_CLASS_circle) return MODL_ERR_NO_EVALUATOR;
    // A circle's parameter is its angle from the circle's own x axis, so its
    // second derivative points from the curve to the centre, as long as the radius.
    double p[3], d[6];
    // For radius 2 about the origin at angle 0, p is (2,0,0) and the second derivative (-2,0,0),
    // which sum to the centre (0,0,0) and give a radius of 2. Both are in part units by now.
    EVC_evaluate(evaluator, 2, evaluator->limits[0], p, d);
    for (int i = 0; i < 3; ++i) centre[i] = p[i] + d[3 + i];
    *radius = std::sqrt(d[3] * d[3] + d[4] * d[4] + d[5] * d[5]);
    *startAngle = evaluator->limits[0];
    *endAngle = evaluator->limits[1];
    return 0;
}

int PX_create_curve_from_lithon(tag_t kernelCurve, tag_t* curve) {
    if (!curve) return ERROR_NULL_PTR;
    *curve = NULL_TAG;
    QG_INTERVAL_t whole{};
    try {
        QG_CURVE_ask_interval(kernelCurve, &whole);
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return kcrvev(kernelCurve, whole.value, curve);
}

namespace {

double Dist(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The distance from p to the line through a and b (to a when they meet).
double DistanceToLine(const double p[3], const double a[3], const double b[3]) {
    double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    const double l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (!(l2 > 0)) return Dist(p, a);
    // The foot of the perpendicular may lie beyond b, as the line is not cut at its ends. For a
    // (0,0,0), b (10,0,0) and p (12,3,0), t is 120 / 100 = 1.2, the foot (12,0,0) and the distance
    // 3.
    const double t = (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / l2;
    const double f[3] = {a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]};
    return Dist(p, f);
}

void Cross3(const double a[3], const double b[3], double c[3]) {
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

// The circle through three points: centre, radius and unit axis (turning
// from a through b); false when they lie on a line.
bool CircleThrough(const double a[3], const double b[3], const double c[3], double centre[3], double* radius,
                   double axis[3]) {
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double w[3];
    Cross3(u, v, w);
    const double w2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    // w2 is the squared length of the cross product, so it vanishes for points on a line and also
    // when two of them coincide, such as the ends of a closed curve.
    if (!(w2 > 1e-24)) return false;
    const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2], vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    double vxw[3], wxu[3];
    Cross3(v, w, vxw);
    Cross3(w, u, wxu);
    // For a (0,0,0), b (2,0,0) and c (0,2,0), w is (0,0,4), w2 is 16, and the sum (32,32,0) over
    // 32 gives the centre (1,1,0).
    for (int i = 0; i < 3; ++i) centre[i] = a[i] + (uu * vxw[i] + vv * wxu[i]) / (2 * w2);
    *radius = Dist(centre, a);
    const double l = std::sqrt(w2);
    for (int i = 0; i < 3; ++i) axis[i] = w[i] / l;
    return true;
}

}  // namespace

// Finding no fit is not a failure: the result is then 0 with *n at 0 and *curves null, so callers
// must look at *n. The source curve is left as it is.
int CRV_SIMP_simplify_single_curve_2(tag_t curve, double tolerance, int* n, tag_t** curves) {
    if (!n || !curves) return ERROR_NULL_PTR;
    *n = 0;
    *curves = nullptr;
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(curve, &evaluator) != 0 || !evaluator) return MODL_ERR_NO_EVALUATOR;
    double limits[2];
    EVC_ask_curve_limits(evaluator, limits);
    // An odd count puts a sample exactly at the middle parameter: 65 samples make 64 equal steps,
    // and index 32 is halfway.
    const int samples = 65;
    std::vector<std::array<double, 3>> pts(samples);
    for (int i = 0; i < samples; ++i)
        EVC_evaluate(evaluator, 0, limits[0] + (limits[1] - limits[0]) * i / (samples - 1), pts[i].data(), nullptr);
    EVC_free(evaluator);
    const double* start = pts.front().data();
    const double* end = pts.back().data();
    const double* mid = pts[samples / 2].data();

    // Ends within the tolerance of each other cannot define a line, so such a curve goes on to the
    // circle test.
    bool straight = Dist(start, end) > tolerance;
    for (int i = 0; straight && i < samples; ++i)
        if (DistanceToLine(pts[i].data(), start, end) > tolerance) straight = false;
    tag_t made = NULL_TAG;
    if (straight) {
        made = CURVE_create_line(start, end);
    } else {
        double centre[3], radius = 0, axis[3];
        bool round = CircleThrough(start, mid, end, centre, &radius, axis);
        for (int i = 0; round && i < samples; ++i) {
            const double* p = pts[i].data();
            // Distance from the centre alone would accept any point on a sphere, so the offset
            // from the circle's plane is tested too.
            const double off = (p[0] - centre[0]) * axis[0] + (p[1] - centre[1]) * axis[1] + (p[2] - centre[2]) * axis[2];
            if (std::fabs(Dist(p, centre) - radius) > tolerance || std::fabs(off) > tolerance) round = false;
        }
        if (round) {
            const double scale = Vemo::Modeling::WorkKernelScale();
            double ref[3] = {(start[0] - centre[0]) / radius, (start[1] - centre[1]) / radius,
                             (start[2] - centre[2]) / radius};
            double toEnd[3] = {end[0] - centre[0], end[1] - centre[1], end[2] - centre[2]};
            double yDir[3];
            Cross3(axis, ref, yDir);
            // The end is measured in the frame of ref and yDir, so the start is at angle 0 and the
            // sweep runs through the middle sample. A three-quarter arc ends at (0,-1) in that
            // frame, where atan2 gives -pi/2; adding 2 pi makes it 3 pi/2.
            double sweep = std::atan2(toEnd[0] * yDir[0] + toEnd[1] * yDir[1] + toEnd[2] * yDir[2],
                                      toEnd[0] * ref[0] + toEnd[1] * ref[1] + toEnd[2] * ref[2]);
            if (sweep <= 1e-12) sweep += 2 * M_PI;
            QG_AXIS2_sf_t basis{};
            for (int i = 0; i < 3; ++i) {
                // The samples are in part units, so the centre and radius go back to kernel units.
                // The axis and ref are unit directions and stay unscaled.
                basis.location[i] = centre[i] * scale;
                basis.axis[i] = axis[i];
                basis.ref_direction[i] = ref[i];
            }
            tag_t circle = NULL_TAG;
            try {
                QG_CIRCLE_create(&basis, radius * scale, &circle);
            } catch (Vemo::Error::Exception& e) {
                e.Acknowledge();
                return e.askCode();
            }
            // The reference direction points at the start, so the arc begins at parameter 0.
            const double interval[2] = {0, sweep};
            made = CURVE_create_from_kernel(circle, interval);
        }
    }
    if (!made) return 0;
    *n = 1;
    *curves = static_cast<tag_t*>(SM_alloc(sizeof(tag_t)));
    (*curves)[0] = made;
    return 0;
}
