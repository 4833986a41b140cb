// Implementation functions of "Features.ShipDesign.InsertFramesBuilder".
#include "ship/no/ind/ShipJA_InsertFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_insert_frames_builder_jam.h"

using Vemo::ShipJA::InsertFramesBuilder;

int JAX_INSERT_FRAMES_BUILDER_get_type(const InsertFramesBuilder* object, int* type) {
    *type = object->GetType();
    return 0;
}

// The type is kept as it comes, also a value no member of the enumeration has.
int JAX_INSERT_FRAMES_BUILDER_set_type(InsertFramesBuilder* object, int type) {
    object->SetType(static_cast<JA_INSERT_FRAMES_BUILDER_types>(type));
    return 0;
}

int JAX_INSERT_FRAMES_BUILDER_get_start_frame_name(const InsertFramesBuilder* object, TEXT_s** framename) {
    *framename = object->GetStartFrameName().copy();
    return 0;
}

int JAX_INSERT_FRAMES_BUILDER_set_start_frame_name(InsertFramesBuilder* object, const TEXT_s* framename) {
    object->SetStartFrameName(Vemo::UString(TEXT_ask_utf8(framename)));
    return 0;
}
