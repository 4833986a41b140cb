// The faces of a body and the body of a face, in the forms features that
// sort the faces of several bodies ask them: an array of host memory with a
// status, and a body that is null rather than an error for what is no face.
#pragma once
#include "vemo/types.h"

// The host faces of a body object (or of a body occurrence: its face
// occurrences), in the kernel's order, as an array the caller frees with
// SM_free (null when there are none). 0, or OM_ERR_WRONG_CLASS (count 0, no
// array) for a tag that is no body; ERROR_NULL_PTR (raised) for null outputs.
int ES_solid_ask_faces(tag_t body, int* count, tag_t** faces);

// The body a face lies on: the body object of a host face, the body
// occurrence of a face occurrence, the body of the face a face reference
// names now. NULL_TAG for anything else (edges and bodies included) and for
// a reference that names no face.
tag_t PX_face_ask_body_sm(tag_t face);
