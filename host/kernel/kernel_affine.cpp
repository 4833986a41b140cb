// Transforms that do not keep angles (scales by other factors along the
// axes). Open CASCADE's general transform turns every surface and curve into
// a B-spline; a shrunk plate must keep its planes and straight edges, so the
// result is rebuilt: B-spline faces that lie in a plane become planes and
// straight B-spline edges of constant speed become lines, with their
// parameters and the curves on faces following.
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepTools_History.hxx>
#include <BRepTools_Modification.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomConvert.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <GeomProjLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Type.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <map>

#include "kernel_internal.h"
#include "kernel_ops_internal.h"

namespace Vemo {
namespace Kernel {
namespace {

// Whether the curve runs straight at constant speed over [f, l]: then the
// line through it, its speed (`sigma`: the line's parameter is sigma times
// the curve's) and true.
bool affineStraight(const Handle(Geom_Curve)& c, double f, double l, double tol, Handle(Geom_Line)& line,
                    double& sigma) {
    // An edge may have no 3-d curve, and one that already lies on a line needs no rebuilding.
    if (c.IsNull() || c->IsKind(STANDARD_TYPE(Geom_Line))) return false;
    Handle(Geom_Curve) basis = c;
    // Trimmed curves can be nested, so they are peeled off until the real basis shows.
    while (basis->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
        basis = Handle(Geom_TrimmedCurve)::DownCast(basis)->BasisCurve();
    Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(basis);
    if (b.IsNull() || !(l > f)) return false;
    const gp_Pnt a = c->Value(f), z = c->Value(l);
    const gp_Vec v(a, z);
    // A closed or very short curve has no chord to take a direction from.
    if (v.Magnitude() <= tol) return false;
    const gp_Vec speed = v / (l - f);
    // Every pole on the chord's line, and the speed the same along it.
    const gp_Dir d(v);
    // The cross product with a unit direction is the pole's distance from the chord's line: with
    // the chord along x from the origin, a pole at (5, 3, 0) gives 3. All poles of the basis are
    // tested, even those that only shape the curve outside [f, l].
    for (int i = 1; i <= b->NbPoles(); ++i) {
        const gp_Vec w(a, b->Pole(i));
        if (w.Crossed(gp_Vec(d)).Magnitude() > tol) return false;
    }
    // Poles in a row do not prove constant speed, as their spacing or the knots may be uneven.
    // Nine samples, ends included, compare speed and position with uniform motion along the chord.
    for (int k = 0; k <= 8; ++k) {
        const double t = f + (l - f) * k / 8.0;
        gp_Pnt p;
        gp_Vec d1;
        c->D1(t, p, d1);
        // The speed tolerance is relative above a speed of 1 and absolute below it, so slow curves
        // are not held to a vanishing limit.
        if ((d1 - speed).Magnitude() > 1e-9 * std::max(1.0, speed.Magnitude())) return false;
        if (p.Distance(a.Translated(speed * (t - f))) > tol) return false;
    }
    sigma = speed.Magnitude();
    // The origin is set back so that the line at sigma * t meets the curve at t. A curve from x =
    // 10 to x = 16 over [2, 4] has speed 3, which puts the origin at x = 4; the line then reaches
    // 10 at parameter 6 and 16 at parameter 12.
    line = new Geom_Line(a.Translated(-speed * f), d);
    return true;
}

// A 2-d curve over [f, l] run at `sigma` times its parameter (a B-spline).
Handle(Geom2d_Curve) affineStretched(const Handle(Geom2d_Curve)& c, double f, double l, double sigma) {
    // The poles stay and only the knots are scaled, so the shape is the same while knots 2 and 4
    // become 6 and 12 for a sigma of 3. Sigma must be positive, or the knots would no longer
    // ascend.
    Handle(Geom2d_BSplineCurve) b =
        Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(c, f, l), Convert_QuasiAngular);
    TColStd_Array1OfReal knots(1, b->NbKnots());
    b->Knots(knots);
    for (int i = knots.Lower(); i <= knots.Upper(); ++i) knots(i) *= sigma;
    b->SetKnots(knots);
    return b;
}

// Gives BRepTools_Modifier the replacement geometry. planeOf and straightOf decide what is
// replaced, and every callback that replaces something asks them, so surfaces, edges, curves on
// faces and vertex parameters agree with each other. Returning false leaves the existing geometry
// in place.
class AffineCanonical : public BRepTools_Modification {
public:
    explicit AffineCanonical(double tol) : m_tol(tol) {}

