// Curves, surfaces, vectors and transforms against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel_bodies.h"
#include "vemo/error.h"

using namespace kt;

namespace {


// The radius is 2, not 1, and the expected values below depend on it: at parameter t the point is
// (1 + 2 cos t, 2 + 2 sin t, 3) and the derivative (-2 sin t, 2 cos t, 0). The caller owns the
// curve and deletes it.
tag_t UnitCircle() {
    QG_AXIS2_sf_t f = Frame(1, 2, 3);
    tag_t c;
    QG_CIRCLE_create(&f, 2.0, &c);
    return c;
}

}  // namespace

// Checks evaluation and its inverse on a periodic circle, then takes a bounded B-curve of a
// quarter of it to check the refusals outside an interval.
TEST(KernelGeometry, CurveEvaluationLengthAndParameters) {
    tag_t circle = UnitCircle();  // radius 2 about (1, 2, 3) in the xy plane
    struct Case {
        double t;
        double p[3];
        // The derivative by the parameter, not a unit vector: its length is the radius, 2.
        double d1[3];
    };
    // At t = 0 the point is (1 + 2, 2, 3) and moves along +y. A quarter turn later it is (1, 2 +
    // 2, 3) and moves along -x.
    const Case cases[] = {{0, {3, 2, 3}, {0, 2, 0}},
                          {M_PI / 2, {1, 4, 3}, {-2, 0, 0}},
                          {M_PI, {-1, 2, 3}, {0, -2, 0}}};
    for (const Case& c : cases) {
        // With one derivative asked for, p holds the point in its first three elements and the
        // derivative in the next three.
        double p[6], tangent[3];
        QG_CURVE_eval_with_tangent(circle, c.t, 1, p, tangent);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(p[k], c.p[k], 1e-12) << c.t;
            EXPECT_NEAR(p[3 + k], c.d1[k], 1e-12) << c.t;
            // The tangent has unit length, so it is the derivative divided by the radius 2.
            EXPECT_NEAR(tangent[k], c.d1[k] / 2, 1e-12) << c.t;
        }
        double t;
        // Goes back from the position to the parameter, which should undo the evaluation above.
        QG_CURVE_parameterise_vector(circle, c.p, &t);
        EXPECT_NEAR(t, c.t, 1e-9);
    }
    double len;
    QG_CURVE_find_length(circle, {{0, M_PI}}, &len);
    // Half a turn at radius 2 is 2 * pi long.
    EXPECT_NEAR(len, 2 * M_PI, 1e-9);
    double r, t;
    int n;
    QG_CURVE_find_min_radius(circle, {{0, M_PI}}, &r, &n, &t);
    EXPECT_NEAR(r, 2, 1e-9);
    // The radius is the same all along the arc, yet one place is reported, not a range.
    EXPECT_EQ(n, 1);
    QG_PARAM_sf_t param;
    QG_CURVE_ask_param(circle, &param);
    EXPECT_EQ(param.periodic, QG_PARAM_periodic_yes);
    EXPECT_EQ(param.form, QG_PARAM_form_periodic);
    // A position off the curve, and a parameter beyond a line's ... are refused.
    const double off[3] = {1, 2, 3};
    EXPECT_EQ(CodeOf([&] { QG_CURVE_parameterise_vector(circle, off, &t); }), QG_ERROR_not_on_geometry);
    tag_t bc;
    QG_CURVE_make_bcurve(circle, {{0, M_PI / 2}}, nullptr, &bc, nullptr);
    // The B-curve has its own parameter range, so the range is asked for instead of being taken as
    // 0 to pi / 2.
    QG_INTERVAL_t iv;
    QG_CURVE_ask_interval(bc, &iv);
    double p[3];
    // Unlike the circle, the B-curve is not periodic, so one past its upper end has no point. The
    // length over a range that reaches there is refused too.
    EXPECT_EQ(CodeOf([&] { QG_CURVE_eval(bc, iv.value[1] + 1, 0, p); }), QG_ERROR_bad_parameter);
    EXPECT_EQ(CodeOf([&] { QG_CURVE_find_length(bc, {{iv.value[0], iv.value[1] + 1}}, &len); }), QG_ERROR_bad_parameter);
    QG_CURVE_find_length(bc, iv, &len);
    // A quarter turn at radius 2 is pi / 2 * 2 = pi long.
    EXPECT_NEAR(len, M_PI, 1e-9);
    tag_t both[2] = {circle, bc};
    QG_ENTITY_delete(2, both);
}

