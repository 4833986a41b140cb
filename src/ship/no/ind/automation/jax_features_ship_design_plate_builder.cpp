// Implementation functions of "Features.ShipDesign.PlateBuilder".
#include <vector>

#include "ship/no/ind/ShipJA_PlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_plate_builder_jam.h"
#include "vemo/sm.h"

using Vemo::ShipJA::PlateBuilder;

// Exposes PlateBuilder as plain functions: faces, boundaries, expressions and stock are fetched as
// objects, simple options are read and set, and two calls create and delete regions. The getters
// and setters forward one value, whereas CreateRegions also turns the builder's vector into a
// counted array for the caller. All functions return 0, so an empty region result shows in the
// count and not in the return value.
int JAX_PLATE_BUILDER_get_MoldFace(const PlateBuilder* object, Vemo::SC_collector** value) {
    *value = object->GetMoldFace();
    return 0;
}

int JAX_PLATE_BUILDER_get_FlipDirection(const PlateBuilder* object, bool* value) {
    *value = object->GetFlipDirection();
    return 0;
}

int JAX_PLATE_BUILDER_set_FlipDirection(PlateBuilder* object, bool value) {
    object->SetFlipDirection(value);
    return 0;
}

int JAX_PLATE_BUILDER_get_MoldFaceOffset(const PlateBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetMoldFaceOffset();
    return 0;
}

int JAX_PLATE_BUILDER_get_AdoptionBodies(const PlateBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetAdoptionBodies();
    return 0;
}

int JAX_PLATE_BUILDER_get_AdoptionBodiesMoldFace(const PlateBuilder* object, Vemo::SC_collector** value) {
    *value = object->GetAdoptionBodiesMoldFace();
    return 0;
}

int JAX_PLATE_BUILDER_get_CurveBoundary(const PlateBuilder* object, Vemo::SC_section** value) {
    *value = object->GetCurveBoundary();
    return 0;
}

int JAX_PLATE_BUILDER_get_BodyBoundary(const PlateBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetBodyBoundary();
    return 0;
}

int JAX_PLATE_BUILDER_get_FacePlaneBoundary(const PlateBuilder* object, Vemo::UICOMPJA_list** value) {
    *value = object->GetFacePlaneBoundary();
    return 0;
}

int JAX_PLATE_BUILDER_get_RegionOption(const PlateBuilder* object, int* value) {
    *value = object->GetRegionOption();
    return 0;
}

// The int must be the number of a JA_PLATE_BUILDER_RegionOptions enumerator. The call changes the
// option only and does not create or delete regions itself.
int JAX_PLATE_BUILDER_set_RegionOption(PlateBuilder* object, int value) {
    object->SetRegionOption(static_cast<JA_PLATE_BUILDER_RegionOptions>(value));
    return 0;
}

int JAX_PLATE_BUILDER_get_Regions(const PlateBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetRegions();
    return 0;
}

int JAX_PLATE_BUILDER_get_DistanceTolerance(const PlateBuilder* object, double* value) {
    *value = object->GetDistanceTolerance();
    return 0;
}

int JAX_PLATE_BUILDER_set_DistanceTolerance(PlateBuilder* object, double value) {
    object->SetDistanceTolerance(value);
    return 0;
}

int JAX_PLATE_BUILDER_get_type(const PlateBuilder* object, int* value) {
    *value = object->GetType();
    return 0;
}

int JAX_PLATE_BUILDER_set_type(PlateBuilder* object, int value) {
    object->SetType(static_cast<JA_PLATE_BUILDER_types>(value));
    return 0;
}

int JAX_PLATE_BUILDER_get_ProjectDirection(const PlateBuilder* object, Vemo::PROJDIR_DATA** value) {
    *value = object->GetProjectionDirection();
    return 0;
}

// The object handed out is a PlateStockBuilder, so thickness and material are set through the
// functions for that class and not here.
int JAX_PLATE_BUILDER_get_PlateStock(const PlateBuilder* object, Vemo::ShipJA::PlateStockBuilder** value) {
    *value = object->GetPlateStockBuilder();
    return 0;
}

int JAX_PLATE_BUILDER_CreateRegions(PlateBuilder* object, int* count, tag_t** bodies) {
    // The vector is local and disappears on return, which is why its tags are copied into separate
    // memory for the caller.
    const std::vector<tag_t> made = object->CreateRegions();
    *count = static_cast<int>(made.size());
    *bodies = nullptr;
    // With no regions the outputs are count 0 and a null array, and SM_alloc is not asked for zero
    // bytes. With three regions the count is 3 and the block takes 3 * sizeof(tag_t) bytes.
    if (!made.empty()) {
        *bodies = static_cast<tag_t*>(SM_alloc(made.size() * sizeof(tag_t)));
        // Order is kept, so bodies[0] is the first tag the builder returned. The block comes from
        // SM_alloc and passes to the caller, as nothing here releases it.
        for (std::size_t i = 0; i < made.size(); ++i) (*bodies)[i] = made[i];
    }
    return 0;
}

// Takes no tags: the builder decides which regions go. An array obtained earlier from
// CreateRegions is a separate copy and keeps its old contents after this call.
int JAX_PLATE_BUILDER_DeleteRegions(PlateBuilder* object) {
    object->DeleteRegions();
    return 0;
}
