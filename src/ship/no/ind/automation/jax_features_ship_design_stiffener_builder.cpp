// Implementation functions of "Features.ShipDesign.StiffenerBuilder".
#include "ship/no/ind/ShipJA_StiffenerBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_stiffener_builder_jam.h"

using Vemo::ShipJA::StiffenerBuilder;

// The builder's type value converts to int implicitly, so no cast is written here. The opposite
// direction does need one. As in the functions below, the pointers must be valid, and the returned
// 0 is a fixed status.
int JAX_STIFFENER_BUILDER_get_type(const StiffenerBuilder* object, int* value) {
    *value = object->GetType();
    return 0;
}

int JAX_STIFFENER_BUILDER_set_type(StiffenerBuilder* object, int value) {
    // The cast only changes the static type and does not check that the number belongs to an
    // enumerator, so the caller has to supply a valid one.
    object->SetType(static_cast<JA_STIFFENER_BUILDER_types>(value));
    return 0;
}

// Gives access to the nested StiffenerStockBuilder. Section type, plate height and anchor point
// are then read and set with the JAX_STIFFENER_STOCK_BUILDER functions on that pointer.
int JAX_STIFFENER_BUILDER_get_StockData(const StiffenerBuilder* object, Vemo::ShipJA::StiffenerStockBuilder** value) {
    *value = object->GetStockData();
    return 0;
}

// A selection list, so the placement can be made of more than one object, edited through the
// pointer.
int JAX_STIFFENER_BUILDER_get_PlacementGeometry(const StiffenerBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetPlacementGeometry();
    return 0;
}

int JAX_STIFFENER_BUILDER_get_FaceOffset(const StiffenerBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetFaceOffset();
    return 0;
}

int JAX_STIFFENER_BUILDER_get_FaceReverseDirection(const StiffenerBuilder* object, bool* value) {
    *value = object->GetFaceReverseDirection();
    return 0;
}

// The direction is a bool apart from the expression returned by get_FaceOffset, so reversing does
// not alter the distance.
int JAX_STIFFENER_BUILDER_set_FaceReverseDirection(StiffenerBuilder* object, bool value) {
    object->SetFaceReverseDirection(value);
    return 0;
}

int JAX_STIFFENER_BUILDER_get_MountingMethod(const StiffenerBuilder* object, int* value) {
    *value = object->GetMountingMethod();
    return 0;
}

int JAX_STIFFENER_BUILDER_set_MountingMethod(StiffenerBuilder* object, int value) {
    object->SetMountingMethod(static_cast<JA_STIFFENER_BUILDER_MountingMethods>(value));
    return 0;
}

int JAX_STIFFENER_BUILDER_get_EdgeReinforcementAlignment(const StiffenerBuilder* object, int* value) {
    *value = object->GetEdgeReinforcementAlignment();
    return 0;
}

// Has an enum of its own, different from that of the mounting method. Both arrive as int, so the
// compiler cannot notice when a caller swaps the two numbers.
int JAX_STIFFENER_BUILDER_set_EdgeReinforcementAlignment(StiffenerBuilder* object, int value) {
    object->SetEdgeReinforcementAlignment(static_cast<JA_STIFFENER_BUILDER_EdgeReinforcementAlignmentMethod>(value));
    return 0;
}

int JAX_STIFFENER_BUILDER_get_PathGeometry(const StiffenerBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetPathGeometry();
    return 0;
}

int JAX_STIFFENER_BUILDER_get_PathOffset(const StiffenerBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetPathOffset();
    return 0;
}

int JAX_STIFFENER_BUILDER_get_PathReverseDirection(const StiffenerBuilder* object, bool* value) {
    *value = object->GetPathReverseDirection();
    return 0;
}

// Concerns the path offset; the face offset has a separate flag with a similar name.
int JAX_STIFFENER_BUILDER_set_PathReverseDirection(StiffenerBuilder* object, bool value) {
    object->SetPathReverseDirection(value);
    return 0;
}

// Start and end limits are objects of the same class, so the JAX_STIFFENER_LIMIT_BUILDER functions
// serve both. Which end is changed depends only on which getter supplied the pointer.
int JAX_STIFFENER_BUILDER_get_StartLimit(const StiffenerBuilder* object, Vemo::ShipJA::StiffenerLimitBuilder** value) {
    *value = object->GetStartLimit();
    return 0;
}

