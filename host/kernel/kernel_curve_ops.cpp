// Curve operations: B-curves extended, joined and searched for corners;
// curves approximated with their parameter along their length.
#include <Approx_CurvilinearParameter.hxx>
#include <BSplCLib.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <GeomLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BoundedCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>

#include <algorithm>
#include <cmath>

#include "kernel_ops_internal.h"

using namespace Vemo::Kernel;

namespace {

// Makes and examines curves: it lengthens open B-curves, joins several into one, finds knots where
// the tangent turns, refits a curve by arc length and interpolates points. Existing B-curves come
// in through BCurveOf, which may hand back the entity's own geometry, so the operations that alter
// a curve work on a copy. Operations that produce a curve first set their output tag to NULL_TAG
// and fill it through CreateCurve once the geometry has succeeded. Arguments are checked before
// the Open CASCADE work begins.
Handle(Geom_BSplineCurve) BCurveOf(const char* fn, tag_t curve) {
    Entity& e = Expect(fn, curve, QG_CLASS_bcurve, "B-curve");
    Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(e.curve);
    // The entity's class does not settle which Geom class it holds, so anything other than a
    // B-spline is converted. The conversion yields a new object, unlike the cast above.
    if (b.IsNull()) b = GeomConvert::CurveToBSplineCurve(e.curve);
    return b;
}

}  // namespace

