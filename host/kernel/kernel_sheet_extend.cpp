// Extending a flat sheet past its free edges, built directly: every free
// edge moves outward in the sheet's plane, the edges between faces run on
// to meet the moved ones, and each face is made again on its own plane from
// the moved vertices. This is the sheet a thin slab of it gives when its
// walls are moved out by the distance, made without the slab and the face
// offset.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Lin.hxx>

#include <cmath>
#include <map>
#include <vector>

#include "kernel_ops_internal.h"
#include "vemo/kernel.h"

using namespace Vemo::Kernel;

namespace {

// A line in the sheet's plane: a point and a unit direction.
struct Line {
    gp_Pnt p;
    gp_Dir d;
};

constexpr double kParallel = 1e-9;  // sine of the angle below which lines are parallel

// Where two lines of one plane meet; false when they are parallel.
bool Meet(const Line& a, const Line& b, const gp_Dir& normal, gp_Pnt* out) {
    const gp_Vec ad(a.d), bd(b.d);
    const double s = ad.Crossed(bd).Dot(gp_Vec(normal));
    if (std::fabs(s) < kParallel) return false;
    // a.p + t a.d on b: ((b.p - a.p) x b.d) . n = t (a.d x b.d) . n
    const double t = gp_Vec(a.p, b.p).Crossed(bd).Dot(gp_Vec(normal)) / s;
    *out = a.p.Translated(t * ad);
    return true;
}

// The plane of the sheet's faces as the faces face (their common normal),
// or false when the faces are not all on one plane facing one way.
bool CommonPlane(const TopoDS_Shape& sheet, gp_Pln* plane, double tol) {
    bool first = true;
    for (TopExp_Explorer ex(sheet, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Face& f = TopoDS::Face(ex.Current());
        TopLoc_Location loc;
        Handle(Geom_Plane) p = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(f, loc));
        if (p.IsNull()) return false;
        gp_Pln pl = p->Pln().Transformed(loc.Transformation());
        gp_Ax3 pos = pl.Position();
        gp_Dir n = pos.Direction();
        if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
        pl = gp_Pln(pos.Location(), n);
        if (first) {
            *plane = pl;
            first = false;
            continue;
        }
        if (plane->Axis().Direction().Dot(n) < 1 - kParallel || plane->Distance(pl.Location()) > tol) return false;
    }
    return !first;
}

// Whether the edge is a bounded straight segment.
bool IsSegment(const TopoDS_Edge& e) {
    if (BRep_Tool::Degenerated(e)) return false;
    BRepAdaptor_Curve c(e);
    return c.GetType() == GeomAbs_Line;
}

// The extended shape and its history, or a null shape when the sheet is not
// one this road extends (curved or off-plane faces, curved edges, free edges
// meeting at a corner where an edge between faces also ends, more than one
// edge between faces ending on a straight run of the rim).
TopoDS_Shape Extend(const TopoDS_Shape& sheet, double distance, double tol, Handle(BRepTools_History)& history) {
    gp_Pln plane;
    if (!CommonPlane(sheet, &plane, tol)) return TopoDS_Shape();
    const gp_Dir normal = plane.Axis().Direction();

    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces, vertexEdges;
    TopExp::MapShapesAndUniqueAncestors(sheet, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    TopExp::MapShapesAndUniqueAncestors(sheet, TopAbs_VERTEX, TopAbs_EDGE, vertexEdges);

    // Each free edge's line moved outward: material lies to the left of an
    // edge as its face runs it, seen along the face's normal.
    std::map<int, Line> moved;  // edge index in edgeFaces
    for (int i = 1; i <= edgeFaces.Extent(); ++i) {
        const TopoDS_Edge& e = TopoDS::Edge(edgeFaces.FindKey(i));
        if (!IsSegment(e)) return TopoDS_Shape();
        const TopTools_ListOfShape& faces = edgeFaces(i);
        if (faces.Extent() > 2) return TopoDS_Shape();
        if (faces.Extent() != 1) continue;
        // The edge as its one face runs it.
        TopoDS_Edge run;
        for (TopExp_Explorer ex(faces.First(), TopAbs_EDGE); ex.More(); ex.Next())
            if (ex.Current().IsSame(e)) run = TopoDS::Edge(ex.Current());
        if (run.IsNull()) return TopoDS_Shape();
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(run, Standard_True));
        const gp_Pnt b = BRep_Tool::Pnt(TopExp::LastVertex(run, Standard_True));
        if (a.Distance(b) <= tol) return TopoDS_Shape();
        const gp_Dir t(gp_Vec(a, b));
        const gp_Dir out = t.Crossed(normal);
        moved[i] = Line{a.Translated(distance * gp_Vec(out)), t};
    }
    if (moved.empty()) return TopoDS_Shape();

    // Where each vertex goes.
    std::vector<gp_Pnt> place(vertexEdges.Extent() + 1);
    for (int v = 1; v <= vertexEdges.Extent(); ++v) {
        const TopoDS_Vertex& vx = TopoDS::Vertex(vertexEdges.FindKey(v));
        const gp_Pnt p = BRep_Tool::Pnt(vx);
        std::vector<const Line*> rim;
        std::vector<Line> inner;
        for (const TopoDS_Shape& s : vertexEdges(v)) {
            const int i = edgeFaces.FindIndex(s);
            auto m = moved.find(i);
            if (m != moved.end()) {
                rim.push_back(&m->second);
                continue;
            }
            const TopoDS_Edge& e = TopoDS::Edge(s);
            const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(e)), b = BRep_Tool::Pnt(TopExp::LastVertex(e));
            inner.push_back(Line{p, gp_Dir(gp_Vec(a, b))});
        }
        if (rim.empty()) {
            place[v] = p;
            continue;
        }
        if (rim.size() != 2) return TopoDS_Shape();
        gp_Pnt q;
        if (Meet(*rim[0], *rim[1], normal, &q)) {
            if (!inner.empty()) return TopoDS_Shape();
            place[v] = q;
            continue;
        }
        // A straight run of the rim through the vertex: both moved lines are
        // one, and the one edge between faces ending here runs on to it.
        if (gp_Vec(rim[0]->p, rim[1]->p).Crossed(gp_Vec(rim[0]->d)).Magnitude() > tol) return TopoDS_Shape();
        if (inner.size() != 1 || !Meet(inner[0], *rim[0], normal, &q)) return TopoDS_Shape();
        place[v] = q;
    }

