// The stiffener maker's sweep step (the kernel sweep, the attributes carried
// through its tracking records and, for several sections, the end caps sewn
// on) against the same pipe shell and sewing written directly on Open
// CASCADE: an L section along a path of 1, 4 and 16 edges, and the sections a
// complex mounting stands round a cylinder plate. Each run times both and
// reports the ratio (aim: at most 1.2). The whole construction of the body is
// timed against the same construction done directly (see DirectWholeBody).
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepAlgo_NormalProjection.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <GProp_GProps.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Pln.hxx>
#include <ElCLib.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <ShapeFix_Solid.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "../tests/platefx/plate_fixtures.h"
#include "../tests/platefx/plate_sheets.h"
#include "../tests/profiles/stiffener_fixtures.h"
#include "ship/no/ind/core/ship_error_table.h"
#include "vemo/kernel.h"
#include "vemo/part.h"

namespace {

const double kPi = 3.14159265358979323846;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Volume(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

// Times the maker's body (deleted after each run) against the direct work,
// reporting the direct time and the ratio.
template <typename MakeBody, typename Direct>
void TimeAgainst(benchmark::State& state, MakeBody makeBody, Direct direct) {
    double maker = 0, occ = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        tag_t body = makeBody();
        if (!body) state.SkipWithError("the maker made no body");
        double t = Seconds(start);
        QG_ENTITY_delete(1, &body);
        maker += t;
        start = std::chrono::steady_clock::now();
        direct();
        occ += Seconds(start);
        state.SetIterationTime(t);
    }
    state.counters["direct_ms"] = benchmark::Counter(occ * 1e3 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(occ > 0 ? maker / occ : 0);
}

// The L sketch's outline (metres) in the plane x = x0, standing along +z
// with its molding line at y = 0, as the maker places it on the plate.
TopoDS_Wire LOutline(double x0) {
    const double pts[6][2] = {{0, 100}, {0, 0}, {50, 0}, {50, 8}, {10, 8}, {10, 100}};
    BRepBuilderAPI_MakePolygon polygon;
    for (const auto& p : pts) polygon.Add(gp_Pnt(x0, 0.25 - p[0] / 1000, 0.012 + p[1] / 1000));
    polygon.Close();
    return polygon.Wire();
}

// A straight spine along x from 0.1 to 0.9 m in n edges.
TopoDS_Wire StraightSpine(int n) {
    BRepBuilderAPI_MakeWire wire;
    for (int i = 0; i < n; ++i)
        wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0.1 + 0.8 * i / n, 0.25, 0.012),
                                         gp_Pnt(0.1 + 0.8 * (i + 1) / n, 0.25, 0.012))
                     .Edge());
    return wire.Wire();
}

// The profile swept along the spine standing along z, made a solid and
// checked, as the maker sweeps a bar.
TopoDS_Shape DirectSweep(const TopoDS_Wire& spine, const TopoDS_Wire& profile) {
    BRepOffsetAPI_MakePipeShell pipe(spine);
    pipe.SetTolerance(1e-8, 1e-8, 1e-2);
    pipe.SetTransitionMode(BRepBuilderAPI_RightCorner);
    pipe.SetMode(gp_Dir(0, 0, 1));
    pipe.Add(profile);
    pipe.Build();
    pipe.MakeSolid();
    BRepCheck_Analyzer check(pipe.Shape());
    benchmark::DoNotOptimize(check.IsValid());
    return pipe.Shape();
}

// The L section along 800 on the role plate, its path wire cut into n edges.
void LStations(StiffenerFx::Maker& m, int n) {
    m.SetProfileSketch(StiffenerFx::LSketch());
    m.SetDistanceTolerance(0.01);
    m.SetAngularTolerance(0.5);
    m.SetPlacementGeometry(PlateFx::Collector({StiffenerFx::Face(StiffenerFx::RolePlate(), 0, 0, 1)}));
    m.SetPathGeometry(PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false));
    m.RunToStations(true);
    m.AddAttributesToPath();
    for (int k = 1; k < n; ++k) {
        const double p[3] = {(100 + 800.0 * k / n) / 1000, 0.25, 0.012};
        tag_t vertex = NULL_TAG, edge = NULL_TAG;
        Vemo::Ship::StiffenerMaker::MakeVertexOnWireAtPoint(m.PathWire(), 1e-5, p, vertex, edge);
    }
}

