// Measuring services of the host's modelling layer on kernel entities:
// points on faces and edges, the sheet-metal solver's opposite-face search,
// the deviation check between an edge and a face or edge, the tangent index
// of direct modelling, the closest-edge search and the sheet normal of a
// body. Everything here works in kernel units (metres) on kernel tags,
// except the deviation check, which like other host services takes host
// entities and part units.
#pragma once
#include <set>
#include <vector>

#include "vemo/types.h"

// Position and outward normal (the surface normal turned as the face) of the
// face at the parameters (u, v) of its surface.
void MODL_eval_face(tag_t kernelFace, double u, double v, double point[3], double normal[3]);
// A point inside the face (the parameter-box centre when the face holds it,
// else the first interior point of a refining grid; for a sliver narrower
// than the tolerance, the box centre when it lies on the face) and the
// face's outward normal there. False when the face has none (a dead or
// degenerate face).
bool MODL_ask_face_point_and_normal(tag_t kernelFace, double point[3], double normal[3]);
// The face's normal (turned as the face) at the surface point nearest to the
// position; false when the position cannot be parameterised.
bool MODL_ask_face_normal_at(tag_t kernelFace, const double position[3], double normal[3]);
// The point of the face's surface nearest to the position, and whether it
// lies on the face (inside or on its boundary). False when the surface gives
// no nearest point.
bool MODL_project_point_on_face(tag_t kernelFace, const double position[3], double projected[3], bool* onFace);
// `count` points evenly spread over the edge's interior (not its ends), in
// the edge's direction; false for an edge without a curve.
bool MODL_ask_edge_interior_points(tag_t kernelEdge, int count, std::vector<double>* points);
// The outward normal of the body at the point of its faces nearest to the
// position; false when the body has no faces.
bool MODL_ask_sheet_normal(tag_t kernelBody, const double position[3], double normal[3]);
// The point of the body's faces nearest to the position and the outward
// normal there (kernel units); false, outputs untouched, when the body has no
// faces or no nearest point is found.
bool SMD_qg_body_find_near_pos(tag_t kernelBody, const double position[3], double nearest[3], double normal[3]);

// Makes a kernel curve run the way the reference curve runs: when its start
// lies nearer the reference's end than its start (the two ends summed), it
// is replaced by a reversed copy (the original deleted) and `kept` is
// false. Kernel tags; raises the kernel's errors.
void SMD_qg_bcurve_align(tag_t reference, tag_t* curve, bool* kept);

// The box of an object aligned with the absolute axes, tight on its geometry,
// in the work part's units (low x, y, z, high x, y, z): bodies, faces and
// edges (also named through a face or edge reference) and curves. False,
// leaving the box as it was, for anything without such geometry (datum
// planes, points, dead tags).
bool MODL_ask_object_box(tag_t object, double box[6]);
// The box of objects taken together, aligned with the objects themselves (a
// tight frame of the kernel's choice, so that a flat sheet gives a box with
// one extent 0 whatever its slope): its corner, three unit axes (a right-
// handed frame) and the extents along them, in the work part's units. Bodies,
// faces and edges (also named through a face or edge reference) and curves
// count; a curve is boxed over its own interval. False, outputs untouched,
// when no object has such geometry.
bool MODL_ask_bounding_box_aligned(int count, const tag_t* objects, double corner[3], double axes[3][3],
                                   double extents[3]);

// Mass properties of solid host bodies taken
// together, in the unit system asked for: pounds and inches, or kilograms and
// metres (density in those units; 0 takes 1). Accuracy type 1 with values 0
// is the default accuracy. 0 and the values, ERROR_INVALID_ARGUMENT for no
// body, an object that is no solid body or an unknown unit system.
enum { MODL_MASS_UNITS_LB_IN = 1, MODL_MASS_UNITS_KG_M = 3 };
struct MODL_mass_props_s {
    double area = 0.0;    // surface area
    double volume = 0.0;
    double mass = 0.0;
    double centre[3] = {0, 0, 0};  // centre of gravity
};
int MODL_ask_mass_props_3d(int n_bodies, const tag_t* bodies, int units, double density, int accuracyType,
                           const double accuracy[11], MODL_mass_props_s* props);

