// Parents of steel features: what a feature names through one of its
// reference fields, put into the parent set its ask-parents entry fills.
#pragma once

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
class FEATURE_RECORD;
namespace OM {
class Set;
}
}  // namespace Vemo

// A zero tag adds nothing; a smart object adds its own parents as the host
// gathers them for the record and the ask-parents mode (SO_add_parents_to_set);
// any other object is inserted itself.
KEELFORM_EXPORT void SHIP_add_tag_parents_to_set(tag_t tag, Vemo::OM::Set* set, const Vemo::FEATURE_RECORD* record, int mode);
