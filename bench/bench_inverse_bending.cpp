// Inverse bending lines of a bent flat bar 200 x 12 whose base follows an arc
// of radius 20 m, 3, 12 and 48 m long: the engine's whole run (gathering the
// marked faces, base and rim curves, the lofted cut face, the bending lines
// placed by tangents every 10 mm of the rim and cut from the cut face),
// against the same geometric work done directly on Open CASCADE: the loft
// through the two arcs (BRepOffsetAPI_ThruSections, ruled) and one section
// of it (BRepAlgoAPI_Section) by the plane of each bending line the engine
// drew. Each run reports the direct time, the ratio and the time per metre,
// which must stay flat (linear in length). The same run on bars of one
// length bent into 1, 2 and 4 segments (the bend turning side 0, 1 and 3
// times, each turn splitting the marking area), against the loft through the
// same two B-curves and the same sections made directly.
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <benchmark/benchmark.h>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/platefx/plate_fixtures.h"
#include "bench_ratio.h"
#include "ship/no/ind/Ship_InverseBendingLines_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/mfgcurves/Ship_RbBeam.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_object.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace {

const double kInvbendRadius = 20000, kInvbendHeight = 200;  // millimetres

double InvbendSeconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void InvbendStartModule() {
    static bool started = false;
    if (started) return;
    started = true;
    KEELFORM_init_zanqkun();
    const std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/bench_inverse_bending.prt";
    std::remove(file.c_str());
    CONTEXT_set_work_part(PART_create_part(file.c_str(), PART_UNITS_METRIC));
}

// The settings both benchmarks run the engine with: lines placed
// automatically between the marked faces, measured along the base line.
Vemo::Ship::InverseBendingLines* InvbendFeatureOf(tag_t bar) {
    Vemo::Ship::InverseBendingLines* feature = Vemo::Ship::InverseBendingLinesFactory::Create();
    feature->SetBaselineFaceIdentifier("BASELINE");
    feature->SetOppositeFaceIdentifier("MARKING");
    feature->SetMethod(Vemo::Ship::InverseBendingLines::Automatic);
    feature->SetNeutralMethod(Vemo::Ship::InverseBendingLines::BaseLine);
    feature->SetMaximumPlaneDeviation(1.0);
    feature->SetProfileTag(bar);
    return feature;
}

// The bar as a body object with its inner face marked as baseline and its
// web at y = 12 as marking face.
tag_t InvbendMarkedBar(double length) {
    const tag_t body =
        PlateFx::MakeBody([length] { return PlateFx::ArcBar(kInvbendRadius, kInvbendHeight, 12, length); });
    const tag_t kernel = Vemo::Ship::Kernel::Of(body);
    const std::pair<std::array<double, 3>, const char*> roles[] = {{{0, 0, -1}, "BASELINE"}, {{0, 1, 0}, "MARKING"}};
    for (const auto& role : roles)
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(
            TOPOL_ask_object_of_kernel(PlateFx::KernelFaceFacing(kernel, role.first[0], role.first[1], role.first[2])),
            "MK_TYPE", Vemo::UString(role.second));
    return body;
}

// The ruled loft through the two wires (metres) and its section by the
// plane through each chord (ends in millimetres) and the web normal (y):
// the number of sections that gave edges.
int InvbendLoftAndCut(const TopoDS_Wire& base, const TopoDS_Wire& rim,
                      const std::vector<std::array<double, 6>>& chords) {
    BRepOffsetAPI_ThruSections loft(false, true);
    loft.AddWire(base);
    loft.AddWire(rim);
    loft.Build();
    const TopoDS_Shape sheet = loft.Shape();
    int cut = 0;
    for (const std::array<double, 6>& c : chords) {
        const gp_Pnt a(c[0] * 1e-3, c[1] * 1e-3, c[2] * 1e-3), b(c[3] * 1e-3, c[4] * 1e-3, c[5] * 1e-3);
        const gp_Dir along(b.XYZ() - a.XYZ());
        const gp_Dir normal = along.Crossed(gp_Dir(0, 1, 0));
        BRepAlgoAPI_Section section(sheet, gp_Pln(a, normal));
        section.Build();
        TopExp_Explorer e(section.Shape(), TopAbs_EDGE);
        if (e.More()) ++cut;
    }
    return cut;
}

