// The scallop-size check of a placed standard part: the model's check
// objects judged with "Scallop_Check" at 1, and the part put back as it was
// on every path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../core/ship_fixture.h"
#include "ship/no/ind/ShipJA_StandardPartItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/ja_features_ship_design_standard_part_item_builder_jam.h"
#include "ship/no/ind/stdparts/Ship_StdPartScallopCheck.h"
#include "stdpart_fixture.h"
#include "stdpart_interference_scene.h"
#include "vemo/check_objects.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/om.h"
#include "vemo/part.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// Gives each test a newly built scene: a ship part with an instance of a bracket model, whose
// expressions and checks the tests add themselves.
class StdPartScallopCheck : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        folder = StdPartFx::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        scene = StdPartFx::BuildInterferenceScene(folder, StdPartFx::SceneSpec());
    }
    void TearDown() override {
        PART_close_all();
        std::filesystem::remove_all(folder);
    }
    // The bracket's scallop: radius 20, 30 at its checking size.
    void Scallop() {
        tag_t model = OM_ask_object_tag(scene.model);
        // Created first because the radius formula refers to it by name. At 0 the radius is 20 +
        // 10 * 0 = 20, at 1 it is 30.
        EXP_create_exp(model, "Scallop_Check", "0", "");
        EXP_create_exp(model, "Scallop_Radius", "20 + 10 * Scallop_Check", "");
    }
    // Evaluates a formula in the model part. A failed evaluation returns 0, which is also the
    // value the tests hope for, so the expectation on the return code is what reveals it.
    double Value(const char* formula) {
        double v = 0;
        EXPECT_EQ(EXP_ask_value_of_exp_str(OM_ask_object_tag(scene.model), formula, &v), 0);
        return v;
    }
    std::string folder;
    StdPartFx::Scene scene;
};

TEST_F(StdPartScallopCheck, TheChecksJudgeTheScallopAtItsCheckingSize) {
    // A least radius of 25 lies between 20 and 30, so it passes only if the check is judged with
    // "Scallop_Check" at 1. A least radius of 35 exceeds both sizes and fails either way.
    struct Case {
        const char* name;
        double least;  // the checks' least radius
        bool passed;
    } cases[] = {
        {"large enough only at its checking size", 25, true},
        {"too small even then", 35, false},
    };
    Scallop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Switches off the checks already in the model, so that the two created next decide the
        // result.
        for (tag_t t : RM_ask_all_entities_by_type(scene.model, CHECK_OBJECT_TYPE)) CHECK_switch(t, false);
        tag_t check = CHECK_create(scene.model, c.name, "Scallop_Radius", c.least);
        // The constant 1 meets its least value 0 at either size, so this check never causes a
        // failure and the verdict rests on the radius check.
        tag_t other = CHECK_create(scene.model, "always", "1", 0);
        // Starting from the opposite of the expected answer makes the test fail if the call does
        // not write its result.
        bool passed = !c.passed;
        CheckScallopSize(scene.instance, &passed);
        EXPECT_EQ(passed, c.passed);
        // The judging needs the value 1, so reading 0 here shows that the expression was set back
        // afterwards.
        EXPECT_EQ(Value("Scallop_Check"), 0);
        EXPECT_TRUE(CHECK_is_switched_on(check));
        EXPECT_TRUE(CHECK_is_switched_on(other));
        EXPECT_EQ(CONTEXT_ask_work_part(), scene.ship);
        CHECK_switch(check, false);
        CHECK_switch(other, false);
    }
}

// Through the item builder's automation call: an item on the placed
// bracket passes, and the model is back at "Scallop_Check" 0 with its checks
// switched on; an item without an instance gives false.
TEST_F(StdPartScallopCheck, TheItemBuildersCallChecksItsPlacedPart) {
    Scallop();
    tag_t check = CHECK_create(scene.model, "large", "Scallop_Radius", 25);
    ShipJA::StandardPartItemBuilder* item = ShipJA::StandardPartItemBuilderFactory::Create(scene.ship);
    struct Case {
        const char* name;
        tag_t instance;
        bool passed;
    } cases[] = {{"placed", scene.instance, true}, {"no instance", NULL_TAG, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item->SetStdPartInst(c.instance);
        bool passed = !c.passed;
        // A missing instance is an answer, not an error: the call still returns 0 and reports
        // false through the argument.
        EXPECT_EQ(XJA_STANDARD_PART_ITEM_BUILDER_CheckScallopSize(item, &passed), 0);
        EXPECT_EQ(passed, c.passed);
        EXPECT_EQ(Value("Scallop_Check"), 0);
        EXPECT_TRUE(CHECK_is_switched_on(check));
        EXPECT_EQ(CONTEXT_ask_work_part(), scene.ship);
    }
    item->SetStdPartInst(NULL_TAG);
    OM::OM_delete_object(item);
}

TEST_F(StdPartScallopCheck, WithoutAnInstanceTheResultIsFalseAndNothingIsTouched) {
    Scallop();
    // With a least value of 0 the radius would pass, so the false result comes from the missing
    // instance. The check is switched off first so that any switching by the call would show.
    tag_t check = CHECK_create(scene.model, "large", "Scallop_Radius", 0);
    CHECK_switch(check, false);
    bool passed = true;
    CheckScallopSize(NULL_TAG, &passed);
    EXPECT_FALSE(passed);
    EXPECT_FALSE(CHECK_is_switched_on(check));
    EXPECT_EQ(CONTEXT_ask_work_part(), scene.ship);
}

TEST_F(StdPartScallopCheck, AModelWithoutTheScallopExpressionRaisesAndIsPutBack) {
    // The check uses a constant and needs no scallop expression, so the unknown name raised below
    // is "Scallop_Check" itself.
    tag_t check = CHECK_create(scene.model, "large", "25", 0);
    // Starts true to show that the result is set to false even though the call ends in an
    // exception.
    bool passed = true;
    EXPECT_EQ(ShipFx::CodeOf([&] { CheckScallopSize(scene.instance, &passed); }), Exp::EXP_ERR_UNKNOWN_NAME);
    EXPECT_FALSE(passed);
    EXPECT_TRUE(CHECK_is_switched_on(check));
    EXPECT_EQ(CONTEXT_ask_work_part(), scene.ship);
}

}  // namespace
