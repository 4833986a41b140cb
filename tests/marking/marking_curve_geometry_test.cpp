// Sheets of smoothly joined faces, curves ordered from their box corner and
// the entity nearest a curve's middle.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "marking_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/marking/MarkingLineUtils.h"
#include "ship/no/ind/marking/ShipCurve_utils.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/kernel_ops.h"
#include "vemo/object.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;
namespace ML = Vemo::Ship::MarkingLineUtils;

namespace {

// Each test gets a part of its own and closes every part afterwards, so tags from one test mean
// nothing in the next. The curves made through CURVE_create_line are in millimetres, while the
// kernel entities are in metres, so many checks below scale by 1000.
class MarkingCurveGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        // The counter is static because gtest builds a new fixture object for each test; a plain
        // member would start again and give every part the name marking_curves_1.
        static int parts = 0;
        PlateFx::NewPart("marking_curves_" + std::to_string(++parts));
    }
    void TearDown() override { PART_close_all(); }
    // A snapshot of body and geometry tags. Comparing one taken before a call with one taken after
    // shows whether the call left anything behind or deleted something it did not make.
    static std::set<tag_t> Session() {
        std::set<tag_t> all;
        ML::CollectSessionEntities(ML::COLLECT_SESSION_BODIES | ML::COLLECT_SESSION_GEOMETRY, all);
        return all;
    }
    static tag_t Line(double x0, double y0, double x1, double y1) {
        const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
        return CURVE_create_line(a, b);
    }
};

// Faces that join smoothly should come back as one sheet, and faces that meet at a corner as
// separate ones. The bar's round touches both sides smoothly, so {left, round, right} gives one
// sheet of three faces, while {bottom, left} gives two sheets of one face.
TEST_F(MarkingCurveGeometry, OneSheetPerSmoothGroupOfTheGivenFaces) {
    tag_t kround = SOLID_ask_kernel_body(PlateFx::MakeBody([] { return PlateFx::RoundedBar(); }));
    tag_t kplate = SOLID_ask_kernel_body(MarkFx::MarkedPlate());
    const tag_t left = PlateFx::KernelFaceFacing(kround, -1, 0, 0), right = PlateFx::KernelFaceFacing(kround, 1, 0, 0),
                round = PlateFx::KernelFaceFacing(kround, 0, 0, 1), bottom = PlateFx::KernelFaceFacing(kround, 0, 0, -1);
    const tag_t top = PlateFx::KernelFaceFacing(kplate, 0, 0, 1), side = PlateFx::KernelFaceFacing(kplate, 1, 0, 0);
    const struct {
        const char* name;
        std::vector<tag_t> faces;
        std::vector<int> faceCounts;  // faces of each sheet, in order
    } cases[] = {
        {"sides and round of the bar: one group", {left, round, right}, {3}},
        {"a side and the round only", {right, round}, {2}},
        {"the bar's bottom meets its sides at corners", {bottom, left}, {1, 1}},
        {"the plate's top and side", {top, side}, {1, 1}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        // Starting at -1 makes the empty case meaningful: a call that returned without setting the
        // count would fail the comparison with 0.
        int count = -1;
        tag_t* bodies = nullptr;
        ML::MakeTangentSheetBodies(static_cast<int>(c.faces.size()), c.faces.data(), 0.01, &count, &bodies);
        // This has to be an ASSERT, since the loop below uses the count to index both the returned
        // array and faceCounts.
        ASSERT_EQ(count, static_cast<int>(c.faceCounts.size())) << c.name;
        for (int i = 0; i < count; ++i) {
            int type = 0;
            QG_BODY_ask_type(bodies[i], &type);
            EXPECT_EQ(type, QG_BODY_type_sheet) << c.name;
            EXPECT_EQ(static_cast<int>(PlateFx::KernelFaces(bodies[i]).size()), c.faceCounts[i]) << c.name;
        }
        // The caller owns two things here: the sheet bodies in the kernel and the array that lists
        // them. The bodies go first, because their tags are read from that array.
        if (count) QG_ENTITY_delete(count, bodies);
        SM_free(bodies);
    }
}

TEST_F(MarkingCurveGeometry, AFailureLeavesNoSheets) {
    tag_t kplate = SOLID_ask_kernel_body(MarkFx::MarkedPlate());
    const tag_t top = PlateFx::KernelFaceFacing(kplate, 0, 0, 1);
    // The top's sheet is made before the edge fails as a face.
    const tag_t faces[] = {top, PlateFx::KernelEdges(kplate).front()};
    // Taken after the plate and the face list are made, so that any difference at the end can come
    // only from the call under test.
    const std::set<tag_t> before = Session();
    int count = -1;
    // A pointer that is neither null nor usable: only a call that resets its output on failure can
    // pass the nullptr check below. It must never be read or freed.
    tag_t* bodies = reinterpret_cast<tag_t*>(1);
    ML::MakeTangentSheetBodies(2, faces, 0.01, &count, &bodies);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bodies, nullptr);
    // Equal sets mean that the sheet already made for the top was deleted again, and that the
    // plate the faces came from is still whole.
    EXPECT_EQ(Session(), before);
}

