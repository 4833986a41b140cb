// Sketches (placement, members of each kind, reference geometry, undo, saved
// parts) and extrude parameters (limit texts, records, limit updates).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>

#include "../kernel/kernel_bodies.h"
#include "vemo/attr.h"
#include "vemo/csys.h"
#include "vemo/curve_join.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/extrude.h"
#include "vemo/extrude_sheet.h"
#include "vemo/flatten.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/curve_conic.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/sc.h"
#include "vemo/sketch.h"

namespace sketch_extrude_test {

const double kPi = 3.14159265358979323846;

// Gives each test a new metric part of its own. Tests that save and reopen close all parts
// themselves, so they depend on the path staying known for the whole test.
class SketchTest : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        // One file per test and process: ctest runs the tests side by side.
        m_path = ::testing::TempDir() + "modeling_sketch_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                 std::to_string(::getpid()) + ".prt";
        // A process number can come round again, so a file an earlier run left under the same name
        // is removed first. The result is ignored, since normally there is no such file.
        std::remove(m_path.c_str());
        m_part = PART_create_part(m_path.c_str(), PART_UNITS_METRIC);
    }
    // Closes the parts but leaves a saved file in the temporary directory; the removal in SetUp
    // takes care of one with the same name.
    void TearDown() override { PART_close_all(); }
    std::string m_path;
    // Set once in SetUp and not renewed when a test closes the parts, so after a reopening use the
    // pointer that PART_open returns.
    PART_part* m_part = nullptr;
};

// The axes given need be neither unit length nor square to each other: x sets the direction, and y
// only the side of the plane.
TEST_F(SketchTest, PlacementIsMadeOrthonormalAndMapsSketchPoints) {
    // The unit x is (1, 0, 0). Taking the part of y along it, 1, out of (1, 3, 0) leaves (0, 3,
    // 0), which scales to (0, 1, 0).
    double o[3] = {10, 20, 30}, x[3] = {2, 0, 0}, y[3] = {1, 3, 0};
    tag_t s = SKETCH_create(o, x, y);
    double so[3], sx[3], sy[3];
    SKETCH_ask_placement(s, so, sx, sy);
    EXPECT_DOUBLE_EQ(sx[0], 1.0);
    EXPECT_NEAR(sy[0], 0.0, 1e-15);
    EXPECT_NEAR(sy[1], 1.0, 1e-15);
    // The third coordinate runs along the sketch normal, here z, so the point lands at 10 + 1, 20
    // + 2 and 30 + 3.
    double p[3] = {1, 2, 3}, m[3];
    SKETCH_map_to_model(s, p, m);
    EXPECT_NEAR(m[0], 11, 1e-12);
    EXPECT_NEAR(m[1], 22, 1e-12);
    EXPECT_NEAR(m[2], 33, 1e-12);
    // Parallel to x: once its part along x is taken out nothing remains to give a second axis.
    double bad[3] = {4, 0, 0};
    EXPECT_EQ(kt::CodeOf([&] { SKETCH_create(o, x, bad); }), SKETCH_ERR_BAD_CURVE);
}

// Sketches and coordinate systems square their axes the same way and refuse
// the same degenerate pairs, each with its own code.
TEST_F(SketchTest, CoordinateSystemsAreMadeOrthonormalAndRefuseDegenerateAxes) {
    double o[3] = {1, 2, 3}, x[3] = {2, 0, 0}, y[3] = {1, 3, 0};
    double co[3], m[9];
    ASSERT_TRUE(CSYS_ask(CSYS_create(o, x, y), co, m));
    // The same skew axes as in the placement test square up to the model axes, the third being x
    // cross y.
    const double expected[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], expected[i], 1e-15) << i;
    EXPECT_EQ(co[2], 3.0);

    // The last case points y against x, at -2 times x, so opposite directions must count as
    // parallel too.
    struct Case {
        const char* what;
        double x[3], y[3];
    } cases[] = {
        {"zero x", {0, 0, 0}, {0, 1, 0}},
        {"zero y", {1, 0, 0}, {0, 0, 0}},
        {"y along x", {1, 1, 0}, {-2, -2, 0}},
    };
    // Each pair goes through both services, so a change to the check in one of them alone shows up
    // here.
    for (const Case& c : cases) {
        EXPECT_EQ(kt::CodeOf([&] { SKETCH_create(o, c.x, c.y); }), SKETCH_ERR_BAD_CURVE) << c.what;
        EXPECT_EQ(kt::CodeOf([&] { CSYS_create(o, c.x, c.y); }), CSYS_ERR_BAD_AXES) << c.what;
    }
}

