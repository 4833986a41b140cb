/*
 * Raises, decodes, converts and reports errors, and keeps the system log. ERROR_raise throws an
 * Exception whose text is the caller's or comes from the decoder registered for the code's block.
 * A handler can turn a foreign exception into the same type with Convert and pass it to
 * ERROR_report, which records it and writes it to the log. Log lines go to memory and, if
 * KEELFORM_SYSLOG names a target, to a file too. All of this is process-wide state.
 */
#include "vemo/error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include "vemo/cformat.h"
#include "vemo/error_convert.h"
#include "vemo/error_reported.h"

namespace {

// Covers the codes from base up to, but not including, base + size. The table is passed back to
// the decoder untouched and is not copied, so it must live as long as the block is registered.
struct DecoderBlock {
    int base;
    int size;
    ERROR_decoder_fn_t decoder;
    const void* table;
};

// Kept in a function so that module static initialisers may register before
// this translation unit's own statics are built.
std::map<int, DecoderBlock>& blocks() {
    static std::map<int, DecoderBlock> b;
    return b;
}

// Texts handed out by ERROR_decode for codes without a message must outlive
// the call; they are few and kept for the process.
std::unordered_map<int, std::string>& unknownTexts() {
    static std::unordered_map<int, std::string> t;
    return t;
}

std::vector<std::string>& reported() {
    static std::vector<std::string> r;
    return r;
}

Vemo::Error::ReportedError& lastReported() {
    static Vemo::Error::ReportedError r;
    return r;
}

std::vector<std::string>& systemLog() {
    static std::vector<std::string> l;
    return l;
}

// The file copy of the system log.
struct SystemLogFile {
    // Says that opening was tried, not that it worked. With file still null it means no copy is
    // kept, and ERROR_vlprintf does not try again for each line.
    bool opened = false;
    std::FILE* file = nullptr;  // stderr for "-"

    void close() {
        // stderr belongs to the process and must stay open.
        if (file && file != stderr) std::fclose(file);
        file = nullptr;
        opened = false;
    }
    // Returns the reason it could not be opened, or an empty text.
    std::string open() {
        // Closing first lets a second call follow a changed KEELFORM_SYSLOG.
        close();
        opened = true;
        const char* path = std::getenv("KEELFORM_SYSLOG");
        if (!path || !*path) return std::string();
        if (!std::strcmp(path, "-")) {
            file = stderr;
            return std::string();
        }
        return openFile(path);
    }

    // The log goes into a new file or one it wrote before (or an empty one),
    // recognised by its first line, and nowhere else: appending to a part, a
    // journal or any other file of the user's would damage it. The file is
    // opened first and checked through its descriptor, so that nothing can
    // be put in its place in between, and a FIFO never blocks the opening.
    std::string openFile(const char* path) {
        static const char kHeader[] = "# keelform system log\n";
        // The terminator is left out, so that only the text itself is written and compared.
        const std::size_t headerSize = sizeof kHeader - 1;
        // Reading is needed for the header check below, and O_APPEND puts each write at the
        // current end of the file.
        int fd = ::open(path, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == ELOOP) return "it is a symbolic link, and is left as it is";
            if (errno == EISDIR) return "it is a folder, and is left as it is";
            return std::strerror(errno);
        }
        auto refuse = [fd](const std::string& why) {
            ::close(fd);
            return why + ", and is left as it is";
        };
        struct stat st;
        // The reason text is built before refuse closes the descriptor, so close cannot change
        // errno first.
        if (::fstat(fd, &st) != 0) return refuse(std::strerror(errno));
        if (!S_ISREG(st.st_mode)) return refuse("it is not a regular file");
        // The open call alone is not enough here: root can open a file for writing even when its
        // mode has no write bit.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return refuse("it is read-only");
        if (st.st_size == 0) {
            if (::write(fd, kHeader, headerSize) != static_cast<ssize_t>(headerSize)) return refuse(std::strerror(errno));
        } else {
            char first[sizeof kHeader] = {};
            // A file shorter than the header gives a short read and is refused too.
            if (::pread(fd, first, headerSize, 0) != static_cast<ssize_t>(headerSize) ||
                std::memcmp(first, kHeader, headerSize) != 0)
                return refuse("it is not a keelform system log");
        }
        // From here the stream owns the descriptor and fclose closes it. If fdopen fails, the
        // descriptor is still ours and refuse closes it.
        file = ::fdopen(fd, "a");
        if (!file) return refuse(std::strerror(errno));
        return std::string();
    }
    ~SystemLogFile() { close(); }
};

