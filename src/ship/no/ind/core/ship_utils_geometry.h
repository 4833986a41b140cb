// Vector, plane and curve geometry shared by the placement of steel-feature
// sketches, vent holes, flattening and the feature subsystems: normals and
// points of plane-like entities (datum planes, plane objects, faces), line
// directions, projection and rotation, kernel geometry standing for an
// entity, curve identity, box overlap and host curves from kernel curves.
//
// Positions are in part units; whatever is handed to the kernel is scaled by
// the work part's part-to-kernel factor and whatever comes back by the
// kernel-to-part factor. Directions are not scaled. Angles are in degrees.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/math.h"
#include "vemo/types.h"

// Normal and point of a datum plane, a plane object or a face (at the centre
// of the face's parameter box, turned as the face). Both stay zero for any
// other entity.
KEELFORM_EXPORT void SHIP_CUTOUT_get_face_normal(tag_t entity, double normal[3], double point[3]);
// The normal of a plane-like entity at the point (for a face, at the point of
// its surface nearest to the given one). Zero for any other entity.
KEELFORM_EXPORT void SHIP_CUTOUT_get_face_normal_at_point(tag_t entity, const double point[3], double normal[3]);
// Direction and a point of a line-like entity: the intersection of two planes
// when the first is a datum plane, else the line from the start to the end of
// the entity's curve (its ends first moved onto the second entity unless that
// is a plane object). Both stay zero when there is no line (parallel planes,
// no curve, ends that coincide).
KEELFORM_EXPORT void SHIP_CUTOUT_get_line_direction(tag_t line, tag_t plane, double direction[3], double point[3]);

// Moves the point onto the entity's geometry along the direction (the
// nearest point of the entity to the line through the point); unchanged when
// the entity has no geometry or the direction is zero.
KEELFORM_EXPORT void SHIP_SUPPORT_project_point_to_plane(tag_t entity, const double direction[3], double point[3]);
// Rotates the axis vectors x and y (and z when given) about z by the angle.
KEELFORM_EXPORT void SHIP_STEEL_rotate_vectors_by_angle(double angle, double x[3], double y[3], double* z);
// The vector rotated about the axis through the origin, unitised.
KEELFORM_EXPORT Vemo::Math::Vector3 Ship_Utils_RotateVector(const Vemo::Math::Vector3& vector, double angle,
                                                            const Vemo::Math::Vector3& axis);

// A kernel plane through the point with the normal as axis; 0 for a zero normal.
KEELFORM_EXPORT void SHIP_UTILS_create_qg_plane(const double point[3], const double normal[3], tag_t* plane);
// New kernel geometry standing for an entity (a plane for plane-like ones,
// a B-curve copy for edges and edge references, a copy of a curve's kernel
// curve); 0 for bodies and anything else. The caller deletes it.
KEELFORM_EXPORT void SHIP_UTILS_ask_qg_geometry_of_entity(tag_t entity, tag_t* geometry);
// The parameter, on the second kernel geometry, of its point nearest to the
// first (0 when the distance cannot be measured).
KEELFORM_EXPORT double SHIP_UTILS_ask_closest_parameter(tag_t geometry1, tag_t geometry2);

// A curve (curve object or edge) at its lower and upper limits and at the
// middle parameter.
KEELFORM_EXPORT void SHIP_UTILS_ask_curve_end_and_mid_points(tag_t curve, double start[3], double end[3],
                                                            double middle[3]);
// Two lines, or two arcs, in the same place within the distance tolerance
// (either orientation); anything else is not identical.
KEELFORM_EXPORT bool SHIP_UTILS_curves_are_identical(tag_t curveA, tag_t curveB);
// Whether the axis-aligned boxes of two kernel topologies overlap within the
// margin (kernel units).
KEELFORM_EXPORT bool SHIP_UTILS_boxes_overlap(tag_t topologyA, tag_t topologyB, double margin);
// A new curve of the work part from a kernel curve over the interval; 0 when
// the curve cannot be converted. Raises 3190142 for a tag that is no curve.
KEELFORM_EXPORT tag_t SHIP_UTILS_GetTrimmedZanCurveFromQGCurve(tag_t kernelCurve, const double interval[2]);
// A new curve of the work part along the kernel edge: the edge's curve made
// a b-curve within the tolerance (kernel units) and trimmed to the edge's
// ends, running with the curve (a closed edge, whose ends meet, is its whole
// curve). 0 for an edge without a curve or a curve that cannot be converted.
KEELFORM_EXPORT tag_t SHIP_UTILS_CurveAlongEdge(tag_t edge, double tolerance);
