// Features that change faces of a body they do not build, in place: an offset
// of faces, a division of faces by a plane or a line, and a taper of faces or
// of the faces along edges. Each names the body's reference (vemo/feature_body.h)
// among its body parents, so that an update builds the body again from the
// features before it and then applies every such feature once, in history
// order. Each names the faces its build made or changed (FREC_ask_top_faces).
//
// Limits of this host: a division by a plane divides planar faces only (where
// the face's plane meets the dividing plane); a division by a line projects
// the line onto the faces along their normals; a taper turns planar,
// cylindrical and conical faces (Open CASCADE's draft) about where they meet
// the neutral plane. A taper of edges keeps one edge set.
//
// Programs make them through their builders (vemo/face_feature_builders.h).
// Lengths in part units, angles in degrees.
#pragma once
#include <vector>

#include "vemo/feature.h"

// Host codes (block 641000..641999 of host/modeling).
enum {
    FACEF_ERR_NOT_FEATURE = 641751,  // a record that is no feature of the kind asked
    FACEF_ERR_NO_FACES = 641752,     // no faces (edges) to work on, or some of another body
    FACEF_ERR_BAD_TOOL = 641753,     // a dividing object that is neither a datum plane nor a curve
    FACEF_ERR_NOT_PLANAR = 641754,   // a face a plane cannot divide here (not planar, or parallel to it)
    FACEF_ERR_NO_DIRECTION = 641755  // a taper without a draw direction or neutral plane
};
// Host codes of offsets of faces that builders on top of them refuse before
// building (block 670000..674999 of host/modeling).
enum {
    MODL_ERR_OFFSET_FACES_OF_BODIES = 674877,    // faces to offset that lie on more than one body
    MODL_ERR_OFFSET_DISTANCE_TOO_SMALL = 670281  // an offset distance not above the distance tolerance
};

enum { TAPER_TYPE_FACES = 0, TAPER_TYPE_EDGES = 1 };

// --- Offset faces -------------------------------------------------------------
struct OFFSET_FACE_data_s {
    tag_t faces = NULL_TAG;                    // a face collector (vemo/sc.h)
    Vemo::EXP_expression* distance = nullptr;  // along the faces' normals
};
// A new offset-face record of the part, included after the current feature
// and built; raises its build's failure, nothing made: FACEF_ERR_NO_FACES,
// MODL_ERR_OFFSET_FACE_GEOMETRY (vemo/known_errors.h) for a face without
// kernel geometry, or the kernel's code.
FEATURE_RECORD* OFFSET_FACE_create(Vemo::CM_part* part, const OFFSET_FACE_data_s& data);
// New data; the record is rebuilt by the next update.
void OFFSET_FACE_edit(FEATURE_RECORD* record, const OFFSET_FACE_data_s& data);
OFFSET_FACE_data_s OFFSET_FACE_ask(const FEATURE_RECORD* record);
bool OFFSET_FACE_is_offset_face(const FEATURE_RECORD* record);

// --- Divide faces -----------------------------------------------------------
struct DIVIDE_FACE_data_s {
    tag_t faces = NULL_TAG;  // a face collector
    tag_t tool = NULL_TAG;   // a datum plane, or a curve object (a line)
    double tolerance = 0.0;  // part units; 0: the kernel's precision
};
FEATURE_RECORD* DIVIDE_FACE_create(Vemo::CM_part* part, const DIVIDE_FACE_data_s& data);
void DIVIDE_FACE_edit(FEATURE_RECORD* record, const DIVIDE_FACE_data_s& data);
DIVIDE_FACE_data_s DIVIDE_FACE_ask(const FEATURE_RECORD* record);
// Whether the record is a divide-face feature (MODL_divide_feature_parms).
bool MODL_is_divide_feature(const FEATURE_RECORD* record);
// The edges the record's last build made (host edges), in the order made.
std::vector<tag_t> DIVIDE_FACE_ask_new_edges(FEATURE_RECORD* record);

// --- Tapers -----------------------------------------------------------------
// A taper of faces turns each face of the collector about where it meets the
// stationary datum plane, by the angle, away from the draw direction. A taper
// of edges turns, for each edge of its set, one face along the edge about the
// edge (the neutral plane through the edge across the draw direction): the
// face lying on the side the draw direction points to, or the other one when
// the set's face is flipped.
struct TAPER_data_s {
    int type = TAPER_TYPE_FACES;
    tag_t faces = NULL_TAG;       // faces: a face collector
    tag_t stationary = NULL_TAG;  // faces: a datum plane
    tag_t edges = NULL_TAG;       // edges: an edge collector
    bool flipFace = false;        // edges: turn the other face of each edge
    tag_t direction = NULL_TAG;   // a direction object (vemo/modeling.h DIRR, or a smart direction)
    Vemo::EXP_expression* angle = nullptr;
};
FEATURE_RECORD* TAPER_create(Vemo::CM_part* part, const TAPER_data_s& data);
void TAPER_edit(FEATURE_RECORD* record, const TAPER_data_s& data);
TAPER_data_s TAPER_ask(const FEATURE_RECORD* record);
bool TAPER_is_taper(const FEATURE_RECORD* record);
bool TAPER_is_taper_of_edges(const FEATURE_RECORD* record);
