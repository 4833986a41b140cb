/*
 * Gives callers plain functions to read and write the fields of the ship builders and of their
 * list items. A call checks its pointers, then passes to one method of the builder or to an item
 * factory; no state is kept here. A null pointer leaves through ERROR_raise, so a normal return
 * has the result 0. Setters change the builder object; for the frame and main dimension builders
 * the rule instance in the part follows at commit_feature. List rows take two steps: a create
 * function makes the item, and the caller appends it to the list obtained from the list getter.
 */
#include "jax_legacy_builders.h"

#include "vemo/error.h"

namespace {

// The functions below use the pointer right after this check and so rely on ERROR_raise not coming
// back. The line is a parameter so that the error names the place of the call and not this helper.
void legacyAccessorCheck(const void* pointer, int line) {
    if (!pointer) ERROR_raise("src/ship/no/ind/jax_legacy_builders", line, ERROR_NULL_PTR, "null ptr");
}

// An accessor's read or store, after the checks of its pointers.
template <class Builder, class Value, class Read>
int legacyAccessorGet(Builder* builder, Value* value, Read read, int line) {
    // Both pointers are checked before the read, so a null builder raises with the caller's
    // variable untouched. The two checks share one line number, that of the calling accessor.
    legacyAccessorCheck(builder, line);
    legacyAccessorCheck(value, line);
    *value = read(*builder);
    return 0;
}

// The store lambda carries the new value, so this helper needs no type for it and checks the
// builder alone. A null text is therefore handed on to the setter as null.
template <class Builder, class Store>
int legacyAccessorSet(Builder* builder, Store store, int line) {
    legacyAccessorCheck(builder, line);
    store(*builder);
    return 0;
}

using FrameBarOut = Vemo::Ship::FrameBarOutBuilder;

}  // namespace

// The caller receives the result of copy(), and nothing here keeps hold of it. Builder is deduced
// as a const type, so the lambda can call const getters only.
int JAX_FRAME_BAR_OUT_BUILDER_get_config_file(const FrameBarOut* builder, TEXT_s** value) {
    return legacyAccessorGet(builder, value, [](const FrameBarOut& b) { return b.GetConfigFile().copy(); }, __LINE__);
}

// The lambda captures the pointer, not the text, and has run by the time this function returns.
int JAX_FRAME_BAR_OUT_BUILDER_set_config_file(FrameBarOut* builder, const TEXT_s* value) {
    return legacyAccessorSet(builder, [value](FrameBarOut& b) { b.SetConfigFile(value); }, __LINE__);
}

int JAX_FRAME_BAR_OUT_BUILDER_get_output_file(const FrameBarOut* builder, TEXT_s** value) {
    return legacyAccessorGet(builder, value, [](const FrameBarOut& b) { return b.GetOutputFile().copy(); }, __LINE__);
}

int JAX_FRAME_BAR_OUT_BUILDER_set_output_file(FrameBarOut* builder, const TEXT_s* value) {
    return legacyAccessorSet(builder, [value](FrameBarOut& b) { b.SetOutputFile(value); }, __LINE__);
}

// Value is deduced as TEXT_s* here, so the helper stores a pointer to the copied text in the
// caller's variable.
int JAX_FRAME_BAR_OUT_BUILDER_get_grid_id(const FrameBarOut* builder, TEXT_s** value) {
    return legacyAccessorGet(builder, value, [](const FrameBarOut& b) { return b.GetGridId().copy(); }, __LINE__);
}

int JAX_FRAME_BAR_OUT_BUILDER_set_grid_id(FrameBarOut* builder, const TEXT_s* value) {
    return legacyAccessorSet(builder, [value](FrameBarOut& b) { b.SetGridId(value); }, __LINE__);
}

// A number needs no copy step: Value is double, and the result is written straight into the
// caller's variable.
int JAX_FRAME_BAR_OUT_BUILDER_get_uni_factor(const FrameBarOut* builder, double* value) {
    return legacyAccessorGet(builder, value, [](const FrameBarOut& b) { return b.GetUniFactor(); }, __LINE__);
}

int JAX_FRAME_BAR_OUT_BUILDER_set_uni_factor(FrameBarOut* builder, double value) {
    return legacyAccessorSet(builder, [value](FrameBarOut& b) { b.SetUniFactor(value); }, __LINE__);
}

