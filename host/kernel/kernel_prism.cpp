// The sheet a wire of straight edges sweeps along a vector, built face by
// face: Open CASCADE's general prism spends most of its time finding out
// what a line already tells (closure, continuity, each face's surface), and
// profiles of straight-edged sections are swept by the thousand in a ship.
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Lin.hxx>
#include <gp_Vec.hxx>

#include "kernel_internal.h"

namespace Vemo {
namespace Kernel {

bool PrismOfStraightWire(const TopoDS_Wire& wire, const gp_Vec& sweep, TopoDS_Shell& shell,
                         std::vector<TopoDS_Face>* faceOfEdge) {
    const double height = sweep.Magnitude();
    if (height <= Precision::Confusion() || !wire.Location().IsIdentity() || wire.Orientation() != TopAbs_FORWARD)
        return false;
    const gp_Dir along(sweep);
    // The general prism gives its new edges and faces the precision, as the
    // wire's own edges and vertices have it here.
    const double tolerance = Precision::Confusion();
    struct Side {
        TopoDS_Edge edge;
        TopoDS_Vertex first, last;
        Handle(Geom_Line) line;
        double from = 0.0, to = 0.0;
    };
    // Sides meeting in line share a smooth edge, which the general prism
    // marks as such: such a wire is left to it.
    auto inLine = [](const Side& a, const Side& b) {
        return a.line->Lin().Direction().IsParallel(b.line->Lin().Direction(), 0.02);
    };
    std::vector<Side> sides;
    for (TopoDS_Iterator it(wire); it.More(); it.Next()) {
        Side s;
        s.edge = TopoDS::Edge(it.Value());
        if (s.edge.Orientation() != TopAbs_FORWARD || !s.edge.Location().IsIdentity() ||
            BRep_Tool::Degenerated(s.edge) || BRep_Tool::Tolerance(s.edge) > tolerance)
            return false;
        TopLoc_Location at;
        s.line = Handle(Geom_Line)::DownCast(BRep_Tool::Curve(s.edge, at, s.from, s.to));
        if (s.line.IsNull() || !at.IsIdentity() || s.to - s.from <= Precision::Confusion()) return false;
        TopExp::Vertices(s.edge, s.first, s.last);
        if (s.first.IsNull() || s.last.IsNull() || BRep_Tool::Tolerance(s.first) > tolerance ||
            BRep_Tool::Tolerance(s.last) > tolerance)
            return false;
        // Swept along itself an edge makes no face.
        if (s.line->Lin().Direction().IsParallel(along, 1e-6)) return false;
        if (!sides.empty() && (!sides.back().last.IsSame(s.first) || inLine(sides.back(), s))) return false;
        sides.push_back(s);
    }
    if (sides.empty()) return false;
    const bool closed = sides.back().last.IsSame(sides.front().first);
    if (closed && sides.size() > 1 && inLine(sides.back(), sides.front())) return false;

    // The far side of the sheet is the wire itself moved: its edges and
    // vertices share the wire's, under the translation.
    gp_Trsf move;
    move.SetTranslation(sweep);
    const TopLoc_Location moved(move);
    BRep_Builder b;
    // The edge a vertex of the wire sweeps: a line from the vertex, its
    // parameter the distance along the sweep.
    auto lateral = [&](const TopoDS_Vertex& v) {
        TopoDS_Edge e;
        b.MakeEdge(e, new Geom_Line(BRep_Tool::Pnt(v), along), tolerance);
        const TopoDS_Vertex top = TopoDS::Vertex(v.Moved(moved));
        b.Add(e, v.Oriented(TopAbs_FORWARD));
        b.Add(e, top.Oriented(TopAbs_REVERSED));
        b.Range(e, 0.0, height);
        b.UpdateVertex(v, 0.0, e, tolerance);
        b.UpdateVertex(top, height, e, tolerance);
        return e;
    };
    std::vector<TopoDS_Edge> laterals;
    for (const Side& s : sides) laterals.push_back(lateral(s.first));
    if (!closed) laterals.push_back(lateral(sides.back().last));

    b.MakeShell(shell);
    faceOfEdge->clear();
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const Side& s = sides[i];
        // Each face lies on a plane whose x axis runs along its edge from the
        // edge's start, its normal the sweep crossed with the edge, so that
        // the edge's parameter is the plane's u less the edge's first.
        const gp_Dir x = s.line->Lin().Direction();
        const gp_Ax3 axes(s.line->Value(s.from), along.Crossed(x), x);
        const gp_Vec y(axes.YDirection());
        TopoDS_Face face;
        b.MakeFace(face, new Geom_Plane(axes), tolerance);
        const gp_Dir2d up(along.Dot(x), along.Dot(axes.YDirection()));
        const TopoDS_Edge& start = laterals[i];
        const TopoDS_Edge& end = laterals[(i + 1) % laterals.size()];
        const TopoDS_Edge top = TopoDS::Edge(s.edge.Moved(moved));
        b.UpdateEdge(start, new Geom2d_Line(gp_Pnt2d(0.0, 0.0), up), face, tolerance);
        b.UpdateEdge(end, new Geom2d_Line(gp_Pnt2d(s.to - s.from, 0.0), up), face, tolerance);
        b.UpdateEdge(s.edge, new Geom2d_Line(gp_Pnt2d(-s.from, 0.0), gp_Dir2d(1.0, 0.0)), face, tolerance);
        b.UpdateEdge(top,
                     new Geom2d_Line(gp_Pnt2d(sweep.Dot(gp_Vec(x)) - s.from, sweep.Dot(y)), gp_Dir2d(1.0, 0.0)),
                     face, tolerance);
        // The loop in the general prism's order: the two swept edges, the
        // wire's edge and its moved copy.
        TopoDS_Wire loop;
        b.MakeWire(loop);
        b.Add(loop, start.Oriented(TopAbs_FORWARD));
        b.Add(loop, end.Oriented(TopAbs_REVERSED));
        b.Add(loop, s.edge.Oriented(TopAbs_REVERSED));
        b.Add(loop, top.Oriented(TopAbs_FORWARD));
        loop.Closed(true);
        b.Add(face, loop);
        b.Add(shell, face);
        faceOfEdge->push_back(face);
    }
    // The wire's edges and their copies stay free: the sheet never closes.
    shell.Closed(false);
    return true;
}

}  // namespace Kernel
}  // namespace Vemo