TEST(KernelGeometry, LinesOfAnEdgeAndReversedCurves) {
    tag_t box = MakeBox();
    tag_t e = Edges(box)[0];
    tag_t curve;
    QG_INTERVAL_t edgeIv, curveIv;
    int cls;
    QG_EDGE_ask_geometry(e, true, &curve, &cls, nullptr, &edgeIv, nullptr);
    EXPECT_EQ(cls, QG_CLASS_line);
    // The curve of an edge reports the edge's interval.
    QG_CURVE_ask_interval(curve, &curveIv);
    EXPECT_DOUBLE_EQ(curveIv.value[0], edgeIv.value[0]);
    EXPECT_DOUBLE_EQ(curveIv.value[1], edgeIv.value[1]);
    QG_INTERVAL_t fi;
    QG_EDGE_find_interval(e, &fi);
    EXPECT_DOUBLE_EQ(fi.value[1], edgeIv.value[1]);
    tag_t rev;
    // Reversing negates the parameter: the point at 1 on the curve is found at -1 on the reversed
    // one, with the derivative pointing the other way.
    QG_CURVE_make_curve_reversed(curve, &rev);
    double a[6], b[6];
    QG_CURVE_eval(curve, 1.0, 1, a);
    QG_CURVE_eval(rev, -1.0, 1, b);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a[k], b[k], 1e-12);
        EXPECT_NEAR(a[3 + k], -b[3 + k], 1e-12);
    }
    // Polyline of a straight edge: its two ends; of a half circle: within the chord limits.
    int n;
    double* pts;
    // The 0.01 limits how far a chord may stray from the curve, which is checked again below as
    // the sag. A straight edge does not stray at all, so its two ends are enough.
    QG_CURVE_output_vectors_o_t o = {0, 0.01, 0, 0};
    QG_CURVE_output_vectors(curve, edgeIv, &o, &n, &pts, nullptr);
    EXPECT_EQ(n, 2);
    SM_free(pts);
    tag_t circle = UnitCircle();
    o.chord_length = 0.5;
    double* ts;
    QG_CURVE_output_vectors(circle, {{0, M_PI}}, &o, &n, &pts, &ts);
    // A chord of 0.5 at radius 2 spans 2 * asin(0.125), about 0.251 radians, so half a turn takes
    // more than 12 such chords. ASSERT is used because the loop below reads the points.
    ASSERT_GE(n, 13);  // a half circle of radius 2 in chords of at most 0.5
    for (int i = 1; i < n; ++i) {
        // The circle lies in a plane of constant z, so x and y give the whole chord. Index 3 * i -
        // 2 is the y of the point before.
        double dx = pts[3 * i] - pts[3 * i - 3], dy = pts[3 * i + 1] - pts[3 * i - 2];
        EXPECT_LE(std::sqrt(dx * dx + dy * dy), 0.5 + 1e-12);
        // The greatest gap between a chord and its arc at radius 2, with the returned parameters
        // used as angles. This limit is the tighter one: 0.01 allows steps of about 0.2 radians,
        // against about 0.25 for the chord length.
        double sag = 2 * (1 - std::cos((ts[i] - ts[i - 1]) / 2));
        EXPECT_LE(sag, 0.01 + 1e-9);
    }
    SM_free(pts);
    SM_free(ts);
    // The edge's curve is not in the list, because it belongs to the box. The reversed curve was
    // made as a new entity and has to be deleted.
    tag_t rest[3] = {box, rev, circle};
    QG_ENTITY_delete(3, rest);
}

