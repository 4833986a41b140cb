// Scribing curve objects and edges into one kernel wire body.
#include "vemo/sweep_scribe.h"

#include <vector>

#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

// The kernel curve and interval of a curve object, an edge or an edge
// reference; raises for anything else.
void ScribeCurveOf(tag_t object, tag_t* curve, QG_INTERVAL_t* interval) {
    if (CURVE_is_curve(object)) {
        *curve = CURVE_ask_kernel_curve(object);
        if (!*curve) Modeling::Raise(MODL_ERR_NOT_A_CURVE, "The curve %u has no geometry to scribe.", object);
        CURVE_ask_interval(object, interval->value);
        return;
    }
    tag_t edge = EDGEREF_ask_edge(object);
    if (!edge) edge = object;
    if (!Modeling::IsHostTopol(edge, QG_CLASS_edge)) {
        if (TOPOL_ask_body(edge))
            Modeling::Raise(MODL_ERR_EDGE_NOT_LOADED, "The edge %u has no kernel edge to scribe.", object);
        Modeling::Raise(ERROR_INVALID_ARGUMENT, "The object %u is no curve or edge to scribe.", object);
    }
    const tag_t kernel = TOPOL_ask_kernel_entity(edge);
    QG_EDGE_ask_curve(kernel, curve);
    if (!*curve) Modeling::Raise(MODL_ERR_NOT_A_CURVE, "The edge %u has no curve to scribe.", object);
    QG_EDGE_find_interval(kernel, interval);
}

}  // namespace

int SWEEP_scribe_curves(int n_curves, const tag_t* curves, double tolerance, tag_t* body, int* status) {
    if (!body || !status) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "A scribe needs its outputs.");
    *body = NULL_TAG;
    *status = SWEEP_scribe_failed;
    try {
        if (n_curves <= 0 || !curves) Modeling::Raise(ERROR_INVALID_ARGUMENT, "No curves are given to scribe.");
        std::vector<tag_t> kernelCurves(static_cast<std::size_t>(n_curves));
        std::vector<QG_INTERVAL_t> intervals(static_cast<std::size_t>(n_curves));
        for (int i = 0; i < n_curves; ++i) ScribeCurveOf(curves[i], &kernelCurves[i], &intervals[i]);
        // The kernel reads a tolerance of 0 as its bare precision; a scribe's
        // default joins ends ten times as far apart, as a wire made without
        // options does.
        double joinTolerance = tolerance;
        if (joinTolerance == 0) {
            double precision = 0;
            QG_SESSION_ask_precision(&precision);
            joinTolerance = 10 * precision;
        }
        QG_make_wire_body_o_t options = {2, joinTolerance, true, true};
        tag_t made = NULL_TAG;
        QG_CURVE_make_wire_body(n_curves, kernelCurves.data(), intervals.data(), &options, &made, nullptr, nullptr,
                                nullptr);
        *body = made;
    } catch (Error::Exception& e) {
        // The code is the answer; the text stays with the host's error table.
        e.Acknowledge();
        return e.askCode();
    }
    *status = SWEEP_scribe_ok;
    return 0;
}
