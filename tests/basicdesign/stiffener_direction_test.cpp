// Stiffener directions of plate systems: the choices each plate kind offers
// per slot with their bitmaps and labels, the words of the kinds, the default
// choices, and the correction of a stiffener's directions at a point against
// the midship frame and the centre line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/ship_fixture.h"
#include "../definition/grid_fixture.h"
#include "ship/no/ind/basicdesign/Ship_BasicDesign_StiffenerDirectionUtils.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/env.h"
#include "vemo/part.h"

using namespace Vemo;
namespace BDU = Vemo::Ship::BasicDesign::Utils;

namespace {

// Short names for the five plate kinds used in the tables below. The Count enumerator gets no
// alias: it is the upper bound of the loop over the kinds, and the word lookup returns it for a
// text that names no kind.
const auto kDeck = Ship_DirectionOrientation_feature_type_Deck;
const auto kTrns = Ship_DirectionOrientation_feature_type_TransverseBulkhead;
const auto kLong = Ship_DirectionOrientation_feature_type_LongitudinalBulkhead;
const auto kHull = Ship_DirectionOrientation_feature_type_Hull;
const auto kGeneric = Ship_DirectionOrientation_feature_type_Generic;

// Each row names one kind and one slot and lists what the table reader must return for it. A row
// with two empty lists is a slot that the kind does not offer, such as the primary reference of a
// deck; there the reader has to return false and leave no entries. The bitmap names follow one
// pattern, Ship_ plus kind plus slot plus one of four endings, and the ending goes with the
// position in the list, not with the label.
TEST(StiffenerDirections, EachKindOffersItsChoicesPerSlotUpToTheFirstMissingOne) {
    struct Case {
        Ship_DirectionOrientation_feature_type_t kind;
        BDU::StiffenerDirection_direction_type_t slot;
        // Bitmaps and labels run in parallel. The number of labels alone gives the expected count,
        // and the same index then reads both lists, so a new row needs as many bitmaps as labels.
        std::vector<std::string> bitmaps;
        std::vector<std::string> labels;
    } cases[] = {
        {kDeck, BDU::Ship_StiffenerDirection_Primary_type,
         {"Ship_Deck_PrimaryFwdPortToInUp.bmp", "Ship_Deck_PrimaryAftStbdFrOutDn.bmp"},
         {"Up", "Down"}},
        {kHull, BDU::Ship_StiffenerDirection_PrimaryRef_type, {}, {}},
        {kDeck, BDU::Ship_StiffenerDirection_PrimaryRef_type, {}, {}},
        {kTrns, BDU::Ship_StiffenerDirection_Primary_type,
         {"Ship_TrnsBkhd_PrimaryFwdPortToInUp.bmp", "Ship_TrnsBkhd_PrimaryAftStbdFrOutDn.bmp",
          "Ship_TrnsBkhd_PrimaryFwdPortToInCtr.bmp", "Ship_TrnsBkhd_PrimaryAftStbdFrOutCtr.bmp"},
         {"Forward", "Aft", "To Reference", "From Reference"}},
        {kLong, BDU::Ship_StiffenerDirection_Primary_type,
         {"Ship_LongBkhd_PrimaryFwdPortToInUp.bmp", "Ship_LongBkhd_PrimaryAftStbdFrOutDn.bmp",
          "Ship_LongBkhd_PrimaryFwdPortToInCtr.bmp", "Ship_LongBkhd_PrimaryAftStbdFrOutCtr.bmp"},
         {"Inboard", "Outboard", "Port", "Starboard"}},
        {kDeck, BDU::Ship_StiffenerDirection_Secondary1Ref_type,
         {"Ship_Deck_Secondary1RefFwdPortToInUp.bmp", "Ship_Deck_Secondary1RefAftStbdFrOutDn.bmp",
          "Ship_Deck_Secondary1RefFwdPortToInCtr.bmp", "Ship_Deck_Secondary1RefAftStbdFrOutCtr.bmp"},
         {"Port", "Starboard", "Centered Port", "Centered Starboard"}},
        {kLong, BDU::Ship_StiffenerDirection_Secondary1Ref_type, {}, {}},
        {kTrns, BDU::Ship_StiffenerDirection_Secondary2Ref_type, {}, {}},
        {kGeneric, BDU::Ship_StiffenerDirection_Secondary1_type,
         {"Ship_Generic_Secondary1FwdPortToInUp.bmp", "Ship_Generic_Secondary1AftStbdFrOutDn.bmp"},
         {"To Reference", "From Reference"}},
        {kHull, BDU::Ship_StiffenerDirection_Secondary2Ref_type,
         {"Ship_Hull_Secondary2RefFwdPortToInUp.bmp", "Ship_Hull_Secondary2RefAftStbdFrOutDn.bmp",
          "Ship_Hull_Secondary2RefFwdPortToInCtr.bmp", "Ship_Hull_Secondary2RefAftStbdFrOutCtr.bmp"},
         {"Forward", "Aft", "Centered Forward", "Centered Aft"}},
        {kTrns, BDU::Ship_StiffenerDirection_Secondary2_type,
         {"Ship_TrnsBkhd_Secondary2FwdPortToInUp.bmp", "Ship_TrnsBkhd_Secondary2AftStbdFrOutDn.bmp"},
         {"Up", "Down"}},
    };
    for (const Case& c : cases) {
        // Three leftover entries make an append visible: the primary slot of a deck would end with
        // 3 + 2 = 5 entries instead of 2, and a slot without choices would keep its 3.
        std::vector<BDU::StiffenerDirection_data_t> entries(3);  // emptied first
        const bool found = BDU::BasicDesignUtils_ReadStiffenerDirectionTable(c.kind, c.slot, entries);
        const std::string row = std::to_string(c.kind) + "/" + std::to_string(c.slot);
        EXPECT_EQ(found, !c.labels.empty()) << row;
        // Fatal, because the loop below indexes the row's lists by the size of the result. A wrong
        // size therefore ends the test, and the rows after it are not run.
        ASSERT_EQ(entries.size(), c.labels.size()) << row;
        for (size_t i = 0; i < entries.size(); ++i) {
            // The index is the position from 0. It is the same number that the correction test
            // further down passes as a choice: 2 in the primary slot of a transverse bulkhead is
            // "To Reference", 3 is "From Reference".
            EXPECT_EQ(entries[i].index, static_cast<int>(i)) << row;
            EXPECT_EQ(std::string(entries[i].bitmap), c.bitmaps[i]) << row;
            EXPECT_EQ(std::string(entries[i].label), c.labels[i]) << row;
        }
    }
}

TEST(StiffenerDirections, KindWordsLabelsAndSecondaryGroupTitles) {
    // Upper, lower and mixed case are accepted, but the whole text has to match: "Bulkhead" is no
    // kind although two kinds are bulkheads, and "Hull " fails on its trailing blank.
    struct Word {
        const char* text;
        Ship_DirectionOrientation_feature_type_t kind;
    } words[] = {{"trnsbkhd", kTrns}, {"Bulkhead", Ship_DirectionOrientation_feature_type_Count},
                 {"DECK", kDeck},     {"longbkhd", kLong},
                 {"Generic", kGeneric}, {"", Ship_DirectionOrientation_feature_type_Count},
                 {"Hull ", Ship_DirectionOrientation_feature_type_Count}};
    for (const Word& w : words)
        EXPECT_EQ(Ship::Utils::DirectionOrientationUtils_AskFeatureTypeFromDefaultString(UString(w.text)), w.kind)
            << w.text;

    // Several values share one text, 10 and 11 as well as 13 and 14, so a label cannot be turned
    // back into its value. The cast in the loop lets rows ask for numbers outside the enumeration,
    // such as -1.
    struct Label {
        int value;
        const char* text;
    } labels[] = {{0, ""},
                  {10, "To Reference"},
                  {11, "To Reference"},
                  {13, "From Reference"},
                  {14, "From Reference"},
                  {15, "Centered Port"},
                  {16, "Centered Starboard"},
                  {17, "Centered Forward"},
                  {18, "Centered Aft"},
                  {19, "Centered"},
                  {20, ""},
                  {-1, ""}};
    for (const Label& l : labels)
        EXPECT_EQ(Ship::Utils::DirectionOrientationUtils_AskDirectionLabelString(
                      static_cast<Ship_DirectionOrientation_type_t>(l.value))
                      .str(),
                  l.text)
            << l.value;

    struct Titles {
        Ship_DirectionOrientation_feature_type_t kind;
        const char* first;
        const char* second;
    } titles[] = {{kDeck, "Longitudinal", "Transverse"}, {kTrns, "Vertical", "Horizontal"},
                  {kLong, "Longitudinal", "Vertical"},   {kHull, "Longitudinal", "Transverse"},
                  {kGeneric, "Longitudinal", "Transverse"}};
    for (const Titles& t : titles) {
        // The stale title has to go. If the call appended to the vector, the size would be 3 and
        // the old text would stand where the first title is read.
        std::vector<UString> out = {UString("stale")};
        BDU::BasicDesignUtils_AskStiffenerDirectionSecondaryGroupTitles(t.kind, out);
        ASSERT_EQ(out.size(), 2u) << t.kind;
        EXPECT_EQ(out[0].str(), t.first);
        EXPECT_EQ(out[1].str(), t.second);
    }
}

TEST(StiffenerDirections, EverySlotOfEveryKindHasItsCustomerDefault) {
    KEELFORM_init_zanqkun();
    // Both loops count through the enumerators as plain numbers from 0, so they rely on kinds and
    // slots being numbered without gaps below their end values.
    for (int kind = 0; kind < Ship_DirectionOrientation_feature_type_Count; ++kind)
        for (int slot = 0; slot < BDU::Ship_StiffenerDirection_number_direction_type; ++slot) {
            // Starts at -1, which is not the expected default, so that the 0 checked below proves
            // the call wrote the value.
            int value = -1;
            EXPECT_TRUE(BDU::BasicDesignUtils_AskDefaultStiffenerDirectionValue(
                static_cast<Ship_DirectionOrientation_feature_type_t>(kind),
                static_cast<BDU::StiffenerDirection_direction_type_t>(slot), &value))
                << kind << "/" << slot;
            EXPECT_EQ(value, 0);
        }
    // One key belongs to one kind and slot. The new setting has to show in the next query without
    // another initialisation.
    PMAN_set_builtin("PMAN_Ship_LongBkhd_StiffenerSecondary2Ref", "2");
    int value = -1;
    EXPECT_TRUE(BDU::BasicDesignUtils_AskDefaultStiffenerDirectionValue(
        kLong, BDU::Ship_StiffenerDirection_Secondary2Ref_type, &value));
    EXPECT_EQ(value, 2);
    // Put back to the 0 that the loop above expects, so that the changed setting does not outlive
    // the test.
    PMAN_set_builtin("PMAN_Ship_LongBkhd_StiffenerSecondary2Ref", "0");
    // A slot outside the table has no key: 0 and false.
    value = -1;
    EXPECT_FALSE(BDU::BasicDesignUtils_AskDefaultStiffenerDirectionValue(
        kLong, BDU::Ship_StiffenerDirection_number_direction_type, &value));
    EXPECT_EQ(value, 0);
}

// The correction takes the kind, the choices, the point and the directions as arguments. What it
// needs from the part is the midship position, so the fixture makes a part with main dimensions
// and no plate system.
class StiffenerDirectionCorrection : public ::testing::Test {
protected:
    void SetUp() override {
        GridFx::NewPart("stiffener_directions");
        // A failure here is fatal inside SetUp, and googletest then skips the test body, which
        // could not tell forward of the midship frame from aft without these dimensions. TearDown
        // still runs and closes the part.
        ASSERT_EQ(GridFx::MakeMainDimensions([](ShipJA::MainDimensionsBuilder* b) {
                      GridFx::SetValue(b->GetXMax(), 30000);
                      // Midship lies at 14000 and not at 15000, half of the maximum x. The rows
                      // with a point at x = 14000 would fail if the half length were taken for the
                      // midship frame.
                      GridFx::SetValue(b->GetMidship(), 14000);
                  }),
                  0);
    }
    void TearDown() override { PART_close_all(); }
};

// A direction is reversed when it runs against the choice that applies at the point. For "To
// Reference" and a direction of +x, the point x = 20000 lies forward of midship at 14000, so +x
// leads away from it and is reversed; at x = 5000 the same +x leads towards it and is kept.
TEST_F(StiffenerDirectionCorrection, DirectionsAgreeWithThePlateSystemsChoicesAtThePoint) {
    // Kept means the call cleared the flag. Reversed and Untouched both leave it true, because it
    // starts true; the return value is what tells them apart, false for the flat deck that is not
    // corrected.
    enum Outcome { Kept, Reversed, Untouched };
    struct Case {
        const char* name;
        Ship_DirectionOrientation_feature_type_t kind;
        // Each number is an index into the choices that the kind offers in that slot. In {0, 0, 0,
        // 2, 0, 0} for a deck, the 2 picks "Centered Port" from the reference of secondary 1.
        int choices[6];  // primary, its reference, secondary 1, reference, secondary 2, reference
        // The point selects between a slot and its reference slot. A longitudinal bulkhead with
        // primary choice 1, Outboard, has no outer side at y = 0, so its reference choice 0, Port,
        // applies there and -y is reversed; at y = -2000 Outboard holds and the same -y is kept.
        Math::Point3 point;
        // The normal tells how the plate stands: along x it lies across the ship, along y it runs
        // lengthwise, along z it is flat.
        Math::Vector3 normal, primary, secondary;
        bool answer;
        Outcome primaryOutcome, secondaryOutcome;
        bool centred;
    } cases[] = {
        // Towards the midship frame: forward of it means aft.
        {"to reference forward of MID", kTrns, {2, 0, 0, 0, 0, 0}, {20000, 1000, 500}, {1, 0, 0}, {1, 0, 0},
         {0, 0, 1}, true, Reversed, Kept, false},
        {"to reference aft of MID", kTrns, {2, 0, 0, 0, 0, 0}, {5000, 1000, 500}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1},
         true, Kept, Kept, false},
        {"from reference forward of MID", kTrns, {3, 0, 0, 0, 0, 0}, {20000, 1000, 500}, {1, 0, 0}, {1, 0, 0},
         {0, 0, 1}, true, Kept, Kept, false},
        // On the midship frame the transverse bulkhead takes its reference
        // choice: Aft.
        {"transverse bulkhead on MID", kTrns, {0, 1, 0, 0, 0, 0}, {14000, 1000, 500}, {1, 0, 0}, {1, 0, 0},
         {0, 1, 0}, true, Reversed, Kept, false},
        // A longitudinal bulkhead on the centre line uses Port.
        {"longitudinal bulkhead on the centre line", kLong, {1, 0, 0, 0, 0, 0}, {5000, 0, 500}, {0, 1, 0},
         {0, -1, 0}, {1, 0, 0}, true, Reversed, Kept, false},
        // Off the centre line: Outboard, on the starboard side.
        {"longitudinal bulkhead outboard to starboard", kLong, {1, 0, 0, 0, 0, 0}, {5000, -2000, 500}, {0, 1, 0},
         {0, -1, 0}, {1, 0, 0}, true, Kept, Kept, false},
        // A deck panel standing across the ship on the centre line:
        // Centered Port for secondary 1.
        {"centered port on the centre line", kDeck, {0, 0, 0, 2, 0, 0}, {5000, 0, 500}, {1, 0, 0}, {0, 0, 1},
         {0, -1, 0}, true, Kept, Reversed, true},
        {"port off the centre line", kDeck, {0, 0, 0, 2, 0, 0}, {5000, 100, 500}, {1, 0, 0}, {0, 0, 1},
         {0, -1, 0}, true, Kept, Reversed, false},
        // Along the ship on the midship frame: Centered Aft for secondary 2.
        {"centered aft on MID", kHull, {0, 0, 0, 0, 0, 3}, {14000, 2000, 500}, {0, 1, 0}, {0, -1, 0},
         {1, 0, 0}, true, Kept, Reversed, true},
        // Inboard on a side: by y where the direction lies sideways, by the
        // vertical where it stands up.
        {"inboard sideways on port", kHull, {0, 0, 0, 0, 0, 0}, {5000, 2000, 500}, {1, 0, 0}, {0, 1, 0},
         {0, 0, -1}, true, Reversed, Kept, false},
        {"inboard sideways on starboard", kHull, {0, 0, 0, 0, 0, 0}, {5000, -2000, 500}, {1, 0, 0}, {0, 1, 0},
         {0, 0, -1}, true, Kept, Kept, false},
        {"outboard upright", kHull, {1, 0, 0, 0, 0, 0}, {5000, 2000, 500}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}, true,
         Reversed, Kept, false},
        {"inboard up, to reference down", kGeneric, {0, 0, 0, 0, 0, 0}, {5000, 2000, 500}, {1, 0, 0}, {0, 0, 1},
         {0, 0, 1}, true, Kept, Reversed, false},
        // Flat plates: a deck is not corrected, bulkheads are.
        {"flat deck", kDeck, {0, 0, 0, 0, 0, 0}, {5000, 0, 500}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, false,
         Untouched, Untouched, false},
        {"flat transverse bulkhead counts as across", kTrns, {0, 0, 1, 0, 0, 0}, {5000, 100, 500}, {0, 0, 1},
         {-1, 0, 0}, {0, 1, 0}, true, Reversed, Reversed, false},
    };
    for (const Case& c : cases) {
        // The outputs start set, so that an untouched one shows.
        bool reversePrimary = true, reverseSecondary = true, centred = false;
        const bool answer = BDU::BasicDesignUtils_CorrectStiffenerDirections(
            c.kind, c.choices, c.point, c.normal, c.primary, c.secondary, &reversePrimary, &reverseSecondary,
            &centred);
        EXPECT_EQ(answer, c.answer) << c.name;
        // Anything other than Kept expects true, which covers both a reversal and a flag the call
        // never wrote.
        EXPECT_EQ(reversePrimary, c.primaryOutcome != Kept) << c.name;
        EXPECT_EQ(reverseSecondary, c.secondaryOutcome != Kept) << c.name;
        // This flag starts false, unlike the other two, so a true here shows a write. It is
        // expected where a centred choice meets its reference: "Centered Port" gives true at y = 0
        // and false at y = 100.
        EXPECT_EQ(centred, c.centred) << c.name;
    }
}

}  // namespace
