// Implementation functions of "Features.ShipDesign.ProfileCutoutBuilder".
#include "ship/no/ind/ShipJA_ProfileCutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_profile_cutout_builder_jam.h"

using Vemo::ShipJA::ProfileCutoutBuilder;

// Carries the builder's properties across a plain C-style function interface: a getter writes
// through its out parameter, a setter passes its value on, and the returned 0 is fixed, so it
// tells nothing about the value. The two selection lists and the cutout data come out as the
// builder's own pointers with no copy made here. They have no setters, so a caller works on the
// object it is handed. Both pointers must be valid, as neither is tested.
int JAX_PROFILE_CUTOUT_BUILDER_get_ProfileBodies(const ProfileCutoutBuilder* object,
                                                 Vemo::SELECT_OBJECT_list** profilebodies) {
    *profilebodies = object->GetProfileBodies();
    return 0;
}

int JAX_PROFILE_CUTOUT_BUILDER_get_CutoutData(const ProfileCutoutBuilder* object,
                                              Vemo::ShipJA::SteelFeatureSpreadsheetBuilder** cutoutdata) {
    *cutoutdata = object->GetCutoutData();
    return 0;
}

int JAX_PROFILE_CUTOUT_BUILDER_get_TargetObjects(const ProfileCutoutBuilder* object,
                                                 Vemo::SELECT_OBJECT_list** targetobjects) {
    *targetobjects = object->GetTargetObjects();
    return 0;
}

int JAX_PROFILE_CUTOUT_BUILDER_get_DistanceTolerance(const ProfileCutoutBuilder* object, double* distancetolerance) {
    *distancetolerance = object->GetDistanceTolerance();
    return 0;
}

// The tolerance goes to the builder as given; a zero or negative number is not filtered at this
// level.
int JAX_PROFILE_CUTOUT_BUILDER_set_DistanceTolerance(ProfileCutoutBuilder* object, double distancetolerance) {
    object->SetDistanceTolerance(distancetolerance);
    return 0;
}

int JAX_PROFILE_CUTOUT_BUILDER_get_AngularTolerance(const ProfileCutoutBuilder* object, double* angulartolerance) {
    *angulartolerance = object->GetAngularTolerance();
    return 0;
}

int JAX_PROFILE_CUTOUT_BUILDER_set_AngularTolerance(ProfileCutoutBuilder* object, double angulartolerance) {
    object->SetAngularTolerance(angulartolerance);
    return 0;
}