    // The new vertices and edges, each made once and shared by the faces as
    // before.
    BRep_Builder builder;
    std::vector<TopoDS_Vertex> newVertex(place.size());
    for (int v = 1; v <= vertexEdges.Extent(); ++v) {
        builder.MakeVertex(newVertex[v], place[v], LinearPrecision());
        history->AddModified(vertexEdges.FindKey(v), newVertex[v]);
    }
    std::vector<TopoDS_Edge> newEdge(edgeFaces.Extent() + 1);
    for (int i = 1; i <= edgeFaces.Extent(); ++i) {
        const TopoDS_Edge e = TopoDS::Edge(edgeFaces.FindKey(i).Oriented(TopAbs_FORWARD));
        const TopoDS_Vertex& v0 = newVertex[vertexEdges.FindIndex(TopExp::FirstVertex(e))];
        const TopoDS_Vertex& v1 = newVertex[vertexEdges.FindIndex(TopExp::LastVertex(e))];
        BRepBuilderAPI_MakeEdge me(v0, v1);
        if (!me.IsDone()) return TopoDS_Shape();
        newEdge[i] = me.Edge();
        history->AddModified(edgeFaces.FindKey(i), newEdge[i]);
    }

    // Each face again on its own plane, its wires run as before.
    BRepTools_ReShape reshape;
    for (TopExp_Explorer ex(sheet, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Face& oldFace = TopoDS::Face(ex.Current());
        const TopoDS_Face forward = TopoDS::Face(oldFace.Oriented(TopAbs_FORWARD));
        TopLoc_Location loc;
        Handle(Geom_Surface) surface = BRep_Tool::Surface(forward, loc);
        const TopoDS_Wire outer = BRepTools::OuterWire(forward);
        std::vector<TopoDS_Wire> wires;
        TopoDS_Wire newOuter;
        for (TopoDS_Iterator w(forward); w.More(); w.Next()) {
            if (w.Value().ShapeType() != TopAbs_WIRE) return TopoDS_Shape();
            TopoDS_Wire wire;
            builder.MakeWire(wire);
            for (TopoDS_Iterator it(w.Value()); it.More(); it.Next()) {
                const int i = edgeFaces.FindIndex(it.Value());
                if (i == 0) return TopoDS_Shape();
                builder.Add(wire, newEdge[i].Oriented(it.Value().Orientation()));
            }
            wire.Orientation(w.Value().Orientation());
            wire.Closed(Standard_True);
            if (w.Value().IsSame(outer))
                newOuter = wire;
            else
                wires.push_back(wire);
        }
        if (newOuter.IsNull()) return TopoDS_Shape();
        Handle(Geom_Surface) placed = Handle(Geom_Surface)::DownCast(surface->Transformed(loc.Transformation()));
        BRepBuilderAPI_MakeFace mf(placed, newOuter, Standard_True);
        for (const TopoDS_Wire& w : wires) mf.Add(w);
        if (!mf.IsDone()) return TopoDS_Shape();
        TopoDS_Face made = mf.Face();
        TopTools_ListOfShape edges;
        for (TopExp_Explorer ee(made, TopAbs_EDGE); ee.More(); ee.Next()) edges.Append(ee.Current());
        BRepLib::BuildPCurveForEdgesOnPlane(edges, made);
        made.Orientation(oldFace.Orientation());
        reshape.Replace(oldFace, made);
        history->AddModified(oldFace, made);
    }
    return reshape.Apply(sheet);
}

}  // namespace

int QG_BODY_extend_flat_sheet(tag_t sheet, double distance, tag_t* extended) try {
    const char* fn = __func__;
    Entity& body = Expect(fn, sheet, QG_CLASS_body, "sheet");
    ExpectPtr(fn, extended, "the extended sheet output");
    ExpectFinite(fn, distance, "the distance");
    *extended = NULL_TAG;
    if (distance <= 0) QG_RAISE(QG_ERROR_bad_parameter, "%s: the distance must be positive.", fn);
    if (TopExp_Explorer(body.shape, TopAbs_SOLID).More() || !TopExp_Explorer(body.shape, TopAbs_FACE).More())
        QG_RAISE(QG_ERROR_bad_parameter, "%s: the body is not a sheet.", fn);
    QG_TRY
    Handle(BRepTools_History) history = new BRepTools_History;
    TopoDS_Shape made = Extend(body.shape, distance, LinearPrecision(), history);
    if (made.IsNull())
        QG_RAISE(QG_ERROR_unsupported, "%s: the sheet is not flat with straight edges.", fn);
    if (!IsValid(made)) QG_RAISE(QG_ERROR_failed, "%s: the extended sheet is not valid.", fn);
    tag_t out = CreateBody(made);
    CarryFromBodies(out, {sheet}, history);
    *extended = out;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
