// Fixture design elements for the switch to manufacturing mode: stiffener
// parts made through the stiffener builder (millimetres), with end cuts of
// their own that are live or have lost what they were placed on.
#pragma once
#include <string>

#include "vemo/feature.h"
#include "vemo/part.h"
#include "vemo/types.h"

namespace MfgDataFx {

// Writes the registration workbook of ship 100 into the folder (flat-bar
// profiles, end cuts without sketches) and points the customer defaults at
// it; ForgetRegistration takes them back.
void WriteRegistration(const std::string& folder);
void ForgetRegistration();

// A new part at the path, made the work part, holding a plate 400 x 400 x 10
// (a fixture body) and a flat-bar stiffener 100 x 10 along y 20..380 on its
// top at x = 50. Throws when the stiffener cannot be made.
Vemo::PART_part* StiffenerPart(const std::string& path);
// The part's first stiffener feature (null for none).
FEATURE_RECORD* StiffenerOf(Vemo::PART_part* part);
// An end cut of the part's stiffener of its own, tilted 10 degrees, on its
// end face towards +y and the edge of its base line; built.
FEATURE_RECORD* LiveEndCut(Vemo::PART_part* part);
// An end cut of the work part whose face and edge were on a body that is
// gone.
FEATURE_RECORD* ObsoleteEndCut();

}  // namespace MfgDataFx
