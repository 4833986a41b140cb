// The reader's front: sheet names, raw tables, headers, keywords, paths.
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "spreadsheet_internal.h"
#include "vemo/cformat.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/output_file.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Spreadsheet {
namespace {

// One text for the whole process: each Fail replaces it, and it stays until the next Fail or
// ClearFailure.
std::string& lastSheetError() {
    static std::string text;
    return text;
}

std::string trimSheetText(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Folds a to z by hand, so the result does not depend on the locale.
std::string upperSheetText(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Splits "<file>::<sheet>" at its last "::".
bool splitName(const char* name, std::string* file, std::string* sheet) {
    if (!name) return false;
    std::string text(name);
    std::size_t at = text.rfind("::");
    // Both parts must be non-empty: "a.xlsx::" and "::S" are refused. With the last "::" as the
    // divider, "a::b.xlsx::S" gives the file "a::b.xlsx" and the sheet "S".
    if (at == std::string::npos || at == 0 || at + 2 >= text.size()) return false;
    *file = text.substr(0, at);
    *sheet = text.substr(at + 2);
    return true;
}

// Runs the reader of the workbook's format, told by its first bytes.
template <typename Xlsx, typename Xls>
int byFormat(const std::string& path, Xlsx xlsx, Xls xls) {
    Format format = Format::UNKNOWN;
    // Only a file that cannot be opened fails here; one too short for a signature is opened and
    // ends in the default case below.
    if (!DetectFormat(path, &format)) return Fail(SHEET_ERR_NO_FILE, "Cannot open the workbook " + path);
    switch (format) {
        case Format::XLSX:
            return xlsx();
        case Format::XLS:
            return xls();
        default:
            return Fail(SHEET_ERR_NOT_WORKBOOK, "The file " + path + " is not a workbook");
    }
}

}  // namespace

int SheetNames(const std::string& path, std::vector<std::string>* names) {
    return byFormat(path, [&] { return XlsxSheetNames(path, names); }, [&] { return XlsSheetNames(path, names); });
}

int ReadSheet(const std::string& file, const std::string& sheet, Grid* grid) {
    return byFormat(file, [&] { return XlsxReadSheet(file, sheet, grid); },
                    [&] { return XlsReadSheet(file, sheet, grid); });
}

namespace {

// Each text is a block of its own and so is the array, so the caller frees the texts first and the
// array last. An empty list gives null.
char** copyTexts(const std::vector<std::string>& texts) {
    if (texts.empty()) return nullptr;
    char** out = static_cast<char**>(SM_alloc(texts.size() * sizeof(char*)));
    for (std::size_t i = 0; i < texts.size(); ++i) out[i] = SM_string_copy(texts[i].c_str());
    return out;
}

}  // namespace

// Finds the cell and grows the grid to reach it. On an empty grid, slot(2, 3) makes three rows, of
// which the last has four cells and the others none. The pointer holds only until the next call,
// since growing may move the cells.
std::optional<std::string>* Grid::slot(long row, long column) {
    // The limits are checked before any resize, so an absurd position in a file cannot claim
    // memory for it.
    if (row < 0 || column < 0 || row >= kMaxRows || column >= kMaxColumns) return nullptr;
    if (static_cast<std::size_t>(row) >= m_rows.size()) m_rows.resize(static_cast<std::size_t>(row) + 1);
    auto& cells = m_rows[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(column) >= cells.size()) cells.resize(static_cast<std::size_t>(column) + 1);
    return &cells[static_cast<std::size_t>(column)];
}

bool Grid::Set(long row, long column, std::string text) {
    std::optional<std::string>* cell = slot(row, column);
    if (!cell) return false;
    *cell = std::move(text);
    return true;
}

bool Grid::Touch(long row, long column) {
    std::optional<std::string>* cell = slot(row, column);
    if (!cell) return false;
    // An empty string and no value are different: the first becomes a "" cell in the table, the
    // second a null pointer.
    if (!*cell) *cell = std::string();
    return true;
}

// Works in two passes: the first adds up the sizes, the second fills the block in the same order.
// Both must agree on which rows count as empty, or the second would write past its part. Rows
// {"A", none, "BC"}, {} and {"D"} need 2 records, 4 cell pointers and 2 + 3 + 2 = 7 text bytes.
KRU_sheet_table_t* MakeTable(const Grid& grid) {
    const auto& rows = grid.Rows();
    // One block: the table, the row records, the cell pointers, the texts.
    std::size_t rowRecords = 0, cellPointers = 0, textBytes = 0;
    for (const auto& row : rows) {
        bool any = false;
        for (const auto& cell : row)
            if (cell) any = true, textBytes += cell->size() + 1;
        if (!any) continue;
        ++rowRecords;
        cellPointers += row.size();
    }
    std::size_t size = sizeof(KRU_sheet_table_t) + rows.size() * sizeof(KRU_sheet_row_s*) +
                       rowRecords * sizeof(KRU_sheet_row_s) + cellPointers * sizeof(char*) + textBytes;
    // All pointers in the table lead into this one block, so a single SM_free releases everything,
    // and no row or text may be freed alone.
    char* block = static_cast<char*>(SM_alloc(size));
    auto* table = reinterpret_cast<KRU_sheet_table_t*>(block);
    // The parts that hold pointers come first and the texts last, so texts of odd length cannot
    // upset the alignment of the others.
    char* at = block + sizeof(KRU_sheet_table_t);
    // Empty rows are counted too, so a row's index in the table equals its index in the grid.
    table->n_rows = static_cast<int>(rows.size());
    table->n_columns = 0;
    table->rows = reinterpret_cast<KRU_sheet_row_s**>(at);
    at += rows.size() * sizeof(KRU_sheet_row_s*);
    auto* records = reinterpret_cast<KRU_sheet_row_s*>(at);
    at += rowRecords * sizeof(KRU_sheet_row_s);
    char** pointers = reinterpret_cast<char**>(at);
    at += cellPointers * sizeof(char*);
    char* texts = at;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        bool any = false;
        for (const auto& cell : row)
            if (cell) any = true;
        if (!any) {
            // A row without any cell takes no record, so whoever walks the table must test each
            // row for null.
            table->rows[r] = nullptr;
            continue;
        }
        KRU_sheet_row_s* record = records++;
        record->n_cells = static_cast<int>(row.size());
        record->cells = pointers;
        pointers += row.size();
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (!row[c]) {
                record->cells[c] = nullptr;
                continue;
            }
            // The extra byte is the closing zero, which the first pass counted as well.
            std::memcpy(texts, row[c]->c_str(), row[c]->size() + 1);
            record->cells[c] = texts;
            texts += row[c]->size() + 1;
        }
        // Rows keep their own lengths; n_columns is the widest one, so a column must still be
        // checked against the row's n_cells.
        if (record->n_cells > table->n_columns) table->n_columns = record->n_cells;
        table->rows[r] = record;
    }
    return table;
}

