/*
 * Provides debugging aids steered by environment variables: named tokens, a check level, body
 * dumps to files and timing lines in the system log. The variables are read at each call, so a
 * change takes effect at once. Registered names are only kept as a list; whether a token is on
 * depends on KEELFORM_DEBUG alone.
 */
#include "vemo/debug.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <cstring>
#include <set>

#include "vemo/error.h"
#include "vemo/kernel_store.h"
#include "vemo/sm.h"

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
        // Items match whole and with case: "A, B" turns on A and B, and "all" turns on every name
        // asked for.
        if (item == "all" || item == name) return true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return false;
}

}  // namespace

void RDEBUG_register_token(const char* name) { registrations().emplace_back(name ? name : ""); }

bool RDEBUG_is_token_on(const char* name) { return name && namedInEnvironment(name); }

// Takes exactly one digit: "7" gives 7, while "10" raises. An unset or empty variable means level
// 0.
int RDEBUG_ask_check_level() {
    const char* v = std::getenv("KEELFORM_CHECK_LEVEL");
    if (!v || !*v) return 0;
    if (v[0] >= '0' && v[0] <= '9' && !v[1]) return v[0] - '0';
    ERROR_raisef(__FILE__, __LINE__, ERROR_BAD_SETTING,
                 "KEELFORM_CHECK_LEVEL = \"%s\" is not a checking level (a whole number from 0 to 9).", v);
}

// Writes the body's blob to a new file and returns its path. An empty result means the token is
// off, no folder is set or the dump failed; failures to write are logged and not raised, so a dump
// does not stop the work being debugged.
std::string RDEBUG_output_body(tag_t body, const char* title) {
    const char* dir = std::getenv("KEELFORM_DEBUG_BODY_DIR");
    if (!RDEBUG_is_token_on("BODY_OUTPUT") || !dir || !*dir) return std::string();
    // The title only names the file: nothing in it may lead out of the folder.
    std::string name;
    // Each character outside letters, digits, '-' and '_' becomes '_': "a/b.c" turns into "a_b_c".
    for (const char* c = title ? title : ""; *c; ++c)
        name += (std::isalnum(static_cast<unsigned char>(*c)) || *c == '-' || *c == '_') ? *c : '_';
    if (name.empty()) name = "body";
    // The number is shared by all titles and keeps rising through the process, so later dumps do
    // not try the earlier numbers again.
    static int count = 0;
    std::string path;
    std::size_t size = 0;
    unsigned char* blob = nullptr;
    try {
        QG_BODY_save_blob(body, &size, &blob);
    } catch (const std::exception& e) {
        ERROR_lprintf("Body output \"%s\": body %u not written: %s\n", name.c_str(), body, e.what());
        return std::string();
    }
    // A dump is always a new file: one of an earlier run, or anything else
    // that took its name, stays as it is and the next number is taken.
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 1000; ++tries) {
        path = std::string(dir) + "/" + name + "_" + std::to_string(++count) + ".kbody";
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; a missing folder or denied access would
        // fail the same way with each number.
        if (fd < 0 && errno != EEXIST) break;
    }
    bool written = fd >= 0;
    for (std::size_t done = 0; written && done < size;) {
        // write may take only part of the data, so the loop goes on from done. An interrupted call
        // is repeated; any other error, or no progress, ends it as failed.
        ssize_t n = ::write(fd, blob + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += static_cast<std::size_t>(n);
    }
    // close can report a write error that came late, so its result counts too.
    if (fd >= 0 && ::close(fd) != 0) written = false;
    SM_free(blob);
    if (!written) {
        if (fd < 0) {
            ERROR_lprintf("Body output \"%s\": no new file could be made in %s\n", name.c_str(), dir);
            return std::string();
        }
        ERROR_lprintf("Body output \"%s\": %s could not be written\n", name.c_str(), path.c_str());
        // Removes the partial file, so that it is not mistaken for a full dump.
        std::remove(path.c_str());
        return std::string();
    }
    ERROR_lprintf("Body output \"%s\": body %u written to %s\n", title ? title : "", body, path.c_str());
    return path;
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

// Only the first call logs a time; later ones do nothing. The steady clock keeps the span right
// when the system time is changed.
void PerformanceMonitor::Stop(unsigned int record) {
    if (m_stopped) return;
    m_stopped = true;
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
    ERROR_lprintf("PERF stop %s record %u: %.3f ms\n", m_name.c_str(), record, ms);
}

}  // namespace Debug
}  // namespace Vemo
