// Sketch extents and the chain order of section curves.
#include <gtest/gtest.h>

#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/exp.h"
#include "vemo/om.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include <string>
#include <utility>
#include <vector>

namespace {


// The extremes expected here come from the first line and the arc alone. The line spans x 5 to 25
// at y 2, and the circle round (25, 12) with radius 10 spans x 15 to 35 and y 2 to 22, so together
// they give 5 to 35 and 2 to 22. The reference line reaching (100, -80) and the spline reaching
// (-40, 60) would each push an extreme outwards if they were measured.
TEST(ShipLibrarySketch, DimensionsOfTheNonReferenceLinesAndArcs) {
    PART_close_all();
    PlateFx::NewPart("library_sketch_dims");
    double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t s = SKETCH_create(o, x, y);
    // Left without values on purpose of the next check: the difference is read even after the
    // error code, so the call has to write its outputs when it finds nothing to measure.
    double minX, maxX, minY, maxY;
    EXPECT_EQ(SHIP_LIBRARY_get_sketch_dimensions(s, &minX, &maxX, &minY, &maxY), 3685058) << "an empty sketch";
    EXPECT_EQ(maxX - minX, 0.0) << "an empty sketch";
    double a[2] = {5, 2}, b[2] = {25, 2}, far[2] = {100, -80}, c[2] = {25, 12};
    SKETCH_add_line(s, a, b, false);
    SKETCH_add_line(s, a, far, true);              // reference: not measured
    // The arc itself sweeps only the quarter from (25, 2) to (35, 12). A maximum y of 22 instead
    // of 12 therefore shows that the sweep is not taken into account.
    SKETCH_add_arc(s, c, 10, -M_PI / 2, 0, false);  // the whole circle: x 15..35, y 2..22
    SKETCH_add_spline(s, {0, 0, -40, 60, 0, 90}, false);  // ignored
    EXPECT_EQ(SHIP_LIBRARY_get_sketch_dimensions(s, &minX, &maxX, &minY, &maxY), 0);
    EXPECT_DOUBLE_EQ(minX, 5);  // the first line sets the extremes; the origin is not in them
    EXPECT_DOUBLE_EQ(maxX, 35);
    EXPECT_DOUBLE_EQ(minY, 2);
    EXPECT_DOUBLE_EQ(maxY, 22);
}

// A sketch that holds nothing but a spline and a point gives the same code as an empty one. Its
// origin lies at (10, 10), so the zeros expected below are plain defaults and not a measured
// position.
TEST(ShipLibrarySketch, OnlyUnhandledMembersAreReported) {
    PART_close_all();
    PlateFx::NewPart("library_sketch_splines");
    double o[3] = {10, 10, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t s = SKETCH_create(o, x, y);
    SKETCH_add_spline(s, {1, 1, 5, 7, 9, 2}, false);
    double pt[2] = {3, 4};
    SKETCH_add_point(s, pt, false);
    // Primed with -1 so that a zero afterwards can only have been written by the call.
    double minX = -1, maxX = -1, minY = -1, maxY = -1;
    EXPECT_EQ(SHIP_LIBRARY_get_sketch_dimensions(s, &minX, &maxX, &minY, &maxY), 3685058);
    EXPECT_EQ(minX, 0.0);
    EXPECT_EQ(maxX, 0.0);
    EXPECT_EQ(minY, 0.0);
    EXPECT_EQ(maxY, 0.0);
}

// The second argument is the curve the chain starts with and the third decides which way round it
// goes. Starting at the bottom and going on to the right side gives bottom, right, top, left;
// naming the left side instead gives bottom, left, top, right.
TEST(ShipLibrarySketch, SectionCurvesChainFromTheStartCurve) {
    PART_close_all();
    PlateFx::NewPart("library_sketch_sort");
    // A closed square: bottom, right, top, left; listed out of order.
    double p0[3] = {0, 0, 0}, p1[3] = {10, 0, 0}, p2[3] = {10, 10, 0}, p3[3] = {0, 10, 0};
    tag_t bottom = CURVE_create_line(p0, p1), right = CURVE_create_line(p1, p2);
    // The top line is drawn from p3 to p2, against the direction of the loop. The chain that comes
    // up the right side therefore meets its end point first, so neighbours must be matched at
    // either end of a curve.
    tag_t top = CURVE_create_line(p3, p2), left = CURVE_create_line(p3, p0);
    std::vector<tag_t> curves{top, left, bottom, right};
    SHIP_LIBRARY_sortSectionCurves(curves, bottom, right);
    EXPECT_EQ(curves, (std::vector<tag_t>{bottom, right, top, left}));
    // The list is sorted in place, so it is put back into the same disorder before the second
    // direction is tried.
    curves = {top, left, bottom, right};
    SHIP_LIBRARY_sortSectionCurves(curves, bottom, left);
    EXPECT_EQ(curves, (std::vector<tag_t>{bottom, left, top, right}));
    // The start curves are not members of this list, and the call must not add them to it.
    std::vector<tag_t> none;
    SHIP_LIBRARY_sortSectionCurves(none, bottom, left);
    EXPECT_TRUE(none.empty());
}

// A sketch feature with labelled dimensions: H, a reference one, an
// unlabelled one and T.
struct LabelledSketch {
    tag_t sketch = 0;
    FEATURE_RECORD* record = nullptr;
    // In the order h, r, n, t; the visibility test matches this list by index.
    std::vector<Vemo::EXP_expression*> exps;
};

// Ties a new sketch to the record of a new plate and gives it four dimensions. A dimension's label
// is the text behind "//" in its formula. The prefix keeps the expression names apart when one
// part holds two such sketches: "a" gives ah, ar, an and at.
LabelledSketch MakeLabelledSketch(const char* name, const char* h, const char* t) {
    LabelledSketch s;
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 50, 10); });
    s.record = PlateFx::RecordOfBody(plate);
    double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    s.sketch = SKETCH_create(o, x, y);
    // The functions under test start from different ends, some from the record and some from the
    // sketch, so the two must be linked.
    SKETCH_set_feature(s.sketch, s.record);
    tag_t part = OM_ask_object_tag(CONTEXT_ask_work_part());
    const std::string prefix = name;
    const std::pair<std::string, std::string> exps[] = {
        {"h", h}, {"r", "5 // ref"}, {"n", "12"}, {"t", t}};
    for (const auto& e : exps) {
        s.exps.push_back(EXP_create_exp(part, (prefix + e.first).c_str(), e.second.c_str(), nullptr));
        SKET_add_exp_to_sketch(s.sketch, s.exps.back());
    }
    return s;
}