TEST(KernelGeometry, BCurvesOfCurvesAndRangesBetweenCurves) {
    tag_t circle = UnitCircle();
    // A forced cubic, non-rational B-curve of a quarter circle stays within its tolerance.
    QG_CURVE_make_bcurve_o_t o = {1, 1e-6, true, true};
    tag_t bc;
    double achieved = -1;
    QG_CURVE_make_bcurve(circle, {{0, M_PI / 2}}, &o, &bc, &achieved);
    QG_BCURVE_sf_t sf;
    QG_BCURVE_ask(bc, &sf);
    EXPECT_EQ(sf.degree, 3);
    // A non-rational curve cannot follow a circle exactly, which is why a tolerance is asked for
    // and the deviation checked.
    EXPECT_FALSE(sf.is_rational);
    EXPECT_LE(achieved, 1e-6);
    // QG_BCURVE_ask returned these three arrays for the caller to free.
    SM_free(sf.vertex);
    SM_free(sf.knots);
    SM_free(sf.knot_mult);
    QG_INTERVAL_t iv;
    QG_CURVE_ask_interval(bc, &iv);
    for (int k = 0; k <= 8; ++k) {
        double p[3];
        // Nine evenly spaced parameters, both ends included, taken over the curve's own range.
        QG_CURVE_eval(bc, iv.value[0] + (iv.value[1] - iv.value[0]) * k / 8, 0, p);
        // The distance from the circle's centre (1, 2) in the xy plane, which is 2 for a point on
        // the circle.
        double r = std::hypot(p[0] - 1, p[1] - 2);
        EXPECT_NEAR(r, 2, 2e-6);
    }
    // The least distance from a line above the circle's plane to the circle.
    const double at[3] = {0, -10, 5}, along[3] = {0, 1, 0};
    tag_t line;
    QG_LINE_create(at, along, &line);
    int result;
    QG_range_2_t r;
    QG_GEOM_range(line, circle, nullptr, &result, &r);
    ASSERT_EQ(result, QG_range_result_found);
    // From (0, y, 5) to the circle point at t: d^2 = (1 + 2 cos t)^2 + (y - 2 - 2 sin t)^2 + 4,
    // least (2) where cos t = -1/2 and y = 2 + 2 sin t: t = 2pi/3 or 4pi/3.
    EXPECT_NEAR(r.distance, 2, 1e-7);
    // The ends come in the order in which the two curves were passed.
    EXPECT_EQ(r.ends[0].entity, line);
    EXPECT_EQ(r.ends[1].entity, circle);
    double t = r.ends[1].parameters[0];
    // Both points are equally near, so either is a right answer, and the next check uses whichever
    // was found.
    EXPECT_TRUE(std::fabs(t - 2 * M_PI / 3) < 1e-6 || std::fabs(t - 4 * M_PI / 3) < 1e-6) << t;
    // The line starts at y = -10, so its parameter is y + 10 = 12 + 2 sin t, about 13.73 for t =
    // 2pi/3.
    EXPECT_NEAR(r.ends[0].parameters[0], 12 + 2 * std::sin(t), 1e-6);
    tag_t all[3] = {circle, bc, line};
    QG_ENTITY_delete(3, all);
}

