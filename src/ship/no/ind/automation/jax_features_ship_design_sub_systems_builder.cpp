// Implementation functions of "Features.ShipDesign.SubSystemsBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_SubSystemsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_sub_systems_builder_jam.h"

using Vemo::ShipJA::BasicDesign::SubSystemsBuilder;

// Read-only access to the seam selection and to the three definition lists, for profiles, plates
// and pillars. Each getter hands out the pointer the builder returns, and there are no setters, so
// a caller changes the contents through the list object itself.
int JAX_SUB_SYSTEMS_BUILDER_get_Seams(const SubSystemsBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetSeams();
    return 0;
}

int JAX_SUB_SYSTEMS_BUILDER_get_SubProfileDefinitionList(const SubSystemsBuilder* object, Vemo::UICOMPJA_list** value) {
    *value = object->GetSubProfileDefinitionList();
    return 0;
}

// The plate, profile and pillar lists share one list type, so the compiler will not notice if two
// of these getters are swapped.
int JAX_SUB_SYSTEMS_BUILDER_get_SubPlateDefinitionList(const SubSystemsBuilder* object, Vemo::UICOMPJA_list** value) {
    *value = object->GetSubPlateDefinitionList();
    return 0;
}

int JAX_SUB_SYSTEMS_BUILDER_get_SubPillarDefinitionList(const SubSystemsBuilder* object, Vemo::UICOMPJA_list** value) {
    *value = object->GetSubPillarDefinitionList();
    return 0;
}
