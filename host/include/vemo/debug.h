// Debug tokens: named switches for diagnostic output. A token is on when its
// name appears in the comma-separated environment variable KEELFORM_DEBUG
// ("all" switches every token on).
#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "vemo/types.h"

void RDEBUG_register_token(const char* name);
bool RDEBUG_is_token_on(const char* name);
// Host checking level: KEELFORM_CHECK_LEVEL as set now, a whole number from
// 0 to 9 (unset or empty is 0). Any other value raises ERROR_BAD_SETTING: a
// mistyped level must not quietly turn checking off.
int RDEBUG_ask_check_level();
// Diagnostic body output: while the token "BODY_OUTPUT" is on and
// KEELFORM_DEBUG_BODY_DIR names a folder, the body is written there as a
// stored body (QG_BODY_load_blob reads it back, attributes included), in a
// file named after the title (letters, digits, '-' and '_' kept, anything
// else '_') and a count: "<title>_<n>.kbody". Answers the path written, or
// an empty text when the output is off. The output never fails the caller:
// a body that cannot be stored or a file that cannot be written is logged.
std::string RDEBUG_output_body(tag_t body, const char* title);

namespace Vemo {
namespace Debug {
// A timer a feature starts around an operation while checking is on: it
// logs its start and, when stopped, the elapsed time with the record it was
// stopped for to the system log. Stopping twice logs once.
class PerformanceMonitor {
public:
    explicit PerformanceMonitor(const char* name);
    void Stop(unsigned int record);
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    std::chrono::steady_clock::time_point m_start;
    bool m_stopped = false;
};
// Every registration in call order, repeats included.
std::vector<std::string> AskRegistrations();
void ClearRegistrations();
}  // namespace Debug
}  // namespace Vemo
