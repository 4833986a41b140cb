// Geometry of objects where the assembly places them. An occurrence answers
// its prototype's geometry in the prototype's part; these services move it
// through the placements from the root down, so that objects of different
// parts of one assembly can be measured against each other. An object of a
// part (no occurrence) stays where its part has it.
#pragma once
#include <vector>

#include "vemo/types.h"

// The placement of the object's geometry in kernel units: for an occurrence
// (of a body, face or edge, or a part occurrence) its part occurrence's
// placement in the root part with the translation in metres; the identity
// for anything else. `scale` (may be null) is the kernel scale of the frame
// the placement maps into: the root part's for an occurrence, the object's
// own part's otherwise (1 for an object of no part).
void OCC_ask_kernel_placement(tag_t object, double matrix[4][4], double* scale);

// The least distance between two bodies, faces or edges (occurrences where
// the assembly places them): the closest positions on each, in the part
// units of the frame (the root part's when either is an occurrence). 0;
// FERREL_ERR_NO_GEOMETRY for an object without kernel topology; the kernel's
// code when it cannot measure.
int JAUTL_SINGLE_MEASURE_ask_minimum_dist(tag_t object1, tag_t object2, double point1[3], double point2[3]);

// The point at the middle of the face's parameter box and the face's unit
// normal there, on the face's own side (part units; an occurrence where the
// assembly places it). 0, or FERREL_ERR_NO_GEOMETRY for a tag that is no
// face with kernel geometry.
int PX_face_ask_normal_at_midpoint(tag_t face, double point[3], double normal[3]);

// One face a ray meets: the body as given, its face (an occurrence for a
// body occurrence), the position and the distance from the ray's origin.
struct INT_ray_hit_s {
    tag_t body;
    tag_t face;
    double point[3];
    double distance;
};
// The faces of the bodies (solid or sheet; occurrences where the assembly
// places them) that the ray from `origin` along `direction` meets ahead of
// the origin, nearest first (equal distances in the order of the bodies).
// Positions and distances in the part units of the frame (the root part's
// for occurrences). 0 with `hits` filled (emptied first);
// FERREL_ERR_NO_GEOMETRY for a tag that is no body with kernel geometry, or
// the kernel's code for a zero direction, with `hits` empty.
int INT_ray_body(int nBodies, const tag_t* bodies, const double origin[3], const double direction[3],
                 std::vector<INT_ray_hit_s>* hits);
