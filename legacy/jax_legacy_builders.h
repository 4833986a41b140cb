// The automation accessors of the earlier build's builders and list items,
// which its bindings call: each returns 0; a text getter hands out a fresh
// copy (TEXT_free), a list or selection getter the builder's own object, an
// item creator a new item of the builder's owning part that no list holds
// yet. A null builder or result pointer raises the host's null-pointer error.
#pragma once
#include "ship/no/ind/ShipJA_BulkHeadListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_DeckListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ItFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BulkHeadsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_DecksBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_FrameBarOutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_InsertFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ItFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MainDimensionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TransFrameBuilder_SchemaRegistrant.h"
#include "vemo/text.h"

int JAX_BULKHEADS_BUILDER_get_auto_bulk_head_name(Vemo::Ship::BulkHeadsBuilder* builder, TEXT_s** value);
int JAX_BULKHEADS_BUILDER_set_auto_bulk_head_name(Vemo::Ship::BulkHeadsBuilder* builder, const TEXT_s* value);
int JAX_BULKHEADS_BUILDER_get_auto_name_toggle(Vemo::Ship::BulkHeadsBuilder* builder, bool* value);
int JAX_BULKHEADS_BUILDER_set_auto_name_toggle(Vemo::Ship::BulkHeadsBuilder* builder, bool value);
int JAX_BULKHEADS_BUILDER_get_bulk_head_list(Vemo::Ship::BulkHeadsBuilder* builder, Vemo::UICOMPJA_list** value);

int JAX_DECKS_BUILDER_get_auto_deck_name(Vemo::Ship::DecksBuilder* builder, TEXT_s** value);
int JAX_DECKS_BUILDER_set_auto_deck_name(Vemo::Ship::DecksBuilder* builder, const TEXT_s* value);
int JAX_DECKS_BUILDER_get_auto_name_toggle(Vemo::Ship::DecksBuilder* builder, bool* value);
int JAX_DECKS_BUILDER_set_auto_name_toggle(Vemo::Ship::DecksBuilder* builder, bool value);
int JAX_DECKS_BUILDER_get_deck_list(Vemo::Ship::DecksBuilder* builder, Vemo::UICOMPJA_list** value);

int JAX_FRAME_BAR_OUT_BUILDER_get_config_file(Vemo::Ship::FrameBarOutBuilder* builder, TEXT_s** value);
int JAX_FRAME_BAR_OUT_BUILDER_set_config_file(Vemo::Ship::FrameBarOutBuilder* builder, const TEXT_s* value);
int JAX_FRAME_BAR_OUT_BUILDER_get_output_file(Vemo::Ship::FrameBarOutBuilder* builder, TEXT_s** value);
int JAX_FRAME_BAR_OUT_BUILDER_set_output_file(Vemo::Ship::FrameBarOutBuilder* builder, const TEXT_s* value);
int JAX_FRAME_BAR_OUT_BUILDER_get_grid_id(Vemo::Ship::FrameBarOutBuilder* builder, TEXT_s** value);
int JAX_FRAME_BAR_OUT_BUILDER_set_grid_id(Vemo::Ship::FrameBarOutBuilder* builder, const TEXT_s* value);
int JAX_FRAME_BAR_OUT_BUILDER_get_uni_factor(Vemo::Ship::FrameBarOutBuilder* builder, double* value);
int JAX_FRAME_BAR_OUT_BUILDER_set_uni_factor(Vemo::Ship::FrameBarOutBuilder* builder, double value);
int JAX_FRAME_BAR_OUT_BUILDER_get_precision(Vemo::Ship::FrameBarOutBuilder* builder, int* value);
int JAX_FRAME_BAR_OUT_BUILDER_set_precision(Vemo::Ship::FrameBarOutBuilder* builder, int value);

int JAX_ITFRAMES_BUILDER_get_it_frame_list(Vemo::Ship::ItFramesBuilder* builder, Vemo::UICOMPJA_list** value);

