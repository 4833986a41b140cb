// The display preferences of basic-design features: the table filled from a
// defaults file, the rows features and classes take, bad kinds, and the
// preferences builder directly and through a journal.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "../core/ship_fixture.h"
#include "../core/ship_test_feature.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/Ship_BasicDesign_Hull_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_ShipDesignPreferencesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/Ship_BasicDesign_ShipDesignPreferences.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/journal.h"
#include "vemo/modeling.h"
#include "vemo/om_object.h"
#include "vemo/part.h"

using namespace Vemo;
using ShipJA::BasicDesign::ShipDesignPreferencesBuilder;

namespace {

// The position of a word is the number of its kind, so kKeyWords[i] names the row of Type(i) and
// this order must match the enum. The words are the spelling used in the defaults keys, which
// differs from the enum in places: the transverse bulkhead row is read from
// PMAN_Ship_TrnsBkhd_Width and its like.
const char* const kKeyWords[12] = {"Hull",
                                   "Deck",
                                   "TrnsBkhd",
                                   "LongBkhd",
                                   "Generic",
                                   "StiffenerSystem",
                                   "EdgeReinforcementSystem",
                                   "PillarSystem",
                                   "ScantlingSeam",
                                   "ErectionSeam",
                                   "StrakingSeam",
                                   "IntersectionSeam"};

// The cast does no range check, which lets the tests loop over kinds by number and also pass 12
// and -1, numbers outside the table.
JA_SHIP_DESIGN_PREFERENCES_BUILDER_types Type(int t) { return static_cast<JA_SHIP_DESIGN_PREFERENCES_BUILDER_types>(t); }

// Checks with EXPECT rather than ASSERT, so one bad row reports each field that differs and the
// loops go on to the next row. An unset colour, font or width is INT_MAX, while an unset layer is
// 0.
void ExpectRow(const SHIP_BASICDESIGN_display_pref_s& row, int color, int font, int width, int layer,
               const std::string& what) {
    EXPECT_EQ(row.color, color) << what;
    EXPECT_EQ(row.font, font) << what;
    EXPECT_EQ(row.width, width) << what;
    EXPECT_EQ(row.layer, layer) << what;
}

// The preference table and the defaults behind it outlive a single test, so the fixture resets the
// table both before and after each one. Without that, a row set or loaded by one test would be
// seen by the next, because the table is filled only once.
class Preferences : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        SHIP_BASICDESIGN_PreferenceReset();
    }
    void TearDown() override {
        PART_close_all();
        // The variable goes before PMAN_reset, so that defaults read after the reset can no longer
        // come from this test's file.
        unsetenv("KEELFORM_DEFAULTS");
        PMAN_reset();
        SHIP_BASICDESIGN_PreferenceReset();
    }
    // Points the customer defaults at a file of these lines.
    static void UseDefaults(const std::string& content) {
        const std::string path = ShipFx::TempPath("preferences.def");
        ShipFx::WriteFile(path, content);
        // The last argument makes setenv replace a value already there, which a test needs when it
        // calls UseDefaults twice. The reset follows so that the next read goes to the new file; a
        // preference table that is already filled is not touched by it.
        setenv("KEELFORM_DEFAULTS", path.c_str(), 1);
        PMAN_reset();
    }
    // Every row i gets colour 100+i, font 1+i%7, width i%3, layer 10+i.
    static void UseFullDefaults() {
        std::string text = "# display preferences of every kind\n";
        // Row 7, PillarSystem, gets colour 107, font 1, width 1 and layer 17. Fonts stay within 1
        // to 7 and widths within 0 to 2, the table values that have a builder counterpart. Fonts
        // and widths repeat between rows, but colours and layers do not, so a mix-up of two rows
        // still shows.
        for (int i = 0; i < 12; ++i) {
            const std::string k = std::string("PMAN_Ship_") + kKeyWords[i];
            text += k + "_Color = " + std::to_string(100 + i) + "\n";
            text += k + "_Font = " + std::to_string(1 + i % 7) + "\n";
            text += k + "_Width = " + std::to_string(i % 3) + "\n";
            text += k + "_Layer = " + std::to_string(10 + i) + "\n";
        }
        UseDefaults(text);
    }
};

