// The steel-feature spreadsheet sub-builder: section types offered by the
// context attribute, the live parameter spreadsheet and its cached state,
// the preview sketch, and the steel spreadsheet feature it commits.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_pdm.h"
#include "ship/no/ind/rules/Ship_SteelFeatureSpreadsheetUtils.h"
#include "vemo/debug.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

using Ship::EqualIgnoringCase;
using Ship::SteelFeatureSpreadsheetParms;
using Ship::SteelSpreadsheetDataFactory;

namespace {
// The context attribute a builder starts with when no feature is edited; it stays until a real
// attribute is looked up or set.
const char kNoData[] = "NO_DATA";

// Takes over the text: it is copied and then freed, so the caller must not use the pointer again.
// A null text reads as an empty string.
std::string hostString(char* text) {
    std::string out = text ? text : "";
    SM_free(text);
    return out;
}

// Null both for no record and for a record of another class, so callers need only one test before
// they use the parameters.
SteelFeatureSpreadsheetParms* spreadsheetParmsOf(FEATURE_RECORD* record) {
    return record ? dynamic_cast<SteelFeatureSpreadsheetParms*>(record->GetParms()) : nullptr;
}

// Hiding means moving the sketch, each piece of its geometry and the body of the record to the
// last layer. They stay where they are only when the debug token is on and the check level is at
// least 1; either one alone still hides them.
void hideSlave(FEATURE_RECORD* record) {
    if (RDEBUG_is_token_on("Ship_Spreadsheet_ShowSketch") && RDEBUG_ask_check_level() >= 1) return;
    if (tag_t sketch = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(record))) {
        PART_set_layer(sketch, PART_LAYER_LAST);
        for (tag_t member : SKETCH_ask_geometry(sketch)) PART_set_layer(member, PART_LAYER_LAST);
    }
    if (tag_t body = FREC_ask_body(record)) PART_set_layer(body, PART_LAYER_LAST);
}

const Tooling::SpreadsheetDataInterface* api() { return Tooling::AskSpreadsheetDataInterface(); }

// Key edits that find no row leave the data as it was: a restored value the
// data file no longer offers is not an error of the caller.
void raiseUnless(int code, int tolerated) {
    // Zero always passes. With a tolerated code of 0 nothing else does, so such a caller gets an
    // error for every non-zero code.
    if (code && code != tolerated) ERROR_raise(__FILE__, __LINE__, code, nullptr);
}
}  // namespace

char* SteelFeatureSpreadsheetBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

// Loads the registration table, the rows of the steel type and the live data, in that order
// because each is read from the one before, then fills the builder from the feature if there is
// one. The texts are checked before the undo mark is set, so only the loading is rolled back on an
// error.
void SteelFeatureSpreadsheetBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record, const char* steelType,
                                                const char* shipNumber, const char* registrationFile) {
    init_feat_builder(part, nullptr);
    // A null text and an empty file name raise different codes. An empty steel type or ship number
    // is let through here.
    if (!shipNumber || !registrationFile || !steelType)
        ERROR_raise(__FILE__, __LINE__, Ship::REGISTRATION_ERR_OPEN,
                    "Ship No or registration file name connot be NULL");
    if (!*registrationFile)
        ERROR_raise(__FILE__, __LINE__, Ship::REGISTRATION_ERR_FILE,
                    Ship::Utils::SteelFeatureRegistrationFileMissing().utf8_str());
    SetRegFile(registrationFile);
    SetSteelType(steelType);
    SetShipNumber(shipNumber);
    SetParamNameCount(0);
    SetParamValueCount(0);
    SetObjectCount(0);
    // The mark lets the handler below take back the fields set from here on; it is deleted on both
    // ways out.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "");
    try {
        SteelFeatureRegistrationTable* table = SteelFeatureRegistrationTable::GetInstance(registrationFile);
        if (!table)
            ERROR_raisef(__FILE__, __LINE__, Ship::REGISTRATION_ERR_FILE, "Cannot open file %s.", registrationFile);
        // The member is written directly and not through a setter, so the object is logged first;
        // without that the undo to the mark could not bring the old pointer back.
        OM::OM__log(this);
        m_regTable = table;
        SteelFeatureSpreadsheetData* data = nullptr;
        int rows = 0;
        Ship::SteelFeatureSpreadsheetUtils_LoadSteelFeatureSpreadsheetData(table, GetShipNumber(), GetSteelType(),
                                                                          &data, &rows);
        // From here the builder owns the data. A type without rows is no error at this point, it
        // only leaves the steel type marked as not valid.
        SetRegData(data);
        SetValidSteelType(rows > 0);
        // The live data belongs to this local until SetKRUData takes it, so a load that throws has
        // to delete it here; the outer handler sees only the members.
        KRUSpreadsheetData* live = nullptr;
        try {
            Ship::SteelFeatureSpreadsheetUtils_LoadKRUData(data, record, GetContextAttribute(), m_sectionType, &live);
        } catch (...) {
            delete live;
            throw;
        }
        SetKRUData(live);
        // The cache must be filled before the feature is read: that step selects a section type,
        // which first writes the cached values back into the live data.
        CacheKRUData();
        if (record) {
            // The builder is tied to the record only now, after the loading has succeeded; the
            // first call above passed no record.
            init_feat_builder(part, record);
            ConvertFrecToBuilderData(record);
        } else {
            SetContextAttribute(kNoData);
        }
        UNDO_ZAN_delete_mark(mark, "");
    } catch (Error::Exception& e) {
        // The undo takes the fields back; what they pointed to goes with them.
        delete m_spreadsheetData;
        delete m_regData;
        if (m_regTable) GetRegTable()->Release();
        UNDO_ZAN_undo_to_mark(mark, "");
        UNDO_ZAN_delete_mark(mark, "");
        // Cleared after the undo, so that a later implement_destroy finds nothing to release a
        // second time.
        m_spreadsheetData = nullptr;
        m_regData = nullptr;
        m_regTable = nullptr;
        e.SetLocation(__FILE__, __LINE__);
        throw;
    }
}

