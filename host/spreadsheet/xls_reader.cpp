// Legacy xls workbooks, read with FreeXL. FreeXL does not tell a cell that
// is there without a value from one that is not there: both read as missing.
//
// FreeXL overruns its own buffers on some crafted files, so it never runs in
// the host's process: a child process opens the workbook and sends the sheet
// names or the cells through a pipe. A child that dies or sends a broken
// answer makes the workbook broken; the host's memory is never touched.
#include <freexl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>

#include "spreadsheet_internal.h"
#include "vemo/cformat.h"

namespace Vemo {
namespace Spreadsheet {
namespace {

// ---- the child's side ----

class FreexlHandle {
public:
    ~FreexlHandle() {
        if (m_handle) freexl_close(m_handle);
    }
    int Open(const std::string& path) {
        const void* handle = nullptr;
        int rc = freexl_open(path.c_str(), &handle);
        m_handle = handle;
        return rc;
    }
    const void* Get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

class PipeWriter {
public:
    explicit PipeWriter(int fd) : m_fd(fd) {}
    void U32(std::uint32_t v) { Bytes(&v, sizeof v); }
    void Text(const std::string& s) {
        U32(static_cast<std::uint32_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    void Bytes(const void* data, std::size_t size) {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            ssize_t n = ::write(m_fd, p, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ::_exit(3);
            p += n, size -= static_cast<std::size_t>(n);
        }
    }

private:
    int m_fd;
};

enum : std::uint32_t { kNames = 1, kCell = 2, kEnd = 3, kFailed = 4 };

// Writes the answer for the workbook: its sheet names, and the cells of the
// sheet when one is asked for. A failure is one record with FreeXL's code
// and a text.
void childRead(const std::string& path, const std::string* sheet, PipeWriter& out) {
    FreexlHandle xls;
    int rc = xls.Open(path);
    if (rc != FREEXL_OK) {
        out.U32(kFailed);
        out.Text(FormatC("xls reader code %d", rc));
        return;
    }
    unsigned int count = 0;
    if (freexl_get_info(xls.Get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        out.U32(kFailed);
        out.Text("no sheet count");
        return;
    }
    int wanted = -1;
    for (unsigned int i = 0; i < count && i < 65536; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(xls.Get(), static_cast<unsigned short>(i), &name) != FREEXL_OK || !name) {
            out.U32(kFailed);
            out.Text(FormatC("sheet %u has no name", i));
            return;
        }
        out.U32(kNames);
        out.Text(name);
        if (sheet && wanted < 0 && *sheet == name) wanted = static_cast<int>(i);
    }
    if (wanted >= 0) {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(xls.Get(), static_cast<unsigned short>(wanted)) != FREEXL_OK ||
            freexl_worksheet_dimensions(xls.Get(), &rows, &columns) != FREEXL_OK) {
            out.U32(kFailed);
            out.Text("sheet " + *sheet + " cannot be read");
            return;
        }
        for (unsigned int r = 0; r < rows && r < static_cast<unsigned int>(kMaxRows); ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(xls.Get(), r, c, &value) != FREEXL_OK) {
                    out.U32(kFailed);
                    out.Text(FormatC("cell %u,%u of %s", r, c, sheet->c_str()));
                    return;
                }
                std::string text;
                switch (value.type) {
                    case FREEXL_CELL_INT:
                        text = FormatC("%d", value.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        text = NumberText(value.value.double_value);
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        text = value.value.text_value ? value.value.text_value : "";
                        break;
                    default:
                        continue;
                }
                out.U32(kCell);
                out.U32(r);
                out.U32(c);
                out.Text(text);
            }
        }
        if (rows > static_cast<unsigned int>(kMaxRows)) {
            out.U32(kFailed);
            out.Text("more rows than a workbook may hold");
            return;
        }
    }
    out.U32(kEnd);
}

// Present only in sanitizer builds: the hook a fuzzer sets to keep the input
// of a dying process.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

// The reader process dies alone: it drops the crash handling it inherited
// (a fuzzer's, a sanitizer's death hook), so its death is only its parent's
// answer, never a report of the parent's own.
void becomeReader() {
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
    for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE, SIGPIPE}) std::signal(sig, SIG_DFL);
}

// ---- the host's side ----

class PipeReader {
public:
    explicit PipeReader(int fd) : m_fd(fd) {}
    bool U32(std::uint32_t* v) { return Bytes(v, sizeof *v); }
    bool Text(std::string* s) {
        std::uint32_t size = 0;
        if (!U32(&size) || size > (1u << 26)) return false;
        s->resize(size);
        return Bytes(s->data(), size);
    }
    bool Bytes(void* data, std::size_t size) {
        char* p = static_cast<char*>(data);
        while (size > 0) {
            ssize_t n = ::read(m_fd, p, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n, size -= static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int m_fd;
};

// Runs the child and takes its answer; 0 or a code recorded with Fail.
int readInChild(const std::string& path, const std::string* sheet, std::vector<std::string>* names, Grid* grid) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return Fail(SHEET_ERR_BROKEN, "Cannot read the workbook " + path + ": no pipe");
    pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return Fail(SHEET_ERR_BROKEN, "Cannot read the workbook " + path + ": no reader process");
    }
    if (child == 0) {
        becomeReader();
        ::close(pipeFds[0]);
        PipeWriter out(pipeFds[1]);
        childRead(path, sheet, out);
        ::close(pipeFds[1]);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    PipeReader in(pipeFds[0]);
    std::string failure;
    bool ended = false, overflow = false;
    std::uint32_t kind = 0;
    while (!ended && failure.empty() && in.U32(&kind)) {
        std::string text;
        std::uint32_t row = 0, column = 0;
        switch (kind) {
            case kNames:
                if (!in.Text(&text)) failure = "a broken answer of its reader";
                else names->push_back(text);
                break;
            case kCell:
                if (!in.U32(&row) || !in.U32(&column) || !in.Text(&text)) failure = "a broken answer of its reader";
                else if (grid && !grid->Set(row, column, text)) overflow = true;
                break;
            case kEnd:
                ended = true;
                break;
            case kFailed:
                failure = in.Text(&text) ? text : "a broken answer of its reader";
                break;
            default:
                failure = "a broken answer of its reader";
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!failure.empty()) return Fail(SHEET_ERR_BROKEN, "The workbook " + path + " is broken: " + failure);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Fail(SHEET_ERR_BROKEN, "The workbook " + path + " is broken: its reader stopped");
    if (overflow)
        return Fail(SHEET_ERR_TOO_LARGE, "The sheet " + *sheet + " of " + path + " has cells beyond a workbook's limits");
    return 0;
}

}  // namespace

int XlsSheetNames(const std::string& path, std::vector<std::string>* out) {
    return readInChild(path, nullptr, out, nullptr);
}

int XlsReadSheet(const std::string& path, const std::string& sheet, Grid* grid) {
    std::vector<std::string> names;
    int code = readInChild(path, &sheet, &names, grid);
    if (code != 0) return code;
    for (const std::string& n : names)
        if (n == sheet) return 0;
    return Fail(SHEET_ERR_NO_SHEET, "The workbook " + path + " has no sheet " + sheet);
}

}  // namespace Spreadsheet
}  // namespace Vemo
