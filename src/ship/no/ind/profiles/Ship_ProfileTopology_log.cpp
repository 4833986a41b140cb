// The profile topology engine's log service and its host-error messages.
#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology_internal.h"
#include "vemo/error.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

namespace {

// The tool that drives the engine owns the service; a part closing ends any
// such run, so the pointer is forgotten then rather than left dangling.
LogService*& logServer() {
    static LogService* server = nullptr;
    static const bool watching = [] {
        PART_add_start_delete_part_cb([](tag_t, void*) { logServer() = nullptr; }, nullptr);
        return true;
    }();
    (void)watching;
    return server;
}

}  // namespace

void SPT_SetLogServer(LogService* log) { logServer() = log; }

LogService* SPT_GetLogServer() { return logServer(); }

namespace Spt {

const char* DecodedText(int code) { return ERROR_has_message(code) ? ERROR_decode(code) : "Unknown"; }

void LogHostError(int code) {
    if (LogService* log = SPT_GetLogServer()) log->Error(__FILE__, __LINE__, "Error %d (%s)", code, DecodedText(code));
}

void LogHostErrorWithMessage(int code, const char* message) {
    if (LogService* log = SPT_GetLogServer())
        log->ErrorWithContext(__FILE__, __LINE__, "Error %d (%s)", message, code, DecodedText(code));
}

}  // namespace Spt
}  // namespace Ship
}  // namespace Vemo
