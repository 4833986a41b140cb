// Expression objects of parts: values in part units, names across parts,
// refused edits that leave the expression as it was, undo and part files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../part/error_code.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_units.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/part_import.h"

using namespace Vemo;
using namespace Vemo::Exp;

namespace {

// Each test starts with two empty parts, one metric and one inch, so a formula can cross from one
// unit system to the other. The parts are made anew for each test, and tests can therefore reuse
// names such as "a" freely.
class Expressions : public ::testing::Test {
protected:
    void SetUp() override {
        dir = ::testing::TempDir();
        // The file names matter: formulas reach the other part by them, as in "deck::a" and
        // "hull::maker", so renaming a file here breaks those formulas.
        metric = PART_create_part((dir + "deck.prt").c_str(), PART_UNITS_METRIC);
        english = PART_create_part((dir + "hull.prt").c_str(), PART_UNITS_ENGLISH);
    }
    // Closes by sweep, since several tests reopen a part or create a third one that the fixture
    // holds no pointer to.
    void TearDown() override { PART_close_all(); }
    // Reads the fixture's pointer on each call. A test that closes the metric part must go on with
    // the tag of the part it reopened, not with m().
    tag_t m() const { return OM_ask_object_tag(metric); }
    tag_t e() const { return OM_ask_object_tag(english); }

