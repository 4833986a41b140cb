// Qualifying a library sketch part: registration and parameter spreadsheets,
// the sketch's curves and loops, role lines, and the spreadsheets' way in and
// out of product-data management.
#include "ship/no/ind/rules/Ship_QualifySketchUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/rules/Ship_SteelFeatureSpreadsheetData.h"
#include "vemo/attr.h"
#include "vemo/curve_loops.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"
#include "vemo/text.h"

namespace Vemo {
namespace Ship {

// Checks that a library sketch part and its two spreadsheets are fit for use, and keeps the
// findings as flags, tables and maps that callers read afterwards. The constructor only settles
// the name of the registration workbook; reading it fills a text table, which QueryRecords then
// searches. The parameter workbook is loaded into m_paraData, which feeds the header check and the
// update of the part's expressions. Opening a part picks the sketch to work on, and the curve
// check then builds its loops, using kernel bodies when there are two. Under product-data
// management the workbooks are exported to local files first and sent back if their dates have
// changed.
bool QualifySketchUtils::s_isInit = false;

namespace {

const char kRegistrationItemKey[] = "PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_JV";
const char kRegistrationFileKey[] = "PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN";
const int kMaxUserLayer = 256;
// "Failed to set the spreadsheet datafile:": a parameter workbook that cannot be read.
const int kParameterFileUnreadable = 3685268;
const char kRelation[] = "Docra_datasheet";

// The early return matters: for a text of blanks only, the first search finds nothing, and its
// result cannot serve as a start for substr.
std::string QualifyTrim(const std::string& s) {
    std::string::size_type a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

std::string Upper(std::string s) {
    // The cast to unsigned char is required, as toupper is undefined for negative values, which a
    // plain char can hold for letters outside ASCII.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

// Drops spaces and tabs everywhere, not just at the ends: "A 12 B" becomes "A12B". Line breaks
// stay.
std::string WithoutBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

bool FileExists(const std::string& path) {
    struct stat st;
    // Only a regular file counts, so a directory or an empty path is reported as not there.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An unset customer default reads as empty.
std::string Pman(const char* key) {
    std::string value;
    ReadCustomerDefault(key, &value);
    return value;
}

std::string Expanded(const std::string& text) {
    char* e = ENV_expand_variables(text.c_str());
    // A null result falls back to the text as given. The expanded string is copied before its
    // buffer is released.
    std::string s = e ? e : text;
    SM_free(e);
    return s;
}

// Rows may have different lengths and both rows and cells may be null, so each level is checked.
// Whatever lies outside the table reads as an empty cell, which lets callers loop without checks
// of their own.
std::string CellText(const KRU_sheet_table_t* table, int row, int column) {
    if (!table || row < 0 || row >= table->n_rows || !table->rows[row]) return "";
    const KRU_sheet_row_s* r = table->rows[row];
    if (column < 0 || column >= r->n_cells || !r->cells[column]) return "";
    return r->cells[column];
}

}  // namespace

// The two operators belong together: memory taken from SM_alloc must go back through SM_free, so
// neither can be changed alone.
void* QualifySketchUtils::operator new(std::size_t size) { return SM_alloc(size); }
void QualifySketchUtils::operator delete(void* memory) { SM_free(memory); }

QualifySketchUtils::QualifySketchUtils() {
    if (ZANMGR_is_active()) {
        // On success this also records the dataset's name, type and file date, which
        // UploadSpreadSheetFile needs later. On failure the file name stays unset and
        // ReadRegistrationSpreadsheet flags it.
        DownloadSpreadSheetFile(UString(Pman(kRegistrationItemKey)), true);
    } else {
        std::string file = Pman(kRegistrationFileKey);
        if (!file.empty()) m_regFileName = UString(Expanded(file));
    }
    // The flag belongs to the class, not to the object: each construction sets it and each
    // destruction clears it, whatever other instances exist.
    s_isInit = true;
}

QualifySketchUtils::~QualifySketchUtils() {
    m_regTable.clear();
    m_paraData.ClearData();
    m_sketches.clear();
    m_loops.clear();
    m_downloads.clear();
    s_isInit = false;
}

// --- Registration -----------------------------------------------------------------

void QualifySketchUtils::ReadRegistrationSpreadsheet() {
    // The results of the previous read are dropped first, so a refused workbook leaves an empty
    // table instead of the rows of an earlier one.
    m_regTable.clear();
    m_regFileError = 0;
    m_regFileErrorText.clear();
    // A workbook that is missing or cannot be read is flagged, and logged with
    // its name: a qualification must not go on as if it had been checked.
    auto refuse = [this](int code, const std::string& text) {
        m_isValidRegFile = false;
        m_regFileError = code;
        m_regFileErrorText = text;
        ERROR_note(__FILE__, __LINE__, code, text.c_str());
    };
    if (!FileExists(m_regFileName.str())) {
        refuse(REGISTRATION_ERR_FILE, m_regFileName.str().empty()
                                          ? std::string("No registration spreadsheet is named.")
                                          : "Cannot find file " + m_regFileName.str() + ".");
        return;
    }
    // Valid until refused: the calls to `refuse` below turn this off again, so they have to come
    // after it.
    m_isValidRegFile = true;
    std::vector<UString> names, values;
    Tooling::KRUSpreadsheetData* data = nullptr;
    // The reader is told whether the work part is in inches, so the work part should be the
    // intended one before this is called.
    bool inch = PART_ask_units(CONTEXT_ask_work_part()) == PART_UNITS_ENGLISH;
    bool read = false;
    try {
        read = SteelFeatureSpreadsheetData::ReadSpreadsheet(m_regFileName.utf8_str(), names, values, inch, data);
    } catch (Error::Exception& e) {
        // Errors that must travel on are rethrown untouched; the others are acknowledged and
        // turned into a refusal carrying their own text.
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        e.Acknowledge();
        refuse(REGISTRATION_ERR_OPEN, e.askText());
        return;
    }
    if (!read || !data) {
        // The reader can hand back data and still report failure, so it is deleted on this path as
        // well; deleting null does nothing.
        delete data;
        refuse(REGISTRATION_ERR_OPEN, "Cannot open file " + m_regFileName.str() + ".");
        return;
    }
    int columns = data->GetNumParameters();
    // The first parameter sets the row count for all columns, plus one row for the header: with 4
    // cells in it the table has 5 rows, numbered 0 to 4. No parameters give an empty table.
    int rows = columns > 0 ? data->GetParameter(0)->GetNumCells() + 1 : 0;
    m_regTable.assign(rows, std::vector<UString>(columns));
    for (int c = 0; c < columns; ++c) {
        const Tooling::KRUParameterValue* p = data->GetParameter(c);
        if (rows > 0) m_regTable[0][c] = p->GetName();
        // Row r of the table holds cell r - 1 of the parameter, because row 0 is taken by the
        // names. A missing cell, or one without values, leaves its entry at the default.
        for (int r = 1; r < rows; ++r) {
            const Tooling::KRUSpreadSheetCell* cell = p->GetCell(r - 1);
            // Blanks are removed inside the values but not in the header names, so a condition
            // given to QueryRecords has to be written without blanks to match.
            if (cell && cell->GetNumValues() > 0) m_regTable[r][c] = UString(WithoutBlanks(cell->GetValue(0).str()));
        }
    }
    delete data;
    ValidateRegistrationSpreadsheet();
}

// Sets the flags that tell which known columns the table has and whether they hold values. It
// relies on m_regTable being filled, which ReadRegistrationSpreadsheet does just before calling
// it.
void QualifySketchUtils::ValidateRegistrationSpreadsheet() {
    // The flags are only ORed below, so they must start at false or a column of the previous
    // workbook would still count.
    m_hasShipNo = m_hasFeatureType = m_hasSectionType = m_hasModelPath = m_hasModelFileName = m_hasParaPath =
        m_hasParaFileName = false;
    if (!m_regTable.empty())
        for (const UString& name : m_regTable[0]) {
            std::string n = QualifyTrim(name.str());
            m_hasShipNo |= SameIgnoringCase(n, "SHIP_NO");
            m_hasFeatureType |= SameIgnoringCase(n, "FEATURE_TYPE");
            m_hasSectionType |= SameIgnoringCase(n, "SECTION_TYPE");
            m_hasModelPath |= SameIgnoringCase(n, "MODEL_PATH");
            m_hasModelFileName |= SameIgnoringCase(n, "MODEL");
            m_hasParaPath |= SameIgnoringCase(n, "DATA_PATH");
            m_hasParaFileName |= SameIgnoringCase(n, "DATA");
        }
    // A query with "?" and no condition returns every usable value of the column, so an empty
    // result means that the column has none.
    auto valuesOf = [&](const char* column) {
        std::multimap<UString, UString> out;
        QueryRecords({{UString(column), UString("?")}}, out);
        return out;
    };
    // A table without a SHIP_NO column is not tied to a ship and counts as matching. With the
    // column present, at least one row must carry the number from the customer default.
    m_isShipNoMatched = true;
    if (m_hasShipNo) {
        std::multimap<UString, UString> ships = valuesOf("SHIP_NO");
        m_isShipNoEmpty = ships.empty();
        m_isShipNoMatched = false;
        if (!ships.empty()) {
            std::string wanted = Pman("PMAN_Ship_Number");
            for (const auto& e : ships)
                if (e.second.str() != "NO_DATA" && e.second.str() == wanted) m_isShipNoMatched = true;
        }
    }
    struct {
        bool has;
        const char* column;
        bool* empty;
    } columns[] = {{m_hasFeatureType, "FEATURE_TYPE", &m_isFeatureTypeEmpty},
                   {m_hasSectionType, "SECTION_TYPE", &m_isSectionTypeEmpty},
                   {m_hasModelPath, "MODEL_PATH", &m_isModelPathEmpty},
                   {m_hasModelFileName, "MODEL", &m_isModelFileNameEmpty},
                   {m_hasParaPath, "DATA_PATH", &m_isParaPathEmpty},
                   {m_hasParaFileName, "DATA", &m_isParaFileNameEmpty}};
    // An empty flag is written only when its column exists; for an absent column it keeps its
    // earlier value, so read it together with the matching has flag.
    for (const auto& c : columns)
        if (c.has) *c.empty = valuesOf(c.column).empty();
}

// Looks up one column under conditions on others: the entry whose value is "?" names the wanted
// column and the rest must hold together in the same row. Results are added to `out`, which is not
// cleared, and equal values from different rows are all kept.
void QualifySketchUtils::QueryRecords(const std::map<UString, UString>& query,
                                      std::multimap<UString, UString>& out) const {
    std::string wanted;
    int marks = 0;
    for (const auto& e : query)
        if (e.second.str() == "?") {
            wanted = e.first.str();
            ++marks;
        }
    // Exactly one "?" is needed; with none or several the query is ignored and `out` stays as it
    // was.
    if (marks != 1 || m_regTable.empty()) return;
    const std::vector<UString>& header = m_regTable[0];
    auto columnOf = [&](const std::string& name) {
        // The header cell is trimmed, but the name must then match it exactly, case included. The
        // values of conditions are compared without regard to case.
        for (std::size_t c = 0; c < header.size(); ++c)
            if (QualifyTrim(header[c].str()) == name) return static_cast<int>(c);
        return -1;
    };
    int w = columnOf(wanted);
    if (w < 0) return;
    // Candidate sets: (row, value) of the wanted column.
    std::vector<std::vector<std::pair<std::size_t, std::string>>> sets;
    bool conditions = false;
    for (const auto& e : query) {
        if (e.second.str() == "?") continue;
        conditions = true;
        int c = columnOf(e.first.str());
        std::vector<std::pair<std::size_t, std::string>> set;
        // An unknown condition column gives c = -1, so the loop does not run and the set stays
        // empty. No candidate can then be in every set, and the query finds nothing.
        for (std::size_t r = 1; c >= 0 && r < m_regTable.size(); ++r)
            if (SameIgnoringCase(m_regTable[r][c].str(), e.second.str()))
                set.emplace_back(r, m_regTable[r][w].str());
        sets.push_back(set);
    }
    // Without conditions every data row is a candidate, except one that repeats the column's own
    // name. This also ensures that `sets` has at least one entry for the code below.
    if (!conditions) {
        std::vector<std::pair<std::size_t, std::string>> set;
        for (std::size_t r = 1; r < m_regTable.size(); ++r)
            if (!SameIgnoringCase(m_regTable[r][w].str(), wanted)) set.emplace_back(r, m_regTable[r][w].str());
        sets.push_back(set);
    }
    std::size_t largest = 0;
    for (std::size_t i = 1; i < sets.size(); ++i)
        if (sets[i].size() > sets[largest].size()) largest = i;
    // Keeps what all sets share. The row number is part of each candidate, so equal values in
    // different rows do not pass for one another: if the first condition fits rows 1 and 3 and the
    // second rows 3 and 4, only row 3 remains.
    for (const auto& candidate : sets[largest]) {
        bool everywhere = true;
        for (const auto& set : sets)
            everywhere &= std::find(set.begin(), set.end(), candidate) != set.end();
        std::string v = QualifyTrim(candidate.second);
        if (everywhere && !v.empty() && v != wanted) out.emplace(UString(wanted), UString(v));
    }
}

// --- Parameter spreadsheet -----------------------------------------------------------

void QualifySketchUtils::ReadParameterSpreadsheet() {
    // Data and error state of the previous file go first, so the early returns below cannot leave
    // old parameters behind.
    m_paraData.ClearData();
    m_paraFileError = 0;
    m_paraFileErrorText.clear();
    std::string file = m_paraFileName.str();
    // The name may carry a sheet after "::", as in "book.xlsx::Plates", while the file on disk is
    // "book.xlsx". Without "::" the whole name is taken.
    const std::string workbook = file.substr(0, file.find("::"));
    if (!FileExists(workbook)) {
        m_isValidParaFile = false;
        SetLegendImages({});
        // An empty name means that no file was chosen and is not logged. In both cases
        // m_paraFileError stays 0, so a missing file shows only in m_isValidParaFile.
        if (!workbook.empty()) ERROR_note(__FILE__, __LINE__, 0, ("Cannot find file " + workbook + ".").c_str());
        return;
    }
    // A workbook that is there but cannot be read (cut off, not a workbook) is
    // flagged and logged, not taken for one without parameters.
    int sheets = 0;
    char** sheetNames = nullptr;
    // Listing the sheets serves as a test of whether the workbook can be opened. The names
    // themselves are not needed and are freed at once.
    const int asked = TOOLING_SHEET_ask_sheetnames(workbook.c_str(), SHEET_APPLICATION_WORKBOOK, &sheets, &sheetNames);
    for (int i = 0; i < sheets; ++i) SM_free(sheetNames[i]);
    SM_free(sheetNames);
    if (asked != 0 || sheets == 0) {
        m_isValidParaFile = false;
        SetLegendImages({});
        m_paraFileError = kParameterFileUnreadable;
        m_paraFileErrorText = "Cannot open file " + workbook + ".";
        ERROR_note(__FILE__, __LINE__, m_paraFileError, m_paraFileErrorText.c_str());
        return;
    }
    m_isValidParaFile = true;
    // A file whose data cannot be loaded leaves the data empty; the keyword
    // check below tells what its layout lacks.
    TEXT_s text{const_cast<char*>(file.c_str()), file.size()};
    Tooling::AskSpreadsheetDataInterface()->SetDataFile(&m_paraData, &text);
    // Under product-data management the images come from DownloadImageFile, so the list is left
    // alone here. Otherwise it is rebuilt from the data just loaded.
    if (!ZANMGR_is_active()) {
        m_images.clear();
        MergeLegendImages(m_paraData);
    }
    m_image = 0;
    // The sheet check only ever turns these flags on, so they have to be cleared before it runs.
    ClearKeywordFlags();
    ValidateParameterSpreadsheet(m_paraFileName);
}

void QualifySketchUtils::MergeLegendImages(const Tooling::KRUSpreadsheetData& data) {
    // The data's list already holds the images of its further sheets after
    // its own; visiting the sheets as well would list theirs twice.
    for (const std::string& image : data.GetLegendImages()) m_images.emplace_back(image);
}

void QualifySketchUtils::ValidateParameterSpreadsheet(const UString& path) {
    std::set<std::string> visited;
    std::string address = path.str();
    // A bare workbook name is completed with its first sheet: "book.xlsx" with sheets "Main" and
    // "Extra" becomes "book.xlsx::Main". An address that already names a sheet is used unchanged.
    if (address.find("::") == std::string::npos) {
        int count = 0;
        char** names = nullptr;
        if (TOOLING_SHEET_ask_sheetnames(address.c_str(), SHEET_APPLICATION_WORKBOOK, &count, &names) != 0 || !count)
            return;
        // The name is copied into the address before the loop below frees the list.
        address += std::string("::") + names[0];
        for (int i = 0; i < count; ++i) SM_free(names[i]);
        SM_free(names);
    }
    ValidateParameterSheet(address, visited);
}

// Looks for the keywords PARAMETERS, END and BITMAP in the first column of a sheet and, while one
// is missing, in the sheets it lists. The flags are members, so the three may be found on
// different sheets.
void QualifySketchUtils::ValidateParameterSheet(const std::string& address, std::set<std::string>& visited) {
    // A sheets row may list its own sheet or a sheet that lists it back.
    if (!visited.insert(address).second) return;
    KRU_sheet_table_t* table = nullptr;
    if (KRU_read_spreadsheet(address.c_str(), &table) != 0 || !table) return;
    for (int r = 0; r < table->n_rows && !(m_hasParameter && m_hasEnd && m_hasBitmap); ++r) {
        std::string first = QualifyTrim(CellText(table, r, 0));
        m_hasParameter |= SameIgnoringCase(first, "PARAMETERS");
        m_hasEnd |= SameIgnoringCase(first, "END");
        m_hasBitmap |= SameIgnoringCase(first, "BITMAP");
    }
    if (!(m_hasParameter && m_hasEnd && m_hasBitmap)) {
        std::string workbook = address.substr(0, address.find("::"));
        std::vector<std::string> listed;
        for (int r = 0; r < table->n_rows; ++r) {
            int code = 0;
            // Only the first SHEETS row is followed. The names are the first cells of the rows
            // beneath it, blank ones skipped, up to the next keyword or the end of the table.
            if (!TOOLING_SHEET_str_is_keyword(CellText(table, r, 0).c_str(), &code) || code != SHEET_KEYWORD_SHEETS)
                continue;
            for (int s = r + 1; s < table->n_rows; ++s) {
                std::string name = CellText(table, s, 0);
                if (TOOLING_SHEET_str_is_keyword(name.c_str(), nullptr)) break;
                if (!QualifyTrim(name).empty()) listed.push_back(workbook + "::" + QualifyTrim(name));
            }
            break;
        }
        // The table is released before the recursion, so that a chain of sheets does not hold all
        // its tables at once. The listed names are copies and outlive it; the pointer is set to
        // null so that the release at the end cannot act on it again.
        TOOLING_SHEET_release_memo(table);
        table = nullptr;
        for (const std::string& sheet : listed) ValidateParameterSheet(sheet, visited);
    }
    TOOLING_SHEET_release_memo(table);
}

// Collects the names to look for among the expressions. A hidden parameter is entered with
// "(Hidden)" added, even if it is a key parameter; other key parameters are left out.
void QualifySketchUtils::FindParameters(const Tooling::KRUSpreadsheetData& data, std::set<UString>& names) {
    for (int i = 0; i < data.GetNumParameters(); ++i) {
        const Tooling::KRUParameterValue* p = data.GetParameter(i);
        if (p->HasHiddenValue())
            names.insert(UString(p->GetName().str() + "(Hidden)"));
        else if (!p->IsKeyPara())
            names.insert(p->GetName());
    }
}

// Compares the loaded parameters with the work part's expressions, so it needs
// ReadParameterSpreadsheet and an open part first. Without a work part the lists of the previous
// check remain.
void QualifySketchUtils::ParaValidateColumnHeader() {
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) return;
    std::set<UString> names;
    FindParameters(m_paraData, names);
    std::vector<EXP_expression*> exps = EXP_ask_exps_of_part(OM_ask_object_tag(work));
    m_unmatchedHeaders.clear();
    m_defaultExps.clear();
    for (const UString& name : names) {
        const std::string& n = name.str();
        // Picks out names of the form p followed by digits only: "p12" and "P7" qualify, "p" and
        // "p1a" do not. Such a name is listed here whether or not it matches an expression.
        if (n.size() > 1 && (n[0] == 'p' || n[0] == 'P') &&
            std::all_of(n.begin() + 1, n.end(), [](char c) { return c >= '0' && c <= '9'; }))
            m_defaultExps.push_back(name);
        bool matched = false;
        for (EXP_expression* e : exps) {
            std::string en = EXP_ask_name(e) ? EXP_ask_name(e) : "";
            // The second test lets the expression "Width" match the entry "Width(Hidden)" that
            // FindParameters made. Case counts in both.
            if (en == n || en + "(Hidden)" == n) matched = true;
        }
        if (SameIgnoringCase(n, "Thichness")) m_isValidPlateThickness = true;
        if (!matched) m_unmatchedHeaders.push_back(name);
    }
}

// Writes one row of the parameter data into the expressions of the same names in the work part.
// `row` counts data rows from 0, without the header.
void QualifySketchUtils::UpdateSketch(int row) {
    PART_part* work = CONTEXT_ask_work_part();
    if (row < 0 || !work) return;
    tag_t part = OM_ask_object_tag(work);
    std::map<std::string, std::string> values;
    for (int i = 0; i < m_paraData.GetNumParameters(); ++i) {
        const Tooling::KRUParameterValue* p = m_paraData.GetParameter(i);
        const Tooling::KRUSpreadSheetCell* cell = p->GetCell(row);
        values[p->GetName().str()] = cell ? cell->GetValue(0).str() : "";
    }
    for (EXP_expression* e : EXP_ask_exps_of_part(part)) {
        auto it = values.find(EXP_ask_name(e) ? EXP_ask_name(e) : "");
        // An empty cell leaves its expression unchanged, as do expressions that have no column.
        if (it != values.end() && !it->second.empty()) EXP_edit_exp(part, e, it->second.c_str());
    }
}

// --- Legend images ----------------------------------------------------------------

void QualifySketchUtils::SetLegendImages(const std::vector<UString>& images) {
    // The index returns to the first image along with the new list, since the old position could
    // lie beyond its end.
    m_images = images;
    m_image = 0;
}

UString QualifySketchUtils::GetPrevImage() {
    if (m_images.empty()) return UString("");
    // Stops at the first image instead of wrapping round, so a further call returns the same one
    // again.
    if (m_image > 0) --m_image;
    return m_images[m_image];
}

UString QualifySketchUtils::GetNextImage() {
    if (m_images.empty()) return UString("");
    // The index is compared as m_image + 1 so that it cannot pass the last image: with 3 images it
    // stops at 2.
    if (m_image + 1 < m_images.size()) ++m_image;
    return m_images[m_image];
}

// --- Product-data management -------------------------------------------------------

bool QualifySketchUtils::ExportDataset(const UString& itemName, UString* type, UString* dataset, UString* path) {
    std::string item, revision, t, n;
    if (ZANMGR_decode_part_filename(itemName.utf8_str(), &item, &revision, &t, &n) != 0 || item.empty() ||
        revision.empty())
        return false;
    std::vector<PDM::Dataset> datasets;
    if (ZANMGR_list_datasets(item.c_str(), revision.c_str(), &datasets) != 0) return false;
    // The type is the outer loop, so an MSExcel dataset is preferred to an MSExcelX one wherever
    // they stand in the list. If an export fails, the search goes on with the next reference.
    for (const char* wanted : {"MSExcel", "MSExcelX"})
        for (const PDM::Dataset& d : datasets) {
            if (d.type != wanted || !SameIgnoringCase(d.relation, kRelation)) continue;
            for (const PDM::NamedReference& ref : d.references) {
                char* local = nullptr;
                if (ref.type != "excel" ||
                    ZANMGR_export_named_ref(item.c_str(), revision.c_str(), d.name.c_str(), "excel", ref.name.c_str(),
                                            nullptr, ".xlsx", &local) != 0 ||
                    !local)
                    continue;
                *type = UString(d.type);
                *dataset = UString(d.name);
                *path = UString(local);
                SM_free(local);
                return true;
            }
        }
    return false;
}

void QualifySketchUtils::DownloadSpreadSheetFile(const UString& itemName, bool registration) {
    if (!ZANMGR_is_active() || itemName.empty()) return;
    // A parameter workbook already fetched by this object is reused from its local path, which
    // keeps edits made there from being replaced by a new export. The registration workbook is
    // exported on each call.
    if (!registration)
        for (const Download& d : m_downloads)
            if (d.item == itemName) {
                m_paraFileName = d.path;
                return;
            }
    UString type, dataset, path;
    if (!ExportDataset(itemName, &type, &dataset, &path)) return;
    // The date is taken right after the export and serves as the mark of an unedited file when
    // uploading.
    std::time_t date = ZANMGR_ask_file_date(path.utf8_str());
    if (registration) {
        m_regDate = date;
        m_regDatasetName = dataset;
        m_regDatasetType = type;
        m_regFileName = path;
    } else {
        m_paraFileName = path;
        m_downloads.push_back({itemName, type, dataset, path, date});
    }
}

void QualifySketchUtils::UploadSpreadSheetFile() {
    if (!ZANMGR_is_active()) return;
    // Puts a local file back into the dataset it came from, under the same type and relation. An
    // item name that cannot be decoded is passed over silently.
    auto upload = [](const UString& itemName, const UString& type, const UString& dataset, const UString& path) {
        std::string item, revision, t, n;
        if (ZANMGR_decode_part_filename(itemName.utf8_str(), &item, &revision, &t, &n) != 0) return;
        PDM::ReferenceFile ref;
        ref.type = "excel";
        ref.name = dataset.str();
        ref.path = path.str();
        ZANMGR_ORVO_import_named_refs(item.c_str(), revision.c_str(), kRelation, type.utf8_str(), dataset.utf8_str(),
                                      {ref});
    };
    // Any difference in the date counts as an edit, not just a later one. The dataset's type and
    // name are known only after a successful download, so a file named in another way is not
    // uploaded.
    if (FileExists(m_regFileName.str()) && ZANMGR_ask_file_date(m_regFileName.utf8_str()) != m_regDate &&
        !m_regDatasetType.empty() && !m_regDatasetName.empty())
        upload(UString(Pman(kRegistrationItemKey)), m_regDatasetType, m_regDatasetName, m_regFileName);
    for (const Download& d : m_downloads)
        if (FileExists(d.path.str()) && ZANMGR_ask_file_date(d.path.utf8_str()) != d.date && !d.item.empty() &&
            !d.type.empty() && !d.dataset.empty())
            upload(d.item, d.type, d.dataset, d.path);
}

// Replaces the legend images with those attached to the item. The list is cleared before the item
// is looked up, so an unknown item leaves no images; outside product-data management nothing
// changes.
void QualifySketchUtils::DownloadImageFile(const UString& itemName) {
    if (!ZANMGR_is_active() || itemName.empty()) return;
    m_images.clear();
    m_image = 0;
    std::string item, revision, t, n;
    if (ZANMGR_decode_part_filename(itemName.utf8_str(), &item, &revision, &t, &n) != 0) return;
    std::vector<PDM::Dataset> datasets;
    if (ZANMGR_list_datasets(item.c_str(), revision.c_str(), &datasets) != 0) return;
    for (const PDM::Dataset& d : datasets) {
        if (d.type != "Bitmap" || !SameIgnoringCase(d.relation, kRelation)) continue;
        for (const PDM::NamedReference& ref : d.references) {
            if (ref.type != "Image") continue;
            char* local = nullptr;
            if (ZANMGR_export_named_ref(item.c_str(), revision.c_str(), d.name.c_str(), "Image", ref.name.c_str(),
                                        nullptr, ".bmp", &local) == 0 &&
                local) {
                m_images.emplace_back(local);
                SM_free(local);
            }
        }
    }
}

// --- The sketch part ------------------------------------------------------------------

void QualifySketchUtils::OpenPartFile(const UString& path) {
    m_openPartError = 0;
    std::string file = path.str();
    char* managed = nullptr;
    // A managed name is turned into the form under which the part can be looked up and opened. If
    // decoding fails the path is used as given.
    if (ZANMGR_is_active() && ZANMGR_decode_cli_part_file(file.c_str(), &managed) == 0 && managed) {
        file = managed;
        SM_free(managed);
    }
    int code = 0;
    try {
        PART_part* loaded = PART_ask_part_of_filename(file.c_str());
        if (loaded && loaded != CONTEXT_ask_work_part()) {
            // Loaded but not worked on: read it afresh from its file.
            PART_close(loaded);
            // The pointer is stale once the part is closed; clearing it makes the next line open
            // the file again. A part that is already the work part is neither closed nor reopened.
            loaded = nullptr;
        }
        if (!loaded) loaded = PART_open(file.c_str());
        CONTEXT_set_work_part(loaded);
    } catch (Error::Exception& e) {
        code = e.askCode();
    }
    m_openPartError = code;
    m_currentPartStatus = code == 0;
    // Runs after a failed open too, so the sketch data then describe whatever work part is
    // current. Check m_currentPartStatus before relying on them.
    FindoutSketchBodies();
}

void QualifySketchUtils::FindoutSketchBodies() {
    // Remembers the sketch found last time before the map is cleared; the order of these two lines
    // matters.
    m_preSketch = m_sketches.empty() ? NULL_TAG : m_sketches.begin()->first;
    m_sketches.clear();
    m_dependents.clear();
    m_allSketchLayersInvalid = false;
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) return;
    bool recorded = false, hidden = false;
    // Takes the first unsuppressed sketch on layers 1 to 256 as the one to check and activates it.
    // The walk still covers the later sketches, because their parents are collected as well.
    for (FEATURE_RECORD* record : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(work))) {
        if (FREC_is_suppressed(record)) continue;
        tag_t sketch = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(record));
        if (!sketch || !SKETCH_is_sketch(sketch)) continue;
        if (PART_ask_layer(sketch) <= kMaxUserLayer) {
            if (!recorded) {
                m_sketches[sketch] = SKETCH_ask_status(sketch);
                SKETCH_activate(sketch);
                recorded = true;
            }
        } else {
            hidden = true;
        }
        // Parents that are expressions are left out, so m_dependents holds the other objects that
        // each sketch is built on.
        for (tag_t parent : FREC_ask_parents(record))
            if (OBJ_ask_type(parent) != OBJ_TYPE_EXPRESSION) m_dependents.emplace(sketch, parent);
    }
    // True only if there are sketches and all of them lie above layer 256; a part without sketches
    // does not set it.
    m_allSketchLayersInvalid = !recorded && hidden;
}

// Sorts out geometry that cannot be used and decides for each recorded sketch whether the rest
// forms a valid section. It works on m_sketches, so FindoutSketchBodies has to run first.
void QualifySketchUtils::ValidateSketchCurves() {
    m_invalidGeoms.clear();
    m_loops.clear();
    for (const auto& entry : m_sketches) {
        tag_t sketch = entry.first;
        std::vector<tag_t> section;
        bool invalid = false;
        for (tag_t member : SKETCH_ask_geometry(sketch)) {
            int type = 0, subtype = 0;
            OBJ_ask_type_and_subtype(member, &type, &subtype);
            if (type == OBJ_TYPE_POINT) continue;
            bool usable = type == OBJ_TYPE_LINE || type == OBJ_TYPE_CIRCLE || (type == OBJ_TYPE_CONIC && subtype == 2);
            if (usable) {
                // Reference curves are of a permitted kind but do not bound the section, so they
                // are neither added nor reported.
                if (!SKETCH_is_reference(member)) section.push_back(member);
                continue;
            }
            m_invalidGeoms.emplace(sketch, member);
            invalid = true;
        }
        // Such a sketch gets no entry in m_loops at all, which differs from an entry of false:
        // false means that loops were built and did not qualify.
        if (invalid || section.empty()) continue;
        MODL_loops_s loops;
        MODL_build_loops(section, MODL_ask_distance_tolerance(), &loops);
        bool clean = loops.open.empty() && loops.leftover.empty();
        // One closed loop is enough; two must pass IsValid2Loops. Three or more, or any open or
        // leftover curve, make the section invalid.
        m_loops[sketch] = clean && (loops.closed.size() == 1 || (loops.closed.size() == 2 && IsValid2Loops(loops.closed)));
    }
}

namespace {

// Nulls and repeats are removed first, so callers may pass failed results and the same tag twice,
// as MakeWireChain does for a full circle. The list is left empty, so a second call does nothing.
void QualifyDeleteAll(std::vector<tag_t>& entities) {
    entities.erase(std::remove(entities.begin(), entities.end(), NULL_TAG), entities.end());
    std::sort(entities.begin(), entities.end());
    entities.erase(std::unique(entities.begin(), entities.end()), entities.end());
    if (!entities.empty()) QG_ENTITY_delete(static_cast<int>(entities.size()), entities.data());
    entities.clear();
}

int ClashCount(tag_t a, tag_t b, int* firstType) {
    QG_TOPOL_clash_o_t options{};
    options.o_t_version = 1;
    options.want_topols = 1;
    int n = 0;
    QG_TOPOL_clash_t* clashes = nullptr;
    QG_TOPOL_clash(1, &a, nullptr, 1, &b, nullptr, &options, &n, &clashes);
    *firstType = n > 0 && clashes ? clashes[0].clash_type : -1;
    SM_free(clashes);
    return n;
}

// A planar sheet of the closed wire, a copy of the face the wire bounds.
tag_t SheetOf(tag_t wire, std::vector<tag_t>& temporaries) {
    int n = 0;
    tag_t* edges = nullptr;
    QG_BODY_ask_edges(wire, &n, &edges);
    if (n == 0) {
        SM_free(edges);
        return NULL_TAG;
    }
    logical sense = 1;
    tag_t face = NULL_TAG;
    // One edge is enough to name the wire's face. The sheet is entered in `temporaries` as soon as
    // it exists, so the caller deletes it on every path.
    int rc = QG_EDGE_make_faces_from_wire(1, edges, &sense, nullptr, &face);
    SM_free(edges);
    tag_t sheet = NULL_TAG;
    if (rc != 0 || !face || QG_FACE_make_sheet_body(1, &face, &sheet) != 0) return NULL_TAG;
    temporaries.push_back(sheet);
    return sheet;
}

}  // namespace

// Tells whether one of two closed loops lies inside the other. The wires must not clash, which
// rules out loops that cross or touch; the sheets they bound must, which rules out loops side by
// side. A circle of radius 2 centred in one of radius 5 passes.
bool QualifySketchUtils::IsValid2Loops(const std::vector<std::vector<tag_t>>& loops) {
    if (loops.size() != 2) return false;
    std::vector<tag_t> temporaries;
    bool ok = false;
    try {
        tag_t wires[2] = {NULL_TAG, NULL_TAG};
        for (int i = 0; i < 2; ++i) {
            MakeWireChain(static_cast<int>(loops[i].size()), loops[i].data(), &wires[i]);
            temporaries.push_back(wires[i]);
        }
        int type = -1;
        if (wires[0] && wires[1] && ClashCount(wires[0], wires[1], &type) == 0) {
            tag_t a = SheetOf(wires[0], temporaries), b = SheetOf(wires[1], temporaries);
            int n = a && b ? ClashCount(a, b, &type) : 0;
            // One loop inside the other: the sheets overlap without only touching.
            ok = n > 0 && type != QG_CLASH_touches;
        }
    } catch (...) {
        QualifyDeleteAll(temporaries);
        throw;
    }
    QualifyDeleteAll(temporaries);
    return ok;
}

// Builds a wire body from sketch curves, mapped to model space and scaled to kernel units. `body`
// stays null if no curve is left to chain or the kernel refuses the wire; curves that cannot be
// converted raise an error instead.
void QualifySketchUtils::MakeWireChain(int count, const tag_t* curves, tag_t* body) {
    *body = NULL_TAG;
    double scale = PART_ask_kernel_scale(CONTEXT_ask_work_part());
    std::vector<tag_t> kernel;
    std::vector<QG_INTERVAL_t> intervals;
    // Deletes the kernel curves made so far before raising. The code after each call counts on
    // ERROR_raise not returning.
    auto fail = [&](int code, const char* text) {
        QualifyDeleteAll(kernel);
        ERROR_raise(__FILE__, __LINE__, code, text);
    };
    for (int i = 0; i < count; ++i) {
        tag_t member = curves[i];
        if (!member || !SKETCH_is_curve(member)) fail(690027, "A sketch curve is missing.");
        tag_t sketch = SKETCH_ask_sketch_of_curve(member);
        double start[3], end[3], s[3], e[3];
        SKETCH_ask_curve_ends(member, start, end);
        SKETCH_map_to_model(sketch, start, s);
        SKETCH_map_to_model(sketch, end, e);
        for (int k = 0; k < 3; ++k) {
            s[k] *= scale;
            e[k] *= scale;
        }
        tag_t curve = NULL_TAG;
        int kind = SKETCH_ask_curve_kind(member);
        if (kind == SKETCH_CURVE_LINE) {
            double d[3] = {e[0] - s[0], e[1] - s[1], e[2] - s[2]};
            if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) == 0) continue;  // nothing to chain
            if (QG_LINE_create(s, d, &curve) != 0) fail(690027, "A sketch line cannot be made a kernel curve.");
        } else if (kind == SKETCH_CURVE_ARC) {
            double centre[3], c[3], radius = 0, a0 = 0, a1 = 0, origin[3], x[3], y[3];
            SKETCH_ask_arc(member, centre, &radius, &a0, &a1);
            SKETCH_map_to_model(sketch, centre, c);
            SKETCH_ask_placement(sketch, origin, x, y);
            QG_AXIS2_sf_t basis;
            for (int k = 0; k < 3; ++k) {
                basis.location[k] = c[k] * scale;
                basis.ref_direction[k] = x[k];
            }
            // The circle's axis is the cross product of the sketch's x and y directions, so angles
            // run from x towards y as in the sketch.
            basis.axis[0] = x[1] * y[2] - x[2] * y[1];
            basis.axis[1] = x[2] * y[0] - x[0] * y[2];
            basis.axis[2] = x[0] * y[1] - x[1] * y[0];
            // Skipped like a line of no length. Both skips come before anything is added to
            // `kernel`, which keeps it in step with `intervals`.
            if (radius <= 0) continue;
            if (QG_CIRCLE_create(&basis, radius * scale, &curve) != 0)
                fail(690027, "A sketch arc cannot be made a kernel curve.");
        } else {
            fail(690027, "A sketch curve of this kind cannot be chained.");
        }
        // Added before the range is asked for, so that `fail` also deletes this curve if that step
        // goes wrong.
        kernel.push_back(curve);
        QG_INTERVAL_t interval{};
        QG_range_1_t range{};
        int result = 0;
        for (int end2 = 0; end2 < 2; ++end2) {
            if (QG_GEOM_range_vector(curve, end2 ? e : s, nullptr, &result, &range) != 0)
                fail(671397, "The range of a sketch curve cannot be found.");
            interval.value[end2] = range.end.parameters[0];
        }
        // A full circle starts and ends at the same parameter; it goes in as
        // two halves, so that its ends meet at vertices of two edges.
        if (kind == SKETCH_CURVE_ARC && interval.value[1] <= interval.value[0] + 1e-9) {
            double low = interval.value[0];
            // With a start at 0 the halves run from 0 to pi and from pi to 2 pi. The curve is
            // entered twice because each interval needs its own entry at the same position.
            intervals.push_back({{low, low + M_PI}});
            kernel.push_back(curve);
            intervals.push_back({{low + M_PI, low + 2 * M_PI}});
            continue;
        }
        intervals.push_back(interval);
    }
    QG_make_wire_body_o_t options{};
    options.o_t_version = 1;
    options.tolerance = 1e-6;
    if (kernel.empty() || QG_CURVE_make_wire_body(static_cast<int>(kernel.size()), kernel.data(), intervals.data(),
                                                  &options, body, nullptr, nullptr, nullptr) != 0)
        *body = NULL_TAG;
    // The curves are deleted whether or not the wire was made; only `body` is handed to the
    // caller, who has to delete it.
    QualifyDeleteAll(kernel);
}