    Standard_Boolean NewSurface(const TopoDS_Face& F, Handle(Geom_Surface)& S, TopLoc_Location& L, Standard_Real& Tol,
                                Standard_Boolean& RevWires, Standard_Boolean& RevFace) override {
        Handle(Geom_Plane) plane = planeOf(F);
        if (plane.IsNull()) return Standard_False;
        S = plane;
        // planeOf accepts only faces without a location, so the plane is already in the right
        // frame.
        L = TopLoc_Location();
        Tol = BRep_Tool::Tolerance(F);
        // The plane's normal has been turned to the old surface's side, so neither the wires nor
        // the face need reversing.
        RevWires = RevFace = Standard_False;
        return Standard_True;
    }

    Standard_Boolean NewCurve(const TopoDS_Edge& E, Handle(Geom_Curve)& C, TopLoc_Location& L,
                              Standard_Real& Tol) override {
        const Straight* s = straightOf(E);
        if (!s) return Standard_False;
        C = s->line;
        L = TopLoc_Location();
        Tol = BRep_Tool::Tolerance(E);
        return Standard_True;
    }

    // Lines are accepted only when they run within the tolerance of the old curves, so the
    // vertices can keep their points.
    Standard_Boolean NewPoint(const TopoDS_Vertex&, gp_Pnt&, Standard_Real&) override { return Standard_False; }

    Standard_Boolean NewCurve2d(const TopoDS_Edge& E, const TopoDS_Face& F, const TopoDS_Edge& NewE,
                                const TopoDS_Face&, Handle(Geom2d_Curve)& C, Standard_Real& Tol) override {
        Handle(Geom_Plane) plane = planeOf(F);
        const Straight* s = straightOf(E);
        // A curve on a face is out of date when either the surface or the edge's parameter has
        // changed; otherwise it stays.
        if (plane.IsNull() && !s) return Standard_False;
        double f = 0, l = 0;
        Tol = BRep_Tool::Tolerance(E);
        if (!plane.IsNull()) {
            // On a new plane: the edge's (new) curve laid into it; a plane's
            // projection keeps the parameter.
            TopLoc_Location loc;
            Handle(Geom_Curve) c3;
            if (s) {
                c3 = s->line;
                // The stored range belongs to the old curve; times sigma it becomes the range on
                // the line.
                f = s->sigma * s->first;
                l = s->sigma * s->last;
            } else {
                c3 = BRep_Tool::Curve(E, loc, f, l);
                if (c3.IsNull()) return Standard_False;
                // The plane has no location of its own, so the edge's location is worked into the
                // curve before projecting.
                if (!loc.IsIdentity()) c3 = Handle(Geom_Curve)::DownCast(c3->Transformed(loc.Transformation()));
            }
            (void)NewE;
            C = GeomProjLib::Curve2d(c3, f, l, plane);
            return !C.IsNull();
        }
        // The face keeps its surface; the edge runs faster by sigma.
        Handle(Geom2d_Curve) c2 = BRep_Tool::CurveOnSurface(E, F, f, l);
        if (c2.IsNull()) return Standard_False;
        C = affineStretched(c2, f, l, s->sigma);
        return Standard_True;
    }