// The modelling services share one block of codes; each code they raise
// reads as its own message rather than as an unknown code.
TEST(ModelingCodes, RaisedCodesOfTheSharedBlockHaveMessages) {
    const int codes[] = {FLAT_ERR_NO_FACES,       FLAT_ERR_FAILED,       FLAT_ERR_NOT_FLATTENING,
                         SKETCH_ERR_NOT_SKETCH,   SKETCH_ERR_BAD_CURVE,  SKETCH_ERR_NOT_MEMBER,
                         EXTRUDE_ERR_NOT_EXTRUDE, EXTRUDE_ERR_BAD_LIMIT, CURVE_ERR_JOIN_FAILED,
                         CSYS_ERR_BAD_AXES,       EXTRUDE_ERR_NO_SHEET,  EXTRUDE_ERR_NOT_CLOSED,
                         EXTRUDE_ERR_NO_TARGET,   EXTRUDE_ERR_CUT_FAILED};
    // EXPECT rather than ASSERT lets one run list every code that lacks a message, with its
    // number.
    for (int code : codes)
        EXPECT_TRUE(ERROR_has_message(code)) << code;
}

// The plate and stiffener geometry raise host codes of their own block and
// two placement blocks; none may reach the user as an unknown code.
TEST(ModelingCodes, PlateAndStiffenerGeometryCodesHaveMessages) {
    const int codes[] = {MODL_ERR_NO_SECTION,       MODL_ERR_OFFSET_SHEET,      MODL_ERR_NO_DIRECTION,
                         MODL_ERR_TOLERANCE_TOO_SMALL, MODL_ERR_COMBINE_OFFSET_CURVES, MODL_ERR_NO_EVALUATOR,
                         MODL_ERR_SECTION_CURVES,   MODL_ERR_KERNEL_QUERY,      MODL_ERR_SECTION_SKETCH,
                         MODL_ERR_PLACEMENT_UNITE,  MODL_ERR_IMPRINT_LOOP,      MODL_ERR_END_CAPS,
                         MODL_ERR_ANCHOR_POINT,     MODL_ERR_PLACEMENT_OFFSET,  MODL_ERR_PLACEMENT_EXTEND};
    for (int code : codes) EXPECT_TRUE(ERROR_has_message(code)) << code;
}

