// The example journal that adds excess material to a block plate and hands
// its body to the distribution rule, run through `keelform run` as a user
// runs it with the example's defaults and rule folder; the saved part,
// reopened, holds the feature with its two slaves, the marked curve, the
// plate grown by the excess and the distribution instance.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../app/app_support.h"
#include "yard_rule_values.h"
#include "ship/no/ind/Ship_ExcessMaterial_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/body_topology.h"
#include "vemo/composite_curve.h"
#include "vemo/face_features.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/text.h"

namespace fs = std::filesystem;
using namespace Vemo;

namespace {

TEST(ExcessMaterialJournal, TheExamplePlateGetsItsExcessAndIsDistributed) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("excess_journal_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string part = (dir / "excess_material.prt").string();
    const std::string examples = KEELFORM_EXAMPLES;
    AppTest::Outcome run = AppTest::keelform(
        {"run", examples + "/excess_material.jou", "--part", part},
        {{"KEELFORM_DEFAULTS", examples + "/excess_material.defaults"},
         {"KEELFORM_RULE_PATH", examples + "/yard_rules"}});
    ASSERT_EQ(run.rc, 0) << run.out << run.err;

    // The instance is read back with the same rule classes.
    setenv("KEELFORM_RULE_PATH", (examples + "/yard_rules").c_str(), 1);
    KEELFORM_init_zanqkun();
    PART_close_all();
    PART_part* opened = PART_open(part.c_str());
    ASSERT_NE(opened, nullptr);
    std::vector<FEATURE_RECORD*> records = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(opened));
    FEATURE_RECORD* excess = nullptr;
    for (FEATURE_RECORD* r : records)
        if (r->GetParms() && OM::IsSubClass(r->GetParms()->GetClassId(), Ship::ExcessMaterialClassId)) excess = r;
    ASSERT_NE(excess, nullptr);
    ASSERT_EQ(FREC_ask_slave_features(excess).size(), 2u);
    FEATURE_RECORD* curves = nullptr;
    for (FEATURE_RECORD* s : FREC_ask_slave_features(excess))
        if (CCURVE_is_composite_curve(s)) curves = s;
    ASSERT_NE(curves, nullptr);
    ASSERT_EQ(CCURVE_ask_curves(curves).size(), 1u);
    UString mark;
    EXPECT_TRUE(Ship::SHIP_UTILS_GetAttributeValue(CCURVE_ask_curves(curves)[0], "MK_EXCESS_MATERIAL", &mark));
    EXPECT_EQ(mark.str(), "5.000000");

    tag_t kernel = TOPOL_ask_kernel_entity(FREC_ask_body(records.front()));
    double amount = 0, mass = 0, centre[3];
    QG_TOPOL_eval_mass_props(1, &kernel, 1.0, nullptr, &amount, &mass, centre, nullptr, nullptr);
    EXPECT_NEAR(amount * 1e9, 1005.0 * 500 * 10, 5025000.0 * 1e-6);

    EXPECT_EQ(YardRuleFx::Eval("root:distribution1:description:"), "\"Deck \\\"A\\\" plates\"");
    EXPECT_EQ(YardRuleFx::Eval("root:distribution1:SectionNumber:"), "\"S12\"");
    EXPECT_EQ(YardRuleFx::Eval("root:distribution1:validBodies:").size() > 2, true);
    PART_close_all();
    unsetenv("KEELFORM_RULE_PATH");
    fs::remove_all(dir);
}

}  // namespace
