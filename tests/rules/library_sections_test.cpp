// Library and plate sections placed in a frame: the curves made, the
// section's start and sense, the roles of its curves, edits in place over
// curves of an earlier generation, and identical placements.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/rules/ship_library.h"
#include "shipzr_fixture.h"
#include "vemo/csys.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/sc.h"
#include "vemo/sketch.h"
#include "vemo/update.h"

using Vemo::UString;

namespace {

// An L profile (base line along x, molding line down y to the corner), its
// mirror image, a triangle without roles and a record without curves.
const char* kSectionRecords =
    "{{\"L_90x9\", {{zan_line, {0,0,0}, {90,0,0},101,257,\"BASELINE\"},"
    "  {zan_line, {90,0,0}, {90,9,0},101,257,\"\"}, {zan_line, {90,9,0}, {9,9,0},101,257,\"TOPLINE\"},"
    "  {zan_line, {9,9,0}, {9,90,0},101,257,\"\"}, {zan_line, {9,90,0}, {0,90,0},101,257,\"\"},"
    "  {zan_line, {0,90,0}, {0,0,0},101,257,\"MoldingLine\"}}},"
    " {\"LM_90x9\", {{zan_line, {0,0,0}, {-90,0,0},101,257,\"BASELINE\"},"
    "  {zan_line, {-90,0,0}, {-90,9,0},101,257,\"\"}, {zan_line, {-90,9,0}, {0,9,0},101,257,\"\"},"
    "  {zan_line, {0,9,0}, {0,0,0},101,257,\"MOLDINGLINE\"}}},"
    " {\"TRI_1\", {{zan_line, {0,0,0}, {10,0,0},101,257,\"\"}, {zan_line, {10,0,0}, {10,10,0},101,257,\"\"},"
    "  {zan_line, {10,10,0}, {0,0,0},101,257,\"\"}}},"
    " {\"EMPTY_1\", {}}}";

// Places library records and plain plate rectangles into sections and reads the result back in
// world coordinates. The fixture fills the library before each test and builds one standing frame,
// in which a record point (u, v) lands at (100, u, v). A test makes its own section, places a
// record into it by id, then asks the section for its curves, start and sense, and the library for
// the curves' roles. Expected end points are record coordinates carried through the frame by hand.
// Some tests begin with a section that already holds lines, whose tags must survive while their
// geometry changes.
double Dist(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Sections are not shared through the fixture: placing into a section that already has members
// edits those members in place, so a leftover section would change what the next placement does.
class LibrarySections : public ShipZrTest::BridgeFixture {
protected:
    // If Create does not return 0, ASSERT_EQ leaves SetUp at once and GoogleTest skips the test
    // body, so no test runs with m_csys still NULL_TAG.
    void SetUp() override {
        BridgeFixture::SetUp();
        ASSERT_EQ(Create("root:", "orvo_ship_template_lib", "orvo_ship_template_lib",
                         {{"newProfiles", kSectionRecords}, {"newProfiles?", "true"}}),
                  0);
        // A frame standing in the y-z plane at x = 100: record x along y,
        // record y along z.
        const double o[3] = {100, 0, 0}, x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
        // The record corner (90, 9) of the L becomes (100, 90, 9): 100 from the origin, 90 along
        // world y, 9 along world z. The x and y directions differ from the world's, so a placement
        // that ignored the frame would show up in the end points.
        m_csys = CSYS_create(o, x, y);
    }
    // The record point placed in m_csys.
    static void Placed(double x, double y, double out[3]) {
        out[0] = 100;
        out[1] = x;
        out[2] = y;
    }
    // Gives six numbers per curve, start point then end point, in the order of the tags passed in.
    // The sense of a curve therefore counts in a comparison: the same line drawn backwards is not
    // equal.
    static std::vector<std::vector<double>> Ends(const std::vector<tag_t>& curves) {
        std::vector<std::vector<double>> out;
        for (tag_t c : curves) {
            double s[3], e[3], m[3];
            SHIP_UTILS_ask_curve_end_and_mid_points(c, s, e, m);
            std::vector<double> v{s[0], s[1], s[2], e[0], e[1], e[2]};
            // Rounding to six decimals lets the tests compare whole vectors with ==; an
            // 89.9999999996 from the kernel becomes 90.
            for (double& x : v) x = std::round(x * 1e6) / 1e6 + 0.0;  // no -0 or kernel noise
            out.push_back(v);
        }
        return out;
    }
    tag_t m_csys = NULL_TAG;
};

TEST_F(LibrarySections, AProfileStartsAtItsMoldingLineAndRunsDownIt) {
    const tag_t section = SC_create_section();
    double w = 0, h = 0;
    SHIP_LIBRARY_get_fixed_lib_section(section, "ProfileLib", "L_90x9", m_csys, &w, &h);
    // Both sizes are the extent of the record's own coordinates, 0 to 90 in x and 0 to 90 in y.
    // The 9 of the flange thickness does not enter.
    EXPECT_EQ(w, 90);
    EXPECT_EQ(h, 90);
    const std::vector<tag_t> curves = SC_section_ask_all_members(section);
    ASSERT_EQ(curves.size(), 6u);
    for (tag_t c : curves) {
        EXPECT_EQ(PART_ask_layer(c), SHIP_LIBRARY_LAYER);
        EXPECT_EQ(PART_ask_part_of_object(c), m_part);
    }
    EXPECT_FALSE(SC_section_is_associative(section));
    // The chain begins with the molding line and goes on with the base line.
    double mouldA[3], mouldB[3], corner[3];
    Placed(0, 90, mouldA);
    Placed(0, 0, corner);
    Placed(90, 0, mouldB);
    const auto ends = Ends(curves);
    // The molding line is the sixth line of the record, (0,90) to (0,0), yet it comes first in the
    // section, followed by the record's first line. The chain is turned round to begin there, and
    // no line is reversed.
    EXPECT_EQ(ends[0], (std::vector<double>{100, 0, 90, 100, 0, 0}));
    EXPECT_EQ(ends[1], (std::vector<double>{100, 0, 0, 100, 90, 0}));
    tag_t start = NULL_TAG;
    double at[3];
    ASSERT_TRUE(SC_section_ask_start(section, &start, at));
    EXPECT_EQ(start, curves[0]);
    EXPECT_LT(Dist(at, mouldA), 1e-9);  // the molding line's free end
    double d[3];
    ASSERT_TRUE(SC_section_ask_start_direction(section, d));
    // Record y lies along world z, so running down the molding line from 90 to 0 gives a negative
    // z component.
    EXPECT_LT(d[2], 0);  // away from the frame's y

    // Roles by position and by tag; the L is not flipped, its mirror is.
    SHIP_LIBRARY_curve_role_map_t byPosition, byTag;
    // The last argument chooses the key: false numbers the curves from 1 in section order, true
    // uses the curve's tag. The result tells whether the record is a mirrored profile.
    EXPECT_FALSE(SHIP_LIBRARY_get_profile_section_curve_to_attr_map(section, "ProfileLib", "L_90x9", m_csys,
                                                                    byPosition, false));
    SHIP_LIBRARY_get_profile_section_curve_to_attr_map(section, "ProfileLib", "L_90x9", m_csys, byTag, true);
    // Only three of the six lines carry a role, but each has an entry; a line without a role maps
    // to an empty text.
    EXPECT_EQ(byPosition.size(), 6u);
    // The role keeps the spelling of the record, here in mixed case, although the molding line is
    // recognised as the start whatever its case.
    EXPECT_EQ(byPosition[1].str(), "MoldingLine");
    EXPECT_EQ(byPosition[2].str(), "BASELINE");
    EXPECT_EQ(byTag[curves[0]].str(), "MoldingLine");
    EXPECT_EQ(byTag.count(curves[0]), 1u);
    SHIP_LIBRARY_curve_role_map_t mirror;
    // The flip is read from the record alone, so it is reported even though no curve matches. The
    // mirror's molding line, (0,9) to (0,0), runs along the longer one of the L, which shows that
    // overlapping is not enough for a match: the end points have to agree.
    EXPECT_TRUE(SHIP_LIBRARY_get_profile_section_curve_to_attr_map(section, "ProfileLib", "LM_90x9", m_csys, mirror,
                                                                   false));
    EXPECT_TRUE(mirror.empty());  // none of its lines lies on the placed curves
    SHIP_LIBRARY_curve_role_map_t none;
    // Asking the roles of an unknown record gives false and an empty map, where placing the same
    // record raises an exception.
    EXPECT_FALSE(SHIP_LIBRARY_get_profile_section_curve_to_attr_map(section, "ProfileLib", "NONE", m_csys, none, false));
    EXPECT_TRUE(none.empty());
}

TEST_F(LibrarySections, WithoutRolesTheFirstLineStartsAndTheSenseTurns) {
    const tag_t section = SC_create_section();
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, o[3] = {0, 0, 0};
    double w = 0, h = 0;
    // The vector form takes x, y and then the origin, while CSYS_create takes the origin first.
    // All are plain double arrays, so the compiler accepts them in the wrong order.
    SHIP_LIBRARY_get_fixed_lib_section_via_vectors(section, "ProfileLib", "TRI_1", x, y, o, &w, &h);
    const std::vector<tag_t> curves = SC_section_ask_all_members(section);
    ASSERT_EQ(curves.size(), 3u);
    tag_t start = NULL_TAG;
    double at[3], d[3];
    ASSERT_TRUE(SC_section_ask_start(section, &start, at));
    // With no molding line to start from, the record's first line, (0,0) to (10,0), takes that
    // part.
    EXPECT_EQ(start, curves[0]);
    const double a2[3] = {10, 0, 0};
    EXPECT_LT(Dist(at, a2), 1e-9);  // reversed: it leaves the first line's end
    ASSERT_TRUE(SC_section_ask_start_direction(section, d));
    // The section leaves (10,0) towards (0,0), against the sense in which the record draws the
    // line.
    EXPECT_LT(d[0], 0);
}

TEST_F(LibrarySections, MissingRecordsAndRecordsWithoutCurvesRaise) {
    // The three ids fail for different reasons: no such record, a record with an empty curve list,
    // and an existing id in the wrong case. The last one shows that ids are compared with regard
    // to case.
    for (const char* id : {"NONE", "EMPTY_1", "l_90x9"}) {
        const tag_t section = SC_create_section();
        // The -1 values can come from no placement, so finding them afterwards proves that the
        // sizes were not written before the exception.
        double w = -1, h = -1;
        try {
            SHIP_LIBRARY_get_fixed_lib_section(section, "ProfileLib", id, m_csys, &w, &h);
            ADD_FAILURE() << id << " placed";
        } catch (const Vemo::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), SHIP_LIBRARY_ERR_NO_SKETCH) << id;
        }
        EXPECT_EQ(w, -1) << id;
        EXPECT_TRUE(SC_section_ask_all_members(section).empty()) << id;
        // The work part has to be the same after the exception as before it, or later calls would
        // work in another part.
        EXPECT_EQ(CONTEXT_ask_work_part(), m_part) << id;
    }
    // A library that does not evaluate leaves everything as it was.
    const tag_t section = SC_create_section();
    double w = -1, h = -1;
    // An unknown library is passed over without an exception, unlike an unknown record in a known
    // library. A caller notices it only by the untouched sizes and the empty section.
    SHIP_LIBRARY_get_fixed_lib_section(section, "NoSuchLib", "L_90x9", m_csys, &w, &h);
    EXPECT_EQ(w, -1);
    EXPECT_TRUE(SC_section_ask_all_members(section).empty());
}

