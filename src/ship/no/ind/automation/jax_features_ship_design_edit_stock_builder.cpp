// Implementation functions of "Features.ShipDesign.EditStockBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_EditStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_edit_stock_builder_jam.h"
#include "vemo/update.h"

using Vemo::ShipJA::BasicDesign::EditStockBuilder;

// An EditStockBuilder is reached through these functions: getters hand out the structure
// selection, the offset and three nested stock builders for plates, stiffeners and pillars, and
// one action loads stock from a given structure. All of them return 0.
int JAX_EDIT_STOCK_BUILDER_get_ShipStructure(const EditStockBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetShipStructure();
    return 0;
}

int JAX_EDIT_STOCK_BUILDER_get_Offset(const EditStockBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetOffset();
    return 0;
}

int JAX_EDIT_STOCK_BUILDER_get_PlateStock(const EditStockBuilder* object, Vemo::ShipJA::PlateStockBuilder** value) {
    *value = object->GetPlateStockBuilder();
    return 0;
}

int JAX_EDIT_STOCK_BUILDER_get_StiffenerStock(const EditStockBuilder* object,
                                              Vemo::ShipJA::StiffenerStockBuilder** value) {
    *value = object->GetStiffenerStockBuilder();
    return 0;
}

int JAX_EDIT_STOCK_BUILDER_get_PillarStock(const EditStockBuilder* object,
                                           Vemo::ShipJA::SteelFeatureSpreadsheetBuilder** value) {
    *value = object->GetPillarStockBuilder();
    return 0;
}

// The update protection check has to come first, so that it runs before the builder is changed by
// loading. The string passed to it is this function's own name and must be kept in step if the
// function is renamed.
int JAX_EDIT_STOCK_BUILDER_LoadStock(EditStockBuilder* object, tag_t structure) {
    JAUTL_UPDATE__ensure_update_protected("JAX_EDIT_STOCK_BUILDER_LoadStock");
    object->LoadStockOfObject(structure);
    return 0;
}
