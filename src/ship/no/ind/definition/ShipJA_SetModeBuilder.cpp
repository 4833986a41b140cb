// The set-mode builder: design elements switched between their design and
// manufacturing feature groups.
#include <cstring>

#include "ship/no/ind/ShipJA_SetModeBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_building_tools.h"
#include "vemo/error.h"
#include "vemo/om_attribute.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Prepares an empty selection of design elements and switches the picked ones between their two
// feature groups. InitCreate sets up the selection that DoSetMode later reads, so it comes first.
// DoSetMode is static, takes its builder as an argument and does the switching at once, apart from
// any commit.
const char kSetModeBuilderSource[] = "src/ship/no/ind/ShipJA_SetModeBuilder";
const int kSetModeNoManufacturingData = 3686474;

}  // namespace

void SetModeBuilder::InitCreate(PART_part* part) {
    init_builder(part);
    PART_part* owner = ask_owning_part();
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_designElementToSetModeAttId, SELECT_create_object_list());
}

char* SetModeBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.SetModeBuilder");
}

void SetModeBuilder::DoSetMode(SetModeBuilder* builder, int* status) {
    if (!builder || !status)
        ERROR_raise(kSetModeBuilderSource, __LINE__, ERROR_NULL_PTR, "No set-mode builder or no status.");
    *status = 0;
    SELECT_OBJECT_list* selection = builder->GetDesignElementToSetMode();
    if (!selection) return;
    // A value other than ManufacturingMode counts as design mode, also one outside the
    // enumeration, say 7.
    const bool manufacturing = builder->GetManufacturingDesignMode() == JA_SET_MODE_BUILDER_DesMfgMode_ManufacturingMode;
    for (tag_t element : selection->GetObjects()) {
        int mode = Ship::SHIP_BUILDING_TOOLS_GetMfgMode(element);
        if (mode == -1) {
            // The loop goes on after a skipped element: with modes -1, 0, -1 and manufacturing
            // wanted, the middle one is still switched and the status ends as 3686474.
            if (!*status) *status = kSetModeNoManufacturingData;
            continue;
        }
        if ((mode == 1) == manufacturing) continue;
        Ship::SHIP_BUILDING_TOOLS_SetActiveFeatureGroup(element, manufacturing);
        Ship::SHIP_BUILDING_TOOLS_HideDesignFeatureGroup(element, manufacturing);
        Ship::SHIP_BUILDING_TOOLS_UpdateDisplayInPartNAV(element);
    }
}

}  // namespace ShipJA
}  // namespace Vemo
