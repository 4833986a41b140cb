// Solid compression: bodies a feature keeps beside the model (its tool
// bodies) made as small as their shape allows, with no face or edge that
// only splits a surface or a curve. Follows the conventions of
// vemo/kernel.h; a merged face or edge keeps the oldest tag and its
// attributes, as QG_TOPOL_delete_redundant (vemo/kernel_ops.h) keeps them.
#pragma once
#include "vemo/kernel_types.h"

// Compresses each body in place. merge_faces: faces of one body that lie on
// one surface and share edges become one face; merge_edges: edges that lie
// on one curve and meet at a vertex no other edge uses become one edge;
// join_bsplines: B-spline faces and edges that continue each other are
// joined as well; allow_internal_edges: faces meeting at an edge that a
// third face also uses may merge too, the edge staying inside the merged
// face (else such faces stay apart). A body with nothing to merge keeps its
// shape. Raises QG_ERROR_bad_count for a negative count and as vemo/kernel.h
// for dead or repeated tags; a body that cannot be compressed is left as it
// was and QG_ERROR_failed raised.
int QG_BODY_compress(int n_bodies, const tag_t* bodies, logical merge_faces, logical merge_edges,
                     logical join_bsplines, logical allow_internal_edges);
