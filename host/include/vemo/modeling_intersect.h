// Intersections of the host's objects, and plane objects made from a point
// and an orientation matrix.
#pragma once
#include <vector>

#include "vemo/types.h"

// The curves where a host face (or the plane of a datum plane) meets a plane
// (a plane object or a datum plane), as new curve objects of the work part,
// within the distance tolerance (part units). Faces that do not meet the
// plane give nothing; a place where they only touch in a point gives no
// curve. Raises ERROR_INVALID_ARGUMENT for other objects.
std::vector<tag_t> INT_object_object_no_reset_tol(tag_t object, tag_t plane, double tolerance);

// A plane object of the work part through the origin (part units) whose
// normal is the z row of the orientation matrix (rows x, y, z).
tag_t ES_create_plane(const double origin[3], const double matrix[9]);
