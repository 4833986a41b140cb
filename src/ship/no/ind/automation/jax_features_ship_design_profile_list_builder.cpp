// Implementation functions of "Features.ShipDesign.ProfileListBuilder": the
// list file as a fresh text, the three switches stored after the builder is
// logged for undo.
#include "ship/no/ind/ShipJA_ProfileListBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_profile_list_builder_jam.h"

using Vemo::ShipJA::ProfileListBuilder;

// Moves the list file name and three boolean switches between callers and the builder, answering 0
// throughout. The name leaves as a separate copy, so the receiver holds a text of its own rather
// than a view into the builder.
int JAX_PROFILE_LIST_BUILDER_get_list_file(const ProfileListBuilder* object, TEXT_s** listfile) {
    *listfile = object->GetListFileName().copy();
    return 0;
}

// The text pointer is handed on untested, so null reaches SetListFileName as null.
int JAX_PROFILE_LIST_BUILDER_set_list_file(ProfileListBuilder* object, const TEXT_s* listfile) {
    object->SetListFileName(listfile);
    return 0;
}

// Export forms the outer function name and Name the accessor: ventilation_holes with
// VentilationHoles yields JAX_PROFILE_LIST_BUILDER_get_ventilation_holes, which calls
// GetVentilationHoles, and the matching setter.
#define PROFILE_LIST_FLAG(Export, Name)                                                            \
    int JAX_PROFILE_LIST_BUILDER_get_##Export(const ProfileListBuilder* object, bool* value) {     \
        *value = object->Get##Name();                                                              \
        return 0;                                                                                  \
    }                                                                                              \
    int JAX_PROFILE_LIST_BUILDER_set_##Export(ProfileListBuilder* object, bool value) {            \
        object->Set##Name(value);                                                                  \
        return 0;                                                                                  \
    }

// No semicolons follow, because each line expands to two complete function definitions.
PROFILE_LIST_FLAG(ventilation_holes, VentilationHoles)
PROFILE_LIST_FLAG(inverse_bending, InverseBending)
PROFILE_LIST_FLAG(knuckled_profile, KnuckledProfile)

#undef PROFILE_LIST_FLAG