TEST_F(LibrarySections, ArcsAreMadeInThePlacedPlane) {
    const tag_t section = SC_create_section();
    double w = 0, h = 0;
    // Adds to the library that SetUp has already filled with profiles. The arc has radius 5 about
    // (15,0) and runs from 0 to 180 degrees, so it goes from (20,0) over (15,5) to (10,0) and
    // closes the shape with the line.
    ASSERT_EQ(Create("root:", "orvo_ship_template_lib", "orvo_ship_template_lib",
                     {{"newBelts", "{{\"BULB_2\", {{zan_line, {10,0,0}, {20,0,0},101,257,\"\"},"
                                   " {zan_arc, 5, 0, 180, {15,0,0}, {1,0,0}, {0,1,0},101,257,\"\"}}}}"},
                      {"newBelts?", "true"}}),
              0);
    SHIP_LIBRARY_get_fixed_lib_section(section, "BeltLib", "BULB_2", m_csys, &w, &h);
    const std::vector<tag_t> curves = SC_section_ask_all_members(section);
    ASSERT_EQ(curves.size(), 2u);
    double s[3], e[3], m[3];
    SHIP_UTILS_ask_curve_end_and_mid_points(curves[1], s, e, m);
    const double top[3] = {100, 15, 5}, right[3] = {100, 20, 0}, left[3] = {100, 10, 0};
    EXPECT_LT(Dist(m, top), 1e-6);
    // Either end may be the start, because the test fixes where the arc lies and not its sense.
    EXPECT_LT(std::min(Dist(s, right), Dist(e, right)), 1e-6);
    EXPECT_LT(std::min(Dist(s, left), Dist(e, left)), 1e-6);
    // The line lies at height 0 and both arc ends do too, so 5 can only come from the top of the
    // arc. Measuring end points alone would give 0.
    EXPECT_EQ(h, 5);
}

