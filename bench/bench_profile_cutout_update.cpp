// Updating a plate that carries 10, 40 and 160 profile cutouts, one per flat
// bar running through it (BM_ProfileCutoutUpdate: the plate's feature is
// rebuilt and every cutout makes its tool from the library slot and cuts
// it, the plate's row of tools in one boolean), against cutting the same
// slots, made as boxes, out of the same plate in one boolean of all of them
// directly with Open CASCADE (BM_ProfileCutoutUpdate_Direct), and one after
// the other (BM_ProfileCutoutUpdate_DirectOneByOne). The direct paths leave
// out the making of each tool (the clash of the bar with the plate, the
// sweep of the slot along the bar, its sections and thickenings), which
// bench_profile_cutout times against the same construction on Open CASCADE;
// this benchmark is judged by its growth. Its counters: `cpu_ms_per_cutout`
// (the update's CPU time per cutout), `commit_cpu_ms` and
// `commit_cpu_ms_per_cutout` (the one builder commit that made the cutouts,
// outside the timing), and the direct path's `cpu_ms_per_tool`.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopTools_ListOfShape.hxx>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "plate_fixtures.h"
#include "steel_fixtures.h"
#include "ship/no/ind/ShipJA_ProfileCutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ProfileCutoutParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/part.h"
#include "vemo/selection.h"
#include "vemo/update.h"

namespace fs = std::filesystem;

namespace {

// Bar i has its moulding side at x = 60 i (mm); the plate (10 thick, y
// 500..510) spans them all with 100 to spare on either side.
constexpr double kSpacing = 60.0;

double PlateWidth(int bars) { return kSpacing * (bars - 1) + 212.0; }
double PlateCentre(int bars) { return kSpacing * (bars - 1) / 2.0 + 6.0; }

void BM_ProfileCutoutUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    KEELFORM_init_zanqkun();
    const fs::path dir = fs::temp_directory_path() / ("bench_profile_cutout_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    SteelFx::WriteProfileCutoutLibrary(dir.string());
    PlateFx::NewPart((dir / "ship").string());
    const tag_t plate = PlateFx::MakeBody([n] {
        QG_AXIS2_sf_t frame = {{PlateCentre(n) / 1000.0, 0.5, 0.1}, {0, 1, 0}, {1, 0, 0}};
        tag_t b = NULL_TAG;
        QG_BODY_create_solid_block(PlateWidth(n) / 1000.0, 1.0, 0.010, &frame, &b);
        return b;
    });
    auto* builder = Vemo::ShipJA::ProfileCutoutBuilderFactory::Create(
        PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), nullptr);
    builder->SetDistanceTolerance(0.0254);
    builder->SetAngularTolerance(0.5);
    builder->GetTargetObjects()->Add(plate);
    for (int i = 0; i < n; ++i) builder->GetProfileBodies()->Add(SteelFx::SizedFlatBar(kSpacing * i));
    const double commitStart = BenchRatio::CpuSeconds();
    JAX_commit_builder(builder);
    const double commitCpu = BenchRatio::CpuSeconds() - commitStart;
    JAX_destroy_builder(builder);
    const std::size_t cutouts = SteelFx::RecordsOfClass(Vemo::Ship::ProfileCutoutParmsClassId).size();
    if (static_cast<int>(cutouts) != n) state.SkipWithError("not one cutout per bar");
    const tag_t record = OM_ask_object_tag(PlateFx::RecordOfBody(plate));
    double updateCpu = 0;
    for (auto _ : state) {
        UPDATE_log_object_to_update(record);
        const double start = BenchRatio::CpuSeconds();
        if (UPDATE_do_update()) state.SkipWithError("the update failed");
        updateCpu += BenchRatio::CpuSeconds() - start;
    }
    const double runs = static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["cpu_ms_per_cutout"] = updateCpu / runs / n * 1e3;
    state.counters["commit_cpu_ms"] = commitCpu * 1e3;
    state.counters["commit_cpu_ms_per_cutout"] = commitCpu / n * 1e3;
    PART_close_all();
    SteelFx::ForgetProfileCutoutLibrary();
    fs::remove_all(dir);
}

// The same slots (52 x 80 about each bar's top, through the plate) made as
// boxes and cut out of the plate one after the other, in metres.
void BM_ProfileCutoutUpdate_DirectOneByOne(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const double x0 = (PlateCentre(n) - PlateWidth(n) / 2.0) / 1000.0;
    for (auto _ : state) {
        TopoDS_Shape plate =
            BRepPrimAPI_MakeBox(gp_Pnt(x0, 0.5, -0.4), gp_Pnt(x0 + PlateWidth(n) / 1000.0, 0.51, 0.6)).Shape();
        for (int i = 0; i < n; ++i) {
            const double x = kSpacing * i / 1000.0;
            TopoDS_Shape tool =
                BRepPrimAPI_MakeBox(gp_Pnt(x - 0.020, 0.49, 0.150), gp_Pnt(x + 0.032, 0.52, 0.230)).Shape();
            plate = BRepAlgoAPI_Cut(plate, tool).Shape();
        }
        benchmark::DoNotOptimize(plate);
    }
}

// The same slots cut out of the same plate in one boolean of all the tools,
// as the update cuts a plate's row of cutouts: the kernel's own cost per
// tool at each size (`cpu_ms_per_tool`).
void BM_ProfileCutoutUpdate_Direct(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const double x0 = (PlateCentre(n) - PlateWidth(n) / 2.0) / 1000.0;
    double cpu = 0;
    for (auto _ : state) {
        const double start = BenchRatio::CpuSeconds();
        TopTools_ListOfShape arguments, tools;
        arguments.Append(
            BRepPrimAPI_MakeBox(gp_Pnt(x0, 0.5, -0.4), gp_Pnt(x0 + PlateWidth(n) / 1000.0, 0.51, 0.6)).Shape());
        for (int i = 0; i < n; ++i) {
            const double x = kSpacing * i / 1000.0;
            tools.Append(BRepPrimAPI_MakeBox(gp_Pnt(x - 0.020, 0.49, 0.150), gp_Pnt(x + 0.032, 0.52, 0.230)).Shape());
        }
        BRepAlgoAPI_Cut cut;
        cut.SetArguments(arguments);
        cut.SetTools(tools);
        cut.Build();
        if (!cut.IsDone()) state.SkipWithError("the cut failed");
        benchmark::DoNotOptimize(cut.Shape());
        cpu += BenchRatio::CpuSeconds() - start;
    }
    const double runs = static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["cpu_ms_per_tool"] = cpu / runs / n * 1e3;
}

}  // namespace

BENCHMARK(BM_ProfileCutoutUpdate)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProfileCutoutUpdate_Direct)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileCutoutUpdate_DirectOneByOne)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);
