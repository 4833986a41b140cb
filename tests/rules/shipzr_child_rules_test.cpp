// Child rules through the bridge, free instance names, reference texts and
// rule names of objects, feature sets, and the expressions rules own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "shipzr_fixture.h"
#include "vemo/exp_zr.h"
#include "vemo/klink.h"
#include "vemo/om.h"
#include "vemo/sketch.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

// Calls the C-style functions around child rules with real instances in the part and reads the
// results back by evaluating rule chains. Bridge and Eval turn the raw pointers and return codes
// of those functions into strings, so that a test can compare a failure as easily as a value.
// Links between rule instances and objects decide most of the results for names, references and
// expressions. Strings the functions allocate are copied or compared first and then released by
// the test, with SM_free or TEXT_free according to their kind.
class ShipZrChildRules : public ShipZrTest::BridgeFixture {
protected:
    // Takes the parameters as one flat list in which names and values alternate: {"categoryLayer",
    // "12"} gives one name and one value. The list is taken by value and lives until the call
    // returns, which the pointers into it need.
    int Bridge(const char* parent, const char* name, const char* cls, std::vector<std::string> params,
               std::string* made) {
        std::vector<char*> names, values;
        // The bound i + 1 keeps a name without a value at the end of the list from being read past
        // it; such a name is left out.
        for (std::size_t i = 0; i + 1 < params.size(); i += 2) {
            names.push_back(const_cast<char*>(params[i].c_str()));
            values.push_back(const_cast<char*>(params[i + 1].c_str()));
        }
        // A non-null start value that is no real string. On a failure the result can read "(null)"
        // only if the bridge itself has cleared the output.
        char* newName = reinterpret_cast<char*>(1);
        int code = SHIPZR_create_zr_child_rule(PartTag(), parent, name, cls, static_cast<int>(names.size()),
                                               names.data(), values.data(), &newName);
        *made = newName ? newName : "(null)";
        SM_free(newName);
        return code;
    }
    // The three outcomes have distinct texts: a failed evaluation gives "error " and its code, a
    // success without a value gives "(none)", and otherwise the value comes back in rule notation,
    // so a string keeps its quotes.
    std::string Eval(const char* chain) {
        TEXT_p_t rule = TEXT_create(chain);
        TEXT_s* out = nullptr;
        int code = SHIPZR_evaluate_rule(rule, &out);
        TEXT_free(rule);
        // A failed evaluation may leave an error recorded, which would otherwise be seen by
        // whatever is checked next.
        KBL_clear_error();
        std::string s = code ? "error " + std::to_string(code) : out ? TEXT_ask_utf8(out) : "(none)";
        TEXT_free(out);
        return s;
    }
};

TEST_F(ShipZrChildRules, TheParameterInstanceComesFirstAndASuccessLeavesNoMark) {
    std::string made;
    int marks = UNDO_ZAN_ask_mark_count();
    ASSERT_EQ(Bridge(nullptr, "deck1", "test_layered", {"categoryName", "\"DECKS\"", "categoryLayer", "12"}, &made), 0);
    EXPECT_EQ(made, "deck1");
    EXPECT_EQ(UNDO_ZAN_ask_mark_count(), marks);
    IM::Instance* params = Instance("root:ShipParams:");
    ASSERT_NE(params, nullptr);
    EXPECT_STREQ(params->AskClassName(), "orvo_ship_parameter");
    // The lower tag belongs to the object created earlier, so this checks the order of creation:
    // the parameter instance was there before the first child.
    EXPECT_LT(OM_ask_object_tag(params), OM_ask_object_tag(Instance("root:deck1:")));
    EXPECT_EQ(Eval("root:deck1:categoryLayer:"), "12");
    // The parameter instance is not counted, as one child rule gives 1 although two instances were
    // made.
    EXPECT_EQ(Manager()->AskObjectNum(), 1);
    // An explicit "root:" as parent works like the null parent above, and a call without
    // parameters hands over a count of 0.
    ASSERT_EQ(Bridge("root:", "deck2", "test_layered", {}, &made), 0);
    EXPECT_EQ(Manager()->AskObjectNum(), 2);
}