std::string NumberText(double value) {
    // to_chars without a format gives the shortest text that reads back as
    // the same double, whatever the locale.
    char buffer[64];
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
    // to_chars writes no closing zero, hence the string is built up to r.ptr.
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// Returning the code lets a caller record the reason and leave in one statement.
int Fail(int code, const std::string& text) {
    lastSheetError() = text;
    return code;
}

void ClearFailure() { lastSheetError().clear(); }

bool DetectFormat(const std::string& path, Format* format) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    unsigned char head[8] = {0};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // The count is needed because a short file leaves zeros in the rest of head; a signature
    // matches only if all its bytes were read.
    std::streamsize got = in.gcount();
    static const unsigned char zip[4] = {'P', 'K', 3, 4};
    static const unsigned char ole[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // Only the signature is looked at, so any zip archive that starts with it counts as XLSX here.
    if (got >= 4 && std::memcmp(head, zip, 4) == 0)
        *format = Format::XLSX;
    else if (got >= 8 && std::memcmp(head, ole, 8) == 0)
        *format = Format::XLS;
    else
        *format = Format::UNKNOWN;
    return true;
}

}  // namespace Spreadsheet
}  // namespace Vemo

using namespace Vemo::Spreadsheet;
using Vemo::FormatC;

// Reads the named sheet into a grid and packs that into a table the caller releases with
// TOOLING_SHEET_release_memo. *table is cleared first, so it stays null on failure.
int KRU_read_spreadsheet(const char* sheetName, KRU_sheet_table_t** table) {
    if (table) *table = nullptr;
    ClearFailure();
    std::string file, sheet;
    if (!table || !splitName(sheetName, &file, &sheet))
        return Fail(SHEET_ERR_BAD_NAME, std::string("Not a sheet name of the form <file>::<sheet>: ") +
                                            (sheetName ? sheetName : "(null)"));
    // The commit's outputs may not take this input's place.
    OUTPUT_FILE_note_read(file.c_str());
    // The grid may end with this call, since MakeTable copies its texts.
    Grid grid;
    if (int code = ReadSheet(file, sheet, &grid)) return code;
    *table = MakeTable(grid);
    return 0;
}

void TOOLING_SHEET_release_memo(KRU_sheet_table_t* table) { SM_free(table); }

int TOOLING_SHEET_get_opened_excel_port() { return 1; }

int TOOLING_SHEET_ask_sheetnames(const char* file, int applicationType, int* count, char*** names) {
    // The outputs are cleared before the arguments are checked, so on failure the caller finds 0
    // and null and has nothing to free.
    if (count) *count = 0;
    if (names) *names = nullptr;
    ClearFailure();
    if (!file || !count || !names) return Fail(ERROR_NULL_PTR, "No workbook or no output for its sheet names");
    if (applicationType != SHEET_APPLICATION_WORKBOOK)
        return Fail(ERROR_INVALID_ARGUMENT, FormatC("Unknown spreadsheet application type %d", applicationType));
    OUTPUT_FILE_note_read(file);
    std::vector<std::string> list;
    int code = SheetNames(file, &list);
    if (code != 0) return code;
    *count = static_cast<int>(list.size());
    *names = copyTexts(list);
    return 0;
}

