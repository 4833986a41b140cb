/*
 * Gathers bodies of one kind under a part and appends those that count as ship bodies to the
 * caller's list. A collector picked by the kind supplies the candidates; in collaborative mode all
 * of them are taken, otherwise each is judged by an attribute on its component or owning part. The
 * title of that attribute is read from the configuration once per search and passed to each
 * judgement, so code that judges single bodies has to fetch it first. The shorter search forms
 * fill in defaults and end in the same collecting function.
 */
#include "ship/no/ind/marking/MarkingLine_body_search.h"

#include <string>

#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

const char kBodySearchSource[] = "src/ship/no/ind/marking/MarkingLine_body_search.cpp";

std::string markingComponentTitle() {
    char* v = SHIP_UTILS_get_value_from_file("rarevire_manufacturing_config.dat", "COMPONENT_ASSY");
    std::string title = v ? v : "";
    SM_free(v);
    return title;
}

bool carriesComponentTitle(tag_t object, const std::string& title) {
    if (!object) return false;
    // An empty title is never looked up; then "BREL_I_NAME" alone decides.
    return (!title.empty() && Ship::SHIP_UTILS_GetAttributeValue(object, title.c_str(), nullptr)) ||
           Ship::SHIP_UTILS_GetAttributeValue(object, "BREL_I_NAME", nullptr);
}

}  // namespace

std::string MarkingLine_ComponentTitle() { return markingComponentTitle(); }

bool MarkingLine_IsCollaborativeDesign() { return Ship::CpdUtils(kBodySearchSource)->IsCollaborativeModeActive(); }

bool MarkingLine_JudgedShipBody(tag_t body, bool includeNonOccurrences, const std::string& title) {
    // Stays null for a body that is no occurrence when those do not count, and for one without an
    // owning part. The title check answers false for null.
    tag_t judge = NULL_TAG;
    if (OCC_is_occurrence(body)) {
        judge = OCC_ask_part_occ(body);
    } else if (includeNonOccurrences) {
        PART_part* owner = PART_ask_part_of_object(body);
        judge = owner ? OM_ask_object_tag(owner) : NULL_TAG;
    }
    return carriesComponentTitle(judge, title);
}

void MarkingLine_CollectBodies(tag_t part, SHIP_bodyType_e_t kind, bool includeNonOccurrences, int flags,
                               int moreFlags, std::vector<tag_t>& bodies) {
    std::string title = markingComponentTitle();
    int combined = flags | moreFlags;
    // Candidates go to a list of their own, because the caller's may already hold bodies from
    // earlier searches and those must not be judged again. An unknown kind leaves the caller's
    // list untouched.
    std::vector<tag_t> collected;
    switch (kind) {
        case SHIP_BODY_TYPE_STIFFENER: Ship::GetStiffenerBodies(combined, part, &collected, nullptr); break;
        case SHIP_BODY_TYPE_PLATE: Ship::GetPlateBodies(combined, part, &collected, nullptr); break;
        case SHIP_BODY_TYPE_STANDARD_PART: Ship::GetStandardPartBodies(combined, part, &collected, nullptr); break;
        default: return;
    }
    // In collaborative design every body of the kind is a ship body; else
    // bodies are judged by their components.
    if (MarkingLine_IsCollaborativeDesign()) {
        bodies.insert(bodies.end(), collected.begin(), collected.end());
        return;
    }
    for (tag_t body : collected)
        if (MarkingLine_JudgedShipBody(body, includeNonOccurrences, title)) bodies.push_back(body);
}

void MarkingLine_GetBodies(tag_t part, SHIP_bodyType_e_t kind, bool includeNonOccurrences, std::vector<tag_t>& bodies) {
    MarkingLine_CollectBodies(part, kind, includeNonOccurrences, 0, 0, bodies);
}

void MarkingLine_GetBodies(tag_t part, SHIP_bodyType_e_t kind, std::vector<tag_t>& bodies) {
    MarkingLine_GetBodies(part, kind, false, bodies);
}