int JAX_FRAME_BAR_OUT_BUILDER_get_precision(const FrameBarOut* builder, int* value) {
    return legacyAccessorGet(builder, value, [](const FrameBarOut& b) { return b.GetPrecision(); }, __LINE__);
}

// No range is applied at this level; the number reaches SetPrecision as given.
int JAX_FRAME_BAR_OUT_BUILDER_set_precision(FrameBarOut* builder, int value) {
    return legacyAccessorSet(builder, [value](FrameBarOut& b) { b.SetPrecision(value); }, __LINE__);
}

// Does the same as legacyAccessorGet, written out. The two checks stand on separate lines, so the
// line in the error tells whether the builder or the output pointer was null.
int JAX_BULKHEADS_BUILDER_get_auto_bulk_head_name(const Vemo::Ship::BulkHeadsBuilder* builder, TEXT_s** value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetAutoBulkHeadName().copy();
    return 0;
}

// Checks the builder alone; what a null text means is left to SetAutoBulkHeadName.
int JAX_BULKHEADS_BUILDER_set_auto_bulk_head_name(Vemo::Ship::BulkHeadsBuilder* builder, const TEXT_s* value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetAutoBulkHeadName(value);
    return 0;
}

int JAX_BULKHEADS_BUILDER_get_auto_name_toggle(const Vemo::Ship::BulkHeadsBuilder* builder, bool* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetAutoNameToggle();
    return 0;
}

// Calls this one setter, so the automatic name is not changed along with the toggle. A caller who
// wants both sets both.
int JAX_BULKHEADS_BUILDER_set_auto_name_toggle(Vemo::Ship::BulkHeadsBuilder* builder, bool value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetAutoNameToggle(value);
    return 0;
}

// Passes on the pointer that GetBulkHeadList returns, without copying the list. No set function
// goes with it: a caller changes the contents and not the list object.
int JAX_BULKHEADS_BUILDER_get_bulk_head_list(const Vemo::Ship::BulkHeadsBuilder* builder, Vemo::UICOMPJA_list** value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetBulkHeadList();
    return 0;
}

// The text is a copy taken at the time of the call, so a later change of the name does not show in
// it.
int JAX_DECKS_BUILDER_get_auto_deck_name(const Vemo::Ship::DecksBuilder* builder, TEXT_s** value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetAutoDeckName().copy();
    return 0;
}

int JAX_DECKS_BUILDER_set_auto_deck_name(Vemo::Ship::DecksBuilder* builder, const TEXT_s* value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetAutoDeckName(value);
    return 0;
}

int JAX_DECKS_BUILDER_get_auto_name_toggle(const Vemo::Ship::DecksBuilder* builder, bool* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetAutoNameToggle();
    return 0;
}

// As with the bulkheads, the toggle and the name are separate calls and may come in either order
// as far as this layer goes.
int JAX_DECKS_BUILDER_set_auto_name_toggle(Vemo::Ship::DecksBuilder* builder, bool value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetAutoNameToggle(value);
    return 0;
}

// Items from JAX_DECKS_BUILDER_create_new_deck_list_item are meant for this list; creating one
// does not put it there.
int JAX_DECKS_BUILDER_get_deck_list(const Vemo::Ship::DecksBuilder* builder, Vemo::UICOMPJA_list** value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetDeckList();
    return 0;
}

// This is the builder's own list. ItFramesBuilder::implement_destroy deletes it together with its
// items, so the pointer must not be used after the builder is gone, nor the list freed by the
// caller. The order of the items matters, as commit_feature writes the ranges in list order.
int JAX_ITFRAMES_BUILDER_get_it_frame_list(const Vemo::Ship::ItFramesBuilder* builder, Vemo::UICOMPJA_list** value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetItFrameList();
    return 0;
}

// Reads the builder's field and not the part. If the builder was opened on a record,
// ConvertFrecToBuilderData has already set it from the stored shipXmin.
int JAX_MAIN_DIMENSIONS_BUILDER_get_x_min(const Vemo::Ship::MainDimensionsBuilder* builder, double* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetXMin();
    return 0;
}

// Stores the value without comparing it with the upper limit, so the two may be set in either
// order. It becomes the parameter shipXmin at the next commit_feature.
int JAX_MAIN_DIMENSIONS_BUILDER_set_x_min(Vemo::Ship::MainDimensionsBuilder* builder, double value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetXMin(value);
    return 0;
}

