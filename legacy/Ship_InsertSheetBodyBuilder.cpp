// The insert-sheet-body builder of the earlier build: the same job as the
// module's builder, from the same source (definition/ship_insert_sheet_body),
// under an undo mark so that a failed commit changes nothing.
#include "ship/no/ind/Ship_InsertSheetBodyBuilder_SchemaRegistrant.h"
#include "ship/no/ind/definition/ship_insert_sheet_body.h"
#include "ship_legacy_rules.h"
#include "vemo/error.h"
#include "vemo/selection.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {
const char kLegacyInsertSheetSource[] = "src/ship/no/ind/Ship_InsertSheetBodyBuilder";
}  // namespace

void InsertSheetBodyBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record) {
    init_feat_builder(part, record);
    OM::SetReferencedObject(this, m_framePlaneAttId, SELECT_OBJECTFactory::Create(ask_owning_part()));
    OM::SetReferencedObject(this, m_frameSheetAttId, SELECT_OBJECTFactory::Create(ask_owning_part()));
}

char* InsertSheetBodyBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.InsertSheetBodyBuilder");
}

int InsertSheetBodyBuilder::commit_feature(FEATURE_RECORD**) {
    Legacy::CommitMark mark("Ship_InsertSheetBodyBuilder::commit_feature");
    try {
        InsertSheetBodyAsFrame(m_framePlane ? m_framePlane->GetValue() : NULL_TAG,
                               m_frameSheet ? m_frameSheet->GetValue() : NULL_TAG, kLegacyInsertSheetSource);
    } catch (...) {
        Error::Exception e = Legacy::StampedCurrent(kLegacyInsertSheetSource, __LINE__);
        mark.Fail();
        throw e;
    }
    return 0;
}

}  // namespace Ship
}  // namespace Vemo
