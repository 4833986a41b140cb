// Face sets of the profile topology engine: peripheral and common edges,
// connected faces, the grouping of end-cut faces by profile end and the
// faces of a mark type.
#include <algorithm>
#include <iterator>

#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology_internal.h"
#include "ship/no/ind/profiles/Ship_ProfileUtilities.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"

namespace Vemo {
namespace Ship {

namespace K = Kernel;

// Collects edges and faces around profile end cuts and sorts the cut faces by the profile end they
// belong to. Two ways lead there: one groups the kernel faces of a body by shared edges and
// assigns each group to the nearer end frame, the other splits a given list of host faces by
// growing a group from its first face and settling what is left by distance. Host faces and kernel
// faces are both plain tags, so a caller must keep track of which kind a list holds. Some
// functions clear their output first while others append to it.
bool SPT_AskFacePeripheralEdges(tag_t face, std::vector<tag_t>* edges) {
    edges->clear();
    try {
        const double tolerance = MODL_ask_distance_tolerance();
        for (tag_t e : FACE_ask_peripheral_edges(face))
            if (SPT_IsEdgeLongerThan(e, tolerance)) edges->push_back(e);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        edges->clear();
        return false;
    }
    return !edges->empty();
}

// False means that the edges of a face could not be had or that it has none; two faces that merely
// do not touch give true with an empty list. Callers therefore look at both.
bool SPT_AskCommonEdgesOfFaces(tag_t faceA, tag_t faceB, std::vector<tag_t>* common) {
    common->clear();
    std::set<tag_t> a, b;
    if (!SPT_AskFaceEdgeSet(faceA, &a) || !SPT_AskFaceEdgeSet(faceB, &b)) return false;
    // Needs both inputs sorted, which the sets provide.
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(*common));
    return true;
}

// Appends to out without clearing it and keeps the order of a.
void SPT_SubtractFaces(std::vector<tag_t>* out, const std::vector<tag_t>& a, const std::vector<tag_t>& b) {
    for (tag_t f : a)
        if (std::find(b.begin(), b.end(), f) == b.end()) out->push_back(f);
}

// Works on host faces. The group starts with the first face of the list, so the order of the input
// decides which end becomes the first one.
void SPT_GrowConnectedFaces(const std::vector<tag_t>& faces, std::vector<tag_t>* group) {
    group->clear();
    if (faces.empty()) return;
    group->push_back(faces.front());
    std::vector<tag_t> candidates(faces.begin() + 1, faces.end());
    // The group serves as its own work list: faces appended in the loop body are visited by later
    // rounds, which is why the size is read anew each time and the face is copied out before the
    // vector can grow.
    for (std::size_t i = 0; i < group->size() && !candidates.empty(); ++i) {
        const tag_t current = (*group)[i];
        bool added = false;
        for (auto it = candidates.begin(); it != candidates.end();) {
            std::vector<tag_t> common;
            if (SPT_AskCommonEdgesOfFaces(current, *it, &common) && !common.empty()) {
                group->push_back(*it);
                it = candidates.erase(it);
                added = true;
            } else {
                ++it;
            }
        }
        if (!added) break;
    }
}

// Works on kernel faces and moves everything reachable over shared edges from remaining to group.
// The face leaves remaining before the recursion, so no face is entered twice and the recursion
// ends.
void SPT_CollectConnectedFaces(tag_t kernelFace, std::set<tag_t>* remaining, std::set<tag_t>* group) {
    group->insert(kernelFace);
    remaining->erase(kernelFace);
    // A copy, because the nested calls erase from remaining while this loop runs.
    const std::vector<tag_t> others(remaining->begin(), remaining->end());
    for (tag_t other : others) {
        // A nested call may already have taken this face.
        if (!remaining->count(other)) continue;
        if (!K::CommonEdges(kernelFace, other).empty()) SPT_CollectConnectedFaces(other, remaining, group);
    }
}

void SPT_GroupEndCutFaces(tag_t body, std::vector<std::set<tag_t>>* groups) {
    groups->clear();
    std::set<tag_t> remaining;
    // Host faces without a kernel face are dropped; the set also removes duplicates.
    for (tag_t f : ShipProfile_FindProfileEndCutFace(body))
        if (tag_t k = K::Of(f)) remaining.insert(k);
    while (!remaining.empty()) {
        std::set<tag_t> group;
        // Takes at least the seed face out of remaining, so the outer loop ends.
        SPT_CollectConnectedFaces(*remaining.begin(), &remaining, &group);
        groups->push_back(group);
    }
}

// Appends kernel faces to both lists without clearing them and returns the number of groups, 0 for
// a null body. Note the parameter order: end2 comes first and end1 last.
int SPT_SeparateEndCutGroups(std::vector<tag_t>* end2, tag_t body, const SptEndFrame& frame1,
                             const SptEndFrame& frame2, std::vector<tag_t>* end1) {
    if (!body) return 0;
    std::vector<std::set<tag_t>> groups;
    SPT_GroupEndCutFaces(body, &groups);
    for (const std::set<tag_t>& g : groups) {
        const std::vector<tag_t> faces(g.begin(), g.end());
        const double from1 = SPT_AskDistanceToEntities(frame1.origin, faces);
        const double from2 = SPT_AskDistanceToEntities(frame2.origin, faces);
        // A whole group goes to one end, the one whose frame origin is nearer; equal distances go
        // to end2.
        std::vector<tag_t>* to = from2 > from1 ? end1 : end2;
        to->insert(to->end(), faces.begin(), faces.end());
    }
    return static_cast<int>(groups.size());
}

void SPT_FindFacesByMarkType(tag_t body, const char* markTypeA, const char* markTypeB, std::vector<tag_t>* facesA,
                             std::vector<tag_t>* facesB) {
    facesA->clear();
    facesB->clear();
    for (tag_t f : BODY_ask_faces(body)) {
        // A face goes into one list at most, and markTypeA is tested first.
        if (SHIP_UTILS_zantag_has_attribute_value(f, "MK_TYPE", markTypeA))
            facesA->push_back(f);
        else if (SHIP_UTILS_zantag_has_attribute_value(f, "MK_TYPE", markTypeB))
            facesB->push_back(f);
    }
}

void SPT_ToKernelFaces(bool clear, std::vector<tag_t>* kernelFaces, const std::vector<tag_t>& hostFaces) {
    if (clear) kernelFaces->clear();
    // Null tags and faces without a kernel face are skipped, so the result can be shorter than the
    // input and positions need not match.
    for (tag_t f : hostFaces)
        if (tag_t k = f ? K::Of(f) : NULL_TAG) kernelFaces->push_back(k);
}

// Strict mode demands two faces or more, a second side and a place for every face. Relaxed mode
// accepts less: an empty list or a single side gives true, with end2Faces empty.
bool SPT_FaceSeparateEndCuts(const std::vector<tag_t>& endCutFaces, bool relaxed, tag_t profileBody,
                             const char* profileName, std::vector<tag_t>* end1Faces, std::vector<tag_t>* end2Faces) {
    end1Faces->clear();
    end2Faces->clear();
    LogService* log = SPT_GetLogServer();
    // The two placeholders take the body and the name, which each call passes ahead of the values
    // for its own message.
    const char* header = "SPT_FaceSeparateEndCuts profile %u, %s\n  ";
    const char* name = profileName ? profileName : "";
    if (!relaxed && endCutFaces.size() < 2) {
        if (log)
            log->ErrorWithContext(__FILE__, __LINE__, header, "Expect a minimum of 2 Endcut faces but found only %u",
                                  profileBody, name, static_cast<unsigned>(endCutFaces.size()));
        return false;
    }
    SPT_GrowConnectedFaces(endCutFaces, end1Faces);
    std::vector<tag_t> rest;
    SPT_SubtractFaces(&rest, endCutFaces, *end1Faces);
    if (rest.empty()) {
        if (relaxed) return true;
        if (log) log->ErrorWithContext(__FILE__, __LINE__, header, "Endcut side2 faces missing", profileBody, name);
        return false;
    }
    SPT_GrowConnectedFaces(rest, end2Faces);
    std::vector<tag_t> leftOver;
    SPT_SubtractFaces(&leftOver, rest, *end2Faces);
    // Each face left over joins the end whose faces (those added so far
    // included) come nearer to it.
    for (tag_t f : leftOver) {
        double d1 = SPT_NO_DISTANCE, d2 = SPT_NO_DISTANCE;
        tag_t n1 = NULL_TAG, n2 = NULL_TAG;
        Math::Point3 a, b;
        SPT_AskClosestEntityToEntity(*end1Faces, f, &d1, &n1, &a, &b);
        SPT_AskClosestEntityToEntity(*end2Faces, f, &d2, &n2, &a, &b);
        // Equal distances go to end 1. An end without a measured face cannot win, and a face
        // measured from neither end joins neither list.
        if (n1 && (!n2 || !(d1 > d2)))
            end1Faces->push_back(f);
        else if (n2)
            end2Faces->push_back(f);
    }
    if (relaxed) return true;
    // Catches faces that joined neither end: with 5 faces in and 2 + 2 sorted, one is missing.
    if (end1Faces->size() + end2Faces->size() != endCutFaces.size()) {
        if (log)
            log->ErrorWithContext(__FILE__, __LINE__, header,
                                  "Sum of %u EndCut1 faces and %u EndCut2 faces does not match total number of %u "
                                  "EndCut faces\nSee face attribute VUZ_TYPE=EndCut",
                                  profileBody, name, static_cast<unsigned>(end1Faces->size()),
                                  static_cast<unsigned>(end2Faces->size()),
                                  static_cast<unsigned>(endCutFaces.size()));
        return false;
    }
    return true;
}

}  // namespace Ship
}  // namespace Vemo
