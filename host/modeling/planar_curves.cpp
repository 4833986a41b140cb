// Curves in a plane: projection, straightness, inflections, offsets, joins
// and blends of curve objects, each handing its curves out over [0, 1].
#include <BRepAdaptor_CompCurve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <BSplCLib.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <GeomProjLib.hxx>
#include <Geom2dLProp_CurAndInf2d.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../kernel/kernel_internal.h"
#include "modeling_internal.h"
#include "planar_curves_internal.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/die_utils.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/mtx.h"
#include "vemo/om_object.h"
#include "vemo/planar_curves.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace Vemo {
namespace Modeling {

// Gets a curve object's geometry as a private copy, in kernel units, with the parameter limits the
// evaluator reports. Callers can change the copy without touching the object. The outputs are
// written on success alone; a nonzero return is the error code to hand on.
int PlanarCurveGeometry(tag_t object, Handle(Geom_Curve)* curve, double* t0, double* t1) {
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(object, &evaluator) || !evaluator) return MODL_ERR_NO_EVALUATOR;
    double limits[2] = {0, 0};
    EVC_ask_curve_limits(evaluator, limits);
    EVC_free(evaluator);
    tag_t copy = NULL_TAG;
    // The kernel curve made here is temporary. Its geometry is copied out before QG_ENTITY_delete
    // removes it, so the handle given to the caller does not depend on it.
    if (int code = pxcvpr1(object, &copy)) return code;
    *curve = Handle(Geom_Curve)::DownCast(Kernel::CurveOf("PlanarCurveGeometry", copy)->Copy());
    QG_ENTITY_delete(1, &copy);
    *t0 = limits[0];
    *t1 = limits[1];
    return 0;
}

// Gives the stretch from t0 to t1 as a B-spline over [0, 1]. The result is always a new curve, so
// callers may reverse it, raise its degree or insert knots without harming the input.
Handle(Geom_BSplineCurve) UnitBCurve(const Handle(Geom_Curve)& curve, double t0, double t1) {
    Handle(Geom_BSplineCurve) b;
    Handle(Geom_BSplineCurve) whole = Handle(Geom_BSplineCurve)::DownCast(curve);
    // A B-spline that already covers exactly this range is copied as it is, which keeps its poles
    // and knots; anything else is trimmed and converted. The copy is needed because the DownCast
    // shares the caller's object and SetKnots would change it.
    if (!whole.IsNull() && std::fabs(whole->FirstParameter() - t0) < 1e-12 &&
        std::fabs(whole->LastParameter() - t1) < 1e-12)
        b = Handle(Geom_BSplineCurve)::DownCast(whole->Copy());
    else
        b = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(curve, t0, t1));
    TColStd_Array1OfReal knots(1, b->NbKnots());
    b->Knots(knots);
    // Shifts and stretches the knots linearly, leaving the shape alone: 2, 3, 6 become 0, 0.25, 1.
    BSplCLib::Reparametrize(0.0, 1.0, knots);
    b->SetKnots(knots);
    return b;
}

// Creates the curve object the public functions hand out. The conversion can throw
// Standard_Failure, and the limits given to the object have to match the [0, 1] range UnitBCurve
// produces.
tag_t UnitCurveObject(const Handle(Geom_Curve)& curve, double t0, double t1) {
    const double unit[2] = {0.0, 1.0};
    return CURVE_create_from_kernel(Kernel::CreateCurve(UnitBCurve(curve, t0, t1)), unit);
}

// A tag with no object behind it is quietly passed over.
void DeleteCurveObject(tag_t curve) {
    if (OM::Object* object = OM::TAG_ask_pointer_of_tag(curve)) OM::OM_delete_object(object);
}

