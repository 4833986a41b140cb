// Converting rule-language features (the native-class table, the driver on
// parts without candidates, number formatting) and the core steps that
// reach into the rule language: sub-features leaving it, cloned expressions
// merged into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "../core/ship_fixture.h"
#include "../feature/block_feature.h"
#include "../core/ship_test_feature.h"
#include "ship/no/ind/Ship_MainDimensions_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/core/ship_expression_cloning.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_rule_sections.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "shipzr_fixture.h"
#include "vemo/error.h"
#include "vemo/body_topology.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/feature_tree.h"
#include "vemo/csys.h"
#include "vemo/datum_csys.h"
#include "vemo/klink.h"
#include "vemo/measure.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/sc.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/update.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// Runs the conversion driver and its helpers on a live part and checks what they leave behind:
// counters, undo marks, the current feature, links and expression texts. The driver tests share
// one path: a rule instance is created under root, ZR_create_feature makes a feature record of it,
// and ConvertFeatures then works on the part. The records are kept from before the run, so a later
// look at them tells whether they were converted or restored. The two batch tests also change
// process-wide settings, which they put back right after the run and before they check its
// results.
class RuleConversion : public ShipZrTest::BridgeFixture {};

// The expected id is asked from the class registry at run time, so the rows hold in a build where
// a native class is registered and in one where it is not. A row without a native class, such as
// the upper-case "ORVO_SHIP_PROFILE_03", gives 0 here and therefore expects -1.
TEST_F(RuleConversion, RuleClassesMapToTheirBuiltNativeClassesByExactCase) {
    struct Row {
        const char* ruleClass;
        const char* nativeClass;  // null: not in the table
    };
    // Several rule classes share a native class, so the mapping cannot be turned round: both weld
    // rows lead to WeldCut. The rows with null differ from a listed name by case, by a trailing
    // blank or by the number at the end, which shows that no trimming or prefix match takes place.
    const Row rows[] = {
        {"orvo_ship_belt_04", "Vemo::Ship::Profile"},
        {"orvo_ship_profile_03", "Vemo::Ship::Profile"},
        {"orvo_ship_bracket_02", "Vemo::Ship::Bracket"},
        {"orvo_ship_custom_end_cut_02", "Vemo::Ship::EndCut"},
        {"orvo_ship_cutout_01", "Vemo::Ship::Cutout"},
        {"orvo_ship_profile_cutout_07", "Vemo::Ship::ProfileCutout"},
        {"orvo_ship_support_02", "Vemo::Ship::SteelSupport"},
        {"orvo_ship_vent_holes_04", "Vemo::Ship::SteelVentHoles"},
        {"orvo_ship_weld_on_edge_01", "Vemo::Ship::WeldCut"},
        {"orvo_ship_weld_along_edge_02", "Vemo::Ship::WeldCut"},
        {"orvo_ship_rolling_lines_01", "Vemo::Ship::RollingLine"},
        {"orvo_ship_maindimension_01", "Vemo::Ship::MainDimensions"},
        {"ORVO_SHIP_PROFILE_03", nullptr},
        {"orvo_ship_profile_03 ", nullptr},
        {"orvo_ship_profile", nullptr},
        {"", nullptr},
    };
    for (const Row& r : rows) {
        // A class of the table that is not built yet is no candidate.
        int built = r.nativeClass ? OM::OM_ask_class_id(r.nativeClass) : 0;
        // The registry answers 0 for a class it does not know, while the lookup under test answers
        // -1, hence the translation of 0 before comparing.
        EXPECT_EQ(GetNativeClassOfRuleClass(r.ruleClass), built ? built : -1) << r.ruleClass;
    }
    EXPECT_EQ(GetNativeClassOfRuleClass(nullptr), -1);
}

