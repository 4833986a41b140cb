// Discrete samples of curves and the curves fitted through them: how the
// module moves a curve point by point (along face normals, say) and makes a
// curve of the moved points again. Positions are part units.
#pragma once
#include <vector>

#include "vemo/curve_eval.h"
#include "vemo/types.h"

// One point of a sample: its position and the parameter of the sampled
// curve it came from.
struct curvsamp_point_s {
    double point[3];
    double param;
};

// A run of sample points; the points from `first` to `last` (inclusive) are
// the sample's, an empty sample has last < first.
struct curvsamp_s {
    int first = 0;
    int last = -1;
    std::vector<curvsamp_point_s> points;
};

// The host's default curve tolerances, `n` of them (at most 5): the distance
// tolerance (part units), the angle tolerance (degrees), the longest chord
// (part units: 100 distance tolerances), the fitting tolerance (the distance
// tolerance) and 0 (no fitting option). 0, ERROR_NULL_PTR for no array.
int OPTCRV_ask_tols(int n, double* tolerances);
// An evaluator (EVC_, part units) of a free kernel curve over its interval;
// the curve stays the caller's. 0, or MODL_ERR_NO_EVALUATOR for no curve.
int EVM_make_qg_curve_implicit_to_orvo_curve(tag_t kernelCurve, EVC_p_t* evaluator);
// Samples the evaluated curve so that no chord is longer than tolerances[2]
// nor deviates from the curve by more than tolerances[0]; with `flags`
// (post-processing) points closer than tolerances[0] to the one before are
// dropped. A new sample (OPTCRV_curvsamp_free), or null for no evaluator.
curvsamp_s* OPTCRV_ask_discrete_curv_with_post_process(EVC_p_t evaluator, const double tolerances[5], int flags);
void OPTCRV_curvsamp_free(curvsamp_s* sample);
// The fitting the module asks for: a cubic B-curve interpolating the points.
enum { OPTCRV_FIT_INTERPOLATE = 103 };
// A curve object of the work part fitted through the sample's points (at
// least two): 0 and the curve; ERROR_INVALID_ARGUMENT for another option or
// too few points; the kernel's code when the points give no curve.
int OPTCRV_curvsamp_fit_bcurve(const curvsamp_s* sample, const double tolerances[5], int option, tag_t* curve);
// A free copy of a kernel entity: 0 and the copy, or the kernel's code.
int CopyLithonEntity(tag_t entity, tag_t* copy);