int JAX_MAIN_DIMENSIONS_BUILDER_get_x_min(Vemo::Ship::MainDimensionsBuilder* builder, double* value);
int JAX_MAIN_DIMENSIONS_BUILDER_set_x_min(Vemo::Ship::MainDimensionsBuilder* builder, double value);
int JAX_MAIN_DIMENSIONS_BUILDER_get_x_max(Vemo::Ship::MainDimensionsBuilder* builder, double* value);
int JAX_MAIN_DIMENSIONS_BUILDER_set_x_max(Vemo::Ship::MainDimensionsBuilder* builder, double value);
int JAX_MAIN_DIMENSIONS_BUILDER_get_y_max(Vemo::Ship::MainDimensionsBuilder* builder, double* value);
int JAX_MAIN_DIMENSIONS_BUILDER_set_y_max(Vemo::Ship::MainDimensionsBuilder* builder, double value);
int JAX_MAIN_DIMENSIONS_BUILDER_get_z_min(Vemo::Ship::MainDimensionsBuilder* builder, double* value);
int JAX_MAIN_DIMENSIONS_BUILDER_set_z_min(Vemo::Ship::MainDimensionsBuilder* builder, double value);
int JAX_MAIN_DIMENSIONS_BUILDER_get_z_max(Vemo::Ship::MainDimensionsBuilder* builder, double* value);
int JAX_MAIN_DIMENSIONS_BUILDER_set_z_max(Vemo::Ship::MainDimensionsBuilder* builder, double value);
int JAX_MAIN_DIMENSIONS_BUILDER_get_app(Vemo::Ship::MainDimensionsBuilder* builder, double* value);
int JAX_MAIN_DIMENSIONS_BUILDER_set_app(Vemo::Ship::MainDimensionsBuilder* builder, double value);
int JAX_MAIN_DIMENSIONS_BUILDER_get_fpp(Vemo::Ship::MainDimensionsBuilder* builder, double* value);
int JAX_MAIN_DIMENSIONS_BUILDER_set_fpp(Vemo::Ship::MainDimensionsBuilder* builder, double value);
int JAX_MAIN_DIMENSIONS_BUILDER_get_base(Vemo::Ship::MainDimensionsBuilder* builder, double* value);
int JAX_MAIN_DIMENSIONS_BUILDER_set_base(Vemo::Ship::MainDimensionsBuilder* builder, double value);
int JAX_MAIN_DIMENSIONS_BUILDER_get_cwl(Vemo::Ship::MainDimensionsBuilder* builder, double* value);
int JAX_MAIN_DIMENSIONS_BUILDER_set_cwl(Vemo::Ship::MainDimensionsBuilder* builder, double value);
int JAX_MAIN_DIMENSIONS_BUILDER_get_ship_body(Vemo::Ship::MainDimensionsBuilder* builder, Vemo::SELECT_OBJECT** value);

int JAX_TRANS_FRAME_BUILDER_get_attrib_name(Vemo::Ship::TransFrameBuilder* builder, TEXT_s** value);
int JAX_TRANS_FRAME_BUILDER_set_attrib_name(Vemo::Ship::TransFrameBuilder* builder, const TEXT_s* value);
int JAX_TRANS_FRAME_BUILDER_get_attrib_ref(Vemo::Ship::TransFrameBuilder* builder, TEXT_s** value);
int JAX_TRANS_FRAME_BUILDER_set_attrib_ref(Vemo::Ship::TransFrameBuilder* builder, const TEXT_s* value);
int JAX_TRANS_FRAME_BUILDER_get_negate_frame(Vemo::Ship::TransFrameBuilder* builder, int* value);
int JAX_TRANS_FRAME_BUILDER_set_negate_frame(Vemo::Ship::TransFrameBuilder* builder, int value);
int JAX_TRANS_FRAME_BUILDER_get_trans_frame_pos_list(Vemo::Ship::TransFrameBuilder* builder, Vemo::UICOMPJA_list** value);
int JAX_TRANS_FRAME_BUILDER_get_trans_frame_neg_list(Vemo::Ship::TransFrameBuilder* builder, Vemo::UICOMPJA_list** value);

int JAX_INSERT_FRAMES_BUILDER_get_type(Vemo::Ship::InsertFramesBuilder* builder, int* value);
int JAX_INSERT_FRAMES_BUILDER_set_type(Vemo::Ship::InsertFramesBuilder* builder, int value);
int JAX_INSERT_FRAMES_BUILDER_get_start_frame_name(Vemo::Ship::InsertFramesBuilder* builder, TEXT_s** value);
int JAX_INSERT_FRAMES_BUILDER_set_start_frame_name(Vemo::Ship::InsertFramesBuilder* builder, const TEXT_s* value);