    std::string dir;
    PART_part* metric = nullptr;
    PART_part* english = nullptr;
};

// The rows run in order in two parts that already hold a = 10 mm and h = 2 in. Each value is
// expected in the length unit of the part that owns the expression, whatever unit the formula was
// given in.
TEST_F(Expressions, ValuesAreInPartUnits) {
    EXP_create_exp(m(), "a", "10", "mm");
    EXP_create_exp(e(), "h", "2", "in");
    struct Case {
        bool inMetric;
        const char* name;
        const char* rhs;
        const char* unit;
        double value;
    } cases[] = {
        {true, "b", "a * 2", "mm", 20},
        {true, "c", "2", "m", 2000},            // bare numbers are in the expression's unit
        {true, "d", "a + 5", "mm", 15},         // and a plain number added to a length is one
        {true, "w", "\"hull\"::h", "mm", 50.8},  // a foreign inch value in a millimetre part
        {true, "ang", "atan2(a, a)", "deg", 45},
        {true, "n", "a / a * 2", "", 2},
        {false, "k", "25.4", "mm", 1},
        {false, "j", "deck::a * 2.54", "mm", 1},
    };
    for (const Case& c : cases) {
        // Three rows traced: "w" brings 2 in into the metric part as 2 * 25.4 = 50.8; "k" is 25.4
        // mm in the inch part, so 1; "j" reads 10 mm as 10 / 25.4 in, and times 2.54 that is 1.
        EXP_expression* x = EXP_create_exp(c.inMetric ? m() : e(), c.name, c.rhs, c.unit);
        // A tolerance instead of equality, because the unit conversions go through factors such as
        // 25.4 that binary floating point does not hold exactly.
        EXPECT_NEAR(EXP_ask_value_of_exp(x), c.value, 1e-9) << c.name << " = " << c.rhs;
        // Looking the name up must give the very object that was created, not an equal one.
        EXPECT_EQ(EXP_generic_ask_exp_of_var(c.inMetric ? m() : e(), c.name), x);
    }
    double v = 0;
    // A formula given as text is evaluated with the part's names: 10 * 3 = 30.
    EXP_ask_value_of_exp_str(m(), "a * 3", &v);
    EXPECT_DOUBLE_EQ(v, 30);
}

// What an update asks of every record's expressions: whether one reaches an
// edited expression through the names its formula uses, at any depth. Plain
// numbers, written in any form, reach only themselves.
TEST_F(Expressions, AnExpressionDependsOnWhatItsFormulaNamesAtAnyDepth) {
    // Two independent targets: "other" is the control that shows a formula is not simply reported
    // as depending on everything in the part.
    EXP_expression* a = EXP_create_exp(m(), "a", "10", "mm");
    EXP_expression* other = EXP_create_exp(m(), "other", "7", "mm");
    const tag_t at = OM_ask_object_tag(a), ot = OM_ask_object_tag(other);
    struct Case {
        const char* name;
        const char* rhs;
        bool onA, onOther;
    } cases[] = {
        {"b", "a * 2", true, false},
        {"c", "b + 1", true, false},  // through b
        {"p", " 2.5 * (3 + 1) ", false, false},
        {"q", "1e3", false, false},   // a number with a letter in it
        {"r", "-(4 / 2)^2", false, false},
        {"s", "other + c", true, true},
        {"t", "10 // a", false, false},  // a name in a comment is none
    };
    // The order of the rows matters, since later formulas name earlier ones. "s" reaches "a" in
    // three steps, through "c" and then "b", and reaches "other" directly.
    for (const Case& c : cases) {
        EXP_expression* x = EXP_create_exp(m(), c.name, c.rhs, "mm");
        ASSERT_NE(x, nullptr) << c.rhs;
        // The caller's predicate decides which tags count as edited, so one expression can be
        // asked about different targets without being changed.
        EXPECT_EQ(EXP_depends_on(x, [&](tag_t t) { return t == at; }), c.onA) << c.name << " = " << c.rhs;
        EXPECT_EQ(EXP_depends_on(x, [&](tag_t t) { return t == ot; }), c.onOther) << c.name << " = " << c.rhs;
        const tag_t self = OM_ask_object_tag(x);
        // An expression counts as reached by itself, even when its formula is a plain number. An
        // update asking about the edited expression itself relies on this.
        EXPECT_TRUE(EXP_depends_on(x, [&](tag_t t) { return t == self; })) << "itself: " << c.rhs;
    }
    EXPECT_TRUE(EXP_depends_on(a, [&](tag_t t) { return t == at; }));
    EXPECT_FALSE(EXP_depends_on(a, [&](tag_t t) { return t == ot; }));
}

// Each row tries one change that must fail with its own error code, and both formulas are checked
// after each row. Because "b" uses "a", an edit of "a" that names "b" closes a loop.
TEST_F(Expressions, BadFormulasAreRefusedAndLeaveThePartAsItWas) {
    EXP_expression* a = EXP_create_exp(m(), "a", "10", "mm");
    EXP_expression* b = EXP_create_exp(m(), "b", "a + 1", "mm");
    // An angle, there to be refused where a length is wanted. It is also the third expression in
    // the count at the end.
    EXP_create_exp(m(), "t", "30", "deg");
    struct Case {
        const char* what;
        std::function<void()> f;
        int code;
    } cases[] = {
        {"unknown name", [&] { EXP_edit_exp(m(), a, "nothing * 2"); }, EXP_ERR_UNKNOWN_NAME},
        {"cycle through b", [&] { EXP_edit_exp(m(), a, "b * 2"); }, EXP_ERR_CYCLE},
        {"self reference", [&] { EXP_edit_exp(m(), a, "a + 1"); }, EXP_ERR_CYCLE},
        {"angle into a length", [&] { EXP_edit_exp(m(), a, "t"); }, EXP_ERR_UNIT_MISMATCH},
        {"syntax", [&] { EXP_edit_exp(m(), a, "2 +"); }, EXP_ERR_SYNTAX},
        {"unknown part", [&] { EXP_edit_exp(m(), a, "nowhere::x"); }, EXP_ERR_UNKNOWN_NAME},
        {"name taken", [&] { EXP_create_exp(m(), "b", "1", "mm"); }, EXP_ERR_NAME_EXISTS},
        {"bad name", [&] { EXP_create_exp(m(), "2x", "1", "mm"); }, EXP_ERR_BAD_NAME},
        {"unknown unit", [&] { EXP_create_exp(m(), "q", "1", "furlong"); }, EXP_ERR_UNKNOWN_UNIT},
        {"unknown name on create", [&] { EXP_create_exp(m(), "q", "zz", "mm"); }, EXP_ERR_UNKNOWN_NAME},
        {"one bad edit of two", [&] {
             // The first formula, "7", would be accepted by itself; the second names an unknown
             // "zz". The edit is all or nothing, so "a" has to keep "10" although its own new
             // formula was good.
             EXP_expression* both[] = {a, b};
             const char* rhs[] = {"7", "a + zz"};
             EXP_edit_exp_array(m(), 2, both, rhs);
         }, EXP_ERR_UNKNOWN_NAME},
    };
    for (const Case& c : cases) {
        // The changes are stored as functions so that each runs inside CodeOf and its error
        // becomes a value to compare, which lets the loop go on to the next row.
        EXPECT_EQ(CodeOf(c.f), c.code) << c.what;
        // Checked inside the loop so that a change that leaks through is reported under the row
        // that caused it.
        EXPECT_STREQ(EXP_ask_rhs(a), "10") << c.what;
        EXPECT_STREQ(EXP_ask_rhs(b), "a + 1") << c.what;
    }
    // Three are "a", "b" and "t": the refused creations added nothing, not even a second "b".
    EXPECT_EQ(EXP_ask_exps_of_part(m()).size(), 3u);
    // Two rows tried to create "q", one failing on its unit and one on its formula. Neither may
    // leave the name behind.
    EXPECT_EQ(EXP_generic_ask_exp_of_var(m(), "q"), nullptr);
}

// The names come from a counter that skips what is taken. With "p1" already in the part, the first
// system expression is "p0" and the next is "p2".
TEST_F(Expressions, SystemExpressionsGetFreeNamesAndTheMeasuresDefaultUnit) {
    EXP_create_exp(m(), "p1", "1", "mm");  // a user took a name the host would give
    EXP_expression* s0 = EXP_create_sys_exp_with_units_all_errors(m(), "0", UNIT_ask_default_unit_obj_for_measure(0));
    EXP_expression* s1 = EXP_create_sys_exp_with_units_all_errors(m(), "0", UNIT_ask_default_unit_obj_for_measure(7));
    // The unit lookup is given the measure number but no part; the expression made in the inch
    // part must still report an inch-based unit.
    EXP_expression* s2 = EXP_create_sys_exp_with_units_all_errors(e(), "0", UNIT_ask_default_unit_obj_for_measure(4));
    // A measure of -1 is accepted and gives an expression without a unit, unlike 42 below, for
    // which no unit object is found.
    EXP_expression* s3 = EXP_create_sys_exp_with_units_all_errors(m(), "3", UNIT_ask_default_unit_obj_for_measure(-1));
    EXPECT_STREQ(EXP_ask_name(s0), "p0");
    EXPECT_STREQ(EXP_ask_name(s1), "p2");
    EXPECT_STREQ(s0->AskUnitName(), "mm");
    EXPECT_STREQ(s1->AskUnitName(), "deg");
    EXPECT_STREQ(s2->AskUnitName(), "lbm/in^3");
    EXPECT_STREQ(s3->AskUnitName(), "");
    EXPECT_TRUE(EXP_is_system(s0));
    EXPECT_EQ(EXP_ask_unit_type(s1), UNIT_ANGLE);
    EXPECT_EQ(UNIT_ask_default_unit_obj_for_measure(42), nullptr);
}

// Units by name and as the host shows them; an unknown name is refused.
TEST_F(Expressions, UnitsByNameAndAsShown) {
    // One expression goes through all the rows, from angle to length to mass units, so its unit
    // can change kind. Its formula is a bare number and names nothing whose unit could conflict.
    EXP_expression* x = EXP_create_exp(m(), "shown", "90", "deg");
    struct Case {
        const char* unit;
        const char* shown;
    } cases[] = {{"deg", "Degrees"}, {"rad", "Radian"}, {"mm", "MilliMeter"}, {"in", "Inch"}, {"kg", "kg"}};
    for (const Case& c : cases) {
        EXP_set_unit(x, c.unit);
        // The shown name can differ from the name passed in, as "mm" and "MilliMeter" do, so
        // neither can stand in for the other. For "kg" both are the same.
        EXPECT_STREQ(EXP_ask_unit_display_name(x), c.shown) << c.unit;
    }
    EXPECT_THROW(EXP_set_unit(x, "furlong"), Vemo::Error::Exception);
    // The refused unit leaves the one set by the last row of the table, so this line depends on
    // "kg" staying last.
    EXPECT_STREQ(EXP_ask_unit_display_name(x), "kg");
}

TEST_F(Expressions, RenameRewritesUsersAndDeleteRefusesUsedExpressions) {
    EXP_expression* a = EXP_create_exp(m(), "a", "10", "mm");
    EXP_expression* b = EXP_create_exp(m(), "b", "a * 2 // twice a", "mm");
    EXP_rename_exp(a, "base");
    // The name in the formula is rewritten but the "a" in the comment stays: renaming works on
    // names, not on matching letters.
    EXPECT_STREQ(EXP_ask_rhs(b), "base * 2 // twice a");
    // Refused while "b" names it. Below, the user is deleted first and then the expression it
    // used, which is the order deletion needs.
    EXPECT_EQ(CodeOf([&] { EXP_delete_exp(a); }), EXP_ERR_REFUSED);
    // The position counts from zero: "base * 2 " takes places 0 to 8, so the first slash is at 9.
    EXPECT_EQ(EXP_find_comment_position(EXP_ask_rhs(b)), 9);
    // Slashes inside a quoted part name do not start a comment, and -1 stands for no comment.
    EXPECT_EQ(EXP_find_comment_position("\"a//b\"::c"), -1);
    EXP_delete_exp(b);
    EXP_delete_exp(a);
    EXPECT_TRUE(EXP_ask_exps_of_part(m()).empty());
}

TEST_F(Expressions, EditsReportToCallbacksAndUndo) {
    EXP_expression* a = EXP_create_exp(m(), "a", "10", "mm");
    std::vector<std::string> seen;
    // The second argument is the pointer handed over at registration, here the vector. The vector
    // has to live until the callback is removed.
    int id = EXP_add_change_cb([](EXP_expression* x, void* c) {
        static_cast<std::vector<std::string>*>(c)->push_back(EXP_ask_name(x));
    }, &seen);
    // Set after "a" was created, so undoing to it brings back the formula "10" and does not take
    // "a" away.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "edit");
    EXP_edit_exp(m(), a, "12");
    // This edit changes the value, as the 14 below shows, but is not reported to the callback.
    EXP_edit_exp_no_update(m(), a, "14");
    EXP_create_exp(m(), "later", "a", "mm");
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(a), 14);
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    EXP_remove_change_cb(id);
    // A single report, from EXP_edit_exp. The edit without update, the creation and the undo all
    // ran while the callback was registered and added none.
    EXPECT_EQ(seen, std::vector<std::string>{"a"});
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(a), 10);
    EXPECT_EQ(EXP_generic_ask_exp_of_var(m(), "later"), nullptr);
    EXP_create_exp(m(), "later", "a", "mm");  // the name is free again
}

