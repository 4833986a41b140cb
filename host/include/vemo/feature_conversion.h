// What converters of features need of the feature manager: a feature that
// can be made current again after the conversion (the walk back from the
// current feature), and an update that rebuilds every feature.
#pragma once
#include "vemo/feature.h"

// Classes of parameters that native features convert from (the rule
// language's features), by name, so that a service may name a class that
// registers later: the base's convert_parms accepts them and their
// subclasses; it refuses every other class (FEATURE_ERR_CONVERT).
void FEATURE_register_convertible_parms_class(const char* className);
bool FEATURE_is_convertible_parms_class(int classId);

// Whether the record can be the current feature: it is in its part's
// history.
bool FREC_is_valid_to_make_current_feature(const FEATURE_RECORD* record);
// Whether the feature shows in the part navigator (its browseable feature
// attribute).
bool FREC_is_browseable(FEATURE_RECORD* record);
// The nearest feature before the record in the history that can be made
// current; null for none (or for a record not in the history).
FEATURE_RECORD* FREC_ask_prev_feature_to_make_current(const FEATURE_RECORD* record);
// Marks every feature of the part to be rebuilt by the next update; 0, or
// FEATURE_ERR_BAD_RECORD for no part.
int UPDATE_log_all_features(CM_part* part);
// The part's features forget that their last build failed (their
// diagnostics stay), so the next update judges each afresh.
void UPDATE_reset_failures(CM_part* part);