// Finds the part, ship number and registration file for the full InitCreate. Without a steel type,
// without both tags, or when no part can be found, it returns silently and the builder stays
// uninitialised, so a caller cannot tell from an error that nothing was loaded.
void SteelFeatureSpreadsheetBuilder::InitCreate(const char* steelType, unsigned int feature, unsigned int partTag) {
    if (!steelType || (!feature && !partTag)) return;
    FEATURE_RECORD* record = nullptr;
    CM_part* part = nullptr;
    std::string shipNumber;
    if (feature) {
        record = FREC_ask_frec_of_object(feature);
        // An edited feature keeps the ship number it was made with. The setting below is read only
        // when there is no such feature or its number is empty.
        if (SteelFeatureSpreadsheetParms* parms = spreadsheetParmsOf(record)) shipNumber = parms->GetShipNumber().str();
        if (record) part = record->GetPart();
    }
    if (shipNumber.empty()) shipNumber = hostString(PMAN_ask_string("PMAN_Ship_Number"));
    // The part of the feature wins; the part tag counts only when the feature gave none.
    if (!part && partTag) {
        OM::Object* o = TAG_ask_pointer_of_tag(partTag);
        if (auto* p = dynamic_cast<PART_part*>(o)) part = PART_ask_cm_part_of_part_p(p);
    }
    if (!part) return;
    std::string file = Ship::Utils::GetSteelFeatureRegistrationFileName().str();
    InitCreate(part, record, steelType, shipNumber.c_str(), file.c_str());
}

// Each pointer is given up in its own way: the live data through the interface, the registration
// data by delete, and the table by Release, as it came from GetInstance. All are set to null, so a
// second call does nothing.
void SteelFeatureSpreadsheetBuilder::implement_destroy() {
    if (m_spreadsheetData) api()->Release(m_spreadsheetData);
    m_spreadsheetData = nullptr;
    delete m_regData;
    m_regData = nullptr;
    if (m_regTable) GetRegTable()->Release();
    m_regTable = nullptr;
}

// ---- section types ------------------------------------------------------------

