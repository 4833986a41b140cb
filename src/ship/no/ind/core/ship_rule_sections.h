// Sections that a converted rule-language feature brings along: the rule
// object a section was chained from, and matching that rule's curves to
// newly made curves, so that an in-place edit of the section
// (SHIP_LIBRARY_edit_dumb_section) gives each old curve the geometry of its
// own new curve.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/rule.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// The rule instance the section was chained from: the section must be one
// element whose chained entity lists exactly one object, a rule instance.
// Null otherwise.
KEELFORM_EXPORT Vemo::IM::Instance* GetRuleObjectOfSection(tag_t section);
// The curves of the section's rule object (the curves its links and those of
// its child instances hold, in the rule's order). Raises 3685083 "no rule
// found for section" without a rule object and "curve counts do not match"
// when the rule holds another number of curves than `count`. Each rule curve
// that has an identical new curve gets the index of the first such curve in
// "SA_LEGACY_CURVE_INDEX" (decimal).
KEELFORM_EXPORT void MatchSectionCurvesToRule(tag_t section, int count, const tag_t* curves);

}  // namespace Ship
}  // namespace Vemo