// The formula and the qualifier change as one step: one report to callbacks, both kept when the
// formula is refused, and both restored by one undo.
TEST_F(Expressions, ValueAndQualifierChangeTogetherAndUndo) {
    EXP_expression* a = EXP_create_exp(m(), "a", "10", "deg");
    std::vector<std::string> seen;
    // Records the qualifier as read from inside the callback. If it were stored after the report,
    // the vector would hold the old empty text.
    int id = EXP_add_change_cb([](EXP_expression* x, void* c) {
        static_cast<std::vector<std::string>*>(c)->push_back(EXP_ask_qualifier(x));
    }, &seen);
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "ref");
    EXP_edit_value_and_qualifier(m(), a, "45.000000", "REF");
    // The formula is kept as typed, trailing zeros included, not rewritten from its value.
    EXPECT_STREQ(EXP_ask_rhs(a), "45.000000");
    EXPECT_STREQ(EXP_ask_qualifier(a), "REF");
    EXPECT_EQ(seen, std::vector<std::string>{"REF"}) << "callbacks see the new qualifier";
    // The empty qualifier passed here would clear "REF" if it were applied before the formula had
    // been checked.
    EXPECT_EQ(CodeOf([&] { EXP_edit_value_and_qualifier(m(), a, "nothing", ""); }), EXP_ERR_UNKNOWN_NAME);
    EXPECT_STREQ(EXP_ask_qualifier(a), "REF") << "a refused formula keeps the qualifier";
    EXPECT_STREQ(EXP_ask_rhs(a), "45.000000");
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    EXP_remove_change_cb(id);
    EXPECT_STREQ(EXP_ask_qualifier(a), "");
    EXPECT_STREQ(EXP_ask_rhs(a), "10");
    // Sets "REF" again, since the undo cleared it; otherwise the null in the next call would have
    // nothing to clear.
    EXP_edit_value_and_qualifier(m(), a, "30", "REF");
    EXP_edit_value_and_qualifier(m(), a, "31", nullptr);
    EXPECT_STREQ(EXP_ask_qualifier(a), "") << "null clears";
}