SystemLogFile& systemLogFile() {
    static SystemLogFile f;
    return f;
}

// The last entry, code 0 with a null message, ends the table; both the search and the count rely
// on it.
const ERROR_table_entry_s kHostTable[] = {
    {ERROR_HARDWARE_EXCEPTION, "Hardware exception."},
    {ERROR_USER_ABORTED, "User aborted."},
    {ERROR_NULL_PTR, "null ptr"},
    {1321, "The evaluator of the offset curve could not be initialized."},
    {1327, "The evaluator of the projected curve could not be initialized."},
    {ERROR_STANDARD_EXCEPTION, "Standard library exception."},
    {ERROR_INVALID_ARGUMENT, "Invalid argument."},
    {ERROR_INTERNAL, "Internal error."},
    {ERROR_FILE_NOT_FOUND, "File not found."},
    {ERROR_FILE_READ, "File could not be read."},
    {ERROR_FILE_WRITE, "File could not be written."},
    {ERROR_PATH_OUTSIDE_BASE, "Path leaves its base folder."},
    {ERROR_BAD_SETTING, "A setting of the environment is not valid."},
    {ERROR_CONSTRUCTION_GEOMETRY, "The geometry is reference geometry."},
    {ERROR_PMAN_UNKNOWN_KEY, "Unknown customer default."},
    {ERROR_PMAN_BAD_VALUE, "Customer default has a value of the wrong kind."},
    {ERROR_PMAN_MALFORMED_FILE, "Customer defaults file is malformed."},
    {0, nullptr}};

// Blocks do not overlap, so only the last one that starts at or below the code can hold it. For
// 1321, upper_bound finds the first base above 1321, the step back gives the block with base 1,
// and 1321 is below 1 + 99999.
const DecoderBlock* findBlock(int code) {
    auto& b = blocks();
    auto it = b.upper_bound(code);
    if (it == b.begin()) return nullptr;
    --it;
    const DecoderBlock& blk = it->second;
    if (code >= blk.base && code < blk.base + blk.size) return &blk;
    return nullptr;
}

// Registers the host's own codes, 1 to 99999, while statics are built, so another module's block
// must start at 100000 or above.
struct HostTableRegistrar {
    HostTableRegistrar() { ERROR_register_decoder_fn(1, 99999, ERROR_decode_in_table, kHostTable); }
} g_hostTable;

int tableEntries(const void* table) {
    int n = 0;
    for (auto* e = static_cast<const ERROR_table_entry_s*>(table); e->message; ++e) ++n;
    return n;
}

}  // namespace