TEST_F(MarkingCurveGeometry, CurvesComeInOrderFromTheLowCornerOfTheirBox) {
    // Three curves lie end to end along y = 0, with gaps of 10 between them, and d sits 5 higher
    // at the far end. The tags are out of step with the positions (b is leftmost), so sorting by
    // tag or by creation would not pass.
    const tag_t a = Line(20, 0, 30, 0), b = Line(0, 0, 10, 0), c = Line(40, 0, 50, 0), d = Line(60, 5, 70, 5);
    const struct {
        const char* name;
        std::vector<tag_t> in, out;
    } cases[] = {
        {"along a line", {a, b, c}, {b, a, c}},
        {"already in order", {b, a, c}, {b, a, c}},
        {"reversed", {c, a, b}, {b, a, c}},
        // Once b and a are gone the box of c and d starts at (40, 0).
        {"a step up at the end", {d, c, a, b}, {b, a, c, d}},
        {"one", {a}, {a}},
    };
    for (const auto& cs : cases) {
        // SortCurves reorders the array in place, so each case works on a copy and keeps its input
        // list intact.
        std::vector<tag_t> v = cs.in;
        ML::SortCurves(v.data(), static_cast<int>(v.size()));
        EXPECT_EQ(v, cs.out) << cs.name;
    }
    // The box holds the low corner first and then the high one. Curve a spans x 20 to 30 at y = 0
    // and d spans 60 to 70 at y = 5, which gives (20, 0, 0) and (70, 5, 0).
    double box[6];
    const tag_t two[] = {a, d};
    ASSERT_EQ(0, GEN_QGTPAD_get_curves_box(2, two, box));
    const double want[6] = {20, 0, 0, 70, 5, 0};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], want[i], 1e-9) << i;
    // The nearest point of a is (25, 0, 0), inside the segment, so the distance is sqrt(4² + 3²) =
    // 5.
    const double p[3] = {25, 4, 3};
    double dist = 0;
    ASSERT_EQ(0, s392(p, a, &dist));
    EXPECT_NEAR(dist, 5, 1e-9);
}

TEST_F(MarkingCurveGeometry, TheEntityNearestACurvesMiddle) {
    tag_t kplate = SOLID_ask_kernel_body(MarkFx::MarkedPlate());
    const tag_t top = PlateFx::KernelFaceFacing(kplate, 0, 0, 1), side = PlateFx::KernelFaceFacing(kplate, 1, 0, 0);
    // The middle of the first line is (1945, 500, 20), which is 8 above the plate's top at z = 12.
    // The second runs beside the plate with its middle at (2100, 500, 0), beyond the side that
    // faces +x.
    const double a[3] = {1900, 0, 20}, b[3] = {1990, 1000, 20}, c[3] = {2100, 0, 0}, d[3] = {2100, 1000, 0};
    const tag_t overTop = CURVE_create_line(a, b), besideSide = CURVE_create_line(c, d);
    EXPECT_EQ(ML::FindEntityNearestCurveMidpoint(overTop, {top, side}), top);
    EXPECT_EQ(ML::FindEntityNearestCurveMidpoint(besideSide, {top, side}), side);
    // With no candidates the answer is NULL_TAG, so callers have to check for it before using the
    // result.
    EXPECT_EQ(ML::FindEntityNearestCurveMidpoint(besideSide, {}), NULL_TAG);
    double k[3];
    // Millimetres become metres: 1900 turns into 1.9 and 20 into 0.02.
    ML::ToKernelPoint(a, k);
    EXPECT_NEAR(k[0], 1.9, 1e-12);
    EXPECT_NEAR(k[2], 0.02, 1e-12);
}

}  // namespace

