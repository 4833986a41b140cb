// Loading registration data and live spreadsheets, and deleting the sketches
// a spreadsheet drives.
#include "ship/no/ind/rules/Ship_SteelFeatureSpreadsheetUtils.h"

#include <algorithm>
#include <vector>

#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/part_import.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {
// Turns a registration row into a live spreadsheet or an imported sketch. The loaders filter the
// workbook into a data object that the caller owns; LoadKRUData and ImportSketch then pick a row
// from it by context attribute and section type. The spreadsheet's list of associated objects
// links the rest: importing fills it, the search for a present sketch reads it, and deleting
// empties it. ImportSketch calls the deletion itself once the new sketch is in. Errors are raised
// as exceptions, so outputs are reset and resources released with that in mind.
const char kNotInitialised[] = "Reusable data block is not initialzed";

// Without a work part the answer is false, so the rows are read as for a part that is not in
// inches.
bool workPartInInches() {
    PART_part* work = CONTEXT_ask_work_part();
    return work && PART_ask_units(work) == PART_UNITS_ENGLISH;
}
}  // namespace

// Outputs are reset before anything can raise, so a failed load leaves null and 0. The caller owns
// the result and keeps its own holder of the table, which is not released here.
void SteelFeatureSpreadsheetUtils_LoadSteelFeatureSpreadsheetData(SteelFeatureRegistrationTable* table,
                                                                  UString shipNumber, UString steelType,
                                                                  SteelFeatureSpreadsheetData** data, int* rowCount) {
    *rowCount = 0;
    *data = nullptr;
    std::vector<UString> fields{UString("Ship_No"), UString("FEATURE_TYPE")};
    std::vector<UString> values{shipNumber, steelType};
    Tooling::KRUSpreadsheetData* rows = nullptr;
    // A workbook that is there but cannot be read is named: it is not one
    // without records for the ship.
    if (table && !table->IsValid())
        ERROR_raisef(__FILE__, __LINE__, REGISTRATION_ERR_OPEN, "Cannot open file %s.", table->FileName().c_str());
    // Only a failed read or a null result raises here. A result object with no members passes and
    // is reported as a row count of 0.
    if (!SteelFeatureSpreadsheetData::ReadSpreadsheet(table, fields, values, workPartInInches(), rows) || !rows)
        ERROR_raisef(__FILE__, __LINE__, REGISTRATION_ERR_OPEN,
                     "There is no record for ship number=%s and steel feature type=%s", shipNumber.utf8_str(),
                     steelType.utf8_str());
    *rowCount = rows->GetMemberNum();
    auto* made = new SteelFeatureSpreadsheetData();
    // Init takes over rows, so they are not deleted here, and the output is set only once the
    // object is complete.
    made->Init(rows);
    *data = made;
}

// Holds the shared table just for the length of the call and leaves the work to the overload
// above. The outputs are reset here as well, because a missing table raises before that overload
// runs.
void SteelFeatureSpreadsheetUtils_LoadSteelFeatureSpreadsheetData(const char* registrationFile, UString shipNumber,
                                                                  UString steelType,
                                                                  SteelFeatureSpreadsheetData** data, int* rowCount) {
    *rowCount = 0;
    *data = nullptr;
    SteelFeatureRegistrationTable* table = SteelFeatureRegistrationTable::GetInstance(registrationFile);
    if (!table) ERROR_raise(__FILE__, __LINE__, REGISTRATION_ERR_FILE, "Cannot open registration spreadsheet");
    // The holder must be given back on the error path too, or the table would stay held. The
    // exception is caught by reference, so the new location travels on with the rethrow.
    try {
        SteelFeatureSpreadsheetUtils_LoadSteelFeatureSpreadsheetData(table, shipNumber, steelType, data, rowCount);
    } catch (Error::Exception& e) {
        table->Release();
        e.SetLocation(__FILE__, __LINE__);
        throw;
    }
    table->Release();
}

// Allocates a spreadsheet even when no data, row or file is found; the caller owns it. With a
// record, its stored context attribute and section type choose the row, and contextAttribute and
// sectionIndex are ignored.
void SteelFeatureSpreadsheetUtils_LoadKRUData(SteelFeatureSpreadsheetData* data, FEATURE_RECORD* record,
                                              UString contextAttribute, int sectionIndex,
                                              Tooling::KRUSpreadsheetData** spreadsheet) {
    *spreadsheet = new Tooling::KRUSpreadsheetData();
    if (!data) return;
    int row = -1;
    if (record) {
        auto* parms = dynamic_cast<SteelFeatureSpreadsheetParms*>(record->GetParms());
        if (!parms)
            ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_NOT_OF_CLASS, "The feature is no steel spreadsheet feature.");
        row = data->GetActiveRow(parms->GetContextAttribute(), parms->GetSectionType());
    } else {
        row = data->GetActiveRow(contextAttribute, sectionIndex);
    }
    // No matching row leaves the spreadsheet without a data file and is no error here, whereas
    // ImportSketch raises in the same case.
    if (row < 0) return;
    char* file = nullptr;
    data->GetDataFile(row, &file);
    if (!file) return;
    // Copied and freed before SetDataFile, which can raise and would otherwise leak the string.
    std::string name = file;
    SM_free(file);
    ToolingSpreadsheetData_SetDataFile(*spreadsheet, name.c_str());
}