namespace Vemo {
namespace Error {

Exception::Exception(const char* file, int line, int code, std::string text, Kind kind)
    : m_file(file ? file : ""), m_line(line), m_code(code), m_text(std::move(text)), m_kind(kind) {}

Exception::~Exception() = default;

// Adds a place to the list of sites; the file and line of the original raise stay unchanged.
void Exception::SetLocation(const char* file, int line, int level) {
    m_sites.push_back(Site{file ? file : "", line, level});
}

void Exception::Acknowledge() { m_acknowledged = true; }

void Exception::SetLevel(int level) { m_level = level; }

// Throws a copy, so it also works outside a catch block, where a plain "throw;" would end the
// process. The copy is of type Exception, whatever class the object was derived from.
void Exception::Rethrow() const { throw Exception(*this); }

Severe::Severe() = default;
Severe::~Severe() = default;

Exception Severe::Convert(const std::exception& e) {
    // An exception of the host's own keeps its code, text and sites; any other gets the
    // standard-exception code, with what() added after the decoded message.
    if (auto* host = dynamic_cast<const Exception*>(&e)) return *host;
    std::string text = ERROR_decode(ERROR_STANDARD_EXCEPTION);
    text += " ";
    text += e.what();
    return Exception("", 0, ERROR_STANDARD_EXCEPTION, text, KIND_SEVERE);
}

namespace {
std::vector<Translator>& translators() {
    static std::vector<Translator> t;
    return t;
}
}  // namespace

void RegisterTranslator(Translator translator) {
    // Registering the same function again has no effect. The order matters, as Convert takes the
    // first translator that accepts.
    for (Translator t : translators())
        if (t == translator) return;
    translators().push_back(translator);
}

Exception ConvertCurrent() { return Convert(std::current_exception()); }

// Standard exceptions, the host's own among them, are settled first and do not reach the
// translators. What remains is offered to each in turn, and one that none accepts becomes an
// internal error, so the caller gets an Exception in each case.
Exception Convert(const std::exception_ptr& current) {
    if (!current)
        return Exception("", 0, ERROR_INTERNAL, std::string(ERROR_decode(ERROR_INTERNAL)) + " No exception.", KIND_SEVERE);
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return Severe::Convert(e);
    } catch (...) {
    }
    for (Translator t : translators()) {
        Exception out("", 0, ERROR_INTERNAL, std::string());
        if (t(current, &out)) return out;
    }
    return Exception("", 0, ERROR_INTERNAL, std::string(ERROR_decode(ERROR_INTERNAL)) + " An exception of no known kind.",
                     KIND_SEVERE);
}

std::vector<std::string> AskReportedErrors() { return reported(); }
ReportedError AskLastReportedError() { return lastReported(); }
// Empties the list only; the last reported error and its serial stay.
void ClearReportedErrors() { reported().clear(); }
std::vector<std::string> AskSystemLog() { return systemLog(); }
void ClearSystemLog() { systemLog().clear(); }

}  // namespace Error
}  // namespace Vemo

// A null text stands for the code's decoded message. The function does not return, which is why
// callers can end on it without a return statement.
void ERROR_raise(const char* file, int line, int code, const char* text) {
    throw Vemo::Error::Exception(file, line, code, text ? std::string(text) : std::string(ERROR_decode(code)));
}

void ERROR_raisef(const char* file, int line, int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The text is complete and the argument list closed before ERROR_raise throws, since the throw
    // would skip va_end.
    std::string text = Vemo::VFormatC(format, args);
    va_end(args);
    ERROR_raise(file, line, code, text.c_str());
}

const char* ERROR_decode_in_table(int code, const void* table) {
    if (!table) return nullptr;
    for (auto* e = static_cast<const ERROR_table_entry_s*>(table); e->code != 0 || e->message; ++e) {
        if (e->code == code) return e->message;
    }
    return nullptr;
}

// ERROR_decode gives a text for unknown codes too, so only this call tells whether a code has a
// message of its own.
bool ERROR_has_message(int code) {
    const DecoderBlock* blk = findBlock(code);
    return blk && blk->decoder(code, blk->table) != nullptr;
}

const char* ERROR_decode(int code) {
    if (const DecoderBlock* blk = findBlock(code)) {
        if (const char* msg = blk->decoder(code, blk->table)) return msg;
    }
    auto& texts = unknownTexts();
    auto it = texts.find(code);
    // The text is made once per code. Elements of an unordered_map do not move when it grows, so
    // pointers returned earlier stay valid.
    if (it == texts.end()) it = texts.emplace(code, "Unknown error code " + std::to_string(code)).first;
    return it->second.c_str();
}

