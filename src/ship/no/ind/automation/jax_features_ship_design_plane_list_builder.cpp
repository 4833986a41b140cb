// Implementation functions of "Features.ShipDesign.PlaneListBuilder".
#include "ship/no/ind/ShipJA_PlaneListBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_plane_list_builder_jam.h"

using Vemo::ShipJA::PlaneListBuilder;

// Reads and writes the plane tag and the valid flag of a PlaneListBuilder. The plane is read with
// AskLivePlane but written with SetPlane, so do not assume that the tag read back is the one last
// set.
int JAX_PLANE_LIST_BUILDER_get_Plane(const PlaneListBuilder* object, tag_t* plane1) {
    *plane1 = object->AskLivePlane();
    return 0;
}

int JAX_PLANE_LIST_BUILDER_set_Plane(PlaneListBuilder* object, tag_t plane1) {
    object->SetPlane(plane1);
    return 0;
}

int JAX_PLANE_LIST_BUILDER_get_Valid(const PlaneListBuilder* object, bool* valid) {
    *valid = object->GetValid();
    return 0;
}

int JAX_PLANE_LIST_BUILDER_set_Valid(PlaneListBuilder* object, bool valid) {
    Vemo::OM::OM__log(object);
    // The flag changes only after OM__log has been called on the builder, so that call still meets
    // the old value. Setting the plane makes no such call here.
    object->SetValid(valid);
    return 0;
}