void SteelFeatureSpreadsheetBuilder::UpdateAvailableSectionTypes() {
    // Without registration data the list and the context attribute stay as they are.
    if (!m_regData) return;
    UString attribute;
    std::vector<UString> candidates;
    GetPossibleContextAttributes(candidates);
    // The candidates come first; the context entity is asked only when there are none.
    if (candidates.empty())
        m_regData->FindSectionTypeAttribute(GetContextEntity(), attribute);
    else
        m_regData->FindSectionTypeAttribute(candidates, attribute);
    // The list depends on the attribute and the steel type together, so it is kept only when both
    // match the last lookup, ignoring case. The same attribute under another steel type still
    // refills it.
    if (EqualIgnoringCase(attribute.str(), GetLastUsedContextAttribute().str()) &&
        EqualIgnoringCase(GetSteelType().str(), GetLastUsedSteelType().str()))
        return;
    SetLastUsedContextAttribute(attribute);
    SetContextAttribute(attribute);
    SetLastUsedSteelType(GetSteelType());
    int count = 0;
    char** names = nullptr;
    m_regData->GetSectionType(attribute, &count, &names);
    // Emptied first so that a shorter list leaves no old names behind: after five types, a refill
    // with three gives a count of three. Each name and then the array itself are freed here once
    // copied.
    SetAvailableSectionTypesCount(0);
    for (int i = 0; i < count; ++i) {
        SetAvailableSectionType(i, names[i]);
        SM_free(names[i]);
    }
    SM_free(names);
}

// Refreshes the list, then hands out an array with a copy of each text, both for the caller to
// free. With no types the pointer is null and nothing is allocated.
int SteelFeatureSpreadsheetBuilder::GetAvailableSectionTypes(TEXT_s*** types) {
    UpdateAvailableSectionTypes();
    int count = GetAvailableSectionTypesCountNoUpdate();
    *types = nullptr;
    if (count == 0) return 0;
    *types = static_cast<TEXT_s**>(SM_alloc(count * sizeof(TEXT_s*)));
    for (int i = 0; i < count; ++i) (*types)[i] = GetAvailableSectionTypeNoUpdate(i).copy();
    return count;
}

int SteelFeatureSpreadsheetBuilder::GetAvailableSectionTypesCount() {
    UpdateAvailableSectionTypes();
    return GetAvailableSectionTypesCountNoUpdate();
}

// The result is emptied first, so an index out of range gives an empty text and not what the
// caller passed in.
void SteelFeatureSpreadsheetBuilder::GetAvailableSectionType(int index, UString& type) {
    type = UString();
    UpdateAvailableSectionTypes();
    if (index >= 0 && index < GetAvailableSectionTypesCountNoUpdate()) type = GetAvailableSectionTypeNoUpdate(index);
}

// Reads the list as it stands, without the lookup that could refill it and change the context
// attribute. Loops use this one so that the list cannot change under them.
UString SteelFeatureSpreadsheetBuilder::GetAvailableSectionTypeNoUpdate(int index) const {
    if (index < 0 || index >= GetAvailableSectionTypesCountNoUpdate()) return UString();
    return GetAvailableSectionType(index);
}

// Asking for the count refreshes the list once; the loop then reads it unchanged. Gives the first
// index that matches ignoring case, or -1.
int SteelFeatureSpreadsheetBuilder::FindSectionType(const UString& type) {
    int count = GetAvailableSectionTypesCount();
    for (int i = 0; i < count; ++i)
        if (EqualIgnoringCase(GetAvailableSectionTypeNoUpdate(i).str(), type.str())) return i;
    return -1;
}

// The index counts in the list of available types. Setting it, even to the same value, resets the
// builder: an imported sketch is deleted and the live data moves to the data file of the new row,
// so values to be kept must be set afterwards.
void SteelFeatureSpreadsheetBuilder::SetSectionType(int index) {
    OM::OM__log(this);
    m_sectionType = index;
    ResetBuilderData();
}

void SteelFeatureSpreadsheetBuilder::GetPossibleContextAttributes(std::vector<UString>& attributes) const {
    attributes.clear();
    for (int i = 0; i < GetPossibleContextAttributeCount(); ++i) attributes.push_back(GetPossibleContextAttribute(i));
}

// ---- the live data and its cached state --------------------------------------

void SteelFeatureSpreadsheetBuilder::CacheKRUData() {
    // The counterpart of RestoreKRUData: live data to cached fields. Without live data the cache
    // keeps its last state.
    if (!m_spreadsheetData) return;
    std::vector<UString> names, values;
    m_spreadsheetData->GetParameterNameValues(&names, &values);
    SetParamNameCount(static_cast<int>(names.size()));
    SetParamValueCount(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        SetParamName(static_cast<int>(i), names[i]);
        SetParamValue(static_cast<int>(i), values[i]);
    }
    const std::vector<tag_t>& objects = m_spreadsheetData->GetAssociatedObjects();
    SetObjectCount(0);
    for (std::size_t i = 0; i < objects.size(); ++i) SetObjectTag(static_cast<int>(i), objects[i]);
}

