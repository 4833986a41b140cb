// Untwisting a marking face: the face developed like sheet metal about a
// straight edge of it, and the face of a body found by its fabrication
// identifier. Kernel tags and kernel units.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// The face developed flat about the straight edge on it, the neutral surface
// at the offset (0 the face's side, 1 the far side of the thickness) of a
// slab of the thickness grown from the face. Returns the flat face (of a new
// body the caller deletes). Raises 3685099 for a face that is no entity,
// 3685103 for a thickness not above the kernel's precision, 3685102 for an
// offset outside [0, 1], 3685100 for a planar face, 3685101 for an edge that
// is not a straight edge on the face; a failing development raises the
// host's code. The slab is deleted on every failure.
KEELFORM_EXPORT tag_t SHIP_INVERSE_BENDING_untwist_face(tag_t face, tag_t edge, double neutralOffset,
                                                        double thickness);
// The first face of the body, in the kernel's order, whose fabrication
// identifier is the given one; 0 when none has it.
KEELFORM_EXPORT tag_t SHIP_INVERSE_BENDING_find_face_by_fab_id(tag_t body, const int id[2]);

}  // namespace Ship
}  // namespace Vemo