// Samples the curve evenly and measures each point against the line through its ends. That line
// has no ends of its own, so a curve that runs past an end point and doubles back along it still
// counts as straight. The function taking a parameter lets the caller choose where points come
// from and in which units.
bool LiesAlongItsChord(const std::function<gp_Pnt(double)>& at, double t0, double t1, double tolerance) {
    const gp_Pnt a = at(t0), b = at(t1);
    // Closed curves, and curves with ends no farther apart than the tolerance, have no usable
    // chord and count as not straight. The test also comes before gp_Dir, which throws on a vector
    // of no length.
    if (!(a.Distance(b) > tolerance)) return false;
    const gp_Lin chord(a, gp_Dir(gp_Vec(a, b)));
    // Enough samples that a bend between two of them shows at any tolerance
    // a caller uses on a curve of this length.
    const int n = 256;
    for (int i = 1; i < n; ++i)
        if (chord.Distance(at(t0 + (t1 - t0) * i / n)) > tolerance) return false;
    return true;
}

}  // namespace Modeling
}  // namespace Vemo

namespace {

// Normalizes a caller's vector, so (3,0,4) becomes (0.6,0,0.8). The negated comparison refuses
// zero and NaN, and isfinite refuses an infinite length. On false the output is untouched.
bool PlanarUnitVector(const double in[3], gp_Dir* out) {
    const double l = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    if (!(l > 1e-300) || !std::isfinite(l)) return false;
    *out = gp_Dir(in[0] / l, in[1] / l, in[2] / l);
    return true;
}

}  // namespace

// Projects the curve along the plane's normal and hands out the result over [0, 1]. Only the
// direction of the normal counts, not its length. The output is NULL_TAG whenever an error is
// returned.
int CRV_project_entity_onto_plane(tag_t curve, const double origin[3], const double normal[3], tag_t* projected) {
    if (!projected || !origin || !normal) return ERROR_NULL_PTR;
    *projected = NULL_TAG;
    gp_Dir n;
    if (!PlanarUnitVector(normal, &n)) return MODL_ERR_BAD_VECTOR;
    Handle(Geom_Curve) c;
    double t0 = 0, t1 = 0;
    if (int code = Modeling::PlanarCurveGeometry(curve, &c, &t0, &t1)) return code;
    const double s = Modeling::WorkKernelScale();
    try {
        // The origin comes in part units and the curve is in kernel units, so the origin is
        // scaled. The normal is a direction and needs no scale.
        Handle(Geom_Plane) plane = new Geom_Plane(gp_Pnt(origin[0] * s, origin[1] * s, origin[2] * s), n);
        Handle(Geom_Curve) p = GeomProjLib::ProjectOnPlane(new Geom_TrimmedCurve(c, t0, t1), plane, n, Standard_True);
        if (p.IsNull()) return CRV_ERR_PLANAR_CURVE;
        *projected = Modeling::UnitCurveObject(p, p->FirstParameter(), p->LastParameter());
    } catch (const Standard_Failure&) {
        return CRV_ERR_PLANAR_CURVE;
    }
    return 0;
}

// Makes a new curve of the stretch from t0 to t1, given in the curve's own parameters, and leaves
// the source as it is.
int CRV_create_unit_piece(tag_t curve, double t0, double t1, tag_t* piece) {
    if (!piece) return ERROR_NULL_PTR;
    *piece = NULL_TAG;
    Handle(Geom_Curve) c;
    double lower = 0, upper = 0;
    if (int code = Modeling::PlanarCurveGeometry(curve, &c, &lower, &upper)) return code;
    // Lets limits overshoot by rounding error and clamps them afterwards. On a curve over [0, 5]
    // the slack is 5e-9, so t1 = 5.000000001 passes and is used as 5. For ranges shorter than 1
    // the slack stays at 1e-9.
    const double slack = 1e-9 * std::max(1.0, upper - lower);
    // The first test refuses an empty or reversed range and also NaN limits.
    if (!(t1 > t0) || t0 < lower - slack || t1 > upper + slack) return ERROR_INVALID_ARGUMENT;
    try {
        *piece = Modeling::UnitCurveObject(c, std::max(t0, lower), std::min(t1, upper));
    } catch (const Standard_Failure&) {
        return CRV_ERR_PLANAR_CURVE;
    }
    return 0;
}