void BM_StiffenerSweep_VsDirectPipeShell(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PART_close_all();
    SHIP_init_error_table();
    PlateFx::NewPart("bench_stiffener_sweep");
    StiffenerFx::Maker m;
    LStations(m, n);
    const TopoDS_Wire spine = StraightSpine(n), profile = LOutline(0.1);
    TimeAgainst(state, [&] { return m.CreateQgSweptBody(true); }, [&] { DirectSweep(spine, profile); });
    state.SetLabel(std::to_string(n) + (n == 1 ? " path edge" : " path edges"));
}
BENCHMARK(BM_StiffenerSweep_VsDirectPipeShell)->Arg(1)->Arg(4)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);

// The sections of a complex mounting round the cylinder plate (radius 1010,
// 60 to 120 degrees about y, at y = 150) lofted along the arc directly, the
// sheet closed by two caps sewn on and made a solid with its material inside,
// as the maker's body is. As the maker's path runs through its
// stations, the arc is split at the sections into one edge between each two
// and each section is placed at its vertex, so that the sweep makes the same
// faces, one per path edge.
TopoDS_Shape DirectMountedLoft(int sections) {
    const double r = 1.01;
    const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0.15, 0), gp_Dir(0, -1, 0), gp_Dir(1, 0, 0)), r);
    auto angle = [&](int i) { return kPi / 3 + (kPi / 3) * i / (sections - 1); };
    std::vector<TopoDS_Vertex> stations;
    for (int i = 0; i < sections; ++i) stations.push_back(BRepBuilderAPI_MakeVertex(ElCLib::Value(angle(i), circle)));
    BRepBuilderAPI_MakeWire spineWire;
    for (int i = 0; i + 1 < sections; ++i)
        spineWire.Add(BRepBuilderAPI_MakeEdge(circle, stations[i], stations[i + 1]).Edge());
    const TopoDS_Wire spine = spineWire.Wire();
    BRepOffsetAPI_MakePipeShell pipe(spine);
    pipe.SetTolerance(1e-7, 1e-7, 1e-2);
    pipe.SetTransitionMode(BRepBuilderAPI_RightCorner);
    pipe.SetMode(Standard_False);
    std::vector<TopoDS_Wire> wires;
    TopTools_IndexedMapOfShape spineVertices;
    TopExp::MapShapes(spine, TopAbs_VERTEX, spineVertices);
    for (int i = 0; i < sections; ++i) {
        const double a = angle(i);
        const gp_Dir out(std::cos(a), 0, std::sin(a));
        BRepBuilderAPI_MakePolygon polygon;
        for (const auto& p : {std::pair<double, double>{0, -0.005}, {0.1, -0.005}, {0.1, 0.005}, {0, 0.005}})
            polygon.Add(gp_Pnt(0, 0.15 + p.second, 0).Translated(gp_Vec(out) * (r + p.first)));
        polygon.Close();
        wires.push_back(polygon.Wire());
        // The wire's own vertex at the station (the wire copies the edges'
        // vertices as the spine holds them).
        TopoDS_Vertex at = stations[i];
        for (int k = 1; k <= spineVertices.Extent(); ++k)
            if (BRep_Tool::Pnt(TopoDS::Vertex(spineVertices(k))).Distance(BRep_Tool::Pnt(stations[i])) < 1e-9)
                at = TopoDS::Vertex(spineVertices(k));
        pipe.Add(wires.back(), at);
    }
    pipe.Build();
    BRepBuilderAPI_Sewing sewing(1e-6);
    sewing.Add(pipe.Shape());
    sewing.Add(BRepBuilderAPI_MakeFace(wires.front(), Standard_True).Face());
    sewing.Add(BRepBuilderAPI_MakeFace(wires.back(), Standard_True).Face());
    sewing.Perform();
    TopoDS_Shell shell;
    for (TopExp_Explorer ex(sewing.SewedShape(), TopAbs_SHELL); ex.More(); ex.Next())
        shell = TopoDS::Shell(ex.Current());
    TopoDS_Solid solid = BRepBuilderAPI_MakeSolid(shell).Solid();
    BRepLib::OrientClosedSolid(solid);
    BRepCheck_Analyzer check(solid);
    benchmark::DoNotOptimize(check.IsValid());
    return solid;
}

