// Implementation functions of "Features.ShipDesign.ShipIntersectionsBuilder":
// the display choice of each family of grid planes.
#include "ship/no/ind/ShipJA_ShipIntersectionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_ship_intersections_builder_jam.h"

using Vemo::ShipJA::ShipIntersectionsBuilder;

// Generates a getter and setter pair for the display choice of each family of grid planes. All the
// families share one enum, so the macro needs just the property name, and the value crosses as an
// int with a cast in each direction.
#define SHIP_INTERSECTIONS_CHOICE(Name)                                                                  \
    int JAX_SHIP_INTERSECTIONS_BUILDER_get_##Name(const ShipIntersectionsBuilder* object, int* value) { \
        *value = static_cast<int>(object->Get##Name());                                                 \
        return 0;                                                                                       \
    }                                                                                                   \
    int JAX_SHIP_INTERSECTIONS_BUILDER_set_##Name(ShipIntersectionsBuilder* object, int value) {         \
        object->Set##Name(static_cast<JA_SHIP_INTERSECTIONS_BUILDER_Type>(value));                      \
        return 0;                                                                                       \
    }

// Expands to get_BulkheadEnum and set_BulkheadEnum, which call GetBulkheadEnum and
// SetBulkheadEnum. A new family needs one more line here and accessors of that spelling on the
// builder.
SHIP_INTERSECTIONS_CHOICE(BulkheadEnum)
SHIP_INTERSECTIONS_CHOICE(TransFrameEnum)
SHIP_INTERSECTIONS_CHOICE(InterTransFrameEnum)
SHIP_INTERSECTIONS_CHOICE(YFrameEnum)
SHIP_INTERSECTIONS_CHOICE(DeckEnum)
SHIP_INTERSECTIONS_CHOICE(ZFrameEnum)

#undef SHIP_INTERSECTIONS_CHOICE
