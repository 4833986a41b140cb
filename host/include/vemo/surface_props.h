// Surfaces of faces as the host describes them to applications (the surface
// record of a face and its surface type, the face normal at a parameter
// pair), the intersection of two planes, and the vector tests that go with
// them. Positions are in part units; the parameters of a face are those of
// its kernel surface.
#pragma once
#include "vemo/types.h"

// Surface types of the surface record.
enum {
    EVSRF_TYPE_UNKNOWN = 0,
    EVSRF_TYPE_CYLINDER = 16,
    EVSRF_TYPE_CONE = 17,
    EVSRF_TYPE_SPHERE = 18,
    EVSRF_TYPE_REVOLVED = 19,
    EVSRF_TYPE_EXTRUDED = 20,
    EVSRF_TYPE_PLANE = 22,
    EVSRF_TYPE_FILLET = 23,
    EVSRF_TYPE_BSPLINE = 43,
    EVSRF_TYPE_OFFSET = 65
};

// The surface record of a face: its surface type first, then the kernel face
// and surface it describes.
struct EVSRF_record_s {
    int type;
    tag_t kernelFace;
    tag_t surface;
};

// The record of a host face (or face occurrence): 0 and a new record
// (released with evsrff), or FEATURE_ERR_TOPOLOGY_LOST for a face without a
// kernel face, OM_ERR_WRONG_CLASS for an object that is no face (the record
// is then null).
int evsrfu(tag_t face, EVSRF_record_s** record);
void evsrff(EVSRF_record_s* record);

// The unit normal of the face (pointing out of its material) at (u, v): 0, or
// the code of evsrfu when the face has no surface.
int SRF_PROPS_ask_normal(tag_t face, double u, double v, double normal[3]);

// Face parameters and properties of a host face (or face occurrence), in the
// part units of the face's part. MODL_ask_face_parm: the parameters (u, v)
// of the point of the face's surface nearest to the position, looked for over
// the face's parameter box, and that surface point. MODL_ask_face_props: at
// (u, v) the surface point, the first derivatives along u and v, the second
// derivatives (uu, vv), the unit normal turned as the face and the two
// principal radii of curvature (0 where the surface is flat that way).
// Either gives 0, or OM_ERR_WRONG_CLASS (no face), FEATURE_ERR_TOPOLOGY_LOST
// (no kernel face), or the kernel's code when the surface gives no point.
int MODL_ask_face_parm(tag_t face, const double position[3], double parm[2], double facePoint[3]);
int MODL_ask_face_props(tag_t face, const double parm[2], double point[3], double u1[3], double v1[3], double u2[3],
                        double v2[3], double unitNormal[3], double radii[2]);

// Results of the plane-plane intersection.
enum { H634_PARALLEL = 0, H634_COINCIDENT = 1, H634_LINE = 2 };
// Intersects the plane through p1 with normal n1 with the plane through p2
// with normal n2 (normals of any non-zero length). For H634_LINE, `point` is
// the point of the line nearest the origin and `direction` is n1 x n2 (not
// made a unit vector); otherwise both are zero.
void h634(const double p1[3], const double n1[3], const double p2[3], const double n2[3], int* kind, double point[3],
          double direction[3]);

// Intersects the line through `point` along `direction` with the plane
// through `origin` with `normal` (vectors of any non-zero length): the point
// where they meet and true, or false (and `at` untouched) for a line
// parallel to the plane within the tolerance (the sine of the angle between
// the line and the plane) or a zero vector.
bool MODL_intersect_line_plane(const double point[3], const double direction[3], const double origin[3],
                               const double normal[3], double tolerance, double at[3]);

// Whether two vectors are parallel or opposed within the tolerance (the
// sine of the angle between them); zero vectors are parallel to nothing.
bool VEC3_is_parallel(const double a[3], const double b[3], double tolerance);
// Makes the vector a unit vector in place and gives its former length; a
// vector not longer than the tolerance is left alone.
void VEC3_unitize(double v[3], double tolerance, double* length);
