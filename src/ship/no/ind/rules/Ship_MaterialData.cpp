// The material data manager, the common tab reader and the insulation table.
#include "ship/no/ind/rules/Ship_MaterialData.h"

#include <cassert>
#include <cstdio>
#include <string>

#include "ship/no/ind/core/ship_utils_common.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

const char kInsulationTab[] = "InsulationMaterials";
// Sets the cell order of a stored insulation row: index 0 is the name that the lookups compare,
// index 1 the mass density, and so on. Reordering it changes what callers find at each index.
const char* const kInsulationHeaders[] = {"#Material name",         "Mass Density",          "Thickness",
                                          "Thickness Modifiable",   "Contact Face Color",    "Non-contact Face Color",
                                          "Contact Face Attribute", "Non-contact Face Attribute"};

// The first named reference of the dataset whose kind is `reference`; the
// store's named references are all files, whose object type is "DocraFile".
const PDM::NamedReference* fileReference(const PDM::Dataset& dataset, const char* reference,
                                         const char* referenceType) {
    // The caller must pass a non-null kind, as a std::string is built from it. The result points
    // into the dataset and lasts as long as the dataset does.
    if (std::string(referenceType) != "DocraFile") return nullptr;
    for (const PDM::NamedReference& r : dataset.references)
        if (r.type == reference) return &r;
    return nullptr;
}

}  // namespace

MaterialData::~MaterialData() = default;
MaterialDataReader::~MaterialDataReader() = default;

// ---- the common reader -------------------------------------------------

int MaterialDataReader::ReadSpreadsheetTabData(const char* workbook, const char* tab, KRU_sheet_table_t** sheet) const {
    if (!workbook || !tab || !sheet) return MATERIAL_ERR_LOAD;
    // The unit comes from the manager, not from the work part, so the manager has to set m_unit
    // before it starts a load. Without a metric or inch unit there is no tab name to build, and
    // the load fails.
    MaterialDataUnit unit = MaterialDataManager::GetInstance().GetDataUnit();
    if (unit != MATERIAL_UNIT_MM && unit != MATERIAL_UNIT_INCH) return MATERIAL_ERR_LOAD;
    // For a workbook "mat.xls", the tab "FlangeRadius" and millimetres this gives
    // "mat.xls::FlangeRadius_mm".
    std::string name = std::string(workbook) + "::" + tab + (unit == MATERIAL_UNIT_MM ? "_mm" : "_in");
    if (KRU_read_spreadsheet(name.c_str(), sheet) != 0) return MATERIAL_ERR_LOAD;
    return 0;
}

// Fills columns in the order of GetDataParameterNames, one entry for each wanted name, with the
// sheet position of the first header equal to it, letter case ignored. If the sheet's headers are
// Grade, #Material name, the wanted #Material name gets 1 and Grade gets 0. A missing name leaves
// -1 and makes the result an error, so readers use the columns after a 0 result.
int MaterialDataReader::GetParamsColIndexFromSpreadsheet(const KRU_sheet_table_t* sheet,
                                                         std::vector<int>& columns) const {
    if (!sheet) return MATERIAL_ERR_HEADERS;
    std::vector<UString> wanted;
    GetDataParameterNames(wanted);
    if (wanted.empty()) return MATERIAL_ERR_HEADERS;
    int count = 0;
    char** names = nullptr;
    if (TOOLING_SHEET_ask_field_name_list(sheet, &count, &names) != 0) return MATERIAL_ERR_HEADERS;
    std::vector<std::string> header(names, names + count);
    for (int i = 0; i < count; ++i) SM_free(names[i]);
    SM_free(names);
    // Header positions serve as cell columns later, so a sheet with fewer columns than field names
    // is refused.
    if (sheet->n_columns < count) return MATERIAL_ERR_HEADERS;
    columns.clear();
    int result = 0;
    for (const UString& name : wanted) {
        columns.push_back(-1);
        for (std::size_t h = 0; h < header.size(); ++h) {
            if (EqualIgnoringCase(header[h], name.str())) {
                columns.back() = static_cast<int>(h);
                break;
            }
        }
        if (columns.back() == -1) result = MATERIAL_ERR_HEADERS;
    }
    return result;
}

