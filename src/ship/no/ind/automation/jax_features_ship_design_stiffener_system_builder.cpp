// Implementation functions of "Features.ShipDesign.StiffenerSystemBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_StiffenerSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_stiffener_system_builder_jam.h"

using Vemo::ShipJA::BasicDesign::StiffenerSystemBuilder;

// Reads the type through an implicit conversion to int. The setter below has to cast, as C++ does
// not turn an int into an enum by itself.
int JAX_STIFFENER_SYSTEM_BUILDER_get_Type(const StiffenerSystemBuilder* object, int* value) {
    *value = object->GetType();
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_set_Type(StiffenerSystemBuilder* object, int value) {
    object->SetType(static_cast<JA_STIFFENER_SYSTEM_BUILDER_Types>(value));
    return 0;
}

// Returns the same StiffenerStockBuilder class that the single stiffener builder uses, so the same
// stock functions work on it. The builder names this method with Ask and not Get, as it does for
// its expressions.
int JAX_STIFFENER_SYSTEM_BUILDER_get_StockData(const StiffenerSystemBuilder* object, Vemo::ShipJA::StiffenerStockBuilder** value) {
    *value = object->AskStockData();
    return 0;
}

// The builder keeps this flag in a form compared with zero, so a nonzero value such as 2 is
// reported as true.
int JAX_STIFFENER_SYSTEM_BUILDER_get_Reverse(const StiffenerSystemBuilder* object, bool* value) {
    *value = object->GetReverse() != 0;
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_set_Reverse(StiffenerSystemBuilder* object, bool value) {
    // Writes exactly 1 or 0. A flag that was 2 is read as true and becomes 1 when that value is
    // written back.
    object->SetReverse(value ? 1 : 0);
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_ShipStructure(const StiffenerSystemBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetShipStructure();
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_SwitchSide(const StiffenerSystemBuilder* object, bool* value) {
    *value = object->GetSwitchSide() != 0;
    return 0;
}

// Uses the same conversion as the reverse flag, true to 1 and false to 0, but sets a different
// property.
int JAX_STIFFENER_SYSTEM_BUILDER_set_SwitchSide(StiffenerSystemBuilder* object, bool value) {
    object->SetSwitchSide(value ? 1 : 0);
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_Curves(const StiffenerSystemBuilder* object, Vemo::SC_section** value) {
    *value = object->GetCurves();
    return 0;
}

// Planes come as a selection list here, while get_PlaneList returns a UICOMPJA_list. The names are
// close but the types differ, so the two results are not interchangeable.
int JAX_STIFFENER_SYSTEM_BUILDER_get_Planes(const StiffenerSystemBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetPlanes();
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_PlaneList(const StiffenerSystemBuilder* object, Vemo::UICOMPJA_list** value) {
    *value = object->GetPlaneList();
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_OffsetPlane(const StiffenerSystemBuilder* object, tag_t* value) {
    *value = object->GetOffsetPlane();
    return 0;
}

// Sets the reference for the offsets as a tag; the number of offsets and their spacing are set by
// separate calls.
int JAX_STIFFENER_SYSTEM_BUILDER_set_OffsetPlane(StiffenerSystemBuilder* object, tag_t value) {
    object->SetOffsetPlane(value);
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_OffsetNumber(const StiffenerSystemBuilder* object, int* value) {
    *value = object->GetOffsetNumber();
    return 0;
}

// The count is forwarded as it is, zero and negative numbers included, so any limit on it has to
// come from SetOffsetNumber or the caller.
int JAX_STIFFENER_SYSTEM_BUILDER_set_OffsetNumber(StiffenerSystemBuilder* object, int value) {
    object->SetOffsetNumber(value);
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_OffsetSpacingMode(const StiffenerSystemBuilder* object, int* value) {
    *value = object->GetOffsetSpacingMode();
    return 0;
}

// Chooses the mode without touching the distance and spacing expressions. These are reached
// through the getters below and have to be filled in separately.
int JAX_STIFFENER_SYSTEM_BUILDER_set_OffsetSpacingMode(StiffenerSystemBuilder* object, int value) {
    object->SetOffsetSpacingMode(static_cast<JA_STIFFENER_SYSTEM_BUILDER_OffsetSpacingModes>(value));
    return 0;
}

// Distances and spacings are expressions with getters only, since the caller edits the expression
// itself.
int JAX_STIFFENER_SYSTEM_BUILDER_get_OffsetDistance(const StiffenerSystemBuilder* object, Vemo::EXP_expression** value) {
    *value = object->AskOffsetDistance();
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_OffsetSpacing(const StiffenerSystemBuilder* object, Vemo::EXP_expression** value) {
    *value = object->AskOffsetSpacing();
    return 0;
}

// The start has its own distance expression besides the general one, and the end has another. Pick
// the getter by the offset that is meant, as all three return the same type.
int JAX_STIFFENER_SYSTEM_BUILDER_get_OffsetDistanceStart(const StiffenerSystemBuilder* object, Vemo::EXP_expression** value) {
    *value = object->AskOffsetDistanceStart();
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_OffsetSpacingStart(const StiffenerSystemBuilder* object, Vemo::EXP_expression** value) {
    *value = object->AskOffsetSpacingStart();
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_OffsetDistanceEnd(const StiffenerSystemBuilder* object, Vemo::EXP_expression** value) {
    *value = object->AskOffsetDistanceEnd();
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_OffsetSpacingEnd(const StiffenerSystemBuilder* object, Vemo::EXP_expression** value) {
    *value = object->AskOffsetSpacingEnd();
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_MeasureAlongMode(const StiffenerSystemBuilder* object, int* value) {
    *value = object->GetMeasureAlongMode();
    return 0;
}

// The enum is separate from that of the spacing mode, although both are passed as int, so numbers
// from one must not be reused for the other.
int JAX_STIFFENER_SYSTEM_BUILDER_set_MeasureAlongMode(StiffenerSystemBuilder* object, int value) {
    object->SetMeasureAlongMode(static_cast<JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes>(value));
    return 0;
}

// Returns the list object for plane pairs. An entry for it can be made with CreatePlanePairBuilder
// at the end of these functions.
int JAX_STIFFENER_SYSTEM_BUILDER_get_PlanePairList(const StiffenerSystemBuilder* object, Vemo::UICOMPJA_list** value) {
    *value = object->GetPlanePairList();
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_PointMethod(const StiffenerSystemBuilder* object, int* value) {
    *value = object->GetPointMethod();
    return 0;
}

// Sets the method only; the points themselves are reached through get_PointList.
int JAX_STIFFENER_SYSTEM_BUILDER_set_PointMethod(StiffenerSystemBuilder* object, int value) {
    object->SetPointMethod(static_cast<JA_STIFFENER_SYSTEM_BUILDER_PointMethods>(value));
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_PointList(const StiffenerSystemBuilder* object, Vemo::UICOMPJA_list** value) {
    *value = object->GetPointList();
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_EndCutStart(const StiffenerSystemBuilder* object, int* value) {
    *value = object->GetEndCutStart();
    return 0;
}

// Start and end use the same EndCutTypes enum but are stored by separate setters, so the two ends
// can have different cuts.
int JAX_STIFFENER_SYSTEM_BUILDER_set_EndCutStart(StiffenerSystemBuilder* object, int value) {
    object->SetEndCutStart(static_cast<JA_STIFFENER_SYSTEM_BUILDER_EndCutTypes>(value));
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_EndCutEnd(const StiffenerSystemBuilder* object, int* value) {
    *value = object->GetEndCutEnd();
    return 0;
}

// Does not change the start, so giving both ends the same cut takes two calls with the same
// number.
int JAX_STIFFENER_SYSTEM_BUILDER_set_EndCutEnd(StiffenerSystemBuilder* object, int value) {
    object->SetEndCutEnd(static_cast<JA_STIFFENER_SYSTEM_BUILDER_EndCutTypes>(value));
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_OrientationMethod(const StiffenerSystemBuilder* object, int* value) {
    *value = object->GetOrientationMethod();
    return 0;
}

// Sets how orientation is determined, while the vector and the angle it may need are given by the
// functions that follow.
int JAX_STIFFENER_SYSTEM_BUILDER_set_OrientationMethod(StiffenerSystemBuilder* object, int value) {
    object->SetOrientationMethod(static_cast<JA_STIFFENER_SYSTEM_BUILDER_OrientationMethods>(value));
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_get_OrientationVector(const StiffenerSystemBuilder* object, tag_t* value) {
    *value = object->GetOrientationVector();
    return 0;
}

int JAX_STIFFENER_SYSTEM_BUILDER_set_OrientationVector(StiffenerSystemBuilder* object, tag_t value) {
    object->SetOrientationVector(value);
    return 0;
}

// The angle is an expression and the vector a tag, so the vector has a setter and the angle is
// edited through this pointer.
int JAX_STIFFENER_SYSTEM_BUILDER_get_OrientationAngle(const StiffenerSystemBuilder* object, Vemo::EXP_expression** value) {
    *value = object->AskOrientationAngle();
    return 0;
}

// Weld settings are in a builder from the WeldJA namespace, so they are changed through that class
// and not through this builder's own functions.
int JAX_STIFFENER_SYSTEM_BUILDER_get_Weld(const StiffenerSystemBuilder* object, Vemo::WeldJA::CharacteristicsBuilder** value) {
    *value = object->AskWeld();
    return 0;
}

// Asks the builder for a PlanePairBuilder by a create call, which is why object is not const,
// unlike in the getters. Call it once for each pair wanted and keep the pointer, as a repeated
// call is another create request and not a lookup. This function itself makes no call on the list
// from get_PlanePairList.
int JAX_STIFFENER_SYSTEM_BUILDER_CreatePlanePairBuilder(StiffenerSystemBuilder* object, Vemo::ShipJA::BasicDesign::PlanePairBuilder** value) {
    *value = object->CreatePlanePairBuilder();
    return 0;
}