TEST_F(RuleConversion, APartWithoutCandidatesConvertsNothingAndKeepsItsCurrentFeature) {
    CM_part* cm = PART_ask_cm_part_of_part_p(m_part);
    FEATURE_RECORD* box = ShipFx::MakeBox(m_part, 10, 10, 10);
    // Both counters start at -1, a value no run can count to, so that a 0 afterwards must have
    // been written by the driver.
    int found = -1, converted = -1;
    ConvertFeatures(PartTag(), &found, &converted);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(converted, 0);
    EXPECT_EQ(CM_part_get_current_feature(cm), box);

    // Rule features of a class whose native class is not built, of a class
    // not in the table, and suppressed ones are no candidates.
    ASSERT_EQ(Create("root:", "profile1", "orvo_ship_profile_03"), 0);
    ASSERT_EQ(Create("root:", "profile2", "ORVO_SHIP_PROFILE_03_upper"), 0);
    ASSERT_EQ(Create("root:", "profile3", "orvo_ship_profile_03"), 0);
    ZR_create_feature(cm, Instance("root:profile1:"));
    ZR_create_feature(cm, Instance("root:profile2:"));
    FEATURE_RECORD* suppressed = ZR_create_feature(cm, Instance("root:profile3:"));
    FREC_suppress(suppressed, true);
    // The box is made current again after the three rule features were added behind it; the check
    // after the run then tells whether the driver put the current feature back where it found it.
    FREC_make_current_feature(box);
    // Taken after the set-up, so that marks set while creating the features do not enter the
    // comparison.
    int marks = UNDO_ZAN_ask_mark_count();
    ConvertFeatures(PartTag(), &found, &converted);
    // Of the three rule features, profile2 drops out by its class and profile3 by its suppression,
    // so profile1 alone is left. It counts when its native class is registered, giving 1, and
    // otherwise the run finds 0.
    EXPECT_EQ(found, GetNativeClassOfRuleClass("orvo_ship_profile_03") == -1 ? 0 : 1);
    EXPECT_EQ(UNDO_ZAN_ask_mark_count(), marks);
    EXPECT_EQ(CM_part_get_current_feature(cm), box);
    // Converting a single feature reports failure by its return value and does not throw, both for
    // a path with no instance and for a part that does not hold the instance named.
    EXPECT_FALSE(ConvertRuleFeature("root:nowhere:", PartTag(), 1));
    EXPECT_FALSE(ConvertRuleFeature("root:profile2:", OM_ask_object_tag(ShipFx::NewPart("empty")), 1));
}

// The two blocks behind the box are of a class that is not listed. The driver has to step back
// over both of them, not just over the last one, before it reaches the box.
TEST_F(RuleConversion, TheRunEndsOnTheNearestListedFeatureAtOrBeforeTheCurrentOne) {
    Fx::RegisterBlock();
    CM_part* cm = PART_ask_cm_part_of_part_p(m_part);
    FEATURE_RECORD* box = ShipFx::MakeBox(m_part, 10, 10, 10);
    Fx::MakeBlock(cm, "5", nullptr, Fx::UnlistedBlockClassId);
    FEATURE_RECORD* last = Fx::MakeBlock(cm, "5", nullptr, Fx::UnlistedBlockClassId);
    // Without this the final check could pass for the wrong reason: if the box were already
    // current, a run that did not move at all would look the same.
    ASSERT_EQ(CM_part_get_current_feature(cm), last);
    int found = -1, converted = -1;
    ConvertFeatures(PartTag(), &found, &converted);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(CM_part_get_current_feature(cm), box);
}

