/*
 * Turns printf-style calls into finished, translated messages and passes them to the print
 * function of the server a service holds. Message and Error both run through MessageV;
 * ErrorWithContext formats for itself, and all three end in PrintPrefixed, while Print skips the
 * prefix. Without a server or a print function the message is dropped silently.
 */
#include "ship/no/ind/core/Ship_LogService.h"

#include "vemo/cformat.h"
#include "vemo/display.h"
#include "vemo/error.h"
#include "vemo/listwin.h"
#include "vemo/text.h"

namespace Vemo {
namespace Ship {

namespace {

void defaultHighlight(tag_t object, bool on) {
    if (on)
        DSS_HILT_highlight_object(object);
    else
        DSS_HILT_unhighlight_object(object);
}

int defaultPrintList(const char* format, va_list args) {
    char buffer[LogService::MAX_MESSAGE + 1];
    VFormatCInto(buffer, sizeof buffer, TEXT_translate(format), args);
    BASE_LISTWIN_open_device_no_header();
    base_ListWin_AddLine(buffer);
    // The text is already formatted, so it goes in as an argument; a percent sign in it is not
    // read again.
    return ERROR_lprintf("%s\n", buffer);
}

int defaultPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = defaultPrintList(format, args);
    va_end(args);
    return result;
}

// Filled when the library is loaded; constant afterwards.
const LogServer g_defaultServer = {defaultHighlight, defaultPrint, defaultPrintList};

void formatInto(char (&buffer)[LogService::MAX_MESSAGE + 1], const char* format, va_list args) {
    VFormatCInto(buffer, sizeof buffer, TEXT_translate(format ? format : ""), args);
}

}  // namespace

const LogServer* GetDefaultLogServer() { return &g_defaultServer; }

// Does not test the server; callers must have passed CanPrint first.
void LogService::PrintPrefixed(const char* text) { m_server->print(TEXT_translate("*** %s"), text); }

void LogService::Print(const char* format, ...) {
    if (!CanPrint()) return;
    char buffer[MAX_MESSAGE + 1];
    va_list args;
    va_start(args, format);
    formatInto(buffer, format, args);
    va_end(args);
    m_server->print("%s", buffer);
}

void LogService::MessageV(const char* format, va_list args) {
    if (!CanPrint()) return;
    char buffer[MAX_MESSAGE + 1];
    formatInto(buffer, format, args);
    PrintPrefixed(buffer);
}

void LogService::Message(const char* format, ...) {
    va_list args;
    va_start(args, format);
    MessageV(format, args);
    va_end(args);
}

void LogService::Error(const char* /*file*/, int /*line*/, const char* format, ...) {
    va_list args;
    va_start(args, format);
    MessageV(format, args);
    va_end(args);
}

void LogService::ErrorWithContext(const char* /*file*/, int /*line*/, const char* context, const char* format, ...) {
    if (!CanPrint()) return;
    // This joins formats, not values, so conversions in the context take the first arguments:
    // "Plate %d" and "hole %d" with 3 and 5 give "Plate 3 hole 5" where translation leaves them
    // unchanged.
    std::string joined = FormatC("%s %s", TEXT_translate(context ? context : ""), TEXT_translate(format ? format : ""));
    if (joined.size() > MAX_MESSAGE) joined.resize(MAX_MESSAGE);
    char buffer[MAX_MESSAGE + 1];
    va_list args;
    va_start(args, format);
    VFormatCInto(buffer, sizeof buffer, joined.c_str(), args);
    va_end(args);
    PrintPrefixed(buffer);
}

}  // namespace Ship
}  // namespace Vemo
