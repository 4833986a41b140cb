// The knuckled profiles builder: creating it initialises the knuckled
// profiles tool and finds the work part's knuckled profiles; committing it
// hands the tool the placement of the tab-note group and draws one diagram
// per profile, each below the one before.

#include "ship/no/ind/ShipJA_KnuckledProfilesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TabNoteCfgBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/mfgcurves/Ship_DiagramCommit.h"
#include "ship/no/ind/mfgcurves/Ship_KnuckledProfiles.h"
#include "vemo/error.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char kKnuckledBuilderSource[] = "src/ship/no/ind/ShipJA_KnuckledProfilesBuilder";
enum { kKnuckledNoSettings = 3685055 };

}  // namespace

void KnuckledProfilesBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    PART_part* owner = init_feat_builder_in_owning_part(cm, record);
    // The tab-note group belongs to the builder whether or not it was made on
    // a feature record: a commit always reads the placement from it.
    {
        OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
        OM::SetReferencedSubObject(this, m_tabNoteGroupAttId, Ship::TabNoteCfgBuilderFactory::Create(owner));
    }
    if (record) ConvertFrecToBuilderData(record);
    Ship::KnuckledProfiles* tool = Ship::KNUCKLED_PROFILES_get_class_mutator();
    if (!tool->Initialize(Ship::GetDefaultLogServer()))
        ERROR_raise(kKnuckledBuilderSource, __LINE__, kKnuckledNoSettings, "KnuckledProfiles Initialisation Failed");
    tool->FindProfileBodies();
}

void KnuckledProfilesBuilder::implement_destroy() {
    Ship::KnuckledProfiles* tool = Ship::KNUCKLED_PROFILES_get_class_mutator();
    tool->SetLogServer(nullptr);
    tool->Clear();
}

void KnuckledProfilesBuilder::ConvertFrecToBuilderData(FEATURE_RECORD*) {}

char* KnuckledProfilesBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.KnuckledProfilesBuilder");
}

int KnuckledProfilesBuilder::validate_nothrow() { return 0; }

Ship::TabNoteCfgBuilder* KnuckledProfilesBuilder::GetTabNoteGroup() const { return m_tabNoteGroup; }

int KnuckledProfilesBuilder::commit_feature(FEATURE_RECORD**) {
    return Ship::DiagramCommit(Ship::KNUCKLED_PROFILES_get_class_mutator(), GetTabNoteGroup(), kKnuckledBuilderSource);
}

}  // namespace ShipJA
}  // namespace Vemo