int JAX_MAIN_DIMENSIONS_BUILDER_get_x_max(const Vemo::Ship::MainDimensionsBuilder* builder, double* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetXMax();
    return 0;
}

int JAX_MAIN_DIMENSIONS_BUILDER_set_x_max(Vemo::Ship::MainDimensionsBuilder* builder, double value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetXMax(value);
    return 0;
}

int JAX_MAIN_DIMENSIONS_BUILDER_get_y_max(const Vemo::Ship::MainDimensionsBuilder* builder, double* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetYMax();
    return 0;
}

// Y has this one limit: commit_feature writes shipYmax and no lower counterpart, which is why no
// y_min function stands beside it.
int JAX_MAIN_DIMENSIONS_BUILDER_set_y_max(Vemo::Ship::MainDimensionsBuilder* builder, double value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetYMax(value);
    return 0;
}

int JAX_MAIN_DIMENSIONS_BUILDER_get_z_min(const Vemo::Ship::MainDimensionsBuilder* builder, double* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetZMin();
    return 0;
}

// Separate from the base line: commit_feature writes shipZmin and base as two parameters, so a
// change here does not move the other.
int JAX_MAIN_DIMENSIONS_BUILDER_set_z_min(Vemo::Ship::MainDimensionsBuilder* builder, double value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetZMin(value);
    return 0;
}

int JAX_MAIN_DIMENSIONS_BUILDER_get_z_max(const Vemo::Ship::MainDimensionsBuilder* builder, double* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetZMax();
    return 0;
}

int JAX_MAIN_DIMENSIONS_BUILDER_set_z_max(Vemo::Ship::MainDimensionsBuilder* builder, double value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetZMax(value);
    return 0;
}

int JAX_MAIN_DIMENSIONS_BUILDER_get_app(const Vemo::Ship::MainDimensionsBuilder* builder, double* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetApp();
    return 0;
}

// Goes into the rule instance as app. The limits in X are not adjusted to it, nor it to them.
int JAX_MAIN_DIMENSIONS_BUILDER_set_app(Vemo::Ship::MainDimensionsBuilder* builder, double value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetApp(value);
    return 0;
}

int JAX_MAIN_DIMENSIONS_BUILDER_get_fpp(const Vemo::Ship::MainDimensionsBuilder* builder, double* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetFpp();
    return 0;
}

// Stored independently of app; the order of the two is not compared here.
int JAX_MAIN_DIMENSIONS_BUILDER_set_fpp(Vemo::Ship::MainDimensionsBuilder* builder, double value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetFpp(value);
    return 0;
}

int JAX_MAIN_DIMENSIONS_BUILDER_get_base(const Vemo::Ship::MainDimensionsBuilder* builder, double* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetBase();
    return 0;
}

// Becomes the parameter base, written through LengthLiteral like the limits of the box.
int JAX_MAIN_DIMENSIONS_BUILDER_set_base(Vemo::Ship::MainDimensionsBuilder* builder, double value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetBase(value);
    return 0;
}

int JAX_MAIN_DIMENSIONS_BUILDER_get_cwl(const Vemo::Ship::MainDimensionsBuilder* builder, double* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetCwl();
    return 0;
}

// Becomes the parameter cwl. An edit reads it back under the same name, so setter, rule parameter
// and ConvertFrecToBuilderData have to stay in step.
int JAX_MAIN_DIMENSIONS_BUILDER_set_cwl(Vemo::Ship::MainDimensionsBuilder* builder, double value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetCwl(value);
    return 0;
}

// The selection is made by InitCreate and belongs to the builder. The caller works on it through
// this pointer; there is no function that puts another one in its place.
int JAX_MAIN_DIMENSIONS_BUILDER_get_ship_body(const Vemo::Ship::MainDimensionsBuilder* builder, Vemo::SELECT_OBJECT** value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetShipBody();
    return 0;
}

// GetRules writes this text as nameOfFrames, and an edit restores it from there. The functions for
// TransFrameBuilder serve the builders derived from it too, since they take a pointer to the base
// class.
int JAX_TRANS_FRAME_BUILDER_get_attrib_name(const Vemo::Ship::TransFrameBuilder* builder, TEXT_s** value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetAttribName().copy();
    return 0;
}

int JAX_TRANS_FRAME_BUILDER_set_attrib_name(Vemo::Ship::TransFrameBuilder* builder, const TEXT_s* value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetAttribName(value);
    return 0;
}

