// Converting rule-language steel features: what becomes of the features the
// rule object made, and the values it kept for library sketches.
#pragma once
#include <set>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/feature.h"
#include "vemo/types.h"

// The child features of the rule object (the slaves of its feature record)
// are detached from it; every one but the sweep to keep is logged for
// deletion. Nothing for an object without a feature record.
KEELFORM_EXPORT void SHIP_CONVERSION_delete_zr_children(tag_t ruleObject, Vemo::FEATURE_RECORD* keep);
// The slaves of the record leave it; every one whose tag is not among
// those kept is logged for deletion. Nothing for a null record.
KEELFORM_EXPORT void SHIP_CONVERSION_release_zr_children(Vemo::FEATURE_RECORD* owner, const std::set<tag_t>& keep);
// The dimension values a rule kept for a library sketch: for each of the
// first `count` (name, value) pairs of the list rule, every expression of
// the sketch whose comment is the name (case counts) is shown and takes the
// value, its comment kept.
KEELFORM_EXPORT void SHIP_CONVERSION_apply_sketch_values(tag_t sketch, int count, const char* pairsRule);
