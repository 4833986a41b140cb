// Implementation functions of "Features.ShipDesign.CuttingSideFacesBuilder".
#include "ship/no/ind/ShipJA_CuttingSideFacesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_cutting_side_faces_builder_jam.h"

using Vemo::ShipJA::CuttingSideFacesBuilder;

// Access to a CuttingSideFacesBuilder, with one property per function and 0 as the constant
// result. The builder holds its faces as a tag, which the first getter resolves to a pointer and
// casts to a collector. That static_cast checks nothing at run time, so the tag must refer to an
// SC_collector. The switches, the tolerance and the type are plain values, while both thresholds
// are expression objects.
int JAX_CUTTING_SIDE_FACES_BUILDER_get_CuttingSideFaces(const CuttingSideFacesBuilder* object,
                                                        Vemo::SC_collector** value) {
    *value = static_cast<Vemo::SC_collector*>(TAG_ask_pointer_of_tag(object->GetCuttingSideFaces()));
    return 0;
}

int JAX_CUTTING_SIDE_FACES_BUILDER_get_ReverseSide(const CuttingSideFacesBuilder* object, bool* value) {
    *value = object->GetReverseSide();
    return 0;
}

// The switch is replaced with the given value and not flipped, so repeating a call with the same
// argument asks for no further change.
int JAX_CUTTING_SIDE_FACES_BUILDER_set_ReverseSide(CuttingSideFacesBuilder* object, bool value) {
    object->SetReverseSide(value);
    return 0;
}

int JAX_CUTTING_SIDE_FACES_BUILDER_get_ProcessCoplanar(const CuttingSideFacesBuilder* object, bool* value) {
    *value = object->GetProcessCoplanar();
    return 0;
}

// Coplanar and tangent processing are two independent flags; this call leaves the tangent one
// alone.
int JAX_CUTTING_SIDE_FACES_BUILDER_set_ProcessCoplanar(CuttingSideFacesBuilder* object, bool value) {
    object->SetProcessCoplanar(value);
    return 0;
}

int JAX_CUTTING_SIDE_FACES_BUILDER_get_ProcessTangent(const CuttingSideFacesBuilder* object, bool* value) {
    *value = object->GetProcessTangent();
    return 0;
}

int JAX_CUTTING_SIDE_FACES_BUILDER_set_ProcessTangent(CuttingSideFacesBuilder* object, bool value) {
    object->SetProcessTangent(value);
    return 0;
}

// The threshold is an expression, so the caller gets the pointer and not a number. It has no
// setter, in contrast to the distance tolerance.
int JAX_CUTTING_SIDE_FACES_BUILDER_get_TangentFaceThreshold(const CuttingSideFacesBuilder* object,
                                                            Vemo::EXP_expression** value) {
    *value = object->GetTangentFaceThreshold();
    return 0;
}

int JAX_CUTTING_SIDE_FACES_BUILDER_get_WeldGapThreshold(const CuttingSideFacesBuilder* object,
                                                        Vemo::EXP_expression** value) {
    *value = object->GetWeldGapThreshold();
    return 0;
}

int JAX_CUTTING_SIDE_FACES_BUILDER_get_DistanceTolerance(const CuttingSideFacesBuilder* object, double* value) {
    *value = object->GetDistanceTolerance();
    return 0;
}

// The tolerance is a bare double, forwarded with no check of sign or size and no unit conversion.
int JAX_CUTTING_SIDE_FACES_BUILDER_set_DistanceTolerance(CuttingSideFacesBuilder* object, double value) {
    object->SetDistanceTolerance(value);
    return 0;
}

// The type converts to int without a cast here, whereas the setter needs one because C++ does not
// convert an int to an enum implicitly.
int JAX_CUTTING_SIDE_FACES_BUILDER_get_type(const CuttingSideFacesBuilder* object, int* value) {
    *value = object->GetType();
    return 0;
}

int JAX_CUTTING_SIDE_FACES_BUILDER_set_type(CuttingSideFacesBuilder* object, int value) {
    object->SetType(static_cast<JA_CUTTING_SIDE_FACES_BUILDER_types>(value));
    return 0;
}
