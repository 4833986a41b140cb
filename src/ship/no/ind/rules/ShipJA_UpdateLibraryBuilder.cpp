// The update-library command: loads the library part the user picked into
// the work part (or its assembly) and tells which sketches failed.
#include "ship/no/ind/ShipJA_UpdateLibraryBuilder_SchemaRegistrant.h"

#include "ship/no/ind/rules/ship_library.h"
#include "vemo/error.h"
#include "vemo/sm.h"
#include "vemo/status_area.h"

namespace Vemo {
namespace ShipJA {

void UpdateLibraryBuilder::InitCreate(CM_part* cmPart, FEATURE_RECORD* record) {
    init_feat_builder(cmPart, record);
    if (record) ConvertFrecToBuilderData(record);
}

void UpdateLibraryBuilder::ConvertFrecToBuilderData(FEATURE_RECORD*) {}

char* UpdateLibraryBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.UpdateShipLibraryBuilder");
}

int UpdateLibraryBuilder::validate_nothrow() { return 0; }

// Loading makes no feature: an edit changes nothing, a load reports what it
// rejected and returns no record.
int UpdateLibraryBuilder::commit_feature(FEATURE_RECORD**) {
    if (get_frec()) return 0;
    UString invalid;
    SHIP_LIBRARY_update_part_sketches(GetFileBrowser(), m_shipLibType, m_assemblyOptions, invalid);
    if (!invalid.empty()) {
        ERROR_lprintf("The following sketches failed to load: %s", invalid.utf8_str());
        UI_set_status(("Invalid sketches: " + invalid.str()).c_str());
    }
    return 0;
}

}  // namespace ShipJA
}  // namespace Vemo
