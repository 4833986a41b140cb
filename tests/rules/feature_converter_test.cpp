// The ship feature converter: the rule-language features of the work part,
// or of the work part and each part of its assembly once, converted under a
// frozen update, with their counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/ship_fixture.h"
#include "ship/no/ind/ShipJA_ShipFeatureConverter_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MainDimensions_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "shipzr_fixture.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/feature.h"
#include "vemo/klink.h"
#include "vemo/occurrence.h"
#include "vemo/rule.h"
#include "vemo/rule_registry.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

class FeatureConverter : public ShipZrTest::BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        KEELFORM_init_zanqkun();
        // Each candidate on its own: the grid's one-pass conversion of this
        // rule class stays out of it.
        pass = KBL_ask_conversion_function("orvo_ship_maindimension_01");
        KBL_register_conversion_function("orvo_ship_maindimension_01", nullptr);
    }
    void TearDown() override {
        KBL_register_conversion_function("orvo_ship_maindimension_01", pass);
        UPDATE_set_lock_state(false);
        BridgeFixture::TearDown();
    }

    // A rule-language main dimensions feature in the part.
    FEATURE_RECORD* RuleFeature(PART_part* part, const char* name) {
        const std::pair<const char*, const char*> params[] = {
            {"shipXmin", "-100.0"}, {"shipXmax", "20000.0"}, {"shipYmax", "2000.0"}, {"shipZmin", "0.0"},
            {"shipZmax", "3000.0"}};
        std::vector<TEXT_p_t> names, values;
        for (const auto& p : params) {
            names.push_back(TEXT_create(p.first));
            values.push_back(TEXT_create(p.second));
        }
        TEXT_p_t parent = TEXT_create("root:"), n = TEXT_create(name), c = TEXT_create("orvo_ship_maindimension_01");
        EXPECT_EQ(KBL_create_child_rule(OM_ask_object_tag(part), parent, n, c, 5, names.data(), values.data(), nullptr),
                  0);
        for (TEXT_p_t t : names) TEXT_free(t);
        for (TEXT_p_t t : values) TEXT_free(t);
        TEXT_free(parent);
        TEXT_free(n);
        TEXT_free(c);
        IM::Instance* instance = KBL_ask_part_from_name_chain(IM_ask_instance_manager(OM_ask_object_tag(part)),
                                                              (std::string("root:") + name + ":").c_str());
        return ZR_create_feature(PART_ask_cm_part_of_part_p(part), instance);
    }

    static bool Converted(FEATURE_RECORD* r) { return dynamic_cast<Ship::MainDimensions*>(r->GetParms()) != nullptr; }

    // The converter's counts after a commit with the scope.
    std::pair<int, int> Convert(JA_SHIP_FEATURE_CONVERTER_PartScope scope) {
        auto* b = ShipJA::ShipFeatureConverterFactory::Create(m_part);
        b->SetScope(scope);
        EXPECT_EQ(ShipFx::CodeOf([&] { JAX_commit_builder(b); }), 0);
        std::pair<int, int> counts{b->GetNumCandidateFeatures(), b->GetNumConvertedFeatures()};
        JAX_destroy_builder(b);
        return counts;
    }


    // Components a (used twice) and b of the work part, each with a
    // rule-language feature.
    std::vector<FEATURE_RECORD*> Components() {
        std::vector<FEATURE_RECORD*> records;
        std::vector<std::string> names;
        for (const char* name : {"a", "b"}) {
            PART_part* p = ShipFx::NewPart(name);
            names.push_back(PART_ask_name(p).str());
            records.push_back(RuleFeature(p, "md"));
        }
        for (const std::string& name : {names[0], names[0], names[1]}) ASSY_create_component(m_part, name.c_str(), nullptr);
        CONTEXT_set_work_part(m_part);
        return records;
    }
    KBL_conversion_fn_t pass = nullptr;
};

TEST_F(FeatureConverter, TheWorkPartAloneEvenWithComponentsLoaded) {
    // A part without rule-language features: nothing found.
    EXPECT_EQ(Convert(JA_SHIP_FEATURE_CONVERTER_PartScope_WorkPart), std::make_pair(0, 0));
    FEATURE_RECORD* own = RuleFeature(m_part, "md");
    std::vector<FEATURE_RECORD*> components = Components();
    EXPECT_EQ(Convert(JA_SHIP_FEATURE_CONVERTER_PartScope_WorkPart), std::make_pair(1, 1));
    EXPECT_TRUE(Converted(own));
    for (FEATURE_RECORD* r : components) EXPECT_FALSE(Converted(r));
    // An update that was not frozen is not left frozen.
    EXPECT_FALSE(UPDATE_lock());
}

TEST_F(FeatureConverter, EachPartOfTheAssemblyOnceUnderTheFreezeItFound) {
    std::vector<FEATURE_RECORD*> components = Components();
    const tag_t workOcc = CONTEXT_ask_work_occ();
    // A frozen update stays frozen; a part used twice is converted once.
    UPDATE_set_lock_state(true);
    EXPECT_EQ(Convert(JA_SHIP_FEATURE_CONVERTER_PartScope_WorkPartandComponents), std::make_pair(2, 2));
    EXPECT_TRUE(UPDATE_lock());
    for (FEATURE_RECORD* r : components) EXPECT_TRUE(Converted(r));
    // The work part and occurrence are the user's again.
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
    EXPECT_EQ(CONTEXT_ask_work_occ(), workOcc);
}

}  // namespace
