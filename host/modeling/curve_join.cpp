// Joining a chain of kernel curves into one B-curve.
#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>

#include "../kernel/kernel_internal.h"
#include "vemo/curve_join.h"
#include "vemo/error.h"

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
