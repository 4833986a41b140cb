// Compound kernel queries of the host's modelling layer (QGP_): evaluations
// that the host's own features build from several QG_ calls, offered to the
// module as one call each. Kernel units; results and failures follow the
// conventions of vemo/kernel.h (0, or a raised QG_ERROR_*).
#pragma once
#include "vemo/types.h"

// The point at the middle of the face's parameter box and the face's unit
// normal there (the face's own side: a face turned against its surface
// answers the reversed surface normal).
int QGP_FACE_GetMidFaceNormal(tag_t face, double point[3], double normal[3]);
// The face's unit normal at the point of its surface nearest the position.
int QGP_FACE_evaluate_normal(tag_t face, const double position[3], double normal[3]);
// The parameter of the curve's point nearest the position, and that point
// (may be null), over the curve's interval.
int QGP_CURVE_closest_point(tag_t curve, const double position[3], double* t, double closest[3]);
// Of the faces, the point nearest the position, the face's unit normal there
// and the face (outputs other than the point may be null).
int QGP_FACE_eval_closest_pt_normal_on_faces_2(int n_faces, const tag_t* faces, const double position[3],
                                               double closest[3], double normal[3], tag_t* face);
// A square planar sheet of side `size`, centred on the point, whose face
// normal is the given direction.
int QGP_BODY_make_sheet_square(const double centre[3], const double normal[3], double size, tag_t* body);

// Whether the code is one of the kernel's own error codes (QG_ERROR_*).
bool KI_is_lithon_error(int code);
