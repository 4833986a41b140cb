// Host error system: raising, decoding, re-raise policy, system log.
//
// A host error is a C++ exception of class Vemo::Error::Exception carrying the
// source file, line, integer code and text of the raise, plus the catch sites
// that handlers record on the way up. Codes decode to messages through tables
// registered per block of codes (the host's own codes and each module's block).
#pragma once
#include <cstdarg>
#include <exception>
#include <string>
#include <vector>

#include "vemo/types.h"

// Host codes the module and the host raise directly.
enum {
    ERROR_HARDWARE_EXCEPTION = 65,
    ERROR_USER_ABORTED = 66,
    ERROR_NULL_PTR = 68,
    ERROR_STANDARD_EXCEPTION = 69,
    ERROR_INVALID_ARGUMENT = 70,
    ERROR_INTERNAL = 71,
    ERROR_FILE_NOT_FOUND = 80,
    ERROR_FILE_READ = 81,
    ERROR_FILE_WRITE = 82,
    ERROR_PATH_OUTSIDE_BASE = 83,
    ERROR_BAD_SETTING = 84,
    // customer defaults
    ERROR_CONSTRUCTION_GEOMETRY = 1057,  // reference (construction) geometry where real geometry is needed
    ERROR_PMAN_UNKNOWN_KEY = 1101,
    ERROR_PMAN_BAD_VALUE = 1102,
    ERROR_PMAN_MALFORMED_FILE = 1103
};

// One entry of a decoding table; a table ends with {0, nullptr}.
struct ERROR_table_entry_s {
    int code;
    const char* message;
};
typedef const char* (*ERROR_decoder_fn_t)(int code, const void* table);

namespace Vemo {
namespace Error {

// Kinds of exceptions: ordinary raises and converted/severe ones.
enum Kind { KIND_NORMAL = 0, KIND_SEVERE = 1 };

struct Site {
    std::string file;
    int line = 0;
    int level = 0;
};

class Exception : public std::exception {
public:
    Exception(const char* file, int line, int code, std::string text, Kind kind = KIND_NORMAL);
    ~Exception() override;

    int askCode() const { return m_code; }
    const std::string& askText() const { return m_text; }
    Kind askKind() const { return m_kind; }
    const std::string& askFile() const { return m_file; }
    int askLine() const { return m_line; }
    const char* what() const noexcept override { return m_text.c_str(); }

    // Records where a handler caught the exception (file path, line, level).
    virtual void SetLocation(const char* file, int line, int level = 0);
    // Marks the exception as dealt with: a handler that goes on after it.
    virtual void Acknowledge();
    virtual void SetLevel(int level);

    const std::vector<Site>& askCatchSites() const { return m_sites; }
    bool isAcknowledged() const { return m_acknowledged; }
    int askLevel() const { return m_level; }

    [[noreturn]] void Rethrow() const;
    [[noreturn]] void reThrow() const { Rethrow(); }

private:
    std::string m_file;
    int m_line;
    int m_code;
    std::string m_text;
    Kind m_kind;
    int m_level = 0;
    bool m_acknowledged = false;
    std::vector<Site> m_sites;
};

// Turns exceptions of the standard library into host exceptions.
class Severe {
public:
    Severe();
    ~Severe();
    static Exception Convert(const std::exception& e);
};

// Errors handed to the host's error reporting (ERROR_report), oldest first.
std::vector<std::string> AskReportedErrors();
void ClearReportedErrors();
// Lines written to the system log since the last clear.
std::vector<std::string> AskSystemLog();
void ClearSystemLog();

}  // namespace Error
}  // namespace Vemo

// Raises a host error. A null text takes the decoded message of the code.
[[noreturn]] void ERROR_raise(const char* file, int line, int code, const char* text);
// The same, formatting the text printf-style (C locale).
[[noreturn]] void ERROR_raisef(const char* file, int line, int code, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Message of a code: the registered table's text; for a code of a registered
// block without an entry, or of no block, "Unknown error code N". The pointer
// stays valid for the life of the process.
const char* ERROR_decode(int code);
// True when some registered table has an entry for the code.
bool ERROR_has_message(int code);

// Registers a decoder for codes base .. base+size-1. Returns 0, or
// ERROR_INVALID_ARGUMENT when the block overlaps another one (registering the
// same block with the same table again is accepted and changes nothing).
int ERROR_register_decoder_fn(int base, int size, ERROR_decoder_fn_t decoder, const void* table);
// The host's decoder for ERROR_table_entry_s tables; null for a missing entry.
const char* ERROR_decode_in_table(int code, const void* table);
// Number of registered decoder blocks (listing what the host holds).
int ERROR_ask_decoder_count();
struct ERROR_block_s {
    int base;
    int size;
    int entries;  // entries of the table (for the host's own tables), or -1
};
std::vector<ERROR_block_s> ERROR_ask_decoder_blocks();

// Whether a handler that caught an error of this code and kind must raise it
// again instead of turning it into a result: user aborts always go up.
bool ERROR_should_be_reraised(int code, int kind);

// Hands a caught exception to the host's error reporting (system log and the
// reported-errors list) and acknowledges it.
void ERROR_report(Vemo::Error::Exception& e);
// Notes a message in the system log without raising.
void ERROR_note(const char* file, int line, int code, const char* text);

// System log, printf style, C locale. Every line is kept in memory
// (AskSystemLog) and copied to the file named by KEELFORM_SYSLOG ("-" for
// standard error).
int ERROR_lprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ERROR_vlprintf(const char* format, va_list args);
// Opens the copy of the system log that KEELFORM_SYSLOG names, as it is set
// now, for the rest of the session (start-up calls this). Raises
// ERROR_BAD_SETTING naming the variable and the reason when the file cannot be
// opened for appending. Without this call the log opens on its first line,
// and a file that cannot be opened then only loses the copy.
void ERROR_open_system_log();

#define ERROR_RAISE(code, text) ERROR_raise(__FILE__, __LINE__, (code), (text))
