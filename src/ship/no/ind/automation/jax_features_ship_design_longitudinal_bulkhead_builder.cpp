// Implementation functions of "Features.ShipDesign.LongitudinalBulkheadBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_LongitudinalBulkheadBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_longitudinal_bulkhead_builder_jam.h"

using Vemo::ShipJA::BasicDesign::LongitudinalBulkheadBuilder;

// Gives access to the mold face inputs, extrusion limit and type of a longitudinal bulkhead
// builder. Selections, lists and the section come out as the pointers the builder returns, so they
// have getters only. The mold face plane, the extrusion limit and the type are plain values and
// have setters as well.
int JAX_LONGITUDINAL_BULKHEAD_BUILDER_get_MoldFaceSheet(const LongitudinalBulkheadBuilder* object, Vemo::SELECT_OBJECT** value) {
    *value = object->GetMoldFaceSheet();
    return 0;
}

int JAX_LONGITUDINAL_BULKHEAD_BUILDER_get_MoldFacePlanes(const LongitudinalBulkheadBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetMoldFacePlanes();
    return 0;
}

int JAX_LONGITUDINAL_BULKHEAD_BUILDER_get_MoldFacePlaneList(const LongitudinalBulkheadBuilder* object, Vemo::UICOMPJA_list** value) {
    *value = object->GetMoldFacePlaneList();
    return 0;
}

int JAX_LONGITUDINAL_BULKHEAD_BUILDER_get_MoldFacePlane(const LongitudinalBulkheadBuilder* object, tag_t* value) {
    *value = object->GetMoldFacePlane();
    return 0;
}

// This single plane is a tag and is separate from the plane selection list and the plane list
// above; setting it here touches neither of them directly.
int JAX_LONGITUDINAL_BULKHEAD_BUILDER_set_MoldFacePlane(LongitudinalBulkheadBuilder* object, tag_t value) {
    object->SetMoldFacePlane(value);
    return 0;
}

int JAX_LONGITUDINAL_BULKHEAD_BUILDER_get_MoldFaceSection(const LongitudinalBulkheadBuilder* object, Vemo::SC_section** value) {
    *value = object->GetMoldFaceSection();
    return 0;
}

int JAX_LONGITUDINAL_BULKHEAD_BUILDER_get_ExtrusionLimit(const LongitudinalBulkheadBuilder* object, tag_t* value) {
    *value = object->GetExtrusionLimit();
    return 0;
}

// The tag is forwarded without checking what kind of object it names.
int JAX_LONGITUDINAL_BULKHEAD_BUILDER_set_ExtrusionLimit(LongitudinalBulkheadBuilder* object, tag_t value) {
    object->SetExtrusionLimit(value);
    return 0;
}

int JAX_LONGITUDINAL_BULKHEAD_BUILDER_get_type(const LongitudinalBulkheadBuilder* object, int* value) {
    *value = object->GetType();
    return 0;
}

int JAX_LONGITUDINAL_BULKHEAD_BUILDER_set_type(LongitudinalBulkheadBuilder* object, int value) {
    // The cast keeps numbers that match no enumerator, so the builder may receive one.
    object->SetType(static_cast<JA_LONGITUDINAL_BULKHEAD_BUILDER_types>(value));
    return 0;
}
