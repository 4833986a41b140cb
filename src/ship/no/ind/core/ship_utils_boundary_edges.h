// The boundary edges of a kernel body, by kind: every edge, the edges of its
// open (laminar) loops, the loop of the largest box, or the other loop of a
// sheet with exactly two loops.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

enum {
    SHIP_BOUNDARY_ALL_EDGES = 0,
    SHIP_BOUNDARY_LAMINAR_LOOPS = 1,
    SHIP_BOUNDARY_LARGEST_LOOP = 2,
    SHIP_BOUNDARY_OTHER_LOOP = 3
};

// *edges is host memory the caller frees (null when *count is 0). Always 0.
KEELFORM_EXPORT int SHIP_UTILS_get_body_boundary_edges(tag_t body, int kind, int* count, tag_t** edges);