// Takes as header the first row whose first cell is neither empty nor a keyword. A row that starts
// with an empty cell is passed over even if later cells hold text.
int TOOLING_SHEET_ask_field_name_list(const KRU_sheet_table_t* table, int* count, char*** names) {
    if (count) *count = 0;
    if (names) *names = nullptr;
    if (!table || !count || !names) return ERROR_NULL_PTR;
    for (int r = 0; r < table->n_rows; ++r) {
        const KRU_sheet_row_s* row = table->rows[r];
        if (!row || row->n_cells == 0 || !row->cells[0] || row->cells[0][0] == '\0') continue;
        if (TOOLING_SHEET_str_is_keyword(row->cells[0], nullptr)) continue;
        std::vector<std::string> header;
        // Missing cells are kept as "", so a name's position in the list is its column.
        for (int c = 0; c < row->n_cells; ++c) header.emplace_back(row->cells[c] ? row->cells[c] : "");
        *count = static_cast<int>(header.size());
        *names = copyTexts(header);
        return 0;
    }
    // A table without a header row is no error: the count stays 0 and the names null.
    return 0;
}

bool TOOLING_SHEET_str_is_keyword(const char* text, int* code) {
    if (code) *code = 0;
    if (!text) return false;
    static const struct {
        const char* word;
        int code;
    } keywords[] = {{"PARAMETERS", SHEET_KEYWORD_PARAMETERS},
                    {"END", SHEET_KEYWORD_END},
                    {"BITMAP", SHEET_KEYWORD_BITMAP},
                    {"REMARK", SHEET_KEYWORD_REMARK},
                    {"SHEETS", SHEET_KEYWORD_SHEETS}};
    // Blanks around the word and its case do not matter, but the whole cell must match: " end " is
    // END, "Ending" is no keyword.
    std::string word = upperSheetText(trimSheetText(text));
    for (const auto& k : keywords) {
        if (word == k.word) {
            if (code) *code = k.code;
            return true;
        }
    }
    return false;
}

int KRU_get_path_from_relative_path(const char* folder, const char* file, char** full) {
    if (full) *full = nullptr;
    if (!folder || !file || !full) return ERROR_NULL_PTR;
    char* dir = ENV_expand_variables(folder);
    char* name = ENV_expand_variables(file);
    if (!dir || !name) {
        // One of the two may have been expanded, and SM_free ignores the null one.
        SM_free(dir);
        SM_free(name);
        return Fail(SHEET_ERR_BAD_NAME, std::string("A variable in ") + folder + " or " + file + " is not set");
    }
    // Copied before the host blocks are freed, since the rest works on the strings.
    std::string d(dir), f(name);
    SM_free(dir);
    SM_free(name);
    if (f.empty()) return Fail(SHEET_ERR_BAD_NAME, "No file name");
    std::string path;
    // Tested after the expansion, so a variable that yields an absolute path also sets the folder
    // aside. "/d" and "/d/" with "a.png" both give "/d/a.png"; an empty folder gives "a.png".
    if (f[0] == '/' || d.empty())
        path = f;
    else
        path = d.back() == '/' ? d + f : d + "/" + f;
    *full = SM_string_copy(path.c_str());
    return 0;
}

// The pointer leads into the shared text, so it must be used or copied before the next call that
// records or clears a failure.
const char* TOOLING_SHEET_ask_last_error_text() { return lastSheetError().c_str(); }

namespace {
// The entry with the null text closes the list, so new codes go above it.
const ERROR_table_entry_s kSheetErrors[] = {
    {SHEET_ERR_BAD_NAME, "Not a sheet name of the form <file>::<sheet>"},
    {SHEET_ERR_NO_FILE, "The workbook cannot be opened"},
    {SHEET_ERR_NOT_WORKBOOK, "The file is not a workbook"},
    {SHEET_ERR_BROKEN, "The workbook is broken"},
    {SHEET_ERR_NO_SHEET, "The workbook has no sheet of that name"},
    {SHEET_ERR_WRITE, "The workbook cannot be written"},
    {SHEET_ERR_TOO_LARGE, "The sheet has more rows or columns than a workbook may hold"},
    {SHEET_ERR_DATA_LAYOUT, "The sheet is no spreadsheet-data file"},
    {0, nullptr},
};
const ERROR_table_entry_s kListFileErrors[] = {
    {SHEET_ERR_LIST_FILE, "The spreadsheet file cannot be written."},
    {0, nullptr},
};
// The constructor of the global object registers both tables during static initialization, so no
// caller has to do it.
struct SheetTableRegistrar {
    SheetTableRegistrar() {
        ERROR_register_decoder_fn(SHEET_ERR_BASE, 1000, ERROR_decode_in_table, kSheetErrors);
        // This code is registered on its own, with a range of one and its own table.
        ERROR_register_decoder_fn(SHEET_ERR_LIST_FILE, 1, ERROR_decode_in_table, kListFileErrors);
    }
} g_sheetTableRegistrar;
}  // namespace
