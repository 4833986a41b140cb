// The flat pattern builder on three plate parts made in code, the second
// formed, with the yard's rule classes of the fixture library: the
// instances each part gets and their factors read back after the parts are
// saved and opened again; an edit; the part list bindings; parts that fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "manprep_fixtures.h"
#include "marking_fixtures.h"
#include "plate_fixtures.h"
#include "yard_rule_values.h"
#include "ship/no/ind/ShipJA_ShipFlatPatternBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/ja_features_ship_design_ship_flat_pattern_builder_jam.h"
#include "ship/no/ind/ja_features_ship_collection_jam.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/builder.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/klink.h"
#include "vemo/listwin.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/sm.h"
#include "vemo/text.h"

using namespace Vemo;
using ShipJA::ShipFlatPatternBuilder;

namespace {

const std::string kFlatFxRules = std::string(KEELFORM_FIXTURES) + "/rules/yard_library";

// The lines of the listing window that name a part not prepared.
std::vector<std::string> flatFx_Failures() {
    std::vector<std::string> out;
    // Other lines in the window are ignored, so only the messages about plates that were not
    // prepared are compared.
    for (const std::string& line : ListWin::AskLines())
        if (line.find("Plate Preparation") != std::string::npos) out.push_back(line);
    return out;
}

std::vector<std::string> flatFx_Names(ShipFlatPatternBuilder* b) {
    std::vector<std::string> out;
    for (int i = 0; i < b->GetPartNamesLength(); ++i) out.push_back(b->GetPartNames(i));
    return out;
}

// Three saved plates lie at m_paths and stay open, while a fourth, empty part is the work part in
// which the builder lives. The commit has to reach from there into the plates.
class FlatPatternFixture : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        // The rule classes are found through this variable. It is set before the plates are made
        // and removed in TearDown, so later tests in the same process do not see it.
        setenv("KEELFORM_RULE_PATH", kFlatFxRules.c_str(), 1);
        ManPrepFx::WriteConfig((std::filesystem::path(::testing::TempDir()) / "manprep_config").string());
        // The failure checks read everything in the window, so lines from an earlier test would
        // count as failures of this one.
        ListWin::Clear();
        // The third plate gets no form attribute at all. It is expected to be treated like the
        // planar one, so a missing form means shrinking and not flattening.
        const char* forms[] = {ManPrepFx::kPlanar, ManPrepFx::kFormed, nullptr};
        for (int i = 0; i < 3; ++i) {
            m_paths.push_back(MarkFx::ScratchPath("flat_pattern_plate" + std::to_string(i + 1) + ".prt"));
            PART_part* part = PlateFx::NewPart(m_paths.back());
            PlateFx::MakeBody([] { return PlateFx::FlatPlate(300, 200, 10); });
            if (forms[i])
                Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(part), ManPrepFx::PartTitle("COMPONENT_FORM").c_str(),
                                                   UString(forms[i]));
            PART_save(part);
        }
        // Made last so that it, and not the third plate, is the work part when a test begins.
        m_work = PlateFx::NewPart(MarkFx::ScratchPath("flat_pattern_work.prt"));
    }
    void TearDown() override {
        PART_close_all();
        ListWin::Clear();
        unsetenv("KEELFORM_RULE_PATH");
    }

    ShipFlatPatternBuilder* Builder(FEATURE_RECORD* record = nullptr) {
        // The builder belongs to whatever part is the work part at this moment, so a test that
        // edits a plate's feature has to switch to the plate first.
        PART_part* work = CONTEXT_ask_work_part();
        return ShipJA::ShipFlatPatternBuilderFactory::Create(PART_ask_cm_part_of_part_p(work), record);
    }
    int Commit(ShipFlatPatternBuilder* b) {
        FEATURE_RECORD* record = b->get_frec();
        const int code = b->commit_feature(&record);
        // The builder goes away on failure too. Its tag, names and expressions must not be used
        // after this call.
        JAX_destroy_builder(b);
        return code;
    }
    // Names in the rule language of a part: the instances at the root.
    static bool Has(const std::string& chain) { return !YardRuleFx::ClassOf(chain).empty(); }

    // The index is the plate's form: 0 is planar, 1 is formed, 2 has none. The expectations in the
    // tests follow the same order.
    std::vector<std::string> m_paths;
    PART_part* m_work = nullptr;
};

