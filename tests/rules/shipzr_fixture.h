// A work part whose rule engine reads the bridge's fixture rule file, and
// the engine calls the bridge's tests make to set up instances.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "child_rule.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/rule_registry.h"

namespace ShipZrTest {

class BridgeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KEELFORM_RULE_PATH", KEELFORM_BRIDGE_RULES, 1);
        static int serial = 0;
        m_path = ::testing::TempDir() + "bridge_" + std::to_string(++serial) + ".prt";
        std::remove(m_path.c_str());
        m_part = PART_create_part(m_path.c_str(), PART_UNITS_METRIC);
        KBL_clear_error();
    }
    void TearDown() override {
        PART_close_all();
        unsetenv("KEELFORM_RULE_PATH");
        KBL_clear_error();
    }

    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    Vemo::IM::InstanceManager* Manager() const { return IM_ask_instance_manager(PartTag()); }
    Vemo::IM::Instance* Instance(const char* chain) const { return KBL_ask_part_from_name_chain(Manager(), chain); }
    static std::string Pointer(tag_t t) { return RuleFx::Pointer(t); }

    // A child rule made through the engine (not the bridge).
    int Create(const char* parent, const char* name, const char* ruleClass,
               const std::vector<std::pair<std::string, std::string>>& params = {}) {
        return CreateChildRule(PartTag(), parent, name, ruleClass, params);
    }

    std::string m_path;
    Vemo::PART_part* m_part = nullptr;
};

}  // namespace ShipZrTest
