// Sketches copied into placements and sections, the taper line's chain
// order, deleting sections with their curves, extrude limits and the sketch
// as a minimum cut thickness.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "vemo/csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/om.h"
#include "vemo/extrude.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/profile.h"
#include "vemo/sc.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/update.h"

namespace {


// Checks the helpers that copy a sketch's curves through a frame into a section, and those that
// delete such sections, set extrude limits and widen a thickness to the sketch. Each test starts
// with an empty sketch in the xy plane at the origin, draws into it and reads the copies back from
// the section by their end points. A section that is still empty receives new curves; one that
// already has a rule keeps its curve tags and has their geometry replaced. Many checks therefore
// compare tags as well as coordinates.
class SketchUtils : public ::testing::Test {
protected:
    void SetUp() override {
        // No TearDown follows, so the parts of the test before are closed here.
        PART_close_all();
        PlateFx::NewPart("sketch_utils");
        double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        m_sketch = SKETCH_create(o, x, y);
    }
    // Takes sketch coordinates. A reference line is construction geometry, which the copying
    // leaves out.
    tag_t Line(double x0, double y0, double x1, double y1, bool reference = false) {
        double a[2] = {x0, y0}, b[2] = {x1, y1};
        return SKETCH_add_line(m_sketch, a, b, reference);
    }
    // Drops the middle point that the helper also returns; the tests need the ends alone.
    static void Ends(tag_t curve, double a[3], double b[3]) {
        double m[3];
        SHIP_UTILS_ask_curve_end_and_mid_points(curve, a, b, m);
    }
    // A rule instance whose links hold the curves, as the rule of an older
    // part's section.
    tag_t RuleOf(const std::vector<tag_t>& curves) {
        // Names below the root must differ, so the counter goes on across calls and tests: rule1,
        // rule2 and so on.
        static int serial = 0;
        std::string name = "rule" + std::to_string(++serial);
        PART_part* work = CONTEXT_ask_work_part();
        TEXT_p_t parent = TEXT_create("root:"), n = TEXT_create(name.c_str()), cls = TEXT_create("orvo_ship_parameter");
        EXPECT_EQ(KBL_create_child_rule(OM_ask_object_tag(work), parent, n, cls, 0, nullptr, nullptr, nullptr), 0);
        // The texts still belong to the caller after the rule is made.
        for (TEXT_p_t t : {parent, n, cls}) TEXT_free(t);
        // The new rule is fetched by its full chain, for example "root:rule1:", as the create call
        // returns only a status.
        Vemo::IM::Instance* rule =
            KBL_ask_part_from_name_chain(IM_ask_instance_manager(OM_ask_object_tag(work)), ("root:" + name + ":").c_str());
        // One link per curve, all under the same name, so the rule tells its curves apart by the
        // links and not by name.
        for (tag_t c : curves) KLINK_create(rule, "curve", KLINK_KIND_LINE, c, KLINK_CREATE_MODE_CREATED);
        return OM_ask_object_tag(rule);
    }
    tag_t m_sketch = 0;
};

TEST_F(SketchUtils, CopiesTheRealCurvesIntoThePlacementAndAnEmptySection) {
    Line(0, 0, 10, 0);
    Line(0, 0, 50, 50, true);  // reference geometry: never copied
    double c[2] = {10, 5};
    // Centre (10, 5) and radius 5 from -90 to 0 degrees: the arc runs from (10, 0) to (15, 5) in
    // the sketch.
    SKETCH_add_arc(m_sketch, c, 5, -M_PI / 2, 0, false);
    double e[2] = {0, 20};
    // Half axes 4 and 2 about (0, 20), from 0 to 180 degrees: from (4, 20) to (-4, 20).
    SKETCH_add_ellipse(m_sketch, e, 4, 2, 0, 0, M_PI, false);
    SKETCH_add_spline(m_sketch, {0, 0, 1, 1, 2, 0}, false);  // not a kind that is copied
    tag_t section = SC_create_section();
    // A sketch point (u, v) lands at origin + u x + v y = (100, u, v), so the line's end (10, 0)
    // becomes (100, 10, 0).
    double x[3] = {0, 1, 0}, y[3] = {0, 0, 1}, z[3] = {1, 0, 0}, origin[3] = {100, 0, 0};
    SHIP_STEEL_update_section_with_transformed_sketch_curves(m_sketch, x, y, z, origin, section);
    // All copies go into a single rule, however many curves the sketch has.
    ASSERT_EQ(SC_section_ask_element_count(section), 1);
    std::vector<tag_t> copies = SC_section_ask_members(section, 0);
    ASSERT_EQ(copies.size(), 3u) << "line, arc and ellipse; no gap for the reference line";
    double tol[3];
    SC_section_ask_rule_tolerances(section, 0, tol);
    EXPECT_DOUBLE_EQ(tol[0], 1e-8);
    EXPECT_DOUBLE_EQ(tol[1], 1e-8);
    EXPECT_DOUBLE_EQ(tol[2], 1e-10);
    tag_t start = 0;
    // The start point may be passed as null when only the curve is asked for.
    EXPECT_FALSE(SC_section_ask_start(section, &start, nullptr)) << "no taper line, no start";
    struct Row {
        double start[3], end[3];
    };
    const Row rows[] = {{{100, 0, 0}, {100, 10, 0}},   // the line
                        {{100, 10, 0}, {100, 15, 5}},  // the arc from -90 to 0 degrees
                        {{100, 4, 20}, {100, -4, 20}}};  // half the ellipse
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The copies are put on layer 257, whatever layer the sketch is on.
        EXPECT_EQ(PART_ask_layer(copies[i]), 257);
        double a[3], b[3];
        Ends(copies[i], a, b);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(a[k], rows[i].start[k], 1e-6);
            EXPECT_NEAR(b[k], rows[i].end[k], 1e-6);
        }
    }
}