// Splits at the first character of separator, or at a comma when it is null or empty. Pieces are
// not trimmed: "3, 5" gives "3" and " 5". An empty piece in the middle is kept, so "3,,5" gives
// three entries, while a trailing separator adds none: "3,5," gives two. Empty text returns before
// the clear and leaves out untouched, whatever append says.
int MaterialDataReader::ParseStringToStringVector(const UString& text, const char* separator, bool append,
                                                  std::vector<UString>& out) const {
    if (text.empty()) return 0;
    if (!append) out.clear();
    const std::string& s = text.str();
    char sep = separator && *separator ? separator[0] : ',';
    std::size_t at = 0;
    while (true) {
        std::size_t next = s.find(sep, at);
        if (next == std::string::npos) {
            if (at < s.size()) out.emplace_back(s.substr(at));
            break;
        }
        out.emplace_back(s.substr(at, next - at));
        at = next + 1;
    }
    return 0;
}

// A missing cell counts as a comment, which lets IsDataRow skip rows without a first cell. An
// empty but present cell does not match "#", so such a row is still read as data.
bool MaterialDataReader::IsCommentString(const char* cell, const char* marker) const {
    return !cell || (marker && cell[0] == marker[0]);
}

// Turns a short row or an absent cell into an empty text, so rows may have fewer cells than the
// header without the readers checking each one.
UString MaterialDataReader::Cell(const KRU_sheet_row_s* row, int column) {
    if (!row || column < 0 || column >= row->n_cells || !row->cells[column]) return UString();
    return UString(row->cells[column]);
}

bool MaterialDataReader::IsDataRow(const KRU_sheet_row_s* row) const {
    return row && row->n_cells > 0 && !IsCommentString(row->cells[0], "#");
}

// ---- insulation --------------------------------------------------------

int InsulationMaterialData::LoadDataFromSpreadSheet(const char* workbook) {
    InsulationMaterialDataReader reader(this);
    return reader.ReadData(workbook);
}

int InsulationMaterialData::GetInsulationMaterialNames(std::vector<UString>& names) const {
    names.clear();
    if (m_rows.empty()) return MATERIAL_ERR_NO_DATA;
    // One name goes out for each stored row, in sheet order and with duplicates kept, so a
    // position here matches the row's position in GetInsulationMaterialDataTable.
    for (const auto& row : m_rows) names.push_back(row.empty() ? UString() : row[0]);
    return 0;
}

int InsulationMaterialData::GetOneSetInsulationMaterialData(const UString& name, std::vector<UString>& values) const {
    values.clear();
    for (const auto& row : m_rows) {
        if (!row.empty() && EqualIgnoringCase(row[0].str(), name.str())) {
            // The first row of that name wins, and the whole row is copied out, name included, in
            // the order of kInsulationHeaders.
            values = row;
            return 0;
        }
    }
    return MATERIAL_ERR_NO_DATA;
}

InsulationMaterialDataReader::InsulationMaterialDataReader(InsulationMaterialData* data)
    : m_pInsulationMaterialData(data) {
    assert(NULL != m_pInsulationMaterialData);
}

void InsulationMaterialDataReader::GetDataParameterNames(std::vector<UString>& names) const {
    names.assign(std::begin(kInsulationHeaders), std::end(kInsulationHeaders));
}

int InsulationMaterialDataReader::ReadData(const char* workbook) {
    KRU_sheet_table_t* sheet = nullptr;
    int code = ReadSpreadsheetTabData(workbook, kInsulationTab, &sheet);
    if (code != 0) return code;
    std::vector<int> columns;
    code = GetParamsColIndexFromSpreadsheet(sheet, columns);
    if (code == 0) {
        // Cleared after the headers are resolved, so a failed read keeps the rows of an earlier
        // one.
        m_pInsulationMaterialData->m_rows.clear();
        for (int r = 0; r < sheet->n_rows; ++r) {
            const KRU_sheet_row_s* row = sheet->rows[r];
            if (!IsDataRow(row)) continue;
            std::vector<UString> values;
            for (int c : columns) values.push_back(Cell(row, c));
            m_pInsulationMaterialData->m_rows.push_back(std::move(values));
        }
    }
    TOOLING_SHEET_release_memo(sheet);
    return code;
}

