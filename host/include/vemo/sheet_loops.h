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

// Closes one laminar loop of a sheet with a new face: a plane when the loop
// lies in one (within the tolerance, kernel units, positive), else a surface
// filled in across its edges; the face is sewn in along the loop, and a
// sheet closed by it becomes a solid with its material inside. The body
// keeps its tag and its other faces, edges and vertices with their
// attributes; *face (may be null) is the new face. Edges that are no
// laminar edges of the body, or that make no closed chain, raise
// QG_ERROR_bad_value; a loop the kernel cannot fill or sew in raises
// QG_ERROR_failed, the body left as it was.
int QG_BODY_fill_laminar_loop(tag_t body, int n_edges, const tag_t* edges, double tolerance, tag_t* face);
