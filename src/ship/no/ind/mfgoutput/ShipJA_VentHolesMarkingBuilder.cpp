// The vent-hole marking builder: creating it initialises the vent-hole
// marking engine and finds the work part's profiles; committing it hands the
// engine the grid planes and the placement of the tab-note group and draws
// one diagram per profile with holes, each below the one before.
#include <vector>

#include "ship/no/ind/ShipJA_VentHolesMarkingBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TabNoteCfgBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/mfgcurves/Ship_DiagramCommit.h"
#include "ship/no/ind/mfgoutput/Ship_VentHoles.h"
#include "vemo/error.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char kVentMarkingBuilderSource[] = "src/ship/no/ind/ShipJA_VentHolesMarkingBuilder";
enum { kVentMarkingNoSettings = 3685055 };

}  // namespace

void VentHolesMarkingBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    PART_part* owner = init_feat_builder_in_owning_part(cm, record);
    // The selection and the tab-note group belong to the builder whether or
    // not it was made on a feature record: a commit always reads both.
    {
        OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
        OM::SetReferencedSubObject(this, m_gridPlanesAttId, SELECT_create_object_list());
        OM::SetReferencedSubObject(this, m_tabNoteGroupAttId, Ship::TabNoteCfgBuilderFactory::Create(owner));
    }
    if (record) ConvertFrecToBuilderData(record);
    Ship::VentHoles* engine = Ship::VENT_HOLES_get_class_mutator();
    if (!engine->Initialize(Ship::GetDefaultLogServer()))
        ERROR_raise(kVentMarkingBuilderSource, __LINE__, kVentMarkingNoSettings,
                    "VentHolesMarking Initialisation Failed");
    engine->FindProfileBodies();
}

void VentHolesMarkingBuilder::implement_destroy() {
    Ship::VentHoles* engine = Ship::VENT_HOLES_get_class_mutator();
    engine->SetLogServer(nullptr);
    engine->Clear();
}

void VentHolesMarkingBuilder::ConvertFrecToBuilderData(FEATURE_RECORD*) {}

char* VentHolesMarkingBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.VentHolesMarkingBuilder");
}

int VentHolesMarkingBuilder::validate_nothrow() { return 0; }

SELECT_OBJECT_list* VentHolesMarkingBuilder::GetGridPlanes() const { return m_gridPlanes; }

Ship::TabNoteCfgBuilder* VentHolesMarkingBuilder::GetTabNoteGroup() const { return m_tabNoteGroup; }

int VentHolesMarkingBuilder::commit_feature(FEATURE_RECORD**) {
    Ship::VentHoles* engine = Ship::VENT_HOLES_get_class_mutator();
    if (!engine->IsInitialized()) return kVentMarkingNoSettings;
    // The chosen planes go to the engine and the selection is emptied: a
    // second commit of the same builder marks no grid crossings.
    const std::vector<tag_t> planes = m_gridPlanes ? m_gridPlanes->GetObjects() : std::vector<tag_t>();
    engine->SetGridPlanes(planes.data(), static_cast<int>(planes.size()));
    if (m_gridPlanes && m_gridPlanes->GetSize() > 0) {
        OM::OM__log(m_gridPlanes);
        m_gridPlanes->Clear();
    }
    return Ship::DiagramCommit(engine, GetTabNoteGroup(), kVentMarkingBuilderSource);
}

}  // namespace ShipJA
}  // namespace Vemo