// Face data of a host face (part units): its surface kind (the kernel class of its
// surface, 4001 plane ... 4009), a point and a direction that place the
// surface, and its radius. Planes: the foot of the origin on the plane and
// the normal (turned as the face); cylinders and cones: the foot of the
// origin on the axis, the axis and the radius (a cone's at that foot);
// spheres: the centre and the radius; tori: the centre, the axis and the
// major radius; other surfaces: the centre of the face's box and the normal
// there. False for a tag that is no face with a live kernel face.
bool MODL_ask_face_data(tag_t face, int* kind, double point[3], double direction[3], double* radius);

// Opposite-face search of the sheet-metal solver. From the start point on the
// face (its interior point when none is given) a ray runs into the material
// against the face's normal; the opposite face is the first face it meets
// whose normal there points back against the ray's direction within 25
// degrees (the other side of the sheet). The distance is along the ray.
struct SMOF_result_s {
    tag_t opposite = 0;
    double distance = 0.0;
    double point[3] = {0, 0, 0};      // where the ray meets the opposite face
    double direction[3] = {0, 0, 0};  // the ray's unit direction
};
bool SMOF_find_opposite_face(tag_t kernelFace, const double* start, SMOF_result_s* result);

// Deviation check of an edge against a face or another edge (host faces and
// edges; part units): `count` points spread along the edge (both ends
// included) are measured against the other entity. Each record: the status
// (0 the point projects inside the other entity, 3 onto its boundary, 1
// nothing found), the edge's unit tangent and the other entity's direction
// there (for a face, the tangent projected into the face's tangent plane; for
// an edge, its tangent), the distance and the angle between the two
// directions (degrees). Either argument may be the edge; the other may be a
// face or an edge. Two faces are checked along the edge of the first face
// whose middle lies nearest the second: the vectors are then the two faces'
// normals and the angle the one between their tangent planes (0 for a face
// running on tangentially from the other). Returns 0 and host memory the
// caller frees (SM_free), or MODL_ERR_BAD_CHECK when neither is an edge nor
// both faces, an argument has no live kernel face or edge, or the count is
// below 2.
struct DEVCHK_record_s {
    int status;
    double vector1[3];
    double vector2[3];
    double distance;
    double angle;
};
int DEVCHK_edge_to_edge(tag_t a, tag_t b, double tolerance, int count, double angleTolerance, int* nRecords,
                        DEVCHK_record_s** records);

namespace Vemo {
namespace ModlDirect {

// Tangent relations between the faces of a body: two faces are tangent when
// they share an edge along which their normals agree within the angle
// tolerance (degrees). The distance tolerance (kernel units) is kept for the
// interface: faces of one body meet at shared edges, so no gap is bridged.
class TangentIndex {
public:
    TangentIndex(double distanceTolerance, double angleTolerance);
    // Puts the members of `candidates` tangent to `key` into `result`;
    // returns their number.
    int FindTangentRelation(tag_t key, const std::set<tag_t>& candidates, std::set<tag_t>& result) const;

private:
    double m_distanceTolerance;
    double m_angleTolerance;
};

}  // namespace ModlDirect
}  // namespace Vemo

// The edge of the array nearest to the position within the tolerance; 0 and
// the edge when there is one, 1 otherwise.
int OPTCRV_ask_edge_of_array_closest_to_pt(int n, const tag_t* kernelEdges, const double position[3],
                                            double tolerance, tag_t* edge);

// Evaluates the kernel face's surface at the point of it nearest `point`
// (part units of the work part): its surface parameters, that surface point
// (part units) and two flags: status[0] is set when the point lies on the
// surface within the modelling distance tolerance, status[1] when the nearest
// surface point falls outside the face's boundary (on the surface's
// continuation). 0 on success; 1 when the surface gives no nearest point.
int OPTCRV_eval_surf_at_3d_pt(tag_t kernelFace, const double point[3], double uv[2], double surfacePoint[3],
                              int status[2]);
