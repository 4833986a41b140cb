/*
 * Checks that temporary markers and triads are recorded as asked, refused when their input is bad,
 * and removed together. The display calls add to state shared by the whole process, so the fixture
 * erases it before and after a test, and the tests can count from zero. Good calls are read back
 * through the ask functions in the order they were made. Bad calls must raise
 * ERROR_INVALID_ARGUMENT and leave nothing recorded. Marker colours run from 1 to 216, and
 * DSS_TEMP_ask_nearest_colour brings a number from outside into that range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "vemo/display.h"
#include "vemo/error.h"
#include "vemo/temp_markers.h"

namespace {

class TempMarkersTest : public ::testing::Test {
protected:
    void SetUp() override { DSS_TEMP_erase(); }
    void TearDown() override { DSS_TEMP_erase(); }
};

// Gives the code of a raised Vemo error, or 0 when the call returns normally, so a bad input that
// is accepted shows up as a mismatch. Exceptions of other types pass through and fail the test.
int tempMarkerRaisedCode(const std::function<void()>& call) {
    try {
        call();
    } catch (const Vemo::Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

TEST_F(TempMarkersTest, MarkersAndTriadsAreRecordedInOrderAndErasedTogether) {
    const double p1[3] = {1, 2, 3};
    const double p2[3] = {-4, 5, 0.5};
    DSS_TEMP_display_marker(p1, DSS_TEMP_MARKER_ASTERISK, 7);
    DSS_TEMP_display_marker(p2, DSS_TEMP_MARKER_CIRCLE, 216);

    // A skewed Y axis is made square to X, the axes unitized and Z = X x Y.
    const double origin[3] = {10, 20, 30};
    const double x[3] = {0, 3, 0};
    // Unit X is (0, 1, 0). Taking the part along it, 5, out of (2, 5, 0) leaves (2, 0, 0), which
    // is (1, 0, 0) at unit length. X x Y is then (0, 0, -1).
    const double y[3] = {2, 5, 0};
    const char* const labels[3] = {"X", "Y", "Z"};
    DSS_TEMP_display_triad(origin, x, y, labels, 0.5, 100);

    auto shownMarkers = DSS_TEMP_ask_markers();
    ASSERT_EQ(shownMarkers.size(), 2u);
    EXPECT_EQ(shownMarkers[0].point[2], 3.0);
    EXPECT_EQ(shownMarkers[0].kind, DSS_TEMP_MARKER_ASTERISK);
    EXPECT_EQ(shownMarkers[1].point[0], -4.0);
    EXPECT_EQ(shownMarkers[1].colour, 216);

    auto shownTriads = DSS_TEMP_ask_triads();
    ASSERT_EQ(shownTriads.size(), 1u);
    const DSS_TEMP_triad_s& t = shownTriads[0];
    const double wantX[3] = {0, 1, 0}, wantY[3] = {1, 0, 0}, wantZ[3] = {0, 0, -1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.origin[i], origin[i]);
        EXPECT_NEAR(t.xAxis[i], wantX[i], 1e-15);
        EXPECT_NEAR(t.yAxis[i], wantY[i], 1e-15);
        EXPECT_NEAR(t.zAxis[i], wantZ[i], 1e-15);
    }
    EXPECT_EQ(t.labels[0], "X");
    EXPECT_EQ(t.labels[2], "Z");
    EXPECT_EQ(t.scale, 0.5);
    EXPECT_EQ(t.colour, 100);

    DSS_TEMP_erase();
    EXPECT_TRUE(DSS_TEMP_ask_markers().empty());
    EXPECT_TRUE(DSS_TEMP_ask_triads().empty());
    EXPECT_TRUE(DSS_TEMP_ask_displayed().empty());
}

TEST_F(TempMarkersTest, BadInputRaisesAndShowsNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double ok[3] = {0, 0, 0};
    const double ex[3] = {1, 0, 0};
    const double ey[3] = {0, 1, 0};
    const double zero[3] = {0, 0, 0};
    // Opposite to X and longer: once its part along X is taken out nothing is left, so it gives no
    // direction for Y.
    const double along[3] = {-2, 0, 0};
    const double bad[3] = {0, nan, 0};
    struct Case {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"marker without point", [&] { DSS_TEMP_display_marker(nullptr, 1, 1); }},
        {"marker at NaN", [&] { DSS_TEMP_display_marker(bad, 1, 1); }},
        {"unknown marker kind", [&] { DSS_TEMP_display_marker(ok, 9, 1); }},
        {"marker colour 0", [&] { DSS_TEMP_display_marker(ok, 1, 0); }},
        {"marker colour 217", [&] { DSS_TEMP_display_marker(ok, 1, 217); }},
        {"triad zero X", [&] { DSS_TEMP_display_triad(ok, zero, ey, nullptr, 1, 1); }},
        {"triad parallel axes", [&] { DSS_TEMP_display_triad(ok, ex, along, nullptr, 1, 1); }},
        {"triad NaN origin", [&] { DSS_TEMP_display_triad(bad, ex, ey, nullptr, 1, 1); }},
        {"triad scale 0", [&] { DSS_TEMP_display_triad(ok, ex, ey, nullptr, 0, 1); }},
        {"triad colour 223", [&] { DSS_TEMP_display_triad(ok, ex, ey, nullptr, 1, 223); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tempMarkerRaisedCode(c.call), ERROR_INVALID_ARGUMENT) << c.what;
    }
    EXPECT_TRUE(DSS_TEMP_ask_markers().empty());
    EXPECT_TRUE(DSS_TEMP_ask_triads().empty());
}

TEST_F(TempMarkersTest, NearestColourStaysInsideThePalette) {
    const int cases[][2] = {{-5, 1}, {0, 1}, {1, 1}, {150, 150}, {216, 216}, {223, 216}};
    for (const auto& c : cases) EXPECT_EQ(DSS_TEMP_ask_nearest_colour(c[0]), c[1]) << c[0];
    // A triad without labels keeps empty ones.
    const double o[3] = {0, 0, 0}, ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0};
    // 223 is refused when given to the triad directly, as the cases above show; passed through the
    // nearest colour it becomes 216 and is accepted.
    DSS_TEMP_display_triad(o, ex, ey, nullptr, 2, DSS_TEMP_ask_nearest_colour(223));
    ASSERT_EQ(DSS_TEMP_ask_triads().size(), 1u);
    EXPECT_EQ(DSS_TEMP_ask_triads()[0].labels[1], "");
    EXPECT_EQ(DSS_TEMP_ask_triads()[0].colour, 216);
}

}  // namespace
