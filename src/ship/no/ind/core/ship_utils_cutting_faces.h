// Which of a list of selected plate faces a body touches, directly or across
// the selected plate's thickness, with the body's touching faces marked on
// the kernel side: "BASELINE" in the first field of "RAREVIRE/MK_TYPE" and,
// where the body lies against the selected plate's far side, the
// opposing-side marker ("_" and the configured "MARKING_LINE_OPPOSINGSIDE",
// or "_OS") in the second field.
#pragma once
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/kernel_types.h"
#include "vemo/types.h"

// The face references (of the given ones) whose faces the body (host tag)
// touches: through its base face when it has one and no cutting side yet,
// else through the faces that clash with them.
KEELFORM_EXPORT std::set<tag_t> SHIP_UTILS_get_cutting_face_2(tag_t body, int count, const tag_t* faceReferences);
// The same within a distance tolerance (part units) and normal tolerance.
KEELFORM_EXPORT std::set<tag_t> SHIP_UTILS_get_cutting_face_with_tol(tag_t body, int count,
                                                                    const tag_t* faceReferences,
                                                                    double distanceTolerance, double normalTolerance);
// The kernel faces of the body (kernel body) near the face: those at its
// nearest point within thickness plus tolerance (kernel units) with the
// faces on their surfaces, and every face when the body touches the face.
// The far-side flag tells whether the body lies one thickness away.
KEELFORM_EXPORT std::vector<tag_t> SHIP_UTILS_faces_near_face(tag_t face, tag_t body, double thickness,
                                                              double tolerance, bool* farSide);
// The faces of the body (kernel body) at its point nearest the face within
// the bound (kernel units): host memory (SM_free). False when the boxes are
// apart or nothing is within the bound.
KEELFORM_EXPORT bool SHIP_UTILS_faces_at_nearest_point(tag_t body, tag_t face, double bound, int* count,
                                                       tag_t** faces, double* distance, QG_range_end_t* end);
