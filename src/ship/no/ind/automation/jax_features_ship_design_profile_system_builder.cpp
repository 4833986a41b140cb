// Implementation functions of "Features.ShipDesign.ProfileSystemBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_ProfileSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_profile_system_builder_jam.h"

using Vemo::ShipJA::BasicDesign::ProfileSystemBuilder;

// Exposes two boundaries and a reverse switch of the builder. Each boundary has a selection list,
// handed out as the builder's own pointer and without a setter, and a plane, which is read and
// replaced by tag. The two sets are parallel, so a change to one accessor group usually belongs in
// the other too.
int JAX_PROFILE_SYSTEM_BUILDER_get_Boundary1(const ProfileSystemBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetBoundary1();
    return 0;
}

int JAX_PROFILE_SYSTEM_BUILDER_get_Boundary1Plane(const ProfileSystemBuilder* object, tag_t* value) {
    *value = object->GetBoundary1Plane();
    return 0;
}

// The tag is passed on unchecked, tag 0 included; its class is not looked at here either.
int JAX_PROFILE_SYSTEM_BUILDER_set_Boundary1Plane(ProfileSystemBuilder* object, tag_t value) {
    object->SetBoundary1Plane(value);
    return 0;
}

int JAX_PROFILE_SYSTEM_BUILDER_get_Boundary2(const ProfileSystemBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetBoundary2();
    return 0;
}

int JAX_PROFILE_SYSTEM_BUILDER_get_Boundary2Plane(const ProfileSystemBuilder* object, tag_t* value) {
    *value = object->GetBoundary2Plane();
    return 0;
}

int JAX_PROFILE_SYSTEM_BUILDER_set_Boundary2Plane(ProfileSystemBuilder* object, tag_t value) {
    object->SetBoundary2Plane(value);
    return 0;
}

int JAX_PROFILE_SYSTEM_BUILDER_get_BoundaryReverse(const ProfileSystemBuilder* object, bool* value) {
    *value = object->GetBoundaryReverse();
    return 0;
}

// One switch is stored for the builder, not one per boundary.
int JAX_PROFILE_SYSTEM_BUILDER_set_BoundaryReverse(ProfileSystemBuilder* object, bool value) {
    object->SetBoundaryReverse(value);
    return 0;
}
