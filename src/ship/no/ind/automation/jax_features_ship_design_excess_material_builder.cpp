// Implementation functions of "Features.ShipDesign.ExcessMaterialBuilder".
#include "ship/no/ind/ShipJA_ExcessMaterialBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_excess_material_builder_jam.h"

using Vemo::ShipJA::ExcessMaterialBuilder;

// The single face of older dialogs is no longer kept: the faces are the
// collector's.
int JAX_EXCESS_MATERIAL_BUILDER_get_SelectFace(const ExcessMaterialBuilder*, Vemo::SELECT_OBJECT** selectface) {
    if (selectface) *selectface = nullptr;
    return 0;
}

int JAX_EXCESS_MATERIAL_BUILDER_get_SelectFaces(const ExcessMaterialBuilder* object, Vemo::SC_collector** faces) {
    *faces = object->GetSelectFaces();
    return 0;
}

int JAX_EXCESS_MATERIAL_BUILDER_get_OffsetDistance(const ExcessMaterialBuilder* object,
                                                   Vemo::EXP_expression** offsetdistance) {
    *offsetdistance = object->GetOffsetDistance();
    return 0;
}
