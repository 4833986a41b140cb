// Implementation functions of "Features.ShipDesign.TransFrameListItemBuilder".
#include "ship/no/ind/ShipJA_TransFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_trans_frame_list_item_builder_jam.h"

using Vemo::ShipJA::TransFrameListItemBuilder;

// Accessors of one item of a frame list: its spacing is an expression object the caller edits in
// place, so it has a getter only, while its end frame is a plain int with a getter and a setter.
int JAX_TRANS_FRAME_LIST_ITEM_BUILDER_get_FrameSpacing(const TransFrameListItemBuilder* object,
                                                       Vemo::EXP_expression** framespacing) {
    *framespacing = object->GetFrameSpacing();
    return 0;
}

int JAX_TRANS_FRAME_LIST_ITEM_BUILDER_get_end_frame(const TransFrameListItemBuilder* object, int* endframe) {
    *endframe = object->GetEndFrame();
    return 0;
}

// The frame number is passed on as given, with no comparison against other items.
int JAX_TRANS_FRAME_LIST_ITEM_BUILDER_set_end_frame(TransFrameListItemBuilder* object, int endframe) {
    object->SetEndFrame(endframe);
    return 0;
}