TEST_F(Preferences, TheFortyEightKeysFillTheirRowsOnFirstRead) {
    UseFullDefaults();
    // Must come before any ask or set: writing the defaults does not fill the table, the first
    // access does.
    EXPECT_FALSE(SHIP_BASICDESIGN_IsPrefereneceInitialized());
    // The first pass of the loop triggers the fill and the others read the finished table. Deck,
    // kind 1, comes out as colour 101, font 2, width 1, layer 11.
    for (int i = 0; i < 12; ++i)
        ExpectRow(SHIP_BASICDESIGN_AskPreferenceValue(Type(i)), 100 + i, 1 + i % 7, i % 3, 10 + i, kKeyWords[i]);
    EXPECT_TRUE(SHIP_BASICDESIGN_IsPrefereneceInitialized());
    // Read once: a later change of the defaults does not reach the table.
    UseDefaults("PMAN_Ship_Deck_Color = 7\n");
    // Even the explicit initialize call leaves a filled table alone, so Deck keeps 101 from the
    // first file instead of taking 7 from the second.
    SHIP_BASICDESIGN_PrefereneceInitialize();
    EXPECT_EQ(SHIP_BASICDESIGN_AskPreferenceValue(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Deck).color, 101);
}

TEST_F(Preferences, KeysNobodyDefinedLeaveTheirFieldsUnset) {
    // One key in each of two rows shows that a key fills just its own field: the other fields of
    // the same row stay unset, as does the whole Deck row.
    UseDefaults("PMAN_Ship_TrnsBkhd_Width = 2\nPMAN_Ship_IntersectionSeam_Color = 5\n");
    ExpectRow(SHIP_BASICDESIGN_AskPreferenceValue(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Deck), INT_MAX, INT_MAX,
              INT_MAX, 0, "deck without keys");
    ExpectRow(SHIP_BASICDESIGN_AskPreferenceValue(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_TransverseBulkhead),
              INT_MAX, INT_MAX, 2, 0, "transverse bulkhead width only");
    ExpectRow(SHIP_BASICDESIGN_AskPreferenceValue(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_IntersectionSeam), 5,
              INT_MAX, INT_MAX, 0, "intersection seam colour only");
}

TEST_F(Preferences, ARowSetBeforeTheFirstReadSurvivesTheDefaults) {
    UseFullDefaults();
    SHIP_BASICDESIGN_display_pref_s row;
    // Font and width are left as the row's constructor made them, which is unset. The row is
    // stored whole, so these replace the font 1 and width 1 that the defaults hold for
    // PillarSystem instead of being merged with them.
    row.color = 42;
    row.layer = 3;
    SHIP_BASICDESIGN_SetPreferenceValue(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_PillarSystem, row);
    // The set alone has to fill the table, before it stores its row. If the fill waited for the
    // first ask, it could overwrite the row just set.
    EXPECT_TRUE(SHIP_BASICDESIGN_IsPrefereneceInitialized());
    ExpectRow(SHIP_BASICDESIGN_AskPreferenceValue(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_PillarSystem), 42, INT_MAX,
              INT_MAX, 3, "set row");
    // StiffenerSystem is kind 5: colour 100+5, font 1+5, width 5%3 = 2, layer 10+5.
    ExpectRow(SHIP_BASICDESIGN_AskPreferenceValue(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_StiffenerSystem), 105,
              6, 2, 15, "row from defaults");
}

