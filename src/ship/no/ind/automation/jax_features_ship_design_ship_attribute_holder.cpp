// Implementation functions of "Features.ShipDesign.ShipAttributeHolder".
#include "ship/no/ind/ShipJA_ShipAttributeHolder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_ship_attribute_holder_jam.h"

using Vemo::ShipJA::ShipAttributeHolder;

// Forwards two attribute commands to the holder, each with a count and an array of object tags
// that must hold at least that many entries.
int JAX_SHIP_ATTRIBUTE_HOLDER_set_attributes_to_objects(ShipAttributeHolder* object, int count, const tag_t* objects) {
    object->SetShipAttributes(count, objects);
    return 0;
}

int JAX_SHIP_ATTRIBUTE_HOLDER_copy_attributes_to_part(ShipAttributeHolder* object, int count, const tag_t* objects) {
    object->CopyAttributesToPart(count, objects);
    return 0;
}
