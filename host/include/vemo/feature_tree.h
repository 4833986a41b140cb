// The tree side of features: sub-features that a feature owns (a feature
// made of other features lists them, in order), a record's withdrawal from
// the body references it uses, and the active feature group of a part (where
// the user's new features go in the part navigator).
//
// Sub-feature lists are stored with the part and undone with it; the active
// group is the session's.
#pragma once
#include <vector>

#include "vemo/feature.h"

// The record's sub-features in order (empty for none).
std::vector<FEATURE_RECORD*> FREC_ask_sub_features(const FEATURE_RECORD* record);
// Appends a sub-feature (a record of the same part, not yet listed);
// raises FEATURE_ERR_BAD_RECORD otherwise.
void FREC_add_sub_feature(FEATURE_RECORD* record, FEATURE_RECORD* sub);
// Takes the sub-feature off the list; false when it was not on it.
bool FREC_remove_sub_feature(FEATURE_RECORD* record, FEATURE_RECORD* sub);

// The curves the record produced (those whose dependent-curve link names it,
// vemo/feature_curves.h), in the part's order.
std::vector<tag_t> FREC_ask_dependent_curves(const FEATURE_RECORD* record);

// The record stops using the body reference (the reference forgets the
// record and the record the reference); false when it did not use it.
bool BREF_remove_usedby_frec_from_bref(tag_t bodyRef, FEATURE_RECORD* record);

// The part's active feature group (null for none): a group record of the
// part, or null to leave every group.
void FSET_set_active_group(CM_part* part, FEATURE_RECORD* group);
FEATURE_RECORD* FSET_ask_active_group(const CM_part* part);
