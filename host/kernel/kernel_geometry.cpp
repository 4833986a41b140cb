// Geometry: points, curves, surfaces, vectors and transforms.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <ElCLib.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <GeomConvert_BSplineCurveToBezierCurve.hxx>
#include <GeomLProp_CLProps.hxx>
#include <GeomLProp_SLProps.hxx>
#include <GeomLib_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_ConstructionError.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>

#include "kernel_internal.h"
#include "vemo/cformat.h"
#include "vemo/kernel.h"
#include "vemo/kernel_develop.h"

using namespace Vemo::Kernel;

namespace {

// Replaces OCCT's infinite parameter ends, whose huge values would swamp sums such as u1 - u0.
// Results given to callers show ±1e8 for such an end.
const double kInfinite = 1e8;
// Positions handed to the parameterisation queries must lie this close to
// the geometry (metres): ten times the session precision, enough for points
// that went through part-unit conversions.
const double kOnGeometry = 1e-6;

// Each end is cut on its own, so a half-infinite range keeps its finite end. An unbounded cylinder
// gives u in [0, 2π] and v in [-1e8, 1e8].
void Limits(const Handle(Geom_Surface)& s, double& u0, double& u1, double& v0, double& v1) {
    s->Bounds(u0, u1, v0, v1);
    if (Precision::IsInfinite(u0)) u0 = -kInfinite;
    if (Precision::IsInfinite(u1)) u1 = kInfinite;
    if (Precision::IsInfinite(v0)) v0 = -kInfinite;
    if (Precision::IsInfinite(v1)) v1 = kInfinite;
}

// The slack grows with the width of the range, because rounding in a parameter does too: a range
// [0, 1] allows 1e-9 beyond its ends, the cut range [-1e8, 1e8] allows 0.2. A periodic direction
// takes any finite value, as the surface repeats there.
void ExpectUV(const char* fn, const Handle(Geom_Surface)& s, double u, double v) {
    ExpectFinite(fn, u, "the u parameter");
    ExpectFinite(fn, v, "the v parameter");
    double u0, u1, v0, v1;
    Limits(s, u0, u1, v0, v1);
    double su = Precision::PConfusion() * std::max(1.0, u1 - u0), sv = Precision::PConfusion() * std::max(1.0, v1 - v0);
    if (!s->IsUPeriodic() && (u < u0 - su || u > u1 + su))
        QG_RAISE(QG_ERROR_bad_parameter, "%s: u = %.17g lies outside the surface's range [%.17g, %.17g].", fn, u, u0, u1);
    if (!s->IsVPeriodic() && (v < v0 - sv || v > v1 + sv))
        QG_RAISE(QG_ERROR_bad_parameter, "%s: v = %.17g lies outside the surface's range [%.17g, %.17g].", fn, v, v0, v1);
}

// The ends must be passed as OCCT gives them. Values already cut by Limits would no longer test as
// infinite, and the bound would be reported as open. boundedEnds marks a finite range that cannot
// be extended although it is not periodic.
QG_PARAM_sf_t ParamOf(double t0, double t1, bool periodic, bool closed, bool boundedEnds) {
    QG_PARAM_sf_t p;
    p.range.value[0] = Precision::IsInfinite(t0) ? -kInfinite : t0;
    p.range.value[1] = Precision::IsInfinite(t1) ? kInfinite : t1;
    auto bound = [&](double t) {
        if (Precision::IsInfinite(t)) return int(QG_PARAM_bound_infinite);
        if (periodic || boundedEnds) return int(QG_PARAM_bound_closed);
        return int(QG_PARAM_bound_open);
    };
    p.s_bound = bound(t0);
    p.e_bound = bound(t1);
    // Periodic is tested first because a periodic curve or surface direction is also closed; the
    // closed form is left for those that meet at the ends without repeating.
    p.form = periodic ? QG_PARAM_form_periodic : closed ? QG_PARAM_form_closed : QG_PARAM_form_open;
    p.periodic = periodic ? QG_PARAM_periodic_yes : QG_PARAM_periodic_no;
    return p;
}

// A curve that already is a B-spline is returned as it is, not copied, so the result may be the
// entity's own geometry. Callers should read it and not alter it.
Handle(Geom_BSplineCurve) AsBSpline(const Handle(Geom_Curve)& c) {
    Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(c);
    if (!b.IsNull()) return b;
    return GeomConvert::CurveToBSplineCurve(c);
}

Handle(Geom_BSplineCurve) ExpectBCurve(const char* fn, tag_t bcurve) {
    Entity& e = Expect(fn, bcurve, QG_CLASS_bcurve, "B-curve");
    return AsBSpline(e.curve);
}

// Writes 3 * (n + 1) numbers: the point at p and the k-th derivative at p + 3k, so n = 2 fills
// nine. The array must be that large, and n must have passed ExpectDerivs, as nothing is checked
// here.
void Eval(const Handle(Geom_Curve)& c, double t, int n, double* p) {
    gp_Pnt pt;
    gp_Vec d1, d2, d3;
    switch (n) {
        case 0: pt = c->Value(t); break;
        case 1: c->D1(t, pt, d1); break;
        case 2: c->D2(t, pt, d1, d2); break;
        default: c->D3(t, pt, d1, d2, d3); break;
    }
    FromPnt(pt, p);
    if (n >= 1) FromVec(d1.XYZ(), p + 3);
    if (n >= 2) FromVec(d2.XYZ(), p + 6);
    if (n >= 3) FromVec(d3.XYZ(), p + 9);
    // Up to the third derivative one call gives all values together; higher ones have to be asked
    // for order by order.
    for (int k = 4; k <= n; ++k) FromVec(c->DN(t, k).XYZ(), p + 3 * k);
}

[[noreturn]] void RaiseDerivs(const char* fn, int n, const char* what) {
    QG_RAISE(QG_ERROR_bad_count, "%s: %s is %d; it must lie in [0, 10].", fn, what, n);
}

// The limit of 10 bounds what a caller's array must hold: at most 33 numbers for a curve. The
// raise sits in a separate function, so the inlined part is just the range test.
inline void ExpectDerivs(const char* fn, int n, const char* what) {
    if (__builtin_expect(n < 0 || n > 10, 0)) RaiseDerivs(fn, n, what);
}

// Curvature needs the second derivative, hence order 2. A point without a tangent counts as
// curvature 0, so QG_CURVE_find_min_radius does not take it for a peak.
double Curvature(const Handle(Geom_Curve)& c, double t) {
    GeomLProp_CLProps props(c, t, 2, Precision::Confusion());
    return props.IsTangentDefined() ? props.Curvature() : 0.0;
}

// A curve's interval as its users see it: an edge's curve covers the edge.
void UsedInterval(const Entity& e, double& t0, double& t1) {
    // An edge's curve often runs beyond the edge, so a live owner of class edge decides the
    // interval; EdgeCurve is called here for the two parameters it sets. A curve with no live
    // owner, or with one of another class, falls through to its own limits.
    if (const Entity* owner = Find(e.owner)) {
        if (owner->cls == QG_CLASS_edge) {
            EdgeCurve(owner->shape, t0, t1);
            return;
        }
    }
    CurveLimits(e.curve, t0, t1);
}

}  // namespace

// --- Points -------------------------------------------------------------------------------

