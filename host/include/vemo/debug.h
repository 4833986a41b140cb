// Debug tokens: named switches for diagnostic output. A token is on when its
// name appears in the comma-separated environment variable KEELFORM_DEBUG
// ("all" switches every token on).
#pragma once
#include <string>
#include <vector>

void RDEBUG_register_token(const char* name);
bool RDEBUG_is_token_on(const char* name);
// Host checking level: KEELFORM_CHECK_LEVEL as set now, a whole number from
// 0 to 9 (unset or empty is 0). Any other value raises ERROR_BAD_SETTING: a
// mistyped level must not quietly turn checking off.
int RDEBUG_ask_check_level();

namespace Vemo {
namespace Debug {
// Every registration in call order, repeats included.
std::vector<std::string> AskRegistrations();
void ClearRegistrations();
}  // namespace Debug
}  // namespace Vemo
