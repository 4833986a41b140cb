// The insert-sheet-body tool: a sheet body takes a grid plane's attributes
// and name and joins the grid reference set, so that it can stand for that
// frame.
#include <algorithm>
#include <cstring>

#include "ship/no/ind/ShipJA_InsertSheetBodyBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char kInsertSheetBodyBuilderSource[] = "src/ship/no/ind/ShipJA_InsertSheetBodyBuilder";

// The grid reference set of the part, else the one named after the part;
// NULL_TAG when it has neither.
tag_t insertSheetGridReferenceSet(PART_part* part) {
    if (tag_t set = OCC_find_ref_set_by_name(part, "GSD_GRID")) return set;
    const std::string name = Ship::OwnReferenceSetName(part);
    return name.empty() ? NULL_TAG : OCC_find_ref_set_by_name(part, name.c_str());
}

}  // namespace

void InsertSheetBodyBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    init_feat_builder(cm, record);
    PART_part* owner = ask_owning_part();
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_framePlaneAttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_frameSheetAttId, SELECT_create_object());
}

char* InsertSheetBodyBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.InsertSheetBodyBuilder");
}

int InsertSheetBodyBuilder::commit_feature(FEATURE_RECORD**) {
    tag_t plane = m_framePlane ? m_framePlane->GetValue() : NULL_TAG;
    tag_t sheet = m_frameSheet ? m_frameSheet->GetValue() : NULL_TAG;
    if (plane && sheet) {
        ES_copy_all_attributes(plane, sheet, false);
        tag_t set = insertSheetGridReferenceSet(CONTEXT_ask_work_part());
        if (!set) ERROR_raise(kInsertSheetBodyBuilderSource, __LINE__, 3685064, nullptr);
        std::vector<tag_t> members = REFSET_ask_members(set);
        if (std::find(members.begin(), members.end(), sheet) == members.end()) REFSET_add_members(set, 1, &sheet);
        SHIPZR_set_zan_object_name(sheet, OBJ_ask_name(plane).utf8_str());
    }
    UPDATE_do_update();
    return 0;
}

}  // namespace ShipJA
}  // namespace Vemo
