// The marking lines' geometry on the fixture plate 2000 x 1000 x 12:
// - the face intersection across a 0.5 gap for 1, 16 and 256 bars standing
//   over the plate, beside growing and sectioning the same sheets directly
//   with Open CASCADE (the intersection's cost over the bare kernel work is
//   the ratio of the two; both must grow linearly with the bars);
// - the plate rim faces of 10, 100 and 1 000 plates with the face cache off
//   and on (a run answers repeated queries from the cache).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

#include "marking_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/marking/MarkingLineUtils.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/part.h"

namespace ML = Vemo::Ship::MarkingLineUtils;

namespace {

constexpr double kTol = 1e-5;

void NewPart(const char* name) {
    static bool loaded = false;
    if (!loaded) KEELFORM_init_zanqkun();
    loaded = true;
    PART_close_all();
    PlateFx::NewPart(name);
}

double BarX(int i, int n) { return 10 + i * (1960.0 / n); }

void BM_IntersectFaces(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    NewPart("bench_marking_intersect");
    const tag_t top = PlateFx::KernelFaceFacing(SOLID_ask_kernel_body(MarkFx::MarkedPlate()), 0, 0, 1);
    std::vector<tag_t> moulds;
    for (int i = 0; i < n; ++i)
        moulds.push_back(
            PlateFx::KernelFaceFacing(SOLID_ask_kernel_body(MarkFx::Bar(MarkFx::Pose::Above, BarX(i, n))), -1, 0, 0));
    std::size_t curves = 0;
    for (auto _ : state) {
        for (tag_t mould : moulds) {
            std::vector<tag_t> out;
            ML::IntersectFacesCreateCurves(mould, top, 0.013, kTol, out);
            curves += out.size();
            if (!out.empty()) QG_ENTITY_delete(static_cast<int>(out.size()), out.data());
        }
    }
    if (curves != static_cast<std::size_t>(n) * state.iterations()) state.SkipWithError("a bar was not marked");
    state.SetComplexityN(n);
    PART_close_all();
}
BENCHMARK(BM_IntersectFaces)->Arg(1)->Arg(16)->Arg(256)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The same work without the module and host: each bar's sheet grown down to
// the plate's top plane and sectioned with the plate's top face.
void BM_IntersectFacesDirectOcct(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto quad = [](gp_Pnt a, gp_Pnt b, gp_Pnt c, gp_Pnt d) {
        BRepBuilderAPI_MakePolygon poly(a, b, c, d, true);
        return BRepBuilderAPI_MakeFace(poly.Wire(), true).Face();
    };
    const TopoDS_Face top = quad(gp_Pnt(0, 0, 0.012), gp_Pnt(2, 0, 0.012), gp_Pnt(2, 1, 0.012), gp_Pnt(0, 1, 0.012));
    std::size_t edges = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            const double x = BarX(i, n) / 1000;
            // The sheet x = x0, y 0..0.8, grown from z 0.0125 down to 0.012.
            TopoDS_Face grown =
                quad(gp_Pnt(x, 0, 0.012), gp_Pnt(x, 0.8, 0.012), gp_Pnt(x, 0.8, 0.1625), gp_Pnt(x, 0, 0.1625));
            BRepAlgoAPI_Section section(grown, top);
            for (TopExp_Explorer e(section.Shape(), TopAbs_EDGE); e.More(); e.Next()) ++edges;
        }
    }
    benchmark::DoNotOptimize(edges);
    state.SetComplexityN(n);
}
BENCHMARK(BM_IntersectFacesDirectOcct)
    ->Arg(1)
    ->Arg(16)
    ->Arg(256)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Rim faces of every plate; state.range(1) = 1 runs with the face cache on.
void BM_GetPlateEdgeFaces(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool cached = state.range(1) != 0;
    NewPart("bench_marking_rims");
    std::vector<std::set<tag_t>> sides;
    for (int i = 0; i < n; ++i) {
        tag_t body = PlateFx::FlatPlate(2000, 1000, 12, 20.0 * i);
        sides.push_back({PlateFx::KernelFaceFacing(body, 0, 0, -1)});
    }
    if (cached) {
        // The run's first queries fill the cache; the timed ones repeat them.
        ML::StartFaceCache(2);
        for (const auto& s : sides) {
            std::set<tag_t> rim;
            ML::GetPlateEdgeFaces(s, 5.0, rim);
        }
    }
    std::size_t faces = 0;
    for (auto _ : state) {
        for (const auto& s : sides) {
            std::set<tag_t> rim;
            ML::GetPlateEdgeFaces(s, 5.0, rim);
            faces += rim.size();
        }
    }
    if (cached) ML::StopFaceCache(2);
    if (faces != 4 * static_cast<std::size_t>(n) * state.iterations()) state.SkipWithError("a plate lost rim faces");
    state.SetComplexityN(n);
    PART_close_all();
}
BENCHMARK(BM_GetPlateEdgeFaces)
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({10, 1})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
