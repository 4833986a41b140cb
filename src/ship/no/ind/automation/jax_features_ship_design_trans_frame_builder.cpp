// Implementation functions of "Features.ShipDesign.TransFrameBuilder" (and of
// the Y and Z frame builders, which have no members of their own).
#include "ship/no/ind/ShipJA_TransFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_trans_frame_builder_jam.h"

using Vemo::ShipJA::TransFrameBuilder;

// Gives access to the positive and negative frame lists, to the text properties and the negate
// flag, and to the creation of list items. Lists are handed out as the builder returns them, while
// texts go out as copies. A new item comes from the builder, and its spacing and end frame are
// then set through the item's own functions.
int JAX_TRANS_FRAME_BUILDER_get_trans_frame_pos_list(const TransFrameBuilder* object, Vemo::UICOMPJA_list** list) {
    *list = object->GetTransFramePosList();
    return 0;
}

int JAX_TRANS_FRAME_BUILDER_get_trans_frame_neg_list(const TransFrameBuilder* object, Vemo::UICOMPJA_list** list) {
    *list = object->GetTransFrameNegList();
    return 0;
}

// The text is copied on each call, so what the caller receives is separate from the text the
// builder holds, and changing it does not change the property. To do that, call the setter.
int JAX_TRANS_FRAME_BUILDER_get_attrib_name(const TransFrameBuilder* object, TEXT_s** text) {
    *text = object->GetAttribName().copy();
    return 0;
}

int JAX_TRANS_FRAME_BUILDER_set_attrib_name(TransFrameBuilder* object, const TEXT_s* text) {
    object->SetAttribName(text);
    return 0;
}

// Handed out as a fresh copy, like the attribute name.
int JAX_TRANS_FRAME_BUILDER_get_attrib_ref(const TransFrameBuilder* object, TEXT_s** text) {
    *text = object->GetAttribRef().copy();
    return 0;
}

int JAX_TRANS_FRAME_BUILDER_set_attrib_ref(TransFrameBuilder* object, const TEXT_s* text) {
    object->SetAttribRef(text);
    return 0;
}

// The flag travels as an int in both directions, not as a bool.
int JAX_TRANS_FRAME_BUILDER_get_negate_frame(const TransFrameBuilder* object, int* negateframe) {
    *negateframe = object->GetNegateFrame();
    return 0;
}

int JAX_TRANS_FRAME_BUILDER_set_negate_frame(TransFrameBuilder* object, int negateframe) {
    object->SetNegateFrame(negateframe);
    return 0;
}

// Also a copy, so two calls give two separate texts.
int JAX_TRANS_FRAME_BUILDER_get_feature_name_suffix(const TransFrameBuilder* object, TEXT_s** text) {
    *text = object->GetFeatureNameSuffix().copy();
    return 0;
}

int JAX_TRANS_FRAME_BUILDER_set_feature_name_suffix(TransFrameBuilder* object, const TEXT_s* text) {
    object->SetFeatureNameSuffix(text);
    return 0;
}

// Only creates the item and hands it back. This function does not put it in the positive or the
// negative list; the caller has those from the two list getters.
int JAX_TRANS_FRAME_BUILDER_CreateTransFrameListItem(TransFrameBuilder* object,
                                                     Vemo::ShipJA::TransFrameListItemBuilder** listitem) {
    *listitem = object->CreateTransFrameListItem();
    return 0;
}
