// Cloning expressions of another part into the work part.
#include <gtest/gtest.h>

#include <string>

#include "ship/no/ind/core/ship_expression_cloning.h"
#include "ship_fixture.h"
#include "vemo/exp.h"
#include "vemo/om.h"

using namespace Vemo;

namespace {

// The hull part holds the source expressions, and the deck part is the work part that receives the
// clones. With w = 7 and z = 40, the sources evaluate to a = 100, b = 200, c = 107, e = 5, d = 6
// and other = 41, which are the values the tests expect of the clones.
class ShipExpressionCloning : public ::testing::Test {
protected:
    void SetUp() override {
        m_hull = ShipFx::NewPart("hull");
        m_deck2 = ShipFx::NewPart("hull_deck2");
        m_deck = ShipFx::NewPart("hull_deck");  // the work part
        tag_t hull = OM_ask_object_tag(m_hull);
        // Expressions that a formula names are created before it: w before c, z before other, a
        // before b, e before d.
        m_w = EXP_create_exp(OM_ask_object_tag(m_deck), "w", "7", "mm");
        m_z = EXP_create_exp(OM_ask_object_tag(m_deck2), "z", "40", "mm");
        m_a = EXP_create_exp(hull, "a", "100", "mm");
        m_b = EXP_create_exp(hull, "b", "a * 2", "mm");
        // The formula mixes a quoted reference to the work part with a plain name of the hull, so
        // one clone has to treat both kinds.
        m_c = EXP_create_exp(hull, "c", "\"" + name(m_deck) + "\"::w + a", "mm");
        m_e = EXP_create_exp(hull, "e", "5", "mm");
        m_d = EXP_create_exp(hull, "d", "e + 1", "mm");
        m_other = EXP_create_exp(hull, "other", "\"" + name(m_deck2) + "\"::z + 1", "mm");
        // The clone functions take no part argument, so the target has to be set before each test.
        CONTEXT_set_work_part(m_deck);
    }
    // Part paths depend just on the process and the name, so the next test creates its parts under
    // the same paths and needs these closed.
    void TearDown() override { PART_close_all(); }
    static std::string name(PART_part* p) { return PART_ask_name(p).str(); }
    // Hides the global function of the same name to accept a std::string formula. The leading ::
    // is needed, because an unqualified call would convert the text back to std::string and call
    // this member without end.
    EXP_expression* EXP_create_exp(tag_t part, const char* n, const std::string& rhs, const char* unit) {
        return ::EXP_create_exp(part, n, rhs.c_str(), unit);
    }
    PART_part *m_hull = nullptr, *m_deck = nullptr, *m_deck2 = nullptr;
    EXP_expression *m_w = nullptr, *m_z = nullptr, *m_a = nullptr, *m_b = nullptr, *m_c = nullptr, *m_d = nullptr,
                   *m_e = nullptr, *m_other = nullptr;
};

TEST_F(ShipExpressionCloning, OneCloneNamesTheSourcePartAndKeepsItsNameWhenFree) {
    EXP_expression* b = SHIP_UTILS_clone_expression_to_work_part(m_b);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PART_ask_part_of_object(OM_ask_object_tag(b)), m_deck);
    EXPECT_STREQ(EXP_ask_name(b), "b");
    // The plain name a would be looked up in the work part, which has no a here, so the clone
    // points back at the hull: 100 * 2 = 200.
    EXPECT_EQ(std::string(EXP_ask_rhs(b)), "\"" + name(m_hull) + "\"::a * 2");
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(b), 200.0);
    // The first clone now occupies the name b in the work part, so a second clone of the same
    // source gets the suffix _1.
    EXP_expression* again = SHIP_UTILS_clone_expression_to_work_part(m_b);
    EXPECT_STREQ(EXP_ask_name(again), "b_1");
    // A foreign name of the work part becomes its plain name.
    EXP_expression* c = SHIP_UTILS_clone_expression_to_work_part(m_c);
    EXPECT_EQ(std::string(EXP_ask_rhs(c)), "w + \"" + name(m_hull) + "\"::a");
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(c), 107.0);

    EXPECT_EQ(SHIP_UTILS_clone_expression_to_work_part(m_w), nullptr);  // already the work part's
    EXPECT_EQ(SHIP_UTILS_clone_expression_to_work_part(nullptr), nullptr);
}

