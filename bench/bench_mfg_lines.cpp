// Manufacturing lines on curved plates. Rolling lines: 1, 4 and 16
// parallel-plane rolling lines of one feature on a cylindrical plate of
// radius 2000, 60 degrees wide and 1200 long (planes across the axis, 1200 /
// n apart), the feature's update set against sectioning the plate by the
// same planes directly with Open CASCADE (BRepAlgoAPI_Section). One run per
// size; counters: direct_ms, ratio and both per line, so that a run shows
// whether the feature stays linear in its lines.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Geom_Circle.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "ship/no/ind/ShipJA_RollingLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_RollingLine_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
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
#include "vemo/update.h"

using namespace Vemo;

namespace {

using MfgLinesClock = std::chrono::steady_clock;
const double kMfgLinesPi = 3.14159265358979323846;

// The plate: the arc from -30 to +30 degrees about the top (z 2), swept
// along x from 0 to 1.2 (kernel metres).
TopoDS_Shape mfgLinesPlateShape() {
    const double a = kMfgLinesPi / 6;
    gp_Ax2 axis(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0), gp_Dir(0, std::sin(a), std::cos(a)));
    Handle(Geom_Circle) circle = new Geom_Circle(axis, 2.0);
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeEdge(circle, 0, kMfgLinesPi / 3).Edge(), gp_Vec(1.2, 0, 0))
        .Shape();
}

tag_t mfgLinesPlateFace(PART_part* part) {
    const double a = kMfgLinesPi / 6;
    QG_AXIS2_sf_t c = {{0, 0, 0}, {1, 0, 0}, {0, std::sin(a), std::cos(a)}};
    tag_t arc = NULL_TAG, body = NULL_TAG;
    QG_CIRCLE_create(&c, 2.0, &arc);
    QG_INTERVAL_t interval = {{0, kMfgLinesPi / 3}};
    const double path[3] = {1.2, 0, 0};
    QG_BODY_create_prism(1, &arc, &interval, path, &body);
    QG_ENTITY_delete(1, &arc);
    return BODY_ask_faces(SOLID_create_free_body(part, body)).front();
}

void mfgLinesSet(ShipJA::RollingLineBuilder* b, PART_part* part, const char* property, double value) {
    Property::Value* v =
        Property::GetPropertyOf(static_cast<OM::Object*>(b), "Features.ShipDesign.RollingLineBuilder", property);
    EXP_edit_exp(OM_ask_object_tag(part), static_cast<EXP_expression*>(v->GetSubobject()),
                 FormatC("%.9f", value).c_str());
    delete v;
}

// n parallel-plane rolling lines across the plate: planes x = (k + 1/2)
// 1200 / n.
void BM_RollingLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    KEELFORM_init_zanqkun();
    PART_close_all();
    PART_part* part = PART_create_part("/tmp/keelform_bench_mfg_lines.prt", PART_UNITS_METRIC);
    const tag_t face = mfgLinesPlateFace(part);
    const double spacing = 1200.0 / lines;
    auto* b = ShipJA::RollingLineBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
    Property::Value* surface =
        Property::GetPropertyOf(static_cast<OM::Object*>(b), "Features.ShipDesign.RollingLineBuilder", "Surface");
    SC_add_faces_rule(OM_ask_object_tag(static_cast<OM::Object*>(surface->GetSubobject())), {face});
    delete surface;
    const double around[3] = {0, 1, 0};
    b->SetSpecifyDirection(DIRR_create(around));
    b->SetConstructionMethodOption(JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes_ParallelPlane);
    b->SetEvaluationPointOption(JA_ROLLING_LINE_BUILDER_StartEvaluationTypes_PointOnFace);
    b->SetPointOnFace(Math::Point3{spacing / 2, 0, 2000});
    mfgLinesSet(b, part, "Offset", spacing);
    mfgLinesSet(b, part, "Angle", 15);
    mfgLinesSet(b, part, "AngleDivisions", 3);
    mfgLinesSet(b, part, "PlanarRadiusLimit", 1e6);
    FEATURE_RECORD* record = nullptr;
    const int code = b->commit_feature(&record);
    JAX_destroy_builder(b);
    if (code || !record) {
        state.SkipWithError(FormatC("the rolling line failed with %d", code).c_str());
        return;
    }
    const TopoDS_Shape plate = mfgLinesPlateShape();
    std::vector<gp_Pln> planes;
    for (int k = 0; k < lines; ++k) planes.emplace_back(gp_Pnt((k + 0.5) * spacing * 1e-3, 0, 0), gp_Dir(1, 0, 0));
    double mine = 0, direct = 0;
    int edges = 0;
    for (auto _ : state) {
        const auto t0 = MfgLinesClock::now();
        FREC_mark_out_of_date(record);
        if (int failed = UPDATE_do_update()) {
            state.SkipWithError(FormatC("the update failed with %d", failed).c_str());
            break;
        }
        const auto t1 = MfgLinesClock::now();
        edges = 0;
        for (const gp_Pln& plane : planes) {
            BRepAlgoAPI_Section cut(plate, plane);
            for (TopExp_Explorer e(cut.Shape(), TopAbs_EDGE); e.More(); e.Next()) ++edges;
        }
        const auto t2 = MfgLinesClock::now();
        mine += std::chrono::duration<double>(t1 - t0).count();
        direct += std::chrono::duration<double>(t2 - t1).count();
    }
    std::vector<tag_t> curves;
    static_cast<Ship::RollingLine*>(record->GetParms())->GetOutputCurves(curves);
    state.counters["curves"] = static_cast<double>(curves.size());
    state.counters["direct_edges"] = edges;
    BenchRatio::Report(state, mine, direct, lines, "line");
    PART_close_all();
}
BENCHMARK(BM_RollingLines)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
