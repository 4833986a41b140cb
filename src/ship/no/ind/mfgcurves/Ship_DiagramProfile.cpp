/*
 * Prepares one profile body for a diagram: reads who it is, sorts its faces by the marks on them
 * and hands the edge marker the lists it fills. Identity and faces both start by emptying what an
 * earlier profile left, so one object can serve several profiles in turn. Faces are found through
 * the kernel body, then carried back to host faces and, for an occurrence body, on to that
 * occurrence's faces. The topology lists are filled only once a marker has been started on them.
 */
#include "ship/no/ind/mfgcurves/Ship_DiagramProfile.h"

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

bool diagramFaceMarked(tag_t face, const char* title, const std::string& value) {
    // An empty wanted value matches no face, even one whose attribute is empty, so a tool without
    // a molding-line type gets an empty list.
    if (value.empty()) return false;
    UString held;
    return SHIP_UTILS_GetAttributeValue(face, title, &held) && EqualIgnoringCase(held.str(), value);
}

}  // namespace

void DiagramProfileIdentity::Identify(tag_t profileBody) {
    // Clearing first resets the part, which is set below only when an owner is found and would
    // otherwise keep the previous profile's.
    Clear();
    body = profileBody;
    if (!SHIP_UTILS_GetAttributeValue(body, "SA_NAME", &name) || name.str().empty()) name = OBJ_ask_name(body);
    const tag_t prototype = OCC_is_occurrence(body) ? OCC_ask_prototype(body) : body;
    if (PART_part* owner = PART_ask_part_of_object(prototype)) part = OM::OM_ask_object_tag(owner);
    fileName = UString(SPT_AskPartFileName(body).c_str());
    label = UString((name.str() + "; " + fileName.str()).c_str());
}

DiagramFacesResult DiagramCollectProfileFaces(tag_t body, const std::string& baseLineType,
                                              const std::string& moldingLineType, DiagramProfileFaces* faces,
                                              const std::function<void(tag_t face)>& visit) {
    faces->Clear();
    const tag_t kernelBody = TOPOL_ask_kernel_entity(body);
    if (!kernelBody) return DIAGRAM_FACES_NO_KERNEL_BODY;
    int count = 0;
    tag_t* kernelFaces = nullptr;
    QG_BODY_ask_faces(kernelBody, &count, &kernelFaces);
    // A null array gives an empty range whatever the count says; the tags are copied so that the
    // host's array can be freed at once.
    std::vector<tag_t> all(kernelFaces, kernelFaces + (kernelFaces ? count : 0));
    SM_free(kernelFaces);
    if (all.empty()) return DIAGRAM_FACES_MISSING;
    const tag_t partOccurrence = OCC_is_occurrence(body) ? OCC_ask_part_occ(body) : NULL_TAG;
    for (tag_t kernelFace : all) {
        tag_t face = TOPOL_ask_object_of_kernel(kernelFace);
        if (face && partOccurrence) face = OCC_find_occurrence(partOccurrence, face);
        // A kernel face without a host face, or without an occurrence in this part occurrence, is
        // passed over and not visited either.
        if (!face) continue;
        if (diagramFaceMarked(face, "MK_TYPE", baseLineType)) faces->baseLine.push_back(face);
        if (diagramFaceMarked(face, "MK_TYPE", moldingLineType)) faces->moldingLine.push_back(face);
        if (diagramFaceMarked(face, "VUZ_TYPE", "EndCut")) faces->endCut.push_back(face);
        if (visit) visit(face);
    }
    return DIAGRAM_FACES_OK;
}

void DiagramProfileTopology::Clear() {
    baseLineFaces.clear();
    end1Faces.clear();
    end2Faces.clear();
    boundaries.clear();
    faceLoops.clear();
    faceOrder.clear();
}

bool DiagramProfileTopology::StartMarker(SptEdgeMarker& marker, LogService* log, const char* header,
                                         const UString& label) {
    return marker.Initialize(log, header, label.utf8_str(), &baseLineFaces, &faceLoops, &boundaries, &faceOrder);
}

}  // namespace Ship
}  // namespace Vemo
