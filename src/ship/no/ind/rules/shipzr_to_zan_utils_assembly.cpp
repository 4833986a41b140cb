// Rule-callable assembly functions: which of the bodies a rule holds is the
// master of a reference set.
#include <algorithm>
#include <vector>

#include "ship/no/ind/rules/shipzr_to_zan_utils_frame.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"

using namespace Vemo;
using namespace Vemo::Ship::ZrCall;

namespace {

// The prototype an object stands for; the prototype's part is loaded fully.
tag_t prototypeOf(tag_t object) {
    if (!OCC_is_occurrence(object)) return object;
    tag_t proto = OCC_ask_prototype(object);
    PART_part* part = PART_ask_part_of_object(proto);
    if (part && !PART_is_fully_loaded(part)) {
        PART_load_status_s status;
        PART_ensure_parts_fully_loaded(1, &part, &status);
        PART_free_load_status(&status);
    }
    return proto;
}

bool isMember(tag_t set, tag_t object) {
    std::vector<tag_t> sets = REFSET_ask_sets_of_object(object);
    return std::find(sets.begin(), sets.end(), set) != sets.end();
}

}  // namespace

SHIPZR_FUNCTION(SHIPZR_get_component_master_body) {
    call.SetInteger(1);
    const char* name = call.String(1);
    ZRK_list_s* list = nullptr;
    if (!name || !call.List(2, &list)) return;
    std::vector<tag_t> objects = ListToTags(list);
    // Without objects there is no first object to take: 1, nothing read.
    if (objects.empty()) return;
    for (tag_t& t : objects) t = prototypeOf(t);
    tag_t master = NULL_TAG;
    PART_part* lastWithSet = nullptr;
    for (tag_t t : objects) {
        PART_part* part = PART_ask_part_of_object(t);
        tag_t set = part ? OCC_find_ref_set_by_name(part, name) : NULL_TAG;
        if (!set) continue;
        lastWithSet = part;
        if (isMember(set, t)) {
            master = t;
            break;
        }
    }
    if (!master && lastWithSet) {
        for (tag_t t : objects)
            if (PART_ask_part_of_object(t) == lastWithSet) {
                master = t;
                break;
            }
        WorkPartSwitch work(master);
        tag_t set = OCC_find_ref_set_by_name(lastWithSet, name);
        std::vector<tag_t> members = REFSET_ask_members(set);
        if (!members.empty()) REFSET_remove_members(set, static_cast<int>(members.size()), members.data());
        REFSET_add_members(set, 1, &master);
    }
    if (!master) master = objects.front();
    auto at = std::find(objects.begin(), objects.end(), master);
    call.SetInteger(at == objects.end() ? 1 : static_cast<int>(at - objects.begin()) + 1);
}
