// The inverse bending lines builder committing over 1, 10 and 100 bent flat
// bars (200 x 12 on an arc of 20 m, 2 m long) in one part: a feature per bar
// with its engine run, diagram, table and the stacking of the diagrams,
// against the engine alone on the same bars (its run and the details'
// drawing, with no feature, builder or update around them). Each run reports
// the engine's time, the ratio and the time per bar, which must stay flat:
// a ship has thousands of frames.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/platefx/plate_fixtures.h"
#include "bench_ratio.h"
#include "ship/no/ind/ShipJA_InverseBendingLinesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_InverseBendingLines_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/mfgcurves/Ship_RbBeam.h"
#include "ship/no/ind/mfgcurves/Ship_RbDetails.h"
#include "vemo/builder.h"
#include "vemo/csys.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_object.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace {

const double kIblBenchRadius = 20000, kIblBenchHeight = 200, kIblBenchLength = 2000;  // millimetres

double IblBenchSeconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A new part holding n bars marked as bent ship profiles.
std::vector<tag_t> IblBenchPart(int n) {
    static bool started = false;
    if (!started) {
        started = true;
        KEELFORM_init_zanqkun();
        PMAN_set_builtin("PMAN_Ship_Manufacturing_Inverse_Bending_Line_Marking", "MARKING");
    }
    PART_close_all();
    const std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/bench_inverse_bending_builder.prt";
    std::remove(file.c_str());
    CONTEXT_set_work_part(PART_create_part(file.c_str(), PART_UNITS_METRIC));
    std::vector<tag_t> bars;
    for (int i = 0; i < n; ++i) {
        const tag_t body = PlateFx::MakeBody(
            [] { return PlateFx::ArcBar(kIblBenchRadius, kIblBenchHeight, 12, kIblBenchLength); });
        const tag_t kernel = Vemo::Ship::Kernel::Of(body);
        const std::pair<std::array<double, 3>, const char*> roles[] = {{{0, 0, -1}, "BASELINE"},
                                                                        {{0, 1, 0}, "MARKING"}};
        for (const auto& role : roles)
            Vemo::Ship::SHIP_UTILS_SetAttributeValue(
                TOPOL_ask_object_of_kernel(
                    PlateFx::KernelFaceFacing(kernel, role.first[0], role.first[1], role.first[2])),
                "MK_TYPE", Vemo::UString(role.second));
        for (const auto& attribute : {std::pair<const char*, const char*>{"SA_TYPE", "Profile"},
                                      {"SA_FORM", "CURVED"}, {"SA_SECTIONNO", "S1"}, {"SA_POSITIONSNO", "P1"}})
            Vemo::Ship::SHIP_UTILS_SetAttributeValue(body, attribute.first, Vemo::UString(attribute.second));
        bars.push_back(body);
    }
    return bars;
}

void BM_InverseBendingBuilderCommit_VsEngine(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<tag_t> bars = IblBenchPart(n);
    PART_part* part = CONTEXT_ask_work_part();
    double mine = 0, engine = 0;
    for (auto _ : state) {
        // The builder's commit over every bar, undone afterwards (the builder
        // stays) so that every iteration makes the features anew.
        auto* builder = Vemo::ShipJA::InverseBendingLinesBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
        builder->SetNumberOfRows(10);
        builder->SetOffsetBetweenDiagrams(50);
        EXP_edit_exp(Vemo::OM::OM_ask_object_tag(part), builder->GetGridSpacing(), "200");
        const double origin[3] = {0, 0, 1000};
        builder->SetReferencePlanePoint(POINT_create(origin));
        for (tag_t bar : bars) builder->GetProfileBodies()->Add(bar);
        const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "bench");
        auto start = std::chrono::steady_clock::now();
        JAX_commit_builder(builder);
        const double t = IblBenchSeconds(start);
        const int made = static_cast<int>(builder->GetResultFeaturesRef().size());
        UNDO_ZAN_undo_to_mark(mark, "bench");
        UNDO_ZAN_delete_mark(mark, "bench");
        mine += t;

        // The engine alone on the same bars, with the settings the builder
        // gives its features.
        state.PauseTiming();
        Vemo::Ship::InverseBendingLines* feature = Vemo::Ship::InverseBendingLinesFactory::Create();
        CSYS_s csys;
        builder->GetCsys(&csys);
        builder->GetCustomerDefaultFrecParmsData(feature);
        builder->ConvertBuilderToFrecParmsData(feature, &csys);
        Vemo::JAX_destroy_builder(builder);
        state.ResumeTiming();
        int failed = 0;
        start = std::chrono::steady_clock::now();
        for (tag_t bar : bars) {
            feature->SetProfileTag(bar);
            Vemo::Ship::RbBeam beam(part, feature, feature->AskCsysCoords());
            if (beam.Run()) {
                ++failed;
                continue;
            }
            Vemo::Ship::RbDetails details(feature, &beam);
            double height = 0;
            if (details.Compute(height)) ++failed;
        }
        engine += IblBenchSeconds(start);
        state.PauseTiming();
        Vemo::OM::OM_delete_object(feature);
        UPDATE_do_update();
        state.ResumeTiming();
        if (made != n || failed) {
            const std::string message = std::to_string(made) + " features, " + std::to_string(failed) +
                                        " engine runs failed";
            state.SkipWithError(message.c_str());
            break;
        }
        state.SetIterationTime(t);
    }
    BenchRatio::Report(state, mine, engine, n, "bar");
}
BENCHMARK(BM_InverseBendingBuilderCommit_VsEngine)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Iterations(1)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
