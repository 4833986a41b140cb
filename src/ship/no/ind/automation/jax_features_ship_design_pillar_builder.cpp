// Implementation functions of "Features.ShipDesign.PillarBuilder".
#include "ship/no/ind/ShipJA_PillarBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_pillar_builder_jam.h"

using Vemo::ShipJA::PillarBuilder;

// Exposes PillarBuilder as plain functions: a getter writes one property through an output
// pointer, and a setter hands one value to the builder. Nothing is cached here, so the builder
// holds all the state and a read after a write asks it again. Plane and coordinate system tags,
// flags, options and tolerances can be read and set, while selections, expressions and stock
// builders can only be fetched, and the caller works on the object received. The result is a
// constant 0 and does not tell whether the builder accepted a value. Builder and output pointers
// are dereferenced untested, so both must be non-null.
int JAX_PILLAR_BUILDER_get_PlacementMethod(const PillarBuilder* object, int* value) {
    *value = object->GetPlacementMethod();
    return 0;
}
int JAX_PILLAR_BUILDER_set_PlacementMethod(PillarBuilder* object, int value) {
    // The interface carries the option as int, and the cast only changes its type. The caller must
    // pass the number of an existing JA_PILLAR_BUILDER_CreationMethod enumerator, because no range
    // test happens on the way.
    object->SetPlacementMethod(static_cast<JA_PILLAR_BUILDER_CreationMethod>(value));
    return 0;
}
int JAX_PILLAR_BUILDER_get_StartPlane(const PillarBuilder* object, tag_t* value) {
    *value = object->GetStartPlane();
    return 0;
}
// The tag goes on unchanged, a zero tag included. Start and end plane are separate properties, so
// setting one here leaves the other to its own setter.
int JAX_PILLAR_BUILDER_set_StartPlane(PillarBuilder* object, tag_t value) {
    object->SetStartPlane(value);
    return 0;
}
// Hands out a pointer to the selection object, not the curve chosen in it. The variable that
// receives it is overwritten, and nothing is allocated here.
int JAX_PILLAR_BUILDER_get_GuideCurve(const PillarBuilder* object, Vemo::SELECT_OBJECT** value) {
    *value = object->GuideCurve();
    return 0;
}
int JAX_PILLAR_BUILDER_get_Line1(const PillarBuilder* object, Vemo::SELECT_OBJECT** value) {
    *value = object->Line1();
    return 0;
}
int JAX_PILLAR_BUILDER_get_Line2(const PillarBuilder* object, Vemo::SELECT_OBJECT** value) {
    *value = object->Line2();
    return 0;
}
int JAX_PILLAR_BUILDER_get_EndPlane(const PillarBuilder* object, tag_t* value) {
    *value = object->GetEndPlane();
    return 0;
}
int JAX_PILLAR_BUILDER_set_EndPlane(PillarBuilder* object, tag_t value) {
    object->SetEndPlane(value);
    return 0;
}
int JAX_PILLAR_BUILDER_get_CoordSystem(const PillarBuilder* object, tag_t* value) {
    *value = object->GetCoordSystem();
    return 0;
}
int JAX_PILLAR_BUILDER_set_CoordSystem(PillarBuilder* object, tag_t value) {
    object->SetCoordSystem(value);
    return 0;
}
int JAX_PILLAR_BUILDER_get_OrientationLine(const PillarBuilder* object, Vemo::SELECT_OBJECT** value) {
    *value = object->OrientationLine();
    return 0;
}
// Yields the expression object rather than a number, so a caller that wants the angle has to
// evaluate the expression.
int JAX_PILLAR_BUILDER_get_AngularDim(const PillarBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetAngularDim();
    return 0;
}
int JAX_PILLAR_BUILDER_get_Line1Offset(const PillarBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetLine1Offset();
    return 0;
}
int JAX_PILLAR_BUILDER_get_ReverseLine1Offset(const PillarBuilder* object, bool* value) {
    *value = object->GetReverseLine1Offset();
    return 0;
}
// The side of the offset is a flag of its own, apart from the expression of get_Line1Offset. To
// turn the offset round, a caller passes true here and need not negate the expression.
int JAX_PILLAR_BUILDER_set_ReverseLine1Offset(PillarBuilder* object, bool value) {
    object->SetReverseLine1Offset(value);
    return 0;
}
int JAX_PILLAR_BUILDER_get_Line2Offset(const PillarBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetLine2Offset();
    return 0;
}
int JAX_PILLAR_BUILDER_get_ReverseLine2Offset(const PillarBuilder* object, bool* value) {
    *value = object->GetReverseLine2Offset();
    return 0;
}
int JAX_PILLAR_BUILDER_set_ReverseLine2Offset(PillarBuilder* object, bool value) {
    object->SetReverseLine2Offset(value);
    return 0;
}
int JAX_PILLAR_BUILDER_get_StartOffset(const PillarBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetStartOffset();
    return 0;
}
int JAX_PILLAR_BUILDER_get_ReverseStartOffset(const PillarBuilder* object, bool* value) {
    *value = object->GetReverseStartOffset();
    return 0;
}
// Same split as for the two line offsets: the flag goes to the builder and the expression from
// get_StartOffset is not touched by this call.
int JAX_PILLAR_BUILDER_set_ReverseStartOffset(PillarBuilder* object, bool value) {
    object->SetReverseStartOffset(value);
    return 0;
}
int JAX_PILLAR_BUILDER_get_EndOffset(const PillarBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetEndOffset();
    return 0;
}
int JAX_PILLAR_BUILDER_get_ReverseEndOffset(const PillarBuilder* object, bool* value) {
    *value = object->GetReverseEndOffset();
    return 0;
}
int JAX_PILLAR_BUILDER_set_ReverseEndOffset(PillarBuilder* object, bool value) {
    object->SetReverseEndOffset(value);
    return 0;
}
// The assignment relies on the builder's result converting to int by itself. If that result became
// a scoped enumeration, this line would need an explicit cast.
int JAX_PILLAR_BUILDER_get_SupportCapOptions(const PillarBuilder* object, int* value) {
    *value = object->GetSupportCapOptions();
    return 0;
}
// One option value is passed for the pillar as a whole, although the start and end caps have
// separate stock and thickness getters below.
int JAX_PILLAR_BUILDER_set_SupportCapOptions(PillarBuilder* object, int value) {
    object->SetSupportCapOptions(static_cast<JA_PILLAR_BUILDER_CapOptions>(value));
    return 0;
}
// Main stock, start cap stock and end cap stock share one builder type, so the pointer type does
// not reveal a mix-up. The three getters must stay matched to their own builder methods.
int JAX_PILLAR_BUILDER_get_MainStock(const PillarBuilder* object, Vemo::ShipJA::SteelFeatureSpreadsheetBuilder** value) {
    *value = object->MainStock();
    return 0;
}
int JAX_PILLAR_BUILDER_get_StartCapStock(const PillarBuilder* object,
                                         Vemo::ShipJA::SteelFeatureSpreadsheetBuilder** value) {
    *value = object->StartCapStock();
    return 0;
}
int JAX_PILLAR_BUILDER_get_StartCapThickness(const PillarBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetStartCapThickness();
    return 0;
}
int JAX_PILLAR_BUILDER_get_EndCapStock(const PillarBuilder* object,
                                       Vemo::ShipJA::SteelFeatureSpreadsheetBuilder** value) {
    *value = object->EndCapStock();
    return 0;
}
int JAX_PILLAR_BUILDER_get_EndCapThickness(const PillarBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetEndCapThickness();
    return 0;
}
int JAX_PILLAR_BUILDER_get_DistanceTolerance(const PillarBuilder* object, double* value) {
    *value = object->GetDistanceTolerance();
    return 0;
}
// The number is passed on without scaling or a sign test, so it must already be in the unit the
// builder expects. The angle tolerance is handled the same way and is set separately.
int JAX_PILLAR_BUILDER_set_DistanceTolerance(PillarBuilder* object, double value) {
    object->SetDistanceTolerance(value);
    return 0;
}
int JAX_PILLAR_BUILDER_get_AngleTolerance(const PillarBuilder* object, double* value) {
    *value = object->GetAngleTolerance();
    return 0;
}
int JAX_PILLAR_BUILDER_set_AngleTolerance(PillarBuilder* object, double value) {
    object->SetAngleTolerance(value);
    return 0;
}
