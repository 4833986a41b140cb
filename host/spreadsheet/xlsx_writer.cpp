// Writing xlsx workbooks with libxlsxwriter. The workbook is written beside
// its path under a temporary name and renamed over it, so that a failed
// write leaves what was there; the path is the output guard's to allow.
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "spreadsheet_internal.h"
#include "vemo/output_file.h"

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

namespace {

// What the file open on `fd` is, against an earlier workbook of this writer:
// "" for an xlsx archive holding a workbook, else what it is instead.
std::string earlierWorkbookProblem(int fd) {
    static const unsigned char zipSignature[4] = {'P', 'K', 3, 4};
    unsigned char head[4] = {0};
    if (pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head) ||
        std::memcmp(head, zipSignature, sizeof head) != 0)
        return "it is not an xlsx workbook";
    // The archive takes a descriptor of its own, which it closes.
    int own = dup(fd);
    if (own < 0) return std::strerror(errno);
    int error = 0;
    zip_t* archive = zip_fdopen(own, 0, &error);
    if (!archive) {
        close(own);
        return "it is not an xlsx workbook (a damaged archive)";
    }
    const bool workbook = zip_name_locate(archive, "xl/workbook.xml", 0) >= 0;
    zip_discard(archive);
    return workbook ? std::string() : "it is an archive that holds no workbook";
}

}  // namespace

std::string WorkbookOutputProblem(const std::string& path) {
    return OUTPUT_FILE_ask_problem(path.c_str(), earlierWorkbookProblem);
}

int WriteWorkbook(const std::string& path, const std::vector<Sheet>& sheets) {
    ClearFailure();
    // A workbook never takes the place of a user's file, a part, a journal
    // or the commit's own input; it replaces an earlier workbook only.
    if (std::string problem = WorkbookOutputProblem(path); !problem.empty())
        return Fail(SHEET_ERR_WRITE, "Cannot write the workbook " + path + ": " + problem + ", and it is left as it is");
    // A new file of its own beside the path, so that nothing else of the
    // folder is overwritten on the way.
    std::string temp;
    int fd = OUTPUT_FILE_create_temporary(path.c_str(), &temp);
    if (fd < 0) return Fail(SHEET_ERR_WRITE, "Cannot write the workbook " + path + ": " + std::strerror(errno));
    close(fd);
    lxw_workbook* book = workbook_new(temp.c_str());
    if (!book) {
        std::remove(temp.c_str());
        return Fail(SHEET_ERR_WRITE, "Cannot write the workbook " + path);
    }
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
