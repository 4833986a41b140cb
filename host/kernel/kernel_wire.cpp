// Wire bodies: made from curves or edges, split into their connected
// pieces, and the direction of their edges.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_FindPlane.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <Geom_Plane.hxx>
#include <ShapeFix_Face.hxx>
#include <TopTools_ListOfShape.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>

#include "kernel_ops_internal.h"
#include "vemo/kernel_combine.h"
#include "kernel_wire.h"

namespace Vemo {
namespace Kernel {

// Works in passes: sample the ends of the items, merge near ends into shared vertices, build one
// edge per item, split the items into connected groups, then order each group as a wire. In the
// result, edges is indexed by item while order lists item indices as the wires take them, so
// callers walk order and look up edges[i] with it.
WireBuild BuildWireBody(const char* fn, const std::vector<WireItem>& items, double tolerance, bool allowDisjoint,
                        bool allowBranches) {
    const size_t n = items.size();
    // Ends of every item, clustered into shared vertices within the tolerance.
    std::vector<gp_Pnt> ends(2 * n);
    for (size_t i = 0; i < n; ++i) {
        const WireItem& it = items[i];
        // An interval that runs backwards is refused here too, since t1 - t0 is then negative. The
        // direction of an item is carried by its reversed flag, not by the order of its
        // parameters.
        if (it.t1 - it.t0 <= Precision::PConfusion())
            QG_RAISE(QG_ERROR_bad_parameter, "%s: the interval of curve %zu is empty.", fn, i);
        ends[2 * i] = it.curve->Value(it.t0);
        ends[2 * i + 1] = it.curve->Value(it.t1);
        // Ends that meet do not by themselves make an item too short: an arc that nearly closes
        // has them together as well. The midpoint tells the two apart, as it lies far from the
        // ends on such an arc and near them on a tiny piece.
        if (ends[2 * i].Distance(ends[2 * i + 1]) <= tolerance && !it.curve->IsClosed() &&
            it.curve->Value(0.5 * (it.t0 + it.t1)).Distance(ends[2 * i]) <= tolerance)
            QG_RAISE(QG_ERROR_bad_parameter, "%s: curve %zu is shorter than the tolerance.", fn, i);
    }
    // Union-find over the 2n ends, where item i owns slots 2i and 2i + 1. Merging is transitive:
    // with a tolerance of 0.01, ends at 0, 0.008 and 0.016 on a line become one cluster, although
    // the outer two are 0.016 apart.
    std::vector<int> parent(2 * n);
    std::iota(parent.begin(), parent.end(), 0);
    // Shortens the path as it looks up, so later lookups of the same end are quick. The root is
    // just some end of the cluster; it serves below as the key of the cluster's vertex.
    std::function<int(int)> root = [&](int i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
    for (size_t a = 0; a < ends.size(); ++a)
        for (size_t b = a + 1; b < ends.size(); ++b)
            if (ends[a].Distance(ends[b]) <= tolerance) parent[root(static_cast<int>(a))] = root(static_cast<int>(b));
    BRep_Builder builder;
    std::map<int, TopoDS_Vertex> vertexOf;
    std::map<int, std::vector<int>> members;
    for (size_t a = 0; a < ends.size(); ++a) members[root(static_cast<int>(a))].push_back(static_cast<int>(a));
    for (auto& [r, list] : members) {
        gp_XYZ mean(0, 0, 0);
        for (int a : list) mean += ends[a].XYZ();
        mean /= static_cast<double>(list.size());
        double spread = 0;
        for (int a : list) spread = std::max(spread, ends[a].Distance(gp_Pnt(mean)));
        TopoDS_Vertex v;
        // The vertex sits at the mean of its ends, so its tolerance has to reach the farthest of
        // them for the edges' curves to end inside it; the factor 1.001 keeps that end off the
        // very border. Ends at 0, 0.008 and 0.016 give a mean of 0.008 and a tolerance of
        // 0.008008, if that is above the linear precision.
        builder.MakeVertex(v, gp_Pnt(mean), std::max(LinearPrecision(), 1.001 * spread));
        vertexOf[r] = v;
    }
    WireBuild out;
    std::vector<TopoDS_Edge> edges(n);
    std::vector<int> startOf(n), endOf(n);
    for (size_t i = 0; i < n; ++i) {
        const WireItem& it = items[i];
        // These follow the curve's parameter and ignore the reversed flag. The grouping and
        // ordering below only need to know which vertices an item touches, so they work on chains
        // whose edges point in mixed directions.
        startOf[i] = root(static_cast<int>(2 * i));
        endOf[i] = root(static_cast<int>(2 * i + 1));
        TopoDS_Edge e;
        builder.MakeEdge(e, it.curve, LinearPrecision());
        builder.Add(e, vertexOf[startOf[i]].Oriented(TopAbs_FORWARD));
        builder.Add(e, vertexOf[endOf[i]].Oriented(TopAbs_REVERSED));
        builder.Range(e, it.t0, it.t1);
        builder.UpdateVertex(vertexOf[startOf[i]], it.t0, e, BRep_Tool::Tolerance(vertexOf[startOf[i]]));
        builder.UpdateVertex(vertexOf[endOf[i]], it.t1, e, BRep_Tool::Tolerance(vertexOf[endOf[i]]));
        // The edge is built along its curve first and turned as a whole afterwards; its curve and
        // range stay as they are and just the orientation changes.
        edges[i] = it.reversed ? TopoDS::Edge(e.Reversed()) : e;
    }
    // Vertex degrees and the connected groups of items.
    std::map<int, std::vector<size_t>> at;
    for (size_t i = 0; i < n; ++i) {
        at[startOf[i]].push_back(i);
        // An item that starts and ends at the same vertex is listed there once, so a lone closed
        // curve has one user at its vertex and the walks below stop at it.
        if (endOf[i] != startOf[i]) at[endOf[i]].push_back(i);
    }
    // Three curves that meet at one point make a list of three and are refused, unless branches
    // are allowed.
    for (auto& [v, list] : at)
        if (list.size() > 2 && !allowBranches)
            QG_RAISE(QG_ERROR_wire_from_edges, "%s: %zu curves meet at one point; a wire is a chain.", fn, list.size());
    // Flood fill through shared vertices. Groups are numbered by their first item: if items 0 and
    // 2 touch and item 1 lies apart, group becomes 0, 1, 0.
    std::vector<int> group(n, -1);
    int groups = 0;
    for (size_t i = 0; i < n; ++i) {
        if (group[i] >= 0) continue;
        std::vector<size_t> stack{i};
        group[i] = groups;
        while (!stack.empty()) {
            size_t k = stack.back();
            stack.pop_back();
            for (int v : {startOf[k], endOf[k]})
                for (size_t m : at[v])
                    if (group[m] < 0) {
                        group[m] = groups;
                        stack.push_back(m);
                    }
        }
        ++groups;
    }
    if (groups > 1 && !allowDisjoint)
        QG_RAISE(QG_ERROR_wire_from_edges, "%s: the curves make %d separate chains, not one wire.", fn, groups);

    // Each group becomes a wire in chain order: from the end reached by
    // walking back from its first item (or from its first item when closed).
    std::vector<TopoDS_Shape> wires;
    for (int g = 0; g < groups; ++g) {
        size_t first = std::find(group.begin(), group.end(), g) - group.begin();
        std::vector<size_t> order;
        // A group counts as a chain when none of its vertices has more than two users. Otherwise
        // there is no single path to follow, and its items go into the wire in the order they were
        // given.
        bool chain = true;
        for (size_t i = 0; i < n; ++i)
            if (group[i] == g && at[startOf[i]].size() > 2) chain = false;
        for (size_t i = 0; i < n; ++i)
            if (group[i] == g && at[endOf[i]].size() > 2) chain = false;
        if (chain) {
            // Walk back from the first item's start to an end of the chain.
            size_t cur = first;
            // v is the vertex through which the walk leaves cur. Take item 0 from B to C and item
            // 1 from A to B: the walk starts at B, crosses to item 1, moves v to A, finds no
            // second user there and stops with cur = 1 and v = A.
            int v = startOf[first];
            for (size_t steps = 0; steps < n; ++steps) {
                const std::vector<size_t>& users = at[v];
                if (users.size() < 2) break;
                size_t next = users[0] == cur ? users[1] : users[0];
                if (next == first) break;  // closed
                v = startOf[next] == v ? endOf[next] : startOf[next];
                cur = next;
            }
            // Walk forward from there.
            std::vector<bool> used(n, false);
            size_t at0 = cur;
            // The vertex where the first item is entered, so that its other end is the one to go
            // on from. In the example of A, B and C the walk enters item 1 at A, leaves at B and
            // gives the order 1, 0.
            int from = (cur == first) ? startOf[first] : v;
            for (size_t steps = 0; steps < n && !used[at0]; ++steps) {
                used[at0] = true;
                order.push_back(at0);
                int to = startOf[at0] == from ? endOf[at0] : startOf[at0];
                const std::vector<size_t>& users = at[to];
                size_t next = at0;
                // In a chain a vertex has at most two users and the current one is already marked,
                // so at most one is left to choose. If there is none, next stays at the current
                // item and the walk ends, at a free end or back where it began.
                for (size_t m : users)
                    if (!used[m]) next = m;
                if (next == at0) break;
                from = to;
                at0 = next;
            }
        } else {
            for (size_t i = 0; i < n; ++i)
                if (group[i] == g) order.push_back(i);
        }
        TopoDS_Wire w;
        builder.MakeWire(w);
        for (size_t i : order) {
            builder.Add(w, edges[i]);
            out.order.push_back(i);
        }
        // The builder does not set the closed flag when edges are added, so it is worked out once
        // the wire is complete.
        w.Closed(BRep_Tool::IsClosed(w));
        wires.push_back(w);
    }
    out.shape = wires.size() == 1 ? wires.front() : TopoDS_Shape(MakeCompound(wires));
    out.edges = edges;
    return out;
}

// Shapes are immutable handles, so turning an edge means rebuilding the wires and compounds above
// it. The map compares shapes without their orientation, so an edge is found in flip whichever way
// it runs. Shapes other than edges, wires and compounds come back as they are, which keeps faces
// next to the wires untouched.
TopoDS_Shape ReorientEdges(const TopoDS_Shape& shape, const TopTools_MapOfShape& flip) {
    if (shape.ShapeType() == TopAbs_EDGE) return flip.Contains(shape) ? shape.Reversed() : shape;
    if (shape.ShapeType() != TopAbs_WIRE && shape.ShapeType() != TopAbs_COMPOUND) return shape;
    BRep_Builder b;
    // The empty copy keeps the orientation and location of the original. The iterator below
    // therefore hands out the children without applying these; otherwise they would count twice
    // once the children are added back.
    TopoDS_Shape copy = shape.EmptyCopied();
    for (TopoDS_Iterator it(shape, Standard_False, Standard_False); it.More(); it.Next())
        b.Add(copy, ReorientEdges(it.Value(), flip));
    // The closed flag belongs to the newly made wire or compound and has to be carried over.
    // Turning edges does not change which vertices they join, so the old value still holds.
    copy.Closed(shape.Closed());
    return copy;
}

TopTools_ListOfShape EdgesOfShape(const TopoDS_Shape& shape) {
    TopTools_ListOfShape out;
    // The map takes an edge once, in the order first met, even if several wires or faces of the
    // shape share it.
    TopTools_IndexedMapOfShape m;
    TopExp::MapShapes(shape, TopAbs_EDGE, m);
    for (int i = 1; i <= m.Extent(); ++i) out.Append(m(i));
    return out;
}

}  // namespace Kernel
}  // namespace Vemo

using namespace Vemo::Kernel;

namespace {

// An edge of a wire body (an edge with faces keeps the direction its faces
// give it).
Entity& ExpectWireEdge(const char* fn, tag_t edge) {
    Entity& e = Expect(fn, edge, QG_CLASS_edge, "edge");
    BodyCache& c = Cache(At(e.body));
    // FindIndex gives 0 for an edge that is not in the map; that counts as having no faces, just
    // like an empty list.
    int i = c.edgeFaces.FindIndex(e.shape);
    if (i > 0 && !c.edgeFaces(i).IsEmpty())
        QG_RAISE(QG_ERROR_unsupported, "%s: edge %u bounds faces; only edges of wire bodies change direction.", fn,
                 edge);
    return e;
}

void ReadWireOptions(const char* fn, const QG_make_wire_body_o_t* options, double& tolerance, bool& disjoint,
                     bool& branches) {
    // The defaults are set before the null check, so a caller without options gets ten times the
    // linear precision and one unbranched wire.
    tolerance = 10 * LinearPrecision();
    disjoint = branches = false;
    if (!options) return;
    ExpectVersion(fn, options->o_t_version, 1, 2);
    tolerance = ToleranceOf(fn, options->tolerance);
    disjoint = options->allow_disjoint;
    branches = options->allow_branches;
}

// Edges are handed out with the index of the curve each came from
// (`sourceOf` maps an item to it; empty: the item is the curve itself).
void HandOutEdges(const char* fn, tag_t body, const WireBuild& wb, int* n_edges, tag_t** edges, int** indices,
                  const std::vector<int>& sourceOf = {}) {
    // Without the count output nothing is handed out, neither tags nor indices.
    if (!n_edges) return;
    std::vector<tag_t> tags;
    std::vector<int> idx;
    // Tags and indices are gathered in the same pass over the chain order, so entry k of one array
    // belongs to entry k of the other.
    for (size_t i : wb.order) {
        tags.push_back(TagOfSubShape(body, wb.edges[i]));
        idx.push_back(sourceOf.empty() ? static_cast<int>(i) : sourceOf[i]);
    }
    HandOut(fn, tags, n_edges, edges);
    if (indices) *indices = HostArray(idx);
}

// The tangent of a B-curve turning by more than this at a knot is a corner.
// Joined curves carry tiny kinks where approximated pieces meet; those the
// sweep follows as they are, so only a plain corner splits the curve.
constexpr double kCornerAngle = 1e-2;  // radians

// The item as edges that each run smoothly: a B-curve joined from pieces
// that meet at an angle is cut at those corners, each stretch on a curve of
// its own (a copy segmented to it), because a swept or offset edge needs one
// tangent at every point of its curve. Other curves stay one item.
std::vector<WireItem> SmoothStretches(const WireItem& item) {
    GeomAdaptor_Curve adaptor(item.curve, item.t0, item.t1);
    if (adaptor.GetType() != GeomAbs_BSplineCurve) return {item};
    // Counts the stretches within the item's interval over which the curve is C1. Just the borders
    // between them can be corners, so a count of one settles the matter without looking at
    // tangents.
    const int n = adaptor.NbIntervals(GeomAbs_C1);
    if (n < 2) return {item};
    TColStd_Array1OfReal bounds(1, n + 1);
    adaptor.Intervals(bounds, GeomAbs_C1);
    std::vector<double> cuts{item.t0};
    for (int i = 2; i <= n; ++i) {
        const double u = bounds(i);
        // Two adaptors that end and begin at u give the derivative from the left and from the
        // right. One adaptor across the knot would give a single value there and hide the corner.
        GeomAdaptor_Curve before(item.curve, bounds(i - 1), u), after(item.curve, u, bounds(i + 1));
        gp_Pnt p;
        gp_Vec d0, d1;
        before.D1(u, p, d0);
        after.D1(u, p, d1);
        // A vanishing derivative has no direction and its angle cannot be taken, so such a knot is
        // not cut.
        if (d0.Magnitude() <= gp::Resolution() || d1.Magnitude() <= gp::Resolution()) continue;
        // Only the direction counts, not the speed: a jump in the length of the derivative leaves
        // the curve whole. A turn of 0.005 radians is kept as it is, a right angle of about 1.57
        // is cut.
        if (d0.Angle(d1) > kCornerAngle) cuts.push_back(u);
    }
    if (cuts.size() == 1) return {item};
    cuts.push_back(item.t1);
    Handle(Geom_BSplineCurve) basis = adaptor.BSpline();
    if (basis->IsPeriodic()) return {item};
    std::vector<WireItem> out;
    // Neighbouring cuts bound one piece: with cuts at 0, 1 and 3 the pieces cover 0 to 1 and 1 to
    // 3. They meet end to end, so the vertex clustering of BuildWireBody joins them again.
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        // Segment changes the curve in place, so each piece needs a copy of the full curve to cut
        // down.
        Handle(Geom_BSplineCurve) piece = Handle(Geom_BSplineCurve)::DownCast(basis->Copy());
        piece->Segment(cuts[k], cuts[k + 1]);
        out.push_back({piece, piece->FirstParameter(), piece->LastParameter(), item.reversed});
    }
    return out;
}

}  // namespace

