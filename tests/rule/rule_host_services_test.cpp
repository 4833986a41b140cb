// What the rule bridge needs of the host besides the engine: the rule
// manager's automation members, expressions owned by rules, string
// attributes through "OrvoObject", sketch expressions, undo-mark importance.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "rule_fixture.h"
#include "vemo/attr.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp_zr.h"
#include "vemo/jam.h"
#include "vemo/klink.h"
#include "vemo/om.h"
#include "vemo/sketch.h"
#include "vemo/sketch_expressions.h"

// Exercises host services around the rule engine: the rule manager's C entry points, expressions
// and sketches, a string attribute, undo marks, object values and the search for rule files. These
// entry points are declared here by hand, so their signatures must be kept in step with the
// definitions; C linkage would let a mismatch link unnoticed. They return a code and hand results
// back through pointers, and the tests free the texts they get. The tests share no state beyond
// what the fixture sets up anew.
extern "C" int XJA_RULE_MANAGER_CreateChildRule(tag_t, const TEXT_s*, const TEXT_s*, const TEXT_s*, int,
                                                const TEXT_s* const*, const TEXT_s* const*, TEXT_s**);
extern "C" int XJA_RULE_MANAGER_Evaluate(tag_t, const TEXT_s*, TEXT_s**);
extern "C" int XJA_RULE_MANAGER_ListClasses(tag_t, int*, TEXT_s***);
extern "C" int XJA_RULE_MANAGER_ConvertInstance(tag_t, const TEXT_s*, int);
extern "C" int XJA_RULE_MANAGER_AskInstanceClass(tag_t, const TEXT_s*, TEXT_s**);

using namespace Vemo;

