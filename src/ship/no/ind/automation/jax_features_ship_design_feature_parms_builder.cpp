// Implementation functions of "Features.ShipDesign.FeatureParmsBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_FeatureParmsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlaneListBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_feature_parms_builder_jam.h"

using Vemo::ShipJA::BasicDesign::FeatureParmsBuilder;

// Passes a parameter builder's two tolerances in and out as plain doubles and hands out new plane
// list items. The getters and setters are direct forwards that return 0, so the value set is the
// value the builder receives, with no rounding, unit conversion or range check on the way.
int JAX_FEATURE_PARMS_BUILDER_get_DistanceTolerance(const FeatureParmsBuilder* object, double* distancetolerance) {
    *distancetolerance = object->GetDistanceTolerance();
    return 0;
}

int JAX_FEATURE_PARMS_BUILDER_set_DistanceTolerance(FeatureParmsBuilder* object, double distancetolerance) {
    object->SetDistanceTolerance(distancetolerance);
    return 0;
}

int JAX_FEATURE_PARMS_BUILDER_get_AngleTolerance(const FeatureParmsBuilder* object, double* angletolerance) {
    *angletolerance = object->GetAngleTolerance();
    return 0;
}

int JAX_FEATURE_PARMS_BUILDER_set_AngleTolerance(FeatureParmsBuilder* object, double angletolerance) {
    // Zero, negative and NaN values are passed on as well; a limit on the angle would have to come
    // from the builder.
    object->SetAngleTolerance(angletolerance);
    return 0;
}

// A new item for the builder's plane lists, in the builder's part; the
// caller appends it where it belongs.
int JAX_FEATURE_PARMS_BUILDER_CreatePlaneForList(FeatureParmsBuilder* object,
                                                 Vemo::ShipJA::PlaneListBuilder** planelistbuilder) {
    *planelistbuilder = object->CreatePlaneForList();
    return 0;
}