int QG_CURVE_make_wire_body(int n_curves, const tag_t* curves, const QG_INTERVAL_t* intervals,
                            const QG_make_wire_body_o_t* options, tag_t* body, int* n_edges, tag_t** edges,
                            int** edge_index) try {
    const char* fn = __func__;
    ExpectCount(fn, n_curves, "the number of curves", false);
    ExpectPtr(fn, curves, "the curve array");
    ExpectPtr(fn, intervals, "the interval array");
    ExpectPtr(fn, body, "the body output");
    double tolerance;
    bool disjoint, branches;
    ReadWireOptions(fn, options, tolerance, disjoint, branches);
    std::vector<WireItem> items;
    for (int i = 0; i < n_curves; ++i) {
        const Handle(Geom_Curve)& c = CurveOf(fn, curves[i]);
        ExpectInterval(fn, c, intervals[i]);
        items.push_back({c, intervals[i].value[0], intervals[i].value[1], false});
    }
    QG_TRY
    // Each edge gets its own copy of the curve, so that the caller may
    // delete the curves.
    std::vector<WireItem> stretches;
    // Has one entry per stretch, giving the index of the caller's curve. If curve 0 has one corner
    // and curve 1 none, there are three stretches and sourceOf is 0, 0, 1.
    std::vector<int> sourceOf;
    for (size_t i = 0; i < items.size(); ++i) {
        WireItem it = items[i];
        it.curve = Handle(Geom_Curve)::DownCast(it.curve->Copy());
        for (const WireItem& piece : SmoothStretches(it)) {
            stretches.push_back(piece);
            sourceOf.push_back(static_cast<int>(i));
        }
    }
    WireBuild wb = BuildWireBody(fn, stretches, tolerance, disjoint, branches);
    *body = CreateBody(wb.shape);
    // A curve cut at corners yields several edges, so the caller may get more edges than curves
    // and see the same index more than once.
    HandOutEdges(fn, *body, wb, n_edges, edges, edge_index, sourceOf);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_EDGE_make_wire_body(int n_edges, const tag_t* edges, const QG_make_wire_body_o_t* options, tag_t* body,
                           int* n_new_edges, tag_t** new_edges, QG_TRACK_r_t* tracking) try {
    const char* fn = __func__;
    ClearOutputs(tracking, nullptr);
    ExpectCount(fn, n_edges, "the number of edges", false);
    ExpectPtr(fn, edges, "the edge array");
    ExpectPtr(fn, body, "the body output");
    double tolerance;
    bool disjoint, branches;
    ReadWireOptions(fn, options, tolerance, disjoint, branches);
    std::vector<WireItem> items;
    for (int i = 0; i < n_edges; ++i) {
        Entity& e = Expect(fn, edges[i], QG_CLASS_edge, "edge");
        double f, l;
        Handle(Geom_Curve) c = EdgeCurve(e.shape, f, l);
        if (c.IsNull()) QG_RAISE(QG_ERROR_no_geometry, "%s: edge %u has no curve.", fn, edges[i]);
        // The item keeps the curve's own parameter direction and notes the edge's orientation
        // apart, so the new edge runs the same way as the one it came from.
        items.push_back({c, f, l, e.shape.Orientation() == TopAbs_REVERSED});
    }
    QG_TRY
    WireBuild wb = BuildWireBody(fn, items, tolerance, disjoint, branches);
    *body = CreateBody(wb.shape);
    Tracker tracker(tracking);
    // Edges are not cut into stretches here, so an item's index is also its index in the caller's
    // array, and each new edge has exactly one source.
    for (size_t i : wb.order) {
        tag_t made = TagOfSubShape(*body, wb.edges[i]);
        CarryGenerated(edges[i], made);
        tracker.Add(QG_TRACK_create, {edges[i]}, {made});
    }
    tracker.HandOut();
    // No index array is asked for; which edge came from which is told by the tracking records,
    // added in the same chain order.
    HandOutEdges(fn, *body, wb, n_new_edges, new_edges, nullptr);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BODY_disjoin(tag_t body, int* n_bodies, tag_t** bodies) try {
    const char* fn = __func__;
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    ExpectPtr(fn, n_bodies, "the body count output");
    QG_TRY
    std::vector<TopoDS_Shape> pieces = ConnectedPieces(b.shape);
    // The given body always comes first in the result and keeps its tag. When it is already
    // connected it is the only entry and its shape is not touched.
    std::vector<tag_t> out{body};
    if (pieces.size() > 1) {
        // The other pieces become bodies while the source still holds its whole shape; only after
        // that is the source cut down to the first piece.
        for (size_t i = 1; i < pieces.size(); ++i) out.push_back(CreateDerivedBody(pieces[i], {body}, nullptr));
        ReplaceBodyShape(body, pieces[0], nullptr);
    }
    HandOut(fn, out, n_bodies, bodies);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BODY_combine_copies(int n_bodies, const tag_t* bodies, tag_t* combined) try {
    const char* fn = __func__;
    ExpectCount(fn, n_bodies, "bodies", false);
    ExpectPtr(fn, bodies, "the bodies");
    ExpectPtr(fn, combined, "the combined body output");
    // These point into the entities themselves. They are used up by the copying below, before the
    // new body is created.
    std::vector<const TopoDS_Shape*> shapes;
    for (int i = 0; i < n_bodies; ++i) shapes.push_back(&Expect(fn, bodies[i], QG_CLASS_body, "body").shape);
    QG_TRY
    // Deep copies: the new body shares no topology or geometry with the
    // bodies it was made from, which stay as they are.
    std::vector<TopoDS_Shape> copies;
    for (const TopoDS_Shape* shape : shapes) {
        BRepBuilderAPI_Copy copy(*shape, Standard_True, Standard_False);
        // A compound is opened by one level and its children are taken singly, so the result does
        // not nest it as a whole. A compound of two wires together with one solid gives three
        // entries. Taking the children from the copy keeps topology that they share among
        // themselves shared.
        for (TopoDS_Iterator it(copy.Shape()); shape->ShapeType() == TopAbs_COMPOUND && it.More(); it.Next())
            copies.push_back(it.Value());
        if (shape->ShapeType() != TopAbs_COMPOUND) copies.push_back(copy.Shape());
    }
    *combined = CreateBody(copies.size() == 1 ? copies.front() : TopoDS_Shape(MakeCompound(copies)));
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_EDGE_reverse(tag_t edge) try {
    const char* fn = __func__;
    Entity& e = ExpectWireEdge(fn, edge);
    QG_TRY
    TopTools_MapOfShape flip;
    // Only this edge turns. Its neighbours keep their direction, so a chain that ran through it in
    // one sense no longer does; QG_EDGE_propagate_orientation can bring the others into line.
    flip.Add(e.shape);
    ReplaceBodyShape(e.body, ReorientEdges(At(e.body).shape, flip), nullptr);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_EDGE_propagate_orientation(tag_t edge) try {
    const char* fn = __func__;
    Entity& e = ExpectWireEdge(fn, edge);
    QG_TRY
    tag_t bodyTag = e.body;
    BodyCache& c = Cache(At(bodyTag));
    // Current direction of every edge of the body (true: as stored).
    TopTools_MapOfShape flip;
    // Gives an edge in its direction so far: as the body stores it, or turned if it is in flip.
    // The body itself is not changed until the end, so the walk has to read directions through
    // this.
    auto runs = [&](const TopoDS_Shape& s) {
        TopoDS_Edge ed = TopoDS::Edge(c.edges(c.edges.FindIndex(s)));
        return flip.Contains(ed) ? TopoDS::Edge(ed.Reversed()) : ed;
    };
    // Walk forward from the edge's end and backward from its start through
    // vertices where exactly two edges meet, turning each next edge to run on.
    for (int forward = 0; forward < 2; ++forward) {
        TopoDS_Edge cur = runs(e.shape);
        // The number of edges bounds the walk, so it ends on any closed chain.
        for (int steps = 0; steps < c.edges.Extent(); ++steps) {
            // The orientation is taken into account, so first and last mean the ends in the
            // direction the edge runs now, not along its curve.
            TopoDS_Vertex v = forward == 0 ? TopExp::LastVertex(cur, Standard_True)
                                           : TopExp::FirstVertex(cur, Standard_True);
            int vi = c.vertexEdges.FindIndex(v);
            if (vi == 0 || c.vertexEdges(vi).Extent() != 2) break;
            TopoDS_Edge next;
            for (TopTools_ListIteratorOfListOfShape it(c.vertexEdges(vi)); it.More(); it.Next())
                if (!it.Value().IsSame(cur)) next = TopoDS::Edge(it.Value());
            // The starting edge sets the direction and is never turned. A null next means that
            // both entries at the vertex are the current edge, that is, one edge closed on itself.
            if (next.IsNull() || next.IsSame(e.shape)) break;
            TopoDS_Edge run = runs(next);
            // Going forward the next edge has to begin at v, going backward it has to end there.
            // With edges A to B and C to B, starting from the first, v is B but the second begins
            // at C, so it is turned to run from B to C and the walk goes on from C.
            TopoDS_Vertex start = forward == 0 ? TopExp::FirstVertex(run, Standard_True)
                                               : TopExp::LastVertex(run, Standard_True);
            if (!start.IsSame(v)) {
                TopoDS_Edge stored = TopoDS::Edge(c.edges(c.edges.FindIndex(next)));
                // Turning is a toggle: an edge already in flip goes back to its stored direction
                // when it leaves the map.
                if (flip.Contains(stored))
                    flip.Remove(stored);
                else
                    flip.Add(stored);
                run = TopoDS::Edge(run.Reversed());
            }
            cur = run;
        }
    }
    // When all directions already agree the body is left alone.
    if (!flip.IsEmpty()) ReplaceBodyShape(bodyTag, ReorientEdges(At(bodyTag).shape, flip), nullptr);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

namespace {

// The closed chain of a wire body through an edge, running as the edge runs
// (sense true) or against it; empty when the chain is not closed.
std::vector<TopoDS_Edge> LoopThrough(BodyCache& c, const TopoDS_Edge& start, bool sense) {
    // Collects the edges in walking order, each oriented as the walk runs through it and not as
    // the body stores it. A vertex with a free end or a branch makes the result empty, because the
    // way on is missing or ambiguous.
    std::vector<TopoDS_Edge> loop;
    TopoDS_Edge cur = sense ? start : TopoDS::Edge(start.Reversed());
    for (int steps = 0; steps <= c.edges.Extent(); ++steps) {
        loop.push_back(cur);
        TopoDS_Vertex v = TopExp::LastVertex(cur, Standard_True);
        int vi = c.vertexEdges.FindIndex(v);
        if (vi == 0 || c.vertexEdges(vi).Extent() != 2) return {};
        TopoDS_Edge next;
        for (TopTools_ListIteratorOfListOfShape it(c.vertexEdges(vi)); it.More(); it.Next())
            if (!it.Value().IsSame(cur)) next = TopoDS::Edge(it.Value());
        if (next.IsNull()) {  // a single closed edge
            if (cur.IsSame(start)) return loop;
            return {};
        }
        // The wire may hold its edges in mixed directions; the next one is turned if needed so
        // that it begins where the last one ended.
        if (!TopExp::FirstVertex(next, Standard_True).IsSame(v)) next = TopoDS::Edge(next.Reversed());
        // Back at the start the loop is complete, and the start is not added a second time.
        if (next.IsSame(start)) return loop;
        cur = next;
    }
    return {};
}

}  // namespace

int QG_EDGE_make_faces_from_wire(int n_edges, const tag_t* edges, const logical* senses, const int* shared_loop,
                                 tag_t* new_faces) try {
    const char* fn = __func__;
    ExpectCount(fn, n_edges, "the number of edges", false);
    ExpectPtr(fn, edges, "the edge array");
    ExpectPtr(fn, senses, "the sense array");
    tag_t bodyTag = NULL_TAG;
    for (int i = 0; i < n_edges; ++i) {
        Entity& e = ExpectWireEdge(fn, edges[i]);
        ExpectSameBody(fn, bodyTag, e, "edges");
        // An entry of -1 makes the edge's loop the outer loop of a face; another value names the
        // earlier edge whose loop the hole lies in. So -1, 0, -1, 2 makes two faces with one hole
        // each, while -1, 0, 1 is refused because entry 1 is itself a hole. The range tests come
        // first, so the inner lookup stays within entries already checked.
        if (shared_loop && (shared_loop[i] >= i || shared_loop[i] < -1 ||
                            (shared_loop[i] >= 0 && shared_loop[shared_loop[i]] != -1)))
            QG_RAISE(QG_ERROR_bad_value, "%s: shared loop %d of edge %d names no earlier outer loop.", fn,
                     shared_loop[i], i);
    }
    if (BodyType(At(bodyTag).shape) != QG_BODY_type_wire)
        QG_RAISE(QG_ERROR_wrong_class, "%s: body %u is not a wire body.", fn, bodyTag);
    QG_TRY
    BodyCache& c = Cache(At(bodyTag));
    std::vector<TopoDS_Wire> loops;
    std::vector<gp_Vec> normals;
    TopTools_MapOfShape used;
    for (int i = 0; i < n_edges; ++i) {
        std::vector<TopoDS_Edge> loop = LoopThrough(c, TopoDS::Edge(At(edges[i]).shape), senses[i]);
        if (loop.empty()) QG_RAISE(QG_ERROR_bad_value, "%s: edge %u is not on a closed chain.", fn, edges[i]);
        BRep_Builder b;
        TopoDS_Wire w;
        b.MakeWire(w);
        gp_Vec newell(0, 0, 0);
        for (const TopoDS_Edge& e : loop) {
            // The map ignores orientation, so naming one loop twice is caught even when the two
            // edges or senses run round it in opposite directions.
            if (!used.Add(e)) QG_RAISE(QG_ERROR_bad_value, "%s: two edges name the same loop.", fn);
            b.Add(w, e);
            // The loop's area vector from points along each edge.
            BRepAdaptor_Curve curve(e);
            // Eight chords per edge let curved edges count: a circle made of one edge has no area
            // between its end vertices alone. The sum of the cross products is twice the area
            // vector, so a unit square run counterclockwise in the XY plane gives 0, 0, 2.
            const int k = 8;
            for (int j = 0; j < k; ++j) {
                double f = curve.FirstParameter(), l = curve.LastParameter();
                bool rev = e.Orientation() == TopAbs_REVERSED;
                double u0 = f + (l - f) * j / k, u1 = f + (l - f) * (j + 1) / k;
                // The curve adaptor ignores the edge's orientation, so a reversed edge is sampled
                // with mirrored parameters. With a range of 2 to 10 the first chord then runs from
                // 10 to 9 instead of from 2 to 3.
                gp_Pnt a = curve.Value(rev ? l + f - u0 : u0), z = curve.Value(rev ? l + f - u1 : u1);
                newell += gp_Vec(a.XYZ()).Crossed(gp_Vec(z.XYZ()));
            }
        }
        w.Closed(Standard_True);
        loops.push_back(w);
        normals.push_back(newell);
    }
    std::vector<TopoDS_Shape> faces;
    std::vector<int> faceOf(n_edges, -1);
    for (int i = 0; i < n_edges; ++i) {
        if (shared_loop && shared_loop[i] >= 0) continue;
        // Holes were skipped above, so a plane is fitted to outer loops only and the holes are
        // added to the face on that plane.
        BRepBuilderAPI_FindPlane fp(loops[i], 10 * LinearPrecision());
        if (!fp.Found())
            QG_RAISE(QG_ERROR_unsupported, "%s: the loop of edge %u is not planar; only planes are fitted.", fn,
                     edges[i]);
        gp_Pln plane = fp.Plane()->Pln();
        if (normals[i].Magnitude() < gp::Resolution())
            QG_RAISE(QG_ERROR_bad_value, "%s: the loop of edge %u encloses no area.", fn, edges[i]);
        // The fitted plane may point either way. Turning it to agree with the area vector lets the
        // caller's sense choose the side the face looks to: the unit square run clockwise gives 0,
        // 0, -2 and a normal along negative Z.
        if (gp_Vec(plane.Axis().Direction()).Dot(normals[i]) < 0) plane.SetAxis(plane.Axis().Reversed());
        BRepBuilderAPI_MakeFace mf(plane, loops[i], Standard_True);
        bool holes = false;
        // The check on shared_loop made sure that a hole names an earlier edge, so looking past i
        // finds all of them.
        for (int j = i + 1; j < n_edges; ++j)
            if (shared_loop && shared_loop[j] == i) {
                mf.Add(loops[j]);
                holes = true;
            }
        if (!mf.IsDone()) QG_RAISE(QG_ERROR_bad_value, "%s: the loops of edge %u do not make a face.", fn, edges[i]);
        // One loop of a chain runs round the plane's normal as set above, so
        // the face made in it faces the right way and has nothing to heal;
        // the holes of a face need their sense set against its outer loop.
        TopoDS_Face face = mf.Face();
        if (holes) {
            ShapeFix_Face fix(face);
            fix.FixOrientation();
            fix.Perform();
            face = fix.Face();
        }
        BRepLib::BuildPCurveForEdgesOnPlane(EdgesOfShape(face), face);
        // Positions in faces differ from those of the edges once there are holes: for -1, 0, -1, 2
        // faceOf becomes 0, -1, 1, -1.
        faceOf[i] = static_cast<int>(faces.size());
        faces.push_back(face);
    }
    TopoDS_Shape sheet = faces.size() == 1 ? faces.front() : TopoDS_Shape(MakeCompound(faces));
    // Edges of the wire that bound no face stay as they were.
    std::vector<TopoDS_Shape> rest;
    for (int k = 1; k <= c.edges.Extent(); ++k)
        if (!used.Contains(c.edges(k))) rest.push_back(c.edges(k));
    if (!rest.empty()) {
        rest.insert(rest.begin(), sheet);
        sheet = MakeCompound(rest);
    }
    // The new shape goes into the body before tags are asked for, since the faces are looked up as
    // its sub-shapes.
    ReplaceBodyShape(bodyTag, sheet, nullptr);
    if (new_faces)
        for (int i = 0; i < n_edges; ++i) {
            // A hole's edge has no face of its own and reports the face of its outer loop, so the
            // caller gets a tag for each edge and the same tag may appear more than once.
            int f = faceOf[i] >= 0 ? faceOf[i] : faceOf[shared_loop[i]];
            new_faces[i] = TagOfSubShape(bodyTag, faces[f]);
        }
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_FACE_attach_surf_fitting(tag_t face, logical local_check, int* check_result) try {
    const char* fn = __func__;
    Entity& f = Expect(fn, face, QG_CLASS_face, "face");
    if (check_result) *check_result = QG_local_status_ok;
    QG_TRY
    if (BRep_Tool::Surface(TopoDS::Face(f.shape)).IsNull())
        QG_RAISE(QG_ERROR_no_geometry, "%s: face %u has no surface.", fn, face);
    // The face is only inspected and keeps the surface it has. An invalid face is reported by
    // raising; check_result is set to the ok status before the tests and not written again.
    if (local_check && !IsValid(f.shape))
        QG_RAISE(QG_ERROR_local_op_failed, "%s: face %u is not valid on its surface.", fn, face);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
