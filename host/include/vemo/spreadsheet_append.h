// Appending rows to a workbook's first sheet, saved when it is closed (the
// writer of vemo/spreadsheet.h writes whole workbooks only).
#pragma once
#include <string>
#include <vector>

#include "vemo/spreadsheet.h"

namespace Vemo {
namespace Spreadsheet {

struct AppendSheet;

// Opens the workbook at the path for appending rows to its first sheet. Mode
// 1 opens an existing workbook (its first sheet's rows are kept and the new
// rows follow them; its other sheets are not kept) or creates a new one.
// Nothing is written before CloseAppendSheet. Returns 0 with *sheet, or
// ERROR_NULL_PTR, ERROR_INVALID_ARGUMENT (another mode or an empty path) or
// a reader's code for a file that is there but cannot be read.
int OpenAppendSheet(const std::string& path, int mode, AppendSheet** sheet);
// Appends a row of texts ("" writes a cell without value).
void AppendRow(AppendSheet* sheet, const std::vector<std::string>& cells);
// The width of a column from 0 (characters of the default font).
void SetAppendColumnWidth(AppendSheet* sheet, int column, double width);
// Saves the workbook (to a temporary file renamed over the path) and frees
// the sheet; null does nothing. Returns 0 or SHEET_ERR_WRITE (the file is
// then left as it was).
int CloseAppendSheet(AppendSheet* sheet);

}  // namespace Spreadsheet
}  // namespace Vemo
