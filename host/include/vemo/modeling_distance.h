// Distances between model objects and positions, in part units.
//
// Objects measured: points, curves (wireframe curves and sketch members),
// bodies, faces and edges; an occurrence is measured as its prototype.
// Positions are in the part units of the object's part (model coordinates).
#pragma once
#include "vemo/types.h"

// False for an object of another kind or without geometry.
bool MODL_ask_distance_to_point(tag_t object, const double position[3], double* distance);
// The position at the middle of a curve's parameter range (model
// coordinates, part units); false for an object that is no curve.
bool MODL_ask_curve_mid_point(tag_t curve, double position[3]);