TEST_F(ShipZrChildRules, AFailedCreationChangesNothingAndGivesNoName) {
    std::string made;
    ASSERT_EQ(Bridge(nullptr, "deck1", "test_layered", {"categoryLayer", "12"}, &made), 0);
    // Counted after the first success, because that call also creates the parameter instance and
    // would spoil the comparison.
    std::size_t live = OM::OM_ask_live_object_count();
    int marks = UNDO_ZAN_ask_mark_count();
    const std::pair<const char*, int> bad[] = {{"{12", KBL_ERR_SYNTAX}, {"1 + 1", KBL_ERR_SYNTAX}};
    for (const auto& b : bad) {
        // The name is that of the existing deck1, so a refused value is also tried against an
        // instance that could be damaged; the 12 read at the end shows it was not.
        EXPECT_EQ(Bridge(nullptr, "deck1", "test_layered", {"categoryLayer", b.first}, &made), b.second) << b.first;
        EXPECT_EQ(made, "(null)");
    }
    EXPECT_EQ(Bridge(nullptr, "deck9", "no_such_class", {}, &made), KBL_ERR_UNKNOWN_CLASS);
    EXPECT_EQ(Bridge("root:nowhere:", "deck9", "test_layered", {}, &made), KBL_ERR_UNKNOWN_PATH);
    // An equal number of live objects means that nothing created on the way to the failure was
    // left behind.
    EXPECT_EQ(OM::OM_ask_live_object_count(), live);
    EXPECT_EQ(UNDO_ZAN_ask_mark_count(), marks);
    EXPECT_EQ(Eval("root:deck1:categoryLayer:"), "12");
    EXPECT_EQ(Manager()->AskObjectNum(), 1);
}

TEST_F(ShipZrChildRules, TheNextFreeNameFollowsTheHighestNumberOfTheClass) {
    auto next = [](const char* cls, const char* base) {
        char* n = SHIPZR_get_next_rule_name(cls, base);
        std::string s = n;
        SM_free(n);
        return s;
    };
    EXPECT_EQ(next("test_layered", "Plate"), "plate1");
    for (const char* n : {"plate1", "plate3", "plate"}) ASSERT_EQ(Create("root:", n, "test_layered"), 0);
    // The base is put in lower case and the highest number decides: with 1 and 3 in use the answer
    // is 4, and the gap at 2 is not filled. The bare "plate" has no number and does not matter.
    EXPECT_EQ(next("test_layered", "Plate"), "plate4");
    // A name whose instance path evaluates is taken, whatever its class.
    ASSERT_EQ(Create("root:", "plate4", "test_values"), 0);
    EXPECT_EQ(next("test_layered", "Plate"), "plate5");
    // Trying whether a path evaluates fails for a free name, and that expected failure must not
    // remain as the recorded error.
    EXPECT_EQ(KBL_ask_error(nullptr), 0);
}

