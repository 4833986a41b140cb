// Sketches: planar drawings of the part, each with a placement (an origin
// and x and y axes in part units; z is x cross y) and its geometry members,
// curves given in the sketch's own coordinates: lines, circular arcs,
// elliptical arcs and splines through points. A member may be reference
// geometry (construction lines that shape the drawing but are not part of
// its outline). Members are objects of the part like any other, so they can
// carry names and attributes (the ship module marks its taper line so).
//
// Sketches and their members are stored with the part and undone with it.
#pragma once
#include <vector>

#include "vemo/om_attribute.h"
#include "vemo/om_vla.h"

namespace Vemo {
struct SketchAccess;

class SKETCH_sketch : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    SKETCH_sketch(int classId, void* context) : TaggedObject(classId, context) {}
    ~SKETCH_sketch() override;

private:
    friend struct SketchAccess;
    double m_origin[3] = {0, 0, 0};
    double m_x[3] = {1, 0, 0};
    double m_y[3] = {0, 1, 0};
    OM::TagVla* m_curves = nullptr;
    tag_t m_referenceObject = NULL_TAG;  // the datum or face the sketch was placed on
};

class SKETCH_curve : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    SKETCH_curve(int classId, void* context) : TaggedObject(classId, context) {}
    ~SKETCH_curve() override;

private:
    friend struct SketchAccess;
    tag_t m_sketch = NULL_TAG;
    int m_kind = 0;
    int m_reference = 0;
    OM::DoubleVla* m_data = nullptr;  // the kind's values (see the accessors)
};

extern int SKETCH_sketchClassId;
extern int SKETCH_curveClassId;
}  // namespace Vemo

enum {
    SKETCH_CURVE_LINE = 1,
    SKETCH_CURVE_ARC = 2,
    SKETCH_CURVE_ELLIPSE = 3,
    SKETCH_CURVE_SPLINE = 4,
    SKETCH_CURVE_POINT = 5  // a point member (start and end are the point)
};

// Host codes of sketches (block 641000..641999 of host/modeling).
enum {
    SKETCH_ERR_NOT_SKETCH = 641101,
    SKETCH_ERR_BAD_CURVE = 641102,   // a curve of another kind, or bad values (radius, points, axes)
    SKETCH_ERR_NOT_MEMBER = 641103,  // a tag that is no curve of a sketch
    SKETCH_ERR_POINT_MEMBER = 670368  // a point member, which no curve stands for
};

// The sketch service: at most one sketch is active (open for drawing) at a
// time. Activating one deactivates the one before. Sketches here carry no
// constraints, so their status is always SKETCH_STATUS_NO_CONSTRAINTS.
enum { SKETCH_STATUS_NO_CONSTRAINTS = 0 };
// Raises SKETCH_ERR_NOT_SKETCH for a tag that is no sketch.
int SKETCH_ask_status(tag_t sketch);
void SKETCH_activate(tag_t sketch);
// Nothing when the sketch is not the active one. With `update` the model is
// updated after (there is no view here to reorient).
void SKETCH_deactivate(tag_t sketch, bool reorientView, bool update);
// NULL_TAG when none is active (or the active one is gone).
tag_t SKETCH_ask_active_sketch();

// A new sketch in the work part. The x axis is unitised; y is made
// perpendicular to it within the plane of the two and unitised
// (SKETCH_ERR_BAD_CURVE for a zero or parallel pair).
tag_t SKETCH_create(const double origin[3], const double x[3], const double y[3]);
bool SKETCH_is_sketch(tag_t tag);
void SKETCH_ask_placement(tag_t sketch, double origin[3], double x[3], double y[3]);
// Moves the sketch onto a new placement (axes as SKETCH_create makes them);
// its members keep their sketch coordinates and so move with it. Logged for
// undo.
void SKETCH_set_placement(tag_t sketch, const double origin[3], const double x[3], const double y[3]);
// The placement as twelve numbers: the x axis, the y axis, the z axis and
// the origin (part units).
void SKET_ask_sketch_matrix(tag_t sketch, double matrix[12]);
// The object the sketch was placed on (a datum plane, plane or face), kept
// for what asks which way the sketch faces; NULL_TAG when none was given.
void SKETCH_set_reference_object(tag_t sketch, tag_t object);
tag_t SKETCH_ask_reference_object(tag_t sketch);

// New members, in sketch coordinates (part units, angles in radians measured
// from the sketch's x axis towards its y axis, start below end).
tag_t SKETCH_add_line(tag_t sketch, const double start[2], const double end[2], bool reference);
tag_t SKETCH_add_arc(tag_t sketch, const double centre[2], double radius, double startAngle, double endAngle,
                     bool reference);
// An elliptical arc: the major axis turned by `rotation` from the sketch's x
// axis; the angles are the ellipse's own parameter.
tag_t SKETCH_add_ellipse(tag_t sketch, const double centre[2], double majorRadius, double minorRadius,
                         double rotation, double startAngle, double endAngle, bool reference);
// A spline through two or more points.
tag_t SKETCH_add_spline(tag_t sketch, const std::vector<double>& xy, bool reference);
// A point member.
tag_t SKETCH_add_point(tag_t sketch, const double position[2], bool reference);

// A new member of the sketch with the kind, values and reference flag of a
// member of any sketch (values are in sketch coordinates, so the copy sits in
// the new sketch as the member sits in its own).
tag_t SKETCH_add_copy_of_member(tag_t sketch, tag_t member);

// The geometry members in the order they were added.
std::vector<tag_t> SKETCH_ask_geometry(tag_t sketch);
bool SKETCH_is_curve(tag_t tag);
tag_t SKETCH_ask_sketch_of_curve(tag_t curve);
int SKETCH_ask_curve_kind(tag_t curve);
bool SKETCH_is_reference(tag_t curve);
void SKETCH_set_reference(tag_t curve, bool reference);

// Members read back in sketch coordinates (z = 0, part units).
void SKETCH_ask_line(tag_t curve, double start[3], double end[3]);
void SKETCH_ask_arc(tag_t curve, double centre[3], double* radius, double* startAngle, double* endAngle);
void SKETCH_ask_ellipse(tag_t curve, double centre[3], double* majorRadius, double* minorRadius, double* rotation,
                        double* startAngle, double* endAngle);
std::vector<double> SKETCH_ask_spline_points(tag_t curve);  // x, y pairs
void SKETCH_ask_point(tag_t curve, double position[3]);
// The start and end points of any member, in sketch coordinates.
void SKETCH_ask_curve_ends(tag_t curve, double start[3], double end[3]);
// A point of the sketch (sketch coordinates) in the model: origin + p.x x +
// p.y y + p.z z.
// The kernel curve (kernel units: sketch coordinates times the scale) of a
// line or arc member of a sketch, with its start and end positions (same
// units); a free curve the caller deletes. 0, or SKETCH_ERR_POINT_MEMBER for
// a point, ERROR_CONSTRUCTION_GEOMETRY for a reference member,
// SKETCH_ERR_BAD_CURVE for ellipses and splines (not converted by this
// host), SKETCH_ERR_NOT_MEMBER for a tag that is no sketch member.
int SKETCH_ask_kernel_curve(tag_t member, double scale, tag_t* kernelCurve, double start[3], double end[3]);
void SKETCH_map_to_model(tag_t sketch, const double sketchPoint[3], double modelPoint[3]);
