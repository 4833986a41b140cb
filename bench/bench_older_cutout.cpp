// Updating a plate that carries 10, 40 and 160 older cutouts, 30 x 20
// rectangles in a row (BM_OlderCutoutUpdate: the plate's feature is rebuilt
// and every cutout places its copy of the sketch again, extrudes it and
// subtracts it), against cutting the same prisms out of the same plate one
// after the other directly with Open CASCADE (BM_OlderCutoutUpdate_Direct).
// Each cutout sets up its slaves, which stand before it, from its own build:
// the update builds it ahead of its extrusion, so the plate and every cutout
// with its slaves are built once and the host's builds grow with the number
// of cutouts ("builds"); one update a size is timed.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "plate_fixtures.h"
#include "steel_fixtures.h"
#include "ship/no/ind/ShipJA_CutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Cutout_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/selection.h"
#include "vemo/update.h"

namespace fs = std::filesystem;

namespace {

// Hole i is centred at x = 50 + 60 i, y = 100 (mm) of a plate 200 wide and
// 10 thick lying on z = 0.
constexpr double kSpacing = 60.0, kWidth = 30.0, kHeight = 20.0, kThickness = 10.0;

double PlateLength(int holes) { return kSpacing * holes + 40.0; }

void BM_OlderCutoutUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    KEELFORM_init_zanqkun();
    const fs::path dir = fs::temp_directory_path() / ("bench_older_cutout_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    PlateFx::NewPart((dir / "ship").string());
    Vemo::CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    const tag_t partTag = OM_ask_object_tag(CONTEXT_ask_work_part());
    const double length = PlateLength(n);
    const tag_t plate = PlateFx::MakeBody([length] { return PlateFx::FlatPlate(length, 200, kThickness); }, true);
    const tag_t top = PlateFx::FaceFacing(plate, 0, 0, 1);
    const double a[3] = {0, 100, kThickness}, b[3] = {length, 100, kThickness};
    const double c[3] = {0, 200, kThickness}, d[3] = {0, 0, kThickness};
    const tag_t line1 = CURVE_create_line(a, b), line2 = CURVE_create_line(c, d);
    const tag_t sketch = SteelFx::RectangleSketch(cm, kWidth, kHeight);
    const double before = PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate));
    for (int i = 0; i < n; ++i) {
        SteelFx::BuilderPtr<Vemo::ShipJA::CutoutBuilder> builder(Vemo::ShipJA::CutoutBuilderFactory::Create(cm, nullptr));
        builder->GetSelectTargetFace()->SetValue(top);
        builder->GetSelectLine1()->SetValue(line1);
        builder->GetSelectLine2()->SetValue(line2);
        EXP_edit_exp(partTag, builder->GetLinearOffset1(), "0");
        EXP_edit_exp(partTag, builder->GetLinearOffset2(), std::to_string(50.0 + kSpacing * i).c_str());
        builder->GetSketchBlock()->SetSketchTag(sketch);
        builder->GetSketchBlock()->SetExpressions();
        Vemo::FEATURE_RECORD* record = nullptr;
        if (builder->commit_feature(&record) != 0 || !record) {
            state.SkipWithError("a cutout could not be made");
            break;
        }
    }
    const double removed = before - PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate));
    if (std::fabs(removed - n * kWidth * kHeight * kThickness) > 1e-6 * before)
        state.SkipWithError("the holes are not where they should be");
    const tag_t record = OM_ask_object_tag(PlateFx::RecordOfBody(plate));
    for (auto _ : state) {
        UPDATE_log_object_to_update(record);
        if (UPDATE_do_update()) state.SkipWithError("the update failed");
    }
    // How many builds the update ran for the plate and its cutouts.
    state.counters["builds"] = static_cast<double>(Vemo::Update::AskLastReport().rebuilt.size());
    PART_close_all();
    fs::remove_all(dir);
}

// The same prisms made as boxes and cut out of the plate one after the
// other, in metres.
void BM_OlderCutoutUpdate_Direct(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const double mm = 0.001;
    for (auto _ : state) {
        TopoDS_Shape plate =
            BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(PlateLength(n) * mm, 0.2, kThickness * mm)).Shape();
        for (int i = 0; i < n; ++i) {
            const double x = (50.0 + kSpacing * i) * mm;
            TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(x - kWidth / 2 * mm, 0.1 - kHeight / 2 * mm, -0.01),
                                                    gp_Pnt(x + kWidth / 2 * mm, 0.1 + kHeight / 2 * mm, 0.02))
                                    .Shape();
            plate = BRepAlgoAPI_Cut(plate, tool).Shape();
        }
        benchmark::DoNotOptimize(plate);
    }
}

}  // namespace

BENCHMARK(BM_OlderCutoutUpdate)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OlderCutoutUpdate_Direct)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);
