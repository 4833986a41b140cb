// Implementation functions of "Features.ShipDesign.EditWeldingBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_EditWeldingBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_edit_welding_builder_jam.h"

using Vemo::ShipJA::BasicDesign::EditWeldingBuilder;

// Two getters open an EditWeldingBuilder to callers: one yields the list of seams, the other the
// nested builder with the weld characteristics. Both store the builder's pointer uncopied and
// return 0.
int JAX_EDIT_WELDING_BUILDER_get_Seams(const EditWeldingBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetSeams();
    return 0;
}

int JAX_EDIT_WELDING_BUILDER_get_WeldCharacteristics(const EditWeldingBuilder* object,
                                                     Vemo::WeldJA::CharacteristicsBuilder** value) {
    *value = object->GetWeldCharacteristics();
    return 0;
}
