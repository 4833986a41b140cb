// Unbending a converted sheet-metal body, fabrication identifiers of faces
// and straight edges (the conversion itself: vemo/sheet_metal.h).
#pragma once
#include "vemo/sheet_metal.h"

// --- Unbending, fabrication identifiers and straight edges ---------------------
// Unbends a converted body in place about one straight edge of its base-side
// skin: the base-side faces are offset to the neutral surface (the
// conversion's k · thickness inside), unrolled (FLAT_unroll_faces) and laid
// so that the flat sheet runs through the bend edge, tangent there to the
// face the edge bounds (at the edge's middle), the edge's ends where they
// were. The body becomes that flat sheet; each flat face keeps the
// fabrication identifier of the face it was unrolled from. `thickness`
// (kernel units) must agree with the conversion's within its thickness
// tolerance (3 %); `keep_edge` 1 (the edge stays in place, the only mode);
// `algorithm` 1..SBSM_ALGORITHM_current. 0, SM_ERR_NOT_SHEET_METAL,
// SM_ERR_BAD_BASE for an edge that is not a straight edge of a base-side
// face, SM_ERR_BAD_VALUE, or SM_ERR_FLATTEN_FAILED (the body untouched).
int SBSM_UTIL_unbend(tag_t body, tag_t bend_edge, double thickness, int keep_edge, int algorithm);
// The fabrication identifier of a kernel face (two words, never both 0): the
// one the face carries, or a new one given to it now; an unbend carries it
// to the face's flat image. 0, or SM_ERR_BAD_VALUE for a tag that is no face.
int SBSM_UTIL_FABAttrGetId(tag_t face, int id[2]);
// Whether a kernel edge is straight: a line, or a curve every point of
// which lies within ten times the kernel's precision of its chord. 0, or
// SM_ERR_BAD_VALUE for a tag that is no edge.
int SBSM_UTIL_IsLinearEdge(tag_t edge, bool* linear);