// The loft through the web's two arcs (metres, at y = 0.012) and its
// sections by the chords' planes.
int InvbendDirect(double length, const std::vector<std::array<double, 6>>& chords) {
    const double half = 0.5 * length / kInvbendRadius, a0 = M_PI / 2 - half, a1 = M_PI / 2 + half;
    auto arc = [&](double r) {
        r *= 1e-3;
        const gp_Pnt p0(r * std::cos(a0), 0.012, r * std::sin(a0)), pm(0, 0.012, r),
            p1(r * std::cos(a1), 0.012, r * std::sin(a1));
        return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(p0, pm, p1).Value())).Wire();
    };
    return InvbendLoftAndCut(arc(kInvbendRadius), arc(kInvbendRadius + kInvbendHeight), chords);
}

// What a run handed out: its bending lines and the copies for the feature.
std::vector<tag_t> InvbendCurvesOf(const Vemo::Ship::RbBeam& beam) {
    std::vector<tag_t> curves = beam.bendingLines;
    curves.push_back(beam.markingFaceBaseCurve);
    curves.push_back(beam.neutralCurve);
    return curves;
}

// Those curves logged for deletion, and an update that deletes them with
// the ones the run logged itself: every run starts from the same part.
void InvbendDropCurves(const std::vector<tag_t>& curves) {
    for (tag_t c : curves)
        if (c && OBJ_is_alive(c)) UPDATE_log_object_to_delete(c);
    UPDATE_do_update();
}

void BM_InverseBendingLinesOfABentBar_VsDirect(benchmark::State& state) {
    InvbendStartModule();
    const double length = static_cast<double>(state.range(0));
    PART_part* part = CONTEXT_ask_work_part();
    const tag_t bar = InvbendMarkedBar(length);
    Vemo::Ship::InverseBendingLines* feature = InvbendFeatureOf(bar);
    double mine = 0, occ = 0;
    for (auto _ : state) {
        std::vector<std::array<double, 6>> chords;
        std::vector<tag_t> made;
        auto start = std::chrono::steady_clock::now();
        int code = 0;
        {
            Vemo::Ship::RbBeam beam(part, feature, feature->AskCsysCoords());
            code = beam.Run();
            for (tag_t line : beam.bendingLines) chords.push_back(PlateFx::CurveEnds(line));
            made = InvbendCurvesOf(beam);
        }
        const double t = InvbendSeconds(start);
        InvbendDropCurves(made);
        mine += t;
        start = std::chrono::steady_clock::now();
        const int cut = InvbendDirect(length, chords);
        occ += InvbendSeconds(start);
        if (code || chords.empty() || cut != static_cast<int>(chords.size())) {
            const std::string message = "run " + std::to_string(code) + ", " + std::to_string(chords.size()) +
                                        " lines, " + std::to_string(cut) + " cut directly";
            state.SkipWithError(message.c_str());
            break;
        }
        state.SetIterationTime(t);
    }
    Vemo::OM::OM_delete_object(feature);
    BenchRatio::Report(state, mine, occ, static_cast<int>(length / 1000), "metre");
}
BENCHMARK(BM_InverseBendingLinesOfABentBar_VsDirect)
    ->Arg(3000)
    ->Arg(12000)
    ->Arg(48000)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// The bent bars of 3 m in 1, 2 and 4 segments (bulge 300).
const double kInvbendWaveLength = 3000, kInvbendWaveBulge = 300;