namespace {

// Adds the two faces that meet along the bar's foot: the plate's top, facing +z, and the bar's
// side that faces -x.
class MarkingIndicatorFrame : public MarkingCurveGeometry {
protected:
    void SetUp() override {
        // The base set-up has to run first, because it makes the part in which the plate and the
        // bar are then built.
        MarkingCurveGeometry::SetUp();
        top = PlateFx::KernelFaceFacing(SOLID_ask_kernel_body(MarkFx::MarkedPlate()), 0, 0, 1);
        mould = PlateFx::KernelFaceFacing(SOLID_ask_kernel_body(MarkFx::Bar(MarkFx::Pose::Standing)), -1, 0, 0);
    }
    // A piece of the line x = 1000, z = 12 where the bar's side stands on the plate's top. Giving
    // y0 greater than y1 draws it backwards.
    static tag_t Foot(double y0, double y1) {
        const double a[3] = {1000, y0, 12}, b[3] = {1000, y1, 12};
        return CURVE_create_line(a, b);
    }
    tag_t top = NULL_TAG, mould = NULL_TAG;
};

// The run's direction follows from the faces and not from how the curves are drawn or listed. With
// P facing -x and Q facing +z, the cross product P x Q is +y, so the run starts at y = 0;
// exchanging P and Q turns it round to start at y = 800. In these cases both normals are the
// reverse of the way Q faces.
TEST_F(MarkingIndicatorFrame, StartsWhereTheFacesTurnTheRightWay) {
    using P3 = std::array<double, 3>;
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> pieces;  // y ranges of the foot's curves
        bool swapped;                                   // P and Q exchanged
        // The third point lies a tenth of the way along the first curve of the run, not along the
        // whole run: 80 for one curve of 800, but 40 when the run is two curves of 400, and 800 -
        // 40 = 760 when that run is reversed.
        P3 start, end, tenth, n0, n1;                   // millimetres; unit normals
    } cases[] = {
        {"one curve", {{0, 800}}, false, {1000, 0, 12}, {1000, 800, 12}, {1000, 80, 12}, {0, 0, -1}, {0, 0, -1}},
        {"one curve, P and Q swapped", {{0, 800}}, true, {1000, 800, 12}, {1000, 0, 12}, {1000, 720, 12}, {1, 0, 0},
         {1, 0, 0}},
        {"one curve drawn backwards", {{800, 0}}, false, {1000, 0, 12}, {1000, 800, 12}, {1000, 80, 12}, {0, 0, -1},
         {0, 0, -1}},
        {"two curves", {{0, 400}, {400, 800}}, false, {1000, 0, 12}, {1000, 800, 12}, {1000, 40, 12}, {0, 0, -1},
         {0, 0, -1}},
        {"two curves out of order", {{400, 800}, {0, 400}}, false, {1000, 0, 12}, {1000, 800, 12}, {1000, 40, 12},
         {0, 0, -1}, {0, 0, -1}},
        {"two curves, P and Q swapped", {{0, 400}, {400, 800}}, true, {1000, 800, 12}, {1000, 0, 12},
         {1000, 760, 12}, {1, 0, 0}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<tag_t> curves;
        for (const auto& piece : c.pieces) curves.push_back(Foot(piece.first, piece.second));
        const std::set<tag_t> P{c.swapped ? top : mould}, Q{c.swapped ? mould : top};
        double points[3][3], normals[2][3];
        ASSERT_TRUE(ML::GetIndicatorFrame(curves.data(), static_cast<int>(curves.size()), P, Q, 0.01, points, normals))
            << c.name;
        const P3* want[3] = {&c.start, &c.end, &c.tenth};
        // The points come back in metres and are scaled to match the table; the normals below are
        // unit vectors and need no scaling.
        for (int p = 0; p < 3; ++p)
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(points[p][i] * 1000, (*want[p])[i], 1e-6) << c.name << " point " << p;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(normals[0][i], c.n0[i], 1e-9) << c.name;
            EXPECT_NEAR(normals[1][i], c.n1[i], 1e-9) << c.name;
        }
    }
    double points[3][3], normals[2][3];
    tag_t foot = Foot(0, 800);
    // A count of zero is refused even though the pointer is good, and so is an empty set P. The
    // frame arrays are not looked at after a false return.
    EXPECT_FALSE(ML::GetIndicatorFrame(&foot, 0, {mould}, {top}, 0.01, points, normals));
    EXPECT_FALSE(ML::GetIndicatorFrame(&foot, 1, {}, {top}, 0.01, points, normals));
}

}  // namespace

