// Implementation functions of "Features.ShipDesign.WeldCutBuilder".
#include "ship/no/ind/ShipJA_WeldCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_weld_cut_builder_jam.h"

using Vemo::ShipJA::WeldCutBuilder;

// Passes the weld cut properties between the automation layer and the builder. The location and
// coordinate system travel as tags, the placement type as an int, the keep switches as bools, and
// the selections and sketch block as object pointers. Each setter stores its one value and calls
// nothing else on the builder, so a caller who changes the way of placement must set the type and
// the matching inputs separately.
int JAX_WELD_CUT_BUILDER_get_weld_location(const WeldCutBuilder* object, tag_t* weldlocation) {
    *weldlocation = object->GetWeldLocation();
    return 0;
}

// The point is recorded as it is; the placement type stays.
int JAX_WELD_CUT_BUILDER_set_weld_location(WeldCutBuilder* object, tag_t weldlocation) {
    object->SetWeldLocation(weldlocation);
    return 0;
}

// What comes back is a builder in its own right. Its sketch and expressions are set through the
// functions of SketchExpressionModifierBuilder.
int JAX_WELD_CUT_BUILDER_get_sketch_block(const WeldCutBuilder* object,
                                          Vemo::ShipJA::SketchExpressionModifierBuilder** sketchblock) {
    *sketchblock = object->GetSketchBlock();
    return 0;
}

// The explicit cast turns the enumeration into the int that the automation layer uses.
int JAX_WELD_CUT_BUILDER_get_placement_type(const WeldCutBuilder* object, int* placementtype) {
    *placementtype = static_cast<int>(object->GetPlacementType());
    return 0;
}

int JAX_WELD_CUT_BUILDER_set_placement_type(WeldCutBuilder* object, int placementtype) {
    // The cast is unchecked, so the int must be a value of CreationMethod. The location and the
    // coordinate system are left as they were.
    object->SetPlacementType(static_cast<JA_WELD_CUT_BUILDER_CreationMethod>(placementtype));
    return 0;
}

int JAX_WELD_CUT_BUILDER_get_CoordSystem(const WeldCutBuilder* object, tag_t* coordsystem) {
    *coordsystem = object->GetCoordSystem();
    return 0;
}

// The tag is handed on as given, and the placement type is not switched to suit it.
int JAX_WELD_CUT_BUILDER_set_CoordSystem(WeldCutBuilder* object, tag_t coordsystem) {
    object->SetCoordSystem(coordsystem);
    return 0;
}

// There is no setter for the selection: the caller puts the curve into the selection object
// returned here.
int JAX_WELD_CUT_BUILDER_get_SelectGuideCurve(const WeldCutBuilder* object, Vemo::SELECT_OBJECT** selectguidecurve) {
    *selectguidecurve = object->GetSelectGuideCurve();
    return 0;
}

int JAX_WELD_CUT_BUILDER_get_SelectTargetFace(const WeldCutBuilder* object, Vemo::SELECT_OBJECT** selecttargetface) {
    *selecttargetface = object->GetSelectTargetFace();
    return 0;
}

int JAX_WELD_CUT_BUILDER_get_SelectCSYSFace(const WeldCutBuilder* object, Vemo::SELECT_OBJECT** selectcsysface) {
    *selectcsysface = object->GetSelectCSYSFace();
    return 0;
}

// The switch is a property apart from the curve selection, so reading it says nothing about
// whether a curve is selected.
int JAX_WELD_CUT_BUILDER_get_KeepSelectGuideCurve(const WeldCutBuilder* object, bool* keepselectguidecurve) {
    *keepselectguidecurve = object->GetKeepSelectGuideCurve();
    return 0;
}

int JAX_WELD_CUT_BUILDER_set_KeepSelectGuideCurve(WeldCutBuilder* object, bool keepselectguidecurve) {
    object->SetKeepSelectGuideCurve(keepselectguidecurve);
    return 0;
}

int JAX_WELD_CUT_BUILDER_get_KeepSelectTargetFace(const WeldCutBuilder* object, bool* keepselecttargetface) {
    *keepselecttargetface = object->GetKeepSelectTargetFace();
    return 0;
}

// Stores only the switch; the target face selection is not changed here.
int JAX_WELD_CUT_BUILDER_set_KeepSelectTargetFace(WeldCutBuilder* object, bool keepselecttargetface) {
    object->SetKeepSelectTargetFace(keepselecttargetface);
    return 0;
}

int JAX_WELD_CUT_BUILDER_get_KeepCoordSystem(const WeldCutBuilder* object, bool* keepcoordsystem) {
    *keepcoordsystem = object->GetKeepCoordSystem();
    return 0;
}

// Like the other keep switches, this leaves the property it is named after, here the coordinate
// system tag, untouched.
int JAX_WELD_CUT_BUILDER_set_KeepCoordSystem(WeldCutBuilder* object, bool keepcoordsystem) {
    object->SetKeepCoordSystem(keepcoordsystem);
    return 0;
}

int JAX_WELD_CUT_BUILDER_get_KeepSelectCSYSFace(const WeldCutBuilder* object, bool* keepselectcsysface) {
    *keepselectcsysface = object->GetKeepSelectCSYSFace();
    return 0;
}

// Belongs to the CSYS face and is independent of KeepCoordSystem; setting one does not set the
// other.
int JAX_WELD_CUT_BUILDER_set_KeepSelectCSYSFace(WeldCutBuilder* object, bool keepselectcsysface) {
    object->SetKeepSelectCSYSFace(keepselectcsysface);
    return 0;
}