// Writes the cached names, values and objects back into the live data. Names are matched ignoring
// case, and a cached name that the live data does not have is skipped.
void SteelFeatureSpreadsheetBuilder::RestoreKRUData() {
    if (!m_spreadsheetData) return;
    std::vector<Tooling::KRUParameterValue> parameters;
    m_spreadsheetData->GetParameterNameValues(&parameters);
    struct Found {
        const Tooling::KRUParameterValue* parameter;
        UString value;
    };
    // The matches are collected before the first edit. They point into the local list of
    // parameters, which the edits do not touch.
    std::vector<Found> found;
    for (int i = 0; i < GetParamNameCount(); ++i) {
        UString name = GetParamName(i);
        for (const auto& p : parameters)
            if (EqualIgnoringCase(p.GetName().str(), name.str())) {
                // A name without a value gets an empty text: with three names and two values the
                // third parameter is set to empty.
                found.push_back({&p, i < GetParamValueCount() ? GetParamValue(i) : UString()});
                break;
            }
    }
    // Keys go first because they choose the row; the other values are then set on top of that row.
    // The other way round, a key edit could replace values just restored.
    for (const Found& f : found)
        if (f.parameter->IsKeyPara() && !f.parameter->HasHiddenValue())
            raiseUnless(m_spreadsheetData->EditKeyParameter(f.parameter->GetName(), f.value), TOOLING_ERR_NO_ROW);
    // Hidden values and those with the attribute status are left alone. Here no error code is
    // tolerated, unlike for the keys.
    for (const Found& f : found)
        if (!f.parameter->IsKeyPara() && !f.parameter->HasHiddenValue() &&
            !f.parameter->HasParameterStatus(Tooling::KRUParameterValue::STATUS_ATTRIBUTE))
            raiseUnless(m_spreadsheetData->EditParameter(f.parameter->GetName(), f.value), 0);
    std::vector<tag_t> objects;
    for (int i = 0; i < GetObjectCount(); ++i) objects.push_back(GetObjectTag(i));
    // The objects and then the mapping to expressions come last, when all values are in place.
    m_spreadsheetData->SetAssociatedObjects(objects);
    m_spreadsheetData->MapParameterAndExpression();
}

void SteelFeatureSpreadsheetBuilder::ResetBuilderData() {
    // Brings the live data up to the cache first, including the cached object tags, so that the
    // deletion below works on the objects the builder lists.
    RestoreKRUData();
    if (m_spreadsheetData) Ship::SteelFeatureSpreadsheetUtils_DeleteImportedSketch(m_spreadsheetData, true);
    SetObjectCount(0);
    if (!m_spreadsheetData) return;
    // The row follows from the context attribute and the section type together, so both must be
    // set before this runs. Without registration data it is -1, which also keeps the next test
    // from using the null pointer.
    int row = m_regData ? m_regData->GetActiveRow(GetContextAttribute(), m_sectionType) : -1;
    if (row < 0 || m_regData->IsDataFileNone(row)) {
        m_spreadsheetData->ClearData();
    } else {
        char* file = nullptr;
        m_regData->GetDataFile(row, &file);
        // A row with an empty file name is treated like one marked as having no data file: the
        // live data is cleared.
        std::string name = hostString(file);
        if (name.empty())
            m_spreadsheetData->ClearData();
        else
            Ship::ToolingSpreadsheetData_SetDataFile(m_spreadsheetData, name.c_str());
    }
    // The parameters are now those of the new data file, so the cached names and values of the old
    // one are replaced.
    CacheKRUData();
}

// Empties the live data and the object list but leaves the cached names and values; unlike
// ResetBuilderData it loads no data file.
void SteelFeatureSpreadsheetBuilder::ClearBuilderData() {
    if (m_spreadsheetData) Ship::SteelFeatureSpreadsheetUtils_DeleteImportedSketch(m_spreadsheetData, true);
    SetObjectCount(0);
    if (m_spreadsheetData) m_spreadsheetData->ClearData();
}

void SteelFeatureSpreadsheetBuilder::AttachKRUData(KRUSpreadsheetData* data) {
    // The builder owns its data: the one it replaces ends here.
    if (data != m_spreadsheetData) replaceLiveData(data);
    if (!data || !m_regData) return;
    int row = m_regData->GetActiveRow(GetContextAttribute(), m_sectionType);
    if (row < 0) return;
    char* file = nullptr;
    m_regData->GetDataFile(row, &file);
    std::string name = hostString(file);
    if (!name.empty()) Ship::ToolingSpreadsheetData_SetDataFile(data, name.c_str());
}

