// Implementation functions of "Features.ShipDesign.EdgeReinforcementBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_EdgeReinforcementBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_edge_reinforcement_builder_jam.h"

using Vemo::ShipJA::BasicDesign::EdgeReinforcementBuilder;

// These functions expose an EdgeReinforcementBuilder, forwarding one call each and returning 0.
// Stock data and weld settings are nested builders handed out by pointer, as are the edge section,
// offset and angle expressions. The reverse flag, orientation method and type are plain values,
// with both enums crossing as int.
int JAX_EDGE_REINFORCEMENT_BUILDER_get_StockData(const EdgeReinforcementBuilder* object,
                                                 Vemo::ShipJA::StiffenerStockBuilder** value) {
    *value = object->AskStockData();
    return 0;
}

int JAX_EDGE_REINFORCEMENT_BUILDER_get_Offset(const EdgeReinforcementBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetOffset();
    return 0;
}

int JAX_EDGE_REINFORCEMENT_BUILDER_get_Reverse(const EdgeReinforcementBuilder* object, bool* value) {
    *value = object->GetReverse();
    return 0;
}

int JAX_EDGE_REINFORCEMENT_BUILDER_set_Reverse(EdgeReinforcementBuilder* object, bool value) {
    object->SetReverse(value);
    return 0;
}

// Edges are held in an SC_section, not a selection list; with no setter here, callers work on the
// section they receive.
int JAX_EDGE_REINFORCEMENT_BUILDER_get_Edges(const EdgeReinforcementBuilder* object, Vemo::SC_section** value) {
    *value = object->GetEdges();
    return 0;
}

// The enum becomes an int by implicit conversion, so callers see the enumerator's numeric value.
int JAX_EDGE_REINFORCEMENT_BUILDER_get_OrientationMethod(const EdgeReinforcementBuilder* object, int* value) {
    *value = object->GetOrientationMethod();
    return 0;
}

// The value is stored as given; the conversion to the feature checks it.
int JAX_EDGE_REINFORCEMENT_BUILDER_set_OrientationMethod(EdgeReinforcementBuilder* object, int value) {
    object->SetOrientationMethod(static_cast<JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods>(value));
    return 0;
}

// The angle is an expression with a getter of its own; reading it does not consult the orientation
// method.
int JAX_EDGE_REINFORCEMENT_BUILDER_get_OrientationAngle(const EdgeReinforcementBuilder* object,
                                                        Vemo::EXP_expression** value) {
    *value = object->GetOrientationAngle();
    return 0;
}

// The weld settings form a builder of their own, so they are changed through its functions and not
// through this group.
int JAX_EDGE_REINFORCEMENT_BUILDER_get_Weld(const EdgeReinforcementBuilder* object,
                                            Vemo::WeldJA::CharacteristicsBuilder** value) {
    *value = object->AskWeld();
    return 0;
}

int JAX_EDGE_REINFORCEMENT_BUILDER_get_type(const EdgeReinforcementBuilder* object, int* value) {
    *value = object->GetType();
    return 0;
}

// The int is cast to the enum without a range check; the orientation method is a separate property
// and stays as it is.
int JAX_EDGE_REINFORCEMENT_BUILDER_set_type(EdgeReinforcementBuilder* object, int value) {
    object->SetType(static_cast<JA_EDGE_REINFORCEMENT_BUILDER_types>(value));
    return 0;
}