TEST_F(Expressions, PartFilesKeepExpressions) {
    EXP_expression* a = EXP_create_exp(m(), "a", "10", "mm");
    EXP_create_exp(m(), "b", "a * 2", "mm");
    // Created without a qualifier and then edited, so that both the formula "45" and "REF" come
    // from the combined edit before the part is saved.
    EXP_edit_value_and_qualifier(m(), EXP_create_exp(m(), "r", "0", "deg"), "45", "REF");
    EXP_set_exp_visibility(a, false);
    // The path has to be asked for before the part is closed. After that, expressions are looked
    // up again by name in the reopened part, and the old pointers are left alone.
    std::string path = PART_ask_filename_of_part(metric);
    PART_save(metric);
    PART_close(metric);
    PART_part* again = PART_open(path.c_str());
    tag_t t = OM_ask_object_tag(again);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(EXP_generic_ask_exp_of_var(t, "b")), 20);
    EXPECT_FALSE(EXP_ask_exp_visibility(EXP_generic_ask_exp_of_var(t, "a")));
    EXPECT_STREQ(EXP_ask_qualifier(EXP_generic_ask_exp_of_var(t, "r")), "REF");
    // "a" had no qualifier when saved, which shows that the "REF" of "r" stays with its own
    // expression.
    EXPECT_STREQ(EXP_ask_qualifier(EXP_generic_ask_exp_of_var(t, "a")), "");
    // The names are taken again after loading, so a clash is found just as in the part before it
    // was saved.
    EXPECT_EQ(CodeOf([&] { EXP_create_exp(t, "b", "1", "mm"); }), EXP_ERR_NAME_EXISTS);
}