TEST(KernelGeometry, BCurveStandardAndPiecewiseForms) {
    // A cubic through four points, then its forms back and forth.
    const double vertex[12] = {0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0};
    int mult[2] = {4, 4};
    double knots[2] = {0, 1};
    // The struct points at the local arrays and owns none of them, so nothing in sf is freed,
    // unlike the arrays returned in back. The cast is needed because its vertex pointer is not
    // const.
    QG_BCURVE_sf_t sf = {3, 4, 3, false, const_cast<double*>(vertex), QG_BCURVE_form_unset, 2, mult, knots,
                         QG_knot_unset, false, false, false};
    tag_t bc;
    QG_BCURVE_create(&sf, &bc);
    double p[3];
    QG_CURVE_eval(bc, 0.5, 0, p);
    // In x the weights 1, 3, 3, 1 give (0 + 3*1 + 3*3 + 4) / 8 = 2.
    EXPECT_NEAR(p[0], 2, 1e-12);
    EXPECT_NEAR(p[1], 1.5, 1e-12);  // (0 + 3*2 + 3*2 + 0) / 8
    QG_BCURVE_sf_t back;
    QG_BCURVE_ask(bc, &back);
    EXPECT_EQ(back.degree, 3);
    EXPECT_EQ(back.n_vertices, 4);
    EXPECT_EQ(back.n_knots, 2);
    // Vertices are stored three numbers each, so element 4 is the y of the second one.
    EXPECT_EQ(back.vertex[4], 2);
    SM_free(back.vertex);
    SM_free(back.knots);
    SM_free(back.knot_mult);
    QG_BCURVE_piecewise_sf_t pw;
    QG_BCURVE_ask_piecewise(bc, QG_BCURVE_piecewise_bezier, &pw);
    // The curve has a single span, so its Bezier form has the same number of vertices.
    EXPECT_EQ(pw.n_vertices, 4);
    tag_t again;
    QG_BCURVE_create_piecewise(&pw, &again);
    double q[3];
    QG_CURVE_eval(again, 0.5, 0, q);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[k], p[k], 1e-12);
    SM_free(pw.coeffs);
    // Broken forms are refused with a reason.
    int badMult[2] = {4, 3};
    QG_BCURVE_sf_t bad = sf;
    bad.knot_mult = badMult;
    EXPECT_EQ(CodeOf([&] { QG_BCURVE_create(&bad, &again); }), QG_ERROR_bad_value);
    // Starting again from the good form leaves one thing wrong at a time, so the code can be
    // traced to it.
    bad = sf;
    bad.vertex = nullptr;
    EXPECT_EQ(CodeOf([&] { QG_BCURVE_create(&bad, &again); }), QG_ERROR_null_argument);
    pw.representation = QG_BCURVE_piecewise_polynomial;
    EXPECT_EQ(CodeOf([&] { QG_BCURVE_create_piecewise(&pw, &again); }), QG_ERROR_unsupported);
    QG_ENTITY_delete(1, &bc);
}

TEST(KernelGeometry, SurfacesOfFacesNormalsAndParameters) {
    tag_t cyl = MakeCylinder();
    for (tag_t f : Faces(cyl)) {
        tag_t surf;
        logical same;
        QG_FACE_ask_oriented_surf(f, &surf, &same);
        // The flat ends are skipped. Only the side has the cylindrical surface with the values
        // checked below.
        if (ClassOf(surf) != QG_CLASS_cyl) continue;
        QG_UVBOX_t box;
        QG_FACE_find_uvbox(f, &box);
        // Elements 0 and 2 bound u, the angle, and elements 1 and 3 bound v, the height.
        EXPECT_NEAR(box.param[0], 0, 1e-12);
        EXPECT_NEAR(box.param[2], 2 * M_PI, 1e-12);
        EXPECT_NEAR(box.param[3] - box.param[1], 2, 1e-12);
        // At u = 0 the side lies at (1, 0, v) with the normal along +x.
        double p[12], n[3];
        QG_SURF_eval_with_normal(surf, 0, 1, 1, 1, false, p, n);
        EXPECT_NEAR(p[0], 1, 1e-12);
        EXPECT_NEAR(p[2], 1, 1e-12);
        EXPECT_NEAR(p[4], 1, 1e-12);   // Su = (0, 1, 0)
        EXPECT_NEAR(p[8], 1, 1e-12);   // Sv = (0, 0, 1)
        EXPECT_NEAR(p[9] + p[10] + p[11], 0, 1e-12);  // Suv
        // The surface normal may run against the face's. The flag says which, and the sign turns
        // it outwards, to +x.
        EXPECT_NEAR((same ? 1 : -1) * n[0], 1, 1e-12);
        // A quarter turn round at height 0.5, so u = pi / 2 and v = 0.5.
        const double at[3] = {0, 1, 0.5};
        double uv[2];
        QG_SURF_parameterise_vector(surf, at, uv);
        EXPECT_NEAR(uv[0], M_PI / 2, 1e-9);
        EXPECT_NEAR(uv[1], 0.5, 1e-9);
        QG_PARAM_sf_t params[2];
        QG_SURF_ask_params(surf, params);
        EXPECT_EQ(params[0].periodic, QG_PARAM_periodic_yes);
        // The surface runs on without end along the axis, although the face on it is only 2 high.
        EXPECT_EQ(params[1].s_bound, QG_PARAM_bound_infinite);
    }
    // Planes of a block are coincident with planes made through the same place.
    tag_t box = MakeBox();
    tag_t top = FaceFacing(box, 0, 0, 1), surf, plane;
    QG_FACE_ask_surf(top, &surf);
    // The same plane z = 4 as the top of the box, but with another origin and the normal reversed.
    // Neither keeps the two from being coincident, while the shift of 0.001 below does.
    QG_AXIS2_sf_t f = {{5, 5, 4}, {0, 0, -1}, {0, 1, 0}};
    QG_PLANE_create(&f, &plane);
    logical same;
    QG_GEOM_is_coincident(surf, plane, &same);
    EXPECT_TRUE(same);
    f.location[2] = 4.001;
    tag_t other;
    QG_PLANE_create(&f, &other);
    QG_GEOM_is_coincident(surf, other, &same);
    EXPECT_FALSE(same);
    // The distance from a position to the plane and its parameters there.
    const double p[3] = {5, 5, 7};
    int result;
    QG_range_1_t r;
    QG_GEOM_range_vector(plane, p, nullptr, &result, &r);
    ASSERT_EQ(result, QG_range_result_found);
    // The position is 7 - 4 = 3 from the plane. It lies on the side the normal points away from,
    // and the distance is still positive.
    EXPECT_NEAR(r.distance, 3, 1e-9);
    tag_t rest[4] = {cyl, box, plane, other};
    QG_ENTITY_delete(4, rest);
}

