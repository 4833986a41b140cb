// The plate engine's neat trim of a plate inside four datum planes against
// the same plate made directly on Open CASCADE, on mould sheets of 1, 4 and
// 16 faces. The direct path does the engine's geometric work once each, with
// no host in between: it offsets the mould sheet (made 20 thicknesses larger
// all round, as the engine extends it) to the plate's two sides, thickens the
// near side into the slab the side faces are cut from, splits both sides by
// the four boundary planes and keeps the faces between them, cuts each
// boundary plane's disc by the slab, splits those pieces by one another and
// keeps the faces between the other planes, sews the two sides and the side
// faces into a solid and checks it. Each run times both and reports the
// ratio, which should stay level as the sheet gains faces: in wall time
// (ratio) and in the process's CPU time (cpu_ratio), which moves less with
// the load of a shared machine.
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepLib.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Pln.hxx>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "bench_ratio.h"
#include "../tests/platefx/plate_fixtures.h"
#include "../tests/platefx/plate_sheets.h"
#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/part.h"

using namespace Vemo::Ship;

namespace {

constexpr double kLength = 1.0, kWidth = 0.5, kThickness = 0.01;  // metres
constexpr double kPlateVolume = 0.8 * 0.4 * kThickness;

// A planar sheet of n strips along x (1000 x 500 mm), as the kernel makes it.
tag_t StripSheet(int n) {
    std::vector<tag_t> lines;
    std::vector<QG_INTERVAL_t> intervals;
    for (int i = 0; i < n; ++i) {
        const double p[3] = {kLength * i / n, 0, 0}, d[3] = {1, 0, 0};
        tag_t l;
        QG_LINE_create(p, d, &l);
        lines.push_back(l);
        intervals.push_back({{0, kLength / n}});
    }
    const double width[3] = {0, kWidth, 0};
    tag_t sheet = 0;
    QG_BODY_create_prism(n, lines.data(), intervals.data(), width, &sheet);
    QG_ENTITY_delete(n, lines.data());
    return sheet;
}

// The strip sheet extended by `margin` past its outer edges.
TopoDS_Shape DirectStripSheet(int n, double margin) {
    BRepBuilderAPI_MakeWire wire;
    for (int i = 0; i < n; ++i) {
        const double x0 = i == 0 ? -margin : kLength * i / n;
        const double x1 = i == n - 1 ? kLength + margin : kLength * (i + 1) / n;
        wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(x0, -margin, 0), gp_Pnt(x1, -margin, 0)).Edge());
    }
    return BRepPrimAPI_MakePrism(wire.Wire(), gp_Vec(0, kWidth + 2 * margin, 0), Standard_True).Shape();
}

TopoDS_Shape Offset(const TopoDS_Shape& shape, double distance, bool thick) {
    BRepBuilderAPI_Copy copier(shape, Standard_True, Standard_False);
    BRepOffset_MakeOffset mo;
    mo.Initialize(copier.Shape(), distance, 1e-7, BRepOffset_Skin, Standard_False, Standard_False,
                  GeomAbs_Intersection, thick);
    mo.MakeOffsetShape();
    return mo.Shape();
}

// A boundary plane: a point on it and its normal, pointing inside the plate.
struct DirectPlane {
    gp_Pnt point;
    gp_Dir normal;
    double Side(const gp_Pnt& p) const { return gp_Vec(point, p).Dot(gp_Vec(normal)); }
};

gp_Pnt Centre(const TopoDS_Shape& face) {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    return props.CentreOfMass();
}

// The faces of `shape` split by `tools` whose centres lie inside every plane
// but `except`.
std::vector<TopoDS_Shape> SplitAndKeep(const TopoDS_Shape& shape, const TopTools_ListOfShape& tools,
                                       const std::vector<DirectPlane>& planes, int except) {
    BRepAlgoAPI_Splitter splitter;
    TopTools_ListOfShape arguments;
    arguments.Append(shape);
    splitter.SetArguments(arguments);
    splitter.SetTools(tools);
    splitter.Build();
    std::vector<TopoDS_Shape> kept;
    for (TopExp_Explorer ex(splitter.Shape(), TopAbs_FACE); ex.More(); ex.Next()) {
        const gp_Pnt c = Centre(ex.Current());
        bool inside = true;
        for (int i = 0; i < static_cast<int>(planes.size()); ++i)
            if (i != except && planes[i].Side(c) < 0) inside = false;
        if (inside) kept.push_back(ex.Current());
    }
    return kept;
}