TEST_F(ShipZrChildRules, ReferenceTextsAndRuleNamesOfObjects) {
    char buffer[SHIPZR_REFERENCE_BUFFER];
    // Filled beforehand to show that a refused call empties the buffer and does not leave the old
    // text in it.
    std::strcpy(buffer, "dirty");
    EXPECT_EQ(SHIPZR_reference_object(NULL_TAG, buffer), -1);
    EXPECT_STREQ(buffer, "");
    tag_t plain = PART_create_ref_set(m_part, "PLAIN", nullptr, nullptr);
    tag_t pointed = PART_create_ref_set(m_part, "POINTED", nullptr, nullptr);
    tag_t made = PART_create_ref_set(m_part, "MADE", nullptr, nullptr);
    tag_t orphan = PART_create_ref_set(m_part, "ORPHAN", nullptr, nullptr);
    ASSERT_EQ(Create("root:", "owner", "test_layered"), 0);
    ASSERT_EQ(Create("root:", "gone", "test_layered"), 0);
    KLINK_create(Instance("root:owner:"), "p", KLINK_KIND_HOST_POINTER, pointed, 1);
    KLINK_create(Instance("root:owner:"), "m", KLINK_KIND_FEATURE, made, 0);
    KLINK_create(Instance("root:gone:"), "o", KLINK_KIND_FEATURE, orphan, 0);
    // The instance of the last link goes: the link stays without it.
    OM_delete_object(Instance("root:gone:"));

    // The kind of link decides the text: an object that a rule merely points to is still named by
    // its pointer, one made by a rule is named by the rule's path, and one whose rule instance has
    // gone gets a fixed invalid text.
    const std::pair<tag_t, std::string> cases[] = {
        {plain, Pointer(plain)},
        {pointed, Pointer(pointed)},
        {made, "root:owner:"},
        {orphan, "InvalidHostPointer"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SHIPZR_reference_object(c.first, buffer), 0);
        EXPECT_EQ(std::string(buffer), c.second);
    }
    EXPECT_EQ(SHIPZR_reference_object_part_dependant(plain, buffer), 0);
    EXPECT_EQ(std::string(buffer), "hostpointer(" + std::to_string(plain) + ", \"" + PART_ask_name(m_part).str() + "\")");
    OCC_delete_ref_set(plain);
    EXPECT_EQ(SHIPZR_reference_object(plain, buffer), -1);
    EXPECT_EQ(SHIPZR_reference_object_part_dependant(plain, buffer), -1);

    // This result is not released, while the short name below is allocated for the caller and has
    // to be.
    EXPECT_STREQ(SHIPZR_get_object_full_rule_name(made), "root:owner:");
    char* ruleName = SHIPZR_get_object_rule_name(made);
    EXPECT_STREQ(ruleName, "owner");
    SM_free(ruleName);
    EXPECT_EQ(SHIPZR_get_object_full_rule_name(PartTag()), nullptr);
    EXPECT_EQ(SHIPZR_get_object_rule_name(PartTag()), nullptr);
}

TEST_F(ShipZrChildRules, FeatureSetsGrowByTheFeaturesAdded) {
    tag_t a = PART_create_ref_set(m_part, "A", nullptr, nullptr);
    tag_t b = PART_create_ref_set(m_part, "B", nullptr, nullptr);
    // No rule named fset1 was created before; the first call brings it into being and the second
    // appends to its list, keeping the order of the calls.
    SHIPZR_add_frec_to_fset("fset1", a);
    SHIPZR_add_frec_to_fset("fset1", b);
    EXPECT_EQ(Eval("root:fset1:sketches:"), "{" + Pointer(a) + ", " + Pointer(b) + "}");
    EXPECT_EQ(SHIPZR_ask_first_zr_object("root:%s:sketches:", "fset1"), a);
}

