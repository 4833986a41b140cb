// A child rule instance made through the rule engine, as the tests of the
// rule-language bridge and of the features converted from rule-language
// instances set up their rule trees.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "vemo/rule.h"
#include "vemo/text.h"

namespace ShipZrTest {

// A child rule of the part made through the engine (not the bridge): the
// engine's code.
inline int CreateChildRule(tag_t part, const char* parent, const char* name, const char* ruleClass,
                           const std::vector<std::pair<std::string, std::string>>& params = {}) {
    std::vector<TEXT_p_t> names, values;
    for (const auto& kv : params) {
        names.push_back(TEXT_create(kv.first.c_str()));
        values.push_back(TEXT_create(kv.second.c_str()));
    }
    TEXT_p_t p = TEXT_create(parent), n = TEXT_create(name), c = TEXT_create(ruleClass);
    int code = KBL_create_child_rule(part, p, n, c, static_cast<int>(params.size()), names.data(), values.data(),
                                     nullptr);
    for (TEXT_p_t t : names) TEXT_free(t);
    for (TEXT_p_t t : values) TEXT_free(t);
    TEXT_free(p);
    TEXT_free(n);
    TEXT_free(c);
    return code;
}

}  // namespace ShipZrTest