// ---- the manager -------------------------------------------------------

MaterialDataManager& MaterialDataManager::GetInstance() {
    static MaterialDataManager manager;
    // The static initializer registers the callback once, on the first call, however often the
    // instance is asked for. The lambda needs no capture because manager has static storage.
    static const bool watching = [] {
        PART_add_start_delete_part_cb([](tag_t, void*) { manager.ForgetWorkbook(); }, nullptr);
        return true;
    }();
    (void)watching;
    return manager;
}

// Retiring empties the slots, and clearing m_fetched makes the next request fetch the workbook
// again in managed mode. The file removed is a fetched local copy; a workbook named directly by
// the customer default is not recorded in m_fetched and stays on disk.
void MaterialDataManager::ForgetWorkbook() {
    RetireTables();
    if (!m_fetched.empty()) std::remove(m_fetched.c_str());
    m_fetched.clear();
}

MaterialDataManager::~MaterialDataManager() { ClearMaterialData(); }

MaterialDataUnit MaterialDataManager::GetWorkPartUnit() const {
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) return MATERIAL_UNIT_NONE;
    switch (PART_ask_units(work)) {
        case PART_UNITS_METRIC:
            return MATERIAL_UNIT_MM;
        case PART_UNITS_ENGLISH:
            return MATERIAL_UNIT_INCH;
        default:
            return MATERIAL_UNIT_NONE;
    }
}

// Moving a table out leaves its slot null, which is what makes GetMaterialData and
// InitMaterialData load it anew. The table object itself keeps its address, so pointers into its
// rows still hold.
void MaterialDataManager::RetireTables() {
    for (auto& table : m_tables)
        if (table) m_retired.push_back(std::move(table));
}

const MaterialData* MaterialDataManager::GetMaterialData(int type) {
    if (type < MATERIAL_STEEL || type > MATERIAL_INSULATION) return nullptr;
    MaterialDataUnit unit = GetWorkPartUnit();
    // The work part can change between calls, so its unit is checked on each one. With the flange
    // table read in millimetres, a request under an inch part retires it and reads
    // "FlangeRadius_in" below.
    if (m_tables[type] && unit != m_unit) RetireTables();
    if (!m_tables[type]) {
        // Must come before the load, because ReadSpreadsheetTabData asks GetDataUnit which tab to
        // open.
        m_unit = unit;
        m_tables[type].reset(CreateMaterialData(type));
        char* workbook = GetMaterialDataFileFullName();
        // A null workbook or a failed load still leaves the new, empty table in its slot. Callers
        // then get a table whose lookups find no data rather than a null pointer.
        if (workbook) m_tables[type]->LoadDataFromSpreadSheet(workbook);
        SM_free(workbook);
    }
    return m_tables[type].get();
}

int MaterialDataManager::InitMaterialData() {
    MaterialDataUnit unit = GetWorkPartUnit();
    if (unit != m_unit) RetireTables();
    m_unit = unit;
    char* workbook = GetMaterialDataFileFullName();
    if (!workbook) return MATERIAL_ERR_LOAD;
    for (int type = MATERIAL_STEEL; type <= MATERIAL_INSULATION; ++type) {
        // Slots already filled are kept, so a repeated call does not read them again. Results of
        // the single loads are not passed on: 0 means that a workbook path was found.
        if (m_tables[type]) continue;
        m_tables[type].reset(CreateMaterialData(type));
        m_tables[type]->LoadDataFromSpreadSheet(workbook);
    }
    SM_free(workbook);
    return 0;
}

