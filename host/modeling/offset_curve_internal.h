// The offset engine of offset curves in faces, shared by the feature and by
// the offset-curve data service (offset_curve_face_data.cpp).
#pragma once
#include <vector>

#include "vemo/kernel_types.h"
#include "vemo/offset_curve_in_face.h"
#include "vemo/sc_loop.h"

namespace Vemo {
namespace Modeling {
// A free kernel sheet of copies of the collector's faces; the caller deletes
// it. Raises AOCS_ERR_BAD_INPUT when the collector gives no face.
tag_t OffsetSheetOfFaces(tag_t collector);
// The offsets (free kernel curves and their intervals, appended in chain
// order) of one loop within the sheet at the signed distance (part units),
// left of the loop looking down the faces' normals for a positive one. An
// open loop runs on along its end tangents by `extension` (part units; 0
// for none), so that its offsets reach as far as the faces do within that.
// Raises AOCS_ERR_BAD_INPUT for an empty loop, AOCS_ERR_FAILED when the
// faces hold no offset of it.
void OffsetLoopInSheet(tag_t sheet, const SC_loop& loop, double offset, const AOCS_options_s& options, double scale,
                       double extension, std::vector<tag_t>* curves, std::vector<QG_INTERVAL_t>* intervals);
}  // namespace Modeling
}  // namespace Vemo
