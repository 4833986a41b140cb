// Points where a face (or the unbounded plane of a datum plane) meets a curve
// or an edge, or where two curves or edges meet, kept as features of their
// part that move the point with their inputs on every update; and datum
// planes through such a point along a fixed direction, kept as features that
// follow the point.
//
// Inputs are host faces, host edges, curve objects and datum planes of the
// feature's part. Where the inputs cross in several places the place nearest
// to them both is taken; where they only come within the part's distance
// tolerance of each other the point lies midway between their closest
// positions.
#pragma once
#include "vemo/feature.h"

// Host codes of intersection points (block 641000..641999 of host/modeling).
enum {
    POINTX_ERR_NO_INTERSECTION = 641951,  // the inputs do not meet within the distance tolerance
    POINTX_ERR_BAD_INPUT = 641952,        // an input of the wrong kind, or of another part
    POINTX_ERR_NOT_FEATURE = 641953       // a record that is no intersection point or point-direction plane
};

// A new feature of the part holding a point where the surface (a host face or
// a datum plane) meets the curve (a host edge or a curve object), included
// after the current feature and built. Raises POINTX_ERR_BAD_INPUT or
// POINTX_ERR_NO_INTERSECTION with nothing made.
FEATURE_RECORD* POINT_create_surface_curve(Vemo::CM_part* part, tag_t surface, tag_t curve);
// The same where two curves or edges meet.
FEATURE_RECORD* POINT_create_two_curves(Vemo::CM_part* part, tag_t curve1, tag_t curve2);
// The point object of an intersection point (POINTX_ERR_NOT_FEATURE for other
// records) and its two inputs.
tag_t POINTX_ask_point(const FEATURE_RECORD* record);
void POINTX_ask_inputs(const FEATURE_RECORD* record, tag_t inputs[2]);
bool POINTX_is_intersection_point(const FEATURE_RECORD* record);

// A new feature of the part keeping a datum plane through the point (a point
// object of the part) square to the direction, included after the current
// feature and built; each update moves the plane to where the point is.
// Raises POINTX_ERR_BAD_INPUT (nothing made) for no point of the part or a
// zero direction.
FEATURE_RECORD* DPLANE_create_point_direction(Vemo::CM_part* part, tag_t point, const double direction[3]);
// The datum plane of such a feature (POINTX_ERR_NOT_FEATURE for other records).
tag_t DPLANE_ask_point_direction_plane(const FEATURE_RECORD* record);
bool DPLANE_is_point_direction(const FEATURE_RECORD* record);
