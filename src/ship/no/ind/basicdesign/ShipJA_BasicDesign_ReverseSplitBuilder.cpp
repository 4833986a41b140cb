// The reverse-split tool: where an intersection seam lets a splitting
// structure divide other structures, the designer picks which of those
// stop being divided; they leave the old seams (or the splitting structure
// leaves the seam's definition), and a new intersection seam lets their
// solid output divide the splitting structure instead.
#include "ship/no/ind/ShipJA_BasicDesign_ReverseSplitBuilder_SchemaRegistrant.h"

#include <algorithm>
#include <set>
#include <vector>

#include "ship/no/ind/ShipJA_BasicDesign_SeamBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_FeatureParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Seam_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/attr.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_attribute.h"
#include "vemo/om_host.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

using Ship::BasicDesign::FeatureParms;
namespace BdUtils = Ship::BasicDesign::Utils;

namespace {

const char kReverseSplitSource[] = "ShipJA_BasicDesign_ReverseSplitBuilder";
const int kReverseSplitInvalid = 670156;

bool ReverseSplitIsSolidEntity(tag_t entity) { return OBJ_ask_type(entity) == OBJ_TYPE_SOLID_BODY; }

// The parts that basic-design builders made features in carry the part
// attribute "Basic Design".
bool ReverseSplitIsBasicDesignPart(PART_part* part) {
    const tag_t holder = part ? ES_get_part_attribute_from_part(OM_ask_object_tag(part)) : NULL_TAG;
    if (!holder) return false;
    for (const Attr::UserAttribute& attribute : Attr::GetUserAttributes(holder))
        if (attribute.title.str() == "Basic Design") return true;
    return false;
}

std::vector<PART_part*> ReverseSplitBasicDesignParts() {
    std::vector<PART_part*> parts;
    for (PART_part* part : PART_ask_loaded_parts())
        if (ReverseSplitIsBasicDesignPart(part)) parts.push_back(part);
    return parts;
}

CM_part* ReverseSplitFeatureModelOf(PART_part* part) { return part ? PART_ask_cm_part_of_part_p(part) : nullptr; }

}  // namespace

void ReverseSplitBuilder::InitCreate(PART_part* part, unsigned int splitting) {
    init_builder(part);
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    {
        OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
        OM::SetReferencedSubObject(this, m_splittingShipStructureAttId, SELECT_OBJECTFactory::Create(owner));
        OM::SetReferencedSubObject(this, m_splitShipStructureAttId, SELECT_create_object_list());
        OM::SetReferencedSubObject(this, m_seamFrecsSetAttId, OM::OM_create_set());
    }
    if (splitting) ReplaceSplittingShipStructure(splitting);
}

char* ReverseSplitBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ReverseSplitBuilder");
}

void ReverseSplitBuilder::ReplaceSplittingShipStructure(tag_t object) {
    if (!object || PART_ask_loaded_parts().empty()) return;
    if (m_splitShipStructure) m_splitShipStructure->Clear();
    m_subsystemToSystem.Clear();
    m_systemToSubsystem.Clear();
    if (m_seamFrecsSet) m_seamFrecsSet->Clear();

    for (PART_part* part : ReverseSplitBasicDesignParts()) SHIP_UTILS_loadPartOfObject(OM_ask_object_tag(part));
    std::set<tag_t> seams;
    for (PART_part* part : ReverseSplitBasicDesignParts()) {
        CM_part* model = ReverseSplitFeatureModelOf(part);
        if (!model) continue;
        for (FEATURE_RECORD* record : FREC_ask_all_frecs_of_part(model))
            Ship::BasicDesign::Seam::GetSplitStructure(record, object, m_subsystemToSystem, m_systemToSubsystem,
                                                       seams);
    }
    if (m_seamFrecsSet)
        for (tag_t seam : seams) m_seamFrecsSet->Insert(seam);
    if (!m_splitShipStructure) return;
    // The pieces in the order of the structures, each structure's in the
    // order they were entered.
    std::vector<tag_t> structures = m_systemToSubsystem.Keys();
    std::sort(structures.begin(), structures.end());
    for (tag_t structure : structures)
        for (tag_t piece : m_systemToSubsystem.Find(structure))
            if (const tag_t used = BdUtils::AskUsingTagFromParmsToBuilder(piece)) m_splitShipStructure->Add(used);
}

