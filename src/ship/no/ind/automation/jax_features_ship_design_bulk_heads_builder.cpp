// Implementation functions of "Features.ShipDesign.BulkHeadsBuilder".
#include "ship/no/ind/ShipJA_BulkHeadListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BulkHeadsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_bulk_heads_builder_jam.h"

using Vemo::ShipJA::BulkHeadsBuilder;

// Settings and list access for a BulkHeadsBuilder pass through these functions, which make one
// call each and return 0. Text is copied on the way out, while the list and new items come out as
// the pointers the builder supplies. The type property is folded to 0 or 1 in both directions.
int JAX_BULKHEADS_BUILDER_get_auto_bulk_head_name(const BulkHeadsBuilder* object, TEXT_s** bulkheadname) {
    *bulkheadname = object->GetAutoBulkHeadName().copy();
    return 0;
}

int JAX_BULKHEADS_BUILDER_set_auto_bulk_head_name(BulkHeadsBuilder* object, const TEXT_s* bulkheadname) {
    object->SetAutoBulkHeadName(bulkheadname);
    return 0;
}

int JAX_BULKHEADS_BUILDER_get_auto_name_toggle(const BulkHeadsBuilder* object, bool* autonametoggle) {
    *autonametoggle = object->GetAutoNameToggle();
    return 0;
}

int JAX_BULKHEADS_BUILDER_set_auto_name_toggle(BulkHeadsBuilder* object, bool autonametoggle) {
    object->SetAutoNameToggle(autonametoggle);
    return 0;
}

int JAX_BULKHEADS_BUILDER_get_Type(const BulkHeadsBuilder* object, int* type) {
    *type = object->GetBulkheadsType() ? 1 : 0;
    return 0;
}

// Any nonzero type is passed on as 1, so 2 and -1 both become 1 and only 0 stays 0; the getter
// folds its result the same way.
int JAX_BULKHEADS_BUILDER_set_Type(BulkHeadsBuilder* object, int type) {
    object->SetBulkheadsType(type ? 1 : 0);
    return 0;
}

int JAX_BULKHEADS_BUILDER_get_bulk_head_list(const BulkHeadsBuilder* object, Vemo::UICOMPJA_list** bulkheadlist) {
    *bulkheadlist = object->GetBulkHeadList();
    return 0;
}

// bulkheadstype goes to the builder as given, without the folding to 0 or 1 that the type setter
// applies.
int JAX_BULKHEADS_BUILDER_CreateBulkheadListItem(BulkHeadsBuilder* object, int bulkheadstype,
                                                 Vemo::ShipJA::BulkHeadListItemBuilder** listitem) {
    *listitem = object->CreateBulkheadListItem(bulkheadstype);
    return 0;
}