// The field behind the parameter numberOfFrames. In spite of that name it is a text, written with
// ItemTextLiteral, and not a count.
int JAX_TRANS_FRAME_BUILDER_get_attrib_ref(const Vemo::Ship::TransFrameBuilder* builder, TEXT_s** value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetAttribRef().copy();
    return 0;
}

int JAX_TRANS_FRAME_BUILDER_set_attrib_ref(Vemo::Ship::TransFrameBuilder* builder, const TEXT_s* value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetAttribRef(value);
    return 0;
}

// A plain integer and not a flag: GetRules writes it with IntegerLiteral as
// changeMaterialSideAtFrame.
int JAX_TRANS_FRAME_BUILDER_get_negate_frame(const Vemo::Ship::TransFrameBuilder* builder, int* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetNegateFrame();
    return 0;
}

int JAX_TRANS_FRAME_BUILDER_set_negate_frame(Vemo::Ship::TransFrameBuilder* builder, int value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetNegateFrame(value);
    return 0;
}

// Rows may be appended in any order, because GetRules sorts them by end frame. The base frame must
// not be among them; transFrameRowsLiteral puts {0,0.0} in front by itself.
int JAX_TRANS_FRAME_BUILDER_get_trans_frame_pos_list(const Vemo::Ship::TransFrameBuilder* builder, Vemo::UICOMPJA_list** value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetTransFramePosList();
    return 0;
}

// The same rules hold as for the positive side, with one more: a single row whose spacing is at
// most 0.001 in size counts as no negative side, and frameNegData is then not written.
int JAX_TRANS_FRAME_BUILDER_get_trans_frame_neg_list(const Vemo::Ship::TransFrameBuilder* builder, Vemo::UICOMPJA_list** value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetTransFrameNegList();
    return 0;
}

int JAX_INSERT_FRAMES_BUILDER_get_type(const Vemo::Ship::InsertFramesBuilder* builder, int* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetType();
    return 0;
}

// The type travels as a bare int; it is neither translated nor compared with a list of known
// values here.
int JAX_INSERT_FRAMES_BUILDER_set_type(Vemo::Ship::InsertFramesBuilder* builder, int value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetType(value);
    return 0;
}

// The name comes back as a copy, so the caller can keep it after the builder has changed.
int JAX_INSERT_FRAMES_BUILDER_get_start_frame_name(const Vemo::Ship::InsertFramesBuilder* builder, TEXT_s** value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetStartFrameName().copy();
    return 0;
}

int JAX_INSERT_FRAMES_BUILDER_set_start_frame_name(Vemo::Ship::InsertFramesBuilder* builder, const TEXT_s* value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetStartFrameName(value);
    return 0;
}

int JAX_BULKHEAD_LIST_ITEM_BUILDER_get_bulk_head_name(const Vemo::ShipJA::BulkHeadListItemBuilder* builder, TEXT_s** value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetBulkHeadName().copy();
    return 0;
}

// Changes the item alone. An item already in a list is changed in place, since the list and the
// caller refer to the same object.
int JAX_BULKHEAD_LIST_ITEM_BUILDER_set_bulk_head_name(Vemo::ShipJA::BulkHeadListItemBuilder* builder, const TEXT_s* value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetBulkHeadName(value);
    return 0;
}

int JAX_BULKHEAD_LIST_ITEM_BUILDER_get_bulk_head_coord(const Vemo::ShipJA::BulkHeadListItemBuilder* builder, double* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetBulkHeadCoord();
    return 0;
}

// The coordinate and the frame name are separate fields with separate setters; setting one does
// not derive or clear the other here.
int JAX_BULKHEAD_LIST_ITEM_BUILDER_set_bulk_head_coord(Vemo::ShipJA::BulkHeadListItemBuilder* builder, double value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetBulkHeadCoord(value);
    return 0;
}

int JAX_BULKHEAD_LIST_ITEM_BUILDER_get_frame_name(const Vemo::ShipJA::BulkHeadListItemBuilder* builder, TEXT_s** value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetFrameName().copy();
    return 0;
}

// A null text is passed on as it is, because the check covers the item and not the value.
int JAX_BULKHEAD_LIST_ITEM_BUILDER_set_frame_name(Vemo::ShipJA::BulkHeadListItemBuilder* builder, const TEXT_s* value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetFrameName(value);
    return 0;
}

