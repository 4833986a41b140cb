// A ship section of a hull box between two transverse frames, made through
// the section builder (block on the limit planes, the hull intersected with
// it, the section reference set and its refresh) and undone, set against
// the same common volume made directly with Open CASCADE's BRepPrimAPI_MakeBox
// and BRepAlgoAPI_Common. Counters: section_ms the builder's commit,
// direct_ms the direct calls, ratio their quotient.
//
// The intersections of 20, 80 and 320 transverse frames with a section body
// made through the intersections builder (the curve feature of the body
// with the frames, its section and the flat sheets the curves bound, the
// attributes, names and layers) and undone, set against the same cuts made
// directly: BRepAlgoAPI_Section of the body with each plane, with the
// feature's options (the distance tolerance, 0.01 mm, as fuzzy value, the
// body left untouched, curves approximated, no curves on the body's
// faces), its edges chained into wires, and a BRepBuilderAPI_MakeFace per
// closed wire (the host's extrusion of length 0 makes the flat sheet so).
// One run per size. Counters: intersections_ms, direct_ms, ratio, the
// sheets each made, and per plane ms_per_plane and direct_ms_per_plane.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>

#include <chrono>
#include <vector>

#include "ship/no/ind/ShipJA_MainDimensionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipIntersectionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipSectionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Intersections_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/body_features.h"
#include "vemo/builder.h"
#include "vemo/exp.h"
#include "vemo/extrude_sheet.h"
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

// A hull box to x `length` and a grid of transverse frames 0 to `lastFrame`
// `spacing` apart, in a new part at the path.
CM_part* makeShip(const char* path = "/tmp/keelform_bench_section.prt", double length = 20000, int lastFrame = 10,
                  const char* spacing = "700") {
    KEELFORM_init_zanqkun();
    PART_close_all();
    PART_part* part = PART_create_part(path, PART_UNITS_METRIC);
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    const double lo[3] = {-400, -2000, 200}, hi[3] = {length, 2000, 2000};
    OBJ_set_name(FREC_ask_body(BLOCK_create(cm, BLOCK_KIND_TWO_POINTS, lo, hi)), "SHIPBODY");
    auto* md = ShipJA::MainDimensionsBuilderFactory::Create(cm, nullptr);
    JAX_commit_builder(md);
    JAX_destroy_builder(md);
    auto* b = ShipJA::TransFrameBuilderFactory::Create(cm, nullptr);
    ShipJA::TransFrameListItemBuilder* row = b->CreateTransFrameListItem();
    row->SetEndFrame(lastFrame);
    set(row->GetFrameSpacing(), spacing);
    b->GetTransFramePosList()->Append(row->ask_tag());
    JAX_commit_builder(b);
    JAX_destroy_builder(b);
    return cm;
}

// The per-iteration means of the builder's and the direct timings, and their quotient.
void setTimingCounters(benchmark::State& state, const char* builderCounter, double builderMs, double directMs) {
    double n = static_cast<double>(state.iterations());
    state.counters[builderCounter] = builderMs / n;
    state.counters["direct_ms"] = directMs / n;
    state.counters["ratio"] = directMs > 0 ? builderMs / directMs : 0;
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
    setTimingCounters(state, "section_ms", sectionMs, directMs);
    PART_close_all();
}
BENCHMARK(BM_ShipSection)->Unit(benchmark::kMillisecond)->Iterations(5);

// The flat sheets the body's cut with each plane bounds, made directly.
int directIntersections(const TopoDS_Shape& body, const std::vector<gp_Pln>& planes) {
    int sheets = 0;
    for (const gp_Pln& plane : planes) {
        BRepAlgoAPI_Section cut(body, plane, Standard_False);
        cut.SetFuzzyValue(1e-5);
        cut.SetNonDestructive(Standard_True);
        cut.ComputePCurveOn1(Standard_False);
        cut.Approximation(Standard_True);
        cut.Build();
        Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape, wires;
        for (TopExp_Explorer e(cut.Shape(), TopAbs_EDGE); e.More(); e.Next()) edges->Append(e.Current());
        ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, 1e-7, Standard_False, wires);
        for (int i = 1; i <= wires->Length(); ++i) {
            BRepBuilderAPI_MakeFace face(TopoDS::Wire(wires->Value(i)), Standard_True);
            if (face.IsDone()) ++sheets;
        }
    }
    return sheets;
}

// A section part as the section makes it: a part whose own reference set
// holds the section body (here the hull) and the grid planes crossing it,
// N frames 70 apart inside the body and the ship's default length.
void BM_ShipIntersections(benchmark::State& state) {
    const int planes = static_cast<int>(state.range(0));
    const char path[] = "/tmp/keelform_bench_intersections.prt";
    CM_part* cm = makeShip(path, 24000, planes - 1, "70");
    PART_part* part = CM_ask_part(cm);
    const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t own = PART_create_ref_set(part, PART_ask_name(part).utf8_str(), origin, identity);
    std::vector<tag_t> members = REFSET_ask_members(OCC_find_ref_set_by_name(part, "GSD_GRID"));
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm))
        if (tag_t body = FREC_ask_body(r)) members.push_back(body);
    REFSET_add_members(own, static_cast<int>(members.size()), members.data());
    std::vector<gp_Pln> cuts;
    for (int i = 0; i < planes; ++i) cuts.emplace_back(gp_Pnt(0.07 * i, 0, 0), gp_Dir(1, 0, 0));
    TopoDS_Shape hull = BRepPrimAPI_MakeBox(gp_Pnt(-0.4, -2.0, 0.2), gp_Pnt(24.0, 2.0, 2.0)).Shape();

    double builderMs = 0, directMs = 0;
    std::size_t builderSheets = 0;
    int directSheets = 0;
    for (auto _ : state) {
        int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "bench");
        auto t0 = Clock::now();
        auto* b = ShipJA::ShipIntersectionsBuilderFactory::Create(cm, nullptr);
        b->SetTransFrameEnum(JA_SHIP_INTERSECTIONS_BUILDER_TYPE_ALL);
        JAX_commit_builder(b);
        JAX_destroy_builder(b);
        auto t1 = Clock::now();
        builderSheets = 0;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm))
            if (r->GetParms() && r->GetParms()->GetClassId() == Ship::IntersectionsClassId) {
                auto* f = static_cast<Ship::Intersections*>(r->GetParms());
                for (tag_t sheets : {f->GetPosTransFrameExtrudeFeature(), f->GetNegTransFrameExtrudeFeature()})
                    if (sheets) builderSheets += EXTRUDE_SHEET_ask_bodies(FREC_ask_frec_of_object(sheets)).size();
            }
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);

        auto t2 = Clock::now();
        directSheets = directIntersections(hull, cuts);
        auto t3 = Clock::now();
        builderMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        directMs += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    setTimingCounters(state, "intersections_ms", builderMs, directMs);
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms_per_plane"] = builderMs / runs / planes;
    state.counters["direct_ms_per_plane"] = directMs / runs / planes;
    state.counters["sheets"] = static_cast<double>(builderSheets);
    state.counters["direct_sheets"] = directSheets;
    PART_close_all();
}
BENCHMARK(BM_ShipIntersections)->Arg(20)->Arg(80)->Arg(320)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
