// Implementation functions of "Features.ShipDesign.DecksBuilder".
#include "ship/no/ind/ShipJA_DeckListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_DecksBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_decks_builder_jam.h"

using Vemo::ShipJA::DecksBuilder;

// The deck list and automatic naming of a DecksBuilder are exposed here through single forwarded
// calls that return 0. New list items are made by the builder, and the wrapper only passes their
// pointer out.
int JAX_DECKS_BUILDER_get_deck_list(const DecksBuilder* object, Vemo::UICOMPJA_list** decklist) {
    *decklist = object->GetDeckList();
    return 0;
}

int JAX_DECKS_BUILDER_get_auto_name_toggle(const DecksBuilder* object, bool* autonametoggle) {
    *autonametoggle = object->GetAutoNameToggle();
    return 0;
}

int JAX_DECKS_BUILDER_set_auto_name_toggle(DecksBuilder* object, bool autonametoggle) {
    object->SetAutoNameToggle(autonametoggle);
    return 0;
}

int JAX_DECKS_BUILDER_get_auto_deck_name(const DecksBuilder* object, TEXT_s** deckname) {
    *deckname = object->GetAutoDeckName().copy();
    return 0;
}

// The name takes the route UTF-8, temporary UString, builder; the naming toggle is not changed
// along with it.
int JAX_DECKS_BUILDER_set_auto_deck_name(DecksBuilder* object, const TEXT_s* deckname) {
    object->SetAutoDeckName(Vemo::UString(TEXT_ask_utf8(deckname)));
    return 0;
}

// The function makes no call to add the item to the deck list; it only creates it and hands it
// out.
int JAX_DECKS_BUILDER_CreateDeckListItemBuilder(DecksBuilder* object, Vemo::ShipJA::DeckListItemBuilder** listitem) {
    *listitem = object->CreateDeckListItemBuilder();
    return 0;
}
