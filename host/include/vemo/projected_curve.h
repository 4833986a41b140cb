// Projected-curve features: curves (curve objects or host edges) projected
// along a direction onto faces, kept as curves of the part tied to the
// feature (CM_ask_curves_of_feature) that follow the curves, the faces and
// the direction on every update. A rebuild gives the curves it keeps their
// new geometry in place, in the order the projection gives them, makes the
// curves it needs beyond those and deletes the rest. A curve that misses
// every face gives nothing.
#pragma once
#include <vector>

#include "vemo/feature.h"

// Host codes of projected curves (block 641000..641999 of host/modeling).
enum {
    PROJCURVE_ERR_NOT_FEATURE = 641971,  // a record that is no projected-curve feature
    PROJCURVE_ERR_BAD_INPUT = 641972,    // no curves, no faces, a zero direction or an input of another kind
    PROJCURVE_ERR_FAILED = 641973        // the kernel could not project
};

// A new projected-curve feature of the part, included after the current
// feature and built. Raises PROJCURVE_ERR_BAD_INPUT (nothing made), and the
// build's failure (the record then stays, failed).
FEATURE_RECORD* PROJCURVE_create(Vemo::CM_part* part, const std::vector<tag_t>& curves,
                                 const std::vector<tag_t>& faces, const double direction[3]);
bool PROJCURVE_is_feature(const FEATURE_RECORD* record);
// The curves of the record's last build, in order.
std::vector<tag_t> PROJCURVE_ask_curves(const FEATURE_RECORD* record);
