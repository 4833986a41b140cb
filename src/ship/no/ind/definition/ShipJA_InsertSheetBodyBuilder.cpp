// The insert-sheet-body tool: a sheet body takes a grid plane's attributes
// and name and joins the grid reference set, so that it can stand for that
// frame.
#include "ship/no/ind/ShipJA_InsertSheetBodyBuilder_SchemaRegistrant.h"
#include "ship/no/ind/definition/ship_insert_sheet_body.h"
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
    Ship::InsertSheetBodyAsFrame(m_framePlane ? m_framePlane->GetValue() : NULL_TAG,
                                 m_frameSheet ? m_frameSheet->GetValue() : NULL_TAG, kInsertSheetBodyBuilderSource);
    return 0;
}

}  // namespace ShipJA
}  // namespace Vemo