TEST_F(SketchUtils, AProfileSketchPlacedAtACoordinateSystem) {
    Line(0, 0, 10, 0);
    double dir[3] = {0, 0, 1};
    FEATURE_RECORD* record = EXTRUDE_create(0, dir, "0", "10");
    // The function is given the feature and finds the sketch through this link. The extrude itself
    // has no section, as none is needed for that.
    SKETCH_set_feature(m_sketch, record);
    double origin[3] = {100, 0, 0}, x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
    tag_t csys = CSYS_create(origin, x, y);
    tag_t section = SC_create_section();
    // A null coordinate system is accepted and leaves the section untouched, so it does not even
    // gain an empty rule.
    SHIP_STEEL_update_profile_section_with_transformed_sketch_curves(OM_ask_object_tag(record), NULL_TAG, section);
    EXPECT_EQ(SC_section_ask_element_count(section), 0) << "no coordinate system, nothing happens";
    SHIP_STEEL_update_profile_section_with_transformed_sketch_curves(OM_ask_object_tag(record), csys, section);
    ASSERT_EQ(SC_section_ask_element_count(section), 1);
    std::vector<tag_t> copies = SC_section_ask_members(section, 0);
    ASSERT_EQ(copies.size(), 1u);
    double a[3], b[3];
    Ends(copies[0], a, b);
    const double start[3] = {100, 0, 0}, end[3] = {100, 10, 0};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a[k], start[k], 1e-6);
        EXPECT_NEAR(b[k], end[k], 1e-6);
    }
    EXPECT_EQ(PlateFx::CodeOf([&] {
                  // The sketch stands in for both the feature and the coordinate system and is of
                  // neither class, so the call is refused by an error.
                  SHIP_STEEL_update_profile_section_with_transformed_sketch_curves(m_sketch, m_sketch, section);
              }),
              OM_ERR_WRONG_CLASS);
}

TEST_F(SketchUtils, ASplineOnlySketchGivesAnEmptyRule) {
    SKETCH_add_spline(m_sketch, {0, 0, 1, 1, 2, 0}, false);
    tag_t section = SC_create_section();
    double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, origin[3] = {0, 0, 0};
    SHIP_STEEL_update_legacy_section_with_transformed_sketch_curves(m_sketch, x, y, z, origin, section);
    // The rule is added even though the spline leaves it nothing to hold. Code reading the section
    // must cope with a rule without members.
    ASSERT_EQ(SC_section_ask_element_count(section), 1);
    EXPECT_TRUE(SC_section_ask_members(section, 0).empty());
}

