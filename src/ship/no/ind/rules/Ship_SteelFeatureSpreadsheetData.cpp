// The registration workbook of library-driven steel features and the
// lookups on its rows.
#include "ship/no/ind/rules/Ship_SteelFeatureSpreadsheetData.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_pdm.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// Stands in for an empty cell from filterSheets on, so the lookups can tell such a cell apart;
// contextRange uses the rows whose context reads this as the fallback block.
const char kNoData[] = "NO_DATA";

// A text of nothing but blanks comes back empty through the early return; without it, substr would
// be called with npos as its start and throw.
std::string trimSpreadsheetText(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The length test comes first, so a text shorter than the prefix fails without being compared.
bool startsCaseBlind(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && EqualIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Only a regular file counts: a directory of that name gives false, while a symbolic link is
// followed to its target.
bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Gives the absolute path with links resolved, so that GetInstance recognises one workbook under
// two spellings. A path that cannot be resolved is kept as given.
std::string resolved(const char* file) {
    char buffer[PATH_MAX];
    return ::realpath(file, buffer) ? std::string(buffer) : std::string(file);
}

// Sheets whose name ends in "in" hold inch data.
bool isInchSheet(const std::string& name) { return name.size() >= 2 && EqualIgnoringCase(name.substr(name.size() - 2), "in"); }

// Copies the names into strings before freeing the reader's array and each of its entries, so
// nothing is left for the caller to release.
std::vector<std::string> headerOf(const KRU_sheet_table_t* sheet) {
    int count = 0;
    char** names = nullptr;
    TOOLING_SHEET_ask_field_name_list(sheet, &count, &names);
    std::vector<std::string> header(names, names + count);
    for (int i = 0; i < count; ++i) SM_free(names[i]);
    SM_free(names);
    return header;
}

// The first row after the header: rows before it that are missing, have an
// empty first cell or lead with a keyword are skipped, as the header query
// skips them.
int firstDataRow(const KRU_sheet_table_t* sheet) {
    for (int r = 0; r < sheet->n_rows; ++r) {
        const KRU_sheet_row_s* row = sheet->rows[r];
        if (!row || row->n_cells == 0 || !row->cells[0] || !*row->cells[0]) continue;
        if (TOOLING_SHEET_str_is_keyword(row->cells[0], nullptr)) continue;
        return r + 1;
    }
    // A sheet without a header row gives its row count, so the loop over data rows in filterSheets
    // does not run.
    return sheet->n_rows;
}

// A missing row, a null cell and a column past the end of a short row all read as empty, so
// callers may ask for any header column of any row.
std::string cellText(const KRU_sheet_row_s* row, int column) {
    if (!row || column < 0 || column >= row->n_cells || !row->cells[column]) return std::string();
    return row->cells[column];
}

// A requested value "NONE" (a normalised "NULL") stands for no value: it
// matches an empty cell and the cells "NONE" and "NULL".
bool cellMatches(const std::string& cell, const std::string& value) {
    if (EqualIgnoringCase(value, "NONE"))
        return cell.empty() || EqualIgnoringCase(cell, "NONE") || EqualIgnoringCase(cell, "NULL");
    return EqualIgnoringCase(cell, value);
}

// Reads the accepted sheets into the output; raises 3685261 for a requested
// field without a column.
void filterSheets(const std::vector<std::string>& names, const std::vector<const KRU_sheet_table_t*>& sheets,
                  const std::vector<UString>& fieldNames, const std::vector<UString>& fieldValues, bool inch,
                  Tooling::KRUSpreadsheetData* out) {
    // Header and field columns come from the first accepted sheet and apply to the later ones as
    // well. If no sheet is of the wanted unit, the requested fields are not checked and the output
    // stays empty.
    std::vector<std::string> firstHeader;
    std::vector<int> fieldColumns;
    bool accepted = false;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const KRU_sheet_table_t* sheet = sheets[s];
        if (!sheet || isInchSheet(names[s]) != inch) continue;
        std::vector<std::string> header = headerOf(sheet);
        if (!accepted) {
            for (const UString& field : fieldNames) {
                int column = -1;
                // The loop ends at the first header that matches, so of two columns with the same
                // name the left one is tested.
                for (std::size_t h = 0; h < header.size() && column < 0; ++h)
                    if (EqualIgnoringCase(header[h], field.str())) column = static_cast<int>(h);
                if (column < 0)
                    ERROR_raisef(__FILE__, __LINE__, REGISTRATION_ERR_FILE, "%s is not configured.", field.utf8_str());
                fieldColumns.push_back(column);
            }
            firstHeader = header;
            accepted = true;
        } else if (header.size() != firstHeader.size()) {
            // Later sheets are joined by column position, not by name, so a sheet with another
            // number of columns is left out. One with equal width is taken even if its headings
            // differ.
            continue;
        }
        for (int r = firstDataRow(sheet); r < sheet->n_rows; ++r) {
            const KRU_sheet_row_s* row = sheet->rows[r];
            bool match = true;
            // All fields must match, so the first mismatch ends the test; with no fields
            // requested, every data row is taken.
            for (std::size_t f = 0; f < fieldColumns.size() && match; ++f)
                match = cellMatches(cellText(row, fieldColumns[f]), fieldValues[f].str());
            if (!match) continue;
            for (std::size_t j = 0; j < firstHeader.size(); ++j) {
                Tooling::KRUParameterValue* parameter = out->GetParameter(static_cast<int>(j));
                // Columns are created with the first matching row, in header order, so that
                // parameter j stays header column j. When no row matches, the output has no
                // parameters at all, not empty ones.
                if (!parameter) parameter = out->AddParameter(firstHeader[j]);
                std::string text = cellText(row, static_cast<int>(j));
                // Each accepted row adds one cell to every column, with the marker for an empty
                // one. Leaving a cell out would shift the later rows of that column against the
                // others.
                parameter->AppendCell(Tooling::KRUSpreadSheetCell(text.empty() ? UString(kNoData) : UString(text)));
            }
        }
    }
}

// Changes the caller's vectors in place. Names are trimmed but values are not, and a value "NULL"
// becomes "NONE", the one spelling cellMatches tests a request for.
void normalise(std::vector<UString>& fieldNames, std::vector<UString>& fieldValues) {
    for (UString& name : fieldNames) name = UString(trimSpreadsheetText(name.str()));
    for (UString& value : fieldValues)
        if (EqualIgnoringCase(value.str(), "NULL")) value = UString("NONE");
    // filterSheets reads the value at each field's index, so both lists must be equally long. With
    // three names and one value, the last two values become empty and match only empty cells;
    // surplus values are dropped.
    fieldValues.resize(fieldNames.size());
}

}  // namespace

