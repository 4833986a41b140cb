// Suppressing several features in one step.
#pragma once
#include <vector>

#include "vemo/feature.h"

// Suppresses the records (of any parts) together: when one of them cannot
// be suppressed (FEATURE_ERR_CANNOT_SUPPRESS, naming it), the error is
// raised before any of them changes. Records suppressed
// already stay so; null entries are skipped.
void SUP_suppress_feature_list(const std::vector<Vemo::FEATURE_RECORD*>& records);
