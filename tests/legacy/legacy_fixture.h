// A part whose rule engine reads the earlier build's test classes, with the
// calls the tests of the earlier build's builders make over and over:
// evaluating a stored rule, counting an instance's parameters, making the
// rule-language feature an edit starts from, saving and reopening the part.
#pragma once
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vemo/feature.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/text.h"

namespace LegacyFx {

class LegacyRules : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    Vemo::CM_part* Cm() const { return PART_ask_cm_part_of_part_p(m_part); }

    // The value of a chain in the canonical value syntax: "(none)" for no
    // value, "error N" for a code.
    std::string Eval(const std::string& chain);
    // Of the candidate parameters, those the instance was given, in the
    // candidates' order (a class's default is no parameter given).
    std::vector<std::string> Parameters(const char* chain, const std::vector<std::string>& candidates);
    Vemo::IM::Instance* Instance(const char* chain);
    int CountOfClass(const char* ruleClass);
    // The rule-language feature of the instance (an edit's record).
    Vemo::FEATURE_RECORD* RuleFeature(const char* chain);
    // Makes an instance under "root:" directly, as a part of an older
    // writer would hold it.
    int CreateByHand(const char* name, const char* ruleClass,
                     const std::vector<std::pair<std::string, std::string>>& params);
    // Saves the part, closes it and opens it again as the work part.
    void Reopen();
    // Closes every part and starts on a new empty one.
    void NewPart();

    std::string m_path;
    Vemo::PART_part* m_part = nullptr;
};

// A host text for an argument, freed at the end of the full expression.
struct Text {
    explicit Text(const char* s) : text(TEXT_create(s)) {}
    ~Text() { TEXT_free(text); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    operator const TEXT_s*() const { return text; }
    TEXT_p_t text;
};

// A library loaded beside the program's own classes, as `keelform --with`
// loads it (RTLD_LOCAL), once for the program and never unloaded: its
// registrations stay in the host's tables for the life of the process.
struct BesideLibrary {
    void* handle = nullptr;
    const void* address = nullptr;  // its dynamic section: the object manager's key of its classes
};
const BesideLibrary& BesideModule();
// The earlier build's library, loaded after the module, as the app loads them.
const BesideLibrary& BesideLegacy();
// The file of the loaded object that holds an address.
std::string FileOfAddress(const void* address);

// A symbol of the earlier build's library, as a pointer of its own type.
template <class Function>
Function LegacySymbol(const char* name) {
    return reinterpret_cast<Function>(dlsym(BesideLegacy().handle, name));
}

}  // namespace LegacyFx