void BM_StiffenerMountedSweep_VsDirectLoft(benchmark::State& state) {
    PART_close_all();
    SHIP_init_error_table();
    PlateFx::NewPart("bench_stiffener_mounting");
    StiffenerFx::Maker m;
    m.SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
    m.SetPlateHeightValue(100);
    m.SetPlateThicknessValue(10);
    m.SetDistanceTolerance(0.1);
    m.SetAngularTolerance(0.5);
    m.SetPlacementGeometry(PlateFx::Collector({StiffenerFx::Face(StiffenerFx::RoleCylinderPlate(), 0, 0, 1)}));
    m.SetPathGeometry(PlateFx::DatumPlane(0, 150, 0, 0, 1, 0));
    m.SetMountingMethod(JA_STIFFENER_BUILDER_MountingMethods_AlongWeb);
    m.RunToStations(true);
    m.AddAttributesToPath();
    m.ApplyComplexMountingOffset();
    const int sections = static_cast<int>(m.CrossSections().size());
    {
        // Both make the same bar.
        tag_t body = m.CreateQgSweptBody(true);
        double made = 0;
        QG_TOPOL_eval_mass_props(1, &body, 0.0, nullptr, &made, nullptr, nullptr, nullptr, nullptr);
        QG_ENTITY_delete(1, &body);
        const double direct = Volume(DirectMountedLoft(sections));
        if (std::fabs(made - direct) > 1e-6 * made) {
            state.SkipWithError(("the direct bar differs: " + std::to_string(made) + " against " +
                                 std::to_string(direct)).c_str());
            return;
        }
    }
    TimeAgainst(state, [&] { return m.CreateQgSweptBody(true); }, [&] { DirectMountedLoft(sections); });
    state.SetLabel(std::to_string(sections) + " sections");
}
BENCHMARK(BM_StiffenerMountedSweep_VsDirectLoft)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole construction done directly, the same geometric work as the
// maker's: the placement face (the plate's top) copied and the path edge
// imprinted on it, the path projected onto that face, the L outline made a
// face in its sketch plane and moved to the path's start across the face's
// normal, the outline swept along the projected path into a solid and
// checked, and the anchor found as the body's nearest point to the path's
// start.
TopoDS_Shape DirectWholeBody(const TopoDS_Face& plateTop, const TopoDS_Wire& sketchOutline) {
    const gp_Pnt start(0.1, 0.25, 0.012), end(0.9, 0.25, 0.012);
    const TopoDS_Edge pathEdge = BRepBuilderAPI_MakeEdge(start, end).Edge();
    const TopoDS_Shape placement = BRepBuilderAPI_Copy(plateTop).Shape();
    BRepAlgoAPI_Splitter imprint;
    TopTools_ListOfShape arguments, tools;
    arguments.Append(placement);
    tools.Append(pathEdge);
    imprint.SetArguments(arguments);
    imprint.SetTools(tools);
    imprint.Build();
    BRepAlgo_NormalProjection projection(imprint.Shape());
    projection.Add(pathEdge);
    projection.Build();
    BRepBuilderAPI_MakeWire spineWire;
    for (TopExp_Explorer ex(projection.Projection(), TopAbs_EDGE); ex.More(); ex.Next())
        spineWire.Add(TopoDS::Edge(ex.Current()));
    const TopoDS_Wire spine = spineWire.Wire();
    const TopoDS_Face sectionFace = BRepBuilderAPI_MakeFace(sketchOutline, Standard_True).Face();
    // The sketch lies in the xy plane at the origin, its molding line on y =
    // 0: placed in the plane across the path at its start, standing along
    // the face's normal.
    gp_Trsf place;
    place.SetDisplacement(gp_Ax3(), gp_Ax3(start, gp_Dir(-1, 0, 0), gp_Dir(0, -1, 0)));
    const TopoDS_Shape placed = BRepBuilderAPI_Transform(sectionFace, place, Standard_True).Shape();
    TopoDS_Wire profile;
    for (TopExp_Explorer ex(placed, TopAbs_WIRE); ex.More(); ex.Next()) profile = TopoDS::Wire(ex.Current());
    const TopoDS_Shape bar = DirectSweep(spine, profile);
    BRepExtrema_DistShapeShape anchor(BRepBuilderAPI_MakeVertex(start).Vertex(), bar);
    benchmark::DoNotOptimize(anchor.Value());
    return bar;
}