TEST_F(ShipZrChildRules, ExpressionsOfRulesAreReadEditedAndLinkedToSketches) {
    EXP_expression* offset = EXP_create_exp(PartTag(), "offset", "10", "mm");
    ASSERT_EQ(Create("root:", "cut", "test_layered"), 0);
    ASSERT_EQ(Create("root:cut:", "StartTaperOffset", "zan_expression"), 0);
    ASSERT_EQ(Create("root:cut:", "Plain", "test_layered"), 0);
    // The link carries the same name as the instance and ties it to the expression in the part, so
    // the calls below reach the expression through the rule's name and the child's name.
    KLINK_create(Instance("root:cut:StartTaperOffset:"), "StartTaperOffset", KLINK_KIND_EXPRESSION,
                 OM_ask_object_tag(offset), 0);
    EXPECT_TRUE(SHIPZR_is_child_zan_expression(UString("root:cut:"), UString("StartTaperOffset")));
    // Existing is not enough: this child is there but of another class, while the next one does
    // not exist at all. Both give false without an error.
    EXPECT_FALSE(SHIPZR_is_child_zan_expression(UString("root:cut:"), UString("Plain")));
    EXPECT_FALSE(SHIPZR_is_child_zan_expression(UString("root:cut:"), UString("Missing")));

    EXPECT_EQ(SHIPZR_ask_zr_expression("cut", "StartTaperOffset"), offset);
    EXPECT_EQ(SHIPZR_ask_zr_expression("cut", "Missing"), nullptr);
    EXPECT_EQ(SHIPZR_ask_zr_expression(nullptr, "StartTaperOffset"), nullptr);
    EXPECT_EQ(SHIPZR_ask_zr_expression_value("cut", "StartTaperOffset"), 10.0);
    EXPECT_EQ(SHIPZR_edit_zr_expression_value("cut", "StartTaperOffset", "12.5", Exp::UNIT_LENGTH), 0);
    EXPECT_EQ(SHIPZR_ask_zr_expression_value("cut", "StartTaperOffset"), 12.5);
    EXPECT_EQ(Eval("root:cut:StartTaperOffset:formula:"), "\"12.5\"");
    char formula[SHIPZR_FORMULA_BUFFER];
    EXPECT_EQ(SHIPZR_ask_zr_expression_str("cut", "StartTaperOffset", formula), 0);
    EXPECT_STREQ(formula, "12.5");
    EXPECT_EQ(SHIPZR_ask_zr_expression_str("cut", "Missing", formula), KBL_ERR_UNKNOWN_PATH);
    // An incomplete formula is refused with the expression system's own code, and the 12.5 set
    // before stays in force.
    EXPECT_EQ(SHIPZR_edit_zr_expression_value("cut", "StartTaperOffset", "1 +", Exp::UNIT_LENGTH), Exp::EXP_ERR_SYNTAX);
    EXPECT_EQ(SHIPZR_ask_zr_expression_value("cut", "StartTaperOffset"), 12.5);
    EXP_expression* source = EXP_create_exp(PartTag(), "source", "3 * 2", "mm");
    // The formula of the source takes the place of the old one, so "3 * 2" makes the linked offset
    // expression 6.
    EXPECT_EQ(SHIPZR_initialize_zr_expression(source, "cut", "StartTaperOffset"), 0);
    EXPECT_EQ(SHIPZR_ask_zr_expression_value("cut", "StartTaperOffset"), 6.0);

    double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t sketch = SKETCH_create(o, x, y);
    EXP_expression* first = EXP_create_exp(PartTag(), "d1", "5 // width", "mm");
    EXP_expression* ref = EXP_create_exp(PartTag(), "d2", "7 // ref", "mm");
    EXP_expression* ref2 = EXP_create_exp(PartTag(), "d3", "9 // REF", "mm");
    for (EXP_expression* e : {first, ref, ref2}) SKET_add_exp_to_sketch(sketch, e);
    // The dimension to be linked is recognised by its comment, which must be "ref" in this exact
    // case. Its formula becomes the name of the given expression, so d2 follows offset and has the
    // 6 set above, while d1 and d3 keep their own.
    SHIPZR_link_sketch_reference_dim(sketch, OM_ask_object_tag(offset));
    EXPECT_STREQ(EXP_ask_rhs(first), "5 // width");
    EXPECT_STREQ(EXP_ask_rhs(ref), "offset");
    EXPECT_EQ(EXP_ask_value_of_exp(ref), 6.0);
    EXPECT_STREQ(EXP_ask_rhs(ref2), "9 // REF");
}

TEST_F(ShipZrChildRules, TextsGivenAsStringsAreEscapedAndReadBackWhole) {
    // Quotes, a backslash and unbalanced braces all have a meaning in rule texts; unescaped, any
    // of them could end the value early or break the parsing.
    char* quoted = SHIPZR_quote_string("say \"hi\" \\ then } {");
    std::string made;
    ASSERT_EQ(Bridge(nullptr, "note", "test_layered", {"categoryName", quoted}, &made), 0);
    SM_free(quoted);
    TEXT_p_t rule = TEXT_create("root:note:categoryName:");
    char* back = nullptr;
    EXPECT_EQ(SHIPZR_ask_zr_string(rule, &back), 0);
    EXPECT_STREQ(back, "say \"hi\" \\ then } {");
    SM_free(back);
    TEXT_free(rule);
}