TEST(KernelGeometry, VectorsAndTransforms) {
    const double v[3] = {3, 0, 4};
    double u[3];
    QG_VECTOR_normalise(v, u);
    // The length of (3, 0, 4) is 5, so x becomes 3 / 5.
    EXPECT_NEAR(u[0], 0.6, 1e-15);
    const double zero[3] = {0, 0, 0};
    EXPECT_EQ(CodeOf([&] { QG_VECTOR_normalise(zero, u); }), QG_ERROR_bad_value);
    const double ref[3] = {1, 1, 0}, z[3] = {0, 0, 1};
    double perp[3];
    QG_VECTOR_perpendicular(z, ref, perp);
    // The reference already lies across z, so it is only scaled to unit length, and each of its
    // two parts becomes sqrt(0.5).
    EXPECT_NEAR(perp[0], std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(perp[2], 0, 1e-15);
    // Without a reference the choice of direction is left open, so only the right angle to z is
    // checked.
    QG_VECTOR_perpendicular(z, nullptr, perp);
    EXPECT_NEAR(perp[0] * z[0] + perp[1] * z[1] + perp[2] * z[2], 0, 1e-15);
    logical par;
    // Opposite direction and another length: both still count as parallel.
    const double minusZ[3] = {0, 0, -2};
    QG_VECTOR_is_parallel(z, minusZ, &par);
    EXPECT_TRUE(par);
    QG_VECTOR_is_parallel(z, ref, &par);
    EXPECT_FALSE(par);
    // A translation matrix round-trips; a shear is refused.
    double m[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}, {0, 0, 0, 1}};
    tag_t t;
    QG_TRANSF_create(m, &t);
    double back[4][4];
    QG_TRANSF_ask(t, back);
    EXPECT_DOUBLE_EQ(back[1][3], 2);
    // This makes x depend on y, which skews right angles. The refused call has to leave t alone,
    // because the first transform is still deleted through it at the end.
    m[0][1] = 0.5;
    EXPECT_EQ(CodeOf([&] { QG_TRANSF_create(m, &t); }), QG_ERROR_bad_value);
    double precision;
    QG_SESSION_ask_precision(&precision);
    EXPECT_GT(precision, 0);
    EXPECT_LT(precision, 1e-6);
    QG_ENTITY_delete(1, &t);
}

