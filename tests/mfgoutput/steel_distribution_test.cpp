// The steel distribution builder on bodies of a part made in code, with the
// yard's distribution classes of the fixture library: the instance it makes
// and what the rule language reads back of it (also after the part is saved
// and opened again), its edit, the bodies it drops, the assembly it cannot
// open, a child rule that fails, and the binding's settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "marking_fixtures.h"
#include "plate_fixtures.h"
#include "yard_rule_values.h"
#include "ship/no/ind/ShipJA_SteelDistributionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/ja_features_ship_design_steel_distribution_builder_jam.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/builder.h"
#include "vemo/feature.h"
#include "vemo/klink.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/selection.h"
#include "vemo/sm.h"
#include "vemo/text.h"

using namespace Vemo;
using ShipJA::SteelDistributionBuilder;

namespace {

// Rule library directory that SetUp puts into KEELFORM_RULE_PATH. A test that points the variable
// elsewhere has to set it back to this before it asks the rule language for anything.
const std::string kDistFxRules = std::string(KEELFORM_FIXTURES) + "/rules/yard_library";

// Gives the text by which the rule language refers to an object, for building expected body lists.
// The text is copied before it is freed, and a null result becomes an empty string.
std::string distFx_Pointer(tag_t object) {
    char* text = ZR_get_hostpointer_rule_text(object, false);
    std::string out = text ? text : "";
    SM_free(text);
    return out;
}

// A failed lookup gives "(none)", so a removed attribute can be told from one that is present but
// empty.
std::string distFx_Attribute(tag_t object, const char* title) {
    UString value;
    return Ship::SHIP_UTILS_GetAttributeValue(object, title, &value) ? value.str() : std::string("(none)");
}

// Takes the setter as a member pointer, so one helper serves the different text fields. The TEXT_s
// lives only for the call, and tests read the value back afterwards, so a setter that kept the
// pointer would leave the builder with freed memory.
void distFx_SetText(SteelDistributionBuilder* b, void (SteelDistributionBuilder::*set)(const TEXT_s*), const char* text) {
    TEXT_s* t = TEXT_create(text);
    (b->*set)(t);
    TEXT_free(t);
}

class SteelDistributionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        // Closes parts left open by an earlier test, so the new part and its instance numbers
        // start from a known state.
        PART_close_all();
        setenv("KEELFORM_RULE_PATH", kDistFxRules.c_str(), 1);
        // The variable selects the older distribution class. Inherited from the shell, it would
        // break the tests that expect orvo_ship_part_distribution_02.
        unsetenv("RAREVIRE_DISTIBUTION_LEGACY");
        m_part = PlateFx::NewPart(MarkFx::ScratchPath("distribution_steel.prt"));
        // Makes three plates whose last argument is 0, 20 and 40. Body i carries P(i+1) and
        // C(i+1), so m_bodies[1] has P2 and C2; the edit test relies on this pairing.
        for (int i = 0; i < 3; ++i) {
            tag_t body = PlateFx::MakeBody([i] { return PlateFx::FlatPlate(200, 100, 10, 20.0 * i); });
            Ship::SHIP_UTILS_SetAttributeValue(body, "SA_PART_ID", UString("P" + std::to_string(i + 1)));
            Ship::SHIP_UTILS_SetAttributeValue(body, "SA_COMPONENT_PART", UString("C" + std::to_string(i + 1)));
            m_bodies.push_back(body);
        }
    }
    // Environment variables belong to the whole process, so they are removed here to keep them out
    // of later tests.
    void TearDown() override {
        PART_close_all();
        unsetenv("RAREVIRE_DISTIBUTION_LEGACY");
        unsetenv("KEELFORM_RULE_PATH");
    }

    // With no record the builder makes a new distribution; with one it edits that feature. The
    // caller must end it through Commit or JAX_destroy_builder.
    SteelDistributionBuilder* Builder(FEATURE_RECORD* record = nullptr) {
        return ShipJA::SteelDistributionBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), record);
    }
    // Commits and destroys the builder whether or not the commit succeeded. The pointer is dead
    // afterwards, so read from the builder before calling this.
    int Commit(SteelDistributionBuilder* b) {
        FEATURE_RECORD* record = b->get_frec();
        const int code = b->commit_feature(&record);
        JAX_destroy_builder(b);
        return code;
    }
    // The rule-language feature of an instance, as an edit is opened on it.
    FEATURE_RECORD* FeatureOf(const std::string& chain) {
        // Looks the instance up by its name chain, such as "root:distribution1:", and gives null
        // when there is none; callers check the result before opening an edit.
        IM::Instance* instance = KBL_ask_part_from_name_chain(IM_ask_instance_manager(OM_ask_object_tag(m_part)),
                                                              chain.c_str());
        return instance ? ZR_create_feature(PART_ask_cm_part_of_part_p(m_part), instance) : nullptr;
    }
    // Adds up the instances of both the current and the older class, so one left behind under
    // either class name shows in the total.
    int InstanceCount() {
        int count = 0;
        IM::Instance** instances = nullptr;
        for (const char* cls : {"orvo_ship_part_distribution_01", "orvo_ship_part_distribution_02"}) {
            int n = 0;
            // The call hands over an array per class, which is freed before the next round
            // overwrites the pointer. Only the count is used.
            SHIPZR_ask_instances_of_class(cls, &n, &instances);
            SM_free(instances);
            count += n;
        }
        return count;
    }

    PART_part* m_part = nullptr;
    // Tags in creation order; tests pick bodies by index.
    std::vector<tag_t> m_bodies;
};

