#include "ship/no/ind/core/ship_rule_sections.h"

#include <string>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/sc.h"

namespace Vemo {
namespace Ship {

void MatchSectionCurvesToRule(tag_t section, int count, const tag_t* curves) {
    std::vector<tag_t> rule;
    if (section && SC_section_ask_element_count(section) == 1) rule = SC_section_ask_members(section, 0);
    for (tag_t c : rule)
        if (!CURVE_is_curve(c)) rule.clear();
    if (rule.empty()) ERROR_raise(__FILE__, __LINE__, 3685083, "no rule found for section");
    if (static_cast<int>(rule.size()) != count || (count && !curves))
        ERROR_raise(__FILE__, __LINE__, 3685083, "curve counts do not match");
    for (tag_t r : rule)
        for (int i = 0; i < count; ++i)
            if (SHIP_UTILS_curves_are_identical(r, curves[i])) {
                SHIP_UTILS_SetAttributeValue(r, "SA_LEGACY_CURVE_INDEX", UString(std::to_string(i)));
                break;
            }
}

}  // namespace Ship
}  // namespace Vemo