// Sets the value in the cache, then in the live data, and reads everything back. The cache is
// written first so that the value is kept even when there is no live data. Names must match
// exactly here, case included.
void SteelFeatureSpreadsheetBuilder::EditParameterValue(const UString& name, const UString& value, bool key) {
    for (int i = 0; i < GetParamNameCount(); ++i)
        if (GetParamName(i) == name && i < GetParamValueCount()) SetParamValue(i, value);
    if (!m_spreadsheetData) return;
    TEXT_p_t n = name.copy(), v = value.copy();
    int code = key ? api()->EditKeyParameter(m_spreadsheetData, n, v) : api()->EditParameter(m_spreadsheetData, n, v);
    // The copies are freed before the code is looked at, since raising leaves the method.
    TEXT_free(n);
    TEXT_free(v);
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    if (int refreshed = api()->Refresh(m_spreadsheetData)) ERROR_raise(__FILE__, __LINE__, refreshed, nullptr);
    // One edit, above all of a key, can change other parameters as well, so the whole cache is
    // read again.
    CacheKRUData();
}

void SteelFeatureSpreadsheetBuilder::GetImportedSketches(int* count, tag_t** tags) const {
    *count = GetObjectCount();
    if (*count == 0) return;  // no array: the caller's stays as it was
    *tags = static_cast<tag_t*>(SM_alloc(*count * sizeof(tag_t)));
    for (int i = 0; i < *count; ++i) (*tags)[i] = GetObjectTag(i);
}

// ---- the sketch ------------------------------------------------------------

bool SteelFeatureSpreadsheetBuilder::ImportSketch() {
    // The import works on the live data, so the cached values have to be written there first.
    RestoreKRUData();
    bool imported = Ship::SteelFeatureSpreadsheetUtils_ImportSketch(m_spreadsheetData, m_regData, GetContextAttribute(),
                                                                    false, UString(), m_sectionType);
    const std::vector<tag_t>& objects = m_spreadsheetData->GetAssociatedObjects();
    // The list is renewed whatever the import returned, so it shows the objects the live data now
    // holds.
    SetObjectCount(0);
    for (std::size_t i = 0; i < objects.size(); ++i) SetObjectTag(static_cast<int>(i), objects[i]);
    return imported;
}

void SteelFeatureSpreadsheetBuilder::DeleteImportedSketch() {
    // Writes the cached object tags into the live data first, so that the sketch deleted is the
    // one this builder lists.
    RestoreKRUData();
    if (m_spreadsheetData) Ship::SteelFeatureSpreadsheetUtils_DeleteImportedSketch(m_spreadsheetData, true);
    SetObjectCount(0);
}

// Releases the old data before the new pointer is stored, so the pointer already held must not be
// passed in; AttachKRUData tests for that. The object is logged before the member changes, as the
// undo needs.
void SteelFeatureSpreadsheetBuilder::replaceLiveData(KRUSpreadsheetData* data) {
    if (m_spreadsheetData) api()->Release(m_spreadsheetData);
    OM::OM__log(this);
    m_spreadsheetData = data;
}

// Loads the rows of the new type before anything is given up. A type without rows leaves the old
// steel type, its data and the sketch as they were.
void SteelFeatureSpreadsheetBuilder::ResetSteelType(const UString& type) {
    SteelFeatureSpreadsheetData* data = nullptr;
    int rows = 0;
    Ship::SteelFeatureSpreadsheetUtils_LoadSteelFeatureSpreadsheetData(GetRegFile().utf8_str(), GetShipNumber(), type,
                                                                      &data, &rows);
    if (rows > 0) {
        if (m_spreadsheetData) Ship::SteelFeatureSpreadsheetUtils_DeleteImportedSketch(m_spreadsheetData, true);
        SetObjectCount(0);
        replaceLiveData(nullptr);
        delete m_regData;
        SetRegData(data);
        SetValidSteelType(true);
        KRUSpreadsheetData* live = nullptr;
        try {
            // No record is passed, so the new live data does not start from the values of an
            // edited feature.
            Ship::SteelFeatureSpreadsheetUtils_LoadKRUData(data, nullptr, GetContextAttribute(), m_sectionType, &live);
        } catch (...) {
            delete live;
            throw;
        }
        replaceLiveData(live);
        SetSteelType(type);
    } else {
        delete data;
    }
    // After a change the steel type differs from the last one used, so the list of section types
    // is refilled even if the context attribute is the same.
    UpdateAvailableSectionTypes();
    CacheKRUData();
}

