// Implementation functions of "Features.ShipDesign.PlanePairBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_PlanePairBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_plane_pair_builder_jam.h"

using Vemo::ShipJA::BasicDesign::PlanePairBuilder;

// Reads and writes the two plane tags of a PlanePairBuilder. The planes are set independently and
// are not compared, so equal tags pass through, and between two setter calls the builder can hold
// one new and one old plane.
int JAX_PLANE_PAIR_BUILDER_get_Plane1(const PlanePairBuilder* object, tag_t* value) {
    *value = object->GetPlane1();
    return 0;
}

int JAX_PLANE_PAIR_BUILDER_set_Plane1(PlanePairBuilder* object, tag_t value) {
    object->SetPlane1(value);
    return 0;
}

int JAX_PLANE_PAIR_BUILDER_get_Plane2(const PlanePairBuilder* object, tag_t* value) {
    *value = object->GetPlane2();
    return 0;
}

int JAX_PLANE_PAIR_BUILDER_set_Plane2(PlanePairBuilder* object, tag_t value) {
    object->SetPlane2(value);
    return 0;
}
