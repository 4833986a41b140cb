// Updating a plate that carries one row of 10, 40 and 160 steel vent holes,
// 30 x 20 rectangles at a given spacing along a guide on its top
// (BM_VentHolesUpdate: the plate's feature is rebuilt, the
// vent holes work out every hole's frame again, re-place and re-limit each
// hole's extrusion, and every extrusion subtracts its prism), against
// cutting the same prisms out of the same plate in one boolean of all of
// them directly with Open CASCADE, as the update cuts them
// (BM_VentHolesUpdate_Direct). One update a size is timed.
#include <benchmark/benchmark.h>

#include <string>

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

void BM_VentHolesUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    HoleRow::Plate row("bench_vent_holes", n);
    const double a[3] = {0, 100, HoleRow::kThickness}, b[3] = {row.length, 100, HoleRow::kThickness};
    const tag_t guide = CURVE_create_line(a, b);
    {
        SteelFx::BuilderPtr<Vemo::ShipJA::SteelVentHolesBuilder> builder(
            Vemo::ShipJA::SteelVentHolesBuilderFactory::Create(row.cm, nullptr));
        builder->GetSelectTargetFace()->Add(row.top);
        SC_section_add_element(OM_ask_object_tag(builder->GetSectionGuide()), {guide});
        builder->SetToggleEqualSpacing(false);
        builder->SetNumVents(n);
        EXP_edit_exp(row.partTag, builder->GetVentSpacing(), std::to_string(HoleRow::kSpacing).c_str());
        EXP_edit_exp(row.partTag, builder->GetOnPathStartOffset()->GetExpression(), "50");
        builder->GetSketchBlock()->SetSketchTag(row.sketch);
        builder->GetSketchBlock()->SetExpressions();
        Vemo::FEATURE_RECORD* record = nullptr;
        if (builder->commit_feature(&record) != 0 || !record) state.SkipWithError("the vent holes could not be made");
    }
    row.TimeUpdate(state, n);
}

void BM_VentHolesUpdate_Direct(benchmark::State& state) { HoleRow::TimeDirectCutsTogether(state); }

}  // namespace

BENCHMARK(BM_VentHolesUpdate)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_VentHolesUpdate_Direct)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);
