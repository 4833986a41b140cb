// Manufacturing lines and the profile list against the same work done
// directly, one run per size; counters: direct_ms, ratio and both per line
// or part (BenchRatio), so that a run shows whether each stays linear.
//
// BM_RollingLines: 1, 4 and 16 parallel-plane rolling lines of one feature
// on a cylindrical plate of radius 2000, 60 degrees wide and 1200 long
// (planes across the axis, 1200 / n apart), the feature's update set
// against sectioning the plate by the same planes directly with Open
// CASCADE (BRepAlgoAPI_Section).
// BM_TraceLines: a commit of 4, 16 and 64 evenly spaced trace lines across
// three datum planes of a flat plate 1000 x 600 (the intersection curve, the
// points, one curve on the plate per line) against ordering the planes along
// the start curve as the feature must, not knowing the order they were
// picked in (the least distance between a square of each plane around the
// curve and the curve, BRepExtrema_DistShapeShape, and its foot on the curve,
// Extrema_ExtPC), sectioning the plate by
// the same planes (BRepAlgoAPI_Section), finding where each trace meets the
// start and end curves by the least distance between them
// (BRepExtrema_DistShapeShape, Extrema_ExtPC), dividing each trace between
// them evenly by arc length (GCPnts_AbscissaPoint), interpolating each line's points with
// GeomAPI_Interpolate and projecting each curve onto the plate with
// BRepAlgo_NormalProjection.
// BM_ProfileList: the list of 10, 100 and 1000 stiffener parts of an
// assembly (the part rows only) against writing the same rows with
// libxlsxwriter directly.
#include <benchmark/benchmark.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepAlgo_NormalProjection.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Extrema_ExtPC.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_Circle.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "ship/no/ind/ShipJA_ProfileListBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_RollingLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TraceLinesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_RollingLine_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/property.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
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