// ---- the registration table --------------------------------------------

SteelFeatureRegistrationTable* SteelFeatureRegistrationTable::m_pInstance = nullptr;
// Counts the successful GetInstance calls not yet given back through Release, for the one shared
// table.
int SteelFeatureRegistrationTable::m_nRefCount = 0;

// Failure is not raised here: a reader that is not ready or a workbook that cannot be listed
// leaves the table without sheets, and IsValid then reports false. The path is stored before those
// tests because GetInstance compares it.
SteelFeatureRegistrationTable::SteelFeatureRegistrationTable(const char* file) {
    if (!file) return;
    m_file = resolved(file);
    if (!TOOLING_SHEET_get_opened_excel_port()) return;
    int count = 0;
    char** names = nullptr;
    if (TOOLING_SHEET_ask_sheetnames(m_file.c_str(), SHEET_APPLICATION_WORKBOOK, &count, &names) != 0) return;
    for (int i = 0; i < count; ++i) {
        m_sheetNames.emplace_back(names[i]);
        KRU_sheet_table_t* sheet = nullptr;
        if (KRU_read_spreadsheet((m_file + "::" + names[i]).c_str(), &sheet) != 0) sheet = nullptr;
        m_sheets.push_back(sheet);
        SM_free(names[i]);
    }
    SM_free(names);
}

// The table owns the sheets it read, so sheet pointers taken from it must not be used after the
// last Release.
SteelFeatureRegistrationTable::~SteelFeatureRegistrationTable() {
    for (KRU_sheet_table_t* sheet : m_sheets) TOOLING_SHEET_release_memo(sheet);
}

