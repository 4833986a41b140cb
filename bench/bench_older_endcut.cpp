// Older end-cut updates against the same cuts made directly on Open CASCADE:
// 10, 40 and 160 flat bars 200 x 12, each with an older end cut on its end,
// committed by its builder with a library notch (40 deep between the heights
// 20 and 60) and a trim taper of 10 degrees 5 from the moulding face. Each
// iteration makes every bar 100 longer or shorter and updates: each bar is
// built again, its end cut moves its coordinate system, refills its section
// and moves its divide datum, its extrusion cuts the notch at the new end,
// the divide face splits the notch's top and the taper turns the split-off
// part. The direct work makes the same bars, subtracts the same notch block
// from each, splits the notch's top where the same plane meets it (the line
// projected onto the face first, as the kernel imprints) and drafts
// the same face, its booleans leaving their arguments untouched
// (SetNonDestructive) as the kernel's keep them for undo, and checks the
// drafted bar as the kernel checks a taper. Each run reports the time of both
// and their ratio.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgo_NormalProjection.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <benchmark/benchmark.h>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_EndCutBlockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipEndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_EndCut_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "steel_fixtures.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace {

using Vemo::FEATURE_RECORD;
using Vemo::Ship::EndCut;

const double kTaperDegrees = 10, kTaperOffset = 5;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A bar at x0 of the shared length (its faces marked as a profile's) with
// an older end cut of the notch and a trim taper on its end; the bar's
// record, or null when the commit fails.
FEATURE_RECORD* BarWithOlderEndCut(int index, const double* length, tag_t notch) {
    const double x0 = 50.0 * index;
    const tag_t bar = PlateFx::MakeBody(
        [x0, length] {
            return PlateFx::PolygonPrism({{x0, 0}, {x0 + 12, 0}, {x0 + 12, 200}, {x0, 200}}, *length);
        },
        true);
    SteelFx::MarkFlatBar(bar);
    Vemo::CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    const tag_t part = OM_ask_object_tag(CONTEXT_ask_work_part());
    SteelFx::BuilderPtr<Vemo::ShipJA::ShipEndCutBuilder> b(Vemo::ShipJA::ShipEndCutBuilderFactory::Create(cm, nullptr));
    b->GetSelectTargetFace()->SetValue(PlateFx::FaceFacing(bar, 0, 1, 0));
    b->GetSelectEdge()->SetValue(PlateFx::EdgeBetween(bar, {0, 1, 0}, {0, 0, -1}));
    Vemo::ShipJA::EndCutBlockBuilder* block = b->GetEndCutBlockBuilder();
    block->SetTaperType(EndCut::TAPER_TRIM);
    EXP_edit_exp(part, block->GetAngle(), std::to_string(kTaperDegrees).c_str());
    EXP_edit_exp(part, block->GetOffset(), std::to_string(kTaperOffset).c_str());
    block->GetSketchBlock()->SetSketchTag(notch);
    block->GetSketchBlock()->SetExpressions();
    FEATURE_RECORD* record = nullptr;
    if (b->commit_feature(&record)) return nullptr;
    return PlateFx::RecordOfBody(bar);
}

// The face of the shape lying in the plane z = at (metres) on the side x <
// below of the bar, facing down: the moulding-side half of the notch's top.
TopoDS_Face NotchTopBelow(const TopoDS_Shape& shape, double at, double below) {
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Face& face = TopoDS::Face(ex.Current());
        Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
        if (plane.IsNull()) continue;
        GProp_GProps props;
        BRepGProp::SurfaceProperties(face, props);
        const gp_Pnt c = props.CentreOfMass();
        if (std::fabs(c.Z() - at) < 1e-9 && c.X() < below && std::fabs(plane->Axis().Direction().Z()) > 1 - 1e-12)
            return face;
    }
    return TopoDS_Face();
}

