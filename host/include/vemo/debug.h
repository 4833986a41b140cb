// Debug tokens: named switches for diagnostic output. A token is on when its
// name appears in the comma-separated environment variable KEELFORM_DEBUG
// ("all" switches every token on).
#pragma once
#include <string>
#include <vector>

void RDEBUG_register_token(const char* name);
bool RDEBUG_is_token_on(const char* name);
// Host checking level (KEELFORM_CHECK_LEVEL, default 0).
int RDEBUG_ask_check_level();

namespace Vemo {
namespace Debug {
// Every registration in call order, repeats included.
std::vector<std::string> AskRegistrations();
void ClearRegistrations();
}  // namespace Debug
}  // namespace Vemo
