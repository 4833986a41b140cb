/*
 * Collects the edges of a body that a caller asks for by kind and hands them back as one
 * host-memory array. Unless all edges are wanted or the body is a solid, the edges with a single
 * face are gathered and grouped into loops by a union-find over shared vertices. The two kinds
 * that pick one loop then compare bounding-box diagonals. Nothing is kept between calls, and bad
 * input or an empty result both show as a count of 0.
 */
#include "ship/no/ind/core/ship_utils_boundary_edges.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "vemo/kernel.h"
#include "vemo/sm.h"

namespace {

std::vector<tag_t> bodyEdges(tag_t body) {
    int n = 0;
    tag_t* list = nullptr;
    QG_BODY_ask_edges(body, &n, &list);
    std::vector<tag_t> edges(list, list + n);
    SM_free(list);
    return edges;
}

bool isLaminar(tag_t edge) {
    int n = 0;
    tag_t* faces = nullptr;
    QG_EDGE_ask_faces(edge, &n, &faces);
    SM_free(faces);
    // An edge inside a sheet has two or more faces and a wire edge has none, so exactly one face
    // marks an open border.
    return n == 1;
}

// The laminar edges grouped into loops (edges joined by shared vertices), in
// the order of each loop's first edge among the body's edges.
std::vector<std::vector<tag_t>> laminarLoops(tag_t body) {
    std::vector<tag_t> laminar;
    for (tag_t e : bodyEdges(body))
        if (isLaminar(e)) laminar.push_back(e);
    std::vector<std::size_t> parent(laminar.size());
    for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    // Follows parents up to the root, halving the path on the way so that later lookups stay
    // short.
    auto find = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    std::map<tag_t, std::size_t> byVertex;
    for (std::size_t i = 0; i < laminar.size(); ++i) {
        tag_t vertices[2] = {NULL_TAG, NULL_TAG};
        QG_EDGE_ask_vertices(laminar[i], vertices);
        for (tag_t v : vertices) {
            if (v == NULL_TAG) continue;
            // The map keeps the first edge seen at a vertex, and a later edge there is merged with
            // that edge's group. Edges AB, CD, BC start as two groups; BC meets B and C and joins
            // all three.
            auto it = byVertex.find(v);
            if (it == byVertex.end())
                byVertex[v] = i;
            else
                parent[find(i)] = find(it->second);
        }
    }
    std::vector<std::vector<tag_t>> loops;
    std::map<std::size_t, std::size_t> loopOfRoot;
    for (std::size_t i = 0; i < laminar.size(); ++i) {
        // Roots are arbitrary indices, so each gets the next loop number when first met. This pass
        // must follow all merging, or a root could still change.
        std::size_t root = find(i);
        auto it = loopOfRoot.find(root);
        if (it == loopOfRoot.end()) {
            loopOfRoot[root] = loops.size();
            loops.push_back({laminar[i]});
        } else {
            loops[it->second].push_back(laminar[i]);
        }
    }
    return loops;
}

double diagonal(const std::vector<tag_t>& edges) {
    // The box starts inside out, so the first edge measured replaces both ends. If no edge yields
    // a box, lo stays above hi and the size is 0.
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (tag_t e : edges) {
        QG_BOX_t box;
        if (QG_TOPOL_find_box(e, &box) != 0) continue;
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], box.coord[k]), hi[k] = std::max(hi[k], box.coord[k + 3]);
    }
    if (lo[0] > hi[0]) return 0.0;
    return std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                     (hi[2] - lo[2]) * (hi[2] - lo[2]));
}

std::size_t largest(const std::vector<std::vector<tag_t>>& loops) {
    std::size_t best = 0;
    // Starting below zero lets a loop with diagonal 0 win when no other is larger.
    double size = -1.0;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        double d = diagonal(loops[i]);
        if (d > size) best = i, size = d;  // the first one on a tie
    }
    return best;
}

}  // namespace

int SHIP_UTILS_get_body_boundary_edges(tag_t body, int kind, int* count, tag_t** edges) {
    if (count) *count = 0;
    if (edges) *edges = nullptr;
    logical alive = false;
    if (!count || !edges || body == NULL_TAG || QG_ENTITY_is(body, &alive) != 0 || !alive) return 0;
    int type = 0;
    QG_BODY_ask_type(body, &type);
    std::vector<tag_t> out;
    // A solid gives all its edges whatever kind is asked.
    if (kind == SHIP_BOUNDARY_ALL_EDGES || type == QG_BODY_type_solid) {
        out = bodyEdges(body);
    } else {
        std::vector<std::vector<tag_t>> loops = laminarLoops(body);
        if (kind == SHIP_BOUNDARY_LAMINAR_LOOPS) {
            for (const auto& loop : loops) out.insert(out.end(), loop.begin(), loop.end());
        } else if (kind == SHIP_BOUNDARY_LARGEST_LOOP && !loops.empty()) {
            out = loops[largest(loops)];
        } else if (kind == SHIP_BOUNDARY_OTHER_LOOP && loops.size() == 2) {
            // With exactly two loops the indices are 0 and 1, so 1 minus the largest is the other
            // one.
            out = loops[1 - largest(loops)];
        }
    }
    if (out.empty()) return 0;
    *edges = static_cast<tag_t*>(SM_alloc(out.size() * sizeof(tag_t)));
    std::copy(out.begin(), out.end(), *edges);
    *count = static_cast<int>(out.size());
    return 0;
}
