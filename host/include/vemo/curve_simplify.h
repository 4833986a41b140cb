// The host's curve simplification: a curve as a chain of straight lines and
// circular arcs that stay within a tolerance of it. Lines stay one line and
// circles one arc (a full circle two half arcs); any other curve (ellipses,
// B-curves, offsets) is fitted piece by piece to the points of its
// tangential-deflection polyline, each piece as long as a line or an arc
// through its ends and its middle still keeps within the tolerance of the
// curve, so a smooth round hole becomes a few arcs, not hundreds of lines.
#pragma once
#include <vector>

#include "vemo/kernel_types.h"

// One piece: a line from start to end, or an arc from start through mid to
// end (kernel units).
struct QG_SIMPLIFY_piece_s {
    int is_arc;
    double start[3];
    double mid[3];
    double end[3];
};

// The algorithm's name, as a configuration names it.
#define QG_SIMPLIFY_ALGORITHM "OrvoCurveSimplification"

// Simplifies the curve over the interval within the tolerance (kernel
// units, above the session precision). The pieces run from the interval's
// start to its end, each ending where the next starts. Raises as
// QG_CURVE_output_vectors for a bad curve, interval or tolerance.
int QG_CURVE_simplify(tag_t curve, QG_INTERVAL_t interval, double tolerance, std::vector<QG_SIMPLIFY_piece_s>* pieces);
