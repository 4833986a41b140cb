// The display-solid tool: the picked objects lead to the structures (systems
// or their pieces) they belong to, and each structure's solid bodies are
// shown as one preview body, in the colour of the structure's output.
#include "ship/no/ind/ShipJA_BasicDesign_DisplaySolidBuilder_SchemaRegistrant.h"

#include <set>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_FeatureParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "vemo/display_state.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/kernel_combine.h"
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

const char kDisplaySolidSource[] = "src/ship/no/ind/ShipJA_BasicDesign_DisplaySolidBuilder";

// The colour of the structure's output: that of the first output entity of
// its feature; -1 (the preview's own) without one.
int DisplaySolidColourOf(const FeatureParms* parms) {
    FEATURE_RECORD* record = BdUtils::AskOwningFeatureOfParms(parms);
    auto* feature = record ? dynamic_cast<FeatureParms*>(FREC_ask_parms_of_frec(record)) : nullptr;
    if (!feature) return -1;
    std::vector<tag_t> output;
    feature->GetOutputEntities(output);
    return output.empty() ? -1 : DISPLAY_ask_color(output.front());
}

}  // namespace

void DisplaySolidBuilder::InitCreate(PART_part* part) {
    init_builder(part);
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    SetShipStructure(SELECT_create_object_list());
}

char* DisplaySolidBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.DisplaySolidBuilder");
}

tag_t DisplaySolidBuilder::commit() {
    std::vector<FeatureParms*> structures;
    std::set<FeatureParms*> seen;
    if (m_shipStructure)
        for (tag_t object : m_shipStructure->GetObjects())
            if (FeatureParms* parms = Ship::BasicDesign::SubSystems::GetSubSystemFromZanObject(object))
                if (seen.insert(parms).second) structures.push_back(parms);

    // Structures that never made their solids make them first.
    bool logged = false;
    for (FeatureParms* parms : structures)
        if (!parms->AreThereSolidBodies())
            if (FEATURE_RECORD* record = BdUtils::AskOwningFeatureOfParms(parms)) {
                UPDATE_log_object_to_update(OM_ask_object_tag(record));
                logged = true;
            }
    // A failed update reaches the caller: the structures it should have
    // built have no solids to show.
    if (logged) BdUtils::RaiseCommitCode(UPDATE_do_hidden_update(), kDisplaySolidSource, __LINE__);

    for (FeatureParms* parms : structures) {
        std::vector<int> bodies;
        parms->GetSolidBodies(bodies);
        std::vector<tag_t> live;
        for (int body : bodies) {
            logical alive = 0;
            if (body > 0 && QG_ENTITY_is(static_cast<tag_t>(body), &alive) == 0 && alive)
                live.push_back(static_cast<tag_t>(body));
        }
        if (live.empty()) continue;
        // One preview per structure: its bodies, copied side by side into
        // one body, so that none hides another and the structure's own
        // bodies stay with it.
        tag_t combined = NULL_TAG;
        QG_BODY_combine_copies(static_cast<int>(live.size()), live.data(), &combined);
        if (!BdUtils::TempDisplayAddBody(parms, DisplaySolidColourOf(parms), static_cast<int>(combined)))
            QG_ENTITY_delete(1, &combined);
    }
    BdUtils::RaiseCommitCode(UPDATE_do_hidden_update(), kDisplaySolidSource, __LINE__);
    return NULL_TAG;
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
