// Updating 1, 10 and 100 of the host features a profile's body is made of:
// swept features (BM_ProfileSweptUpdate: a 20 x 200 bar section carried
// along a guide of a line, a quarter arc and a line) and extrusions
// (BM_ProfileExtrudeUpdate: the same section moved 2000 along its normal),
// every record marked out of date and the part updated; against sweeping the
// same sections along the same guides with Open CASCADE's pipe shell, made a
// solid and checked as the kernel checks every swept body
// (BM_ProfileSweptUpdate_Direct), and making the same prisms with
// BRepPrimAPI_MakePrism (BM_ProfileExtrudeUpdate_Direct, unchecked: the
// kernel does not check an extruded sheet either), directly. Per profile the
// extruded update and its direct path do the same geometric work: the four
// line edges of the rectangle joined in a wire, one prism of the wire (a
// sheet of four faces), and the prism made for the profile before let go:
// the update deletes the body it replaces, made in the update before, and
// the direct paths likewise keep each profile's shape until the next pass
// makes its replacement (freeing a shape made a whole pass ago, not one
// still in the caches, as a ship's update does). The module builds a sheet
// of straight edges face by face, the same shell as the general prism's
// (the kernel's tests compare them entity by entity) without its general
// search: the direct path keeps
// the general prism, the road a direct user of Open CASCADE takes, so this
// ratio shows what the module's road saves as well as what its bookkeeping
// costs; BM_ProfileExtrudeUpdate_DirectFaceByFace makes the same shells by
// the module's road with nothing else around it, so that the ratio to it is
// the bookkeeping alone.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Wire.hxx>
#include <benchmark/benchmark.h>
#include <gp_Circ.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "../host/kernel/kernel_internal.h"
#include "vemo/datum.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/swept.h"
#include "vemo/update.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Feature i stands 300 mm above feature i - 1 (along z), so that none touches another.
constexpr double kSpacing = 300.0;
constexpr double kLine = 1000.0, kRadius = 500.0, kRest = 1000.0;
constexpr double kWidth = 20.0, kHeight = 200.0;

tag_t Section(const std::vector<tag_t>& curves) {
    tag_t s = SC_create_section();
    SC_section_add_curves_rule(s, curves, 0.01, 0.01, 0.5, nullptr);
    return s;
}

// The bar's rectangle in the plane x = 0 about (0, 0, z): width along y, height along z.
tag_t Rectangle(double z) {
    const double c[4][3] = {{0, -kWidth / 2, z}, {0, kWidth / 2, z}, {0, kWidth / 2, z + kHeight},
                            {0, -kWidth / 2, z + kHeight}};
    std::vector<tag_t> lines;
    for (int i = 0; i < 4; ++i) lines.push_back(CURVE_create_line(c[i], c[(i + 1) % 4]));
    return Section(lines);
}

// Along x from the origin, a quarter arc turning to +y, then on along +y; at height z.
tag_t Guide(Vemo::PART_part* part, double z) {
    const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double p0[3] = {0, 0, z}, p1[3] = {kLine, 0, z}, c[3] = {kLine, kRadius, z};
    const double p2[3] = {kLine + kRadius, kRadius, z}, p3[3] = {kLine + kRadius, kRadius + kRest, z};
    return Section({CURVE_create_line(p0, p1),
                    CURVE_create_arc(ES_create_matrix_in_part(part, m), c, kRadius, -kPi / 2, 0),
                    CURVE_create_line(p2, p3)});
}

Vemo::PART_part* NewPart(const char* name) {
    PART_close_all();
    return PART_create_part((std::string("/tmp/") + name + ".prt").c_str(), PART_UNITS_METRIC);
}

void UpdateAll(benchmark::State& state, const std::vector<FEATURE_RECORD*>& records) {
    for (auto _ : state) {
        for (FEATURE_RECORD* r : records) FREC_mark_out_of_date(r);
        if (UPDATE_do_update()) state.SkipWithError("the update failed");
    }
}

