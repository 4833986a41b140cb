// Implementation functions of "Features.ShipDesign.PlateSystemBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_PlateSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_plate_system_builder_jam.h"

using Vemo::ShipJA::BasicDesign::PlateSystemBuilder;

// Exposes PlateSystemBuilder as plain functions covering boundaries, regions, stock, weld,
// tightness and stiffener directions. Complex parts are fetched as objects to work on, and simple
// values are read and set directly. Region handling goes further: points are handed over as a
// counted array, and a region body can be created and deleted. CreateRegionBody returns the
// builder's own result, while the other functions return 0 regardless of the outcome.
int JAX_PLATE_SYSTEM_BUILDER_get_BoundarySheets(const PlateSystemBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetBoundarySheets();
    return 0;
}

int JAX_PLATE_SYSTEM_BUILDER_get_BoundarySection(const PlateSystemBuilder* object, Vemo::SC_section** value) {
    *value = object->GetBoundarySection();
    return 0;
}

int JAX_PLATE_SYSTEM_BUILDER_get_BoundaryPlane(const PlateSystemBuilder* object, tag_t* value) {
    *value = object->GetBoundaryPlane();
    return 0;
}

// Sets the boundary plane alone. Boundary sheets and the boundary section are held in separate
// objects and are not cleared by this function itself.
int JAX_PLATE_SYSTEM_BUILDER_set_BoundaryPlane(PlateSystemBuilder* object, tag_t value) {
    object->SetBoundaryPlane(value);
    return 0;
}

int JAX_PLATE_SYSTEM_BUILDER_get_ProjectionDirection(const PlateSystemBuilder* object, Vemo::PROJDIR_DATA** value) {
    *value = object->GetProjectionDirection();
    return 0;
}

// The builder method returns a ThicknessDirectionBuilder, so the direction is read or changed on
// that object and not as a flag or vector here.
int JAX_PLATE_SYSTEM_BUILDER_get_ThicknessDirection(const PlateSystemBuilder* object, Vemo::ShipJA::ThicknessDirectionBuilder** value) {
    *value = object->GetThicknessDirectionBuilder();
    return 0;
}

int JAX_PLATE_SYSTEM_BUILDER_get_regions(const PlateSystemBuilder* object, Vemo::ModlUtilsJA::SelectRegionList** value) {
    *value = object->GetRegions();
    return 0;
}

int JAX_PLATE_SYSTEM_BUILDER_get_Offset(const PlateSystemBuilder* object, Vemo::EXP_expression** value) {
    *value = object->AskOffset();
    return 0;
}

// Returns the same class that get_PlateStock of the plate builder hands out, so the
// PlateStockBuilder functions serve both plates and plate systems.
int JAX_PLATE_SYSTEM_BUILDER_get_Stock(const PlateSystemBuilder* object, Vemo::ShipJA::PlateStockBuilder** value) {
    *value = object->GetPlateStockBuilder();
    return 0;
}

int JAX_PLATE_SYSTEM_BUILDER_get_Weld(const PlateSystemBuilder* object, Vemo::WeldJA::CharacteristicsBuilder** value) {
    *value = object->GetWeld();
    return 0;
}

int JAX_PLATE_SYSTEM_BUILDER_get_Tightness(const PlateSystemBuilder* object, int* value) {
    *value = object->GetTightness();
    return 0;
}

// Tightness is a plain int on both sides and needs no cast, unlike the stiffener directions
// further down.
int JAX_PLATE_SYSTEM_BUILDER_set_Tightness(PlateSystemBuilder* object, int value) {
    object->SetTightness(value);
    return 0;
}

// The count is trusted as given, so points must refer to at least that many Point3 values: a count
// of 4 needs points[0] to points[3]. The array is only read through a const pointer and remains
// the caller's.
int JAX_PLATE_SYSTEM_BUILDER_SetRegionPoints(PlateSystemBuilder* object, int count, const Vemo::Math::Point3* points) {
    object->SetRegionPoints(count, points);
    return 0;
}

