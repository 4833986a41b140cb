// Converting rule-language steel features: what becomes of the features the
// rule object made.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/feature.h"
#include "vemo/types.h"

// The child features of the rule object (the slaves of its feature record)
// are detached from it; every one but the sweep to keep is logged for
// deletion. Nothing for an object without a feature record.
KEELFORM_EXPORT void SHIP_CONVERSION_delete_zr_children(tag_t ruleObject, Vemo::FEATURE_RECORD* keep);
