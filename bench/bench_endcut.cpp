// End-cut updates against the same cuts written directly on Open CASCADE:
// 1, 8 and 32 flat bars 200 x 12 x 1000, each with an end cut on its end
// that tilts the end and cuts a web and a toe notch from library sketches.
// An update after the tilts are edited builds every bar again and applies
// its end cut (end treatment, sketch tools, subtraction, labels, texts);
// the direct work makes the same bars and, in one cut each, takes off the
// wedge the tilt turns the end through (about the end's bottom edge) and the
// two notch blocks. It places the notches square to the bar rather than
// along the tilted end, so its solids differ from the update's by a sliver
// at each notch; the work is the same. Each run reports the time of both and
// their ratio. The sketch features have no library behind them here: their
// own rebuild ends at once, and the end cut cuts with the sketches they hold.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopTools_ListOfShape.hxx>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "steel_fixtures.h"
#include "ship/no/ind/Ship_EndCutParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/body_topology.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace {

using Vemo::FEATURE_RECORD;
using Vemo::Ship::EndCutParms;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One bar at x0 with its end cut on the end towards +y, cutting a notch
// with each of its two sketches; the tilt expression is returned.
Vemo::EXP_expression* BarWithEndCut(int index) {
    const tag_t bar = SteelFx::MarkedFlatBar(50.0 * index);
    const tag_t end = PlateFx::FaceFacing(bar, 0, 1, 0);
    const tag_t edge = PlateFx::EdgeBetween(bar, {0, 1, 0}, {0, 0, -1});
    FEATURE_RECORD* record = SteelFx::NewEndCut(end, edge, 2, std::to_string(index), "10");
    Vemo::CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    const double notches[2][2] = {{20, 60}, {150, 180}};
    for (int i = 0; i < 2; ++i)
        FREC_add_slave_feature(FREC_ask_slave_features(record)[i],
                               SKETCH_ask_feature(SteelFx::NotchSketch(cm, notches[i][0], notches[i][1])), false);
    CM_include_frec(record, true);
    CM_apply_frec(record, true);
    return static_cast<EndCutParms*>(record->GetParms())->GetTiltAngle();
}

// The same bars, tilts and notch blocks on Open CASCADE (metres), each bar
// cut once.
void DirectCuts(int bars, double tiltDegrees) {
    for (int i = 0; i < bars; ++i) {
        const double x0 = 0.05 * i;
        TopoDS_Shape bar = BRepPrimAPI_MakeBox(gp_Pnt(x0, 0, 0), gp_Pnt(x0 + 0.012, 1, 0.2)).Shape();
        TopTools_ListOfShape arguments, tools;
        arguments.Append(bar);
        // Beyond the end face turned about its bottom edge.
        gp_Trsf turn;
        turn.SetRotation(gp_Ax1(gp_Pnt(x0, 1, 0), gp_Dir(1, 0, 0)), tiltDegrees * M_PI / 180);
        tools.Append(BRepBuilderAPI_Transform(
                         BRepPrimAPI_MakeBox(gp_Pnt(x0 - 0.06, 1, -0.5), gp_Pnt(x0 + 0.072, 1.5, 0.5)).Shape(), turn)
                         .Shape());
        tools.Append(BRepPrimAPI_MakeBox(gp_Pnt(x0 - 0.06, 0.96, 0.02), gp_Pnt(x0 + 0.072, 1.02, 0.06)).Shape());
        tools.Append(BRepPrimAPI_MakeBox(gp_Pnt(x0 - 0.06, 0.96, 0.15), gp_Pnt(x0 + 0.072, 1.02, 0.18)).Shape());
        BRepAlgoAPI_Cut cut;
        cut.SetArguments(arguments);
        cut.SetTools(tools);
        cut.Build();
        BRepCheck_Analyzer check(cut.Shape());
        benchmark::DoNotOptimize(check.IsValid());
    }
}

void BM_EndCutUpdate_VsDirectCut(benchmark::State& state) {
    const int bars = static_cast<int>(state.range(0));
    PART_close_all();
    KEELFORM_init_zanqkun();
    PlateFx::NewPart("bench_endcut_" + std::to_string(bars));
    std::vector<Vemo::EXP_expression*> tilts;
    for (int i = 0; i < bars; ++i) tilts.push_back(BarWithEndCut(i));
    const tag_t partTag = OM_ask_object_tag(CONTEXT_ask_work_part());
    const std::vector<FEATURE_RECORD*> cuts = SteelFx::EndCuts();
    double updates = 0, direct = 0;
    bool tenDegrees = true;
    for (auto _ : state) {
        tenDegrees = !tenDegrees;
        for (Vemo::EXP_expression* tilt : tilts) EXP_edit_exp(partTag, tilt, tenDegrees ? "10" : "20");
        auto start = std::chrono::steady_clock::now();
        UPDATE_do_update();
        const double t = Seconds(start);
        for (FEATURE_RECORD* cut : cuts)
            if (FREC_ask_state(cut) & Vemo::FREC_STATE_FAILED) state.SkipWithError("an end cut failed");
        updates += t;
        start = std::chrono::steady_clock::now();
        DirectCuts(bars, tenDegrees ? 10 : 20);
        direct += Seconds(start);
        state.SetIterationTime(t);
    }
    state.counters["direct_ms"] = benchmark::Counter(direct * 1e3 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(direct > 0 ? updates / direct : 0);
    state.SetLabel(std::to_string(bars) + (bars == 1 ? " profile end" : " profile ends"));
    PART_close_all();
}
BENCHMARK(BM_EndCutUpdate_VsDirectCut)->Arg(1)->Arg(8)->Arg(32)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
