// Laminar edge loops of a sheet, chained through their shared vertices.
#include <map>
#include <vector>

#include "kernel_internal.h"
#include "vemo/kernel.h"
#include "vemo/sheet_loops.h"
#include "vemo/sm.h"

// Gathers the edges of a body that have exactly one face and strings them into loops, each edge
// with a flag for the direction it is walked in. The first pass files these edges under their end
// vertices; the second starts at an unused edge and moves from vertex to vertex, marking edges
// used so that each lands in one loop only.
int QG_BODY_ask_laminar_loops(tag_t body, std::vector<std::vector<QG_LAMINAR_edge_s>>* loops) {
    Vemo::Kernel::ExpectPtr(__func__, loops, "the loop output");
    loops->clear();
    int nEdges = 0;
    tag_t* edges = nullptr;
    QG_BODY_ask_edges(body, &nEdges, &edges);
    struct Laminar {
        tag_t edge;
        tag_t v[2];
        bool used = false;
    };
    std::vector<Laminar> laminar;
    std::multimap<tag_t, int> byVertex;
    for (int i = 0; i < nEdges; ++i) {
        int nFaces = 0;
        tag_t* faces = nullptr;
        QG_EDGE_ask_faces(edges[i], &nFaces, &faces);
        SM_free(faces);
        if (nFaces != 1) continue;
        Laminar l{edges[i], {0, 0}};
        QG_EDGE_ask_vertices(edges[i], l.v);
        // Indices rather than pointers, since the vector may move its elements as it grows.
        byVertex.emplace(l.v[0], static_cast<int>(laminar.size()));
        // A ring edge that starts and ends at one vertex is filed once.
        if (l.v[1] != l.v[0]) byVertex.emplace(l.v[1], static_cast<int>(laminar.size()));
        laminar.push_back(l);
    }
    SM_free(edges);
    for (std::size_t start = 0; start < laminar.size(); ++start) {
        if (laminar[start].used) continue;
        std::vector<QG_LAMINAR_edge_s> loop;
        laminar[start].used = true;
        loop.push_back({laminar[start].edge, 0});
        const tag_t first = laminar[start].v[0];
        tag_t at = laminar[start].v[1];
        // A zero vertex or a return to the first one ends the walk, so a ring edge is a loop by
        // itself.
        while (at && at != first) {
            int next = -1;
            auto range = byVertex.equal_range(at);
            for (auto it = range.first; it != range.second; ++it)
                if (!laminar[it->second].used) {
                    next = it->second;
                    break;
                }
            if (next < 0) break;
            Laminar& l = laminar[next];
            l.used = true;
            // Standing at vertex 7, an edge with ends {9, 7} is walked backwards: it gets flag 1
            // and the walk goes on from 9.
            const bool reversed = l.v[0] != at;
            loop.push_back({l.edge, reversed ? 1 : 0});
            at = reversed ? l.v[0] : l.v[1];
        }
        loops->push_back(loop);
    }
    return 0;
}