// Returns null for a missing file, and also while a table of a different file is alive, since only
// one exists at a time. Every non-null result adds a reference that needs its own Release. The
// workbook may still be unreadable, so IsValid has to be asked separately.
SteelFeatureRegistrationTable* SteelFeatureRegistrationTable::GetInstance(const char* file) {
    if (!file || !fileExists(file)) return nullptr;
    if (m_pInstance && m_pInstance->m_file != resolved(file)) return nullptr;
    if (!m_pInstance) m_pInstance = new SteelFeatureRegistrationTable(file);
    ++m_nRefCount;
    return m_pInstance;
}

// The last reference deletes the object: with two holders the first call only lowers the count
// from 2 to 1, the second frees the table. A holder must not touch its pointer after this call.
void SteelFeatureRegistrationTable::Release() {
    if (--m_nRefCount > 0) return;
    m_nRefCount = 0;
    // Cleared before the deletion, so the next GetInstance reads the workbook anew instead of
    // returning a freed table.
    if (m_pInstance == this) m_pInstance = nullptr;
    delete this;
}

void SteelFeatureRegistrationTable::Destroy() {
    // A table that holders still hold stays: they would read freed sheets.
    if (m_nRefCount > 0 || !m_pInstance) return;
    delete m_pInstance;
    m_pInstance = nullptr;
}

// One readable sheet is enough, so a workbook with some damaged sheets still counts as valid. A
// table that is not the current shared instance is reported as invalid whatever it holds.
bool SteelFeatureRegistrationTable::IsValid() const {
    // A workbook whose sheets are named but none reads is damaged.
    return m_pInstance == this && !m_sheetNames.empty() &&
           std::any_of(m_sheets.begin(), m_sheets.end(), [](const KRU_sheet_table_t* s) { return s != nullptr; });
}

// ---- the registration data ---------------------------------------------

SteelFeatureSpreadsheetData::~SteelFeatureSpreadsheetData() { delete m_data; }

// The assignment deletes the current m_data, so that member must already be null when this body
// runs.
SteelFeatureSpreadsheetData::SteelFeatureSpreadsheetData(const SteelFeatureSpreadsheetData& other) { *this = other; }

SteelFeatureSpreadsheetData& SteelFeatureSpreadsheetData::operator=(const SteelFeatureSpreadsheetData& other) {
    if (this == &other) return *this;
    // The deep copy is made before the old data is deleted, so if copying throws, this object
    // keeps its former contents. The runs hold names and row numbers rather than pointers into the
    // data, so plain copies of them remain correct.
    Tooling::KRUSpreadsheetData* copy = other.m_data ? new Tooling::KRUSpreadsheetData(*other.m_data) : nullptr;
    delete m_data;
    m_data = copy;
    m_rowCount = other.m_rowCount;
    m_columnCount = other.m_columnCount;
    m_contextRuns = other.m_contextRuns;
    m_sectionRuns = other.m_sectionRuns;
    return *this;
}

// Filters the sheets already held by the shared table, which stay with it. On false, neither the
// output nor the field lists have been touched; on true, the caller owns the new data.
bool SteelFeatureSpreadsheetData::ReadSpreadsheet(SteelFeatureRegistrationTable* table,
                                                  std::vector<UString>& fieldNames, std::vector<UString>& fieldValues,
                                                  bool inch, Tooling::KRUSpreadsheetData*& out) {
    if (!table || !table->IsValid()) return false;
    normalise(fieldNames, fieldValues);
    out = new Tooling::KRUSpreadsheetData();
    std::vector<const KRU_sheet_table_t*> sheets(table->GetTableData().begin(), table->GetTableData().end());
    try {
        filterSheets(table->GetTableNames(), sheets, fieldNames, fieldValues, inch, out);
    } catch (Error::Exception& e) {
        // The half-filled output goes with the error instead of to the caller.
        delete out;
        out = nullptr;
        // The exception is caught by reference, so the bare throw passes on the same object with
        // its new location.
        e.SetLocation(__FILE__, __LINE__);
        throw;
    }
    return true;
}

