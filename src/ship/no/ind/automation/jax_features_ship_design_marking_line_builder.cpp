// Implementation functions of "Features.ShipDesign.MarkingLineBuilder".
#include "ship/no/ind/ShipJA_MarkingLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_marking_line_builder_jam.h"

using Vemo::ShipJA::MarkingLineBuilder;

// Gives access to the cutting side faces, the hide option and the two tolerances of a marking line
// builder. The faces come out as a collector pointer without a setter, while the other three are
// plain values copied in both directions.
int JAX_MARKING_LINE_BUILDER_get_cutting_side_faces(const MarkingLineBuilder* object, Vemo::SC_collector** value) {
    *value = object->GetCuttingSideFaces();
    return 0;
}

int JAX_MARKING_LINE_BUILDER_get_hide_original(const MarkingLineBuilder* object, bool* value) {
    *value = object->GetHideOriginal();
    return 0;
}

int JAX_MARKING_LINE_BUILDER_set_hide_original(MarkingLineBuilder* object, bool value) {
    object->SetHideOriginal(value);
    return 0;
}

int JAX_MARKING_LINE_BUILDER_get_tolerance(const MarkingLineBuilder* object, double* value) {
    *value = object->GetTolerance();
    return 0;
}

int JAX_MARKING_LINE_BUILDER_set_tolerance(MarkingLineBuilder* object, double value) {
    // The number is forwarded as given; zero and negative tolerances are not filtered out here.
    object->SetTolerance(value);
    return 0;
}

int JAX_MARKING_LINE_BUILDER_get_angle_tolerance(const MarkingLineBuilder* object, double* value) {
    *value = object->GetAngleTolerance();
    return 0;
}

int JAX_MARKING_LINE_BUILDER_set_angle_tolerance(MarkingLineBuilder* object, double value) {
    // The angle is not converted, so caller and builder must use the same unit.
    object->SetAngleTolerance(value);
    return 0;
}
