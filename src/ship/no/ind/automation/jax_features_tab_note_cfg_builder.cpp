// Implementation functions of "Features.TabNoteCfgBuilder".
#include "ship/no/ind/Ship_TabNoteCfgBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_tab_note_cfg_builder_jam.h"

using Vemo::Ship::TabNoteCfgBuilder;

using Vemo::OM::OM__log;

// Passes the tab note settings between the automation layer and the builder. The reference plane
// is an enumeration carried as an int, the insertion point a tag, and the rest are plain numbers
// and a switch. The setters for block offset, number of rows and deletion of previous diagrams log
// the builder themselves before they store the value, and that order matters.
int JAX_TAB_NOTE_CFG_BUILDER_get_reference_plane(const TabNoteCfgBuilder* object, int* referenceplane) {
    *referenceplane = static_cast<int>(object->GetReferencePlane());
    return 0;
}

int JAX_TAB_NOTE_CFG_BUILDER_set_reference_plane(TabNoteCfgBuilder* object, int referenceplane) {
    // The cast does not check the range, so the caller must pass a value of the REFPLANE
    // enumeration.
    object->SetReferencePlane(static_cast<JA_TAB_NOTE_CFG_BUILDER_REFPLANE>(referenceplane));
    return 0;
}

int JAX_TAB_NOTE_CFG_BUILDER_get_insertion_point(const TabNoteCfgBuilder* object, tag_t* insertionpoint) {
    *insertionpoint = object->GetInsertionPoint();
    return 0;
}

int JAX_TAB_NOTE_CFG_BUILDER_set_insertion_point(TabNoteCfgBuilder* object, tag_t insertionpoint) {
    // The tag goes to the builder unchanged.
    object->SetInsertionPoint(insertionpoint);
    return 0;
}

int JAX_TAB_NOTE_CFG_BUILDER_get_block_offset(const TabNoteCfgBuilder* object, double* blockoffset) {
    *blockoffset = object->GetBlockOffset();
    return 0;
}

int JAX_TAB_NOTE_CFG_BUILDER_set_block_offset(TabNoteCfgBuilder* object, double blockoffset) {
    // The log call must come before the store, so that the builder is logged while it still holds
    // the old offset.
    OM__log(object);
    object->SetBlockOffset(blockoffset);
    return 0;
}

int JAX_TAB_NOTE_CFG_BUILDER_get_number_of_rows(const TabNoteCfgBuilder* object, int* numberofrows) {
    *numberofrows = object->GetNumberOfRows();
    return 0;
}

int JAX_TAB_NOTE_CFG_BUILDER_set_number_of_rows(TabNoteCfgBuilder* object, int numberofrows) {
    // Logged first for the same reason as the block offset; the row count is then passed on as
    // given.
    OM__log(object);
    object->SetNumberOfRows(numberofrows);
    return 0;
}

int JAX_TAB_NOTE_CFG_BUILDER_get_delete_previous_diagrams(const TabNoteCfgBuilder* object,
                                                         bool* deletepreviousdiagrams) {
    *deletepreviousdiagrams = object->GetDeletePreviousDiagrams();
    return 0;
}

int JAX_TAB_NOTE_CFG_BUILDER_set_delete_previous_diagrams(TabNoteCfgBuilder* object, bool deletepreviousdiagrams) {
    // The switch is only recorded here, after the log call. Setting it deletes no diagram in this
    // function.
    OM__log(object);
    object->SetDeletePreviousDiagrams(deletepreviousdiagrams);
    return 0;
}
