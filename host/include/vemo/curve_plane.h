// Planes as the module reads them: the point and normal of a plane entity,
// and the plane in which curves lie (the host's coplanarity test of curves
// and of the curves of a section).
#pragma once
#include "vemo/types.h"

// Host code of the test (block 641000..641999 of host/modeling).
enum { CURVE_ERR_NOT_PLANAR = 641421 };

// Whether the curves (curve objects, host edges or edge references, over
// their own intervals; part units) lie in one plane: 0 with a point of the
// plane and its unit normal. Curves that all lie on one line span no plane:
// 0 with the normal (0, 0, 0). Points of the curves are taken as in one line
// when the angle they span, seen from the first, stays within the angle
// tolerance (degrees); a point farther from the plane than the distance
// tolerance gives CURVE_ERR_NOT_PLANAR (the point and normal found are still
// given). ERROR_INVALID_ARGUMENT for no curves or null outputs,
// MODL_ERR_NO_EVALUATOR for an entity without a curve.
int CURVE_ask_plane_of_curves(int n, const tag_t* curves, double distanceTolerance, double angleTolerance,
                              double point[3], double normal[3]);
// The same for the curves of a section (all its elements), with the modelling
// distance and angle tolerances.
int SC_section_ask_plane(tag_t section, double point[3], double normal[3]);

// A plane as a plain record: a point of it and its unit normal.
struct PLN3_s {
    double point[3] = {0, 0, 0};
    double normal[3] = {0, 0, 1};
};
// The point and normal (part units) of a plane entity: a datum plane, a plane
// object or a datum plane's face reference. False, the record untouched, for
// a dead tag or anything else.
bool ES_ask_plane_data(tag_t plane, PLN3_s* data);
