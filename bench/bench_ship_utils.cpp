// The opposite-face search of the ship utilities on plates of growing face
// counts: a plate 10 mm thick with square holes through it has 6 + 4 * holes
// faces; the search from its top face must grow no worse than linearly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "vemo/kernel.h"
#include "vemo/sm.h"

namespace {

tag_t HolePlate(int holes) {
    const double mm = 0.001;
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals;
    auto loop = [&](std::vector<std::pair<double, double>> pts) {
        for (std::size_t i = 0; i < pts.size(); ++i) {
            auto a = pts[i], b = pts[(i + 1) % pts.size()];
            double p[3] = {a.first * mm, a.second * mm, 0}, d[3] = {(b.first - a.first) * mm, (b.second - a.second) * mm, 0};
            tag_t l = 0;
            QG_LINE_create(p, d, &l);
            curves.push_back(l);
            intervals.push_back(QG_INTERVAL_t{{0, std::hypot(d[0], d[1])}});
        }
    };
    double lx = holes * 20.0 + 10;
    loop({{0, 0}, {lx, 0}, {lx, 40}, {0, 40}});
    for (int h = 0; h < holes; ++h) loop({{10 + 20.0 * h, 15}, {20 + 20.0 * h, 15}, {20 + 20.0 * h, 25}, {10 + 20.0 * h, 25}});
    double path[3] = {0, 0, 10 * mm};
    tag_t body = 0;
    QG_BODY_create_prism(static_cast<int>(curves.size()), curves.data(), intervals.data(), path, &body);
    QG_ENTITY_delete(static_cast<int>(curves.size()), curves.data());
    return body;
}

// Faces: 50, 102, 202.
void BM_OppositeFace(benchmark::State& state) {
    int holes = static_cast<int>((state.range(0) - 6 + 3) / 4);
    tag_t body = HolePlate(holes);
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(body, &n, &faces);
    // The top face: the one the ray from the middle of the plate meets going up.
    double origin[3] = {0.005, 0.02, 0.005}, up[3] = {0, 0, 1};
    int picked = 0;
    tag_t* hit = nullptr;
    double *points = nullptr, *distances = nullptr;
    QG_BODY_pick_faces(1, &body, origin, up, 1, &picked, &hit, &points, &distances);
    tag_t top = hit[0];
    SM_free(hit);
    SM_free(points);
    SM_free(distances);
    for (auto _ : state) benchmark::DoNotOptimize(SHIP_UTILS_getOppositeFace(top));
    state.counters["faces"] = n;
    state.SetComplexityN(n);
    SM_free(faces);
    QG_ENTITY_delete(1, &body);
}
BENCHMARK(BM_OppositeFace)->Arg(50)->Arg(100)->Arg(200)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

}  // namespace
