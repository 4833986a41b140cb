// The thickness-direction sub-builder.
#include "ship/no/ind/ShipJA_ThicknessDirectionBuilder_SchemaRegistrant.h"

#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

// Stores the record first, then loads its two directions into the builder through
// ConvertParmsToBuilderData. A null record leaves the directions the builder already has.
void ThicknessDirectionBuilder::InitCreate(PART_part* part, Ship::ThicknessDirection* object) {
    init_builder(part);
    SetThicknessDirectionObject(object);
    ConvertParmsToBuilderData(object);
}

char* ThicknessDirectionBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ThicknessDirectionBuilder");
}

void ThicknessDirectionBuilder::ConvertBuilderDataToParms(Ship::ThicknessDirection** object) {
    if (!object) return;
    // A record made here is left in the caller's pointer; an existing one is overwritten in place,
    // so other references to it see the new directions.
    if (!*object) *object = Ship::ThicknessDirectionFactory::Create();
    (*object)->SetThicknessDirection(GetThicknessDirection());
    (*object)->SetThicknessDirectionOnReference(GetThicknessDirectionOnReference());
}

void ThicknessDirectionBuilder::ConvertParmsToBuilderData(const Ship::ThicknessDirection* object) {
    if (!object) return;
    SetThicknessDirection(object->GetThicknessDirection());
    SetThicknessDirectionOnReference(object->GetThicknessDirectionOnReference());
}

}  // namespace ShipJA
}  // namespace Vemo
