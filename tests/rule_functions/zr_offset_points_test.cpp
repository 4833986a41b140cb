// Offset curves through the rule engine: a line (and a closed square) laid
// on a datum plane or a plate's top face and offset sideways, with its ends
// extended or trimmed, and points with frames along the offset line.
#include <cmath>

#include "plate_fixtures.h"
#include "ship/no/ind/rules/shipzr_sheets_and_chains.h"
#include "vemo/display.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "zr_functions_fixture.h"

namespace {

using ZrFx::Numbers;

class ZrOffsetPoints : public ZrFx::Functions {
protected:
    void SetUp() override {
        Functions::SetUp();
        const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
        m_floor = DPLANE_create(o, z);
        const double a[3] = {100, 0, 0}, b[3] = {900, 0, 0};
        m_line = CURVE_create_line(a, b);
    }
    // The offset-extended call on the floor plane with the line, the
    // reference point at the line's start and the direction along it.
    std::string Extended(double distance, bool side, double atStart, double atEnd) {
        return Call("SHIPZR_get_offset_extended_curve_points",
                    {"{" + Ptr(m_floor) + "}", "{" + Ptr(m_line) + "}", std::to_string(distance),
                     side ? "true" : "false", std::to_string(atStart), std::to_string(atEnd), Pt(100, 0, 0),
                     Vec(1, 0, 0)});
    }
    tag_t m_floor = NULL_TAG;
    tag_t m_line = NULL_TAG;
};

// Start point, start tangent, end point, end tangent (12 numbers) and the
// polyline (3 each).
struct Result {
    std::vector<double> n;
    explicit Result(const std::string& text) : n(Numbers(text)) {}
    double at(int i) const { return n.at(static_cast<std::size_t>(i)); }
    int points() const { return static_cast<int>(n.size() - 12) / 3; }
};

TEST_F(ZrOffsetPoints, ALineOffsetOnAPlaneGivesItsEndsTangentsAndPoints) {
    const int before = KernelEntities();
    DSS_TEMP_clear();
    Result left(Extended(100, false, 0, 0));
    ASSERT_GE(left.n.size(), 18u);
    EXPECT_EQ(KernelEntities(), before);
    // The offset wire was shown once, as it was before it was deleted.
    ASSERT_EQ(DSS_TEMP_ask_displayed().size(), 1u);
    EXPECT_EQ(DSS_TEMP_ask_displayed()[0].edges, 1);
    // Ends 100 off the line, running along it from the reference point's end.
    EXPECT_NEAR(left.at(0), 100, 1e-3);
    EXPECT_NEAR(std::fabs(left.at(1)), 100, 1e-3);
    EXPECT_NEAR(left.at(3), 1, 1e-6);
    EXPECT_NEAR(left.at(6), 900, 1e-3);
    EXPECT_NEAR(left.at(7), left.at(1), 1e-3);
    EXPECT_NEAR(left.at(9), 1, 1e-6);
    // The polyline runs from end to end on the offset line.
    EXPECT_NEAR(left.at(12), 100, 1e-3);
    EXPECT_NEAR(left.at(12 + 3 * (left.points() - 1)), 900, 1e-3);
    for (int i = 0; i < left.points(); ++i) EXPECT_NEAR(left.at(13 + 3 * i), left.at(1), 1e-3);
    // The side flag takes the other side.
    Result right(Extended(100, true, 0, 0));
    ASSERT_GE(right.n.size(), 18u);
    EXPECT_NEAR(right.at(1), -left.at(1), 1e-3);
    // No offset within the tolerance: the line itself.
    Result on(Extended(0, false, 0, 0));
    ASSERT_GE(on.n.size(), 18u);
    EXPECT_NEAR(on.at(1), 0, 1e-6);
    EXPECT_EQ(KernelEntities(), before);
}

TEST_F(ZrOffsetPoints, ExtensionsLengthenAndNegativeOnesTrimEachEnd) {
    struct Case {
        double atStart, atEnd, startX, endX;
    };
    const Case cases[] = {
        {50, 0, 50, 900}, {0, 30, 100, 930}, {50, 30, 50, 930}, {-50, 0, 150, 900}, {0, -30, 100, 870},
        {-50, -30, 150, 870}, {40, -30, 60, 870},
    };
    const int before = KernelEntities();
    for (const Case& c : cases) {
        Result e(Extended(100, false, c.atStart, c.atEnd));
        ASSERT_GE(e.n.size(), 18u) << c.atStart << " " << c.atEnd;
        EXPECT_NEAR(e.at(0), c.startX, 1e-2) << c.atStart << " " << c.atEnd;
        EXPECT_NEAR(e.at(6), c.endX, 1e-2) << c.atStart << " " << c.atEnd;
        EXPECT_NEAR(e.at(7), e.at(1), 1e-2) << "an extension stays on the offset line";
        EXPECT_NEAR(e.at(12), c.startX, 1e-2);
        EXPECT_NEAR(e.at(12 + 3 * (e.points() - 1)), c.endX, 1e-2);
        EXPECT_EQ(KernelEntities(), before);
    }
    // Trimmed past each other: nothing is left.
    EXPECT_EQ(Extended(100, false, -500, -500), "{}");
}

TEST_F(ZrOffsetPoints, AClosedChainStartsAtTheNearestVertexAlongTheDirection) {
    const double corners[4][3] = {{0, 0, 0}, {400, 0, 0}, {400, 400, 0}, {0, 400, 0}};
    std::string square = "{";
    for (int i = 0; i < 4; ++i) square += (i ? ", " : "") + Ptr(CURVE_create_line(corners[i], corners[(i + 1) % 4]));
    square += "}";
    // Two edges leave the corner (400, 400): along -x and along -y; the
    // direction picks the one it agrees with, and the chain comes back to the
    // corner at its end.
    struct Case {
        double direction[3];
        double leaving[3];
    };
    const Case cases[] = {{{-1, 1, 0}, {-1, 0, 0}}, {{1, -1, 0}, {0, -1, 0}}};
    const int before = KernelEntities();
    for (const Case& c : cases) {
        std::string text = Call("SHIPZR_get_offset_extended_curve_points",
                                {"{" + Ptr(m_floor) + "}", square, "0", "false", "0", "0", Pt(390, 410, 0),
                                 Vec(c.direction[0], c.direction[1], c.direction[2])});
        Result e(text);
        ASSERT_GE(e.n.size(), 18u) << text;
        for (int end : {0, 6}) {
            EXPECT_NEAR(e.at(end), 400, 1e-3) << text;
            EXPECT_NEAR(e.at(end + 1), 400, 1e-3) << text;
        }
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(e.at(3 + i), c.leaving[i], 1e-6) << text;
        EXPECT_NEAR(e.at(12), 400, 1e-3) << text;
        EXPECT_NEAR(e.at(13), 400, 1e-3) << text;
        EXPECT_EQ(KernelEntities(), before);
    }
}

TEST_F(ZrOffsetPoints, PointsAndFramesAlongALineOffsetOnAFace) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 500, 10); });
    tag_t top = FACEREF_create(PlateFx::FaceFacing(plate, 0, 0, 1));
    const double a[3] = {100, 100, 10}, b[3] = {900, 100, 10};
    tag_t line = CURVE_create_line(a, b);
    const double px[3] = {300, 0, 0}, x[3] = {1, 0, 0};
    tag_t limit = DPLANE_create(px, x);
    auto frames = [&](const std::string& n, const std::string& first, const std::string& last, bool fitted,
                      const std::string& spacing, const std::string& start = "{}") {
        return Call("SHIPZR_get_points_and_frames",
                    {"{" + Ptr(top) + "}", "{" + Ptr(line) + "}", "100", "false", n, first, last,
                     fitted ? "true" : "false", spacing, Pt(100, 100, 10), "0", start, "{}"});
    };
    struct Case {
        const char* what;
        std::string n, first, last;
        bool fitted;
        std::string spacing, start;
        std::vector<double> xs;
    };
    const Case cases[] = {
        {"fitted over the whole line", "5", "0", "0", true, "0", "{}", {100, 300, 500, 700, 900}},
        {"fitted between the distances", "3", "100", "200", true, "0", "{}", {200, 450, 700}},
        {"spaced: only the points that fit", "10", "0", "0", false, "190", "{}", {100, 290, 480, 670, 860}},
        {"spaced: as many as asked", "2", "50", "0", false, "300", "{}", {150, 450}},
        {"fitted from the start limit", "3", "0", "0", true, "0", "{" + Ptr(limit) + "}", {300, 600, 900}},
        {"fitted: one point cannot be spread", "1", "0", "0", true, "0", "{}", {}},
        {"fitted: no point", "0", "0", "0", true, "0", "{}", {}},
    };
    const int before = KernelEntities();
    for (const Case& c : cases) {
        std::string text = frames(c.n, c.first, c.last, c.fitted, c.spacing, c.start);
        std::vector<double> n = Numbers(text);
        ASSERT_EQ(n.size(), 9 * c.xs.size()) << c.what << ": " << text;
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            const double* f = n.data() + 9 * i;
            EXPECT_NEAR(f[0], c.xs[i], 1e-2) << c.what;
            EXPECT_NEAR(std::fabs(f[1] - 100), 100, 1e-3) << c.what;
            EXPECT_NEAR(f[2], 10, 1e-3) << c.what;
            EXPECT_NEAR(f[3], 1, 1e-6) << c.what << ": the tangent runs from the reference point's end";
            EXPECT_NEAR(f[8], 1, 1e-6) << c.what << ": the normal is the top face's";
        }
        EXPECT_EQ(KernelEntities(), before) << c.what;
    }
    // A support that is no face reference, and a curve off the support.
    EXPECT_EQ(Call("SHIPZR_get_points_and_frames", {"{" + Ptr(m_floor) + "}", "{" + Ptr(line) + "}", "100", "false",
                                                    "3", "0", "0", "true", "0", Pt(100, 100, 10), "0", "{}", "{}"}),
              "{}");
    EXPECT_EQ(Call("SHIPZR_get_offset_extended_curve_points",
                   {"{" + Ptr(plate) + "}", "{" + Ptr(line) + "}", "100", "false", "0", "0", Pt(100, 100, 10),
                    Vec(1, 0, 0)}),
              "{}");
    EXPECT_EQ(KernelEntities(), before);
}

TEST(ZrCurveChains, TheFallbackRaisesWhenNothingCanBeJoined) {
    EXPECT_EQ(PlateFx::CodeOf([] { SHIPZR_combine_curves_fallback(nullptr, 0, false, NULL_TAG); }), 671074);
}

}  // namespace
