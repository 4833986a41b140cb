// Implementation functions of "Features.ShipDesign.StiffenerLimitBuilder".
#include "ship/no/ind/ShipJA_StiffenerLimitBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_stiffener_limit_builder_jam.h"

using Vemo::ShipJA::StiffenerLimitBuilder;

// Serves the limit objects that the stiffener builder returns for its start and end. The enum
// value converts to int without a cast.
int JAX_STIFFENER_LIMIT_BUILDER_get_LimitMethod(const StiffenerLimitBuilder* object, int* value) {
    *value = object->GetLimitMethod();
    return 0;
}

// Changes the method alone; the value expression and the limit geometry keep their own access
// functions.
int JAX_STIFFENER_LIMIT_BUILDER_set_LimitMethod(StiffenerLimitBuilder* object, int value) {
    object->SetLimitMethod(static_cast<JA_STIFFENER_LIMIT_BUILDER_LimitType>(value));
    return 0;
}

int JAX_STIFFENER_LIMIT_BUILDER_get_LimitValue(const StiffenerLimitBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetLimitValue();
    return 0;
}

int JAX_STIFFENER_LIMIT_BUILDER_get_SquareCutClearance(const StiffenerLimitBuilder* object,
                                                       Vemo::EXP_expression** value) {
    *value = object->GetSquareCutClearance();
    return 0;
}

// A single selection object, so the limiting geometry is chosen through the pointer, while the
// distance goes through the expression from get_LimitValue.
int JAX_STIFFENER_LIMIT_BUILDER_get_LimitGeometry(const StiffenerLimitBuilder* object, Vemo::SELECT_OBJECT** value) {
    *value = object->GetLimitGeometry();
    return 0;
}
