// Trace lines and the profile list against the same work done directly.
//
// BM_TraceLines: a commit of 4, 16 and 64 evenly spaced trace lines across
// three datum planes of a flat plate 1000 x 600 (the intersection curve, the
// points, one curve on the plate per line) against interpolating the same
// points with GeomAPI_Interpolate and projecting each curve onto the plate
// with BRepAlgo_NormalProjection. BM_ProfileList: the list of 10, 100 and
// 1000 stiffener parts of an assembly (the part rows only) against writing
// the same rows with libxlsxwriter directly. Counters: direct_ms, ratio and
// both per line or part (BenchRatio), so that one run shows both linear.
#include <benchmark/benchmark.h>

#include <BRepAlgo_NormalProjection.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>
#include <xlsxwriter.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "ship/no/ind/ShipJA_ProfileListBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TraceLinesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/env.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/selection.h"

using namespace Vemo;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

tag_t benchLine(double x0, double y0, double x1, double y1) {
    const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
    return CURVE_create_line(a, b);
}

void BM_TraceLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const double xs[3] = {200, 500, 800};
    double mine = 0.0, direct = 0.0;
    for (auto _ : state) {
        KEELFORM_init_zanqkun();
        PART_close_all();
        PART_part* part = PART_create_part("/tmp/keelform_bench_trace_lines.prt", PART_UNITS_METRIC);
        CM_part* cm = PART_ask_cm_part_of_part_p(part);
        QG_AXIS2_sf_t frame = {{0.5, 0.3, 0}, {0, 0, 1}, {1, 0, 0}};
        tag_t sheet = 0;
        QG_BODY_create_sheet_rectangle(1.0, 0.6, &frame, &sheet);
        tag_t face = BODY_ask_faces(SOLID_create_free_body(part, sheet)).at(0);
        auto* b = ShipJA::TraceLinesBuilderFactory::Create(cm, nullptr);
        SC_add_faces_rule(OM_ask_object_tag(b->GetPlacementFace()), {face});
        for (double x : xs) {
            const double o[3] = {x, 0, 0}, n[3] = {1, 0, 0};
            b->GetDatumPlanes()->Add(DPLANE_create(o, n));
        }
        SC_section_add_element(OM_ask_object_tag(b->GetStartCurve()), {benchLine(0, 100, 1000, 100)});
        SC_section_add_element(OM_ask_object_tag(b->GetEndCurve()), {benchLine(0, 500, 1000, 500)});
        b->SetCurveCount(lines);
        b->SetAssociative(true);
        auto t0 = Clock::now();
        JAX_commit_builder(b);
        mine += seconds(t0, Clock::now());
        JAX_destroy_builder(b);

        // The same points interpolated and projected directly.
        TopoDS_Face plate = BRepBuilderAPI_MakeFace(gp_Pln(), 0, 1.0, 0, 0.6).Face();
        auto t1 = Clock::now();
        int made = 0;
        for (int i = 0; i < lines; ++i) {
            const double y = (100.0 + 400.0 * (i + 1) / (lines + 1)) * 0.001;
            Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, 3);
            for (int k = 0; k < 3; ++k) points->SetValue(k + 1, gp_Pnt(xs[k] * 0.001, y, 0));
            GeomAPI_Interpolate interpolate(points, Standard_False, 1e-5);
            interpolate.Perform();
            BRepAlgo_NormalProjection projection(plate);
            projection.Add(BRepBuilderAPI_MakeEdge(interpolate.Curve()).Edge());
            projection.SetParams(1e-5, 1e-7, GeomAbs_C1, 7, 16);
            projection.Build();
            made += projection.IsDone() ? 1 : 0;
        }
        direct += seconds(t1, Clock::now());
        benchmark::DoNotOptimize(made);
        PART_close_all();
    }
    BenchRatio::Report(state, mine, direct, lines, "line");
}
BENCHMARK(BM_TraceLines)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ProfileList(benchmark::State& state) {
    const int parts = static_cast<int>(state.range(0));
    double mine = 0.0, direct = 0.0;
    for (auto _ : state) {
        KEELFORM_init_zanqkun();
        PART_close_all();
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "Profile");
        std::vector<std::string> names;
        for (int i = 0; i < parts; ++i) {
            const std::string name = FormatC("/tmp/keelform_bench_profile_%d.prt", i);
            PART_part* part = PART_create_part(name.c_str(), PART_UNITS_METRIC);
            QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
            tag_t kernel = 0;
            QG_BODY_create_solid_block(0.012, 1.2, 0.2, &frame, &kernel);
            tag_t body = SOLID_create_free_body(part, kernel);
            Attr::SetUserAttribute(body, "", "VUZ_TYPE", Attr::Value(UString("Profile")));
            Attr::SetUserAttribute(OM_ask_object_tag(part), "", "SA_COMPONENT_LENGTH", Attr::Value(UString("1200")));
            names.push_back(PART_ask_name(part).str());
        }
        PART_part* assembly = PART_create_part("/tmp/keelform_bench_profile_assembly.prt", PART_UNITS_METRIC);
        for (const std::string& n : names) ASSY_create_component(assembly, n.c_str(), nullptr);
        CONTEXT_set_work_part(assembly);
        auto* b = ShipJA::ProfileListBuilderFactory::Create(PART_ask_cm_part_of_part_p(assembly), nullptr);
        TEXT_s* file = UString("/tmp/keelform_bench_profile_list.xlsx").copy();
        b->SetListFileName(file);
        TEXT_free(file);
        auto t0 = Clock::now();
        JAX_commit_builder(b);
        mine += seconds(t0, Clock::now());
        JAX_destroy_builder(b);

        auto t1 = Clock::now();
        lxw_workbook* book = workbook_new("/tmp/keelform_bench_profile_direct.xlsx");
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
        worksheet_write_string(sheet, 0, 0, "Part", nullptr);
        worksheet_write_string(sheet, 0, 1, "Length", nullptr);
        for (int i = 0; i < parts; ++i) {
            worksheet_write_string(sheet, static_cast<lxw_row_t>(i + 1), 0, names[i].c_str(), nullptr);
            worksheet_write_string(sheet, static_cast<lxw_row_t>(i + 1), 1, "1200", nullptr);
        }
        workbook_close(book);
        direct += seconds(t1, Clock::now());
        PART_close_all();
    }
    BenchRatio::Report(state, mine, direct, parts, "part");
}
BENCHMARK(BM_ProfileList)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
