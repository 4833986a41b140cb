// Rule values: the input is a value text, as child rules and rule files
// write them. It is parsed in a part whose rule tree has a few instances (so
// that name chains resolve), printed and parsed again (the printed text must
// read back to the same text), given to a child rule as a parameter value and
// evaluated, and evaluated as a name chain.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/sm.h"

namespace {

int childRule(tag_t part, const char* parent, const char* name, const char* cls, const char* param,
              const char* value) {
    TEXT_p_t p = TEXT_create(parent), n = TEXT_create(name), c = TEXT_create(cls);
    TEXT_p_t pn = param ? TEXT_create(param) : nullptr, pv = param ? TEXT_create(value) : nullptr;
    int code = KBL_create_child_rule(part, p, n, c, param ? 1 : 0, &pn, &pv, nullptr);
    for (TEXT_p_t t : {p, n, c, pn, pv}) TEXT_free(t);
    return code;
}

std::string printed(const ZRK_value_s* value) {
    char* text = ZRK_ask_value_string(value);
    std::string out = text ? text : "";
    SM_free(text);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Values are C texts: what follows a NUL is not part of one.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();
    FuzzSupport::Tolerate([&] {
        Vemo::PART_part* part = PART_create_part(FuzzSupport::Folder() + "/rules.prt", PART_UNITS_METRIC);
        tag_t tag = OM_ask_object_tag(part);
        childRule(tag, "root:", "ShipParams", "orvo_ship_parameter", nullptr, nullptr);
        childRule(tag, "root:", "lib", "orvo_ship_template_lib", "newProfiles", "{{\"FB_100x10\", {}}}");

        ZRK_value_s* value = nullptr;
        if (ZRK_parse_value(tag, text.c_str(), &value) == 0) {
            std::string once = printed(value);
            ZRK_value_s* again = nullptr;
            int code = ZRK_parse_value(tag, once.c_str(), &again);
            std::string twice = printed(again);
            KBL_free_value(again);
            if (code || once != twice) {
                std::fprintf(stderr, "printed value does not read back: \"%s\" gives code %d, \"%s\"\n", once.c_str(),
                             code, twice.c_str());
                std::abort();
            }
        }
        KBL_free_value(value);

        Vemo::IM::InstanceManager* manager = IM_ask_instance_manager(tag);
        if (childRule(tag, "root:", "expr", "zan_expression", "formula", text.c_str()) == 0) {
            TEXT_p_t chain = TEXT_create("root:expr:formula:");
            TEXT_s* result = nullptr;
            KBL_evaluate_rule(manager, chain, &result);
            TEXT_free(result);
            TEXT_free(chain);
        }
        TEXT_p_t chain = TEXT_create(text.c_str());
        ZRK_value_s* named = nullptr;
        KBL_evaluate_rule_to_value(manager, chain, &named);
        KBL_free_value(named);
        TEXT_free(chain);
        KBL_clear_error();
    });
    FuzzSupport::Reset();
    return 0;
}