std::vector<tag_t> ReverseSplitBuilder::CollectSplitOutput() const {
    std::vector<tag_t> collected;
    if (!m_splitShipStructure) return collected;
    std::set<tag_t> done;
    for (tag_t object : m_splitShipStructure->GetObjects()) {
        if (!object) continue;
        const tag_t structure = m_subsystemToSystem.Find(Ship::Kernel::Prototype(object));
        if (!structure || !done.insert(structure).second) continue;
        auto* record = dynamic_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(structure));
        auto* parms = record ? dynamic_cast<FeatureParms*>(FREC_ask_parms_of_frec(record)) : nullptr;
        if (!parms) continue;
        std::vector<tag_t> output;
        parms->GetOutputEntities(output);
        for (tag_t stored : output) {
            // Output held through a reference (a body reference) stands for
            // the model entity the seams and builders work with.
            const tag_t resolved = BdUtils::AskZanEidOfTaggedObject(stored);
            const tag_t entity = resolved ? resolved : stored;
            // A body object belongs to the record that holds it, whatever
            // later features did to its faces.
            FEATURE_RECORD* maker = FREC_ask_frec_of_object(entity);
            if (!maker) maker = BdUtils::AskFeatureOfEntity(entity);
            if ((!maker || maker == record) &&
                std::find(collected.begin(), collected.end(), entity) == collected.end())
                collected.push_back(entity);
        }
    }
    return collected;
}

void ReverseSplitBuilder::ReverseOldSeams(tag_t splitting, const std::vector<tag_t>& collected) {
    const tag_t prototype = Ship::Kernel::Prototype(splitting);
    std::vector<tag_t> seams;
    if (m_seamFrecsSet) seams = m_seamFrecsSet->Members();
    std::sort(seams.begin(), seams.end());
    for (tag_t seamTag : seams) {
        auto* record = dynamic_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(seamTag));
        if (!record) continue;
        SeamBuilder* builder = SeamBuilderFactory::object(record->GetPart(), record);
        BdUtils::TemporaryBuilderGuard temporary(OM_ask_object_tag(builder));
        SELECT_OBJECT_list* structures = builder->GetShipStructure();
        SELECT_OBJECT_list* definitions = builder->GetDefinitionObjects();
        if (!structures || structures->GetSize() == 0) {
            temporary.Destroy();
            continue;
        }
        // The definition object that is the splitting structure, or a
        // linked copy of it.
        tag_t found = NULL_TAG;
        bool linkedCopy = false;
        if (definitions)
            for (tag_t definition : definitions->GetObjects()) {
                if (Ship::Kernel::Prototype(definition) == prototype) {
                    found = definition;
                    break;
                }
                if (Ship::ResolveLinkedEntity(Ship::Kernel::Prototype(definition)) == prototype) {
                    found = definition;
                    linkedCopy = true;
                    break;
                }
            }
        bool deleteSeam = false;
        bool changed = false;
        if (ReverseSplitIsSolidEntity(structures->GetObject(0))) {
            if (found && definitions) {
                definitions->Remove(found);
                changed = true;
                deleteSeam = definitions->GetSize() == 0;
            }
        } else {
            for (tag_t entity : collected) structures->Remove(entity);
            changed = true;
            deleteSeam = structures->GetSize() == 0;
        }
        if (changed && !deleteSeam) {
            FEATURE_RECORD* edited = record;
            BdUtils::RaiseCommitCode(builder->commit_feature(&edited), kReverseSplitSource, __LINE__);
            UPDATE_log_object_to_update(seamTag);
        }
        temporary.Destroy();
        if (deleteSeam) {
            UPDATE_log_object_to_delete(seamTag);
            if (auto* seam = dynamic_cast<FeatureParms*>(FREC_ask_parms_of_frec(record))) {
                // The seam's output entities include the bodies it only
                // reads (its ship structures and crossing plates, through
                // their body references): those stay with their builders.
                std::vector<tag_t> output;
                seam->GetOutputEntities(output);
                for (tag_t entity : output)
                    if (!ReverseSplitIsSolidEntity(entity) || FREC_ask_frec_of_object(entity) == record)
                        UPDATE_log_entity_to_be_deleted(entity);
            }
        }
        if (found && linkedCopy && (changed || deleteSeam)) UPDATE_log_entity_to_delete(found);
    }
}

