// The steel table: per material and grade the mass density and the
// permitted thicknesses, from the workbook's "SteelMaterials" tab or from the
// thickness lists of the customer defaults.
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/rules/Ship_MaterialData.h"
#include "vemo/error.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

namespace {

const char kSteelTab[] = "SteelMaterials";

// Once a non-blank character is found at b, find_last_not_of must succeed too, so e needs no check
// of its own. Text of blanks only gives an empty string.
std::string trimMaterialText(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The same two characters end a field in fieldsOf and, at the start of a line, mark a continued
// material in ReadMaterialThicknessTableFromLists.
bool isSeparator(char c) { return c == '|' || c == ','; }

// The lines of a list default: its value split at newlines and at the two
// characters "\n" (a defaults file holds each key on one line).
std::vector<std::string> listLines(const std::string& value) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The bound on i + 1 keeps a backslash at the very end as ordinary text; a backslash
        // before any other character is kept as well.
        if (value[i] == '\n' || (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n')) {
            lines.push_back(line);
            line.clear();
            // The 'n' of the two-character form is skipped here, or it would open the next line.
            if (value[i] == '\\') ++i;
            continue;
        }
        line.push_back(value[i]);
    }
    // The last line has no newline after it. An empty value therefore gives one empty line, which
    // the caller skips.
    lines.push_back(line);
    return lines;
}

// One line into its fields: separators end a field (trimmed; an empty one is
// dropped), the rest of the line is the last field.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : line) {
        if (isSeparator(c)) {
            // "Steel | A | | 7850" gives Steel, A and 7850: the empty field leaves no gap, so a
            // field's position counts filled fields only.
            std::string f = trimMaterialText(field);
            if (!f.empty()) fields.push_back(f);
            field.clear();
        } else if (!(field.empty() && c == ' ')) {
            field.push_back(c);
        }
    }
    // The last field is not trimmed here; the caller passes a line that is trimmed already, so it
    // has no trailing blanks.
    if (!field.empty()) fields.push_back(field);
    return fields;
}

}  // namespace

// The reader lives only for this call and writes straight into this object's m_table and
// m_materials.
int SteelMaterialData::LoadDataFromSpreadSheet(const char* workbook) {
    SteelMaterialDataReader reader(this);
    return reader.ReadData(workbook);
}

// A row holds material, grade, mass density and then the thicknesses, so the density is the text
// at index 2. The first row of the pair decides; "0.0" is returned when none has it.
UString SteelMaterialData::GetMaterialMassDensity(const UString& material, const UString& grade) const {
    for (const auto& row : m_table)
        if (row.size() >= 3 && row[0] == material && row[1] == grade) return row[2];
    return UString("0.0");
}

bool SteelMaterialData::GetThicknessIndexInTable(const UString& material, const UString& grade, double thickness,
                                                 int* index) const {
    // On this and every other false result *index is left as it was.
    if (m_table.empty() || material.empty() || grade.empty()) return false;
    for (const auto& row : m_table) {
        if (row.size() < 2 || !EqualIgnoringCase(row[0].str(), material.str()) ||
            !EqualIgnoringCase(row[1].str(), grade.str()))
            continue;
        // Thicknesses start at index 3 and the result counts from there: in a row of material,
        // grade, density, 6, 8, 10 the thickness 8 is found at i = 4 and gives index 1.
        for (std::size_t i = 3; i < row.size(); ++i) {
            double value = 0.0;
            // Text that does not begin with a number counts as 0.0; anything after a leading
            // number is ignored.
            if (std::sscanf(row[i].utf8_str(), "%lf", &value) != 1) value = 0.0;
            if (std::fabs(value - thickness) <= 1e-5) {
                if (index) *index = static_cast<int>(i - 3);
                return true;
            }
        }
        // The search ends with the first row of the pair; a later row of the same pair is not
        // looked at.
        return false;
    }
    return false;
}

SteelMaterialDataReader::SteelMaterialDataReader(SteelMaterialData* data) : m_pSteelMaterialData(data) {
    // The pointer is kept, not owned, and ReadData uses it unchecked, so the data must outlive the
    // reader.
    assert(NULL != m_pSteelMaterialData);
}

void SteelMaterialDataReader::GetDataParameterNames(std::vector<UString>& names) const {
    // The order is the one in which ReadMaterialThicknessTableFromSpreadSheet uses columns[0] to
    // columns[3]; change both together.
    names = {"#Material name", "Grade", "Mass Density", "Thickness"};
}

int SteelMaterialDataReader::ReadData(const char* workbook) {
    int result = 0;
    try {
        std::string option;
        // A missing default and one that is not a number both give 0, the workbook. With a value
        // other than 0 or 1 nothing is read, and the table stays as it was.
        int source = ReadCustomerDefault("PMAN_Steel_Features_Plate_Material_Thicknesses_Source_Option", &option)
                         ? std::atoi(option.c_str())
                         : 0;
        if (source == 0)
            result = ReadMaterialThicknessTableFromSpreadSheet(workbook, m_pSteelMaterialData->m_table);
        else if (source == 1)
            result = ReadMaterialThicknessTableFromLists(m_pSteelMaterialData->m_table);
        // The material list is rebuilt from whatever the table now holds, even when the read
        // returned a code. Each material appears once, in order of first occurrence: rows A/x,
        // A/y, B/x give A, B.
        std::vector<UString>& clean = m_pSteelMaterialData->m_materials;
        clean.clear();
        for (const auto& row : m_pSteelMaterialData->m_table) {
            if (row.empty() || row[0].empty()) continue;
            bool known = false;
            for (const UString& m : clean) known = known || m == row[0];
            if (!known) clean.push_back(row[0]);
        }
    } catch (Error::Exception& e) {
        // Exceptions end here: they are reported, and the caller sees only MATERIAL_ERR_LOAD.
        e.SetLocation(__FILE__, __LINE__);
        ERROR_report(e);
        result = MATERIAL_ERR_LOAD;
    }
    return result;
}

