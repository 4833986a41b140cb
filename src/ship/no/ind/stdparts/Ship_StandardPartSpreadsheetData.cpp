// The standard-part registration: reading the ship's rows of the workbook
// and choosing the record, model and data file of a classification.
#include "ship/no/ind/stdparts/Ship_StandardPartSpreadsheetData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_pdm.h"
#include "ship/no/ind/rules/Ship_SteelFeatureSpreadsheetData.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/nat.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"

namespace Vemo {
namespace Ship {

// Init raises when this column or one of the next three is missing, because the runs and the
// attribute search are built on them. Titles are matched without regard to case.
const char* const StandardPartSpreadsheetData::strPartTypeTitle = "STD_TYPE";
const char* const StandardPartSpreadsheetData::strSubTypeTitle = "STD_SUB_TYPE";
const char* const StandardPartSpreadsheetData::strLeafTypeTitle = "STD_SUB_SUB_TYPE";
const char* const StandardPartSpreadsheetData::strAttrTitle = "CONFIG_ATTR_1";
// Init does not demand this column or the three after it. They are looked up later through Cell,
// where a null column reads as empty text.
const char* const StandardPartSpreadsheetData::strModelTitle = "MODEL";
const char* const StandardPartSpreadsheetData::strModelPathTitle = "MODEL_PATH";
const char* const StandardPartSpreadsheetData::strDataTitle = "DATA";
const char* const StandardPartSpreadsheetData::strDataPathTitle = "DATA_PATH";

namespace {

// Lookups by UString compare this way; the index lookups that take a const char* compare exactly
// instead.
bool sameRegText(const UString& a, const UString& b) { return EqualIgnoringCase(a.str(), b.str()); }

// When two columns share a title the first one counts. Init turns the -1 into an error, while
// IsModelFileChangedByConfigAttr takes it as a change.
int regColumnOf(const Tooling::KRUSpreadsheetData* data, const char* name) {
    for (int i = 0; i < data->GetNumParameters(); ++i)
        if (EqualIgnoringCase(data->GetParameter(i)->GetName().str(), name)) return i;
    return -1;
}

// The workbook reader gives an empty cell as "NO_DATA"; here it is empty.
UString regCellText(const Tooling::KRUParameterValue* p, int row) {
    // A null column or cell reads as empty text, so callers can compare without testing for
    // either.
    const Tooling::KRUSpreadSheetCell* c = p ? p->GetCell(row) : nullptr;
    if (!c || c->GetValue(0).str() == "NO_DATA") return UString();
    return c->GetValue(0);
}

// Walks the column once and opens a run whenever the text differs from the run before. Cells A, A,
// B, B, A give the runs A from row 0, B from row 2 and A from row 4, so one name can own several
// runs. An empty cell does not inherit the text above it; it belongs to a run with an empty name.
std::vector<StdTypeRun> regRunsOf(const Tooling::KRUParameterValue* column, int rows) {
    std::vector<StdTypeRun> runs;
    for (int r = 0; r < rows; ++r) {
        UString text = regCellText(column, r);
        if (runs.empty() || runs.back().name != text) runs.push_back({text, r});
    }
    return runs;
}

// Declared noreturn because Init goes on to use the column index as valid right after the test
// that calls this.
[[noreturn]] void regRaiseMissingColumn(const char* column) {
    ERROR_raisef(__FILE__, __LINE__, STDPART_ERR_REGISTRATION,
                 nat110("Field %s is not defined in registration spreadsheet."), column);
}

// Gives the caller its own copies: the array comes from SM_alloc and each name from
// SM_string_copy. With no names the result is null and the count 0, so there is no array to
// release.
char** regCopies(const std::vector<UString>& names, int* count) {
    *count = static_cast<int>(names.size());
    if (names.empty()) return nullptr;
    auto** out = static_cast<char**>(SM_alloc(sizeof(char*) * names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) out[i] = SM_string_copy(names[i].utf8_str());
    return out;
}

// Names up to the first that is exactly "NULL".
std::vector<UString> regCutAtNull(const std::vector<StdTypeRun>& runs, const std::vector<std::size_t>& picked) {
    std::vector<UString> names;
    for (std::size_t i : picked) {
        // The comparison is exact, so "null" in small letters is kept as a name. Runs A, B, NULL,
        // C list A and B. Since the cut drops a tail and nothing before it, positions in the list
        // equal those that GetPartSubtype and GetPartLeafType count over the uncut selection.
        if (runs[i].name.str() == "NULL") break;
        names.push_back(runs[i].name);
    }
    return names;
}

// The part of the ship context's container decides, and the work part stands in when there is no
// context or no valid container. Without a part the answer is false.
bool regWorkInInches() {
    auto* root = dynamic_cast<ModuleRoot*>(Part::AskShipModuleRoot());
    Context* context = root ? root->GetShipContext() : nullptr;
    PART_part* part = nullptr;
    if (!context || !context->HasValidContainer(&part)) part = CONTEXT_ask_work_part();
    return part && PART_ask_units(part) == PART_UNITS_ENGLISH;
}

std::string regTrimmed(const std::string& s) {
    const char* ws = " \t\r\n";
    std::size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return std::string();
    // Since b was found, a last non-blank character exists too and the length is at least 1. For "
    // a.xls " b is 1 and the last one stands at 5, which gives 5 characters.
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

}  // namespace

// The rows belong to this object from the moment Init stores them, so nobody else may delete them
// afterwards.
StandardPartSpreadsheetData::~StandardPartSpreadsheetData() { delete m_pSheetData; }

// The column tests all come before the first write to a member. A newly required column has to be
// tested up here too: raised further down, the error would find the rows already owned by the
// object while the caller deletes them as its own.
void StandardPartSpreadsheetData::Init(Tooling::KRUSpreadsheetData* data) {
    if (!data) return;
    const int config = regColumnOf(data, strAttrTitle);
    if (config < 0) regRaiseMissingColumn(strAttrTitle);
    const int typeColumn = regColumnOf(data, strPartTypeTitle);
    if (typeColumn < 0) regRaiseMissingColumn(strPartTypeTitle);
    const Tooling::KRUParameterValue* typeCells = data->GetParameter(typeColumn);
    // The number of cells in the type column is the row count for the whole sheet; the sub-type
    // and leaf-type columns are read over the same rows.
    const int rows = typeCells->GetNumCells();
    std::vector<StdTypeRun> types = regRunsOf(typeCells, rows);
    std::vector<UString> partNames;
    // A type cell may carry a part name in brackets: "BRACKET(BRK)" has open at 7 and close at 11,
    // giving the part name BRK and the type name BRACKET. Without a "(" the type name serves as
    // part name as well, and without a ")" the part name runs to the end of the cell. One part
    // name is pushed per run, which keeps m_pTypePartNames parallel to m_pTypes.
    for (StdTypeRun& run : types) {
        const std::string text = run.name.str();
        const std::size_t open = text.find('(');
        if (open == std::string::npos) {
            partNames.push_back(run.name);
            continue;
        }
        const std::size_t close = text.find(')', open + 1);
        partNames.push_back(UString(close == std::string::npos ? text.substr(open + 1)
                                                               : text.substr(open + 1, close - open - 1)));
        // The runs were formed from the full cells, so neighbouring "A(X)" and "A(Y)" stay two
        // runs that are now both named A. FindTypeRun then yields the later one, with the part
        // name Y.
        run.name = UString(text.substr(0, open));
    }
    const int subColumn = regColumnOf(data, strSubTypeTitle);
    if (subColumn < 0) regRaiseMissingColumn(strSubTypeTitle);
    const int leafColumn = regColumnOf(data, strLeafTypeTitle);
    if (leafColumn < 0) regRaiseMissingColumn(strLeafTypeTitle);

    // Everything is in place: the object takes the rows.
    delete m_pSheetData;
    m_pSheetData = data;
    m_nColumnCount = data->GetNumParameters();
    m_nConfigAttrColumn = config;
    m_nRowCount = rows;
    m_pTypes = std::move(types);
    m_pTypePartNames = std::move(partNames);
    // Sub-type and leaf-type runs are formed over the whole column without regard to type borders.
    // If one type ends and the next begins with the same sub-type, a single run covers rows of
    // both, so a run has to be selected by overlap and clamped to the type's rows.
    m_pSubTypes = regRunsOf(data->GetParameter(subColumn), rows);
    m_pLeafTypes = regRunsOf(data->GetParameter(leafColumn), rows);
    m_nTypeCount = static_cast<int>(m_pTypes.size());
    m_nSubTypeCount = static_cast<int>(m_pSubTypes.size());
    m_nLeafTypeCount = static_cast<int>(m_pLeafTypes.size());
}

UString StandardPartSpreadsheetData::Cell(const char* column, int row) const {
    if (!m_pSheetData) return UString();
    return regCellText(m_pSheetData->FindParameter(UString(column)), row);
}

// A run stores only its first row; it ends where the next run starts, or at the row count for the
// last one. Runs starting at 0, 2 and 4 in 5 rows end at 2, 4 and 5. The end row is not part of
// the run.
int StandardPartSpreadsheetData::RunEnd(const std::vector<StdTypeRun>& runs, std::size_t i) const {
    return i + 1 < runs.size() ? runs[i + 1].firstRow : m_nRowCount;
}

int StandardPartSpreadsheetData::FindTypeRun(const UString& type) const {
    // Searching backwards is what makes the last of several runs win. GetPartType by name searches
    // forwards, so for a repeated type the two can give different runs.
    for (int i = m_nTypeCount - 1; i >= 0; --i)
        if (sameRegText(m_pTypes[static_cast<std::size_t>(i)].name, type)) return i;
    return -1;
}

// The index must lie in 0 to m_nTypeCount - 1. Callers rule out -1 first, since nothing is checked
// here.
StandardPartSpreadsheetData::Range StandardPartSpreadsheetData::TypeRange(int typeRun) const {
    const auto i = static_cast<std::size_t>(typeRun);
    return {m_pTypes[i].firstRow, RunEnd(m_pTypes, i)};
}

std::vector<std::size_t> StandardPartSpreadsheetData::Overlapping(const std::vector<StdTypeRun>& runs,
                                                                  const Range& range) const {
    std::vector<std::size_t> picked;
    // Runs and range are half-open, so a run that merely touches the range is left out. For the
    // range 2 to 5, runs 0 to 3 and 3 to 5 are picked and a run 5 to 7 is not. The result is in
    // row order, and its positions are the sub-type and leaf-type indices the public methods take.
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (runs[i].firstRow < range.end && RunEnd(runs, i) > range.start) picked.push_back(i);
    return picked;
}

bool StandardPartSpreadsheetData::NarrowBySubType(const UString& subType, Range* range) const {
    for (std::size_t i = 0; i < m_pSubTypes.size(); ++i) {
        const int end = RunEnd(m_pSubTypes, i);
        if (sameRegText(m_pSubTypes[i].name, subType) && end > range->start) {
            range->start = std::max(range->start, m_pSubTypes[i].firstRow);
            range->end = std::min(range->end, end);
            return true;
        }
    }
    return false;
}

bool StandardPartSpreadsheetData::NarrowByLeafType(const UString& leafType, Range* range) const {
    for (std::size_t i = 0; i < m_pLeafTypes.size(); ++i) {
        // A run that starts where the range ends lies outside it: taking it
        // would leave an empty range whose start is a row of another record.
        if (m_pLeafTypes[i].firstRow >= range->end) return false;
        const int end = RunEnd(m_pLeafTypes, i);
        // The test on end passes over runs that finish before the range begins, such as an equal
        // leaf name under an earlier sub-type. The bounds are then clamped, because a leaf run may
        // reach beyond the range on both sides.
        if (sameRegText(m_pLeafTypes[i].name, leafType) && end > range->start) {
            range->start = std::max(range->start, m_pLeafTypes[i].firstRow);
            range->end = std::min(range->end, end);
            return true;
        }
    }
    return false;
}

// Narrows the rows level by level: type, sub-type, leaf type, then the configuration attribute. As
// soon as one row is left it is returned and the remaining arguments are not looked at, so a
// caller that needs them to hold has to ask IsRowOfClassification. An empty sub-type or leaf type
// skips its level, while a narrowing that fails ends with -1.
int StandardPartSpreadsheetData::GetActiveRow(UString type, UString subType, UString leafType,
                                              UString configAttr) const {
    if (type.empty()) return -1;
    const int run = FindTypeRun(type);
    if (run < 0) return -1;
    Range range = TypeRange(run);
    if (range.Rows() == 1) return range.start;
    if (!subType.empty()) {
        if (!NarrowBySubType(subType, &range)) return -1;
        if (range.Rows() == 1) return range.start;
    }
    if (!leafType.empty()) {
        if (!NarrowByLeafType(leafType, &range)) return -1;
        if (range.Rows() == 1) return range.start;
    }
    // Without a wanted attribute the first row of the remaining range is the record. With one,
    // rows 4, 5 and 6 holding X, Y and Y and the attribute "y" give row 5.
    if (configAttr.empty() || configAttr.str() == "NULL") return range.start;
    // A type run was found above, so Init has stored the rows and m_pSheetData is not null.
    const Tooling::KRUParameterValue* column = m_pSheetData->GetParameter(m_nConfigAttrColumn);
    for (int r = range.start; r < range.end; ++r)
        if (sameRegText(regCellText(column, r), configAttr)) return r;
    return -1;
}

bool StandardPartSpreadsheetData::IsRowOfClassification(int row, UString subType, UString leafType) const {
    // The bounds are tested first, so the -1 of a failed GetActiveRow can be passed straight in.
    if (row < 0 || row >= m_nRowCount) return false;
    if (!subType.empty() && !sameRegText(Cell(strSubTypeTitle, row), subType)) return false;
    return leafType.empty() || sameRegText(Cell(strLeafTypeTitle, row), leafType);
}

// The position of a name in this list is the type index the other methods expect. That holds
// because the list has one entry per run, repeated and empty names included.
void StandardPartSpreadsheetData::GetPartType(int* count, char*** names) const {
    std::vector<UString> list;
    for (const StdTypeRun& run : m_pTypes) list.push_back(run.name);
    *names = regCopies(list, count);
}

int StandardPartSpreadsheetData::GetPartType(const char* name) const {
    // The name test in the condition lets a null name fall through to -1.
    for (int i = 0; name && i < m_nTypeCount; ++i)
        if (m_pTypes[static_cast<std::size_t>(i)].name.str() == name) return i;
    return -1;
}

void StandardPartSpreadsheetData::GetSubType(int type, int* count, char*** names) const {
    // An index no type has (a lookup's -1 passed on) lists nothing.
    if (type < 0 || type >= m_nTypeCount) {
        *names = regCopies({}, count);
        return;
    }
    *names = regCopies(regCutAtNull(m_pSubTypes, Overlapping(m_pSubTypes, TypeRange(type))), count);
}

// subType counts within the type's own runs, not within m_pSubTypes. Take a type on rows 4 to 8
// and sub-type runs starting at 0, 5 and 7: index 0 means the run 0 to 5, clamped to 4 to 5, and
// index 1 the run 5 to 7.
bool StandardPartSpreadsheetData::LeafRange(int type, int subType, Range* range) const {
    if (type < 0 || type >= m_nTypeCount) return false;
    *range = TypeRange(type);
    std::vector<std::size_t> subs = Overlapping(m_pSubTypes, *range);
    if (subType < 0 || static_cast<std::size_t>(subType) >= subs.size()) return false;
    const std::size_t s = subs[static_cast<std::size_t>(subType)];
    range->start = std::max(range->start, m_pSubTypes[s].firstRow);
    range->end = std::min(range->end, RunEnd(m_pSubTypes, s));
    // A single row settles the record and leaves no leaf type to choose, so GetLeafType lists
    // nothing and GetPartLeafType gives -1.
    return range->Rows() != 1;
}

void StandardPartSpreadsheetData::GetLeafType(int type, int subType, int* count, char*** names) const {
    Range range;
    if (!LeafRange(type, subType, &range)) {
        *names = regCopies({}, count);
        return;
    }
    *names = regCopies(regCutAtNull(m_pLeafTypes, Overlapping(m_pLeafTypes, range)), count);
}

// Returns a position among the type's sub-type runs, ready for GetLeafType or GetTypeString. The
// first of equal names wins.
int StandardPartSpreadsheetData::GetPartSubtype(int type, const char* name) const {
    if (type < 0 || type >= m_nTypeCount) return -1;
    std::vector<std::size_t> subs = Overlapping(m_pSubTypes, TypeRange(type));
    for (std::size_t k = 0; name && k < subs.size(); ++k)
        if (m_pSubTypes[subs[k]].name.str() == name) return static_cast<int>(k);
    return -1;
}

// Shares LeafRange with GetLeafType, so a listed name gets back the first position it has in that
// list.
int StandardPartSpreadsheetData::GetPartLeafType(int type, int subType, const char* name) const {
    Range range;
    if (!name || !LeafRange(type, subType, &range)) return -1;
    std::vector<std::size_t> leaves = Overlapping(m_pLeafTypes, range);
    for (std::size_t k = 0; k < leaves.size(); ++k)
        if (m_pLeafTypes[leaves[k]].name.str() == name) return static_cast<int>(k);
    return -1;
}

// Each name is written as soon as its level is settled, and an index that does not fit ends the
// walk, so the strings not reached keep what the caller put in them. A type with a single row
// stops after the type name.
void StandardPartSpreadsheetData::GetTypeString(int type, int subType, int leafType, UString& typeName,
                                                UString& subTypeName, UString& leafTypeName) const {
    if (type < 0 || type >= m_nTypeCount) return;
    typeName = m_pTypes[static_cast<std::size_t>(type)].name;
    Range range = TypeRange(type);
    if (range.Rows() == 1 || m_pSubTypes.empty()) return;
    std::vector<std::size_t> subs = Overlapping(m_pSubTypes, range);
    if (subType < 0 || static_cast<std::size_t>(subType) >= subs.size()) return;
    const std::size_t s = subs[static_cast<std::size_t>(subType)];
    subTypeName = m_pSubTypes[s].name;
    range = {m_pSubTypes[s].firstRow, RunEnd(m_pSubTypes, s)};
    if (range.Rows() == 1) return;
    std::vector<std::size_t> leaves = Overlapping(m_pLeafTypes, range);
    if (leafType < 0 || static_cast<std::size_t>(leafType) >= leaves.size()) return;
    leafTypeName = m_pLeafTypes[leaves[static_cast<std::size_t>(leafType)]].name;
}

// Gives the attribute of the first row left after narrowing. Unlike in GetActiveRow, a sub-type or
// leaf type that does not narrow is passed over and the wider range stays. The output is left as
// it was when the type is empty or unknown.
void StandardPartSpreadsheetData::GetConfigAttr(UString type, UString subType, UString leafType,
                                                UString* configAttr) const {
    if (type.empty() || !configAttr) return;
    const int run = FindTypeRun(type);
    if (run < 0) return;
    Range range = TypeRange(run);
    if (!subType.empty()) {
        Range narrowed = range;
        if (NarrowBySubType(subType, &narrowed)) range = narrowed;
    }
    if (!leafType.empty()) {
        Range narrowed = range;
        if (NarrowByLeafType(leafType, &narrowed)) range = narrowed;
    }
    *configAttr = regCellText(m_pSheetData->GetParameter(m_nConfigAttrColumn), range.start);
}

bool StandardPartSpreadsheetData::IsModelFileChangedByConfigAttr(UString type, UString subType, UString leafType,
                                                                 UString oldAttr, UString newAttr) const {
    const int a = GetActiveRow(type, subType, leafType, oldAttr);
    const int b = GetActiveRow(type, subType, leafType, newAttr);
    // A lookup that fails counts as a change, and so does a sheet without a MODEL column, since
    // nothing shows that the model stays the same.
    if (a < 0 || b < 0) return true;
    if (a == b) return false;
    if (!m_pSheetData || regColumnOf(m_pSheetData, strModelTitle) < 0) return true;
    // Two rows may name the same model; the answer is then false while
    // IsDataFileChangedByConfigAttr says true for the same arguments.
    return !sameRegText(Cell(strModelTitle, a), Cell(strModelTitle, b));
}

bool StandardPartSpreadsheetData::IsDataFileChangedByConfigAttr(UString type, UString subType, UString leafType,
                                                                UString oldAttr, UString newAttr) const {
    const int a = GetActiveRow(type, subType, leafType, oldAttr);
    const int b = GetActiveRow(type, subType, leafType, newAttr);
    // The row alone decides. The DATA cells are not compared, so two rows that name the same data
    // file still count as a change.
    return a < 0 || b < 0 || a != b;
}

bool StandardPartSpreadsheetData::GetModelFile(int row, char** file) const {
    const UString model = Cell(strModelTitle, row), folder = Cell(strModelPathTitle, row);
    *file = nullptr;
    // With the manager active the MODEL cell is decoded as a managed part name and the folder
    // plays no part; otherwise folder and name are resolved to a path together.
    if (RTENV_ask_zanmanager_active()) {
        if (int code = ZANMGR_decode_cli_part_file(model.utf8_str(), file)) {
            *file = nullptr;
            ERROR_raisef(__FILE__, __LINE__, code, nat110("Input file %s is not a valid file name."), model.utf8_str());
        }
        return true;
    }
    // An empty MODEL cell registers nothing, whatever its folder.
    if (model.empty() || KRU_get_path_from_relative_path(folder.utf8_str(), model.utf8_str(), file) != 0 || !*file) {
        *file = nullptr;
        ERROR_raise(__FILE__, __LINE__, STDPART_ERR_REGISTRATION,
                    nat110("Model file is not correctly registered in the registration spreadsheet for the current setting."));
    }
    return true;
}

bool StandardPartSpreadsheetData::GetDataFile(int row, char** file) const {
    const UString folder = Cell(strDataPathTitle, row), data = Cell(strDataTitle, row),
                  model = Cell(strModelTitle, row);
    *file = nullptr;
    if (RTENV_ask_zanmanager_active()) {
        std::string upper = data.str();
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // With the manager active an empty DATA cell falls back to a copy of the MODEL text,
        // whereas outside it *file stays null.
        if (data.empty()) {
            *file = SM_string_copy(model.utf8_str());
            return true;
        }
        if (upper.rfind("@DB") == 0) {
            *file = SM_string_copy(data.utf8_str());
            return true;
        }
        // A data file kept with the model's item revision.
        int code = SHIP_UTILS_managed_data_file_of_model(model.utf8_str(), data.utf8_str(), file);
        if (code) {
            *file = nullptr;
            ERROR_raisef(__FILE__, __LINE__, code, nat110("Input file %s is not a valid file name."), model.utf8_str());
        }
        return true;
    }
    // No DATA cell: the row has no data file.
    if (data.empty()) return true;
    if (KRU_get_path_from_relative_path(folder.utf8_str(), data.utf8_str(), file) != 0) *file = nullptr;
    if (*file && !CFI_is_file(*file)) {
        // The path is copied because the message still needs it after the free, and the free has
        // to come before the raise, which does not return.
        std::string path = *file;
        SM_free(*file);
        *file = nullptr;
        ERROR_raisef(__FILE__, __LINE__, STDPART_ERR_REGISTRATION, nat110("Cannot find spreadsheet file %s."), path.c_str());
    }
    return true;
}

// The pointer refers to text held in m_pTypePartNames, so the caller must not free it, and a later
// Init ends its life.
const char* StandardPartSpreadsheetData::GetPartName(UString type) const {
    if (type.empty()) return nullptr;
    const int run = FindTypeRun(type);
    return run < 0 ? nullptr : m_pTypePartNames[static_cast<std::size_t>(run)].utf8_str();
}

UString SHIP_STDPART_UTILS_read_ship_no() {
    std::string number = CustomerDefault("PMAN_Ship_Number");
    return UString(number.empty() ? std::string("NULL") : number);
}

// The managed workbook is exported to a local copy when the default asks for it and the manager is
// active; otherwise the path in the WIN default is used after expansion.
StandardPartSpreadsheetData* SHIP_STDPART_UTILS_ReadStdPartRegistrationData(UString* shipNo) {
    if (!shipNo) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No ship number.");
    std::string file;
    bool exported = false;
    if (PMAN_ask_int("PMAN_Ship_StandardPartFramework_Registration_retrieveFrom") == 1 &&
        RTENV_ask_zanmanager_active()) {
        const std::string jv = CustomerDefault("PMAN_Ship_StandardPartFramework_Registration_JV");
        char* local = nullptr;
        if (int code = SHIP_UTILS_export_managed_dataset(jv.c_str(), "MSExcel", &local))
            ERROR_raisef(__FILE__, __LINE__, code, nat110("Cannot open JV file %s."), jv.c_str());
        file = local ? local : "";
        SM_free(local);
        exported = true;
    } else {
        const std::string win = regTrimmed(CustomerDefault("PMAN_Ship_StandardPartFramework_Registration_WIN"));
        char* expanded = ENV_expand_name(win.c_str());
        file = expanded ? expanded : win;
        SM_free(expanded);
    }
    // The exported copy is only read here: it goes once the rows are in
    // memory, whatever the reading gave.
    struct RemoveExport {
        // Refers to file, which is declared earlier and therefore outlives the guard, on return as
        // well as on a raise.
        const std::string& path;
        bool active;
        ~RemoveExport() {
            // The workbook named by the WIN default is never removed, because active is false for
            // it.
            if (active && !path.empty()) std::remove(path.c_str());
        }
    } removeExport{file, exported};

    std::vector<UString> fields{UString("Ship_No")}, values{*shipNo};
    Tooling::KRUSpreadsheetData* rows = nullptr;
    try {
        SteelFeatureSpreadsheetData::ReadSpreadsheet(file.c_str(), fields, values, regWorkInInches(), rows);
    } catch (Error::Exception& e) {
        // Only the failure to open is reworded to name the file; other errors pass on with their
        // own code and text.
        if (e.askCode() != STDPART_ERR_REGISTRATION_OPEN) throw;
        ERROR_raisef(__FILE__, __LINE__, STDPART_ERR_REGISTRATION_OPEN, nat110("Cannot open file %s."), file.c_str());
    }
    // Null and a set without members both mean that no row is the ship's. The delete comes first
    // because the raise does not return; on null it does nothing.
    if (!rows || rows->GetMemberNum() == 0) {
        delete rows;
        ERROR_raisef(__FILE__, __LINE__, STDPART_ERR_REGISTRATION, nat110("Cannot find registration record for Ship_No=%s."),
                     shipNo->utf8_str());
    }
    auto* data = new StandardPartSpreadsheetData;
    try {
        data->Init(rows);
    } catch (...) {
        // A missing column is raised before Init stores the rows, so data does not own them yet
        // and both have to be deleted here. After a successful Init, deleting data deletes the
        // rows too.
        delete data;
        delete rows;
        throw;
    }
    return data;
}

// Failures reach the caller in two ways: a classification without a record comes back as a return
// code, while a record whose model file cannot be resolved raises from GetModelFile.
int SHIP_STDPART_UTILS_get_model_file_name(const StandardPartSpreadsheetData* data, const UString& type,
                                           const UString& subType, const UString& leafType,
                                           const UString& configAttr, char** file) {
    if (!data || !file) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No registration or output.");
    const int row = data->GetActiveRow(type, subType, leafType, configAttr);
    if (row < 0) return STDPART_ERR_REGISTRATION;
    *file = nullptr;
    data->GetModelFile(row, file);
    return 0;
}

}  // namespace Ship
}  // namespace Vemo
