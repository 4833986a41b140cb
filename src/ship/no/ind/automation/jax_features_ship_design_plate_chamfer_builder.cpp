// Implementation functions of "Features.ShipDesign.PlateChamferBuilder".
#include "ship/no/ind/ShipJA_PlateChamferBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_plate_chamfer_builder_jam.h"

using Vemo::ShipJA::PlateChamferBuilder;

// Exposes PlateChamferBuilder as plain functions over its selections, angle and offset methods,
// dimensions, limits and tolerances. Collectors and expressions are handed out as pointers and
// have no setter, while flags, options, plane tags and tolerances are passed by value both ways.
// Each setter changes a single property, so a caller that switches a method also has to fill the
// matching expression in a separate step. Nothing is checked for consistency here, and the return
// value is a constant 0.
int JAX_PLATE_CHAMFER_BUILDER_get_SelectEdge(const PlateChamferBuilder* object, Vemo::SC_collector** value) {
    *value = object->GetSelectEdge();
    return 0;
}

// Edge, target, tool and thinner plate are four separate collectors of one type. A wrong pairing
// of getter and builder method would still compile, so keep the names aligned.
int JAX_PLATE_CHAMFER_BUILDER_get_SelectTarget(const PlateChamferBuilder* object, Vemo::SC_collector** value) {
    *value = object->GetSelectTarget();
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_get_ReverseDirection(const PlateChamferBuilder* object, bool* value) {
    *value = object->GetReverseDirection();
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_set_ReverseDirection(PlateChamferBuilder* object, bool value) {
    object->SetReverseDirection(value);
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_get_ChamferBothSides(const PlateChamferBuilder* object, bool* value) {
    *value = object->GetChamferBothSides();
    return 0;
}

// Independent of the reverse flag: setting both sides leaves the direction as it was, and neither
// setter looks at the other.
int JAX_PLATE_CHAMFER_BUILDER_set_ChamferBothSides(PlateChamferBuilder* object, bool value) {
    object->SetChamferBothSides(value);
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_get_SelectTool(const PlateChamferBuilder* object, Vemo::SC_collector** value) {
    *value = object->GetSelectTool();
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_get_AngleOption(const PlateChamferBuilder* object, int* value) {
    *value = object->GetAngleOption();
    return 0;
}

// Sets how the angle is given but not its size. Angular dimension and ratio are separate
// expressions, both of which can be fetched whatever option is current.
int JAX_PLATE_CHAMFER_BUILDER_set_AngleOption(PlateChamferBuilder* object, int value) {
    object->SetAngleOption(static_cast<JA_PLATE_CHAMFER_BUILDER_AngleMethod>(value));
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_get_AngularDimension(const PlateChamferBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetAngularDimension();
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_get_Ratio(const PlateChamferBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetRatio();
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_get_OffsetOption(const PlateChamferBuilder* object, int* value) {
    *value = object->GetOffsetOption();
    return 0;
}

// Works like the angle option with its own enumeration, JA_PLATE_CHAMFER_BUILDER_OffsetMethod. The
// two int options must not be exchanged, since the casts would accept either number.
int JAX_PLATE_CHAMFER_BUILDER_set_OffsetOption(PlateChamferBuilder* object, int value) {
    object->SetOffsetOption(static_cast<JA_PLATE_CHAMFER_BUILDER_OffsetMethod>(value));
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_get_Depth(const PlateChamferBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetDepth();
    return 0;
}

// Depth and rest depth are two expressions of the builder. No sum or difference is formed here, so
// a caller that changes one must not expect this layer to adjust the other.
int JAX_PLATE_CHAMFER_BUILDER_get_RestDepth(const PlateChamferBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetRestDepth();
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_get_SelectThinnerPlate(const PlateChamferBuilder* object, Vemo::SC_collector** value) {
    *value = object->GetSelectThinnerPlate();
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_get_UseLimits(const PlateChamferBuilder* object, bool* value) {
    *value = object->GetUseLimits();
    return 0;
}

// Turns the use of limits on or off without touching the start and end plane tags. In the same
// way, setting a plane below does not turn the flag on, so a caller that wants limits sets the
// flag as well as the planes.
int JAX_PLATE_CHAMFER_BUILDER_set_UseLimits(PlateChamferBuilder* object, bool value) {
    object->SetUseLimits(value);
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_get_StartPlane(const PlateChamferBuilder* object, tag_t* value) {
    *value = object->GetStartPlane();
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_set_StartPlane(PlateChamferBuilder* object, tag_t value) {
    object->SetStartPlane(value);
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_get_EndPlane(const PlateChamferBuilder* object, tag_t* value) {
    *value = object->GetEndPlane();
    return 0;
}

// The tag is not compared with the start plane, so the order and distinctness of the two planes
// are not established here.
int JAX_PLATE_CHAMFER_BUILDER_set_EndPlane(PlateChamferBuilder* object, tag_t value) {
    object->SetEndPlane(value);
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_get_ChordalTolerance(const PlateChamferBuilder* object, double* value) {
    *value = object->GetChordalTolerance();
    return 0;
}

// Chordal and clearance tolerance are both plain doubles passed on unscaled. As the types are
// equal, only the function name tells the two apart.
int JAX_PLATE_CHAMFER_BUILDER_set_ChordalTolerance(PlateChamferBuilder* object, double value) {
    object->SetChordalTolerance(value);
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_get_ClearanceTolerance(const PlateChamferBuilder* object, double* value) {
    *value = object->GetClearanceTolerance();
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_set_ClearanceTolerance(PlateChamferBuilder* object, double value) {
    object->SetClearanceTolerance(value);
    return 0;
}

int JAX_PLATE_CHAMFER_BUILDER_get_type(const PlateChamferBuilder* object, int* value) {
    *value = object->GetType();
    return 0;
}

// The number must belong to JA_PLATE_CHAMFER_BUILDER_types. Other properties are not reset by this
// call itself, so a caller that changes the type should set again what it depends on.
int JAX_PLATE_CHAMFER_BUILDER_set_type(PlateChamferBuilder* object, int value) {
    object->SetType(static_cast<JA_PLATE_CHAMFER_BUILDER_types>(value));
    return 0;
}
