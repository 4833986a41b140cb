// An anchor point: a named point that the qualify-sketch builder lists.
#include "ship/no/ind/ShipJA_AnchorPoint_SchemaRegistrant.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

// The qualify-sketch builder is an object-manager object; its owning part is
// the one the anchor point belongs to (the work part without a builder).
void AnchorPoint::InitCreate(const QualifySketchBuilder* qualify) {
    PART_part* part = nullptr;
    if (qualify) {
        auto* object = reinterpret_cast<const OM::Object*>(qualify);
        if (auto* builder = dynamic_cast<const JAX_BASE_BUILDER*>(object)) part = builder->ask_owning_part();
    }
    if (!part) part = CONTEXT_ask_work_part();
    init_builder(part);
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_pointAttId, SELECT_create_object());
}

char* AnchorPoint::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.AnchorPoint"); }

}  // namespace ShipJA
}  // namespace Vemo
