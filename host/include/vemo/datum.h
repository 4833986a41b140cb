// Datum features and the construction geometry features own: datum planes
// and datum axes wrapped into feature records (the constraint manager's
// datum features), plane, axis, line and coordinate-system entities that are
// moved in place keeping their tags, matrix entities, links that tie curves
// and coordinate systems to the feature that made them, and the mapping of
// an object's coordinates into the work part's.
//
// Datum features are records of the work part that are not in the history:
// the feature that creates one makes it its slave (vemo/feature_slaves.h) and
// moves its entity from its own body creation. Lengths are in part units.
#pragma once
#include <vector>

#include "vemo/feature.h"

namespace Vemo {
struct DatumAccess;

// The parameters of a datum plane (axis) feature: the plane (axis) entity.
class DATUM_PLANE_parms : public FEATURE_PARMS {
public:
    tag_t GetPlane() const { return m_plane; }
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    DATUM_PLANE_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~DATUM_PLANE_parms() override;

private:
    friend struct DatumAccess;
    tag_t m_plane = NULL_TAG;
};

class DATUM_AXIS_parms : public FEATURE_PARMS {
public:
    tag_t GetAxis() const { return m_axis; }
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    DATUM_AXIS_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~DATUM_AXIS_parms() override;

private:
    friend struct DatumAccess;
    tag_t m_axis = NULL_TAG;
};

// A datum axis entity: a bounded line between two points.
class DAXIS : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    DAXIS(int classId, void* context) : TaggedObject(classId, context) {}
    ~DAXIS() override;

private:
    friend struct DatumAccess;
    double m_start[3] = {0, 0, 0};
    double m_end[3] = {0, 0, 1};
};

// A 3 x 3 matrix entity of a part (rows x, y, z).
class MATRIX_object : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    MATRIX_object(int classId, void* context) : TaggedObject(classId, context) {}
    ~MATRIX_object() override;

private:
    friend struct DatumAccess;
    double m_matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// A curve (or coordinate system) associated with the feature that made it.
class CURVE_FEATURE_LINK : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    CURVE_FEATURE_LINK(int classId, void* context) : TaggedObject(classId, context) {}
    ~CURVE_FEATURE_LINK() override;

private:
    friend struct DatumAccess;
    tag_t m_curve = NULL_TAG;    // two-way
    tag_t m_feature = NULL_TAG;  // two-way
};

extern int DATUM_PLANE_parmsClassId;
extern int DATUM_AXIS_parmsClassId;
extern int DAXISClassId;
extern int MATRIX_objectClassId;
extern int CURVE_FEATURE_LINKClassId;

}  // namespace Vemo

// Host codes of datums (block 641700..641799 of host/modeling).
enum {
    DATUM_ERR_BAD_MATRIX = 641701,  // a matrix whose rows are not orthonormal
    DATUM_ERR_NOT_A_DATUM = 641702  // the tag is no datum entity or datum feature of the asked kind
};

// --- Datum planes ---------------------------------------------------------------
// A fixed datum plane of the work part through the origin whose in-plane x
// and y axes are the matrix's first two rows; its normal is the third row.
// Raises DATUM_ERR_BAD_MATRIX for rows that are not orthonormal.
tag_t DPLANE_create_fixed(const double origin[3], const double matrix[9]);
// Moves the plane in place: it keeps its tag, attributes, layer and colour.
void DPLANE_edit(tag_t plane, const double origin[3], const double matrix[9]);
// The plane's axes (rows x, y, normal); false for a tag that is no datum plane.
bool DPLANE_ask_matrix(tag_t plane, double matrix[9]);
// The constraint manager wraps a datum plane (axis) entity into a datum
// feature of the entity's part; returns 0 and the record.
int CM_create_datum_plane_feature(tag_t plane, Vemo::FEATURE_RECORD** record);
int CM_create_datum_axis_feature(tag_t axis, Vemo::FEATURE_RECORD** record);
// The entity of a datum feature (a record or its tag); NULL_TAG for anything else.
tag_t DATUM_ask_plane_of_feature(tag_t feature);
tag_t DATUM_ask_axis_of_feature(tag_t feature);
// The datum feature that wraps the entity; NULL_TAG when none does.
tag_t DATUM_ask_feature_of_entity(tag_t entity);

// --- Datum axes ------------------------------------------------------------------
// Raises MODL_ERR_BAD_VECTOR when the ends coincide.
tag_t DAXIS_create(const double start[3], const double end[3]);
void DAXIS_set_ends(tag_t axis, const double start[3], const double end[3]);
bool DAXIS_ask(tag_t axis, double start[3], double end[3]);

// --- Lines and points moved in place ------------------------------------------------
// A line keeps its tag when one end moves; raises MODL_ERR_NOT_A_CURVE for a
// tag that is no line and MODL_ERR_BAD_VECTOR when the ends would coincide.
void CURVE_set_line_start(tag_t line, const double start[3]);
void CURVE_set_line_end(tag_t line, const double end[3]);
bool CURVE_ask_line_ends(tag_t line, double start[3], double end[3]);
void POINT_set_position(tag_t point, const double position[3]);

// --- Matrices and coordinate systems -------------------------------------------------
// A matrix entity of the part; DATUM_ERR_BAD_MATRIX for rows that are not orthonormal.
tag_t ES_create_matrix_in_part(Vemo::PART_part* part, const double matrix[9]);
bool MATRIX_ask(tag_t matrix, double values[9]);
// A coordinate system in the matrix entity's part at the origin with its axes.
tag_t CSYS_create_from_matrix(tag_t matrix, const double origin[3]);
// Moves the coordinate system in place to the origin and, with a matrix
// entity (not NULL_TAG), to its axes.
void CSYS_edit(tag_t csys, const double origin[3], tag_t matrix);

// --- Curve-to-feature links -------------------------------------------------------
// Ties a curve or coordinate system to the feature that made it, once.
void CM_associate_curve_with_feature(tag_t curve, Vemo::FEATURE_RECORD* record);
// The feature a curve is tied to; null for none.
Vemo::FEATURE_RECORD* CM_ask_feature_of_curve(tag_t curve);
// The curves tied to the feature.
std::vector<tag_t> CM_ask_curves_of_feature(const Vemo::FEATURE_RECORD* record);

// --- Coordinate contexts ---------------------------------------------------------
// Brings a position (direction) held by an object into the coordinates of the
// work part. This host keeps every part in its own absolute coordinates and
// has no assembly placements, so the values come back unchanged once the
// object is known to belong to a loaded part; raises ERROR_INVALID_ARGUMENT
// for an object of no part.
void CONTEXT_map_position_to_work(tag_t object, double position[3]);
void CONTEXT_map_direction_to_work(tag_t object, double direction[3]);

struct TEXT_s;

// --- Datum planes through the automation layer -----------------------------------
// "DatumCollection(part).CreateFixedDatumPlane(origin, normal)", the journalled
// call behind the member: a datum plane of the part (a PART_part) as
// DPLANE_create makes it. 0 or the code of the failure.
int XJA_DATUM_COLLECTION_create_fixed_datum_plane(void* part, const double origin[3], const double normal[3],
                                                  tag_t* plane);
// "DatumCollection(part).FindObject(name)": the part's one datum plane of
// that name (OBJ_set_name). JAM_ERR_UNKNOWN_OBJECT when the part has none,
// or several, so that a journal never takes a plane by chance.
int XJA_DATUM_COLLECTION_find_object(void* part, const TEXT_s* name, tag_t* plane);
