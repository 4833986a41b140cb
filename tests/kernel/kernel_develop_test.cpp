// Services for developing a sheet: trimming to one side of a plane, local
// minima between curves, nearest points, precision reset, closed splines and
// arc-length girths.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel_ops_fixtures.h"
#include "vemo/kernel_develop.h"

using namespace kt;

namespace kernel_develop_test {

const double kPi = 3.14159265358979323846;

// Quarter cylinder sheet of radius r along x from x0 to x1: from the keel
// line (y 0, z 0) up to the side (y r, z r).
tag_t QuarterCylinder(double r, double x0, double x1) {
    tag_t arc;
    QG_AXIS2_sf_t c = {{x0, 0, r}, {1, 0, 0}, {0, 0, -1}};
    QG_CIRCLE_create(&c, r, &arc);
    QG_INTERVAL_t interval = {{0, kPi / 2}};
    const double path[3] = {x1 - x0, 0, 0};
    tag_t body = NULL_TAG;
    QG_BODY_create_prism(1, &arc, &interval, path, &body);
    QG_ENTITY_delete(1, &arc);
    return body;
}

tag_t PlaneAt(double x, double y, double z, double nx, double ny, double nz) {
    // Reference direction: any direction normal to the normal.
    double ref[3] = {0, 0, 1};
    if (std::fabs(nz) > 0.9) ref[0] = 1, ref[2] = 0;
    QG_AXIS2_sf_t f = {{x, y, z}, {nx, ny, nz}, {ref[0], ref[1], ref[2]}};
    // Make the reference normal to the axis.
    double d = ref[0] * nx + ref[1] * ny + ref[2] * nz;
    for (int k = 0; k < 3; ++k) f.ref_direction[k] = ref[k] - d * f.axis[k];
    tag_t plane;
    QG_PLANE_create(&f, &plane);
    return plane;
}

double Rel(double expected, double actual) { return std::fabs(actual - expected) / std::max(1e-12, std::fabs(expected)); }

TEST(KernelDevelop, TrimKeepsTheChosenSideOfThePlaneInOneBody) {
    struct Case {
        const char* name;
        double px, py, pz, nx, ny, nz;
        bool front;
        double area;   // of the quarter cylinder R 3 from x -0.3 to 6.3
        int pieces;
    } cases[] = {
        {"fore plane keeps the back", 6.0, 0, 0, 1, 0, 0, false, 3 * kPi / 2 * 6.3, 1},
        {"aft plane keeps the front", 0.0, 0, 0, 1, 0, 0, true, 3 * kPi / 2 * 6.3, 1},
        {"waterline keeps above", 0, 0, 1.5, 0, 0, 1, true, 3 * kPi / 6 * 6.6, 1},
        {"waterline keeps below", 0, 0, 1.5, 0, 0, 1, false, 3 * kPi / 3 * 6.6, 1},
        {"a plane beyond the sheet keeps all", 0, 0, 9, 0, 0, 1, false, 3 * kPi / 2 * 6.6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t sheet = QuarterCylinder(3, -0.3, 6.3);
        tag_t face = Faces(sheet).front();
        Mark(face, 7);
        tag_t plane = PlaneAt(c.px, c.py, c.pz, c.nx, c.ny, c.nz);
        int pieces = -1;
        ASSERT_EQ(0, QG_BODY_trim_with_fence(sheet, plane, c.front, 1e-5, &pieces));
        EXPECT_EQ(c.pieces, pieces);
        ASSERT_TRUE(Alive(sheet));
        EXPECT_EQ(QG_BODY_type_sheet, BodyType(sheet));
        EXPECT_LT(Rel(c.area, Area(sheet)), 1e-6);
        // The trimmed face keeps its tag and attributes.
        ASSERT_EQ(1u, Faces(sheet).size());
        EXPECT_EQ(face, Faces(sheet).front());
        EXPECT_EQ(7, MarkOf(face));
        QG_ENTITY_delete(1, &plane);
        QG_ENTITY_delete(1, &sheet);
    }
    // The fore bound within the sheet: the box ends at the plane.
    tag_t sheet = QuarterCylinder(3, -0.3, 6.3);
    tag_t plane = PlaneAt(6, 0, 0, 1, 0, 0);
    QG_BODY_trim_with_fence(sheet, plane, false, 1e-5, nullptr);
    std::vector<double> box = Box(sheet);
    EXPECT_NEAR(-0.3, box[0], 1e-6);
    EXPECT_NEAR(6.0, box[3], 1e-6);
    QG_ENTITY_delete(1, &plane);
    QG_ENTITY_delete(1, &sheet);
}

TEST(KernelDevelop, TrimThatLeavesTwoPiecesKeepsThemAsOneBodyAndAnEmptySideDeletesIt) {
    // A U in the xy plane: above y 2 only its two legs remain.
    tag_t u = Polygon({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {2, 3, 0}, {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}});
    Mark(Faces(u).front(), 4);
    tag_t plane = PlaneAt(0, 2, 0, 0, 1, 0);
    int pieces = 0;
    ASSERT_EQ(0, QG_BODY_trim_with_fence(u, plane, true, 1e-5, &pieces));
    EXPECT_EQ(2, pieces);
    ASSERT_TRUE(Alive(u));
    EXPECT_EQ(QG_BODY_type_sheet, BodyType(u));
    EXPECT_LT(Rel(2.0, Area(u)), 1e-9);
    EXPECT_EQ((std::vector<int>{4, 4}), MarksOf(Faces(u)));

    // Nothing on the kept side: the body goes.
    tag_t high = PlaneAt(0, 0, 5, 0, 0, 1);
    ASSERT_EQ(0, QG_BODY_trim_with_fence(u, high, true, 1e-5, &pieces));
    EXPECT_EQ(0, pieces);
    EXPECT_FALSE(Alive(u));

    // Not a plane, not a body: refused.
    tag_t sheet = QuarterCylinder(1, 0, 1);
    tag_t line = LineThrough(0, 0, 0, 1, 0, 0);
    EXPECT_EQ(QG_ERROR_wrong_class, CodeOf([&] { QG_BODY_trim_with_fence(sheet, line, true, 0, nullptr); }));
    EXPECT_EQ(QG_ERROR_wrong_class, CodeOf([&] { QG_BODY_trim_with_fence(line, plane, true, 0, nullptr); }));
    EXPECT_EQ(QG_ERROR_bad_tolerance, CodeOf([&] { QG_BODY_trim_with_fence(sheet, plane, true, -1, nullptr); }));
    tag_t all[4] = {plane, high, sheet, line};
    QG_ENTITY_delete(4, all);
}

std::vector<QG_CURVE_minimum_t> Minima(tag_t c1, QG_INTERVAL_t i1, tag_t c2, QG_INTERVAL_t i2) {
    int n = 0;
    QG_CURVE_minimum_t* m = nullptr;
    EXPECT_EQ(0, QG_CURVE_find_local_minima(c1, i1, c2, i2, &n, &m));
    std::vector<QG_CURVE_minimum_t> out(m, m + n);
    SM_free(m);
    return out;
}

TEST(KernelDevelop, LocalMinimaBetweenCurvesIncludeCrossingsEndsAndCoincidentStretches) {
    // A circle of radius 1 about the origin in the xy plane and a line
    // crossing it twice along x at y 0.5.
    tag_t circle;
    QG_AXIS2_sf_t c = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    QG_CIRCLE_create(&c, 1, &circle);
    tag_t line = LineThrough(-2, 0.5, 0, 1, 0, 0);
    std::vector<QG_CURVE_minimum_t> m = Minima(line, {{0, 4}}, circle, {{0, 2 * kPi}});
    ASSERT_EQ(2u, m.size());
    const double x = std::sqrt(0.75);
    EXPECT_NEAR(2 - x, m[0].t1, 1e-7);
    EXPECT_NEAR(2 + x, m[1].t1, 1e-7);
    EXPECT_NEAR(0, m[0].distance, 1e-9);
    EXPECT_NEAR(5 * kPi / 6, m[0].t2, 1e-7);
    EXPECT_NEAR(kPi / 6, m[1].t2, 1e-7);

    // Skew lines: one minimum between interiors, with its distance.
    tag_t a = LineThrough(0, 0, 0, 1, 0, 0), b = LineThrough(0.5, -1, 2, 0, 1, 0);
    m = Minima(a, {{0, 1}}, b, {{0, 2}});
    ASSERT_EQ(1u, m.size());
    EXPECT_NEAR(0.5, m[0].t1, 1e-9);
    EXPECT_NEAR(1, m[0].t2, 1e-9);
    EXPECT_NEAR(2, m[0].distance, 1e-9);
    EXPECT_NEAR(0.5, m[0].position2[0], 1e-9);

    // The nearest approach beyond an interval: the minimum sits at its end.
    m = Minima(a, {{0, 0.25}}, b, {{0, 2}});
    ASSERT_EQ(1u, m.size());
    EXPECT_NEAR(0.25, m[0].t1, 1e-9);
    EXPECT_NEAR(std::sqrt(4 + 0.25 * 0.25), m[0].distance, 1e-9);

    // Coinciding lines: the ends of the common stretch.
    tag_t d = LineThrough(1, 0, 0, 1, 0, 0);
    m = Minima(a, {{0, 3}}, d, {{0, 1}});
    ASSERT_EQ(2u, m.size());
    EXPECT_NEAR(1, m[0].t1, 1e-9);
    EXPECT_NEAR(2, m[1].t1, 1e-9);
    EXPECT_NEAR(0, m[0].distance, 1e-12);
    EXPECT_NEAR(0, m[1].distance, 1e-12);

    // Nearest point with the ends as candidates.
    double t = 0, dist = 0;
    const double p[3] = {-1, 1, 0};
    ASSERT_EQ(0, QG_CURVE_find_nearest(a, {{0, 1}}, p, &t, &dist));
    EXPECT_EQ(0, t);
    EXPECT_NEAR(std::sqrt(2.0), dist, 1e-12);
    const double q[3] = {0.3, 1, 0};
    ASSERT_EQ(0, QG_CURVE_find_nearest(a, {{0, 1}}, q, &t, &dist));
    EXPECT_NEAR(0.3, t, 1e-12);
    EXPECT_NEAR(1, dist, 1e-12);
    tag_t all[5] = {circle, line, a, b, d};
    QG_ENTITY_delete(5, all);
}

TEST(KernelDevelop, PeriodicSplineClosesSmoothlyThroughItsPositions) {
    const double r = 2;
    double pts[6][3];
    for (int i = 0; i < 6; ++i) {
        pts[i][0] = r * std::cos(i * kPi / 3);
        pts[i][1] = r * std::sin(i * kPi / 3);
        pts[i][2] = 0;
    }
    tag_t spline = NULL_TAG;
    ASSERT_EQ(0, QG_BCURVE_create_periodic_spline(6, pts, &spline));
    QG_INTERVAL_t interval;
    QG_CURVE_ask_interval(spline, &interval);
    double start[6], end[6];
    QG_CURVE_eval(spline, interval.value[0], 1, start);
    QG_CURVE_eval(spline, interval.value[1], 1, end);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(start[k], end[k], 1e-9) << k;
    for (int i = 0; i < 6; ++i) {
        double t = 0, dist = 1;
        QG_CURVE_find_nearest(spline, interval, pts[i], &t, &dist);
        EXPECT_LT(dist, 1e-7) << i;
    }
    // Length close to the circle's.
    double length = 0;
    QG_CURVE_find_length(spline, interval, &length);
    EXPECT_NEAR(2 * kPi * r, length, 0.02 * r);

    tag_t none = NULL_TAG;
    EXPECT_EQ(QG_ERROR_curve_failed, CodeOf([&] { QG_BCURVE_create_periodic_spline(2, pts, &none); }));
    double repeated[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}};
    EXPECT_EQ(QG_ERROR_curve_failed, CodeOf([&] { QG_BCURVE_create_periodic_spline(4, repeated, &none); }));
    EXPECT_EQ(NULL_TAG, none);
    QG_ENTITY_delete(1, &spline);
}

TEST(KernelDevelop, UniformBSurfaceRunsOverZeroToOneAndMeetsItsCornerPoints) {
    // A 4 x 3 net, cubic along u and quadratic along v, the inner row raised.
    double net[12][3];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            net[i * 3 + j][0] = i;
            net[i * 3 + j][1] = 2.0 * j;
            net[i * 3 + j][2] = (i == 1 || i == 2) && j == 1 ? 1.5 : 0;
        }
    tag_t surf = NULL_TAG;
    ASSERT_EQ(0, QG_BSURF_create_uniform(3, 2, 4, 3, net, &surf));
    QG_UVBOX_t box{};
    QG_SURF_ask_uvbox(surf, &box);
    EXPECT_EQ(box.param[0], 0);
    EXPECT_EQ(box.param[1], 0);
    EXPECT_EQ(box.param[2], 1);
    EXPECT_EQ(box.param[3], 1);
    // Clamped: the corners are the corner points, row i along u.
    const struct {
        double u, v;
        int pole;
    } corners[] = {{0, 0, 0}, {0, 1, 2}, {1, 0, 9}, {1, 1, 11}};
    for (const auto& c : corners) {
        double p[3];
        QG_SURF_eval(surf, c.u, c.v, 0, 0, false, p);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], net[c.pole][k], 1e-12) << c.pole;
    }
    double middle[3];
    QG_SURF_eval(surf, 0.5, 0.5, 0, 0, false, middle);
    EXPECT_GT(middle[2], 0.5);  // the raised row lifts the middle
    QG_ENTITY_delete(1, &surf);

    // Refused: counts not above the degrees, degrees outside 1..25, a point
    // that is not finite; nothing is made.
    double bad[12][3];
    for (int i = 0; i < 12; ++i)
        for (int k = 0; k < 3; ++k) bad[i][k] = net[i][k];
    bad[5][1] = std::nan("");
    const struct {
        int du, dv, nu, nv;
        const double (*poles)[3];
    } refused[] = {{3, 3, 4, 3, net}, {0, 2, 4, 3, net}, {26, 2, 4, 3, net}, {3, 2, 4, 3, bad}};
    for (const auto& r : refused) {
        tag_t none = NULL_TAG;
        EXPECT_EQ(QG_ERROR_bad_value,
                  CodeOf([&] { QG_BSURF_create_uniform(r.du, r.dv, r.nu, r.nv, r.poles, &none); }))
            << r.du << " " << r.dv;
        EXPECT_EQ(NULL_TAG, none);
    }
}

