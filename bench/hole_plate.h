// A plate 10 mm thick with square holes of 10 mm in a row through it, made
// through the kernel: 6 + 4 * holes faces. Benchmarks that must show how a
// cost grows with a body's faces build their bodies with it.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "vemo/kernel.h"

inline tag_t HolePlate(int holes) {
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
