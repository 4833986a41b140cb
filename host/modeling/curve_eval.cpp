// Curve evaluators of part curves, edges and edge references, and the kernel
// curves behind them.
#include "vemo/curve_eval.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/part.h"

struct EVC_evaluator_s {
    tag_t curve = NULL_TAG;  // kernel curve (kernel units) of the object
    double limits[2] = {0, 0};
    double toPart = 1.0;
};

namespace {

double kernelToPart() {
    return 1.0 / Vemo::Modeling::WorkKernelScale();
}

// The kernel edge behind a host edge or an edge reference.
tag_t kernelEdgeOf(tag_t object) {
    tag_t edge = EREF_ask_zan_eid_of_eref(object);
    if (!edge) edge = object;
    if (!Vemo::Modeling::IsHostTopol(Vemo::Modeling::PrototypeOf(edge), QG_CLASS_edge)) return NULL_TAG;
    return TOPOL_ask_kernel_entity(Vemo::Modeling::PrototypeOf(edge));
}

}  // namespace

tag_t EREF_ask_zan_eid_of_eref(tag_t reference) { return EDGEREF_ask_edge(reference); }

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

int INT__get_wq_curve_from_curve(tag_t curve, double tolerance, tag_t* kernelCurve) {
    *kernelCurve = NULL_TAG;
    tag_t k = CURVE_ask_kernel_curve(curve);
    if (!k) return MODL_ERR_NO_EVALUATOR;
    double interval[2];
    CURVE_ask_interval(curve, interval);
    QG_INTERVAL_t whole;
    QG_CURVE_ask_interval(k, &whole);
    if (std::fabs(whole.value[0] - interval[0]) <= 1e-10 && std::fabs(whole.value[1] - interval[1]) <= 1e-10)
        return QG_ENTITY_copy(k, kernelCurve);
    QG_CURVE_make_bcurve_o_t options{1, tolerance, 0, 0};
    QG_INTERVAL_t part{{interval[0], interval[1]}};
    double achieved = 0;
    return QG_CURVE_make_bcurve(k, part, &options, kernelCurve, &achieved);
}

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
        if (interval[0] < whole.value[0] - 1e-9 || interval[1] > whole.value[1] + 1e-9 || !(interval[0] < interval[1]))
            return QG_ERROR_bad_parameter;
        QG_ENTITY_copy(kernelCurve, &copy);
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    *curve = CURVE_create_from_kernel(copy, interval);
    return 0;
}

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

int EVC_initialize(tag_t object, EVC_p_t* evaluator) {
    *evaluator = nullptr;
    auto* ev = new EVC_evaluator_s;
    ev->toPart = kernelToPart();
    if (tag_t k = CURVE_ask_kernel_curve(object)) {
        ev->curve = k;
        CURVE_ask_interval(object, ev->limits);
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

int EVC_ask_curve_limits(EVC_p_t evaluator, double limits[2]) {
    if (!evaluator) return ERROR_NULL_PTR;
    limits[0] = evaluator->limits[0];
    limits[1] = evaluator->limits[1];
    return 0;
}

int EVC_evaluate(EVC_p_t evaluator, int n_derivs, double t, double point[3], double* derivatives) {
    if (!evaluator || n_derivs < 0 || (n_derivs > 0 && !derivatives)) return ERROR_NULL_PTR;
    std::vector<double> p(3 * (n_derivs + 1));
    QG_CURVE_eval(evaluator->curve, t, n_derivs, p.data());
    for (int i = 0; i < 3; ++i) point[i] = p[i] * evaluator->toPart;
    for (int i = 3; i < 3 * (n_derivs + 1); ++i) derivatives[i - 3] = p[i] * evaluator->toPart;
    return 0;
}

void EVC_free(EVC_p_t evaluator) { delete evaluator; }

int EVC_ask_arc_length(EVC_p_t evaluator, double t1, double t2, double* length) {
    if (!evaluator || !length) return ERROR_NULL_PTR;
    *length = 0;
    const double low = std::min(t1, t2), high = std::max(t1, t2);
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
    for (int i = 0; i < 3; ++i) at[i] = position[i] / evaluator->toPart;
    QG_GEOM_range_o_t options{};
    options.o_t_version = 1;
    options.bound = QG_range_bound_none;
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
