/*
 * Sorts bodies into one group per owning part, dropping those that fail the layer, role or history
 * test, then narrows each group and joins the groups into one list. The tests look at prototypes
 * where they need the part, layer or history, but the tags stored are the ones given, so an
 * occurrence comes out as an occurrence. Manufacturing bodies are preferred before the earliest
 * body is chosen, so with flags 18 the earliest is picked among a part's manufacturing bodies when
 * it has some.
 */
#include "ship/no/ind/core/ship_body_reduction.h"

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

struct RoleTexts {
    const UString title{"MK_TYPE"};
    const UString design{"DesignBody"};
    const UString manufacturing{"ManufacturingBody"};
};

const RoleTexts& roles() {
    static const RoleTexts r;
    return r;
}

// The body's role: false without the attribute.
bool roleOf(tag_t body, UString* role) { return Ship::SHIP_UTILS_GetAttributeValue(body, roles().title.utf8_str(), role); }

bool isRole(const UString& role, const UString& wanted) { return Ship::EqualIgnoringCase(role.str(), wanted.str()); }

bool isManufacturingBody(tag_t body) {
    UString role;
    return roleOf(body, &role) && isRole(role, roles().manufacturing);
}

// A body without a role is dropped only when flag 8 stands alone. With flags 12 a body of some
// third role goes, while one with no role stays.
bool droppedByRole(tag_t body, int flags) {
    bool designOnly = flags & 4, manufacturingOnly = flags & 8;
    if (!designOnly && !manufacturingOnly) return false;
    UString role;
    bool has = roleOf(body, &role);
    bool manufacturing = has && isRole(role, roles().manufacturing);
    if (designOnly && manufacturingOnly) return has && !manufacturing && !isRole(role, roles().design);
    if (designOnly) return manufacturing;
    return !manufacturing;
}

int timeStampOf(FEATURE_RECORD* record) { return record ? FREC_ask_time_stamp(record) : -1; }

}  // namespace

std::map<tag_t, std::vector<tag_t>> SHIP_UTILS_group_bodies_by_part(int flags, FEATURE_RECORD* record,
                                                                   const std::vector<tag_t>& bodies) {
    std::map<tag_t, std::vector<tag_t>> groups;
    PART_part* recordPart = record && record->GetPart() ? CM_ask_part(record->GetPart()) : nullptr;
    int stamp = timeStampOf(record);
    for (tag_t body : bodies) {
        if (!body) continue;
        tag_t prototype = Ship::Kernel::Prototype(body);
        if (!prototype) continue;
        if ((flags & 1) && PART_ask_layer(prototype) == PART_LAYER_HIDDEN) continue;
        if (!(flags & 16) && droppedByRole(body, flags)) continue;
        SHIP_UTILS_loadPartOfObject(prototype);
        PART_part* part = PART_ask_part_of_object(prototype);
        if (!part) continue;
        // Time stamps are compared only within the record's own part. The record's own stamp
        // counts as too late: with the record at 40, a body whose root feature is at 39 stays and
        // one at 40 goes. A body without a root feature goes too.
        if (recordPart && part == recordPart) {
            FEATURE_RECORD* root = Ship::GetRootFeatureOfBody(prototype);
            if (!root || timeStampOf(root) >= stamp) continue;
        }
        groups[OM_ask_object_tag(part)].push_back(body);
    }
    return groups;
}

void SHIP_UTILS_prefer_manufacturing_bodies(std::vector<tag_t>& group) {
    if (group.size() < 2) return;
    std::vector<tag_t> manufacturing;
    for (tag_t body : group)
        if (isManufacturingBody(body)) manufacturing.push_back(body);
    // A part without manufacturing bodies keeps its whole group.
    if (!manufacturing.empty()) group.swap(manufacturing);
}

void SHIP_UTILS_keep_earliest_body(std::vector<tag_t>& group) {
    if (group.size() < 2) return;
    tag_t best = group.front();
    FEATURE_RECORD* bestRoot = Ship::GetRootFeatureOfBody(best);
    // When the first body has no root feature there is no stamp to compare with, and it stays the
    // choice. On equal stamps the body nearer the front wins.
    if (bestRoot)
        for (std::size_t i = 1; i < group.size(); ++i) {
            FEATURE_RECORD* root = Ship::GetRootFeatureOfBody(group[i]);
            if (root && timeStampOf(root) < timeStampOf(bestRoot)) {
                best = group[i];
                bestRoot = root;
            }
        }
    SHIP_UTILS_keep_occurrences_of_body(group, best);
}

// An occurrence keeps every entry that shares its prototype, so one body seen in three places
// stays three entries. Any other body is kept alone.
void SHIP_UTILS_keep_occurrences_of_body(std::vector<tag_t>& group, tag_t chosen) {
    if (!OCC_is_occurrence(chosen)) {
        group.assign(1, chosen);
        return;
    }
    tag_t prototype = Ship::Kernel::Prototype(chosen);
    std::vector<tag_t> kept;
    for (tag_t body : group)
        if (Ship::Kernel::Prototype(body) == prototype) kept.push_back(body);
    group.swap(kept);
}

namespace Vemo {
namespace Ship {

std::vector<tag_t> ReduceBodyVector(int, int flags, FEATURE_RECORD* record, const std::vector<tag_t>& bodies) {
    if (flags == 0) return bodies;
    std::vector<tag_t> result;
    for (auto& entry : SHIP_UTILS_group_bodies_by_part(flags, record, bodies)) {
        std::vector<tag_t>& group = entry.second;
        if (flags & 16) SHIP_UTILS_prefer_manufacturing_bodies(group);
        if (flags & 2) SHIP_UTILS_keep_earliest_body(group);
        result.insert(result.end(), group.begin(), group.end());
    }
    return result;
}

}  // namespace Ship
}  // namespace Vemo