    Standard_Boolean NewParameter(const TopoDS_Vertex& V, const TopoDS_Edge& E, Standard_Real& P,
                                  Standard_Real& Tol) override {
        const Straight* s = straightOf(E);
        if (!s) return Standard_False;
        // Has to match the line built in affineStraight: with a sigma of 3, a vertex at 4 on the
        // old curve sits at 12 on the line. Without this the edge would end at the wrong points.
        P = s->sigma * BRep_Tool::Parameter(V, E);
        Tol = BRep_Tool::Tolerance(V);
        return Standard_True;
    }

    GeomAbs_Shape Continuity(const TopoDS_Edge& E, const TopoDS_Face& F1, const TopoDS_Face& F2, const TopoDS_Edge&,
                             const TopoDS_Face&, const TopoDS_Face&) override {
        // The rebuild changes how the geometry is described, not how the faces meet, so the
        // recorded continuity carries over.
        return BRep_Tool::Continuity(E, F1, F2);
    }

private:
    // The outcome of one edge's test. The range is that of the old curve, and a null line means
    // the edge was tested and is not to be replaced.
    struct Straight {
        Handle(Geom_Line) line;
        double sigma = 1, first = 0, last = 0;
    };

    // The plane a B-spline face lies in, its normal turned as the surface's.
    Handle(Geom_Plane) planeOf(const TopoDS_Face& F) {
        // Answers are kept by underlying shape, null ones too, so a face is tested once however
        // many callbacks ask. The keys are plain addresses, so the shape must stay alive while
        // this object is in use.
        auto found = m_planes.find(F.TShape().get());
        if (found != m_planes.end()) return found->second;
        Handle(Geom_Plane) plane;
        TopLoc_Location loc;
        Handle(Geom_Surface) s = BRep_Tool::Surface(F, loc);
        if (!s.IsNull() && s->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) && loc.IsIdentity()) {
            GeomLib_IsPlanarSurface test(s, m_tol);
            if (test.IsPlanar()) {
                double u1, u2, v1, v2;
                s->Bounds(u1, u2, v1, v2);
                gp_Pnt p;
                gp_Vec du, dv;
                s->D1(0.5 * (u1 + u2), 0.5 * (v1 + v2), p, du, dv);
                gp_Vec n = du.Crossed(dv);
                // If the derivatives vanish or are parallel at the middle of the surface, no
                // normal can be had there, and the face keeps its B-spline.
                if (n.Magnitude() > gp::Resolution() && du.Magnitude() > gp::Resolution()) {
                    gp_Dir axis = test.Plan().Axis().Direction();
                    // The fitted plane's normal may point either way; it is turned to the side of
                    // du x dv so that the face's orientation keeps its meaning.
                    if (axis.Dot(gp_Dir(n)) < 0) axis.Reverse();
                    // Takes out the part of du along the normal, so the plane's u direction
                    // follows the surface's: with the normal along z, a du of (3, 0, 0.1) becomes
                    // (3, 0, 0).
                    gp_Vec x = du - gp_Vec(axis) * du.Dot(gp_Vec(axis));
                    if (x.Magnitude() > gp::Resolution())
                        plane = new Geom_Plane(gp_Ax3(test.Plan().Location(), axis, gp_Dir(x)));
                }
            }
        }
        m_planes[F.TShape().get()] = plane;
        return plane;
    }

    const Straight* straightOf(const TopoDS_Edge& E) {
        auto found = m_lines.find(E.TShape().get());
        if (found != m_lines.end()) return found->second.line.IsNull() ? nullptr : &found->second;
        Straight s;
        TopLoc_Location loc;
        double f = 0, l = 0;
        Handle(Geom_Curve) c = BRep_Tool::Curve(E, loc, f, l);
        if (!c.IsNull() && loc.IsIdentity() && affineStraight(c, f, l, m_tol, s.line, s.sigma)) {
            s.first = f;
            s.last = l;
        } else {
            s.line.Nullify();
        }
        // The returned pointer leads into the map. Entries of a std::map do not move when others
        // are added, so it stays valid across later calls.
        Straight& kept = m_lines[E.TShape().get()] = s;
        return kept.line.IsNull() ? nullptr : &kept;
    }

