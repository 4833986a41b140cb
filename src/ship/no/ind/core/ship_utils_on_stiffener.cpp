// The plate-on-stiffener test.
#include "ship/no/ind/core/ship_utils_on_stiffener.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_contact.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_topology.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/marking/MarkingLineUtils.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling_measure.h"

namespace K = Vemo::Ship::Kernel;
namespace Units = Vemo::Ship::Units;
namespace ML = Vemo::Ship::MarkingLineUtils;

namespace {

const double kOnStiffenerPi = 3.14159265358979323846;

// The performance log of a phase, written while a feature is being built
// and the phase's token is on.
void Phase(const char* token) {
    if (SHIP_UTILS_ask_current_feature() && RDEBUG_ask_check_level() >= 1 && RDEBUG_is_token_on(token))
        ERROR_lprintf("Dumping to PERF file : %s\n", token);
}

// The one kernel body a set holds, or 0 for a set of faces.
tag_t BodyOfSet(const std::set<tag_t>& set) {
    // A set with one face also has size 1, so the class of the entity decides, not the count
    // alone.
    return set.size() == 1 && K::ClassOf(*set.begin()) == QG_CLASS_body ? *set.begin() : NULL_TAG;
}

tag_t HostBody(tag_t kernelBody) {
    try {
        return K::HostOf(kernelBody);
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();  // no host object: the body has no candidate faces of its own marks
        return NULL_TAG;
    }
}

// Faces given by the caller are used as they are. For a body, the choice depends on whether it has
// a host object: a plate by the host's classification offers the edge faces around its cutting
// side, another host body its BASELINE marked faces. Without a host object the kernel marks
// decide, and the attribute lookup is used only when no face is marked.
std::vector<tag_t> StiffenerCandidates(const std::set<tag_t>& set, double angle) {
    tag_t body = BodyOfSet(set);
    if (!body) return std::vector<tag_t>(set.begin(), set.end());
    std::set<tag_t> faces;
    if (tag_t host = HostBody(body)) {
        if (Vemo::Ship::IsAnOrvoPlate(host, 0)) {
            ML::GetPlateEdgeFaces(ML::GetCuttingSideFaces(body), angle, faces);
        } else {
            faces = ML::GetFacesByAttributeName(host, "MK_TYPE", "RAREVIRE/MK_TYPE", "BASELINE", 1);
        }
    } else {
        std::set<tag_t> marked;
        SHIP_UTILS_get_marked_qg_faces(body, marked);
        if (!marked.empty())
            ML::GetPlateEdgeFaces(marked, angle, faces);
        else
            faces = SHIP_UTILS_get_qg_faces_with_attribute(body, "RAREVIRE/MK_TYPE");
    }
    return std::vector<tag_t>(faces.begin(), faces.end());
}

// For a body, the cutting or mould faces (or the marked ones, without a host object) pass through
// the opposite-face step before they become candidates. Faces given directly by the caller skip
// that step.
std::vector<tag_t> PlateCandidates(const std::set<tag_t>& set) {
    tag_t body = BodyOfSet(set);
    if (!body) return std::vector<tag_t>(set.begin(), set.end());
    std::set<tag_t> faces;
    if (tag_t host = HostBody(body)) {
        std::string name;
        Vemo::Ship::ReadCustomerDefault("PMAN_Ship_Manufacturing_Cutting_Face_Name", &name);
        SHIP_UTILS_get_cutting_or_mould_qg_faces(host, name.c_str(), faces);
    } else {
        SHIP_UTILS_get_marked_qg_faces(body, faces);
    }
    std::vector<tag_t> out;
    SHIP_UTILS_faces_with_opposite_faces(faces, &out);
    return out;
}

// The erase is needed because std::remove only moves the kept tags forward and leaves the vector's
// size unchanged.
void Remove(std::vector<tag_t>& s, tag_t f) { s.erase(std::remove(s.begin(), s.end(), f), s.end()); }

}  // namespace

