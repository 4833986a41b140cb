// Imprinting the boundaries of a region on a kernel sheet, the step before
// the sheet is split into face sets and trimmed to the regions kept
// (vemo/kernel_face_sets.h).
#pragma once
#include "vemo/types.h"

// How curves reach the sheet. Planes, faces and bodies are never projected:
// they cut the sheet where they cross it.
enum {
    TRIMSHEET_project_normal = 0,  // along the normals of the sheet's faces
    TRIMSHEET_project_vector = 1,  // along the direction, ahead of the curves
    TRIMSHEET_project_along = 2    // along the direction and against it
};

// The status of a completed imprint.
enum { TRIMSHEET_status_ok = 0 };

// Imprints host objects on the kernel sheet, in place:
// - datum planes and plane objects (and face references standing for datum
//   planes): where the plane crosses the sheet;
// - bodies, faces and face references: where their faces cross the sheet;
// - curves (over their intervals), edges and edge references: projected as
//   the projection type says.
// The direction (unit or not) is that of types 1 and 2; type 0 needs none
// (it may be null). Lengths of the objects are part units of their parts;
// the tolerance is in kernel units (0: the session precision).
// The entities go on by kind (curves, then planes, then faces) so that many
// boundaries of a kind split the sheet together: all curves in one
// projection (type 2: one each way), all planes in one operation, the faces
// in one operation per body they belong to. Every edge the imprint makes on the sheet, and every piece of one
// that another entity cuts, is added to the edge group (a group of the
// sheet's edges, vemo/kernel_face_sets.h); with a null group none is kept.
// An entity that does not reach the sheet makes no edge and is no failure.
// Returns TRIMSHEET_status_ok. Failures raise: ERROR_INVALID_ARGUMENT for an
// entity the sheet cannot be imprinted with, an unknown projection type or a
// group of another body, MODL_ERR_BAD_VECTOR for a missing or zero direction
// of type 1 or 2, MODL_ERR_FACE_NOT_LOADED / MODL_ERR_EDGE_NOT_LOADED for a
// face or edge without its kernel entity, the kernel's code when a
// computation fails; the sheet and the group are then as they were.
int TRIMSHEET_imprint_one_body(tag_t sheet, int n_entities, const tag_t* entities, int projection_type,
                               const double direction[3], double tolerance, tag_t edge_group);
