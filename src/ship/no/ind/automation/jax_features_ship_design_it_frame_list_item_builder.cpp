// Implementation functions of "Features.ShipDesign.ItFrameListItemBuilder".
#include "ship/no/ind/ShipJA_ItFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_it_frame_list_item_builder_jam.h"

using Vemo::ShipJA::ItFrameListItemBuilder;

// Moves the start frame name, end frame name and frame count of one list item between the caller
// and its builder. Names come out as copies, so a caller's text is separate from the item's.
int JAX_ITFRAME_LIST_ITEM_BUILDER_get_start_frame_name(const ItFrameListItemBuilder* object, TEXT_s** framename) {
    *framename = object->GetStartFrameName().copy();
    return 0;
}

int JAX_ITFRAME_LIST_ITEM_BUILDER_set_start_frame_name(ItFrameListItemBuilder* object, const TEXT_s* framename) {
    // The caller's text pointer is the argument as it stands, with no null test before the call.
    object->SetStartFrameName(framename);
    return 0;
}

int JAX_ITFRAME_LIST_ITEM_BUILDER_get_end_frame_name(const ItFrameListItemBuilder* object, TEXT_s** framename) {
    *framename = object->GetEndFrameName().copy();
    return 0;
}

int JAX_ITFRAME_LIST_ITEM_BUILDER_set_end_frame_name(ItFrameListItemBuilder* object, const TEXT_s* framename) {
    object->SetEndFrameName(framename);
    return 0;
}

int JAX_ITFRAME_LIST_ITEM_BUILDER_get_number_of_frames(const ItFrameListItemBuilder* object, int* nitframes) {
    *nitframes = object->GetNumberOfFrames();
    return 0;
}

int JAX_ITFRAME_LIST_ITEM_BUILDER_set_number_of_frames(ItFrameListItemBuilder* object, int nitframes) {
    // Zero and negative counts are forwarded too, and the count is not compared with the two frame
    // names.
    object->SetNumberOfFrames(nitframes);
    return 0;
}
