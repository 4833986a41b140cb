// Implementation functions of "Features.ShipDesign.RemoveSplitBuilder".
#include "ship/no/ind/ShipJA_RemoveSplitBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_remove_split_builder_jam.h"

using Vemo::ShipJA::RemoveSplitBuilder;

// Reads and replaces the split feature group by tag. The tag is copied out as a value, so changing
// the caller's variable does nothing until the setter is called.
int JAX_SHIP_REMOVE_SPLIT_BUILDER_get_SplitFeatureGroup(const RemoveSplitBuilder* object, tag_t* value) {
    *value = object->GetSplitFeatureGroup();
    return 0;
}

int JAX_SHIP_REMOVE_SPLIT_BUILDER_set_SplitFeatureGroup(RemoveSplitBuilder* object, tag_t value) {
    object->SetSplitFeatureGroup(value);
    return 0;
}
