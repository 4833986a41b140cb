// Vent holes: hole lengths for each spacing mode (with the edges that used to
// divide by zero, allocate a negative count or run past the end limit), hole
// points and frames on a flat sheet, the placement face nearest a point and
// wire bodies from edges.
#include <gtest/gtest.h>

#include <cmath>

#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_vent_holes.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace {

using Vemo::Ship::VentHoleLayout::HoleLengths;
using Vemo::Ship::VentHoleLayout::Spacing;

// The offsets are measured inward from the limits, not from the path's ends. The spacing counts
// only when distributed is false; the distributed cases pass 0 for it without an error.
Spacing Row(int n, double start, double end, bool distributed, bool centred, double spacing) {
    Spacing s;
    s.requested = n;
    s.startOffset = start;
    s.endOffset = end;
    s.distributed = distributed;
    s.centred = centred;
    s.spacing = spacing;
    return s;
}

TEST(VentHoles, HoleLengthsForEachSpacingMode) {
    // L is the path's length, f the start limit's distance from its start and g the end limit's
    // distance back from its end: L 100 with f and g 20 leaves 20 to 80. Centred holes take the
    // middles of equal cells, so three cells of 20 give 30, 50 and 70. Uncentred ones run from
    // offset to offset in n - 1 gaps: 10 to 80 in two gaps of 35. One hole would leave no gaps to
    // divide by, so it takes the start.
    struct Case {
        const char* name;
        double L, f, g;
        Spacing s;
        std::vector<double> expected;
    };
    // With g = 30 the limit is 70, so the row 10, 35, 60 stops before 85. A start at 80 is past
    // that limit and gives an empty list, not an error. The end offset of -10 would put the second
    // hole at 110, past the path, so only the hole at 0 stays.
    const Case cases[] = {
        {"one spacing from the start: 10 asked, 4 fit", 100, 0, 0, Row(10, 10, 0, false, false, 25), {10, 35, 60, 85}},
        {"one spacing from a start limit", 100, 20, 0, Row(2, 5, 0, false, false, 30), {25, 55}},
        {"distributed and centred between limits 0 and 100", 100, 0, 0, Row(4, 0, 0, true, true, 0),
         {12.5, 37.5, 62.5, 87.5}},
        {"distributed and centred between limits 20 and 80", 100, 20, 20, Row(3, 0, 0, true, true, 0), {30, 50, 70}},
        {"distributed, not centred, three holes", 100, 0, 0, Row(3, 10, 20, true, false, 0), {10, 45, 80}},
        {"distributed, not centred, one hole sits at the start", 100, 0, 0, Row(1, 10, 20, true, false, 0), {10}},
        {"no hole asked for", 100, 0, 0, Row(0, 0, 0, true, true, 0), {}},
        // Mended: the spacing mode used to count holes up to the path's end,
        // past an end limit.
        {"never past the end limit", 100, 0, 30, Row(10, 10, 0, false, false, 25), {10, 35, 60}},
        {"start beyond the end limit: none", 100, 80, 30, Row(5, 0, 0, false, false, 10), {}},
        {"a negative end offset does not push past the end limit", 100, 0, 0, Row(2, 0, -10, true, false, 0), {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> got = HoleLengths(c.L, c.f, c.g, c.s);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9);
    }
}

TEST(VentHoles, BadSpacingAndNegativeCountsAreErrors) {
    // Each call holds one wrong value, so its code does not depend on which check runs first: the
    // bad spacings come with a good count, the negative counts with a good spacing or a mode that
    // takes none.
    EXPECT_EQ(PlateFx::CodeOf([] { HoleLengths(100, 0, 0, Row(3, 0, 0, false, false, 0)); }), 3685403);
    EXPECT_EQ(PlateFx::CodeOf([] { HoleLengths(100, 0, 0, Row(3, 0, 0, false, false, -5)); }), 3685403);
    EXPECT_EQ(PlateFx::CodeOf([] { HoleLengths(100, 0, 0, Row(-1, 0, 0, true, true, 0)); }), 3685060);
    EXPECT_EQ(PlateFx::CodeOf([] { HoleLengths(100, 0, 0, Row(-4, 0, 0, false, false, 10)); }), 3685060);
    // Distributed modes take no spacing.
    EXPECT_EQ(PlateFx::CodeOf([] { HoleLengths(100, 0, 0, Row(2, 0, 0, true, false, 0)); }), 0);
}

TEST(VentHoles, PointsAndFramesAlongALineOnAFlatSheet) {
    PlateFx::NewPart("vent_frames");
    // Kernel lengths are metres. The rectangle is centred on the frame's origin, so it covers x
    // from -0.05 to 0.25, and the curve from 0 to 0.2 lies wholly on it.
    QG_AXIS2_sf_t frame = {{0.1, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t sheet = 0;
    QG_BODY_create_sheet_rectangle(0.3, 0.1, &frame, &sheet);  // z = 0, normal +z
    tag_t line = 0;
    double origin[3] = {0, 0, 0}, dir[3] = {1, 0, 0};
    QG_LINE_create(origin, dir, &line);
    tag_t curve = 0;  // a B-curve of the line from 0 to 0.2 m
    QG_INTERVAL_t iv = {{0, 0.2}};
    double achieved = 0;
    QG_CURVE_make_bcurve(line, iv, nullptr, &curve, &achieved);
    struct Case {
        double angle;
        double first[3], second[3];
    };
    // At angle 0 the first axis points back against the line. An angle of 90 turns both axes
    // counterclockwise about the normal, -x to -y and -y to +x. In both cases first cross second
    // is +z, the sheet's normal.
    const Case cases[] = {{0, {-1, 0, 0}, {0, -1, 0}}, {90, {0, -1, 0}, {1, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        std::vector<double> p, x, y;
        Vemo::Ship::VentHoleLayout::PointsAndFrames(curve, sheet, {0.01, 0.05}, c.angle, &p, &x, &y);
        ASSERT_EQ(p.size(), 6u);
        EXPECT_NEAR(p[0], 10, 1e-6);  // millimetres
        EXPECT_NEAR(p[3], 50, 1e-6);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(x[3 + i], c.first[i], 1e-9);
            EXPECT_NEAR(y[3 + i], c.second[i], 1e-9);
        }
    }
}

TEST(VentHoles, PlacementFaceNearestAPoint) {
    PlateFx::NewPart("vent_nearest");
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10); });
    tag_t top = PlateFx::FaceFacing(plate, 0, 0, 1), front = PlateFx::FaceFacing(plate, 0, -1, 0);
    tag_t bottom = PlateFx::FaceFacing(plate, 0, 0, -1);
    tag_t faces[3] = {bottom, top, front};
    // The first point is 15 above the top and 25 from the bottom; the second is 3 from the front
    // and at least 5 from the others. Bottom stands first in the list, so an answer that took the
    // first entry would fail both checks.
    double above[3] = {100, 50, 25}, beside[3] = {100, -3, 5};
    EXPECT_EQ(STEEL_VENT_HOLES_find_face_closest_to_point(above, 3, faces), top);
    EXPECT_EQ(STEEL_VENT_HOLES_find_face_closest_to_point(beside, 3, faces), front);
    EXPECT_EQ(STEEL_VENT_HOLES_find_face_closest_to_point(above, 1, &front), front) << "the only face";
    EXPECT_EQ(STEEL_VENT_HOLES_find_face_closest_to_point(above, 0, faces), NULL_TAG);
    // A tag that names no object is passed over and the search goes on to the next face.
    tag_t withDead[2] = {999999, front};
    EXPECT_EQ(STEEL_VENT_HOLES_find_face_closest_to_point(above, 2, withDead), front);
}

TEST(VentHoles, WireBodiesFromEdges) {
    PlateFx::NewPart("vent_wire");
    tag_t plate = PlateFx::FlatPlate(200, 100, 10);
    tag_t top = PlateFx::KernelFaceFacing(plate, 0, 0, 1);
    std::vector<tag_t> loop = Vemo::Ship::Kernel::FaceEdges(top);
    tag_t wire = SHIP_UTILS_make_wire_body_from_edges(static_cast<int>(loop.size()), loop.data());
    int type = 0;
    QG_BODY_ask_type(wire, &type);
    EXPECT_EQ(type, QG_BODY_type_wire);
    EXPECT_EQ(Vemo::Ship::Kernel::BodyEdges(wire).size(), 4u);
    // Two opposite edges make no chain, as edges or as curves.
    tag_t apart[2] = {loop[0], loop[2]};
    EXPECT_EQ(PlateFx::CodeOf([&] { SHIP_UTILS_make_wire_body_from_edges(2, apart); }), QG_ERROR_wire_from_edges);
}

// The whole layout on a plate's top face along a line 50 from its side.
class VentHoleLayout : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        PlateFx::NewPart("vent_layout");
        m_plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10); });
        m_top = PlateFx::FaceFacing(m_plate, 0, 0, 1);
    }
    tag_t Path(double x0, double x1) {
        double a[3] = {x0, 50, 10}, b[3] = {x1, 50, 10};
        tag_t section = SC_create_section();
        SC_section_add_curves_rule(section, {CURVE_create_line(a, b)}, 1e-8, 1e-8, 1e-10, nullptr);
        return section;
    }
    // Lays holes on the top face and returns their x coordinates. The start offset is fixed at 10
    // and the end offset at 0; a start or end tag of 0 sets no limit on that side. firstAxes, when
    // given, gets three numbers appended for each hole.
    std::vector<double> Xs(tag_t path, int n, bool distributed, bool centred, double spacing, tag_t start = 0,
                           tag_t end = 0, double sideOffset = 20, std::vector<double>* firstAxes = nullptr) {
        int count = -1;
        double *p = nullptr, *x = nullptr, *y = nullptr;
        STEEL_VENT_HOLES_get_points_and_frames(1, &m_top, path, sideOffset, false, n, 10, 0, distributed, centred,
                                               spacing, start, end, 0, &count, &p, &x, &y);
        std::vector<double> xs;
        for (int i = 0; i < count; ++i) {
            xs.push_back(p[3 * i]);
            // The absolute value accepts y = 30 as well as y = 70, so either side of the path
            // passes. The 20 is written out: a call with another sideOffset would fail here.
            EXPECT_NEAR(std::fabs(p[3 * i + 1] - 50), 20, 1e-4) << "offset 20 beside the path";
            EXPECT_NEAR(p[3 * i + 2], 10, 1e-6);
            if (firstAxes) firstAxes->insert(firstAxes->end(), x + 3 * i, x + 3 * i + 3);
        }
        SM_free(p);
        SM_free(x);
        SM_free(y);
        return xs;
    }
    tag_t m_plate = 0, m_top = 0;
};