// The same bars, notch blocks, splits and drafts on Open CASCADE (metres),
// each made once.
void DirectCuts(int bars, double length) {
    const double l = length * 1e-3;
    for (int i = 0; i < bars; ++i) {
        const double x0 = 0.05 * i;
        TopoDS_Shape bar = BRepPrimAPI_MakeBox(gp_Pnt(x0, 0, 0), gp_Pnt(x0 + 0.012, l, 0.2)).Shape();
        TopoDS_Shape notch = BRepPrimAPI_MakeBox(gp_Pnt(x0 - 0.024, l - 0.04, 0.02), gp_Pnt(x0 + 0.036, l + 0.02, 0.06)).Shape();
        BRepAlgoAPI_Cut cut;
        TopTools_ListOfShape bars, notches;
        bars.Append(bar);
        notches.Append(notch);
        cut.SetArguments(bars);
        cut.SetTools(notches);
        cut.SetNonDestructive(Standard_True);
        cut.Build();
        // The divide: the line where the plane x0 + offset meets the notch's
        // top, projected onto that face along its normal as the kernel
        // imprints a curve on a face, splits that face alone, as the host's
        // divide does.
        const double divideX = x0 + kTaperOffset * 1e-3;
        const TopoDS_Face notchTop = NotchTopBelow(cut.Shape(), 0.06, x0 + 1.0);
        if (notchTop.IsNull()) throw std::runtime_error("the direct cut left no notch top to divide");
        BRepAlgo_NormalProjection projection(notchTop);
        const gp_Pnt from(divideX, l - 0.04, 0.06), to(divideX, l, 0.06);
        projection.Add(BRepBuilderAPI_MakeEdge(from, to).Edge());
        projection.Build();
        TopExp_Explorer projected(projection.Projection(), TopAbs_EDGE);
        if (!projected.More()) throw std::runtime_error("the direct divide line does not lie on the notch top");
        BRepAlgoAPI_Splitter splitter;
        TopTools_ListOfShape arguments, tools;
        arguments.Append(cut.Shape());
        tools.Append(projected.Current());
        splitter.SetArguments(arguments);
        splitter.SetTools(tools);
        splitter.SetNonDestructive(Standard_True);
        splitter.Build();
        // The taper: the moulding-side part turned about the divide edge.
        // Drafted on a copy, as the host does, so that the split's shared
        // geometry is left alone.
        BRepBuilderAPI_Copy divided(splitter.Shape());
        TopoDS_Face top = NotchTopBelow(divided.Shape(), 0.06, divideX);
        if (top.IsNull()) throw std::runtime_error("the direct split left no notch top to draft");
        BRepOffsetAPI_DraftAngle draft(divided.Shape());
        draft.Add(top, gp_Dir(-1, 0, 0), kTaperDegrees * 0.01745329251994328,
                  gp_Pln(gp_Pnt(divideX, 0, 0), gp_Dir(1, 0, 0)));
        draft.Build();
        if (!draft.IsDone()) throw std::runtime_error("the direct draft failed");
        BRepCheck_Analyzer check(draft.Shape());
        benchmark::DoNotOptimize(check.IsValid());
    }
}

void BM_OlderEndCutUpdate_VsDirectCut(benchmark::State& state) {
    const int bars = static_cast<int>(state.range(0));
    PART_close_all();
    KEELFORM_init_zanqkun();
    PlateFx::NewPart("bench_older_endcut_" + std::to_string(bars));
    auto length = std::make_shared<double>(1000);
    const tag_t notch = SteelFx::NotchSketch(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), 20, 60, "30", "2");
    std::vector<FEATURE_RECORD*> records;
    for (int i = 0; i < bars; ++i) {
        FEATURE_RECORD* r = BarWithOlderEndCut(i, length.get(), notch);
        if (!r) {
            state.SkipWithError("an end cut could not be made");
            PART_close_all();
            return;
        }
        records.push_back(r);
    }
    double updates = 0, direct = 0;
    for (auto _ : state) {
        *length = *length == 1000 ? 1100 : 1000;
        for (FEATURE_RECORD* r : records) FREC_mark_out_of_date(r);
        auto start = std::chrono::steady_clock::now();
        const int code = UPDATE_do_update();
        const double t = Seconds(start);
        if (code) {
            const std::string why = "the update failed: " + std::string(ERROR_decode(code));
            state.SkipWithError(why.c_str());
            break;
        }
        updates += t;
        start = std::chrono::steady_clock::now();
        DirectCuts(bars, *length);
        direct += Seconds(start);
        state.SetIterationTime(t);
    }
    state.counters["direct_ms"] = benchmark::Counter(direct * 1e3 / std::max<double>(1, state.iterations()));
    state.counters["ratio"] = benchmark::Counter(direct > 0 ? updates / direct : 0);
    state.SetLabel(std::to_string(bars) + " older end cuts");
    PART_close_all();
}
BENCHMARK(BM_OlderEndCutUpdate_VsDirectCut)
    ->Arg(10)
    ->Arg(40)
    ->Arg(160)
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
