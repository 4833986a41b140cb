// Utilities of the die-design tools that other applications call on curves
// and edges of the part.
#pragma once
#include "vemo/types.h"

// The summed arc length (part units) of the curves and edges (curve objects,
// host edges, edge references) over their own intervals: 0 and the length,
// ERROR_NULL_PTR for a missing list or output, or MODL_ERR_NO_EVALUATOR
// (length 0) at the first entity without a curve.
int ZAZUVO_UTILS_length(int count, const tag_t* entities, double* length);
