// Implementation functions of "Features.ShipDesign.VentHolesMarkingBuilder":
// its grid-plane selection and its tab-note group as they are.
#include "ship/no/ind/ShipJA_VentHolesMarkingBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_vent_holes_marking_builder_jam.h"

using Vemo::ShipJA::VentHolesMarkingBuilder;

// Two read-only accessors: the caller receives the builder's own object pointers and makes its
// changes through them, so no setter is needed.
int JAX_VENT_HOLES_MARKING_BUILDER_get_grid_planes(const VentHolesMarkingBuilder* object,
                                                   Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetGridPlanes();
    return 0;
}

// The group is itself a builder, a TabNoteCfgBuilder, whose settings are reached through the
// automation functions of that class.
int JAX_VENT_HOLES_MARKING_BUILDER_get_tab_note_group(const VentHolesMarkingBuilder* object,
                                                      Vemo::Ship::TabNoteCfgBuilder** value) {
    *value = object->GetTabNoteGroup();
    return 0;
}
