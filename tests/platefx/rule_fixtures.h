// Rule-language fixtures: a folder of rule classes the engine reads for one
// test, and child instances made through the engine.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "vemo/types.h"

namespace RuleFx {

// Writes the rule classes into a file of a new temporary folder of that
// name (made unique to the process) that the engine reads until the scope
// ends; then the engine forgets them and the folder goes.
class RuleFolder {
public:
    RuleFolder(const std::string& name, const std::string& rules);
    ~RuleFolder();
    RuleFolder(const RuleFolder&) = delete;
    RuleFolder& operator=(const RuleFolder&) = delete;
    // The folder, for the part files of the test.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The child instance `name` of the class under the parent chain in the
// part, its parameters given as value texts, made through the engine (not
// the module's bridge); the engine's code. `made`, when given, receives the
// name the engine gave the instance ("" for none).
int CreateChildRule(tag_t part, const std::string& parent, const std::string& name, const char* ruleClass,
                    const std::vector<std::pair<std::string, std::string>>& params = {},
                    std::string* made = nullptr);

// How a value text names a host object.
std::string Pointer(tag_t t);

// The handle of the module library the program is linked with, as a host
// holds it once it loaded the module: the library rules call into (null
// when no loaded library offers the module's rule functions).
void* ModuleLibrary();

}  // namespace RuleFx
