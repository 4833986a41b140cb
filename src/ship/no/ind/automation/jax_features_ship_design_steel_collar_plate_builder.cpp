// Implementation functions of "Features.ShipDesign.SteelCollarPlateBuilder".
#include "ship/no/ind/ShipJA_SteelCollarPlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_steel_collar_plate_builder_jam.h"

using Vemo::ShipJA::SteelCollarPlateBuilder;

// The result travels through the out parameter, and the return value carries only a status, which
// is 0 on the one path there is. Neither pointer is tested, so the caller must pass a live builder
// and a valid address. The selection object is handed on as the builder returns it; no copy is
// made here.
int JAX_STEEL_COLLAR_PLATE_BUILDER_get_SelectProfileBody(const SteelCollarPlateBuilder* object,
                                                         Vemo::SELECT_OBJECT** selectprofilebody) {
    *selectprofilebody = object->GetSelectProfileBody();
    return 0;
}

int JAX_STEEL_COLLAR_PLATE_BUILDER_get_SelectFace(const SteelCollarPlateBuilder* object,
                                                  Vemo::SELECT_OBJECT** selectface) {
    *selectface = object->GetSelectFace();
    return 0;
}

// Gives the index that set_PlateSize stored, not a dimension, so a caller must not use the number
// as a length.
int JAX_STEEL_COLLAR_PLATE_BUILDER_get_PlateSize(const SteelCollarPlateBuilder* object, int* platesize) {
    *platesize = object->GetPlateSize();
    return 0;
}

// The index is stored as given: the commit reads the size it names.
int JAX_STEEL_COLLAR_PLATE_BUILDER_set_PlateSize(SteelCollarPlateBuilder* object, int platesize) {
    object->SetPlateSize(platesize);
    return 0;
}

// The builder fills the array through sizes and returns how many entries it holds, which is why
// the count is taken from the call's result. The two outputs belong together and should be read
// only after the call.
int JAX_STEEL_COLLAR_PLATE_BUILDER_get_available_plate_sizes(SteelCollarPlateBuilder* object, int* sizes_count,
                                                             char*** sizes) {
    *sizes_count = object->GetAvailablePlateSizes(sizes);
    return 0;
}

int JAX_STEEL_COLLAR_PLATE_BUILDER_get_KeepSelectProfileBody(const SteelCollarPlateBuilder* object, bool* keepselectprofilebody) {
    *keepselectprofilebody = object->GetKeepSelectProfileBody();
    return 0;
}

// Independent of KeepSelectFace: setting one flag here leaves the other untouched, so a caller
// that wants both inputs kept must set both.
int JAX_STEEL_COLLAR_PLATE_BUILDER_set_KeepSelectProfileBody(SteelCollarPlateBuilder* object, bool keepselectprofilebody) {
    object->SetKeepSelectProfileBody(keepselectprofilebody);
    return 0;
}

int JAX_STEEL_COLLAR_PLATE_BUILDER_get_KeepSelectFace(const SteelCollarPlateBuilder* object, bool* keepselectface) {
    *keepselectface = object->GetKeepSelectFace();
    return 0;
}

int JAX_STEEL_COLLAR_PLATE_BUILDER_set_KeepSelectFace(SteelCollarPlateBuilder* object, bool keepselectface) {
    object->SetKeepSelectFace(keepselectface);
    return 0;
}

int JAX_STEEL_COLLAR_PLATE_BUILDER_get_IsInternal(const SteelCollarPlateBuilder* object, bool* isinternal) {
    *isinternal = object->GetIsInternal();
    return 0;
}

int JAX_STEEL_COLLAR_PLATE_BUILDER_set_IsInternal(SteelCollarPlateBuilder* object, bool isinternal) {
    object->SetIsInternal(isinternal);
    return 0;
}
