// Selection services a builder uses to sort what a user picked: faces that
// join smoothly, and planes that coincide.
#pragma once
#include <set>
#include <vector>

#include "vemo/types.h"

// The faces of `faces` reached from `seed` (one of them) across edges shared
// by two faces of the set along which they meet smoothly: the normals agree
// within the angle (radians) all along the edge. The seed comes first, the
// others in the order they are reached. Faces of other bodies are never
// reached; a seed outside the set gives nothing.
std::vector<tag_t> QG_FACE_ask_g1_group(const std::set<tag_t>& faces, tag_t seed, double angleTolerance);

// Whether two planes (a point and a normal each, part units) are one: the
// normals parallel (either sense) within the angle (degrees) and each point
// within the distance of the other plane. A zero normal is no plane.
bool PLN3_is_coincident(const double point1[3], const double normal1[3], const double point2[3],
                        const double normal2[3], double distanceTolerance, double angleTolerance);
