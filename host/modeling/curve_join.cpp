// Joining a chain of kernel curves into one B-curve.
#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>

#include "../kernel/kernel_internal.h"
#include "vemo/curve_join.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "modeling_internal.h"

#include <cmath>
#include <memory>

using namespace Vemo;

int CURVE_join_curves(int n, const tag_t* curves, const QG_INTERVAL_t* intervals, double tolerance,
                      tag_t* joined) {
    static const char* fn = "CURVE_join_curves";
    Kernel::ExpectPtr(fn, joined, "joined");
    *joined = NULL_TAG;
    if (n <= 0 || !curves || !intervals)
        ERROR_raisef(__FILE__, __LINE__, CURVE_ERR_JOIN_FAILED, "%s: no curves to join", fn);
    // Check every argument before anything is made.
    std::vector<Handle(Geom_BSplineCurve)> pieces;
    for (int i = 0; i < n; ++i) {
        Kernel::Expect(fn, curves[i], QG_CLASS_curve, "curve");
        const Handle(Geom_Curve)& c = Kernel::CurveOf(fn, curves[i]);
        Kernel::ExpectInterval(fn, c, intervals[i]);
    }
    try {
        for (int i = 0; i < n; ++i) {
            const Handle(Geom_Curve)& c = Kernel::CurveOf(fn, curves[i]);
            Handle(Geom_TrimmedCurve) t = new Geom_TrimmedCurve(c, intervals[i].value[0], intervals[i].value[1]);
            pieces.push_back(GeomConvert::CurveToBSplineCurve(t));
        }
        GeomConvert_CompCurveToBSplineCurve chain(pieces[0]);
        for (int i = 1; i < n; ++i) {
            gp_Pnt end = chain.BSplineCurve()->EndPoint();
            Handle(Geom_BSplineCurve) next = pieces[i];
            if (next->StartPoint().Distance(end) > tolerance && next->EndPoint().Distance(end) <= tolerance) {
                next = Handle(Geom_BSplineCurve)::DownCast(next->Copy());
                next->Reverse();
            }
            if (next->StartPoint().Distance(end) > tolerance || !chain.Add(next, tolerance, true))
                ERROR_raisef(__FILE__, __LINE__, CURVE_ERR_JOIN_FAILED,
                             "%s: curve %d does not meet the end of the curves before it within %g", fn, i, tolerance);
        }
        *joined = Kernel::CreateCurve(chain.BSplineCurve());
    } catch (const Standard_Failure& e) {
        ERROR_raisef(__FILE__, __LINE__, CURVE_ERR_JOIN_FAILED, "%s: %s", fn, e.GetMessageString());
    }
    return 0;
}

namespace {

// Free kernel copies, deleted when the holder goes.
struct KernelCopies {
    std::vector<tag_t> tags;
    ~KernelCopies() {
        for (tag_t& t : tags)
            if (t) QG_ENTITY_delete(1, &t);
    }
};

}  // namespace

int CRV_JOIN_create_joined_curve(int n, const tag_t* curves, int joinType, const double tolerances[2],
                                 tag_t* joined) {
    if (!joined) return ERROR_NULL_PTR;
    *joined = NULL_TAG;
    if (n <= 0 || !curves || !tolerances || !(tolerances[0] > 0) || !(tolerances[1] > 0) ||
        (joinType != CRV_JOIN_TYPE_SMOOTH && joinType != CRV_JOIN_TYPE_GENERAL))
        return ERROR_INVALID_ARGUMENT;
    std::vector<tag_t> order(curves, curves + n);
    std::vector<char> reversedFlags(n, 0);
    {
        std::unique_ptr<bool[]> reversed(new bool[n]());
        tag_t replacement = NULL_TAG;
        if (int code = CURVE_order_chain(tolerances[0], n, order.data(), 1, reversed.get(), &replacement)) return code;
        for (int i = 0; i < n; ++i) reversedFlags[i] = reversed[i];
    }
    const double toKernel = Vemo::Modeling::WorkKernelScale();
    // Copies of the pieces, each running with the chain (a piece that runs
    // against it is turned: t on the turned copy is low + high - t).
    KernelCopies copies;
    std::vector<QG_INTERVAL_t> intervals;
    try {
        for (int i = 0; i < n; ++i) {
            EVC_p_t evaluator = nullptr;
            if (int code = EVC_initialize(order[i], &evaluator)) return code;
            double limits[2] = {0, 0};
            EVC_ask_curve_limits(evaluator, limits);
            EVC_free(evaluator);
            tag_t k = NULL_TAG;
            if (int code = pxcvpr1(order[i], &k)) return code;
            copies.tags.push_back(k);
            QG_INTERVAL_t interval{{limits[0], limits[1]}};
            if (reversedFlags[i]) {
                QG_INTERVAL_t whole{};
                QG_CURVE_ask_interval(k, &whole);
                tag_t turned = NULL_TAG;
                QG_CURVE_make_curve_reversed(k, &turned);
                QG_ENTITY_delete(1, &copies.tags.back());
                copies.tags.back() = turned;
                const double sum = whole.value[0] + whole.value[1];
                interval = QG_INTERVAL_t{{sum - limits[1], sum - limits[0]}};
            }
            intervals.push_back(interval);
        }
        if (joinType == CRV_JOIN_TYPE_SMOOTH) {
            // Each join: the end tangent of one piece against the start
            // tangent of the next.
            const double cosine = std::cos(tolerances[1] * 0.01745329251994328);
            for (int i = 0; i + 1 < n; ++i) {
                double a[6], b[6];
                QG_CURVE_eval(copies.tags[i], intervals[i].value[1], 1, a);
                QG_CURVE_eval(copies.tags[i + 1], intervals[i + 1].value[0], 1, b);
                double la = std::sqrt(a[3] * a[3] + a[4] * a[4] + a[5] * a[5]);
                double lb = std::sqrt(b[3] * b[3] + b[4] * b[4] + b[5] * b[5]);
                if (!(la > 0) || !(lb > 0)) return CURVE_ERR_JOIN_FAILED;
                if ((a[3] * b[3] + a[4] * b[4] + a[5] * b[5]) / (la * lb) < cosine) return CURVE_ERR_JOIN_FAILED;
            }
        }
        tag_t k = NULL_TAG;
        CURVE_join_curves(n, copies.tags.data(), intervals.data(), tolerances[0] * toKernel, &k);
        QG_INTERVAL_t whole{};
        QG_CURVE_ask_interval(k, &whole);
        *joined = CURVE_create_from_kernel(k, whole.value);
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}