void ReverseSplitBuilder::CreateReversedSeam(tag_t splitting, const std::vector<tag_t>& collected) {
    const tag_t prototype = Ship::Kernel::Prototype(splitting);
    // The splitting structure's part: that of the record holding it (a body
    // object), else the part the object lies in.
    FEATURE_RECORD* holder = prototype ? FREC_ask_frec_of_object(prototype) : nullptr;
    CM_part* model = holder ? holder->GetPart() : ReverseSplitFeatureModelOf(PART_ask_part_of_object(prototype));
    // The old seams are gone by now: without the bodies the new seam needs,
    // the tool fails and its mark brings the old seams back.
    if (!prototype || !model)
        ERROR_raise(kReverseSplitSource, __LINE__, kReverseSplitInvalid, "The splitting structure has no body.");
    std::vector<tag_t> definitions;
    for (tag_t entity : collected) {
        // A body carried across the update by its record comes back as 0
        // when the record no longer builds one.
        if (!entity)
            ERROR_raise(kReverseSplitSource, __LINE__, kReverseSplitInvalid, "The structures to reverse have no body.");
        if (ReverseSplitIsSolidEntity(entity))
            if (const tag_t used = BdUtils::AskUsingTagFromParmsToBuilder(entity)) definitions.push_back(used);
    }
    // Only curves (profile systems) were taken out: they divide no plate.
    if (definitions.empty()) return;
    SeamBuilder* builder = SeamBuilderFactory::object(model, nullptr);
    BdUtils::TemporaryBuilderGuard temporary(OM_ask_object_tag(builder));
    builder->GetShipStructure()->Add(prototype);
    builder->SetDefinitionMethod(JA_SEAM_BUILDER_DefinitionMethods_CurvesPlanesShip);
    builder->SetType(JA_SEAM_BUILDER_Types_Intersection);
    for (tag_t definition : definitions) builder->GetDefinitionObjects()->Add(definition);
    FEATURE_RECORD* created = nullptr;
    const int code = builder->commit_feature(&created);
    temporary.Destroy();
    BdUtils::RaiseCommitCode(code, kReverseSplitSource, __LINE__);
}

tag_t ReverseSplitBuilder::commit() {
    const tag_t splitting = m_splittingShipStructure ? m_splittingShipStructure->GetValue() : NULL_TAG;
    const std::vector<tag_t> collected = CollectSplitOutput();
    BdUtils::WorkPartGuard workPart;
    try {
        // The old seams change and the new one is made under one mark: a
        // failure anywhere leaves the old seams as they were and makes none.
        BdUtils::ToolUndoMark mark("Reverse Split");
        // The update may build the bodies anew, and it deletes the division
        // that used them last together with whatever it alone held: a body
        // is carried across it by the record that builds it.
        auto stable = [](tag_t entity) {
            if (ReverseSplitIsSolidEntity(entity))
                if (FEATURE_RECORD* builder = FREC_ask_frec_of_object(entity)) return OM_ask_object_tag(builder);
            return entity;
        };
        auto current = [](tag_t stored) {
            FEATURE_RECORD* builder = FREC_ask_frec_of_object(stored);
            return builder && OM_ask_object_tag(builder) == stored ? FREC_ask_body(builder) : stored;
        };
        const tag_t stableSplitting = stable(Ship::Kernel::Prototype(splitting));
        std::vector<tag_t> stableCollected;
        for (tag_t entity : collected) stableCollected.push_back(stable(entity));
        if (!collected.empty() && splitting) ReverseOldSeams(splitting, collected);
        if (const int code = UPDATE_do_update()) BdUtils::RaiseCommitCode(code, kReverseSplitSource, __LINE__);
        if (!collected.empty() && splitting) {
            std::vector<tag_t> after;
            for (tag_t stored : stableCollected) after.push_back(current(stored));
            CreateReversedSeam(current(stableSplitting), after);
        }
        mark.Keep();
    } catch (Error::Exception& e) {
        e.SetLocation(kReverseSplitSource, __LINE__);
        throw;
    }
    return NULL_TAG;
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