TEST_F(LibrarySections, PlacingTheSameRecordAgainKeepsTheSection) {
    const tag_t section = SC_create_section();
    double w = 0, h = 0;
    SHIP_LIBRARY_get_fixed_lib_section(section, "ProfileLib", "L_90x9", m_csys, &w, &h);
    const std::vector<tag_t> before = SC_section_ask_all_members(section);
    // Counted after the first placement, so the number already includes the six lines of the
    // section.
    const std::size_t lines = OBJ_ask_objects_of_type(m_part, OBJ_TYPE_LINE).size();
    SHIP_LIBRARY_get_fixed_lib_section(section, "ProfileLib", "L_90x9", m_csys, &w, &h);
    // The tags themselves are compared: equal geometry on new curves would not do, since whatever
    // refers to the old curves has to go on finding them.
    EXPECT_EQ(SC_section_ask_all_members(section), before);
    UPDATE_do_update();  // the new curves were handed over for deletion
    EXPECT_EQ(OBJ_ask_objects_of_type(m_part, OBJ_TYPE_LINE).size(), lines);
}

TEST_F(LibrarySections, CurvesOfAnEarlierGenerationKeepTheirPlaces) {
    // An existing section of six lines whose legacy indices run backwards.
    std::vector<tag_t> old;
    for (int i = 0; i < 6; ++i) {
        // Six separate lines of length 1, stacked at z = 0 to 5. They form no chain and resemble
        // nothing in the record, so any L geometry found later was written by the placement.
        const double s[3] = {0, 0, static_cast<double>(i)}, e[3] = {1, 0, static_cast<double>(i)};
        old.push_back(CURVE_create_line(s, e));
        // The index runs against the order of creation: old[0] gets 5 and old[5] gets 0.
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(old.back(), "SA_LEGACY_CURVE_INDEX", std::to_string(5 - i).c_str());
    }
    const tag_t section = SC_create_section();
    SC_section_add_curves_rule(section, old, 1e-8, 1e-8, 1e-10, nullptr);
    double w = 0, h = 0;
    SHIP_LIBRARY_get_fixed_lib_section(section, "ProfileLib", "L_90x9", m_csys, &w, &h);
    const std::vector<tag_t> now = SC_section_ask_members(section, 0);
    ASSERT_EQ(now.size(), 6u);
    // Position i holds the old curve of legacy index i, with the record's
    // curve i (record order: no chain sort over earlier curves).
    const auto ends = Ends(now);
    // The tags are the old ones in index order, so now[0] is old[5] and now[5] is old[0].
    for (int i = 0; i < 6; ++i) EXPECT_EQ(now[i], old[5 - i]) << i;
    EXPECT_EQ(ends[0], (std::vector<double>{100, 0, 0, 100, 90, 0}));
    // The molding line stays sixth, as in the record, where a new section would have it first.
    EXPECT_EQ(ends[5], (std::vector<double>{100, 0, 90, 100, 0, 0}));
    tag_t start = NULL_TAG;
    ASSERT_TRUE(SC_section_ask_start(section, &start, nullptr));
    // The start follows the molding line and not the first position: it sits on the last member
    // here.
    EXPECT_EQ(start, old[0]);  // the molding line took the place of legacy index 5
}

