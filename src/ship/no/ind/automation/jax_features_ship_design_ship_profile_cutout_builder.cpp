// Implementation functions of "Features.ShipDesign.ShipProfileCutoutBuilder".
#include "ship/no/ind/ShipJA_ShipProfileCutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_ship_profile_cutout_builder_jam.h"

using Vemo::ShipJA::ShipProfileCutoutBuilder;

// The text is copied, so the caller holds its own TEXT_s and a later set_size does not change it.
int JAX_SHIP_PROFILE_CUTOUT_BUILDER_get_size(const ShipProfileCutoutBuilder* object, TEXT_s** size) {
    *size = object->GetSize().copy();
    return 0;
}

int JAX_SHIP_PROFILE_CUTOUT_BUILDER_set_size(ShipProfileCutoutBuilder* object, const TEXT_s* size) {
    // The incoming text is wrapped in a temporary UString, which lives only until SetSize returns.
    object->SetSize(Vemo::UString(size));
    return 0;
}

int JAX_SHIP_PROFILE_CUTOUT_BUILDER_get_profile_bodies(const ShipProfileCutoutBuilder* object,
                                                       Vemo::SELECT_OBJECT_list** profilebodies) {
    *profilebodies = object->GetProfileBodies();
    return 0;
}

// The list pointer is passed on just as the builder returns it; unlike the size text, nothing is
// copied here.
int JAX_SHIP_PROFILE_CUTOUT_BUILDER_get_pierce_faces(const ShipProfileCutoutBuilder* object,
                                                     Vemo::SELECT_OBJECT_list** piercefaces) {
    *piercefaces = object->GetPierceFaces();
    return 0;
}
