// Curve-length features: the chains of a section lengthened (or shortened)
// at their two ends, kept as curves of the part tied to the feature
// (CM_ask_curves_of_feature) that follow the section and the distance
// expressions on every update. A rebuild gives the curves it keeps their new
// geometry in place, in chain order, makes the curves it needs beyond those
// and deletes the rest. Chains run on beyond their ends along their end
// tangents; the pieces of each chain are joined into one curve.
#pragma once
#include <string>
#include <vector>

#include "vemo/feature.h"

// Host codes of curve-length features (block 641000..641999 of host/modeling).
enum { CURVELENGTH_ERR_NOT_FEATURE = 641961 };  // a record that is no curve-length feature

// A new curve-length feature of the part over the section (which it takes
// over), with start and end distances as formulas of the part (part units),
// included after the current feature and built. Raises CURVELENGTH_ERR_NO_SECTION
// or CURVELENGTH_ERR_BAD_DISTANCE (nothing made), and the build's failure
// (the record then stays, failed).
FEATURE_RECORD* CURVELENGTH_create_feature(Vemo::CM_part* part, tag_t section, const char* start, const char* end);
// New distance formulas; the record is rebuilt by the next update. Raises
// CURVELENGTH_ERR_BAD_DISTANCE for a formula that gives no value.
void CURVELENGTH_edit_feature(FEATURE_RECORD* record, const char* start, const char* end);
void CURVELENGTH_ask_feature(const FEATURE_RECORD* record, tag_t* section, std::string* start, std::string* end);
bool CURVELENGTH_is_feature(const FEATURE_RECORD* record);
// The curves of the record's last build, in chain order.
std::vector<tag_t> CURVELENGTH_ask_curves(const FEATURE_RECORD* record);
