// Transforms, datum coordinate systems and datum planes kept by constraints.
//
// A transform (XFORM) is an object of a part holding an origin, the axes of a
// right-handed orthonormal matrix (rows x, y, z) and a scale; a coordinate
// system is made from one (CSYSTEM_xform_create, over CSYS_create of
// vemo/csys.h). A datum coordinate-system feature wraps a coordinate system
// of its own with its components, which other features name: the three
// principal datum planes, the three axes and the origin point. Like the
// other datum features it is a record of the part outside the history that
// builds nothing; editing it moves the coordinate system and every component
// in place (they keep their tags) and marks the records that name it out of
// date.
//
// A constrained datum plane feature is in the history: each build evaluates
// its constraint record and moves its plane there, so that the plane follows
// the plane it is offset from and the expression that drives the offset.
// The constraint record is the host's plane-constraint record: the plane's
// kind and the constraints that place it. The one kind this host evaluates
// is the plane at a distance from another plane: plane codes 19 and 2, one
// constraint of codes 8 and 5 on a face reference of a datum plane
// (DATUM_create_fref, vemo/modeling.h) driven by an expression, reversed or
// not. Lengths are in part units.
#pragma once
#include <string>
#include <vector>

#include "vemo/feature.h"

// Host codes (block 641700..641799 of host/modeling, after the datums').
enum {
    XFORM_ERR_NOT_XFORM = 641711,        // a tag that is no transform
    XFORM_ERR_SCALED = 641712,           // a coordinate system asked of a transform that scales
    DATUM_CSYS_ERR_NOT_CSYS = 641713,    // a tag that is no datum coordinate-system feature
    CONSTR_ERR_UNSUPPORTED = 641714,     // a plane kind or constraint this host does not evaluate
    CONSTR_ERR_NO_REFERENCE = 641715,    // a constraint whose reference names no datum plane
    CONSTR_ERR_NO_EXPRESSION = 641716,   // a distance constraint without a live expression
    DATUM_CONSTR_ERR_NOT_FEATURE = 641717  // a tag that is no constrained datum plane feature
};

// --- Transforms and coordinate systems -------------------------------------------
// A transform of the work part: x unitised, y made perpendicular to it in
// their plane, z = x cross y (CSYS_ERR_BAD_AXES for a zero or parallel
// pair), and the scale (positive and finite, else ERROR_INVALID_ARGUMENT).
tag_t XFORM_create_doubles(const double origin[3], const double x[3], const double y[3], double scale);
// False for a tag that is no transform.
bool XFORM_ask(tag_t xform, double origin[3], double matrix[9], double* scale);
// A coordinate system of the transform's part at its origin with its axes.
// A coordinate system cannot scale: a transform whose scale is not 1 raises
// XFORM_ERR_SCALED.
tag_t CSYSTEM_xform_create(tag_t xform);