namespace {

class RuleHostServices : public RuleTest::RuleFixture {
protected:
    // Keeps a missing value apart from an empty one: a null result reads "(null)", while an empty
    // text stays "", as the plate's owner shows below. The error code goes out through the
    // pointer, so a caller can check both.
    std::string Evaluate(const char* chain, int* code) {
        TEXT_p_t rule = TEXT_create(chain);
        TEXT_s* value = nullptr;
        *code = XJA_RULE_MANAGER_Evaluate(PartTag(), rule, &value);
        TEXT_free(rule);
        std::string out = value ? TEXT_ask_utf8(value) : "(null)";
        TEXT_free(value);
        return out;
    }
};

TEST_F(RuleHostServices, TheRuleManagerMakesChildRulesEvaluatesAndListsClasses) {
    TEXT_p_t parent = TEXT_create("Root:"), name = TEXT_create("plate1"), cls = TEXT_create("test_plate");
    TEXT_p_t names[] = {TEXT_create("width"), TEXT_create("thickness")};
    TEXT_p_t values[] = {TEXT_create("12.5"), TEXT_create("8")};
    TEXT_s* made = nullptr;
    int code = 0;
    // This has to run before the first child rule is made: the new part has no instance manager
    // yet, and creating plate1 below is what brings one into being.
    EXPECT_EQ(Evaluate("root:", &code), "(null)");
    EXPECT_EQ(code, IM_ERR_NO_INSTANCE_MANAGER);
    // The parent is spelled "Root:" while the chains below begin with "root:", so the call also
    // shows that the case of the root name does not matter.
    ASSERT_EQ(XJA_RULE_MANAGER_CreateChildRule(PartTag(), parent, name, cls, 2, names, values, &made), 0);
    EXPECT_STREQ(TEXT_ask_utf8(made), "plate1");
    TEXT_free(made);
    // No copy was passed; the class derives it from the width, so the 12.5 given above comes back
    // through another parameter.
    EXPECT_EQ(Evaluate("root:plate1:copy:", &code), "12.5");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Evaluate("root:plate1:thickness:", &code), "8");
    EXPECT_EQ(Evaluate("root:plate1:owner:", &code), "");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Evaluate("root:plate1:nosuch:", &code), "(null)");
    EXPECT_EQ(code, KBL_ERR_UNKNOWN_PATH);
    // The call's failure leaves no engine error behind.
    EXPECT_EQ(KBL_ask_error(nullptr), 0);

    TEXT_free(values[0]);
    values[0] = TEXT_create("{1,");
    // The name is that of the existing plate, so this is a redefinition, refused because "{1,"
    // never closes its list. made still holds the pointer freed above, so finding it null proves
    // that the call resets it even when it fails.
    EXPECT_EQ(XJA_RULE_MANAGER_CreateChildRule(PartTag(), parent, name, cls, 2, names, values, &made), KBL_ERR_SYNTAX);
    EXPECT_EQ(made, nullptr);
    // The refused redefinition leaves the earlier width in place.
    EXPECT_EQ(Evaluate("root:plate1:width:", &code), "12.5");

    int count = 0;
    TEXT_s** classes = nullptr;
    ASSERT_EQ(XJA_RULE_MANAGER_ListClasses(PartTag(), &count, &classes), 0);
    std::vector<std::string> listed;
    for (int i = 0; i < count; ++i) {
        listed.push_back(TEXT_ask_utf8(classes[i]));
        // Each text is released on its own and the array after the loop, since the caller owns
        // both.
        TEXT_free(classes[i]);
    }
    SM_free(classes);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "test_plate"), listed.end());
    // Comparing the vectors checks the order and the number of the names too, not just that the
    // same classes occur.
    EXPECT_EQ(listed, KBL_ask_class_names());

    TEXT_p_t chain = TEXT_create("root:nowhere:");
    EXPECT_EQ(XJA_RULE_MANAGER_ConvertInstance(PartTag(), chain, 0), KBL_ERR_UNKNOWN_PATH);
    TEXT_s* ruleClass = nullptr;
    EXPECT_EQ(XJA_RULE_MANAGER_AskInstanceClass(PartTag(), chain, &ruleClass), KBL_ERR_UNKNOWN_PATH);
    // A failed question leaves the result null, so there is nothing to free before the next call
    // reuses the variable.
    EXPECT_EQ(ruleClass, nullptr);
    TEXT_free(chain);
    chain = TEXT_create("root:plate1:");
    ASSERT_EQ(XJA_RULE_MANAGER_AskInstanceClass(PartTag(), chain, &ruleClass), 0);
    EXPECT_STREQ(TEXT_ask_utf8(ruleClass), "test_plate");
    TEXT_free(ruleClass);
    TEXT_free(chain);
    // values[0] is the broken text by now; the "12.5" it replaced was freed at the swap, so each
    // text is released once.
    for (TEXT_p_t t : {parent, name, cls, names[0], names[1], values[0], values[1]}) TEXT_free(t);
}

