// Implementation functions of "Features.ShipDesign.StiffenerStockBuilder".
#include "ship/no/ind/ShipJA_StiffenerStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_stiffener_stock_builder_jam.h"

using Vemo::ShipJA::StiffenerStockBuilder;

// The section type comes back as an int by implicit conversion, so that it can be passed unchanged
// to the setter, which casts it to the enum.
int JAX_STIFFENER_STOCK_BUILDER_get_SectionType(const StiffenerStockBuilder* object, int* value) {
    *value = object->GetSectionType();
    return 0;
}

int JAX_STIFFENER_STOCK_BUILDER_set_SectionType(StiffenerStockBuilder* object, int value) {
    object->SetSectionType(static_cast<JA_STIFFENER_STOCK_BUILDER_StockSectionType>(value));
    return 0;
}

// Profile data and plate data are held by two different builder classes with separate getters.
// This one does not check the section type, so the caller picks the matching getter.
int JAX_STIFFENER_STOCK_BUILDER_get_ProfileStockData(const StiffenerStockBuilder* object,
                                                     Vemo::ShipJA::SteelFeatureSpreadsheetBuilder** value) {
    *value = object->GetProfileStockData();
    return 0;
}

int JAX_STIFFENER_STOCK_BUILDER_get_PlateStockData(const StiffenerStockBuilder* object,
                                                   Vemo::ShipJA::PlateStockBuilder** value) {
    *value = object->GetPlateStockData();
    return 0;
}

int JAX_STIFFENER_STOCK_BUILDER_get_PlateHeight(const StiffenerStockBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetPlateHeight();
    return 0;
}

int JAX_STIFFENER_STOCK_BUILDER_get_AnchorPoint(const StiffenerStockBuilder* object, int* value) {
    *value = object->GetAnchorPoint();
    return 0;
}

// The anchor point is an int on the builder itself, so it needs no cast, in contrast to the
// section type.
int JAX_STIFFENER_STOCK_BUILDER_set_AnchorPoint(StiffenerStockBuilder* object, int value) {
    object->SetAnchorPoint(value);
    return 0;
}

// The builder method returns the number of names and fills the string array through its argument.
// Use both from the same call.
int JAX_STIFFENER_STOCK_BUILDER_GetAvailableAnchorPointNames(StiffenerStockBuilder* object, int* count, char*** names) {
    *count = object->GetTotalAnchorPointName(names);
    return 0;
}
