// Implementation functions of "Features.ShipDesign.KnuckledProfilesBuilder":
// its tab-note group as it is.
#include "ship/no/ind/ShipJA_KnuckledProfilesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_knuckled_profiles_builder_jam.h"

using Vemo::ShipJA::KnuckledProfilesBuilder;

int JAX_KNUCKLED_PROFILES_BUILDER_get_tab_note_group(const KnuckledProfilesBuilder* object,
                                                     Vemo::Ship::TabNoteCfgBuilder** value) {
    *value = object->GetTabNoteGroup();
    return 0;
}