bool QualifySketchUtils::Is2LineParallel(tag_t first, tag_t second) {
    if (!first || !second) return false;
    double d[2][3];
    tag_t lines[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        double s[3], e[3];
        SKETCH_ask_curve_ends(lines[i], s, e);
        for (int k = 0; k < 3; ++k) d[i][k] = s[k] - e[k];
    }
    double dot = d[0][0] * d[1][0] + d[0][1] * d[1][1] + d[0][2] * d[1][2];
    double n0 = std::sqrt(d[0][0] * d[0][0] + d[0][1] * d[0][1] + d[0][2] * d[0][2]);
    double n1 = std::sqrt(d[1][0] * d[1][0] + d[1][1] * d[1][1] + d[1][2] * d[1][2]);
    // A line of no length has no direction, and dividing by its length would be undefined, so it
    // is parallel to nothing.
    if (n0 == 0 || n1 == 0) return false;
    // Rounding can push the quotient slightly past 1, for which acos gives no number; hence the
    // clamp. The angle is in degrees: lines drawn in opposite senses may give 179.99, which the
    // return below turns into 0.01.
    double angle = std::acos(std::max(-1.0, std::min(1.0, dot / (n0 * n1)))) * 180.0 / M_PI;
    // Lines drawn in opposite senses are parallel too.
    return std::min(angle, 180.0 - angle) <= MODL_ask_angle_tolerance();
}