// Takes its points from the evaluator and not from kernel geometry, so the tolerance is compared
// in the evaluator's units. Callers must pass it without the kernel scale, as
// ZAZUVO_UTILS_create_offset_curve does.
int CRV_is_entity_linear(tag_t curve, double tolerance, bool* linear) {
    if (!linear) return ERROR_NULL_PTR;
    *linear = false;
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(curve, &evaluator) || !evaluator) return MODL_ERR_NO_EVALUATOR;
    double limits[2] = {0, 0};
    EVC_ask_curve_limits(evaluator, limits);
    const auto at = [evaluator](double t) {
        double p[3];
        EVC_evaluate(evaluator, 0, t, p, nullptr);
        return gp_Pnt(p[0], p[1], p[2]);
    };
    const bool straight = Modeling::LiesAlongItsChord(at, limits[0], limits[1], tolerance);
    // The sampling lambda uses the evaluator, so it is freed after the test and not right after
    // the limits are read.
    EVC_free(evaluator);
    *linear = straight;
    return 0;
}

// Finds the inflections of the curve as seen along the z axis of the matrix, between two
// percentages of its parameter range. The parameters returned, in rising order, are those of the
// curve itself, not of [0, 1]. Finding none is a success with a count of 0 and a null array.
int CRV_PROPS_calc_inflection_pts(tag_t curve, const double matrix[9], double low, double high, int* n_params,
                                  double** params) {
    if (!matrix || !n_params || !params) return ERROR_NULL_PTR;
    *n_params = 0;
    *params = nullptr;
    gp_Dir z, x;
    // Rows are axes: the first is x and the third is z. The middle row is not read.
    if (!PlanarUnitVector(matrix + 6, &z) || !PlanarUnitVector(matrix, &x)) return MODL_ERR_BAD_VECTOR;
    Handle(Geom_Curve) c;
    double t0 = 0, t1 = 0;
    if (int code = Modeling::PlanarCurveGeometry(curve, &c, &t0, &t1)) return code;
    std::vector<double> found;
    try {
        const gp_Pnt o = c->Value(t0);
        // x need not be exactly at right angles to z, since gp_Ax3 corrects it. If the two are
        // parallel it throws, and the handler below turns that into an error code.
        const gp_Pln pln(gp_Ax3(o, z, x));
        // The final Standard_True keeps the parametrization. Without it, the inflections found on
        // the flattened curve could not be compared with the range, or returned, as parameters of
        // the original.
        Handle(Geom_Curve) flat =
            GeomProjLib::ProjectOnPlane(new Geom_TrimmedCurve(c, t0, t1), new Geom_Plane(pln), z, Standard_True);
        if (flat.IsNull()) return CRV_ERR_PLANAR_CURVE;
        Handle(Geom2d_Curve) c2 = GeomAPI::To2d(flat, pln);
        if (c2.IsNull()) return CRV_ERR_PLANAR_CURVE;
        Geom2dLProp_CurAndInf2d inflections;
        inflections.PerformInf(c2);
        if (!inflections.IsDone()) return CRV_ERR_PLANAR_CURVE;
        // low and high are percentages: on a curve from 0 to 4, 25 and 75 search from 1 to 3. Both
        // ends are included, and low above high finds nothing.
        const double a = t0 + (t1 - t0) * low * 0.01, b = t0 + (t1 - t0) * high * 0.01;
        for (int i = 1; i <= inflections.NbPoints(); ++i) {
            const double t = inflections.Parameter(i);
            if (t >= a && t <= b) found.push_back(t);
        }
    } catch (const Standard_Failure&) {
        return CRV_ERR_PLANAR_CURVE;
    }
    std::sort(found.begin(), found.end());
    if (!found.empty()) {
        *n_params = static_cast<int>(found.size());
        *params = Kernel::HostArray(found);
    }
    return 0;
}