// Reads the workbook itself and releases the sheets before leaving. Unlike the overload on a
// table, it raises an error for an unreadable file instead of returning false, and the output is
// null whenever it raises.
bool SteelFeatureSpreadsheetData::ReadSpreadsheet(const char* file, std::vector<UString>& fieldNames,
                                                  std::vector<UString>& fieldValues, bool inch,
                                                  Tooling::KRUSpreadsheetData*& out) {
    normalise(fieldNames, fieldValues);
    out = nullptr;
    if (!TOOLING_SHEET_get_opened_excel_port())
        ERROR_raise(__FILE__, __LINE__, REGISTRATION_ERR_OPEN, "Spreadsheet reader is not ready.");
    int count = 0;
    char** names = nullptr;
    // A null name, a workbook that cannot be listed and one without sheets all end in the same
    // open error.
    if (!file || TOOLING_SHEET_ask_sheetnames(file, SHEET_APPLICATION_WORKBOOK, &count, &names) != 0 || count == 0)
        ERROR_raisef(__FILE__, __LINE__, REGISTRATION_ERR_OPEN, "Cannot open file %s.", file ? file : "");
    std::vector<std::string> sheetNames;
    std::vector<const KRU_sheet_table_t*> sheets;
    int tried = 0, read = 0;
    for (int i = 0; i < count; ++i) {
        sheetNames.emplace_back(names[i]);
        KRU_sheet_table_t* sheet = nullptr;
        // Sheets of the other unit are not read; their null entry keeps the index in step with the
        // names, and filterSheets skips it.
        if (isInchSheet(names[i]) == inch) {
            ++tried;
            if (KRU_read_spreadsheet((std::string(file) + "::" + names[i]).c_str(), &sheet) != 0) sheet = nullptr;
            if (sheet) ++read;
        }
        sheets.push_back(sheet);
        SM_free(names[i]);
    }
    SM_free(names);
    // Sheets named but none of them readable: a damaged workbook, not one
    // without rows.
    if (tried > 0 && read == 0)
        ERROR_raisef(__FILE__, __LINE__, REGISTRATION_ERR_OPEN, "Cannot open file %s.", file);
    out = new Tooling::KRUSpreadsheetData();
    try {
        filterSheets(sheetNames, sheets, fieldNames, fieldValues, inch, out);
    } catch (Error::Exception& e) {
        // The sheets belong to this call, so they must be released on the error path as well as
        // after success.
        for (const KRU_sheet_table_t* s : sheets) TOOLING_SHEET_release_memo(const_cast<KRU_sheet_table_t*>(s));
        delete out;
        out = nullptr;
        e.SetLocation(__FILE__, __LINE__);
        throw;
    }
    for (const KRU_sheet_table_t* s : sheets) TOOLING_SHEET_release_memo(const_cast<KRU_sheet_table_t*>(s));
    return true;
}

// Takes ownership of the data and rebuilds the row index from it. Passing the pointer already held
// keeps the data and only renews the index; null empties the object.
void SteelFeatureSpreadsheetData::Init(Tooling::KRUSpreadsheetData* data) {
    if (data != m_data) delete m_data;
    m_data = data;
    m_rowCount = 0;
    m_contextRuns.clear();
    m_sectionRuns.clear();
    m_columnCount = data ? data->GetNumParameters() : 0;
    const Tooling::KRUParameterValue* context = nullptr;
    const Tooling::KRUParameterValue* section = nullptr;
    for (int i = 0; i < m_columnCount; ++i) {
        const Tooling::KRUParameterValue* p = data->GetParameter(i);
        // The first column whose name begins with this prefix is taken, so a longer heading also
        // qualifies, while SECTION_TYPE must match in full. Case is ignored for both.
        if (!context && startsCaseBlind(p->GetName().str(), "CONTEXT_ATTRIBUTE")) context = p;
        if (!section && EqualIgnoringCase(p->GetName().str(), "SECTION_TYPE")) section = p;
    }
    // Without a context column the row count stays 0 and there are no runs, so the GetActiveRow
    // lookups return -1, although the column count is set.
    if (!context) return;
    m_rowCount = context->GetNumCells();
    // Folds equal neighbouring cells into one run that stores its first row. The cells A, A, B, B,
    // A give A at 0, B at 2 and A again at 4: a name that returns later starts a new run.
    auto build = [this](const Tooling::KRUParameterValue* p, std::vector<Run>& runs) {
        for (int r = 0; r < m_rowCount; ++r) {
            const Tooling::KRUSpreadSheetCell* cell = p->GetCell(r);
            UString text = cell ? cell->GetValue(0) : UString();
            if (runs.empty() || runs.back().name != text) runs.push_back({text, r});
        }
    };
    build(context, m_contextRuns);
    // Section runs are built without regard to context limits. If contexts X (rows 0-1) and Y
    // (rows 2-3) both have section A, there is a single run at row 0 and none starts inside Y.
    if (section) build(section, m_sectionRuns);
}

