// Kernel services for developing a sheet flat: trimming to one side of a
// plane through a half-space fence, local minima of the distance between two
// curves, precision reset, and closed splines.
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Extrema_ExtCC.hxx>
#include <Extrema_ExtPC.hxx>
#include <Extrema_POnCurv.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Plane.hxx>
#include <gp_Pln.hxx>
#include <ShapeFix_ShapeTolerance.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel_history.h"
#include "kernel_ops_internal.h"
#include "vemo/kernel_develop.h"

using namespace Vemo::Kernel;

namespace {

// The solid on the kept side of the plane, its face large enough to cover
// the body.
TopoDS_Solid Fence(const char* fn, const Handle(Geom_Plane)& plane, bool keepFront, const TopoDS_Shape& around) {
    TopoDS_Face face = FaceOverBox(fn, plane, around);
    gp_Pln p = plane->Pln();
    gp_Vec n(p.Axis().Direction());
    // The half space is picked by a point one unit off the plane, since the axis direction has
    // length one. For the plane z = 0 with its axis along +z and keepFront false, the point is (0,
    // 0, -1), so the part below the plane is kept.
    if (!keepFront) n.Reverse();
    gp_Pnt inside = p.Location().Translated(n);
    BRepPrimAPI_MakeHalfSpace half(face, inside);
    if (!half.IsDone()) QG_RAISE(QG_ERROR_section_failed, "%s: no half space can be made on the plane.", fn);
    return half.Solid();
}

// The dimension of the largest kind of shape in the body: faces, edges or
// vertices; a trim keeps pieces of that kind only.
TopAbs_ShapeEnum MainKind(const TopoDS_Shape& shape) {
    // Kinds are tried from solid downwards and the first hit wins, so a solid answers solid
    // although it also holds faces and edges. A sheet with a loose edge beside it answers face. An
    // empty compound falls through to vertex.
    for (TopAbs_ShapeEnum kind : {TopAbs_SOLID, TopAbs_FACE, TopAbs_EDGE})
        if (TopExp_Explorer(shape, kind).More()) return kind;
    return TopAbs_VERTEX;
}

// A pair of parameters, t1 on the first curve and t2 on the second, where a local minimum may lie.
// Being in the list proves nothing: maxima and saddles come in too, and the loop in
// QG_CURVE_find_local_minima sorts them out.
struct Candidate {
    double t1, t2;
};

}  // namespace