namespace {

// The offset direction of a positive distance: normal x tangent.
bool OffsetInputs(tag_t curve, const double normal[3], Handle(Geom_Curve)* c, double* t0, double* t1, gp_Dir* n,
                  int* code) {
    // Shared by both offset functions. The normal is checked before any geometry is fetched, and a
    // false return means that code holds the error to give back.
    if (!PlanarUnitVector(normal, n)) {
        *code = MODL_ERR_BAD_VECTOR;
        return false;
    }
    *code = Modeling::PlanarCurveGeometry(curve, c, t0, t1);
    return *code == 0;
}

// Builds the offset as an exact offset curve and then approximates it by a B-spline of at most
// degree 8 and 200 segments. Distance and tolerance are expected in kernel units. OCCT can throw
// here, and both callers catch Standard_Failure.
Handle(Geom_Curve) OffsetByApproximation(const Handle(Geom_Curve)& c, double t0, double t1, double d, const gp_Dir& n,
                                         double tolerance) {
    // Geom_OffsetCurve moves along tangent x V: V = -n gives normal x tangent.
    Handle(Geom_BSplineCurve) base = Modeling::UnitBCurve(c, t0, t1);
    // For a tangent along x and a normal along z, the reversed normal makes a positive d move the
    // curve towards +y.
    Handle(Geom_OffsetCurve) exact = new Geom_OffsetCurve(base, d, n.Reversed());
    GeomConvert_ApproxCurve approx(exact, tolerance, GeomAbs_C2, 200, 8);
    if (!approx.HasResult()) return Handle(Geom_Curve)();
    return Handle(Geom_Curve)(approx.Curve());
}

// Moves sample points of the curve sideways by d and fits a smooth B-spline through them. Returns
// a null handle where no sideways direction exists or the fit fails, and the caller reports that
// as an error.
Handle(Geom_Curve) OffsetThroughPoints(const Handle(Geom_Curve)& c, double t0, double t1, double d, const gp_Dir& n,
                                       double tolerance) {
    GeomAdaptor_Curve adaptor(c, t0, t1);
    const double length = GCPnts_AbscissaPoint::Length(adaptor, t0, t1);
    // A finer tolerance or a longer curve gets more samples, held between 16 and 2000 intervals.
    // Length 5 with tolerance 0.5 would give 10 and is raised to 16; length 100 with tolerance
    // 0.01 would give 10000 and is cut to 2000.
    const int count = std::max(16, std::min(2000, static_cast<int>(length / std::max(tolerance, 1e-12))));
    TColgp_Array1OfPnt points(1, count + 1);
    for (int i = 0; i <= count; ++i) {
        gp_Pnt p;
        gp_Vec tangent;
        c->D1(t0 + (t1 - t0) * i / count, p, tangent);
        // With no tangent, as at a parametric standstill, there is no side to move to.
        if (tangent.Magnitude() < 1e-300) return Handle(Geom_Curve)();
        gp_Vec side = gp_Vec(n).Crossed(tangent);
        // A tangent along the normal has no sideways direction in the plane, and Normalized would
        // throw on the zero vector.
        if (side.Magnitude() < 1e-300) return Handle(Geom_Curve)();
        points.SetValue(i + 1, p.Translated(side.Normalized() * d));
    }
    GeomAPI_PointsToBSpline fit(points, 3, 8, GeomAbs_C2, tolerance);
    if (!fit.IsDone()) return Handle(Geom_Curve)();
    return Handle(Geom_Curve)(fit.Curve());
}

}  // namespace

// Offsets a curve in its plane, to the side of normal x tangent for a positive distance and to the
// other side for a negative one. Mode 100 approximates the exact offset curve, and mode 1 fits
// through offset points. A distance of 0 is accepted here.
int DIE_ADD_offset_curve_2d(tag_t curve, double distance, const double normal[3], double distance_tolerance,
                            double angle_tolerance, int mode, tag_t* offset) {
    if (!offset || !normal) return ERROR_NULL_PTR;
    *offset = NULL_TAG;
    if ((mode != 100 && mode != 1) || !(distance_tolerance > 0) || !(angle_tolerance > 0))
        return ERROR_INVALID_ARGUMENT;
    Handle(Geom_Curve) c;
    double t0 = 0, t1 = 0;
    gp_Dir n;
    int code = 0;
    if (!OffsetInputs(curve, normal, &c, &t0, &t1, &n, &code)) return code;
    const double s = Modeling::WorkKernelScale();
    try {
        // Distance and tolerance arrive in part units and are scaled like the geometry: with a
        // scale of 0.001, a distance of 5 is worked as 0.005.
        Handle(Geom_Curve) result = mode == 100 ? OffsetByApproximation(c, t0, t1, distance * s, n, distance_tolerance * s)
                                                : OffsetThroughPoints(c, t0, t1, distance * s, n, distance_tolerance * s);
        if (result.IsNull()) return CRV_ERR_PLANAR_CURVE;
        *offset = Modeling::UnitCurveObject(result, result->FirstParameter(), result->LastParameter());
    } catch (const Standard_Failure&) {
        return CRV_ERR_PLANAR_CURVE;
    }
    return 0;
}