// Adds one member of each kind and a reference line, then checks order, kind and ends, and that
// wrong kinds of object are refused with the code that fits.
TEST_F(SketchTest, MembersOfEveryKindReadBackWithTheirEnds) {
    double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t s = SKETCH_create(o, x, y);
    double a[2] = {0, 0}, b[2] = {10, 0}, c[2] = {10, 5};
    tag_t line = SKETCH_add_line(s, a, b, false);
    tag_t ref = SKETCH_add_line(s, a, c, true);
    // Centre (10, 5) and radius 5, from -90 to 0 degrees: it starts below the centre at (10, 0)
    // and ends to its right at (15, 5).
    tag_t arc = SKETCH_add_arc(s, c, 5, -kPi / 2, 0, false);
    // The first kPi / 2 turns the major axis onto y and the last two angles are the range. Angle 0
    // gives (0, 4), and a quarter turn on gives the minor radius along -x, (-2, 0).
    tag_t ell = SKETCH_add_ellipse(s, a, 4, 2, kPi / 2, 0, kPi / 2, false);
    // The coordinates are a flat list of x, y pairs: (0, 0), (1, 1) and (2, 0). The curve ends at
    // the first and last pair.
    tag_t spl = SKETCH_add_spline(s, {0, 0, 1, 1, 2, 0}, false);
    // Members come back in the order they were added, and reference geometry is listed among them
    // rather than left out.
    EXPECT_EQ(SKETCH_ask_geometry(s), (std::vector<tag_t>{line, ref, arc, ell, spl}));
    EXPECT_TRUE(SKETCH_is_reference(ref));
    EXPECT_FALSE(SKETCH_is_reference(line));
    EXPECT_EQ(SKETCH_ask_sketch_of_curve(arc), s);
    struct Row {
        tag_t curve;
        int kind;
        double start[2], end[2];
    };
    const Row rows[] = {{line, SKETCH_CURVE_LINE, {0, 0}, {10, 0}},
                        {arc, SKETCH_CURVE_ARC, {10, 0}, {15, 5}},
                        {ell, SKETCH_CURVE_ELLIPSE, {0, 4}, {-2, 0}},  // major axis along y
                        {spl, SKETCH_CURVE_SPLINE, {0, 0}, {2, 0}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        EXPECT_EQ(SKETCH_ask_curve_kind(r.curve), r.kind);
        double s0[3], s1[3];
        SKETCH_ask_curve_ends(r.curve, s0, s1);
        // Ends of arcs and ellipses come from sines and cosines, and the cosine of a rounded kPi /
        // 2 is not exactly 0, hence a tolerance instead of equality.
        EXPECT_NEAR(s0[0], r.start[0], 1e-12);
        EXPECT_NEAR(s0[1], r.start[1], 1e-12);
        EXPECT_NEAR(s1[0], r.end[0], 1e-12);
        EXPECT_NEAR(s1[1], r.end[1], 1e-12);
    }
    // Members carry attributes like any object of the part.
    Vemo::Attr::SetUserAttribute(line, "", "MK_TYPE", Vemo::Attr::Value(Vemo::UString("TAPER")));
    EXPECT_TRUE(Vemo::Attr::HasUserAttribute(line, "MK_TYPE", Vemo::Attr::TYPE_STRING));
    // Refused curves: an arc of radius 0, and below it a spline given a single point.
    EXPECT_EQ(kt::CodeOf([&] { SKETCH_add_arc(s, c, 0, 0, 1, false); }), SKETCH_ERR_BAD_CURVE);
    EXPECT_EQ(kt::CodeOf([&] { SKETCH_add_spline(s, {0, 0}, false); }), SKETCH_ERR_BAD_CURVE);
    // The arc has to be refused for its kind before the outputs matter, as both are null here.
    EXPECT_EQ(kt::CodeOf([&] { SKETCH_ask_line(arc, nullptr, nullptr); }), SKETCH_ERR_BAD_CURVE);
    // A member does not stand for its sketch, and in the next check a sketch does not count as one
    // of its own members.
    EXPECT_EQ(kt::CodeOf([&] { SKETCH_ask_geometry(line); }), SKETCH_ERR_NOT_SKETCH);
    EXPECT_EQ(kt::CodeOf([&] { SKETCH_ask_curve_kind(s); }), SKETCH_ERR_NOT_MEMBER);
}

// Covers the two ways a sketch's member list is restored: by undo within the session and by
// loading from the file.
TEST_F(SketchTest, UndoRemovesAddedMembersAndSavedSketchesLoadBack) {
    double o[3] = {1, 2, 3}, x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
    tag_t s = SKETCH_create(o, x, y);
    double a[2] = {0, 0}, b[2] = {3, 4};
    SKETCH_add_line(s, a, b, false);
    // Set after the first line and before the second, so the undo takes back the second line
    // alone.
    int mark = UNDO_ZAN_set_mark(0, "add");
    SKETCH_add_line(s, b, a, true);
    EXPECT_EQ(SKETCH_ask_geometry(s).size(), 2u);
    UNDO_ZAN_undo_to_mark(mark, "add");
    EXPECT_EQ(SKETCH_ask_geometry(s).size(), 1u);

    PART_save(m_part);
    // With all parts closed, the reopening has to read the file. Tags from before are not used
    // again; the sketch is looked up by its type.
    PART_close_all();
    PART_part* loaded = PART_open(m_path.c_str());
    std::vector<tag_t> sketches = OBJ_ask_objects_of_type(loaded, OBJ_TYPE_SKETCH);
    ASSERT_EQ(sketches.size(), 1u);
    double lo[3], lx[3], ly[3];
    SKETCH_ask_placement(sketches[0], lo, lx, ly);
    EXPECT_DOUBLE_EQ(lo[2], 3);
    EXPECT_DOUBLE_EQ(ly[2], 1);
    std::vector<tag_t> members = SKETCH_ask_geometry(sketches[0]);
    ASSERT_EQ(members.size(), 1u);
    double e0[3], e1[3];
    SKETCH_ask_line(members[0], e0, e1);
    // The line that was kept ends at (3, 4). The undone one ran the other way and ended at (0, 0),
    // so this also tells which of the two was saved.
    EXPECT_DOUBLE_EQ(e1[1], 4);
}

// A record deleted under a mark keeps its bodies until the deletion is kept
// for good: undo brings the record back with them; closing the outermost mark
// frees the record, whose bodies then go for good, beyond the reach of the
// marks still open.
TEST_F(SketchTest, FlatteningRecordsDeletedUnderAMarkComeBackOrLoseTheirBodiesForGood) {
    tag_t box = kt::MakeBox();
    tag_t top = kt::FaceFacing(box, 0, 0, 1);
    const double start[3] = {0, 0, 4000};
    tag_t record = FLAT_create_flattening({top}, top, start, start, FLAT_parms_s{});
    std::vector<tag_t> bodies = FLAT_ask_bodies(record);
    // An ASSERT, because the checks below index the first body.
    ASSERT_EQ(bodies.size(), 1u);
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "delete");
    OM_delete_object(TAG_ask_pointer_of_tag(record));
    // While the deletion can still be undone, the record must already have stopped answering as a
    // flattening.
    EXPECT_FALSE(FLAT_is_flattening(record));
    ASSERT_EQ(UNDO_ZAN_undo_to_mark(mark, nullptr), 0);
    EXPECT_TRUE(FLAT_is_flattening(record));
    EXPECT_TRUE(kt::Alive(bodies[0]));
    // Undoing to the mark did not remove it, so this second deletion is again recorded under it.
    OM_delete_object(TAG_ask_pointer_of_tag(record));
    // Set after the deletion, so undoing to this mark covers only later changes and cannot bring
    // the record back.
    int later = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "later");
    // Drops the outer mark without undoing, which keeps the deletion for good. The body must go at
    // this point, although the later mark is still open.
    ASSERT_EQ(UNDO_ZAN_delete_mark(mark, nullptr), 0);
    EXPECT_FALSE(kt::Alive(bodies[0]));
    ASSERT_EQ(UNDO_ZAN_undo_to_mark(later, nullptr), 0);
    EXPECT_FALSE(kt::Alive(bodies[0]));
    ASSERT_EQ(UNDO_ZAN_delete_mark(later, nullptr), 0);
    // With the last mark gone nothing can be undone any more, so the log must be empty.
    EXPECT_EQ(UNDO_ZAN_ask_log_length(), 0u);
    QG_ENTITY_delete(1, &box);
}

