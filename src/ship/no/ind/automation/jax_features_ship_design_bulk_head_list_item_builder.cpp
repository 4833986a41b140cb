// Implementation functions of "Features.ShipDesign.BulkHeadListItemBuilder".
#include "ship/no/ind/ShipJA_BulkHeadListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_bulk_head_list_item_builder_jam.h"

using Vemo::ShipJA::BulkHeadListItemBuilder;

// Plain functions give callers access to a BulkHeadListItemBuilder, with one call on the object in
// each. Data comes back through the out parameter, since the int result is the constant 0. Text
// getters hand out a copy, and object must not be null because it is dereferenced at once.
int JAX_BULKHEAD_LIST_ITEM_BUILDER_get_bulk_head_name(const BulkHeadListItemBuilder* object, TEXT_s** bulkheadname) {
    *bulkheadname = object->GetBulkHeadName().copy();
    return 0;
}

int JAX_BULKHEAD_LIST_ITEM_BUILDER_set_bulk_head_name(BulkHeadListItemBuilder* object, const TEXT_s* bulkheadname) {
    object->SetBulkHeadName(bulkheadname);
    return 0;
}

// The expression comes out as the very pointer the builder returns, not as a copy like the names,
// and it has no setter here.
int JAX_BULKHEAD_LIST_ITEM_BUILDER_get_FrameOffset(const BulkHeadListItemBuilder* object,
                                                   Vemo::EXP_expression** bulkheadframeoffset) {
    *bulkheadframeoffset = object->GetFrameOffset();
    return 0;
}

int JAX_BULKHEAD_LIST_ITEM_BUILDER_get_frame_name(const BulkHeadListItemBuilder* object, TEXT_s** framename) {
    *framename = object->GetFrameName().copy();
    return 0;
}

int JAX_BULKHEAD_LIST_ITEM_BUILDER_set_frame_name(BulkHeadListItemBuilder* object, const TEXT_s* framename) {
    object->SetFrameName(framename);
    return 0;
}