TEST_F(RuleConversion, CandidatesWhoseConversionFailsAreUndoneWithTheirBatchAndNotCounted) {
    // Main dimensions whose extent is a text: every candidate's conversion
    // fails.
    ASSERT_NE(GetNativeClassOfRuleClass("orvo_ship_maindimension_01"), -1);
    CM_part* cm = PART_ask_cm_part_of_part_p(m_part);
    ShipFx::MakeBox(m_part, 10, 10, 10);
    std::vector<FEATURE_RECORD*> records;
    for (const char* name : {"md1", "md2", "md3"}) {
        // The extent is given as a quoted text in the rule language, so creating the instance and
        // its feature still succeeds and the failure comes up during the conversion itself.
        ASSERT_EQ(Create("root:", name, "orvo_ship_maindimension_01", {{"shipXmin", "\"wide\""}}), 0);
        records.push_back(ZR_create_feature(cm, Instance((std::string("root:") + name + ":").c_str())));
    }
    // Three candidates with a frequency of 2 do not divide evenly, so failures are met both in a
    // full batch and in the one left over.
    PMAN_set_builtin("UNDO_Permanent_Mark_Frequency", "2");
    setenv("KEELFORM_DEBUG", "Ship_ConvertFeatures", 1);
    setenv("KEELFORM_CHECK_LEVEL", "1", 1);
    // The log is emptied just before the run because the checks below expect exact numbers of
    // lines, three failures and three candidates.
    Error::ClearSystemLog();
    int marks = UNDO_ZAN_ask_mark_count();
    int found = -1, converted = -1;
    ConvertFeatures(PartTag(), &found, &converted);
    // The switches and the frequency are reset before the first check that can end the test early,
    // so that a failing check does not pass them on to the tests that follow.
    unsetenv("KEELFORM_DEBUG");
    unsetenv("KEELFORM_CHECK_LEVEL");
    PMAN_reset();
    EXPECT_EQ(found, 3);
    EXPECT_EQ(converted, 0);
    EXPECT_EQ(UNDO_ZAN_ask_mark_count(), marks);
    // A failed conversion must leave the record as a rule feature that still finds its instance; a
    // record changed halfway, or one cut off from its instance, would show here.
    for (FEATURE_RECORD* r : records) {
        EXPECT_TRUE(ZR_is_rule_feature(r));
        EXPECT_NE(ZR_ask_instance_of_object(OM_ask_object_tag(r)), nullptr);
    }
    // Candidates are visited from the last; each failure is logged.
    std::vector<std::string> failures, candidates;
    for (const std::string& line : Error::AskSystemLog()) {
        // A search from the back limited to position 0 matches just at the start of the line, so
        // this is a prefix test. Lines that merely contain the words are not collected.
        if (line.rfind("failed to convert ZR feature ", 0) == 0) failures.push_back(line);
        if (line.rfind("--- Found Candidate ZR Class ", 0) == 0) candidates.push_back(line);
    }
    // This has to stop the test on a mismatch, since elements 0 and 2 are read right after it.
    ASSERT_EQ(failures.size(), 3u);
    // The order of the log gives the order of the visits: md3 was created last and fails first,
    // md1 was created first and fails last.
    EXPECT_EQ(failures[0].rfind("failed to convert ZR feature root:md3: - ", 0), 0u) << failures[0];
    EXPECT_NE(failures[0].find(std::string(" in part ") + PART_ask_filename_of_part(m_part) + " : "), std::string::npos)
        << failures[0];
    EXPECT_EQ(failures[2].rfind("failed to convert ZR feature root:md1: - ", 0), 0u) << failures[2];
    EXPECT_EQ(candidates, std::vector<std::string>(3, "--- Found Candidate ZR Class orvo_ship_maindimension_01\n"));
}

