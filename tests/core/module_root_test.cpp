// What the host asks the module root about feature groups and the grid, and
// the module-wide unit table.
#include <gtest/gtest.h>

#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_Constants.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship_test_feature.h"
#include "vemo/attr.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

// Initializes the module, takes its root from the host and gives each test a new metric part,
// which is closed again afterwards.
class ModuleRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        root = static_cast<Ship::ModuleRoot*>(Part::AskShipModuleRoot());
        part = PART_create_part((::testing::TempDir() + "groups.prt").c_str(), PART_UNITS_METRIC);
        cm = PART_ask_cm_part_of_part_p(part);
    }
    void TearDown() override { PART_close_all(); }
    Ship::ModuleRoot* root = nullptr;
    PART_part* part = nullptr;
    CM_part* cm = nullptr;
};

TEST_F(ModuleRootTest, LibraryGroupsAreKnownByNameOrByAttribute) {
    FEATURE_RECORD* sketch = ShipTest::MakeTestFeature(cm, "10");
    struct Case {
        const char* name;
        bool library;
    } cases[] = {{"RAREVIRE_ENDCUT_LIB", true},
                 {"rarevire_cutout_lib", true},
                 {"RAREVIRE_WELDON_LIB", true},
                 {"RAREVIRE_BRACKET_LIB", true},
                 {"RAREVIRE_WELDALONG_LIB", false}};
    // Case does not matter, but the name has to be one of the known ones: RAREVIRE_WELDALONG_LIB
    // has the same prefix and ending as the others and is still refused.
    for (const Case& c : cases)
        EXPECT_EQ(root->IsShipDesignNameFset(FSET_create_group(cm, c.name, 0, nullptr)), c.library) << c.name;
    EXPECT_FALSE(root->IsShipDesignNameFset(sketch));

    // Both groups hold the same sketch, so the sketch can be judged through either of them.
    FEATURE_RECORD* first = FSET_create_group(cm, "First", 1, &sketch);
    FEATURE_RECORD* second = FSET_create_group(cm, "Second", 1, &sketch);
    // A sketch counts through its groups. It is refused while neither group has the attribute and
    // accepted once the second has it, though the first still lacks it.
    EXPECT_FALSE(root->IsShipDesignSketch(sketch));
    Attr::SetUserAttribute(OM_ask_object_tag(second), "", "ShipLibrary", Attr::Value(UString("")));
    EXPECT_TRUE(root->IsShipDesignFset(second));  // any value, even empty
    EXPECT_FALSE(root->IsShipDesignFset(first));
    EXPECT_TRUE(root->IsShipDesignSketch(sketch));
    Attr::SetUserAttribute(OM_ask_object_tag(sketch), "", "ShipLibrary", Attr::Value(UString("x")));
    EXPECT_FALSE(root->IsShipDesignFset(sketch));  // not a group
    root->SetShipLibraryAttr(first);
    EXPECT_TRUE(root->IsShipDesignFset(first));
    FEATURE_RECORD* other = ShipTest::MakeTestFeature(cm, "10");
    // The setter writes to groups only; on a plain feature it leaves no attribute behind.
    root->SetShipLibraryAttr(other);
    EXPECT_FALSE(Attr::HasUserAttribute(OM_ask_object_tag(other), "ShipLibrary", Attr::TYPE_STRING));
    EXPECT_FALSE(root->IsShellExpansion(sketch));
}

TEST_F(ModuleRootTest, FrameQueriesWithoutAGridPartFindNone) {
    UString grid;
    Ship::SHIP_CSYS_s csys{};
    // Starts as a non-null address with a count of 5, so the first check proves that a failing
    // query resets both outputs. The address is never dereferenced.
    Ship::SHIP_frame_s* frames = reinterpret_cast<Ship::SHIP_frame_s*>(1);
    int count = 5;
    // The query runs while the arguments are evaluated, and the lambda holds frames and count by
    // reference, so it sees what the query has just written.
    auto check = [&](int result, const char* what) {
        EXPECT_EQ(result, 3685406) << what;
        EXPECT_EQ(frames, nullptr) << what;
        EXPECT_EQ(count, 0) << what;
    };
    check(root->GetMainDimensionsInformation(grid, csys, &frames, &count), "main dimensions");
    check(root->GetConceptModelItemInformation(grid, UString("decks"), csys, &frames, &count), "item");
    check(root->GetLongitudinalYFramesInformation(grid, &frames, &count), "y frames");
    check(root->GetLongitudinalZFramesInformation(grid, &frames, &count), "z frames");
    check(root->GetDecksInformation(grid, &frames, &count), "decks");
    check(root->GetBulkheadsInformation(grid, &frames, &count), "bulkheads");
    // An unknown item name gets a code of its own even though there is no grid part, so the name
    // is judged ahead of the grid.
    EXPECT_EQ(root->GetConceptModelItemInformation(grid, UString("Hull"), csys, &frames, &count), 3685407);
    // This attribute makes the part a grid part. Its value comes back through grid, which was
    // empty until now.
    Attr::SetUserAttribute(OM_ask_object_tag(part), "", "SA_COMPONENT_GRID_ID", Attr::Value(UString("G1")));
    EXPECT_EQ(root->GetDecksInformation(grid, &frames, &count), 1);  // a grid part without decks
    EXPECT_EQ(grid.str(), "G1");
}

TEST(RuleUnits, ConvertWithinTheirKind) {
    struct Case {
        const char* kind;
        const char* from;
        const char* to;
        double value;
    } cases[] = {{"length", "inch", "mm", 25.4},
                 {"area", "m^2", "inch^2", 1000000.0 / 645.16},
                 {"angle", "radians", "degrees", 57.29577951308235},
                 {"length", "m", "inch", 1000.0 / 25.4}};
    // Each case converts 1.0, so the expected value is the factor itself: one metre is 1000 mm,
    // and 1000 / 25.4 is about 39.37 inches.
    for (const Case& c : cases) {
        double out = 0;
        ASSERT_TRUE(Ship::ConvertRuleUnit(c.kind, 1.0, c.from, c.to, &out)) << c.from;
        EXPECT_DOUBLE_EQ(out, c.value) << c.from << " -> " << c.to;
    }
    double out = 0;
    // Degrees are no measure of the kind "length", so the conversion is refused rather than
    // computed.
    EXPECT_FALSE(Ship::ConvertRuleUnit("length", 1.0, "degrees", "mm", &out));
}

}  // namespace
