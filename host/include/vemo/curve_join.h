// Joining of curves: the host's service that makes one curve of a chain of
// curves, used where a path or an offset made of several pieces must be
// measured and evaluated as one.
#pragma once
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