// ---- the edited feature --------------------------------------------------------

void SteelFeatureSpreadsheetBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    ReadSpreadsheetDataFromFrec(record, GetRegFile().utf8_str());
}

// Rebuilds the state of the builder from the parameters of an edited feature: context, section
// type, saved values, then the sketch. The order matters, as choosing the section type resets what
// the later steps fill in. The file name is not used.
void SteelFeatureSpreadsheetBuilder::ReadSpreadsheetDataFromFrec(FEATURE_RECORD* record, const char*) {
    SteelFeatureSpreadsheetParms* parms = spreadsheetParmsOf(record);
    if (!parms || !m_regData) return;
    tag_t sketch = parms->GetSketchTag();
    UString attribute;
    m_regData->FindSectionTypeAttribute(parms->GetContextEntity(), attribute);
    SetContextAttribute(attribute);
    // Must be set before the section type is searched: that search refreshes the list and, without
    // candidates, takes the attribute from this entity.
    SetContextEntity(parms->GetContextEntity());
    int index = FindSectionType(parms->GetSectionType());
    bool importAnew = false;
    // The saved type is no longer offered. With no types at all this is an error; otherwise the
    // first type is taken with a warning and the sketch is imported again.
    if (index < 0) {
        if (GetAvailableSectionTypesCountNoUpdate() == 0)
            ERROR_raisef(__FILE__, __LINE__, 3685274,
                         "There are no section types defined for the %s feature in the ship library that match the "
                         "current context attribute: '%s'",
                         parms->GetSteelFeature().utf8_str(), GetContextAttribute().utf8_str());
        ERROR_note(__FILE__, __LINE__, 0,
                   ("WARNING: There is no record for this combination of context attribute: '" +
                    GetContextAttribute().str() + "' and section type: '" + parms->GetSectionType().str() +
                    "' in the ship library.  This is likely caused by a change to the context attribute, and a new "
                    "section type will be selected.")
                       .c_str());
        // The slaves belong to the type that is gone. Each is released from the feature and then
        // put down for deletion.
        for (FEATURE_RECORD* slave : FREC_ask_slave_features(record)) {
            FREC_release_slave_feature(record, slave);
            CM_update_add_frec_to_delete(slave);
        }
        importAnew = true;
        index = 0;
    }
    // This loads the data file of the type and refills the cache from it, so the saved values can
    // only be read in after it.
    SetSectionType(index);
    std::vector<UString> names, values;
    parms->ReadSpreadsheetProperties(&names, &values);
    SetParamNameCount(static_cast<int>(names.size()));
    SetParamValueCount(static_cast<int>(values.size()));
    if (sketch) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            SetParamName(static_cast<int>(i), names[i]);
            SetParamValue(static_cast<int>(i), values[i]);
        }
    }
    // A new import reads the cache just filled. Otherwise the existing slaves become the objects,
    // numbered from 0, and are hidden.
    if (importAnew) {
        ImportSketch();
    } else {
        SetObjectCount(0);
        int i = 0;
        for (FEATURE_RECORD* slave : FREC_ask_slave_features(record)) {
            SetObjectTag(i++, OM_ask_object_tag(slave));
            hideSlave(slave);
        }
    }
    // Sends the saved values and the objects found above to the live data, which until now may
    // hold those of the data file.
    RestoreKRUData();
}

// The record must have parameters of this class, as they are used untested: commit_feature either
// made it with that class or checked it.
void SteelFeatureSpreadsheetBuilder::writeFeature(FEATURE_RECORD* record, const std::vector<UString>& names,
                                                  const std::vector<UString>& values) {
    SteelFeatureSpreadsheetParms* parms = spreadsheetParmsOf(record);
    parms->SetContextAttribute(GetContextAttribute());
    parms->SetShipNumber(GetShipNumber());
    parms->SetSteelFeature(GetSteelType());
    parms->SetContextEntity(GetContextEntity());
    // The section types of the context the sketch was imported for: a type
    // the feature does not find again on its next build would import the
    // sketch anew and leave it out of date for that build.
    UString sectionType;
    GetAvailableSectionType(m_sectionType, sectionType);
    parms->SetSectionType(sectionType);
    parms->WriteSpreadsheetProperties(names, values);
}

