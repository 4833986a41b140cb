// Solid and face utilities.
#include "ship/no/ind/core/Ship_UtilsSolids.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "ship/no/ind/core/Ship_SmFreeGuard.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_topology.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/modeling.h"

namespace K = Vemo::Ship::Kernel;
namespace Units = Vemo::Ship::Units;

namespace {

const char* const kUtilsSolidsSource = "src/ship/no/ind/Ship_UtilsSolids";

// Reports the error and returns, so callers go on with a fallback result. TransferBodyAttributes
// rethrows instead.
void report(Vemo::Error::Exception& e, int line) {
    e.SetLocation(kUtilsSolidsSource, line);
    ERROR_report(e);
}

// Both values must already be in kernel units; the callers multiply them by the part-to-kernel
// factor.
QG_TOPOL_range_o_t rangeOptions(double bound, double tolerance) {
    QG_TOPOL_range_o_t o = K::UpperBound(bound);
    o.tolerance = tolerance;
    return o;
}

}  // namespace

namespace Vemo {
namespace Ship {
namespace Utils {

bool IsMoldingLineEntity(tag_t entity) {
    const char* const mark = "MOLDINGLINE";
    try {
        Attr::UserAttribute a;
        // A user attribute with some other value does not settle the question; the kernel
        // attribute is still asked.
        if (entity && Attr::GetUserAttribute(entity, "MK_TYPE", Attr::TYPE_STRING, &a) &&
            a.value.GetString().str() == mark)
            return true;
        char* text = SHIP_UTILS_get_qg_attr_value(K::Of(entity), "RAREVIRE/MK_TYPE", 0);
        // The guard frees the text on every way out, including an exception from the comparison.
        SmFreeGuard guard(text);
        return text && EqualIgnoringCase(text, mark);
    } catch (Error::Exception& e) {
        report(e, __LINE__);
        return false;
    }
}

tag_t AskFaceOfFaceReference(tag_t tag) {
    if (!tag) return NULL_TAG;
    tag_t face = FACEREF_ask_face(tag);
    // No face found means the tag was not a reference, so callers may pass a face or a reference
    // to one.
    return face ? face : tag;
}

tag_t AskEdgeOfEdgeReference(tag_t tag) {
    if (!tag) return NULL_TAG;
    tag_t edge = EDGEREF_ask_edge(tag);
    return edge ? edge : tag;
}

tag_t FindLabelledFaceOnBody(FEATURE_RECORD* feature, tag_t kernelFace, tag_t body) {
    if (!kernelFace) return NULL_TAG;
    // The label can lead to faces on several bodies; the first one that lies on the requested body
    // wins.
    std::vector<tag_t> shared = FREF_label_find_refd_of_face(kernelFace, feature);
    for (tag_t element : shared) {
        // The try block sits inside the loop so that an element that fails is reported and the
        // next one still gets its turn.
        try {
            tag_t face = FACEREF_ask_face(element);
            if (face && TOPOL_ask_body(face) == body) return face;
        } catch (Error::Exception& e) {
            report(e, __LINE__);
        }
    }
    return NULL_TAG;
}

tag_t FindCorrespondingFace(tag_t face, FEATURE_RECORD* feature, tag_t body) {
    tag_t k = K::Of(face);
    return k ? FindLabelledFaceOnBody(feature, k, body) : NULL_TAG;
}

tag_t FindCorrespondingEdge(FEATURE_RECORD* feature, tag_t edge, double tolerance, tag_t body) {
    tag_t k = K::Of(edge);
    if (K::ClassOf(k) != QG_CLASS_edge) return NULL_TAG;
    std::vector<tag_t> faces = K::EdgeFaces(k);
    if (faces.empty()) return NULL_TAG;
    // The first face's counterpart is indispensable, as its edges are the fallback candidates.
    // Without it the search gives up even if the second face has one.
    tag_t first = K::Of(FindLabelledFaceOnBody(feature, faces[0], body));
    std::vector<tag_t> common;
    if (faces.size() == 2) {
        tag_t second = K::Of(FindLabelledFaceOnBody(feature, faces[1], body));
        if (!first) return NULL_TAG;
        if (second) {
            common = K::CommonEdges(first, second);
            // Exactly one shared edge is the answer without any measuring, and the tolerance plays
            // no part.
            if (common.size() == 1) return K::HostOf(common[0]);
        }
    }
    if (!first) return NULL_TAG;
    std::vector<double> points;
    // A point from inside the edge is used, since an end point would be equally near to the other
    // edges that meet there.
    if (!MODL_ask_edge_interior_points(k, 1, &points)) return NULL_TAG;
    // With two or more shared edges only those compete; with none, or with no second counterpart,
    // all edges of the first face do.
    std::vector<tag_t> candidates = common.empty() ? K::FaceEdges(first) : common;
    if (candidates.empty()) return NULL_TAG;
    tag_t nearest = 0;
    if (OPTCRV_ask_edge_of_array_closest_to_pt(static_cast<int>(candidates.size()), candidates.data(), points.data(),
                                               tolerance, &nearest) != 0)
        return NULL_TAG;
    return K::HostOf(nearest);
}

void TransferBodyAttributes(FEATURE_RECORD* feature, tag_t source, tag_t target, bool copyDisplay,
                            double edgeTolerance) {
    if (!source || !target) return;
    try {
        if (copyDisplay) {
            PART_set_layer(target, PART_ask_layer(source));
            DISPLAY_set_color(target, DISPLAY_ask_color(source));
        }
        ES_copy_all_attributes(source, target, copyDisplay);
        // Walks the target and looks back to the source, so several target faces that stem from
        // one source face can each receive its attributes. Faces without a counterpart keep what
        // they have.
        for (tag_t face : BODY_ask_faces(target)) {
            tag_t counterpart = FindCorrespondingFace(face, feature, source);
            if (!counterpart) continue;
            if (copyDisplay) DISPLAY_set_color(face, DISPLAY_ask_color(counterpart));
            ES_copy_all_attributes(counterpart, face, copyDisplay);
        }
        for (tag_t edge : BODY_ask_edges(target)) {
            tag_t counterpart = FindCorrespondingEdge(feature, edge, edgeTolerance, source);
            if (!counterpart) continue;
            if (copyDisplay) DISPLAY_set_color(edge, DISPLAY_ask_color(counterpart));
            ES_copy_all_attributes(counterpart, edge, copyDisplay);
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kUtilsSolidsSource, __LINE__);
        // The caller must learn of the failure, because the target may by now carry only part of
        // the attributes.
        throw;
    }
}

tag_t FindTangentFace(tag_t body, const std::vector<tag_t>& entities, double searchDistance,
                      double distanceTolerance, double angleBound, int checkPoints, double checkAngleTolerance,
                      bool checkDirection) {
    if (!body || entities.empty()) return NULL_TAG;
    tag_t kb = K::Of(body);
    if (!kb) return NULL_TAG;
    std::vector<tag_t> faces = K::BodyFaces(kb);
    const double s = Units::PartToKernel();
    // The kernel search needs scaled distances, while the deviation check below takes the
    // tolerance unscaled.
    QG_TOPOL_range_o_t options = rangeOptions(searchDistance * s, distanceTolerance * s);
    // Each round takes the nearest remaining face and tests it. A rejected face leaves the list,
    // so the loop ends by success, by an empty list or when nothing is in range.
    while (!faces.empty()) {
        int result = 0;
        QG_range_array_2_t range{};
        QG_TOPOL_range_array(static_cast<int>(faces.size()), faces.data(), static_cast<int>(entities.size()),
                             entities.data(), &options, &result, &range);
        if (result != QG_range_result_found) return NULL_TAG;
        tag_t kernelA = faces[range.index[0]];
        tag_t a = K::HostOf(kernelA), b = K::HostOf(entities[range.index[1]]);
        int n = 0;
        DEVCHK_record_s* records = nullptr;
        bool accepted = false;
        if (DEVCHK_edge_to_edge(a, b, distanceTolerance, checkPoints, checkAngleTolerance, &n, &records) == 0) {
            int m = std::min(n, checkPoints);
            // The first and last records are not tested below, so at least three are needed. With
            // m = 5, records 1, 2 and 3 are tested.
            accepted = m > 2;
            auto usable = [](const DEVCHK_record_s& r) { return r.status == 0 || r.status == 3; };
            if (accepted && checkDirection) {
                const DEVCHK_record_s& mid = records[m / 2];
                // The two vectors at the middle record must point broadly the same way;
                // perpendicular or opposed ones are rejected.
                accepted = usable(mid) && K::Dot(mid.vector1, mid.vector2) >= 1e-10;
            }
            for (int i = 1; accepted && i <= m - 2; ++i)
                accepted = usable(records[i]) && records[i].distance <= distanceTolerance + 1e-10 &&
                           records[i].angle <= angleBound + 1e-10;
        }
        SM_free(records);
        if (accepted) return a;
        faces.erase(std::remove(faces.begin(), faces.end(), kernelA), faces.end());
    }
    return NULL_TAG;
}

void GrowTangentSet(const ModlDirect::TangentIndex& index, tag_t key, std::set<tag_t>& candidates,
                    std::set<tag_t>& found) {
    std::set<tag_t> local;
    index.FindTangentRelation(key, candidates, local);
    // Found faces leave the candidates before the recursion starts, so that no branch takes them
    // up again and the search ends. If A touches B and B touches C, starting at A finds B, and the
    // call for B finds C.
    for (tag_t f : local) {
        candidates.erase(f);
        found.insert(f);
    }
    for (tag_t f : local)
        if (f != key) GrowTangentSet(index, f, candidates, found);
}

std::set<tag_t> CollectBodyFaceSet(tag_t body) {
    std::set<tag_t> faces;
    // Body and faces are both reduced to prototypes, so the tags can be compared with one another;
    // the set drops duplicates.
    for (tag_t f : BODY_ask_faces(K::Prototype(body))) faces.insert(K::Prototype(f));
    return faces;
}

bool FindEdgesContainingCurve(const std::vector<tag_t>& edges, tag_t curve, std::vector<tag_t>& output) {
    tag_t k = CURVE_ask_kernel_curve(curve);
    if (k) {
        double interval[2];
        CURVE_ask_interval(curve, interval);
        double points[3][3];
        QG_CURVE_eval(k, interval[0], 0, points[0]);
        // Samples the ends and the middle of the parameter interval: for 0 to 10 these are 0, 5
        // and 10.
        QG_CURVE_eval(k, 0.5 * (interval[0] + interval[1]), 0, points[1]);
        QG_CURVE_eval(k, interval[1], 0, points[2]);
        // The curve object's shape is in kernel units already.
        for (tag_t edge : edges) {
            bool all = true;
            for (int i = 0; i < 3 && all; ++i) {
                tag_t topol = 0;
                QG_EDGE_contains_vector(edge, points[i], &topol);
                all = topol != 0;
            }
            if (all) output.push_back(edge);
        }
    }
    // Edges already in the output from an earlier call count too, so clear it first to learn about
    // this curve alone.
    return !output.empty();
}

void CollectTangentFaces(tag_t face, double distanceTolerance, double angleTolerance, std::vector<tag_t>& faces,
                         std::vector<tag_t>& kernelFaces) {
    if (!face) return;
    try {
        tag_t k = K::Of(face);
        // The face goes in before the checks, so it is returned even without a body. Its kernel
        // entry can then be 0, which FindMainFaceGroups filters out.
        faces.push_back(face);
        kernelFaces.push_back(k);
        tag_t kb = K::Of(TOPOL_ask_body(face));
        if (!k || !kb) return;
        ModlDirect::TangentIndex index(distanceTolerance * Units::PartToKernel(), angleTolerance);
        std::vector<tag_t> all = K::BodyFaces(kb);
        std::set<tag_t> candidates(all.begin(), all.end()), found;
        // The start face is already in the lists and must not be found again as its own neighbour.
        candidates.erase(k);
        GrowTangentSet(index, k, candidates, found);
        for (tag_t f : found) {
            if (f == k) continue;
            // A kernel face without a host face is left out of both lists, which keeps their
            // entries paired by index.
            if (tag_t host = K::HostOf(f)) {
                faces.push_back(host);
                kernelFaces.push_back(f);
            }
        }
    } catch (Error::Exception& e) {
        report(e, __LINE__);
    }
}

}  // namespace Utils

void CollectTangentConnectedFaces(tag_t face, double distanceTolerance, double sineOfAngle, std::vector<tag_t>& faces,
                                  std::vector<tag_t>& kernelFaces) {
    // Tested up front because CollectTangentFaces would append the face before noticing that its
    // body is missing.
    if (!face || !K::Of(face) || !K::Of(TOPOL_ask_body(Kernel::Prototype(face)))) return;
    Utils::CollectTangentFaces(face, distanceTolerance, sineOfAngle, faces, kernelFaces);
}

namespace Utils {

bool FindMainFaceGroups(tag_t body, const std::vector<tag_t>& attached, double rangeTolerance,
                        double contactDistance, double angleTolerance, std::vector<tag_t>& faces) {
    faces.clear();
    if (!body) return false;
    SHIP_UTILS_loadPartOfObject(body);
    struct Group {
        tag_t seed = 0;
        double area = 0;
        std::vector<tag_t> kernel;
    };
    std::map<tag_t, Group> groups;
    std::set<tag_t> remaining = CollectBodyFaceSet(body);
    // Splits the body into tangent-connected groups, each started from the lowest remaining tag.
    while (!remaining.empty()) {
        tag_t seed = *remaining.begin();
        std::vector<tag_t> hosts, kernels;
        CollectTangentFaces(seed, contactDistance, angleTolerance, hosts, kernels);
        Group g;
        g.seed = seed;
        for (tag_t k : kernels)
            if (k) g.kernel.push_back(k);
        if (!g.kernel.empty())
            QG_TOPOL_eval_mass_props(static_cast<int>(g.kernel.size()), g.kernel.data(), 0.5, nullptr, &g.area,
                                     nullptr, nullptr, nullptr, nullptr);
        groups[seed] = g;
        for (tag_t h : hosts) remaining.erase(h);
        // Guarantees progress even when an error left the collected list empty; otherwise the loop
        // would never end.
        remaining.erase(seed);
    }
    const double eps = 1e-10;
    Group first, second;
    // Keeps the two largest groups in one pass. Areas 4, 10 and 7 in seed order end with 10 first
    // and 7 second.
    for (const auto& [seed, g] : groups) {
        // On a tie the group already in first place stays there, since the map runs through the
        // seeds in ascending order.
        if (std::fabs(g.area - first.area) <= eps) {
            if (seed >= first.seed) {
                second = g;
            } else {
                second = first;
                first = g;
            }
        } else if (g.area > first.area + eps) {
            second = first;
            first = g;
        } else if (std::fabs(g.area - second.area) <= eps) {
            if (seed < second.seed) second = g;
        } else if (g.area > second.area + eps) {
            second = g;
        }
    }
    // A second group whose seed face carries the moulding-line mark moves to the front, so it
    // becomes the default and wins a draw.
    if (first.seed && second.seed && IsMoldingLineEntity(second.seed)) std::swap(first, second);
    auto hostFaces = [&](const Group& g) {
        for (tag_t k : g.kernel)
            if (tag_t h = K::HostOf(k)) faces.push_back(h);
    };
    if (attached.empty()) {
        hostFaces(first);
        // False tells the caller that the choice came from area or mark, not from attached
        // entities.
        return false;
    }
    const double s = Units::PartToKernel();
    tag_t kb = K::Of(body);
    QG_TOPOL_range_o_t options = rangeOptions(contactDistance * s, rangeTolerance * s);
    int counts[2] = {0, 0};
    const Group* both[2] = {&first, &second};
    for (tag_t entity : attached) {
        // The body itself would touch both groups and say nothing about the side.
        if (entity == kb) continue;
        for (int i = 0; i < 2; ++i) {
            const Group& g = *both[i];
            if (g.kernel.empty()) continue;
            int result = 0;
            QG_range_array_2_t range{};
            QG_TOPOL_range_array(1, &entity, static_cast<int>(g.kernel.size()), g.kernel.data(), &options, &result,
                                 &range);
            if (result != QG_range_result_found) continue;
            // Contact counts for the group at once. An entity may touch both groups and so raise
            // both counts.
            if (std::fabs(range.range.distance) <= contactDistance * s) {
                ++counts[i];
                continue;
            }
            double normal[3], towards[3];
            // The entity was passed first and the group second, so ends[0] lies on the entity and
            // ends[1] on the group.
            const double* onGroup = range.range.ends[1].vector;
            const double* onEntity = range.range.ends[0].vector;
            if (!MODL_ask_sheet_normal(kb, onGroup, normal)) continue;
            for (int c = 0; c < 3; ++c) towards[c] = onEntity[c] - onGroup[c];
            if (!K::Unitise(towards, 1e-10)) continue;
            // Without contact, the entity counts if it lies on the side the sheet normal points
            // to. With a unit normal the product is 1 straight ahead and -1 straight behind.
            if (K::Dot(normal, towards) > angleTolerance) ++counts[i];
        }
    }
    // Counts of 2 and 3 choose the second group and 3 and 1 the first, both with true. A draw of 2
    // and 2 falls back to the first group with false.
    if (counts[0] < counts[1]) {
        hostFaces(second);
        return true;
    }
    hostFaces(first);
    return counts[0] > counts[1];
}

}  // namespace Utils
}  // namespace Ship
}  // namespace Vemo