// The wave bar as a body object, its face towards -z the baseline and its
// web towards +y the marking face; the web's y (mm) in *webY.
tag_t InvbendMarkedWaveBar(int segments, double* webY) {
    const tag_t body = PlateFx::MakeBody([segments] {
        return PlateFx::WaveBar(segments, kInvbendWaveLength, kInvbendHeight, 12, kInvbendWaveBulge);
    });
    const tag_t kernel = Vemo::Ship::Kernel::Of(body);
    const tag_t web = PlateFx::KernelFaceFacing(kernel, 0, 1, 0);
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(TOPOL_ask_object_of_kernel(PlateFx::KernelFaceFacing(kernel, 0, 0, -1)),
                                             "MK_TYPE", Vemo::UString("BASELINE"));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(TOPOL_ask_object_of_kernel(web), "MK_TYPE", Vemo::UString("MARKING"));
    *webY = 0.5 * (PlateFx::BoxMm(web)[1] + PlateFx::BoxMm(web)[4]);
    return body;
}

// The wave bar's base and rim as Open CASCADE B-curves of the same control
// polygon (metres, in the web's plane), lofted and cut by the chords' planes.
int InvbendWaveDirect(int segments, double webY, const std::vector<std::array<double, 6>>& chords) {
    const int n = std::max(4, segments + 2);
    auto wire = [&](double lift) {
        TColgp_Array1OfPnt poles(1, n);
        for (int i = 0; i < n; ++i) {
            const double bump = i == 0 || i == n - 1 ? 0 : segments == 1 || i % 2 ? kInvbendWaveBulge : -kInvbendWaveBulge;
            poles.SetValue(i + 1, gp_Pnt((-kInvbendWaveLength / 2 + kInvbendWaveLength * i / (n - 1)) * 1e-3,
                                         webY * 1e-3, (lift + bump) * 1e-3));
        }
        TColStd_Array1OfReal knots(1, n - 2);
        TColStd_Array1OfInteger mults(1, n - 2);
        for (int k = 0; k < n - 2; ++k) {
            knots.SetValue(k + 1, static_cast<double>(k) / (n - 3));
            mults.SetValue(k + 1, k == 0 || k == n - 3 ? 4 : 1);
        }
        Handle(Geom_BSplineCurve) curve = new Geom_BSplineCurve(poles, knots, mults, 3);
        return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(curve)).Wire();
    };
    return InvbendLoftAndCut(wire(0), wire(kInvbendHeight), chords);
}

void BM_InverseBendingLinesOfAWaveBar_VsDirect(benchmark::State& state) {
    InvbendStartModule();
    const int segments = static_cast<int>(state.range(0));
    PART_part* part = CONTEXT_ask_work_part();
    double webY = 0;
    const tag_t bar = InvbendMarkedWaveBar(segments, &webY);
    Vemo::Ship::InverseBendingLines* feature = InvbendFeatureOf(bar);
    double mine = 0, occ = 0;
    for (auto _ : state) {
        std::vector<std::array<double, 6>> chords;
        std::vector<tag_t> made;
        auto start = std::chrono::steady_clock::now();
        int code = 0;
        std::size_t split = 0;
        {
            Vemo::Ship::RbBeam beam(part, feature, feature->AskCsysCoords());
            code = beam.Run();
            split = beam.rimSegments.size();
            for (tag_t line : beam.bendingLines) chords.push_back(PlateFx::CurveEnds(line));
            made = InvbendCurvesOf(beam);
        }
        const double t = InvbendSeconds(start);
        InvbendDropCurves(made);
        mine += t;
        start = std::chrono::steady_clock::now();
        const int cut = InvbendWaveDirect(segments, webY, chords);
        occ += InvbendSeconds(start);
        if (code || split != static_cast<std::size_t>(segments) || chords.empty() ||
            cut != static_cast<int>(chords.size())) {
            const std::string message = "run " + std::to_string(code) + ", " + std::to_string(split) + " segments, " +
                                        std::to_string(chords.size()) + " lines, " + std::to_string(cut) +
                                        " cut directly";
            state.SkipWithError(message.c_str());
            break;
        }
        state.SetIterationTime(t);
    }
    Vemo::OM::OM_delete_object(feature);
    BenchRatio::Report(state, mine, occ, segments, "segment");
}
BENCHMARK(BM_InverseBendingLinesOfAWaveBar_VsDirect)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
