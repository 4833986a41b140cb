// Shell template bodies made through the builder's preview (the whole
// computation: sheet, coordinate system, locations, imprint, curve, board)
// for 4, 16 and 64 templates on a cylindrical plate of radius 2000, 30
// degrees to each side of its lowest line, set against the same boards made
// directly with Open CASCADE: BRepAlgoAPI_Section of the plate with each
// template plane, the board's outline closed by three lines,
// BRepBuilderAPI_MakeFace on it and BRepPrimAPI_MakePrism to a thickness of
// 10. Counters: direct_ms, ratio, and both per template.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Circle.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "ship/no/ind/ShipJA_ShellTemplateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ShellTemplate_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/property.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

using namespace Vemo;
using Clock = std::chrono::steady_clock;

namespace {

const double kPi = 3.14159265358979323846;
const double kRadius = 2000;
const char kClass[] = "Features.ShipDesign.ShellTemplateBuilder";

// The plate, `templates` * 100 long from x 0 (part units), as a body of a
// new part; its face.
tag_t makePlate(int templates) {
    KEELFORM_init_zanqkun();
    PART_close_all();
    PMAN_set_builtin("PMAN_Ship_Shell_Template_Minimum_Height_MU", "100");
    PART_part* part = PART_create_part("/tmp/keelform_bench_shell_templates.prt", PART_UNITS_METRIC);
    const double s = PART_ask_kernel_scale(part), a = kPi / 6;
    QG_AXIS2_sf_t c = {{0, 0, kRadius * s}, {1, 0, 0}, {0, -std::sin(a), -std::cos(a)}};
    tag_t arc = NULL_TAG, body = NULL_TAG;
    QG_CIRCLE_create(&c, kRadius * s, &arc);
    QG_INTERVAL_t interval = {{0, kPi / 3}};
    const double path[3] = {templates * 100 * s, 0, 0};
    QG_BODY_create_prism(1, &arc, &interval, path, &body);
    QG_ENTITY_delete(1, &arc);
    return BODY_ask_faces(SOLID_create_free_body(part, body)).front();
}

OM::Object* subobject(ShipJA::ShellTemplateBuilder* b, const char* property) {
    std::unique_ptr<Property::Value> v(Property::GetPropertyOf(static_cast<OM::Object*>(b), kClass, property));
    return v ? static_cast<OM::Object*>(v->GetSubobject()) : nullptr;
}

void setValue(ShipJA::ShellTemplateBuilder* b, const char* property, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.12g", value);
    EXP_edit_exp(OM_ask_object_tag(CONTEXT_ask_work_part()), static_cast<EXP_expression*>(subobject(b, property)),
                 text);
}

// The boards of the direct path: per plane x, the plate's section closed
// by three lines to the tops at z `top`, made a face and swept 10 along x.
int directBoards(const TopoDS_Shape& plate, int templates, double top) {
    int made = 0;
    for (int i = 0; i < templates; ++i) {
        const double x = 50 + 100.0 * i;
        BRepAlgoAPI_Section section(plate, gp_Pln(gp_Pnt(x, 0, 0), gp_Dir(1, 0, 0)));
        section.Build();
        TopExp_Explorer e(section.Shape(), TopAbs_EDGE);
        if (!e.More()) continue;
        const TopoDS_Edge curve = TopoDS::Edge(e.Current());
        TopoDS_Vertex v0, v1;
        TopExp::Vertices(curve, v0, v1);
        const gp_Pnt p0 = BRep_Tool::Pnt(v0), p1 = BRep_Tool::Pnt(v1);
        const gp_Pnt q1(p1.X(), p1.Y(), top), q0(p0.X(), p0.Y(), top);
        BRepBuilderAPI_MakeWire wire(curve, BRepBuilderAPI_MakeEdge(p1, q1).Edge(), BRepBuilderAPI_MakeEdge(q1, q0).Edge(),
                                     BRepBuilderAPI_MakeEdge(q0, p0).Edge());
        BRepBuilderAPI_MakeFace face(wire.Wire(), true);
        BRepPrimAPI_MakePrism board(face.Face(), gp_Vec(10, 0, 0));
        if (board.IsDone()) ++made;
    }
    return made;
}

void BM_ShellTemplateBodies(benchmark::State& state) {
    const int templates = static_cast<int>(state.range(0));
    double mine = 0, direct = 0;
    std::size_t made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const tag_t face = makePlate(templates);
        PART_part* part = CONTEXT_ask_work_part();
        const double origin[3] = {50, 0, 0}, normal[3] = {1, 0, 0};
        const tag_t xPlane = DPLANE_create(origin, normal);
        ShipJA::ShellTemplateBuilder* b =
            ShipJA::ShellTemplateBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
        SC_add_faces_rule(OM_ask_object_tag(subobject(b, "Surface")), {face});
        b->SetType(JA_SHELL_TEMPLATE_BUILDER_Types_InferCoordinateSystem);
        b->SetPlaneMethod(JA_SHELL_TEMPLATE_BUILDER_PlaneLocationTypes_Offset);
        b->SetSpecifyXPlane(xPlane);
        b->SetXPlaneUserDefined(true);
        setValue(b, "XOffset", 100);
        setValue(b, "Thickness", 10);
        std::vector<ShipShellTemplateOutput_s> locations;
        std::vector<tag_t> curves;
        state.ResumeTiming();
        const auto t0 = Clock::now();
        b->CreateBodies(locations, curves);
        mine += std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        made = 0;
        for (const ShipShellTemplateOutput_s& l : locations)
            if (l.body) ++made;
        Ship::ShellTemplate::DeleteBodies(locations);
        JAX_destroy_builder(b);
        // The same plate directly (millimetres): a cylinder patch.
        gp_Ax2 axis(gp_Pnt(0, 0, kRadius), gp_Dir(1, 0, 0), gp_Dir(0, -std::sin(kPi / 6), -std::cos(kPi / 6)));
        Handle(Geom_Circle) circle = new Geom_Circle(axis, kRadius);
        const TopoDS_Edge arc = BRepBuilderAPI_MakeEdge(circle, 0, kPi / 3).Edge();
        const TopoDS_Shape plate = BRepPrimAPI_MakePrism(arc, gp_Vec(templates * 100.0, 0, 0)).Shape();
        const double top = kRadius * (1 - std::cos(kPi / 6)) + 100;
        const auto t1 = Clock::now();
        const int boards = directBoards(plate, templates, top);
        direct += std::chrono::duration<double>(Clock::now() - t1).count();
        benchmark::DoNotOptimize(boards);
        state.ResumeTiming();
    }
    state.counters["templates"] = benchmark::Counter(static_cast<double>(made));
    BenchRatio::Report(state, mine, direct, templates, "template");
    PART_close_all();
}

}  // namespace

BENCHMARK(BM_ShellTemplateBodies)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Complexity(benchmark::oN);
