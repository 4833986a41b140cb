// Utilities of the die-design tools that other applications call on curves
// and edges of the part.
#pragma once
#include "vemo/types.h"

// The summed arc length (part units) of the curves and edges (curve objects,
// host edges, edge references) over their own intervals: 0 and the length,
// ERROR_NULL_PTR for a missing list or output, or MODL_ERR_NO_EVALUATOR
// (length 0) at the first entity without a curve.
int ZAZUVO_UTILS_length(int count, const tag_t* entities, double* length);

// Codes of the die-design curve tools (host/modeling).
enum {
    ZAZUVO_ERR_NO_CROSSING = 641911,  // a trimming plane that the curve does not cross
    ZAZUVO_ERR_NO_SMOOTH = 641912,    // no smooth curve within the tolerance
    ZAZUVO_ERR_NO_EXTENSION = 641913  // an end without a tangent to extend along
};

// Lengthens a curve object in place at one end (atEnd false: its start) by
// the length (part units), straight on along its end tangent turned into
// the plane with the normal (the tangent's part along the normal dropped; a
// zero normal keeps the tangent): the curve becomes one B-curve of the
// straight piece and the curve. 0, ERROR_INVALID_ARGUMENT for a length
// that is not positive, MODL_ERR_NOT_A_CURVE, ZAZUVO_ERR_NO_EXTENSION when
// the tangent lies along the normal, or the kernel's code.
int ZAZUVO_UTILS_extend_curve_linearly_in_plane(tag_t curve, double length, bool atEnd, const double normal[3]);
// Trims a curve object in place to the datum planes: it starts where it
// crosses the start plane nearest its start and ends where it crosses the
// end plane nearest its end; a NULL_TAG plane leaves that end. 0,
// ERROR_INVALID_ARGUMENT for a plane that is no datum plane,
// MODL_ERR_NOT_A_CURVE, ZAZUVO_ERR_NO_CROSSING when a plane is not crossed
// (or the crossings leave nothing between them); nothing changes then.
int ZAZUVO_UTILS__trim_profile_extn(tag_t curve, tag_t startPlane, tag_t endPlane);
// Re-samples curve objects into new smooth curves of the work part: each a
// cubic-or-higher B-curve through points of the curve, as many as keep it
// within the tolerance (part units) of the curve. 0 and one new curve per
// curve, in order; MODL_ERR_NOT_A_CURVE or ZAZUVO_ERR_NO_SMOOTH with none
// made.
int ZAZUVO_UTILS_curve_smooth(int count, const tag_t* curves, double tolerance, tag_t* smoothed);
