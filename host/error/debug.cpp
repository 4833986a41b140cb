#include "vemo/debug.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "vemo/error.h"

namespace {

std::vector<std::string>& registrations() {
    static std::vector<std::string> r;
    return r;
}

// Read per call: tests and users switch tokens while the process runs.
bool namedInEnvironment(const char* name) {
    const char* list = std::getenv("KEELFORM_DEBUG");
    if (!list || !*list) return false;
    std::string all(list);
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t comma = all.find(',', start);
        std::string item = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        while (!item.empty() && item.front() == ' ') item.erase(item.begin());
        while (!item.empty() && item.back() == ' ') item.pop_back();
        if (item == "all" || item == name) return true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return false;
}

}  // namespace

void RDEBUG_register_token(const char* name) { registrations().emplace_back(name ? name : ""); }

bool RDEBUG_is_token_on(const char* name) { return name && namedInEnvironment(name); }

int RDEBUG_ask_check_level() {
    const char* v = std::getenv("KEELFORM_CHECK_LEVEL");
    if (!v || !*v) return 0;
    if (v[0] >= '0' && v[0] <= '9' && !v[1]) return v[0] - '0';
    ERROR_raisef(__FILE__, __LINE__, ERROR_BAD_SETTING,
                 "KEELFORM_CHECK_LEVEL = \"%s\" is not a checking level (a whole number from 0 to 9).", v);
}

namespace Vemo {
namespace Debug {
std::vector<std::string> AskRegistrations() { return registrations(); }
void ClearRegistrations() { registrations().clear(); }
}  // namespace Debug
}  // namespace Vemo

namespace Vemo {
namespace Debug {

PerformanceMonitor::PerformanceMonitor(const char* name)
    : m_name(name ? name : ""), m_start(std::chrono::steady_clock::now()) {
    ERROR_lprintf("PERF start %s\n", m_name.c_str());
}

void PerformanceMonitor::Stop(unsigned int record) {
    if (m_stopped) return;
    m_stopped = true;
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
    ERROR_lprintf("PERF stop %s record %u: %.3f ms\n", m_name.c_str(), record, ms);
}

}  // namespace Debug
}  // namespace Vemo