// String expressions: texts by formula, through names and across parts;
// each kind of value refused where the other is wanted, with the
// expression left as it was.
TEST_F(Expressions, StringExpressionsHoldTexts) {
    EXP_expression* a = EXP_create_exp(m(), "a", "10", "mm");
    // The comment belongs to the formula but not to the text: the value is AH36, while the formula
    // keeps "// steel".
    EXP_expression* grade = EXP_create_string_exp(m(), "grade", "\"AH36\" // steel");
    EXP_expression* alias = EXP_create_string_exp(m(), "alias", "grade");
    // Inside a quoted text a doubled quote stands for one, so the formula's ""North"" becomes
    // "North" with single quotes around it.
    EXP_create_string_exp(e(), "maker", "\"Yard \"\"North\"\"\"");
    EXP_expression* made = EXP_create_string_exp(m(), "made", "hull::maker");
    // An empty text is a valid value, not a missing formula.
    EXP_expression* empty = EXP_create_string_exp(m(), "empty", "\"\"");
    struct Case {
        EXP_expression* exp;
        const char* text;
    } cases[] = {{grade, "AH36"}, {alias, "AH36"}, {made, "Yard \"North\""}, {empty, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(EXP_ask_string_of_exp(c.exp).str(), c.text) << EXP_ask_name(c.exp);
        EXPECT_EQ(EXP_ask_type(c.exp), EXP_TYPE_STRING) << EXP_ask_name(c.exp);
        EXPECT_TRUE(EXP_is_string(c.exp));
        EXPECT_EQ(EXP_ask_unit_type(c.exp), UNIT_NONE);
        EXPECT_STREQ(c.exp->AskUnitName(), "");
    }
    EXPECT_EQ(EXP_ask_type(a), EXP_TYPE_NUMBER);
    EXPECT_FALSE(EXP_is_string(a));
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(a), 10);

    // Looked up by name without following links to other parts.
    EXPECT_EQ(EXP_ask_local_exp_of_var(m(), "grade"), grade);
    // The general lookup below does find this name through the part prefix. The local one gives
    // null for it, with the part name quoted or not, and also for a null name.
    EXPECT_EQ(EXP_ask_local_exp_of_var(m(), "hull::maker"), nullptr);
    EXPECT_EQ(EXP_ask_local_exp_of_var(m(), "\"hull\"::maker"), nullptr);
    EXPECT_NE(EXP_generic_ask_exp_of_var(m(), "hull::maker"), nullptr);
    EXPECT_EQ(EXP_ask_local_exp_of_var(m(), "nothing"), nullptr);
    EXPECT_EQ(EXP_ask_local_exp_of_var(m(), nullptr), nullptr);

    // Quotes decide the kind and nothing is converted: 12 is refused for a text, and "12" in
    // quotes is refused for a number. A name takes the kind of the expression it stands for.
    struct Refused {
        const char* what;
        std::function<void()> f;
        int code;
    } refused[] = {
        {"a number into a text", [&] { EXP_edit_exp(m(), grade, "12"); }, EXP_ERR_TYPE_MISMATCH},
        {"a number by name into a text", [&] { EXP_edit_exp(m(), grade, "a"); }, EXP_ERR_TYPE_MISMATCH},
        {"a text into a number", [&] { EXP_edit_exp(m(), a, "\"12\""); }, EXP_ERR_TYPE_MISMATCH},
        {"a text by name into a number", [&] { EXP_edit_exp(m(), a, "grade"); }, EXP_ERR_TYPE_MISMATCH},
        {"a text in arithmetic", [&] { EXP_edit_exp(m(), a, "grade * 2"); }, EXP_ERR_TYPE_MISMATCH},
        {"cycle between texts", [&] { EXP_edit_exp(m(), grade, "alias"); }, EXP_ERR_CYCLE},
        {"an unknown name", [&] { EXP_edit_exp(m(), grade, "nothing"); }, EXP_ERR_UNKNOWN_NAME},
        {"unterminated", [&] { EXP_edit_exp(m(), grade, "\"AH"); }, EXP_ERR_SYNTAX},
        {"create from a number", [&] { EXP_create_string_exp(m(), "q", "12"); }, EXP_ERR_TYPE_MISMATCH},
        {"create a number from a text", [&] { EXP_create_exp(m(), "q", "grade", ""); }, EXP_ERR_TYPE_MISMATCH},
        {"create under a taken name", [&] { EXP_create_string_exp(m(), "a", "\"x\""); }, EXP_ERR_NAME_EXISTS},
        {"number of a text", [&] { EXP_ask_value_of_exp(grade); }, EXP_ERR_TYPE_MISMATCH},
        {"text of a number", [&] { EXP_ask_string_of_exp(a); }, EXP_ERR_TYPE_MISMATCH},
        {"number of a text formula", [&] { double v; EXP_ask_value_of_exp_str(m(), "alias", &v); },
         EXP_ERR_TYPE_MISMATCH},
        {"a unit for a text", [&] { EXP_set_unit(grade, "mm"); }, EXP_ERR_TYPE_MISMATCH},
        {"a measure for a text", [&] { EXP_set_unit_type(grade, UNIT_LENGTH); }, EXP_ERR_TYPE_MISMATCH},
    };
    for (const Refused& c : refused) {
        EXPECT_EQ(CodeOf(c.f), c.code) << c.what;
        // Compared with its comment, so a refused edit may not even tidy up the formula.
        EXPECT_STREQ(EXP_ask_rhs(grade), "\"AH36\" // steel") << c.what;
        EXPECT_STREQ(EXP_ask_rhs(a), "10") << c.what;
        EXPECT_STREQ(grade->AskUnitName(), "") << c.what;
    }
    EXPECT_EQ(EXP_generic_ask_exp_of_var(m(), "q"), nullptr);

    // Edits, renames and deletions as for numbers.
    EXP_edit_exp(m(), grade, "\"DH36\"");
    // "alias" was not edited itself; it gives the new text because its formula names "grade".
    EXPECT_EQ(EXP_ask_string_of_exp(alias).str(), "DH36");
    EXP_rename_exp(grade, "steel");
    EXPECT_STREQ(EXP_ask_rhs(alias), "steel");
    EXPECT_EQ(CodeOf([&] { EXP_delete_exp(grade); }), EXP_ERR_REFUSED);
    // In quotes, steel is a text and no longer a reference. That removes the last use of the
    // renamed expression, and the deletion below, refused a moment ago, goes through.
    EXP_edit_exp(m(), alias, "\"steel\"");
    EXPECT_EQ(EXP_ask_string_of_exp(alias).str(), "steel") << "a text is no name";
    EXP_delete_exp(grade);
    EXPECT_EQ(EXP_generic_ask_exp_of_var(m(), "steel"), nullptr);
}

