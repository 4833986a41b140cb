// Lofted sheets through section curves, the curves where two faces meet,
// and the compound body and face queries that work on such sheets.
#pragma once
#include "vemo/types.h"

// Loft modes.
enum {
    LOFT_MODE_RULED = 1,  // straight lines between corresponding points of neighbouring sections
    LOFT_MODE_SMOOTH = 2  // one smooth face through all sections
};

// A new kernel sheet body lofted through the section curves (curve objects,
// host edges or edge references; at least two), in the given order. The
// distance tolerance (part units) and the angle tolerance (degrees) bound
// the fit of the smooth loft; the chord tolerance is the share of a
// section's length its approximation may deviate; the modelling tolerance
// (part units) is the loft's precision. 0 and the body, ERROR_INVALID_ARGUMENT
// for fewer than two sections, another mode or tolerances that are not
// positive, MODL_ERR_NO_EVALUATOR for a section without a curve,
// MODL_ERR_KERNEL_QUERY when the loft cannot be made (no body then).
int k43loft(int n_sections, const tag_t* sections, double distance_tolerance, double angle_tolerance,
            double chord_tolerance, double modelling_tolerance, int mode, tag_t* body);


// The curves where two kernel faces meet (kernel units, within the
// tolerance): new free B-curves, each one connected run of the section (the
// pieces Open CASCADE cuts a run into are joined again). A new host array
// (SM_free), null when the faces do not meet. 0, or the kernel's code.
int INT_wq_face_face(tag_t face1, tag_t face2, double tolerance, int* n_curves, tag_t** curves);

// Thickens a sheet body in place by the thickness (kernel units) along its
// faces' normals within the tolerance (kernel units): the sheet becomes a
// solid whose front faces keep the sheet's tags (QG_BODY_thicken).
int QGP_BODY_ThickenSheet(tag_t sheet, double thickness, double tolerance);
// The face of the body nearest to the position (kernel units); the first of
// equally near faces.
int QGP_BODY_FindClosestFace(tag_t body, const double position[3], tag_t* face);
// The edge of the face nearest to the position (kernel units) when it lies
// within the tolerance of it; NULL_TAG otherwise.
int QGP_EDGE_FindMatchEdge(tag_t face, const double position[3], double tolerance, tag_t* edge);
// Whether the edge lies on the face: it is one of the face's edges, or every
// point of it lies within the tolerance (kernel units) of the face.
int QGP_EDGE_IsEdgeOnFace(tag_t edge, tag_t face, double tolerance, bool* on_face);
// A sheet swept by the profile wire body along the path wire body
// (QG_BODY_make_swept_body with the tolerance, kernel units, and the kernel
// defaults otherwise): the body and status QG_sweep_ok when it is made;
// otherwise no body and the kernel's status or code.
int QG_BODY_make_swept_body_2(tag_t profile, tag_t path, double tolerance, tag_t* body, int* status);
