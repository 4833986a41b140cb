// Joining of curves: the host's service that makes one curve of a chain of
// curves, used where a path or an offset made of several pieces must be
// measured and evaluated as one.
#pragma once
#include <vector>

#include "vemo/kernel_types.h"

// Host code of the joining (block 641000..641999 of host/modeling).
enum { CURVE_ERR_JOIN_FAILED = 641401 };

// Joins kernel curves, each over its interval, into one new free B-curve
// (kernel units). The curves are taken in the given order; each one is
// turned round when its end, not its start, meets the end reached so far.
// Ends farther apart than the tolerance raise CURVE_ERR_JOIN_FAILED (as do
// curves that cannot be represented as B-curves); nothing is made then. A
// single curve gives its B-curve over the interval.
int CURVE_join_curves(int n, const tag_t* curves, const QG_INTERVAL_t* intervals, double tolerance,
                      tag_t* joined);

// Orders curves into one chain, in place: curve objects, host edges or edge
// references (whatever the curve evaluator takes), their ends compared in
// part units within the tolerance. The chain starts at a curve with an end
// that meets no other curve (the first such in the given order; the first
// curve when the chain is closed) and goes on, each next curve the first
// unused one with an end at the chain's end so far. reversed[i] is set for
// the curve at position i when it runs against the chain. Curves that do not
// join the chain follow it in their given order, not reversed. `mode` 1
// (end to end) is the only mode. The host may hand back a curve that
// replaces the first one (where the first curve must be cut to start the
// chain); this host's chains never need one and `replacement` is NULL_TAG.
// Returns 0, or MODL_ERR_NO_EVALUATOR (nothing changed) when a curve cannot
// be evaluated, ERROR_INVALID_ARGUMENT for another mode or null arrays.
int CURVE_order_chain(double tolerance, int count, tag_t* curves, int mode, bool* reversed, tag_t* replacement);
// Sorts curves (curve objects, host edges or edge references, or sketch
// members) into the chains their ends make within the tolerance (part
// units), as CURVE_sort_into_chains sorts them; curves the evaluator cannot
// take are left out.
std::vector<std::vector<tag_t>> SC_sort_wireframes(const std::vector<tag_t>& curves, double tolerance);
// The same ordering as tool-path code asks for it: end to end, one reversal
// flag per curve, a replacement of the first curve (never needed here).
int GEN_QGTPAD_order_curves(double tolerance, int count, tag_t* curves, bool* reversed, tag_t* replacement);
// The axis-aligned box (low x, y, z, high x, y, z; part units) of the curves
// (curve objects, host edges or edge references) over their own intervals,
// tight on their geometry. 0, ERROR_INVALID_ARGUMENT for no curves or a null
// box, MODL_ERR_NO_EVALUATOR (box untouched) when a curve has no geometry.
int GEN_QGTPAD_get_curves_box(int count, const tag_t* curves, double box[6]);
// The least distance (part units) from the position to the curve over its
// own interval: 0 and the distance, MODL_ERR_NO_EVALUATOR for no curve, or
// the kernel's code when no nearest point is found.
int s392(const double position[3], tag_t curve, double* distance);

// Join types of CRV_JOIN_create_joined_curve.
enum {
    CRV_JOIN_TYPE_SMOOTH = 1,  // every join must run on within the angle tolerance
    CRV_JOIN_TYPE_GENERAL = 2  // joins may make corners; the angle tolerance is not used
};
// A new curve of the work part joining the curves (curve objects, host edges
// or edge references, each over its own interval) into one B-curve: they are
// put into chain order first (CURVE_order_chain) and joined end to end.
// tolerances[0] is the largest gap bridged (part units), tolerances[1] the
// angle (degrees) within which a smooth join's tangents must agree. 0 and
// the curve; ERROR_INVALID_ARGUMENT for another join type, no curves or
// tolerances that are not positive; MODL_ERR_NO_EVALUATOR for an entity
// without a curve; CURVE_ERR_JOIN_FAILED for curves that do not make one
// chain or, with CRV_JOIN_TYPE_SMOOTH, a join at a corner. Nothing is made
// on failure.
int CRV_JOIN_create_joined_curve(int n, const tag_t* curves, int joinType, const double tolerances[2],
                                 tag_t* joined);

// Sorts curves (curve objects, host edges or edge references) into the
// chains their ends make, within the tolerance (part units; at least the
// kernel's precision). Each chain starts at the first unsorted curve with an
// end meeting no other unsorted curve (the first unsorted curve when all of
// them close up) and grows from its end as CURVE_order_chain grows its one
// chain; then the next chain starts. Every curve lands in one chain, in
// chain order. 0, ERROR_INVALID_ARGUMENT for a negative count or null
// arrays, MODL_ERR_NO_EVALUATOR (nothing sorted) for a curve that cannot be
// evaluated.
int CURVE_sort_into_chains(int n, const tag_t* curves, double tolerance, std::vector<std::vector<tag_t>>* chains);

// Ways of combining curves.
enum {
    CURVE_COMBINE_JOIN_FIRST_DIRECTION = 10,  // the same, running the way the first curve runs
    CURVE_COMBINE_JOIN = 11                   // one B-curve of curves joined end to end; the curves stay
};
// A new curve of the work part combining the curves (curve objects, host
// edges or edge references) by the option: CURVE_COMBINE_JOIN puts them into
// chain order (CURVE_order_chain) and joins them end to end into one
// B-curve, the ends meeting within the tolerance (part units; at least the
// kernel's precision), running the way the chain order found it;
// CURVE_COMBINE_JOIN_FIRST_DIRECTION joins them the same way and turns the
// result to run the way the first given curve runs (pieces cut from one
// directed curve come back as that curve ran); the curves are left as they
// were. 0 and the
// curve; ERROR_INVALID_ARGUMENT for no curves, another option or a tolerance
// that is not positive; MODL_ERR_NO_EVALUATOR for an entity without a curve;
// CURVE_ERR_JOIN_FAILED for curves that do not make one chain. Nothing is
// made on failure.
int CURVE_combine_curves(int n, const tag_t* curves, int option, double tolerance, tag_t* combined);