    double m_tol;
    std::map<const void*, Handle(Geom_Plane)> m_planes;
    std::map<const void*, Straight> m_lines;
};

}  // namespace

TopoDS_Shape AffineTransformed(const TopoDS_Shape& shape, const gp_GTrsf& map, Handle(BRepTools_History)& history) {
    // The last argument asks for a copy, which keeps the result's geometry separate from the
    // source shape's.
    BRepBuilderAPI_GTransform general(shape, map, Standard_True);
    if (!general.IsDone()) QG_RAISE(QG_ERROR_failed, "the general transform of the shape failed.");
    TopTools_ListOfShape args;
    args.Append(shape);
    Handle(BRepTools_History) first = new BRepTools_History(args, general);
    const TopoDS_Shape moved = general.Shape();

    Handle(AffineCanonical) canonical = new AffineCanonical(std::max(LinearPrecision(), Precision::Confusion()));
    BRepTools_Modifier modifier(moved, canonical);
    if (!modifier.IsDone()) QG_RAISE(QG_ERROR_failed, "the planes and lines of the transformed shape could not be rebuilt.");
    const TopoDS_Shape result = modifier.ModifiedShape(moved);
    Handle(BRepTools_History) second = new BRepTools_History;
    // This second history goes from the transformed shape to the rebuilt one. Subshapes that come
    // back as themselves get no entry.
    for (TopAbs_ShapeEnum kind : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
        TopTools_IndexedMapOfShape subs;
        TopExp::MapShapes(moved, kind, subs);
        for (int i = 1; i <= subs.Extent(); ++i) {
            const TopoDS_Shape& image = modifier.ModifiedShape(subs(i));
            if (!image.IsSame(subs(i))) second->AddModified(subs(i), image);
        }
    }
    // The order matters: the first history leads from the given shape to the transformed one, the
    // second from there to the result.
    history = Compose({first, second}, shape, result);
    return result;
}

// Transforms a lone curve. A line stays a line, but gp_Dir makes its direction a unit vector, so
// parameters are not kept: under a scale of 2 along x, the point at parameter 5 of a line along x
// from the origin moves to parameter 10.
Handle(Geom_Curve) AffineCurve(const Handle(Geom_Curve)& curve, const gp_GTrsf& map) {
    if (Handle(Geom_Line) line = Handle(Geom_Line)::DownCast(curve)) {
        gp_XYZ p = line->Position().Location().XYZ(), d = line->Position().Direction().XYZ();
        map.Transforms(p);
        // A direction takes only the linear part; the translation must not reach it.
        d = map.VectorialPart() * d;
        return new Geom_Line(gp_Pnt(p), gp_Dir(d));
    }
    Handle(Geom_Curve) bounded = curve;
    if (!curve->IsKind(STANDARD_TYPE(Geom_BoundedCurve))) {
        // A periodic curve such as a circle can be cut to one full period and converted. An
        // endless one such as a parabola has no finite range to convert.
        if (!curve->IsPeriodic())
            QG_RAISE(QG_ERROR_bad_value, "an unbounded curve other than a line cannot take a general transform.");
        bounded = new Geom_TrimmedCurve(curve, curve->FirstParameter(), curve->LastParameter());
    }
    Handle(Geom_BSplineCurve) b = GeomConvert::CurveToBSplineCurve(bounded, Convert_QuasiAngular);
    // The poles are changed in place below, so the work is done on a copy and the caller's curve
    // is left alone.
    b = Handle(Geom_BSplineCurve)::DownCast(b->Copy());
    // Points of a B-spline are weighted means of its poles, and an affine map keeps such means.
    // Moving the poles with weights and knots unchanged therefore gives the exact image of the
    // converted curve.
    for (int i = 1; i <= b->NbPoles(); ++i) {
        gp_XYZ p = b->Pole(i).XYZ();
        map.Transforms(p);
        b->SetPole(i, gp_Pnt(p));
    }
    return b;
}

}  // namespace Kernel
}  // namespace Vemo
