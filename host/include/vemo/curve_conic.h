// Ellipses of the kernel: the host's curve service for elliptical arcs (the
// kernel's own interface makes lines, circles and B-curves).
#pragma once
#include "vemo/kernel_types.h"

// A free kernel ellipse (kernel units) in the basis plane, its major axis
// along the reference direction; parameter 0 on the major axis, running
// towards axis x reference. Raises QG_ERROR_bad_value unless
// major >= minor > 0.
int CURVE_make_ellipse(const QG_AXIS2_sf_t* basis, double majorRadius, double minorRadius, tag_t* ellipse);
