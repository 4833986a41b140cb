// Deleting the slave planes a grid feature no longer wants.
#include "ship/no/ind/core/ship_grid_slaves.h"

#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/om_host.h"

namespace Vemo {
namespace Ship {

void SHIP_DeleteGridSlaveFeature(FEATURE_RECORD* master, tag_t slave) {
    OM::Object* o = slave ? TAG_ask_pointer_of_tag(slave) : nullptr;
    if (!o || !OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId)) return;
    auto* r = static_cast<FEATURE_RECORD*>(o);
    if (FREC_ask_master_feature(r) == master) FREC_release_slave_feature(master, r);
    CM_update_add_frec_to_delete(r);
}

}  // namespace Ship
}  // namespace Vemo