TEST_F(RuleConversion, CandidatesAreConvertedInBatchesOfThePermanentMarkFrequency) {
    // Each candidate on its own: the grid's one-pass conversion, registered
    // for this rule class when the module starts, stays out of it here.
    KBL_conversion_fn_t pass = KBL_ask_conversion_function("orvo_ship_maindimension_01");
    KBL_register_conversion_function("orvo_ship_maindimension_01", nullptr);
    CM_part* cm = PART_ask_cm_part_of_part_p(m_part);
    std::vector<FEATURE_RECORD*> records;
    // Each instance gets an extent of its own, from "-100.0" for md1 to "-500.0" for md5. Equal
    // values would hide a conversion that mixed up the candidates.
    for (int i = 1; i <= 5; ++i) {
        std::string name = "md" + std::to_string(i);
        ASSERT_EQ(Create("root:", name.c_str(), "orvo_ship_maindimension_01",
                         {{"shipXmin", std::to_string(-100 * i) + ".0"}, {"shipXmax", "20000.0"},
                          {"shipYmax", "2000.0"}, {"shipZmin", "0.0"}, {"shipZmax", "3000.0"}}),
                  0);
        records.push_back(ZR_create_feature(cm, Instance(("root:" + name + ":").c_str())));
    }
    // Five candidates with a frequency of 2 make two full batches and a last one holding a single
    // candidate, which must be finished too for the count to reach 5.
    PMAN_set_builtin("UNDO_Permanent_Mark_Frequency", "2");
    int marks = UNDO_ZAN_ask_mark_count();
    int found = -1, converted = -1;
    ConvertFeatures(PartTag(), &found, &converted);
    PMAN_reset();
    KBL_register_conversion_function("orvo_ship_maindimension_01", pass);
    EXPECT_EQ(found, 5);
    EXPECT_EQ(converted, 5);
    // Every batch mark is closed, its changes kept.
    EXPECT_EQ(UNDO_ZAN_ask_mark_count(), marks);
    for (int i = 0; i < 5; ++i) {
        // The conversion keeps the feature record and exchanges the parameters behind it, so the
        // pointers gathered before the run are still good and the cast now finds the native type.
        auto* md = dynamic_cast<MainDimensions*>(records[i]->GetParms());
        ASSERT_NE(md, nullptr) << i;
        // The index runs from 0 while the names run from 1, so records[0] is md1 with -100 and
        // records[4] is md5 with -500.
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(md->GetXMin()), -100.0 * (i + 1));
        EXPECT_FALSE(FREC_is_suppressed(records[i]));
    }
}

TEST_F(RuleConversion, UpdatingAllFeaturesRebuildsEachAfresh) {
    FEATURE_RECORD* box = ShipFx::MakeBox(m_part, 10, 10, 10);
    EXPECT_EQ(UpdateAllFeaturesAfterConversion(), 0);
    // Either bit would mean that the update reported success by its return value but left the box
    // stale or failed.
    EXPECT_EQ(FREC_ask_state(box) & (FREC_STATE_OUT_OF_DATE | FREC_STATE_FAILED), 0);
    const auto& rebuilt = Update::AskLastReport().rebuilt;
    // Nothing about the box was changed, so an ordinary update would have no reason to build it
    // again. Finding its tag in the report shows that the rebuild was forced.
    EXPECT_NE(std::find(rebuilt.begin(), rebuilt.end(), OM_ask_object_tag(box)), rebuilt.end());
}

// The formula text is split at its comment: "40 + 2" comes from the source without the blanks
// behind it, and "// StartTaperOffset" stays from the destination, while "// old offset" is
// dropped. The destination starts without a unit and must end as a length.
TEST_F(RuleConversion, AnExpressionTakesOverTheFormulaAndUnitKeepingItsCommentAndVisibility) {
    EXP_expression* source = EXP_create_exp(PartTag(), "src", "40 + 2   // old offset", "mm");
    EXP_expression* destination = EXP_create_exp(PartTag(), "dst", "0 // StartTaperOffset", "");
    EXP_set_exp_visibility(destination, false);
    TransferExpressionForConversion(source, destination);
    EXPECT_STREQ(EXP_ask_rhs(destination), "40 + 2 // StartTaperOffset");
    EXPECT_EQ(EXP_ask_unit_type(destination), Exp::UNIT_LENGTH);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(destination), 42.0);
    EXPECT_FALSE(EXP_ask_exp_visibility(destination));
    // A null source is accepted and changes nothing, so a caller may pass on an expression that
    // was not found without testing it first.
    TransferExpressionForConversion(nullptr, destination);
    EXPECT_STREQ(EXP_ask_rhs(destination), "40 + 2 // StartTaperOffset");
}

