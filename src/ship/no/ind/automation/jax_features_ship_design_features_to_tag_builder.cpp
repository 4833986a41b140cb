// Implementation functions of "Features.ShipDesign.FeaturesToTagBuilder".
#include "ship/no/ind/ShipJA_FeaturesToTagBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_features_to_tag_builder_jam.h"

using Vemo::ShipJA::FeaturesToTagBuilder;

// Hands out the builder's selection list of features and forwards requests to manage the tag on
// one feature.
int JAX_FEATURES_TO_TAG_BUILDER_get_FeatureToTag(const FeaturesToTagBuilder* object,
                                                  Vemo::SELECT_OBJECT_list** featuretotag) {
    *featuretotag = object->GetFeatureToTag();
    return 0;
}

int JAX_FEATURES_TO_TAG_BUILDER_ManageFeatureTag(FeaturesToTagBuilder* object, bool addmark, tag_t featuretomark) {
    // This is a static function, so the builder travels as its first argument instead of as the
    // implied object.
    FeaturesToTagBuilder::DoManageFeatureTag(object, addmark, featuretomark);
    return 0;
}
