// The message channel of the manufacturing tools. A log server is a table of
// three output functions; a log service is the handle a tool holds, which
// formats a message (at most 511 characters) and hands it to its server.
#pragma once
#include <cstdarg>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

struct LogServer {
    void (*highlight)(tag_t object, bool on);
    int (*print)(const char* format, ...);
    int (*printList)(const char* format, va_list args);
};

class KEELFORM_EXPORT LogService {
public:
    enum { MAX_MESSAGE = 511 };

    explicit LogService(const LogServer* server = nullptr) : m_server(server) {}
    ~LogService() { m_server = nullptr; }

    const LogServer* GetServer() const { return m_server; }
    void SetServer(const LogServer* server) { m_server = server; }

    // Prints the formatted text as it is, without prefix.
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Prints "*** " followed by the formatted message.
    void Message(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void MessageV(const char* format, va_list args);
    // As Message; the source location is accepted for the caller's symmetry
    // with error raising and is not printed.
    void Error(const char* file, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // Joins the context and message formats with a blank, formats the
    // arguments with the joined format and prints it as Message does.
    void ErrorWithContext(const char* file, int line, const char* context, const char* format, ...);

private:
    bool CanPrint() const { return m_server && m_server->print; }
    void PrintPrefixed(const char* text);

    const LogServer* m_server;
};

// The module's default server: the listing window and the system log, and the
// display's highlight.
KEELFORM_EXPORT const LogServer* GetDefaultLogServer();

}  // namespace Ship
}  // namespace Vemo