TEST_F(RuleHostServices, ExpressionsOwnedByRulesAreEditedWithTheirInstance) {
    EXP_expression* e = EXP_create_exp(PartTag(), "offset", "10 // REF", "mm");
    ASSERT_EQ(Create("root:", "cut", "test_stiffener"), 0);
    ASSERT_EQ(Create("root:cut:", "StartTaperOffset", "zan_expression"), 0);
    // The link ties the expression to the instance of the same name. The edits below are given
    // only the expression, yet the instance's formula and unit follow.
    KLINK_create(KBL_ask_part_from_name_chain(Manager(), "root:cut:StartTaperOffset:"), "StartTaperOffset",
                 KLINK_KIND_EXPRESSION, OM_ask_object_tag(e), KLINK_CREATE_MODE_CREATED);
    EXPECT_EQ(ExpZr::ExtractComment(e).str(), "REF");
    EXPECT_EQ(ExpZr::TypeString(0).str(), "Number");
    // An index with no type gives an empty text rather than an error.
    EXPECT_EQ(ExpZr::TypeString(9).str(), "");
    EXPECT_STREQ(UNIT_ask_design_logic_name(UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)), "mm");

    ASSERT_EQ(EXP_zr_edit_exp(PartTag(), e, "Number", "mm", "25.5"), 0);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(e), 25.5);
    // The formula is a string value, so it prints with its quotes: the edit's 25.5 reads "25.5" in
    // quotes here, while the expression itself holds the number.
    EXPECT_EQ(Eval("root:cut:StartTaperOffset:formula:"), "\"25.5\"");
    EXPECT_EQ(Eval("root:cut:StartTaperOffset:unit:"), "\"mm\"");
    // Three edits are refused for different reasons: a type that does not fit, an unknown unit and
    // an unfinished formula. The two checks after them show that neither the expression nor its
    // instance took over any part of them.
    EXPECT_EQ(EXP_zr_edit_exp(PartTag(), e, "String", "", "1"), ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(EXP_zr_edit_exp(PartTag(), e, "Number", "furlong", "1"), ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(EXP_zr_edit_exp(PartTag(), e, "Number", "", "1 +"), Exp::EXP_ERR_SYNTAX);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(e), 25.5);
    EXPECT_EQ(Eval("root:cut:StartTaperOffset:formula:"), "\"25.5\"");
}

TEST_F(RuleHostServices, StringAttributesAreWrittenThroughTheOrvoObjectClass) {
    tag_t set = PART_create_ref_set(m_part, "GSD_GRID", nullptr, nullptr);
    TEXT_p_t title = TEXT_create("GSDNAME"), value = TEXT_create("APP");
    JAM::ProgramCall call(set);
    // The arguments go by position, title first and value second; the object they apply to was
    // given when the call was built.
    call.AddText(title).AddText(value);
    EXPECT_EQ(JAM::CallMember("OrvoObject", 0, "SetUserAttribute", call, false), 0);
    Attr::UserAttribute a;
    ASSERT_TRUE(Attr::GetUserAttribute(set, "GSDNAME", Attr::TYPE_STRING, &a));
    EXPECT_EQ(a.value.GetString().str(), "APP");
    TEXT_free(title);
    TEXT_free(value);
}

TEST_F(RuleHostServices, SketchesKeepTheirExpressionsInOrder) {
    double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t sketch = SKETCH_create(o, x, y);
    EXPECT_TRUE(SKET_ask_exps_of_sketch(sketch).empty());
    EXP_expression* a = EXP_create_exp(PartTag(), "a", "1", "mm");
    EXP_expression* b = EXP_create_exp(PartTag(), "b", "2", "mm");
    // The sketch gets b, then a, then b again, and lists {b, a}: the order is that of adding, not
    // of creation, and a repeated expression keeps its first place without a second entry.
    SKET_add_exp_to_sketch(sketch, b);
    SKET_add_exp_to_sketch(sketch, a);
    SKET_add_exp_to_sketch(sketch, b);
    EXPECT_EQ(SKET_ask_exps_of_sketch(sketch), (std::vector<EXP_expression*>{b, a}));
    // The tag of an expression is no sketch, and a null expression cannot be added; both are
    // refused by an exception, not by an empty result.
    EXPECT_THROW(SKET_ask_exps_of_sketch(OM_ask_object_tag(a)), Error::Exception);
    EXPECT_THROW(SKET_add_exp_to_sketch(sketch, nullptr), Error::Exception);
}

