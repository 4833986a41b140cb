// Marks features as manufacturing features or takes the mark away.
#include "ship/no/ind/ShipJA_FeaturesToTagBuilder_SchemaRegistrant.h"
#include "vemo/commit_services.h"
#include "vemo/feature.h"
#include "vemo/om_host.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

// Prepares a builder with a selection list for features, and switches the manufacturing mark of
// one feature at a time. InitCreate makes the list; DoManageFeatureTag goes from a feature's tag
// through its record to its parameters and uses neither the list nor the builder it is passed.
void FeaturesToTagBuilder::InitCreate(PART_part* part) {
    init_builder(part);
    // Has to stand before the list is created, so that the list is made under the part's
    // partition; without a part the current partition serves.
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_featureToTagAttId, SELECT_create_object_list());
}

void FeaturesToTagBuilder::DoManageFeatureTag(FeaturesToTagBuilder*, bool tag, tag_t feature) {
    FEATURE_RECORD* record = FREC_ask_frec_of_object(feature);
    FEATURE_PARMS* parms = record ? record->GetParms() : nullptr;
    if (!parms) return;
    int mark = FEATURE_PARMS_ask_mfg_design_mode_tag(parms);
    // Writes only on a real change: marking a feature whose mark is already 1 sets nothing.
    if (tag && mark == 0)
        FEATURE_PARMS_set_mfg_design_mode_tag(parms, 1);
    else if (!tag && mark == 1)
        FEATURE_PARMS_set_mfg_design_mode_tag(parms, 0);
}

char* FeaturesToTagBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.FeaturesToTagBuilder");
}

}  // namespace ShipJA
}  // namespace Vemo
