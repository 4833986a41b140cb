// Implementation functions of "Features.ShipDesign.TransverseBulkheadBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_TransverseBulkheadBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_transverse_bulkhead_builder_jam.h"

using Vemo::ShipJA::BasicDesign::TransverseBulkheadBuilder;

// Hands out the bulkhead builder's mold face sheet, plane selection and plane list as object
// pointers, and reads and stores its type as an int. The objects have no setters: a caller works
// on the object it receives.
int JAX_TRANSVERSE_BULKHEAD_BUILDER_get_MoldFaceSheet(const TransverseBulkheadBuilder* object, Vemo::SELECT_OBJECT** value) {
    *value = object->GetMoldFaceSheet();
    return 0;
}

int JAX_TRANSVERSE_BULKHEAD_BUILDER_get_MoldFacePlanes(const TransverseBulkheadBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetMoldFacePlanes();
    return 0;
}

// This is a separate property from MoldFacePlanes and has a different type: a list of items here,
// a selection list there.
int JAX_TRANSVERSE_BULKHEAD_BUILDER_get_MoldFacePlaneList(const TransverseBulkheadBuilder* object, Vemo::UICOMPJA_list** value) {
    *value = object->GetMoldFacePlaneList();
    return 0;
}

int JAX_TRANSVERSE_BULKHEAD_BUILDER_get_type(const TransverseBulkheadBuilder* object, int* value) {
    *value = object->GetType();
    return 0;
}

int JAX_TRANSVERSE_BULKHEAD_BUILDER_set_type(TransverseBulkheadBuilder* object, int value) {
    // The cast turns the automation int into the builder's enumeration without a range check, so
    // the value must be one of its enumerators.
    object->SetType(static_cast<JA_TRANSVERSE_BULKHEAD_BUILDER_types>(value));
    return 0;
}