TEST_F(RuleHostServices, UndoMarksCarryTheirImportance) {
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "create_child_rule");
    EXPECT_FALSE(UNDO_ZAN_ask_mark_importance(mark));
    EXPECT_EQ(UNDO_ZAN_set_mark_importance(mark, true), 0);
    EXPECT_TRUE(UNDO_ZAN_ask_mark_importance(mark));
    UNDO_ZAN_delete_mark(mark, "create_child_rule");
    // The mark was deleted on the line before, so its number is no longer accepted.
    EXPECT_EQ(UNDO_ZAN_set_mark_importance(mark, true), OM_ERR_BAD_MARK);
    // The permanent-mark frequency is a customer default of at least 1.
    const std::pair<const char*, int> frequencies[] = {{"2", 2}, {"7", 7}, {"0", 1}, {"-3", 1}};
    for (const auto& f : frequencies) {
        PMAN_set_builtin("UNDO_Permanent_Mark_Frequency", f.first);
        EXPECT_EQ(UNDO_CM_ask_pmark_frequency(), f.second) << f.first;
    }
    PMAN_reset();
}

TEST_F(RuleHostServices, FunctionsMakeObjectValuesAndFindRuleFilesInTheRuleFoldersOnly) {
    tag_t set = PART_create_ref_set(m_part, "SPC", nullptr, nullptr);
    ZRK_value_s* value = ZR__create_object_value(set);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(strip_owner(value->kind), ZRK_KIND_OBJECT);
    // The owner flag makes KBL_free_value release the payload along with the record, so the single
    // call below is enough.
    EXPECT_NE(value->kind & ZRK_OWNER_FLAG, 0);
    OM::Object* object = nullptr;
    int classId = 0;
    EXPECT_EQ(ZR__get_any_object(value, &object, &classId), 0);
    EXPECT_EQ(object, TAG_ask_pointer_of_tag(set));
    EXPECT_EQ(classId, object->GetClassId());
    char* text = ZRK_ask_value_string(value);
    EXPECT_EQ(std::string(text), "hostpointer(" + std::to_string(set) + ")");
    SM_free(text);
    KBL_free_value(value);

    // A folder whose link leads out of it.
    std::string linked = ::testing::TempDir() + "rule_links_" + std::to_string(getpid());
    // The name is built by appending to the folder's own path, so the target lies beside the
    // folder, not in it. A folder rule_links_12 gets the sibling rule_links_12_outside.rules.
    std::string outside = linked + "_outside.rules";
    mkdir(linked.c_str(), 0755);
    { std::ofstream(outside) << "# outside\n"; }
    std::remove((linked + "/out.rules").c_str());
    ASSERT_EQ(symlink(outside.c_str(), (linked + "/out.rules").c_str()), 0);
    // Three folders are searched, so broken.rules is found in the first and plates.rules in the
    // second. The last one holds only the link.
    setenv("KEELFORM_RULE_PATH", (RuleTest::Fixtures("bad") + ":" + RuleTest::Fixtures("good") + ":" + linked).c_str(), 1);
    struct Case {
        const char* name;
        std::string found;  // "" for none
        int code;
    } cases[] = {
        {"plates.rules", RuleTest::Fixtures("good") + "/plates.rules", 0},
        {"broken.rules", RuleTest::Fixtures("bad") + "/broken.rules", 0},
        {"missing.rules", "", 0},
        {"", "", 0},
        {"../good/plates.rules", "", ERROR_PATH_OUTSIDE_BASE},
        {"/etc/hostname", "", ERROR_PATH_OUTSIDE_BASE},
        {"out.rules", "", ERROR_PATH_OUTSIDE_BASE},
    };
    // A file that is not found and an empty name give null with code 0. A name that leads out of
    // the folders throws instead, so found stays null and the code comes from the exception. That
    // covers "..", an absolute path and the link, whose own name looks harmless.
    for (const Case& c : cases) {
        char* found = nullptr;
        int code = 0;
        try {
            found = ZR_get_filename(c.name);
        } catch (const Error::Exception& e) {
            code = e.askCode();
        }
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(found ? std::string(found) : std::string(), c.found) << c.name;
        SM_free(found);
    }
    // The link goes first because rmdir removes only an empty folder.
    std::remove((linked + "/out.rules").c_str());
    std::remove(outside.c_str());
    rmdir(linked.c_str());
}

}  // namespace