TEST_F(SteelDistributionFixture, TheInstanceTakesTheChoicesAndReadsThemBackAfterReopening) {
    SteelDistributionBuilder* b = Builder();
    b->GetSteelBodies()->Add(m_bodies[0]);
    // The middle body is left out, so the expected list proves that the selection is passed on and
    // not the whole content of the part.
    b->GetSteelBodies()->Add(m_bodies[2]);
    distFx_SetText(b, &SteelDistributionBuilder::SetFeatureName, "Deck \"A\" \\ 2");
    distFx_SetText(b, &SteelDistributionBuilder::SetSectionNumber, "S-12");
    distFx_SetText(b, &SteelDistributionBuilder::SetSaProject, "Hull 7");
    // The rule parameter called Description is filled from the feature name, so this text must not
    // turn up among the values below.
    distFx_SetText(b, &SteelDistributionBuilder::SetDescription, "kept by the builder only");
    b->SetTemplateName(UString("Plate template"));
    b->SetSubComponent(true);

    // The ten parameters, in the order the rule takes them.
    SteelDistributionBuilder::Parameters p = b->BuildParameters(1);
    // Names and values are parallel lists: the entry at index 1 is "bodies" in one and the body
    // list in the other. A change of order has to be made in both.
    const std::vector<std::string> names = {"orvoVersion",  "bodies",      "topAssyPartName", "jvTemplateCategoryName",
                                            "jvTemplateName", "jvItemType", "Description",     "SectionNumber",
                                            "Project",       "createSubComponent"};
    EXPECT_EQ(p.names, names);
    const std::vector<std::string> values = {
        "1", "{" + distFx_Pointer(m_bodies[0]) + "," + distFx_Pointer(m_bodies[2]) + "}", "\"\"", "\"\"", "\"\"", "\"\"",
        "\"Deck \\\"A\\\" \\\\ 2\"", "\"S-12\"", "\"Hull 7\"", "true"};
    EXPECT_EQ(p.values, values);

    ASSERT_EQ(Commit(b), 0);
    // The path is taken while the part is still open, since m_part must not be used once the parts
    // are closed.
    const std::string path = PART_ask_filename_of_part(m_part);
    PART_save(m_part);
    PART_close_all();
    // From here on the bodies are only counted, not compared with m_bodies, whose tags were taken
    // before the part was closed.
    m_part = PART_open(path);
    ASSERT_NE(m_part, nullptr);

    // The chain ends in a colon, so an attribute name can be appended directly, as in
    // "root:distribution1:Project:".
    const std::string chain = "root:distribution1:";
    EXPECT_EQ(YardRuleFx::ClassOf(chain), "orvo_ship_part_distribution_02");
    EXPECT_EQ(YardRuleFx::Eval(chain + "orvoVersion:"), "1");
    EXPECT_EQ(YardRuleFx::Eval(chain + "description:"), "\"Deck \\\"A\\\" \\\\ 2\"");
    EXPECT_EQ(YardRuleFx::Eval(chain + "SectionNumber:"), "\"S-12\"");
    EXPECT_EQ(YardRuleFx::Eval(chain + "Project:"), "\"Hull 7\"");
    EXPECT_EQ(YardRuleFx::Eval(chain + "topAssySearchName:"), "\"\"");
    // Without product-data management no template is passed on.
    EXPECT_EQ(YardRuleFx::Eval(chain + "jvTemplateName:"), "\"\"");
    EXPECT_EQ(YardRuleFx::Eval(chain + "createSubComponent:"), "true");
    TEXT_s* rule = TEXT_create((chain + "validBodies:").c_str());
    int count = 0;
    tag_t* tags = nullptr;
    EXPECT_EQ(SHIPZR_ask_zr_objs_list(rule, &count, &tags), 0);
    TEXT_free(rule);
    EXPECT_EQ(count, 2);
    SM_free(tags);
}

