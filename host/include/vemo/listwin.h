// The listing window: a text window the host shows to the user. Here it keeps
// its lines for queries and, when echo is on (the command-line host turns it
// on), prints each line to standard output as it is added.
#pragma once
#include <string>
#include <vector>

int BASE_LISTWIN_open_device_no_header();
int BASE_LISTWIN_open_device();
bool BASE_LISTWIN_is_open();
int BASE_LISTWIN_close_device();
// Adds one line (the text may hold line breaks; it is kept as given).
int base_ListWin_AddLine(const char* text);

namespace Vemo {
namespace ListWin {
std::vector<std::string> AskLines();
void Clear();
void SetEcho(bool on);
}  // namespace ListWin
}  // namespace Vemo