int SteelMaterialDataReader::ReadMaterialThicknessTableFromSpreadSheet(
    const char* workbook, std::vector<std::vector<UString>>& table) const {
    KRU_sheet_table_t* sheet = nullptr;
    int code = ReadSpreadsheetTabData(workbook, kSteelTab, &sheet);
    if (code != 0) return code;
    std::vector<int> columns;
    code = GetParamsColIndexFromSpreadsheet(sheet, columns);
    if (code == 0) {
        // The old rows are cleared only after the tab and its columns were found, so a failure
        // before this leaves the table untouched.
        table.clear();
        for (int r = 0; r < sheet->n_rows; ++r) {
            const KRU_sheet_row_s* row = sheet->rows[r];
            if (!IsDataRow(row)) continue;
            std::vector<UString> entry = {Cell(row, columns[0]), Cell(row, columns[1]), Cell(row, columns[2])};
            // The thicknesses must follow the three fixed cells, because GetThicknessIndexInTable
            // reads them from index 3.
            ParseStringToStringVector(Cell(row, columns[3]), ",", true, entry);
            table.push_back(std::move(entry));
        }
    }
    // Reached whether or not the columns were found, so the sheet is released in both cases.
    TOOLING_SHEET_release_memo(sheet);
    return code;
}

int SteelMaterialDataReader::ReadMaterialThicknessTableFromLists(std::vector<std::vector<UString>>& table) const {
    table.clear();
    PART_part* work = CONTEXT_ask_work_part();
    // Without a work part the _EU list is read.
    bool metric = work && PART_ask_units(work) == PART_UNITS_METRIC;
    std::string value;
    ReadCustomerDefault(metric ? "PMAN_Steel_Features_Plate_Material_Thicknesses_List_MU"
                               : "PMAN_Steel_Features_Plate_Material_Thicknesses_List_EU",
                        &value);
    std::vector<std::vector<UString>> rows;
    int code = 0;
    try {
        for (const std::string& raw : listLines(value)) {
            std::string line = trimMaterialText(raw);
            if (line.empty() || line[0] == '#') continue;
            std::vector<std::string> fields = fieldsOf(line);
            std::vector<UString> row;
            // The line itself is tested because fieldsOf drops the empty first field. After
            // "Steel|A|7850|6" the line "|B|7850|8" becomes Steel, B, 7850, 8.
            if (isSeparator(line[0])) {
                // A line that begins with a separator continues the material
                // of the row before it.
                if (rows.empty())
                    ERROR_raisef(__FILE__, __LINE__, MATERIAL_ERR_NOT_DEFINED,
                                 "The thickness list line \"%s\" has no material and no line before it",
                                 line.c_str());
                // rows.back()[0] exists: a row starts either with the first field of its non-empty
                // line or with a material copied here.
                row.push_back(rows.back()[0]);
            }
            for (const std::string& f : fields) row.emplace_back(f);
            rows.push_back(std::move(row));
        }
    } catch (Error::Exception& e) {
        e.SetLocation(__FILE__, __LINE__);
        // The faulty line ends the reading, but the rows before it are kept and cleaned up below;
        // the code is returned at the end.
        code = e.askCode();
        ERROR_report(e);
    }

    // Repeated material-grade pairs (case-blind) are dropped, as are rows
    // without a grade; a material or a grade that occurred before in
    // another pair is kept.
    std::vector<std::vector<UString>> unique;
    std::set<std::pair<std::string, std::string>> pairs;
    for (auto& row : rows) {
        if (row.size() < 2) continue;
        // The first row of a pair wins: after Steel/A, steel/a is dropped while Steel/B stays.
        if (!pairs.insert({UpperCaseUtf8(row[0].str()), UpperCaseUtf8(row[1].str())}).second) continue;
        unique.push_back(std::move(row));
    }
    if (!unique.empty()) table = std::move(unique);

    std::vector<std::vector<UString>> cleaned;
    for (const auto& row : table) {
        std::vector<UString> kept;
        // Thicknesses are compared as text, so 6, 8, 6 becomes 6, 8, but 6 and 6.0 both stay. The
        // first three cells are never compared, so a density equal to a thickness does no harm.
        std::set<std::string, CaseBlindLess> seen;
        for (std::size_t i = 0; i < row.size(); ++i)
            if (i < 3 || seen.insert(row[i].str()).second) kept.push_back(row[i]);
        if (kept.size() >= 2) cleaned.push_back(std::move(kept));
    }
    if (!cleaned.empty()) table = std::move(cleaned);

    // An empty table is reported as not defined, whatever code the reading gave.
    if (table.empty()) return MATERIAL_ERR_NOT_DEFINED;
    // Once there are rows, MATERIAL_ERR_NO_CSV counts as success; another code is returned
    // although the table is filled.
    return code == MATERIAL_ERR_NO_CSV ? 0 : code;
}

}  // namespace Ship
}  // namespace Vemo
