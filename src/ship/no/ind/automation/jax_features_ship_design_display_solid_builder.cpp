// Implementation functions of "Features.ShipDesign.DisplaySolidBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_DisplaySolidBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_display_solid_builder_jam.h"

using Vemo::ShipJA::BasicDesign::DisplaySolidBuilder;

// Hands out the list of selected structures of a DisplaySolidBuilder without copying it; the
// result code is the constant 0.
int JAX_DISPLAY_SOLID_BUILDER_get_ShipStructure(const DisplaySolidBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetShipStructure();
    return 0;
}
