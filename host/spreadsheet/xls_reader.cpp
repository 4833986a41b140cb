// Legacy xls workbooks, read with FreeXL. FreeXL does not tell a cell that
// is there without a value from one that is not there: both read as missing.
#include <freexl.h>

#include <string>

#include "spreadsheet_internal.h"
#include "vemo/cformat.h"

namespace Vemo {
namespace Spreadsheet {
namespace {

class Handle {
public:
    ~Handle() {
        if (m_handle) freexl_close(m_handle);
    }
    int Open(const std::string& path) {
        const void* handle = nullptr;
        int rc = freexl_open(path.c_str(), &handle);
        m_handle = handle;
        if (rc != FREEXL_OK)
            return Fail(SHEET_ERR_BROKEN, FormatC("The workbook %s is broken (xls reader code %d)", path.c_str(), rc));
        return 0;
    }
    const void* Get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

int names(const std::string& path, const Handle& xls, std::vector<std::string>* out) {
    unsigned int count = 0;
    if (freexl_get_info(xls.Get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return Fail(SHEET_ERR_BROKEN, "The workbook " + path + " is broken: no sheet count");
    for (unsigned int i = 0; i < count && i < 65536; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(xls.Get(), static_cast<unsigned short>(i), &name) != FREEXL_OK || !name)
            return Fail(SHEET_ERR_BROKEN, FormatC("The workbook %s is broken: sheet %u has no name", path.c_str(), i));
        out->emplace_back(name);
    }
    return 0;
}

}  // namespace

int XlsSheetNames(const std::string& path, std::vector<std::string>* out) {
    Handle xls;
    int code = xls.Open(path);
    if (code != 0) return code;
    return names(path, xls, out);
}

int XlsReadSheet(const std::string& path, const std::string& sheet, Grid* grid) {
    Handle xls;
    int code = xls.Open(path);
    if (code != 0) return code;
    std::vector<std::string> list;
    if ((code = names(path, xls, &list)) != 0) return code;
    std::size_t index = 0;
    while (index < list.size() && list[index] != sheet) ++index;
    if (index == list.size()) return Fail(SHEET_ERR_NO_SHEET, "The workbook " + path + " has no sheet " + sheet);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(xls.Get(), static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(xls.Get(), &rows, &columns) != FREEXL_OK)
        return Fail(SHEET_ERR_BROKEN, "The workbook " + path + " is broken: sheet " + sheet + " cannot be read");
    if (rows > static_cast<unsigned int>(kMaxRows) || columns > kMaxColumns)
        return Fail(SHEET_ERR_TOO_LARGE, "The sheet " + sheet + " of " + path + " has cells beyond a workbook's limits");
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(xls.Get(), r, c, &value) != FREEXL_OK)
                return Fail(SHEET_ERR_BROKEN,
                            FormatC("The workbook %s is broken: cell %u,%u of %s", path.c_str(), r, c, sheet.c_str()));
            switch (value.type) {
                case FREEXL_CELL_INT:
                    grid->Set(r, c, FormatC("%d", value.value.int_value));
                    break;
                case FREEXL_CELL_DOUBLE:
                    grid->Set(r, c, NumberText(value.value.double_value));
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    grid->Set(r, c, value.value.text_value ? value.value.text_value : "");
                    break;
                default:
                    break;
            }
        }
    }
    return 0;
}

}  // namespace Spreadsheet
}  // namespace Vemo
