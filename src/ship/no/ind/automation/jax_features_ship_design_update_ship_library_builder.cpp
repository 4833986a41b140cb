// Implementation functions of "Features.ShipDesign.UpdateShipLibraryBuilder".
#include "ship/no/ind/ShipJA_UpdateLibraryBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_update_ship_library_builder_jam.h"
#include "vemo/sm.h"

using Vemo::ShipJA::UpdateLibraryBuilder;

// A host copy of the stored characters ("" when none is stored): the
// automation layer frees the string results it hands on.
int JAX_UPDATE_SHIP_LIBRARY_BUILDER_get_file_browser(const UpdateLibraryBuilder* object, char** filename) {
    *filename = SM_string_copy(object->GetFileBrowser());
    return 0;
}

// The characters are passed straight to the builder, unlike in the getter, which hands out a copy
// of its own.
int JAX_UPDATE_SHIP_LIBRARY_BUILDER_set_file_browser(UpdateLibraryBuilder* object, const char* filename) {
    object->SetFileBrowser(filename);
    return 0;
}

// The enumeration value is written out as an int, and an int is what the setter takes back.
int JAX_UPDATE_SHIP_LIBRARY_BUILDER_get_ship_lib_type(const UpdateLibraryBuilder* object, int* shiplibtype) {
    *shiplibtype = object->GetShipLibType();
    return 0;
}

int JAX_UPDATE_SHIP_LIBRARY_BUILDER_set_ship_lib_type(UpdateLibraryBuilder* object, int shiplibtype) {
    // The cast is needed because an int does not become an enumeration implicitly. It accepts any
    // int, so the caller must keep to the enumerators.
    object->SetShipLibType(static_cast<JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type>(shiplibtype));
    return 0;
}

int JAX_UPDATE_SHIP_LIBRARY_BUILDER_get_AssemblyOptions(const UpdateLibraryBuilder* object, int* assemblyoptions) {
    *assemblyoptions = object->GetAssemblyOptions();
    return 0;
}

int JAX_UPDATE_SHIP_LIBRARY_BUILDER_set_AssemblyOptions(UpdateLibraryBuilder* object, int assemblyoptions) {
    // The assembly option has an enumeration of its own, distinct from that of the library type,
    // so the ints of the two properties are not interchangeable.
    object->SetAssemblyOptions(static_cast<JA_UPDATE_SHIP_LIBRARY_BUILDER_ShipLibAssemblyOption>(assemblyoptions));
    return 0;
}
