// Suppressing and unsuppressing several features in one step.
#pragma once
#include <vector>

#include "vemo/feature.h"

// Suppresses the records (of any parts) together, as one undo step: a
// visible, important undo mark named "Suppress Feature" is set first and left
// open, so that undoing to it gives every record back its state; its
// identifier is returned (0 when no record needed suppressing: no mark is
// set then). When one of them cannot be suppressed
// (FEATURE_ERR_CANNOT_SUPPRESS, naming it), the error is raised before any
// of them changes; any later failure undoes the whole step before it is
// raised again. Records suppressed already stay so; null entries are
// skipped.
int SUP_suppress_feature_list(const std::vector<Vemo::FEATURE_RECORD*>& records);
// The reverse, under a mark named "Unsuppress Feature": every suppressed
// record of the list is unsuppressed (and so marked to be rebuilt by the
// next update). The mark's identifier, 0 when none was suppressed.
int SUP_unsuppress_feature_list(const std::vector<Vemo::FEATURE_RECORD*>& records);
