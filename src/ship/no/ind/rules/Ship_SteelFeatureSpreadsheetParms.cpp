// The steel spreadsheet feature: at every update it reads the registration
// rows of its ship number and steel feature type, re-imports its library
// sketch when the context attribute in force or the section type changed,
// and drives the sketch from its stored values.
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_pdm.h"
#include "ship/no/ind/endcuts/Ship_ISpreadsheetValidator.h"
#include "ship/no/ind/rules/Ship_SteelFeatureSpreadsheetUtils.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/feature_slaves.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

// Between updates the feature keeps only name and value pairs, the context attribute, the section
// type and its slaves; the live spreadsheet is rebuilt on each run. CreateBody narrows the
// workbook to one row, which gives the data file and, when the choice changed, a new sketch.
// Values then flow from the stored properties through the master's validator into the live
// spreadsheet, and its object attributes flow back into storage. The order matters: slaves are
// associated before an import, and properties are stored before they are read for driving.
// Failures leave as exceptions, while a missing record or row ends the update quietly.
void SteelSpreadsheetData::InitCreate(const UString& name, const UString& value) {
    SetPropertyName(name);
    SetPropertyValue(value);
}

char* SteelFeatureSpreadsheetParms::AskName() const { return SM_string_copy(kName); }

void SteelFeatureSpreadsheetParms::ImplementDeleteParms(const FEATURE_RECORD*) {}
void SteelFeatureSpreadsheetParms::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>&,
                                                    std::vector<UString>&) const {}
void SteelFeatureSpreadsheetParms::ImplementGetParents(const FEATURE_RECORD*, int, OM::Set*) const {}

// Without an owning record there are no slaves to search, so the result is the same NULL_TAG as
// for a record without a sketch.
tag_t SteelFeatureSpreadsheetParms::GetSketchTag() const {
    const FEATURE_RECORD* record = AskOwningRecord();
    if (!record) return NULL_TAG;
    for (FEATURE_RECORD* slave : FREC_ask_slave_features(record))
        if (SKET_is_a_sketch_frec(slave)) return SKETCH_ask_sketch_of_feature(OM_ask_object_tag(slave));
    return NULL_TAG;
}

void SteelFeatureSpreadsheetParms::GetSpreadsheetObjectAttributes(std::vector<SteelSpreadsheetData*>& out) const {
    out.clear();
    for (int i = 0; i < GetNumSpreadsheetObjectAttributes(); ++i) out.push_back(GetSpreadsheetObjectAttribute(i));
}

namespace {

// Member pointers let one routine serve both stored lists. With 3 stored pairs and 2 names, the
// list is cut to 2 and both are overwritten; with 1 stored pair and 3 names, index 0 is
// overwritten and 1 and 2 are created.
template <typename Count, typename Get, typename Set, typename SetCount>
void writePairs(SteelFeatureSpreadsheetParms* parms, const std::vector<UString>& names,
                const std::vector<UString>& values, Count count, Get get, Set set, SetCount setCount) {
    const int n = static_cast<int>(names.size());
    if ((parms->*count)() > n) (parms->*setCount)(n);
    for (int i = 0; i < n; ++i) {
        // A name without a matching value is stored with an empty one, which CreateBody later
        // skips when it drives the sketch.
        const UString value = i < static_cast<int>(values.size()) ? values[i] : UString();
        // The count is asked again on each pass because the set call below may have extended the
        // list.
        if (i < (parms->*count)()) {
            SteelSpreadsheetData* d = (parms->*get)(i);
            d->SetPropertyName(names[i]);
            d->SetPropertyValue(value);
        } else {
            (parms->*set)(i, SteelSpreadsheetDataFactory::Create(names[i], value));
        }
    }
}

}  // namespace

void SteelFeatureSpreadsheetParms::WriteSpreadsheetProperties(const std::vector<UString>& names,
                                                              const std::vector<UString>& values) {
    writePairs(this, names, values, &SteelFeatureSpreadsheetParms::GetNumSpreadsheetProperties,
               &SteelFeatureSpreadsheetParms::GetSpreadsheetProperty,
               &SteelFeatureSpreadsheetParms::SetSpreadsheetProperty,
               &SteelFeatureSpreadsheetParms::SetNumSpreadsheetProperties);
}

void SteelFeatureSpreadsheetParms::WriteSpreadsheetObjectAttributes(const std::vector<UString>& names,
                                                                    const std::vector<UString>& values) {
    writePairs(this, names, values, &SteelFeatureSpreadsheetParms::GetNumSpreadsheetObjectAttributes,
               &SteelFeatureSpreadsheetParms::GetSpreadsheetObjectAttribute,
               &SteelFeatureSpreadsheetParms::SetSpreadsheetObjectAttribute,
               &SteelFeatureSpreadsheetParms::SetNumSpreadsheetObjectAttributes);
}