TEST_F(Preferences, KindsOutsideTheTableAreRefusedAndChangeNothing) {
    UseFullDefaults();
    SHIP_BASICDESIGN_display_pref_s row;
    row.color = 1;
    // The two numbers just outside the valid range of 0 to 11, one on each side.
    for (int bad : {12, -1}) {
        // Caught by hand because the message is checked as well as the code; CodeOf is enough for
        // the ask below. ADD_FAILURE is reached only when the set does not throw.
        try {
            SHIP_BASICDESIGN_SetPreferenceValue(Type(bad), row);
            ADD_FAILURE() << "set of kind " << bad;
        } catch (const Error::Exception& e) {
            EXPECT_EQ(e.askCode(), 670156) << bad;
            EXPECT_EQ(e.askText(), "Input ship design preference feature type is invalid.") << bad;
        }
        EXPECT_EQ(ShipFx::CodeOf([&] { SHIP_BASICDESIGN_AskPreferenceValue(Type(bad)); }), 670156) << bad;
    }
    // The refused row carried colour 1, so a write that slipped into a neighbouring row would show
    // here.
    for (int i = 0; i < 12; ++i)
        ExpectRow(SHIP_BASICDESIGN_AskPreferenceValue(Type(i)), 100 + i, 1 + i % 7, i % 3, 10 + i, kKeyWords[i]);
}

TEST_F(Preferences, FeaturesAndClassesWithoutARowOfTheirOwnTakeTheHullRow) {
    UseFullDefaults();
    // The test feature's class is registered before a feature of it is made.
    ShipTest::RegisterTestFeatures();
    PART_part* part = ShipFx::NewPart("preferences_feature");
    FEATURE_RECORD* record = ShipTest::MakeTestFeature(PART_ask_cm_part_of_part_p(part), "10");
    const tag_t feature = OM_ask_object_tag(record);
    // The body belongs to the test feature but is not a feature itself, so its tag tests the
    // fallback for an object of another sort.
    const tag_t body = ShipFx::BodyOf(record);
    // The casts choose the overload: int asks by class id, unsigned int by object tag, and the
    // enum used elsewhere asks by kind. The rows are fetched while the array is built, so a throw
    // from any lookup would end the test here. Unlike a bad kind, an unknown class or tag is no
    // error.
    struct Case {
        const char* what;
        SHIP_BASICDESIGN_display_pref_s row;
    } cases[] = {
        {"class 0", SHIP_BASICDESIGN_AskPreferenceValue(static_cast<int>(0))},
        {"the test feature's class", SHIP_BASICDESIGN_AskPreferenceValue(static_cast<int>(ShipTest::TestFeatureClassId))},
        {"the part's class", SHIP_BASICDESIGN_AskPreferenceValue(static_cast<int>(PART_partClassId))},
        {"tag 0", SHIP_BASICDESIGN_AskPreferenceValue(static_cast<unsigned int>(0))},
        {"a test feature", SHIP_BASICDESIGN_AskPreferenceValue(static_cast<unsigned int>(feature))},
        {"a body, no feature", SHIP_BASICDESIGN_AskPreferenceValue(static_cast<unsigned int>(body))},
        {"a dead tag", SHIP_BASICDESIGN_AskPreferenceValue(static_cast<unsigned int>(0x7ffffff0u))},
    };
    // The hull is kind 0, so its row is colour 100, font 1, width 0, layer 10.
    for (const Case& c : cases) ExpectRow(c.row, 100, 1, 0, 10, c.what);
}

