// Implementation functions of "Features.ShipDesign.AnchorPoint".
#include "ship/no/ind/ShipJA_AnchorPoint_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_anchor_point_jam.h"

using Vemo::ShipJA::AnchorPoint;

// Entry points that forward a single call to an AnchorPoint and return 0 whatever happens; with a
// null object nothing is called and an out parameter keeps the value it had before.
int JAX_ANCHOR_POINT_get_Point(const AnchorPoint* object, Vemo::SELECT_OBJECT** selectpoint) {
    if (object) *selectpoint = object->GetPoint();
    return 0;
}

// The caller receives a copy of the name, so changing that text does not rename the point;
// renaming goes through the setter.
int JAX_ANCHOR_POINT_get_Name(const AnchorPoint* object, TEXT_s** name) {
    if (object) *name = object->GetName().copy();
    return 0;
}

int JAX_ANCHOR_POINT_set_Name(AnchorPoint* object, const TEXT_s* name) {
    if (object) object->SetName(name);
    return 0;
}
