// The plane-pair and point-pair items of the profile-system builders.
#include "ship/no/ind/ShipJA_BasicDesign_PlanePairBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_PointPairBuilder_SchemaRegistrant.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

// Sets up and names the plane-pair and point-pair items, small builders that hold two picked
// objects for a list; a new plane pair starts with both planes null, and destroying it does no
// work of its own.
void PlanePairBuilder::InitCreate(PART_part* part) {
    init_base_builder(part);
    SetPlane1(NULL_TAG);
    SetPlane2(NULL_TAG);
}

char* PlanePairBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.PlanePairBuilder");
}

void PlanePairBuilder::implement_destroy() {}

void PointPairBuilder::InitCreate(PART_part* part) { init_base_builder(part); }

char* PointPairBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.PointPairBuilder");
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