TEST_F(LibrarySections, PlateRectanglesPerPlacementOption) {
    // The plate is 100 by 10 and its corner P0 lies at y = 0 in every case. Options 1, 2 and 5 lay
    // the long side along x, centred on the origin for 1 and starting there for 2 and 5; options 0
    // and -1 stand it along y.
    struct Case {
        int option;
        double x0, x1, y1;
        const char* along;  // role of the side P0-P1
    } cases[] = {
        {1, -50, 50, 10, "MOLDINGLINE"},
        {2, 0, 100, 10, "MOLDINGLINE"},
        {5, 0, 100, 10, "MOLDINGLINE"},
        {0, 0, 10, 100, "BASELINE"},
        {-1, 0, 10, 100, "BASELINE"},  // laid out as 0: the side along y is h long
    };
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, o[3] = {0, 0, 0};
    const tag_t csys = CSYS_create(o, x, y);
    for (const Case& c : cases) {
        const tag_t section = SC_create_section();
        SHIP_LIBRARY_get_plate_section(section, 100, 10, csys, c.option);
        const std::vector<tag_t> curves = SC_section_ask_all_members(section);
        ASSERT_EQ(curves.size(), 4u) << c.option;
        const auto ends = Ends(curves);
        // L0 from P3 down to P0, L1 along x, L2 up, L3 back.
        EXPECT_EQ(ends[0], (std::vector<double>{c.x0, c.y1, 0, c.x0, 0, 0})) << c.option;
        EXPECT_EQ(ends[1], (std::vector<double>{c.x0, 0, 0, c.x1, 0, 0})) << c.option;
        tag_t start = NULL_TAG;
        double at[3];
        ASSERT_TRUE(SC_section_ask_start(section, &start, at));
        // The start is L0 in each case, whichever role it has: the molding line for options 0 and
        // -1, the base line for the others.
        EXPECT_EQ(start, curves[0]);
        SHIP_LIBRARY_curve_role_map_t map;
        SHIP_LIBRARY_get_plate_section_curve_to_attr_map(section, 100, 10, csys, c.option, map, false);
        // Only L0 and L1 have entries. The two sides without a role are left out of the map, where
        // the map of a profile keeps them with an empty text.
        ASSERT_EQ(map.size(), 2u) << c.option;
        EXPECT_EQ(map[2].str(), c.along) << c.option;
        // The two roles change places with the layout, so that the molding line is on the side of
        // length 100 each time and the base line on the side of length 10.
        EXPECT_EQ(map[1].str(), std::string(c.along) == "BASELINE" ? "MOLDINGLINE" : "BASELINE") << c.option;
    }
}

