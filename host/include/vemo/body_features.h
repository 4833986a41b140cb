// Body features of the stand-in host that other features drive: a block
// between two corners, a boolean of a target body with tool bodies, and a
// trim of bodies by a sheet. Each is a feature of its part that rebuilds on
// update from what it names (corners, bodies, the faces of a collector), so
// that a feature built on them follows its inputs.
//
// - A block is a solid box with faces along the part's absolute axes, from
//   an origin to the opposite corner (the two-point kind). Its faces carry
//   the block's face labels by the way they face: BLOCK_FACE_MINUS_X (1),
//   BLOCK_FACE_PLUS_X (2), ..., BLOCK_FACE_PLUS_Z (6), so that they are found
//   again when the block is rebuilt and named by journals.
// - A boolean builds a body of its own from copies of the target and the
//   tools (unite, subtract or intersect); the bodies it does not keep are
//   blanked once it is built.
// - A trim works on its target bodies in place: each build builds the
//   target's feature again, then cuts away what lies on the side the tool
//   sheet's normal points to (the other side when reversed).
//
// Programs reach them through their builders (vemo/body_feature_builders.h,
// host/jam), as the module's own builders do.
#pragma once
#include <vector>

#include "vemo/feature.h"

// Host codes of the body features (block 641000..641999 of host/modeling),
// and the codes features report when one of them is not made (block
// 670000..671999).
enum {
    BODYF_ERR_NOT_BLOCK = 641671,       // a record that is no block feature
    BODYF_ERR_BAD_BLOCK = 641672,       // a block kind the host does not make, or corners that span no box
    BODYF_ERR_NOT_BOOLEAN = 641673,     // a record that is no boolean feature
    BODYF_ERR_BAD_BOOLEAN = 641674,     // no target, no tool, a body that is no live body, or an unknown operation
    BODYF_ERR_BOOLEAN_PIECES = 641675,  // a boolean whose result falls apart into several bodies
    BODYF_ERR_NOT_TRIM = 641676,        // a record that is no trim feature
    BODYF_ERR_BAD_TRIM = 641677,        // no target, a target of no feature, or a tool without sheet faces
    BODYF_ERR_TRIM_EMPTY = 641678,      // a trim that leaves nothing of a target
    BODYF_ERR_BOOLEAN_NOT_MADE = 670033,  // "The boolean feature could not be created."
    BODYF_ERR_BLOCK_NOT_MADE = 670036     // "The block feature could not be created."
};

// Block kinds: only the two-point kind (origin and opposite corner) is made.
enum { BLOCK_KIND_TWO_POINTS = 2 };
// The face labels of a block's faces.
enum {
    BLOCK_FACE_MINUS_X = 1,
    BLOCK_FACE_PLUS_X = 2,
    BLOCK_FACE_MINUS_Y = 3,
    BLOCK_FACE_PLUS_Y = 4,
    BLOCK_FACE_MINUS_Z = 5,
    BLOCK_FACE_PLUS_Z = 6
};
// Boolean operations.
enum { BOOLEAN_UNITE = 1, BOOLEAN_SUBTRACT = 2, BOOLEAN_INTERSECT = 3 };

// --- Block features ------------------------------------------------------------
// A new block record of the part (corners in part units), included after the
// current feature and built; raises BODYF_ERR_BAD_BLOCK (nothing is made).
FEATURE_RECORD* BLOCK_create(Vemo::CM_part* part, int kind, const double origin[3], const double corner[3]);
// New corners for a block; the record is rebuilt by the next update.
void BLOCK_edit(FEATURE_RECORD* record, int kind, const double origin[3], const double corner[3]);
void BLOCK_ask(const FEATURE_RECORD* record, int* kind, double origin[3], double corner[3]);
bool BLOCK_is_block(const FEATURE_RECORD* record);

// --- Boolean features ----------------------------------------------------------
struct BOOLEAN_data_s {
    tag_t target = NULL_TAG;   // a body object (Vemo::Solid::Body)
    std::vector<tag_t> tools;  // body objects
    int operation = BOOLEAN_UNITE;
    bool keepTarget = true;
    bool keepTools = false;
    double tolerance = 0.0;  // part units; 0: the kernel's precision
};
// A new boolean record of the part, included and built; raises its build's
// failure (the kernel's when the tools miss the target), nothing made.
FEATURE_RECORD* BOOLEAN_create(Vemo::CM_part* part, const BOOLEAN_data_s& data);
// New data for a boolean; the record is rebuilt by the next update.
void BOOLEAN_edit(FEATURE_RECORD* record, const BOOLEAN_data_s& data);
BOOLEAN_data_s BOOLEAN_ask(const FEATURE_RECORD* record);
bool BOOLEAN_is_boolean(const FEATURE_RECORD* record);

// The body object a record works on as its target: a boolean's target, a
// cutting extrusion's (vemo/extrude_sheet.h) target body. NULL_TAG for other
// records and null.
tag_t FREC_ask_top_target_of_frec(const FEATURE_RECORD* record);

// --- Trim features -------------------------------------------------------------
struct TRIM_data_s {
    std::vector<tag_t> targets;  // body objects, each built by a feature of the part
    tag_t tool = NULL_TAG;       // a face collector (vemo/sc.h): the faces of the tool sheet
    bool reverse = false;        // keep the side the sheet's normal points to instead
    double tolerance = 0.0;      // part units; 0: the kernel's precision
};
FEATURE_RECORD* TRIM_create(Vemo::CM_part* part, const TRIM_data_s& data);
void TRIM_edit(FEATURE_RECORD* record, const TRIM_data_s& data);
TRIM_data_s TRIM_ask(const FEATURE_RECORD* record);
bool TRIM_is_trim(const FEATURE_RECORD* record);