TEST_F(Preferences, TheBuilderLoadsARowAndStoresItBackConverted) {
    UseDefaults(
        "PMAN_Ship_Deck_Color = 130\nPMAN_Ship_Deck_Font = 3\nPMAN_Ship_Deck_Width = 0\nPMAN_Ship_Deck_Layer = 21\n"
        "PMAN_Ship_Hull_Font = 9\nPMAN_Ship_Hull_Width = 5\nPMAN_Ship_Hull_Layer = 4\n");
    PART_part* part = ShipFx::NewPart("preferences_builder");
    ShipDesignPreferencesBuilder* b = ShipJA::BasicDesign::ShipDesignPreferencesBuilderFactory::Create(part);
    // A new builder holds the stored hull row: its kind until another is set.
    EXPECT_EQ(b->GetType(), JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Hull);
    // The hull has no colour key, and an unset colour shows in the builder as the Default option
    // rather than as a colour number.
    EXPECT_EQ(b->GetColorOption(), JA_SHIP_DESIGN_PREFERENCES_BUILDER_ColorType_Default);
    EXPECT_EQ(b->GetFont(), JA_PART_OBJECT_PREFERENCES_line_font_type_PartDefault);
    EXPECT_EQ(b->GetWidth(), JA_PART_OBJECT_PREFERENCES_width_type_PartDefault);
    EXPECT_EQ(b->GetLayer(), 4);

    // Setting the kind is what loads the row, replacing the values the builder held. Table font 3
    // arrives as Phantom and table width 0 as NormalWidth.
    b->SetType(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Deck);
    EXPECT_EQ(b->GetColorOption(), JA_SHIP_DESIGN_PREFERENCES_BUILDER_ColorType_Set);
    EXPECT_EQ(b->GetColor(), 130);
    EXPECT_EQ(b->GetFont(), JA_PART_OBJECT_PREFERENCES_line_font_type_Phantom);
    EXPECT_EQ(b->GetWidth(), JA_PART_OBJECT_PREFERENCES_width_type_NormalWidth);
    EXPECT_EQ(b->GetLayer(), 21);

    // An unset colour keeps the builder's colour and clears the option.
    b->SetType(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Hull);
    EXPECT_EQ(b->GetColorOption(), JA_SHIP_DESIGN_PREFERENCES_BUILDER_ColorType_Default);
    EXPECT_EQ(b->GetColor(), 130);
    // Table font 9 and width 5 are no automation values: they load as unset.
    EXPECT_EQ(b->GetFont(), JA_PART_OBJECT_PREFERENCES_line_font_type_PartDefault);
    EXPECT_EQ(b->GetWidth(), JA_PART_OBJECT_PREFERENCES_width_type_PartDefault);
    // The commit writes to the table and makes no object, hence the null tag.
    EXPECT_EQ(JAX_commit_builder(b), NULL_TAG);
    // The stored row is the builder's state converted back, not the row that was loaded: font 9
    // and width 5 had become PartDefault and are now INT_MAX. Colour is unset too, although the
    // builder still holds 130, because the option is Default.
    ExpectRow(SHIP_BASICDESIGN_AskPreferenceValue(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Hull), INT_MAX, INT_MAX,
              INT_MAX, 4, "hull after an unchanged commit");

    // A bad kind changes neither the builder nor the table.
    b->SetType(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Deck);
    // The kind is refused before anything is loaded, so the builder keeps the Deck kind and its
    // layer 21.
    EXPECT_EQ(ShipFx::CodeOf([&] { b->SetType(Type(12)); }), 670156);
    EXPECT_EQ(b->GetType(), JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Deck);
    EXPECT_EQ(b->GetLayer(), 21);
    JAX_destroy_builder(b);
}

