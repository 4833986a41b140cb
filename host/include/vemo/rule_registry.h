// What the rule language must know before it runs: application folders whose
// rule files it leaves alone, and rule classes it must not offer. Start-up
// code of modules registers them; the rule-language engine reads them.
#pragma once
#include <string>
#include <vector>

void ZRK_file_exclude_app_dir(const char* dir);
// Registers a class name; a name registered twice is kept twice, in order.
void KBL_register_excluded_class(const char* name);
bool KBL_is_excluded_class(const char* name);

namespace Vemo {
namespace Rule {
// Every registration in call order (a null folder is kept as "").
std::vector<std::string> AskExcludedAppDirs();
std::vector<std::string> AskExcludedClassRegistrations();
void ClearRegistrations();
}  // namespace Rule
}  // namespace Vemo
