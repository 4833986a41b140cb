// Records of the template library and their queries, read from the template
// part when the assembly has one and from the work part otherwise.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "shipzr_fixture.h"
#include "vemo/commit_services.h"
#include "vemo/sm.h"

using Vemo::UString;

namespace {

// The first record has both attributes in their proper types, the second has none, and the third
// has them with text and number exchanged. The curve lists are empty because the attribute queries
// do not need them.
const char* kAttributeRecords =
    "{{\"FB_100x10\", {}, {\"MK_SIZE\", 12.5}, {\"MK_PART_ID\", \"P-1\"}},"
    " {\"HP_200x9\", {}},"
    " {\"L_90x9\", {}, {\"MK_SIZE\", \"big\"}, {\"MK_PART_ID\", 7}}}";

// Load writes record text into the template library rule of m_part, and the tests then ask the
// library queries about it. Records come in as rule source, so quoting and number format matter as
// much as the values. PartId turns the C string answer into a value that can be compared.
class LibraryRecords : public ShipZrTest::BridgeFixture {
protected:
    void Load(const char* records) {
        ASSERT_EQ(Create("root:", "orvo_ship_template_lib", "orvo_ship_template_lib",
                         {{"newProfiles", records}, {"newProfiles?", "true"}}),
                  0);
    }
    // The pointer starts as null and stays so when there is no text part id. The marker "(null)"
    // stands in, since a std::string must not be built from null. The text is copied before the
    // caller's string is freed.
    std::string PartId(const char* id) {
        char* s = nullptr;
        SHIP_LIBRARY_get_mk_part_id_attribute("ProfileLib", id, &s);
        std::string out = s ? s : "(null)";
        SM_free(s);
        return out;
    }
};

TEST_F(LibraryRecords, QueriesFindRecordsByTheirExactId) {
    Load(kAttributeRecords);
    struct Case {
        const char* id;
        bool exists;
        double size;
        const char* partId;
    } cases[] = {
        {"FB_100x10", true, 12.5, "P-1"},
        {"HP_200x9", true, 0.0, "(null)"},    // no size, no part id
        {"L_90x9", true, 0.0, "(null)"},      // a text size and a number part id do not count
        {"fb_100x10", false, 0.0, "(null)"},  // letter case counts
        {"FB", false, 0.0, "(null)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SHIP_LIBRARY_sketch_exists("ProfileLib", c.id), c.exists) << c.id;
        // The library is named profileLib here and ProfileLib in the line above: the case of its
        // first letter is ignored, unlike that of the ids.
        EXPECT_EQ(SHIP_LIBRARY_get_mk_size_attribute("profileLib", c.id), c.size) << c.id;
        EXPECT_EQ(PartId(c.id), c.partId) << c.id;
    }
    EXPECT_FALSE(SHIP_LIBRARY_sketch_exists("BeltLib", "FB_100x10"));
}

TEST_F(LibraryRecords, TheTemplatePartAnswersAndTheWorkPartComesBack) {
    const std::string libPath = ::testing::TempDir() + "records_lib.prt";
    std::remove(libPath.c_str());
    Vemo::PART_part* lib = PART_create_part(libPath.c_str(), PART_UNITS_METRIC);
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(lib), "MK_PART_TYPE", "lib_part");
    // Load creates the rule in m_part, so the pointers trade places around the call. They have to
    // be back before the checks and before the fixture is torn down.
    std::swap(m_part, lib);  // the rule goes into the library part
    Load(kAttributeRecords);
    std::swap(m_part, lib);
    CONTEXT_set_work_part(m_part);
    EXPECT_FALSE(SHIP_LIBRARY_sketch_exists("ProfileLib", "FB_100x10"));  // not yet a component
    // The attribute alone is not enough: while no component is marked as the template, the work
    // part itself answers.
    ASSERT_EQ(SHIP_LIBRARY_get_lib_template_occ(), OM_ask_object_tag(m_part));
    ASSY_add_component(m_part, "records_lib");
    EXPECT_EQ(SHIP_LIBRARY_get_lib_template_occ(), OM_ask_object_tag(lib));
    EXPECT_TRUE(SHIP_LIBRARY_sketch_exists("ProfileLib", "FB_100x10"));
    EXPECT_EQ(SHIP_LIBRARY_get_mk_size_attribute("ProfileLib", "FB_100x10"), 12.5);
    // The queries visit the template part and restore the work part themselves. The call below
    // differs: it leaves the template as the work part and returns the former one, so its caller
    // has to restore it.
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
    EXPECT_EQ(SHIP_LIBRARY_set_lib_template_as_work_occ(), OM_ask_object_tag(m_part));
    EXPECT_EQ(CONTEXT_ask_work_part(), lib);
}

TEST_F(LibraryRecords, RecordTextsQuoteWhatTheyPasteIntoRuleSource) {
    const double size = 5;
    const std::string text =
        Vemo::Ship::Library::RecordText("A\"}_B\\", {"{zan_line, {0,0,0}, {1,0,0},101,257,\"\"}"}, &size, "x\"y{");
    // Quotes and backslashes get a backslash in front, while the brace and the underscore can stay
    // as they are inside a quoted string. The curve text is pasted in unchanged.
    EXPECT_EQ(text,
              "{\"A\\\"}_B\\\\\",{{zan_line, {0,0,0}, {1,0,0},101,257,\"\"}}, {\"MK_SIZE\", 5.000000}, "
              "{\"MK_PART_ID\", \"x\\\"y{\"}}");
    // One more pair of braces turns the single record into a list. Evaluating it has to give back
    // the raw id, so the escaping is checked in both directions.
    Load(("{" + text + "}").c_str());
    EXPECT_TRUE(SHIP_LIBRARY_sketch_exists("ProfileLib", "A\"}_B\\"));
    EXPECT_EQ(PartId("A\"}_B\\"), "x\"y{");
    EXPECT_EQ(SHIP_LIBRARY_get_mk_size_attribute("ProfileLib", "A\"}_B\\"), 5.0);
}

TEST_F(LibraryRecords, ExtentsWidthsAndFlipOfRecords) {
    Load("{{\"NEG_1\", {{zan_line, {-50,-5,0}, {-20,-5,0},101,257,\"\"}, {zan_line, {-20,-5,0}, {-20,-1,0},101,257,\"\"}}},"
         " {\"FAR_1\", {{zan_line, {12000,0,0}, {12100,0,0},101,257,\"BASELINE\"},"
         "   {zan_line, {12000,0,0}, {12000,30,0},101,257,\"MOLDINGLINE\"}}},"
         " {\"FLIP_1\", {{zan_line, {0,0,0}, {-10,0,0},101,257,\"BaseLine\"},"
         "   {zan_line, {0,100,0}, {0,0,0},101,257,\"moldingline\"}}},"
         " {\"ARC_X\", {{zan_arc, 5, 350, 370, {10,0,0}, {1,0,0}, {0,1,0},101,257,\"\"}}},"
         " {\"ARC_Y\", {{zan_arc, 5, 80, 100, {0,10,0}, {1,0,0}, {0,1,0},101,257,\"\"}}},"
         " {\"ARC_MIN\", {{zan_line, {0,0,0}, {20,0,0},101,257,\"\"}, {zan_arc, 5, 170, 190, {0,0,0}, {1,0,0}, {0,1,0},101,257,\"\"}}},"
         " {\"ARC_TURNED\", {{zan_arc, 5, -10, 10, {0,0,0}, {0,1,0}, {-1,0,0},101,257,\"\"}}}}");
    // An axis on which nothing was measured reads 10000 to 0. NEG_1 and FAR_1 lie beyond these
    // values, so real curves must replace them rather than be compared with them. ARC_X passes 360
    // degrees, so x is 10 + 5 = 15. ARC_MIN passes 180 degrees and widens the line's 0 to 20 down
    // to -5. In ARC_TURNED the local x axis points along y, so its 0 degrees gives y 5.
    struct Case {
        const char* id;
        double xMin, xMax, yMin, yMax;
        bool flipped;
    } cases[] = {
        {"NEG_1", -50, -20, -5, -1, false},  // wholly at negative x
        {"FAR_1", 12000, 12100, 0, 30, false},
        {"FLIP_1", -10, 0, 0, 100, true},
        {"ARC_X", 15, 15, 10000, 0, false},  // only the x extreme at 0 degrees is passed
        {"ARC_Y", 10000, 0, 15, 15, false},
        {"ARC_MIN", -5, 20, 0, 0, false},
        {"ARC_TURNED", 10000, 0, 5, 5, false},  // turned a quarter: passes 90 degrees
    };
    for (const Case& c : cases) {
        double e[4];
        ASSERT_EQ(SHIP_LIBRARY_get_fixed_lib_section_dimensions("ProfileLib", c.id, &e[0], &e[1], &e[2], &e[3]), 0)
            << c.id;
        EXPECT_EQ(e[0], c.xMin) << c.id;
        EXPECT_EQ(e[1], c.xMax) << c.id;
        EXPECT_EQ(e[2], c.yMin) << c.id;
        EXPECT_EQ(e[3], c.yMax) << c.id;
        double w = 0, h = 0;
        // Starting from the opposite of the expected value makes the check fail if the query does
        // not write the flag.
        bool flipped = !c.flipped;
        ASSERT_EQ(SHIP_LIBRARY_get_fixed_lib_range("ProfileLib", c.id, &w, &h, &flipped), 0) << c.id;
        EXPECT_EQ(flipped, c.flipped) << c.id;
        // Width and height are plain differences, so an unmeasured axis gives 0 - 10000 = -10000
        // and not zero.
        EXPECT_EQ(w, c.xMax - c.xMin) << c.id;
        EXPECT_EQ(h, c.yMax - c.yMin) << c.id;
        EXPECT_EQ(SHIP_LIBRARY_sketch_is_flipped("ProfileLib", c.id), c.flipped) << c.id;
    }
}

// A record that is not there has no size: the queries answer the missing-
// sketch code and leave the caller's values alone, rather than answering
// the start values as if a record measured them.
TEST_F(LibraryRecords, MissingRecordsHaveNoSize) {
    Load("{{\"FLIP_1\", {{zan_line, {0,0,0}, {-10,0,0},101,257,\"BASELINE\"}}}}");
    struct Case {
        const char* library;
        const char* id;
    } cases[] = {
        {"ProfileLib", "flip_1"},  // ids are compared with their case
        {"ProfileLib", "missing"},
        {"NoSuchLib", "FLIP_1"},  // the library does not evaluate
    };
    for (const Case& c : cases) {
        // These values are ones no record here has, so a changed output is noticed even when the
        // error code is right.
        double e[4] = {1, 2, 3, 4};
        EXPECT_EQ(SHIP_LIBRARY_get_fixed_lib_section_dimensions(c.library, c.id, &e[0], &e[1], &e[2], &e[3]),
                  SHIP_LIBRARY_ERR_NO_SKETCH)
            << c.id;
        EXPECT_EQ(e[0], 1) << c.id;
        EXPECT_EQ(e[3], 4) << c.id;
        double w = 5, h = 6;
        bool flipped = true;
        EXPECT_EQ(SHIP_LIBRARY_get_fixed_lib_range(c.library, c.id, &w, &h, &flipped), SHIP_LIBRARY_ERR_NO_SKETCH)
            << c.id;
        EXPECT_EQ(w, 5) << c.id;
        EXPECT_EQ(h, 6) << c.id;
        EXPECT_TRUE(flipped) << c.id;
    }
}

// The names come from the library name alone, so no part or fixture is needed. Profiles are kept
// as records and have no set, hence the empty answer.
TEST(LibraryFeatureSets, EachFeatureKindHasItsSet) {
    EXPECT_EQ(SHIP_LIBRARY_feature_set_name("CutoutLib").str(), "RAREVIRE_CUTOUT_LIB");
    EXPECT_EQ(SHIP_LIBRARY_feature_set_name("WeldAlongLib").str(), "RAREVIRE_WELDALONG_LIB");
    EXPECT_EQ(SHIP_LIBRARY_feature_set_name("profileLib").str(), "");
}

}  // namespace
