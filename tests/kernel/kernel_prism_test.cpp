// Sheets swept from wires of straight edges, built face by face: the same
// shell, face for face and edge for edge, as Open CASCADE's general prism
// makes of the same wire, and the wires it leaves to the general prism.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../host/kernel/kernel_internal.h"
#include "kernel_ops_fixtures.h"

namespace {

// Bound for lengths, curve parameters and angles between directions alike. Tolerances, flags and
// indices are compared for equality instead.
constexpr double kExact = 1e-12;

// Closing adds the edge from the last point back to the first, so a closed wire lists each corner
// once: four points give four edges.
TopoDS_Wire StraightWire(const std::vector<gp_Pnt>& points, bool closed) {
    BRepBuilderAPI_MakePolygon p;
    for (const gp_Pnt& q : points) p.Add(q);
    if (closed) p.Close();
    return p.Wire();
}

// Two lines whose parameters start away from nought, on vertices made apart.
TopoDS_Wire ShiftedLines() {
    // The middle vertex goes into both edges, so they meet in one shared vertex and not in two at
    // the same place.
    const TopoDS_Vertex a = BRepBuilderAPI_MakeVertex(gp_Pnt(5, 3, 0)), b = BRepBuilderAPI_MakeVertex(gp_Pnt(5, 4, 0)),
                        c = BRepBuilderAPI_MakeVertex(gp_Pnt(5, 4, 1));
    // The first line starts at y = 0, so y from 3 to 4 has parameters 3 to 4; the second starts at
    // z = -7, so z from 0 to 1 has parameters 7 to 8. A sweep that took each edge to begin at 0
    // would be caught here.
    return BRepBuilderAPI_MakeWire(
               BRepBuilderAPI_MakeEdge(new Geom_Line(gp_Pnt(5, 0, 0), gp_Dir(0, 1, 0)), a, b, 3.0, 4.0).Edge(),
               BRepBuilderAPI_MakeEdge(new Geom_Line(gp_Pnt(5, 4, -7), gp_Dir(0, 0, 1)), b, c, 7.0, 8.0).Edge())
        .Wire();
}

// Every face, loop, edge and vertex of `made` against the general prism's,
// in order: orientations, the shared entities (by their index among the
// shell's), surfaces, curves, curves on the faces, parameters, tolerances.
void ExpectSameShell(const TopoDS_Shape& prism, const TopoDS_Shape& made) {
    // The two shells have no entities in common, so sharing is compared by number: each map
    // numbers entities in the order they are first met, and equal numbers at equal places mean
    // that the same neighbours share them.
    TopTools_IndexedMapOfShape edgesA, edgesB, verticesA, verticesB;
    TopExp::MapShapes(prism, TopAbs_EDGE, edgesA);
    TopExp::MapShapes(made, TopAbs_EDGE, edgesB);
    TopExp::MapShapes(prism, TopAbs_VERTEX, verticesA);
    TopExp::MapShapes(made, TopAbs_VERTEX, verticesB);
    // Different counts would make the numbers below meaningless, so the comparison ends here.
    ASSERT_EQ(edgesA.Extent(), edgesB.Extent());
    ASSERT_EQ(verticesA.Extent(), verticesB.Extent());
    EXPECT_EQ(prism.ShapeType(), made.ShapeType());
    EXPECT_EQ(prism.Closed(), made.Closed());
    EXPECT_TRUE(BRepCheck_Analyzer(made).IsValid());
    GProp_GProps areaA, areaB;
    BRepGProp::SurfaceProperties(prism, areaA);
    BRepGProp::SurfaceProperties(made, areaB);
    EXPECT_NEAR(areaA.Mass(), areaB.Mass(), kExact);
    // Iterators give the children in stored order, so faces are paired by position and a shell
    // with the right faces in another order fails.
    TopoDS_Iterator fa(prism), fb(made);
    for (int n = 0; fa.More() && fb.More(); fa.Next(), fb.Next(), ++n) {
        SCOPED_TRACE("face " + std::to_string(n));
        const TopoDS_Face &a = TopoDS::Face(fa.Value()), &b = TopoDS::Face(fb.Value());
        EXPECT_EQ(a.Orientation(), b.Orientation());
        EXPECT_EQ(BRep_Tool::Tolerance(a), BRep_Tool::Tolerance(b));
        // The cast gives null for any surface that is not a plane.
        Handle(Geom_Plane) pa = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(a));
        Handle(Geom_Plane) pb = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(b));
        ASSERT_FALSE(pa.IsNull());
        ASSERT_FALSE(pb.IsNull());
        // Origin, normal, X direction and handedness together fix how the plane is parametrised,
        // not just where it lies. The curves on the faces can be compared by their coordinates
        // only if all four agree.
        EXPECT_LT(pa->Position().Location().Distance(pb->Position().Location()), kExact);
        EXPECT_TRUE(pa->Position().Direction().IsEqual(pb->Position().Direction(), kExact));
        EXPECT_TRUE(pa->Position().XDirection().IsEqual(pb->Position().XDirection(), kExact));
        EXPECT_EQ(pa->Position().Direct(), pb->Position().Direct());
        // Only the first loop is compared, as one straight edge sweeps into a face with a single
        // loop.
        const TopoDS_Iterator wa(a), wb(b);
        EXPECT_EQ(wa.Value().Closed(), wb.Value().Closed());
        EXPECT_EQ(wa.Value().Orientation(), wb.Value().Orientation());
        TopoDS_Iterator ea(wa.Value()), eb(wb.Value());
        for (; ea.More() && eb.More(); ea.Next(), eb.Next()) {
            const TopoDS_Edge &x = TopoDS::Edge(ea.Value()), &y = TopoDS::Edge(eb.Value());
            // The lookup ignores orientation, so an edge used forward by one face and reversed by
            // its neighbour has one number; orientation is checked separately.
            EXPECT_EQ(edgesA.FindIndex(x), edgesB.FindIndex(y));
            EXPECT_EQ(x.Orientation(), y.Orientation());
            EXPECT_EQ(x.Location().IsIdentity(), y.Location().IsIdentity());
            EXPECT_EQ(BRep_Tool::Tolerance(x), BRep_Tool::Tolerance(y));
            EXPECT_EQ(BRep_Tool::SameParameter(x), BRep_Tool::SameParameter(y));
            double f1 = 0, l1 = 0, f2 = 0, l2 = 0;
            // These curves are in space, with the edge's placement applied. Equal type and equal
            // end points settle a straight line completely.
            Handle(Geom_Curve) cx = BRep_Tool::Curve(x, f1, l1), cy = BRep_Tool::Curve(y, f2, l2);
            EXPECT_NEAR(f1, f2, kExact);
            EXPECT_NEAR(l1, l2, kExact);
            EXPECT_EQ(cx->DynamicType(), cy->DynamicType());
            EXPECT_LT(cx->Value(f1).Distance(cy->Value(f2)), kExact);
            EXPECT_LT(cx->Value(l1).Distance(cy->Value(l2)), kExact);
            // The range variables are filled again here, now with the range of the curve on the
            // face.
            Handle(Geom2d_Curve) px = BRep_Tool::CurveOnSurface(x, a, f1, l1);
            Handle(Geom2d_Curve) py = BRep_Tool::CurveOnSurface(y, b, f2, l2);
            ASSERT_FALSE(px.IsNull());
            ASSERT_FALSE(py.IsNull());
            EXPECT_EQ(px->DynamicType(), py->DynamicType());
            EXPECT_NEAR(f1, f2, kExact);
            EXPECT_LT(px->Value(f1).Distance(py->Value(f2)), kExact);
            EXPECT_LT(px->Value(l1).Distance(py->Value(l2)), kExact);
            TopoDS_Iterator va(x), vb(y);
            for (; va.More() && vb.More(); va.Next(), vb.Next()) {
                const TopoDS_Vertex &u = TopoDS::Vertex(va.Value()), &w = TopoDS::Vertex(vb.Value());
                EXPECT_EQ(verticesA.FindIndex(u), verticesB.FindIndex(w));
                EXPECT_EQ(u.Orientation(), w.Orientation());
                EXPECT_EQ(BRep_Tool::Tolerance(u), BRep_Tool::Tolerance(w));
                EXPECT_LT(BRep_Tool::Pnt(u).Distance(BRep_Tool::Pnt(w)), kExact);
                EXPECT_NEAR(BRep_Tool::Parameter(u, x), BRep_Tool::Parameter(w, y), kExact);
                // The vertex's place in the face's own coordinates, which depends on the plane's
                // parametrisation as well as on the point.
                EXPECT_LT(BRep_Tool::Parameters(u, a).Distance(BRep_Tool::Parameters(w, b)), kExact);
            }
            // Each paired loop stops at the shorter side, so this check, and its like for edges
            // and faces, catches children left over on the other.
            EXPECT_EQ(va.More(), vb.More());
        }
        EXPECT_EQ(ea.More(), eb.More());
    }
    EXPECT_EQ(fa.More(), fb.More());
}