// Both lists are emptied first and filled in step, so index i in one belongs to index i in the
// other.
void SteelFeatureSpreadsheetParms::ReadSpreadsheetProperties(std::vector<UString>* names,
                                                             std::vector<UString>* values) const {
    names->clear();
    values->clear();
    for (int i = 0; i < GetNumSpreadsheetProperties(); ++i) {
        names->push_back(GetSpreadsheetProperty(i)->GetPropertyName());
        values->push_back(GetSpreadsheetProperty(i)->GetPropertyValue());
    }
}

namespace {

// Each slave is released from the record before it is queued; the deletion itself is left to the
// update.
void removeSlaves(FEATURE_RECORD* record) {
    for (FEATURE_RECORD* slave : FREC_ask_slave_features(record)) {
        FREC_release_slave_feature(record, slave);
        CM_update_add_frec_to_delete(slave);
    }
}

void takeAsSlaves(FEATURE_RECORD* record, const std::vector<tag_t>& objects) {
    for (tag_t object : objects) {
        FEATURE_RECORD* r = FREC_ask_frec_of_object(object);
        // Skips objects without a feature record, the record itself, which must not own itself,
        // and features it already owns, so repeated calls add no duplicates.
        if (r && r != record && FREC_ask_master_feature(r) != record) FREC_add_slave_feature(record, r, false);
    }
}

// The entries of the spreadsheet's listing with no kind: its object attributes.
void objectAttributesOf(Tooling::KRUSpreadsheetData* live, std::vector<UString>* names, std::vector<UString>* values) {
    // The caller owns the three arrays and their texts. An error code is raised only after
    // everything is freed, since raising first would leak them.
    int count = 0;
    TEXT_p_t *kinds = nullptr, *n = nullptr, *v = nullptr;
    int code = Tooling::AskSpreadsheetDataInterface()->ListParameters(live, 1, &count, &kinds, &n, &v);
    for (int i = 0; i < count; ++i) {
        if (!*TEXT_ask_utf8(kinds[i])) {
            names->emplace_back(TEXT_ask_utf8(n[i]));
            values->emplace_back(TEXT_ask_utf8(v[i]));
        }
        TEXT_free(kinds[i]);
        TEXT_free(n[i]);
        TEXT_free(v[i]);
    }
    SM_free(kinds);
    SM_free(n);
    SM_free(v);
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
}

// Gives the table holder back on every way out of the scope, including exceptions. Copying it
// would release the same holder twice.
struct TableHold {
    SteelFeatureRegistrationTable* table;
    ~TableHold() {
        if (table) table->Release();
    }
};

}  // namespace

