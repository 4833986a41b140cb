// Implementation functions of "Features.ShipDesign.PointPairBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_PointPairBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_point_pair_builder_jam.h"

using Vemo::ShipJA::BasicDesign::PointPairBuilder;

// Reads and writes the two point tags of a PointPairBuilder, such as one made by
// CreatePointPairBuilder of the pillar system builder. Both ends are set separately and neither is
// compared with the other, so the caller sees to it that the pair is complete and distinct.
int JAX_POINT_PAIR_BUILDER_get_Point1(const PointPairBuilder* object, tag_t* value) {
    *value = object->GetPoint1();
    return 0;
}

int JAX_POINT_PAIR_BUILDER_set_Point1(PointPairBuilder* object, tag_t value) {
    object->SetPoint1(value);
    return 0;
}

int JAX_POINT_PAIR_BUILDER_get_Point2(const PointPairBuilder* object, tag_t* value) {
    *value = object->GetPoint2();
    return 0;
}

int JAX_POINT_PAIR_BUILDER_set_Point2(PointPairBuilder* object, tag_t value) {
    object->SetPoint2(value);
    return 0;
}
