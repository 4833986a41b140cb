// Implementation functions of "Features.ShipDesign.ReferenceLineBuilder":
// its plane list, face collector and offset expression as they are.
#include "ship/no/ind/ShipJA_ReferenceLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_reference_line_builder_jam.h"

using Vemo::ShipJA::ReferenceLineBuilder;

int JAX_REFERENCE_LINE_BUILDER_get_frame_plane(const ReferenceLineBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetFramePlane();
    return 0;
}

int JAX_REFERENCE_LINE_BUILDER_get_reference_face(const ReferenceLineBuilder* object, Vemo::SC_collector** value) {
    *value = object->GetReferenceFace();
    return 0;
}

int JAX_REFERENCE_LINE_BUILDER_get_offset(const ReferenceLineBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetOffset();
    return 0;
}
