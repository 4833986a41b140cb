// Appending rows to a workbook's first sheet: the rows are kept in memory
// and the whole workbook is written once at close, since the writer cannot
// add to a file. Rows of the workbook found at open are read first, so an
// earlier run's rows survive a later run that appends to the same file.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "spreadsheet_internal.h"
#include "vemo/error.h"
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
// The workbook is the appender's own earlier output, which it replaces at
// close: read without telling the output guard.
int appendReadRows(AppendSheet* sheet) {
    std::vector<std::string> names;
    if (int code = SheetNames(sheet->path, &names)) return code;
    if (names.empty() || names.front().empty()) return 0;
    sheet->sheetName = names.front();
    Grid grid;
    if (int code = ReadSheet(sheet->path, sheet->sheetName, &grid)) return code;
    for (const auto& in : grid.Rows()) {
        // A row without any cell stays empty; a missing cell among others
        // is kept as one without value.
        std::vector<std::string> row;
        bool any = false;
        for (const auto& cell : in) any = any || cell.has_value();
        if (any)
            for (const auto& cell : in) row.push_back(cell ? *cell : "");
        sheet->rows.push_back(row);
    }
    return 0;
}

}  // namespace

int OpenAppendSheet(const std::string& path, int mode, AppendSheet** sheet) {
    if (!sheet) return ERROR_NULL_PTR;
    *sheet = nullptr;
    if (mode != 1 || path.empty()) return ERROR_INVALID_ARGUMENT;
    ClearFailure();
    // Refused before anything is read or kept: a run learns at once that its
    // rows have nowhere to go.
    if (std::string problem = WorkbookOutputProblem(path); !problem.empty())
        return Fail(SHEET_ERR_WRITE, "Cannot write the workbook " + path + ": " + problem + ", and it is left as it is");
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
