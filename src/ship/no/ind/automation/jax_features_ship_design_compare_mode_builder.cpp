// Implementation functions of "Features.ShipDesign.CompareModeBuilder".
#include "ship/no/ind/ShipJA_CompareModeBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_compare_mode_builder_jam.h"

using Vemo::ShipJA::CompareModeBuilder;

// Callers reach a CompareModeBuilder through these functions, which forward one call each and
// return 0. The emphasize mode crosses the boundary as a plain int, and the two display functions
// call static methods that take the builder as an argument.
int JAX_COMPARE_MODE_BUILDER_get_DesignElementToCompare(const CompareModeBuilder* object,
                                                         Vemo::SELECT_OBJECT_list** designelementtocompare) {
    *designelementtocompare = object->GetDesignElementToCompare();
    return 0;
}

int JAX_COMPARE_MODE_BUILDER_get_CompareEmphasizeMode(const CompareModeBuilder* object, int* compareemphasizemode) {
    *compareemphasizemode = static_cast<int>(object->GetCompareEmphasizeMode());
    return 0;
}

// The cast only changes the type and does no range check, so the int must already match an
// enumerator of the compare mode.
int JAX_COMPARE_MODE_BUILDER_set_CompareEmphasizeMode(CompareModeBuilder* object, int compareemphasizemode) {
    object->SetCompareEmphasizeMode(static_cast<JA_COMPARE_MODE_BUILDER_CompareMode>(compareemphasizemode));
    return 0;
}

// The pointer itself is handed on, so UpdateDisplay decides what, if anything, is written through
// it.
int JAX_COMPARE_MODE_BUILDER_UpdateDisplay(CompareModeBuilder* object, int* nprevrenderingstyle) {
    CompareModeBuilder::UpdateDisplay(object, nprevrenderingstyle);
    return 0;
}

int JAX_COMPARE_MODE_BUILDER_RestoreDisplay(CompareModeBuilder* object, tag_t singleparttorestore) {
    CompareModeBuilder::RestoreDisplay(object, singleparttorestore);
    return 0;
}
