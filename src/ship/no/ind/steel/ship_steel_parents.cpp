// Parents of steel features.
#include "ship/no/ind/steel/ship_steel_parents.h"

#include "vemo/error.h"
#include "vemo/om_set.h"
#include "vemo/smart_object.h"

void SHIP_add_tag_parents_to_set(tag_t tag, Vemo::OM::Set* set, const Vemo::FEATURE_RECORD* record, int mode) {
    if (!tag) return;
    if (!set) ERROR_raise("src/ship/no/ind/steel/ship_steel_parents", __LINE__, ERROR_NULL_PTR, "No parent set.");
    // A smart object stands for what it is worked out from: the feature
    // depends on those, not on the smart object's own record.
    if (SO_is_smart_object(tag)) {
        SO_add_parents_to_set(tag, set, record, mode);
        return;
    }
    set->Insert(tag);
}
