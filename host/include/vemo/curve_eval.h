// Curves of the part as the module evaluates and converts them: the curve
// evaluator of a curve object, an edge or an edge reference (part units), the
// kernel curve behind such an object, and the trimming of kernel curves.
#pragma once
#include "vemo/types.h"

struct EVC_evaluator_s;
typedef EVC_evaluator_s* EVC_p_t;

// An evaluator of the object's curve over the object's own interval: a curve
// object, a host edge, an edge reference, or a line or arc member of a
// sketch (reference members too; evaluated in model coordinates). 0, or MODL_ERR_NO_EVALUATOR when
// the object has no curve (the evaluator is then null).
int EVC_initialize(tag_t object, EVC_p_t* evaluator);
// An evaluator of a free kernel curve (kernel units; evaluated in part
// units of the work part) over its own interval; the curve stays the
// caller's. 0, or MODL_ERR_NO_EVALUATOR for no curve.
int EVC_initialize_kernel_curve(tag_t kernelCurve, EVC_p_t* evaluator);
// The parameter limits of the evaluated curve (low, high).
int EVC_ask_curve_limits(EVC_p_t evaluator, double limits[2]);
// The position (part units) and n_derivs derivatives at t (3 doubles each,
// derivatives may be null for n_derivs 0); t must lie in the limits.
int EVC_evaluate(EVC_p_t evaluator, int n_derivs, double t, double point[3], double* derivatives);
void EVC_free(EVC_p_t evaluator);
// The kind of the evaluated curve.
enum { EVC_CURVE_LINE = 2, EVC_CURVE_ARC = 3, EVC_CURVE_CONIC = 6, EVC_CURVE_OTHER = 9 };
int EVC_ask_curve_type(EVC_p_t evaluator, int* type);
// A line's points at the low and high limit and its length (part units);
// MODL_ERR_NO_EVALUATOR for a curve that is no line.
int EVC_ask_line_data(EVC_p_t evaluator, double start[3], double end[3], double* length);
// A circular arc's centre and radius (part units) and its start and end
// angles (radians, from the circle's own x axis, the low and high limit);
// MODL_ERR_NO_EVALUATOR for a curve that is no circle.
int EVC_ask_arc_data(EVC_p_t evaluator, double centre[3], double* radius, double* startAngle, double* endAngle);
// The arc length (part units) of the evaluated curve between two parameters
// in either order; both must lie in the limits (QG_ERROR_bad_parameter
// otherwise). 0 and the length.
int EVC_ask_arc_length(EVC_p_t evaluator, double t1, double t2, double* length);
// The point of the evaluated curve within its limits nearest to the
// position (part units): 0, its parameter and the point; the kernel's code
// when no nearest point is found.
int EVC_ask_closest_point(EVC_p_t evaluator, const double position[3], double* t, double closest[3]);

// The host edge of an edge reference; NULL_TAG for anything else.
tag_t EREF_ask_zan_eid_of_eref(tag_t reference);
// A free copy of the kernel curve of a host edge (kernel units), NULL_TAG for
// an edge without a curve or another object. The caller deletes it.
tag_t pxcutc(tag_t edge);
// A free kernel curve (kernel units) of a curve object trimmed to the
// object's interval, within the tolerance (kernel units): 0 and the curve, or
// MODL_ERR_NO_EVALUATOR for an object that is no curve with geometry. The
// caller deletes it.
int INT__get_wq_curve_from_curve(tag_t curve, double tolerance, tag_t* kernelCurve);
// A free copy (kernel units) of the whole kernel curve behind a curve
// object, a host edge or an edge reference: its evaluator's parameters are
// parameters of the copy. 0 and the curve, or MODL_ERR_NO_EVALUATOR for an
// object without a curve. The caller deletes it.
int pxcvpr1(tag_t object, tag_t* kernelCurve);
// A curve object of the work part standing for the kernel curve (kernel
// units; copied, the caller keeps its curve) over the interval. 0 and the
// curve, or the kernel's code when the interval does not lie on the curve.
int kcrvev(tag_t kernelCurve, const double interval[2], tag_t* curve);

// A curve object of the work part standing for a copy of the whole kernel
// curve (kernel units) over its own interval: 0 and the curve, or the
// kernel's code when it cannot be made.
int PX_create_curve_from_lithon(tag_t kernelCurve, tag_t* curve);
// Simplifies a curve object whose shape is a line or a circular arc within
// the tolerance (part units; every point of the curve within it of the
// simpler curve): `n` new curves of the work part in a new host array
// (SM_free) - one line or one arc from the curve's start to its end - or
// none when the curve is neither. 0, MODL_ERR_NO_EVALUATOR for an object
// without a curve, ERROR_NULL_PTR for null outputs.
int CRV_SIMP_simplify_single_curve_2(tag_t curve, double tolerance, int* n, tag_t** curves);

// A new free curve of the same geometry as the kernel curve between t0 and
// t1 (t0 < t1, inside the curve's interval; any values on a periodic curve):
// 0 and the curve, or the kernel's code when it cannot be made.
int CRTRCU(tag_t kernelCurve, double t0, double t1, tag_t* trimmed);