// Offsets through a wire offset, with arcs at the corners, and joins the resulting edges into one
// curve that runs the same way as the source. Straight curves take the exact offset curve instead.
// A result is accepted after its middle has been checked to lie on the side the sign of the
// distance asks for.
int ZAZUVO_UTILS_create_offset_curve(tag_t curve, double distance, const double normal[3], double distance_tolerance,
                                     double angle_tolerance, tag_t* offset) {
    if (!offset || !normal) return ERROR_NULL_PTR;
    *offset = NULL_TAG;
    // A zero distance is refused, since it has no side and the sign test further down could not
    // tell a right result from a wrong one.
    if (distance == 0 || !(distance_tolerance > 0) || !(angle_tolerance > 0)) return ERROR_INVALID_ARGUMENT;
    Handle(Geom_Curve) c;
    double t0 = 0, t1 = 0;
    gp_Dir n;
    int code = 0;
    if (!OffsetInputs(curve, normal, &c, &t0, &t1, &n, &code)) return code;
    const double s = Modeling::WorkKernelScale();
    const double d = distance * s, tolerance = distance_tolerance * s;
    try {
        Handle(Geom_BSplineCurve) base = Modeling::UnitBCurve(c, t0, t1);
        TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(base);
        TopoDS_Wire wire = BRepBuilderAPI_MakeWire(edge);
        const gp_Pnt mid = base->Value(0.5);
        gp_Vec tangent;
        gp_Pnt dummy;
        base->D1(0.5, dummy, tangent);
        // The direction a positive distance must move the middle of the curve; the accepted result
        // is judged against it.
        const gp_Vec side = gp_Vec(n).Crossed(tangent).Normalized();
        // A straight curve spans no plane of its own for the wire offset: its
        // offset along normal x tangent is exact as an offset curve.
        bool straight = false;
        // Passes the unscaled tolerance, because the straightness test works on evaluator points.
        // The scaled one belongs to the kernel geometry around it.
        if (CRV_is_entity_linear(curve, distance_tolerance, &straight) == 0 && straight) {
            Handle(Geom_Curve) result = OffsetByApproximation(c, t0, t1, d, n, tolerance);
            if (result.IsNull()) return CRV_ERR_PLANAR_CURVE;
            *offset = Modeling::UnitCurveObject(result, result->FirstParameter(), result->LastParameter());
            return 0;
        }
        // The wire offset of an open wire keeps no side by itself: try one
        // sign and take the other when the result lies on the wrong side.
        for (double sign : {1.0, -1.0}) {
            // A new maker for each sign, so nothing carries over from the first attempt.
            // Standard_True asks for an open result from the open wire.
            BRepOffsetAPI_MakeOffset maker(wire, GeomAbs_Arc, Standard_True);
            maker.Perform(sign * d);
            if (!maker.IsDone()) continue;
            GeomConvert_CompCurveToBSplineCurve join;
            bool joined = true;
            for (TopExp_Explorer x(maker.Shape(), TopAbs_EDGE); x.More() && joined; x.Next()) {
                double a = 0, b = 0;
                Handle(Geom_Curve) piece = BRep_Tool::Curve(TopoDS::Edge(x.Current()), a, b);
                // An edge without a 3D curve adds nothing to the join and is skipped.
                if (piece.IsNull()) continue;
                Handle(Geom_BSplineCurve) bs = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(piece, a, b));
                // The curve of a reversed edge runs against the wire, so it is turned before
                // joining.
                if (x.Current().Orientation() == TopAbs_REVERSED) bs->Reverse();
                // A piece that does not connect within the tolerance ends the loop, and this sign
                // is then given up.
                joined = join.Add(bs, tolerance, Standard_True);
            }
            Handle(Geom_BSplineCurve) result = join.BSplineCurve();
            if (!joined || result.IsNull()) continue;
            // Run as the curve runs.
            if (result->StartPoint().Distance(base->StartPoint()) > result->EndPoint().Distance(base->StartPoint()))
                result->Reverse();
            const gp_Pnt q = result->Value(0.5 * (result->FirstParameter() + result->LastParameter()));
            // The product is negative when the result went the wrong way. With side = +y and d =
            // -2, a middle at y = -2 gives 4 and is kept, while one at y = +2 gives -4 and sends
            // the loop to the other sign.
            if (gp_Vec(mid, q).Dot(side) * d < 0) continue;
            *offset = Modeling::UnitCurveObject(result, result->FirstParameter(), result->LastParameter());
            return 0;
        }
    } catch (const Standard_Failure&) {
    }
    // Reached when neither sign gave a usable curve or OCCT threw; the output is still NULL_TAG.
    return CRV_ERR_PLANAR_CURVE;
}

