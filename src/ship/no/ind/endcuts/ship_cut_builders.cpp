// The part, the preview sub-objects and the sub-builders of the cut builders.
#include "ship/no/ind/endcuts/ship_cut_builders.h"

#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

// The part passed in wins; the owning part is asked only when none is given, and the work part
// stands in when the builder has no owner.
CM_part* CutBuilderPart(const JAX_BASE_BUILDER* builder, CM_part* part) {
    if (part) return part;
    PART_part* owner = builder->ask_owning_part();
    return PART_ask_cm_part_of_part_p(owner ? owner : CONTEXT_ask_work_part());
}

EXTRUDE_BUILDER* NewPreviewExtrude(CM_part* part) {
    const double distance = MODL_ask_distance_tolerance(), angle = MODL_ask_angle_tolerance();
    // The last argument is the chaining tolerance, kept just below the distance tolerance: 0.01
    // gives 0.0095.
    return EXTRUDE_BUILDERFactory::extrude_data(part, nullptr, distance, angle, 0.95 * distance);
}

SC_section* NewPreviewSection() { return static_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(CutoutNewSection())); }

void DestroySubBuilder(OM::Object* builder, const OM::AttributeId& attribute, JAX_BASE_BUILDER* sub) {
    if (!sub) return;
    // The attribute is cleared first, so the builder holds no reference to a destroyed object.
    OM::SetReferencedObject(builder, attribute, static_cast<OM::Object*>(nullptr));
    JAX_destroy_builder(sub);
}

}  // namespace Ship
}  // namespace Vemo