// The volume of the plate made directly.
double DirectNeatTrim(const TopoDS_Shape& mould, const std::vector<DirectPlane>& planes, double thickness) {
    // The near side lies on the mould sheet: a copy, as the engine's offset by
    // nothing is.
    const TopoDS_Shape side0 = BRepBuilderAPI_Copy(mould, Standard_True, Standard_False).Shape();
    const TopoDS_Shape side1 = Offset(mould, thickness, false);
    const TopoDS_Shape slab = Offset(side0, thickness, true);
    TopTools_ListOfShape planeFaces;
    std::vector<TopoDS_Shape> discs;
    for (const auto& p : planes) {
        discs.push_back(BRepBuilderAPI_MakeFace(gp_Pln(p.point, p.normal), -10, 10, -10, 10).Face());
        planeFaces.Append(discs.back());
    }
    BRepBuilderAPI_Sewing sewing(1e-5);
    for (const TopoDS_Shape& side : {side0, side1})
        for (const TopoDS_Shape& f : SplitAndKeep(side, planeFaces, planes, -1)) sewing.Add(f);
    std::vector<TopoDS_Shape> pieces;
    for (const auto& disc : discs) pieces.push_back(BRepAlgoAPI_Common(disc, slab).Shape());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        TopTools_ListOfShape others;
        for (std::size_t j = 0; j < pieces.size(); ++j)
            if (j != i) others.Append(pieces[j]);
        for (const TopoDS_Shape& f : SplitAndKeep(pieces[i], others, planes, static_cast<int>(i))) sewing.Add(f);
    }
    sewing.Perform();
    TopoDS_Shell shell;
    for (TopExp_Explorer ex(sewing.SewedShape(), TopAbs_SHELL); ex.More(); ex.Next()) shell = TopoDS::Shell(ex.Current());
    TopoDS_Solid solid = BRepBuilderAPI_MakeSolid(shell).Solid();
    BRepLib::OrientClosedSolid(solid);
    BRepCheck_Analyzer check(solid);
    if (!check.IsValid()) throw std::runtime_error("the direct plate is not a valid solid");
    GProp_GProps props;
    BRepGProp::VolumeProperties(solid, props);
    return props.Mass();
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

using BenchRatio::CpuSeconds;

void BM_NeatTrimPlate_VsDirect(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PART_close_all();
    PlateFx::NewPart("bench_neat_trim");
    tag_t body = PlateFx::MakeBody([n] { return StripSheet(n); });
    std::vector<tag_t> faces = BODY_ask_faces(body);
    tag_t mould = PlateFx::Collector(faces);
    std::vector<PlateUtil_OffsetBoundaryData_t> boundaries(4);
    const double planes[4][6] = {
        {0, 0, 0, 1, 0, 0}, {1000, 0, 0, -1, 0, 0}, {0, 0, 0, 0, 1, 0}, {0, 500, 0, 0, -1, 0}};
    PlateUtil_RegionData_t stored;
    for (int i = 0; i < 4; ++i) {
        const double* p = planes[i];
        boundaries[i].objects = {PlateFx::DatumPlane(p[0], p[1], p[2], p[3], p[4], p[5])};
        boundaries[i].offset = i < 2 ? 100 : 50;  // along the normals, which point inwards
        stored.boundaries.push_back({boundaries[i].objects[0], false});
    }
    PlateUtil_thickenData_t data;
    data.thickness = kThickness * 1000;
    const TopoDS_Shape direct = DirectStripSheet(n, 20 * kThickness);
    std::vector<DirectPlane> directPlanes;
    for (int i = 0; i < 4; ++i) {
        const double* p = planes[i];
        const double offset = (i < 2 ? 100 : 50) / 1000.0;
        directPlanes.push_back({gp_Pnt(p[0] / 1000 + offset * p[3], p[1] / 1000 + offset * p[4], p[2] / 1000),
                                gp_Dir(p[3], p[4], p[5])});
    }
    double neat = 0, occ = 0, neatCpu = 0, occCpu = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpu = CpuSeconds();
        tag_t plate = 0;
        PlateUtil_FaceLabelMap labels;
        int code = PlateUtil_CreatePlateBodyByNeatTrim(mould, 0, 0, 0, boundaries, 1e-5, stored, data, 0, &plate,
                                                       PlateUtil_RegionAll, nullptr, labels);
        if (code || !plate) state.SkipWithError("the neat trim made no plate");
        const double plateVolume = plate ? PlateFx::VolumeMm3(plate) * 1e-9 : 0;
        QG_ENTITY_delete(1, &plate);
        double t = Seconds(start);
        neat += t;
        neatCpu += CpuSeconds() - cpu;
        if (std::fabs(plateVolume - kPlateVolume) > 1e-6 * kPlateVolume)
            state.SkipWithError("the neat trim made another plate");
        start = std::chrono::steady_clock::now();
        cpu = CpuSeconds();
        const double volume = DirectNeatTrim(direct, directPlanes, kThickness);
        occ += Seconds(start);
        occCpu += CpuSeconds() - cpu;
        // Both paths make the plate 800 x 400 x 10 between the planes.
        if (std::fabs(volume - kPlateVolume) > 1e-6 * kPlateVolume)
            state.SkipWithError("the direct path made another plate");
        state.SetIterationTime(t);
    }
    state.counters["direct_ms"] = benchmark::Counter(occ * 1e3 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(occ > 0 ? neat / occ : 0);
    state.counters["cpu_ms"] = benchmark::Counter(neatCpu * 1e3 / state.iterations());
    state.counters["direct_cpu_ms"] = benchmark::Counter(occCpu * 1e3 / state.iterations());
    state.counters["cpu_ratio"] = benchmark::Counter(occCpu > 0 ? neatCpu / occCpu : 0);
    state.SetLabel(std::to_string(n) + (n == 1 ? " face" : " faces"));
}
BENCHMARK(BM_NeatTrimPlate_VsDirect)->Arg(1)->Arg(4)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
