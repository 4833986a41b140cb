// Scribing curves: one kernel wire body of curves, the profile a sheet is
// swept or extended from.
#pragma once
#include "vemo/types.h"

// Outcomes of a scribe.
enum {
    SWEEP_scribe_ok = 13401,     // the wire body was made
    SWEEP_scribe_failed = 13402  // no wire body: the code returned says why
};

// Makes a kernel wire body of the curves: curve objects over their
// intervals, edges and edge references of bodies. Ends within the tolerance
// (kernel units; 0: ten times the kernel's precision) share a vertex; curves
// that do not meet make separate chains of the one body. Returns 0 with the
// body and the status SWEEP_scribe_ok. A failure returns its host code (its
// text is the host's error table's: ERROR_INVALID_ARGUMENT for no curves or
// an object that is no curve or edge, MODL_ERR_NOT_A_CURVE for a curve
// without geometry, MODL_ERR_EDGE_NOT_LOADED for an edge without its kernel
// edge, the kernel's code when it cannot make the wire) with body 0 and the
// status SWEEP_scribe_failed; nothing is left in the kernel. Null outputs
// raise ERROR_NULL_PTR.
int SWEEP_scribe_curves(int n_curves, const tag_t* curves, double tolerance, tag_t* body, int* status);
