// The update of a reference line feature on a flat plate (x 0 to 6000, y
// -2000 to 2000) crossed by 10, 40 and 160 grid planes across x, offset 25
// (each plane whose moved place lies on the plate gives one labelled, tracked
// and named curve, found again by its tracking entry; at 160 the last one
// lies past the plate's end), set against the same cuts made directly with Open
// CASCADE: BRepAlgoAPI_Section of the plate with each moved plane. One run
// per size. Counters: update_ms, direct_ms, ratio, per-plane figures, and the
// curves the feature keeps.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "ship/no/ind/ShipJA_ReferenceLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ReferenceLine_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/property.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/update.h"

using namespace Vemo;
using Clock = std::chrono::steady_clock;

namespace {

const char kRefLinesBenchClass[] = "Features.ShipDesign.ReferenceLineBuilder";

OM::Object* refLinesBenchProperty(ShipJA::ReferenceLineBuilder* b, const char* name) {
    std::unique_ptr<Property::Value> v(Property::GetPropertyOf(static_cast<OM::Object*>(b), kRefLinesBenchClass, name));
    return v ? static_cast<OM::Object*>(v->GetSubobject()) : nullptr;
}

void BM_ReferenceLinesUpdate(benchmark::State& state) {
    const int planes = static_cast<int>(state.range(0));
    KEELFORM_init_zanqkun();
    PART_close_all();
    PART_part* part = PART_create_part("/tmp/keelform_bench_reference_lines.prt", PART_UNITS_METRIC);
    CONTEXT_set_work_part(part);
    const double s = PART_ask_kernel_scale(part);
    const double outline[4][3] = {{0, -2000 * s, 0}, {6000 * s, -2000 * s, 0}, {6000 * s, 2000 * s, 0},
                                  {0, 2000 * s, 0}};
    tag_t kernel = NULL_TAG;
    QG_BODY_create_sheet_planar(4, outline, &kernel);
    const tag_t face = BODY_ask_faces(SOLID_create_free_body(part, kernel)).front();
    auto* b = ShipJA::ReferenceLineBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
    auto* list = static_cast<SELECT_OBJECT_list*>(refLinesBenchProperty(b, "FramePlane"));
    std::vector<double> xs;
    for (int i = 0; i < planes; ++i) {
        const double x = 6000.0 * (i + 0.5) / planes;
        xs.push_back(x);
        const double origin[3] = {x, 0, 0}, normal[3] = {1, 0, 0};
        const tag_t plane = DPLANE_create(origin, normal);
        Attr::SetUserAttribute(plane, "", "GSDNAME", Attr::Value(UString(FormatC("FR%d", i))));
        Attr::SetUserAttribute(plane, "", "GSDNUMBER", Attr::Value(UString(FormatC("TF%d", i))));
        list->Add(plane);
    }
    SC_add_faces_rule(OM_ask_object_tag(refLinesBenchProperty(b, "ReferenceFace")), {face});
    auto* offset = static_cast<EXP_expression*>(refLinesBenchProperty(b, "Offset"));
    EXP_edit_exp(OM_ask_object_tag(part), offset, "25");
    FEATURE_RECORD* record = FREC_ask_frec_of_object(JAX_commit_builder(b));
    JAX_destroy_builder(b);

    TopoDS_Face plate = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0, 6.0, -2.0, 2.0).Face();
    double mine = 0, direct = 0;
    int edges = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        FREC_mark_out_of_date(record);
        // A failed update did not do the work: it gives no figure.
        if (int code = UPDATE_do_update()) {
            state.SkipWithError(FormatC("the update failed with %d", code).c_str());
            break;
        }
        auto t1 = Clock::now();
        edges = 0;
        for (double x : xs) {
            BRepAlgoAPI_Section cut(plate, gp_Pln(gp_Pnt((x + 25) * s, 0, 0), gp_Dir(1, 0, 0)));
            for (TopExp_Explorer e(cut.Shape(), TopAbs_EDGE); e.More(); e.Next()) ++edges;
        }
        auto t2 = Clock::now();
        mine += std::chrono::duration<double>(t1 - t0).count();
        direct += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["update_ms"] = mine * 1e3 / static_cast<double>(state.iterations() ? state.iterations() : 1);
    BenchRatio::Report(state, mine, direct, planes, "plane");
    std::vector<tag_t> curves;
    static_cast<Ship::ReferenceLine*>(record->GetParms())->GetOutputCurves(curves);
    state.counters["curves"] = static_cast<double>(curves.size());
    state.counters["direct_edges"] = edges;
    PART_close_all();
}
BENCHMARK(BM_ReferenceLinesUpdate)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
