// The automation accessors of the earlier build's builders and list items,
// which its bindings call, declared in the generated binding headers: each
// returns 0; a text getter hands out a fresh copy (TEXT_free), a list or
// selection getter the builder's own object, an item creator a new item of
// the builder's owning part that no list holds yet. A null builder or result
// pointer raises the host's null-pointer error.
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
#include "ship/no/ind/Ship_InsertSheetBodyBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_MarkingLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_bulk_heads_builder_jam.h"
#include "ship/no/ind/ja_features_bulk_head_list_item_builder_jam.h"
#include "ship/no/ind/ja_features_decks_builder_jam.h"
#include "ship/no/ind/ja_features_deck_list_item_builder_jam.h"
#include "ship/no/ind/ja_features_frame_bar_out_builder_jam.h"
#include "ship/no/ind/ja_features_insert_frames_builder_jam.h"
#include "ship/no/ind/ja_features_insert_sheet_body_builder_jam.h"
#include "ship/no/ind/ja_features_it_frames_builder_jam.h"
#include "ship/no/ind/ja_features_it_frame_list_item_builder_jam.h"
#include "ship/no/ind/ja_features_main_dimensions_builder_jam.h"
#include "ship/no/ind/ja_features_marking_line_builder_jam.h"
#include "ship/no/ind/ja_features_trans_frame_builder_jam.h"
#include "ship/no/ind/ja_features_trans_frame_list_item_builder_jam.h"
#include "vemo/text.h"
