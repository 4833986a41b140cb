// The delete-seam tool: each picked seam curve takes the object it was made
// from out of its seam's definition; a seam left with nothing is deleted, any
// other feature reached is brought up to date.
#include "ship/no/ind/ShipJA_BasicDesign_DeleteSeamBuilder_SchemaRegistrant.h"

#include <map>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_Seam_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/error.h"
#include "vemo/feature.h"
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

namespace BdUtils = Ship::BasicDesign::Utils;

namespace {

const char kDeleteSeamSource[] = "ShipJA_BasicDesign_DeleteSeamBuilder";

}  // namespace

void DeleteSeamBuilder::InitCreate(PART_part* part) {
    init_builder(part);
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_seamsAttId, SELECT_create_object_list());
}

char* DeleteSeamBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.DeleteSeamBuilder");
}

tag_t DeleteSeamBuilder::commit() {
    if (!m_seams) return NULL_TAG;
    // The work part goes back before anything is raised.
    BdUtils::WorkPartGuard workPart;
    try {
        BdUtils::ToolUndoMark mark("Delete Seam");
        // The curves of each feature, features in ascending tag order so
        // that the outcome does not depend on the order of the picks.
        std::map<tag_t, std::vector<tag_t>> curvesOfFeature;
        for (tag_t object : m_seams->GetObjects()) {
            const tag_t prototype = Ship::Kernel::Prototype(object);
            if (!prototype) continue;
            SHIP_UTILS_loadPartOfObjectAndJournal(prototype);
            FEATURE_RECORD* record = BdUtils::AskFeatureOfEntity(prototype);
            if (!record) continue;
            curvesOfFeature[OM_ask_object_tag(record)].push_back(prototype);
        }
        for (const auto& entry : curvesOfFeature) {
            if (entry.second.empty()) continue;
            auto* record = static_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(entry.first));
            BdUtils::MakeWorkPartOfFeature(record);
            auto* seam = dynamic_cast<Ship::BasicDesign::Seam*>(FREC_ask_parms_of_frec(record));
            if (seam && seam->RemoveSeamObjectDefinitions(entry.second))
                UPDATE_log_object_to_delete(entry.first);
            else
                UPDATE_log_object_to_update(entry.first);
        }
        if (const int code = UPDATE_do_update()) BdUtils::RaiseCommitCode(code, kDeleteSeamSource, __LINE__);
        mark.Keep();
    } catch (Error::Exception& e) {
        e.SetLocation(kDeleteSeamSource, __LINE__);
        throw;
    }
    return NULL_TAG;
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
