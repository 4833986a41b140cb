/*
 * Collects text lines in one process-wide list, with an open flag and an optional echo to stdout.
 * Adding a line also opens the window, so no open call is needed first. Closing resets just the
 * flag; the lines stay until they are cleared.
 */
#include "vemo/listwin.h"

#include <cstdio>

namespace {
struct ListWindow {
    bool open = false;
    bool echo = false;
    std::vector<std::string> lines;
};
ListWindow& window() {
    static ListWindow w;
    return w;
}
}  // namespace

int BASE_LISTWIN_open_device_no_header() {
    window().open = true;
    return 0;
}

int BASE_LISTWIN_open_device() {
    ListWindow& w = window();
    // The separator is added only on a change from closed to open.
    if (!w.open) {
        w.open = true;
        base_ListWin_AddLine("===================================================");
    }
    return 0;
}

bool BASE_LISTWIN_is_open() { return window().open; }

int BASE_LISTWIN_close_device() {
    window().open = false;
    return 0;
}

int base_ListWin_AddLine(const char* text) {
    ListWindow& w = window();
    w.open = true;
    w.lines.emplace_back(text ? text : "");
    if (w.echo) {
        std::fputs(w.lines.back().c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    return 0;
}

namespace Vemo {
namespace ListWin {
std::vector<std::string> AskLines() { return window().lines; }
void Clear() { window().lines.clear(); }
void SetEcho(bool on) { window().echo = on; }
}  // namespace ListWin
}  // namespace Vemo
