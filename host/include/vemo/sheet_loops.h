// The laminar (boundary) edge loops of a sheet body: the edges that bound
// only one face, chained end to end.
#pragma once
#include <vector>

#include "vemo/kernel_types.h"

struct QG_LAMINAR_edge_s {
    tag_t edge;
    int reversed;  // 1 when the chain runs against the edge's direction
};

// The loops of the body's laminar edges, each in chain order from its first
// edge (body edge order decides which edge starts a loop; a closed edge is
// a loop of its own). Edges where the chain branches start a new loop.
// Raises QG_ERROR_not_an_entity / QG_ERROR_wrong_class for a tag that is no
// body.
int QG_BODY_ask_laminar_loops(tag_t body, std::vector<std::vector<QG_LAMINAR_edge_s>>* loops);