// A source naming a measurement hands the measurement over: the destination
// follows it from then on, with its own comment, while the source keeps the
// value it had, so that deleting the rule's expressions leaves the
// measurement to the converted feature alone.
TEST_F(RuleConversion, AnExpressionNamingAMeasurementHandsItToTheDestination) {
    const double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, up[3] = {0, 0, 1};
    // The plane spanned by x and y has its normal along z, the same direction the angle is
    // measured against, so the measurement starts at 0 degrees.
    const tag_t csys = DATUM_CSYS_create_feature(CSYS_create(origin, x, y));
    const tag_t xy = DATUM_CSYS__ask_feature_components(csys)[DATUM_CSYS_COMPONENT_XY_PLANE];
    const tag_t measure = MEASURE_create_angle_feature(m_part, xy, DIRR_create(up), Exp::UNIT_ANGLE);
    // The name of the measurement's expression is given by the system, so it is asked for and
    // built into the formula instead of being written out.
    const std::string name = EXP_ask_name(MEASURE_ask_expression(measure));
    EXP_expression* source = EXP_create_exp(PartTag(), "src", (name + "  // old angle").c_str(), "deg");
    EXP_expression* destination = EXP_create_exp(PartTag(), "dst", "5 // StartTaperAngle", "deg");
    TransferExpressionForConversion(source, destination);
    EXPECT_EQ(std::string(EXP_ask_rhs(destination)), name + " // StartTaperAngle");
    EXPECT_NEAR(EXP_ask_value_of_exp(source), 0, 1e-9);
    // The source must no longer name the measurement: as long as it did, it would go on following
    // it and would still be tied to it when the rule's expressions are deleted.
    EXPECT_EQ(std::string(EXP_ask_rhs(source)).find(name), std::string::npos) << EXP_ask_rhs(source);

    // With z in place of y the plane is spanned by x and z, and its normal lies along y. That is
    // at right angles to the measured direction, so the angle goes from 0 to 90 degrees.
    const double tilted[3] = {0, 0, 1};
    DATUM_CSYS_edit_feature(csys, CSYS_create(origin, x, tilted));
    // The edit alone does not bring the dependants up to date; the update carries the new angle to
    // the measurement and on to the destination before the values are read.
    UPDATE_do_update();
    EXPECT_NEAR(EXP_ask_value_of_exp(destination), 90, 1e-9);
    // Still 0 although the angle is now 90, which proves that the source holds a plain value and
    // no longer a reference.
    EXPECT_NEAR(EXP_ask_value_of_exp(source), 0, 1e-9);
}

TEST(RuleConversionFormat, RealsAreFormattedWithTheirPrecisionAndTrimmed) {
    struct Case {
        double value;
        int precision;
        bool keep;
        const char* text;
    };
    // Without keep, zeros at the end of the decimals go, and the point with them: 3.0 with two
    // decimals becomes "3". Zeros before the point stay, as in "100". Decimals stop at six:
    // 7.1234567 asked with eight gives "7.123457".
    const Case cases[] = {
        {12.5, 3, false, "12.5"}, {3.0, 2, false, "3"},        {100.0, 1, false, "100"},
        {0.25, 9, false, "0.25"}, {2.5, 2, true, "2.50"},       {2.0, 0, false, "2"},
        {7.1234567, 8, false, "7.123457"}, {-0.5, 1, false, "-0.5"}, {1e20, 6, false, "100000000000000000000"},
    };
    for (const Case& c : cases) {
        char buffer[32];
        int n = FormatReal(c.value, c.precision, c.keep, buffer);
        EXPECT_STREQ(buffer, c.text) << c.value << " " << c.precision;
        // The return value is the length of the text without its terminating zero.
        EXPECT_EQ(n, static_cast<int>(std::string(c.text).size()));
    }
    char buffer[32];
    // Written out in full with six decimals this value would need 1 + 31 + 1 + 6 = 39 characters,
    // more than the 32 bytes of the buffer. The 26 expected here fits.
    EXPECT_EQ(FormatReal(-1e30, 6, true, buffer), 26);
}