TEST(KernelDevelop, GirthsOfATrimmedSheetAreMeasuredFromTheirLowerEnd) {
    // The section of the quarter cylinder at x 3: a quarter arc whose
    // arc-length approximation runs from 0 at the keel to pi R / 2.
    tag_t sheet = QuarterCylinder(3, -0.3, 6.3);
    tag_t plane = PlaneAt(3, 0, 0, 1, 0, 0);
    int n = 0;
    tag_t* edges = nullptr;
    ASSERT_EQ(0, QG_BODY_imprint_plane(sheet, plane, 1e-6, &n, &edges, nullptr));
    std::vector<tag_t> cut = Take(n, edges);
    ASSERT_EQ(1u, cut.size());
    tag_t curve = NULL_TAG;
    QG_INTERVAL_t interval;
    logical sense = false;
    double ends[2][3];
    int cls = 0;
    QG_EDGE_ask_geometry(cut[0], true, &curve, &cls, ends, &interval, &sense);
    QG_CURVE_make_approx_o_t o = {1, QG_approx_arc_length, 1e-5};
    tag_t girth = NULL_TAG;
    ASSERT_EQ(0, QG_CURVE_make_approx(curve, interval, &o, &girth, nullptr));
    QG_INTERVAL_t g;
    QG_CURVE_ask_interval(girth, &g);
    EXPECT_NEAR(0, g.value[0], 1e-12);
    EXPECT_NEAR(3 * kPi / 2, g.value[1], 1e-5);
    // A parameter value is the length from the start: at pi R / 3 the
    // section reaches 60 degrees.
    double p[3];
    QG_CURVE_eval(girth, 3 * kPi / 3, 0, p);
    double a[3], b[3];
    QG_CURVE_eval(girth, g.value[0], 0, a);
    QG_CURVE_eval(girth, g.value[1], 0, b);
    double z60 = 3 - 3 * std::cos(kPi / 3);
    // The approximation may run either way along the arc.
    if (a[2] < b[2])
        EXPECT_NEAR(z60, p[2], 1e-4);
    else
        EXPECT_NEAR(3 - 3 * std::cos(kPi / 6), p[2], 1e-4);

    // The same cut without changing the sheet: a wire body of the section.
    tag_t other = QuarterCylinder(3, -0.3, 6.3);
    tag_t at2 = PlaneAt(2, 0, 0, 1, 0, 0), beyond = PlaneAt(9, 0, 0, 1, 0, 0);
    const std::vector<tag_t> facesBefore = Faces(other), edgesBefore = Edges(other);
    tag_t wireCut = NULL_TAG;
    ASSERT_EQ(0, QG_BODY_section_with_plane(other, at2, 1e-6, &wireCut));
    ASSERT_NE(NULL_TAG, wireCut);
    EXPECT_EQ(QG_BODY_type_wire, BodyType(wireCut));
    EXPECT_LT(Rel(3 * kPi / 2, Length(wireCut)), 1e-6);
    EXPECT_EQ(facesBefore, Faces(other));
    EXPECT_EQ(edgesBefore, Edges(other));
    tag_t none = NULL_TAG;
    ASSERT_EQ(0, QG_BODY_section_with_plane(other, beyond, 1e-6, &none));
    EXPECT_EQ(NULL_TAG, none);
    tag_t cutAll[4] = {other, at2, beyond, wireCut};
    QG_ENTITY_delete(4, cutAll);

    // Extreme points of a wire body in -x, ties broken by +y then +z.
    tag_t wire = Polyline({{0, 0, 0}, {0, 1, 0}, {2, 1, 0}, {2, 0, 1}});
    const double mx[3] = {-1, 0, 0}, py[3] = {0, 1, 0}, pz[3] = {0, 0, 1};
    double at[3];
    tag_t topol = NULL_TAG;
    ASSERT_EQ(0, QG_BODY_find_extreme(wire, mx, py, pz, at, &topol));
    EXPECT_NEAR(0, at[0], 1e-12);
    EXPECT_NEAR(1, at[1], 1e-12);
    tag_t all[4] = {sheet, plane, girth, wire};
    QG_ENTITY_delete(4, all);
}

