// End-cut curves: the wire body of a library sketch with the sketch curve of
// each edge, the faults of sketches that give no outline, and lines made in
// a part through the host's curve collection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"

namespace endcut_curves_test {

// Runs the builders of sketch wire bodies and of lines on small drawings in a fresh metric part
// and reads the results back through the kernel. The fixture makes that part the work part before
// each test, and its Sketch helper draws through a callback before it adds the feature that the
// wire builder needs. Drawings are in millimetres while the kernel measures in metres, so expected
// lengths are scaled by 0.001. Where a call must fail, the session's bodies and geometry are
// counted before and after it to show that nothing is left behind.
const double kPi = 3.14159265358979323846;

// Only the number is asked for: with a null second argument there is no list to free.
int Count(int (*query)(int*, tag_t**)) {
    int n = 0;
    query(&n, nullptr);
    return n;
}

// For an edge, the amount that comes back is its length, in metres.
double EdgeLength(tag_t edge) {
    double amount = 0, mass = 0, centre[3];
    QG_TOPOL_eval_mass_props(1, &edge, 1.0, nullptr, &amount, &mass, centre, nullptr, nullptr);
    return amount;
}

class EndCutCurves : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        part = PART_create_part("endcut_curves", PART_UNITS_METRIC);
        CONTEXT_set_work_part(part);
    }
    void TearDown() override { PART_close_all(); }
    // A sketch in the xy plane with a feature of its own (unless told not).
    tag_t Sketch(const std::function<void(tag_t)>& draw, bool withFeature = true) {
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        tag_t sketch = SKETCH_create(o, x, y);
        draw(sketch);
        // Made after the callback has drawn, so the feature is created on a sketch that already
        // has its members.
        if (withFeature) SKETCH_create_feature(PART_ask_cm_part_of_part_p(part), sketch);
        return sketch;
    }
    Vemo::PART_part* part = nullptr;
};

TEST_F(EndCutCurves, ASketchBecomesAWireWithTheCurveOfEachEdge) {
    std::map<tag_t, double> lengths;  // outline member: its length in millimetres
    auto line = [&](tag_t s, double x0, double y0, double x1, double y1) {
        const double a[2] = {x0, y0}, b[2] = {x1, y1};
        // Keyed by the new line's tag, so each edge can later be checked against its own member;
        // (100, 0) to (0, 50) gives about 111.8.
        lengths[SKETCH_add_line(s, a, b, false)] = std::hypot(x1 - x0, y1 - y0);
    };
    struct Case {
        const char* what;
        std::function<void(tag_t)> draw;
        bool byFeature;  // the sketch's feature given instead of the sketch
    } cases[] = {
        {"a triangle with a point and a construction line",
         [&](tag_t s) {
             line(s, 0, 0, 100, 0);
             // The point and the construction line are not entered in lengths, so an edge mapped
             // to either fails the lookup below.
             const double p[2] = {30, 10}, c0[2] = {0, 0}, c1[2] = {100, 50};
             SKETCH_add_point(s, p, false);
             SKETCH_add_line(s, c0, c1, true);
             line(s, 100, 0, 0, 50);
             line(s, 0, 50, 0, 0);
         },
         false},
        {"lines joined by an arc, given by its feature",
         [&](tag_t s) {
             line(s, 0, 0, 50, 0);
             const double c[2] = {50, 20};
             // A quarter circle about (50, 20) from -90 to 0 degrees: it starts at (50, 0), where
             // the first line ends, and stops at (70, 20), where the next begins. Its length is 20
             // * pi / 2, about 31.4.
             lengths[SKETCH_add_arc(s, c, 20, -kPi / 2, 0, false)] = 20 * kPi / 2;
             line(s, 70, 20, 70, 60);
         },
         true},
    };
    for (const Case& c : cases) {
        // The draw callbacks fill this map while Sketch runs, so it must be emptied first or the
        // second case would still expect the triangle's members.
        lengths.clear();
        tag_t sketch = Sketch(c.draw);
        // Starts with an entry under the null tag to show that the builder adds to the caller's
        // map: the triangle's three edges must bring it to four.
        std::map<tag_t, tag_t> curveOfEdge{{0, 0}};
        tag_t given = c.byFeature ? OM_ask_object_tag(SKETCH_ask_feature(sketch)) : sketch;
        tag_t wire = SHIP_ENDCUT_UTILS_create_sketch_wire_body(given, curveOfEdge);
        ASSERT_NE(wire, NULL_TAG) << c.what;
        int n = 0;
        tag_t* edges = nullptr;
        QG_BODY_ask_edges(wire, &n, &edges);
        EXPECT_EQ(static_cast<std::size_t>(n), lengths.size()) << c.what;
        EXPECT_EQ(curveOfEdge.size(), lengths.size() + 1) << c.what;  // the entry that was there stays
        std::vector<tag_t> seen;
        for (int i = 0; i < n; ++i) {
            // Checked before the subscript below, which would insert a null entry for a missing
            // edge.
            ASSERT_TRUE(curveOfEdge.count(edges[i])) << c.what;
            tag_t member = curveOfEdge[edges[i]];
            ASSERT_TRUE(lengths.count(member)) << c.what << ": edge of a member not in the outline";
            EXPECT_NEAR(EdgeLength(edges[i]), lengths[member] * 0.001, 1e-9) << c.what;
            seen.push_back(member);
        }
        std::sort(seen.begin(), seen.end());
        // No member may serve two edges; with the equal counts above, edges and outline members
        // then match one to one.
        EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << c.what;
        SM_free(edges);
        QG_ENTITY_delete(1, &wire);
    }
}

