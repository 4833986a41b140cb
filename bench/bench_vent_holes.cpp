// Updating a plate that carries one row of 10, 40 and 160 steel vent holes,
// 30 x 20 rectangles at a given spacing along a guide on its top
// (BM_VentHolesUpdate: the plate's feature is rebuilt, the
// vent holes work out every hole's frame again, re-place and re-limit each
// hole's extrusion, and every extrusion subtracts its prism), against
// cutting the same prisms out of the same plate in one boolean of all of
// them directly with Open CASCADE, as the update cuts them
// (BM_VentHolesUpdate_Direct). One update a size is timed.
// BM_VentHolesCommit times the builder's commit of a new row of 25 to 200
// holes: its CPU time per hole shows whether the cost of a hole stays flat
// as the row grows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "bench_ratio.h"
#include "hole_row_plate.h"
#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelVentHolesBuilder_SchemaRegistrant.h"
#include "steel_fixtures.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/sc.h"
#include "vemo/selection.h"

namespace {

using VentHolesBuilderPtr = SteelFx::BuilderPtr<Vemo::ShipJA::SteelVentHolesBuilder>;

// A vent-holes builder of the row's n holes: on the plate's top along a
// guide at y = 100, the row's spacing from 50, the row's rectangle.
VentHolesBuilderPtr RowBuilder(const HoleRow::Plate& row, int n) {
    const double a[3] = {0, 100, HoleRow::kThickness}, b[3] = {row.length, 100, HoleRow::kThickness};
    const tag_t guide = CURVE_create_line(a, b);
    VentHolesBuilderPtr builder(Vemo::ShipJA::SteelVentHolesBuilderFactory::Create(row.cm, nullptr));
    builder->GetSelectTargetFace()->Add(row.top);
    SC_section_add_element(OM_ask_object_tag(builder->GetSectionGuide()), {guide});
    builder->SetToggleEqualSpacing(false);
    builder->SetNumVents(n);
    EXP_edit_exp(row.partTag, builder->GetVentSpacing(), std::to_string(HoleRow::kSpacing).c_str());
    EXP_edit_exp(row.partTag, builder->GetOnPathStartOffset()->GetExpression(), "50");
    builder->GetSketchBlock()->SetSketchTag(row.sketch);
    builder->GetSketchBlock()->SetExpressions();
    return builder;
}

void BM_VentHolesUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    HoleRow::Plate row("bench_vent_holes", n);
    {
        VentHolesBuilderPtr builder = RowBuilder(row, n);
        Vemo::FEATURE_RECORD* record = nullptr;
        if (builder->commit_feature(&record) != 0 || !record) state.SkipWithError("the vent holes could not be made");
    }
    row.TimeUpdate(state, n);
}

// Committing a new row of n holes through the builder: its frames, its
// overlap check, one extrusion a hole and the update that cuts them. The
// cost of a hole stays flat as the row grows ("cpu_ms_per_hole").
void BM_VentHolesCommit(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    HoleRow::Plate row("bench_vent_holes_commit", n);
    VentHolesBuilderPtr builder = RowBuilder(row, n);
    double seconds = 0;
    for (auto _ : state) {
        const double start = BenchRatio::CpuSeconds();
        Vemo::FEATURE_RECORD* record = nullptr;
        if (builder->commit_feature(&record) != 0 || !record) state.SkipWithError("the vent holes could not be made");
        seconds += BenchRatio::CpuSeconds() - start;
    }
    builder.reset();
    const double removed = row.before - PlateFx::VolumeMm3(SOLID_ask_kernel_body(row.plate));
    if (std::fabs(removed - n * HoleRow::kWidth * HoleRow::kHeight * HoleRow::kThickness) > 1e-6 * row.before)
        state.SkipWithError("the holes are not where they should be");
    state.counters["cpu_ms_per_hole"] = benchmark::Counter(seconds * 1e3 / n);
    PART_close_all();
    std::filesystem::remove_all(row.dir);
}

void BM_VentHolesUpdate_Direct(benchmark::State& state) { HoleRow::TimeDirectCutsTogether(state); }

}  // namespace

BENCHMARK(BM_VentHolesUpdate)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_VentHolesCommit)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_VentHolesUpdate_Direct)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);
