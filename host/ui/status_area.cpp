// The status area (vemo/status_area.h).
#include "vemo/status_area.h"

#include <cstdio>

namespace {
struct Area {
    std::string text;
    bool echo = false;
};
Area& area() {
    static Area a;
    return a;
}
}  // namespace

// Null clears the stored text and prints nothing, even with echo on; an empty string still prints
// its line.
void UI_set_status(const char* text) {
    Area& a = area();
    a.text = text ? text : "";
    if (a.echo && text) {
        std::printf("Status: %s\n", text);
        // Shows the line at once when stdout is a buffered pipe or file.
        std::fflush(stdout);
    }
}

namespace Vemo {
namespace StatusArea {
std::string Ask() { return area().text; }
void Clear() { area().text.clear(); }
void SetEcho(bool on) { area().echo = on; }
}  // namespace StatusArea
}  // namespace Vemo
