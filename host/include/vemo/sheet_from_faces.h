// One sheet body made of copies of faces that face references name, as
// features that lay something on picked faces start from.
#pragma once
#include "vemo/types.h"

// A new kernel sheet of copies of the faces the references (or host faces)
// name: the faces of each body are copied together and the copies of
// different bodies sewn within the tolerance (kernel units, positive) into
// the first (vemo/kernel_sew_utility.h: into one body, kept a sheet). Raises
// MODL_ERR_FACE_NOT_LOADED for a reference whose face is gone or has no
// kernel face, ERROR_INVALID_ARGUMENT for no references, and the kernel's
// code (QG_ERROR_failed when the faces do not make one sheet) with nothing
// left behind.
tag_t MODL_create_sheet_from_face_refs(int count, const tag_t* refs, double tolerance);
