// Curves of the part made from edges of bodies, and the precision of a
// body's edges: how applications turn edges they found on a body into
// curves they can measure, join and keep.
#pragma once
#include <vector>

#include "vemo/types.h"

// Host codes of curves from edges (block 641000..641999 of host/modeling).
enum {
    CURVE_ERR_EDGE_TOO_SHORT = 641411,  // an edge no longer than the distance tolerance
    CURVE_ERR_EDGES_NO_CHAIN = 641412   // edges that do not run on end to end within the tolerance
};

// How CURVE_create_from_edges makes its curves.
enum {
    CURVE_EDGES_SEPARATE = 0,  // one curve for each edge
    CURVE_EDGES_JOINED = 1     // one curve of all the edges, joined end to end
};

// Curves of the work part from host edges or edge references (an occurrence
// through its prototype), appended to `curves`. tolerances[0] (part units)
// is the distance tolerance: an edge no longer than it gives no curve, and
// joined edges must meet end to end within it (at least the kernel's
// precision); tolerances[1] (part units) is the accuracy of a curve the
// host must approximate: the curve of an edge is kept as it is (line, arc,
// conic, B-curve), any other kind of curve becomes a B-curve within
// tolerances[1] of it. CURVE_EDGES_SEPARATE makes one curve per edge in the
// given order; CURVE_EDGES_JOINED puts the edges into chain order and makes
// one B-curve of them all (edges no longer than tolerances[0] are left out,
// as the gap they fill is within it). 0, ERROR_INVALID_ARGUMENT for no
// edges, another join option or tolerances that are not positive,
// MODL_ERR_NO_EVALUATOR for an entity without a curve,
// CURVE_ERR_EDGE_TOO_SHORT, CURVE_ERR_EDGES_NO_CHAIN; nothing is made on
// failure.
int CURVE_create_from_edges(int n_edges, const tag_t* edges, int join, const double tolerances[2],
                            std::vector<tag_t>* curves);
// The curve of the work part of one edge, made as CURVE_create_from_edges
// makes the curve of each edge it takes separately: 0 and the curve, or the
// same codes, with *curve NULL_TAG.
int CURVE_create_from_edge(tag_t edge, const double tolerances[2], tag_t* curve);

// The largest precision of the edges of a body (a body object or occurrence,
// or a kernel body), in part units: how far the body's edge curves may lie
// from their faces. 0 and the precision (0 for a body without edges);
// ERROR_INVALID_ARGUMENT for a tag that is no body.
int MODL_ask_max_edge_precision(tag_t body, double* precision);
