/*
 * Lets a test run the rule engine on rule classes of its own and make child instances through the
 * engine's text handles. RuleFolder writes the file, sets the search path and reloads, and its
 * destructor takes the path back and reloads again. Two folders alive at once would share the one
 * environment variable, the later one winning.
 */
#include "rule_fixtures.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "vemo/rule.h"
#include "vemo/text.h"

namespace fs = std::filesystem;

namespace RuleFx {

RuleFolder::RuleFolder(const std::string& name, const std::string& rules) {
    const fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // reload.
    std::ofstream(dir / "fixture.rules") << rules;
    m_path = dir.string();
    setenv("KEELFORM_RULE_PATH", m_path.c_str(), 1);
    KBL_reload_rule_files();
}

RuleFolder::~RuleFolder() {
    unsetenv("KEELFORM_RULE_PATH");
    KBL_reload_rule_files();
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

int CreateChildRule(tag_t part, const std::string& parent, const std::string& name, const char* ruleClass,
                    const std::vector<std::pair<std::string, std::string>>& params, std::string* made) {
    std::vector<TEXT_p_t> names, values;
    for (const auto& kv : params) {
        names.push_back(TEXT_create(kv.first.c_str()));
        values.push_back(TEXT_create(kv.second.c_str()));
    }
    TEXT_p_t p = TEXT_create(parent.c_str()), n = TEXT_create(name.c_str()), c = TEXT_create(ruleClass);
    TEXT_s* given = nullptr;
    const int code = KBL_create_child_rule(part, p, n, c, static_cast<int>(params.size()), names.data(),
                                           values.data(), made ? &given : nullptr);
    if (made) *made = given ? TEXT_ask_utf8(given) : "";
    TEXT_free(given);
    for (TEXT_p_t t : names) TEXT_free(t);
    for (TEXT_p_t t : values) TEXT_free(t);
    TEXT_free(p);
    TEXT_free(n);
    TEXT_free(c);
    return code;
}

std::string Pointer(tag_t t) { return "hostpointer(" + std::to_string(t) + ")"; }

void* ModuleLibrary() {
    void* function = dlsym(RTLD_DEFAULT, "SHIPZR_get_datum_params");
    Dl_info info;
    if (!function || !dladdr(function, &info) || !info.dli_fname) return nullptr;
    // RTLD_NOLOAD gives a handle only to a library that is already loaded, so this call never
    // loads a second one.
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

}  // namespace RuleFx