// The L sketch's outline (metres) in the xy plane, molding line on y = 0.
TopoDS_Wire LSketchOutline() {
    const double pts[6][2] = {{0, 100}, {0, 0}, {50, 0}, {50, 8}, {10, 8}, {10, 100}};
    BRepBuilderAPI_MakePolygon polygon;
    for (const auto& p : pts) polygon.Add(gp_Pnt(p[0] / 1000, p[1] / 1000, 0));
    polygon.Close();
    return polygon.Wire();
}

// The whole construction of the L stiffener along 800 (section, placement,
// path, stations, sweep, anchor) against the same work done directly.
void BM_StiffenerWholeBody_VsDirectPipeShell(benchmark::State& state) {
    PART_close_all();
    SHIP_init_error_table();
    PlateFx::NewPart("bench_stiffener_body");
    const tag_t sketch = StiffenerFx::LSketch();
    const tag_t placement = PlateFx::Collector({StiffenerFx::Face(StiffenerFx::RolePlate(), 0, 0, 1)});
    const tag_t path = PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false);
    const TopoDS_Face plateTop =
        BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0.012), gp_Dir(0, 0, 1)), 0, 1, 0, 0.5).Face();
    const TopoDS_Wire outline = LSketchOutline();
    {
        // Both make the same bar.
        Vemo::Ship::StiffenerMaker m;
        m.SetProfileSketch(sketch);
        m.SetDistanceTolerance(0.01);
        m.SetAngularTolerance(0.5);
        m.SetPlacementGeometry(placement);
        m.SetPathGeometry(path);
        tag_t body = static_cast<tag_t>(m.CreateQgBody());
        double made = 0;
        QG_TOPOL_eval_mass_props(1, &body, 0.0, nullptr, &made, nullptr, nullptr, nullptr, nullptr);
        QG_ENTITY_delete(1, &body);
        const double direct = Volume(DirectWholeBody(plateTop, outline));
        if (std::fabs(made - direct) > 1e-6 * made) {
            state.SkipWithError(("the direct bar differs: " + std::to_string(made) + " against " +
                                 std::to_string(direct)).c_str());
            return;
        }
    }
    TimeAgainst(
        state,
        [&] {
            Vemo::Ship::StiffenerMaker m;
            m.SetProfileSketch(sketch);
            m.SetDistanceTolerance(0.01);
            m.SetAngularTolerance(0.5);
            m.SetPlacementGeometry(placement);
            m.SetPathGeometry(path);
            return static_cast<tag_t>(m.CreateQgBody());
        },
        [&] { DirectWholeBody(plateTop, outline); });
}
BENCHMARK(BM_StiffenerWholeBody_VsDirectPipeShell)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
