// Plate face roles and thickness queries: faces by their "MK_TYPE" role, the
// face opposite a face across the plate (the host's sheet-metal opposite-face
// search), thickness across faces and sections, the nearest of several
// candidate faces or edges, and contact between faces directly or across a
// plate's thickness.
//
// Faces and edges are kernel tags unless a function says host tags. Lengths
// returned are in part units unless a function says kernel units; the tie
// tolerance is the host's distance tolerance (converted to kernel units where
// kernel distances are compared).
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

// The face across the plate from the face (searched from a point inside the
// face); 0 when there is none.
KEELFORM_EXPORT tag_t SHIP_UTILS_getOppositeFace(tag_t face);
// Whether the body (host tag) has a face marked "BASELINE" and one marked
// "MOLDINGLINE".
KEELFORM_EXPORT bool SHIP_UTILS_body_has_base_and_mold_faces(tag_t body);
// The body's (host tag) moulding and base faces and the faces that lie along
// their common edge's curve next to the moulding face (host memory, SM_free;
// null and 0 without both faces).
KEELFORM_EXPORT void SHIP_UTILS_find_possible_baseline_faces(tag_t body, tag_t* mouldFace, tag_t* baseFace,
                                                             int* count, tag_t** faces);
// The distance (kernel units) to the opposite face found from an interior
// point of the face chosen on grids of 11, 33 and 99 cells a side; -1 when no
// search finds one.
KEELFORM_EXPORT double SHIP_UTILS_ask_opposite_face_inside(tag_t face, tag_t* opposite);
// Host faces across which the one element of the section measures the
// plate's thickness (host memory, SM_free); null and 0 unless the section has
// exactly one element.
KEELFORM_EXPORT tag_t* SHIP_UTILS_get_thickness_faces_from_section(tag_t section, int* count);
// The thickness (part units) across the faces of the section's member edges
// and the direction of the search that gave it; 0 unless the section has
// exactly one element.
KEELFORM_EXPORT double SHIP_UTILS_get_thickness_section(tag_t section, double direction[3]);

// The candidate nearest the topology (kernel units); the first of equally
// near ones (within the tie tolerance). 0 and no candidate for no candidates
// or a first argument that is no topology.
KEELFORM_EXPORT double SHIP_UTILS_find_nearest_topol(tag_t topology, const tag_t* candidates, int count,
                                                     tag_t* nearest);
// The candidate nearest the first topology, ties decided by the second.
KEELFORM_EXPORT void SHIP_UTILS_find_nearest_topol_to_both(tag_t first, tag_t second, int count,
                                                          const tag_t* candidates, tag_t* nearest,
                                                          double* distanceToFirst, double* distanceToSecond);
// The candidate face whose shared edge with the face lies nearest the
// topology: its index, the edge and the distance (kernel units).
KEELFORM_EXPORT void SHIP_UTILS_find_nearest_common_edge(tag_t face, tag_t topology, int count,
                                                        const tag_t* candidateFaces, int* index, tag_t* edge,
                                                        double* distance);

// The axis of a planar face's plane, turned as the face; false (and a zero
// normal) for anything else.
KEELFORM_EXPORT bool SHIP_UTILS_ask_planar_face_normal(tag_t face, double normal[3]);
// Whether two parallel planar faces touch face to face (side 0) or lie one
// thickness apart facing the same way (side 1, only when both sides are
// allowed). Thickness and distance tolerance in kernel units.
KEELFORM_EXPORT void SHIP_UTILS_check_planar_face_contact(tag_t faceA, tag_t faceB, double thickness,
                                                         bool bothSides, double distanceTolerance,
                                                         double normalTolerance, const double normalB[3],
                                                         const double normalA[3], int* side, bool* found);
// The same for curved faces, by their normals at the closest points.
KEELFORM_EXPORT void SHIP_UTILS_check_face_contact(double thickness, bool bothSides, double distanceTolerance,
                                                  double normalTolerance, bool* found, int* side, tag_t faceB,
                                                  tag_t faceA);

// Whether the point (part units) lies inside the face (not on its boundary).
KEELFORM_EXPORT bool SHIP_UTILS_face_contains_point(tag_t face, const double point[3]);
// Searches points on a circle of the radius about the axis through the origin
// (part units), at offsets 0, step, 2 step... below 90 degrees and the four
// quarter positions of each, for one that projects onto face D (inside it)
// and onto face C. True when found; then C and D are written to the outputs
// that are given. False for a step that is not positive.
KEELFORM_EXPORT bool SHIP_UTILS_check_opposing_faces(const double axis[3], const double origin[3], double radius,
                                                    double angleStep, tag_t faceC, tag_t* outC, tag_t* outD,
                                                    tag_t faceD);
