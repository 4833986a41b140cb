// Implementation functions of "Features.ShipDesign.PillarSystemBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_PillarSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_pillar_system_builder_jam.h"

using Vemo::ShipJA::BasicDesign::PillarSystemBuilder;

// Exposes PillarSystemBuilder as plain functions that read a property into an output pointer, set
// one, or create a point pair builder. Stock data, structure selections, the pair list and the
// orientation angle are handed out as objects to work on, while direction and type are simple
// values with setters. The functions keep no state and return 0 whatever the builder did.
int JAX_PILLAR_SYSTEM_BUILDER_get_StockData(const PillarSystemBuilder* object,
                                            Vemo::ShipJA::SteelFeatureSpreadsheetBuilder** value) {
    *value = object->GetStockData();
    return 0;
}

// Intersecting and limiting structures are two lists of the same type, so the compiler cannot
// catch a swap between this getter and the next one.
int JAX_PILLAR_SYSTEM_BUILDER_get_IntersectingShipStructure(const PillarSystemBuilder* object,
                                                            Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetIntersectingShipStructure();
    return 0;
}

int JAX_PILLAR_SYSTEM_BUILDER_get_LimitingShipStructure(const PillarSystemBuilder* object,
                                                        Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetLimitingShipStructure();
    return 0;
}

int JAX_PILLAR_SYSTEM_BUILDER_get_Direction(const PillarSystemBuilder* object, tag_t* value) {
    *value = object->GetDirection();
    return 0;
}

int JAX_PILLAR_SYSTEM_BUILDER_set_Direction(PillarSystemBuilder* object, tag_t value) {
    object->SetDirection(value);
    return 0;
}

int JAX_PILLAR_SYSTEM_BUILDER_get_PointPairList(const PillarSystemBuilder* object, Vemo::UICOMPJA_list** value) {
    *value = object->GetPointPairList();
    return 0;
}

int JAX_PILLAR_SYSTEM_BUILDER_get_OrientationAngle(const PillarSystemBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetOrientationAngle();
    return 0;
}

int JAX_PILLAR_SYSTEM_BUILDER_get_type(const PillarSystemBuilder* object, int* value) {
    *value = object->GetType();
    return 0;
}

// The int reaches SetType without an enumeration cast, unlike the option setters of the pillar
// builder, so any checking of the number is up to the builder.
int JAX_PILLAR_SYSTEM_BUILDER_set_type(PillarSystemBuilder* object, int value) {
    object->SetType(value);
    return 0;
}

// Unlike the getters, this takes a non-const builder, because it asks for a new object. The pair's
// ends are then filled with the PointPairBuilder setters. This function does not itself put the
// result into the list from get_PointPairList.
int JAX_PILLAR_SYSTEM_BUILDER_CreatePointPairBuilder(PillarSystemBuilder* object,
                                                     Vemo::ShipJA::BasicDesign::PointPairBuilder** value) {
    *value = object->CreatePointPairBuilder();
    return 0;
}
