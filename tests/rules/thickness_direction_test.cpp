// Thickness direction in ship terms: option lists with labels and bitmaps,
// default options from customer defaults, and offset directions per key,
// feature type and position relative to the reference planes (a part
// without a ship grid: the ship axes are the absolute ones).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ship/no/ind/rules/ship_thickness_direction_utils.h"
#include "shipzr_fixture.h"
#include "vemo/env.h"

using namespace Vemo::Ship::Utils;
using Vemo::Math::Point3;
using Vemo::Math::Vector3;

namespace {

using ThicknessDirection = ShipZrTest::BridgeFixture;

// Short names for the table rows below. kDir and kRef pick one of two option lists for a feature
// type, and the tests show the pair matters: a transverse bulkhead has a kRef list, a deck has
// none.
const auto kDeck = Ship_DirectionOrientation_feature_type_Deck;
const auto kTrans = Ship_DirectionOrientation_feature_type_TransverseBulkhead;
const auto kLong = Ship_DirectionOrientation_feature_type_LongitudinalBulkhead;
const auto kHull = Ship_DirectionOrientation_feature_type_Hull;
const auto kGeneric = Ship_DirectionOrientation_feature_type_Generic;
const auto kDir = ThicknessDirection_direction_type_Direction;
const auto kRef = ThicknessDirection_direction_type_DirectionOnReference;

// One vector serves all the reads, so the test also shows that each read replaces the earlier
// content: five entries for the longitudinal bulkhead, then three, three and finally none.
TEST_F(ThicknessDirection, OptionListsHaveLabelsAndBitmapsUpToTheFirstMissingOption) {
    std::vector<ThicknessDirection_data_t> entries;
    ASSERT_TRUE(ThicknessDirectionUtils_ReadMaterialThicknessTable(kLong, kDir, entries));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Ship_LongBkhd_FwdPortInUp.bmp", "Inboard"},   {"Ship_LongBkhd_AftStbdOutDn.bmp", "Outboard"},
        {"Ship_LongBkhd_Ctr.bmp", "Centered"},          {"Ship_LongBkhd_PortToInCtr.bmp", "Port"},
        {"Ship_LongBkhd_StbdFrOutCtr.bmp", "Starboard"}};
    // Fatal on purpose: the loop indexes expected by the position in entries, so a longer list
    // would read past its end.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].bitmap, expected[i].first);
        EXPECT_EQ(entries[i].label, expected[i].second);
        // An entry's option value equals its position in the list, so a gap in the numbering would
        // fail here.
        EXPECT_EQ(entries[i].option, static_cast<int>(i));
    }
    ASSERT_TRUE(ThicknessDirectionUtils_ReadMaterialThicknessTable(kTrans, kRef, entries));
    ASSERT_EQ(entries.size(), 3u);
    // Both sides are C strings here, so the text has to be compared with STREQ; EXPECT_EQ would
    // compare pointers. The loop above can use EXPECT_EQ because its expected side is a
    // std::string.
    EXPECT_STREQ(entries[0].bitmap, "Ship_TrnsBkhd_RefFwdPortInUp.bmp");
    EXPECT_STREQ(entries[0].label, "Forward");
    ASSERT_TRUE(ThicknessDirectionUtils_ReadMaterialThicknessTable(kDeck, kDir, entries));
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_STREQ(entries[1].label, "Down");
    // The vector still holds the three deck entries at this point, so the empty check proves that
    // a failed read clears it.
    EXPECT_FALSE(ThicknessDirectionUtils_ReadMaterialThicknessTable(kDeck, kRef, entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(ThicknessDirectionUtils_GetDirectionOptionTypeString(5).str(), "");
}

TEST_F(ThicknessDirection, DefaultsComeFromKnownKeysOnly) {
    int value = -1;
    PMAN_set_builtin("PMAN_Ship_TrnsBkhd_ThicknessDirectionRef", "2");
    EXPECT_TRUE(ThicknessDirectionUtils_AskDefaultThicknessDirectionValue(kTrans, kRef, &value));
    EXPECT_EQ(value, 2);
    // Puts the default back to "0" before the other lookups. The checks above are non-fatal, so
    // this runs even when they fail.
    PMAN_set_builtin("PMAN_Ship_TrnsBkhd_ThicknessDirectionRef", "0");
    EXPECT_TRUE(ThicknessDirectionUtils_AskDefaultThicknessDirectionValue(kHull, kDir, &value));
    EXPECT_EQ(value, 0);
    // Seeded with -1 so that the 0 expected below must have been written by the failing call, not
    // left over from the hull lookup.
    value = -1;
    EXPECT_FALSE(ThicknessDirectionUtils_AskDefaultThicknessDirectionValue(kDeck, kRef, &value));
    EXPECT_EQ(value, 0);
}

// One call and its expected results. The point decides the side: x is measured from mid-ship and y
// from the centre plane, with starboard positive. When found is false the direction is expected to
// be zero and both flags false.
struct DirectionCase {
    const char* what;
    Ship_DirectionOrientation_feature_type_t type;
    int option, onReference;
    Point3 point;
    Vector3 normal;
    bool found;
    Vector3 direction;
    // In these rows reversed is true just where direction and normal point opposite ways;
    // perpendicular ones, as in "generic inboard", give false. A centred result still carries a
    // direction.
    bool reversed, centred;
};

// Transverse option 3 points towards mid-ship: x = 500 gives -x and x = -500 gives +x. With x = 0
// and the normal along x the plate lies on the plane, and onReference decides instead: 0 gives +x.
// Longitudinal option 0 works likewise across the centre plane, so y = 300 gives -y and y = -300
// gives +y.
TEST_F(ThicknessDirection, OffsetDirectionsPerKeyTypeAndReferencePlane) {
    const DirectionCase cases[] = {
        {"deck up", kDeck, 0, 0, {0, 0, 10}, {0, 0, 1}, true, {0, 0, 1}, false, false},
        {"deck down against the normal", kDeck, 1, 0, {0, 0, 10}, {0, 0, 1}, true, {0, 0, -1}, true, false},
        {"deck option 3 offers nothing", kDeck, 3, 0, {0, 0, 10}, {0, 0, 1}, false, {0, 0, 0}, false, false},
        {"deck option 4 offers nothing", kDeck, 4, 0, {0, 0, 10}, {0, 0, 1}, false, {0, 0, 0}, false, false},
        {"centred deck", kDeck, 2, 0, {0, 0, 10}, {0, 0, 1}, true, {0, 0, 1}, false, true},
        {"bulkhead on mid-ship takes the reference option", kTrans, 3, 0, {0, 5, 5}, {1, 0, 0}, true, {1, 0, 0},
         false, false},
        {"bulkhead off mid-ship goes to the reference", kTrans, 3, 0, {500, 5, 5}, {1, 0, 0}, true, {-1, 0, 0},
         true, false},
        {"bulkhead aft of mid-ship goes to the reference", kTrans, 3, 0, {-500, 5, 5}, {1, 0, 0}, true, {1, 0, 0},
         false, false},
        {"bulkhead from the reference", kTrans, 4, 0, {500, 5, 5}, {1, 0, 0}, true, {1, 0, 0}, false, false},
        {"tilted plate is not on the mid-ship plane", kTrans, 3, 0, {0, 5, 5}, {0, 1, 0}, true, {1, 0, 0}, false,
         false},
        {"centred transverse bulkhead", kTrans, 2, 0, {500, 0, 0}, {-1, 0, 0}, true, {1, 0, 0}, true, true},
        {"longitudinal bulkhead on centre takes the reference option", kLong, 0, 1, {5, 0, 5}, {0, 1, 0}, true,
         {0, 1, 0}, false, false},
        {"longitudinal inboard on port side", kLong, 0, 1, {5, -300, 5}, {0, 1, 0}, true, {0, 1, 0}, false, false},
        {"longitudinal inboard on starboard side", kLong, 0, 0, {5, 300, 5}, {0, 1, 0}, true, {0, -1, 0}, true,
         false},
        {"longitudinal outboard on starboard side", kLong, 1, 0, {5, 300, 5}, {0, 1, 0}, true, {0, 1, 0}, false,
         false},
        {"longitudinal port", kLong, 3, 0, {5, 300, 5}, {0, 1, 0}, true, {0, -1, 0}, true, false},
        {"centred longitudinal bulkhead", kLong, 2, 0, {5, 300, 5}, {0, 1, 0}, true, {0, -1, 0}, true, true},
        {"hull inboard is up wherever it lies", kHull, 0, 0, {5, 300, -50}, {0, 1, 0}, true, {0, 0, 1}, false,
         false},
        {"hull outboard", kHull, 1, 0, {5, -300, 50}, {0, 0, 1}, true, {0, 0, -1}, true, false},
        {"generic inboard", kGeneric, 0, 0, {5, 300, 5}, {0, 0, 1}, true, {0, -1, 0}, false, false},
    };
    // Shared by all the cases. Bulkhead points lie either exactly on their reference plane or
    // hundreds of units away, so no row tests the borderline.
    const double tolerances[2] = {0.01, 1.0};
    for (const DirectionCase& c : cases) {
        // Every output starts with a value no row expects for a failed lookup, so the two deck
        // rows without a direction also prove that the outputs are reset.
        Vector3 d{9, 9, 9};
        bool reversed = true, centred = true;
        EXPECT_EQ(ThicknessDirectionUtils_AskOffsetThicknessDirection(c.type, c.option, c.onReference, &c.point,
                                                                      &c.normal, tolerances, &d, &reversed, &centred),
                  c.found)
            << c.what;
        // Exact comparison works because each expected direction is a unit axis or zero, and a
        // negative zero still compares equal to 0.
        EXPECT_EQ(d.x, c.direction.x) << c.what;
        EXPECT_EQ(d.y, c.direction.y) << c.what;
        EXPECT_EQ(d.z, c.direction.z) << c.what;
        EXPECT_EQ(reversed, c.reversed) << c.what;
        EXPECT_EQ(centred, c.centred) << c.what;
    }
}

// Values without a word or label give an empty string: feature type 5, and directions 0, 20 and
// -1, which lie just outside the labelled 1 and 19.
TEST(DirectionOrientation, WordsAndLabels) {
    EXPECT_EQ(DirectionOrientationUtils_GetFeatureTypeString(kGeneric).str(), "Generic");
    EXPECT_EQ(DirectionOrientationUtils_GetFeatureTypeString(static_cast<Ship_DirectionOrientation_feature_type_t>(5))
                  .str(),
              "");
    const std::pair<int, const char*> labels[] = {{0, ""},          {1, "Up"},          {10, "To Reference"},
                                                  {14, "From Reference"}, {17, "Centered Forward"}, {19, "Centered"},
                                                  {20, ""},         {-1, ""}};
    // The number is printed on failure, since three of the rows share the same empty label.
    for (const auto& l : labels)
        EXPECT_EQ(DirectionOrientationUtils_AskDirectionLabelString(static_cast<Ship_DirectionOrientation_type_t>(l.first))
                      .str(),
                  l.second)
            << l.first;
}

}  // namespace
