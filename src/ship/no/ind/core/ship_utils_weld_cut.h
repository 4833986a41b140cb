// Weld-cut corners: the edges or faces that meet at a corner point picked on
// an edge, the placement of the weld cut's sketch there (or along a guide on
// a placement face, or by a coordinate system), and the reference-angle
// expression kept at half the corner angle.
//
// The corner point is a point on a curve (vemo/csys.h) whose curve is a host
// edge; the corner vertex is that edge's end vertex nearest the point.
// Placements follow ship_utils_placement.h (part units, defaults first); a
// placement face that is no face raises OM_ERR_WRONG_CLASS, a guide that is
// neither an edge nor a curve MODL_ERR_NOT_A_CURVE.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/math.h"
#include "vemo/types.h"

// Two edges at the corner, or for a three-edge corner the faces around its
// short edge (host tags). False for a point that is not on an edge or a
// corner of other than two or three edges.
KEELFORM_EXPORT bool SHIP_WELD_CUT_find_two_edges_of_corner_point(tag_t cornerPoint, tag_t* first, tag_t* second);
// Sets the expression to half the angle between the two sides of a
// three-edge corner, in its unit (degrees or radians; the host's unit of
// angles when it has none), formatted "%f" in the C locale, and marks it as
// a reference value (qualifier "REF"), then updates. A two-edge corner changes nothing and gives true; another
// unit is noted in the log and gives false with the expression unchanged.
KEELFORM_EXPORT bool SHIP_WELD_CUT_update_ref_angle_for_corner_point(tag_t cornerPoint, Vemo::EXP_expression* expression);
// The sketch placement at the corner: y along the bisector of the sides, z
// across them (pointing along the short edge of a three-edge corner), x =
// z cross y; the thickness is the short edge's length (10 for two edges)
// widened to the sketch.
KEELFORM_EXPORT bool SHIP_WELD_CUT_find_sketch_translation_corner(tag_t cornerPoint, tag_t sketch,
                                                                  Vemo::Math::Vector3* x, Vemo::Math::Vector3* y,
                                                                  Vemo::Math::Vector3* z, Vemo::Math::Point3* origin,
                                                                  double* thickness, tag_t* body);
// The placement where the guide (edge or curve) meets the placement face, at
// the face's edge nearest there: y into the material from the edge's other
// face, z the placement face's outward normal; the thickness is minus the
// plate thickness across the face, widened to the sketch. The record, when
// given, is the weld cut's own feature: only the face's edges that existed
// before it in the history (the host's time-stamp check) are candidates.
KEELFORM_EXPORT void SHIP_WELD_CUT_find_sketch_translation_along_guide(tag_t guide, tag_t placementFace,
                                                                      FEATURE_RECORD* record, tag_t sketch,
                                                                      Vemo::Math::Vector3* x, Vemo::Math::Vector3* y,
                                                                      Vemo::Math::Vector3* z,
                                                                      Vemo::Math::Point3* origin, double* thickness,
                                                                      tag_t* body);
KEELFORM_EXPORT void SHIP_WELD_CUT_find_sketch_translation_specify_csys(tag_t csys, tag_t targetFace, tag_t sketch,
                                                                       Vemo::Math::Vector3* x, Vemo::Math::Vector3* y,
                                                                       Vemo::Math::Vector3* z,
                                                                       Vemo::Math::Point3* origin, double* thickness,
                                                                       double* offset, tag_t* body);
