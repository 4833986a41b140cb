// The rebase builder: the manufacturing end cuts of design elements brought
// back in line with their design end cuts.
#include <exception>
#include <utility>
#include <vector>

#include "ship/no/ind/ShipJA_EndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_RebaseBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_EndCutParms_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_Constants.h"
#include "ship/no/ind/core/ship_building_tools.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/jam.h"
#include "vemo/link.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

// For each selected element, DoRebase finds the design and manufacturing feature groups, gathers
// the end cuts of both, pairs them by index and hands each pair to SynchronizeEndCut. That method
// opens a builder on either cut, clones the design one onto the manufacturing placement, commits
// and runs an update. Pairing rests on list order, so ReorderEndCuts has to run before the pairs
// are processed. The elements share the session's work part and work occurrence, which WorkContext
// restores after each one. Elements that cannot be paired are skipped, while a failed
// synchronization raises and ends the run.
const char kRebaseBuilderSource[] = "src/ship/no/ind/ShipJA_RebaseBuilder";
const int kRebaseNoManufacturingData = 3686474;

// Null for a zero tag, a tag without an object or an object of another class. The class is checked
// first because the static_cast itself verifies nothing.
FEATURE_RECORD* rebaseRecordOf(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId) ? static_cast<FEATURE_RECORD*>(o) : nullptr;
}

// Null both when the tag is no feature record and when the record's parameters are of another
// kind, so callers need a single test.
Ship::EndCutParms* endCutOf(tag_t tag) {
    FEATURE_RECORD* r = rebaseRecordOf(tag);
    return r ? dynamic_cast<Ship::EndCutParms*>(r->GetParms()) : nullptr;
}

// The face an end cut is placed on, as it is displayed now.
tag_t displayedPlacementFace(tag_t endCut) {
    Ship::EndCutParms* p = endCutOf(endCut);
    return p && p->GetPlacementFace() ? MOD_UI_disp_entity_of_ref(OM_ask_object_tag(p->GetPlacementFace()))
                                      : NULL_TAG;
}

// Puts the work part and work occurrence back as they were when it was
// made, however the scope is left.
class WorkContext {
public:
    WorkContext() : m_part(CONTEXT_ask_work_part()), m_occ(CONTEXT_ask_work_occ()) {}
    ~WorkContext() {
        // The occurrence goes back first; the part is then set only if it still differs from the
        // saved one.
        if (m_occ) CONTEXT_set_work_occ_quiet(m_occ);
        if (m_part && CONTEXT_ask_work_part() != m_part) CONTEXT_set_work_part_quiet(m_part);
    }
    WorkContext(const WorkContext&) = delete;
    WorkContext& operator=(const WorkContext&) = delete;

private:
    PART_part* m_part;
    tag_t m_occ;
};

// An end-cut builder of the part for the end cut, made through the ship
// collection without a journal line.
EndCutBuilder* createEndCutBuilder(PART_part* part, tag_t endCut) {
    JAM::ProgramCall create(OM_ask_object_tag(part));
    create.AddTag(endCut);
    if (int code = JAM::CallMember("Features.ShipCollection", 0, "CreateEndCutBuilder", create, false))
        ERROR_raise(kRebaseBuilderSource, __LINE__, code, "Rebase: Create ShipEndCut Feature Builder Failed");
    // The end cut was the one argument added, at index 0; the new builder's tag is read back from
    // index 1.
    auto* builder = dynamic_cast<EndCutBuilder*>(TAG_ask_pointer_of_tag(*create.Out<tag_t>(1)));
    if (!builder)
        ERROR_raise(kRebaseBuilderSource, __LINE__, ERROR_NULL_PTR, "Rebase: Create ShipEndCut Feature Builder Failed");
    return builder;
}

}  // namespace

char* RebaseBuilder::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.RebaseBuilder"); }

void RebaseBuilder::InitCreate(PART_part* part) {
    init_builder(part);
    PART_part* owner = ask_owning_part();
    // The selection list below is created while this scope is active, in the owning part's
    // partition, or in the current one when there is no owner.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_designElementToRebaseAttId, SELECT_create_object_list());
}

// Appends to endCuts without clearing it and keeps the group's member order, which later decides
// the pairing. A tag that is no feature record leaves the list as it was.
void RebaseBuilder::GetFeatrueGroupEndCut(tag_t group, std::vector<tag_t>& endCuts) {
    FEATURE_RECORD* g = rebaseRecordOf(group);
    if (!g) return;
    for (FEATURE_RECORD* member : FSET_ask_group_members(g))
        if (member && dynamic_cast<Ship::EndCutParms*>(member->GetParms())) endCuts.push_back(OM_ask_object_tag(member));
}

// Works on exactly two cuts per side; other counts keep their group order. The extract map of the
// manufacturing data record tells which extracted face came from which design face. If no entry
// links the first design face to the first manufacturing face, the two manufacturing cuts are
// swapped. With sources {F1, F2}, extracted {M1, M2}, design[0] on F1 and manufacturing[0] on M2,
// neither entry matches, so the swap puts the cut on M1 first.
void RebaseBuilder::ReorderEndCuts(const std::vector<tag_t>& design, std::vector<tag_t>& manufacturing) {
    if (design.size() != 2 || manufacturing.size() != 2) return;
    tag_t designFace = displayedPlacementFace(design[0]);
    tag_t manufacturingFace = displayedPlacementFace(manufacturing[0]);
    FEATURE_RECORD* first = rebaseRecordOf(design[0]);
    FEATURE_RECORD* mfgData = first ? FREC_ask_frec_from_name(first->GetPart(), Ship::kMfgDataName.utf8_str()) : nullptr;
    if (!mfgData) return;
    std::vector<tag_t> sources, extracted;
    // A map that cannot be read says nothing about the order: it is kept,
    // as without a manufacturing copy.
    if (FERREL_ask_extract_map(mfgData, &sources, &extracted) != 0) return;
    // Both lists are read in parallel: extracted[i] is the counterpart of sources[i].
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (sources[i] == designFace && extracted[i] == manufacturingFace) return;
    std::swap(manufacturing[0], manufacturing[1]);
}