int QG_POINT_create(const double position[3], tag_t* point) try {
    gp_Pnt p = ToPnt(__func__, position, "the position");
    ExpectPtr(__func__, point, "the point output");
    *point = CreatePoint(p);
    return 0;
} catch (...) {
    // RaiseForeign must not return: running off the end of this handler, in a function with a
    // result, would be undefined behaviour. The same holds for the other entry points that are
    // written as function try blocks.
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_POINT_ask(tag_t point, double position[3]) try {
    Entity& e = Expect(__func__, point, QG_CLASS_point, "point");
    ExpectPtr(__func__, position, "the position output");
    FromPnt(e.point, position);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// --- Curve creation ------------------------------------------------------------------------

int QG_LINE_create(const double location[3], const double direction[3], tag_t* line) try {
    const char* fn = __func__;
    gp_Pnt p = ToPnt(fn, location, "the location");
    // gp_Dir holds a unit vector, so the line's parameter is a length from the location: with
    // direction (0, 0, 2), t = 1 lies one unit away, not two.
    gp_Dir d = ToDir(fn, direction, "the direction");
    ExpectPtr(fn, line, "the line output");
    *line = CreateCurve(new Geom_Line(p, d));
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_PLANE_create(const QG_AXIS2_sf_t* basis_set, tag_t* plane) try {
    // The axis set also fixes the parameters of the plane: its location is u = v = 0, and its x
    // and y axes are the u and v directions.
    gp_Ax2 ax = ToAx2(__func__, basis_set);
    ExpectPtr(__func__, plane, "the plane output");
    *plane = CreateSurface(new Geom_Plane(gp_Ax3(ax)));
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_CIRCLE_create(const QG_AXIS2_sf_t* basis_set, double radius, tag_t* circle) try {
    const char* fn = __func__;
    gp_Ax2 ax = ToAx2(fn, basis_set);
    ExpectFinite(fn, radius, "the radius");
    // The limit is the linear precision and not zero, so a tiny positive radius is refused too:
    // such a circle could not be told from a point.
    if (radius <= LinearPrecision()) QG_RAISE(QG_ERROR_bad_value, "%s: the radius %g is not positive.", fn, radius);
    ExpectPtr(fn, circle, "the circle output");
    *circle = CreateCurve(new Geom_Circle(ax, radius));
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Reports the curve in the form that QG_BCURVE_create takes: distinct knots with multiplicities,
// and three or four numbers per vertex. The arrays are allocated for the caller.
int QG_BCURVE_ask(tag_t bcurve, QG_BCURVE_sf_t* sf) try {
    const char* fn = __func__;
    ExpectPtr(fn, sf, "the standard form output");
    QG_TRY
    Handle(Geom_BSplineCurve) b = ExpectBCurve(fn, bcurve);
    bool rational = b->IsRational();
    int dim = rational ? 4 : 3;
    std::vector<double> vertex;
    vertex.reserve(b->NbPoles() * dim);
    // Pole() gives plain coordinates, so a rational vertex is x, y, z, w with x, y, z not
    // multiplied by the weight. QG_BCURVE_create reads them the same way.
    for (int i = 1; i <= b->NbPoles(); ++i) {
        gp_Pnt p = b->Pole(i);
        vertex.insert(vertex.end(), {p.X(), p.Y(), p.Z()});
        if (rational) vertex.push_back(b->Weight(i));
    }
    std::vector<double> knots;
    std::vector<int> mults;
    for (int i = 1; i <= b->NbKnots(); ++i) {
        knots.push_back(b->Knot(i));
        mults.push_back(b->Multiplicity(i));
    }
    // Each span is compared with the first one: 0, 1, 2, 4 is non-uniform because its last span is
    // 2 and not 1. Multiplicities play no part, and a curve with just two knots counts as uniform.
    bool uniform = true;
    for (size_t i = 2; i < knots.size(); ++i)
        if (std::fabs((knots[i] - knots[i - 1]) - (knots[1] - knots[0])) > Precision::PConfusion()) uniform = false;
    sf->degree = b->Degree();
    sf->n_vertices = b->NbPoles();
    sf->vertex_dim = dim;
    sf->is_rational = rational;
    sf->vertex = HostArray(vertex);
    sf->form = QG_BCURVE_form_arbitrary;
    sf->n_knots = static_cast<int>(knots.size());
    sf->knot_mult = HostArray(mults);
    sf->knots = HostArray(knots);
    sf->knot_type = uniform ? QG_knot_uniform : QG_knot_non_uniform;
    sf->is_periodic = b->IsPeriodic();
    sf->is_closed = b->IsClosed();
    sf->self_intersecting = false;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

namespace {

// B-curve forms handed in: a degree the kernel supports, and 3 (x, y, z) or
// 4 (with the weight) numbers per vertex.
void ExpectDegreeAndDim(const char* fn, int degree, int dim) {
    if (degree < 1 || degree > Geom_BSplineCurve::MaxDegree())
        QG_RAISE(QG_ERROR_bad_value, "%s: degree %d is out of range.", fn, degree);
    if (dim != 3 && dim != 4) QG_RAISE(QG_ERROR_bad_value, "%s: vertex dimension %d is not 3 or 4.", fn, dim);
}

// Piecewise forms are given and asked in Bezier segments only.
void ExpectBezierPieces(const char* fn, int representation) {
    // A representation that is known but not supported and a value that is not known at all get
    // different error codes, so a caller can tell a missing capability from a mistake.
    if (representation == QG_BCURVE_piecewise_polynomial)
        QG_RAISE(QG_ERROR_unsupported, "%s: the polynomial representation is not supported; use the Bezier one.", fn);
    if (representation != QG_BCURVE_piecewise_bezier)
        QG_RAISE(QG_ERROR_bad_option, "%s: unknown piecewise representation %d.", fn, representation);
}

}  // namespace

// The checks here give precise messages for the usual mistakes; whatever else OCCT rejects is
// caught around the constructor. The output is written once the curve exists, so a refused form
// leaves it untouched.
int QG_BCURVE_create(const QG_BCURVE_sf_t* sf, tag_t* bcurve) try {
    const char* fn = __func__;
    ExpectPtr(fn, sf, "the standard form");
    ExpectPtr(fn, bcurve, "the B-curve output");
    int dim = sf->vertex_dim;
    ExpectDegreeAndDim(fn, sf->degree, dim);
    if ((dim == 4) != bool(sf->is_rational))
        QG_RAISE(QG_ERROR_bad_value, "%s: vertex dimension %d does not match the rational flag.", fn, dim);
    ExpectCount(fn, sf->n_vertices, "the number of vertices", false);
    ExpectCount(fn, sf->n_knots, "the number of knots", false);
    ExpectPtr(fn, sf->vertex, "the vertex array");
    ExpectPtr(fn, sf->knots, "the knot array");
    ExpectPtr(fn, sf->knot_mult, "the knot multiplicity array");
    if (sf->n_knots < 2) QG_RAISE(QG_ERROR_bad_count, "%s: a B-curve needs at least two distinct knots.", fn);
    int n = sf->n_vertices;
    // OCCT's arrays start at 1 while the form's start at 0, hence i + 1 on the left throughout.
    // The indices in the error messages are those of the caller's arrays.
    TColgp_Array1OfPnt poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    for (int i = 0; i < n; ++i) {
        const double* v = sf->vertex + i * dim;
        for (int k = 0; k < dim; ++k) ExpectFinite(fn, v[k], "a vertex coordinate");
        poles(i + 1) = gp_Pnt(v[0], v[1], v[2]);
        // Without weights the array is filled with 1.0, which passes the test below; the
        // constructor without weights is then used.
        weights(i + 1) = dim == 4 ? v[3] : 1.0;
        if (weights(i + 1) <= 0) QG_RAISE(QG_ERROR_bad_value, "%s: weight %d is not positive.", fn, i);
    }
    TColStd_Array1OfReal knots(1, sf->n_knots);
    TColStd_Array1OfInteger mults(1, sf->n_knots);
    int sum = 0;
    for (int i = 0; i < sf->n_knots; ++i) {
        ExpectFinite(fn, sf->knots[i], "a knot");
        // Knots must be distinct here; repeats belong in the multiplicities. The flat sequence 0,
        // 0, 0, 1, 1, 1 is given as knots 0, 1 with multiplicities 3, 3.
        if (i > 0 && sf->knots[i] <= sf->knots[i - 1])
            QG_RAISE(QG_ERROR_bad_value, "%s: knots must increase (knot %d is %.17g after %.17g).", fn, i, sf->knots[i],
                     sf->knots[i - 1]);
        if (sf->knot_mult[i] < 1 || sf->knot_mult[i] > sf->degree + 1)
            QG_RAISE(QG_ERROR_bad_value, "%s: multiplicity %d of knot %d is out of range.", fn, sf->knot_mult[i], i);
        knots(i + 1) = sf->knots[i];
        mults(i + 1) = sf->knot_mult[i];
        sum += sf->knot_mult[i];
    }
    // An open B-spline has as many flat knots as vertices plus degree plus one: four vertices of
    // degree 3 need 8, for example two knots of multiplicity 4. A periodic curve follows another
    // rule, and checking it is left to the constructor.
    if (!sf->is_periodic && sum != n + sf->degree + 1)
        QG_RAISE(QG_ERROR_bad_value, "%s: the multiplicities add up to %d; %d vertices of degree %d need %d.", fn, sum, n,
                 sf->degree, n + sf->degree + 1);
    // An inner try turns OCCT's own objection into a bad-value error that carries its message;
    // without it the exception would reach the outer handler as a foreign one.
    try {
        Handle(Geom_BSplineCurve) b =
            dim == 4 ? new Geom_BSplineCurve(poles, weights, knots, mults, sf->degree, bool(sf->is_periodic))
                     : new Geom_BSplineCurve(poles, knots, mults, sf->degree, bool(sf->is_periodic));
        *bcurve = CreateCurve(b);
    } catch (const Standard_Failure& e) {
        QG_RAISE(QG_ERROR_bad_value, "%s: the standard form does not make a B-curve (%s).", fn, e.GetMessageString());
    }
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BCURVE_ask_piecewise(tag_t bcurve, int representation, QG_BCURVE_piecewise_sf_t* sf) try {
    const char* fn = __func__;
    ExpectPtr(fn, sf, "the piecewise form output");
    ExpectBezierPieces(fn, representation);
    QG_TRY
    Handle(Geom_BSplineCurve) b = ExpectBCurve(fn, bcurve);
    // The curve is cut at its inner knots into Bezier arcs. The joint of two arcs is written
    // twice, as the last vertex of one and the first of the next, so two cubic arcs give 8
    // vertices.
    GeomConvert_BSplineCurveToBezierCurve conv(b);
    bool rational = b->IsRational();
    int dim = rational ? 4 : 3;
    std::vector<double> coeffs;
    for (int a = 1; a <= conv.NbArcs(); ++a) {
        Handle(Geom_BezierCurve) arc = conv.Arc(a);
        // Readers find a segment by stepping degree + 1 vertices, so an arc of lower degree is
        // raised to the common one. Raising the degree does not change the arc's shape.
        if (arc->Degree() < b->Degree()) arc->Increase(b->Degree());
        for (int i = 1; i <= arc->NbPoles(); ++i) {
            gp_Pnt p = arc->Pole(i);
            coeffs.insert(coeffs.end(), {p.X(), p.Y(), p.Z()});
            if (rational) coeffs.push_back(arc->Weight(i));
        }
    }
    sf->degree = b->Degree();
    sf->vertex_dim = dim;
    // The count is of vertices, not of numbers: 24 coefficients in three dimensions are 8
    // vertices.
    sf->n_vertices = static_cast<int>(coeffs.size()) / dim;
    sf->coeffs = HostArray(coeffs);
    sf->representation = representation;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Takes the layout that QG_BCURVE_ask_piecewise gives and joins the Bezier segments into one
// B-spline. The segments must follow each other without gaps, in position and in weight.
int QG_BCURVE_create_piecewise(const QG_BCURVE_piecewise_sf_t* sf, tag_t* bcurve) try {
    const char* fn = __func__;
    ExpectPtr(fn, sf, "the piecewise form");
    ExpectPtr(fn, bcurve, "the B-curve output");
    ExpectBezierPieces(fn, sf->representation);
    int deg = sf->degree, dim = sf->vertex_dim;
    ExpectDegreeAndDim(fn, deg, dim);
    ExpectCount(fn, sf->n_vertices, "the number of vertices", false);
    ExpectPtr(fn, sf->coeffs, "the vertex array");
    if (sf->n_vertices % (deg + 1) != 0)
        QG_RAISE(QG_ERROR_bad_count, "%s: %d vertices do not make whole segments of degree %d.", fn, sf->n_vertices, deg);
    // Neighbouring segments share a pole, so the joined curve has fewer poles than the form has
    // vertices: 8 vertices of degree 3 are 2 segments and 2 * 3 + 1 = 7 poles.
    int nseg = sf->n_vertices / (deg + 1);
    int n = nseg * deg + 1;
    TColgp_Array1OfPnt poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    TColStd_Array1OfReal knots(1, nseg + 1);
    TColStd_Array1OfInteger mults(1, nseg + 1);
    for (int s = 0; s < nseg; ++s) {
        for (int i = 0; i <= deg; ++i) {
            const double* v = sf->coeffs + (s * (deg + 1) + i) * dim;
            for (int k = 0; k < dim; ++k) ExpectFinite(fn, v[k], "a vertex coordinate");
            gp_Pnt p(v[0], v[1], v[2]);
            double w = dim == 4 ? v[3] : 1.0;
            if (w <= 0) QG_RAISE(QG_ERROR_bad_value, "%s: a weight is not positive.", fn);
            // The last pole of a segment and the first of the next get the same index: with degree
            // 3, segment 0 at i = 3 and segment 1 at i = 0 both give 4.
            int idx = s * deg + i + 1;
            // The shared pole was stored by the segment before, so it is compared here and not
            // written again. The weights must agree as well, since a single pole can carry just
            // one.
            if (i == 0 && s > 0) {
                if (p.Distance(poles(idx)) > LinearPrecision() || std::fabs(w - weights(idx)) > Precision::PConfusion())
                    QG_RAISE(QG_ERROR_bad_value, "%s: segment %d does not start where segment %d ends.", fn, s, s - 1);
                continue;
            }
            poles(idx) = p;
            weights(idx) = w;
        }
    }
    // Each segment covers one unit of the parameter, whatever its length. Inner knots of
    // multiplicity deg allow a corner at the joint; for two cubics the multiplicities 4, 3, 4 add
    // up to 11, which is 7 poles + 3 + 1.
    for (int k = 0; k <= nseg; ++k) {
        knots(k + 1) = k;
        mults(k + 1) = (k == 0 || k == nseg) ? deg + 1 : deg;
    }
    QG_TRY
    Handle(Geom_BSplineCurve) b = dim == 4 ? new Geom_BSplineCurve(poles, weights, knots, mults, deg)
                                           : new Geom_BSplineCurve(poles, knots, mults, deg);
    // Joints where the segments meet smoothly lose the knots they do not need.
    for (int k = b->NbKnots() - 1; k >= 2; --k) b->RemoveKnot(k, 0, LinearPrecision());
    for (int k = b->NbKnots() - 1; k >= 2; --k)
        for (int m = b->Multiplicity(k) - 1; m >= 1; --m)
            if (b->RemoveKnot(k, m, LinearPrecision())) break;
    *bcurve = CreateCurve(b);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_TRCURVE_ask(tag_t trcurve, tag_t* basis_curve, QG_INTERVAL_t* interval) try {
    const char* fn = __func__;
    Entity& e = Expect(fn, trcurve, QG_CLASS_trcurve, "trimmed curve");
    ExpectPtr(fn, basis_curve, "the basis curve output");
    ExpectPtr(fn, interval, "the interval output");
    // The new entity gets a copy of the basis curve, so it shares no geometry with the trimmed
    // curve. The interval below is in the parameters of that basis curve.
    Handle(Geom_TrimmedCurve) t = Handle(Geom_TrimmedCurve)::DownCast(e.curve);
    *basis_curve = CreateCurve(Handle(Geom_Curve)::DownCast(t->BasisCurve()->Copy()));
    interval->value[0] = t->FirstParameter();
    interval->value[1] = t->LastParameter();
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// --- Curve queries --------------------------------------------------------------------

int QG_CURVE_ask_interval(tag_t curve, QG_INTERVAL_t* interval) try {
    Entity& e = Expect(__func__, curve, QG_CLASS_curve, "curve");
    ExpectPtr(__func__, interval, "the interval output");
    // For the curve of an edge this is the edge's stretch, which may be a small part of the
    // underlying curve.
    UsedInterval(e, interval->value[0], interval->value[1]);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_CURVE_ask_param(tag_t curve, QG_PARAM_sf_t* param) try {
    Entity& e = Expect(__func__, curve, QG_CLASS_curve, "curve");
    ExpectPtr(__func__, param, "the parameter output");
    const Handle(Geom_Curve)& c = e.curve;
    double t0, t1;
    UsedInterval(e, t0, t1);
    // With no live owner the curve's raw ends are taken, so that ParamOf can recognise an infinite
    // one and report its bound as infinite.
    if (!Find(e.owner)) {
        t0 = c->FirstParameter();
        t1 = c->LastParameter();
    }
    *param = ParamOf(t0, t1, c->IsPeriodic(), c->IsClosed(), false);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_CURVE_eval(tag_t curve, double t, int n_derivs, double* p) try {
    const char* fn = __func__;
    Entity& e = Expect(fn, curve, QG_CLASS_curve, "curve");
    ExpectDerivs(fn, n_derivs, "the number of derivatives");
    // The caller's array must hold 3 * (n_derivs + 1) numbers, in the order that Eval writes them.
    ExpectPtr(fn, p, "the result array");
    ExpectCurveParam(fn, e, t);
    QG_TRY
    Eval(e.curve, t, n_derivs, p);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_CURVE_eval_with_tangent(tag_t curve, double t, int n_derivs, double* p, double tangent[3]) try {
    const char* fn = __func__;
    Entity& e = Expect(fn, curve, QG_CLASS_curve, "curve");
    ExpectDerivs(fn, n_derivs, "the number of derivatives");
    ExpectPtr(fn, p, "the result array");
    ExpectPtr(fn, tangent, "the tangent output");
    ExpectCurveParam(fn, e, t);
    QG_TRY
    Eval(e.curve, t, n_derivs, p);
    // The tangent has unit length, unlike the first derivative in p. It can exist where that
    // derivative is zero, because CLProps goes on to the next derivative that is not. If there is
    // none, the call raises although p has already been filled.
    GeomLProp_CLProps props(e.curve, t, 2, Precision::Confusion());
    if (!props.IsTangentDefined()) QG_RAISE(QG_ERROR_degenerate, "%s: the curve has no tangent at %.17g.", fn, t);
    gp_Dir d;
    props.Tangent(d);
    FromVec(d.XYZ(), tangent);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_CURVE_find_length(tag_t curve, QG_INTERVAL_t interval, double* length) try {
    const char* fn = __func__;
    const Handle(Geom_Curve)& c = CurveOf(fn, curve);
    ExpectPtr(fn, length, "the length output");
    // Checked before the integration, which would otherwise run outside the curve's range.
    ExpectInterval(fn, c, interval);
    QG_TRY
    GeomAdaptor_Curve a(c);
    *length = GCPnts_AbscissaPoint::Length(a, interval.value[0], interval.value[1], LinearPrecision());
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Samples the curvature at 65 evenly spaced parameters, narrows in on every local maximum among
// them, and reports the inverse of the largest value found. A peak that lies entirely between two
// samples can be passed over.
int QG_CURVE_find_min_radius(tag_t curve, QG_INTERVAL_t interval, double* radius, int* n_radii, double* t) try {
    const char* fn = __func__;
    const Handle(Geom_Curve)& c = CurveOf(fn, curve);
    ExpectPtr(fn, radius, "the radius output");
    ExpectPtr(fn, n_radii, "the count output");
    ExpectInterval(fn, c, interval);
    QG_TRY
    double a = interval.value[0], b = interval.value[1];
    const int samples = 64;
    std::vector<double> k(samples + 1);
    for (int i = 0; i <= samples; ++i) k[i] = Curvature(c, a + (b - a) * i / samples);
    // A straight stretch has no least radius. That is reported as radius 0 with count 0 and the
    // start of the interval as the parameter, so callers should look at the count before they use
    // the radius.
    double kmax = *std::max_element(k.begin(), k.end());
    if (kmax <= 1e-12) {
        *radius = 0;
        *n_radii = 0;
        if (t) *t = a;
        return 0;
    }
    // Refine every sampled local maximum; the places that reach the least
    // radius are counted once each.
    std::vector<std::pair<double, double>> peaks;  // curvature, parameter
    for (int i = 0; i <= samples; ++i) {
        // Greater-or-equal on the left and strictly greater on the right make a flat top count
        // once, at its last sample: in 1, 3, 3, 2 just the second 3 passes. The end samples are
        // compared with their one neighbour. The largest sample passes at its last occurrence, so
        // peaks is not empty.
        bool left = i == 0 || k[i] >= k[i - 1], right = i == samples || k[i] > k[i + 1];
        if (!(left && right)) continue;
        // The true peak lies within one sample step on either side, so the search starts with two
        // steps, or one at an end of the interval.
        double lo = a + (b - a) * std::max(0, i - 1) / samples, hi = a + (b - a) * std::min(samples, i + 1) / samples;
        // This is a ternary search: it drops the third next to the lower of two inner values,
        // which is sound while the bracket holds a single peak. Sixty rounds shrink the bracket by
        // (2/3)^60, to about 3e-11 of its width.
        for (int it = 0; it < 60; ++it) {
            double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            if (Curvature(c, m1) < Curvature(c, m2))
                lo = m1;
            else
                hi = m2;
        }
        double tm = 0.5 * (lo + hi);
        peaks.push_back({Curvature(c, tm), tm});
    }
    double best = 0;
    for (auto& pk : peaks) best = std::max(best, pk.first);
    int count = 0;
    double first = a;
    bool constant = true;
    // On a circular arc rounding makes small false peaks, and counting them would be meaningless.
    // If all samples agree with the best value to 1e-9 of it, the answer is one place, the start:
    // an arc of radius 2 gives radius 2, count 1, t = a.
    for (double v : k)
        if (std::fabs(v - best) > 1e-9 * best) constant = false;
    // Peaks within 1e-9 of the best, relative to it, count as equally sharp. The parameter
    // returned is that of the first, in ascending order along the curve.
    for (auto& pk : peaks)
        if (std::fabs(pk.first - best) <= 1e-9 * best) {
            if (count == 0) first = pk.second;
            ++count;
        }
    if (constant) {
        count = 1;
        first = a;
    }
    *radius = 1.0 / best;
    *n_radii = count;
    if (t) *t = first;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_CURVE_output_vectors(tag_t curve, QG_INTERVAL_t interval, const QG_CURVE_output_vectors_o_t* options,
                            int* n_vectors, double** vectors, double** params) try {
    const char* fn = __func__;
    const Handle(Geom_Curve)& c = CurveOf(fn, curve);
    ExpectPtr(fn, options, "the option record");
    ExpectPtr(fn, n_vectors, "the count output");
    ExpectInterval(fn, c, interval);
    ExpectVersion(fn, options->o_t_version, 0, 1);
    double tol = options->chord_tol, ang = options->chord_ang, len = options->chord_length;
    ExpectFinite(fn, tol, "the chord tolerance");
    ExpectFinite(fn, ang, "the chord angle");
    ExpectFinite(fn, len, "the chord length");
    if (tol < 0 || ang < 0 || len < 0) QG_RAISE(QG_ERROR_bad_tolerance, "%s: a chord limit is negative.", fn);
    // Zero switches a limit off, so with all three at zero nothing would say how fine the polyline
    // should be.
    if (tol == 0 && ang == 0 && len == 0) QG_RAISE(QG_ERROR_bad_option, "%s: no chord limit is given.", fn);
    QG_TRY
    GeomAdaptor_Curve a(c);
    double t0 = interval.value[0], t1 = interval.value[1];
    // A limit that is off is replaced by one that hardly acts: a quarter turn for the angle, 1e30
    // for the distance. At least two points come back, so a straight line still yields its two
    // ends.
    GCPnts_TangentialDeflection td(a, t0, t1, ang > 0 ? ang : M_PI / 2, tol > 0 ? tol : 1e30, 2, 1e-9, LinearPrecision());
    std::vector<double> pts, ts;
    for (int i = 1; i <= td.NbPoints(); ++i) {
        double t = td.Parameter(i);
        if (i > 1 && len > 0) {
            // Chords longer than the limit are cut into equal parameter steps.
            double tp = ts.back();
            double chord = c->Value(tp).Distance(c->Value(t));
            int pieces = static_cast<int>(std::ceil(chord / len));
            // Adds the inner points alone; the end of the chord follows below for cut and uncut
            // chords alike. A chord of 2.5 with a limit of 1 makes three pieces, so two points are
            // put in between.
            for (int k = 1; k < pieces; ++k) {
                double tk = tp + (t - tp) * k / pieces;
                gp_Pnt q = c->Value(tk);
                pts.insert(pts.end(), {q.X(), q.Y(), q.Z()});
                ts.push_back(tk);
            }
        }
        gp_Pnt q = c->Value(t);
        pts.insert(pts.end(), {q.X(), q.Y(), q.Z()});
        ts.push_back(t);
    }
    *n_vectors = static_cast<int>(ts.size());
    // Both arrays run in step: vectors holds three numbers for each entry of params, and n_vectors
    // counts points. Either array may be left out.
    if (vectors) *vectors = HostArray(pts);
    if (params) *params = HostArray(ts);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_CURVE_parameterise_vector(tag_t curve, const double vector[3], double* t) try {
    const char* fn = __func__;
    const Handle(Geom_Curve)& c = CurveOf(fn, curve);
    gp_Pnt p = ToPnt(fn, vector, "the position");
    ExpectPtr(fn, t, "the parameter output");
    QG_TRY
    double u;
    // The nearest parameter is accepted when the curve passes within kOnGeometry of the position;
    // a point farther off raises and is not projected silently.
    if (!GeomLib_Tool::Parameter(c, p, kOnGeometry, u))
        QG_RAISE(QG_ERROR_not_on_geometry, "%s: the position (%.9g, %.9g, %.9g) is not on the curve.", fn, p.X(), p.Y(),
                 p.Z());
    *t = u;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

namespace {

// The tolerance and form flags of a B-curve or B-surface request; without
// options, the session precision and the converter's own form.
template <typename Options>
void readApproximation(const char* fn, const Options* options, double* tol, bool* nonRational, bool* cubic) {
    *tol = LinearPrecision();
    *nonRational = *cubic = false;
    // The defaults are set before this return, so the outputs are valid without an option record
    // too.
    if (!options) return;
    ExpectVersion(fn, options->o_t_version, 1, 1);
    ExpectFinite(fn, options->tolerance, "the tolerance");
    if (options->tolerance < 0) QG_RAISE(QG_ERROR_bad_tolerance, "%s: the tolerance is negative.", fn);
    // A tolerance of 0 means that none was chosen and leaves the session precision in place.
    if (options->tolerance > 0) *tol = options->tolerance;
    *nonRational = options->force_non_rational;
    *cubic = options->force_cubic;
}

}  // namespace

// Converts exactly where it can and approximates where the options rule out the exact result. A
// circular arc, for example, converts to a rational curve, so force_non_rational makes it an
// approximation.
int QG_CURVE_make_bcurve(tag_t curve, QG_INTERVAL_t interval, const QG_CURVE_make_bcurve_o_t* options,
                         tag_t* bcurve, double* achieved_tolerance) try {
    const char* fn = __func__;
    const Handle(Geom_Curve)& c = CurveOf(fn, curve);
    ExpectPtr(fn, bcurve, "the B-curve output");
    ExpectInterval(fn, c, interval);
    double tol;
    bool nonRational, cubic;
    readApproximation(fn, options, &tol, &nonRational, &cubic);
    double t0 = interval.value[0], t1 = interval.value[1];
    // This refuses an interval that runs backwards as well as one of no length, since the
    // difference is then negative.
    if (t1 - t0 <= Precision::PConfusion()) QG_RAISE(QG_ERROR_bad_parameter, "%s: the interval is empty.", fn);
    QG_TRY
    Handle(Geom_Curve) piece = c;
    // The curve is trimmed when the interval differs from its full range. A periodic curve is
    // trimmed in any case, because its interval may start anywhere: [π, 3π] is a full turn of a
    // circle but not the stretch its own parameters run over.
    double f = c->FirstParameter(), l = c->LastParameter();
    if (c->IsPeriodic() || std::fabs(t0 - f) > Precision::PConfusion() || std::fabs(t1 - l) > Precision::PConfusion())
        piece = new Geom_TrimmedCurve(c, t0, t1);
    Handle(Geom_BSplineCurve) b = GeomConvert::CurveToBSplineCurve(piece);
    double achieved = 0;
    // The exact conversion stands unless it breaks a requested form. In that case achieved stays
    // 0, which tells the caller that no approximation took place.
    if ((nonRational && b->IsRational()) || (cubic && b->Degree() > 3)) {
        // Cubics can only be made C1 by the approximation.
        GeomConvert_ApproxCurve approx(b, tol, cubic ? GeomAbs_C1 : GeomAbs_C2, 200, cubic ? 3 : 8);
        if (!approx.HasResult()) QG_RAISE(QG_ERROR_failed, "%s: no B-curve within the tolerance %g.", fn, tol);
        b = approx.Curve();
        achieved = approx.MaxError();
    }
    // Forcing cubics also means raising lower degrees: a line converts to degree 1 and leaves here
    // with degree 3. This step is exact, so it adds nothing to the achieved tolerance.
    if (cubic && b->Degree() < 3) b->IncreaseDegree(3);
    *bcurve = CreateCurve(b);
    if (achieved_tolerance) *achieved_tolerance = achieved;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_CURVE_make_curve_reversed(tag_t curve, tag_t* reversed) try {
    // Reversed() makes a new curve, so the entity passed in keeps its direction and anything that
    // uses it is not affected.
    const Handle(Geom_Curve)& c = CurveOf(__func__, curve);
    ExpectPtr(__func__, reversed, "the curve output");
    QG_TRY
    *reversed = CreateCurve(c->Reversed());
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// --- Surfaces ------------------------------------------------------------------------------

int QG_SURF_ask_uvbox(tag_t surf, QG_UVBOX_t* uvbox) try {
    const Handle(Geom_Surface)& s = SurfaceOf(__func__, surf);
    ExpectPtr(__func__, uvbox, "the box output");
    double u0, u1, v0, v1;
    Limits(s, u0, u1, v0, v1);
    // The box holds the lower corner and then the upper one, as u0, v0, u1, v1, and not the two
    // ranges one after the other. QG_SURF_make_bsurf reads its box in the same order.
    uvbox->param[0] = u0;
    uvbox->param[1] = v0;
    uvbox->param[2] = u1;
    uvbox->param[3] = v1;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_SURF_ask_params(tag_t surf, QG_PARAM_sf_t params[2]) try {
    const Handle(Geom_Surface)& s = SurfaceOf(__func__, surf);
    ExpectPtr(__func__, params, "the parameter output");
    double u0, u1, v0, v1;
    // The raw bounds are needed here and not those of Limits, because ParamOf has to see which
    // ends are infinite.
    s->Bounds(u0, u1, v0, v1);
    int cls = ClassOfSurface(s);
    // Spheres end at their poles; the v ends of any other bounded surface can
    // be extended.
    params[0] = ParamOf(u0, u1, s->IsUPeriodic(), s->IsUClosed(), false);
    params[1] = ParamOf(v0, v1, s->IsVPeriodic(), s->IsVClosed(), cls == QG_CLASS_sphere);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// The results form a grid: the derivative taken i times in u and j times in v stands at p + 3 * (j
// * (n_u_derivs + 1) + i). The array must hold 3 * (n_u_derivs + 1) * (n_v_derivs + 1) numbers,
// also when triangular is set, as the entries left out are written as zeros.
int QG_SURF_eval(tag_t surf, double u, double v, int n_u_derivs, int n_v_derivs, logical triangular, double* p) try {
    const char* fn = __func__;
    const Handle(Geom_Surface)& s = SurfaceOf(fn, surf);
    ExpectDerivs(fn, n_u_derivs, "the number of u derivatives");
    ExpectDerivs(fn, n_v_derivs, "the number of v derivatives");
    ExpectPtr(fn, p, "the result array");
    ExpectUV(fn, s, u, v);
    QG_TRY
    int nu = n_u_derivs, nv = n_v_derivs, top = std::max(nu, nv);
    if (nu == 0 && nv == 0) {
        FromPnt(s->Value(u, v), p);
        return 0;
    }
    // First derivatives come from one D2 call, in the same layout as the general loop below. The v
    // derivative stands at offset 6 when a u derivative precedes it, and at 3 when none was asked
    // for.
    if (nu <= 1 && nv <= 1) {
        gp_Pnt pt;
        gp_Vec du, dv, duu, dvv, duv;
        s->D2(u, v, pt, du, dv, duu, dvv, duv);
        double* q = p;
        FromPnt(pt, q);
        if (nu == 1) FromVec(du.XYZ(), q + 3);
        if (nv == 1) {
            FromVec(dv.XYZ(), q + 3 * (nu + 1));
            if (nu == 1) {
                // The mixed derivative has total order 2, above the largest order asked for, which
                // is 1 here. The triangular form therefore zeroes it, as the general loop does for
                // higher orders.
                if (triangular)
                    q[9] = q[10] = q[11] = 0;
                else
                    FromVec(duv.XYZ(), q + 9);
            }
        }
        return 0;
    }
    // With nu = nv = 2 the triangular form keeps total orders up to 2 and zeroes the entries (1,
    // 2), (2, 1) and (2, 2). With nu = 2 and nv = 1, the mixed first derivative lands at offset 3
    // * (1 * 3 + 1) = 12.
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            double* q = p + 3 * (j * (nu + 1) + i);
            if (triangular && i + j > top) {
                q[0] = q[1] = q[2] = 0;
            } else if (i == 0 && j == 0) {
                FromPnt(s->Value(u, v), q);
            } else {
                FromVec(s->DN(u, v, i, j).XYZ(), q);
            }
        }
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_SURF_eval_with_normal(tag_t surf, double u, double v, int n_u_derivs, int n_v_derivs, logical triangular,
                             double* p, double normal[3]) try {
    const char* fn = __func__;
    const Handle(Geom_Surface)& s = SurfaceOf(fn, surf);
    ExpectPtr(fn, normal, "the normal output");
    // This call also does the checks of the parameters, the counts and p. It raises on failure, so
    // its result is not looked at, and those errors carry the name QG_SURF_eval.
    QG_SURF_eval(surf, u, v, n_u_derivs, n_v_derivs, triangular, p);
    QG_TRY
    GeomLProp_SLProps props(s, u, v, 1, Precision::Confusion());
    // The normal comes from the cross product of the two first derivatives, so it is undefined
    // where one of them vanishes, as at the apex of a cone. It follows the surface's own
    // parameters; the sense of a face that lies on the surface is not applied.
    if (!props.IsNormalDefined()) QG_RAISE(QG_ERROR_degenerate, "%s: the surface has no normal at (%.17g, %.17g).", fn, u, v);
    FromVec(props.Normal().XYZ(), normal);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_SURF_parameterise_vector(tag_t surf, const double vector[3], double uv[2]) try {
    const char* fn = __func__;
    const Handle(Geom_Surface)& s = SurfaceOf(fn, surf);
    gp_Pnt p = ToPnt(fn, vector, "the position");
    ExpectPtr(fn, uv, "the parameter output");
    QG_TRY
    double u, v;
    // The inverse of QG_SURF_eval for positions within kOnGeometry of the surface; as with curves,
    // a position farther away is an error.
    if (!GeomLib_Tool::Parameters(s, p, kOnGeometry, u, v))
        QG_RAISE(QG_ERROR_not_on_geometry, "%s: the position (%.9g, %.9g, %.9g) is not on the surface.", fn, p.X(), p.Y(),
                 p.Z());
    uv[0] = u;
    uv[1] = v;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// The direction names the parameter that is held fixed, and the curve runs along the other. On a
// cylinder, fixing u gives a straight line and fixing v gives a circle.
int QG_SURF_make_curve_isoparam(tag_t surf, double param, int direction, tag_t* curve) try {
    const char* fn = __func__;
    const Handle(Geom_Surface)& s = SurfaceOf(fn, surf);
    ExpectPtr(fn, curve, "the curve output");
    ExpectFinite(fn, param, "the parameter");
    if (direction != QG_PARAM_u && direction != QG_PARAM_v)
        QG_RAISE(QG_ERROR_bad_option, "%s: %d is no parameter direction.", fn, direction);
    double u0, u1, v0, v1;
    Limits(s, u0, u1, v0, v1);
    // The other parameter is set to its lower limit, which is in range by definition, so an error
    // can come just from the one that was given.
    if (direction == QG_PARAM_u)
        ExpectUV(fn, s, param, v0);
    else
        ExpectUV(fn, s, u0, param);
    QG_TRY
    Handle(Geom_Curve) iso = direction == QG_PARAM_u ? s->UIso(param) : s->VIso(param);
    if (iso.IsNull()) QG_RAISE(QG_ERROR_failed, "%s: the surface gives no curve at %.17g.", fn, param);
    *curve = CreateCurve(iso);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_SURF_make_bsurf(tag_t surf, QG_UVBOX_t uvbox, const QG_SURF_make_bsurf_o_t* options, tag_t* bsurf,
                       double* achieved_tolerance) try {
    const char* fn = __func__;
    const Handle(Geom_Surface)& s = SurfaceOf(fn, surf);
    ExpectPtr(fn, bsurf, "the B-surface output");
    // The box is lower corner, then upper corner, hence v0 at index 1 and u1 at index 2.
    double u0 = uvbox.param[0], v0 = uvbox.param[1], u1 = uvbox.param[2], v1 = uvbox.param[3];
    // Checking two opposite corners covers the whole box, because the limits of u and v do not
    // depend on each other.
    ExpectUV(fn, s, u0, v0);
    ExpectUV(fn, s, u1, v1);
    if (u1 - u0 <= Precision::PConfusion() || v1 - v0 <= Precision::PConfusion())
        QG_RAISE(QG_ERROR_bad_parameter, "%s: the parameter box is empty.", fn);
    double tol;
    bool nonRational, cubic;
    readApproximation(fn, options, &tol, &nonRational, &cubic);
    QG_TRY
    Handle(Geom_Surface) piece = new Geom_RectangularTrimmedSurface(s, u0, u1, v0, v1);
    Handle(Geom_BSplineSurface) b = GeomConvert::SurfaceToBSplineSurface(piece);
    double achieved = 0;
    // As for curves, the exact B-surface is kept unless it breaks a requested form. Either
    // direction being rational, or above degree 3, is enough to approximate the whole surface.
    if ((nonRational && (b->IsURational() || b->IsVRational())) || (cubic && (b->UDegree() > 3 || b->VDegree() > 3))) {
        int deg = cubic ? 3 : 8;
        GeomAbs_Shape order = cubic ? GeomAbs_C1 : GeomAbs_C2;
        GeomConvert_ApproxSurface approx(b, tol, order, order, deg, deg, 200, 0);
        if (!approx.HasResult()) QG_RAISE(QG_ERROR_failed, "%s: no B-surface within the tolerance %g.", fn, tol);
        b = approx.Surface();
        achieved = approx.MaxError();
    }
    // Both directions end at degree 3, so a plane of degree 1 by 1 becomes 3 by 3 without changing
    // shape. The maximum makes sure that no lower degree than the present one is asked for.
    if (cubic) b->IncreaseDegree(std::max(3, b->UDegree()), std::max(3, b->VDegree()));
    *bsurf = CreateSurface(b);
    if (achieved_tolerance) *achieved_tolerance = achieved;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Builds a non-rational surface from a grid of control points with evenly spaced knots over [0, 1]
// in both directions. Because the ends are clamped, the corner points of the grid lie on the
// surface.
int QG_BSURF_create_uniform(int u_degree, int v_degree, int n_u, int n_v, const double (*poles)[3], tag_t* bsurf) try {
    const char* fn = __func__;
    ExpectPtr(fn, poles, "the control points");
    ExpectPtr(fn, bsurf, "the B-surface output");
    *bsurf = NULL_TAG;
    const int maxDegree = Geom_BSplineSurface::MaxDegree();
    if (u_degree < 1 || v_degree < 1 || u_degree > maxDegree || v_degree > maxDegree)
        QG_RAISE(QG_ERROR_bad_value, "%s: degrees %d and %d are not within 1..%d.", fn, u_degree, v_degree, maxDegree);
    // A direction needs at least degree + 1 control points. This check also keeps the span count
    // in knotsOf at 1 or more, and it divides by that count.
    if (n_u <= u_degree || n_v <= v_degree)
        QG_RAISE(QG_ERROR_bad_value, "%s: %d by %d control points are too few for degrees %d and %d.", fn, n_u, n_v,
                 u_degree, v_degree);
    for (int i = 0; i < n_u * n_v; ++i)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(poles[i][c])) QG_RAISE(QG_ERROR_bad_value, "%s: control point %d is not finite.", fn, i);
    QG_TRY
    TColgp_Array2OfPnt net(1, n_u, 1, n_v);
    for (int i = 0; i < n_u; ++i)
        for (int j = 0; j < n_v; ++j) {
            // The points are stored with v running fastest: in a grid of 4 by 5, the point at i =
            // 2, j = 3 is entry 2 * 5 + 3 = 13.
            const double* p = poles[i * n_v + j];
            net.SetValue(i + 1, j + 1, gp_Pnt(p[0], p[1], p[2]));
        }
    // Clamped, evenly spaced knots: the ends repeated degree + 1 times.
    auto knotsOf = [](int n, int degree, TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults) {
        // Five points of degree 3 give 2 spans: knots 0, 0.5, 1 with multiplicities 4, 1, 4. They
        // add up to 9, which is 5 + 3 + 1 as a B-spline requires.
        const int spans = n - degree;
        for (int k = 0; k <= spans; ++k) {
            knots.SetValue(k + 1, static_cast<double>(k) / spans);
            mults.SetValue(k + 1, k == 0 || k == spans ? degree + 1 : 1);
        }
    };
    // There is one knot more than there are spans, so these sizes must stay in step with the loop
    // in knotsOf.
    TColStd_Array1OfReal uKnots(1, n_u - u_degree + 1), vKnots(1, n_v - v_degree + 1);
    TColStd_Array1OfInteger uMults(1, n_u - u_degree + 1), vMults(1, n_v - v_degree + 1);
    knotsOf(n_u, u_degree, uKnots, uMults);
    knotsOf(n_v, v_degree, vKnots, vMults);
    Handle(Geom_BSplineSurface) b = new Geom_BSplineSurface(net, uKnots, vKnots, uMults, vMults, u_degree, v_degree);
    *bsurf = CreateSurface(b);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// --- Coincidence ------------------------------------------------------------------------

namespace {

// Uses the session precision, which is tighter than the kOnGeometry of the parameter queries:
// coincidence compares geometry with geometry, not positions that went through conversions.
bool PointOnCurve(const Handle(Geom_Curve)& c, const gp_Pnt& p) {
    double u;
    return GeomLib_Tool::Parameter(c, p, LinearPrecision(), u);
}

bool PointOnSurface(const Handle(Geom_Surface)& s, const gp_Pnt& p) {
    double u, v;
    return GeomLib_Tool::Parameters(s, p, LinearPrecision(), u, v);
}

// Samples of a curve over its finite range (none when a range is infinite).
std::vector<gp_Pnt> CurveSamples(const Handle(Geom_Curve)& c) {
    std::vector<gp_Pnt> out;
    double a = c->FirstParameter(), b = c->LastParameter();
    // An infinite range cannot be divided into steps, so the empty result tells CurvesCoincide
    // that this side offers no points to test.
    if (Precision::IsInfinite(a) || Precision::IsInfinite(b)) return out;
    for (int i = 0; i <= 10; ++i) out.push_back(c->Value(a + (b - a) * i / 10));
    return out;
}

// Takes a grid of 5 by 5 points that includes the borders of the parameter range; a surface that
// is infinite in either direction gives none.
std::vector<gp_Pnt> SurfaceSamples(const Handle(Geom_Surface)& s) {
    std::vector<gp_Pnt> out;
    double u0, u1, v0, v1;
    s->Bounds(u0, u1, v0, v1);
    if (Precision::IsInfinite(u0) || Precision::IsInfinite(u1) || Precision::IsInfinite(v0) ||
        Precision::IsInfinite(v1))
        return out;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) out.push_back(s->Value(u0 + (u1 - u0) * i / 4, v0 + (v1 - v0) * j / 4));
    return out;
}

bool SameLine(const gp_Lin& a, const gp_Lin& b) {
    // IsParallel also accepts opposite directions, so two lines that run against each other are
    // the same line. Once they are parallel, the distance of a single point settles the rest.
    return a.Direction().IsParallel(b.Direction(), Precision::Angular()) && b.Distance(a.Location()) <= LinearPrecision();
}

// Compares the sets of points, not the parameters: direction and starting point make no
// difference. Pairs of lines and pairs of circles are decided from their defining values; other
// pairs are tested by samples.
bool CurvesCoincide(const Handle(Geom_Curve)& a, const Handle(Geom_Curve)& b) {
    int ca = ClassOfCurve(a), cb = ClassOfCurve(b);
    if (ca == QG_CLASS_line && cb == QG_CLASS_line)
        return SameLine(Handle(Geom_Line)::DownCast(a)->Lin(), Handle(Geom_Line)::DownCast(b)->Lin());
    if (ca == QG_CLASS_circle && cb == QG_CLASS_circle) {
        gp_Circ x = Handle(Geom_Circle)::DownCast(a)->Circ(), y = Handle(Geom_Circle)::DownCast(b)->Circ();
        return x.Location().Distance(y.Location()) <= LinearPrecision() && std::fabs(x.Radius() - y.Radius()) <= LinearPrecision() &&
               x.Axis().Direction().IsParallel(y.Axis().Direction(), Precision::Angular());
    }
    std::vector<gp_Pnt> sa = CurveSamples(a), sb = CurveSamples(b);
    // Without samples on either side the loops below would find nothing to object to and answer
    // true, so this case has to be turned down first.
    if (sa.empty() && sb.empty()) return false;
    // Both ways are tested because one is not enough: all samples of an arc lie on its full
    // circle, but samples of the circle fall outside the arc.
    for (const gp_Pnt& p : sa)
        if (!PointOnCurve(b, p)) return false;
    for (const gp_Pnt& p : sb)
        if (!PointOnCurve(a, p)) return false;
    return true;
}

// Works like CurvesCoincide, with planes, cylinders and spheres decided from their defining
// values. Opposite normals still count as the same plane.
bool SurfacesCoincide(const Handle(Geom_Surface)& a, const Handle(Geom_Surface)& b) {
    int ca = ClassOfSurface(a), cb = ClassOfSurface(b);
    if (ca == QG_CLASS_plane && cb == QG_CLASS_plane) {
        gp_Pln x = Handle(Geom_Plane)::DownCast(a)->Pln(), y = Handle(Geom_Plane)::DownCast(b)->Pln();
        return x.Axis().Direction().IsParallel(y.Axis().Direction(), Precision::Angular()) &&
               y.Distance(x.Location()) <= LinearPrecision();
    }
    if (ca == QG_CLASS_cyl && cb == QG_CLASS_cyl) {
        gp_Cylinder x = Handle(Geom_CylindricalSurface)::DownCast(a)->Cylinder();
        gp_Cylinder y = Handle(Geom_CylindricalSurface)::DownCast(b)->Cylinder();
        // Comparing the axes as lines ignores where along the axis each cylinder has its origin,
        // which moves its parameters but not its points.
        return std::fabs(x.Radius() - y.Radius()) <= LinearPrecision() &&
               SameLine(gp_Lin(x.Axis()), gp_Lin(y.Axis()));
    }
    if (ca == QG_CLASS_sphere && cb == QG_CLASS_sphere) {
        auto x = Handle(Geom_SphericalSurface)::DownCast(a)->Sphere();
        auto y = Handle(Geom_SphericalSurface)::DownCast(b)->Sphere();
        return x.Location().Distance(y.Location()) <= LinearPrecision() && std::fabs(x.Radius() - y.Radius()) <= LinearPrecision();
    }
    std::vector<gp_Pnt> sa = SurfaceSamples(a), sb = SurfaceSamples(b);
    if (sa.empty() && sb.empty()) return false;
    for (const gp_Pnt& p : sa)
        if (!PointOnSurface(b, p)) return false;
    for (const gp_Pnt& p : sb)
        if (!PointOnSurface(a, p)) return false;
    return true;
}

}  // namespace

int QG_GEOM_is_coincident(tag_t geom1, tag_t geom2, logical* is_coincident) try {
    const char* fn = __func__;
    Entity& a = ExpectAny(fn, geom1);
    Entity& b = ExpectAny(fn, geom2);
    ExpectPtr(fn, is_coincident, "the result output");
    // Both entities are checked before any comparison, so a body or a face raises an error and is
    // not simply reported as different.
    auto geometric = [&](const Entity& e, tag_t t) {
        if (!(IsKindOf(e.cls, QG_CLASS_curve) || IsKindOf(e.cls, QG_CLASS_surf) || e.cls == QG_CLASS_point))
            QG_RAISE(QG_ERROR_wrong_class, "%s: entity %u is %s %s, not a point, curve or surface.", fn, t,
                     Vemo::IndefiniteArticle(ClassName(e.cls)), ClassName(e.cls));
    };
    geometric(a, geom1);
    geometric(b, geom2);
    QG_TRY
    *is_coincident = false;
    // Entities of different kinds match none of the three branches and keep the answer false: a
    // point that lies on a curve is not coincident with it.
    if (a.cls == QG_CLASS_point && b.cls == QG_CLASS_point)
        *is_coincident = a.point.Distance(b.point) <= LinearPrecision();
    else if (IsKindOf(a.cls, QG_CLASS_curve) && IsKindOf(b.cls, QG_CLASS_curve))
        *is_coincident = CurvesCoincide(a.curve, b.curve);
    else if (IsKindOf(a.cls, QG_CLASS_surf) && IsKindOf(b.cls, QG_CLASS_surf))
        *is_coincident = SurfacesCoincide(a.surf, b.surf);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// --- Vectors and transforms ---------------------------------------------------------------

int QG_VECTOR_normalise(const double vector[3], double unit[3]) try {
    gp_Dir d = ToDir(__func__, vector, "the vector");
    ExpectPtr(__func__, unit, "the unit vector output");
    // The direction was copied into d beforehand, so unit may be the same array as vector.
    FromVec(d.XYZ(), unit);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_VECTOR_perpendicular(const double vector[3], const double* reference, double perpendicular[3]) try {
    const char* fn = __func__;
    gp_Dir d = ToDir(fn, vector, "the vector");
    ExpectPtr(fn, perpendicular, "the output");
    // Removes from the reference its part along d and scales what is left to unit length. With d =
    // (0, 0, 1) and reference (3, 0, 4), the rest is (3, 0, 0) and the result (1, 0, 0).
    if (reference) {
        gp_Pnt r = ToPnt(fn, reference, "the reference vector");
        gp_XYZ rest = r.XYZ() - d.XYZ() * (r.XYZ() * d.XYZ());
        // The first test catches a reference of zero length, the second one that is almost
        // parallel to d, where the rest is mostly rounding error. Both cases go on to the choice
        // below and do not raise.
        if (rest.Modulus() > gp::Resolution() && rest.Modulus() > Precision::Angular() * r.XYZ().Modulus()) {
            FromVec(rest / rest.Modulus(), perpendicular);
            return 0;
        }
    }
    // Given a main direction alone, gp_Ax2 picks a perpendicular x axis itself. The same vector
    // gives the same result, but which perpendicular it is should not be relied on.
    FromVec(gp_Ax2(gp::Origin(), d).XDirection().XYZ(), perpendicular);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_VECTOR_is_parallel(const double vector1[3], const double vector2[3], logical* is_parallel) try {
    gp_Dir a = ToDir(__func__, vector1, "the first vector");
    gp_Dir b = ToDir(__func__, vector2, "the second vector");
    ExpectPtr(__func__, is_parallel, "the result output");
    *is_parallel = a.IsParallel(b, Precision::Angular());
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Takes a matrix that acts on column vectors, with the translation in the last column. It is
// stored as a gp_Trsf when it keeps angles and as a gp_GTrsf when it scales the axes differently;
// other matrices are refused.
int QG_TRANSF_create(const double matrix[4][4], tag_t* transf) try {
    const char* fn = __func__;
    ExpectPtr(fn, matrix, "the matrix");
    ExpectPtr(fn, transf, "the transform output");
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) ExpectFinite(fn, matrix[i][j], "a matrix entry");
    if (std::fabs(matrix[3][0]) > 1e-12 || std::fabs(matrix[3][1]) > 1e-12 || std::fabs(matrix[3][2]) > 1e-12 ||
        std::fabs(matrix[3][3] - 1) > 1e-12)
        QG_RAISE(QG_ERROR_bad_value, "%s: the last row of the matrix is not 0 0 0 1.", fn);
    // A rotation (or reflection) times one scale keeps angles; any other
    // invertible 3x3 part is a general transform.
    double scale2 = 0;
    // The squared length of the first column is the squared scale, if the matrix has a uniform one
    // at all. The loop below holds the other columns to it.
    for (int i = 0; i < 3; ++i) scale2 += matrix[i][0] * matrix[i][0];
    bool similarity = scale2 > 1e-24;
    // Tests that the columns are perpendicular and equally long. For a rotation scaled by 2, every
    // column has dot product 4 with itself and 0 with the others; diag(1, 1, 2) fails at the third
    // column, with 4 in place of 1.
    for (int a = 0; a < 3 && similarity; ++a)
        for (int b = 0; b < 3; ++b) {
            double dot = 0;
            for (int i = 0; i < 3; ++i) dot += matrix[i][a] * matrix[i][b];
            if (std::fabs(dot - (a == b ? scale2 : 0.0)) > 1e-9 * std::max(1.0, scale2)) similarity = false;
        }
    const double det = matrix[0][0] * (matrix[1][1] * matrix[2][2] - matrix[1][2] * matrix[2][1]) -
                       matrix[0][1] * (matrix[1][0] * matrix[2][2] - matrix[1][2] * matrix[2][0]) +
                       matrix[0][2] * (matrix[1][0] * matrix[2][1] - matrix[1][1] * matrix[2][0]);
    // The determinant grows with the cube of the entries, so it is measured against the cube of
    // the largest one. A uniform scale of 0.001 has determinant 1e-9 and passes, while diag(1, 1,
    // 0) has 0 and is refused. Its sign is ignored, so reflections are allowed.
    double norm = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) norm = std::max(norm, std::fabs(matrix[i][j]));
    if (!(std::fabs(det) > 1e-12 * norm * norm * norm) || norm <= 1e-12)
        QG_RAISE(QG_ERROR_bad_value, "%s: the matrix has a zero scale along some direction.", fn);
    // Other than a similarity, only scales along the axes (a shrink) are
    // taken: a shear or a scale along a turned axis is refused.
    if (!similarity)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != j && std::fabs(matrix[i][j]) > 1e-12 * norm)
                    QG_RAISE(QG_ERROR_bad_value,
                             "%s: the matrix is neither a rotation with a uniform scale nor a scale along the axes.", fn);
    gp_Trsf t;
    gp_GTrsf g;
    if (similarity) {
        try {
            // SetValues splits the 3x3 part into a scale and an orthogonal matrix and evens out
            // small deviations. The entries that QG_TRANSF_ask returns can thus differ from the
            // input in their last digits.
            t.SetValues(matrix[0][0], matrix[0][1], matrix[0][2], matrix[0][3], matrix[1][0], matrix[1][1],
                        matrix[1][2], matrix[1][3], matrix[2][0], matrix[2][1], matrix[2][2], matrix[2][3]);
        } catch (const Standard_Failure& e) {
            QG_RAISE(QG_ERROR_bad_value, "%s: the matrix is not a rotation with a uniform scale (%s).", fn,
                     e.GetMessageString());
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) g.SetValue(i + 1, j + 1, matrix[i][j]);
            g.SetValue(i + 1, 4, matrix[i][3]);
        }
        // SetForm classifies the matrix from its entries, so it has to follow the last SetValue.
        g.SetForm();
    }
    *transf = Create(QG_CLASS_transf);
    // Both members are stored, but just one was filled; the other is still the identity. The
    // general flag says which one counts, so code that reads a transform must test it first, as
    // QG_TRANSF_ask does.
    At(*transf).trsf = t;
    At(*transf).general = !similarity;
    At(*transf).gtrsf = g;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_TRANSF_ask(tag_t transf, double matrix[4][4]) try {
    Entity& e = Expect(__func__, transf, QG_CLASS_transf, "transform");
    ExpectPtr(__func__, matrix, "the matrix output");
    // Value() counts from 1, and for a gp_Trsf it has the scale already multiplied in, so both
    // kinds yield the plain matrix.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] = e.general ? e.gtrsf.Value(i + 1, j + 1) : e.trsf.Value(i + 1, j + 1);
    // The last row is not stored, since QG_TRANSF_create accepts no other than 0 0 0 1.
    matrix[3][0] = matrix[3][1] = matrix[3][2] = 0;
    matrix[3][3] = 1;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_TRANSF_is_similarity(tag_t transf, logical* is_similarity) try {
    // Answers from the flag set at creation and does not examine the matrix again.
    Entity& e = Expect(__func__, transf, QG_CLASS_transf, "transform");
    ExpectPtr(__func__, is_similarity, "the result output");
    *is_similarity = e.general ? 0 : 1;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_TRANSF_create_rotation(const double position[3], const double direction[3], double angle, tag_t* transf) try {
    const char* fn = __func__;
    gp_Pnt p = ToPnt(fn, position, "the position");
    gp_Dir d = ToDir(fn, direction, "the direction");
    ExpectFinite(fn, angle, "the angle");
    ExpectPtr(fn, transf, "the transform output");
    gp_Trsf t;
    // The angle is in radians and turns by the right-hand rule about the axis through the
    // position: π/2 about z through the origin takes (1, 0, 0) to (0, 1, 0).
    t.SetRotation(gp_Ax1(p, d), angle);
    *transf = Create(QG_CLASS_transf);
    // A rotation is a similarity, so trsf alone is filled. The general flag keeps the value Create
    // gave it, and QG_TRANSF_ask relies on that being false to read trsf.
    At(*transf).trsf = t;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
