#include "ship/no/ind/definition/ship_insert_sheet_body.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

enum { kInsertSheetNoReferenceSet = 3685064 };

// The grid reference set of the part, else the one named after the part;
// NULL_TAG when it has neither.
tag_t insertSheetGridReferenceSet(PART_part* part) {
    if (!part) return NULL_TAG;
    if (tag_t set = OCC_find_ref_set_by_name(part, "GSD_GRID")) return set;
    const std::string name = OwnReferenceSetName(part);
    return name.empty() ? NULL_TAG : OCC_find_ref_set_by_name(part, name.c_str());
}

}  // namespace

void InsertSheetBodyAsFrame(tag_t plane, tag_t sheet, const char* source) {
    if (plane && sheet) {
        // The set is found first: a refused commit leaves the sheet as it was.
        tag_t set = insertSheetGridReferenceSet(CONTEXT_ask_work_part());
        if (!set)
            ERROR_raise(source, __LINE__, kInsertSheetNoReferenceSet,
                        "The current work part does not contain a valid reference set.");
        ES_copy_all_attributes(plane, sheet, false);
        std::vector<tag_t> members = REFSET_ask_members(set);
        if (std::find(members.begin(), members.end(), sheet) == members.end()) REFSET_add_members(set, 1, &sheet);
        SHIPZR_set_zan_object_name(sheet, OBJ_ask_name(plane).utf8_str());
    }
    UPDATE_do_update();
}

}  // namespace Ship
}  // namespace Vemo
