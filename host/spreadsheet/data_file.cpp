// Data files of the spreadsheet-data service: a parameter block of names,
// statuses and choices, legend images, and further sheets of the workbook.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>
#include <string>

#include "spreadsheet_internal.h"
#include "vemo/error.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Spreadsheet {
namespace {

// Owns the table for one readSheet call, so each early return releases it. A failed read leaves t
// null, which the release accepts.
struct Table {
    KRU_sheet_table_t* t = nullptr;
    ~Table() { TOOLING_SHEET_release_memo(t); }
    std::string cell(int row, int column) const {
        // Rows past the end, empty rows and missing cells all read as "", so callers may ask
        // beyond the sheet without a check of their own.
        if (row < 0 || row >= t->n_rows || !t->rows[row]) return std::string();
        const KRU_sheet_row_s* r = t->rows[row];
        return column < r->n_cells && r->cells[column] ? r->cells[column] : std::string();
    }
    int keyword(int row) const {
        int code = 0;
        std::string first = cell(row, 0);
        return !first.empty() && TOOLING_SHEET_str_is_keyword(first.c_str(), &code) ? code : 0;
    }
};

// "/a/b.xlsx" gives "/a"; a bare "b.xlsx" gives "", which the path join takes as no folder.
std::string folderOf(const std::string& file) {
    std::size_t at = file.rfind('/');
    return at == std::string::npos ? std::string() : file.substr(0, at);
}

// A blank text counts as 0, so a parameter may leave its status out. " 12 " gives 12, while "1.5"
// fails because strtol stops at the dot.
bool wholeNumber(const std::string& text, int* value) {
    std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) {
        *value = 0;
        return true;
    }
    std::size_t e = text.find_last_not_of(" \t");
    std::string t = text.substr(b, e - b + 1);
    // strtol sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    if (errno || *end || v < INT_MIN || v > INT_MAX) return false;
    *value = static_cast<int>(v);
    return true;
}

// Reads one sheet and then, by recursion, the sheets it lists. With PARAMETERS in row 4, the names
// are in row 5, the statuses in row 6 and the choices from row 7 up to END. The sheet enters the
// visited set before it is read, so a sheet that lists itself or a parent ends the recursion.
int readSheet(const std::string& file, const std::string& sheet, std::set<std::string>& visited, DataFileSheet* out) {
    visited.insert(sheet);
    Table table;
    if (int code = KRU_read_spreadsheet((file + "::" + sheet).c_str(), &table.t)) return code;
    out->name = sheet;
    const std::string where = "The sheet " + sheet + " of " + file;
    int start = -1;
    for (int r = 0; r < table.t->n_rows && start < 0; ++r)
        if (table.keyword(r) == SHEET_KEYWORD_PARAMETERS) start = r;
    if (start < 0) return Fail(SHEET_ERR_DATA_LAYOUT, where + " has no PARAMETERS row");
    // The names end at the first empty cell of their row.
    for (int c = 0;; ++c) {
        std::string name = table.cell(start + 1, c);
        if (name.empty()) break;
        out->names.push_back(name);
    }
    if (out->names.empty()) return Fail(SHEET_ERR_DATA_LAYOUT, where + " names no parameter after PARAMETERS");
    for (std::size_t c = 0; c < out->names.size(); ++c) {
        int status = 0;
        std::string text = table.cell(start + 2, static_cast<int>(c));
        if (!wholeNumber(text, &status))
            return Fail(SHEET_ERR_DATA_LAYOUT,
                        where + " gives the parameter " + out->names[c] + " the status " + text + ", no whole number");
        out->statuses.push_back(status);
    }
    int r = start + 3;
    for (; r < table.t->n_rows && table.keyword(r) != SHEET_KEYWORD_END; ++r) {
        // END has already stopped the loop, so any keyword seen here is misplaced, REMARK
        // included.
        if (table.keyword(r)) return Fail(SHEET_ERR_DATA_LAYOUT, where + " has a keyword row before END");
        std::vector<std::string> row;
        // Each choice row gets exactly one entry per name: missing cells become "", and cells
        // beyond the last name are dropped.
        for (std::size_t c = 0; c < out->names.size(); ++c) row.push_back(table.cell(r, static_cast<int>(c)));
        out->rows.push_back(std::move(row));
    }
    if (r >= table.t->n_rows) return Fail(SHEET_ERR_DATA_LAYOUT, where + " has no END row");
    std::vector<std::string> listed;
    for (++r; r < table.t->n_rows; ++r) {
        int kind = table.keyword(r);
        if (kind != SHEET_KEYWORD_BITMAP && kind != SHEET_KEYWORD_SHEETS) continue;
        // A section runs to the next keyword row or the sheet's end; blank first cells are skipped
        // and do not end it.
        for (++r; r < table.t->n_rows && !table.keyword(r); ++r) {
            std::string name = table.cell(r, 0);
            if (name.empty()) continue;
            if (kind == SHEET_KEYWORD_SHEETS) {
                listed.push_back(name);
                continue;
            }
            char* full = nullptr;
            if (int code = KRU_get_path_from_relative_path(folderOf(file).c_str(), name.c_str(), &full)) return code;
            out->images.emplace_back(full);
            SM_free(full);
        }
        // The outer loop must see the keyword row that ended this section. If the inner loop stops
        // at row 20, this steps back to 19 and the outer ++r returns to 20.
        --r;
    }
    for (const std::string& name : listed) {
        // The set is shared by the whole recursion, so a sheet listed twice appears once, under
        // the sheet that reaches it first.
        if (visited.count(name)) continue;
        DataFileSheet sub;
        if (int code = readSheet(file, name, visited, &sub)) return code;
        out->sheets.push_back(std::move(sub));
    }
    return 0;
}

}  // namespace

int ReadDataFile(const std::string& name, DataFileSheet* out) {
    ClearFailure();
    if (!out) return Fail(ERROR_NULL_PTR, "No output for the data file " + name);
    std::string file = name, sheet;
    std::size_t at = name.rfind("::");
    if (at != std::string::npos) {
        file = name.substr(0, at);
        sheet = name.substr(at + 2);
    } else {
        int count = 0;
        char** names = nullptr;
        if (int code = TOOLING_SHEET_ask_sheetnames(file.c_str(), SHEET_APPLICATION_WORKBOOK, &count, &names))
            return code;
        if (count > 0) sheet = names[0];
        // The first name is already copied into sheet, so the names and then their array can go.
        for (int i = 0; i < count; ++i) SM_free(names[i]);
        SM_free(names);
        if (sheet.empty()) return Fail(SHEET_ERR_NO_SHEET, "The workbook " + file + " has no sheet");
    }
    DataFileSheet read;
    std::set<std::string> visited;
    if (int code = readSheet(file, sheet, visited, &read)) return code;
    *out = std::move(read);
    return 0;
}

}  // namespace Spreadsheet
}  // namespace Vemo
