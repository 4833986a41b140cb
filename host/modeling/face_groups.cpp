// Smoothly joined face groups and plane coincidence.
#include "vemo/face_groups.h"

#include <cmath>
#include <deque>

#include "modeling_internal.h"
#include "vemo/kernel.h"
#include "vemo/sm.h"

namespace {

// A non-zero return code gives an empty list, so callers cannot tell failure from no neighbours.
// The array is freed either way.
std::vector<tag_t> Listed(int (*ask)(tag_t, int*, tag_t**), tag_t entity) {
    int n = 0;
    tag_t* list = nullptr;
    std::vector<tag_t> out;
    if (ask(entity, &n, &list) == 0)
        for (int i = 0; i < n; ++i) out.push_back(list[i]);
    if (list) SM_free(list);
    return out;
}

using Vemo::Modeling::Dot;

}  // namespace

// Walks breadth-first from the seed across smooth edges, never leaving the given faces. The seed
// comes first in the result; a seed outside the set gives an empty group.
std::vector<tag_t> QG_FACE_ask_g1_group(const std::set<tag_t>& faces, tag_t seed, double angleTolerance) {
    std::vector<tag_t> group;
    if (!faces.count(seed)) return group;
    std::set<tag_t> reached = {seed};
    std::deque<tag_t> open = {seed};
    while (!open.empty()) {
        const tag_t face = open.front();
        open.pop_front();
        group.push_back(face);
        for (tag_t edge : Listed(QG_FACE_ask_edges, face)) {
            std::vector<tag_t> across;
            for (tag_t other : Listed(QG_EDGE_ask_faces, edge))
                if (other != face && faces.count(other) && !reached.count(other)) across.push_back(other);
            if (across.empty()) continue;
            logical smooth = false;
            // A failed query counts as a sharp edge, so the group does not grow across it.
            if (QG_EDGE_is_smooth(edge, angleTolerance, &smooth) != 0 || !smooth) continue;
            for (tag_t other : across)
                if (reached.insert(other).second) open.push_back(other);
        }
    }
    return group;
}

bool PLN3_is_coincident(const double point1[3], const double normal1[3], const double point2[3],
                        const double normal2[3], double distanceTolerance, double angleTolerance) {
    const double l1 = std::sqrt(Dot(normal1, normal1)), l2 = std::sqrt(Dot(normal2, normal2));
    if (l1 <= 0 || l2 <= 0) return false;
    // The absolute value lets opposite normals match. The angle tolerance is in degrees.
    const double cosine = std::fabs(Dot(normal1, normal2)) / (l1 * l2);
    if (cosine < std::cos(angleTolerance * 0.01745329251994328)) return false;
    const double d12[3] = {point2[0] - point1[0], point2[1] - point1[1], point2[2] - point1[2]};
    // Tilt within tolerance can make the two distances differ, so both must pass. For normal1
    // (0,0,2) and d12 (5,0,0.01) the first is 0.02 / 2 = 0.01.
    return std::fabs(Dot(d12, normal1)) / l1 <= distanceTolerance &&
           std::fabs(Dot(d12, normal2)) / l2 <= distanceTolerance;
}
