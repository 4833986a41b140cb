// The cutting side of plates and profiles: the two large faces named by the
// customer defaults' cutting-face names as "MK_SIDE" (host attribute and
// kernel attribute "RAREVIRE/MK_SIDE"), optionally coloured; the cutting face
// of a plate found from the faces that touch its base face; a profile's base
// face; faces bordering the cutting face (excess material); the adjacent-plate
// tolerances.
//
// The names, colours and tolerances are read on first use and kept until a
// part is closed (the cutting-face name of the profile and excess-material
// tests is read on every call).
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {
// Weld-gap tolerance (the English-units key for an inch work part) and
// tangent-face threshold.
KEELFORM_EXPORT void GetAdjacentPlateDefaults(double* weldGapTolerance, double* tangentFaceThreshold);
}  // namespace Ship
}  // namespace Vemo

// Marks the kernel face as the cutting face and its opposite face as the
// opposing one; nothing for a face without an opposite face.
KEELFORM_EXPORT void SHIP_UTILS_SetCuttingFaceAttributes(tag_t kernelFace);
// Among the collector's faces of other bodies, the one that touches the
// plate's base face (directly, or through its opposite face) becomes the
// cutting face: true and its face reference.
KEELFORM_EXPORT bool SHIP_UTILS_get_cutting_face(tag_t plateBody, tag_t collector, tag_t* faceReference);
// The profile body's first face marked "BASELINE", or 0 when there is none or
// the body already has a cutting face.
KEELFORM_EXPORT tag_t SHIP_UTILS_findProfileBaseFace(tag_t body);
// Whether the host face's "MK_SIDE" is the cutting-face name (any case).
KEELFORM_EXPORT bool SHIP_EXCESS_MATERIAL_is_cutting_face(tag_t face);
// Whether the host face borders a cutting face (and is not one itself).
KEELFORM_EXPORT bool SHIP_EXCESS_MATERIAL_is_face_valid(tag_t face);
