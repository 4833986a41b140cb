// Curve length through its builder: chains of lines and arcs lengthened and
// shortened at either end by lengths or percentages, run on naturally or
// straight, given as pieces or joined; the failures leave no curve behind.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "vemo/builder.h"
#include "vemo/curve_length_builder.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/om_object.h"
#include "vemo/sc.h"
#include "vemo/update.h"

namespace curve_length_test {

using namespace Vemo;

// Runs curve-length builders without committing them and compares the resulting curves with
// lengths and end points worked out by hand. Trim sets up a builder, populates it, trims and
// destroys it, handing back the curves or the first error code. Measure reads each curve back from
// the kernel, turning metres into millimetres. Two tables of cases feed these helpers, one for
// results and one for failures, and the last test calls the builder's steps directly to check
// their order and clean-up.
const double kPi = 3.14159265358979323846;

// QuarterArc is public because lambdas in the case table call it through a CurveLength reference,
// which protected access would not allow from the derived test class.
class CurveLength : public ::testing::Test {
protected:
    void SetUp() override { m_part = PlateFx::NewPart("curve_length"); }
    void TearDown() override { PART_close_all(); }

public:
    // A quarter arc of radius 100 about the origin in the xy plane, from
    // (100, 0) to (0, 100).
    tag_t QuarterArc() {
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, centre[3] = {0, 0, 0};
        // Angles are in radians and the radius in mm, so the arc is 100 * pi / 2, about 157.08
        // long.
        tag_t arc = CURVE_create_arc(ES_create_matrix_in_part(m_part, identity), centre, 100, 0, kPi / 2);
        tag_t section = SC_create_section();
        SC_section_add_element(section, {arc});
        return section;
    }
    PART_part* m_part = nullptr;
};

// Length (mm) and end points of a curve of the part.
struct Measured {
    double length;
    double start[3], end[3];
};
Measured Measure(tag_t curve) {
    Measured m{};
    double interval[2];
    // Length and ends are taken over the curve's own interval, because the kernel curve beneath it
    // can reach further, as a full circle does under an arc.
    CURVE_ask_interval(curve, interval);
    tag_t k = CURVE_ask_kernel_curve(curve);
    QG_CURVE_find_length(k, {{interval[0], interval[1]}}, &m.length);
    // The kernel answers in metres while the cases are in mm, hence the factor 1000 here and on
    // both end points.
    m.length *= 1000;
    double p[3];
    QG_CURVE_eval(k, interval[0], 0, p);
    for (int i = 0; i < 3; ++i) m.start[i] = p[i] * 1000;
    QG_CURVE_eval(k, interval[1], 0, p);
    for (int i = 0; i < 3; ++i) m.end[i] = p[i] * 1000;
    return m;
}

// Runs a builder on the section; the code of the first step that fails.
int Trim(tag_t section, const char* start, const char* end, int shape, int kind, int output,
         std::vector<tag_t>& curves) {
    // Null stands for no existing feature record, so the builder starts afresh.
    CRVLENGTH_BUILDER* b = CRVLENGTH_BUILDERFactory::create_curvelength_data(nullptr);
    b->SetSection(section);
    CURVELENGTH_data* data = b->GetExtensionData();
    data->SetStartDistance(start);
    data->SetEndDistance(end);
    data->SetExtensionShape(shape);
    data->SetDistanceKind(kind);
    data->SetOutputKind(output);
    // Populating has to come first: trimming an unpopulated builder answers
    // CURVELENGTH_ERR_NOT_POPULATED. If populating fails the trim is skipped and its code is kept.
    int code = CURVELENGTH_populate_appl_data(b);
    if (!code) code = CURVELENGTH_trim_at_curve_length(b, &curves);
    // Destroyed whether or not a step failed. The curves do not go with it, as the caller measures
    // them afterwards.
    JAX_destroy_builder(b);
    return code;
}

// The section is a function, so each one is built only when its case runs, and it takes the
// fixture so that the arc case can reach QuarterArc.
struct Case {
    std::string name;
    std::function<tag_t(CurveLength&)> section;
    const char *start, *end;
    int shape, kind, output;
    std::vector<double> lengths;  // of the curves made, mm
    std::vector<double> start3, end3;  // where the result starts and ends
};

TEST_F(CurveLength, ChainsGrowAndShrinkAtTheirEnds) {
    const int natural = CURVELENGTH_EXTENSION_NATURAL, linear = CURVELENGTH_EXTENSION_LINEAR;
    const int length = CURVELENGTH_DISTANCE_LENGTH, percent = CURVELENGTH_DISTANCE_PERCENT;
    const int pieces = CURVELENGTH_OUTPUT_PIECES, joined = CURVELENGTH_OUTPUT_JOINED;
    // 800 long, so the 10 percent case adds 80: the end moves from 900 to 980 and the length
    // becomes 880.
    auto line = [](CurveLength&) { return PlateFx::LineSection({{100, 0, 0}, {900, 0, 0}}, false); };
    // Pieces of 300 and 700. Taking 350 off the start uses up the first piece and 50 of the
    // second, leaving 650 from (300, 50); joined with +10 and -100 it gives one curve of 910.
    auto corner = [](CurveLength&) { return PlateFx::LineSection({{0, 0, 0}, {300, 0, 0}, {300, 700, 0}}, false); };
    // At its end (0, 100) the arc heads towards -x. A straight run-out is therefore a second curve
    // of 10 ending at (-10, 100), while a natural one lengthens the arc itself and gives one
    // curve.
    auto arc = [](CurveLength& f) { return f.QuarterArc(); };
    const double r = 100, a10 = 0.1;  // 10 mm of arc at radius 100 is 0.1 rad
    const std::vector<Case> cases = {
        {"line lengthened at the start", line, "50", "0", natural, length, pieces, {850}, {50, 0, 0}, {900, 0, 0}},
        {"line shortened at the start, lengthened at the end", line, "-100", "30", natural, length, pieces, {730},
         {200, 0, 0}, {930, 0, 0}},
        {"percentages of the line's length", line, "0", "10", natural, percent, pieces, {880}, {100, 0, 0},
         {980, 0, 0}},
        {"shortening past a whole piece drops it", corner, "-350", "0", natural, length, pieces, {650},
         {300, 50, 0}, {300, 700, 0}},
        {"pieces joined into one curve", corner, "10", "-100", natural, length, joined, {910}, {-10, 0, 0},
         {300, 600, 0}},
        {"arc runs on as itself", arc, "0", "10", natural, length, pieces, {r * kPi / 2 + 10}, {100, 0, 0},
         {r * std::cos(kPi / 2 + a10), r * std::sin(kPi / 2 + a10), 0}},
        {"arc runs on straight", arc, "0", "10", linear, length, pieces, {r * kPi / 2, 10}, {100, 0, 0},
         {-10, 100, 0}},
        {"arc shortened at its start", arc, "-10", "0", linear, length, pieces, {r * kPi / 2 - 10},
         {r * std::cos(a10), r * std::sin(a10), 0}, {0, 100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tag_t> curves;
        // ASSERT rather than EXPECT, because the measurements below need the curves.
        ASSERT_EQ(Trim(c.section(*this), c.start, c.end, c.shape, c.kind, c.output, curves), 0);
        // Guards the indexing and the front and back calls, which must not run on an empty or
        // shorter list.
        ASSERT_EQ(curves.size(), c.lengths.size());
        for (std::size_t i = 0; i < curves.size(); ++i) EXPECT_NEAR(Measure(curves[i]).length, c.lengths[i], 1e-6);
        // The first curve's start and the last one's end are compared, so the curves must come in
        // chain order and direction. With a single curve both are the same one.
        Measured first = Measure(curves.front()), last = Measure(curves.back());
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(first.start[i], c.start3[i], 1e-6) << "start " << i;
            EXPECT_NEAR(last.end[i], c.end3[i], 1e-6) << "end " << i;
        }
    }
}

TEST_F(CurveLength, ASplineRunsOnByTheDistanceAlongItself) {
    // A B-curve of the quarter arc: its natural run-out is measured along the
    // run-out, so the result is exactly 25 longer and starts off the same way.
    tag_t circle = CURVE_ask_kernel_curve(SC_section_ask_all_members(QuarterArc()).at(0));
    // The circle's parameter is the angle in radians, so this cuts out the same quarter as the
    // arc.
    QG_INTERVAL_t interval{{0, kPi / 2}};
    QG_CURVE_make_bcurve_o_t options{1, 1e-8, 0, 0};
    tag_t bcurve = NULL_TAG;
    double achieved = 0;
    QG_CURVE_make_bcurve(circle, interval, &options, &bcurve, &achieved);
    QG_INTERVAL_t whole{};
    // The B-curve has a parameter range of its own, which need not be the circle's 0 to pi / 2, so
    // it is asked for before the curve is made.
    QG_CURVE_ask_interval(bcurve, &whole);
    tag_t spline = CURVE_create_from_kernel(bcurve, whole.value);
    tag_t section = SC_create_section();
    SC_section_add_element(section, {spline});
    std::vector<tag_t> curves;
    ASSERT_EQ(Trim(section, "25", "0", CURVELENGTH_EXTENSION_NATURAL, CURVELENGTH_DISTANCE_LENGTH,
                   CURVELENGTH_OUTPUT_PIECES, curves),
              0);
    ASSERT_EQ(curves.size(), 1u);
    Measured m = Measure(curves[0]);
    EXPECT_NEAR(m.length, 100 * kPi / 2 + 25, 1e-4);
    // The end distance is 0, so the far end must stay at y = 100.
    EXPECT_NEAR(m.end[1], 100, 1e-6);
    EXPECT_LT(m.start[1], -1);  // ran on below the arc's start, not along x
}

TEST_F(CurveLength, FailuresMakeNoCurve) {
    struct Failure {
        std::string name;
        // Called inside the loop, so that each section is made just before its own case is run.
        std::function<tag_t()> section;
        const char *start, *end;
        int code;
    };
    // In the second case 60 + 40 takes exactly the whole 100, so a remainder of zero already
    // counts as nothing left. "ten" is a name with no expression behind it.
    const std::vector<Failure> cases = {
        {"a closed chain cannot be lengthened",
         [] { return PlateFx::LineSection({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}, true); }, "0", "5",
         CURVELENGTH_ERR_CLOSED},
        {"shortened to nothing", [] { return PlateFx::LineSection({{0, 0, 0}, {100, 0, 0}}, false); }, "-60", "-40",
         CURVELENGTH_ERR_NOTHING_LEFT},
        {"a distance that is no value", [] { return PlateFx::LineSection({{0, 0, 0}, {100, 0, 0}}, false); },
         "ten", "0", CURVELENGTH_ERR_BAD_DISTANCE},
        {"no section", [] { return NULL_TAG; }, "0", "0", CURVELENGTH_ERR_NO_SECTION},
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t section = c.section();
        // Taken after the section is built, as the section's own lines would otherwise count as
        // left behind.
        const int before = PlateFx::SessionGeometryCount();
        std::vector<tag_t> curves;
        EXPECT_EQ(Trim(section, c.start, c.end, 0, 0, 0, curves), c.code);
        EXPECT_TRUE(curves.empty());
        // The empty list alone would not reveal geometry that was made on the way and left in the
        // session.
        EXPECT_EQ(PlateFx::SessionGeometryCount(), before);
    }
}

TEST_F(CurveLength, TrimNeedsAPopulatedBuilderAndOptionsOfTheirKind) {
    CRVLENGTH_BUILDER* b = CRVLENGTH_BUILDERFactory::create_curvelength_data(nullptr);
    std::vector<tag_t> curves;
    // The builder is fresh and was never populated, so the trim must refuse it by code instead of
    // throwing.
    EXPECT_EQ(CURVELENGTH_trim_at_curve_length(b, &curves), CURVELENGTH_ERR_NOT_POPULATED);
    // The setter itself refuses the value by throwing, and CodeOf turns the exception into its
    // code.
    EXPECT_EQ(PlateFx::CodeOf([&] { b->GetExtensionData()->SetExtensionShape(2); }), ERROR_INVALID_ARGUMENT);
    // Without a section it makes no feature.
    EXPECT_EQ(PlateFx::CodeOf([&] { JAX_commit_builder(b); }), CURVELENGTH_ERR_NO_SECTION);
    // The data goes with its builder, also when the update deletes it.
    const tag_t data = OM_ask_object_tag(b->GetExtensionData());
    // Takes the place of JAX_destroy_builder here; b must not be used once the update has run.
    UPDATE_log_entity_to_delete(b->ask_tag());
    UPDATE_do_update();
    EXPECT_EQ(TAG_ask_pointer_of_tag(data), nullptr);
}

}  // namespace curve_length_test