void ExpectXs(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << i;
}

TEST_F(VentHoleLayout, HolesAlongTheOffsetPath) {
    // From 10 in steps of 25 the eighth hole is at 185; a ninth would be at 210, past the path's
    // 200, so eight of the ten come back.
    ExpectXs(Xs(Path(0, 200), 10, false, false, 25), {10, 35, 60, 85, 110, 135, 160, 185});
    double a[3] = {50, 0, 0}, b[3] = {150, 0, 0}, nx[3] = {1, 0, 0};
    std::vector<double> axes;
    // The planes at x = 50 and x = 150 cut the path to 100, which makes four cells of 25 with the
    // first centre at 62.5. The start offset of 10 that Xs passes does not shift holes in the
    // centred mode.
    ExpectXs(Xs(Path(0, 200), 4, true, true, 0, PLANE_create(a, nx), PLANE_create(b, nx), 20, &axes),
             {62.5, 87.5, 112.5, 137.5});
    EXPECT_NEAR(axes[0], -1, 1e-6) << "the first axis runs back along the path";
    // Drawn the other way: the holes start from the path's start end.
    ExpectXs(Xs(Path(200, 0), 3, false, false, 25), {190, 165, 140});
}

TEST_F(VentHoleLayout, NoHolesForAnInvalidFaceOrAPathOffTheFaces) {
    tag_t path = Path(0, 200);
    // Starts at -1 so that the check for 0 shows the call itself wrote the count.
    int count = -1;
    double *p = nullptr, *x = nullptr, *y = nullptr;
    tag_t bad = 999999;
    STEEL_VENT_HOLES_get_points_and_frames(1, &bad, path, 20, false, 5, 0, 0, false, false, 10, 0, 0, 0, &count, &p, &x,
                                           &y);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(Xs(Path(300, 400), 5, false, false, 10).empty()) << "a path beside the faces lays nothing on them";
    // The codes are the ones HoleLengths gives for the same input. A bad request is thus reported
    // to the caller, while an invalid face or a path off the faces just yields no holes.
    EXPECT_EQ(PlateFx::CodeOf([&] {
                  STEEL_VENT_HOLES_get_points_and_frames(1, &m_top, path, 20, false, -2, 0, 0, false, false, 10, 0, 0,
                                                         0, &count, &p, &x, &y);
              }),
              3685060);
    EXPECT_EQ(PlateFx::CodeOf([&] {
                  STEEL_VENT_HOLES_get_points_and_frames(1, &m_top, path, 20, false, 2, 0, 0, false, false, 0, 0, 0, 0,
                                                         &count, &p, &x, &y);
              }),
              3685403);
}

}  // namespace