double traceListSeconds(MfgLinesClock::time_point a, MfgLinesClock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The parameter of the point's nearest foot on the curve; `otherwise` when
// it has none.
double traceFootOn(const gp_Pnt& point, const BRepAdaptor_Curve& curve, double otherwise) {
    Extrema_ExtPC foot(point, curve);
    if (!foot.IsDone() || !foot.NbExt()) return otherwise;
    int best = 1;
    for (int k = 2; k <= foot.NbExt(); ++k)
        if (foot.SquareDistance(k) < foot.SquareDistance(best)) best = k;
    return foot.Point(best).Parameter();
}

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
        auto t0 = MfgLinesClock::now();
        JAX_commit_builder(b);
        mine += traceListSeconds(t0, MfgLinesClock::now());
        JAX_destroy_builder(b);

        // The same traces, points, curves and projections directly.
        TopoDS_Face plate = BRepBuilderAPI_MakeFace(gp_Pln(), 0, 1.0, 0, 0.6).Face();
        auto t1 = MfgLinesClock::now();
        // Each datum plane's trace on the plate, and the stretch of it
        // between the start and end curves, divided evenly by arc length.
        std::vector<std::vector<gp_Pnt>> along(static_cast<std::size_t>(lines));
        const TopoDS_Edge startCurve = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0.1, 0), gp_Pnt(1.0, 0.1, 0)).Edge();
        const TopoDS_Edge endCurve = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0.5, 0), gp_Pnt(1.0, 0.5, 0)).Edge();
        // The planes in the order they cross the start curve: each plane's
        // square, centred on the foot of the curve's box centre and wider
        // than the box and its distance from the plane, measured against the
        // curve; of two at the same place the later one stays.
        BRepAdaptor_Curve start(startCurve);
        Bnd_Box startBox;
        BRepBndLib::Add(startCurve, startBox);
        const gp_Pnt centre((startBox.CornerMin().XYZ() + startBox.CornerMax().XYZ()) / 2);
        std::map<double, gp_Pln> ordered;
        for (double x : xs) {
            const gp_Pln plane(gp_Pnt(x * 0.001, 0, 0), gp_Dir(1, 0, 0));
            const double height = gp_Vec(plane.Location(), centre).Dot(gp_Vec(plane.Axis().Direction()));
            const double half = 1 + startBox.CornerMin().Distance(startBox.CornerMax()) + std::fabs(height);
            const gp_Pnt foot = centre.Translated(-height * gp_Vec(plane.Axis().Direction()));
            const gp_Pln square(gp_Ax3(foot, plane.Axis().Direction()));
            BRepExtrema_DistShapeShape nearest(BRepBuilderAPI_MakeFace(square, -half, half, -half, half).Face(),
                                               startCurve);
            if (nearest.IsDone() && nearest.NbSolution())
                ordered[traceFootOn(nearest.PointOnShape2(1), start, start.FirstParameter())] = plane;
        }
        for (const auto& entry : ordered) {
            BRepAlgoAPI_Section cut(plate, entry.second);
            TopExp_Explorer edges(cut.Shape(), TopAbs_EDGE);
            if (!edges.More()) continue;
            const TopoDS_Edge traceEdge = TopoDS::Edge(edges.Current());
            BRepAdaptor_Curve trace(traceEdge);
            // Where the trace meets the curve: the least distance between
            // the two and its point on the trace, as the feature measures it.
            auto at = [&](const TopoDS_Edge& curve) {
                BRepExtrema_DistShapeShape nearest(curve, traceEdge);
                const gp_Pnt onTrace = nearest.IsDone() && nearest.NbSolution() ? nearest.PointOnShape2(1)
                                                                                 : trace.Value(trace.FirstParameter());
                return traceFootOn(onTrace, trace, trace.FirstParameter());
            };
            const double a = at(startCurve), b = at(endCurve);
            const double length = GCPnts_AbscissaPoint::Length(trace, std::min(a, b), std::max(a, b));
            for (int i = 0; i < lines; ++i) {
                const double s = (b > a ? 1 : -1) * length * (i + 1) / (lines + 1);
                GCPnts_AbscissaPoint point(trace, s, a);
                if (point.IsDone()) along[static_cast<std::size_t>(i)].push_back(trace.Value(point.Parameter()));
            }
        }
        int made = 0;
        for (int i = 0; i < lines; ++i) {
            const std::vector<gp_Pnt>& on = along[static_cast<std::size_t>(i)];
            if (on.size() < 2) continue;
            Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, static_cast<int>(on.size()));
            for (std::size_t k = 0; k < on.size(); ++k) points->SetValue(static_cast<int>(k) + 1, on[k]);
            GeomAPI_Interpolate interpolate(points, Standard_False, 1e-5);
            interpolate.Perform();
            BRepAlgo_NormalProjection projection(plate);
            projection.Add(BRepBuilderAPI_MakeEdge(interpolate.Curve()).Edge());
            projection.SetParams(1e-5, 1e-7, GeomAbs_C1, 7, 16);
            projection.Build();
            made += projection.IsDone() ? 1 : 0;
        }
        direct += traceListSeconds(t1, MfgLinesClock::now());
        if (made != lines) state.SkipWithError("the direct path did not make every line");
        PART_close_all();
    }
    BenchRatio::Report(state, mine, direct, lines, "line");
}
BENCHMARK(BM_TraceLines)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(5);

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
        auto t0 = MfgLinesClock::now();
        JAX_commit_builder(b);
        mine += traceListSeconds(t0, MfgLinesClock::now());
        JAX_destroy_builder(b);

        auto t1 = MfgLinesClock::now();
        lxw_workbook* book = workbook_new("/tmp/keelform_bench_profile_direct.xlsx");
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
        worksheet_write_string(sheet, 0, 0, "Part", nullptr);
        worksheet_write_string(sheet, 0, 1, "Length", nullptr);
        for (int i = 0; i < parts; ++i) {
            worksheet_write_string(sheet, static_cast<lxw_row_t>(i + 1), 0, names[i].c_str(), nullptr);
            worksheet_write_string(sheet, static_cast<lxw_row_t>(i + 1), 1, "1200", nullptr);
        }
        workbook_close(book);
        direct += traceListSeconds(t1, MfgLinesClock::now());
        PART_close_all();
    }
    BenchRatio::Report(state, mine, direct, parts, "part");
}
BENCHMARK(BM_ProfileList)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
