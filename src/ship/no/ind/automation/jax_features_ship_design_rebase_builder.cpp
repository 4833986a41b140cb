// Implementation functions of "Features.ShipDesign.RebaseBuilder".
#include "ship/no/ind/ShipJA_RebaseBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_rebase_builder_jam.h"

using Vemo::ShipJA::RebaseBuilder;

int JAX_REBASE_BUILDER_get_DesignElementToRebase(const RebaseBuilder* object,
                                                  Vemo::SELECT_OBJECT_list** designelementtorebase) {
    *designelementtorebase = object->GetDesignElementToRebase();
    return 0;
}

// The builder is both the object and the rebase's first argument.
int JAX_REBASE_BUILDER_Rebase(RebaseBuilder* object, int* retstatus) {
    RebaseBuilder::DoRebase(object, retstatus);
    return 0;
}
