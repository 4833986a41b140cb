// Registrations that modules make for the rule language at start-up.
#include "vemo/rule_registry.h"

#include <algorithm>

namespace {
struct Registry {
    std::vector<std::string> appDirs;
    std::vector<std::string> classes;
};
// Built on first use, so registrations made from other sources' static initialisers work in
// whatever order those run.
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

void ZRK_file_exclude_app_dir(const char* dir) { registry().appDirs.emplace_back(dir ? dir : ""); }

void KBL_register_excluded_class(const char* name) { registry().classes.emplace_back(name ? name : ""); }

// Exact, case-sensitive match. A null name is not excluded, even though registering null stores an
// empty entry.
bool KBL_is_excluded_class(const char* name) {
    const auto& c = registry().classes;
    return name && std::find(c.begin(), c.end(), name) != c.end();
}

namespace Vemo {
namespace Rule {
// Returns a copy, which later registrations do not change.
std::vector<std::string> AskExcludedAppDirs() { return registry().appDirs; }
std::vector<std::string> AskExcludedClassRegistrations() { return registry().classes; }
void ClearRegistrations() { registry() = Registry(); }
}  // namespace Rule
}  // namespace Vemo