TEST_F(FlatPatternFixture, FormedPlatesAreFlattenedTheOthersShrunkWithTheFactors) {
    ShipFlatPatternBuilder* b = Builder();
    for (const std::string& p : m_paths) ASSERT_EQ(XJA_SHIP_FLAT_PATTERN_BUILDER_add_part(b->ask_tag(), p.c_str()), 0);
    // A new builder starts with a factor of 1.0, which leaves the size as it is.
    EXPECT_EQ(EXP_ask_value_of_exp(b->GetLength()), 1.0);
    // The factors are expressions of the work part, not of the plates. The commit has to carry
    // their values into each plate.
    ASSERT_EQ(EXP_edit_exp(OM_ask_object_tag(m_work), b->GetLength(), "1.001"), 0);
    ASSERT_EQ(EXP_edit_exp(OM_ask_object_tag(m_work), b->GetWidth(), "1.002"), 0);
    ASSERT_EQ(Commit(b), 0);
    EXPECT_EQ(CONTEXT_ask_work_part(), m_work);
    EXPECT_TRUE(flatFx_Failures().empty());

    // The plates were last saved in SetUp, before they had any instance. Without this save,
    // reopening them would read that earlier state.
    for (const std::string& p : m_paths) PART_save(PART_ask_part_of_filename(p.c_str()));
    PART_close_all();
    struct Expect {
        const char* instance;
        const char* ruleClass;
        bool layerManager;
    };
    // One row for each plate in the order of m_paths. Only the formed plate is flattened, and only
    // the shrunk ones also get a layer manager.
    const Expect expects[] = {{"shrinkfactor", "orvo_ship_shrink_sheet_01", true},
                              {"flatPattern", "orvo_ship_flatten_sheet_01", false},
                              {"shrinkfactor", "orvo_ship_shrink_sheet_01", true}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(m_paths[i]);
        ASSERT_NE(PART_open(m_paths[i]), nullptr);
        // A chain ends in a colon so that a property name can be added, as in
        // root:shrinkfactor:orvoVersion: below.
        const std::string chain = std::string("root:") + expects[i].instance + ":";
        EXPECT_EQ(YardRuleFx::ClassOf(chain), expects[i].ruleClass);
        EXPECT_EQ(Has("root:layer_manager:"), expects[i].layerManager);
        // A plate gets one of the two instances and never both, so the other kind is checked to be
        // absent.
        EXPECT_EQ(Has(i == 1 ? "root:shrinkfactor:" : "root:flatPattern:"), false);
        TEXT_s* version = TEXT_create((chain + "orvoVersion:").c_str());
        int v = 0;
        EXPECT_EQ(SHIPZR_ask_zr_integer(version, &v), 0);
        TEXT_free(version);
        EXPECT_EQ(v, 1);
        // Reading the two factors as different numbers, 1.001 and 1.002, would show length and
        // width being swapped.
        EXPECT_NEAR(SHIPZR_ask_zr_expression_value(expects[i].instance, "LengthFactor"), 1.001, 1e-12);
        EXPECT_NEAR(SHIPZR_ask_zr_expression_value(expects[i].instance, "WidthFactor"), 1.002, 1e-12);
    }
}

TEST_F(FlatPatternFixture, AnEditChangesNoInstanceAndShowsTheFirstPart) {
    ShipFlatPatternBuilder* b = Builder();
    XJA_SHIP_FLAT_PATTERN_BUILDER_add_part(b->ask_tag(), m_paths[0].c_str());
    ASSERT_EQ(EXP_edit_exp(OM_ask_object_tag(m_work), b->GetLength(), "1.003"), 0);
    ASSERT_EQ(Commit(b), 0);
    PART_part* plate = PART_ask_part_of_filename(m_paths[0].c_str());
    // Name chains are resolved in the work part, and the builder for the edit is created there as
    // well, so the plate has to be current here.
    CONTEXT_set_work_part(plate);
    IM::Instance* instance =
        KBL_ask_part_from_name_chain(IM_ask_instance_manager(OM_ask_object_tag(plate)), "root:shrinkfactor:");
    ASSERT_NE(instance, nullptr);
    // The rule instance needs a feature record in front of it, because the builder can only be
    // opened for editing on a record.
    FEATURE_RECORD* record = ZR_create_feature(PART_ask_cm_part_of_part_p(plate), instance);

    // The builder of the feature reads the instance's factors.
    b = Builder(record);
    ASSERT_NE(b->GetLength(), nullptr);
    // The value 1.003 comes from the instance made by the first commit. A builder that ignored its
    // record would show 1.0.
    EXPECT_NEAR(EXP_ask_value_of_exp(b->GetLength()), 1.003, 1e-12);
    XJA_SHIP_FLAT_PATTERN_BUILDER_add_part(b->ask_tag(), m_paths[0].c_str());
    // The work part is moved away on purpose, so that finding the plate current after the commit
    // proves the commit switched to it.
    CONTEXT_set_work_part(m_work);
    // Counted just before the edit is committed. An instance made a second time would bring
    // expressions of its own and raise the number.
    const std::size_t expressions = EXP_ask_exps_of_part(OM_ask_object_tag(plate)).size();
    ASSERT_EQ(Commit(b), 0);
    EXPECT_EQ(CONTEXT_ask_work_part(), plate);
    EXPECT_EQ(EXP_ask_exps_of_part(OM_ask_object_tag(plate)).size(), expressions);
    EXPECT_EQ(YardRuleFx::ClassOf("root:shrinkfactor:"), "orvo_ship_shrink_sheet_01");
    EXPECT_FALSE(Has("root:flatPattern:"));
    EXPECT_NEAR(SHIPZR_ask_zr_expression_value("shrinkfactor", "LengthFactor"), 1.003, 1e-12);
}

