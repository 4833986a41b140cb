// Weld cuts at the scale of a ship's part: 64, 256 and 1024 plates 200 x
// 100 x 10 side by side in one part, each given a corner weld cut (a 6 x 6
// square library sketch centred on a point of its top edge 5 from the
// corner, cut through the plate's thickness) through the weld-cut builder's
// commit, as a journal commits it (each commit updates the part). Then every
// plate's feature is edited (marked out of date) and the part updated: every
// plate is built again and every weld cut finds its corner, re-places its
// sketch and cuts its plate again.
//
// The direct path does the same cuts with Open CASCADE alone: each plate a
// box, the 6 x 6 square centred on the same point extruded from 10 below
// the plate to 20 above it, cut from the box. It is timed against the update
// (the ratio); the commits' time per weld cut must stay flat (linear in weld
// cuts). Every plate's volume is checked after the commits and after the
// update: half the square through the 10 of thickness is gone.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <benchmark/benchmark.h>
#include <gp_Pnt.hxx>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_WeldCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "steel_fixtures.h"
#include "vemo/builder.h"
#include "vemo/csys.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace {

using Vemo::FEATURE_RECORD;

const double kPlateSpacing = 300;  // millimetres
// A plate less half the 6 x 6 square through its thickness.
const double kCutPlateVolume = 200.0 * 100.0 * 10.0 - 6.0 * 3.0 * 10.0;

double WeldSeconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct WeldScene {
    Vemo::CM_part* cm = nullptr;
    tag_t sketch = NULL_TAG;
    std::vector<tag_t> plates, corners;
};

// Plate i: x from 300 i to 300 i + 200, y 0..100, z 0..10; its corner point
// on the top edge along y = 0, 5 from the corner at x = 300 i + 200.
WeldScene WeldBuildScene(int plates) {
    static bool loaded = false;
    if (!loaded) KEELFORM_init_zanqkun();
    loaded = true;
    PART_close_all();
    WeldScene s;
    PlateFx::NewPart("bench_weld_cuts_" + std::to_string(plates));
    s.cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    s.sketch = SteelFx::RectangleSketch(s.cm, 6, 6);
    for (int i = 0; i < plates; ++i) {
        const double x0 = i * kPlateSpacing;
        s.plates.push_back(PlateFx::MakeBody(
            [x0] { return PlateFx::PolygonPrism({{x0, 0}, {x0 + 200, 0}, {x0 + 200, 10}, {x0, 10}}, 100); }, true));
        const double near[3] = {x0 + 195, 0, 10};
        s.corners.push_back(POINT_ON_CURVE_create(PlateFx::EdgeBetween(s.plates.back(), {0, 0, 1}, {0, -1, 0}), near));
    }
    return s;
}

bool WeldVolumesRight(const WeldScene& s) {
    for (tag_t plate : s.plates)
        if (std::fabs(PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate)) - kCutPlateVolume) > 1e-6) return false;
    return true;
}

// The same cuts made directly (metres).
double WeldDirectVolume(int plates) {
    double volume = 0;
    for (int i = 0; i < plates; ++i) {
        const double x0 = i * kPlateSpacing / 1000;
        const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(x0, 0, 0), 0.2, 0.1, 0.01).Shape();
        const TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(x0 + 0.192, -0.003, -0.01), 0.006, 0.006, 0.03).Shape();
        GProp_GProps props;
        BRepGProp::VolumeProperties(BRepAlgoAPI_Cut(plate, tool).Shape(), props);
        volume += props.Mass();
    }
    return volume * 1e9;
}

void BM_WeldCuts_VsDirect(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    WeldScene s = WeldBuildScene(n);
    double commits = 0, commitsCpu = 0, update = 0, direct = 0;
    for (auto _ : state) {
        const double cpu = BenchRatio::CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        for (tag_t corner : s.corners) {
            SteelFx::BuilderPtr<Vemo::ShipJA::WeldCutBuilder> b(Vemo::ShipJA::WeldCutBuilderFactory::Create(s.cm, nullptr));
            b->SetPlacementType(JA_WELD_CUT_BUILDER_CreationMethod_Corner);
            b->SetWeldLocation(corner);
            b->GetSketchBlock()->SetSketchTag(s.sketch);
            JAX_commit_builder(b.get());
        }
        commits += WeldSeconds(start);
        commitsCpu += BenchRatio::CpuSeconds() - cpu;
        if (!WeldVolumesRight(s)) {
            state.SkipWithError("a plate is not cut by its weld cut");
            break;
        }

        for (tag_t plate : s.plates) FREC_mark_out_of_date(PlateFx::RecordOfBody(plate));
        auto at = std::chrono::steady_clock::now();
        const int code = UPDATE_do_update();
        const double t = WeldSeconds(at);
        update += t;
        if (code || !WeldVolumesRight(s)) {
            state.SkipWithError("the update did not cut every plate again");
            break;
        }
        at = std::chrono::steady_clock::now();
        const double volume = WeldDirectVolume(n);
        direct += WeldSeconds(at);
        if (std::fabs(volume - n * kCutPlateVolume) > 1e-3 * n) {
            state.SkipWithError("the direct cuts are not those of the weld cuts");
            break;
        }
        state.SetIterationTime(t);
    }
    BenchRatio::Report(state, update, direct, n, "weld_cut");
    BenchRatio::ReportCommits(state, commits, commitsCpu, n, "weld_cut");
    PART_close_all();
}
BENCHMARK(BM_WeldCuts_VsDirect)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