// Refusals come back as a code, because an exception from a static initialiser would end the
// process.
int ERROR_register_decoder_fn(int base, int size, ERROR_decoder_fn_t decoder, const void* table) {
    if (!decoder || size <= 0) return ERROR_INVALID_ARGUMENT;
    auto& b = blocks();
    auto same = b.find(base);
    // The very same registration again counts as success, so a module may register twice.
    if (same != b.end() && same->second.size == size && same->second.decoder == decoder &&
        same->second.table == table)
        return 0;
    for (auto& [start, blk] : b) {
        // Two ranges overlap when each starts before the other ends. Against the block 1 to 99999,
        // base 99999 is refused and base 100000 is accepted.
        if (base < start + blk.size && start < base + size) return ERROR_INVALID_ARGUMENT;
    }
    b.emplace(base, DecoderBlock{base, size, decoder, table});
    return 0;
}

int ERROR_ask_decoder_count() { return static_cast<int>(blocks().size()); }

std::vector<ERROR_block_s> ERROR_ask_decoder_blocks() {
    std::vector<ERROR_block_s> out;
    for (auto& [start, blk] : blocks()) {
        // Only tables read by ERROR_decode_in_table have a layout that can be counted; other
        // decoders report -1.
        int entries = blk.decoder == ERROR_decode_in_table ? tableEntries(blk.table) : -1;
        out.push_back(ERROR_block_s{start, blk.size, entries});
    }
    return out;
}

// A user abort is the one code that handlers should pass on; the kind plays no part.
bool ERROR_should_be_reraised(int code, int /*kind*/) { return code == ERROR_USER_ABORTED; }

void ERROR_report(Vemo::Error::Exception& e) {
    std::string line = "Error " + std::to_string(e.askCode()) + ": " + e.askText();
    if (!e.askFile().empty()) line += " (" + e.askFile() + ":" + std::to_string(e.askLine()) + ")";
    reported().push_back(line);
    Vemo::Error::ReportedError& last = lastReported();
    last.code = e.askCode();
    last.text = e.askText();
    // The serial lets a caller tell a repeated error from the one it has already seen, even with
    // the same code and text.
    ++last.serial;
    // The line goes in as an argument and not as the format, so a '%' in an error text is printed
    // as it is.
    ERROR_lprintf("%s\n", line.c_str());
    e.Acknowledge();
}

void ERROR_note(const char* file, int line, int code, const char* text) {
    ERROR_lprintf("Note %d: %s (%s:%d)\n", code, text ? text : ERROR_decode(code), file ? file : "", line);
}

// The line is kept in memory first, so a missing or refused file loses nothing there. The file is
// opened at the first line if ERROR_open_system_log has not done it; a failure is not reported
// here.
int ERROR_vlprintf(const char* format, va_list args) {
    std::string text = Vemo::VFormatC(format, args);
    systemLog().push_back(text);
    SystemLogFile& copy = systemLogFile();
    if (!copy.opened) copy.open();
    if (copy.file) {
        std::fputs(text.c_str(), copy.file);
        // Flushing after each line keeps the file complete up to the last message if the process
        // crashes.
        std::fflush(copy.file);
    }
    return static_cast<int>(text.size());
}

// Opens the log afresh and raises with the reason if that fails. A reason is given only when
// KEELFORM_SYSLOG is set, so the name in the message is not null.
void ERROR_open_system_log() {
    std::string reason = systemLogFile().open();
    if (!reason.empty())
        ERROR_raisef(__FILE__, __LINE__, ERROR_BAD_SETTING, "KEELFORM_SYSLOG: the system log %s cannot be opened: %s.",
                     std::getenv("KEELFORM_SYSLOG"), reason.c_str());
}

int ERROR_lprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = ERROR_vlprintf(format, args);
    va_end(args);
    return n;
}
