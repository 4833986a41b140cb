// Implementation functions of "Features.ShipDesign.CopyPasteNewBuilder".
#include "ship/no/ind/ShipJA_CopyPasteNewBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_copy_paste_new_builder_jam.h"

using Vemo::ShipJA::CopyPasteNewBuilder;

// Read access to the three selections of a CopyPasteNewBuilder: the source is a single selection
// object, while the targets and components are lists. Each getter stores the pointer the builder
// returns, makes no copy and returns 0.
int JAX_COPY_PASTE_NEW_BUILDER_get_SelectionFrom(const CopyPasteNewBuilder* object,
                                                 Vemo::SELECT_OBJECT** selectionfrom) {
    *selectionfrom = object->GetSelectionFrom();
    return 0;
}

int JAX_COPY_PASTE_NEW_BUILDER_get_SelectionTo(const CopyPasteNewBuilder* object,
                                               Vemo::SELECT_OBJECT_list** selectionto) {
    *selectionto = object->GetSelectionTo();
    return 0;
}

// There is no setter for this list or for the other two selections, so a caller can only work
// through the object handed out.
int JAX_COPY_PASTE_NEW_BUILDER_get_ComponentsToCopy(const CopyPasteNewBuilder* object,
                                                    Vemo::SELECT_OBJECT_list** componentstocopy) {
    *componentstocopy = object->GetComponentsToCopy();
    return 0;
}
