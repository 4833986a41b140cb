// Where a curve meets an edge or a face of the geometric kernel. Follows the
// conventions of vemo/kernel.h.
#pragma once
#include "vemo/kernel_types.h"

// The points (3 doubles each, host memory) where the curve over the
// interval meets the edge or face within the tolerance (kernel units; 0:
// the session precision), along the curve. Where the curve runs along the
// entity, the two ends of each stretch are given. Raises QG_ERROR_wrong_class
// for an entity that is neither an edge nor a face, QG_ERROR_bad_parameter
// for an interval outside the curve's.
int QG_CURVE_intersect_topol(tag_t curve, QG_INTERVAL_t interval, tag_t topol, double tolerance, int* n_points,
                             double** points);
