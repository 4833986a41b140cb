// Geometric kernel (QG_): reaching across other geometry. A sheet, wire or
// point body swept in place along a direction (a wire becomes the sheet it
// sweeps, keeping its tag), and every local minimum of the distance between a
// body and a curve (where a curve meets or passes by a plate).
#pragma once
#include "vemo/kernel_ops.h"
#include "vemo/kernel_types.h"

// Sweeps a sheet, wire or point body in place along the direction (any
// length; taken as a unit vector) by the distance: a point becomes a wire, a
// wire a sheet, a sheet a solid. The body keeps its tag, and its faces,
// edges and vertices keep theirs and their attributes on the images at the
// start of the sweep; the entities the sweep makes from them (swept from
// them, and their copies at the far end) are new, with copies of their
// attributes (one create record each). A distance not above
// the session precision raises QG_ERROR_bad_value, a solid QG_ERROR_wrong_class,
// a zero direction QG_ERROR_bad_value; the body then stays as it was.
int QG_BODY_sweep_in_place(tag_t body, const double direction[3], double distance, QG_TRACK_r_t* tracking,
                           QG_RESULT_r_t* results);

// One local minimum of the distance between a body and a curve: the
// parameter on the curve, the distance, the position on the curve and the
// nearest position on the body.
typedef struct QG_BODY_curve_minimum_s {
    double t;
    double distance;
    double position_on_curve[3];
    double position_on_body[3];
} QG_BODY_curve_minimum_t;

// Every local minimum, along the curve over the interval, of the distance
// from the curve to the body's faces, edges and vertices whose distance is
// at most `limit` (a limit below the session precision counts as the
// precision): where the curve crosses or touches the body's faces (a curve
// through a solid plate meets both its sides), and where it passes nearest
// by them; ends of the interval count where the distance grows into the
// interval. In increasing order of t (host memory; null array: only the
// count). Minima closer than the session precision along the curve are one.
// A negative or non-finite limit raises QG_ERROR_bad_value.
int QG_BODY_find_curve_local_minima(tag_t body, tag_t curve, QG_INTERVAL_t interval, double limit, int* n_minima,
                                    QG_BODY_curve_minimum_t** minima);