TEST_F(RuleConversion, SubFeaturesLeaveTheRuleLanguageWhenAsked) {
    FEATURE_RECORD* owner = ShipFx::MakeBox(m_part, 10, 10, 10);
    FEATURE_RECORD* kept = ShipFx::MakeBox(m_part, 1, 1, 1, 20);
    FEATURE_RECORD* left = ShipFx::MakeBox(m_part, 1, 1, 1, 30);
    FREC_add_sub_feature(owner, kept);
    FREC_add_sub_feature(owner, left);
    ASSERT_EQ(Create("root:", "owner", "orvo_ship_profile_03"), 0);
    KLINK_create(Instance("root:owner:"), "kept", KLINK_KIND_FEATURE, OM_ask_object_tag(kept), 0);
    KLINK_create(Instance("root:owner:"), "left", KLINK_KIND_FEATURE, OM_ask_object_tag(left), 0);
    // The second argument goes by position among the sub-features, counted from 0 in the order
    // they were added, so 1 reaches the second one. The last argument decides whether the link to
    // the rule instance is removed as well.
    SHIP_UTILS_detach_brefs_of_feature_tree(owner, 1, true);
    EXPECT_EQ(KLINK_ask_klink_of_object(OM_ask_object_tag(left)), nullptr);
    // Working from the back keeps position 0 valid after the first call. With the last argument
    // false the sub-feature leaves its owner but keeps its link.
    SHIP_UTILS_detach_brefs_of_feature_tree(owner, 0, false);
    EXPECT_NE(KLINK_ask_klink_of_object(OM_ask_object_tag(kept)), nullptr);
    EXPECT_TRUE(FREC_ask_sub_features(owner).empty());
}

TEST_F(RuleConversion, ClonedExpressionsAreMergedIntoTheWorkPartsRuleLanguage) {
    PART_part* hull = ShipFx::NewPart("merge_hull");
    EXP_expression* a = EXP_create_exp(OM_ask_object_tag(hull), "a", "100", "mm");
    // This formula refers to the expression above, so both are handed over together, in the order
    // in which they depend on each other.
    EXP_expression* b = EXP_create_exp(OM_ask_object_tag(hull), "b", "a * 2", "mm");
    CONTEXT_set_work_part(m_part);
    // The first of each pair is the source, the second is filled in with its clone in the work
    // part, which is why it starts as null.
    std::vector<std::pair<EXP_expression*, EXP_expression*>> pairs{{a, nullptr}, {b, nullptr}};
    SHIP_UTILS_clone_expressions_to_work_part(pairs);
    ASSERT_NE(pairs[1].second, nullptr);
    // The instance takes the name of the clone, which is asked for because it need not equal the
    // source's name.
    std::string chain = std::string("root:") + EXP_ask_name(pairs[1].second) + ":";
    IM::Instance* merged = Instance(chain.c_str());
    ASSERT_NE(merged, nullptr);
    EXPECT_STREQ(merged->AskClassName(), "zan_expression");
    EXPECT_EQ(merged->AskObject(), OM_ask_object_tag(pairs[1].second));
    TEXT_p_t formula = TEXT_create((chain + "formula:").c_str());
    TEXT_s* value = nullptr;
    ASSERT_EQ(KBL_evaluate_rule(Manager(), formula, &value), 0);
    // The formula rule yields a text value in the notation of the rule language, quotes included,
    // so they are added around the plain formula before comparing.
    EXPECT_EQ(std::string(TEXT_ask_utf8(value)), "\"" + std::string(EXP_ask_rhs(pairs[1].second)) + "\"");
    TEXT_free(value);
    TEXT_free(formula);
}