// Grows the curve by a distance at its start, its end or both. Finding nothing to extend is not an
// error: the call returns 0 with the status not_extended and a null tag, as for a closed curve or
// when no side asks for a distance.
int QG_BCURVE_extend(tag_t bcurve, const QG_BCURVE_extend_o_t* options, QG_BCURVE_extend_r_t* results) try {
    const char* fn = __func__;
    Handle(Geom_BSplineCurve) b = BCurveOf(fn, bcurve);
    ExpectPtr(fn, options, "the options");
    ExpectPtr(fn, results, "the result record");
    results->status = QG_BCURVE_extend_not_extended;
    results->curve = NULL_TAG;
    ExpectVersion(fn, options->o_t_version, 1, 2);
    // Zero is accepted in the option fields beside the named values, so a record cleared to zeros
    // needs only its version.
    if (options->update != 0 && options->update != QG_extension_update_default)
        QG_RAISE(QG_ERROR_bad_option, "%s: %d is not an update setting.", fn, options->update);
    // Index 0 is the start of the curve and index 1 the end, in all three arrays.
    const int kinds[2] = {options->start_kind, options->end_kind};
    const int bounds[2] = {options->start_bound, options->end_bound};
    const double distances[2] = {options->start_distance, options->end_distance};
    for (int side = 0; side < 2; ++side) {
        if (kinds[side] != 0 && kinds[side] != QG_extension_natural && kinds[side] != QG_extension_linear &&
            kinds[side] != QG_extension_soft)
            QG_RAISE(QG_ERROR_bad_option, "%s: %d is not a kind of extension.", fn, kinds[side]);
        if (bounds[side] != 0 && bounds[side] != QG_extend_bound_none && bounds[side] != QG_extend_bound_distance)
            QG_RAISE(QG_ERROR_bad_option, "%s: %d is not a bound of a curve's extension.", fn, bounds[side]);
        ExpectFinite(fn, distances[side], "an extension distance");
        // The sign matters only where the distance is used as the bound; otherwise the value need
        // only be finite.
        if (bounds[side] == QG_extend_bound_distance && distances[side] < 0)
            QG_RAISE(QG_ERROR_bad_value, "%s: the extension distance %g is negative.", fn, distances[side]);
    }
    QG_TRY
    if (b->IsPeriodic() || b->IsClosed()) return 0;  // a closed curve has no end to extend
    Handle(Geom_BoundedCurve) grown = Handle(Geom_BoundedCurve)::DownCast(b->Copy());
    bool any = false;
    for (int side = 0; side < 2; ++side) {
        if (bounds[side] != QG_extend_bound_distance || distances[side] <= LinearPrecision()) continue;
        bool after = side == 1;
        // Read from the grown curve and not from b, since extending the start on the first pass
        // may already have replaced it.
        double t = after ? grown->LastParameter() : grown->FirstParameter();
        gp_Pnt p;
        gp_Vec d;
        grown->D1(t, p, d);
        // Without a tangent there is no direction to run in. The copy is dropped, even if its
        // start has been extended, and the status stays not_extended.
        if (d.Magnitude() < gp::Resolution()) return 0;
        d.Normalize();
        // The derivative points towards rising parameters, which at the start is into the curve.
        // For a line from x = 0 to x = 10 and distances of 2, the targets are x = -2 and x = 12.
        if (!after) d.Reverse();
        // Linear: straight on along the tangent; natural and soft: a
        // curvature-continuous run out to the same distance.
        int continuity = kinds[side] == QG_extension_linear ? 1 : 2;
        GeomLib::ExtendCurveToPoint(grown, p.Translated(d * distances[side]), continuity, after);
        any = true;
    }
    if (!any || grown.IsNull()) return 0;
    // The tag is created before the status is set, so a failure here cannot leave a record that
    // reports success.
    results->curve = CreateCurve(grown);
    results->status = QG_BCURVE_extend_ok;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Clears the record only; the curve entity it named is not deleted.
int QG_BCURVE_extend_r_f(QG_BCURVE_extend_r_t* results) try {
    ExpectPtr(__func__, results, "the result record");
    results->status = 0;
    results->curve = NULL_TAG;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Joins the curves end to end in the order of the array. Each must begin or end within the
// tolerance of where the chain so far ends; a single curve simply yields a copy.
int QG_BCURVE_combine(int n_bcurves, const tag_t* bcurves, const QG_BCURVE_combine_o_t* options, tag_t* bcurve) try {
    const char* fn = __func__;
    ExpectCount(fn, n_bcurves, "the number of curves", false);
    ExpectPtr(fn, bcurves, "the curve array");
    ExpectPtr(fn, bcurve, "the curve output");
    *bcurve = NULL_TAG;
    std::vector<Handle(Geom_BSplineCurve)> curves;
    for (int i = 0; i < n_bcurves; ++i) curves.push_back(BCurveOf(fn, bcurves[i]));
    // Used when there are no options or their tolerance is 0.
    double tolerance = 10 * LinearPrecision();
    if (options) {
        ExpectVersion(fn, options->o_t_version, 1, 1);
        if (options->tolerance != 0) tolerance = ToleranceOf(fn, options->tolerance);
    }
    QG_TRY
    // Joined in the given order; a curve that meets the chain the other way
    // round is reversed first.
    Handle(Geom_BSplineCurve) first = Handle(Geom_BSplineCurve)::DownCast(curves[0]->Copy());
    if (n_bcurves > 1) {
        gp_Pnt a0 = first->StartPoint(), a1 = first->EndPoint();
        gp_Pnt b0 = curves[1]->StartPoint(), b1 = curves[1]->EndPoint();
        // The first curve has no predecessor to orient it, so the second decides. If the first
        // runs from 5 to 0 and the second from 5 to 9, the shared point is at the first one's
        // start, and it is turned to run from 0 to 5. A tie, as with two halves of a closed loop,
        // leaves it alone.
        if (std::min(a0.Distance(b0), a0.Distance(b1)) < std::min(a1.Distance(b0), a1.Distance(b1))) first->Reverse();
    }
    GeomConvert_CompCurveToBSplineCurve join(first);
    for (int i = 1; i < n_bcurves; ++i) {
        Handle(Geom_BSplineCurve) next = Handle(Geom_BSplineCurve)::DownCast(curves[i]->Copy());
        // Fetched anew on each pass because the end moves with every curve added.
        gp_Pnt end = join.BSplineCurve()->EndPoint();
        if (next->EndPoint().Distance(end) < next->StartPoint().Distance(end)) next->Reverse();
        // Tested after the possible reversal, when the start is the nearer of the two ends.
        if (next->StartPoint().Distance(end) > tolerance)
            QG_RAISE(QG_ERROR_curve_failed, "%s: curve %d does not start where the curves before it end.", fn, i);
        if (!join.Add(next, tolerance, Standard_True))
            QG_RAISE(QG_ERROR_curve_failed, "%s: curve %d cannot be joined to the curves before it.", fn, i);
    }
    *bcurve = CreateCurve(join.BSplineCurve());
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Reports the parameters, in rising order, of interior knots where the tangent direction jumps by
// more than the tolerance. A null params returns the count alone.
int QG_BCURVE_find_g1_discontinuity(tag_t bcurve, double angle_tolerance, int* n_params, double** params) try {
    const char* fn = __func__;
    Handle(Geom_BSplineCurve) b = BCurveOf(fn, bcurve);
    ExpectPtr(fn, n_params, "the count output");
    ExpectFinite(fn, angle_tolerance, "the angle tolerance");
    if (angle_tolerance < 0) QG_RAISE(QG_ERROR_bad_tolerance, "%s: the angle tolerance is negative.", fn);
    // Keeps a tolerance of 0 from reporting mere rounding differences as corners.
    double tol = std::max(angle_tolerance, Precision::Angular());
    QG_TRY
    std::vector<double> out;
    // Only knots where the curve is at most C0 can turn a corner.
    for (int k = 2; k < b->NbKnots(); ++k) {
        // A knot of multiplicity m on a curve of degree p leaves it p - m times differentiable. On
        // a cubic, multiplicity 2 still gives a continuous tangent and is skipped, while
        // multiplicity 3 is examined.
        if (b->Multiplicity(k) < b->Degree()) continue;
        double u = b->Knot(k);
        gp_Pnt p;
        gp_Vec left, right;
        // Each call evaluates the knot on one neighbouring span, which gives the derivative from
        // the left and then from the right; a plain evaluation would give just one of them.
        b->LocalD1(u, k - 1, k, p, left);
        b->LocalD1(u, k, k + 1, p, right);
        // The magnitudes come first because the angle to a null vector raises an exception; a
        // vanishing derivative is itself reported. Only direction counts: (1,0,0) against (3,0,0)
        // is no corner.
        if (left.Magnitude() < gp::Resolution() || right.Magnitude() < gp::Resolution() || left.Angle(right) > tol)
            out.push_back(u);
    }
    *n_params = static_cast<int>(out.size());
    if (params) *params = HostArray(out);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Refits the given stretch of a curve as a B-curve whose parameter equals the distance travelled
// along it.
int QG_CURVE_make_approx(tag_t curve, QG_INTERVAL_t interval, const QG_CURVE_make_approx_o_t* options, tag_t* approx,
                         double* achieved) try {
    const char* fn = __func__;
    const Handle(Geom_Curve)& c = CurveOf(fn, curve);
    ExpectInterval(fn, c, interval);
    ExpectPtr(fn, approx, "the curve output");
    *approx = NULL_TAG;
    double tolerance = 10 * LinearPrecision();
    // The fit is curvature-continuous unless the plain arc-length type asks for C1.
    GeomAbs_Shape order = GeomAbs_C2;
    if (options) {
        ExpectVersion(fn, options->o_t_version, 1, 1);
        if (options->approx_type != 0 && options->approx_type != QG_approx_arc_length &&
            options->approx_type != QG_approx_arc_length_smooth)
            QG_RAISE(QG_ERROR_bad_option, "%s: %d is not a kind of approximation.", fn, options->approx_type);
        if (options->approx_type == QG_approx_arc_length) order = GeomAbs_C1;
        if (options->tolerance != 0) tolerance = ToleranceOf(fn, options->tolerance);
    }
    if (interval.value[1] - interval.value[0] <= Precision::PConfusion())
        QG_RAISE(QG_ERROR_bad_parameter, "%s: the interval is empty.", fn);
    QG_TRY
    // A curve whose parameter runs from 0 along its length.
    Handle(GeomAdaptor_Curve) a = new GeomAdaptor_Curve(c, interval.value[0], interval.value[1]);
    // 14 is the highest degree and 1000 the largest number of segments the fit may use.
    Approx_CurvilinearParameter fit(a, tolerance, order, 14, 1000);
    if (!fit.IsDone() || !fit.HasResult())
        QG_RAISE(QG_ERROR_curve_failed, "%s: the curve cannot be approximated within %g.", fn, tolerance);
    Handle(Geom_BSplineCurve) result = fit.Curve3d();
    // Open CASCADE's parameter runs over the length as a fraction; here it
    // is the length itself.
    double length = GCPnts_AbscissaPoint::Length(*a);
    // Only the knot values are rescaled, so the poles and the shape stay the same. With a length
    // of 25, knots 0, 0.4 and 1 become 0, 10 and 25.
    TColStd_Array1OfReal knots(1, result->NbKnots());
    result->Knots(knots);
    BSplCLib::Reparametrize(0, length, knots);
    result->SetKnots(knots);
    *approx = CreateCurve(result);
    if (achieved) *achieved = fit.MaxError3d();
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Interpolates the positions with parameters spaced by chord length and scaled to [0, 1]. Chords
// of 3 and 1 give the parameters 0, 0.75 and 1.
int QG_BCURVE_create_spline(int n_positions, const double (*positions)[3], const QG_BCURVE_spline_o_t* options,
                            tag_t* bcurve) try {
    const char* fn = __func__;
    ExpectCount(fn, n_positions, "the number of positions");
    ExpectPtr(fn, positions, "the positions");
    ExpectPtr(fn, bcurve, "the B-curve output");
    *bcurve = NULL_TAG;
    if (options) {
        ExpectVersion(fn, options->o_t_version, 1, 1);
        for (int end : {options->start_condition, options->end_condition})
            if (end != 0 && end != QG_BCURVE_spline_end_free)
                QG_RAISE(QG_ERROR_bad_option, "%s: %d is not an end condition.", fn, end);
        if (options->parameterisation != 0 && options->parameterisation != QG_BCURVE_spline_param_chord)
            QG_RAISE(QG_ERROR_bad_option, "%s: %d is not a parameterisation.", fn, options->parameterisation);
    }
    for (int i = 0; i < n_positions; ++i)
        for (int k = 0; k < 3; ++k) ExpectFinite(fn, positions[i][k], "a position");
    if (n_positions < 2) QG_RAISE(QG_ERROR_curve_failed, "%s: a spline needs two positions, not %d.", fn, n_positions);
    const double precision = LinearPrecision();
    Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, n_positions);
    Handle(TColStd_HArray1OfReal) params = new TColStd_HArray1OfReal(1, n_positions);
    double length = 0;
    for (int i = 0; i < n_positions; ++i) {
        const gp_Pnt p(positions[i][0], positions[i][1], positions[i][2]);
        if (i > 0) {
            // The points array counts from 1, so Value(i) is the position before this one.
            const double chord = p.Distance(points->Value(i));
            // Interpolation needs strictly rising parameters, which coinciding neighbours would
            // break. The check also ensures that the length divided by below is above zero.
            if (chord <= precision)
                QG_RAISE(QG_ERROR_curve_failed, "%s: positions %d and %d coincide.", fn, i - 1, i);
            length += chord;
        }
        points->SetValue(i + 1, p);
        params->SetValue(i + 1, length);
    }
    for (int i = 1; i <= n_positions; ++i) params->SetValue(i, params->Value(i) / length);
    params->SetValue(n_positions, 1.0);
    QG_TRY
    GeomAPI_Interpolate interpolate(points, params, Standard_False, precision);
    // No end tangents are loaded beforehand, which matches the free ends that the options allow.
    interpolate.Perform();
    if (!interpolate.IsDone()) QG_RAISE(QG_ERROR_curve_failed, "%s: the positions cannot be interpolated.", fn);
    *bcurve = CreateCurve(interpolate.Curve());
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