TEST_F(EndCutCurves, SketchesWithoutAnOutlineFailWithTheirCodes) {
    const std::string noCurves = ERROR_decode(SC_ERR_NO_FEATURE_CURVES);
    struct Case {
        const char* what;
        std::function<void(tag_t)> draw;
        bool withFeature;
        int code;
        std::string text;
    } cases[] = {
        {"no members", [](tag_t) {}, true, 3686151, noCurves},
        {"only a point",
         [](tag_t s) {
             const double p[2] = {1, 2};
             SKETCH_add_point(s, p, false);
         },
         true, 3686151, noCurves},
        {"a sketch no feature holds",
         [](tag_t s) {
             const double a[2] = {0, 0}, b[2] = {10, 0};
             SKETCH_add_line(s, a, b, false);
         },
         false, 3686151, noCurves},
        {"an ellipse the host cannot convert",
         [](tag_t s) {
             // The plain line beside the ellipse gives the sketch a curve, so this failure differs
             // from having none.
             const double a[2] = {0, 0}, b[2] = {10, 0}, c[2] = {0, 0};
             SKETCH_add_line(s, a, b, false);
             SKETCH_add_ellipse(s, c, 20, 10, 0, 0, kPi, false);
         },
         true, FEATURE_ERR_CURVE_CONVERSION, ERROR_decode(FEATURE_ERR_CURVE_CONVERSION)},
    };
    for (const Case& c : cases) {
        tag_t sketch = Sketch(c.draw, c.withFeature);
        // Counted after the sketch is drawn, so its own geometry is not taken for something the
        // failed call left.
        const int bodies = Count(QG_SESSION_ask_bodies), geoms = Count(QG_SESSION_ask_geoms);
        std::map<tag_t, tag_t> curveOfEdge;
        try {
            SHIP_ENDCUT_UTILS_create_sketch_wire_body(sketch, curveOfEdge);
            // Records the failure without throwing, so the checks below and the remaining cases
            // still run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (Vemo::Error::Exception& e) {
            e.Acknowledge();
            EXPECT_EQ(e.askCode(), c.code) << c.what;
            EXPECT_EQ(e.askText(), c.text) << c.what;
        }
        EXPECT_TRUE(curveOfEdge.empty()) << c.what;
        EXPECT_EQ(Count(QG_SESSION_ask_bodies), bodies) << c.what;
        EXPECT_EQ(Count(QG_SESSION_ask_geoms), geoms) << c.what;
    }
}

TEST_F(EndCutCurves, LinesAreMadeInTheGivenPart) {
    Vemo::PART_part* other = PART_create_part("endcut_curves_other", PART_UNITS_METRIC);
    // Set again after the second part is made, so that the loop's second pass asks for a line in a
    // part that is not the work part.
    CONTEXT_set_work_part(part);
    const double a[3] = {0, 0, 0}, b[3] = {30, 40, 0};
    for (Vemo::PART_part* in : {part, other}) {
        tag_t line = NULL_TAG;
        SHIP_ENDCUT_UTILS_create_line(OM_ask_object_tag(in), a, b, &line);
        ASSERT_TRUE(CURVE_is_curve(line));
        EXPECT_EQ(PART_ask_part_of_object(line), in);
        EXPECT_EQ(CONTEXT_ask_work_part(), part);
        double interval[2];
        CURVE_ask_interval(line, interval);
        tag_t kernel = CURVE_ask_kernel_curve(line);
        double start[3], end[3];
        QG_CURVE_eval(kernel, interval[0], 0, start);
        QG_CURVE_eval(kernel, interval[1], 0, end);
        // Sides of 30 and 40 give a length of 50 mm, which the kernel reports as 0.05.
        EXPECT_NEAR(std::hypot(end[0] - start[0], end[1] - start[1]), 0.05, 1e-12);
    }
    tag_t none = 77;
    // Stays 0 if nothing is raised, which fails the comparison below.
    int code = 0;
    try {
        SHIP_ENDCUT_UTILS_create_line(NULL_TAG, a, b, &none);
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        code = e.askCode();
    }
    EXPECT_EQ(code, PART_ERR_INVALID_PART);
    EXPECT_EQ(CONTEXT_ask_work_part(), part);
}

}  // namespace endcut_curves_test
