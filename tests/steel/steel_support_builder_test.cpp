// The steel-support builder: the lists it offers (library types and sizes,
// less the excluded ones; names; materials from the manufacturing
// configuration), index errors past the lists, the bodies its commit
// stamps, an edit that loads the support back, and caps switched off and
// on again, each measured on the part saved and opened again.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_SizeList_SchemaRegistrant.h"
#include "steel_support_fixture.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/om_attribute.h"
#include "vemo/om_host.h"
#include "vemo/update.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using SupportFx::kHeb100Area;
using SupportFx::kPl20Area;
using SupportFx::SupportNear;
using Vemo::FEATURE_RECORD;
using Vemo::Ship::SteelSupport;
using Vemo::ShipJA::SteelSupportBuilder;

namespace {

class SteelSupportBuilderTest : public SupportFx::SteelSupportFixture {
protected:
    // A list operation's texts; the array and its strings are freed.
    template <class Call>
    static std::vector<std::string> SupportBuilderList(Call call) {
        char** texts = nullptr;
        const int count = call(&texts);
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            out.emplace_back(texts[i]);
            SM_free(texts[i]);
        }
        SM_free(texts);
        return out;
    }
};

using SupportStrings = std::vector<std::string>;

TEST_F(SteelSupportBuilderTest, OffersTheLibraryNamesAndMaterials) {
    auto b = NewBuilder();
    const SteelSupportBuilder& c = *b;
    EXPECT_EQ(SupportBuilderList([&](char*** t) { return c.GetAvailableSupportTypes(t); }),
              (SupportStrings{"HEB", "SHS"}));
    EXPECT_EQ(SupportBuilderList([&](char*** t) { return c.GetAvailableSupportSizes(0, t); }),
              (SupportStrings{"100", "120"}));
    EXPECT_EQ(SupportBuilderList([&](char*** t) { return c.GetAvailableSupportSizes(1, t); }), (SupportStrings{"80"}));
    EXPECT_EQ(SupportBuilderList([&](char*** t) { return c.GetAvailableCapTypes(t); }), (SupportStrings{"PL"}));
    EXPECT_EQ(SupportBuilderList([&](char*** t) { return c.GetAvailableCapSizes(0, t); }),
              (SupportStrings{"20", "30"}));
    EXPECT_EQ(SupportBuilderList([&](char*** t) { return c.GetAvailableAttributeNames(t); }),
              (SupportStrings{"PLATE", "PROFILE", "BRACKET"}));
    // The empty first entry; a key alone adds nothing; the rest of a line is
    // one material, upper-cased.
    EXPECT_EQ(SupportBuilderList([&](char*** t) { return c.GetAvailableAttributeMaterials(t); }),
              (SupportStrings{"", "STEEL GRADE A", "S355"}));
    // The current lists follow the chosen types.
    b->SetSupportType(1);
    EXPECT_EQ(SupportBuilderList([&](char*** t) { return c.GetCurrentAvailableSupportSizes(t); }),
              (SupportStrings{"80"}));
    b->SetStartCapType(0);
    b->SetEndCapType(0);
    EXPECT_EQ(SupportBuilderList([&](char*** t) { return c.GetCurrentAvailableStartCapSizes(t); }),
              (SupportStrings{"20", "30"}));
    EXPECT_EQ(SupportBuilderList([&](char*** t) { return c.GetCurrentAvailableEndCapSizes(t); }),
              (SupportStrings{"20", "30"}));
}

// An index beyond the type lists raises the object manager's index error.
TEST_F(SteelSupportBuilderTest, AnIndexBeyondTheListsRaisesTheIndexError) {
    auto b = NewBuilder();
    const int indexError = PlateFx::CodeOf([&] { Vemo::OM::ThrowIndexOutOfRange(9, 0, -1); });
    ASSERT_NE(indexError, 0);
    struct Case {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"support sizes of type 2", [&] { b->GetAvailableSupportSizes(2, nullptr); }},
        {"cap sizes of type 1", [&] { b->GetAvailableCapSizes(1, nullptr); }},
        {"current sizes of type -1", [&] { b->SetSupportType(-1); b->GetCurrentAvailableSupportSizes(nullptr); }},
        {"current end cap sizes of type 4", [&] { b->SetEndCapType(4); b->GetCurrentAvailableEndCapSizes(nullptr); }},
    };
    for (const Case& c : cases) EXPECT_EQ(PlateFx::CodeOf(c.call), indexError) << c.what;
}

