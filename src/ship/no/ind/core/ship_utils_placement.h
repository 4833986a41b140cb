// Sketch placement of end cuts, brackets, cutouts and supports: axes x, y, z
// (z the sketch normal and extrusion direction) and an origin, in part
// units, from the way the user placed the feature. Before anything else
// every function sets x = (1, 0, 0), y = (0, 1, 0), z = (0, 0, 1) and the
// origin (0, 0, 0); cut placements also set thickness 10, offset 0 and body
// 0. When a function stops early these defaults (or what was computed so
// far) remain: a missing intersection is no error. A coordinate-system
// argument that is neither 0 nor a coordinate system raises
// OM_ERR_WRONG_CLASS. Angles are in degrees and turn x and y about z.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/math.h"
#include "vemo/types.h"

using Vemo::Math::Point3;
using Vemo::Math::Vector3;

// End cuts: from a coordinate system (or none), with thickness and offset
// from the target face's body.
KEELFORM_EXPORT void SHIP_END_CUT_find_sketch_translation_specify_csys(tag_t csys, tag_t targetFace, Vector3* x,
                                                                      Vector3* y, Vector3* z, Point3* origin,
                                                                      double* thickness, double* offset, tag_t* body);
// End cuts: from the placement face F and an edge E of the profile's end.
// The moulding face is the end face marked "MOLDINGLINE" at either end of
// E, else the first end face there is. A query writes no attribute: only
// with `markMouldingFace` is an unmarked end face chosen this way marked
// "MOLDINGLINE".
KEELFORM_EXPORT void SHIP_END_CUT_find_sketch_translation_face_and_edge(tag_t face, tag_t edge, bool quiet,
                                                                       Vector3* x, Vector3* y, Vector3* z,
                                                                       Point3* origin, double* thickness,
                                                                       double* offset, tag_t* body,
                                                                       bool markMouldingFace = false);
// Height (extent along z) and depth (along y) of the face's box in the
// placement; both 0 for face 0.
KEELFORM_EXPORT void SHIP_END_CUT_find_face_height(tag_t face, const Vector3& x, const Vector3& y, const Vector3& z,
                                                   const Point3& origin, double* height, double* depth);

// Brackets: from a coordinate system, or from the line where the planes P1
// and P2 meet and a point (object) Q projected onto it: y the normal of P1,
// z along the line, x = z cross y.
KEELFORM_EXPORT void SHIP_BRACKET_find_sketch_translation(tag_t csys, tag_t plane1, tag_t plane2, tag_t point,
                                                          Vector3* x, Vector3* y, Vector3* z, Point3* origin);

// Cutouts and supports from a face and two lines: z the face normal, x along
// line 1, the origin where the lines cross moved by d1 and d2 away from them.
KEELFORM_EXPORT void SHIP_CUTOUT_find_sketch_translation_face2lines(tag_t face, tag_t line1, tag_t line2, double d1,
                                                                    double d2, double angle, bool quiet, tag_t sketch,
                                                                    Vector3* x, Vector3* y, Vector3* z,
                                                                    Point3* origin, double* thickness, double* offset,
                                                                    tag_t* body);
// The support form answers whether the two lines cross: when they do not,
// the frame stays at the defaults and the length at 10, which places nothing
// the user asked for; callers that build refuse with this code.
enum { SHIP_SUPPORT_ERR_LINES_DO_NOT_CROSS = 3686740 };
KEELFORM_EXPORT bool SHIP_SUPPORT_find_sketch_translation_face2lines(tag_t face, tag_t target, tag_t line1,
                                                                     tag_t line2, double d1, double d2, double angle,
                                                                     Vector3* x, Vector3* y, Vector3* z,
                                                                     Point3* origin, double* length);
// Distance from the point to the entity along the direction: 10 when it
// cannot be measured, negative when the entity does not lie ahead.
KEELFORM_EXPORT void SHIP_SUPPORT_distance_to_entity_along(tag_t entity, const Vector3& direction,
                                                           const Point3& point, const Vector3& reference,
                                                           double* distance);
// Supports along a guide line (z from its start to its end, not unitised),
// turned by a second line when there is one (x and y then unit vectors).
KEELFORM_EXPORT void SHIP_SUPPORT_find_sketch_translation_guideline(tag_t guide, tag_t secondLine, double angle,
                                                                    double startOffset, double endOffset, Vector3* x,
                                                                    Vector3* y, Vector3* z, Point3* origin,
                                                                    double* length);
KEELFORM_EXPORT void SHIP_SUPPORT_find_sketch_translation_csys(tag_t csys, double angle, double offset,
                                                               double length, Vector3* x, Vector3* y, Vector3* z,
                                                               Point3* origin, double* outLength);
