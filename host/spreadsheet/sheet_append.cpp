// Appending rows to a workbook's first sheet: the rows are kept in memory
// and the whole workbook is written once at close, since the writer cannot
// add to a file. Rows of the workbook found at open are read first, so an
// earlier run's rows survive a later run that appends to the same file.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "spreadsheet_internal.h"
#include "vemo/error.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"
#include "vemo/spreadsheet_append.h"

namespace Vemo {
namespace Spreadsheet {

struct AppendSheet {
    std::string path;
    std::string sheetName = "Sheet1";
    std::vector<std::vector<std::string>> rows;
    std::vector<double> widths;
};

namespace {

bool appendFileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// The first sheet's rows of an existing workbook; 0 or the reader's code.
int appendReadRows(AppendSheet* sheet) {
    int count = 0;
    char** names = nullptr;
    int code = TOOLING_SHEET_ask_sheetnames(sheet->path.c_str(), SHEET_APPLICATION_WORKBOOK, &count, &names);
    if (code != 0) return code;
    std::string first = count > 0 && names[0] ? names[0] : "";
    for (int i = 0; i < count; ++i) SM_free(names[i]);
    SM_free(names);
    if (first.empty()) return 0;
    sheet->sheetName = first;
    KRU_sheet_table_t* table = nullptr;
    code = KRU_read_spreadsheet((sheet->path + "::" + first).c_str(), &table);
    if (code != 0) return code;
    for (int r = 0; r < table->n_rows; ++r) {
        std::vector<std::string> row;
        if (const KRU_sheet_row_s* in = table->rows[r])
            for (int c = 0; c < in->n_cells; ++c) row.push_back(in->cells[c] ? in->cells[c] : "");
        sheet->rows.push_back(row);
    }
    TOOLING_SHEET_release_memo(table);
    return 0;
}

}  // namespace

int OpenAppendSheet(const std::string& path, int mode, AppendSheet** sheet) {
    if (!sheet) return ERROR_NULL_PTR;
    *sheet = nullptr;
    if (mode != 1 || path.empty()) return ERROR_INVALID_ARGUMENT;
    auto* opened = new AppendSheet;
    opened->path = path;
    if (appendFileExists(path)) {
        if (int code = appendReadRows(opened)) {
            delete opened;
            return code;
        }
    }
    *sheet = opened;
    return 0;
}

void AppendRow(AppendSheet* sheet, const std::vector<std::string>& cells) {
    if (sheet) sheet->rows.push_back(cells);
}

void SetAppendColumnWidth(AppendSheet* sheet, int column, double width) {
    if (!sheet || column < 0) return;
    if (sheet->widths.size() <= static_cast<std::size_t>(column)) sheet->widths.resize(column + 1, 0.0);
    sheet->widths[column] = width;
}

int CloseAppendSheet(AppendSheet* sheet) {
    if (!sheet) return 0;
    Sheet out;
    out.name = sheet->sheetName;
    out.columnWidths = sheet->widths;
    for (const std::vector<std::string>& row : sheet->rows) {
        std::vector<Cell> cells;
        for (const std::string& text : row) cells.push_back(Cell::Text(text));
        out.rows.push_back(cells);
    }
    // The writer builds a temporary file and renames it over the path.
    const int code = WriteWorkbook(sheet->path, {out});
    delete sheet;
    return code;
}

}  // namespace Spreadsheet
}  // namespace Vemo
