// Implementation functions of "Features.ShipDesign.GenericPlateSystemBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_GenericPlateSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_generic_plate_system_builder_jam.h"

using Vemo::ShipJA::BasicDesign::GenericPlateSystemBuilder;

// Gives access to a plate system builder's mold face inputs and its type. The sheet, the planes
// and the plane list come out as the pointers the builder returns and have no setters here, while
// the type is a plain value with both a getter and a setter.
int JAX_GENERIC_PLATE_SYSTEM_BUILDER_get_MoldFaceSheet(const GenericPlateSystemBuilder* object, Vemo::SELECT_OBJECT** value) {
    *value = object->GetMoldFaceSheet();
    return 0;
}

int JAX_GENERIC_PLATE_SYSTEM_BUILDER_get_MoldFacePlanes(const GenericPlateSystemBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetMoldFacePlanes();
    return 0;
}

int JAX_GENERIC_PLATE_SYSTEM_BUILDER_get_MoldFacePlaneList(const GenericPlateSystemBuilder* object, Vemo::UICOMPJA_list** value) {
    *value = object->GetMoldFacePlaneList();
    return 0;
}

int JAX_GENERIC_PLATE_SYSTEM_BUILDER_get_type(const GenericPlateSystemBuilder* object, int* value) {
    *value = object->GetType();
    return 0;
}

int JAX_GENERIC_PLATE_SYSTEM_BUILDER_set_type(GenericPlateSystemBuilder* object, int value) {
    // C++ does not turn an int into an enumeration by itself, hence the cast; it accepts numbers
    // that match no enumerator.
    object->SetType(static_cast<JA_GENERIC_PLATE_SYSTEM_BUILDER_types>(value));
    return 0;
}
