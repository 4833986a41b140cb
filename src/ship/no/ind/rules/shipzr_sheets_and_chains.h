// Rule-language helpers the vent-hole layout relies on: sheets without holes
// and chains of curves whose gaps are closed.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

// Deletes from the sheet (kernel body) every inner loop all of whose edges
// bound only one face, so that the sheet has no holes.
KEELFORM_EXPORT void SHIPZR_fill_sheet_holes(tag_t sheet);
// For each curve of the chain (curves of the part; the last one too when
// closed) whose end lies farther than the distance tolerance from the start
// of the next, the curve is replaced by a copy whose last pole lies on that
// start. The replaced curves are logged for delete.
KEELFORM_EXPORT void SHIPZR_close_curve_chain_gaps(std::vector<tag_t>& curves, bool closed);