TEST_F(Expressions, StringExpressionsUndoAndKeepTheirTypeInPartFiles) {
    EXP_create_exp(m(), "a", "10", "mm");
    EXP_expression* grade = EXP_create_string_exp(m(), "grade", "\"AH36\"");
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "texts");
    EXP_edit_exp(m(), grade, "\"EH40\"");
    EXP_create_string_exp(m(), "later", "grade");
    // One undo has to cover both an edit and a creation made after the mark: the old text returns
    // and "later" is gone.
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    EXPECT_EQ(EXP_ask_string_of_exp(grade).str(), "AH36");
    EXPECT_EQ(EXP_generic_ask_exp_of_var(m(), "later"), nullptr);

    // Brackets around a name and a comment after it are allowed in a text formula, and both must
    // survive the part file.
    EXP_create_string_exp(m(), "alias", "(grade) // the same");
    // A number saved beside the texts, so that loading has to tell the two kinds apart.
    EXP_create_exp(m(), "b", "a * 2", "mm");
    std::string path = PART_ask_filename_of_part(metric);
    PART_save(metric);
    PART_close(metric);
    tag_t t = OM_ask_object_tag(PART_open(path.c_str()));
    EXP_expression* again = EXP_generic_ask_exp_of_var(t, "grade");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(EXP_ask_type(again), EXP_TYPE_STRING);
    EXPECT_EQ(EXP_ask_string_of_exp(EXP_generic_ask_exp_of_var(t, "alias")).str(), "AH36");
    EXPECT_EQ(EXP_ask_type(EXP_generic_ask_exp_of_var(t, "b")), EXP_TYPE_NUMBER);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(EXP_generic_ask_exp_of_var(t, "b")), 20);
    EXPECT_EQ(CodeOf([&] { EXP_edit_exp(t, again, "3"); }), EXP_ERR_TYPE_MISMATCH) << "still a text after loading";
}