TEST_F(SketchUtils, TaperLineStartsTheChainAndTheSection) {
    // The lines are drawn out of order to show that the chain is sorted from the taper: first
    // (0,50)-(0,10), then (0,10)-(20,10), then (20,10)-(20,50).
    tag_t b = Line(20, 10, 20, 50);
    tag_t a = Line(0, 10, 20, 10);
    tag_t t = Line(0, 50, 0, 10);
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(t, "MK_TYPE", Vemo::UString("taper"));
    tag_t found = 0;
    ASSERT_TRUE(SHIP_UTILS_get_sketch_taper_curve(m_sketch, &found));
    EXPECT_EQ(found, t);
    (void)a;
    (void)b;
    tag_t section = SC_create_section();
    double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, origin[3] = {0, 0, 0};
    SHIP_STEEL_update_section_with_transformed_sketch_curves(m_sketch, x, y, z, origin, section);
    std::vector<tag_t> copies = SC_section_ask_members(section, 0);
    ASSERT_EQ(copies.size(), 3u);
    double p[3], q[3];
    Ends(copies[0], p, q);
    // The sum of both y values does not depend on which way a copy runs: 50 + 10 = 60 for the
    // taper, 10 + 10 = 20 for the line after it.
    EXPECT_NEAR(p[1] + q[1], 60, 1e-6) << "the taper copy comes first";
    Ends(copies[1], p, q);
    EXPECT_NEAR(p[1] + q[1], 20, 1e-6) << "then the curve meeting its near end";
    tag_t start = 0;
    double at[3];
    ASSERT_TRUE(SC_section_ask_start(section, &start, at));
    EXPECT_EQ(start, copies[0]);
    // The taper ends at (0, 50) and (0, 10). The next curve joins at the nearer end, so the
    // section has to start at the other one.
    EXPECT_NEAR(at[1], 50, 1e-6) << "the taper's end farther from the origin";

    // The same placement again: the section already shows these curves and
    // keeps them.
    SHIP_STEEL_update_section_with_transformed_sketch_curves(m_sketch, x, y, z, origin, section);
    // Repeating the call must not add a second rule, and the same tags must remain, so whatever
    // refers to these curves stays valid.
    EXPECT_EQ(SC_section_ask_element_count(section), 1);
    EXPECT_EQ(SC_section_ask_members(section, 0), copies);
}

