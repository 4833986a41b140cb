// Topology steps the placement, contact, cutting-face, vent-hole and
// weld-cut utilities share: the curve standing for an edge, the length of an
// edge, the faces around a vertex (kernel tags) and bounded range options.
#pragma once
#include <algorithm>
#include <vector>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/kernel.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace Kernel {

// The edge's curve, or its first fin's when the edge has none; null for a
// degenerate edge.
inline tag_t CurveOfEdge(tag_t edge) {
    tag_t curve = NULL_TAG;
    QG_EDGE_ask_curve(edge, &curve);
    if (!curve) {
        int n = 0;
        tag_t* fins = nullptr;
        QG_EDGE_ask_fins(edge, &n, &fins);
        if (n > 0) QG_FIN_ask_curve(fins[0], &curve);
        SM_free(fins);
    }
    return curve;
}

// The length of the edge's own curve over the edge (kernel units); 0 when the
// edge has no curve.
inline double EdgeLength(tag_t edge) {
    tag_t curve = NULL_TAG;
    QG_EDGE_ask_curve(edge, &curve);
    if (!curve) return 0.0;
    QG_INTERVAL_t interval;
    QG_EDGE_find_interval(edge, &interval);
    double length = 0.0;
    QG_CURVE_find_length(curve, interval, &length);
    return length;
}

// The faces of the edges at the vertex, each once, in edge order.
inline std::vector<tag_t> FacesAtVertex(tag_t vertex) {
    std::vector<tag_t> around;
    int n = 0;
    tag_t* edges = nullptr;
    logical* orientations = nullptr;
    QG_VERTEX_ask_oriented_edges(vertex, &n, &edges, &orientations);
    for (int i = 0; i < n; ++i)
        for (tag_t f : EdgeFaces(edges[i]))
            if (std::find(around.begin(), around.end(), f) == around.end()) around.push_back(f);
    SM_free(edges);
    SM_free(orientations);
    return around;
}

// Range options that look no farther than the distance (kernel units).
inline QG_TOPOL_range_o_t UpperBound(double distance) {
    QG_TOPOL_range_o_t o{};
    o.o_t_version = 1;
    o.bound = QG_range_bound_upper;
    o.bound_distance = distance;
    return o;
}

}  // namespace Kernel
}  // namespace Ship
}  // namespace Vemo