TEST_F(RuleConversion, TheCurvesOfASectionsRuleLearnWhichNewCurveIsTheirs) {
    ASSERT_EQ(Create("root:", "cut", "test_layered"), 0);
    ASSERT_EQ(Create("root:cut:", "edge", "test_layered"), 0);
    IM::Instance* rule = Instance("root:cut:");
    double a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {10, 5, 0}, far[3] = {50, 50, 0};
    // The rule's curves: two of its own links and one of its child's.
    tag_t base = CURVE_create_line(a, b), slant = CURVE_create_line(c, a), odd = CURVE_create_line(far, a);
    KLINK_create(rule, "base", KLINK_KIND_LINE, base, 0);
    KLINK_create(Instance("root:cut:edge:"), "odd", KLINK_KIND_LINE, odd, 0);
    KLINK_create(rule, "slant", KLINK_KIND_LINE, slant, 0);
    // A link of another kind under the same rule. It must not be counted as a curve: the rule
    // would then have four, and the call with three new curves would be refused.
    KLINK_create(rule, "plane", KLINK_KIND_DATUM_PLANE, PART_create_ref_set(m_part, "NOT_A_CURVE", nullptr, nullptr), 0);
    tag_t section = SC_create_section();
    SC_section_add_chained_rule(section, {OM_ask_object_tag(rule)}, {base, odd, slant}, 1e-8, 1e-8, 1e-10, nullptr);
    EXPECT_EQ(GetRuleObjectOfSection(section), rule);

    // New curves: the slant line reversed, a curve like none of the rule's,
    // and the base line.
    tag_t made[] = {CURVE_create_line(a, c), CURVE_create_line(b, c), CURVE_create_line(a, b)};
    // Curves are paired by their shape, whatever their direction, and the position of the new
    // curve is written as an attribute on the rule's own curve. The base line is found at position
    // 2 and the slant line, drawn the other way round, at position 0.
    MatchSectionCurvesToRule(section, 3, made);
    auto index = [](tag_t curve) {
        UString v;
        return SHIP_UTILS_GetAttributeValue(curve, "SA_LEGACY_CURVE_INDEX", &v) ? v.str() : std::string("(none)");
    };
    EXPECT_EQ(index(base), "2");
    EXPECT_EQ(index(slant), "0");
    // Equal counts are required, but a partner for each curve is not: this line runs to (50, 50)
    // and is passed over without an error.
    EXPECT_EQ(index(odd), "(none)");

    try {
        MatchSectionCurvesToRule(section, 2, made);
        // Reached just when no exception came, so a call that silently succeeds is a failure as
        // well.
        ADD_FAILURE() << "two new curves for a rule of three";
    } catch (const Error::Exception& e) {
        EXPECT_EQ(e.askCode(), 3685083);
        EXPECT_NE(e.askText().find("curve counts do not match"), std::string::npos) << e.askText();
    }

    // Sections that have no rule object.
    tag_t other = PART_create_ref_set(m_part, "OTHER", nullptr, nullptr);
    // Each entry breaks one condition for finding the rule: a single element, with a chained
    // entity, that leads to a single object, which is a rule instance.
    struct Case {
        const char* what;
        std::function<void(tag_t)> build;
    } cases[] = {
        {"an element without a chained entity", [&](tag_t s) { SC_section_add_curves_rule(s, {base}, 0, 0, 0, nullptr); }},
        {"two elements",
         [&](tag_t s) {
             SC_section_add_chained_rule(s, {OM_ask_object_tag(rule)}, {base}, 0, 0, 0, nullptr);
             SC_section_add_element(s, {slant});
         }},
        {"two objects behind the element",
         [&](tag_t s) { SC_section_add_chained_rule(s, {OM_ask_object_tag(rule), other}, {base}, 0, 0, 0, nullptr); }},
        {"an object that is no rule instance",
         [&](tag_t s) { SC_section_add_chained_rule(s, {other}, {base}, 0, 0, 0, nullptr); }},
        {"no element", [](tag_t) {}},
    };
    for (const Case& c : cases) {
        tag_t s = SC_create_section();
        c.build(s);
        EXPECT_EQ(GetRuleObjectOfSection(s), nullptr) << c.what;
        try {
            MatchSectionCurvesToRule(s, 3, made);
            ADD_FAILURE() << c.what;
        } catch (const Error::Exception& e) {
            EXPECT_EQ(e.askCode(), 3685083) << c.what;
            EXPECT_NE(e.askText().find("no rule found for section"), std::string::npos) << c.what;
        }
    }
    EXPECT_EQ(GetRuleObjectOfSection(NULL_TAG), nullptr);
}