// --- Datum coordinate-system features ----------------------------------------------
// Components in the order DATUM_CSYS__ask_feature_components gives them.
enum {
    DATUM_CSYS_COMPONENT_CSYS = 0,
    DATUM_CSYS_COMPONENT_XY_PLANE = 1,
    DATUM_CSYS_COMPONENT_YZ_PLANE = 2,
    DATUM_CSYS_COMPONENT_ZX_PLANE = 3,
    DATUM_CSYS_COMPONENT_X_AXIS = 4,
    DATUM_CSYS_COMPONENT_Y_AXIS = 5,
    DATUM_CSYS_COMPONENT_Z_AXIS = 6,
    DATUM_CSYS_COMPONENT_ORIGIN = 7,
    DATUM_CSYS_COMPONENT_COUNT = 8
};
// A new datum coordinate-system feature of the coordinate system's part
// placed as the coordinate system is (the feature keeps a coordinate system
// of its own); returns the record's tag. CSYS_ERR_BAD_AXES for a tag that is
// no coordinate system.
tag_t DATUM_CSYS_create_feature(tag_t csys);
// Moves the feature's coordinate system and components in place to the
// placement of `csys` and marks the records that name the feature or one of
// its components out of date.
void DATUM_CSYS_edit_feature(tag_t feature, tag_t csys);
// The origin and matrix (rows x, y, z) of the feature; false for a tag that
// is no datum coordinate-system feature.
bool DATUM_CSYS_ask_placement(tag_t feature, double origin[3], double matrix[9]);
// The components (DATUM_CSYS_COMPONENT_*). DATUM_CSYS_ERR_NOT_CSYS for a tag
// that is no datum coordinate-system feature.
std::vector<tag_t> DATUM_CSYS__ask_feature_components(tag_t feature);
// The face reference by which collectors and constraints name one of the
// feature's datum planes (made once, kept by the feature).
// DATUM_CSYS_ERR_NOT_CSYS for a plane that is none of its planes.
tag_t DATUM_CSYS_ask_fref_of_dplane(tag_t feature, tag_t plane);
// The datum coordinate-system feature a component belongs to; NULL_TAG when none.
tag_t DATUM_CSYS_ask_feature_of_component(tag_t component);
bool DATUM_CSYS_is_feature(tag_t feature);

// --- Plane-constraint records ---------------------------------------------------------
enum {
    CONSTR_PLANE_KIND_OFFSET = 19,  // plane codes: the plane at a distance from a plane
    CONSTR_PLANE_SUBKIND_OFFSET = 2,
    CONSTR_KIND_DISTANCE = 8,       // constraint codes: a distance from a face reference
    CONSTR_SUBKIND_FACE = 5
};
struct CONSTR_MNGMT_constraint_s {
    int kind = 0;
    int subkind = 0;
    tag_t reference = NULL_TAG;   // a face reference of a datum plane
    tag_t expression = NULL_TAG;  // the expression that drives the distance
    std::string formula;          // its right-hand side as given, whole
};
struct CONSTR_MNGMT_data_s {
    int planeKind = 0;
    int planeSubkind = 0;
    bool reversed = false;  // the plane faces against the reference and lies on its back
    std::vector<CONSTR_MNGMT_constraint_s> constraints;
};
// An empty record (no kind, no constraints, not reversed).
void CONSTR_MNGMT_init_data(CONSTR_MNGMT_data_s* data);
// Where the record puts the plane: its point and matrix (rows x, y and the
// normal). The reference plane's origin is moved along its normal by the
// expression's value (against the normal, with the normal and y turned round,
// when reversed). 0, or CONSTR_ERR_* with the outputs untouched.
int CONSTR_MNGMT_plane_evaluate(const CONSTR_MNGMT_data_s* data, double point[3], double matrix[9]);

// --- Constrained datum planes -------------------------------------------------------
// A datum plane of the work part at the point with the matrix's axes
// (DATUM_ERR_BAD_MATRIX for rows that are not orthonormal).
tag_t DPLANE_create_doubles(const double point[3], const double matrix[9]);
// A constrained datum plane feature owning the plane, included after the
// current feature of the plane's part and built; returns the record's tag.
// Raises the record's CONSTR_ERR_* (nothing made) when it does not evaluate.
tag_t DATUM_CONSTR_plane_create_feature(tag_t plane, const CONSTR_MNGMT_data_s* data);
// The record's constraint data; DATUM_CONSTR_ERR_NOT_FEATURE for another tag.
int DATUM_CONSTR_get_constraint_data(tag_t feature, CONSTR_MNGMT_data_s* data);
// Gives the feature new constraint data (logged for undo) and marks it out of
// date; CONSTR_ERR_* (nothing changed) for data that do not evaluate.
int DATUM_CONSTR_replace_constraint_data(tag_t feature, const CONSTR_MNGMT_data_s* data);
// The plane of a constrained datum plane feature; NULL_TAG for another tag.
tag_t DATUM_CONSTR_ask_plane(tag_t feature);
