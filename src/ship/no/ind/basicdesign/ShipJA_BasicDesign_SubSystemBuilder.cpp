// The base of the piece builders: the piece they edit and the selection of
// its entities (a sub-profile's curves), for display.
#include "ship/no/ind/ShipJA_BasicDesign_SubSystemBuilder_SchemaRegistrant.h"

#include <vector>

#include "ship/no/ind/Ship_BasicDesign_SubProfile_SchemaRegistrant.h"
#include "vemo/om_attribute.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

char* SubSystemBuilder::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.SubSystemBuilder"); }

void SubSystemBuilder::init_object(CM_part* part, FEATURE_RECORD* record) {
    FeatureParmsBuilder::init_object(part, record);
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_subSystemAttId, SELECT_create_object_list());
}

void SubSystemBuilder::ImplementConvertParmsToBuilderData(Ship::FeatureParms* parms) {
    if (auto* profile = dynamic_cast<Ship::BasicDesign::SubProfile*>(parms)) {
        std::vector<tag_t> curves;
        profile->GetAllCurves(curves);
        if (m_subSystem)
            for (tag_t curve : curves) m_subSystem->Add(curve);
    }
    SetDataBaseObject(parms);
}

// Writing happens in the piece builders' own levels.
void SubSystemBuilder::ImplementConvertBuilderDataToParms(int, Ship::FeatureParms*) {}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
