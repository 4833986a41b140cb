// Coordinate systems and points on curves: the two placement inputs of steel
// features that are objects of the part. A coordinate system is an origin
// and a right-handed orthonormal matrix (rows x, y, z); a point on a curve
// names the host edge or curve it lies on and its position there. Both are
// stored with the part and undone with it; positions are in part units.
#pragma once
#include "vemo/om_attribute.h"

namespace Vemo {
struct CsysAccess;
class EXP_expression;

class CSYS_object : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    CSYS_object(int classId, void* context) : TaggedObject(classId, context) {}
    ~CSYS_object() override;

private:
    friend struct CsysAccess;
    double m_origin[3] = {0, 0, 0};
    double m_matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

class POINT_ON_CURVE : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    POINT_ON_CURVE(int classId, void* context) : TaggedObject(classId, context) {}
    ~POINT_ON_CURVE() override;

private:
    friend struct CsysAccess;
    tag_t m_curve = NULL_TAG;
    double m_position[3] = {0, 0, 0};
};

extern int CSYS_objectClassId;
extern int POINT_ON_CURVEClassId;
}  // namespace Vemo

// Host codes (block 641000..641999 of host/modeling).
enum { CSYS_ERR_BAD_AXES = 641501 };

// A coordinate system as a plain record: the origin and the matrix whose
// rows are the x, y and z axes.
struct CSYS_s {
    double origin[3] = {0, 0, 0};
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// A coordinate system of the work part: x unitised, y made perpendicular to
// it in their plane and unitised, z = x cross y (CSYS_ERR_BAD_AXES for a
// zero or parallel pair).
tag_t CSYS_create(const double origin[3], const double x[3], const double y[3]);
// False for a tag that is no coordinate system.
bool CSYS_ask(tag_t csys, double origin[3], double matrix[9]);
// Moves the coordinate system in place (it keeps its tag): the origin and the
// axes of the matrix's rows x and y, made orthonormal as CSYS_create does.
void CSYS_set(tag_t csys, const double origin[3], const double matrix[9]);

// A point of the work part on a curve (a host edge or curve object) at the
// position.
tag_t POINT_ON_CURVE_create(tag_t curve, const double position[3]);
// A point of the work part on a curve (a host edge or curve object) at a
// parameter from 0 (the curve's start) to 1 (its end), spread evenly over
// the curve's parameter range. Raises ERROR_INVALID_ARGUMENT for a parameter
// outside 0..1 or not finite, and the evaluator's code for an object that
// is no curve.
tag_t POINT_create_on_curve(tag_t curve, double parameter);
// False for a tag that is no point on a curve (the outputs stay untouched).
bool POINT_ON_CURVE_ask(tag_t point, tag_t* curve, double position[3]);
// A point of the work part on a curve (a host edge or curve object) at the
// scalar's value along the curve's own interval: 0 its start, 1 its end
// (a null scalar counts as 0). Raises MODL_ERR_NO_EVALUATOR for an object
// without a curve, nothing made.
tag_t POINT_create_on_curve(tag_t curve, const Vemo::EXP_expression* scalar);