int JAX_DECK_LIST_ITEM_BUILDER_get_deck_name(const Vemo::ShipJA::DeckListItemBuilder* builder, TEXT_s** value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetDeckName().copy();
    return 0;
}

// Sets the name of this one deck; the builder's automatic name has its own function.
int JAX_DECK_LIST_ITEM_BUILDER_set_deck_name(Vemo::ShipJA::DeckListItemBuilder* builder, const TEXT_s* value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetDeckName(value);
    return 0;
}

int JAX_DECK_LIST_ITEM_BUILDER_get_deck_coord(const Vemo::ShipJA::DeckListItemBuilder* builder, double* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetDeckCoord();
    return 0;
}

// The height is not compared with other decks here, so decks can be entered in any order at this
// level.
int JAX_DECK_LIST_ITEM_BUILDER_set_deck_coord(Vemo::ShipJA::DeckListItemBuilder* builder, double value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetDeckCoord(value);
    return 0;
}

int JAX_DECK_LIST_ITEM_BUILDER_get_normal_dir(const Vemo::ShipJA::DeckListItemBuilder* builder, int* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetNormalDir();
    return 0;
}

// The direction is an int that goes through unchanged, the same kind of value that the deck create
// function takes.
int JAX_DECK_LIST_ITEM_BUILDER_set_normal_dir(Vemo::ShipJA::DeckListItemBuilder* builder, int value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetNormalDir(value);
    return 0;
}

int JAX_ITFRAME_LIST_ITEM_BUILDER_get_n_it_frames(const Vemo::ShipJA::ItFrameListItemBuilder* builder, int* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetNItFrames();
    return 0;
}

// The count is the third element of the entry that ItFramesBuilder writes: {start,end,count}. No
// range is applied to it here.
int JAX_ITFRAME_LIST_ITEM_BUILDER_set_n_it_frames(Vemo::ShipJA::ItFrameListItemBuilder* builder, int value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetNItFrames(value);
    return 0;
}

int JAX_ITFRAME_LIST_ITEM_BUILDER_get_start_frame_name(const Vemo::ShipJA::ItFrameListItemBuilder* builder, TEXT_s** value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetStartFrameName().copy();
    return 0;
}

// First element of the written range. The frame is given by name, and this function does not look
// up whether such a frame exists.
int JAX_ITFRAME_LIST_ITEM_BUILDER_set_start_frame_name(Vemo::ShipJA::ItFrameListItemBuilder* builder, const TEXT_s* value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetStartFrameName(value);
    return 0;
}

int JAX_ITFRAME_LIST_ITEM_BUILDER_get_end_frame_name(const Vemo::ShipJA::ItFrameListItemBuilder* builder, TEXT_s** value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetEndFrameName().copy();
    return 0;
}

// Second element of the written range. Start and end are set one at a time, so the item may hold a
// half-changed pair until both calls are done.
int JAX_ITFRAME_LIST_ITEM_BUILDER_set_end_frame_name(Vemo::ShipJA::ItFrameListItemBuilder* builder, const TEXT_s* value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetEndFrameName(value);
    return 0;
}

int JAX_TRANS_FRAME_LIST_ITEM_BUILDER_get_spacing(const Vemo::ShipJA::TransFrameListItemBuilder* builder, double* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetSpacing();
    return 0;
}

// The second element of a row entry, written as a length. A size of 0.001 or less on the one row
// of the negative side makes GetRules drop that side.
int JAX_TRANS_FRAME_LIST_ITEM_BUILDER_set_spacing(Vemo::ShipJA::TransFrameListItemBuilder* builder, double value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetSpacing(value);
    return 0;
}

int JAX_TRANS_FRAME_LIST_ITEM_BUILDER_get_end_frame(const Vemo::ShipJA::TransFrameListItemBuilder* builder, int* value) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(value, __LINE__);
    *value = builder->GetEndFrame();
    return 0;
}

// The end frame is the first element of a row entry and also the sort key. It may be changed after
// the row was appended, because GetRules sorts when it writes and not when rows are added.
int JAX_TRANS_FRAME_LIST_ITEM_BUILDER_set_end_frame(Vemo::ShipJA::TransFrameListItemBuilder* builder, int value) {
    legacyAccessorCheck(builder, __LINE__);
    builder->SetEndFrame(value);
    return 0;
}