// A part file written before expressions could hold texts: its expressions
// load as the numbers they were, and the part takes string expressions from
// then on.
TEST_F(Expressions, PartFilesOfNumbersOnlyStillLoad) {
    // The test works on a copy because it saves the part further down, which would otherwise
    // change the fixture for later runs. Overwriting is allowed since an earlier run may have left
    // its copy in the temporary directory.
    const std::string path = dir + "numbers_only.prt";
    std::filesystem::copy_file(std::string(KEELFORM_FIXTURES) + "/exp/numeric_expressions.prt", path,
                               std::filesystem::copy_options::overwrite_existing);
    PART_part* older = PART_open(path.c_str());
    tag_t t = OM_ask_object_tag(older);
    struct Case {
        const char* name;
        double value;
        const char* rhs;
        const char* unit;
    } cases[] = {{"a", 10, "10", "mm"}, {"b", 20, "a * 2 // twice a", "mm"}, {"r", 45, "45", "deg"}, {"p0", 11, "a + 1", "mm"}};
    // "b" and "p0" are formulas over "a": 10 * 2 = 20 and 10 + 1 = 11. Their values hold only if
    // the names in the loaded formulas resolve.
    for (const Case& c : cases) {
        EXP_expression* x = EXP_generic_ask_exp_of_var(t, c.name);
        ASSERT_NE(x, nullptr) << c.name;
        EXPECT_EQ(EXP_ask_type(x), EXP_TYPE_NUMBER) << c.name;
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(x), c.value) << c.name;
        EXPECT_STREQ(EXP_ask_rhs(x), c.rhs) << c.name;
        EXPECT_STREQ(x->AskUnitName(), c.unit) << c.name;
    }
    EXPECT_FALSE(EXP_ask_exp_visibility(EXP_generic_ask_exp_of_var(t, "a")));
    EXPECT_STREQ(EXP_ask_qualifier(EXP_generic_ask_exp_of_var(t, "r")), "REF");
    EXPECT_TRUE(EXP_is_system(EXP_generic_ask_exp_of_var(t, "p0")));

    // Adds a text and saves, so the file read next holds both kinds. The older numbers must still
    // evaluate in it.
    EXP_create_string_exp(t, "grade", "\"AH36\"");
    PART_save(older);
    PART_close(older);
    t = OM_ask_object_tag(PART_open(path.c_str()));
    EXPECT_EQ(EXP_ask_string_of_exp(EXP_generic_ask_exp_of_var(t, "grade")).str(), "AH36");
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(EXP_generic_ask_exp_of_var(t, "b")), 20);
}

// An imported part's string expressions arrive as string expressions, their
// formulas naming the copies.
TEST_F(Expressions, ImportedStringExpressionsStayTexts) {
    PART_part* library = PART_create_part((dir + "library.prt").c_str(), PART_UNITS_METRIC);
    const tag_t l = OM_ask_object_tag(library);
    EXP_create_exp(l, "w", "5", "mm");
    EXP_create_string_exp(l, "kind", "\"knee\"");
    EXP_create_string_exp(l, "label", "kind");
    // Takes the name "kind" in the receiving part beforehand, to force a clash with the imported
    // one.
    EXP_create_string_exp(m(), "kind", "\"own\"");
    // The import call names the library but no receiving part, so the work part has to be set
    // first.
    CONTEXT_set_work_part(metric);
    ASSERT_EQ(PART_import_part(library, PART_import_placement_s(), false, nullptr, nullptr), 0);
    EXP_expression* label = EXP_generic_ask_exp_of_var(m(), "label");
    ASSERT_NE(label, nullptr);
    // The imported "kind" had to become "kind_1", and the formula of "label" follows it. Left as
    // "kind", it would give the receiving part's "own" instead of "knee".
    EXPECT_STREQ(EXP_ask_rhs(label), "kind_1");
    EXPECT_EQ(EXP_ask_string_of_exp(label).str(), "knee");
    EXPECT_EQ(EXP_ask_string_of_exp(EXP_generic_ask_exp_of_var(m(), "kind")).str(), "own");
    // "w" met no clash and keeps its name.
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(EXP_generic_ask_exp_of_var(m(), "w")), 5);
}

