// The child features of a converted rule object.
#include "ship/no/ind/steel/ship_conversion_children.h"

#include "vemo/feature_slaves.h"
#include "vemo/update.h"

using namespace Vemo;

void SHIP_CONVERSION_delete_zr_children(tag_t ruleObject, FEATURE_RECORD* keep) {
    FEATURE_RECORD* owner = ruleObject ? FREC_ask_frec_of_object(ruleObject) : nullptr;
    if (!owner) return;
    for (FEATURE_RECORD* child : FREC_ask_slave_features(owner)) {
        FREC_release_slave_feature(owner, child);
        if (child != keep) UPDATE_log_object_to_delete(OM_ask_object_tag(child));
    }
}