TEST_F(SteelDistributionFixture, NamesAreNumberedAndTheOlderClassIsChosenByTheEnvironment) {
    struct Case {
        const char* name;
        bool legacy;
        const char* chain;
        const char* ruleClass;
    };
    // The cases share one part and their order matters: the number goes on across both classes,
    // giving 1, 2 and 3. The third case would fail if the choice made for the second were
    // remembered.
    const Case cases[] = {
        {"current class", false, "root:distribution1:", "orvo_ship_part_distribution_02"},
        {"older class", true, "root:distribution2:", "orvo_ship_part_distribution_01"},
        {"current class again", false, "root:distribution3:", "orvo_ship_part_distribution_02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The variable has to be set before the builder is created and committed, as the class is
        // chosen somewhere in those steps.
        if (c.legacy)
            setenv("RAREVIRE_DISTIBUTION_LEGACY", "1", 1);
        else
            unsetenv("RAREVIRE_DISTIBUTION_LEGACY");
        SteelDistributionBuilder* b = Builder();
        // No body selected: the list is only its two braces.
        EXPECT_EQ(b->BuildParameters(1).values[1], "{}");
        // An empty selection is no error: the commit succeeds and the instance reads back an empty
        // list.
        ASSERT_EQ(Commit(b), 0);
        EXPECT_EQ(YardRuleFx::ClassOf(c.chain), c.ruleClass);
        EXPECT_EQ(YardRuleFx::Eval(std::string(c.chain) + "validBodies:"), "{}");
    }
}

TEST_F(SteelDistributionFixture, AnEditRemakesTheInstanceAndCleansTheBodiesDropped) {
    SteelDistributionBuilder* b = Builder();
    for (tag_t body : m_bodies) b->GetSteelBodies()->Add(body);
    distFx_SetText(b, &SteelDistributionBuilder::SetFeatureName, "first");
    ASSERT_EQ(Commit(b), 0);
    const std::string chain = "root:distribution1:";
    FEATURE_RECORD* record = FeatureOf(chain);
    ASSERT_NE(record, nullptr);

    // The first builder was destroyed by Commit, so the variable is free for the edit builder,
    // which must start with the name and the three bodies of the existing instance.
    b = Builder(record);
    EXPECT_EQ(b->GetFeatureName().str(), "first");
    ASSERT_EQ(b->GetSteelBodies()->GetSize(), 3);
    b->GetSteelBodies()->Remove(m_bodies[1]);
    distFx_SetText(b, &SteelDistributionBuilder::SetFeatureName, "second");
    ASSERT_EQ(Commit(b), 0);

    // The edit must replace the instance under its old name; a count of 2 would mean that the
    // first one stayed behind.
    EXPECT_EQ(InstanceCount(), 1);
    EXPECT_EQ(YardRuleFx::ClassOf(chain), "orvo_ship_part_distribution_02");
    EXPECT_EQ(YardRuleFx::Eval(chain + "orvoVersion:"), "1");
    EXPECT_EQ(YardRuleFx::Eval(chain + "description:"), "\"second\"");
    // The rule language prints lists with a comma and a space, whereas BuildParameters joins them
    // with a comma alone.
    EXPECT_EQ(YardRuleFx::Eval(chain + "validBodies:"),
              "{" + distFx_Pointer(m_bodies[0]) + ", " + distFx_Pointer(m_bodies[2]) + "}");
    struct Expect {
        int body;
        const char* partId;
        const char* component;
    };
    // Body 1 was dropped and must lose both attributes, while the two bodies still selected keep
    // theirs.
    for (const Expect& e : {Expect{0, "P1", "C1"}, Expect{1, "(none)", "(none)"}, Expect{2, "P3", "C3"}}) {
        SCOPED_TRACE(e.body);
        EXPECT_EQ(distFx_Attribute(m_bodies[e.body], "SA_PART_ID"), e.partId);
        EXPECT_EQ(distFx_Attribute(m_bodies[e.body], "SA_COMPONENT_PART"), e.component);
    }
}

TEST_F(SteelDistributionFixture, WhatCannotBeDistributedMakesNoInstance) {
    struct Case {
        const char* name;
        const char* assembly;
        const char* rulePath;
    };
    // The strings are named variables because the table below keeps only their c_str pointers,
    // which must stay valid through the loop.
    const std::string missing = MarkFx::ScratchPath("distribution_no_such_assembly.prt");
    const std::string empty = MarkFx::ScratchPath("");
    const Case cases[] = {
        {"an assembly that cannot be opened", missing.c_str(), kDistFxRules.c_str()},
        {"a rule library without the class", "", empty.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("KEELFORM_RULE_PATH", c.rulePath, 1);
        SteelDistributionBuilder* b = Builder();
        b->GetSteelBodies()->Add(m_bodies[0]);
        distFx_SetText(b, &SteelDistributionBuilder::SetAssemblyPart, c.assembly);
        const int code = Commit(b);
        EXPECT_NE(code, 0);
        // The exact code is left open, but it must be one that has a message to show the user.
        EXPECT_TRUE(ERROR_has_message(code)) << code;
        // The library is restored before the queries, so that an empty answer means there is no
        // instance and not that the classes could not be found.
        setenv("KEELFORM_RULE_PATH", kDistFxRules.c_str(), 1);
        EXPECT_EQ(InstanceCount(), 0);
        EXPECT_EQ(YardRuleFx::Eval("root:distribution1:"), "");
        // A failed commit must leave the attributes of the selected body alone.
        EXPECT_EQ(distFx_Attribute(m_bodies[0], "SA_PART_ID"), "P1");
    }
}

TEST_F(SteelDistributionFixture, TheBindingKeepsWhatItIsGiven) {
    SteelDistributionBuilder* b = Builder();
    // The getter hands over a text that the caller frees, so the pointer is filled anew and
    // released after both reads.
    TEXT_s* text = nullptr;
    ASSERT_EQ(XJA_STEEL_DISTRIBUTION_BUILDER_get_TemplateName(b, &text), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->utf8, "");
    TEXT_free(text);
    // Two values are set in a row to show that the later one replaces the earlier.
    for (const char* value : {"first", "second"}) {
        TEXT_s* t = TEXT_create(value);
        EXPECT_EQ(XJA_STEEL_DISTRIBUTION_BUILDER_set_TemplateName(b, t), 0);
        TEXT_free(t);
    }
    ASSERT_EQ(XJA_STEEL_DISTRIBUTION_BUILDER_get_TemplateName(b, &text), 0);
    EXPECT_STREQ(text->utf8, "second");
    TEXT_free(text);

    // Pairs a setter with its getter, so one loop covers the settings and a getter wired to
    // another field is caught under its own name.
    struct Enum {
        const char* name;
        int (*set)(SteelDistributionBuilder*, int);
        int (*get)(const SteelDistributionBuilder*, int*);
    };
    const Enum enums[] = {
        {"Name", XJA_STEEL_DISTRIBUTION_BUILDER_set_name, XJA_STEEL_DISTRIBUTION_BUILDER_get_name},
        {"Type", XJA_STEEL_DISTRIBUTION_BUILDER_set_type, XJA_STEEL_DISTRIBUTION_BUILDER_get_type},
        {"Size", XJA_STEEL_DISTRIBUTION_BUILDER_set_size, XJA_STEEL_DISTRIBUTION_BUILDER_get_size},
        {"Material", XJA_STEEL_DISTRIBUTION_BUILDER_set_material, XJA_STEEL_DISTRIBUTION_BUILDER_get_material},
        {"Form", XJA_STEEL_DISTRIBUTION_BUILDER_set_form, XJA_STEEL_DISTRIBUTION_BUILDER_get_form},
    };
    for (const Enum& e : enums) {
        SCOPED_TRACE(e.name);
        for (int value : {0, 7}) {
            EXPECT_EQ(e.set(b, value), 0);
            // Starts at -1, which is neither tested value, so a getter that returns 0 without
            // writing its result fails.
            int read = -1;
            EXPECT_EQ(e.get(b, &read), 0);
            EXPECT_EQ(read, value);
        }
    }

    SELECT_OBJECT_list* first = nullptr;
    SELECT_OBJECT_list* second = nullptr;
    ASSERT_EQ(XJA_STEEL_DISTRIBUTION_BUILDER_get_steel_bodies(b, &first), 0);
    ASSERT_EQ(XJA_STEEL_DISTRIBUTION_BUILDER_get_steel_bodies(b, &second), 0);
    // Both calls must return the same list. It belongs to the builder, so a body added through the
    // binding is seen by GetSteelBodies, and the test does not free it.
    EXPECT_EQ(first, second);
    first->Add(m_bodies[1]);
    EXPECT_EQ(b->GetSteelBodies()->GetObjects(), std::vector<tag_t>{m_bodies[1]});
    // Nothing is committed here, so the builder is destroyed directly.
    JAX_destroy_builder(b);
}

}  // namespace
