// Chains of edges that run on tangentially from an edge.
#include <algorithm>
#include <cmath>

#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace {


// Follows an edge through its smooth neighbours and returns the chain as host edges. The walk runs
// on kernel edges from each end of the first edge, comparing tangents at the shared vertex and
// keeping to the seed face if one is given. Kernel tags are turned into host tags at the end.
bool alive(tag_t kernel) {
    logical is = 0;
    if (kernel) QG_ENTITY_is(kernel, &is);
    return is != 0;
}

// The unit tangent of the edge at the vertex, pointing away from it.
bool tangentAway(tag_t edge, tag_t vertex, double t[3]) {
    tag_t ends[2];
    QG_EDGE_ask_vertices(edge, ends);
    double s[3], ts[3], e[3], te[3];
    QG_EDGE_find_end_tangents(edge, s, ts, e, te);
    if (ends[0] == vertex) {
        for (int i = 0; i < 3; ++i) t[i] = ts[i];
        return true;
    }
    if (ends[1] == vertex) {
        // The end tangents run along the edge, so at its second vertex the sign must turn.
        for (int i = 0; i < 3; ++i) t[i] = -te[i];
        return true;
    }
    return false;
}

bool onFace(tag_t edge, tag_t face) {
    if (!face) return true;
    int n = 0;
    tag_t* faces = nullptr;
    QG_EDGE_ask_faces(edge, &n, &faces);
    bool found = std::find(faces, faces + n, face) != faces + n;
    SM_free(faces);
    return found;
}

}  // namespace

std::vector<tag_t> SC_EDGE_ask_tangent_edges(tag_t edgeReference, tag_t seedFace, bool tangent, double angle) {
    std::vector<tag_t> chain;
    tag_t hostEdge = EDGEREF_ask_edge(edgeReference);
    tag_t edge = hostEdge ? TOPOL_ask_kernel_entity(hostEdge) : NULL_TAG;
    if (!alive(edge)) return chain;
    std::vector<tag_t> kernel{edge};
    tag_t face = seedFace ? TOPOL_ask_kernel_entity(seedFace) : NULL_TAG;
    // Both tangents point away from the shared vertex, so a smooth passage makes them opposite and
    // the negated dot product near 1. At 0.5 degrees it must reach about 0.99996.
    const double limit = std::cos(angle * Vemo::Modeling::kPi / 180.0);
    if (tangent) {
        tag_t ends[2];
        QG_EDGE_ask_vertices(edge, ends);
        // The second side's edges are appended after the first side's, so the result is not in
        // order along the chain.
        for (int side = 0; side < 2; ++side) {
            tag_t current = edge, vertex = ends[side];
            while (vertex) {
                double out[3];
                if (!tangentAway(current, vertex, out)) break;
                int n = 0;
                tag_t* at = nullptr;
                logical* starts = nullptr;
                QG_VERTEX_ask_oriented_edges(vertex, &n, &at, &starts);
                tag_t next = NULL_TAG;
                int found = 0;
                for (int i = 0; i < n; ++i) {
                    if (at[i] == current || !onFace(at[i], face)) continue;
                    double in[3];
                    if (!tangentAway(at[i], vertex, in)) continue;
                    // The next edge leaves the vertex against the way the current one arrives.
                    if (-(out[0] * in[0] + out[1] * in[1] + out[2] * in[2]) >= limit) {
                        next = at[i];
                        ++found;
                    }
                }
                SM_free(at);
                SM_free(starts);
                // Two smooth ways on are ambiguous and end the walk. So does an edge already in
                // the chain, without which a closed ring would be walked round for ever.
                if (found != 1 || std::find(kernel.begin(), kernel.end(), next) != kernel.end()) break;
                kernel.push_back(next);
                tag_t nextEnds[2];
                QG_EDGE_ask_vertices(next, nextEnds);
                vertex = nextEnds[0] == vertex ? nextEnds[1] : nextEnds[0];
                current = next;
            }
        }
    }
    for (tag_t k : kernel)
        if (tag_t h = TOPOL_ask_object_of_kernel(k)) chain.push_back(h);
    return chain;
}
