// What the spreadsheet readers share: the grid a reader fills while it reads
// one sheet, the table made from it, and the failure record.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "vemo/spreadsheet.h"

namespace Vemo {
namespace Spreadsheet {

// The limits of a workbook sheet; a reader refuses cells beyond them.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// The cells of one sheet as they are read, by row and column from 0.
class Grid {
public:
    // Sets the cell's text; false (and nothing set) outside the limits.
    bool Set(long row, long column, std::string text);
    // Marks the cell as there without a value, unless it has one.
    bool Touch(long row, long column);
    const std::vector<std::vector<std::optional<std::string>>>& Rows() const { return m_rows; }

private:
    std::optional<std::string>* slot(long row, long column);
    std::vector<std::vector<std::optional<std::string>>> m_rows;
};

// The table of a grid, in one host-memory block that
// TOOLING_SHEET_release_memo frees.
KRU_sheet_table_t* MakeTable(const Grid& grid);

// The shortest text that reads back as the same double, in the C locale.
std::string NumberText(double value);

// Records the reason of a failure and returns the code.
int Fail(int code, const std::string& text);
void ClearFailure();

enum class Format { XLSX, XLS, UNKNOWN };
// The workbook's format from its first bytes; false when it cannot be opened.
bool DetectFormat(const std::string& path, Format* format);

// A workbook's sheet names and one sheet's cells, in whichever format the
// file is. The public readers wrap these, telling the output guard of the
// file they read; a writer reading its own earlier output calls these.
int SheetNames(const std::string& path, std::vector<std::string>* names);
int ReadSheet(const std::string& file, const std::string& sheet, Grid* grid);

// Why no workbook may be written at `path` ("" when one may): the output
// guard's rules, and a file there must be an earlier xlsx workbook.
std::string WorkbookOutputProblem(const std::string& path);

// The readers of each format. Each returns 0 or a code (recorded with Fail).
int XlsxSheetNames(const std::string& path, std::vector<std::string>* names);
int XlsxReadSheet(const std::string& path, const std::string& sheet, Grid* grid);
int XlsSheetNames(const std::string& path, std::vector<std::string>* names);
int XlsReadSheet(const std::string& path, const std::string& sheet, Grid* grid);

}  // namespace Spreadsheet
}  // namespace Vemo