TEST_F(SketchTest, ExtrudeLimitTextsReadIntoLimits) {
    tag_t part = OM_ask_object_tag(m_part);
    // Gives the text "p1 + 3" below an expression to refer to.
    EXP_create_exp(part, "p1", "7", "mm");
    struct Row {
        const char* start;
        const char* end;
        int startType, endType;
        bool symmetric;
    };
    // SYMMETRIC is written in the start text but is not a limit type of its own: both limits read
    // as distances and the symmetric flag is set.
    const Row rows[] = {{"0", "p1 + 3", EXTRUDE_LIMIT_DISTANCE, EXTRUDE_LIMIT_DISTANCE, false},
                        {"UNTIL_NEXT", "THROUGH_ALL", EXTRUDE_LIMIT_UNTIL_NEXT, EXTRUDE_LIMIT_THROUGH_ALL, false},
                        {"SYMMETRIC", "12", EXTRUDE_LIMIT_DISTANCE, EXTRUDE_LIMIT_DISTANCE, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.start);
        EXTRUDE_data_s d;
        EXTRUDE_init_data(&d);
        d.start_text = r.start;
        d.end_text = r.end;
        EXTRUDE_read_data(&d);
        EXPECT_EQ(d.limits[0].type, r.startType);
        EXPECT_EQ(d.limits[1].type, r.endType);
        EXPECT_EQ(d.symmetric, r.symmetric);
    }
    // Only the end text is set from here on, so the start text must be readable as
    // EXTRUDE_init_data leaves it.
    EXTRUDE_data_s d;
    EXTRUDE_init_data(&d);
    // The object follows the keyword as its tag in decimal. The part's own tag serves, being one
    // that is sure to exist.
    d.end_text = "UNTIL_SELECTED " + std::to_string(part);
    EXTRUDE_read_data(&d);
    EXPECT_EQ(d.limits[1].object, part);
    // The start text has not changed since the read that succeeded, so each refusal is due to the
    // end text.
    for (const char* bad : {"", "nonsense +", "UNTIL_SELECTED 999999"}) {
        SCOPED_TRACE(bad);
        d.end_text = bad;
        EXPECT_EQ(kt::CodeOf([&] { EXTRUDE_read_data(&d); }), EXTRUDE_ERR_BAD_LIMIT);
    }
}