// Blends two B-splines pole by pole, with fraction 0 giving the first and 1 the second. Both are
// first brought to one degree and one knot vector without changing their shapes, because poles can
// be paired only then. The tags are kernel curves, and the result is a new kernel curve, not a
// curve object.
int SMD_qg_bcurve_convex_comb(tag_t bcurve1, tag_t bcurve2, double fraction, tag_t* blended) {
    static const char* fn = "SMD_qg_bcurve_convex_comb";
    if (!blended) return ERROR_NULL_PTR;
    *blended = NULL_TAG;
    // Written so that NaN fails as well as values outside 0 to 1.
    if (!(fraction >= 0 && fraction <= 1)) return ERROR_INVALID_ARGUMENT;
    Handle(Geom_BSplineCurve) a = Handle(Geom_BSplineCurve)::DownCast(Kernel::CurveOf(fn, bcurve1));
    Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(Kernel::CurveOf(fn, bcurve2));
    if (a.IsNull() || b.IsNull()) return QG_ERROR_wrong_class;
    try {
        // Both handles now point at new curves over [0, 1], so raising degrees and inserting knots
        // below leaves the kernel's originals unchanged.
        a = Modeling::UnitBCurve(a, a->FirstParameter(), a->LastParameter());
        b = Modeling::UnitBCurve(b, b->FirstParameter(), b->LastParameter());
        const int degree = std::max(a->Degree(), b->Degree());
        a->IncreaseDegree(degree);
        b->IncreaseDegree(degree);
        // Each takes the other's knots, so both end on one knot vector.
        auto take = [](Handle(Geom_BSplineCurve)& into, const Handle(Geom_BSplineCurve)& from) {
            TColStd_Array1OfReal k(1, from->NbKnots());
            TColStd_Array1OfInteger m(1, from->NbKnots());
            from->Knots(k);
            from->Multiplicities(m);
            // With the last argument false, a knot already present is raised to the given
            // multiplicity instead of having it added on top. Knots 0, 0.5, 1 and 0, 0.25, 1 both
            // end as 0, 0.25, 0.5, 1.
            into->InsertKnots(k, m, 1e-12, Standard_False);
        };
        take(a, b);
        // Runs second so that b receives the union that a already holds.
        take(b, a);
        // The pairing below indexes both curves with one counter, so unequal pole counts must stop
        // here.
        if (a->NbPoles() != b->NbPoles()) return CRV_ERR_PLANAR_CURVE;
        const int np = a->NbPoles();
        TColgp_Array1OfPnt poles(1, np);
        TColStd_Array1OfReal weights(1, np);
        for (int i = 1; i <= np; ++i) {
            const double wa = a->Weight(i), wb = b->Weight(i);
            // The blended weight, which also divides the blended pole. With weights 1 and 3, poles
            // at 0 and 4 and fraction 0.5, the weight is 2 and the pole lies at (0 + 6) / 2 = 3,
            // drawn towards the heavier one. Curves that are not rational have weights of 1, which
            // makes this a plain average.
            const double w = (1 - fraction) * wa + fraction * wb;
            // Blend in homogeneous form so that rational curves blend too.
            gp_XYZ p = (a->Pole(i).XYZ() * wa * (1 - fraction) + b->Pole(i).XYZ() * wb * fraction) / w;
            poles.SetValue(i, gp_Pnt(p));
            weights.SetValue(i, w);
        }
        TColStd_Array1OfReal knots(1, a->NbKnots());
        TColStd_Array1OfInteger mults(1, a->NbKnots());
        a->Knots(knots);
        a->Multiplicities(mults);
        // Weights are passed on if either input is rational; otherwise the result stays a plain
        // polynomial B-spline.
        Handle(Geom_BSplineCurve) result =
            (a->IsRational() || b->IsRational()) ? new Geom_BSplineCurve(poles, weights, knots, mults, degree)
                                                 : new Geom_BSplineCurve(poles, knots, mults, degree);
        *blended = Kernel::CreateCurve(result);
    } catch (const Standard_Failure&) {
        return CRV_ERR_PLANAR_CURVE;
    }
    return 0;
}