TEST_F(ShipZrChildRules, FixedBuffersCutLongTextsBeforeACharacterThatDoesNotFitWhole) {
    // A formula of 1027 bytes whose 1024th and 1025th bytes are one character.
    std::string head = "1 // " + std::string(1018, 'x');
    EXP_expression* offset = EXP_create_exp(PartTag(), "offset", (head + "\xC3\xBC\xC3\xBC").c_str(), "mm");
    ASSERT_EQ(Create("root:", "cut", "test_layered"), 0);
    ASSERT_EQ(Create("root:cut:", "StartTaperOffset", "zan_expression"), 0);
    KLINK_create(Instance("root:cut:StartTaperOffset:"), "StartTaperOffset", KLINK_KIND_EXPRESSION,
                 OM_ask_object_tag(offset), 0);
    // The eight extra bytes keep their '#' unless the call writes beyond its limit.
    std::vector<char> formula(SHIPZR_FORMULA_BUFFER + 8, '#');
    ASSERT_EQ(SHIPZR_ask_zr_expression_str("cut", "StartTaperOffset", formula.data()), 0);
    EXPECT_EQ(std::string(formula.data()), head);
    EXPECT_EQ(formula[SHIPZR_FORMULA_BUFFER], '#') << "nothing written past the buffer";

    // A reference text naming a part whose name is long and not ASCII.
    std::string name;
    // Seventy characters of two bytes make 140 bytes, so that the cut falls within the name, where
    // it could split a character.
    for (int i = 0; i < 70; ++i) name += "\xC3\xA4";
    PART_part* other = PART_create_part((::testing::TempDir() + name + ".prt").c_str(), PART_UNITS_METRIC);
    tag_t set = PART_create_ref_set(other, "SET", nullptr, nullptr);
    char* full = ZR_get_hostpointer_rule_text(set, true);
    std::vector<char> buffer(SHIPZR_REFERENCE_BUFFER + 8, '#');
    ASSERT_EQ(SHIPZR_reference_object_part_dependant(set, buffer.data()), 0);
    std::string cut = buffer.data();
    // Makes sure the text really was cut, as the checks below would say little about one that
    // fitted.
    EXPECT_GT(std::strlen(full), cut.size());
    EXPECT_EQ(std::string(full).compare(0, cut.size(), cut), 0) << "the start of the whole text";
    // One byte is needed for the terminating zero, so the longest text has one byte less than the
    // buffer. It may be one shorter still when a two-byte character would have been split.
    EXPECT_GE(cut.size(), static_cast<std::size_t>(SHIPZR_REFERENCE_BUFFER - 2));
    EXPECT_LE(cut.size(), static_cast<std::size_t>(SHIPZR_REFERENCE_BUFFER - 1));
    // In UTF-8 a byte of the form 10xxxxxx continues a character. The first byte left out must not
    // be one, or its character would have been cut in half.
    EXPECT_NE(static_cast<unsigned char>(full[cut.size()]) & 0xC0, 0x80) << "cut before a whole character";
    EXPECT_EQ(buffer[SHIPZR_REFERENCE_BUFFER], '#');
    SM_free(full);

    // The second name of a chain longer than its 1027 characters.
    CONTEXT_set_work_part_quiet(m_part);
    std::string longName(1100, 'n');
    ASSERT_EQ(Create("root:", longName.c_str(), "test_layered"), 0);
    tag_t made = PART_create_ref_set(m_part, "MADE", nullptr, nullptr);
    KLINK_create(Instance(("root:" + longName + ":").c_str()), "m", KLINK_KIND_FEATURE, made, 0);
    char* ruleName = SHIPZR_get_object_rule_name(made);
    // Of the 1100 letters the first 1027 come back; a name beyond the limit is shortened and not
    // refused.
    EXPECT_EQ(std::string(ruleName), std::string(1027, 'n'));
    SM_free(ruleName);
}

}  // namespace