TEST_F(Preferences, FontAndWidthConvertBothWays) {
    using B = ShipDesignPreferencesBuilder;
    // builder value -> table value
    const int fonts[][2] = {{1, INT_MAX}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {0, 1}, {9, 1}};
    // Builder fonts 2 to 8 are the table fonts 1 to 7 shifted by one, and 1, the part default, is
    // stored as INT_MAX. Numbers outside the range, here 0 and 9, become table font 1 and not
    // unset.
    for (const auto& f : fonts)
        EXPECT_EQ(B::ConvertDispObjectFontFromPartJAFont(static_cast<JA_PART_OBJECT_PREFERENCES_line_font_type>(f[0])),
                  f[1])
            << "font " << f[0];
    // table value -> builder value
    const int tableFonts[][2] = {{INT_MAX, 1}, {1, 2}, {7, 8}, {0, 1}, {8, 1}, {-3, 1}};
    // In this direction anything outside 1 to 7 loads as 1, the part default, just as INT_MAX
    // does.
    for (const auto& f : tableFonts) EXPECT_EQ(B::ConvertDispObjectFontToPartJAFont(f[0]), f[1]) << "table font " << f[0];
    // Widths are reordered rather than shifted: 2 stays 2, 3 becomes 0 and 4 becomes 1. Numbers
    // outside the range become 0, a real table width, so they do not read back as the part
    // default.
    const int widths[][2] = {{1, INT_MAX}, {2, 2}, {3, 0}, {4, 1}, {0, 0}, {5, 0}};
    for (const auto& w : widths)
        EXPECT_EQ(B::ConvertDispObjectWidthFromPartJAWidth(static_cast<JA_PART_OBJECT_PREFERENCES_width_type>(w[0])),
                  w[1])
            << "width " << w[0];
    // The inverse for valid widths, so 4 goes to 1 and back to 4. Table widths outside 0 to 2 load
    // as the part default.
    const int tableWidths[][2] = {{INT_MAX, 1}, {0, 3}, {1, 4}, {2, 2}, {3, 1}, {-1, 1}};
    for (const auto& w : tableWidths)
        EXPECT_EQ(B::ConvertDispObjectWidthToPartJAWidth(w[0]), w[1]) << "table width " << w[0];
}

TEST_F(Preferences, AJournalCommitsTheDeckRowAndItReadsBack) {
    UseDefaults("PMAN_Ship_Deck_Font = 2\n");
    PART_part* part = ShipFx::NewPart("preferences_journal");
    // The journal's @work stands for the work part, so it is set before the replay.
    CONTEXT_set_work_part(part);
    // Type comes first because setting it loads the Deck row and would replace values given
    // earlier. The font is not assigned, so the loaded one is committed.
    Journal::ReplayResult r = Journal::ReplayText(
        "$b = Features.ShipCollection(@work).CreateShipDesignPreferencesBuilder()\n"
        "$b.Type = Deck\n"
        "$b.ColorOption = Set\n"
        "$b.Color = 130\n"
        "$b.Layer = 21\n"
        "$b.Width = ThickWidth\n"
        "$b.Commit()\n"
        "$b.Destroy()\n",
        "preferences.jou");
    // A failed replay stops the test, since the rows below would say nothing about the commit.
    ASSERT_EQ(r.code, 0) << r.message;
    // The font came from the defaults when the kind was set and went back unchanged.
    ExpectRow(SHIP_BASICDESIGN_AskPreferenceValue(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Deck), 130, 2, 1, 21,
              "deck after the journal");
    // The builder started on the hull kind, but the commit stores only the row of the kind it has
    // at that moment.
    ExpectRow(SHIP_BASICDESIGN_AskPreferenceValue(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Hull), INT_MAX, INT_MAX,
              INT_MAX, 0, "hull untouched");
    // A new builder set to the deck loads what the journal stored.
    ShipDesignPreferencesBuilder* b = ShipJA::BasicDesign::ShipDesignPreferencesBuilderFactory::Create(part);
    b->SetType(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Deck);
    EXPECT_EQ(b->GetColorOption(), JA_SHIP_DESIGN_PREFERENCES_BUILDER_ColorType_Set);
    EXPECT_EQ(b->GetColor(), 130);
    EXPECT_EQ(b->GetLayer(), 21);
    // Table font 2 loads as builder font 3, Dashed.
    EXPECT_EQ(b->GetFont(), JA_PART_OBJECT_PREFERENCES_line_font_type_Dashed);
    JAX_destroy_builder(b);
}

