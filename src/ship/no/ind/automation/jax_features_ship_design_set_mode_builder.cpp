// Implementation functions of "Features.ShipDesign.SetModeBuilder".
#include "ship/no/ind/ShipJA_SetModeBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_set_mode_builder_jam.h"

using Vemo::ShipJA::SetModeBuilder;

// Carries the set-mode properties and the mode command from the automation layer to the builder.
// The element list goes out as the pointer the builder returns, and the design mode crosses as a
// plain int that is cast to and from the builder's enum.
int JAX_SET_MODE_BUILDER_get_DesignElementToSetMode(const SetModeBuilder* object,
                                                     Vemo::SELECT_OBJECT_list** designelementtosetmode) {
    *designelementtosetmode = object->GetDesignElementToSetMode();
    return 0;
}

int JAX_SET_MODE_BUILDER_get_ManufacturingDesignMode(const SetModeBuilder* object, int* manufacturingdesignmode) {
    *manufacturingdesignmode = static_cast<int>(object->GetManufacturingDesignMode());
    return 0;
}

int JAX_SET_MODE_BUILDER_set_ManufacturingDesignMode(SetModeBuilder* object, int manufacturingdesignmode) {
    object->SetManufacturingDesignMode(static_cast<JA_SET_MODE_BUILDER_DesMfgMode>(manufacturingdesignmode));
    return 0;
}

int JAX_SET_MODE_BUILDER_SetMode(SetModeBuilder* object, int* retstatus) {
    // DoSetMode is a static member, so the builder goes in as an argument. Its status travels
    // through retstatus, and the 0 returned below says nothing about it.
    SetModeBuilder::DoSetMode(object, retstatus);
    return 0;
}
