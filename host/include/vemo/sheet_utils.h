// Host utilities for features that build a body from one large sheet: the
// planar sheet to start from, trimming a body to one side of a plane, and
// numbering the faces of the finished body with the feature's face labels.
// Bodies are kernel bodies (kernel units); points, normals and boxes are in
// the part units of the work part.
#pragma once
#include "vemo/types.h"

namespace Vemo {
class FEATURE_RECORD;
}

// A new kernel sheet of one planar face through the point, facing along the
// normal, that covers the box (min x, y, z, max x, y, z): a rectangle on the
// plane spanning everything of the box seen along the normal. Raises
// MODL_ERR_BAD_VECTOR for a zero normal and ERROR_INVALID_ARGUMENT for a box
// that is not one (minimum above maximum, a number that is not finite) or
// that spans nothing across the normal. Nothing is made on failure.
int ZAZUVO_UTILS_create_planar_sheet(const double point[3], const double normal[3], const double box[6],
                                     tag_t* sheet);

// Trims a kernel sheet or solid, in place, to what lies on the side of the
// plane through the point that the normal points to. The body keeps its tag
// (and its faces, edges and their attributes where the plane leaves them be);
// when it falls into several pieces the further pieces are new bodies. The
// pieces are handed out, the body first (outputs may be null; the array is
// host memory, SM_free). A plane that leaves nothing of the body raises
// MODL_ERR_NOTHING_ON_SIDE and leaves the body as it was, as does a zero
// normal (MODL_ERR_BAD_VECTOR) or a failure of the kernel (its code).
int ZAZUVO_UTILS_trim_body_to_plane(tag_t body, const double point[3], const double normal[3], int* n_bodies,
                                    tag_t** bodies);

enum {
    MODL_ERR_NOTHING_ON_SIDE = 640006  // a trim that would leave nothing of the body
};

// Gives every face of the kernel body the feature's face label, numbered in
// the body's kernel order from the first label on (replacing any label a
// face had), and hands out the next free number. Parameters that keep a
// face-label table (FEATURE_PARMS::SetNextLabel) take that number as their
// next label. Raises ERROR_NULL_PTR for a null record or output,
// ERROR_INVALID_ARGUMENT for a negative first label or a tag that is no live
// kernel body, FEATURE_ERR_NOT_IN_HISTORY for a record that is not in its
// part's history.
int ZAZUVO_UTILS__label_faces(tag_t body, const Vemo::FEATURE_RECORD* record, int first_label, int* next_label);

// A template board: the planar sheet bounded by the curves (curve objects or
// host edges, part units, making one closed chain within the tolerance, part
// units), its face normal turned to the given normal. With a thickness above
// the tolerance the sheet is swept along normal * thickness (part units) into
// a solid. With a record the board is labelled: the sheet's face 10001 up;
// a sheet's edges -50000 down; a solid's swept side faces 20000 up and its
// faces still without a label 30001 up. 0 and the kernel body; the kernel's
// code (QG_ERROR_wire_from_edges for curves that make no closed chain,
// QG_ERROR_unsupported for a chain that is not planar) with nothing left
// behind. Raises ERROR_NULL_PTR for a null output and MODL_ERR_BAD_VECTOR
// for a zero normal.
int ZAZUVO_UTILS_create_template_board(const Vemo::FEATURE_RECORD* record, int n_curves, const tag_t* curves,
                                       const double normal[3], double thickness, double tolerance, tag_t* body);

