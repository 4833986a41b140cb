// Implementation functions of "Features.ShipDesign.ManufacturingDataBuilder".
#include "ship/no/ind/ShipJA_ManufacturingDataBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_manufacturing_data_builder_jam.h"
#include "vemo/update.h"

using Vemo::ShipJA::ManufacturingDataBuilder;

int JAX_MANUFACTURING_DATA_BUILDER_get_DesignElementToGenMfgData(const ManufacturingDataBuilder* object,
                                                                 Vemo::SELECT_OBJECT_list** designelementtogenmfgdata) {
    *designelementtogenmfgdata = object->GetDesignElementToGenMfgData();
    return 0;
}

// The switch changes the model: never from inside an update. Its status
// (0, or the first element skipped) travels through the out argument only.
int JAX_MANUFACTURING_DATA_BUILDER_CreateMfgData(ManufacturingDataBuilder* object, int* retstatus) {
    JAUTL_UPDATE__ensure_update_protected("DoCreateMfgData");
    ManufacturingDataBuilder::DoCreateMfgData(object, retstatus);
    return 0;
}
