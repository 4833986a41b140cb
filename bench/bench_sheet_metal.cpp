// The host's shrink scale and sheet-metal flatten against the same Open
// CASCADE work done directly, in one run with their ratios:
// - BM_SheetMetalScale: a 2000 x 1000 x 12 plate scaled by 1.001 / 1.002
//   (QG_BODY_transform, which rebuilds planes and lines afterwards) against
//   BRepBuilderAPI_GTransform alone;
// - BM_SheetMetalFlatten: an L-bent plate converted and flattened against
//   the direct offset to the neutral surface and the sweep of a flat sheet of
//   the same developed size (the unroll itself has no direct counterpart).
//
// Run: build/bin/bench_sheet_metal
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Pln.hxx>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench_ratio.h"
#include "vemo/kernel.h"
#include "vemo/sheet_metal.h"
#include "vemo/sm.h"

namespace {

using SmBenchClock = std::chrono::steady_clock;
double smBenchSeconds(SmBenchClock::time_point since) {
    return std::chrono::duration<double>(SmBenchClock::now() - since).count();
}

// Both timed loops run while the library's own timer is on, so its figure is their sum. Only mine
// and direct tell the two shares apart.
void BM_SheetMetalScale(benchmark::State& state) {
    const int plates = static_cast<int>(state.range(0));
    // The factors here must stay equal to those put into g below, or the two sides would scale
    // differently.
    const double m[4][4] = {{1.001, 0, 0, 0}, {0, 1.002, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    tag_t scale = NULL_TAG;
    QG_TRANSF_create(m, &scale);
    gp_GTrsf g;
    g.SetValue(1, 1, 1.001);
    g.SetValue(2, 2, 1.002);
    // SetForm classifies the matrix once its entries are written. With different factors along x
    // and y it stays a general affine map, neither a rigid motion nor a uniform scale.
    g.SetForm();
    double mine = 0, direct = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<tag_t> bodies(plates);
        QG_AXIS2_sf_t f{};
        f.axis[2] = 1;
        f.ref_direction[0] = 1;
        // Each plate is one longer than the last (2000, 2001, 2002 and so on), and the boxes below
        // repeat the same sizes. The blocks are made anew in every iteration, so none is scaled
        // twice.
        for (int i = 0; i < plates; ++i) QG_BODY_create_solid_block(2000 + i, 1000, 12, &f, &bodies[i]);
        std::vector<TopoDS_Shape> boxes;
        for (int i = 0; i < plates; ++i) boxes.push_back(BRepPrimAPI_MakeBox(2000 + i, 1000, 12).Shape());
        state.ResumeTiming();
        auto t0 = SmBenchClock::now();
        for (tag_t b : bodies) QG_BODY_transform(b, scale, 0.0);
        mine += smBenchSeconds(t0);
        t0 = SmBenchClock::now();
        for (const TopoDS_Shape& s : boxes) {
            // Standard_True asks for a copy of the geometry, so the source box is left as it was.
            BRepBuilderAPI_GTransform direct_(s, g, Standard_True);
            benchmark::DoNotOptimize(direct_.Shape());
        }
        direct += smBenchSeconds(t0);
        state.PauseTiming();
        QG_ENTITY_delete(plates, bodies.data());
        state.ResumeTiming();
    }
    BenchRatio::Report(state, mine, direct, plates, "plate");
}
BENCHMARK(BM_SheetMetalScale)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

// An L of two flanges (a and b long), inner radius r, thickness t, depth d.
tag_t smBenchLPlate(double a, double b, double r, double t, double d) {
    // A line uses x0, y0 to x1, y1. An arc takes x0, y0 as its centre, a0 to a1 as its angles in
    // radians and rad as its radius.
    struct Piece {
        bool arc;
        double x0, y0, x1, y1, a0, a1, rad;
    };
    // Both arcs share the centre (0, cy). With r = 50 and t = 10, cy is 60: the outer arc of
    // radius 60 meets the flange's underside at y = 0, the inner one of radius 50 its upper side
    // at y = 10.
    const double cy = r + t, pi = 3.14159265358979323846;
    // The pieces go round the closed outline from (-a, 0): underside, outer arc, up the second
    // flange, across its end, back down, inner arc, upper side, end edge. The inner arc is given
    // from -pi/2 to 0 like the outer one, so it runs against the direction of the loop.
    const Piece pieces[] = {{false, -a, 0, 0, 0, 0, 0, 0},         {true, 0, cy, 0, 0, -pi / 2, 0, r + t},
                            {false, r + t, cy, r + t, cy + b, 0, 0, 0}, {false, r + t, cy + b, r, cy + b, 0, 0, 0},
                            {false, r, cy + b, r, cy, 0, 0, 0},     {true, 0, cy, 0, 0, -pi / 2, 0, r},
                            {false, 0, t, -a, t, 0, 0, 0},          {false, -a, t, -a, 0, 0, 0, 0}};
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> ranges;
    for (const Piece& p : pieces) {
        tag_t c = NULL_TAG;
        QG_INTERVAL_t range;
        if (p.arc) {
            QG_AXIS2_sf_t f{};
            f.location[0] = p.x0;
            f.location[1] = p.y0;
            f.axis[2] = 1;
            f.ref_direction[0] = 1;
            QG_CIRCLE_create(&f, p.rad, &c);
            range = {{p.a0, p.a1}};
        } else {
            // Dividing by len gives a unit direction, so the range 0 to len ends at x1, y1. A
            // piece of no length would divide by zero, so a, b and t must be above zero.
            const double len = std::hypot(p.x1 - p.x0, p.y1 - p.y0);
            const double at[3] = {p.x0, p.y0, 0}, dir[3] = {(p.x1 - p.x0) / len, (p.y1 - p.y0) / len, 0};
            QG_LINE_create(at, dir, &c);
            range = {{0, len}};
        }
        curves.push_back(c);
        ranges.push_back(range);
    }
    const double path[3] = {0, 0, d};
    tag_t body = NULL_TAG;
    QG_BODY_create_prism(static_cast<int>(curves.size()), curves.data(), ranges.data(), path, &body);
    return body;
}

// The face of the body on the plane y = at (the inner flange), and its edge at x = -a.
void smBenchBase(tag_t body, double y, double a, tag_t* face, tag_t* edge) {
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(body, &n, &faces);
    // The search ends at the first match, so the caller must pass *face as NULL_TAG. If nothing
    // matches, both results stay as they were.
    for (int i = 0; i < n && !*face; ++i) {
        int ne = 0;
        tag_t* edges = nullptr;
        QG_FACE_ask_edges(faces[i], &ne, &edges);
        int onPlane = 0;
        tag_t atA = NULL_TAG;
        for (int k = 0; k < ne; ++k) {
            tag_t vs[2] = {NULL_TAG, NULL_TAG};
            QG_EDGE_ask_vertices(edges[k], vs);
            // An edge lacking either vertex is not counted as on the plane, which rules out its
            // face below.
            const int nv = vs[0] && vs[1] ? 2 : 0;
            double p[2][3] = {};
            for (int j = 0; j < nv; ++j) {
                tag_t pt = NULL_TAG;
                QG_VERTEX_ask_point(vs[j], &pt);
                QG_POINT_ask(pt, p[j]);
            }
            if (nv == 2 && std::fabs(p[0][1] - y) < 1e-9 && std::fabs(p[1][1] - y) < 1e-9) {
                ++onPlane;
                if (std::fabs(p[0][0] + a) < 1e-9 && std::fabs(p[1][0] + a) < 1e-9) atA = edges[k];
            }
        }
        // The face counts only if every edge has both ends at y and one of them lies wholly at x =
        // -a. A face without edges fails because atA is still null.
        if (onPlane == ne && atA) {
            *face = faces[i];
            *edge = atA;
        }
        SM_free(edges);
    }
    SM_free(faces);
}

void BM_SheetMetalFlatten(benchmark::State& state) {
    const int plates = static_cast<int>(state.range(0));
    const double a = 500, b = 300, r = 50, t = 10, d = 200, k = 0.333;
    // Flange lengths plus a quarter turn at the neutral radius: 500 + 300 + pi/2 * (50 + 3.33) is
    // about 883.77.
    const double developed = a + b + 3.14159265358979323846 / 2 * (r + k * t);
    double mine = 0, direct = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<tag_t> bodies, faces, edges;
        for (int i = 0; i < plates; ++i) {
            bodies.push_back(smBenchLPlate(a + i, b, r, t, d));
            tag_t f = NULL_TAG, e = NULL_TAG;
            // The inner flange lies at y = t and its free edge at x = -(a + i), so the length
            // passed must match the one the plate was made with.
            smBenchBase(bodies.back(), t, a + i, &f, &e);
            faces.push_back(f);
            edges.push_back(e);
        }
        state.ResumeTiming();
        auto t0 = SmBenchClock::now();
        for (int i = 0; i < plates; ++i) {
            double thickness = 0;
            // Conversion comes first, with the same k as the developed length. The edge found
            // before it is then handed to the flatten call.
            ZAN_WRAP_convert_to_SM(bodies[i], faces[i], 3.0, 3.0, 0.03, k, SBSM_ALGORITHM_current, &thickness);
            SBSM_UTIL_FlattenAsSolid(bodies[i], edges[i], SBSM_ALGORITHM_current, SBSM_TREATMENT_none,
                                     SBSM_TREATMENT_none, 0.0, 0.0, 0, SBSM_TREATMENT_none, 0.0, 0.0, 0, 1);
        }
        mine += smBenchSeconds(t0);
        t0 = SmBenchClock::now();
        for (int i = 0; i < plates; ++i) {
            // The neutral offset of a flange face and the sweep of the flat sheet.
            TopoDS_Face flange = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, t, 0), gp_Dir(0, 1, 0)), 0, d, 0, a + i);
            BRepOffsetAPI_MakeOffsetShape offset;
            // The flange's normal is +y, so the negative distance moves it into the material: from
            // y = 10 by 3.33 to y = 6.67.
            offset.PerformByJoin(flange, -k * t, 1e-7);
            TopoDS_Face sheet = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, t, 0), gp_Dir(0, 1, 0)), 0, d, 0, developed + i);
            // The sweep goes from y = t down to y = 0, giving the flat sheet the plate's
            // thickness.
            BRepPrimAPI_MakePrism prism(sheet, gp_Vec(0, -t, 0));
            benchmark::DoNotOptimize(prism.Shape());
        }
        direct += smBenchSeconds(t0);
        state.PauseTiming();
        // The bodies are deleted with the timer paused, so clearing up counts for neither side.
        QG_ENTITY_delete(plates, bodies.data());
        state.ResumeTiming();
    }
    BenchRatio::Report(state, mine, direct, plates, "plate");
}
BENCHMARK(BM_SheetMetalFlatten)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