TEST_F(SketchUtils, ASectionWithARuleKeepsItsCurvesAndTakesTheNewGeometryInPlace) {
    Line(0, 0, 10, 0);
    Line(10, 0, 10, 5);
    Line(10, 5, 0, 0);
    double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, here[3] = {0, 0, 0}, moved[3] = {0, 0, 100};
    // Looks at the start point only, which is enough because the three sides start at different
    // corners: (0,0), (10,0) and (10,5).
    auto runsFrom = [](tag_t curve, double x0, double y0, double z0) {
        double a[3], b[3];
        Ends(curve, a, b);
        return std::fabs(a[0] - x0) + std::fabs(a[1] - y0) + std::fabs(a[2] - z0) < 1e-6;
    };
    // Moved: the section's curves stay and show the new placement.
    tag_t section = SC_create_section();
    SHIP_STEEL_update_section_with_transformed_sketch_curves(m_sketch, x, y, z, here, section);
    std::vector<tag_t> first = SC_section_ask_members(section, 0);
    // The frame is the same but lies 100 higher, so the geometry changes while the tags may not.
    SHIP_STEEL_update_section_with_transformed_sketch_curves(m_sketch, x, y, z, moved, section);
    EXPECT_EQ(SC_section_ask_members(section, 0), first) << "the section keeps its own curves";
    EXPECT_TRUE(runsFrom(first[0], 0, 0, 100)) << "and they show the new placement";

    // A rule of two curves like the sketch's first two (in reverse order) and
    // one odd curve in front: the legacy form gives each matched curve its
    // own copy and the odd one what is left; the other form goes by position.
    struct Case {
        const char* what;
        bool legacy;
        // An index into the rule below, which holds the odd curve, then the second side, then the
        // first. By position, copy 0 goes to curve 0 and copy 2 to curve 2. By matching, copy 0
        // finds its like at index 2, copy 1 at index 1, and copy 2 is left with the odd curve at
        // index 0.
        int takesCopy0, takesCopy2;  // positions in the rule
    } cases[] = {{"by position", false, 0, 2}, {"matched to the rule's curves", true, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tag_t made = SC_create_section();
        SHIP_STEEL_update_section_with_transformed_sketch_curves(m_sketch, x, y, z, here, made);
        // These copies lie exactly where the next ones will, which is what lets the legacy form
        // match them.
        std::vector<tag_t> old = SC_section_ask_members(made, 0);
        double p[3] = {50, 50, 0}, q[3] = {60, 50, 0};
        std::vector<tag_t> rule = {CURVE_create_line(p, q), old[1], old[0]};
        tag_t target = SC_create_section();
        // The legacy form reads its curves from a rule instance, so that section is chained from
        // one; the other form takes a plain list.
        if (c.legacy)
            SC_section_add_chained_rule(target, {RuleOf(rule)}, rule, 1e-8, 1e-8, 1e-10, nullptr);
        else
            SC_section_add_curves_rule(target, rule, 1e-8, 1e-8, 1e-10, nullptr);
        if (c.legacy)
            SHIP_STEEL_update_legacy_section_with_transformed_sketch_curves(m_sketch, x, y, z, here, target);
        else
            SHIP_STEEL_update_section_with_transformed_sketch_curves(m_sketch, x, y, z, here, target);
        std::vector<tag_t> now = SC_section_ask_members(target, 0);
        ASSERT_EQ(now.size(), 3u);
        // Afterwards the members stand in the order of the sketch's copies, which need not be the
        // order they had in the rule.
        EXPECT_EQ(now[0], rule[c.takesCopy0]);
        EXPECT_EQ(now[2], rule[c.takesCopy2]);
        // Even the odd curve, drawn far away at (50, 50), must now show one of the triangle's
        // sides.
        EXPECT_TRUE(runsFrom(now[0], 0, 0, 0));
        EXPECT_TRUE(runsFrom(now[2], 10, 5, 0));
    }
    // The legacy form needs a section chained from a rule of as many curves
    // as the sketch copies.
    double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, d[3] = {0, 1, 0};
    // Two curves against the three sides of the triangle: the first section fails on the number,
    // the second because its rule is not a chained one.
    std::vector<tag_t> twoCurves = {CURVE_create_line(a, b), CURVE_create_line(a, d)};
    tag_t two = SC_create_section();
    SC_section_add_chained_rule(two, {RuleOf(twoCurves)}, twoCurves, 1e-8, 1e-8, 1e-10, nullptr);
    tag_t plain = SC_create_section();
    SC_section_add_curves_rule(plain, twoCurves, 1e-8, 1e-8, 1e-10, nullptr);
    for (tag_t section : {two, plain})
        EXPECT_EQ(PlateFx::CodeOf([&] {
                      // Both refusals raise the same code, so a caller cannot tell from it which
                      // of the two conditions failed.
                      SHIP_STEEL_update_legacy_section_with_transformed_sketch_curves(m_sketch, x, y, z, moved,
                                                                                     section);
                  }),
                  3685083);
}

TEST_F(SketchUtils, SketchOfAFeatureAndTheTaperLookups) {
    // A sketch passed in is handed straight back, so callers may give either a sketch or the
    // feature that owns it.
    EXPECT_EQ(SHIP_UTILS_get_sketch_rm_tag(m_sketch), m_sketch);
    double dir[3] = {0, 0, 1};
    FEATURE_RECORD* record = EXTRUDE_create(0, dir, "0", "10");
    SKETCH_set_feature(m_sketch, record);
    EXPECT_EQ(SHIP_UTILS_get_sketch_rm_tag(OM_ask_object_tag(record)), m_sketch);
    // Starts as a made-up tag so that the null below is seen to be written by the failed lookup.
    tag_t none = 5;
    EXPECT_FALSE(SHIP_UTILS_get_sketch_taper_curve(m_sketch, &none));
    EXPECT_EQ(none, NULL_TAG);
}

// A profile answers the first of its section builders; without any (an older
// profile not converted yet), or without a profile, there is none.
TEST_F(SketchUtils, SectionBuilderOfAProfile) {
    EXPECT_EQ(SHIP_UTILS_get_section_builder_of_profile(nullptr), NULL_TAG);
    Vemo::CM_profile* profile = CMP_create();
    EXPECT_EQ(SHIP_UTILS_get_section_builder_of_profile(profile), NULL_TAG);
    tag_t first = SC_create_section(), second = SC_create_section();
    CMP_add_section_builder(profile, first);
    CMP_add_section_builder(profile, second);
    // Adding a builder again changes nothing: the list stays free of repeats and keeps its order,
    // on which "the first" depends.
    CMP_add_section_builder(profile, first);
    EXPECT_EQ(CMP_ask_section_builder(profile), (std::vector<tag_t>{first, second}));
    EXPECT_EQ(SHIP_UTILS_get_section_builder_of_profile(profile), first);
    // A sketch is not a section, so it is refused by an exception and not merely ignored.
    EXPECT_THROW(CMP_add_section_builder(profile, m_sketch), Vemo::Error::Exception);
}

TEST_F(SketchUtils, DeletingSectionsWithTheirCurves) {
    double p0[3] = {0, 0, 0}, p1[3] = {10, 0, 0};
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        // Made anew in each pass, because the pass before has deleted its curves.
        tag_t c1 = CURVE_create_line(p0, p1), c2 = CURVE_create_line(p1, p0);
        tag_t section = SC_create_section();
        SC_section_add_curves_rule(section, {c1, c2}, 1e-8, 1e-8, 1e-10, nullptr);
        if (variant == 0) SHIP_STEEL_delete_section_and_parent_curves(section);
        if (variant == 1) SHIP_UTILS_delete_section_and_parent_curves(section);
        if (variant == 2) {
            double dir[3] = {0, 0, 1};
            // A null extrude is allowed and does nothing.
            SHIP_STEEL_delete_parent_curves_of_extrude(nullptr);  // nothing
            // This form reaches the section through the extrude, and the section has to go along
            // with the curves.
            SHIP_STEEL_delete_parent_curves_of_extrude(EXTRUDE_create(section, dir, "0", "5"));
        }
        EXPECT_TRUE(OBJ_is_alive(c1)) << "deleted by the next update";
        // The helpers only register the deletion; the objects live until this update runs, so tags
        // stay usable up to here.
        UPDATE_do_update();
        EXPECT_FALSE(OBJ_is_alive(c1));
        EXPECT_FALSE(OBJ_is_alive(c2));
        EXPECT_FALSE(OBJ_is_alive(section));
    }
}

