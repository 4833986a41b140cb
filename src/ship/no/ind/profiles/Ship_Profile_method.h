// The feature-method table of the older profile feature, registered once at
// module start-up.
#pragma once

#include "ship/no/ind/core/ship_export.h"
#include "vemo/exp.h"
#include "vemo/text.h"

namespace Vemo {
class FEATURE_RECORD;
}

void Profile_init_method();
// Re-drives the profile's slaves in the re-creation phase (2); other phases
// do nothing. 674538 for a plate section below the distance tolerance.
KEELFORM_EXPORT int Profile_create_body(Vemo::FEATURE_RECORD* record, int phase, int* body);
// The expressions a user edits on the profile, in the order the feature
// lists them, with their names (host memory).
KEELFORM_EXPORT int Profile_ask_exps(Vemo::FEATURE_RECORD* record, Vemo::EXP_expression*** exps, TEXT_p_t** names, int* count);
