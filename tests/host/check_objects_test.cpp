// Check objects: formula checks a part carries, found by their host type,
// switched off and on, asked whether they fail, saved with their part.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vemo/check_objects.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

// Each test gets a part file named after it, with two linked expressions: Scallop_Check = 0 makes
// Scallop_Radius 20 + 10 * 0 = 20, and setting it to 1 makes 30. The checks are judged against
// these values.
class CheckObjects : public ::testing::Test {
protected:
    void SetUp() override {
        file = ::testing::TempDir() + "check_objects_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".prt";
        std::remove(file.c_str());
        part = PART_create_part(file, PART_UNITS_METRIC);
        tag_t p = OM_ask_object_tag(part);
        EXP_create_exp(p, "Scallop_Check", "0", "");
        EXP_create_exp(p, "Scallop_Radius", "20 + 10 * Scallop_Check", "");
    }
    void TearDown() override {
        PART_close_all();
        std::remove(file.c_str());
    }
    std::string file;
    PART_part* part = nullptr;
};

TEST_F(CheckObjects, ACheckFailsWhileItsFormulaIsBelowItsLeastValue) {
    struct Case {
        const char* name;
        const char* formula;
        double minimum;
        bool failed;
    } cases[] = {
        {"above", "Scallop_Radius", 15, false},
        {"at the least value", "Scallop_Radius", 20, false},
        {"below", "Scallop_Radius", 25, true},
        {"a name the part has no expression of", "Missing_Radius", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t check = CHECK_create(part, c.name, c.formula, c.minimum);
        // With the radius at 20, a minimum of 20 still passes and 25 fails, so the bound itself is
        // allowed. A formula naming a missing expression counts as failed instead of raising.
        EXPECT_EQ(CHECK_has_failed(check), c.failed);
    }
}

TEST_F(CheckObjects, ChecksAreFoundByTypeSwitchedAndKeptWithTheirPart) {
    tag_t big = CHECK_create(part, "big enough", "Scallop_Radius", 25);
    // At radius 20 this formula gives 20 and passes; at radius 30 it gives 10 and still passes, so
    // only the first check changes its result below.
    tag_t small = CHECK_create(part, "small enough", "40 - Scallop_Radius", 0);
    // The tags come back in the order of creation, which the indexes into the loaded list further
    // down rely on.
    EXPECT_EQ(RM_ask_all_entities_by_type(part, CHECK_OBJECT_TYPE), (std::vector<tag_t>{big, small}));
    EXPECT_TRUE(RM_ask_all_entities_by_type(part, CHECK_OBJECT_TYPE + 1).empty());
    EXPECT_TRUE(RM_ask_all_entities_by_type(nullptr, CHECK_OBJECT_TYPE).empty());

    // A check follows the expressions it reads.
    EXPECT_EQ(CHECK_run_part(part), (std::vector<UString>{UString("big enough")}));
    // The radius becomes 30, above the least value 25, without the check being touched; setting it
    // back to 0 makes the check fail again for the switching steps.
    ASSERT_EQ(KRU_expression_update(part, {UString("Scallop_Check")}, {UString("1")}, false), 0);
    EXPECT_TRUE(CHECK_run_part(part).empty());
    ASSERT_EQ(KRU_expression_update(part, {UString("Scallop_Check")}, {UString("0")}, false), 0);

    // Switched off it takes no part in the run; undo switches it back.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
    CHECK_switch(big, false);
    EXPECT_FALSE(CHECK_is_switched_on(big));
    EXPECT_TRUE(CHECK_run_part(part).empty());
    // Switching off only leaves the check out of CHECK_run_part; asked directly, it still compares
    // 20 with 25 and reports the failure.
    EXPECT_TRUE(CHECK_has_failed(big));
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    EXPECT_TRUE(CHECK_is_switched_on(big));

    // One check is saved on and one off, so the load must restore the state of each and not a
    // default.
    CHECK_switch(small, false);
    PART_save(part);
    PART_close_all();
    part = PART_open(file);
    ASSERT_NE(part, nullptr);
    std::vector<tag_t> loaded = RM_ask_all_entities_by_type(part, CHECK_OBJECT_TYPE);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(CHECK_ask_name(loaded[0]).str(), "big enough");
    EXPECT_TRUE(CHECK_is_switched_on(loaded[0]));
    EXPECT_TRUE(CHECK_has_failed(loaded[0]));
    EXPECT_FALSE(CHECK_is_switched_on(loaded[1]));
    EXPECT_FALSE(CHECK_has_failed(loaded[1]));
}

TEST_F(CheckObjects, ATagOfAnotherKindIsRefused) {
    tag_t exp = NULL_TAG;
    // Ends with the part's last expression, a valid tag of the wrong kind; the assertion below
    // keeps the next loop from testing NULL_TAG twice.
    for (tag_t t : OBJ_ask_objects_of_type(part, OBJ_TYPE_EXPRESSION)) exp = t;
    ASSERT_NE(exp, NULL_TAG);
    for (tag_t t : {exp, NULL_TAG}) {
        EXPECT_THROW(CHECK_switch(t, false), Error::Exception);
        EXPECT_THROW(CHECK_has_failed(t), Error::Exception);
    }
    EXPECT_THROW(CHECK_create(part, "", "1", 0), Error::Exception);
    EXPECT_THROW(CHECK_create(nullptr, "a", "1", 0), Error::Exception);
}

}  // namespace
