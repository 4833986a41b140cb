// Implementation functions of "Features.ShipDesign.SteelInsulationBoundaryBuilder".
#include <vector>

#include "ship/no/ind/ShipJA_SteelInsulationBoundaryBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_steel_insulation_boundary_builder_jam.h"
#include "vemo/sm.h"

using Vemo::ShipJA::SteelInsulationBoundaryBuilder;

// Hands out the list pointer the builder returns, without copying it here, so there is no new
// array to free as there is with GetOffsetExpressions.
int JAX_STEEL_INSULATION_BOUNDARY_BUILDER_get_Boundaries(const SteelInsulationBoundaryBuilder* object,
                                                         Vemo::SELECT_OBJECT_list** value) {
    *value = object->BoundaryObjects();
    return 0;
}

int JAX_STEEL_INSULATION_BOUNDARY_BUILDER_CreateOffsetExpressions(SteelInsulationBoundaryBuilder* object) {
    object->CreateOffsetExpressions();
    return 0;
}

// The offsets in a new array in host memory (null for none).
int JAX_STEEL_INSULATION_BOUNDARY_BUILDER_GetOffsetExpressions(SteelInsulationBoundaryBuilder* object, int* count,
                                                               Vemo::EXP_expression*** offsets) {
    // Held in a local vector so that the count, the allocation size and the copied entries come
    // from one and the same result.
    const std::vector<Vemo::EXP_expression*> all = object->GetOffsetExpressions();
    *count = static_cast<int>(all.size());
    *offsets = nullptr;
    // With no offsets the count is 0 and the pointer null, so no zero-byte block is requested.
    if (all.empty()) return 0;
    *offsets = static_cast<Vemo::EXP_expression**>(SM_alloc(all.size() * sizeof(Vemo::EXP_expression*)));
    // Copies the pointers, not the expressions: freeing the array leaves the expressions
    // themselves in existence.
    for (std::size_t i = 0; i < all.size(); ++i) (*offsets)[i] = all[i];
    return 0;
}
