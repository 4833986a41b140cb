// The curve steps shared by the vent-hole layout and the rules' offset
// curves: sheets without holes, chains of curves whose gaps are closed,
// wire bodies of edges and one B-curve joined from a chain. The wire and
// joining steps are the vent holes' own (core/ship_utils_vent_holes), here
// under the names the rules know them by.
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

// The wire body of the kernel edges (SHIP_UTILS_make_wire_body_from_edges).
KEELFORM_EXPORT tag_t SHIPZR_make_wire_from_edges(int count, const tag_t* edges);
// One B-curve through the chain of kernel curves (SHIP_UTILS_combine_bcurves).
KEELFORM_EXPORT tag_t SHIPZR_combine_qg_bcurves(int count, const tag_t* curves, bool closed, tag_t sheet);
// The same through host curves; raises 671074 when they cannot be joined
// (SHIP_UTILS_combine_offset_curves).
KEELFORM_EXPORT tag_t SHIPZR_combine_curves_fallback(const tag_t* curves, int count, bool closed, tag_t sheet);