// A builder committed as the ship collection made it stores the hull row as
// it was: a hull made after it takes the stored colour and layer and keeps
// the part's line font and width, in the saved, reopened part.
TEST_F(Preferences, ABuilderCommittedAsMadeStoresTheHullRowUnchanged) {
    // Font and width have no keys, so the hull row holds INT_MAX for both and the commit has to
    // keep them that way.
    UseDefaults("PMAN_Ship_Hull_Color = 130\nPMAN_Ship_Hull_Layer = 4\n");
    const std::string path = ShipFx::TempPath("preferences_unchanged.prt");
    PART_part* part = PART_create_part(path.c_str(), PART_UNITS_METRIC);
    CONTEXT_set_work_part(part);
    // The tag of this sheet's body is written into the journal text as # and a number, so the
    // sheet has to exist before the text is put together.
    const tag_t sheet = TOPOL_ask_body(PlateFx::SheetFace(0, -5000, 20000, 10000, 0));
    // The preferences are committed before the hull is made, so the hull takes its display from
    // the row that went through the builder.
    Journal::ReplayResult r = Journal::ReplayText(
        "$p = Features.ShipCollection(@work).CreateShipDesignPreferencesBuilder()\n"
        "$p.Commit()\n"
        "$p.Destroy()\n"
        "$h = Features.ShipCollection(@work).CreateHullBuilder(hull=null)\n"
        "$h.Type = SheetBody\n"
        "$s = $h.MoldFaceSheet\n"
        "$s.Value = #" + std::to_string(sheet) + "\n"
        "$stock = $h.Stock\n"
        "$t = $stock.Thickness\n"
        "$t.Value = 10\n"
        "$h.Commit()\n"
        "$h.Destroy()\n",
        "unchanged_preferences.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    ExpectRow(SHIP_BASICDESIGN_AskPreferenceValue(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Hull), 130, INT_MAX,
              INT_MAX, 4, "hull row after an unchanged commit");
    // Closing and reopening makes the checks below read what the file holds. Tags and pointers
    // from before the close must not be used afterwards, which is why the part is assigned again.
    PART_save(part);
    PART_close_all();

    part = PART_open(path);
    ASSERT_NE(part, nullptr);
    // The hull is found by the class of its parameters, as nothing from before the close can lead
    // to it. Records without parameters are skipped.
    FEATURE_RECORD* hull = nullptr;
    for (FEATURE_RECORD* record : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (record->GetParms() && record->GetParms()->GetClassId() == Ship::BasicDesign::HullClassId) hull = record;
    ASSERT_NE(hull, nullptr);
    const tag_t body = FREC_ask_body(hull);
    EXPECT_EQ(DISPLAY_ask_color(body), 130);
    EXPECT_EQ(PART_ask_layer(body), 4);
    // Font and width were unset in the row, so the body keeps 0 for both; only colour and layer
    // come from the preferences.
    EXPECT_EQ(DISPLAY_ask_line_font(body), 0);
    EXPECT_EQ(DISPLAY_ask_line_width(body), 0);
}

TEST_F(Preferences, AJournalWithABadKindFailsAndLeavesTheTable) {
    PART_part* part = ShipFx::NewPart("preferences_bad_journal");
    CONTEXT_set_work_part(part);
    Journal::ReplayResult r = Journal::ReplayText(
        "$b = Features.ShipCollection(@work).CreateShipDesignPreferencesBuilder()\n"
        "$b.Type = 12\n",
        "bad_preferences.jou");
    // The journal takes a kind by number as well as by name, and the builder's error code comes
    // out as the result of the replay. EXPECT lets the table check below run even if the code
    // differs.
    EXPECT_EQ(r.code, 670156) << r.message;
    // No defaults file is in use here, so an untouched table has each of its 12 rows unset.
    for (int i = 0; i < 12; ++i)
        ExpectRow(SHIP_BASICDESIGN_AskPreferenceValue(Type(i)), INT_MAX, INT_MAX, INT_MAX, 0, kKeyWords[i]);
}

}  // namespace