// The end is exclusive, and the last run reaches to the row count. With runs starting at 0 and 3
// in five rows, the ends are 3 and 5.
int SteelFeatureSpreadsheetData::runEnd(const std::vector<Run>& runs, std::size_t i) const {
    return i + 1 < runs.size() ? runs[i + 1].firstRow : m_rowCount;
}

// Yields a half-open row range. Only the first run of the attribute counts, so later rows that
// repeat the name after another context are not included.
void SteelFeatureSpreadsheetData::contextRange(const UString& attribute, int* first, int* end, bool* found) const {
    *first = *end = 0;
    *found = false;
    for (std::size_t i = 0; i < m_contextRuns.size(); ++i) {
        if (m_contextRuns[i].name == attribute) {
            *first = m_contextRuns[i].firstRow, *end = runEnd(m_contextRuns, i), *found = true;
            return;
        }
    }
    // An unknown attribute falls back to the first block with an empty context cell, with found
    // left false. If there is no such block either, the range stays 0 to 0, which callers see as
    // empty.
    for (std::size_t i = 0; i < m_contextRuns.size(); ++i) {
        if (m_contextRuns[i].name == kNoData) {
            *first = m_contextRuns[i].firstRow, *end = runEnd(m_contextRuns, i);
            return;
        }
    }
}

// Here n counts from 0 over the section runs that start inside the context's range. For range 2 to
// 6 and runs at 0, 2 and 4, n = 1 gives row 4, since the run at 0 is not counted. The count rises
// only after both range tests pass.
int SteelFeatureSpreadsheetData::GetActiveRow(const UString& contextAttribute, int n) const {
    int a, b;
    bool found;
    contextRange(contextAttribute, &a, &b, &found);
    int seen = 0;
    for (const Run& run : m_sectionRuns)
        if (run.firstRow >= a && run.firstRow < b && seen++ == n) return run.firstRow;
    return -1;
}

// Finds only a section run that starts inside the range; a section carried over from the context
// before gives -1 here.
int SteelFeatureSpreadsheetData::GetActiveRow(const UString& contextAttribute, const UString& sectionType) const {
    int a, b;
    bool found;
    contextRange(contextAttribute, &a, &b, &found);
    for (const Run& run : m_sectionRuns)
        if (run.firstRow >= a && run.firstRow < b && run.name == sectionType) return run.firstRow;
    return -1;
}

// Falls back to the first row of the context when the section type is not found there, so -1 means
// that there are no rows for the context at all. The found flag tells whether the context has its
// own block, not whether the section type matched; for that, compare chosen with the request.
int SteelFeatureSpreadsheetData::GetActiveRow(const UString& contextAttribute, const UString& sectionType,
                                              bool* found, UString& chosen) const {
    chosen = UString();
    int a, b;
    bool own;
    contextRange(contextAttribute, &a, &b, &own);
    if (found) *found = own;
    if (a >= b) return -1;
    int row = GetActiveRow(contextAttribute, sectionType);
    if (row >= 0) {
        chosen = sectionType;
        return row;
    }
    // Names the section that covers row a, even if its run began in an earlier context. With runs
    // at 0 and 4 and a = 2, the run from 0 to 4 is the one chosen.
    for (std::size_t i = 0; i < m_sectionRuns.size(); ++i)
        if (m_sectionRuns[i].firstRow <= a && runEnd(m_sectionRuns, i) > a) chosen = m_sectionRuns[i].name;
    return a;
}