// Writes 0 to body when one is asked for and returns 0 on each normal exit, so callers learn of
// failures only through exceptions.
int SteelFeatureSpreadsheetParms::CreateBody(const FEATURE_RECORD* constRecord, int, int* body) {
    if (body) *body = 0;
    // Slaves are added to and released from the record below, which needs write access.
    FEATURE_RECORD* record = const_cast<FEATURE_RECORD*>(constRecord);
    if (!record || record->GetParms() != this) return 0;
    FEATURE_RECORD* master = FREC_ask_master_feature(record);
    if (!master) return 0;
    // A suppressed master keeps its spreadsheet feature as it was.
    if (FREC_ask_state(master) & FREC_STATE_SUPPRESSED) return 0;
    // Comes after the early exits, so a suppressed master keeps the flag too. It is set again
    // below only if the import branch ends with associated objects.
    SetSketchOutOfDate(false);

    const std::string file = Utils::GetSteelFeatureRegistrationFileName().str();
    if (file.empty())
        ERROR_raise(__FILE__, __LINE__, REGISTRATION_ERR_FILE, Utils::SteelFeatureRegistrationFileMissing().utf8_str());
    TableHold hold{SteelFeatureRegistrationTable::GetInstance(file.c_str())};
    if (!hold.table) ERROR_raisef(__FILE__, __LINE__, REGISTRATION_ERR_FILE, "Cannot open file %s.", file.c_str());
    // A damaged workbook fails the update: the sketch cannot follow it.
    if (!hold.table->IsValid())
        ERROR_raisef(__FILE__, __LINE__, REGISTRATION_ERR_OPEN, "Cannot open file %s.", hold.table->FileName().c_str());

    PART_part* work = CONTEXT_ask_work_part();
    std::vector<UString> fields{UString("Ship_No"), UString("FEATURE_TYPE")};
    std::vector<UString> wanted{GetShipNumber(), GetSteelFeature()};
    Tooling::KRUSpreadsheetData* rows = nullptr;
    bool read = SteelFeatureSpreadsheetData::ReadSpreadsheet(
        hold.table, fields, wanted, work && PART_ask_units(work) == PART_UNITS_ENGLISH, rows);
    // A failed read, a null result and an empty one are treated alike: a note is left, and the
    // slaves and stored values stay untouched.
    if (!read || !rows || rows->GetMemberNum() == 0) {
        delete rows;
        ERROR_note(__FILE__, __LINE__, 0,
                   FormatC("There is no record for ship number=%s and steel feature type=%s",
                           GetShipNumber().utf8_str(), GetSteelFeature().utf8_str())
                       .c_str());
        return 0;
    }
    // From Init on, data owns rows, so rows must not be deleted here any more.
    SteelFeatureSpreadsheetData data;
    data.Init(rows);

    UString context;
    data.FindSectionTypeAttribute(GetContextEntity(), context);
    std::unique_ptr<Tooling::KRUSpreadsheetData> live(new Tooling::KRUSpreadsheetData());
    bool found = false;
    UString chosen;
    int row = data.GetActiveRow(context, GetSectionType(), &found, chosen);
    // Unlike the missing record above, no row for the context means that the present sketch no
    // longer applies, so it is removed.
    if (row < 0) {
        removeSlaves(record);
        return 0;
    }
    // Must be worked out before SetSectionType, after which both names would be equal. Stored
    // "L100" against chosen "L120" is a change; "l100" against "L100" is not.
    bool sectionChanged = !EqualIgnoringCase(GetSectionType().str(), chosen.str());
    if (sectionChanged) SetSectionType(chosen);
    char* dataFile = nullptr;
    data.GetDataFile(row, &dataFile);
    if (dataFile) {
        // The name is copied and the host string freed first, because SetDataFile can raise.
        std::string name = dataFile;
        SM_free(dataFile);
        ToolingSpreadsheetData_SetDataFile(live.get(), name.c_str());
    }
    // ImportSketch looks among these objects for the sketch in place, to keep it or to replace it.
    for (FEATURE_RECORD* slave : FREC_ask_slave_features(record)) live->AddAssociatedObject(OM_ask_object_tag(slave));

    if (!EqualIgnoringCase(context.str(), GetContextAttribute().str()) || sectionChanged) {
        // The section type is passed by name, so the index 0 is not used.
        SteelFeatureSpreadsheetUtils_ImportSketch(live.get(), &data, context, true, GetSectionType(), 0);
        takeAsSlaves(record, live->GetAssociatedObjects());
        // Reached only if the import did not raise; after a failed import the old attribute stays
        // stored.
        SetContextAttribute(context);
        std::vector<UString> names, values;
        live->GetParameterNameValues(&names, &values);
        // Example for a changed context alone: the library brings W=100 and T=10, and W=150 and
        // R=5 are stored. The result is W=150 and T=10, and R is dropped. After a section change
        // the library values are taken as they are.
        if (!sectionChanged) {
            // Parameters that keep their names keep the user's values.
            std::vector<UString> storedNames, storedValues;
            ReadSpreadsheetProperties(&storedNames, &storedValues);
            for (std::size_t i = 0; i < names.size(); ++i)
                for (std::size_t j = 0; j < storedNames.size(); ++j)
                    if (EqualIgnoringCase(names[i].str(), storedNames[j].str())) {
                        values[i] = storedValues[j];
                        break;
                    }
        }
        WriteSpreadsheetProperties(names, values);
        if (!live->GetAssociatedObjects().empty()) {
            UPDATE_log_object_to_update(OM_ask_object_tag(record));
            SetSketchOutOfDate(true);
        }
    }

    // Read back from storage so that updates with and without an import drive the sketch from the
    // same source.
    std::vector<UString> names, values;
    ReadSpreadsheetProperties(&names, &values);
    // A master without this interface leaves the values as stored. The lists are local copies, and
    // this method does not write them back to the properties.
    if (auto* validator = dynamic_cast<ISpreadsheetValidator*>(master->GetParms()))
        validator->ValidateAndUpdateParameters(names, values, live.get());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // An empty value means no override: the parameter is left as the live spreadsheet has it.
        if (i >= values.size() || values[i].empty()) continue;
        // Key parameters have their own edit call. An unknown name goes to EditParameter, whose
        // "no parameter" code is let pass below.
        Tooling::KRUParameterValue* p = live->FindParameter(names[i]);
        int code = p && p->HasParameterStatus(Tooling::KRUParameterValue::STATUS_KEY)
                       ? live->EditKeyParameter(names[i], values[i])
                       : live->EditParameter(names[i], values[i]);
        // A stored name the spreadsheet no longer has drives nothing.
        if (code && code != TOOLING_ERR_NO_PARAMETER) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    }
    // Runs after the last edit, so that the mapping and the model update work with the final
    // values.
    live->MapParameterAndExpression();
    if (int code = live->UpdateModel(false)) ERROR_raise(__FILE__, __LINE__, code, nullptr);

    // Listed after the edits and the model update, so the stored attributes match the values now
    // in force.
    std::vector<UString> attributeNames, attributeValues;
    objectAttributesOf(live.get(), &attributeNames, &attributeValues);
    WriteSpreadsheetObjectAttributes(attributeNames, attributeValues);
    return 0;
}

}  // namespace Ship
}  // namespace Vemo
