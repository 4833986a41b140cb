// Modelling entities of the host: references that name faces and edges of
// bodies (the host faces and edges themselves: vemo/body_topology.h), datum
// planes, plane objects, points and curves, the colour of displayed objects
// and the modelling distance tolerance. Lengths are in part units unless a
// function says kernel units.
#pragma once
#include <vector>

#include "vemo/display_state.h"  // colours of objects (DISPLAY_set_color)
#include "vemo/feature.h"
#include "vemo/om_attribute.h"

namespace Vemo {
struct ModelingAccess;


// A reference to one face (edge) of a body, the form in which selections and
// feature parameters hold faces.
class FACE_REFERENCE : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    FACE_REFERENCE(int classId, void* context) : TaggedObject(classId, context) {}
    ~FACE_REFERENCE() override;

private:
    friend struct ModelingAccess;
    tag_t m_entity = NULL_TAG;
    tag_t m_datum = NULL_TAG;  // the datum plane of a datum plane's face reference
};

class EDGE_REFERENCE : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    EDGE_REFERENCE(int classId, void* context) : TaggedObject(classId, context) {}
    ~EDGE_REFERENCE() override;

private:
    friend struct ModelingAccess;
    tag_t m_entity = NULL_TAG;
};

// A datum plane (DPLANE) and a plane object (PLANE): a point and a unit
// normal. A point object (POINT): a position.
class DPLANE : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    DPLANE(int classId, void* context) : TaggedObject(classId, context) {}
    ~DPLANE() override;

private:
    friend struct ModelingAccess;
    double m_origin[3] = {0, 0, 0};
    double m_normal[3] = {0, 0, 1};
    // The plane's own axes, rows x, y and the normal (vemo/datum.h).
    double m_matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

class PLANE : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    PLANE(int classId, void* context) : TaggedObject(classId, context) {}
    ~PLANE() override;

private:
    friend struct ModelingAccess;
    double m_origin[3] = {0, 0, 0};
    double m_normal[3] = {0, 0, 1};
};

class POINT : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    POINT(int classId, void* context) : TaggedObject(classId, context) {}
    ~POINT() override;

private:
    friend struct ModelingAccess;
    double m_position[3] = {0, 0, 0};
};

// A direction object: a unit vector of the part (projection directions,
// pillar directions).
class DIRR : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    DIRR(int classId, void* context) : TaggedObject(classId, context) {}
    ~DIRR() override;

private:
    friend struct ModelingAccess;
    double m_direction[3] = {0, 0, 1};
    double m_origin[3] = {0, 0, 0};  // where it is shown from (part units)
};

namespace WireFrame {

// A curve of the part (line, arc or spline). Its shape is a kernel curve in
// part units scaled to kernel units, trimmed to an interval; the part file
// stores the kernel curve's geometry with the object.
class Curve : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    Curve(int classId, void* context) : TaggedObject(classId, context) {}
    ~Curve() override;

private:
    friend struct Vemo::ModelingAccess;
    double m_low = 0.0;
    double m_high = 0.0;
    int m_kernelCurve = 0;
};

extern int CurveClassId;

}  // namespace WireFrame

extern int FACE_REFERENCEClassId;
extern int EDGE_REFERENCEClassId;
extern int DPLANEClassId;
extern int PLANEClassId;
extern int POINTClassId;
extern int DIRRClassId;

}  // namespace Vemo

// Host codes of modelling entities (block 640000..640999).
enum {
    MODL_ERR_BASE = 640000,
    MODL_ERR_BAD_VECTOR = 640003,      // a zero or non-finite direction
    MODL_ERR_NOT_A_CURVE = 640004,
    MODL_ERR_BAD_CHECK = 640005        // a deviation check that cannot be made
};
// The host's invalid-curve error.
enum { MODL_ERR_INVALID_CURVE = 3190142 };
// Host codes of the plate geometry services (block 670000..671999).
enum {
    MODL_ERR_NO_ATTRIBUTE = 670001,       // a kernel attribute cannot be had on an entity
    MODL_ERR_NO_SECTION = 670241,         // a section is needed and none is given
    MODL_ERR_OFFSET_SHEET = 670282,       // "Failed to offset sheet body"
    MODL_ERR_NO_DIRECTION = 670333,       // a direction object is needed and none is given
    MODL_ERR_TOLERANCE_TOO_SMALL = 670403,  // a modelling tolerance below the smallest the kernel works with
    MODL_ERR_COMBINE_OFFSET_CURVES = 671074,  // a chain of offset curves cannot be joined into one
    MODL_ERR_NO_EVALUATOR = 671636,       // the object has no curve to evaluate
    MODL_ERR_SECTION_CURVES = 671680,     // the section's curves cannot be had as kernel curves
    MODL_ERR_KERNEL_QUERY = 671385,       // a kernel query, attribute definition or result body failed
    MODL_ERR_SECTION_SKETCH = 671397,     // a section sketch, its curves or their end parameters are missing
    MODL_ERR_PLACEMENT_UNITE = 670033,    // a placement sheet cannot be united with its extensions
    MODL_ERR_IMPRINT_LOOP = 671222,       // a loop of curves cannot be imprinted on a body
    MODL_ERR_END_CAPS = 670967,           // the end caps of a swept body cannot be made or sewn on
    MODL_ERR_ANCHOR_POINT = 671069,       // the anchor point is not found on a body
    MODL_ERR_FACE_NOT_LOADED = 670054,    // a face's kernel face cannot be had (its part is not loaded, or it is gone)
    MODL_ERR_EDGE_NOT_LOADED = 670055,    // the same for an edge
    MODL_ERR_EDGE_NOT_FOUND = 670305,     // a selected edge is missing or has no kernel edge
    MODL_ERR_NOT_A_PLANE = 671671         // an object taken as a plane is neither a face nor a datum plane
};
// Host codes of the placement services, each a block of its own.
enum {
    MODL_ERR_PLACEMENT_OFFSET = 3190054,  // a placement sheet cannot be offset
    MODL_ERR_PLACEMENT_EXTEND = 674884,   // a placement sheet cannot be extended
    MODL_ERR_SUBTRACT_EMPTY = 674947      // a subtraction leaves nothing of its target
};

