// A part with the rule engine reading the test rule files, and the calls the
// rule tests make over and over.
#pragma once
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "rule_fixtures.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/rule_registry.h"
#include "vemo/sm.h"

namespace RuleTest {

// Gives each rule test a part of its own and short calls on it. SetUp points the rule path at the
// "good" fixtures, registers the running program as a function library and creates a metric part;
// TearDown closes the parts and takes the registrations and the path back. Create, Eval and
// CountOfClass reach the engine through the tag of m_part, so a test that closes and reopens its
// part must store the new pointer there.
inline std::string Fixtures(const char* sub) { return std::string(KEELFORM_RULE_FIXTURES) + "/" + sub; }

class RuleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KEELFORM_RULE_PATH", Fixtures("good").c_str(), 1);
        // A null name gives the handle of the running program, so the library registered next is
        // the test executable itself.
        m_self = dlopen(nullptr, RTLD_NOW);
        ZRK_register_function_library(m_self);
        // The counter outlives the fixture object, so tests in one process get rules_1.prt,
        // rules_2.prt and so on; a file left by an earlier run is removed first.
        static int serial = 0;
        m_path = ::testing::TempDir() + "rules_" + std::to_string(++serial) + ".prt";
        std::remove(m_path.c_str());
        m_part = PART_create_part(m_path.c_str(), PART_UNITS_METRIC);
        KBL_clear_error();
    }
    void TearDown() override {
        PART_close_all();
        ZRK_unregister_function_library(m_self);
        Vemo::Rule::ClearRegistrations();
        unsetenv("KEELFORM_RULE_PATH");
        KBL_clear_error();
    }

    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    Vemo::IM::InstanceManager* Manager() const { return IM_ask_instance_manager(PartTag()); }

    int Create(const char* parent, const char* name, const char* ruleClass,
               const std::vector<std::pair<std::string, std::string>>& params = {}, std::string* made = nullptr) {
        return RuleFx::CreateChildRule(PartTag(), parent, name, ruleClass, params, made);
    }

    // The value of a chain as text: "(none)" for no value, "error N" for a code.
    std::string Eval(const std::string& chain) {
        Vemo::IM::InstanceManager* m = Manager();
        if (!m) return "no manager";
        TEXT_p_t t = TEXT_create(chain.c_str());
        TEXT_s* out = nullptr;
        int code = KBL_evaluate_rule(m, t, &out);
        TEXT_free(t);
        if (code) return "error " + std::to_string(code);
        std::string s = out ? TEXT_ask_utf8(out) : "(none)";
        TEXT_free(out);
        return s;
    }

    int CountOfClass(const char* ruleClass) {
        int count = 0;
        if (!Manager()) return 0;
        Vemo::IM::Instance** list = nullptr;
        KBL_ask_instances_of_class(Manager(), ruleClass, &count, &list);
        // Only the array is released here; the instances in it stay with their manager.
        SM_free(list);
        return count;
    }

    void* m_self = nullptr;
    std::string m_path;
    Vemo::PART_part* m_part = nullptr;
};

}  // namespace RuleTest
