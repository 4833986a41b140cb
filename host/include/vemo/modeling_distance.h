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

// The least distance between an object and a second object or, when the
// second object is NULL_TAG, the position `position2` (part units of the
// first object's part). Objects: bodies, faces and edges, curve objects (over
// their interval), point objects and planes (datum planes and plane objects,
// unbounded; two planes have no distance); occurrences as their prototypes. 0 with
// the distance and the closest positions on each (outputs may be null);
// FERREL_ERR_NO_GEOMETRY for an object without such geometry (or a second
// object and a position both missing); the kernel's code when it cannot
// measure.
int MEASUREMENT_UTIL_get_minimum_distance(tag_t object1, tag_t object2, const double position2[3], double* distance,
                                          double point1[3], double point2[3]);