namespace {

TEST_F(MarkingCurveGeometry, SplinesThatAreLinesOrArcsBecomeThem) {
    // Kernel curves in metres: a straight spline, a spline on a circle of
    // radius 100 mm from 0 to 90 degrees, a wavy spline and the circle.
    auto bcurveOf = [](tag_t curve, double t0, double t1) {
        // Turns the stretch of a curve from t0 to t1 into a b-curve, so that a shape which is
        // really a line or an arc reaches the function as a spline.
        tag_t b = NULL_TAG;
        double achieved = 0;
        QG_CURVE_make_bcurve_o_t o{1, 1e-9, 0, 0};
        QG_INTERVAL_t iv{{t0, t1}};
        QG_CURVE_make_bcurve(curve, iv, &o, &b, &achieved);
        return b;
    };
    const double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0};
    tag_t line = NULL_TAG;
    // The direction has unit length, so the line's parameter is a distance in metres and the
    // interval 0 to 0.2 gives 200 mm.
    QG_LINE_create(origin, x, &line);
    // The zeroed basis puts the centre at the origin. With the axis along z and the reference
    // direction along x, parameter 0 falls on (100, 0) and a quarter turn ends on (0, 100).
    QG_AXIS2_sf_t basis{};
    basis.axis[2] = 1;
    basis.ref_direction[0] = 1;
    tag_t circle = NULL_TAG;
    QG_CIRCLE_create(&basis, 0.1, &circle);
    const double wave[4][3] = {{0, 0, 0}, {0.01, 0.005, 0}, {0.02, 0, 0}, {0.03, 0.008, 0}};
    tag_t wavy = NULL_TAG;
    QG_BCURVE_create_spline(4, wave, nullptr, &wavy);
    const struct {
        const char* name;
        tag_t kernel;
        int type;
        std::array<double, 3> start, end;  // millimetres
    } cases[] = {
        {"straight spline", bcurveOf(line, 0, 0.2), OBJ_TYPE_LINE, {0, 0, 0}, {200, 0, 0}},
        {"spline on a circle", bcurveOf(circle, 0, M_PI / 2), OBJ_TYPE_CIRCLE, {100, 0, 0}, {0, 100, 0}},
        {"wavy spline", wavy, OBJ_TYPE_SPLINE, {0, 0, 0}, {30, 8, 0}},
        {"a whole circle stays", circle, OBJ_TYPE_CIRCLE, {100, 0, 0}, {100, 0, 0}},
    };
    std::vector<tag_t> kernels;
    for (const auto& c : cases) kernels.push_back(c.kernel);
    // The placeholder 777 shows that results are appended: it must still be first afterwards, and
    // the curve made from kernels[i] is found at out[i + 1].
    std::vector<tag_t> out{777};
    ML::CreateSimplifiedCurves(static_cast<int>(kernels.size()), kernels.data(), 0.001, out);
    ASSERT_EQ(out.size(), kernels.size() + 1);
    EXPECT_EQ(out[0], 777u);
    for (std::size_t i = 0; i < kernels.size(); ++i) {
        const auto& c = cases[i];
        const tag_t h = out[i + 1];
        EXPECT_EQ(OBJ_ask_type(h), c.type) << c.name;
        EVC_p_t e = nullptr;
        ASSERT_EQ(0, EVC_initialize(h, &e)) << c.name;
        double lim[2], a[3], b[3];
        // The ends are read at the curve's own parameter limits, because lines, arcs and splines
        // need not share a parameter range.
        EVC_ask_curve_limits(e, lim);
        EVC_evaluate(e, 0, lim[0], a, nullptr);
        EVC_evaluate(e, 0, lim[1], b, nullptr);
        // The ends alone cannot tell the quarter arc from the other three quarters of the circle,
        // so its middle must lie at 45 degrees, about (70.7, 70.7). The whole circle is left out
        // because its middle is on the opposite side.
        if (c.kernel != circle && c.type == OBJ_TYPE_CIRCLE) {
            double mid[3];
            EVC_evaluate(e, 0, 0.5 * (lim[0] + lim[1]), mid, nullptr);
            EXPECT_NEAR(mid[0], 100 * std::sqrt(0.5), 1e-6) << c.name;
            EXPECT_NEAR(mid[1], 100 * std::sqrt(0.5), 1e-6) << c.name;
        }
        EVC_free(e);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(a[k], c.start[k], 1e-6) << c.name;
            EXPECT_NEAR(b[k], c.end[k], 1e-6) << c.name;
        }
    }
}

}  // namespace

