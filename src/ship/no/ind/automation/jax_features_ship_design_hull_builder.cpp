// Implementation functions of "Features.ShipDesign.HullBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_HullBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_hull_builder_jam.h"

using Vemo::ShipJA::BasicDesign::HullBuilder;

// Gives access to a hull builder's mold face sheet, its mold faces and its type. The faces come as
// one collector, not as a selection list, and only the type can be set here.
int JAX_HULL_BUILDER_get_MoldFaceSheet(const HullBuilder* object, Vemo::SELECT_OBJECT** value) {
    *value = object->GetMoldFaceSheet();
    return 0;
}

int JAX_HULL_BUILDER_get_MoldFaces(const HullBuilder* object, Vemo::SC_collector** value) {
    *value = object->AskMoldFaces();
    return 0;
}

int JAX_HULL_BUILDER_get_type(const HullBuilder* object, int* value) {
    *value = object->GetType();
    return 0;
}

int JAX_HULL_BUILDER_set_type(HullBuilder* object, int value) {
    // The int is cast to the enumeration without a range check.
    object->SetType(static_cast<JA_HULL_BUILDER_types>(value));
    return 0;
}
