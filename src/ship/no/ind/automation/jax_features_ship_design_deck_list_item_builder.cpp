// Implementation functions of "Features.ShipDesign.DeckListItemBuilder".
#include "ship/no/ind/ShipJA_DeckListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_deck_list_item_builder_jam.h"

using Vemo::ShipJA::DeckListItemBuilder;

// Name, coordinate and normal direction of one DeckListItemBuilder are reached through these
// functions, which make one call each and return 0. The name is copied on reading, while the
// coordinate comes out as the builder's own expression pointer.
int JAX_DECK_LIST_ITEM_BUILDER_get_deck_name(const DeckListItemBuilder* object, TEXT_s** deckname) {
    *deckname = object->GetDeckName().copy();
    return 0;
}

// The text is turned into UTF-8 and wrapped in a temporary UString, which lives only until
// SetDeckName returns.
int JAX_DECK_LIST_ITEM_BUILDER_set_deck_name(DeckListItemBuilder* object, const TEXT_s* deckname) {
    object->SetDeckName(Vemo::UString(TEXT_ask_utf8(deckname)));
    return 0;
}

int JAX_DECK_LIST_ITEM_BUILDER_get_DeckCoord(const DeckListItemBuilder* object, Vemo::EXP_expression** deckcoord) {
    *deckcoord = object->GetDeckCoord();
    return 0;
}

int JAX_DECK_LIST_ITEM_BUILDER_get_normal_dir(const DeckListItemBuilder* object, int* normaldir) {
    *normaldir = object->GetNormalDir();
    return 0;
}

int JAX_DECK_LIST_ITEM_BUILDER_set_normal_dir(DeckListItemBuilder* object, int normaldir) {
    object->SetNormalDir(normaldir);
    return 0;
}
