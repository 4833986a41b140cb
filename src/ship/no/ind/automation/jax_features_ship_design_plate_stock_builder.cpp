// Implementation functions of "Features.ShipDesign.PlateStockBuilder".
#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_plate_stock_builder_jam.h"
#include "vemo/text.h"

using Vemo::ShipJA::PlateStockBuilder;

namespace {
// Turns an incoming TEXT_s into a UString for the two name setters. A null struct or a null utf8
// pointer gives an empty string. The explicit length decides how many bytes are read, so no
// terminator is needed and embedded zero bytes reach the std::string: utf8 "AH36" with length 2
// yields "AH". The length must not exceed the bytes available.
Vemo::UString PlateStockText(const TEXT_s* t) {
    return t && t->utf8 ? Vemo::UString(std::string(t->utf8, t->length)) : Vemo::UString();
}
}  // namespace

int JAX_PLATE_STOCK_BUILDER_get_RestrictThicknessToMaterial(const PlateStockBuilder* object, bool* value) {
    *value = object->GetFlagRestrictThicknessToMaterial();
    return 0;
}

// Stores the restriction flag only. This function does not look at the current material or
// thickness, so earlier choices are not compared with the new setting here.
int JAX_PLATE_STOCK_BUILDER_set_RestrictThicknessToMaterial(PlateStockBuilder* object, bool value) {
    object->SetFlagRestrictThicknessToMaterial(value);
    return 0;
}

int JAX_PLATE_STOCK_BUILDER_get_ThicknessSourceOption(const PlateStockBuilder* object, int* value) {
    *value = object->GetThicknessSourceOption();
    return 0;
}

// The source option has an enumeration of its own and needs the cast. It is distinct from
// ThicknessOption below, which is a plain int, so the two numbers are not interchangeable.
int JAX_PLATE_STOCK_BUILDER_set_ThicknessSourceOption(PlateStockBuilder* object, int value) {
    object->SetThicknessSourceOption(static_cast<JA_PLATE_STOCK_BUILDER_ThicknessSourceOptions>(value));
    return 0;
}

int JAX_PLATE_STOCK_BUILDER_get_MaterialOption(const PlateStockBuilder* object, int* value) {
    *value = object->GetMaterialOption();
    return 0;
}

// The material is chosen by number here and by text in set_MaterialName. This layer does not
// translate one into the other, so what a change of number does to the name is decided in the
// builder.
int JAX_PLATE_STOCK_BUILDER_set_MaterialOption(PlateStockBuilder* object, int value) {
    object->SetMaterialOption(value);
    return 0;
}

int JAX_PLATE_STOCK_BUILDER_get_MaterialGradeOption(const PlateStockBuilder* object, int* value) {
    *value = object->GetMaterialGradeOption();
    return 0;
}

int JAX_PLATE_STOCK_BUILDER_set_MaterialGradeOption(PlateStockBuilder* object, int value) {
    object->SetMaterialGradeOption(value);
    return 0;
}

int JAX_PLATE_STOCK_BUILDER_get_ThicknessOption(const PlateStockBuilder* object, int* value) {
    *value = object->GetThicknessOption();
    return 0;
}

// Passes the number on without a range test, and does not write to the expression from
// get_Thickness.
int JAX_PLATE_STOCK_BUILDER_set_ThicknessOption(PlateStockBuilder* object, int value) {
    object->SetThicknessOption(value);
    return 0;
}

int JAX_PLATE_STOCK_BUILDER_get_Thickness(const PlateStockBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetThickness();
    return 0;
}

int JAX_PLATE_STOCK_BUILDER_get_ThickenOption(const PlateStockBuilder* object, int* value) {
    *value = object->GetThickenOption();
    return 0;
}

// Selects among JA_PLATE_STOCK_BUILDER_ThickenOptions. Thickness and opposite thickness remain two
// separate expressions that a caller fills through their getters.
int JAX_PLATE_STOCK_BUILDER_set_ThickenOption(PlateStockBuilder* object, int value) {
    object->SetThickenOption(static_cast<JA_PLATE_STOCK_BUILDER_ThickenOptions>(value));
    return 0;
}

int JAX_PLATE_STOCK_BUILDER_get_OppositeThickness(const PlateStockBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetOppositeThickness();
    return 0;
}

// A null value is not ignored: PlateStockText makes it an empty string, and that becomes the new
// material name.
int JAX_PLATE_STOCK_BUILDER_set_MaterialName(PlateStockBuilder* object, const TEXT_s* value) {
    object->SetMaterialName(PlateStockText(value));
    return 0;
}

// The caller receives the result of copy() and not the address of the builder's own string.
// Without that step the pointer would depend on the lifetime of the string returned by
// GetMaterialName.
int JAX_PLATE_STOCK_BUILDER_get_MaterialName(const PlateStockBuilder* object, TEXT_s** value) {
    *value = object->GetMaterialName().copy();
    return 0;
}

// Follows the same null and length rules as the material name. The grade is set on its own, so a
// caller that changes the material sets the grade in a second call.
int JAX_PLATE_STOCK_BUILDER_set_MaterialGradeName(PlateStockBuilder* object, const TEXT_s* value) {
    object->SetMaterialGradeName(PlateStockText(value));
    return 0;
}

int JAX_PLATE_STOCK_BUILDER_get_MaterialGradeName(const PlateStockBuilder* object, TEXT_s** value) {
    *value = object->GetMaterialGradeName().copy();
    return 0;
}

// Gives the density as an expression object, not a double, and there is no setter for it among
// these functions.
int JAX_PLATE_STOCK_BUILDER_get_MassDensity(const PlateStockBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetMassDensity();
    return 0;
}