// An excluded type goes with its sizes: the indices after it shift, so
// index 0 now chooses SHS 80.
TEST_F(SteelSupportBuilderTest, ExcludedTypesShiftTheIndices) {
    std::ofstream(m_config + "/SupportExclusions.dat")
        << std::ifstream(std::string(KEELFORM_FIXTURES) + "/steel/SupportExclusions.dat").rdbuf();
    auto b = ByCsys("0", "100");
    EXPECT_EQ(SupportBuilderList([&](char*** t) { return b->GetAvailableSupportTypes(t); }), (SupportStrings{"SHS"}));
    ASSERT_NE(Commit(*b), nullptr);
    b.reset();
    const std::vector<FEATURE_RECORD*> supports = SaveAndReopen();
    ASSERT_EQ(supports.size(), 1u);
    EXPECT_STREQ(Parms(supports[0])->GetSupportType(), "SHS");
    EXPECT_STREQ(Parms(supports[0])->GetSupportSize(), "80");
    EXPECT_TRUE(SupportNear(Measure(Parms(supports[0])->GetSlaveMainExtrude()).volume, 80.0 * 80.0 * 100.0));
}

// Every body of the support carries the layer, the colour, the chosen name
// and material; material 0 writes an empty material.
TEST_F(SteelSupportBuilderTest, CommitStampsTheBodies) {
    PMAN_set_builtin("PMAN_Ship_Support_Layer", "77");
    PMAN_set_builtin("PMAN_Ship_Support_Color", "5");
    struct Case {
        const char* what;
        int name, material;
        const char *wantName, *wantMaterial;
    } cases[] = {{"profile in steel grade a", 1, 1, "PROFILE", "STEEL GRADE A"}, {"no material", 0, 0, "PLATE", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshPart();
        auto b = ByCsys("0", "100");
        Caps(*b, JA_STEEL_SUPPORT_BUILDER_CapOptions_TwoSided, "5", "5");
        b->SetAttributeName(c.name);
        b->SetAttributeMaterial(c.material);
        ASSERT_NE(Commit(*b), nullptr);
        b.reset();
        const std::vector<FEATURE_RECORD*> supports = SaveAndReopen();
        ASSERT_EQ(supports.size(), 1u);
        SteelSupport* p = Parms(supports[0]);
        for (tag_t extrude : {p->GetSlaveMainExtrude(), p->GetSlaveStartExtrude(), p->GetSlaveEndExtrude()}) {
            const tag_t body = BodyOf(extrude);
            ASSERT_NE(body, NULL_TAG);
            EXPECT_EQ(PlateFx::HostString(body, "VUZ_NAME"), c.wantName);
            EXPECT_EQ(PlateFx::HostString(body, "VUZ_MATERIAL"), c.wantMaterial);
            EXPECT_EQ(PART_ask_layer(body), 77);
            EXPECT_EQ(DISPLAY_ask_color(body), 5);
        }
    }
}

// A builder on a support takes its values back as indices into its lists.
TEST_F(SteelSupportBuilderTest, AnEditLoadsTheSupportBack) {
    auto b = ByCsys("20", "100");
    b->SetSupportSize(1);
    Caps(*b, JA_STEEL_SUPPORT_BUILDER_CapOptions_TwoSided, "5", "-5");
    b->SetAttributeName(2);
    b->SetAttributeMaterial(2);
    b->SetReverseStartOffset(true);
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    b.reset();
    auto e = NewBuilder(record);
    EXPECT_EQ(e->GetPlacementMethod(), JA_STEEL_SUPPORT_BUILDER_CreationMethod_SpecifyCsys);
    EXPECT_EQ(e->GetSupportType(), 0);
    EXPECT_EQ(e->GetSupportSize(), 1);
    EXPECT_EQ(e->GetSupportCapOptions(), JA_STEEL_SUPPORT_BUILDER_CapOptions_TwoSided);
    EXPECT_EQ(e->GetStartCapSize(), 0);
    EXPECT_EQ(e->GetEndCapSize(), 1);
    EXPECT_EQ(e->GetAttributeName(), 2);
    EXPECT_EQ(e->GetAttributeMaterial(), 2);
    EXPECT_TRUE(e->GetReverseStartOffset());
    EXPECT_EQ(EXP_ask_value_of_exp(e->GetStartOffset()), 20.0);
    EXPECT_EQ(EXP_ask_value_of_exp(e->GetEndCapThickness()), -5.0);
}

// Caps switched off delete both cap extrusions with their sections; caps
// switched on again make new ones.
TEST_F(SteelSupportBuilderTest, SwitchingCapsOffDeletesBothCapExtrusions) {
    auto b = ByCsys("0", "100");
    Caps(*b, JA_STEEL_SUPPORT_BUILDER_CapOptions_TwoSided, "5", "5");
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    b.reset();
    const tag_t start = Parms(record)->GetSlaveStartExtrude(), end = Parms(record)->GetSlaveEndExtrude();
    ASSERT_NE(start, NULL_TAG);
    ASSERT_NE(end, NULL_TAG);
    {
        auto e = NewBuilder(record);
        e->SetSupportCapOptions(JA_STEEL_SUPPORT_BUILDER_CapOptions_None);
        ASSERT_EQ(e->commit_feature(&record), 0);
    }
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(TAG_ask_pointer_of_tag(start), nullptr);
    EXPECT_EQ(TAG_ask_pointer_of_tag(end), nullptr);
    std::vector<FEATURE_RECORD*> supports = SaveAndReopen();
    ASSERT_EQ(supports.size(), 1u);
    SteelSupport* p = Parms(supports[0]);
    EXPECT_EQ(p->GetSlaveStartExtrude(), NULL_TAG);
    EXPECT_EQ(p->GetSlaveEndExtrude(), NULL_TAG);
    EXPECT_EQ(FREC_ask_slave_features(supports[0]).size(), 1u);
    SupportFx::SupportBody main = Measure(p->GetSlaveMainExtrude());
    EXPECT_TRUE(SupportNear(main.z0, 0)) << main.z0;
    EXPECT_TRUE(SupportNear(main.z1, 100)) << main.z1;
    EXPECT_TRUE(SupportNear(main.volume, kHeb100Area * 100)) << main.volume;

    // On again: new caps, the main extrusion shortened by their thickness.
    UseLibrary();
    {
        auto e = NewBuilder(supports[0]);
        Caps(*e, JA_STEEL_SUPPORT_BUILDER_CapOptions_Symmetric, "5", "0");
        FEATURE_RECORD* r = supports[0];
        ASSERT_EQ(e->commit_feature(&r), 0);
    }
    ASSERT_EQ(UPDATE_do_update(), 0);
    supports = SaveAndReopen();
    ASSERT_EQ(supports.size(), 1u);
    p = Parms(supports[0]);
    EXPECT_EQ(FREC_ask_slave_features(supports[0]).size(), 3u);
    main = Measure(p->GetSlaveMainExtrude());
    EXPECT_TRUE(SupportNear(main.z0, 5)) << main.z0;
    EXPECT_TRUE(SupportNear(main.z1, 95)) << main.z1;
    for (tag_t cap : {p->GetSlaveStartExtrude(), p->GetSlaveEndExtrude()})
        EXPECT_TRUE(SupportNear(Measure(cap).volume, kPl20Area * 5)) << Measure(cap).volume;
}

// A size list that was never sized answers an empty size; one that was
// answers its sizes and refuses an index past them.
TEST_F(SteelSupportBuilderTest, ASizeListNeverSizedAnswersEmpty) {
    auto* list = static_cast<Vemo::ShipJA::SizeList*>(OM_create_object(Vemo::ShipJA::SizeListClassId));
    EXPECT_STREQ(list->GetSize(0), "");
    EXPECT_STREQ(list->GetSize(3), "");
    list->SetSize(0, "100");
    EXPECT_STREQ(list->GetSize(0), "100");
    EXPECT_NE(PlateFx::CodeOf([&] { list->GetSize(1); }), 0);
    OM_delete_object(list);
}

// The preview: the main extrusion, then both caps; the first preview is
// made twice and only the second handed out.
TEST_F(SteelSupportBuilderTest, PreviewHandsOutTheMainBodyThenTheCaps) {
    auto b = ByCsys("0", "100");
    Caps(*b, JA_STEEL_SUPPORT_BUILDER_CapOptions_TwoSided, "-5", "5");
    for (int round = 0; round < 2; ++round) {
        int count = 0;
        int* bodies = nullptr;
        b->PreviewBody(&count, &bodies);
        ASSERT_EQ(count, 3) << "round " << round;
        const double want[3] = {kHeb100Area * 95, kPl20Area * 5, 180.0 * 180.0 * 5};
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(SupportNear(PlateFx::VolumeMm3(bodies[i]), want[i])) << i << ": " << PlateFx::VolumeMm3(bodies[i]);
        }
        SM_free(bodies);
        EXPECT_FALSE(b->GetFirstTimePreviewStart());
    }
}

}  // namespace