// Works in two stages: a range query picks the nearest plate and stiffener faces and filters them
// by normals and direction, then SHIP_UTILS_check_opposing_faces has to confirm the pair. Both out
// pointers are written unconditionally, so neither may be null.
bool SHIP_UTILS_is_on_stiffener(int options, const std::set<tag_t>& stiffenerSet, const std::set<tag_t>& plateSet,
                                bool reversePlateNormal, double searchDistance, double angle, double radius,
                                double angleStep, double contactDistance, tag_t* stiffenerFace, tag_t* plateFace) {
    *stiffenerFace = NULL_TAG;
    *plateFace = NULL_TAG;
    bool result = false;
    // Kernel calls take and return kernel units, while the caller's contact distance and the
    // opposing-face search use part units. Each value is converted where it crosses over.
    const double toKernel = Units::PartToKernel(), toPart = Units::KernelToPart();
    const double bound = searchDistance * toKernel;
    const double c = std::cos(angle * kOnStiffenerPi / 180.0);

    // This early test spares the candidate collection when the sets are too far apart. Skipping it
    // does not lift the limit, because the range query below uses the same bound.
    if (!(options & SHIP_ON_STIFFENER_SKIP_DISTANCE_CHECK) && !stiffenerSet.empty() && !plateSet.empty()) {
        Phase("performance_Ship_OnStiffener_DoEntitiesIntersect");
        if (!SHIP_UTILS_entity_sets_within_distance(stiffenerSet, plateSet, bound)) return false;
    }
    if (stiffenerSet.empty() || plateSet.empty()) return false;
    Phase("performance_Ship_OnStiffener_StiffenerSet");
    const std::vector<tag_t> stiffeners = StiffenerCandidates(stiffenerSet, angle);
    Phase("performance_Ship_OnStiffener_PlateSet");
    const std::vector<tag_t> plates = PlateCandidates(plateSet);
    Phase("performance_Ship_OnStiffener_FindOpposingFaces");

    QG_TOPOL_range_o_t rangeOptions = K::UpperBound(bound);
    for (std::size_t i = 0; i < plates.size() && !result; ++i) {
        // Stiffener faces removed during one pass come back for the next, since each pass starts
        // from a fresh copy. The plate list shrinks instead: with plates A, B, C the passes search
        // A B C, then B C, then C, so a plate that kept winning the query gives way to the others.
        std::vector<tag_t> s = stiffeners;
        const std::vector<tag_t> from(plates.begin() + static_cast<long>(i), plates.end());
        // Counts opposing-face searches, at most three for each pass. Pairs refused by the normal
        // test are dropped in the inner loop and do not use up a try.
        for (int t = 0; t < 3 && !result && !s.empty(); ++t) {
            bool accepted = false;
            tag_t f = NULL_TAG, p = NULL_TAG;
            double nP[3] = {0, 0, 0}, origin[3] = {0, 0, 0};
            while (!accepted && !s.empty()) {
                int found = 0;
                QG_range_array_2_t r{};
                QG_TOPOL_range_array(static_cast<int>(from.size()), from.data(), static_cast<int>(s.size()), s.data(),
                                     &rangeOptions, &found, &r);
                // Nothing is left within the bound for these plates. Emptying the list ends both
                // the inner loop and the tries, and the next pass begins.
                if (found != QG_range_result_found) {
                    s.clear();
                    break;
                }
                // The plates were passed as the first array, so index 0 and end 0 belong to the
                // plate, index 1 and end 1 to the stiffener face. Swapping the arrays would
                // require swapping these too.
                p = from[r.index[0]];
                f = s[r.index[1]];
                const double* onP = r.range.ends[0].vector;
                const double* onF = r.range.ends[1].vector;
                double d = r.range.distance * toPart;
                double u[3] = {0, 0, 0};
                // Points in contact give no usable direction between them, so the direction is
                // computed, and later tested, only beyond the contact distance. It runs from the
                // plate to the stiffener and must lie within the angle of the plate normal: for 10
                // degrees the dot product has to exceed about 0.985.
                if (d > contactDistance) {
                    for (int k = 0; k < 3; ++k) u[k] = onF[k] - onP[k];
                    K::Unitise(u, 0.0);
                }
                double nF[3];
                if (MODL_ask_face_normal_at(p, onP, nP) && MODL_ask_face_normal_at(f, onF, nF)) {
                    // Flipped before both the normal test and the opposing-face search, so the two
                    // see the same side of the plate.
                    if (reversePlateNormal)
                        for (double& v : nP) v = -v;
                    Units::ToPart(onP, origin);
                    if (K::Dot(nF, nP) < -(1.0 - c)) accepted = d <= contactDistance || K::Dot(nP, u) > c;
                }
                // Only the stiffener face is dropped, which guarantees that the inner loop ends:
                // each refusal shortens the list by one.
                if (!accepted) Remove(s, f);
            }
            if (!accepted) continue;
            bool ok = SHIP_UTILS_check_opposing_faces(nP, origin, radius, angleStep, f, stiffenerFace, plateFace, p);
            if (!ok) {
                std::vector<tag_t> edges = K::FaceEdges(f);
                // The closest point may be a poor place to search from on a face with many edges,
                // so the middle of each edge is tried as well. A face with five edges or fewer
                // gets no second attempt.
                if (edges.size() > 5) {
                    for (tag_t e : edges) {
                        tag_t curve = NULL_TAG;
                        QG_EDGE_ask_curve(e, &curve);
                        if (!curve) continue;
                        QG_INTERVAL_t iv;
                        QG_EDGE_find_interval(e, &iv);
                        double mid[3], projected[3];
                        // The midpoint is taken in the curve's parameter: an interval from 2 to 6
                        // is evaluated at 4, which need not be half the edge's length.
                        QG_CURVE_eval(curve, 0.5 * (iv.value[0] + iv.value[1]), 0, mid);
                        bool onFace = false;
                        // A midpoint whose projection falls outside the plate face cannot serve as
                        // a search origin there.
                        if (!MODL_project_point_on_face(p, mid, projected, &onFace) || !onFace) continue;
                        double at[3];
                        Units::ToPart(projected, at);
                        if (SHIP_UTILS_check_opposing_faces(nP, at, radius, angleStep, f, stiffenerFace, plateFace,
                                                            p)) {
                            ok = true;
                            break;
                        }
                    }
                }
            }
            if (ok) {
                result = true;
            } else if (t < 2) {
                // Without this the next query would return the same nearest face again. After the
                // third try it is pointless, as the list is discarded.
                Remove(s, f);
            }
        }
    }
    return result;
}
