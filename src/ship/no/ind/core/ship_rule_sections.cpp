/*
 * Finds the rule instance behind a section and marks that rule's curves with the positions of
 * identical new curves. The marks are attributes on the old curves, so a later edit of the section
 * can pair old with new without comparing geometry again.
 */
#include "ship/no/ind/core/ship_rule_sections.h"

#include <string>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/sc.h"

namespace Vemo {
namespace Ship {

IM::Instance* GetRuleObjectOfSection(tag_t section) {
    OM::Object* o = section ? TAG_ask_pointer_of_tag(section) : nullptr;
    if (!o || o->GetClassId() != SC_sectionClassId || SC_section_ask_element_count(section) != 1) return nullptr;
    std::vector<tag_t> objects;
    if (!SC_section_ask_chained_objects(section, 0, &objects) || objects.size() != 1) return nullptr;
    OM::Object* rule = objects[0] ? TAG_ask_pointer_of_tag(objects[0]) : nullptr;
    return rule && rule->GetClassId() == IM::InstanceClassId ? static_cast<IM::Instance*>(rule) : nullptr;
}

void MatchSectionCurvesToRule(tag_t section, int count, const tag_t* curves) {
    IM::Instance* rule = GetRuleObjectOfSection(section);
    if (!rule) ERROR_raise(__FILE__, __LINE__, 3685083, "no rule found for section");
    std::vector<tag_t> ruleCurves;
    // The visitor captures nothing, so the result vector travels through the client pointer.
    // Objects that are not curves are skipped and do not count.
    rule->VisitObjects(
        [](tag_t object, void* client) {
            if (CURVE_is_curve(object)) static_cast<std::vector<tag_t>*>(client)->push_back(object);
        },
        &ruleCurves);
    if (static_cast<int>(ruleCurves.size()) != count || (count && !curves))
        ERROR_raise(__FILE__, __LINE__, 3685083, "curve counts do not match");
    // Stops at the first match: a rule curve identical to both curves[1] and curves[2] is marked
    // "1". One without a match gets no mark and raises nothing.
    for (tag_t r : ruleCurves)
        for (int i = 0; i < count; ++i)
            if (SHIP_UTILS_curves_are_identical(r, curves[i])) {
                SHIP_UTILS_SetAttributeValue(r, "SA_LEGACY_CURVE_INDEX", UString(std::to_string(i)));
                break;
            }
}

}  // namespace Ship
}  // namespace Vemo
