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

// "PlaneCollection(part).CreatePlane(origin, normal)", the journalled call
// behind the member: a plane object of the part (a PART_part) as
// PLANE_create makes it. 0 or the code of the failure.
int XJA_PLANE_COLLECTION_create_plane(void* part, const double origin[3], const double normal[3], tag_t* plane);