int JAX_BULKHEAD_LIST_ITEM_BUILDER_get_bulk_head_name(Vemo::ShipJA::BulkHeadListItemBuilder* builder, TEXT_s** value);
int JAX_BULKHEAD_LIST_ITEM_BUILDER_set_bulk_head_name(Vemo::ShipJA::BulkHeadListItemBuilder* builder, const TEXT_s* value);
int JAX_BULKHEAD_LIST_ITEM_BUILDER_get_bulk_head_coord(Vemo::ShipJA::BulkHeadListItemBuilder* builder, double* value);
int JAX_BULKHEAD_LIST_ITEM_BUILDER_set_bulk_head_coord(Vemo::ShipJA::BulkHeadListItemBuilder* builder, double value);
int JAX_BULKHEAD_LIST_ITEM_BUILDER_get_frame_name(Vemo::ShipJA::BulkHeadListItemBuilder* builder, TEXT_s** value);
int JAX_BULKHEAD_LIST_ITEM_BUILDER_set_frame_name(Vemo::ShipJA::BulkHeadListItemBuilder* builder, const TEXT_s* value);

int JAX_DECK_LIST_ITEM_BUILDER_get_deck_name(Vemo::ShipJA::DeckListItemBuilder* builder, TEXT_s** value);
int JAX_DECK_LIST_ITEM_BUILDER_set_deck_name(Vemo::ShipJA::DeckListItemBuilder* builder, const TEXT_s* value);
int JAX_DECK_LIST_ITEM_BUILDER_get_deck_coord(Vemo::ShipJA::DeckListItemBuilder* builder, double* value);
int JAX_DECK_LIST_ITEM_BUILDER_set_deck_coord(Vemo::ShipJA::DeckListItemBuilder* builder, double value);
int JAX_DECK_LIST_ITEM_BUILDER_get_normal_dir(Vemo::ShipJA::DeckListItemBuilder* builder, int* value);
int JAX_DECK_LIST_ITEM_BUILDER_set_normal_dir(Vemo::ShipJA::DeckListItemBuilder* builder, int value);

int JAX_ITFRAME_LIST_ITEM_BUILDER_get_n_it_frames(Vemo::ShipJA::ItFrameListItemBuilder* builder, int* value);
int JAX_ITFRAME_LIST_ITEM_BUILDER_set_n_it_frames(Vemo::ShipJA::ItFrameListItemBuilder* builder, int value);
int JAX_ITFRAME_LIST_ITEM_BUILDER_get_start_frame_name(Vemo::ShipJA::ItFrameListItemBuilder* builder, TEXT_s** value);
int JAX_ITFRAME_LIST_ITEM_BUILDER_set_start_frame_name(Vemo::ShipJA::ItFrameListItemBuilder* builder, const TEXT_s* value);
int JAX_ITFRAME_LIST_ITEM_BUILDER_get_end_frame_name(Vemo::ShipJA::ItFrameListItemBuilder* builder, TEXT_s** value);
int JAX_ITFRAME_LIST_ITEM_BUILDER_set_end_frame_name(Vemo::ShipJA::ItFrameListItemBuilder* builder, const TEXT_s* value);

int JAX_TRANS_FRAME_LIST_ITEM_BUILDER_get_spacing(Vemo::ShipJA::TransFrameListItemBuilder* builder, double* value);
int JAX_TRANS_FRAME_LIST_ITEM_BUILDER_set_spacing(Vemo::ShipJA::TransFrameListItemBuilder* builder, double value);
int JAX_TRANS_FRAME_LIST_ITEM_BUILDER_get_end_frame(Vemo::ShipJA::TransFrameListItemBuilder* builder, int* value);
int JAX_TRANS_FRAME_LIST_ITEM_BUILDER_set_end_frame(Vemo::ShipJA::TransFrameListItemBuilder* builder, int value);

// The item creators: a new item in the builder's owning part, in no list yet.
int JAX_BULKHEADS_BUILDER_create_new_bulkhead_list_item(Vemo::Ship::BulkHeadsBuilder* builder, const TEXT_s* name, double position, const TEXT_s* frameName, bool flag, Vemo::ShipJA::BulkHeadListItemBuilder** item);
int JAX_DECKS_BUILDER_create_new_deck_list_item(Vemo::Ship::DecksBuilder* builder, const TEXT_s* name, double height, int direction, bool flag, Vemo::ShipJA::DeckListItemBuilder** item);
int JAX_ITFRAMES_BUILDER_create_new_itframe_list_item(Vemo::Ship::ItFramesBuilder* builder, const TEXT_s* startFrame, const TEXT_s* endFrame, int count, bool flag, Vemo::ShipJA::ItFrameListItemBuilder** item);
int JAX_TRANS_FRAME_BUILDER_create_new_trans_frame_list_item(Vemo::Ship::TransFrameBuilder* builder, int endFrame, double spacing, bool flag, Vemo::ShipJA::TransFrameListItemBuilder** item);
