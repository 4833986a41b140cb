// Kernel services for developing a sheet flat: a body trimmed to one side of a
// plane, every local minimum of the distance between two curves, the reset of
// a body's edge and vertex precisions, and a closed (periodic) spline through
// positions. Arc-length parametrised girths come from QG_CURVE_make_approx
// (vemo/kernel_ops.h), extreme points of any body (wire bodies too) from
// QG_BODY_find_extreme (vemo/kernel.h).
#pragma once
#include "vemo/kernel_types.h"

// Trims the body (sheet or solid) in place to what lies in front of the
// plane (keep_front: the side its normal points to) or behind it, through a
// fence (the half space on the kept side) with the tolerance as fuzzy value
// (0: the session precision). The kept pieces stay one body under the body's
// tag, their entities keeping their tags and attributes where the trim left
// them untouched; n_pieces (may be null) is how many connected pieces were
// kept. When nothing is kept the body is deleted and n_pieces is 0.
int QG_BODY_trim_with_fence(tag_t body, tag_t plane, logical keep_front, double tolerance, int* n_pieces);

// One local minimum of the distance between two curves: the parameters on
// each, the distance and the two positions.
typedef struct QG_CURVE_minimum_s {
    double t1, t2;
    double distance;
    double position1[3], position2[3];
} QG_CURVE_minimum_t;

// Every local minimum of the distance between curve 1 over interval 1 and
// curve 2 over interval 2, in increasing order of t1 (host memory; null
// array: only the count). A minimum may lie at an end of either interval.
// Curves that coincide (or run parallel) over a stretch give the ends of that
// stretch. Two minima closer than the session precision in both parameters
// are one.
int QG_CURVE_find_local_minima(tag_t curve1, QG_INTERVAL_t interval1, tag_t curve2, QG_INTERVAL_t interval2,
                               int* n_minima, QG_CURVE_minimum_t** minima);

// The nearest position of the curve over the interval to the position
// (ends included): its parameter and distance.
int QG_CURVE_find_nearest(tag_t curve, QG_INTERVAL_t interval, const double position[3], double* t,
                          double* distance);

// Resets the precision of every edge of the body to the least its geometry
// allows and every vertex whose precision is coarser than the session
// precision to the least its edges allow. Entities keep their tags and
// attributes.
int QG_BODY_reset_precision(tag_t body);

// A new closed cubic B-curve through the positions in order and back to the
// first (periodic: the last position must not repeat the first), its
// parameter running by chord length. Fewer than three positions, or two
// successive ones closer than the session precision, raise
// QG_ERROR_curve_failed.
int QG_BCURVE_create_periodic_spline(int n_positions, const double (*positions)[3], tag_t* bcurve);

// A non-rational B-surface of the given degrees through its control points
// (n_u rows of n_v points: poles[i * n_v + j] is row i along u, column j
// along v), its knots clamped and evenly spaced over 0..1 in u and in v.
// Each count must exceed its degree; degrees 1 to 25 (else QG_ERROR_bad_value).
int QG_BSURF_create_uniform(int u_degree, int v_degree, int n_u, int n_v, const double (*poles)[3], tag_t* bsurf);

// A new free curve: the curve moved by the transform.
int QG_CURVE_make_transformed(tag_t curve, tag_t transf, tag_t* moved);

// The vertex's precision: how far the edges meeting there may miss its
// position (kernel units, at least the session precision).
int QG_VERTEX_ask_precision(tag_t vertex, double* precision);

// The curves where the plane cuts the body, as a new wire body of free
// edges (NULL_TAG when they do not meet); the body stays as it is, so that
// cutting it with many planes costs each cut the same.
int QG_BODY_section_with_plane(tag_t body, tag_t plane, double tolerance, tag_t* wire);
