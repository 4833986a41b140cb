// The grid builders' checks run on a grid feature converted from the earlier
// rule-language build: the conversion makes no grid that the builders would
// refuse to make or edit.
#pragma once

namespace Vemo {
class FEATURE_RECORD;

namespace Ship {

// Runs the checks of the builder that edits the record's grid feature. 0 when
// they pass; otherwise the first refusal's code, logged with its text as an
// error diagnostic on the record. A bulkhead whose frame does not exist is a
// case the feature keeps (the bulkhead gets no plane): each such bulkhead is
// logged as a warning diagnostic and the check passes.
int ConceptCheckConvertedFeature(FEATURE_RECORD* record);

}  // namespace Ship
}  // namespace Vemo