// Creates the feature when the record is null, and otherwise edits the one given. Both ways write
// the parameters first, import the sketch and make its features slaves of this one. Creating ends
// with an update; editing only marks the feature for one.
int SteelFeatureSpreadsheetBuilder::commit_feature(FEATURE_RECORD** record) {
    if (!record) return ERROR_NULL_PTR;
    if (!*record) {
        FEATURE_RECORD* made = nullptr;
        if (int code = CM_create_frec(ask_cm_part(), Ship::SteelFeatureSpreadsheetParmsClassId, &made)) return code;
        *record = made;
        init_feat_builder(ask_cm_part(), made);
        FREC_set_name(made, SteelFeatureSpreadsheetParms::kName);
        std::vector<UString> names, values;
        // A new feature takes its values from the cache; a name without a value is saved with an
        // empty text.
        for (int i = 0; i < GetParamNameCount(); ++i) {
            names.push_back(GetParamName(i));
            values.push_back(i < GetParamValueCount() ? GetParamValue(i) : UString());
        }
        writeFeature(made, names, values);
        ImportSketch();
        for (int i = 0; i < GetObjectCount(); ++i) {
            // Objects without a feature are skipped, and so is the new feature itself, which must
            // not become its own slave.
            FEATURE_RECORD* slave = FREC_ask_frec_of_object(GetObjectTag(i));
            if (slave && slave != made) FREC_add_slave_feature(made, slave, false);
        }
        if (int code = CM_include_frec(made, true)) return code;
        if (int code = CM_apply_frec(made, true)) return code;
        UPDATE_log_object_created(OM_ask_object_tag(made));
        return UPDATE_do_update();
    }
    FEATURE_RECORD* edited = *record;
    if (!spreadsheetParmsOf(edited)) return FEATURE_ERR_NOT_OF_CLASS;
    std::vector<UString> names, values;
    // For an edit the values come from the live data and not from the cache.
    if (m_spreadsheetData) m_spreadsheetData->GetParameterNameValues(&names, &values);
    writeFeature(edited, names, values);
    ImportSketch();
    std::vector<FEATURE_RECORD*> imported;
    for (int i = 0; i < GetObjectCount(); ++i)
        if (FEATURE_RECORD* r = FREC_ask_frec_of_object(GetObjectTag(i))) imported.push_back(r);
    // Only features not yet under this one are added, so that a slave kept by the import is not
    // attached twice.
    for (FEATURE_RECORD* r : imported)
        if (r != edited && FREC_ask_master_feature(r) != edited) FREC_add_slave_feature(edited, r, false);
    // What the import no longer lists goes. With slaves A and B and an import of B and C, C was
    // added above, B stays, and A is released and put down for deletion.
    for (FEATURE_RECORD* slave : FREC_ask_slave_features(edited)) {
        if (std::find(imported.begin(), imported.end(), slave) != imported.end()) continue;
        FREC_release_slave_feature(edited, slave);
        CM_update_add_frec_to_delete(slave);
    }
    UPDATE_log_object_to_update(OM_ask_object_tag(edited));
    return 0;
}

// Saves the listed parameters whose kind text is empty as the object attributes of the feature.
// Does nothing without live data or when the builder has no record of this class.
void SteelFeatureSpreadsheetBuilder::SetParmsCachedSpreadsheetObjectAttributes() {
    SteelFeatureSpreadsheetParms* parms = spreadsheetParmsOf(get_frec());
    if (!parms || !m_spreadsheetData) return;
    int count = 0;
    TEXT_p_t *kinds = nullptr, *n = nullptr, *v = nullptr;
    int code = api()->ListParameters(m_spreadsheetData, 1, &count, &kinds, &n, &v);
    std::vector<UString> names, values;
    for (int i = 0; i < count; ++i) {
        if (!*TEXT_ask_utf8(kinds[i])) {
            names.emplace_back(TEXT_ask_utf8(n[i]));
            values.emplace_back(TEXT_ask_utf8(v[i]));
        }
        // All three texts are freed for each entry, whether it was kept or not, and the error is
        // raised only after the arrays are freed too.
        TEXT_free(kinds[i]);
        TEXT_free(n[i]);
        TEXT_free(v[i]);
    }
    SM_free(kinds);
    SM_free(n);
    SM_free(v);
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    parms->WriteSpreadsheetObjectAttributes(names, values);
}

