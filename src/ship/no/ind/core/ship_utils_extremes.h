// Extent of bodies, faces and face sets: extreme points along directions,
// flatness and coplanarity through non-aligned boxes, face collectors with
// tangent-face and explicit-face rules, corner points, face thickness, the
// longest edge of a face set and face-set boxes in a frame.
//
// Positions in part units (scaled to and from the kernel as the geometry
// utilities do); the flatness test works in kernel units throughout.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/kernel_types.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

// The point of the entity (body, face or edge) furthest along the first
// direction (reversed when negateFirst), ties broken along the second
// (reversed when negateSecond) and the third. The origin for entities without
// a kernel body, face or edge. Raises 670079 for a null entity.
KEELFORM_EXPORT void SHIP_UTILS_FindExtreme(tag_t entity, bool negateFirst, bool negateSecond,
                                            const double first[3], const double second[3], const double third[3],
                                            double point[3]);
// The extreme along one direction, ties broken by directions derived from
// the entity (a perpendicular for solid bodies, the face normal or edge
// direction otherwise). The origin for a null entity.
KEELFORM_EXPORT void SHIP_UTILS_FindEntityExtreme(tag_t entity, bool negate, const double direction[3],
                                                  double point[3]);

}  // namespace Ship
}  // namespace Vemo

// Whether the kernel entity is flat within the tolerance (kernel units). With
// a record and `compute` set, the entity's non-aligned box is written to the
// record; with `compute` clear the entity is measured in the record's frame
// and must lie in the record's plane (coplanarity test).
KEELFORM_EXPORT bool SHIP_UTILS_is_flat_in_box(tag_t entity, double tolerance, bool compute, QG_NABOX_t* record);
// Whether the kernel entities (at least one) are flat within the tolerance
// and lie in one plane: the first fixes the box in whose basis the others
// are tested.
KEELFORM_EXPORT bool SHIP_UTILS_are_flat_in_one_box(const std::vector<tag_t>& entities, double tolerance);
// The three extents (part units) of the non-aligned box the kernel finds for
// the kernel entity, in the order of the box's own axes.
KEELFORM_EXPORT void SHIP_UTILS_ask_nabox_extents(tag_t entity, double extents[3]);

// A face collector of the work part with a tangent-faces rule seeded at the
// face (angle tolerance 15 degrees).
KEELFORM_EXPORT tag_t SHIP_UTILS_create_tangent_face_collector(tag_t seedFace);
KEELFORM_EXPORT void SHIP_UTILS_add_tangent_face_rule(tag_t collector, tag_t seedFace);
KEELFORM_EXPORT void SHIP_UTILS_add_faces_rule(tag_t collector, const std::vector<tag_t>& faces);
// Four point objects of the part: origin, origin + u, origin + u + v, origin + v
// with u a unit perpendicular of the unitised normal and v = normal x u;
// nothing for a zero normal.
KEELFORM_EXPORT void SHIP_UTILS_create_square_points(Vemo::PART_part* part, const double origin[3],
                                                     const double normal[3], tag_t* p0, tag_t* p1, tag_t* p2,
                                                     tag_t* p3);
// Distance (part units) from the face to its opposite face; 0 without one.
KEELFORM_EXPORT double SHIP_UTILS_ask_face_thickness(tag_t face);

// The edge of the faces whose end vertices lie farthest apart (the first of
// equal ones); 0 when there is none with a positive chord.
KEELFORM_EXPORT tag_t SHIP_UTILS_find_longest_edge(const std::vector<tag_t>& faces);
// Low and high corner of the faces' box in the frame (origin, axis,
// reference direction), frame coordinates in part units. Unchanged when a
// direction is zero or there are no faces.
KEELFORM_EXPORT void SHIP_UTILS_ask_faces_box_in_frame(const std::vector<tag_t>& faces, const double origin[3],
                                                       const double axis[3], const double reference[3],
                                                       double box[6]);
// The box in the frame of the first face's sample point, the longest edge
// and the first face's normal.
KEELFORM_EXPORT void SHIP_UTILS_ask_faces_box(const std::vector<tag_t>& faces, double box[6]);