TEST(ShipLibrarySketch, LabelledDimensionsAreListedShownAndHidden) {
    PART_close_all();
    PlateFx::NewPart("library_sketch_labels");
    LabelledSketch s = MakeLabelledSketch("a", "100 // H", "10 // T");
    EXPECT_EQ(SHIP_LIBRARY_get_sketch_attrib_string(s.record).str(), "H = 100.00, T = 10.00");
    EXPECT_EQ(SHIP_LIBRARY_get_sketch_exps(s.sketch).str(), "{{\"H\",100.000000} ,{\"T\",10.000000} }");
    // The label contains a quote mark. The readable text keeps it as it is, while the list form
    // puts a backslash before it because labels are quoted there.
    LabelledSketch small = MakeLabelledSketch("b", "1.5 // W\"1", "2 // REF");
    EXPECT_EQ(SHIP_LIBRARY_get_sketch_attrib_string(small.record).str(), "W\"1 =  1.50");
    EXPECT_EQ(SHIP_LIBRARY_get_sketch_exps(small.sketch).str(), "{{\"W\\\"1\",1.500000} }");
    EXPECT_EQ(SHIP_LIBRARY_get_sketch_attrib_string(nullptr).str(), "");

    FEATURE_RECORD* records[] = {s.record};
    // Everything is hidden first, labelled or not, so that what is visible afterwards was turned
    // on by the show call.
    SHIP_LIBRARY_hide_sketch_expressions(1, records);
    for (Vemo::EXP_expression* e : s.exps) EXPECT_FALSE(EXP_ask_exp_visibility(e)) << EXP_ask_name(e);
    SHIP_LIBRARY_show_sketch_expressions(s.record);
    const bool shown[] = {true, false, false, true};  // "ref" and the unlabelled one stay hidden
    for (std::size_t i = 0; i < s.exps.size(); ++i)
        EXPECT_EQ(EXP_ask_exp_visibility(s.exps[i]), shown[i]) << EXP_ask_name(s.exps[i]);
}