// Sweeps each wire both ways and compares the results. The cases vary what the direct construction
// has to get right: open and closed wires, sweeps square and askew to the wire, a single edge, and
// edge parameters that do not start at 0.
TEST(KernelPrism, StraightWiresSweepIntoTheGeneralPrismsShell) {
    struct Case {
        const char* what;
        std::function<TopoDS_Wire()> wire;
        gp_Vec sweep;
    } cases[] = {
        {"a bar's rectangle, square to it",
         [] { return StraightWire({{0, -0.01, 0.3}, {0, 0.01, 0.3}, {0, 0.01, 0.5}, {0, -0.01, 0.5}}, true); },
         gp_Vec(2, 0, 0)},
        {"an open angle, swept askew", [] { return StraightWire({{0, 0, 0}, {0, 0.1, 0}, {0, 0.1, 0.3}}, false); },
         gp_Vec(1, 0.5, -0.25)},
        {"lines whose parameters start away from nought", ShiftedLines, gp_Vec(1, 1, 0)},
        {"one edge", [] { return StraightWire({{1, 2, 3}, {2, 4, 1}}, false); }, gp_Vec(0, 0, -3)},
        {"a triangle swept back across its plane", [] { return StraightWire({{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, true); },
         gp_Vec(-0.4, 0.1, 0.2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each its own wire: both sweeps give the wire's edges curves on
        // their faces.
        const TopoDS_Wire general = c.wire(), straight = c.wire();
        BRepPrimAPI_MakePrism prism(general, c.sweep);
        ASSERT_TRUE(prism.IsDone());
        TopoDS_Shell shell;
        // Filled with one face for each edge, in the order of the wire's edges; the check at the
        // end of the loop relies on that order.
        std::vector<TopoDS_Face> faceOfEdge;
        ASSERT_TRUE(Vemo::Kernel::PrismOfStraightWire(straight, c.sweep, shell, &faceOfEdge));
        ExpectSameShell(prism.Shape(), shell);
        // The face each edge swept is the general prism's face of it.
        std::vector<TopoDS_Shape> generated;
        // The general prism is asked about the edges of its own wire, as it knows nothing of the
        // other one. Both wires come from the same maker, so edge i here matches edge i there.
        for (TopoDS_Iterator e(general); e.More(); e.Next()) generated.push_back(prism.Generated(e.Value()).First());
        ASSERT_EQ(generated.size(), faceOfEdge.size());
        // Faces of different shells are never the same shape, so these too are compared by their
        // number within their own shell.
        TopTools_IndexedMapOfShape facesA, facesB;
        TopExp::MapShapes(prism.Shape(), TopAbs_FACE, facesA);
        TopExp::MapShapes(shell, TopAbs_FACE, facesB);
        for (std::size_t i = 0; i < generated.size(); ++i)
            EXPECT_EQ(facesA.FindIndex(generated[i]), facesB.FindIndex(faceOfEdge[i])) << "edge " << i;
    }
}

// A refusal must return false and leave both outputs empty, so that a caller can turn to the
// general prism with nothing half built. Some cases fail in one place only: in the closed wire the
// last edge, (0, 0, 0) to (1, 0, 0), and the first, (1, 0, 0) to (2, 0, 0), both run along x, so
// the two edges in line meet only where the wire closes.
TEST(KernelPrism, WiresTheGeneralPrismMustSweepAreLeftToIt) {
    // A half circle of radius 1 about (1, 0, 0), followed by a straight edge from its end: one
    // curved edge is enough for the whole wire to be refused.
    const auto arc = [] {
        const gp_Pnt a(0, 0, 0), b(1, 1, 0), c(2, 0, 0);
        return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(a, b, c).Value()).Edge(),
                                       BRepBuilderAPI_MakeEdge(c, gp_Pnt(2, -1, 0)).Edge())
            .Wire();
    };
    // The edge is straight and lies across the sweep, so its orientation is the only thing to
    // refuse it for.
    const auto reversed = [] {
        const TopoDS_Edge e = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge();
        return BRepBuilderAPI_MakeWire(TopoDS::Edge(e.Reversed())).Wire();
    };
    struct Case {
        const char* what;
        std::function<TopoDS_Wire()> wire;
        gp_Vec sweep;
    } cases[] = {
        {"an arc among the lines", arc, gp_Vec(0, 0, 1)},
        {"two edges in line", [] { return StraightWire({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, false); },
         gp_Vec(0, 0, 1)},
        {"a closed wire whose last edge runs on into its first",
         [] { return StraightWire({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}}, true); }, gp_Vec(0, 0, 1)},
        {"an edge along the sweep", [] { return StraightWire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false); },
         gp_Vec(3, 0, 0)},
        {"a reversed edge", reversed, gp_Vec(0, 0, 1)},
        {"no sweep", [] { return StraightWire({{0, 0, 0}, {1, 0, 0}}, false); }, gp_Vec(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh outputs for each case, so that nothing from an earlier one can affect the
        // emptiness checks.
        TopoDS_Shell shell;
        std::vector<TopoDS_Face> faceOfEdge;
        EXPECT_FALSE(Vemo::Kernel::PrismOfStraightWire(c.wire(), c.sweep, shell, &faceOfEdge));
        EXPECT_TRUE(shell.IsNull());
        EXPECT_TRUE(faceOfEdge.empty());
    }
}

}  // namespace

// A solid prism keeps each edge's curve on every plane the edge bounds:
// later operations, which leave their arguments as they are, find it there
// instead of projecting the edge again.
TEST(KernelPrism, SolidPrismsKeepTheirEdgesCurvesOnTheirPlanes) {
    const auto flatBar = [] {
        // A rectangle of 0.2 by 0.012 in the plane x = 0. The first corner is repeated as the
        // fifth, so the loop can take corner i + 1 without wrapping round.
        const double corners[5][3] = {{0, 0, 0}, {0, 0.2, 0}, {0, 0.2, 0.012}, {0, 0, 0.012}, {0, 0, 0}};
        std::vector<tag_t> curves;
        std::vector<QG_INTERVAL_t> intervals;
        for (int i = 0; i < 4; ++i) {
            double d[3];
            for (int k = 0; k < 3; ++k) d[k] = corners[i + 1][k] - corners[i][k];
            tag_t line = NULL_TAG;
            QG_LINE_create(corners[i], d, &line);
            curves.push_back(line);
            // Each line starts at its corner and is used over the side's length, giving intervals
            // that end at 0.2, 0.012, 0.2 and 0.012.
            intervals.push_back({{0, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])}});
        }
        const double path[3] = {1.5, 0, 0};
        tag_t body = NULL_TAG;
        QG_BODY_create_prism(4, curves.data(), intervals.data(), path, &body);
        // The lines only served to describe the profile and go once the body has been made from
        // them.
        QG_ENTITY_delete(4, curves.data());
        return body;
    };
    struct Case {
        const char* what;
        // A maker, so that each body is built in its own turn and deleted before the next one.
        std::function<tag_t()> make;
    } cases[] = {{"a flat bar", flatBar}, {"a plate with a round hole", kt::MakeBoxWithHole}};
    for (const Case& c : cases) {
        const tag_t body = c.make();
        // Ends the test when no body came back, because the check below needs a real one to look
        // up.
        ASSERT_NE(body, NULL_TAG) << c.what;
        // Comparing the text instead of a yes or no puts the face and edge of the first fault into
        // the failure message.
        EXPECT_EQ(kt::PlaneCurveFaults(body), "") << c.what;
        QG_ENTITY_delete(1, &body);
    }
}
