// Plate thickness across a face and the contact tests of faces: whether two
// faces lie against each other within distance and angle tolerances (with an
// edge test for faces meeting at an angle), which faces around one face set
// touch another, whether two entity sets come within a distance, and shared
// edges.
//
// Every face, edge and body here is a kernel tag. Tolerances the caller
// gives in part units are converted with the part-to-kernel scale; angles
// are in degrees.
#pragma once
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

// The plate thickness measured across the face (kernel units): a ray from
// the face's centre of gravity into the material meets the nearest other
// face; without a hit, the nearest face of the body whose normal is the
// inward normal. 10000 and no opposite face when none is found.
KEELFORM_EXPORT double SHIP_UTILS_get_plate_thickness(tag_t face, tag_t* oppositeFace);

// Whether faces A and B are in contact: within the weld gap plus the
// distance tolerance (both part units), in front of B when farther than the
// distance tolerance, and parallel or opposed within the angle, or meeting
// obliquely along an edge of the reference face (or of its opposite face)
// that runs along B within the tangent threshold (degrees). The odd-angle
// flag is set for an oblique contact at an angle other than 0 or 90 degrees.
KEELFORM_EXPORT bool SHIP_UTILS_faces_are_in_contact(tag_t referenceFace, tag_t oppositeFace, tag_t faceA,
                                                     tag_t faceB, double weldGap, double tangentThreshold,
                                                     double distance, double angle, bool* oddAngle);
// The edge test: an edge of A that matches an edge of the first face lies
// along B; with a second face, none of those edges may come within the gap
// of it. Tolerance and gap in kernel units.
KEELFORM_EXPORT bool SHIP_UTILS_shared_edges_touch_face(tag_t firstFace, tag_t secondFace, tag_t faceA, tag_t faceB,
                                                        double tolerance, double gap, double angle, double edgeAngle);
// The edges of A whose edge matched at the midpoint of an edge of F lies
// within the gap of that midpoint (kernel units). A face F without edges
// has none to match: the curves where F meets A (reaching the gap) are
// appended to `curves` instead, kernel b-curves the caller deletes.
KEELFORM_EXPORT void SHIP_UTILS_collect_matching_edges(tag_t faceF, double tolerance, double gap,
                                                       std::set<tag_t>* edges, std::vector<tag_t>* curves,
                                                       tag_t faceA);
// The faces around S2 that touch S1 within the angle (R: S1 itself when S1
// or S2 is empty or nothing touches).
KEELFORM_EXPORT void SHIP_UTILS_find_touching_faces(const std::set<tag_t>& s1, const std::set<tag_t>& s2,
                                                    double angle, std::set<tag_t>* r);
// True when the normal of the face and of its nearest face of the list, at
// their closest points, make a dot product below the cosine.
KEELFORM_EXPORT bool SHIP_UTILS_nearest_face_normal_differs(const std::vector<tag_t>& faces, tag_t face,
                                                            double cosine);
KEELFORM_EXPORT bool SHIP_UTILS_faces_share_edge(tag_t face1, tag_t face2);
KEELFORM_EXPORT bool SHIP_UTILS_face_shares_edge_with_set(tag_t face, const std::set<tag_t>& faces);
// Whether the two sets come within the distance (kernel units); false for an
// empty set. A kernel error is reported and gives false.
KEELFORM_EXPORT bool SHIP_UTILS_entity_sets_within_distance(const std::set<tag_t>& set1, const std::set<tag_t>& set2,
                                                            double distance);
// Whether the face lies against any of the plate faces (kernel tags) within
// the distance tolerance (kernel units) and normal tolerance: directly or
// across the plate's thickness; stops at the first plate face in contact.
KEELFORM_EXPORT bool SHIP_UTILS_face_touches_any_plate(tag_t face, int count, const tag_t* plateFaces,
                                                       double distanceTolerance, double normalTolerance);
// The faces of the set with the opposite face of each (found from an
// interior point), in ascending tag order; an empty set leaves the vector
// untouched.
KEELFORM_EXPORT void SHIP_UTILS_faces_with_opposite_faces(const std::set<tag_t>& faces, std::vector<tag_t>* out);
