// Flattened box size: the length and width of a plate's flat blank, from its
// moulded faces (or the faces the caller gives) unrolled onto a plane by the
// host's flattening; a single planar face is measured directly. Every
// temporary object is removed again inside an undo mark.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/part.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// Length and width (part units, length >= width) of the flat blank of the
// plate body (host tag) or of the given host faces. Mode must be 0 (any
// other mode computes nothing). The planarity tolerance (part units; null:
// the modelling distance tolerance) decides whether a single face is
// measured as it is.
KEELFORM_EXPORT void SHIP_UTILS_GetFlattenedBoxSize(int mode, tag_t plateBody, const std::vector<tag_t>& faces,
                                                    const double* planarityTolerance, double* length, double* width);

}  // namespace Ship
}  // namespace Vemo

// The plate's "MOLDINGLINE" faces in tag order; without any, the faces of
// its largest smooth face region (tangent-face collectors; the first region
// on a tie).
KEELFORM_EXPORT void SHIP_UTILS_choose_faces_to_flatten(tag_t plateBody, std::vector<tag_t>& faces);
// Flattens the host faces onto the plane of the target kernel face with the
// flattening customer defaults and the plate's thickness, under one boundary
// condition: the faces' point at the start point (a point object) stays at
// the end point (a point object) on the target. Returns the flattening
// record (vemo/flatten.h).
KEELFORM_EXPORT tag_t SHIP_UTILS_flatten_faces(Vemo::PART_part* part, const std::vector<tag_t>& faces,
                                               tag_t targetFace, tag_t startPoint, tag_t endPoint);
// The kernel faces of every body the flattening made.
KEELFORM_EXPORT void SHIP_UTILS_ask_flattened_faces(tag_t flattening, std::vector<tag_t>& faces);
// The four-point surface through the point objects in order, made in the
// part by the host's four-point-surface builder (reached through the
// automation layer, unjournalled): returns the feature the builder committed,
// whose body's first face is the surface; the caller deletes it. A builder
// that cannot be made raises its code with "Create Four Point Surface
// Failed"; a failing commit raises the builder's code.
KEELFORM_EXPORT tag_t SHIP_UTILS_create_four_point_surface(Vemo::PART_part* part, tag_t p0, tag_t p1, tag_t p2,
                                                           tag_t p3);
