// The status area: one line of text the host shows below the graphics for
// the user to read after a command. Here the latest text is kept for
// queries and, when echo is on (the command-line host turns it on), printed
// to standard output as "Status: <text>".
#pragma once
#include <string>

// Replaces the text of the status area (null clears it).
void UI_set_status(const char* text);

namespace Vemo {
namespace StatusArea {
std::string Ask();
void Clear();
void SetEcho(bool on);
}  // namespace StatusArea
}  // namespace Vemo
