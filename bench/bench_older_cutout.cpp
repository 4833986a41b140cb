// Updating a plate that carries 10, 40 and 160 older cutouts, 30 x 20
// rectangles in a row (BM_OlderCutoutUpdate: the plate's feature is rebuilt
// and every cutout places its copy of the sketch again, extrudes it and
// subtracts it; the update cuts the extrusions of the row in one boolean),
// against cutting the same prisms out of the same plate directly with Open
// CASCADE in one boolean with all of them as its tools, as the update does
// (BM_OlderCutoutUpdate_Direct), and one after the other, as the update did
// before it cut them together (BM_OlderCutoutUpdate_DirectOneByOne).
// Each cutout sets up its slaves, which stand before it, from its own build:
// the update builds it ahead of its extrusion, so the plate and every cutout
// with its slaves are built once and the host's builds grow with the number
// of cutouts ("builds"); one update a size is timed.
#include <benchmark/benchmark.h>

#include <string>

#include "hole_row_plate.h"
#include "ship/no/ind/ShipJA_CutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Cutout_SchemaRegistrant.h"
#include "steel_fixtures.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/selection.h"

namespace {

void BM_OlderCutoutUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    HoleRow::Plate row("bench_older_cutout", n);
    const double a[3] = {0, 100, HoleRow::kThickness}, b[3] = {row.length, 100, HoleRow::kThickness};
    const double c[3] = {0, 200, HoleRow::kThickness}, d[3] = {0, 0, HoleRow::kThickness};
    const tag_t line1 = CURVE_create_line(a, b), line2 = CURVE_create_line(c, d);
    for (int i = 0; i < n; ++i) {
        SteelFx::BuilderPtr<Vemo::ShipJA::CutoutBuilder> builder(
            Vemo::ShipJA::CutoutBuilderFactory::Create(row.cm, nullptr));
        builder->GetSelectTargetFace()->SetValue(row.top);
        builder->GetSelectLine1()->SetValue(line1);
        builder->GetSelectLine2()->SetValue(line2);
        EXP_edit_exp(row.partTag, builder->GetLinearOffset1(), "0");
        EXP_edit_exp(row.partTag, builder->GetLinearOffset2(), std::to_string(50.0 + HoleRow::kSpacing * i).c_str());
        builder->GetSketchBlock()->SetSketchTag(row.sketch);
        builder->GetSketchBlock()->SetExpressions();
        Vemo::FEATURE_RECORD* record = nullptr;
        if (builder->commit_feature(&record) != 0 || !record) {
            state.SkipWithError("a cutout could not be made");
            break;
        }
    }
    row.TimeUpdate(state, n);
}

void BM_OlderCutoutUpdate_Direct(benchmark::State& state) { HoleRow::TimeDirectCutsTogether(state); }
void BM_OlderCutoutUpdate_DirectOneByOne(benchmark::State& state) { HoleRow::TimeDirectCuts(state); }

}  // namespace

BENCHMARK(BM_OlderCutoutUpdate)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OlderCutoutUpdate_Direct)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OlderCutoutUpdate_DirectOneByOne)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);
