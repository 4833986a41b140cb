// Rule files: the input is a "*.rules" file of the only folder of
// KEELFORM_RULE_PATH. The classes it defines are listed, an instance of each
// is made in a part, and every name after "rule" or "parameter" in the input
// is evaluated on each instance. No library is registered: calls find no
// function.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "vemo/part.h"
#include "vemo/rule.h"

namespace {

// The words that follow "rule" or "parameter" in the input.
std::set<std::string> namesOf(const std::string& text) {
    std::set<std::string> names;
    std::istringstream in(text);
    std::string word, previous;
    while (in >> word) {
        if (previous == "rule" || previous == "parameter") names.insert(word.substr(0, 64));
        previous = word;
        if (names.size() >= 64) break;
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Start();
    setenv("KEELFORM_RULE_PATH", FuzzSupport::Folder().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::WriteInput("input.rules", data, size);
    KBL_reload_rule_files();
    std::string text(reinterpret_cast<const char*>(data), size);
    FuzzSupport::Tolerate([&] {
        Vemo::PART_part* part = PART_create_part(FuzzSupport::Folder() + "/rules.prt", PART_UNITS_METRIC);
        tag_t tag = OM_ask_object_tag(part);
        std::set<std::string> names = namesOf(text);
        int made = 0;
        for (const std::string& cls : KBL_ask_class_names()) {
            std::string instance = "i" + std::to_string(++made);
            TEXT_p_t p = TEXT_create("root:"), n = TEXT_create(instance.c_str()), c = TEXT_create(cls.c_str());
            int code = KBL_create_child_rule(tag, p, n, c, 0, nullptr, nullptr, nullptr);
            TEXT_free(p);
            TEXT_free(n);
            TEXT_free(c);
            if (code) continue;
            for (const std::string& name : names) {
                TEXT_p_t chain = TEXT_create(("root:" + instance + ":" + name + ":").c_str());
                TEXT_s* result = nullptr;
                KBL_evaluate_rule(IM_ask_instance_manager(tag), chain, &result);
                TEXT_free(result);
                TEXT_free(chain);
            }
        }
        KBL_clear_error();
    });
    FuzzSupport::Reset();
    KBL_reload_rule_files();
    return 0;
}
