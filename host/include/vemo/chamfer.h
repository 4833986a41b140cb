// Chamfer services of the modelling layer: the frame of a face at a point,
// the angle two faces make along their edge, and the turning of chamfer
// distances measured along the faces into the kernel's chamfer ranges
// (QG_EDGE_set_blend_chamfer, which measures each from the other face).
#pragma once
#include "vemo/types.h"

// Host code of chamfers (block 670000..671999 of the modelling layer).
enum {
    CHAMFER_ERR_INAPPROPRIATE_EDGE = 670390  // "Inappropriate edge for Chamfer.\n Investigate the geometry."
};

// The frame of the kernel face at the point of its surface nearest `point`
// (part units; null: the middle of the face's parameter box): `origin` that
// point (part units), z the face's outward unit normal there, x the unit
// direction of the surface's u parameter made square to z (its v direction
// where u degenerates), y = z x x. 0, or the kernel's code when the face or
// the point cannot be evaluated (a tag that is no live kernel face).
int get_face_csys(tag_t face, const double point[3], double origin[3], double x[3], double y[3], double z[3]);

// The angle (radians, in (0, 2 pi)) through the material between the two
// kernel faces of one body along their common edge, at the middle of the
// edge: pi / 2 for the edge of a block, pi for faces that run on smoothly,
// above pi for a concave edge. 0 and the angle, or a code with `angle` left
// as it was: CHAMFER_ERR_INAPPROPRIATE_EDGE when the edge does not lie
// between the two faces, else the kernel's code.
int CHAMFER_ComputeAngleBetweenFaces(tag_t edge, tag_t face1, tag_t face2, double* angle);

// Turns chamfer distances measured along each face from the edge into the
// kernel's chamfer ranges: each becomes its offset from the other face, the
// distance times the sine of the angle between the faces (`faceAngle`, as
// CHAMFER_ComputeAngleBetweenFaces gives it). Faces that meet tangentially
// (the sine within 1e-6 of 0) make no chamfer: CHAMFER_ERR_INAPPROPRIATE_EDGE
// with the distances unchanged; ERROR_NULL_PTR for a null distance.
int CHAMFER_fix_offsets_using_face_angle(double faceAngle, double* offset1, double* offset2);
