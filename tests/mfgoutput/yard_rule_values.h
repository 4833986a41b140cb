// What the tests of the builders that write into the yard's rule classes
// read back of the part's rule language: a value in the value syntax and
// the class of an instance, both by name chain in the work part.
#pragma once
#include <string>

#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/rule.h"
#include "vemo/text.h"

namespace YardRuleFx {

// The value of a name chain in the value syntax ("" when it has none).
inline std::string Eval(const std::string& chain) {
    TEXT_s* rule = TEXT_create(chain.c_str());
    TEXT_s* result = nullptr;
    const int code = SHIPZR_evaluate_rule(rule, &result);
    TEXT_free(rule);
    std::string out = code == 0 && result && result->utf8 ? result->utf8 : "";
    TEXT_free(result);
    KBL_clear_error();
    return out;
}

// The class of the instance at the chain ("" for none).
inline std::string ClassOf(const std::string& chain) {
    TEXT_s* rule = TEXT_create(chain.c_str());
    TEXT_s* cls = SHIPZR_ask_instance_class(rule);
    TEXT_free(rule);
    std::string out = cls && cls->utf8 ? cls->utf8 : "";
    TEXT_free(cls);
    KBL_clear_error();
    return out;
}

}  // namespace YardRuleFx