namespace {

// The first sketch among the objects the spreadsheet drives.
tag_t drivenSketch(const Tooling::KRUSpreadsheetData* spreadsheet) {
    // Driven objects that are no sketch are passed over; NULL_TAG tells ImportSketch that there is
    // no sketch to compare or replace.
    for (tag_t object : spreadsheet->GetAssociatedObjects()) {
        FEATURE_RECORD* r = FREC_ask_frec_of_object(object);
        if (SKET_is_a_sketch_frec(r)) return SKETCH_ask_sketch_of_feature(OM_ask_object_tag(r));
    }
    return NULL_TAG;
}

// A missing attribute reads as an empty string, so an unstamped sketch does not match a named
// section type.
UString attributeOf(tag_t object, const char* title) {
    UString value;
    return SHIP_UTILS_GetAttributeValue(object, title, &value) ? value : UString();
}

// Keeps the imported geometry out of sight, unless a developer asked to see it.
void hide(FEATURE_RECORD* record) {
    // Both conditions are needed: with the token on but a check level of 0, the geometry is still
    // moved to the last layer.
    if (RDEBUG_is_token_on("Ship_Spreadsheet_ShowSketch") && RDEBUG_ask_check_level() >= 1) return;
    tag_t sketch = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(record));
    if (sketch) {
        PART_set_layer(sketch, PART_LAYER_LAST);
        for (tag_t member : SKETCH_ask_geometry(sketch)) PART_set_layer(member, PART_LAYER_LAST);
    }
    if (tag_t body = FREC_ask_body(record)) PART_set_layer(body, PART_LAYER_LAST);
}

// The loaded part of the file, else the file loaded; the work part stays.
PART_part* modelPart(const std::string& file) {
    if (PART_part* loaded = PART_ask_part_of_filename(file.c_str())) return loaded;
    PART_part* work = CONTEXT_ask_work_part();
    PART_part* part = nullptr;
    try {
        part = PART_open(file.c_str());
    } catch (const Error::Exception&) {
        // A failed open becomes null, which ImportSketch reports with its own message.
        part = nullptr;
    }
    // Opening a part may change the work part, so the earlier one is put back after success and
    // failure alike.
    if (work) CONTEXT_set_work_part_quiet(work);
    return part;
}

}  // namespace

