// Implementation functions of "Features.ShipDesign.SteelInsulationBuilder".
#include "ship/no/ind/ShipJA_SteelInsulationBoundaryBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelInsulationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_steel_insulation_builder_jam.h"

using Vemo::ShipJA::SteelInsulationBuilder;

// Gives the collector object and not a list of faces. No setter accompanies it here, so a caller
// changes the choice of faces by working on the collector it receives.
int JAX_STEEL_INSULATION_BUILDER_get_SteelFaces(const SteelInsulationBuilder* object, Vemo::SC_collector** value) {
    *value = object->SteelFaces();
    return 0;
}

int JAX_STEEL_INSULATION_BUILDER_get_MaterialType(const SteelInsulationBuilder* object, int* value) {
    *value = object->GetMaterialType();
    return 0;
}

// The number goes to the builder without a cast or a range test, so the caller must send a
// material value that the builder knows.
int JAX_STEEL_INSULATION_BUILDER_set_MaterialType(SteelInsulationBuilder* object, int value) {
    object->SetMaterialType(value);
    return 0;
}

// Returns an expression object, not a number. The thickness has no setter here either: it is
// changed by editing the expression, whereas DistanceTolerance is a plain double with a setter.
int JAX_STEEL_INSULATION_BUILDER_get_Thickness(const SteelInsulationBuilder* object, Vemo::EXP_expression** value) {
    *value = object->Thickness();
    return 0;
}

int JAX_STEEL_INSULATION_BUILDER_get_ThickenDirection(const SteelInsulationBuilder* object, bool* value) {
    *value = object->GetThickenDirection();
    return 0;
}

int JAX_STEEL_INSULATION_BUILDER_set_ThickenDirection(SteelInsulationBuilder* object, bool value) {
    object->SetThickenDirection(value);
    return 0;
}

int JAX_STEEL_INSULATION_BUILDER_get_EnableBoundaryAdjustment(const SteelInsulationBuilder* object, bool* value) {
    *value = object->GetEnableBoundaryAdjustment();
    return 0;
}

// Sets only the switch; this function does not touch the boundary list, so turning the adjustment
// off here removes no entries from it.
int JAX_STEEL_INSULATION_BUILDER_set_EnableBoundaryAdjustment(SteelInsulationBuilder* object, bool value) {
    object->SetEnableBoundaryAdjustment(value);
    return 0;
}

int JAX_STEEL_INSULATION_BUILDER_get_BoundaryList(const SteelInsulationBuilder* object, Vemo::UICOMPJA_list** value) {
    *value = object->BoundaryList();
    return 0;
}

int JAX_STEEL_INSULATION_BUILDER_get_InsulateProfile(const SteelInsulationBuilder* object, bool* value) {
    *value = object->GetInsulateProfile();
    return 0;
}

// A separate value from InsulationHeight: switching the profile on or off here does not set or
// clear the height expression.
int JAX_STEEL_INSULATION_BUILDER_set_InsulateProfile(SteelInsulationBuilder* object, bool value) {
    object->SetInsulateProfile(value);
    return 0;
}

int JAX_STEEL_INSULATION_BUILDER_get_InsulationHeight(const SteelInsulationBuilder* object,
                                                      Vemo::EXP_expression** value) {
    *value = object->InsulationHeight();
    return 0;
}

int JAX_STEEL_INSULATION_BUILDER_get_DistanceTolerance(const SteelInsulationBuilder* object, double* value) {
    *value = object->GetDistanceTolerance();
    return 0;
}

int JAX_STEEL_INSULATION_BUILDER_set_DistanceTolerance(SteelInsulationBuilder* object, double value) {
    object->SetDistanceTolerance(value);
    return 0;
}

// Asks the builder for a boundary item and passes the pointer out. No step here places it in the
// list that get_BoundaryList returns, so a caller should not take membership for granted from this
// call alone.
int JAX_STEEL_INSULATION_BUILDER_CreateSteelInsulationBoundary(SteelInsulationBuilder* object,
                                                               Vemo::ShipJA::SteelInsulationBoundaryBuilder** item) {
    *item = object->CreateSteelInsulationBoundary();
    return 0;
}
