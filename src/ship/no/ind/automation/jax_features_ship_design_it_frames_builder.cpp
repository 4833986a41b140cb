// Implementation functions of "Features.ShipDesign.ItFramesBuilder".
#include "ship/no/ind/ShipJA_ItFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ItFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_it_frames_builder_jam.h"

using Vemo::ShipJA::ItFramesBuilder;

// Hands out the builder's list of inter-transverse frames and makes new items for it. The two
// steps are separate calls, so a caller holds both the list and the item.
int JAX_ITFRAMES_BUILDER_get_inter_transverse_frame_list(const ItFramesBuilder* object,
                                                          Vemo::UICOMPJA_list** itframelist) {
    *itframelist = object->GetInterTransverseFrameList();
    return 0;
}

// The new item is only returned; no statement here appends it to the list.
int JAX_ITFRAMES_BUILDER_CreateInterTransverseFrameListItem(ItFramesBuilder* object,
                                                             Vemo::ShipJA::ItFrameListItemBuilder** listitem) {
    *listitem = object->CreateInterTransverseFrameListItem();
    return 0;
}