// Sorts the curves into connected chains and makes one new curve for each, over [0, 1]. Mode 1
// asks for a smooth join and mode 2 for a general one. It gives all the chains or none: an error
// code on any chain deletes the curves made so far, and the outputs stay 0 and null.
int CRV_JOIN_auto_join_curves(int n, const tag_t* curves, double distance_tolerance, double angle_tolerance, int mode,
                              int* n_joined, tag_t** joined) {
    if (!n_joined || !joined) return ERROR_NULL_PTR;
    *n_joined = 0;
    *joined = nullptr;
    if (n <= 0 || !curves || (mode != 1 && mode != 2) || !(distance_tolerance > 0) || !(angle_tolerance > 0))
        return ERROR_INVALID_ARGUMENT;
    std::vector<std::vector<tag_t>> chains;
    if (int code = CURVE_sort_into_chains(n, curves, distance_tolerance, &chains)) return code;
    std::vector<tag_t> made;
    auto undo = [&made]() {
        for (tag_t t : made) Modeling::DeleteCurveObject(t);
    };
    const double tolerances[2] = {distance_tolerance, angle_tolerance};
    for (const auto& chain : chains) {
        tag_t one = NULL_TAG;
        // The joined curve is an intermediate object, remade below as a unit curve.
        if (int code = CRV_JOIN_create_joined_curve(static_cast<int>(chain.size()), chain.data(),
                                                    mode == 1 ? CRV_JOIN_TYPE_SMOOTH : CRV_JOIN_TYPE_GENERAL,
                                                    tolerances, &one)) {
            undo();
            return code;
        }
        Handle(Geom_Curve) c;
        double t0 = 0, t1 = 0;
        int code = Modeling::PlanarCurveGeometry(one, &c, &t0, &t1);
        if (code == 0) made.push_back(Modeling::UnitCurveObject(c, t0, t1));
        // Deleted before the error check, so the intermediate object goes away whether or not its
        // geometry could be read.
        Modeling::DeleteCurveObject(one);
        if (code) {
            undo();
            return code;
        }
    }
    *n_joined = static_cast<int>(made.size());
    *joined = Kernel::HostArray(made);
    return 0;
}

// Copies a curve with its own parameter range, unlike the functions above that hand out [0, 1].
int GEN_QGTPAD_curve_copy(tag_t curve, tag_t* copy) {
    if (!copy) return ERROR_NULL_PTR;
    *copy = NULL_TAG;
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(curve, &evaluator) || !evaluator) return MODL_ERR_NO_EVALUATOR;
    double limits[2] = {0, 0};
    EVC_ask_curve_limits(evaluator, limits);
    EVC_free(evaluator);
    tag_t k = NULL_TAG;
    // This kernel copy becomes the geometry behind the new object, so it is not deleted here as it
    // is in PlanarCurveGeometry.
    if (int code = pxcvpr1(curve, &k)) return code;
    *copy = CURVE_create_from_kernel(k, limits);
    return 0;
}