TEST_F(RuleConversion, ACopiedSketchKeepsTheParentsOfItsFeature) {
    // The test feature reaches the manager through the module's method table.
    KEELFORM_init_zanqkun();
    CM_part* cm = PART_ask_cm_part_of_part_p(m_part);
    FEATURE_RECORD* base = ShipFx::MakeBox(m_part, 10, 10, 10);
    tag_t body = ShipFx::BodyOf(base);
    // The first face will do, since the box is used just to have something to refer to; at()
    // throws if there were none.
    tag_t faceRef = FACEREF_create(BODY_ask_faces(body).at(0));
    struct Case {
        const char* what;
        tag_t parent;
    } cases[] = {
        {"a feature", OM_ask_object_tag(base)},
        {"a body", body},
        {"a face reference", faceRef},
    };
    double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, a[2] = {0, 0}, b[2] = {10, 0};
    for (const Case& c : cases) {
        // A new feature for each case, so that a copy can have no parent left over from the case
        // before.
        FEATURE_RECORD* feature = ShipTest::MakeTestFeature(cm, "5");
        OM_set_tag(feature->GetParms(), ShipTest::TestFeature::m_parentAttId, c.parent);
        tag_t sketch = SKETCH_create(o, x, y);
        SKETCH_add_line(sketch, a, b, false);
        SKETCH_set_feature(sketch, feature);
        // What comes back is the tag of the new feature, not of the sketch, so the copied sketch
        // has to be asked from it below.
        tag_t copy = CopySketchForConversion(sketch);
        FEATURE_RECORD* record = FREC_ask_frec_of_object(copy);
        ASSERT_NE(record, nullptr) << c.what;
        EXPECT_NE(record, feature) << c.what;
        // The list must equal the one parent exactly. A body or a face reference stays as it is
        // and is not replaced by the feature that made it.
        EXPECT_EQ(FREC_ask_parents(record), std::vector<tag_t>{c.parent}) << c.what;
        tag_t copiedSketch = SKETCH_ask_sketch_of_feature(copy);
        EXPECT_NE(copiedSketch, NULL_TAG) << c.what;
        EXPECT_NE(copiedSketch, sketch) << c.what;
        EXPECT_EQ(SKETCH_ask_geometry(copiedSketch).size(), 1u) << c.what;
    }

    // Null goes in and comes out without an exception, unlike the sketch without a feature below,
    // which is an error.
    EXPECT_EQ(CopySketchForConversion(NULL_TAG), NULL_TAG);
    // A sketch no feature owns cannot be copied as a feature.
    try {
        CopySketchForConversion(SKETCH_create(o, x, y));
        ADD_FAILURE() << "a sketch without a feature";
    } catch (const Error::Exception& e) {
        EXPECT_EQ(e.askCode(), FEATURE_ERR_BAD_RECORD);
        EXPECT_EQ(e.askText(), "Failed to copy sketch");
    }
}

}  // namespace