TEST_F(SketchUtils, ExtrudeLimitsFromTexts) {
    double dir[3] = {0, 0, 1};
    Vemo::EXTRUDE_parms* parms = EXTRUDE_ask_parms(EXTRUDE_create(0, dir, "0", "10"));
    EXTRUDE_limit_s limits[2];
    // Starts as true so that the false after the first call proves that the flag was written.
    bool symmetric = true;
    // The two texts are the start and the end of the extrude, each put into the expression of its
    // limit.
    SHIP_UTILS_update_mswp_parms_limits("5", "30", parms);
    EXTRUDE_ask_limits(parms, limits, &symmetric);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(limits[0].distance), 5);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(limits[1].distance), 30);
    EXPECT_FALSE(symmetric);
    // The word in place of a start value switches to a symmetric extrude, and the second text then
    // becomes the first limit's distance. The second limit still holds the 30 from before, so it
    // must not be read while symmetric is set.
    SHIP_UTILS_update_mswp_parms_limits("SYMMETRIC", "15", parms);
    EXTRUDE_ask_limits(parms, limits, &symmetric);
    EXPECT_TRUE(symmetric);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(limits[0].distance), 15) << "only the first limit is written";
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(limits[1].distance), 30);
}

TEST_F(SketchUtils, ThicknessWidenedToTheSketch) {
    Line(0, 0, 20, 0);
    Line(20, 0, 20, 8);
    struct Case {
        double in, out;
    };
    // The sketch measures 20 by 8, and the larger extent counts, not the diagonal of about 21.5. A
    // smaller thickness grows to 20 and keeps its sign (-5 gives -20), a larger one is left alone
    // (30, -25), and 0 counts as positive.
    for (const Case& c : {Case{-5, -20}, Case{30, 30}, Case{5, 20}, Case{-25, -25}, Case{0, 20}}) {
        SCOPED_TRACE(c.in);
        double t = c.in;
        SHIP_UTILS_edit_thickness_to_match_sketch(m_sketch, &t);
        EXPECT_DOUBLE_EQ(t, c.out);
    }
}

}  // namespace