TEST_F(SketchTest, ExtrudeRecordsKeepTheirSectionAndTakeNewLimits) {
    double dir[3] = {0, 0, 1};
    // The section is kept as the tag given: 1234 is just a number here and must read back
    // unchanged.
    FEATURE_RECORD* rec = EXTRUDE_create(1234, dir, "0", "25");
    Vemo::EXTRUDE_parms* parms = EXTRUDE_ask_parms(rec);
    ASSERT_NE(parms, nullptr);
    EXPECT_EQ(EXTRUDE_ask_section(parms), 1234u);
    EXTRUDE_limit_s limits[2];
    // Starts as true so that the check below fails if the call leaves it unwritten.
    bool symmetric = true;
    EXTRUDE_ask_limits(parms, limits, &symmetric);
    EXPECT_FALSE(symmetric);
    EXPECT_EQ(limits[1].distance_text, "25");
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(limits[1].distance), 25);
    // Remembered to show that the update edits this expression in place; anything that refers to
    // the limit's expression would lose it if a new one were made.
    Vemo::EXP_expression* endExp = limits[1].distance;

    EXTRUDE_data_s d;
    EXTRUDE_init_data(&d);
    d.start_text = "-5";
    d.end_text = "40";
    EXTRUDE_read_data(&d);
    EXTRUDE_update_limits(parms, 2, d.limits, d.symmetric);
    EXTRUDE_ask_limits(parms, limits, &symmetric);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(limits[0].distance), -5);
    EXPECT_EQ(limits[1].distance, endExp) << "the limit keeps its expression";
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(limits[1].distance), 40);

    // A null record answers null, whereas updating the limits of null parameters raises an error.
    EXPECT_EQ(EXTRUDE_ask_parms(nullptr), nullptr);
    EXPECT_EQ(kt::CodeOf([&] { EXTRUDE_update_limits(nullptr, 1, d.limits, false); }), EXTRUDE_ERR_NOT_EXTRUDE);
}

}  // namespace sketch_extrude_test

