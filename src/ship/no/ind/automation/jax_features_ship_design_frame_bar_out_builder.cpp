// Implementation functions of "Features.ShipDesign.FrameBarOutBuilder".
#include "ship/no/ind/ShipJA_FrameBarOutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_frame_bar_out_builder_jam.h"

using Vemo::ShipJA::FrameBarOutBuilder;

// Reads and writes the configuration and output file names of a frame bar builder. Getters hand
// out a copy of the text, so the caller's text is separate from the builder's, and setters wrap
// the incoming text in a UString first.
int JAX_FRAME_BAR_OUT_BUILDER_get_config_file(const FrameBarOutBuilder* object, TEXT_s** filename) {
    *filename = object->GetConfigFile().copy();
    return 0;
}

int JAX_FRAME_BAR_OUT_BUILDER_set_config_file(FrameBarOutBuilder* object, const TEXT_s* filename) {
    // Only the name is passed on; nothing here checks that such a file exists.
    object->SetConfigFile(Vemo::UString(filename));
    return 0;
}

int JAX_FRAME_BAR_OUT_BUILDER_get_output_file(const FrameBarOutBuilder* object, TEXT_s** filename) {
    *filename = object->GetOutputFile().copy();
    return 0;
}

int JAX_FRAME_BAR_OUT_BUILDER_set_output_file(FrameBarOutBuilder* object, const TEXT_s* filename) {
    object->SetOutputFile(Vemo::UString(filename));
    return 0;
}
