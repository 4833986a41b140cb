// The update of a shell expansion of a quarter cylinder hull of radius 3000
// from x -300 to 6300 on grids of 10, 40 and 160 transverse frames between
// x 0 and 6000 (the development: sheet, trims, curves, planes, the imprint
// and girth of every plane, the drawing and its curves), set against the
// same cuts made directly with Open CASCADE: BRepAlgoAPI_Section of the
// cylinder with each plane and GCPnts_AbscissaPoint measuring each section
// edge. One run per size. Counters: update_ms, direct_ms, ratio, and the
// frame lines the feature keeps.
#include <benchmark/benchmark.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <Geom_Circle.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_MainDimensionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShellExpansionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ShellExpansion_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using Clock = std::chrono::steady_clock;

namespace {

const double kPi = 3.14159265358979323846;

// A part with the default main dimensions, `frames` + 1 transverse frames
// from 0 to 6000 and the quarter cylinder as a body; the hull's faces.
std::vector<tag_t> makeShip(int frames) {
    KEELFORM_init_zanqkun();
    PART_close_all();
    PART_part* part = PART_create_part("/tmp/keelform_bench_shell_expansion.prt", PART_UNITS_METRIC);
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    auto* md = ShipJA::MainDimensionsBuilderFactory::Create(cm, nullptr);
    JAX_commit_builder(md);
    JAX_destroy_builder(md);
    auto* b = ShipJA::TransFrameBuilderFactory::Create(cm, nullptr);
    ShipJA::TransFrameListItemBuilder* row = b->CreateTransFrameListItem();
    row->SetEndFrame(frames);
    EXP_edit_exp(OM_ask_object_tag(part), row->GetFrameSpacing(), FormatC("%.6f", 6000.0 / frames).c_str());
    b->GetTransFramePosList()->Append(row->ask_tag());
    JAX_commit_builder(b);
    JAX_destroy_builder(b);
    tag_t arc = NULL_TAG, kernel = NULL_TAG;
    QG_AXIS2_sf_t c = {{-0.3, 0, 3}, {1, 0, 0}, {0, 0, -1}};
    QG_CIRCLE_create(&c, 3, &arc);
    QG_INTERVAL_t interval = {{0, kPi / 2}};
    const double path[3] = {6.6, 0, 0};
    QG_BODY_create_prism(1, &arc, &interval, path, &kernel);
    QG_ENTITY_delete(1, &arc);
    SOLID_create_free_body(part, kernel);
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(kernel, &n, &faces);
    std::vector<tag_t> out;
    for (int i = 0; i < n; ++i) out.push_back(TOPOL_ask_object_of_kernel(faces[i]));
    SM_free(faces);
    return out;
}

// The same cuts made directly: each plane's section of the cylinder and the
// length of every section edge.
double directGirths(const TopoDS_Shape& sheet, const std::vector<gp_Pln>& planes) {
    double total = 0;
    for (const gp_Pln& plane : planes) {
        BRepAlgoAPI_Section cut(sheet, plane);
        for (TopExp_Explorer e(cut.Shape(), TopAbs_EDGE); e.More(); e.Next()) {
            BRepAdaptor_Curve curve(TopoDS::Edge(e.Current()));
            total += GCPnts_AbscissaPoint::Length(curve);
        }
    }
    return total;
}

void BM_ShellExpansionUpdate(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    std::vector<tag_t> faces = makeShip(frames);
    PART_part* part = CONTEXT_ask_work_part();
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    auto* b = ShipJA::ShellExpansionBuilderFactory::Create(cm, nullptr);
    SC_add_faces_rule(OM_ask_object_tag(b->GetFacesToFlatten()), faces);
    for (tag_t p : OBJ_ask_objects_of_name(part, "Z"))
        if (OBJ_ask_type(p) == OBJ_TYPE_DATUM_PLANE) b->GetBasePlane()->SetValue(p);
    b->SetMapFaceEdges(true);
    b->SetMapTransverseFrames(true);
    b->SetAssociative(true);
    b->SetTolerance(1.0);
    FEATURE_RECORD* record = FREC_ask_frec_of_object(JAX_commit_builder(b));
    JAX_destroy_builder(b);
    gp_Ax2 axis(gp_Pnt(-0.3, 0, 3), gp_Dir(1, 0, 0), gp_Dir(0, 0, -1));
    Handle(Geom_Circle) circle = new Geom_Circle(axis, 3);
    TopoDS_Shape sheet =
        BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeEdge(circle, 0, kPi / 2).Edge(), gp_Vec(6.6, 0, 0)).Shape();
    std::vector<gp_Pln> planes;
    for (int i = 0; i <= frames; ++i) planes.emplace_back(gp_Pnt(6.0 * i / frames, 0, 0), gp_Dir(1, 0, 0));
    double updateMs = 0, directMs = 0, girths = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        FREC_mark_out_of_date(record);
        // A failed update did not do the work: it gives no figure.
        if (int code = UPDATE_do_update()) {
            state.SkipWithError(FormatC("the update failed with %d", code).c_str());
            break;
        }
        auto t1 = Clock::now();
        girths = directGirths(sheet, planes);
        auto t2 = Clock::now();
        updateMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        directMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["update_ms"] = updateMs / n;
    state.counters["direct_ms"] = directMs / n;
    state.counters["ratio"] = directMs > 0 ? updateMs / directMs : 0;
    auto* p = static_cast<Ship::ShellExpansion*>(record->GetParms());
    state.counters["curves"] = p->GetAssociatedTagsCount();
    state.counters["direct_girth_m"] = girths;
    PART_close_all();
}
BENCHMARK(BM_ShellExpansionUpdate)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
