// A profile's moulding face, base face and adjoining side faces chosen
// nearest to a reference, and from them the placement frame of a collar
// plate where the profile passes through a plate.
#pragma once
#include <set>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/math.h"
#include "vemo/types.h"

// Moulding face, base face (kernel tags) of the profile body (host tag)
// nearest the reference kernel topology, and the faces along their shared
// edge's curve other than those two (host memory, SM_free; a face may appear
// more than once). Outputs stay zero when the body has no moulding or no
// base faces.
KEELFORM_EXPORT void SHIP_UTILS_find_possible_moldline_and_baseline_faces(tag_t profileBody, tag_t reference,
                                                                          tag_t* mouldFace, tag_t* baseFace,
                                                                          int* count, tag_t** sideFaces);
// The placement frame of a collar plate (part units) for the profile body
// and the plate face (host tags): the origin where the moulding and base
// faces' shared edge comes nearest the plate face, y into the profile from
// the base face, z the plate face's outward normal, x = y cross z. The
// frame is orthonormal. False, with the default axes, when the inputs are
// not live, the faces are missing or the plate face is parallel to the base
// face.
KEELFORM_EXPORT bool SHIP_STEEL_COLLAR_PLATE_find_placement_data(tag_t profileBody, tag_t plateFace,
                                                                 Vemo::Math::Vector3* x, Vemo::Math::Vector3* y,
                                                                 Vemo::Math::Vector3* z, Vemo::Math::Point3* origin);
// The set's members as a new host-memory array (SM_free) in set order.
KEELFORM_EXPORT void SHIP_UTILS_set_to_array(const std::set<tag_t>& set, tag_t** array, int* count);
