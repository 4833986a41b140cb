// Tapers of faces in the kernel (host/kernel/kernel_draft.cpp).
#pragma once
#include "vemo/kernel_ops.h"

// One face's taper: the neutral plane (a point of it, kernel units, and its
// normal), the draw direction and the angle (radians, below a right angle).
typedef struct QG_taper_s {
    double point[3];
    double normal[3];
    double direction[3];
    double angle;
} QG_taper_t;

// Turns faces of one body in place, each about where it meets its neutral
// plane by its angle (Open CASCADE's draft: planar, cylindrical and conical
// faces, and the faces running on tangentially from them); a positive angle
// takes matter away on the side the draw direction points to. Faces and
// edges keep their tags on their images. A taper that would change the
// body's topology or cannot be made raises QG_ERROR_local_op_failed, leaving
// the body as it was; a zero angle leaves the face as it is.
int QG_FACE_taper(int n_faces, const tag_t* faces, const QG_taper_t* tapers, QG_TRACK_r_t* tracking,
                  QG_RESULT_r_t* results);
