// Implementation functions of "Features.ShipDesign.DeleteSeamBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_DeleteSeamBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_delete_seam_builder_jam.h"

using Vemo::ShipJA::BasicDesign::DeleteSeamBuilder;

// Hands out the seam selection list of a DeleteSeamBuilder as a pointer, so seams are chosen
// through the list itself.
int JAX_DELETE_SEAM_BUILDER_get_Seams(const DeleteSeamBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetSeams();
    return 0;
}
