// Sections that a converted rule-language feature brings along: matching the
// curves of the section's rule to newly made curves, so that an in-place
// edit of the section (SHIP_LIBRARY_edit_dumb_section) gives each old curve
// the geometry of its own new curve.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// The curves of the section's rule: the members of its one element. Raises
// 3685083 "no rule found for section" unless the section is one rule of
// curves, and 3685083 "curve counts do not match" when the rule holds a
// different number of curves. Each rule curve that has an identical new
// curve gets that curve's index in "SA_LEGACY_CURVE_INDEX" (decimal).
KEELFORM_EXPORT void MatchSectionCurvesToRule(tag_t section, int count, const tag_t* curves);

}  // namespace Ship
}  // namespace Vemo