// Turns string, integer and real attributes into text under their titles; other types are left
// out. Reals are written with six decimals, so 2.5 becomes "2.500000". The reference returned is
// to a member, so later calls change what it shows.
const std::multimap<UString, UString>& QualifySketchUtils::GetObjectAttributes(tag_t object) {
    char text[64];
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(object)) {
        switch (a.value.GetType()) {
            case Attr::TYPE_STRING: m_objectAttributes.emplace(a.title, a.value.GetString()); break;
            case Attr::TYPE_INTEGER:
                std::snprintf(text, sizeof text, "%d", a.value.GetInteger());
                m_objectAttributes.emplace(a.title, UString(text));
                break;
            case Attr::TYPE_REAL:
                std::snprintf(text, sizeof text, "%f", a.value.GetReal());
                m_objectAttributes.emplace(a.title, UString(text));
                break;
            default: break;
        }
    }
    return m_objectAttributes;
}

// Splits at any of the delimiter characters and yields no empty parts: "a,,b;" with ",;" gives "a"
// and "b". A text of delimiters only gives an empty list.
void QualifySketchUtils::StringTokenizer(const UString& text, const char* delimiters, std::vector<UString>& out) {
    out.clear();
    const std::string& s = text.str();
    std::string::size_type start = s.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        std::string::size_type end = s.find_first_of(delimiters, start);
        out.emplace_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : s.find_first_not_of(delimiters, end);
    }
}

}  // namespace Ship
}  // namespace Vemo