// ---- comparing and copying sub-builders ---------------------------------------

bool SteelFeatureSpreadsheetBuilder::DoesEntityUseSameContextAttribute(tag_t entity) const {
    if (!m_regData) return false;
    // Without a context entity, or for that very entity, the answer is yes without a lookup.
    // Another entity has to lead to the same attribute, ignoring case.
    if (GetContextEntity() && GetContextEntity() != entity) {
        UString attribute;
        m_regData->FindSectionTypeAttribute(entity, attribute);
        return EqualIgnoringCase(attribute.str(), GetContextAttribute().str());
    }
    return true;
}

// Texts are compared ignoring case and parameters by position, so the same ones in another order
// count as different. The context entities are not compared: builders on two entities can be
// equal.
bool SteelFeatureSpreadsheetBuilder::IsEqual(const SteelFeatureSpreadsheetBuilder* other) const {
    if (!other) return false;
    auto same = [](const UString& a, const UString& b) { return EqualIgnoringCase(a.str(), b.str()); };
    if (m_sectionType != other->m_sectionType || m_validSteelType != other->m_validSteelType ||
        !same(GetContextAttribute(), other->GetContextAttribute()) || !same(GetSteelType(), other->GetSteelType()) ||
        !same(GetShipNumber(), other->GetShipNumber()) || !same(GetRegFile(), other->GetRegFile()) ||
        GetParamNameCount() != other->GetParamNameCount())
        return false;
    for (int i = 0; i < GetParamNameCount(); ++i) {
        if (!same(GetParamName(i), other->GetParamName(i))) return false;
        // Values are compared only where both sides have one.
        if (i < GetParamValueCount() && i < other->GetParamValueCount() &&
            !same(GetParamValue(i), other->GetParamValue(i)))
            return false;
        if (i < GetObjectCount() && i < other->GetObjectCount() && GetObjectTag(i) != other->GetObjectTag(i))
            return false;
    }
    return true;
}

void SteelFeatureSpreadsheetBuilder::Copy(SteelFeatureSpreadsheetBuilder* other) {
    if (!other) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    // The parameters are copied from the live data of the other builder at the end, so its cached
    // edits must be in there first.
    other->RestoreKRUData();
    SetShipNumber(other->GetShipNumber());
    SetRegFile(other->GetRegFile());
    // Comes before the context is copied, because changing the type looks up the section types and
    // can set a context attribute of its own.
    if (GetSteelType() != other->GetSteelType()) ResetSteelType(other->GetSteelType());
    std::vector<UString> candidates;
    other->GetPossibleContextAttributes(candidates);
    SetPossibleContextAttributeCount(0);
    for (std::size_t i = 0; i < candidates.size(); ++i) SetPossibleContextAttribute(static_cast<int>(i), candidates[i]);
    SetContextEntity(other->GetContextEntity());
    // With the last used attribute and type copied along with the list, the next refresh sees no
    // change and keeps the copied list.
    SetLastUsedContextAttribute(other->GetLastUsedContextAttribute());
    SetLastUsedSteelType(other->GetLastUsedSteelType());
    SetContextAttribute(other->GetContextAttribute());
    SetAvailableSectionTypesCount(0);
    for (int i = 0; i < other->GetAvailableSectionTypesCountNoUpdate(); ++i)
        SetAvailableSectionType(i, other->GetAvailableSectionTypeNoUpdate(i));
    // Needs the copied context attribute to find its row, and loads that row's data file, so the
    // parameters can only be copied after it.
    SetSectionType(other->GetSectionType());
    SetValidSteelType(other->IsSteelTypeValid());
    // Fetched only now, since a change of steel type replaces the live data and an earlier pointer
    // would be stale.
    KRUSpreadsheetData* mine = m_spreadsheetData;
    KRUSpreadsheetData* theirs = other->GetKRUData();
    int count = mine ? mine->GetNumParameters() : 0;
    // Parameters are paired by position, so the counts must agree. Missing live data counts as
    // zero: with none on either side there is nothing to copy and no error.
    if (count != (theirs ? theirs->GetNumParameters() : 0))
        ERROR_raise(__FILE__, __LINE__, 3685267, "Spreadsheet parameter value count different");
    for (int i = 0; i < count; ++i) mine->GetParameter(i)->copy(*theirs->GetParameter(i));
    CacheKRUData();
}

}  // namespace ShipJA
}  // namespace Vemo
