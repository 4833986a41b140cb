// Writing xlsx workbooks with libxlsxwriter. The workbook is written beside
// its path under a temporary name and renamed over it, so that a failed
// write leaves what was there.
#include <xlsxwriter.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "spreadsheet_internal.h"
#include "vemo/cformat.h"

namespace Vemo {
namespace Spreadsheet {

Cell Cell::Text(std::string t) {
    Cell c;
    c.kind = TEXT;
    c.text = std::move(t);
    return c;
}

Cell Cell::Number(double n) {
    Cell c;
    c.kind = NUMBER;
    c.number = n;
    return c;
}

Cell Cell::Formula(std::string f, double result) {
    Cell c;
    c.kind = FORMULA_NUMBER;
    c.formula = std::move(f);
    c.number = result;
    return c;
}

Cell Cell::FormulaText(std::string f, std::string result) {
    Cell c;
    c.kind = FORMULA_TEXT;
    c.formula = std::move(f);
    c.text = std::move(result);
    return c;
}

int WriteWorkbook(const std::string& path, const std::vector<Sheet>& sheets) {
    ClearFailure();
    std::string temp = FormatC("%s.%ld.tmp", path.c_str(), static_cast<long>(getpid()));
    lxw_workbook* book = workbook_new(temp.c_str());
    if (!book) return Fail(SHEET_ERR_WRITE, "Cannot write the workbook " + path);
    // A cell without value is written as a blank cell, which the format
    // keeps in the file.
    lxw_format* blank = workbook_add_format(book);
    format_set_num_format(blank, "@");
    lxw_error error = LXW_NO_ERROR;
    for (const Sheet& sheet : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.c_str());
        if (!ws) {
            error = LXW_ERROR_SHEETNAME_ALREADY_USED;
            break;
        }
        for (std::size_t c = 0; c < sheet.columnWidths.size() && error == LXW_NO_ERROR; ++c)
            if (sheet.columnWidths[c] > 0.0)
                error = worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                             sheet.columnWidths[c], nullptr);
        for (std::size_t r = 0; r < sheet.rows.size() && error == LXW_NO_ERROR; ++r) {
            for (std::size_t c = 0; c < sheet.rows[r].size() && error == LXW_NO_ERROR; ++c) {
                const Cell& cell = sheet.rows[r][c];
                lxw_row_t row = static_cast<lxw_row_t>(r);
                lxw_col_t col = static_cast<lxw_col_t>(c);
                switch (cell.kind) {
                    case Cell::MISSING:
                        break;
                    case Cell::TEXT:
                        error = cell.text.empty() ? worksheet_write_blank(ws, row, col, blank)
                                                  : worksheet_write_string(ws, row, col, cell.text.c_str(), nullptr);
                        break;
                    case Cell::NUMBER:
                        error = worksheet_write_number(ws, row, col, cell.number, nullptr);
                        break;
                    case Cell::FORMULA_NUMBER:
                        error = worksheet_write_formula_num(ws, row, col, cell.formula.c_str(), nullptr, cell.number);
                        break;
                    case Cell::FORMULA_TEXT:
                        error = worksheet_write_formula_str(ws, row, col, cell.formula.c_str(), nullptr,
                                                            cell.text.c_str());
                        break;
                }
            }
        }
        if (error != LXW_NO_ERROR) break;
    }
    lxw_error closed = workbook_close(book);
    if (error == LXW_NO_ERROR) error = closed;
    if (error != LXW_NO_ERROR || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return Fail(SHEET_ERR_WRITE, "Cannot write the workbook " + path + ": " +
                                         (error != LXW_NO_ERROR ? lxw_strerror(error) : "the file cannot be replaced"));
    }
    return 0;
}

}  // namespace Spreadsheet
}  // namespace Vemo
