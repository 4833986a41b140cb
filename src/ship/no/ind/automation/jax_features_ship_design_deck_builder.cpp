// Implementation functions of "Features.ShipDesign.DeckBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_DeckBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_deck_builder_jam.h"

using Vemo::ShipJA::BasicDesign::DeckBuilder;

// Callers read and set up a DeckBuilder through these functions, each of which forwards one call
// and returns 0. Selections, lists and height expressions are handed out as the pointers the
// builder returns, and only the mold face plane tag and the type can be set directly.
int JAX_DECK_BUILDER_get_MoldFaceSheet(const DeckBuilder* object, Vemo::SELECT_OBJECT** value) {
    *value = object->GetMoldFaceSheet();
    return 0;
}

int JAX_DECK_BUILDER_get_MoldFacePlanes(const DeckBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetMoldFacePlanes();
    return 0;
}

// This list is a UICOMPJA_list, a different type from the selection list of planes above, so the
// two getters cannot stand in for each other.
int JAX_DECK_BUILDER_get_MoldFacePlaneList(const DeckBuilder* object, Vemo::UICOMPJA_list** value) {
    *value = object->GetMoldFacePlaneList();
    return 0;
}

int JAX_DECK_BUILDER_get_Hull(const DeckBuilder* object, Vemo::SELECT_OBJECT** value) {
    *value = object->GetHull();
    return 0;
}

int JAX_DECK_BUILDER_get_MoldFacePlane(const DeckBuilder* object, tag_t* value) {
    *value = object->GetMoldFacePlane();
    return 0;
}

// The single plane is a tag passed on as given; neither of the plane lists is updated by this
// function.
int JAX_DECK_BUILDER_set_MoldFacePlane(DeckBuilder* object, tag_t value) {
    object->SetMoldFacePlane(value);
    return 0;
}

int JAX_DECK_BUILDER_get_CenterHeight(const DeckBuilder* object, Vemo::EXP_expression** value) {
    *value = object->AskCenterHeight();
    return 0;
}

int JAX_DECK_BUILDER_get_CamberHeight(const DeckBuilder* object, Vemo::EXP_expression** value) {
    *value = object->AskCamberHeight();
    return 0;
}

int JAX_DECK_BUILDER_get_CamberOffset(const DeckBuilder* object, Vemo::EXP_expression** value) {
    *value = object->AskCamberOffset();
    return 0;
}

int JAX_DECK_BUILDER_get_type(const DeckBuilder* object, int* value) {
    *value = object->GetType();
    return 0;
}

// The cast does no range check, so the int should be one of the deck type enumerators.
int JAX_DECK_BUILDER_set_type(DeckBuilder* object, int value) {
    object->SetType(static_cast<JA_DECK_BUILDER_types>(value));
    return 0;
}