// Directions are taken by their way, whatever their length: one whose
// length a double cannot hold, or whose square underflows, is still a
// direction (before, the first aborted the process inside Open CASCADE).
TEST(KernelGeometry, DirectionsOfAnyLengthMakeLines) {
    const double origin[3] = {0, 0, 0};
    struct Case {
        const char* what;
        // Squaring 1e200 gives 1e400, beyond the range of a double, and squaring 3e-300 gives
        // zero. A plain root of squares would fail on either, though (0, 3, 4) scaled to unit
        // length is simply (0, 0.6, 0.8).
        double direction[3];
        double unit[3];
    } const cases[] = {
        {"too long to measure", {1e200, 1e200, 0}, {std::sqrt(0.5), std::sqrt(0.5), 0}},
        {"along an axis", {0, 0, -1e300}, {0, 0, -1}},
        {"too short to square", {0, 3e-300, 4e-300}, {0, 0.6, 0.8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tag_t line = NULL_TAG;
        ASSERT_EQ(QG_LINE_create(origin, c.direction, &line), 0);
        double p[6];
        QG_CURVE_eval(line, 0.0, 1, p);
        // The derivative of a line is its direction at unit length, whatever length was passed in.
        // A zero vector has no direction to take, hence the refusal below.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[3 + i], c.unit[i], 1e-15);
        QG_ENTITY_delete(1, &line);
    }
    const double zero[3] = {0, 0, 0};
    tag_t none = NULL_TAG;
    EXPECT_EQ(CodeOf([&] { QG_LINE_create(origin, zero, &none); }), QG_ERROR_bad_value);
}

// Three ways of making a sheet are held to the same checks: one face, and the expected area,
// normal and centre.
TEST(KernelGeometry, SheetsAreMadeWhereAndHowTheyAreAsked) {
    struct Case {
        const char* name;
        std::function<tag_t()> make;
        double area;
        double normal[3];
        double centre[3];
    };
    QG_AXIS2_sf_t tilted = {{1, 1, 1}, {0, 1, 0}, {1, 0, 0}};  // the plane y = 1, normal +y
    // The order of the vertices sets the side the face looks to, so going clockwise gives a normal
    // of -z.
    const double square[4][3] = {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}};  // clockwise seen from +z
    // The areas are pi * 2 * 2, 3 * 2 and 2 * 2. The circle and the rectangle are centred on the
    // frame's location, so their centre is (1, 1, 1) and not a corner.
    const Case cases[] = {
        {"circle", [&] { tag_t b; QG_BODY_create_sheet_circle(2, &tilted, &b); return b; }, 4 * M_PI, {0, 1, 0}, {1, 1, 1}},
        {"rectangle", [&] { tag_t b; QG_BODY_create_sheet_rectangle(3, 2, &tilted, &b); return b; }, 6, {0, 1, 0}, {1, 1, 1}},
        {"planar", [&] { tag_t b; QG_BODY_create_sheet_planar(4, square, &b); return b; }, 4, {0, 0, -1}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        tag_t b = c.make();
        int type;
        QG_BODY_ask_type(b, &type);
        EXPECT_EQ(type, QG_BODY_type_sheet) << c.name;
        std::vector<tag_t> faces = Faces(b);
        // Faces[0] is read below, so the case cannot go on without exactly one face.
        ASSERT_EQ(faces.size(), 1u) << c.name;
        double area, cog[3], n[3];
        QG_TOPOL_eval_mass_props(1, &b, 0.5, nullptr, &area, nullptr, cog, nullptr, nullptr);
        EXPECT_NEAR(area, c.area, 1e-9) << c.name;
        Normal(faces[0], n);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(n[k], c.normal[k], 1e-12) << c.name;
            EXPECT_NEAR(cog[k], c.centre[k], 1e-9) << c.name;
        }
        QG_ENTITY_delete(1, &b);
    }
    // Too few vertices, a zero radius and a reference direction along the axis are refused.
    EXPECT_EQ(CodeOf([&] { tag_t b; QG_BODY_create_sheet_planar(2, square, &b); }), QG_ERROR_bad_count);
    EXPECT_EQ(CodeOf([&] { tag_t b; QG_BODY_create_sheet_circle(0, &tilted, &b); }), QG_ERROR_bad_value);
    // The reference is twice the axis, so it gives no direction within the plane.
    QG_AXIS2_sf_t bad = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
    EXPECT_EQ(CodeOf([&] { tag_t b; QG_BODY_create_sheet_rectangle(1, 1, &bad, &b); }), QG_ERROR_bad_value);
}

TEST(KernelGeometry, BSurfaceOfACylinderPatch) {
    tag_t cyl = MakeCylinder();
    tag_t surf = NULL_TAG;
    for (tag_t f : Faces(cyl)) {
        tag_t s;
        QG_FACE_ask_surf(f, &s);
        if (ClassOf(s) == QG_CLASS_cyl) surf = s;
    }
    ASSERT_NE(surf, NULL_TAG);
    // The order is least u, least v, greatest u, greatest v: a quarter turn, 2 high.
    QG_UVBOX_t box = {{0, 0, M_PI / 2, 2}};
    tag_t bs;
    double achieved;
    QG_SURF_make_bsurf(surf, box, nullptr, &bs, &achieved);
    EXPECT_EQ(ClassOf(bs), QG_CLASS_bsurf);
    // A rational B-surface can hold a circular arc exactly, so no deviation is expected.
    EXPECT_EQ(achieved, 0);
    // Every point of the patch lies on the unit cylinder.
    QG_UVBOX_t own;
    // The B-surface is sampled over its own range, which need not match the angles and heights of
    // the box it was made from.
    QG_SURF_ask_uvbox(bs, &own);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            double p[3];
            QG_SURF_eval(bs, own.param[0] + (own.param[2] - own.param[0]) * i / 4,
                         own.param[1] + (own.param[3] - own.param[1]) * j / 4, 0, 0, false, p);
            // The distance from the z axis is 1 on the cylinder. The quarter turn from +x to +y
            // also keeps x and y from being negative, apart from rounding.
            EXPECT_NEAR(std::hypot(p[0], p[1]), 1, 1e-9);
            EXPECT_GE(p[0], -1e-9);
            EXPECT_GE(p[1], -1e-9);
        }
    // The upper v is far beyond the cylinder. It is refused although the surface itself has no
    // bound in that direction.
    QG_UVBOX_t outside = {{0, 0, M_PI / 2, 1e9}};
    EXPECT_EQ(CodeOf([&] { QG_SURF_make_bsurf(surf, outside, nullptr, &bs, &achieved); }), QG_ERROR_bad_parameter);
    tag_t both[2] = {cyl, bs};
    QG_ENTITY_delete(2, both);
}