void BM_ProfileSweptUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Vemo::PART_part* part = NewPart("bench_profile_swept");
    Vemo::CM_part* cm = PART_ask_cm_part_of_part_p(part);
    std::vector<FEATURE_RECORD*> records;
    for (int i = 0; i < n; ++i) {
        SWEPT_data_s d;
        d.sections = {Rectangle(kSpacing * i)};
        d.guide = Guide(part, kSpacing * i);
        d.distanceTolerance = 0.01;
        d.angleTolerance = 0.5;
        records.push_back(SWEPT_create(cm, d));
    }
    UpdateAll(state, records);
    PART_close_all();
}

void BM_ProfileExtrudeUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Vemo::CM_part* cm = PART_ask_cm_part_of_part_p(NewPart("bench_profile_extrude"));
    const double x[3] = {1, 0, 0};
    std::vector<FEATURE_RECORD*> records;
    for (int i = 0; i < n; ++i) {
        EXTRUDE_SHEET_inputs_s in;
        in.section = Rectangle(kSpacing * i);
        in.directionObject = DIRR_create(x);
        in.endText = "2000";
        in.distanceTolerance = 0.01;
        in.angleTolerance = 0.5;
        in.chainingTolerance = 0.01;
        records.push_back(EXTRUDE_SHEET_create(cm, in));
    }
    UpdateAll(state, records);
    PART_close_all();
}

// The same rectangle in kernel units (metres).
TopoDS_Wire DirectRectangle(double z) {
    const double s = 0.001;
    BRepBuilderAPI_MakePolygon p(gp_Pnt(0, -kWidth / 2 * s, z * s), gp_Pnt(0, kWidth / 2 * s, z * s),
                                 gp_Pnt(0, kWidth / 2 * s, (z + kHeight) * s),
                                 gp_Pnt(0, -kWidth / 2 * s, (z + kHeight) * s), Standard_True);
    return p.Wire();
}

TopoDS_Wire DirectGuide(double z) {
    const double s = 0.001;
    gp_Pnt p0(0, 0, z * s), p1(kLine * s, 0, z * s), p2((kLine + kRadius) * s, kRadius * s, z * s),
        p3((kLine + kRadius) * s, (kRadius + kRest) * s, z * s);
    gp_Circ circle(gp_Ax2(gp_Pnt(kLine * s, kRadius * s, z * s), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), kRadius * s);
    BRepBuilderAPI_MakeWire w(BRepBuilderAPI_MakeEdge(p0, p1).Edge(),
                              BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(circle, p1, p2, Standard_True).Value()).Edge(),
                              BRepBuilderAPI_MakeEdge(p2, p3).Edge());
    return w.Wire();
}

void BM_ProfileSweptUpdate_Direct(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<TopoDS_Shape> made(static_cast<std::size_t>(n));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            BRepOffsetAPI_MakePipeShell pipe(DirectGuide(kSpacing * i));
            pipe.SetMode(gp_Dir(0, 0, 1));
            pipe.Add(DirectRectangle(kSpacing * i));
            pipe.Build();
            if (!pipe.IsDone() || !pipe.MakeSolid()) state.SkipWithError("the pipe failed");
            BRepCheck_Analyzer check(pipe.Shape());
            if (!check.IsValid()) state.SkipWithError("the pipe is not valid");
            made[static_cast<std::size_t>(i)] = pipe.Shape();
        }
    }
}

void BM_ProfileExtrudeUpdate_Direct(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<TopoDS_Shape> made(static_cast<std::size_t>(n));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            BRepPrimAPI_MakePrism prism(DirectRectangle(kSpacing * i), gp_Vec(2.0, 0, 0));
            made[static_cast<std::size_t>(i)] = prism.Shape();
        }
    }
}

void BM_ProfileExtrudeUpdate_DirectFaceByFace(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<TopoDS_Shape> made(static_cast<std::size_t>(n));
    std::vector<TopoDS_Face> faceOfEdge;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            TopoDS_Shell shell;
            if (!Vemo::Kernel::PrismOfStraightWire(DirectRectangle(kSpacing * i), gp_Vec(2.0, 0, 0), shell,
                                                   &faceOfEdge))
                state.SkipWithError("the rectangle was not swept face by face");
            made[static_cast<std::size_t>(i)] = shell;
        }
    }
}

}  // namespace

BENCHMARK(BM_ProfileSweptUpdate)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileSweptUpdate_Direct)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileExtrudeUpdate)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileExtrudeUpdate_Direct)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileExtrudeUpdate_DirectFaceByFace)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