// The sketch origin is moved to (100, 50) to tell two coordinate systems apart. The curve list is
// written in sketch coordinates, while the top-left query answers in model coordinates: the line
// end (-20, 30) becomes x 80 and y 80.
TEST(ShipLibrarySketch, CurveListAndTopLeftOfASketch) {
    PART_close_all();
    PlateFx::NewPart("library_sketch_curves");
    double o[3] = {100, 50, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t s = SKETCH_create(o, x, y);
    double a[2] = {0, 0}, b[2] = {-20, 0}, c[2] = {-20, 30}, far[2] = {-500, 900}, centre[2] = {5, 5};
    tag_t base = SKETCH_add_line(s, a, b, false);
    SKETCH_add_line(s, b, c, false);
    SKETCH_add_line(s, a, far, true);  // reference: left out
    SKETCH_add_arc(s, centre, 5, 0, M_PI / 2, false);
    SKETCH_add_spline(s, {0, 0, 1, 1, 2, 0}, false);  // not a curve of records
    // Only the first line gets a type, so the other two records must end in an empty string. Arc
    // angles are written in degrees, here 0 and 90.
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(base, "MK_TYPE", Vemo::UString("BASELINE"));
    char* text = nullptr;
    SHIP_LIBRARY_get_sketch_curves(s, &text);
    EXPECT_STREQ(text,
                 "{{zan_line, {0.000000,0.000000,0.000000}, {-20.000000,0.000000,0.000000},\"BASELINE\"},"
                 "{zan_line, {-20.000000,0.000000,0.000000}, {-20.000000,30.000000,0.000000},\"\"},"
                 "{zan_arc, 5.000000, 0.000000, 90.000000, {5.000000,5.000000,0.000000}, "
                 "{1.000000,0.000000,0.000000}, {0.000000,1.000000,0.000000},\"\"}}");
    // The text is allocated by the call and the caller has to free it.
    SM_free(text);
    // The minimum is both input and output: the call only lowers the value it is given, so a
    // search starts from a large number.
    double xMin = 1000;
    EXPECT_DOUBLE_EQ(SHIP_LIBRARY_get_sketch_yMaz_and_xMin(s, &xMin), 80);  // model y of the top line end
    EXPECT_DOUBLE_EQ(xMin, 80);
    // This line lies at y -50, below the starting maximum of 0, so 0 comes back. Its smallest x,
    // -20, is above the -1000 passed in, which therefore stays.
    double o2[3] = {0, -50, 0};
    tag_t below = SKETCH_create(o2, x, y);
    SKETCH_add_line(below, a, b, false);
    xMin = -1000;
    EXPECT_EQ(SHIP_LIBRARY_get_sketch_yMaz_and_xMin(below, &xMin), 0.0);  // y starts at 0
    EXPECT_EQ(xMin, -1000);
}

TEST(ShipLibrarySketch, ValidSectionsByLoops) {
    PART_close_all();
    PlateFx::NewPart("library_sketch_loops");
    double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    // The modulo joins the fourth corner back to the first, which closes the loop. With x0 at 0
    // and 50 the squares cover x 0 to 10 and 50 to 60 and do not touch.
    auto square = [](tag_t s, double x0) {
        double p[4][2] = {{x0, 0}, {x0 + 10, 0}, {x0 + 10, 10}, {x0, 10}};
        for (int i = 0; i < 4; ++i) SKETCH_add_line(s, p[i], p[(i + 1) % 4], false);
    };
    tag_t two = SKETCH_create(o, x, y);
    square(two, 0);
    square(two, 50);
    tag_t open = SKETCH_create(o, x, y);
    // The two real lines share only the corner (0, 0), leaving free ends at (0, 100) and (10, 0).
    double a[2] = {0, 0}, b[2] = {0, 100}, c[2] = {10, 0}, far[2] = {500, 500};
    SKETCH_add_line(open, a, b, false);
    SKETCH_add_line(open, a, c, false);
    SKETCH_add_line(open, b, far, true);  // reference geometry does not close it
    tag_t circle = SKETCH_create(o, x, y);
    SKETCH_add_arc(circle, a, 5, 0, 2 * M_PI, false);
    tag_t empty = SKETCH_create(o, x, y);
    // Each row changes a flag or the geometry. Several loops pass only when allowed, an open
    // contour passes only when the closed test is skipped, and an empty sketch passes even under
    // the strictest flags.
    struct Case {
        const char* what;
        tag_t sketch;
        bool several, skipClosed, usable;
    } cases[] = {
        {"two closed loops, several allowed", two, true, false, true},
        {"two closed loops, one allowed", two, false, false, false},
        {"open contour", open, true, false, false},
        {"open contour, closed test skipped", open, false, true, true},
        {"full circle", circle, false, false, true},
        {"no members", empty, false, false, true},
    };
    // Counted after all four sketches exist, so a difference at the end can only come from objects
    // that validation left behind.
    const std::size_t before = Vemo::OM::OM_ask_live_object_count();
    for (const Case& k : cases)
        EXPECT_EQ(SHIP_LIBRARY_validate_sketch(k.sketch, k.several, k.skipClosed), k.usable) << k.what;
    EXPECT_EQ(Vemo::OM::OM_ask_live_object_count(), before) << "the sections are deleted";
}

}  // namespace
