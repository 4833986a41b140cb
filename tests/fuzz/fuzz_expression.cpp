// Expression formulas: the input is a formula. It is parsed and evaluated on
// its own (names resolve to lengths, angles, numbers or texts by their first
// letter), passed through the text helpers, and given to a part's
// expressions the way features and journals give formulas, in a part that
// already holds a number expression "a" and a string expression "t".
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "vemo/exp.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

Exp::Quantity resolve(const std::string& name) {
    Exp::Quantity q;
    q.value = 2.5;
    if (!name.empty() && name[0] == 't') {
        q.isText = true;
        q.text = name;
    } else if (!name.empty() && name[0] == 'g') q.dim = Exp::DimensionOf(Exp::UNIT_ANGLE);
    else if (!name.empty() && name[0] != 'n') q.dim = Exp::DimensionOf(Exp::UNIT_LENGTH);
    return q;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    FuzzSupport::Tolerate([&] {
        Exp::Formula formula(text);
        formula.Variables();
        formula.Evaluate(resolve);
    });
    FuzzSupport::Tolerate([&] {
        Exp::ReplaceName(text, "a", "b2");
        Exp::ReplaceName(text, "\"p\"::a", "q::b");
        Exp::StripNameQuotes(text);
        Exp::ExtractComment(text);
        Exp::RemoveBlankAndComment(text);
        EXP_find_comment_position(text.c_str());
        std::string part, local;
        if (Exp::IsValidName(text) || Exp::IsForeignName(text)) Exp::SplitForeignName(text, &part, &local);
    });
    FuzzSupport::Tolerate([&] {
        PART_part* part = PART_create_part(FuzzSupport::Folder() + "/exp.prt", PART_UNITS_METRIC);
        tag_t tag = OM_ask_object_tag(part);
        EXP_create_exp(tag, "a", "5", "mm");
        EXP_expression* t = EXP_create_string_exp(tag, "t", "\"text\"");
        double value = 0;
        FuzzSupport::Tolerate([&] { EXP_ask_value_of_exp_str(tag, text.c_str(), &value); });
        FuzzSupport::Tolerate([&] { EXP_create_exp(tag, "b", text.c_str(), "mm"); });
        FuzzSupport::Tolerate([&] { EXP_create_exp(tag, "c", text.c_str(), "deg"); });
        FuzzSupport::Tolerate([&] { EXP_ask_string_of_exp(EXP_create_string_exp(tag, "s", text.c_str())); });
        FuzzSupport::Tolerate([&] {
            EXP_edit_exp(tag, t, text.c_str());
            EXP_ask_string_of_exp(t);
        });
        FuzzSupport::Tolerate([&] {
            EXP_expression* sys = EXP_create_sys_exp_with_units_all_errors(tag, "1", nullptr);
            EXP_edit_exp(tag, sys, text.c_str());
            EXP_ask_value_of_exp(sys);
        });
    });
    FuzzSupport::Reset();
    return 0;
}
