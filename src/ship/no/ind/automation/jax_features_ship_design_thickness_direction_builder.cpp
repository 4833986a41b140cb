// Implementation functions of "Features.ShipDesign.ThicknessDirectionBuilder".
#include "ship/no/ind/ShipJA_ThicknessDirectionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_thickness_direction_builder_jam.h"

using Vemo::ShipJA::ThicknessDirectionBuilder;

// Carries two direction settings, the thickness direction and the one on the reference, between
// the int values of the automation layer and the builder. Both use the same enumeration and are
// read and stored independently of each other.
int JAX_THICKNESS_DIRECTION_BUILDER_get_ThicknessDirection(const ThicknessDirectionBuilder* object, int* value) {
    *value = object->GetThicknessDirection();
    return 0;
}

int JAX_THICKNESS_DIRECTION_BUILDER_set_ThicknessDirection(ThicknessDirectionBuilder* object, int value) {
    // An int does not convert to an enumeration by itself in C++, hence the cast. It does not
    // check the range.
    object->SetThicknessDirection(static_cast<JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType>(value));
    return 0;
}

int JAX_THICKNESS_DIRECTION_BUILDER_get_ThicknessDirectionOnReference(const ThicknessDirectionBuilder* object,
                                                                      int* value) {
    *value = object->GetThicknessDirectionOnReference();
    return 0;
}

int JAX_THICKNESS_DIRECTION_BUILDER_set_ThicknessDirectionOnReference(ThicknessDirectionBuilder* object, int value) {
    // The cast names the same enumeration as the plain direction, so one set of int values serves
    // both properties.
    object->SetThicknessDirectionOnReference(static_cast<JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType>(value));
    return 0;
}
