// Implementation functions of "Features.ShipDesign.ManufacturingOutBuilder":
// the configuration and summary file names as fresh texts, and their
// forwarding setters.
#include "ship/no/ind/ShipJA_ManufacturingOutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_manufacturing_out_builder_jam.h"

using Vemo::ShipJA::ManufacturingOutBuilder;

// Lets automation callers read and change two file names of a manufacturing output builder. Each
// getter makes a new copy per call, so a text fetched earlier does not follow a later set.
int JAX_MANUFACTURING_OUT_BUILDER_get_output_file(const ManufacturingOutBuilder* object, TEXT_s** filename) {
    *filename = object->GetOutputFile().copy();
    return 0;
}

int JAX_MANUFACTURING_OUT_BUILDER_set_output_file(ManufacturingOutBuilder* object, const TEXT_s* filename) {
    // The text is forwarded as it came, without a null test or a check of the path.
    object->SetOutputFile(filename);
    return 0;
}

int JAX_MANUFACTURING_OUT_BUILDER_get_config_file(const ManufacturingOutBuilder* object, TEXT_s** filename) {
    *filename = object->GetConfigFile().copy();
    return 0;
}

int JAX_MANUFACTURING_OUT_BUILDER_set_config_file(ManufacturingOutBuilder* object, const TEXT_s* filename) {
    object->SetConfigFile(filename);
    return 0;
}