TEST_F(FlatPatternFixture, RemovePartDropsEveryNameHoldingTheText) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        const char* text;
        std::vector<std::string> after;
    };
    // The text matches anywhere in a name and its case counts: deck removes deck2.prt but keeps
    // Deck1.prt. An empty text is found in every name, so it clears the list.
    const Case cases[] = {
        {"several matches", {"deck1.prt", "hull.prt", "deck2.prt"}, "deck", {"hull.prt"}},
        {"case is kept", {"Deck1.prt", "deck2.prt"}, "deck", {"Deck1.prt"}},
        {"begins or ends with the text", {"ab.prt", "xab", "b"}, "ab", {"b"}},
        {"empty text", {"a.prt", "b.prt"}, "", {}},
        {"no match", {"a.prt", "b.prt"}, "zz", {"a.prt", "b.prt"}},
        {"no names", {}, "a", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShipFlatPatternBuilder* b = Builder();
        for (const std::string& n : c.before) XJA_SHIP_FLAT_PATTERN_BUILDER_add_part(b->ask_tag(), n.c_str());
        // The answer is 0 in every case, including no match and an empty list, so the return code
        // does not tell whether a name was removed.
        EXPECT_EQ(XJA_SHIP_FLAT_PATTERN_BUILDER_remove_part(b->ask_tag(), c.text), 0);
        EXPECT_EQ(flatFx_Names(b), c.after);
        // Nothing is committed here, so the names need not belong to real files.
        JAX_destroy_builder(b);
    }
}

TEST_F(FlatPatternFixture, AddPartAppendsInOrderDuplicatesToo) {
    ShipFlatPatternBuilder* b = Builder();
    for (const char* n : {"a.prt", "b.prt", "a.prt"}) EXPECT_EQ(XJA_SHIP_FLAT_PATTERN_BUILDER_add_part(b->ask_tag(), n), 0);
    // The list does not drop duplicates: a.prt stays in first and third place.
    EXPECT_EQ(flatFx_Names(b), (std::vector<std::string>{"a.prt", "b.prt", "a.prt"}));
    JAX_destroy_builder(b);
    // No builder behind the tag: answered, not crashed.
    EXPECT_EQ(XJA_SHIP_FLAT_PATTERN_BUILDER_add_part(NULL_TAG, "a.prt"), ERROR_NULL_PTR);
    EXPECT_EQ(XJA_SHIP_FLAT_PATTERN_BUILDER_remove_part(NULL_TAG, "a"), ERROR_NULL_PTR);
    EXPECT_STREQ(ERROR_decode(ERROR_NULL_PTR), "null ptr");
    // The obsolete creator makes no builder.
    tag_t made = 1;
    EXPECT_NE(XJA_FEATURE_create_ship_flat_pattern_builder(OM_ask_object_tag(m_work), NULL_TAG, &made), 0);
    // The tag started as 1, so finding the null tag shows that the creator cleared it and did not
    // just return an error.
    EXPECT_EQ(made, NULL_TAG);
}

TEST_F(FlatPatternFixture, APartThatFailsIsNamedAndTheNextGoesOn) {
    // No part is ever made at this path, so it cannot be opened.
    const std::string missing = MarkFx::ScratchPath("flat_pattern_missing.prt");
    struct Case {
        const char* name;
        std::vector<std::string> parts;
        bool succeeds;
        std::vector<std::string> listed;
    };
    // A failed part does not fail the whole commit as long as another one was prepared. With
    // {missing, plate 1} the code is 0 and one line is listed; with two missing parts it is not 0
    // and both are listed.
    const Case cases[] = {
        {"one missing among good ones", {missing, m_paths[0]}, true, {missing}},
        {"every part missing", {missing, missing + "2"}, false, {missing, missing + "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window, so the lines of the case before would otherwise be counted
        // again.
        ListWin::Clear();
        ShipFlatPatternBuilder* b = Builder();
        for (const std::string& p : c.parts) XJA_SHIP_FLAT_PATTERN_BUILDER_add_part(b->ask_tag(), p.c_str());
        const int code = Commit(b);
        if (c.succeeds)
            EXPECT_EQ(code, 0);
        else
            EXPECT_NE(code, 0);
        std::vector<std::string> expected;
        // The expected lines follow the order of the part list and include the line break that
        // ends each one.
        for (const std::string& p : c.listed) expected.push_back("Plate Preparation: did not process " + p + " correctly.\n");
        EXPECT_EQ(flatFx_Failures(), expected);
        // The work part has to be restored even when every part failed.
        EXPECT_EQ(CONTEXT_ask_work_part(), m_work);
    }
    // The good plate of the first case came after the missing one. Its instance, looked up with
    // the plate as the work part, proves that the commit went on past the failure.
    CONTEXT_set_work_part(PART_ask_part_of_filename(m_paths[0].c_str()));
    EXPECT_EQ(YardRuleFx::ClassOf("root:shrinkfactor:"), "orvo_ship_shrink_sheet_01");
}

}  // namespace
