// A ship section of a hull box between two transverse frames, made through
// the section builder (block on the limit planes, the hull intersected with
// it, the section reference set and its refresh) and undone, set against
// the same common volume made directly with Open CASCADE's BRepPrimAPI_MakeBox
// and BRepAlgoAPI_Common. Counters: section_ms the builder's commit,
// direct_ms the direct calls, ratio their quotient.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pnt.hxx>

#include <chrono>

#include "ship/no/ind/ShipJA_MainDimensionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipSectionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/body_features.h"
#include "vemo/builder.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/object.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;
using Clock = std::chrono::steady_clock;

namespace {

void set(EXP_expression* e, const char* rhs) { EXP_edit_exp(OM_ask_object_tag(CONTEXT_ask_work_part()), e, rhs); }

// A hull box and a grid of ten transverse frames 700 apart.
CM_part* makeShip() {
    KEELFORM_init_zanqkun();
    PART_close_all();
    PART_part* part = PART_create_part("/tmp/keelform_bench_section.prt", PART_UNITS_METRIC);
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    const double lo[3] = {-400, -2000, 200}, hi[3] = {20000, 2000, 2000};
    OBJ_set_name(FREC_ask_body(BLOCK_create(cm, BLOCK_KIND_TWO_POINTS, lo, hi)), "SHIPBODY");
    auto* md = ShipJA::MainDimensionsBuilderFactory::Create(cm, nullptr);
    JAX_commit_builder(md);
    JAX_destroy_builder(md);
    auto* b = ShipJA::TransFrameBuilderFactory::Create(cm, nullptr);
    ShipJA::TransFrameListItemBuilder* row = b->CreateTransFrameListItem();
    row->SetEndFrame(10);
    set(row->GetFrameSpacing(), "700");
    b->GetTransFramePosList()->Append(row->ask_tag());
    JAX_commit_builder(b);
    JAX_destroy_builder(b);
    return cm;
}

void BM_ShipSection(benchmark::State& state) {
    CM_part* cm = makeShip();
    double sectionMs = 0, directMs = 0;
    for (auto _ : state) {
        int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "bench");
        auto t0 = Clock::now();
        auto* b = ShipJA::ShipSectionBuilderFactory::Create(cm, nullptr);
        b->SetXDatumFilter(JA_SHIP_SECTION_BUILDER_XFilter_TransverseFrames);
        b->SetSectionXMin(3);
        b->SetSectionXMax(6);
        b->SetSectionYMax(1);
        b->SetSectionZMax(1);
        JAX_commit_builder(b);
        JAX_destroy_builder(b);
        auto t1 = Clock::now();
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);

        auto t2 = Clock::now();
        TopoDS_Shape hull = BRepPrimAPI_MakeBox(gp_Pnt(-0.4, -2.0, 0.2), gp_Pnt(20.0, 2.0, 2.0)).Shape();
        TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(1.4, -2.5, 0.0), gp_Pnt(3.5, 2.5, 2.5)).Shape();
        BRepAlgoAPI_Common common(hull, block);
        benchmark::DoNotOptimize(common.Shape());
        auto t3 = Clock::now();
        sectionMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        directMs += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["section_ms"] = sectionMs / n;
    state.counters["direct_ms"] = directMs / n;
    state.counters["ratio"] = directMs > 0 ? sectionMs / directMs : 0;
    PART_close_all();
}
BENCHMARK(BM_ShipSection)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
