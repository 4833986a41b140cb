// Implementation functions of "Features.ShipDesign.ReverseSplitBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_ReverseSplitBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_reverse_split_builder_jam.h"

using Vemo::ShipJA::BasicDesign::ReverseSplitBuilder;

// Gives access to the builder's splitting structure, a single selection, and to the split
// structures, a list; both come out as the builder's own pointers.
int JAX_REVERSE_SPLIT_BUILDER_get_SplittingShipStructure(const ReverseSplitBuilder* object,
                                                         Vemo::SELECT_OBJECT** value) {
    *value = object->GetSplittingShipStructure();
    return 0;
}

int JAX_REVERSE_SPLIT_BUILDER_get_SplitShipStructure(const ReverseSplitBuilder* object,
                                                     Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetSplitShipStructure();
    return 0;
}

// Takes the new splitting structure as a tag, unchecked here, and answers 0 whatever the
// replacement did.
int JAX_REVERSE_SPLIT_BUILDER_ReplaceSplittingShipStructure(ReverseSplitBuilder* object, tag_t splitting) {
    object->ReplaceSplittingShipStructure(splitting);
    return 0;
}