void RebaseBuilder::SynchronizeEndCut(PART_part* part, tag_t manufacturing, tag_t design) {
    // A builder that cannot be made is reported as such, not as a failed copy.
    EndCutBuilder* designBuilder = createEndCutBuilder(part, design);
    EndCutBuilder* manufacturingBuilder = nullptr;
    try {
        manufacturingBuilder = createEndCutBuilder(part, manufacturing);
    } catch (...) {
        // The second try block has not been entered yet, so the design builder must be released
        // here before the error travels on.
        JAX_destroy_builder(designBuilder);
        throw;
    }
    try {
        Ship::EndCutParms* parms = endCutOf(manufacturing);
        if (!parms) ERROR_raise(kRebaseBuilderSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS, nullptr);
        // Face and edge come from the manufacturing cut, so the design settings are cloned onto
        // its own placement and not onto the design's.
        tag_t face = parms->GetPlacementFace()
                         ? MOD_UI_disp_entity_of_ref(OM_ask_object_tag(parms->GetPlacementFace()))
                         : NULL_TAG;
        tag_t edge = parms->GetPlacementEdge()
                         ? MOD_UI_disp_entity_of_ref(OM_ask_object_tag(parms->GetPlacementEdge()))
                         : NULL_TAG;
        manufacturingBuilder->SetSelectionType(JA_END_CUT_BUILDER_SelectionTypes_FaceAndEdge);
        designBuilder->CloneToWorkOcc(face, edge, &manufacturingBuilder);
        // Passing in the existing record makes the commit edit this manufacturing cut.
        FEATURE_RECORD* record = rebaseRecordOf(manufacturing);
        if (int code = manufacturingBuilder->commit_feature(&record))
            ERROR_raise(kRebaseBuilderSource, __LINE__, code, nullptr);
        // The update that follows takes the builders away.
        UPDATE_log_object_to_delete(designBuilder->ask_tag());
        // Cleared once queued for deletion, so that the handler below does not destroy the same
        // builder again if a later step throws.
        designBuilder = nullptr;
        UPDATE_log_object_to_delete(manufacturingBuilder->ask_tag());
        manufacturingBuilder = nullptr;
        UPDATE_do_update();
    } catch (std::exception& caught) {
        Error::Exception e = Error::Severe::Convert(caught);
        e.SetLocation(kRebaseBuilderSource, __LINE__);
        // The code is read before the exception is acknowledged, and raised again below with a
        // general message, so the caller still gets the original number.
        const int code = e.askCode();
        e.Acknowledge();
        for (EndCutBuilder* b : {designBuilder, manufacturingBuilder})
            if (b) JAX_destroy_builder(b);
        ERROR_raise(kRebaseBuilderSource, __LINE__, code, "Failed to do Rebase");
    }
}

// result starts at 0 and becomes kRebaseNoManufacturingData if at least one element reports mode
// -1; later successes do not reset it. The other skips leave it unchanged, so 0 does not prove
// that every element was rebased.
void RebaseBuilder::DoRebase(RebaseBuilder* builder, int* result) {
    if (!builder || !result)
        ERROR_raise(kRebaseBuilderSource, __LINE__, ERROR_NULL_PTR, "No rebase builder or no result.");
    *result = 0;
    SELECT_OBJECT_list* selection = builder->GetDesignElementToRebase();
    if (!selection) return;
    const std::vector<tag_t> elements = selection->GetObjects();
    if (elements.empty()) return;
    for (tag_t element : elements) {
        if (Ship::SHIP_BUILDING_TOOLS_GetMfgMode(element) == -1) {
            *result = kRebaseNoManufacturingData;
            continue;
        }
        // An occurrence is rebased as the work occurrence; the work part and
        // occurrence are as before once the element is done, whatever happens.
        WorkContext restore;
        PART_part* part = nullptr;
        if (OCC_is_part_occurrence(element)) {
            // The occurrence is loaded fully before its part is asked for and before it becomes
            // the work occurrence.
            Ship::SHIP_BUILDING_TOOLS_FullyLoadPart(element);
            part = OCC_ask_part_of_part_occ(element);
            CONTEXT_set_work_occ_quiet(element);
        } else {
            part = Ship::PartOfTag(element);
        }
        if (!part || Ship::SHIP_BUILDING_TOOLS_GetMfgMode(OM_ask_object_tag(part)) == -1) continue;
        tag_t designGroup = NULL_TAG, manufacturingGroup = NULL_TAG;
        Ship::SHIP_BUILDING_TOOLS_GetFeatureGroup(element, &designGroup, &manufacturingGroup);
        if (!designGroup || !manufacturingGroup) continue;
        std::vector<tag_t> design, manufacturing;
        GetFeatrueGroupEndCut(designGroup, design);
        GetFeatrueGroupEndCut(manufacturingGroup, manufacturing);
        // Pairing by index needs equal counts: two design cuts against one manufacturing cut leave
        // the element untouched.
        if (design.empty() || design.size() != manufacturing.size()) continue;
        ReorderEndCuts(design, manufacturing);
        // Each pair is committed and updated on its own, so if the second raises, the first has
        // already been through its update.
        for (std::size_t i = 0; i < design.size(); ++i) SynchronizeEndCut(part, manufacturing[i], design[i]);
    }
}

}  // namespace ShipJA
}  // namespace Vemo