TEST(KernelGeometry, IsoParameterCurvesOfASurface) {
    tag_t cyl = MakeCylinder();
    tag_t surf = NULL_TAG;
    // The side is told from the flat ends by the class of its surface. If none is found, surf
    // stays NULL_TAG and the ASSERT stops the test.
    for (tag_t f : Faces(cyl)) {
        tag_t s;
        QG_FACE_ask_surf(f, &s);
        if (ClassOf(s) == QG_CLASS_cyl) surf = s;
    }
    ASSERT_NE(surf, NULL_TAG);
    // Constant u runs along the axis (a line, parameter v); constant v runs
    // round it (a circle, parameter u).
    struct Case {
        const char* name;
        double param;
        int direction;
        int curveClass;
        double at;            // a running parameter
        // The surface point is (cos u, sin u, v). With u fixed at pi / 2 and v = 0.75 that is (0,
        // 1, 0.75), and with v fixed at 0.5 and u = pi it is (-1, 0, 0.5).
        double expected[3];   // the surface's point there
    } cases[] = {
        {"constant u", M_PI / 2, QG_PARAM_u, QG_CLASS_line, 0.75, {0, 1, 0.75}},
        {"constant v", 0.5, QG_PARAM_v, QG_CLASS_circle, M_PI, {-1, 0, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t curve = NULL_TAG;
        QG_SURF_make_curve_isoparam(surf, c.param, c.direction, &curve);
        EXPECT_EQ(ClassOf(curve), c.curveClass);
        double p[3];
        QG_CURVE_eval(curve, c.at, 0, p);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.expected[i], 1e-12);
        QG_ENTITY_delete(1, &curve);
    }
    tag_t curve = NULL_TAG;
    // 7 is neither of the two directions. The call after it passes the body where its surface is
    // wanted.
    EXPECT_EQ(CodeOf([&] { QG_SURF_make_curve_isoparam(surf, 0.5, 7, &curve); }), QG_ERROR_bad_option);
    EXPECT_EQ(CodeOf([&] { QG_SURF_make_curve_isoparam(cyl, 0.5, QG_PARAM_u, &curve); }), QG_ERROR_wrong_class);
    QG_ENTITY_delete(1, &cyl);
}
