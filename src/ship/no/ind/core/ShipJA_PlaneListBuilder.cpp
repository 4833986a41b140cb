// One row of a list of planes held by a basic-design builder: a plane, a
// validity flag and the owning builder.
#include "ship/no/ind/ShipJA_PlaneListBuilder_SchemaRegistrant.h"
#include "vemo/object.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

// The parent is a basic-design builder, which derives from the generic
// parameter builder alone; the object manager keeps a single-inheritance
// object at the address of each of its bases.
void PlaneListBuilder::InitCreate(PART_part* part, const FeatureParmsBuilder* parent) {
    init_builder(part);
    SetPlane(NULL_TAG);
    SetParentBuilder(reinterpret_cast<BasicDesign::FeatureParmsBuilder*>(const_cast<FeatureParmsBuilder*>(parent)));
}

char* PlaneListBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.PlaneListBuilder");
}

tag_t PlaneListBuilder::AskLivePlane() const {
    const tag_t plane = GetPlane();
    return plane && OBJ_is_alive(plane) ? plane : NULL_TAG;
}

void PlaneListBuilder::implement_destroy() {}

}  // namespace ShipJA
}  // namespace Vemo