// Returns false only when the sketch in place already fits. True covers a finished import and also
// a row whose model file is none, where nothing is changed.
bool SteelFeatureSpreadsheetUtils_ImportSketch(Tooling::KRUSpreadsheetData* spreadsheet,
                                               SteelFeatureSpreadsheetData* data, UString contextAttribute,
                                               bool byName, UString sectionType, int sectionIndex) {
    if (!spreadsheet || !data) ERROR_raise(__FILE__, __LINE__, REGISTRATION_ERR_FILE, kNotInitialised);
    // The name is needed even when the caller gives an index, because it is compared with the
    // stamp on the sketch and written to the new one.
    if (!byName) sectionType = data->GetSectionTypeName(contextAttribute, sectionIndex);
    tag_t present = drivenSketch(spreadsheet);
    // A sketch stamped "WEB" and "L100" is kept when the same pair is asked for; asking for "L120"
    // goes on to the import.
    if (present && attributeOf(present, "REUSE_CONTEXT_ATTRIBUTE") == contextAttribute &&
        attributeOf(present, "REUSE_SECTION_TYPE") == sectionType)
        return false;
    int row = byName ? data->GetActiveRow(contextAttribute, sectionType)
                     : data->GetActiveRow(contextAttribute, sectionIndex);
    if (row < 0) ERROR_raise(__FILE__, __LINE__, REGISTRATION_ERR_FILE, "Cannot read the model file name");
    if (data->IsModelFileNone(row)) return true;

    // The mark comes before anything changes; the sketch in place is queued
    // for deletion only after the new one is in, because the update's queue
    // of deletions is not undone with the mark.
    const std::vector<tag_t> previous = spreadsheet->GetAssociatedObjects();
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "");
    try {
        char* file = nullptr;
        data->GetModelFile(row, &file);
        // A missing name becomes an empty one and ends in the same error as a part that cannot be
        // opened.
        std::string model = file ? file : "";
        SM_free(file);
        PART_part* part = model.empty() ? nullptr : modelPart(model);
        if (!part) ERROR_raise(__FILE__, __LINE__, REGISTRATION_ERR_FILE, "Cannot read the model file name");
        PART_part* work = CONTEXT_ask_work_part();
        // Tested before the import, so a mismatch in units brings no geometry into the work part.
        if (!work || PART_ask_units(part) != PART_ask_units(work))
            ERROR_raise(__FILE__, __LINE__, SPREADSHEET_ERR_SKETCH,
                        "Cannot add a sketch to a part with differenct units.");
        FEATURE_RECORD* group = nullptr;
        int code = PART_import_part(part, PART_import_placement_s(), true, &group, nullptr);
        if (code || !group)
            ERROR_raisef(__FILE__, __LINE__, SPREADSHEET_ERR_SKETCH, "Failed to import sketch %s", model.c_str());

        // Emptied so that the list ends up with the new members only; the old ones remain in
        // previous.
        spreadsheet->SetAssociatedObjects({});
        tag_t sketch = NULL_TAG;
        for (FEATURE_RECORD* member : FSET_ask_group_members(group)) {
            if (SKET_is_a_sketch_frec(member)) sketch = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(member));
            spreadsheet->AddAssociatedObject(OM_ask_object_tag(member));
            hide(member);
        }
        // The next call reads these stamps to decide whether it can keep the sketch. A group
        // without a sketch gets none, so the next call imports again.
        if (sketch) {
            SHIP_UTILS_SetAttributeValue(sketch, "REUSE_CONTEXT_ATTRIBUTE", contextAttribute);
            SHIP_UTILS_SetAttributeValue(sketch, "REUSE_SECTION_TYPE", sectionType);
        }
        if (int refreshed = spreadsheet->Refresh()) ERROR_raise(__FILE__, __LINE__, refreshed, nullptr);
        if (present) {
            // A temporary spreadsheet carries the old objects, because the deletion empties the
            // list it is given and would otherwise drop the new members. Passing false only queues
            // them and starts no update.
            Tooling::KRUSpreadsheetData old;
            old.SetAssociatedObjects(previous);
            SteelFeatureSpreadsheetUtils_DeleteImportedSketch(&old, false);
        }
    } catch (Error::Exception& e) {
        // The import is undone first and the old object list is put back afterwards, so the
        // caller's spreadsheet again refers to the sketch it had.
        UNDO_ZAN_undo_to_mark(mark, "");
        UNDO_ZAN_delete_mark(mark, "");
        spreadsheet->SetAssociatedObjects(previous);
        e.SetLocation(__FILE__, __LINE__);
        throw;
    }
    UNDO_ZAN_delete_mark(mark, "");
    return true;
}

// A null file is passed on as null, not as an empty name. The text is freed before an error is
// raised. Codes from SHEET_ERR_BASE + 1 to SHEET_ERR_BASE + 999 bring the reader's text; others
// are raised without one.
void ToolingSpreadsheetData_SetDataFile(Tooling::KRUSpreadsheetData* spreadsheet, const char* file) {
    TEXT_p_t name = TEXT_create(file ? file : "");
    int code = Tooling::AskSpreadsheetDataInterface()->SetDataFile(spreadsheet, file ? name : nullptr);
    TEXT_free(name);
    // The reader's codes come with its reason, which names the file.
    if (code)
        ERROR_raise(__FILE__, __LINE__, code,
                    code > SHEET_ERR_BASE && code < SHEET_ERR_BASE + 1000 ? TOOLING_SHEET_ask_last_error_text()
                                                                          : nullptr);
}

// A list that yields no feature records returns early, without an update even if one was asked
// for.
void SteelFeatureSpreadsheetUtils_DeleteImportedSketch(Tooling::KRUSpreadsheetData* spreadsheet, bool update) {
    if (!spreadsheet) ERROR_raise(__FILE__, __LINE__, REGISTRATION_ERR_FILE, kNotInitialised);
    std::vector<FEATURE_RECORD*> records;
    for (tag_t object : spreadsheet->GetAssociatedObjects()) {
        FEATURE_RECORD* r = FREC_ask_frec_of_object(object);
        // Several objects may share one record, which must be queued only once.
        if (r && std::find(records.begin(), records.end(), r) == records.end()) records.push_back(r);
    }
    if (records.empty()) return;
    FREC_sort_frecs(records);
    // Turns the sort order round: records sorted A, B, C are queued as C, B, A.
    std::reverse(records.begin(), records.end());
    for (FEATURE_RECORD* r : records) {
        // The master must let go of the record first, or it would still own a feature queued for
        // deletion.
        if (FEATURE_RECORD* master = FREC_ask_master_feature(r)) FREC_release_slave_feature(master, r);
        CM_update_add_frec_to_delete(r);
    }
    spreadsheet->SetAssociatedObjects({});
    // Without an update the records stay queued until the caller or an update already running
    // handles them.
    if (!update) return;
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "");
    int code = UPDATE_do_update();
    // Removed before the code is tested, so that a failed update leaves no mark behind.
    UNDO_ZAN_delete_mark(mark, "");
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
}

}  // namespace Ship
}  // namespace Vemo
