// Edges: split at points, given curves and vertex positions, and offset
// within the faces of their body.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Precision.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <cmath>
#include <functional>

#include "kernel_imprint.h"
#include "kernel_ops_internal.h"

using namespace Vemo::Kernel;

namespace {

// Tells wire edges from edges of faces, which the callers treat differently. FindIndex gives 0 for
// an edge not in the map, and that counts as bounding nothing, like an empty list.
bool BoundsFaces(const Entity& edge) {
    BodyCache& c = Cache(At(edge.body));
    int k = c.edgeFaces.FindIndex(edge.shape);
    return k > 0 && !c.edgeFaces(k).IsEmpty();
}

// An edge on the curve between two vertices at the parameters, running as
// `like` runs relative to its curve.
TopoDS_Edge EdgeOn(const Handle(Geom_Curve)& curve, const TopoDS_Vertex& v1, double t1, const TopoDS_Vertex& v2,
                   double t2, TopAbs_Orientation like) {
    // Built along the curve first, v1 at t1 and v2 at t2, so callers pass t1 below t2 even for a
    // reversed edge. The reversal comes last and changes the orientation alone, not the range or
    // the vertex parameters.
    BRep_Builder b;
    TopoDS_Edge e;
    b.MakeEdge(e, curve, LinearPrecision());
    b.Add(e, v1.Oriented(TopAbs_FORWARD));
    b.Add(e, v2.Oriented(TopAbs_REVERSED));
    b.Range(e, t1, t2);
    b.UpdateVertex(v1, t1, e, BRep_Tool::Tolerance(v1));
    b.UpdateVertex(v2, t2, e, BRep_Tool::Tolerance(v2));
    return like == TopAbs_REVERSED ? TopoDS::Edge(e.Reversed()) : e;
}

// Splits an edge at a parameter of its curve: the piece at the start of the
// edge's direction keeps its tag, the other piece and the vertex between
// them are new. Edges of wires are rebuilt directly; edges of faces are
// split with Open CASCADE's splitter.
void SplitEdge(const char* fn, tag_t edge, double t, tag_t* newVertex, tag_t* newEdge) {
    Entity& e = At(edge);
    tag_t body = e.body;
    const TopoDS_Edge& ed = TopoDS::Edge(e.shape);
    double f, l;
    Handle(Geom_Curve) c = EdgeCurve(ed, f, l);
    if (c.IsNull()) QG_RAISE(QG_ERROR_no_geometry, "%s: edge %u has no curve.", fn, edge);
    // The margin keeps both pieces longer than parametric confusion, which is 1e-9. An edge over 0
    // to 50 gets a margin of 5e-8, so a split at 0 or at 49.99999999 is refused.
    double slack = Precision::PConfusion() * std::max(1.0, l - f);
    if (t <= f + slack || t >= l - slack)
        QG_RAISE(QG_ERROR_bad_parameter, "%s: the split point lies at or beyond an end of edge %u.", fn, edge);
    gp_Pnt at = c->Value(t);
    TopoDS_Vertex mid;
    BRep_Builder b;
    b.MakeVertex(mid, at, LinearPrecision());
    TopoDS_Shape after;
    Handle(BRepTools_History) h;
    TopoDS_Shape first, second;  // the pieces in the edge's direction
    if (!BoundsFaces(e)) {
        TopoDS_Vertex v1, v2;
        // These follow the curve, v1 at f and v2 at l, whichever way the edge itself runs. EdgeOn
        // needs them in that order.
        TopExp::Vertices(TopoDS::Edge(ed.Oriented(TopAbs_FORWARD)), v1, v2);
        TopoDS_Edge a = EdgeOn(c, v1, f, mid, t, ed.Orientation());
        TopoDS_Edge z = EdgeOn(c, mid, t, v2, l, ed.Orientation());
        bool reversed = ed.Orientation() == TopAbs_REVERSED;
        // A reversed edge runs against its curve. With the range 0 to 10 and a split at 4, its
        // direction meets 10 to 4 first, so z is the first piece and a the second.
        first = reversed ? z : a;
        second = reversed ? a : z;
        // The wire holding the edge gets both pieces in its place.
        std::function<TopoDS_Shape(const TopoDS_Shape&)> rebuild = [&](const TopoDS_Shape& s) -> TopoDS_Shape {
            // Other edges go back unchanged, which ends the recursion and lets them keep their
            // identity and vertices.
            if (s.ShapeType() == TopAbs_EDGE) return s;
            TopoDS_Shape copy = s.EmptyCopied();
            // Children are read without the parent's orientation and location, because the emptied
            // copy still carries both and they would otherwise apply twice.
            for (TopoDS_Iterator it(s, Standard_False, Standard_False); it.More(); it.Next()) {
                if (it.Value().IsSame(ed)) {
                    // The edge may be used the other way round in its wire. The pieces then swap
                    // places and are each reversed, so that the wire still passes through them end
                    // to end.
                    bool same = it.Value().Orientation() == ed.Orientation();
                    TopoDS_Shape p1 = same ? first : second.Reversed(), p2 = same ? second : first.Reversed();
                    b.Add(copy, p1);
                    b.Add(copy, p2);
                } else {
                    b.Add(copy, rebuild(it.Value()));
                }
            }
            // The emptied copy starts without the closed flag, and a closed wire would read as
            // open without this line.
            copy.Closed(s.Closed());
            return copy;
        };
        after = rebuild(At(body).shape);
        h = new BRepTools_History;
        // Listed in the edge's direction, because the piece recorded first is the one meant to
        // keep the edge's tag.
        h->AddModified(ed, first);
        h->AddModified(ed, second);
    } else {
        BRepAlgoAPI_Splitter splitter;
        // The new vertex is the cutting tool, so the faces round the edge are rebuilt with both
        // pieces, which the direct rebuild for wires does not do.
        if (!RunAgainst(splitter, At(body).shape, {mid}))
            QG_RAISE(QG_ERROR_imprint_failed, "%s: edge %u cannot be split.", fn, edge);
        std::vector<TopoDS_Shape> parts = Members(splitter.Shape());
        // The splitter wraps its result in a compound; a single part is unwrapped so that the body
        // does not gain a level.
        after = parts.size() == 1 ? parts.front() : splitter.Shape();
        h = splitter.History();
        const TopTools_ListOfShape& pieces = h->Modified(ed);
        // Exactly two pieces are needed, since the code below names one first and the other
        // second.
        if (pieces.Extent() != 2) QG_RAISE(QG_ERROR_imprint_failed, "%s: edge %u was not split in two.", fn, edge);
        // Order the pieces along the edge's direction.
        gp_Pnt start = BRep_Tool::Pnt(TopExp::FirstVertex(ed, Standard_True));
        const TopoDS_Shape& p1 = pieces.First();
        const TopoDS_Shape& p2 = pieces.Last();
        BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(start).Vertex(), p1);
        // The piece that touches the edge's start point, within ten times the session precision,
        // is the first one.
        bool p1First = d.IsDone() && d.NbSolution() > 0 && d.Value() < 10 * LinearPrecision();
        first = p1First ? p1 : p2;
        second = p1First ? p2 : p1;
        // The splitter lists the two pieces in its own order, so a new history is written: the
        // other sub-shapes are carried over from the splitter's record and the pair is added in
        // the wanted order.
        Handle(BRepTools_History) ordered = new BRepTools_History;
        TopTools_IndexedMapOfShape subs = SubShapes(At(body).shape), now = SubShapes(after);
        for (int i = 1; i <= subs.Extent(); ++i) {
            if (subs(i).IsSame(ed)) continue;
            for (const TopoDS_Shape& img : Follow({h}, subs(i), now))
                if (!img.IsSame(subs(i))) ordered->AddModified(subs(i), img);
        }
        ordered->AddModified(ed, first);
        ordered->AddModified(ed, second);
        h = ordered;
    }
    // The tags of the new edge and vertex are looked up below this call, as they exist in the body
    // once it holds the new shape.
    ReplaceBodyShape(body, after, h);
    if (newEdge) *newEdge = TagOfSubShape(body, second);
    if (newVertex) {
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(TopoDS::Edge(second), v1, v2);
        // The vertex is read from the pieces and not taken from mid, since the splitter may have
        // put a vertex of its own there.
        TopoDS_Vertex shared = v1.IsSame(TopExp::FirstVertex(TopoDS::Edge(first))) ||
                                       v1.IsSame(TopExp::LastVertex(TopoDS::Edge(first)))
                                   ? v1
                                   : v2;
        *newVertex = TagOfSubShape(body, shared);
    }
}

}  // namespace

