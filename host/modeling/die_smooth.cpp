// Smooth curves fitted through samples of a curve, for the die-design
// re-sampling of profile curves.
#include <GCPnts_UniformAbscissa.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <algorithm>
#include <vector>

#include "../kernel/kernel_internal.h"
#include "modeling_internal.h"
#include "vemo/die_utils.h"

// Fits one B-spline to a stretch of a kernel curve by trial, doubling the number of samples until
// the fit is close enough. Each round spaces points evenly by arc length, approximates them and
// measures the result against the curve between the samples. The first fit that passes becomes a
// new kernel curve in `fitted`; if none does, or the geometry library throws inside the loop,
// `fitted` stays null and an error code comes back.
int Vemo::Modeling::FitSmoothCurve(tag_t kernelCurve, const QG_INTERVAL_t& interval, double tolerance, tag_t* fitted) {
    static const char* fn = "FitSmoothCurve";
    *fitted = NULL_TAG;
    const Handle(Geom_Curve)& c = Kernel::CurveOf(fn, kernelCurve);
    const double t0 = interval.value[0], t1 = interval.value[1];
    try {
        GeomAdaptor_Curve adaptor(c, t0, t1);
        for (int n = 16; n <= 4096; n *= 2) {
            GCPnts_UniformAbscissa spacing(adaptor, n, t0, t1);
            if (!spacing.IsDone() || spacing.NbPoints() < 2) break;
            TColgp_Array1OfPnt points(1, spacing.NbPoints());
            std::vector<double> params;
            for (int i = 1; i <= spacing.NbPoints(); ++i) {
                params.push_back(spacing.Parameter(i));
                points.SetValue(i, adaptor.Value(spacing.Parameter(i)));
            }
            // The approximation gets only half the tolerance, leaving the rest for drift between
            // samples.
            GeomAPI_PointsToBSpline fit(points, 3, 8, GeomAbs_C2, tolerance / 2);
            if (!fit.IsDone()) continue;
            Handle(Geom_BSplineCurve) b = fit.Curve();
            // Between the samples the fit must still follow the curve.
            double worst = 0.0;
            for (std::size_t i = 0; i + 1 < params.size(); ++i) {
                GeomAPI_ProjectPointOnCurve projection(adaptor.Value((params[i] + params[i + 1]) / 2), b);
                // A midpoint with no projection onto the fit counts as infinitely far, so that
                // round is rejected.
                worst = std::max(worst, projection.NbPoints() ? projection.LowerDistance() : 1e300);
            }
            if (worst <= tolerance) {
                *fitted = Kernel::CreateCurve(b);
                return 0;
            }
        }
    } catch (const Standard_Failure&) {
    }
    return ZAZUVO_ERR_NO_SMOOTH;
}
