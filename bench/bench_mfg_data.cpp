// The switch to manufacturing mode of 10, 40 and 160 design elements (each a
// stiffener part with an end cut of its own, made through the stiffener
// builder) against the same extract and copy work written directly on Open
// CASCADE: the flat bar copied and the copy cut at its end as the design
// body is. One run each (the switch is once per element); the time per
// element must stay flat (linear in elements).
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "../tests/platefx/mfg_data_fixtures.h"
#include "bench_ratio.h"
#include "ship/no/ind/ShipJA_ManufacturingDataBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/builder.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

// The extraction of a flat bar 10 x 360 x 100 (metres) and the cut of its
// end, 10 degrees off square, on the copy; the copy's volume.
double DirectSwitch() {
    const TopoDS_Shape bar = BRepPrimAPI_MakeBox(gp_Pnt(0.045, 0.02, 0.01), 0.01, 0.36, 0.1).Shape();
    BRepBuilderAPI_Copy copy(bar);
    gp_Trsf tilt;
    tilt.SetRotation(gp_Ax1(gp_Pnt(0.05, 0.38, 0.01), gp_Dir(1, 0, 0)), 10.0 * M_PI / 180.0);
    const TopoDS_Shape tool =
        BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(gp_Pnt(0.0, 0.38, -0.1), 0.1, 0.1, 0.4).Shape(), tilt).Shape();
    BRepAlgoAPI_Cut cut(copy.Shape(), tool);
    GProp_GProps props;
    BRepGProp::VolumeProperties(cut.Shape(), props);
    return props.Mass();
}

void BM_CreateMfgData(benchmark::State& state) {
    const int elements = static_cast<int>(state.range(0));
    KEELFORM_init_zanqkun();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_mfg_data_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    MfgDataFx::WriteRegistration(dir.string());
    double mine = 0, direct = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PART_close_all();
        std::vector<tag_t> parts;
        for (int i = 0; i < elements; ++i) {
            PART_part* p = MfgDataFx::StiffenerPart((dir / ("element" + std::to_string(i) + ".prt")).string());
            MfgDataFx::LiveEndCut(p);
            parts.push_back(OM_ask_object_tag(p));
        }
        auto* builder = ShipJA::ManufacturingDataBuilderFactory::Create(CONTEXT_ask_work_part());
        for (tag_t p : parts) builder->GetDesignElementToGenMfgData()->Add(p);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        int status = -1;
        ShipJA::ManufacturingDataBuilder::DoCreateMfgData(builder, &status);
        const auto t1 = std::chrono::steady_clock::now();
        double volume = 0;
        for (int i = 0; i < elements; ++i) volume += DirectSwitch();
        const auto t2 = std::chrono::steady_clock::now();
        state.PauseTiming();
        benchmark::DoNotOptimize(volume);
        if (status != 0) state.SkipWithError("an element was not switched");
        JAX_destroy_builder(builder);
        mine += std::chrono::duration<double>(t1 - t0).count();
        direct += std::chrono::duration<double>(t2 - t1).count();
        state.ResumeTiming();
    }
    PART_close_all();
    MfgDataFx::ForgetRegistration();
    std::filesystem::remove_all(dir);
    BenchRatio::Report(state, mine, direct, elements, "element");
}

}  // namespace

BENCHMARK(BM_CreateMfgData)->Arg(10)->Arg(40)->Arg(160)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
