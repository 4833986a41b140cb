// Implementation functions of "Features.ShipDesign.ShipEndCutBuilder".
#include "ship/no/ind/ShipJA_ShipEndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_ship_end_cut_builder_jam.h"
#include "vemo/error.h"

using Vemo::ShipJA::ShipEndCutBuilder;

// Connects automation to the end cut builder. The placement type and the coordinate system can be
// read and set, the first as an int cast to an enum and the second as a tag. The target face, edge
// and coordinate system face are selection objects, handed out by pointer for the caller to fill
// in.
int JAX_SHIP_END_CUT_BUILDER_get_PlacementType(const ShipEndCutBuilder* object, int* placementtype) {
    *placementtype = static_cast<int>(object->GetPlacementType());
    return 0;
}

int JAX_SHIP_END_CUT_BUILDER_set_PlacementType(ShipEndCutBuilder* object, int placementtype) {
    // Changes the placement type and nothing else from here, so the selections that go with it are
    // left to the caller.
    object->SetPlacementType(static_cast<JA_SHIP_END_CUT_BUILDER_CreationMethod>(placementtype));
    return 0;
}

int JAX_SHIP_END_CUT_BUILDER_get_SelectTargetFace(const ShipEndCutBuilder* object,
                                                  Vemo::SELECT_OBJECT** selecttargetface) {
    *selecttargetface = object->GetSelectTargetFace();
    return 0;
}

int JAX_SHIP_END_CUT_BUILDER_get_SelectEdge(const ShipEndCutBuilder* object, Vemo::SELECT_OBJECT** selectedge) {
    *selectedge = object->GetSelectEdge();
    return 0;
}

int JAX_SHIP_END_CUT_BUILDER_get_CoordSystem(const ShipEndCutBuilder* object, tag_t* coordsystem) {
    *coordsystem = object->GetCoordSystem();
    return 0;
}

int JAX_SHIP_END_CUT_BUILDER_set_CoordSystem(ShipEndCutBuilder* object, tag_t coordsystem) {
    object->SetCoordSystem(coordsystem);
    return 0;
}

int JAX_SHIP_END_CUT_BUILDER_get_SelectCSYSFace(const ShipEndCutBuilder* object,
                                                Vemo::SELECT_OBJECT** selectcsysface) {
    *selectcsysface = object->GetSelectCSYSFace();
    return 0;
}

// Returns the nested end cut block builder. The automation name is EndCutBlock, while the
// builder's accessor is GetEndCutBlockBuilder.
int JAX_SHIP_END_CUT_BUILDER_get_EndCutBlock(const ShipEndCutBuilder* object,
                                             Vemo::ShipJA::EndCutBlockBuilder** endcutblock) {
    *endcutblock = object->GetEndCutBlockBuilder();
    return 0;
}