int JAX_STIFFENER_BUILDER_get_EndLimit(const StiffenerBuilder* object, Vemo::ShipJA::StiffenerLimitBuilder** value) {
    *value = object->GetEndLimit();
    return 0;
}

// The builder spells its methods GetEndcutType and SetEndcutType with a small c, while the
// exported name has EndCutType. A case-sensitive search for one spelling misses the other.
int JAX_STIFFENER_BUILDER_get_EndCutType(const StiffenerBuilder* object, int* value) {
    *value = object->GetEndcutType();
    return 0;
}

int JAX_STIFFENER_BUILDER_set_EndCutType(StiffenerBuilder* object, int value) {
    object->SetEndcutType(static_cast<JA_STIFFENER_BUILDER_EndCutTypes>(value));
    return 0;
}

// The details of the cut at the start are in their own EndCutBuilder, while the end cut type above
// is one value on the stiffener builder.
int JAX_STIFFENER_BUILDER_get_StartEndCut(const StiffenerBuilder* object, Vemo::ShipJA::EndCutBuilder** value) {
    *value = object->GetStartEndCut();
    return 0;
}

int JAX_STIFFENER_BUILDER_get_EndEndCut(const StiffenerBuilder* object, Vemo::ShipJA::EndCutBuilder** value) {
    *value = object->GetEndEndCut();
    return 0;
}

int JAX_STIFFENER_BUILDER_get_OrientType(const StiffenerBuilder* object, int* value) {
    *value = object->GetOrientType();
    return 0;
}

// Selects the orientation method only. The vector, coordinate system and angle are supplied
// through their own functions, so switching the method does not fill them in here.
int JAX_STIFFENER_BUILDER_set_OrientType(StiffenerBuilder* object, int value) {
    object->SetOrientType(static_cast<JA_STIFFENER_BUILDER_OrientationMethod>(value));
    return 0;
}

int JAX_STIFFENER_BUILDER_get_OrientVector(const StiffenerBuilder* object, tag_t* value) {
    *value = object->GetOrientVector();
    return 0;
}

int JAX_STIFFENER_BUILDER_set_OrientVector(StiffenerBuilder* object, tag_t value) {
    object->SetOrientVector(value);
    return 0;
}

// In spite of the singular name this is a selection list, unlike the orientation vector, which is
// a single tag with a setter.
int JAX_STIFFENER_BUILDER_get_OrientCsys(const StiffenerBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetOrientCsys();
    return 0;
}

int JAX_STIFFENER_BUILDER_get_MountingAngle(const StiffenerBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetMountingAngle();
    return 0;
}

int JAX_STIFFENER_BUILDER_get_DistanceTolerance(const StiffenerBuilder* object, double* value) {
    *value = object->GetDistanceTolerance();
    return 0;
}

// The tolerance is a plain double, so it is set by value and not through an expression. It is
// forwarded without a test for zero or negative numbers.
int JAX_STIFFENER_BUILDER_set_DistanceTolerance(StiffenerBuilder* object, double value) {
    object->SetDistanceTolerance(value);
    return 0;
}

int JAX_STIFFENER_BUILDER_get_AngularTolerance(const StiffenerBuilder* object, double* value) {
    *value = object->GetAngularTolerance();
    return 0;
}

int JAX_STIFFENER_BUILDER_set_AngularTolerance(StiffenerBuilder* object, double value) {
    object->SetAngularTolerance(value);
    return 0;
}

int JAX_STIFFENER_BUILDER_get_ReferencePoint(const StiffenerBuilder* object, Vemo::Math::Point3* value) {
    // The builder writes the point into the caller's storage by reference, so value must point to
    // an existing Point3 and not to an empty pointer variable as in the object getters.
    object->GetReferencePoint(*value);
    return 0;
}

int JAX_STIFFENER_BUILDER_set_ReferencePoint(StiffenerBuilder* object, const Vemo::Math::Point3* value) {
    // Dereferencing the pointer gives the builder a const Point3, so the caller's point is not
    // changed; null cannot be used to clear it.
    object->SetReferencePoint(*value);
    return 0;
}

int JAX_STIFFENER_BUILDER_get_ReferenceDirection(const StiffenerBuilder* object, Vemo::Math::Vector3* value) {
    // Filled by reference like the point, so the Vector3 must exist before the call.
    object->GetReferenceDirection(*value);
    return 0;
}

int JAX_STIFFENER_BUILDER_set_ReferenceDirection(StiffenerBuilder* object, const Vemo::Math::Vector3* value) {
    object->SetReferenceDirection(*value);
    return 0;
}