// Both the status and the tag come straight from the builder. A caller should test the returned
// int before using the body, because nothing here gives the tag a default value.
int JAX_PLATE_SYSTEM_BUILDER_CreateRegionBody(PlateSystemBuilder* object, tag_t* body) { return object->CreateRegionBody(body); }

// No tag is passed in: the builder removes the preview body it knows of, through
// DeletePreviewZanBody. A tag that the caller kept from CreateRegionBody is not reset.
int JAX_PLATE_SYSTEM_BUILDER_DeleteRegionBody(PlateSystemBuilder* object) {
    object->DeletePreviewZanBody();
    return 0;
}

int JAX_PLATE_SYSTEM_BUILDER_get_Primary(const PlateSystemBuilder* object, int* value) {
    *value = object->GetPrimary();
    return 0;
}

// The six direction properties (primary, secondary 1 and secondary 2, each with an OnReference
// twin) share one enumeration. The same number is therefore valid for any of them, and a swapped
// setter would go unnoticed by the compiler.
int JAX_PLATE_SYSTEM_BUILDER_set_Primary(PlateSystemBuilder* object, int value) {
    object->SetPrimary(static_cast<JA_PLATE_SYSTEM_BUILDER_StiffenerDirectionType>(value));
    return 0;
}

int JAX_PLATE_SYSTEM_BUILDER_get_PrimaryOnReference(const PlateSystemBuilder* object, int* value) {
    *value = object->GetPrimaryOnReference();
    return 0;
}

// Sets the OnReference value alone and does not copy it from the plain primary direction, so a
// caller that wants both equal makes two calls.
int JAX_PLATE_SYSTEM_BUILDER_set_PrimaryOnReference(PlateSystemBuilder* object, int value) {
    object->SetPrimaryOnReference(static_cast<JA_PLATE_SYSTEM_BUILDER_StiffenerDirectionType>(value));
    return 0;
}

int JAX_PLATE_SYSTEM_BUILDER_get_Secondary1(const PlateSystemBuilder* object, int* value) {
    *value = object->GetSecondary1();
    return 0;
}

int JAX_PLATE_SYSTEM_BUILDER_set_Secondary1(PlateSystemBuilder* object, int value) {
    object->SetSecondary1(static_cast<JA_PLATE_SYSTEM_BUILDER_StiffenerDirectionType>(value));
    return 0;
}

int JAX_PLATE_SYSTEM_BUILDER_get_Secondary1OnReference(const PlateSystemBuilder* object, int* value) {
    *value = object->GetSecondary1OnReference();
    return 0;
}

// Secondary 1 and secondary 2 are handled exactly like the primary pair, and no test prevents two
// directions from being given the same value.
int JAX_PLATE_SYSTEM_BUILDER_set_Secondary1OnReference(PlateSystemBuilder* object, int value) {
    object->SetSecondary1OnReference(static_cast<JA_PLATE_SYSTEM_BUILDER_StiffenerDirectionType>(value));
    return 0;
}

int JAX_PLATE_SYSTEM_BUILDER_get_Secondary2(const PlateSystemBuilder* object, int* value) {
    *value = object->GetSecondary2();
    return 0;
}

int JAX_PLATE_SYSTEM_BUILDER_set_Secondary2(PlateSystemBuilder* object, int value) {
    object->SetSecondary2(static_cast<JA_PLATE_SYSTEM_BUILDER_StiffenerDirectionType>(value));
    return 0;
}

int JAX_PLATE_SYSTEM_BUILDER_get_Secondary2OnReference(const PlateSystemBuilder* object, int* value) {
    *value = object->GetSecondary2OnReference();
    return 0;
}

int JAX_PLATE_SYSTEM_BUILDER_set_Secondary2OnReference(PlateSystemBuilder* object, int value) {
    object->SetSecondary2OnReference(static_cast<JA_PLATE_SYSTEM_BUILDER_StiffenerDirectionType>(value));
    return 0;
}