// Returns indices into m_sectionRuns, starting with the run that covers the first row of the
// context, even if it began earlier. For range 2 to 6 with A at 0, B at 3 and an empty section at
// 5, it lists A and B.
std::vector<std::size_t> SteelFeatureSpreadsheetData::listedSectionRuns(const UString& attribute) const {
    std::vector<std::size_t> listed;
    int a, b;
    bool found;
    contextRange(attribute, &a, &b, &found);
    if (a >= b) return listed;
    std::size_t i = 0;
    while (i < m_sectionRuns.size() && !(m_sectionRuns[i].firstRow >= a || runEnd(m_sectionRuns, i) > a)) ++i;
    if (i == m_sectionRuns.size()) return listed;
    listed.push_back(i);
    for (++i; i < m_sectionRuns.size(); ++i) {
        // An empty section cell ends the list, even if named sections follow within the range. The
        // first run is added before this test, so it is listed whatever its name.
        if (m_sectionRuns[i].firstRow >= b || m_sectionRuns[i].name == kNoData) break;
        listed.push_back(i);
    }
    return listed;
}

// Either output may be null, so a caller can ask for the count alone. The array and each string in
// it are separate SM allocations that pass to the caller; an empty list gives a null array.
void SteelFeatureSpreadsheetData::GetSectionType(const UString& contextAttribute, int* count, char*** names) const {
    std::vector<std::size_t> listed = listedSectionRuns(contextAttribute);
    if (count) *count = static_cast<int>(listed.size());
    if (!names) return;
    *names = nullptr;
    if (listed.empty()) return;
    *names = static_cast<char**>(SM_alloc(listed.size() * sizeof(char*)));
    for (std::size_t i = 0; i < listed.size(); ++i) (*names)[i] = SM_string_copy(m_sectionRuns[listed[i]].name.utf8_str());
}

// The index follows the order in which GetSectionType lists the names; one outside that list gives
// an empty name.
UString SteelFeatureSpreadsheetData::GetSectionTypeName(const UString& contextAttribute, int i) const {
    std::vector<std::size_t> listed = listedSectionRuns(contextAttribute);
    if (i < 0 || i >= static_cast<int>(listed.size())) return UString();
    return m_sectionRuns[listed[static_cast<std::size_t>(i)]].name;
}

// Attributes are compared as "title=value": a string attribute GRADE with value A matches the
// context cell "GRADE=A". The object's attribute order decides between several matches. Without a
// match the output is the empty-cell marker, which leads contextRange to the fallback block.
bool SteelFeatureSpreadsheetData::FindSectionTypeAttribute(tag_t object, UString& attribute) const {
    attribute = UString(kNoData);
    if (object == NULL_TAG) return false;
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(object)) {
        if (a.value.GetType() != Attr::TYPE_STRING) continue;
        UString text(a.title.str() + "=" + a.value.GetString().str());
        for (const Run& run : m_contextRuns) {
            if (run.name == text) {
                attribute = text;
                return true;
            }
        }
    }
    return false;
}

// The order of the candidates is their priority: an earlier candidate wins even if a later one
// stands higher in the table.
bool SteelFeatureSpreadsheetData::FindSectionTypeAttribute(const std::vector<UString>& candidates,
                                                           UString& attribute) const {
    for (const UString& candidate : candidates) {
        for (const Run& run : m_contextRuns) {
            if (run.name == candidate) {
                attribute = candidate;
                return true;
            }
        }
    }
    attribute = UString(kNoData);
    return false;
}

// No data, no such column and no such cell all give an empty text, whereas a cell left empty in
// the workbook reads "NO_DATA".
UString SteelFeatureSpreadsheetData::cellOf(const char* parameter, bool caseBlind, int row) const {
    if (!m_data) return UString();
    for (int i = 0; i < m_data->GetNumParameters(); ++i) {
        const Tooling::KRUParameterValue* p = m_data->GetParameter(i);
        bool same = caseBlind ? EqualIgnoringCase(p->GetName().str(), parameter) : p->GetName().str() == parameter;
        if (!same) continue;
        const Tooling::KRUSpreadSheetCell* cell = p->GetCell(row);
        return cell ? cell->GetValue(0) : UString();
    }
    return UString();
}