// Each name that must find an expression, and each that must find nothing.
void ExpectNames(tag_t part, EXP_expression* x, std::vector<const char*> finds, std::vector<const char*> gone,
                 const char* what) {
    for (const char* n : finds) {
        EXP_expression* found = EXP_generic_ask_exp_of_var(part, n);
        // A failed ASSERT leaves this helper but not the test that called it, so the remaining
        // names go unchecked while the test carries on.
        ASSERT_NE(found, nullptr) << what << ": " << n;
        // Null means the caller has no particular object in mind; then it is enough that the name
        // finds something.
        if (x) {
            EXPECT_EQ(found, x) << what << ": " << n;
        }
        // Compares the lookup with the name held by the object itself, so a stale entry that still
        // leads to a renamed expression is caught.
        EXPECT_STREQ(EXP_ask_name(found), n) << what;
    }
    for (const char* n : gone) EXPECT_EQ(EXP_generic_ask_exp_of_var(part, n), nullptr) << what << ": " << n;
}

// Follows a chain of renames, a name used again, undo, deletion and reloading. After each stage it
// checks that current names find their expression and that former ones are free.
TEST_F(Expressions, NamesFollowRenamesThroughUndoAndPartFiles) {
    EXP_expression* a = EXP_create_exp(m(), "a", "10", "mm");
    EXP_expression* b = EXP_create_exp(m(), "b", "a * 2", "mm");

    int outer = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "renames");
    EXP_rename_exp(a, "base");
    int inner = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "inner");
    EXP_rename_exp(a, "keel");
    EXP_create_exp(m(), "base", "3", "mm");  // the name left behind is taken again
    UNDO_ZAN_delete_mark(inner, nullptr);     // its changes now belong to the outer mark
    EXP_rename_exp(a, "deck");
    // "base" is in neither list because it now belongs to the new expression with the value 3, not
    // to the renamed one.
    ExpectNames(m(), a, {"deck"}, {"a", "keel"}, "renamed three times");
    EXPECT_STREQ(EXP_ask_rhs(b), "deck * 2");
    // Undoing the outer mark takes back all three renames and the new "base", including what was
    // done while the inner mark existed.
    UNDO_ZAN_undo_to_mark(outer, nullptr);
    UNDO_ZAN_delete_mark(outer, nullptr);
    ExpectNames(m(), a, {"a"}, {"base", "keel", "deck"}, "undone");
    EXPECT_STREQ(EXP_ask_rhs(b), "a * 2");

    // A deletion undone brings the name back; a creation undone frees it.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "delete");
    // Allowed because no formula names "b"; "a", which "b" uses, could not be deleted here.
    EXP_delete_exp(b);
    EXP_create_exp(m(), "b2", "a", "mm");
    ExpectNames(m(), nullptr, {"b2"}, {"b"}, "deleted");
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    // The same pointer is expected, so undo brings back the object itself and not a copy with the
    // same name.
    ExpectNames(m(), b, {"b"}, {"b2"}, "deletion undone");

    // The user restored by undo is still rewritten by a later rename.
    mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "edit");
    // With the formula "4", "b" no longer uses "a". Undo has to restore that use along with the
    // text, or the rename below would miss "b".
    EXP_edit_exp(m(), b, "4");
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    EXP_rename_exp(a, "stem");
    EXPECT_STREQ(EXP_ask_rhs(b), "stem * 2");
    // Back to the first name, because the check after reloading looks for "a" and expects "stem"
    // to be gone.
    EXP_rename_exp(a, "a");

    std::string path = PART_ask_filename_of_part(metric);
    PART_save(metric);
    PART_close(metric);
    tag_t t = OM_ask_object_tag(PART_open(path.c_str()));
    // Names held at some point before saving must not come back from the file. The objects are new
    // after loading, hence the null.
    ExpectNames(t, nullptr, {"a", "b"}, {"base", "keel", "deck", "stem", "b2"}, "reloaded");
    EXPECT_EQ(CodeOf([&] { EXP_create_exp(t, "a", "1", "mm"); }), EXP_ERR_NAME_EXISTS);
    EXP_expression* loaded = EXP_generic_ask_exp_of_var(t, "a");
    EXP_rename_exp(loaded, "hull");
    ExpectNames(t, loaded, {"hull"}, {"a"}, "renamed after loading");
    // Loading has to bring back who uses whom, not just the formulas: the rename reaches "b", and
    // deleting the expression it uses is still refused.
    EXPECT_STREQ(EXP_ask_rhs(EXP_generic_ask_exp_of_var(t, "b")), "hull * 2");
    EXPECT_EQ(CodeOf([&] { EXP_delete_exp(loaded); }), EXP_ERR_REFUSED);
}

}  // namespace