// Projects the point onto the edge and splits there through SplitEdge. A point at an end succeeds
// as well but leaves new_edge at NULL_TAG, which is how a caller tells the two outcomes apart.
int QG_EDGE_imprint_point(tag_t edge, tag_t point, tag_t* new_vertex, tag_t* new_edge) try {
    const char* fn = __func__;
    Entity& e = Expect(fn, edge, QG_CLASS_edge, "edge");
    Entity& p = Expect(fn, point, QG_CLASS_point, "point");
    if (new_vertex) *new_vertex = NULL_TAG;
    if (new_edge) *new_edge = NULL_TAG;
    QG_TRY
    double f, l;
    Handle(Geom_Curve) c = EdgeCurve(e.shape, f, l);
    if (c.IsNull()) QG_RAISE(QG_ERROR_no_geometry, "%s: edge %u has no curve.", fn, edge);
    GeomAPI_ProjectPointOnCurve proj(p.point, c, f, l);
    // A loosely fitted edge accepts points as far off as its own tolerance; a tight one still
    // allows ten times the session precision.
    double tol = std::max(BRep_Tool::Tolerance(TopoDS::Edge(e.shape)), 10 * LinearPrecision());
    // The count is tested first, because asking for the lowest distance raises when the projection
    // found nothing.
    if (proj.NbPoints() == 0 || proj.LowerDistance() > tol)
        QG_RAISE(QG_ERROR_not_on_geometry, "%s: the point does not lie on edge %u.", fn, edge);
    double t = proj.LowerDistanceParameter();
    // At an end: the vertex there, no new edge.
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(TopoDS::Edge(e.shape), v1, v2, Standard_True);
    // The ends are looked at before splitting, as SplitEdge refuses a parameter at an end.
    for (const TopoDS_Vertex& v : {v1, v2})
        if (!v.IsNull() && BRep_Tool::Pnt(v).Distance(p.point) <= tol) {
            if (new_vertex) *new_vertex = TagOfSubShape(e.body, v);
            return 0;
        }
    SplitEdge(fn, edge, t, new_vertex, new_edge);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Splits at the middle of the parameter range, 5 for a range of 0 to 10. That is half the length
// only where the curve runs at constant speed.
int QG_EDGE_euler_split(tag_t edge, tag_t* new_edge, tag_t* new_vertex) try {
    const char* fn = __func__;
    Entity& e = Expect(fn, edge, QG_CLASS_edge, "edge");
    if (new_edge) *new_edge = NULL_TAG;
    if (new_vertex) *new_vertex = NULL_TAG;
    QG_TRY
    double f, l;
    Handle(Geom_Curve) c = EdgeCurve(e.shape, f, l);
    if (c.IsNull()) QG_RAISE(QG_ERROR_no_geometry, "%s: edge %u has no curve.", fn, edge);
    SplitEdge(fn, edge, 0.5 * (f + l), new_vertex, new_edge);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Gives wire edges new curves between the vertices they already have. All edges are checked first,
// and the replacements are then applied together, so a failure part way leaves the body unchanged.
int QG_EDGE_attach_curves(int n_edges, const tag_t* edges, const tag_t* curves) try {
    const char* fn = __func__;
    ExpectCount(fn, n_edges, "the number of edges", false);
    ExpectPtr(fn, edges, "the edge array");
    ExpectPtr(fn, curves, "the curve array");
    tag_t body = NULL_TAG;
    for (int i = 0; i < n_edges; ++i) {
        Entity& e = Expect(fn, edges[i], QG_CLASS_edge, "edge");
        // Called for its check alone, so that a bad curve tag is reported before any edge is
        // rebuilt.
        CurveOf(fn, curves[i]);
        if (BoundsFaces(e))
            QG_RAISE(QG_ERROR_unsupported, "%s: edge %u bounds faces; only wire edges take new curves.", fn, edges[i]);
        ExpectSameBody(fn, body, e, "edges");
    }
    QG_TRY
    Handle(BRepTools_ReShape) rs = new BRepTools_ReShape;
    for (int i = 0; i < n_edges; ++i) {
        const TopoDS_Edge& ed = TopoDS::Edge(At(edges[i]).shape);
        // The edge gets its own copy, so it does not share geometry with the curve the caller
        // holds.
        Handle(Geom_Curve) c = Handle(Geom_Curve)::DownCast(CurveOf(fn, curves[i])->Copy());
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(TopoDS::Edge(ed.Oriented(TopAbs_FORWARD)), v1, v2);
        double t[2];
        int k = 0;
        for (const TopoDS_Vertex& v : {v1, v2}) {
            GeomAPI_ProjectPointOnCurve proj(BRep_Tool::Pnt(v), c);
            double tol = std::max(BRep_Tool::Tolerance(v), 10 * LinearPrecision());
            if (proj.NbPoints() == 0 || proj.LowerDistance() > tol)
                QG_RAISE(QG_ERROR_not_on_geometry, "%s: the ends of edge %u do not lie on curve %u.", fn, edges[i],
                         curves[i]);
            t[k++] = proj.LowerDistanceParameter();
        }
        // An edge closed at one vertex projects both ends to the same parameter. One period is
        // added to make a full turn: on a circle with both at 1, the range becomes 1 to about
        // 7.28.
        if (v1.IsSame(v2) && c->IsPeriodic()) t[1] = t[0] + c->Period();
        // If the new curve runs against the old direction, the ends swap and the edge is reversed
        // to make up for it. Parameters 8 and 3 give the range 3 to 8, and the edge still leads
        // from v1 to v2.
        bool forward = t[0] < t[1];
        TopoDS_Edge made = forward ? EdgeOn(c, v1, t[0], v2, t[1], TopAbs_FORWARD)
                                   : EdgeOn(c, v2, t[1], v1, t[0], TopAbs_REVERSED);
        rs->Replace(ed.Oriented(TopAbs_FORWARD), made);
    }
    // The old vertices were reused, so neighbouring edges still meet after the exchange.
    TopoDS_Shape after = rs->Apply(At(body).shape);
    ReplaceBodyShape(body, after, rs->History());
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Moves vertices of a wire body to given points by trimming or extending the edges there along
// their own curves. The curves do not change, so each point must lie on the curves of all edges
// that meet at its vertex.
int QG_VERTEX_attach_points(int n_vertices, const tag_t* vertices, const tag_t* points) try {
    const char* fn = __func__;
    ExpectCount(fn, n_vertices, "the number of vertices", false);
    ExpectPtr(fn, vertices, "the vertex array");
    ExpectPtr(fn, points, "the point array");
    tag_t body = NULL_TAG;
    for (int i = 0; i < n_vertices; ++i) {
        Entity& v = Expect(fn, vertices[i], QG_CLASS_vertex, "vertex");
        Expect(fn, points[i], QG_CLASS_point, "point");
        ExpectSameBody(fn, body, v, "vertices");
    }
    BodyCache& c = Cache(At(body));
    if (c.faces.Extent() > 0)
        QG_RAISE(QG_ERROR_unsupported, "%s: body %u has faces; only vertices of wires are moved.", fn, body);
    QG_TRY
    // The new vertices, and every edge at a moved vertex re-trimmed on its curve.
    TopTools_DataMapOfShapeShape moved;
    for (int i = 0; i < n_vertices; ++i) {
        TopoDS_Vertex nv;
        // One new vertex is made per moved one and shared by the edges that met there, which keeps
        // the wire connected.
        BRep_Builder().MakeVertex(nv, At(points[i]).point, LinearPrecision());
        moved.Bind(At(vertices[i]).shape.Oriented(TopAbs_FORWARD), nv);
    }
    Handle(BRepTools_ReShape) rs = new BRepTools_ReShape;
    for (int k = 1; k <= c.edges.Extent(); ++k) {
        const TopoDS_Edge& ed = TopoDS::Edge(c.edges(k));
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(TopoDS::Edge(ed.Oriented(TopAbs_FORWARD)), v1, v2);
        bool m1 = moved.IsBound(v1.Oriented(TopAbs_FORWARD)), m2 = moved.IsBound(v2.Oriented(TopAbs_FORWARD));
        if (!m1 && !m2) continue;
        double f, l;
        Handle(Geom_Curve) curve = EdgeCurve(ed, f, l);
        double t[2] = {f, l};
        TopoDS_Vertex ends[2] = {v1, v2};
        for (int j = 0; j < 2; ++j) {
            // An end that is not moved keeps its vertex and its old parameter.
            if (!(j == 0 ? m1 : m2)) continue;
            ends[j] = TopoDS::Vertex(moved(ends[j].Oriented(TopAbs_FORWARD)));
            // The whole curve is searched and not just the edge's range, so a point beyond the old
            // end can lengthen the edge.
            GeomAPI_ProjectPointOnCurve proj(BRep_Tool::Pnt(ends[j]), curve);
            if (proj.NbPoints() == 0 || proj.LowerDistance() > 10 * LinearPrecision())
                QG_RAISE(QG_ERROR_not_on_geometry, "%s: a point does not lie on the curve of edge %u.", fn,
                         TagOfSubShape(body, ed));
            t[j] = proj.LowerDistanceParameter();
        }
        // The range must still run upwards. For an edge over 0 to 10, moving its start to 4 leaves
        // 4 to 10, while moving it to 12 would turn the edge round and is refused.
        if (t[1] - t[0] <= Precision::PConfusion())
            QG_RAISE(QG_ERROR_bad_value, "%s: the points leave edge %u empty or backwards.", fn,
                     TagOfSubShape(body, ed));
        rs->Replace(ed.Oriented(TopAbs_FORWARD), EdgeOn(curve, ends[0], t[0], ends[1], t[1], TopAbs_FORWARD));
    }
    TopoDS_Shape after = rs->Apply(At(body).shape);
    Handle(BRepTools_History) h = rs->History();
    // The vertices keep their tags on their new places.
    TopTools_IndexedMapOfShape now;
    TopExp::MapShapes(after, TopAbs_VERTEX, now);
    // The reshaper was told about edges alone, so the vertex changes are added by hand. A vertex
    // that is not in the result or is on record as removed gets no entry.
    for (TopTools_DataMapIteratorOfDataMapOfShapeShape it(moved); it.More(); it.Next())
        if (now.Contains(it.Value()) && !h->IsRemoved(it.Key())) h->AddModified(it.Key(), it.Value());
    ReplaceBodyShape(body, after, h);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Draws a curve beside each edge at the given distance, lays it on the body and imprints it there.
// Left and right are taken in the edge's own direction as seen with the face normal towards the
// viewer; a negative distance changes the side.
int QG_EDGE_offset_on_body(int n_edges, const tag_t* edges, int side, double distance,
                           const QG_EDGE_offset_on_body_o_t* options, int* n_new_edges, tag_t** new_edges,
                           QG_TRACK_r_t* tracking, QG_RESULT_r_t* results) try {
    const char* fn = __func__;
    ClearOutputs(tracking, results);
    ExpectCount(fn, n_edges, "the number of edges", false);
    ExpectPtr(fn, edges, "the edge array");
    ExpectFinite(fn, distance, "the distance");
    if (side != QG_offset_side_left && side != QG_offset_side_right)
        QG_RAISE(QG_ERROR_bad_option, "%s: %d is not a side.", fn, side);
    double tolerance = 10 * LinearPrecision();
    if (options) {
        ExpectVersion(fn, options->o_t_version, 1, 2);
        // A zero tolerance in the options means the default set above.
        if (options->tolerance != 0) tolerance = ToleranceOf(fn, options->tolerance);
    }
    tag_t body = NULL_TAG;
    for (int i = 0; i < n_edges; ++i) {
        Entity& e = Expect(fn, edges[i], QG_CLASS_edge, "edge");
        ExpectSameBody(fn, body, e, "edges");
        if (!BoundsFaces(e)) QG_RAISE(QG_ERROR_wrong_class, "%s: edge %u lies on no face.", fn, edges[i]);
    }
    if (n_new_edges) *n_new_edges = 0;
    if (new_edges) *new_edges = nullptr;
    QG_TRY
    Entity& b = At(body);
    BodyCache& c = Cache(b);
    // Each edge's offset: points moved across it within its face (by the
    // right hand about the face normal for the left side) and laid back onto
    // the faces, joined by a curve.
    std::vector<ImprintTool> tools;
    for (int i = 0; i < n_edges; ++i) {
        const TopoDS_Edge& ed = TopoDS::Edge(At(edges[i]).shape);
        // For an edge between two faces the first one listed decides the normal, and with it which
        // side is left.
        const TopoDS_Face& face = TopoDS::Face(c.edgeFaces(c.edgeFaces.FindIndex(ed)).First());
        BRepAdaptor_Curve curve(ed);
        bool rev = ed.Orientation() == TopAbs_REVERSED;
        const int n = 32;
        Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, n + 1);
        Handle(Geom_Surface) s = BRep_Tool::Surface(face);
        for (int k = 0; k <= n; ++k) {
            double f = curve.FirstParameter(), l = curve.LastParameter();
            // The samples follow the edge and not its curve. A reversed edge over 0 to 10 starts
            // at 10 and goes down in 32 steps of 0.3125, and its derivative is flipped to match.
            double t = rev ? l - (l - f) * k / n : f + (l - f) * k / n;
            gp_Pnt p;
            gp_Vec d;
            curve.D1(t, p, d);
            if (rev) d.Reverse();
            // The normal is needed at the sample, so its surface parameters are found by
            // projecting the point onto the face's surface.
            GeomAPI_ProjectPointOnSurf proj(p, s);
            double u = 0, v = 0;
            if (proj.NbPoints() > 0) proj.LowerDistanceParameters(u, v);
            BRepAdaptor_Surface a(face);
            BRepLProp_SLProps props(a, u, v, 1, LinearPrecision());
            if (!props.IsNormalDefined() || d.Magnitude() < gp::Resolution())
                QG_RAISE(QG_ERROR_degenerate, "%s: edge %u has no direction across its face.", fn, edges[i]);
            gp_Vec nrm(props.Normal());
            // The adaptor gives the surface normal, which points into the material on a reversed
            // face of a solid; unflipped, left and right would trade places there.
            if (face.Orientation() == TopAbs_REVERSED) nrm.Reverse();
            // With the normal along +z and the edge along +x the product is +y, which is left. A
            // distance of 2 then moves the sample from (x, 0, 0) to (x, 2, 0).
            gp_Vec across = nrm.Crossed(d).Normalized();
            if (side == QG_offset_side_right) across.Reverse();
            gp_Pnt q = p.Translated(across * distance);
            // Back onto the body's faces.
            BRepExtrema_DistShapeShape back(BRepBuilderAPI_MakeVertex(q).Vertex(), b.shape);
            // On a curved face the straight step leaves the surface. The nearest point on the
            // whole body is taken, so a sample can also land on a neighbouring face.
            if (back.IsDone() && back.NbSolution() > 0) q = back.PointOnShape2(1);
            pts->SetValue(k + 1, q);
        }
        GeomAPI_Interpolate interp(pts, Standard_False, LinearPrecision());
        interp.Perform();
        if (!interp.IsDone()) QG_RAISE(QG_ERROR_imprint_failed, "%s: edge %u cannot be offset.", fn, edges[i]);
        // One tool is added per edge and in the same order, so tool i belongs to edge i in the
        // records below. It also carries the tag of the edge it came from.
        tools.push_back({BRepBuilderAPI_MakeEdge(interp.Curve()).Edge(), edges[i]});
    }
    // Imprint the offsets together; each edge's record lists what its offset made.
    Tracker inner(nullptr);
    Tracker tracker(tracking);
    std::vector<std::vector<tag_t>> perTool;
    // The imprint reports to a tracker without an output, and the caller's records are written
    // from the per-tool lists instead, so they name the edges that were offset.
    std::vector<tag_t> all = ImprintEdges(fn, body, tools, tolerance, inner, &perTool);
    // An edge whose offset made nothing gets no record.
    for (size_t i = 0; i < tools.size(); ++i)
        if (!perTool[i].empty()) tracker.Add(QG_TRACK_create, {edges[i]}, perTool[i]);
    tracker.HandOut();
    SetResult(results, QG_offset_on_body_ok);
    // The array is handed out together with its count; without a count output it stays null.
    if (n_new_edges) HandOut(fn, all, n_new_edges, new_edges);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
