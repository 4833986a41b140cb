// Implementation functions of "Features.ShipDesign.ShipCutoutBuilder".
#include "ship/no/ind/ShipJA_CutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_ship_cutout_builder_jam.h"
#include "vemo/error.h"

using Vemo::ShipJA::CutoutBuilder;

// Gives automation access to the cutout builder, whose class is named CutoutBuilder without the
// prefix that the functions carry. The placement type, the coordinate system and the flags have
// getter and setter pairs. The selections, expressions and sketch block have getters alone, and a
// caller changes them through the object received. The functions hold no state and do not call
// each other, so any dependence between properties lies in the builder. They return 0 once the
// builder call is back.
int JAX_SHIP_CUTOUT_BUILDER_get_PlacementType(const CutoutBuilder* object, int* placementtype) {
    *placementtype = static_cast<int>(object->GetPlacementType());
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_set_PlacementType(CutoutBuilder* object, int placementtype) {
    // Casts the number to the enum and hands it on. No other property is touched from here, so
    // selections or offsets that go with the chosen placement have to be set by the caller.
    object->SetPlacementType(static_cast<JA_SHIP_CUTOUT_BUILDER_CreationMethod>(placementtype));
    return 0;
}

// The coordinate system is exchanged as a tag, which is why it has a setter while the selections
// below, given out as objects, have none.
int JAX_SHIP_CUTOUT_BUILDER_get_CoordSystem(const CutoutBuilder* object, tag_t* coordsystem) {
    *coordsystem = object->GetCoordSystem();
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_set_CoordSystem(CutoutBuilder* object, tag_t coordsystem) {
    object->SetCoordSystem(coordsystem);
    return 0;
}

// The caller receives the selection object that the builder returns and makes its choice on that
// object, so there is no matching setter.
int JAX_SHIP_CUTOUT_BUILDER_get_SelectTargetFace(const CutoutBuilder* object, Vemo::SELECT_OBJECT** selecttargetface) {
    *selecttargetface = object->GetSelectTargetFace();
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_get_SelectLine1(const CutoutBuilder* object, Vemo::SELECT_OBJECT** selectline1) {
    *selectline1 = object->GetSelectLine1();
    return 0;
}

// The second line has its own selection object. The two lines are told apart by number alone, so
// the digit in the function name and in the accessor must agree.
int JAX_SHIP_CUTOUT_BUILDER_get_SelectLine2(const CutoutBuilder* object, Vemo::SELECT_OBJECT** selectline2) {
    *selectline2 = object->GetSelectLine2();
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_get_SelectCSYSFace(const CutoutBuilder* object, Vemo::SELECT_OBJECT** selectcsysface) {
    *selectcsysface = object->GetSelectCSYSFace();
    return 0;
}

// Gives out the expression object and not a number: the caller reads or edits the offset through
// the expression.
int JAX_SHIP_CUTOUT_BUILDER_get_LinearOffset1(const CutoutBuilder* object, Vemo::EXP_expression** linearoffset1) {
    *linearoffset1 = object->GetLinearOffset1();
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_get_LinearOffset2(const CutoutBuilder* object, Vemo::EXP_expression** linearoffset2) {
    *linearoffset2 = object->GetLinearOffset2();
    return 0;
}

// The angle is an expression as well, handed out in the same way as the two linear offsets.
int JAX_SHIP_CUTOUT_BUILDER_get_AngularDim(const CutoutBuilder* object, Vemo::EXP_expression** angulardim) {
    *angulardim = object->GetAngularDim();
    return 0;
}

// The sketch block is a builder of its own, nested in this one. Its properties are reached through
// the pointer returned here.
int JAX_SHIP_CUTOUT_BUILDER_get_SketchBlock(const CutoutBuilder* object, Vemo::ShipJA::SketchExpressionModifierBuilder** sketchblock) {
    *sketchblock = object->GetSketchBlock();
    return 0;
}

// The Keep flags are stored apart from the things they are named after: reading or setting this
// one does not touch the target face selection.
int JAX_SHIP_CUTOUT_BUILDER_get_KeepSelectTargetFace(const CutoutBuilder* object, bool* keepselecttargetface) {
    *keepselecttargetface = object->GetKeepSelectTargetFace();
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_set_KeepSelectTargetFace(CutoutBuilder* object, bool keepselecttargetface) {
    object->SetKeepSelectTargetFace(keepselecttargetface);
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_get_KeepSelectLine1(const CutoutBuilder* object, bool* keepselectline1) {
    *keepselectline1 = object->GetKeepSelectLine1();
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_set_KeepSelectLine1(CutoutBuilder* object, bool keepselectline1) {
    object->SetKeepSelectLine1(keepselectline1);
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_get_KeepSelectLine2(const CutoutBuilder* object, bool* keepselectline2) {
    *keepselectline2 = object->GetKeepSelectLine2();
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_set_KeepSelectLine2(CutoutBuilder* object, bool keepselectline2) {
    object->SetKeepSelectLine2(keepselectline2);
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_get_KeepCoordSystem(const CutoutBuilder* object, bool* keepcoordsystem) {
    *keepcoordsystem = object->GetKeepCoordSystem();
    return 0;
}

// Sets the flag alone. The coordinate system tag itself goes through set_CoordSystem.
int JAX_SHIP_CUTOUT_BUILDER_set_KeepCoordSystem(CutoutBuilder* object, bool keepcoordsystem) {
    object->SetKeepCoordSystem(keepcoordsystem);
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_get_KeepSelectCSYSFace(const CutoutBuilder* object, bool* keepselectcsysface) {
    *keepselectcsysface = object->GetKeepSelectCSYSFace();
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_set_KeepSelectCSYSFace(CutoutBuilder* object, bool keepselectcsysface) {
    object->SetKeepSelectCSYSFace(keepselectcsysface);
    return 0;
}

// Direction 1 has two independent flags, this one and KeepReverseDirection1, with a getter and a
// setter each. Setting one does not set the other here.
int JAX_SHIP_CUTOUT_BUILDER_get_ReverseDirection1(const CutoutBuilder* object, bool* reversedirection1) {
    *reversedirection1 = object->GetReverseDirection1();
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_set_ReverseDirection1(CutoutBuilder* object, bool reversedirection1) {
    object->SetReverseDirection1(reversedirection1);
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_get_KeepReverseDirection1(const CutoutBuilder* object, bool* keepreversedirection1) {
    *keepreversedirection1 = object->GetKeepReverseDirection1();
    return 0;
}

// Easily confused with set_ReverseDirection1, which has the same signature, so the compiler will
// not notice if one is called in place of the other.
int JAX_SHIP_CUTOUT_BUILDER_set_KeepReverseDirection1(CutoutBuilder* object, bool keepreversedirection1) {
    object->SetKeepReverseDirection1(keepreversedirection1);
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_get_ReverseDirection2(const CutoutBuilder* object, bool* reversedirection2) {
    *reversedirection2 = object->GetReverseDirection2();
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_set_ReverseDirection2(CutoutBuilder* object, bool reversedirection2) {
    object->SetReverseDirection2(reversedirection2);
    return 0;
}

int JAX_SHIP_CUTOUT_BUILDER_get_KeepReverseDirection2(const CutoutBuilder* object, bool* keepreversedirection2) {
    *keepreversedirection2 = object->GetKeepReverseDirection2();
    return 0;
}

// Completes the direction 2 pair, which mirrors direction 1. A change to how one direction is
// handled needs the same change in the other.
int JAX_SHIP_CUTOUT_BUILDER_set_KeepReverseDirection2(CutoutBuilder* object, bool keepreversedirection2) {
    object->SetKeepReverseDirection2(keepreversedirection2);
    return 0;
}