// Deletes the retired tables too, which ends the life of every pointer handed out by the lookups.
// Callers must have dropped theirs before this runs.
void MaterialDataManager::ClearMaterialData() {
    for (auto& table : m_tables) table.reset();
    m_retired.clear();
    if (!m_fetched.empty()) std::remove(m_fetched.c_str());
    m_fetched.clear();
}

MaterialData* MaterialDataManager::CreateMaterialData(int type) const {
    switch (type) {
        case MATERIAL_STEEL:
            return new SteelMaterialData();
        case MATERIAL_FLANGE:
            return new FlangeMaterialData();
        // Both callers keep type within the three enum values, so the default stands for
        // insulation.
        default:
            return new InsulationMaterialData();
    }
}

// Returns a string the caller frees with SM_free, or null when no workbook can be named or
// fetched. Outside managed mode it is the customer default with its variables expanded; in managed
// mode it is the path of a local copy.
char* MaterialDataManager::GetMaterialDataFileFullName() {
    try {
        std::string value;
        if (!ZANMGR_is_active()) {
            if (!ReadCustomerDefault("PMAN_Ship_Materials_Spreadsheet_WIN", &value) || value.empty()) return nullptr;
            return ENV_expand_variables(value.c_str());
        }
        // A workbook fetched since the last clear is read again rather than
        // fetched a second time.
        if (!m_fetched.empty()) return SM_string_copy(m_fetched.c_str());
        if (!ReadCustomerDefault("PMAN_Ship_Materials_Spreadsheet_JV", &value) || value.empty()) return nullptr;
        char* path = DownloadJVFileToLocal(value.c_str(), "MSExcel", "excel", "DocraFile", ".xls");
        // The second dataset type is tried when the first yields no file, so an .xls workbook wins
        // over an .xlsx one if the revision has both.
        if (!path) path = DownloadJVFileToLocal(value.c_str(), "MSExcelX", "excel", "DocraFile", ".xlsx");
        // The member gets its own copy of the path, since the caller frees the returned string.
        if (path) m_fetched = path;
        return path;
    } catch (Error::Exception& e) {
        e.SetLocation(__FILE__, __LINE__);
        ERROR_report(e);
        return nullptr;
    }
}

char* MaterialDataManager::DownloadJVFileToLocal(const char* partSpec, const char* datasetType, const char* reference,
                                                 const char* referenceType, const char* extension) const {
    if (!partSpec || !reference || !referenceType || !ZANMGR_is_active()) return nullptr;
    char* managed = nullptr;
    // The part specification is decoded in two steps, first to a managed file name and then to
    // item and revision. Both must be non-empty, as they select the datasets to list.
    if (ZANMGR_decode_cli_part_file(partSpec, &managed) != 0) return nullptr;
    std::string item, revision;
    int code = ZANMGR_decode_part_filename(managed, &item, &revision, nullptr, nullptr);
    SM_free(managed);
    if (code != 0 || item.empty() || revision.empty()) return nullptr;
    std::vector<PDM::Dataset> datasets;
    if (ZANMGR_list_datasets(item.c_str(), revision.c_str(), &datasets) != 0) return nullptr;
    for (const PDM::Dataset& dataset : datasets) {
        if (!datasetType || dataset.type != datasetType) continue;
        const PDM::NamedReference* ref = fileReference(dataset, reference, referenceType);
        // A dataset of the right type without the wanted reference is passed over, and the search
        // goes on with the next one.
        if (!ref) continue;
        char* local = nullptr;
        code = ZANMGR_export_named_ref(item.c_str(), revision.c_str(), dataset.name.c_str(), ref->type.c_str(),
                                       ref->name.c_str(), nullptr, extension ? extension : "", &local);
        if (code == 0) return local;
        // A failed export is logged and ends the search, even if later datasets would match; the
        // null result lets the caller try its other dataset type.
        ERROR_note(__FILE__, __LINE__, code, ERROR_decode(code));
        return nullptr;
    }
    return nullptr;
}

}  // namespace Ship
}  // namespace Vemo