// The tolerance applies to the cosine of the angle, so the lengths do not matter. (1,0,0) and
// (0.01,1,0) have a cosine of about 0.01, which passes at 0.02 and fails at 0.001.
int VEC3_is_perpendicular(const double a[3], const double b[3], double tolerance, int* result) {
    if (!a || !b || !result) return ERROR_NULL_PTR;
    const double la = std::sqrt(Modeling::Dot(a, a));
    const double lb = std::sqrt(Modeling::Dot(b, b));
    *result = 0;
    // A vector of no length is perpendicular to nothing: the answer is 0, and the call still
    // succeeds.
    if (!(la > 0) || !(lb > 0)) return 0;
    const double cosine = Modeling::Dot(a, b) / (la * lb);
    *result = std::fabs(cosine) <= tolerance ? 1 : 0;
    return 0;
}

// Compares the distance from the plane, on either side, with the tolerance. Because the normal is
// normalized first, its length has no effect: normal (0,0,2) and a point 0.1 above the plane give
// 0.1, not 0.2.
int PLN3_is_point_on_plane(const double origin[3], const double normal[3], const double point[3], double tolerance,
                           int* result) {
    if (!origin || !normal || !point || !result) return ERROR_NULL_PTR;
    *result = 0;
    gp_Dir n;
    if (!PlanarUnitVector(normal, &n)) return MODL_ERR_BAD_VECTOR;
    const double d = (point[0] - origin[0]) * n.X() + (point[1] - origin[1]) * n.Y() + (point[2] - origin[2]) * n.Z();
    *result = std::fabs(d) <= tolerance ? 1 : 0;
    return 0;
}

// Builds a rotation with its axes as rows x, y, z. z keeps its direction exactly, y is
// straightened against it, and x = y x z makes the set right-handed. y = (0,1,1) with z = (0,0,1)
// gives y = (0,1,0) and x = (1,0,0). On false the matrix is not written.
bool MTX3_init_y_z(const double y[3], const double z[3], double matrix[9]) {
    gp_Dir dz, dy;
    if (!PlanarUnitVector(z, &dz) || !PlanarUnitVector(y, &dy)) return false;
    gp_Vec yp = gp_Vec(dy) - gp_Vec(dz) * gp_Vec(dy).Dot(gp_Vec(dz));
    // Parallel y and z leave no remainder to take a direction from.
    if (yp.Magnitude() < 1e-12) return false;
    const gp_Dir uy(yp);
    const gp_Dir ux = uy.Crossed(dz);
    const gp_Dir rows[3] = {ux, uy, dz};
    for (int r = 0; r < 3; ++r) {
        matrix[3 * r] = rows[r].X();
        matrix[3 * r + 1] = rows[r].Y();
        matrix[3 * r + 2] = rows[r].Z();
    }
    return true;
}

double srfc1() { return 1.0e-5; }

namespace {

// Message texts for the codes registered below. The row with a null text closes the table and has
// to stay last.
const ERROR_table_entry_s kCurveServiceCodes[] = {
    {MODL_ERR_NO_COMMON_EDGES, "The faces share no edge."},
    {MODL_ERR_NO_CURVE_EVALUATOR, "The curve evaluator could not be initialized."},
    {MODL_ERR_JOIN_SEVERAL, "The curves join into more than one curve."},
    {MODL_ERR_NO_HOST_CURVES, "The edges could not be turned into curves."},
    {MODL_ERR_SECTION_PIECES, "The cut produced more than one piece."},
    {0, nullptr}};

// Registers the decoder during static initialization through the one object below. A new code
// needs a row in the table and a place in this list, since the codes are registered one by one.
struct CurveServiceCodesRegistrar {
    CurveServiceCodesRegistrar() {
        for (int code : {MODL_ERR_NO_COMMON_EDGES, MODL_ERR_NO_CURVE_EVALUATOR, MODL_ERR_JOIN_SEVERAL,
                         MODL_ERR_NO_HOST_CURVES, MODL_ERR_SECTION_PIECES})
            ERROR_register_decoder_fn(code, 1, ERROR_decode_in_table, kCurveServiceCodes);
    }
} g_curveServiceCodesRegistrar;

}  // namespace