namespace {

// A straight kernel b-curve between two points given in millimetres.
tag_t KernelSegment(double x0, double y0, double z0, double x1, double y1, double z1) {
    const double a[3] = {x0 / 1000, y0 / 1000, z0 / 1000};
    const double d[3] = {(x1 - x0) / 1000, (y1 - y0) / 1000, (z1 - z0) / 1000};
    // The two points must differ: with a length of zero the division below gives no direction.
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double u[3] = {d[0] / len, d[1] / len, d[2] / len};
    tag_t line = NULL_TAG, b = NULL_TAG;
    QG_LINE_create(a, u, &line);
    QG_CURVE_make_bcurve_o_t o{1, 1e-9, 0, 0};
    double achieved = 0;
    // Since u is a unit vector, the interval from 0 to len ends exactly on the second point.
    QG_CURVE_make_bcurve(line, QG_INTERVAL_t{{0, len}}, &o, &b, &achieved);
    // The line only served to make the b-curve, so it is deleted and only the b-curve is left to
    // the caller.
    QG_ENTITY_delete(1, &line);
    return b;
}

std::array<std::array<double, 3>, 3> EndsAndMiddleMm(tag_t curve) {
    QG_INTERVAL_t iv{};
    QG_CURVE_ask_interval(curve, &iv);
    std::array<std::array<double, 3>, 3> out{};
    // The order is start, end, middle, where the middle is taken by parameter.
    const double ts[3] = {iv.value[0], iv.value[1], 0.5 * (iv.value[0] + iv.value[1])};
    for (int i = 0; i < 3; ++i) {
        double p[3];
        QG_CURVE_eval(curve, ts[i], 0, p);
        for (int k = 0; k < 3; ++k) out[i][k] = p[k] * 1000;
    }
    // Puts the end with the lower x first, so the checks hold whichever way a result runs. The
    // middle stays in the third place.
    if (out[1][0] < out[0][0]) std::swap(out[0], out[1]);
    return out;
}

// The top faces +z, so an offset of -0.012 m carries a curve from z = 12 down to z = 0. Parts of a
// curve off the face are dropped: the one from x = -100 to 900 comes back as 0 to 900. A zero
// offset skips that trimming and gives a copy of the full length.
TEST_F(MarkingCurveGeometry, CurvesMoveAlongTheFaceNormalsOnlyWhereTheyLieOnTheFaces) {
    const tag_t top = PlateFx::KernelFaceFacing(SOLID_ask_kernel_body(MarkFx::MarkedPlate()), 0, 0, 1);
    const std::vector<tag_t> faces{top};
    const struct {
        const char* name;
        double x0, x1, offset;
        std::size_t curves;
        double lowX, highX, z;  // of the result, millimetres (lowX up to a sample spacing of 0.4 more)
    } cases[] = {
        {"inside the face, 12 through the plate", 100, 900, -0.012, 1, 100, 900, 0},
        {"running off the face's edge", -100, 900, -0.012, 1, 0, 900, 0},
        {"drawn the other way", 900, -100, -0.012, 1, 0, 900, 0},
        {"only three points on the face", -100, 0.8, -0.012, 0, 0, 0, 0},
        {"no offset: a copy", -100, 900, 0.0, 1, -100, 900, 12},
    };
    for (const auto& c : cases) {
        const tag_t curve = KernelSegment(c.x0, 500, 12, c.x1, 500, 12);
        // The old content must vanish, as the size check shows: unlike CreateSimplifiedCurves,
        // this function replaces the list and does not add to it.
        std::vector<tag_t> out{4242};
        // Zero is returned even when nothing is left on the face, so a caller has to look at the
        // list to learn whether there is a curve.
        EXPECT_EQ(ML::OffsetCurvesOnFaces({curve}, faces, c.offset, 1e-5, 0.5, out), 0) << c.name;
        ASSERT_EQ(out.size(), c.curves) << c.name;
        if (!c.curves) continue;
        // Even without an offset the result is a new entity, so deleting it leaves the input curve
        // alone.
        EXPECT_NE(out[0], curve) << c.name;
        const auto e = EndsAndMiddleMm(out[0]);
        EXPECT_GE(e[0][0], c.lowX - 1e-6) << c.name;
        // The trimmed end falls on a sample point on the face, which may lie up to one spacing
        // inside the edge. The high end is the input's own end at x = 900 and is held to the tight
        // tolerance.
        EXPECT_LE(e[0][0], c.lowX + 0.4 + 1e-6) << c.name;
        EXPECT_NEAR(e[1][0], c.highX, 1e-6) << c.name;
        for (const auto& p : e) {
            EXPECT_NEAR(p[1], 500, 1e-6) << c.name;
            EXPECT_NEAR(p[2], c.z, 1e-6) << c.name;
        }
        QG_ENTITY_delete(1, &out[0]);
    }
    // No curves, and then no faces, are both accepted with a return of 0. The entry 1 shows that
    // the list is cleared even when there is nothing to do.
    std::vector<tag_t> out{1};
    EXPECT_EQ(ML::OffsetCurvesOnFaces({}, faces, -0.012, 1e-5, 0.5, out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(ML::OffsetCurvesOnFaces({KernelSegment(0, 0, 12, 10, 0, 12)}, {}, -0.012, 1e-5, 0.5, out), 0);
    EXPECT_TRUE(out.empty());
}

}  // namespace

namespace {

TEST_F(MarkingCurveGeometry, StraightnessChordAndPlaneOfAKernelCurve) {
    // An arc of radius 100 mm in the xy plane from 0 to 90 degrees, and a
    // straight segment.
    QG_AXIS2_sf_t basis{};
    basis.axis[2] = 1;
    basis.ref_direction[0] = 1;
    tag_t circle = NULL_TAG, arc = NULL_TAG;
    QG_CIRCLE_create(&basis, 0.1, &circle);
    QG_CURVE_make_bcurve_o_t o{1, 1e-9, 0, 0};
    double achieved = 0;
    QG_CURVE_make_bcurve(circle, QG_INTERVAL_t{{0, M_PI / 2}}, &o, &arc, &achieved);
    const tag_t segment = KernelSegment(10, 20, 30, 110, 20, 30);
    EXPECT_FALSE(Ship::ShipCurve_IsStraight(arc));
    EXPECT_TRUE(Ship::ShipCurve_IsStraight(segment));
    double chord[3], normal[3];
    // The chord is start minus end, in millimetres: 10 - 110 = -100 for the segment, and (100, 0)
    // - (0, 100) = (100, -100) for the arc. Code that needs the direction of travel has to negate
    // it.
    Ship::ShipCurve_AskChord(segment, chord);
    EXPECT_NEAR(chord[0], -100, 1e-9);
    EXPECT_NEAR(chord[1], 0, 1e-9);
    EXPECT_NEAR(chord[2], 0, 1e-9);
    Ship::ShipCurve_AskChord(arc, chord);
    EXPECT_NEAR(chord[0], 100, 1e-6);
    EXPECT_NEAR(chord[1], -100, 1e-6);
    // P0 (100, 0), P1 at a fifth of the interval, P2 (0, 100): the plane's
    // normal along +z for a run anticlockwise about +z, of length
    // |P0 - P1| |P0 - P2| sin(angle between them).
    Ship::ShipCurve_AskPlaneNormal(arc, normal);
    double p1[3];
    QG_INTERVAL_t iv{};
    QG_CURVE_ask_interval(arc, &iv);
    // P1 is evaluated on the arc and not worked out as 18 degrees, because a b-curve's parameter
    // need not keep pace with the angle.
    QG_CURVE_eval(arc, iv.value[0] + 0.2 * (iv.value[1] - iv.value[0]), 0, p1);
    // These are P0 - P1 and P0 - P2 in millimetres, and the expected z is their cross product.
    // With P1 near (95.1, 30.9) it is about 4.9 * -100 + 30.9 * 100 = 2600, so the normal is far
    // from unit length.
    const double a[3] = {100 - p1[0] * 1000, -p1[1] * 1000, 0}, b[3] = {100, -100, 0};
    EXPECT_NEAR(normal[0], 0, 1e-9);
    EXPECT_NEAR(normal[1], 0, 1e-9);
    EXPECT_NEAR(normal[2], a[0] * b[1] - a[1] * b[0], 1e-6);
    EXPECT_GT(normal[2], 0);
    Ship::ShipCurve_AskPlaneNormal(segment, normal);
    // Three points on a straight line span no plane, so the result is the zero vector, and a
    // caller must check for that before normalising it.
    for (double v : normal) EXPECT_NEAR(v, 0, 1e-9);
}

}  // namespace