// Intersects the body with the half space from Fence and puts the outcome back under the same tag.
// A nonzero keep_front keeps the side the plane's axis points to. If nothing is left the body is
// killed, the count stays zero and the call still succeeds.
int QG_BODY_trim_with_fence(tag_t body, tag_t plane, logical keep_front, double tolerance, int* n_pieces) try {
    const char* fn = __func__;
    if (n_pieces) *n_pieces = 0;
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    Handle(Geom_Plane) pl = Handle(Geom_Plane)::DownCast(SurfaceOf(fn, plane));
    if (pl.IsNull()) QG_RAISE(QG_ERROR_wrong_class, "%s: surface %u is not a plane.", fn, plane);
    ExpectFinite(fn, tolerance, "the tolerance");
    if (tolerance < 0) QG_RAISE(QG_ERROR_bad_tolerance, "%s: the tolerance %g is negative.", fn, tolerance);
    QG_TRY
    const TopoDS_Shape before = b.shape;
    TopoDS_Solid fence = Fence(fn, pl, keep_front != 0, before);
    BRepAlgoAPI_Common common;
    if (!RunAgainst(common, before, {fence}, tolerance))
        QG_RAISE(QG_ERROR_section_failed, "%s: body %u cannot be trimmed by the plane.", fn, body);
    // The history goes with both outcomes below, the empty one included, so that the old
    // sub-shapes can be accounted for whichever way the trim ends.
    Handle(BRepTools_History) history = common.History();
    // Pieces of the body's own kind: a sheet cut along the plane leaves no
    // stray edges or vertices behind as pieces.
    TopAbs_ShapeEnum kind = MainKind(before);
    std::vector<TopoDS_Shape> kept;
    // The test drops whole connected pieces. An edge lying on its own in the plane goes, while an
    // edge still attached to a kept face stays with that face.
    for (const TopoDS_Shape& piece : ConnectedPieces(common.Shape()))
        if (TopExp_Explorer(piece, kind).More()) kept.push_back(piece);
    if (kept.empty()) {
        // The body is emptied through the history first and killed after that. Killing it first
        // would leave no body for the history to be applied to.
        ReplaceBodyShape(body, TopoDS_Shape(), history);
        Kill(body);
        return 0;
    }
    // The kept pieces stay one body.
    TopoDS_Shape result = kept.size() == 1 ? kept.front() : TopoDS_Shape(MakeCompound(kept));
    ReplaceBodyShape(body, result, history);
    // This counts the connected pieces, not bodies: a U-shaped sheet cut across both arms can
    // leave two pieces in one body, and the count is then 2.
    if (n_pieces) *n_pieces = static_cast<int>(kept.size());
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Collects candidate pairs from the inner extrema and from the ends of both intervals, then keeps
// those that pass a first and second order test over the two intervals. Results are sorted by t1.
// If no pair passes, the count is zero and the array stays null.
int QG_CURVE_find_local_minima(tag_t curve1, QG_INTERVAL_t interval1, tag_t curve2, QG_INTERVAL_t interval2,
                               int* n_minima, QG_CURVE_minimum_t** minima) try {
    const char* fn = __func__;
    ExpectPtr(fn, n_minima, "the count output");
    *n_minima = 0;
    // The array is optional while the count is required, so a caller may ask for the number of
    // minima alone.
    if (minima) *minima = nullptr;
    const Handle(Geom_Curve)& c1 = CurveOf(fn, curve1);
    const Handle(Geom_Curve)& c2 = CurveOf(fn, curve2);
    ExpectInterval(fn, c1, interval1);
    ExpectInterval(fn, c2, interval2);
    // Curves closer than this count as touching, and the slope tests below are then skipped,
    // because a joining vector that short has no dependable direction.
    const double precision = LinearPrecision();
    std::vector<QG_CURVE_minimum_t> found;
    QG_TRY
    GeomAdaptor_Curve a1(c1, interval1.value[0], interval1.value[1]);
    GeomAdaptor_Curve a2(c2, interval2.value[0], interval2.value[1]);
    std::vector<Candidate> candidates;
    Extrema_ExtCC ext(a1, a2, interval1.value[0], interval1.value[1], interval2.value[0], interval2.value[1]);
    // Parallel curves have infinitely many nearest pairs, so no list of extrema is read for them;
    // the ends gathered below supply the representatives.
    bool parallel = ext.IsDone() && ext.IsParallel();
    if (ext.IsDone() && !parallel) {
        for (int i = 1; i <= ext.NbExt(); ++i) {
            Extrema_POnCurv p1, p2;
            // The list holds local maxima as well as minima, which is why the pairs are taken as
            // candidates and not as answers.
            ext.Points(i, p1, p2);
            candidates.push_back({p1.Parameter(), p2.Parameter()});
        }
    }
    // Minima at an end of either interval: the end's nearest points on the
    // other curve. For coinciding or parallel curves these are the answer.
    auto endsOnto = [&](const Handle(Geom_Curve)& from, const QG_INTERVAL_t& fromInterval, GeomAdaptor_Curve& onto,
                        const QG_INTERVAL_t& ontoInterval, bool first) {
        for (double t : {fromInterval.value[0], fromInterval.value[1]}) {
            Extrema_ExtPC pc(from->Value(t), onto, ontoInterval.value[0], ontoInterval.value[1]);
            if (!pc.IsDone()) continue;
            for (int i = 1; i <= pc.NbExt(); ++i) {
                if (!pc.IsMin(i)) continue;
                double u = pc.Point(i).Parameter();
                // Here t lies on the curve whose end was projected and u on the other one. The
                // flag puts the two back into the order t1, t2 that the later loop expects.
                candidates.push_back(first ? Candidate{t, u} : Candidate{u, t});
            }
            // The other curve's ends too, which the projection may not list.
            for (double u : {ontoInterval.value[0], ontoInterval.value[1]})
                candidates.push_back(first ? Candidate{t, u} : Candidate{u, t});
        }
    };
    endsOnto(c1, interval1, a2, interval2, true);
    // The second call swaps the roles of the curves. The four end-to-end pairs can come up in both
    // calls, and the repeat test further down drops the doubles.
    endsOnto(c2, interval2, a1, interval1, false);
    const double span1 = interval1.value[1] - interval1.value[0], span2 = interval2.value[1] - interval2.value[0];
    // A curve closed over its interval has no ends there: its bounds are
    // inner points.
    auto closedOver = [&](const Handle(Geom_Curve)& c, const QG_INTERVAL_t& i) {
        // The ends must meet and the tangents there must point the same way. A loop with a corner
        // at its seam fails on the tangents and keeps its ends, since its slope jumps there and a
        // zero gradient cannot be expected.
        gp_Pnt a, b;
        gp_Vec da, db;
        c->D1(i.value[0], a, da);
        c->D1(i.value[1], b, db);
        return a.Distance(b) <= precision && da.IsParallel(db, 1e-9) && da.Dot(db) > 0;
    };
    const bool closed1 = closedOver(c1, interval1), closed2 = closedOver(c2, interval2);
    for (const Candidate& k : candidates) {
        // Clamping keeps rounding in the extrema search from putting a parameter just outside its
        // interval, where the end test and the reported positions would no longer match the
        // interval asked for.
        double t1 = std::clamp(k.t1, interval1.value[0], interval1.value[1]);
        double t2 = std::clamp(k.t2, interval2.value[0], interval2.value[1]);
        gp_Pnt p1, p2;
        gp_Vec d1, dd1, d2, dd2;
        c1->D2(t1, p1, d1, dd1);
        c2->D2(t2, p2, d2, dd2);
        // D runs from the second curve to the first, so it is C1 - C2. This direction fixes the
        // signs of the gradient and Hessian terms below.
        const gp_Vec D(p2, p1);
        const double d = D.Magnitude();
        // f = |C1(t1) - C2(t2)|^2 / 2: its gradient and Hessian.
        const double g[2] = {D.Dot(d1), -D.Dot(d2)};
        // The second derivatives tell near from far. Take a unit circle about the origin, traced
        // at unit speed, and a fixed point (3, 0). At (1, 0) D is (-2, 0) and dd1 is (-1, 0), so
        // h11 = 1 + 2 = 3, a minimum. At (-1, 0) D is (-4, 0) and dd1 is (1, 0), so h11 = 1 - 4 =
        // -3, a maximum.
        const double h11 = d1.Dot(d1) + D.Dot(dd1), h22 = d2.Dot(d2) - D.Dot(dd2), h12 = -d1.Dot(d2);
        // The floor keeps the scale above zero where both curves have a vanishing derivative.
        const double scale = std::max({d1.Magnitude(), d2.Magnitude(), 1e-12});
        // |g| is at most d |C'|: at an extremum the joining vector stands
        // square to the curve, up to the accuracy the extremum was found to.
        const double gradientTolerance = 1e-6 * scale * d;
        // Hessian entries grow with the square of the parametric speed and the determinant with
        // its fourth power, hence the square here and a further square where the determinant is
        // tested.
        const double hessianTolerance = 1e-9 * scale * scale;
        // Each parameter: at its low end (-1), its high end (+1), or inside.
        auto side = [](double t, const QG_INTERVAL_t& i, double span, bool closed) {
            if (closed) return 0;
            // A clamped parameter can equal its bound exactly; the slack also catches one that
            // rounding left a hair inside, which would otherwise be judged as an inner point.
            const double e = 1e-12 * std::max(1.0, span);
            return t <= i.value[0] + e ? -1 : t >= i.value[1] - e ? 1 : 0;
        };
        const int at[2] = {side(t1, interval1, span1, closed1), side(t2, interval2, span2, closed2)};
        // The curves meet there: nothing comes closer.
        bool minimum = true, free[2] = {false, false};
        // At a low end the parameter can only grow, so a positive slope there, say 0.5, means any
        // step inwards moves the curves apart and the end stands as a minimum. At a high end a
        // negative slope does the same. A parameter with no slope is marked free, and its
        // curvature decides next.
        for (int v = 0; v < 2 && minimum && d > precision; ++v) {
            if (std::fabs(g[v]) <= gradientTolerance) {
                free[v] = true;
            } else if (at[v] == 0 || (at[v] < 0 && g[v] < 0) || (at[v] > 0 && g[v] > 0)) {
                // A step into the interval brings the curves closer.
                minimum = false;
            }
        }
        if (minimum && d > precision) {
            // Free parameters alone enter the second order test, as a slope at an end already
            // settles the others. The small negative allowance lets flat valleys pass: two
            // parallel lines at unit speed give h11 = h22 = 1 and h12 = -1, so the determinant is
            // 1 - 1 = 0.
            if (free[0] && free[1])
                minimum = h11 >= -hessianTolerance && h22 >= -hessianTolerance &&
                          h11 * h22 - h12 * h12 >= -hessianTolerance * scale * scale;
            else if (free[0])
                minimum = h11 >= -hessianTolerance;
            else if (free[1])
                minimum = h22 >= -hessianTolerance;
        }
        if (!minimum) continue;
        bool repeat = false;
        // A pair repeats an earlier one when both parameters agree within a margin that grows with
        // the span. Both are compared because one point of a curve can be nearest to two places on
        // the other. The first pair found stays.
        for (const QG_CURVE_minimum_t& m : found)
            if (std::fabs(m.t1 - t1) <= Precision::PConfusion() * std::max(1.0, span1) * 10 &&
                std::fabs(m.t2 - t2) <= Precision::PConfusion() * std::max(1.0, span2) * 10)
                repeat = true;
        if (repeat) continue;
        QG_CURVE_minimum_t m;
        m.t1 = t1;
        m.t2 = t2;
        m.distance = d;
        FromPnt(c1->Value(t1), m.position1);
        FromPnt(c2->Value(t2), m.position2);
        found.push_back(m);
    }
    QG_CATCH
    std::sort(found.begin(), found.end(),
              [](const QG_CURVE_minimum_t& a, const QG_CURVE_minimum_t& b) { return a.t1 < b.t1; });
    *n_minima = static_cast<int>(found.size());
    if (minima && !found.empty()) *minima = HostArray(found);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Finds the single nearest point over the interval, where QG_CURVE_find_local_minima lists
// several. The closer end is the first guess and a projected point replaces it when strictly
// nearer. On a line along x with interval 0 to 10, the position (12, 3) has no foot inside, so t
// is 10 and the distance is the root of 4 + 9, about 3.61.
int QG_CURVE_find_nearest(tag_t curve, QG_INTERVAL_t interval, const double position[3], double* t,
                          double* distance) try {
    const char* fn = __func__;
    const Handle(Geom_Curve)& c = CurveOf(fn, curve);
    ExpectInterval(fn, c, interval);
    gp_Pnt p = ToPnt(fn, position, "the position");
    ExpectPtr(fn, t, "the parameter output");
    QG_TRY
    GeomAdaptor_Curve a(c, interval.value[0], interval.value[1]);
    // The ends are candidates: the nearest point may be an end.
    double best = interval.value[0], bestDistance = p.Distance(c->Value(best));
    double d1 = p.Distance(c->Value(interval.value[1]));
    // With both ends equally far, as on a closed curve, the low end is kept.
    if (d1 < bestDistance) {
        best = interval.value[1];
        bestDistance = d1;
    }
    Extrema_ExtPC pc(p, a, interval.value[0], interval.value[1]);
    if (pc.IsDone())
        for (int i = 1; i <= pc.NbExt(); ++i) {
            // The distance comes back squared and needs its root before it is compared. Local
            // maxima may be in this list too, but they need no filter, since a farther point
            // cannot win.
            double d = std::sqrt(pc.SquareDistance(i));
            if (d < bestDistance) {
                bestDistance = d;
                best = pc.Point(i).Parameter();
            }
        }
    *t = best;
    if (distance) *distance = bestDistance;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Lowers the tolerances on a copy of the body and lets them grow back where the geometry needs it,
// then swaps the copy in under the same tag. The lowering has to come first, because the later
// steps work from the lowered values.
int QG_BODY_reset_precision(tag_t body) try {
    const char* fn = __func__;
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    QG_TRY
    // Tolerances live on the shared shapes: work on a copy, so that shapes
    // kept elsewhere (undo records, other bodies) keep theirs.
    BRepBuilderAPI_Copy copy(b.shape, Standard_True, Standard_False);
    TopoDS_Shape shape = copy.Shape();
    const double precision = LinearPrecision();
    // Edges and vertices are the kinds set outright here; faces keep the tolerance they had.
    ShapeFix_ShapeTolerance fix;
    // Edges and vertices down to the session precision, then each raised
    // again to what its geometry needs.
    fix.SetTolerance(shape, precision, TopAbs_EDGE);
    fix.SetTolerance(shape, precision, TopAbs_VERTEX);
    // Forced, so that edges already flagged as consistent are measured again. Otherwise their flag
    // would let them keep the lowered tolerance although the space curve and the curves on the
    // faces lie further apart.
    BRepLib::SameParameter(shape, precision, Standard_True);
    // Restores the order the topology needs after the edges have changed: an edge no tighter than
    // its faces and a vertex no tighter than its edges.
    BRepLib::UpdateTolerances(shape, Standard_True);
    TopTools_ListOfShape args;
    args.Append(b.shape);
    // The copy shares no sub-shape with the old body, so this record is the link from old faces,
    // edges and vertices to their copies.
    Handle(BRepTools_History) history = new BRepTools_History(args, copy);
    ReplaceBodyShape(body, shape, history);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Interpolates a periodic B-spline through the positions in the order given. The loop is closed
// from the last position to the first, so the first must not be given again at the end: a square
// takes four positions, not five.
int QG_BCURVE_create_periodic_spline(int n_positions, const double (*positions)[3], tag_t* bcurve) try {
    const char* fn = __func__;
    ExpectCount(fn, n_positions, "the number of positions");
    ExpectPtr(fn, positions, "the positions");
    ExpectPtr(fn, bcurve, "the B-curve output");
    *bcurve = NULL_TAG;
    for (int i = 0; i < n_positions; ++i)
        for (int k = 0; k < 3; ++k) ExpectFinite(fn, positions[i][k], "a position");
    if (n_positions < 3)
        QG_RAISE(QG_ERROR_curve_failed, "%s: a closed spline needs three positions, not %d.", fn, n_positions);
    const double precision = LinearPrecision();
    Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, n_positions);
    for (int i = 0; i < n_positions; ++i) {
        const gp_Pnt p(positions[i][0], positions[i][1], positions[i][2]);
        // The array starts at 1, so index i holds position i - 1, the one before this. Neighbours
        // at the same place would give a chord of no length and so no step between their
        // parameters.
        if (i > 0 && p.Distance(points->Value(i)) <= precision)
            QG_RAISE(QG_ERROR_curve_failed, "%s: positions %d and %d coincide.", fn, i - 1, i);
        points->SetValue(i + 1, p);
    }
    const gp_Pnt first = points->Value(1);
    const double closing = first.Distance(points->Value(n_positions));
    // The closing chord is a neighbour pair too, which the loop above does not reach.
    if (closing <= precision)
        QG_RAISE(QG_ERROR_curve_failed, "%s: the last position repeats the first.", fn);
    QG_TRY
    // Open CASCADE closes the parametrisation itself (chord lengths round
    // the loop).
    GeomAPI_Interpolate interpolate(points, Standard_True, precision);
    interpolate.Perform();
    if (!interpolate.IsDone()) QG_RAISE(QG_ERROR_curve_failed, "%s: the positions cannot be interpolated.", fn);
    *bcurve = CreateCurve(interpolate.Curve());
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// A transform that is not general goes through Geom's own Transformed, which returns a new curve
// and leaves the original alone. A general one may stretch unevenly, which can turn a circle into
// something else, so it takes the AffineCurve path.
int QG_CURVE_make_transformed(tag_t curve, tag_t transf, tag_t* moved) try {
    const char* fn = __func__;
    const Handle(Geom_Curve)& c = CurveOf(fn, curve);
    Entity& t = Expect(fn, transf, QG_CLASS_transf, "transform");
    ExpectPtr(fn, moved, "the curve output");
    *moved = NULL_TAG;
    QG_TRY
    Handle(Geom_Curve) copy = t.general ? AffineCurve(c, t.gtrsf) : Handle(Geom_Curve)::DownCast(c->Transformed(t.trsf));
    *moved = CreateCurve(copy);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// The answer is the larger of the session precision and the vertex's own tolerance. With a session
// precision of 1e-5, a vertex at 1e-7 reports 1e-5 and one at 3e-4 reports 3e-4.
int QG_VERTEX_ask_precision(tag_t vertex, double* precision) try {
    const char* fn = __func__;
    Entity& v = Expect(fn, vertex, QG_CLASS_vertex, "vertex");
    ExpectPtr(fn, precision, "the precision output");
    QG_TRY
    *precision = std::max(LinearPrecision(), BRep_Tool::Tolerance(TopoDS::Vertex(v.shape)));
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Makes a new body from the edges where the plane meets the given one, which is itself left as it
// was. A plane that misses the body is not an error: the call succeeds and the wire stays
// NULL_TAG.
int QG_BODY_section_with_plane(tag_t body, tag_t plane, double tolerance, tag_t* wire) try {
    const char* fn = __func__;
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    Handle(Geom_Plane) pl = Handle(Geom_Plane)::DownCast(SurfaceOf(fn, plane));
    if (pl.IsNull()) QG_RAISE(QG_ERROR_wrong_class, "%s: surface %u is not a plane.", fn, plane);
    ExpectFinite(fn, tolerance, "the tolerance");
    if (tolerance < 0) QG_RAISE(QG_ERROR_bad_tolerance, "%s: the tolerance %g is negative.", fn, tolerance);
    ExpectPtr(fn, wire, "the wire output");
    *wire = NULL_TAG;
    QG_TRY
    BRepAlgoAPI_Section cut(b.shape, pl->Pln(), Standard_False);
    // The section was constructed without computing at once, so that the fuzzy value and the
    // approximation flag are in place before Build reads them.
    if (tolerance > 0) cut.SetFuzzyValue(tolerance);
    cut.Approximation(Standard_True);
    cut.Build();
    if (!cut.IsDone()) QG_RAISE(QG_ERROR_section_failed, "%s: body %u cannot be cut by the plane.", fn, body);
    std::vector<TopoDS_Shape> edges;
    // The edges are taken in the order the explorer meets them and are not sorted into a chain.
    for (TopExp_Explorer e(cut.Shape(), TopAbs_EDGE); e.More(); e.Next()) edges.push_back(e.Current());
    if (!edges.empty()) *wire = CreateBody(MakeCompound(edges));
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