namespace sketch_extrude_test {

// An element added by a rule carries tolerances and perhaps a help point, and one added plainly
// has neither. Both kinds must survive replacement, reset and undo.
TEST_F(SketchTest, SectionRulesKeepTolerancesHelpPointsAndStart) {
    double a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {10, 5, 0};
    tag_t l1 = CURVE_create_line(a, b), l2 = CURVE_create_line(b, c);
    tag_t section = SC_create_section();
    double help[3] = {1, 2, 3};
    // The three tolerances read back in the order given here, as entries 0, 1 and 2.
    SC_section_add_curves_rule(section, {l1, l2}, 1e-8, 2e-8, 1e-10, help);
    SC_section_add_element(section, {l2});
    ASSERT_EQ(SC_section_ask_element_count(section), 2);
    double tol[3], point[3];
    SC_section_ask_rule_tolerances(section, 0, tol);
    EXPECT_DOUBLE_EQ(tol[1], 2e-8);
    EXPECT_DOUBLE_EQ(tol[2], 1e-10);
    EXPECT_TRUE(SC_section_ask_help_point(section, 0, point));
    EXPECT_DOUBLE_EQ(point[2], 3);
    SC_section_ask_rule_tolerances(section, 1, tol);
    // Element 1 was added without a rule, so its tolerances are 0 and it has no help point.
    EXPECT_DOUBLE_EQ(tol[0], 0.0);
    EXPECT_FALSE(SC_section_ask_help_point(section, 1, point));
    // Lists the members element by element. A curve in two elements appears twice, since
    // duplicates are not merged.
    EXPECT_EQ(SC_section_ask_all_members(section), (std::vector<tag_t>{l1, l2, l2}));

    SC_section_replace_members(section, 0, {l2});
    EXPECT_EQ(SC_section_ask_members(section, 0), (std::vector<tag_t>{l2}));
    EXPECT_EQ(SC_section_ask_members(section, 1), (std::vector<tag_t>{l2}));
    SC_section_ask_rule_tolerances(section, 0, tol);
    EXPECT_DOUBLE_EQ(tol[1], 2e-8) << "the rule keeps its tolerances";

    // Set before the start is given, so one undo takes back both the reset and the start: the two
    // elements return, but no start does.
    int mark = UNDO_ZAN_set_mark(0, "section");
    SC_section_set_start(section, l2, c);
    tag_t start = 0;
    EXPECT_TRUE(SC_section_ask_start(section, &start, point));
    EXPECT_EQ(start, l2);
    EXPECT_DOUBLE_EQ(point[1], 5);
    SC_section_reset(section);
    EXPECT_EQ(SC_section_ask_element_count(section), 0);
    EXPECT_FALSE(SC_section_ask_start(section, &start, point));
    UNDO_ZAN_undo_to_mark(mark, "section");
    EXPECT_EQ(SC_section_ask_element_count(section), 2);
    EXPECT_FALSE(SC_section_ask_start(section, &start, point));
}

TEST_F(SketchTest, ChainedElementsListTheObjectsTheyCameFrom) {
    double a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {10, 5, 0};
    tag_t l1 = CURVE_create_line(a, b), l2 = CURVE_create_line(b, c);
    tag_t from1 = CURVE_create_line(a, c), from2 = CURVE_create_line(c, a);
    tag_t section = SC_create_section();
    SC_section_add_curves_rule(section, {l1}, 1e-8, 1e-8, 1e-10, nullptr);
    // Takes the source objects first and the curves chained from them second. Only the curves
    // become members; the sources are kept for asking later.
    SC_section_add_chained_rule(section, {from1, from2}, {l1, l2}, 1e-8, 2e-8, 1e-10, nullptr);
    // An empty list of sources still makes a chained element, so callers must tell "chained from
    // nothing" from "not chained" by the returned flag and not by the list.
    SC_section_add_chained_rule(section, {}, {l2}, 1e-8, 1e-8, 1e-10, nullptr);
    SC_section_add_element(section, {l1});
    struct Case {
        int element;
        bool chained;
        std::vector<tag_t> objects;
    } cases[] = {{0, false, {}}, {1, true, {from1, from2}}, {2, true, {}}, {3, false, {}}};
    for (const Case& c : cases) {
        // Starts with a stray entry to show that the list is replaced in each case, and emptied
        // even when the element is not chained.
        std::vector<tag_t> objects{99};
        EXPECT_EQ(SC_section_ask_chained_objects(section, c.element, &objects), c.chained) << c.element;
        EXPECT_EQ(objects, c.objects) << c.element;
    }
    EXPECT_EQ(SC_section_ask_members(section, 1), (std::vector<tag_t>{l1, l2}));
    double tol[3];
    SC_section_ask_rule_tolerances(section, 1, tol);
    EXPECT_DOUBLE_EQ(tol[1], 2e-8);
    // The section has elements 0 to 3, so 4 is the first index out of range.
    EXPECT_EQ(kt::CodeOf([&] { SC_section_ask_chained_objects(section, 4, nullptr); }), OM_ERR_INDEX_OUT_OF_RANGE);

    // Replacing members keeps what the element came from; a reset forgets it
    // and an undo brings it back.
    SC_section_replace_members(section, 1, {l2});
    std::vector<tag_t> objects;
    EXPECT_TRUE(SC_section_ask_chained_objects(section, 1, &objects));
    EXPECT_EQ(objects, (std::vector<tag_t>{from1, from2}));
    int mark = UNDO_ZAN_set_mark(0, "chained");
    SC_section_reset(section);
    // The new plain element takes index 0 after the reset, and the check below shows that it
    // inherits no sources from the elements before.
    SC_section_add_element(section, {l1});
    EXPECT_FALSE(SC_section_ask_chained_objects(section, 0, &objects));
    UNDO_ZAN_undo_to_mark(mark, "chained");
    EXPECT_TRUE(SC_section_ask_chained_objects(section, 1, &objects));
    EXPECT_EQ(objects, (std::vector<tag_t>{from1, from2}));
}

TEST(CurveConic, EllipsesRunFromTheMajorAxis) {
    // The location is (1, 0, 0), the axis z and the reference direction y, so the major radius
    // lies along y and angle 0 gives (1, 3, 0).
    QG_AXIS2_sf_t basis = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    tag_t e = 0;
    ASSERT_EQ(CURVE_make_ellipse(&basis, 3, 2, &e), 0);
    EXPECT_EQ(kt::ClassOf(e), QG_CLASS_ellipse);
    double p[3];
    QG_CURVE_eval(e, 0, 0, p);
    EXPECT_NEAR(p[1], 3, 1e-12);
    QG_CURVE_eval(e, kPi / 2, 0, p);
    EXPECT_NEAR(p[0], 1 - 2, 1e-12);  // towards axis x reference = -x
    // The major radius must not be smaller than the minor one; 1 with 2 is refused rather than
    // swapped.
    EXPECT_EQ(kt::CodeOf([&] { CURVE_make_ellipse(&basis, 1, 2, &e); }), QG_ERROR_bad_value);
}

}  // namespace sketch_extrude_test
