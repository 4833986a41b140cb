// Implementation functions of "Features.ShipDesign.ShipContainerBuilder".
#include "ship/no/ind/ShipJA_ShipContainerBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_ship_container_builder_jam.h"

using Vemo::ShipJA::ShipContainerBuilder;

// Passes the container's part and name between automation and the builder as text. The getters
// hand out a copy, so the caller does not hold the builder's own string, and the setters wrap the
// incoming text in a UString first.
int JAX_SHIP_CONTAINER_BUILDER_get_ContainerPart(const ShipContainerBuilder* object, TEXT_s** containerpart) {
    *containerpart = object->GetContainerPart().copy();
    return 0;
}

int JAX_SHIP_CONTAINER_BUILDER_set_ContainerPart(ShipContainerBuilder* object, const TEXT_s* containerpart) {
    object->SetContainerPart(Vemo::UString(containerpart));
    return 0;
}

int JAX_SHIP_CONTAINER_BUILDER_get_ContainerName(const ShipContainerBuilder* object, TEXT_s** containername) {
    *containername = object->GetContainerName().copy();
    return 0;
}

int JAX_SHIP_CONTAINER_BUILDER_set_ContainerName(ShipContainerBuilder* object, const TEXT_s* containername) {
    // The UString is a temporary that lives until this call ends, so the builder cannot rely on
    // its address afterwards.
    object->SetContainerName(Vemo::UString(containername));
    return 0;
}