// --- Sheet metal -----------------------------------------------------------------
// Tidies the edges and vertices of the bend faces of a kernel body: where the
// body has faces that are not planar, edges lying on one curve and faces on
// one surface are merged and vertices no longer needed dropped (the merged
// entity keeps the oldest tag and its attributes). Planar bodies are left.
void SBSM_UTIL_optimizeEdgesAndVerticesOfBendFaces(tag_t kernelBody);

// --- References -----------------------------------------------------------------
// A new reference in the work part to a host face (edge).
tag_t FACEREF_create(tag_t face);
tag_t EDGEREF_create(tag_t edge);
// The face (edge) a reference names; NULL_TAG for anything else.
tag_t FACEREF_ask_face(tag_t reference);
tag_t EDGEREF_ask_edge(tag_t reference);
// The body reference of the body whose face (edge) a face or edge
// reference names; NULL_TAG when the entity is gone or its body has none.
tag_t CM_reference_ask_bref(tag_t reference);
// The oldest reference (first in tag order) naming the face (edge), looked
// for in the work part and in the face's own part; NULL_TAG when there is
// none (so for any tag that is no face, respectively edge). A face that lost
// its kernel face keeps its references.
tag_t FACEREF_ask_reference_of_face(tag_t face);
tag_t EDGEREF_ask_reference_of_edge(tag_t edge);

// --- References of displayed entities -----------------------------------------------
// The reference object standing for a displayed entity, as features keep
// what the user picked: a face or edge reference answers itself; a host face
// (edge) its oldest reference, made in the work part when it has none; a
// datum plane its oldest face reference, made likewise. NULL_TAG for
// anything else.
tag_t MOD_UI_ask_ref_of_disp_entity(tag_t entity);
// The entity a reference object stands for, as it is displayed now: a face
// reference's face (a datum plane's reference: the plane), an edge
// reference's edge, a body reference's body object; any other object answers
// itself. NULL_TAG for NULL_TAG, a dead object or a reference whose entity
// is gone.
tag_t MOD_UI_disp_entity_of_ref(tag_t reference);
// The record that builds the body of the face a face reference names: the
// feature that owns the face as the model is now. Null for anything else, a
// face that is gone or a body no feature builds.
Vemo::FEATURE_RECORD* FREF_ask_frec_of_fref(tag_t reference);
// The face reference of a displayed face: a face reference answers itself,
// a host face its oldest reference (made in the work part when it has
// none). NULL_TAG for anything else: datum planes are planes, not faces.
tag_t MOD_UI_ask_fref_of_disp_entity(tag_t entity);
// --- Face references of datum planes ----------------------------------------------
// A face reference in the work part standing for a datum plane, as collectors
// and selections hold a picked datum plane (it names no face: FACEREF_ask_face
// gives NULL_TAG). Raises ERROR_INVALID_ARGUMENT for anything but a datum plane.
tag_t DATUM_create_fref(tag_t plane);
// The oldest face reference standing for the datum plane, looked for as
// FACEREF_ask_reference_of_face looks; NULL_TAG when there is none (so for
// any tag that is no datum plane).
tag_t DATUM_ask_fref_of_plane(tag_t plane);
// Whether the reference is a datum plane's face reference, and the plane.
bool DATUM_is_a_datum_fref(tag_t reference, tag_t* plane);

