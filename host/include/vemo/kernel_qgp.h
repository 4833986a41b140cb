// Compound kernel queries of the host's modelling layer (QGP_): evaluations
// that the host's own features build from several QG_ calls, offered to the
// module as one call each. Kernel units; results and failures follow the
// conventions of vemo/kernel.h (0, or a raised QG_ERROR_*).
#pragma once
#include "vemo/types.h"

// The point at the middle of the face's parameter box and the face's unit
// normal there (the face's own side: a face turned against its surface
// answers the reversed surface normal).
int QGP_FACE_GetMidFaceNormal(tag_t face, double point[3], double normal[3]);
// The face's unit normal at the point of its surface nearest the position.
int QGP_FACE_evaluate_normal(tag_t face, const double position[3], double normal[3]);
// The parameter of the curve's point nearest the position, and that point
// (may be null), over the curve's interval.
int QGP_CURVE_closest_point(tag_t curve, const double position[3], double* t, double closest[3]);
// Of the faces, the point nearest the position, the face's unit normal there
// and the face (outputs other than the point may be null).
int QGP_FACE_eval_closest_pt_normal_on_faces_2(int n_faces, const tag_t* faces, const double position[3],
                                               double closest[3], double normal[3], tag_t* face);
// A square planar sheet of side `size`, centred on the point, whose face
// normal is the given direction.
int QGP_BODY_make_sheet_square(const double centre[3], const double normal[3], double size, tag_t* body);

// The angle (radians) within which two faces' normals count as opposed: the
// modelling layer's angle tolerance of half a degree.
#define QGP_anti_parallel_angle 0.008726646259971648
// Whether two faces face each other at two positions (the closest points of
// the two faces, as a range query finds them): the positions lie within the
// tolerance of each other and the faces' unit normals at the surface points
// nearest them point opposite ways within QGP_anti_parallel_angle. Side by
// side faces that face the same way, or faces apart by more than the
// tolerance, are not.
int QGP_FACE_are_anti_parallel(tag_t face1, const double point1[3], tag_t face2, const double point2[3],
                               double tolerance, logical* anti_parallel);
// The distance between two faces: two planar faces whose normals run
// parallel are as far apart as their planes; other faces by their least
// distance, within the tolerance (0: the session precision).
int QGP_FACE_GetDistanceBetweenFaces(tag_t face1, tag_t face2, double tolerance, double* distance);
// The least distance between two topologies, within the tolerance (0: the
// session precision); QG_ERROR_failed when none can be computed.
int QGP_ENTITY_getDistance(tag_t entity1, tag_t entity2, double tolerance, double* distance);

// The same without the face: the point nearest the position on the faces
// and the face's unit normal there (may be null).
int QGP_FACE_eval_closest_pt_normal_on_faces(int n_faces, const tag_t* faces, const double position[3],
                                             double closest[3], double normal[3]);
// A face's default point, the middle of its parameter box, and its unit
// normal there on the face's side.
int QGP_FACE_evaluate_default_normal(tag_t face, double point[3], double normal[3]);
// The edges two faces share (`edges` is allocated with SM_alloc; null when
// there are none).
int QGP_FACE_ask_common_edges(tag_t face1, tag_t face2, int* n_edges, tag_t** edges);
// A free copy of the edge's curve over the edge's own interval, running the
// edge's way: a B-curve the caller deletes.
int QGP_EDGE_ask_curve(tag_t edge, tag_t* curve);
// The point at the middle of the edge's interval.
int QGP_EDGE_get_mid_point(tag_t edge, double point[3]);
// The edge's unit tangent, in the edge's direction, at its point nearest the
// position.
int QGP_EDGE_EvalTangentAtPoint(tag_t edge, const double position[3], double tangent[3]);

// Whether the code is one of the kernel's own error codes (QG_ERROR_*).
bool KI_is_lithon_error(int code);
