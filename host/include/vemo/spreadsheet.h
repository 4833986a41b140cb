// The host's spreadsheet reader and writer. A sheet is addressed as the
// workbook's path, "::" and the sheet's name ("/data/steel.xlsx::Grades_mm").
// Workbooks in the xlsx format and legacy xls workbooks are read; the format
// is told by the file's content, not by its name. Workbooks are written in
// the xlsx format.
//
// A sheet is read into a raw table: rows of cell texts in host memory.
// A row the sheet does not have is null; within a row, a cell the sheet does
// not have is null and a cell that is there without a value is "". Numbers
// read as the shortest text that gives the same double back (C locale,
// "7.85e-06"), formulas as their cached result, booleans as "TRUE" and
// "FALSE". The caller releases a table with TOOLING_SHEET_release_memo.
#pragma once
#include <string>
#include <vector>

// Host codes of the spreadsheet reader and writer (block 790000..790999).
enum {
    SHEET_ERR_BASE = 790000,
    SHEET_ERR_BAD_NAME = 790001,      // no "<file>::<sheet>" or an empty part of it
    SHEET_ERR_NO_FILE = 790002,       // the workbook cannot be opened
    SHEET_ERR_NOT_WORKBOOK = 790003,  // neither an xlsx nor an xls workbook
    SHEET_ERR_BROKEN = 790004,        // the workbook cannot be read to its end
    SHEET_ERR_NO_SHEET = 790005,      // the workbook has no sheet of that name
    SHEET_ERR_WRITE = 790006,         // the workbook cannot be written
    SHEET_ERR_TOO_LARGE = 790007,     // more rows or columns than a workbook may hold
    SHEET_ERR_DATA_LAYOUT = 790008    // a data file without its parameter block, or a status no number
};
// The host's code of a spreadsheet file that a list cannot be written to
// (block 3715000..3715999 of the host's office services).
enum { SHEET_ERR_LIST_FILE = 3715003 };

// Keyword codes of first cells (TOOLING_SHEET_str_is_keyword). The data files
// of the spreadsheet-data service use the first three; registration sheets
// may lead with remark rows; a sheets row lists further sheets of the same
// workbook, one a row, up to the next keyword row.
enum {
    SHEET_KEYWORD_PARAMETERS = 1105,  // "PARAMETERS"
    SHEET_KEYWORD_END = 1106,         // "END"
    SHEET_KEYWORD_BITMAP = 1107,      // "BITMAP"
    SHEET_KEYWORD_REMARK = 1109,      // "REMARK"
    SHEET_KEYWORD_SHEETS = 1110       // "SHEETS"
};

// The application type of TOOLING_SHEET_ask_sheetnames that reads workbooks.
enum { SHEET_APPLICATION_WORKBOOK = 1 };

struct KRU_sheet_row_s {
    int n_cells;
    char** cells;  // n_cells texts; null where the row has no cell
};

struct KRU_sheet_table_s {
    int n_rows;
    int n_columns;            // the widest row's cell count
    KRU_sheet_row_s** rows;   // n_rows rows; null where the sheet has no row
};
typedef KRU_sheet_table_s KRU_sheet_table_t;

// Reads the sheet "<file>::<sheet>" into *table (null on failure). Returns 0
// or a code of the block above; the reason, naming the file, is then
// TOOLING_SHEET_ask_last_error_text().
int KRU_read_spreadsheet(const char* sheetName, KRU_sheet_table_t** table);
// Frees a table of KRU_read_spreadsheet; null is accepted.
void TOOLING_SHEET_release_memo(KRU_sheet_table_t* table);

// The port of the spreadsheet reader: non-zero while the host can read
// workbooks (always, in this host).
int TOOLING_SHEET_get_opened_excel_port();
// The workbook's sheet names in workbook order: *names is a host-memory array
// of host-memory texts that the caller frees (null when *count is 0).
// Returns 0 or a code of the block above; an application type other than
// SHEET_APPLICATION_WORKBOOK is ERROR_INVALID_ARGUMENT.
int TOOLING_SHEET_ask_sheetnames(const char* file, int applicationType, int* count, char*** names);
// The header of a table: the cells of its first row that is there, is not
// empty and does not begin with a keyword; missing cells read "". *names is
// host memory as above. Returns 0, or ERROR_NULL_PTR without a table.
int TOOLING_SHEET_ask_field_name_list(const KRU_sheet_table_t* table, int* count, char*** names);
// True when the text, blanks around it ignored and in any case, is one of
// the keywords above; *code (when given) receives its code, else 0.
bool TOOLING_SHEET_str_is_keyword(const char* text, int* code);
// The full name of a file named relative to a folder: the file itself when
// it is absolute or the folder is empty, else folder "/" file. Environment
// variables written $NAME or ${NAME} are expanded in both. *full is host
// memory; null arguments give ERROR_NULL_PTR.
int KRU_get_path_from_relative_path(const char* folder, const char* file, char** full);
// The reason of the last failed read or write, naming its file ("" when none).
const char* TOOLING_SHEET_ask_last_error_text();

namespace Vemo {
namespace Spreadsheet {

// One cell to write: missing (nothing written), text ("" writes a cell
// without value), number, or a formula with its cached result.
struct Cell {
    enum Kind { MISSING, TEXT, NUMBER, FORMULA_NUMBER, FORMULA_TEXT };
    Kind kind = MISSING;
    std::string text;     // TEXT; the result of FORMULA_TEXT
    double number = 0.0;  // NUMBER; the result of FORMULA_NUMBER
    std::string formula;  // the formula, "=" first

    static Cell Missing() { return Cell(); }
    static Cell Text(std::string t);
    static Cell Number(double n);
    static Cell Formula(std::string f, double result);
    static Cell FormulaText(std::string f, std::string result);
};

struct Sheet {
    std::string name;
    std::vector<std::vector<Cell>> rows;  // an empty row writes no cell
    // Widths of the columns from the first (in characters of the default
    // font); a width not above 0 leaves the column's default.
    std::vector<double> columnWidths{};
};

// A data file of the spreadsheet-data service: a sheet holding, below any
// remark rows, a "PARAMETERS" row, the row of parameter names, the row of
// their statuses (whole numbers, an empty cell 0), one row per choice and an
// "END" row; after it, optionally, a "BITMAP" row followed by rows naming
// legend images (first cell, relative to the workbook's folder) and a
// "SHEETS" row followed by rows naming further sheets of the same workbook,
// each a data file of its own. Either list ends at the next keyword row.
struct DataFileSheet {
    std::string name;                            // the sheet's name
    std::vector<std::string> names;              // parameter names, in column order
    std::vector<int> statuses;                   // one per name
    std::vector<std::vector<std::string>> rows;  // one per choice, a cell per name ("" where missing)
    std::vector<std::string> images;             // full paths of the legend images
    std::vector<DataFileSheet> sheets;           // the listed sheets, each read once
};

// Reads a data file: "<file>::<sheet>", or a workbook's first sheet when the
// name has no "::". Returns 0 or a code of the block above (the reason,
// naming the file, as for KRU_read_spreadsheet); *out is left alone then.
int ReadDataFile(const std::string& name, DataFileSheet* out);

// Writes the sheets, in order, as an xlsx workbook at the path, replacing
// what is there. Returns 0 or SHEET_ERR_WRITE (reason as above).
int WriteWorkbook(const std::string& path, const std::vector<Sheet>& sheets);

}  // namespace Spreadsheet
}  // namespace Vemo