// Takes only the owning part from the builder, which is why a const builder is enough. The new
// item is not appended; that is left to the caller.
int JAX_BULKHEADS_BUILDER_create_new_bulkhead_list_item(const Vemo::Ship::BulkHeadsBuilder* builder, const TEXT_s* name, double position, const TEXT_s* frameName, bool flag, Vemo::ShipJA::BulkHeadListItemBuilder** item) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(item, __LINE__);
    *item = Vemo::ShipJA::BulkHeadListItemBuilderFactory::Create(builder->ask_owning_part(), name, position, frameName, flag);
    return 0;
}

// Name, height and direction are given to the new item at once, so the three setters are not
// needed for a fresh deck.
int JAX_DECKS_BUILDER_create_new_deck_list_item(const Vemo::Ship::DecksBuilder* builder, const TEXT_s* name, double height, int direction, bool flag, Vemo::ShipJA::DeckListItemBuilder** item) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(item, __LINE__);
    *item = Vemo::ShipJA::DeckListItemBuilderFactory::Create(builder->ask_owning_part(), name, height, direction, flag);
    return 0;
}

// Makes the item with the factory that ConvertFrecToBuilderData uses for stored ranges, where the
// last argument is false. Until the caller appends the item, commit_feature does not see it.
int JAX_ITFRAMES_BUILDER_create_new_itframe_list_item(const Vemo::Ship::ItFramesBuilder* builder, const TEXT_s* startFrame, const TEXT_s* endFrame, int count, bool flag, Vemo::ShipJA::ItFrameListItemBuilder** item) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(item, __LINE__);
    *item = Vemo::ShipJA::ItFrameListItemBuilderFactory::Create(builder->ask_owning_part(), startFrame, endFrame, count, flag);
    return 0;
}

// One function serves both sides of the base frame: the item carries no side, and the list it is
// appended to decides whether it goes into framePosData or frameNegData.
int JAX_TRANS_FRAME_BUILDER_create_new_trans_frame_list_item(const Vemo::Ship::TransFrameBuilder* builder, int endFrame, double spacing, bool flag, Vemo::ShipJA::TransFrameListItemBuilder** item) {
    legacyAccessorCheck(builder, __LINE__);
    legacyAccessorCheck(item, __LINE__);
    *item = Vemo::ShipJA::TransFrameListItemBuilderFactory::Create(builder->ask_owning_part(), endFrame, spacing, flag);
    return 0;
}

// Gives out the builder's own selection, so what the caller selects through the pointer is what
// the builder holds.
int JAX_INSERT_SHEET_BODY_BUILDER_get_frame_plane(const Vemo::Ship::InsertSheetBodyBuilder* builder, Vemo::SELECT_OBJECT** value) {
    return legacyAccessorGet(builder, value, [](const Vemo::Ship::InsertSheetBodyBuilder& b) { return b.GetFramePlane(); }, __LINE__);
}

int JAX_INSERT_SHEET_BODY_BUILDER_get_frame_sheet(const Vemo::Ship::InsertSheetBodyBuilder* builder, Vemo::SELECT_OBJECT** value) {
    return legacyAccessorGet(builder, value, [](const Vemo::Ship::InsertSheetBodyBuilder& b) { return b.GetFrameSheet(); }, __LINE__);
}

// The collector is handed out by pointer and has no set function here; faces are changed through
// the collector itself.
int JAX_MARKING_LINE_BUILDER_get_cutting_side_faces(const Vemo::ShipJA::MarkingLineBuilder* builder, Vemo::SC_collector** value) {
    return legacyAccessorGet(builder, value, [](const Vemo::ShipJA::MarkingLineBuilder& b) { return b.GetCuttingSideFaces(); }, __LINE__);
}

int JAX_MARKING_LINE_BUILDER_get_hide_original(const Vemo::ShipJA::MarkingLineBuilder* builder, bool* value) {
    return legacyAccessorGet(builder, value, [](const Vemo::ShipJA::MarkingLineBuilder& b) { return b.GetHideOriginal(); }, __LINE__);
}

// The bool is captured by value in the lambda, and the builder is the one pointer to check.
int JAX_MARKING_LINE_BUILDER_set_hide_original(Vemo::ShipJA::MarkingLineBuilder* builder, bool value) {
    return legacyAccessorSet(builder, [value](Vemo::ShipJA::MarkingLineBuilder& b) { b.SetHideOriginal(value); }, __LINE__);
}