TEST(KernelDevelop, PrecisionResetKeepsEntitiesAndBringsEdgesToTheSessionPrecision) {
    tag_t sheet = QuarterCylinder(3, -0.3, 6.3);
    tag_t plane = PlaneAt(3.0000001, 0, 0, 1, 0, 0);
    // A coarse trim leaves coarse edges.
    QG_BODY_trim_with_fence(sheet, plane, false, 1e-3, nullptr);
    std::vector<tag_t> faces = Faces(sheet), edges = Edges(sheet);
    Mark(faces.front(), 9);
    ASSERT_EQ(0, QG_BODY_reset_precision(sheet));
    EXPECT_EQ(faces, Faces(sheet));
    EXPECT_EQ(edges, Edges(sheet));
    EXPECT_EQ(9, MarkOf(faces.front()));
    double session = 0;
    QG_SESSION_ask_precision(&session);
    for (tag_t e : Edges(sheet)) {
        double precision = 0;
        QG_EDGE_ask_precision(e, &precision);
        EXPECT_LE(precision, 10 * session) << e;
    }
    EXPECT_LT(Rel(3 * kPi / 2 * 3.3000001, Area(sheet)), 1e-6);
    tag_t all[2] = {sheet, plane};
    QG_ENTITY_delete(2, all);
}

}  // namespace kernel_develop_test