TEST_F(LibrarySections, PlateOverEarlierCurvesTakesThemInTheirOrder) {
    std::vector<tag_t> old;
    for (int i = 0; i < 4; ++i) {
        const double s[3] = {0, 0, static_cast<double>(i)}, e[3] = {1, 0, static_cast<double>(i)};
        old.push_back(CURVE_create_line(s, e));
        // The indices run with the order of creation here, so the members keep their order and
        // only the assignment of the sides is tested.
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(old.back(), "SA_LEGACY_CURVE_INDEX", std::to_string(i).c_str());
    }
    const tag_t section = SC_create_section();
    SC_section_add_curves_rule(section, old, 1e-8, 1e-8, 1e-10, nullptr);
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, o[3] = {0, 0, 0};
    SHIP_LIBRARY_get_plate_section_via_vectors(section, 100, 10, x, y, o, 2);
    EXPECT_EQ(SC_section_ask_members(section, 0), old);
    const auto ends = Ends(old);
    // Over earlier curves the sides go round the other way: L0, then L3, with L1 last. A new
    // section would hold them as L0, L1, L2, L3.
    EXPECT_EQ(ends[0], (std::vector<double>{0, 10, 0, 0, 0, 0}));     // L0
    EXPECT_EQ(ends[1], (std::vector<double>{100, 10, 0, 0, 10, 0}));  // L3
    EXPECT_EQ(ends[3], (std::vector<double>{0, 0, 0, 100, 0, 0}));    // L1
}

TEST_F(LibrarySections, ALibraryCurveFindsItsPlacedCurve) {
    const tag_t section = SC_create_section();
    double w = 0, h = 0;
    SHIP_LIBRARY_get_fixed_lib_section(section, "ProfileLib", "L_90x9", m_csys, &w, &h);
    const double so[3] = {0, 0, 0}, sx[3] = {1, 0, 0}, sy[3] = {0, 1, 0};
    // The sketch lies in the record's own coordinates, not in the placed frame; the lookup carries
    // its curve through m_csys before comparing.
    const tag_t sketch = SKETCH_create(so, sx, sy);
    const double a[2] = {90, 9}, b[2] = {9, 9}, c[2] = {5, 5};
    const tag_t top = SKETCH_add_line(sketch, a, b, false);
    // Shares the end (90,9) with the top line but finishes at (5,5), so one common end point must
    // not count as a match.
    const tag_t stray = SKETCH_add_line(sketch, a, c, false);
    const tag_t placed = SHIP_LIBRARY_get_translated_output_curve(top, section, m_csys);
    ASSERT_NE(placed, NULL_TAG);
    EXPECT_EQ(Ends({placed})[0], (std::vector<double>{100, 90, 9, 100, 9, 9}));
    EXPECT_EQ(SHIP_LIBRARY_get_translated_output_curve(stray, section, m_csys), NULL_TAG);
}

}  // namespace
