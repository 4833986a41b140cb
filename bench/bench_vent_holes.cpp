// Updating a plate that carries one row of 10, 40 and 160 steel vent holes,
// 30 x 20 rectangles at a given spacing along a guide on its top
// (BM_VentHolesUpdate: the plate's feature is rebuilt, the
// vent holes work out every hole's frame again, re-place and re-limit each
// hole's extrusion, and every extrusion subtracts its prism), against
// cutting the same prisms out of the same plate one after the other
// directly with Open CASCADE (BM_VentHolesUpdate_Direct). One update a size
// is timed.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelVentHolesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "steel_fixtures.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/update.h"

namespace fs = std::filesystem;

namespace {

// Hole i is centred at x = 50 + 60 i, y = 100 (mm) of a plate 200 wide and
// 10 thick lying on z = 0.
constexpr double kVentSpacing = 60.0, kVentWidth = 30.0, kVentHeight = 20.0, kVentThickness = 10.0;

double VentPlateLength(int holes) { return kVentSpacing * holes + 40.0; }

void BM_VentHolesUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    KEELFORM_init_zanqkun();
    const fs::path dir = fs::temp_directory_path() / ("bench_vent_holes_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    PlateFx::NewPart((dir / "ship").string());
    Vemo::CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    const tag_t partTag = OM_ask_object_tag(CONTEXT_ask_work_part());
    const double length = VentPlateLength(n);
    const tag_t plate = PlateFx::MakeBody([length] { return PlateFx::FlatPlate(length, 200, kVentThickness); }, true);
    const tag_t top = PlateFx::FaceFacing(plate, 0, 0, 1);
    const double a[3] = {0, 100, kVentThickness}, b[3] = {length, 100, kVentThickness};
    const tag_t guide = CURVE_create_line(a, b);
    const tag_t sketch = SteelFx::RectangleSketch(cm, kVentWidth, kVentHeight);
    const double before = PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate));
    {
        SteelFx::BuilderPtr<Vemo::ShipJA::SteelVentHolesBuilder> builder(
            Vemo::ShipJA::SteelVentHolesBuilderFactory::Create(cm, nullptr));
        builder->GetSelectTargetFace()->Add(top);
        SC_section_add_element(OM_ask_object_tag(builder->GetSectionGuide()), {guide});
        builder->SetToggleEqualSpacing(false);
        builder->SetNumVents(n);
        EXP_edit_exp(partTag, builder->GetVentSpacing(), std::to_string(kVentSpacing).c_str());
        EXP_edit_exp(partTag, builder->GetOnPathStartOffset()->GetExpression(), "50");
        builder->GetSketchBlock()->SetSketchTag(sketch);
        builder->GetSketchBlock()->SetExpressions();
        Vemo::FEATURE_RECORD* record = nullptr;
        if (builder->commit_feature(&record) != 0 || !record) state.SkipWithError("the vent holes could not be made");
    }
    const double removed = before - PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate));
    if (std::fabs(removed - n * kVentWidth * kVentHeight * kVentThickness) > 1e-6 * before)
        state.SkipWithError("the holes are not where they should be");
    const tag_t record = OM_ask_object_tag(PlateFx::RecordOfBody(plate));
    for (auto _ : state) {
        UPDATE_log_object_to_update(record);
        if (UPDATE_do_update()) state.SkipWithError("the update failed");
    }
    state.counters["builds"] = static_cast<double>(Vemo::Update::AskLastReport().rebuilt.size());
    PART_close_all();
    fs::remove_all(dir);
}

// The same prisms made as boxes and cut out of the plate one after the
// other, in metres.
void BM_VentHolesUpdate_Direct(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const double mm = 0.001;
    for (auto _ : state) {
        TopoDS_Shape plate =
            BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(VentPlateLength(n) * mm, 0.2, kVentThickness * mm)).Shape();
        for (int i = 0; i < n; ++i) {
            const double x = (50.0 + kVentSpacing * i) * mm;
            TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(x - kVentWidth / 2 * mm, 0.1 - kVentHeight / 2 * mm, -0.01),
                                                    gp_Pnt(x + kVentWidth / 2 * mm, 0.1 + kVentHeight / 2 * mm, 0.02))
                                    .Shape();
            plate = BRepAlgoAPI_Cut(plate, tool).Shape();
        }
        benchmark::DoNotOptimize(plate);
    }
}

}  // namespace

BENCHMARK(BM_VentHolesUpdate)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_VentHolesUpdate_Direct)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);