// A missing column counts as none, which cellOf alone could not show because it returns empty text
// for that. An empty cell does not count: it reads "NO_DATA", not "NONE" or "NULL".
bool SteelFeatureSpreadsheetData::isNone(const char* parameter, int row) const {
    bool present = false;
    for (int i = 0; m_data && i < m_data->GetNumParameters(); ++i)
        present = present || EqualIgnoringCase(m_data->GetParameter(i)->GetName().str(), parameter);
    if (!present) return true;
    std::string text = cellOf(parameter, true, row).str();
    return EqualIgnoringCase(text, "NONE") || EqualIgnoringCase(text, "NULL");
}

// GetModelFile does not make this test itself, so a row whose model is "NONE" would be handled
// there as a file name.
bool SteelFeatureSpreadsheetData::IsModelFileNone(int row) const { return isNone("MODEL", row); }
bool SteelFeatureSpreadsheetData::IsDataFileNone(int row) const { return isNone("DATA", row); }

namespace {
// An empty folder cell reads "NO_DATA": no folder.
std::string folderText(const UString& cell) { return cell.str() == kNoData ? std::string() : cell.str(); }
}  // namespace

bool SteelFeatureSpreadsheetData::GetModelFile(int row, char** file) const {
    *file = nullptr;
    // Reading the folder through folderText keeps the marker "NO_DATA" from being joined to the
    // model as a directory name.
    std::string path = folderText(cellOf("MODEL_PATH", false, row));
    std::string model = cellOf("MODEL", false, row).str();
    // A model that starts with "@DB" is decoded as a managed part name, and its folder cell plays
    // no part. The code of a failed decoding is raised unchanged.
    if (startsCaseBlind(model, "@DB")) {
        int code = ZANMGR_decode_cli_part_file(model.c_str(), file);
        if (code != 0)
            ERROR_raisef(__FILE__, __LINE__, code, "The following input file is not a valid file name.\n%s",
                         model.c_str());
        return true;
    }
    if (KRU_get_path_from_relative_path(path.c_str(), model.c_str(), file) != 0 || !*file)
        ERROR_raise(__FILE__, __LINE__, REGISTRATION_ERR_FILE, "Cannot read the model file name");
    return true;
}

// Returns true with a null file when the row has no data file, so the caller must test the pointer
// as well as the result. Failures are raised, not returned.
bool SteelFeatureSpreadsheetData::GetDataFile(int row, char** file) const {
    *file = nullptr;
    if (IsDataFileNone(row)) return true;
    std::string path = folderText(cellOf("DATA_PATH", true, row));
    std::string data = cellOf("DATA", true, row).str();
    std::string model = cellOf("MODEL", true, row).str();
    if (ZANMGR_is_active()) {
        std::string upper = UpperCaseUtf8(data);
        // Accepts exactly one "@DB", at the very start, in any case; "@DB/sheet1" gives the
        // dataset name "sheet1". The upper-case copy serves only this test, and the name is cut
        // from the original text to keep its case. Any other text is handed back as it stands.
        if (upper.rfind("@DB", 0) == 0 && upper.find("@DB", 3) == std::string::npos) {
            // The data is a dataset of the model's item revision, named by
            // the text after "@DB" (and its "/").
            std::string name = data.substr(3);
            if (!name.empty() && name[0] == '/') name.erase(0, 1);
            int code = SHIP_UTILS_managed_data_file_of_model(model.c_str(), name.c_str(), file);
            if (code != 0)
                ERROR_raisef(__FILE__, __LINE__, code, "The following input file is not a valid file name.\n%s",
                             data.c_str());
        } else {
            *file = SM_string_copy(data.c_str());
        }
        return true;
    }
    if (KRU_get_path_from_relative_path(path.c_str(), data.c_str(), file) != 0 || !*file)
        ERROR_raise(__FILE__, __LINE__, REGISTRATION_ERR_FILE, "Cannot read the data file name");
    // Only this branch, without product-data management, checks that the file exists, since a
    // managed name need not be a path on disk.
    if (!fileExists(*file)) {
        // The name is copied because the message still needs it after the buffer is freed. The
        // pointer is then cleared so that a caller handling the error does not free it again.
        std::string name = *file;
        SM_free(*file);
        *file = nullptr;
        ERROR_raisef(__FILE__, __LINE__, REGISTRATION_ERR_FILE, "Cannot find spreadsheet file %s.", name.c_str());
    }
    return true;
}

}  // namespace Ship
}  // namespace Vemo