TEST_F(ShipExpressionCloning, ExpressionsClonedTogetherNameEachOthersClones) {
    EXP_create_exp(OM_ask_object_tag(m_deck), "a", "1", "mm");  // the clone of a must take another name
    // Each pair is a source and its clone. A null second asks for a new clone, and a null source
    // is allowed and stays without one.
    std::vector<std::pair<EXP_expression*, EXP_expression*>> pairs = {
        {m_a, nullptr}, {m_b, nullptr}, {m_c, nullptr}, {m_d, nullptr}, {m_w, nullptr}, {m_other, nullptr}, {nullptr, nullptr}};
    // Fills the second members in place without moving the pairs, so the index of a source is also
    // that of its clone.
    SHIP_UTILS_clone_expressions_to_work_part(pairs);
    EXPECT_EQ(pairs[4].second, m_w);  // the work part's own expression is its own clone
    EXPECT_EQ(pairs[6].second, nullptr);
    struct Case {
        const char* source;
        // Position in the pairs above. Indexes 4 and 6 are left out because they produce no new
        // expression and are checked on their own.
        std::size_t index;
        const char* name;
        std::string rhs;
        double value;
    } cases[] = {
        {"a", 0, "a_1", "100", 100},
        {"b", 1, "b", "a_1 * 2", 200},
        {"c", 2, "c", "w + a_1", 107},
        {"d", 3, "d", name(m_hull) + "::e + 1", 6},  // e was not cloned: the source part's e
        // A part whose name only begins like the work part's is another part.
        {"other", 5, "other", name(m_deck2) + "::z + 1", 41},
    };
    for (const Case& c : cases) {
        EXP_expression* clone = pairs[c.index].second;
        // Ends the test on a missing clone, before the checks below would use the null pointer.
        ASSERT_NE(clone, nullptr) << c.source;
        EXPECT_EQ(PART_ask_part_of_object(OM_ask_object_tag(clone)), m_deck) << c.source;
        EXPECT_STREQ(EXP_ask_name(clone), c.name) << c.source;
        // For c both references change: w loses its part name because it lives in the work part,
        // and a becomes a_1, the clone made in the same call. That gives 7 + 100 = 107.
        EXPECT_EQ(std::string(EXP_ask_rhs(clone)), c.rhs) << c.source;
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(clone), c.value) << c.source;
    }
}

TEST_F(ShipExpressionCloning, SystemExpressionsCloneAsSystemExpressionsAndGivenClonesAreKept) {
    // A system expression is created from a formula and a unit alone, with no name passed in.
    EXP_expression* system = EXP_create_sys_exp_with_units_all_errors(
        OM_ask_object_tag(m_hull), "a + 1", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
    EXP_expression* clone = SHIP_UTILS_clone_expression_to_work_part(system);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(EXP_is_system(clone));
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(clone), 101.0);

    // Starts at 0, so the later value of 200 can come just from a formula written into it by the
    // clone call.
    EXP_expression* given = EXP_create_exp(OM_ask_object_tag(m_deck), "given", "0", "mm");
    std::vector<std::pair<EXP_expression*, EXP_expression*>> pairs = {{m_a, nullptr}, {m_b, given}};
    SHIP_UTILS_clone_expressions_to_work_part(pairs);
    // The pointer is unchanged: the call rewrites the given expression instead of replacing it
    // with a new one.
    EXPECT_EQ(pairs[1].second, given);
    EXPECT_EQ(std::string(EXP_ask_rhs(given)), "a * 2");  // the clone of a kept the name a
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(given), 200.0);
}

}  // namespace