// --- Datum planes, plane objects, points ---------------------------------------
// Made in the work part; the normal is unitised (MODL_ERR_BAD_VECTOR for a zero one).
tag_t DPLANE_create(const double origin[3], const double normal[3]);
tag_t PLANE_create(const double origin[3], const double normal[3]);
tag_t POINT_create(const double position[3]);
// False for a tag of another class.
bool DPLANE_ask(tag_t plane, double origin[3], double normal[3]);
bool PLANE_ask(tag_t plane, double origin[3], double normal[3]);
bool POINT_ask(tag_t point, double position[3]);
// A datum plane's point and unit direction (its normal); false for a tag of
// another class.
bool DPLANE_ask_point(tag_t plane, double point[3]);
bool DPLANE_ask_direction(tag_t plane, double direction[3]);

// --- Direction objects -------------------------------------------------------------
// Made in the work part; the direction is unitised (MODL_ERR_BAD_VECTOR for a zero one).
tag_t DIRR_create(const double direction[3]);
// The same shown from an origin (part units).
tag_t DIRR_create_doubles(const double origin[3], const double direction[3]);
// The unit direction; false for a tag of another class.
bool DIRR_ask_direction(tag_t dirr, double direction[3]);
// The origin it is shown from ((0, 0, 0) unless made with one); false for a
// tag of another class.
bool DIRR_ask_origin(tag_t dirr, double origin[3]);
// Turns a fixed direction object (logged for undo), unitised. Raises ERROR_INVALID_ARGUMENT
// for a tag of another class or a direction that follows its points
// (SO_create_direction_two_points), MODL_ERR_BAD_VECTOR for a zero one.
void DIRR_set_direction(tag_t dirr, const double direction[3]);
// Turns a fixed direction object round (logged for undo); raises as
// DIRR_set_direction does.
void DIRR_flip_direction(tag_t dirr);

// --- Curves ------------------------------------------------------------------
// A line of the work part between two positions.
tag_t CURVE_create_line(const double start[3], const double end[3]);
// A circular arc of the work part: centre, radius and angles (radians, start
// below end) in the plane of a matrix entity's x and y rows, angles measured
// from x towards y. Raises MODL_ERR_BAD_VECTOR for a tag that is no matrix
// or a radius that is not positive.
tag_t CURVE_create_arc(tag_t matrix, const double centre[3], double radius, double startAngle, double endAngle);
// A curve of the work part standing for a kernel curve (kernel units, taken
// over: the curve object owns it) trimmed to the interval.
tag_t CURVE_create_from_kernel(tag_t kernelCurve, const double interval[2]);
bool CURVE_is_curve(tag_t tag);
// The kernel curve (kernel units) and the interval; NULL_TAG for no curve.
tag_t CURVE_ask_kernel_curve(tag_t curve);
void CURVE_ask_interval(tag_t curve, double interval[2]);
// Gives the curve a copy of the other curve's geometry (kernel curve and
// interval) in place: the curve keeps its tag, so what is built on it stays,
// and it is saved and undone with its new geometry. Raises
// MODL_ERR_NOT_A_CURVE when either is no curve with kernel geometry.
void CURVE_edit_geometry(tag_t curve, tag_t from);

// --- Face labels and attribute copies -------------------------------------------
// The entities of the feature's face labels that stand for the kernel face (a
// face reference to one of its host faces, or the host face): every entity of
// each such label, in label order. Empty for a feature without a label table.
std::vector<tag_t> FREF_label_find_refd_of_face(tag_t kernelFace, FEATURE_RECORD* record);
// Copies every user attribute of one object onto another (replacing those of
// the same title and type) and, with copyDisplay, the colour.
void ES_copy_all_attributes(tag_t from, tag_t to, bool copyDisplay);

// --- Vectors ----------------------------------------------------------------------
// The angle (radians, 0 up to 2 pi) from `from` to `to`, measured
// counterclockwise about `ccw` (right hand): vectors whose sine of the angle
// between them is within 1e-12 of 0 count as parallel and give exactly 0 or
// pi, so that rounding never turns "the same way" into nearly a full turn.
// Without `ccw` the angle is at most pi. Raises MODL_ERR_BAD_VECTOR for a zero or non-finite `from` or `to`.
// The part of `vector` perpendicular to the unit `axis` (not unitised) and
// axis x that part: the first two directions of a trihedral about the axis.
void VEC3_make_trihedral(const double vector[3], const double axis[3], double perpendicular[3], double binormal[3]);
double VEC3_angle_between(const double from[3], const double to[3], const double ccw[3]);

// --- Tolerances -------------------------------------------------------------------
// The modelling distance tolerance of the work part in part units (0.01 mm,
// or its equivalent in inches).
double MODL_ask_distance_tolerance();
// The same tolerance under the name the tolerance service gives it.
double TOLER_ask_distance_tol();
// The session's modelling angle tolerance (degrees), under the same service's name.
double TOLER_ask_angular_tol();
