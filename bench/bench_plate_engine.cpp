// The plate engine's neat trim of a plate inside four datum planes against
// thickening the same mould sheet directly on Open CASCADE, on mould sheets of
// 1, 4 and 16 faces. Each run times both and reports the ratio, which should
// stay level as the sheet gains faces: the engine's own work (imprints,
// regions, side faces, sewing, clean-up) grows with the sheet as the
// thickening does.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "../tests/platefx/plate_fixtures.h"
#include "../tests/platefx/plate_sheets.h"
#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/part.h"

using namespace Vemo::Ship;

namespace {

constexpr double kLength = 1.0, kWidth = 0.5, kThickness = 0.01;  // metres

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

TopoDS_Shape DirectStripSheet(int n) {
    BRepBuilderAPI_MakeWire wire;
    for (int i = 0; i < n; ++i)
        wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(kLength * i / n, 0, 0), gp_Pnt(kLength * (i + 1) / n, 0, 0)).Edge());
    return BRepPrimAPI_MakePrism(wire.Wire(), gp_Vec(0, kWidth, 0), Standard_True).Shape();
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_NeatTrimPlate_VsDirectThicken(benchmark::State& state) {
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
    TopoDS_Shape direct = DirectStripSheet(n);
    double neat = 0, occ = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        tag_t plate = 0;
        PlateUtil_FaceLabelMap labels;
        int code = PlateUtil_CreatePlateBodyByNeatTrim(mould, 0, 0, 0, boundaries, 1e-5, stored, data, 0, &plate,
                                                       PlateUtil_RegionAll, nullptr, labels);
        if (code || !plate) state.SkipWithError("the neat trim made no plate");
        QG_ENTITY_delete(1, &plate);
        double t = Seconds(start);
        neat += t;
        start = std::chrono::steady_clock::now();
        {
            BRepBuilderAPI_Copy copier(direct, Standard_True, Standard_False);
            BRepOffset_MakeOffset mo;
            mo.Initialize(copier.Shape(), kThickness, 1e-7, BRepOffset_Skin, Standard_False, Standard_False,
                          GeomAbs_Intersection, Standard_True);
            mo.MakeOffsetShape();
            BRepCheck_Analyzer check(mo.Shape());
            benchmark::DoNotOptimize(check.IsValid());
        }
        occ += Seconds(start);
        state.SetIterationTime(t);
    }
    state.counters["direct_ms"] = benchmark::Counter(occ * 1e3 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(occ > 0 ? neat / occ : 0);
    state.SetLabel(std::to_string(n) + (n == 1 ? " face" : " faces"));
}
BENCHMARK(BM_NeatTrimPlate_VsDirectThicken)->Arg(1)->Arg(4)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
