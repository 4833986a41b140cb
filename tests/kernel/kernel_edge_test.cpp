// Edges, curves and blends: edges split at points and moved vertices, edges
// offset within faces, B-curves extended, joined and searched for corners,
// curves approximated by length, chamfers.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel_ops_fixtures.h"
#include "vemo/kernel_qgp.h"
#include "vemo/sm.h"

using namespace kt;

namespace {

// Cuts a straight wire of length 2 at x = 0.5, then one edge of a solid. In both cases the old tag
// stays on one piece, a new tag names the other, and the lengths must add up to the edge that was
// cut.
TEST(KernelEdge, EdgesSplitAtPointsKeepTheirTagOnTheFirstPiece) {
    tag_t wire = Polyline({{0, 0, 0}, {2, 0, 0}});
    tag_t edge = Edges(wire)[0];
    // The mark goes on before the cut, so finding 5 on the new piece later shows that the split
    // carries it over.
    Mark(edge, 5);
    tag_t at = PointAt(0.5, 0, 0);
    tag_t vertex = NULL_TAG, made = NULL_TAG;
    ASSERT_EQ(0, QG_EDGE_imprint_point(edge, at, &vertex, &made));
    ASSERT_NE(NULL_TAG, made);
    // The old tag keeps the piece from 0 to 0.5 and the new one gets 0.5 to 2, hence lengths 0.5
    // and 1.5.
    EXPECT_NEAR(0.5, Length(edge), 1e-12);
    EXPECT_NEAR(1.5, Length(made), 1e-12);
    EXPECT_EQ(5, MarkOf(made));
    tag_t point;
    QG_VERTEX_ask_point(vertex, &point);
    double p[3];
    QG_POINT_ask(point, p);
    EXPECT_NEAR(0.5, p[0], 1e-12);
    // At an end: that vertex, no edge.
    tag_t end = PointAt(2, 0, 0), none = 77;
    // The new piece ends at x = 2, so there is nothing to cut. The edge output starts as 77, so
    // the null tag checked next must have been written by the call.
    ASSERT_EQ(0, QG_EDGE_imprint_point(made, end, &vertex, &none));
    EXPECT_EQ(NULL_TAG, none);
    // The vertices are at 0, 0.5 and 2. A fourth would mean that the imprint at the end had added
    // one on top of the existing vertex.
    EXPECT_EQ(3u, Vertices(wire).size());
    // This point lies one unit to the side of the line, so it is refused instead of being
    // projected onto the edge.
    tag_t off = PointAt(1, 1, 0);
    EXPECT_EQ(QG_ERROR_not_on_geometry, CodeOf([&] { QG_EDGE_imprint_point(made, off, &vertex, &none); }));

    // An edge of a solid: its faces stay whole around the new vertex.
    tag_t box = Block(0, 0, 0, 1, 1, 1);
    int n;
    tag_t* common;
    // The top and front faces meet in the edge along x at y = 0, z = 1. Its tag is read out before
    // the returned array is released.
    QG_FACE_find_edges_common(FaceFacing(box, 0, 0, 1), FaceFacing(box, 0, -1, 0), &n, &common);
    tag_t top = common[0];
    SM_free(common);
    tag_t mid = PointAt(0.25, 0, 1);
    ASSERT_EQ(0, QG_EDGE_imprint_point(top, mid, &vertex, &made));
    // A block has 12 edges and the split adds one. The unchanged volume shows that the solid is
    // still closed around the new vertex.
    EXPECT_EQ(13u, Edges(box).size());
    EXPECT_NEAR(1.0, Volume(box), 1e-12);
    EXPECT_NEAR(1.0, Length(top) + Length(made), 1e-12);
    tag_t all[6] = {wire, at, end, off, box, mid};
    QG_ENTITY_delete(6, all);
}

// Splits an edge without giving a point, then slides the new vertex along the line. The two
// lengths must keep adding up to 2 while the vertex moves.
TEST(KernelEdge, SplitInTheMiddleThenVertexMovedAlongTheCurve) {
    tag_t wire = Polyline({{0, 0, 0}, {2, 0, 0}});
    tag_t edge = Edges(wire)[0];
    tag_t made, vertex;
    // The new edge comes before the new vertex in the outputs here, the reverse of the point
    // imprint. The cut falls half way, at x = 1.
    ASSERT_EQ(0, QG_EDGE_euler_split(edge, &made, &vertex));
    EXPECT_NEAR(1.0, Length(edge), 1e-12);
    tag_t curve;
    QG_EDGE_ask_curve(edge, &curve);
    tag_t copy;
    QG_ENTITY_copy(curve, &copy);
    // The new piece gets a curve of its own, a copy of the first edge's line, before the vertex
    // between the two pieces is moved.
    ASSERT_EQ(0, QG_EDGE_attach_curves(1, &made, &copy));
    tag_t where = PointAt(1.5, 0, 0);
    // Moving the shared vertex from x = 1 to x = 1.5 changes both neighbours at once: the first
    // edge grows to 1.5 and the second shrinks to 0.5. The vertex keeps its tag.
    ASSERT_EQ(0, QG_VERTEX_attach_points(1, &vertex, &where));
    EXPECT_TRUE(Alive(vertex));
    EXPECT_NEAR(1.5, Length(edge), 1e-12);
    EXPECT_NEAR(0.5, Length(made), 1e-12);
    tag_t beyond = PointAt(3, 0, 0);
    // x = 3 is on the same line but past the wire's end at 2. The length checked afterwards must
    // still be 1.5, so a refused move changes nothing.
    EXPECT_EQ(QG_ERROR_bad_value, CodeOf([&] { QG_VERTEX_attach_points(1, &vertex, &beyond); }));
    EXPECT_NEAR(1.5, Length(edge), 1e-12);
    tag_t box = Block(0, 0, 0, 1, 1, 1);
    tag_t bv = Vertices(box)[0];
    // Vertices of a solid are turned down with a code of their own, whatever the point given.
    EXPECT_EQ(QG_ERROR_unsupported, CodeOf([&] { QG_VERTEX_attach_points(1, &bv, &where); }));
    tag_t all[5] = {wire, copy, where, beyond, box};
    QG_ENTITY_delete(5, all);
}

// Cuts a 2 by 1 sheet along x = 1 and offsets that cut by 0.3 inside the sheet, once to each side.
// The direction in which the imprint lays the edge is read back rather than assumed.
TEST(KernelEdge, EdgesOffsetWithinTheirFacesToEitherSide) {
    for (int side : {QG_offset_side_left, QG_offset_side_right}) {
        SCOPED_TRACE(side);
        tag_t sheet = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
        const double p[3] = {1, 0, 0}, d[3] = {0, 1, 0};
        tag_t line;
        QG_LINE_create(p, d, &line);
        // The line starts at y = 0 and the sheet ends at y = 1, so this interval spans the sheet
        // exactly and the imprint cuts it in two.
        QG_INTERVAL_t across = {{0, 1}};
        int n;
        tag_t* made;
        ASSERT_EQ(0, QG_BODY_imprint_cus_normal(sheet, 1, &line, &across, nullptr, &n, &made, nullptr, nullptr));
        tag_t edge = Take(n, made)[0];
        Mark(edge, 8);
        // The edge runs along +y (or -y); left of it is -x (or +x) with the normal +z.
        double ends[2][3];
        QG_EDGE_ask_geometry(edge, false, nullptr, nullptr, ends, nullptr, nullptr);
        // Left and right depend on the edge's direction, so the sign comes from the y values of
        // its two ends.
        double along = ends[1][1] - ends[0][1] > 0 ? 1 : -1;
        // For an edge running along +y, left is 1 - 0.3 = 0.7 and right is 1.3. For one running
        // along -y the two swap.
        double expectX = 1 + (side == QG_offset_side_left ? -0.3 : 0.3) * along;
        QG_TRACK_r_t tracking;
        QG_RESULT_r_t results;
        ASSERT_EQ(0, QG_EDGE_offset_on_body(1, &edge, side, 0.3, nullptr, &n, &made, &tracking, &results));
        EXPECT_EQ(QG_offset_on_body_ok, results.status);
        // The status is read before this call, which releases the results.
        QG_RESULT_r_f(&results);
        std::vector<tag_t> offsets = Take(n, made);
        ASSERT_EQ(1u, offsets.size());
        std::vector<double> b = Box(offsets[0]);
        // The box holds the minimum x, y, z followed by the maximum. With both x values at the
        // expected place, the whole offset edge lies on that line and not just one end of it.
        EXPECT_NEAR(expectX, b[0], 1e-6);
        EXPECT_NEAR(expectX, b[3], 1e-6);
        EXPECT_NEAR(1.0, Length(offsets[0]), 1e-6);
        EXPECT_EQ(8, MarkOf(offsets[0]));
        // There must be a single creation record, leading from the edge that was offset to the
        // edge it produced.
        std::vector<Rec> created = Records(tracking, QG_TRACK_create);
        ASSERT_EQ(1u, created.size());
        EXPECT_EQ(std::vector<tag_t>{edge}, created[0].originals);
        EXPECT_EQ(offsets, created[0].products);
        QG_TRACK_r_f(&tracking);
        // The first cut leaves two faces and the offset edge splits one of them, which makes
        // three.
        EXPECT_EQ(3u, Faces(sheet).size());
        tag_t both[2] = {sheet, line};
        QG_ENTITY_delete(2, both);
    }
}

// A cubic B-curve along x from 0 to 1 (straight, evenly parametrised).
tag_t Straight(double x0, double x1) {
    // Poles at equal thirds make x change evenly with the parameter. Giving the larger x first
    // makes the curve run backwards: Straight(2, 1) has its poles at 2, 5/3, 4/3 and 1.
    double v[12] = {x0, 0, 0, x0 + (x1 - x0) / 3, 0, 0, x0 + 2 * (x1 - x0) / 3, 0, 0, x1, 0, 0};
    // A multiplicity of 4, the degree plus one, clamps the cubic so that it starts and ends on its
    // outer poles.
    int mult[2] = {4, 4};
    double knots[2] = {0, 1};
    QG_BCURVE_sf_t sf = {3, 4, 3, false, v, QG_BCURVE_form_unset, 2, mult, knots, QG_knot_unset, false, false, false};
    tag_t c;
    QG_BCURVE_create(&sf, &c);
    return c;
}

// Measures over the curve's whole interval, so curves with different parameter ranges can be
// compared by length alone.
double CurveLength(tag_t c) {
    QG_INTERVAL_t iv;
    QG_CURVE_ask_interval(c, &iv);
    double len;
    QG_CURVE_find_length(c, iv, &len);
    return len;
}

// Takes unit-long straight pieces through extending, joining and the search for corners. Each
// operation is also given an input with nothing to do or nothing it can do.
TEST(KernelCurve, BCurvesExtendJoinAndShowTheirCorners) {
    tag_t a = Straight(0, 1);
    // One end has no bound and stays put, while the other is extended linearly by 0.5, so the
    // length goes from 1 to 1.5.
    QG_BCURVE_extend_o_t o = {2, QG_extension_natural, QG_extend_bound_none, 0,
                              QG_extension_linear, QG_extend_bound_distance, 0.5, QG_extension_update_default};
    QG_BCURVE_extend_r_t r;
    ASSERT_EQ(0, QG_BCURVE_extend(a, &o, &r));
    EXPECT_EQ(QG_BCURVE_extend_ok, r.status);
    ASSERT_NE(NULL_TAG, r.curve);
    EXPECT_NEAR(1.5, CurveLength(r.curve), 1e-6);
    // The extension is delivered as a new curve, and the one passed in keeps its length.
    EXPECT_NEAR(1.0, CurveLength(a), 1e-12);
    // The tag is copied out first because the result structure is released and then filled again
    // by the next call.
    tag_t longer = r.curve;
    QG_BCURVE_extend_r_f(&r);
    // With no bound at either end the call still returns 0. The status alone tells that nothing
    // was extended, and no curve is handed out.
    QG_BCURVE_extend_o_t nothing = {2, 0, QG_extend_bound_none, 0, 0, QG_extend_bound_none, 0, 0};
    ASSERT_EQ(0, QG_BCURVE_extend(a, &nothing, &r));
    EXPECT_EQ(QG_BCURVE_extend_not_extended, r.status);
    EXPECT_EQ(NULL_TAG, r.curve);

    // Joined end to end, the second given backwards.
    tag_t b = Straight(2, 1);
    tag_t pair[2] = {a, b};
    tag_t joined;
    // The first piece runs from 0 to 1 and the second from 2 to 1, so they touch end to end and
    // one has to be turned round for a single curve of length 2.
    ASSERT_EQ(0, QG_BCURVE_combine(2, pair, nullptr, &joined));
    EXPECT_NEAR(2.0, CurveLength(joined), 1e-9);
    int n = -1;
    double* params;
    ASSERT_EQ(0, QG_BCURVE_find_g1_discontinuity(joined, 0, &n, &params));
    // The count was set to -1 before the call, so the 0 is an answer. The join at x = 1 is
    // straight and must not be reported as a corner.
    EXPECT_EQ(0, n);
    SM_free(params);
    // This piece starts at 3 while the first ends at 1. The combine must fail on that gap and not
    // bridge it.
    tag_t far = Straight(3, 4);
    tag_t gap[2] = {a, far};
    tag_t none = NULL_TAG;
    EXPECT_EQ(QG_ERROR_curve_failed, CodeOf([&] { QG_BCURVE_combine(2, gap, nullptr, &none); }));

    // A corner: two straight pieces at right angles in one B-curve.
    double v[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    // With degree 1 and 3 poles the knots number 3 + 1 + 1 = 5, here 2 + 1 + 2. The single inner
    // knot puts the middle pole, where the direction turns from x to y, at parameter 1.
    int mult[3] = {2, 1, 2};
    double knots[3] = {0, 1, 2};
    QG_BCURVE_sf_t sf = {1, 3, 3, false, v, QG_BCURVE_form_unset, 3, mult, knots, QG_knot_unset, false, false, false};
    tag_t bent;
    QG_BCURVE_create(&sf, &bent);
    ASSERT_EQ(0, QG_BCURVE_find_g1_discontinuity(bent, 0, &n, &params));
    ASSERT_EQ(1, n);
    EXPECT_NEAR(1.0, params[0], 1e-12);
    SM_free(params);
    tag_t all[7] = {a, longer, b, joined, far, bent};
    QG_ENTITY_delete(6, all);
}

// Approximates a quarter of a circle of radius 2 by a curve whose parameter is the distance
// travelled along it.
TEST(KernelCurve, ApproximationRunsAlongTheLength) {
    QG_AXIS2_sf_t f = Frame(0, 0, 0);
    tag_t circle;
    QG_CIRCLE_create(&f, 2, &circle);
    QG_INTERVAL_t quarter = {{0, M_PI / 2}};
    QG_CURVE_make_approx_o_t o = {1, QG_approx_arc_length_smooth, 1e-6};
    tag_t approx;
    double achieved = -1;
    ASSERT_EQ(0, QG_CURVE_make_approx(circle, quarter, &o, &approx, &achieved));
    EXPECT_LE(achieved, 1e-6);
    QG_INTERVAL_t iv;
    QG_CURVE_ask_interval(approx, &iv);
    EXPECT_NEAR(0, iv.value[0], 1e-12);
    // A quarter turn at radius 2 is 2 * pi / 2 = pi long, so the parameter runs from 0 to pi, not
    // to pi / 2 as it does on the circle.
    EXPECT_NEAR(M_PI, iv.value[1], 1e-6);
    double p[3];
    QG_CURVE_eval(approx, M_PI / 2, 0, p);  // half way along
    // At a distance of pi / 2 on radius 2 the angle is pi / 4, so both coordinates are about
    // 1.414.
    EXPECT_NEAR(2 * std::cos(M_PI / 4), p[0], 1e-5);
    EXPECT_NEAR(2 * std::sin(M_PI / 4), p[1], 1e-5);
    // The second value selects the kind of approximation. An unknown kind is reported as a bad
    // option and not replaced by a default.
    QG_CURVE_make_approx_o_t bad = {1, 4, 0};
    tag_t none;
    EXPECT_EQ(QG_ERROR_bad_option, CodeOf([&] { QG_CURVE_make_approx(circle, quarter, &bad, &none, nullptr); }));
    tag_t both[2] = {circle, approx};
    QG_ENTITY_delete(2, both);
}

// Builds a spline through five uneven positions and finds each of them on it again. The second
// half collects inputs that must fail without producing a curve.
TEST(KernelCurve, SplinesPassThroughTheirPositionsInOrder) {
    // Points on a quarter circle of radius 2, unevenly spaced.
    const double angles[] = {0, 0.2, 0.7, 1.1, M_PI / 2};
    double positions[5][3];
    for (int i = 0; i < 5; ++i) {
        positions[i][0] = 2 * std::cos(angles[i]);
        positions[i][1] = 2 * std::sin(angles[i]);
        // The height rises by 0.1 from point to point, so the positions do not lie in one plane
        // and all three coordinates are put to the test.
        positions[i][2] = 0.1 * i;
    }
    QG_BCURVE_spline_o_t o = {1, QG_BCURVE_spline_end_free, QG_BCURVE_spline_end_free, QG_BCURVE_spline_param_chord};
    tag_t spline = NULL_TAG;
    ASSERT_EQ(0, QG_BCURVE_create_spline(5, positions, &o, &spline));
    QG_INTERVAL_t iv;
    QG_CURVE_ask_interval(spline, &iv);
    EXPECT_NEAR(0, iv.value[0], 1e-12);
    // The parameter range is scaled to 0 to 1, although the chords between the positions add up to
    // more than 3.
    EXPECT_NEAR(1, iv.value[1], 1e-12);
    // Starting below the interval lets the first position, at parameter 0, pass the strict
    // comparison in the loop.
    double previous = -1;
    for (int i = 0; i < 5; ++i) {
        double t = 0, closest[3];
        QGP_CURVE_closest_point(spline, positions[i], &t, closest);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(closest[k], positions[i][k], 1e-9) << "position " << i;
        // Closeness shows that the spline goes through a position. The rising parameter shows that
        // it reaches them in the order given.
        EXPECT_GT(t, previous) << "position " << i;
        previous = t;
    }
    QG_ENTITY_delete(1, &spline);

    struct Case {
        const char* name;
        // A negative count selects the pair of coincident positions: -2 means two entries from
        // that array instead of the points on the circle.
        int n;
        QG_BCURVE_spline_o_t options;
        int code;
    };
    double twice[2][3] = {{1, 2, 3}, {1, 2, 3}};
    const Case cases[] = {
        {"one position", 1, o, QG_ERROR_curve_failed},
        {"two positions in one place", -2, o, QG_ERROR_curve_failed},
        {"an end condition of another kind", 5, {1, 4, 0, 0}, QG_ERROR_bad_option},
        {"another parameterisation", 5, {1, 0, 0, 7}, QG_ERROR_bad_option},
    };
    for (const Case& c : cases) {
        tag_t none = NULL_TAG;
        EXPECT_EQ(c.code, CodeOf([&] {
                      if (c.n < 0)
                          QG_BCURVE_create_spline(-c.n, twice, &c.options, &none);
                      else
                          QG_BCURVE_create_spline(c.n, positions, &c.options, &none);
                  }))
            << c.name;
        // The output was set to null before the call, so a failed spline must not leave a tag
        // behind.
        EXPECT_EQ(none, NULL_TAG) << c.name;
    }
}

tag_t PlaneAt(double x, double y, double z, double nx, double ny, double nz) {
    QG_AXIS2_sf_t frame{{x, y, z}, {nx, ny, nz}, {0, 0, 0}};
    // The frame needs a reference direction at right angles to its axis. It is worked out from the
    // normal so that callers need only a point and a normal.
    QG_VECTOR_perpendicular(frame.axis, nullptr, frame.ref_direction);
    tag_t plane = NULL_TAG;
    QG_PLANE_create(&frame, &plane);
    return plane;
}

// A chamfer of 0.1 by 0.1 on the unit block's top front edge (along x) is
// kept only in front of its limits, ending in a face on the limit.
TEST(KernelBlend, ChamfersStopAtTheirLimitPlanes) {
    // The chamfer cuts off a prism with a right triangle as its section, 0.5 * 0.1 * 0.1 = 0.005
    // over the edge's length of 1. The cases state the removed volume as fractions of this.
    const double full = 0.5 * 0.1 * 0.1;
    tag_t stop = Block(0.25, -1, -1, 2, 2, 2);  // its face facing -x lies on x = 0.25
    struct Case {
        const char* what;
        // The normal points to the side where the chamfer is kept. At x = 0.25 a normal along +x
        // keeps 0.75 of the edge and one along -x keeps 0.25.
        std::vector<std::vector<double>> planes;  // point, normal
        bool faceLimit;
        double removed;
        // The block's six faces and the chamfer make 7. Each limit that really cuts the chamfer
        // adds one end face, so one limit gives 8 and two give 9.
        std::size_t faces;
    } cases[] = {
        {"behind no limit", {{-1, 0, 0, 1, 0, 0}}, false, full, 7},
        {"kept beyond x = 0.25", {{0.25, 0, 0, 1, 0, 0}}, false, 0.75 * full, 8},
        {"kept before x = 0.25", {{0.25, 0, 0, -1, 0, 0}}, false, 0.25 * full, 8},
        {"kept between two limits", {{0.25, 0, 0, 1, 0, 0}, {0.5, 0, 0, -1, 0, 0}}, false, 0.25 * full, 9},
        {"a planar face as limit", {}, true, 0.25 * full, 8},
    };
    for (const Case& c : cases) {
        tag_t box = Block(0, 0, 0, 1, 1, 1);
        tag_t top = FaceFacing(box, 0, 0, 1), front = FaceFacing(box, 0, -1, 0);
        int n;
        tag_t* common;
        QG_FACE_find_edges_common(top, front, &n, &common);
        tag_t edge = common[0];
        SM_free(common);
        // This only records the chamfer on the edge. The body changes when its blends are fixed,
        // and that call also takes the limits.
        ASSERT_EQ(0, QG_EDGE_set_blend_chamfer(edge, 0.1, 0.1));
        std::vector<tag_t> limits;
        for (const auto& p : c.planes) limits.push_back(PlaneAt(p[0], p[1], p[2], p[3], p[4], p[5]));
        if (c.faceLimit) limits.push_back(FaceFacing(stop, -1, 0, 0));
        tag_t* blends = nullptr;
        ASSERT_EQ(0, QG_BODY_fix_blends(box, static_cast<int>(limits.size()), limits.data(), nullptr, &n, &blends,
                                        nullptr, nullptr))
            << c.what;
        std::vector<tag_t> made = Take(n, blends);
        EXPECT_EQ(1u, made.size()) << c.what;
        EXPECT_NEAR(1 - c.removed, Volume(box), 1e-9) << c.what;
        EXPECT_EQ(c.faces, Faces(box).size()) << c.what;
        // The top keeps its tag, cut back only where the chamfer runs.
        EXPECT_TRUE(Alive(top)) << c.what;
        // A full chamfer takes a strip 0.1 wide off the top. Kept over a quarter of the edge it
        // leaves 1 - 0.1 * 0.25 = 0.975.
        EXPECT_NEAR(1 - 0.1 * c.removed / full, Area(top), 1e-9) << c.what;
        // Planes made for a case are free geometry and are deleted here. The face limit is part of
        // the stop block, which is deleted at the end of the test.
        for (tag_t l : limits)
            if (ClassOf(l) != QG_CLASS_face) QG_ENTITY_delete(1, &l);
        QG_ENTITY_delete(1, &box);
    }
    // Only planes limit a chamfer; the body and its chamfer stay as they were.
    tag_t box = Block(0, 0, 0, 1, 1, 1);
    tag_t edge = Edges(box)[0];
    ASSERT_EQ(0, QG_EDGE_set_blend_chamfer(edge, 0.1, 0.1));
    tag_t rod = Rod(0, 0, 0.5, -1, 2);
    tag_t curved = NULL_TAG;
    // The rod's two ends are planar, so the face whose surface is not a plane is its curved side.
    for (tag_t f : Faces(rod)) {
        tag_t surf;
        QG_FACE_ask_surf(f, &surf);
        int cls;
        QG_ENTITY_ask_class(surf, &cls);
        if (cls != QG_CLASS_plane) curved = f;
    }
    int n;
    tag_t* blends;
    EXPECT_EQ(QG_ERROR_unsupported,
              CodeOf([&] { QG_BODY_fix_blends(box, 1, &curved, nullptr, &n, &blends, nullptr, nullptr); }));
    EXPECT_NEAR(1.0, Volume(box), 1e-12);
    // The refused call must have left the chamfer set on the edge, so fixing again without limits
    // now produces it.
    ASSERT_EQ(0, QG_BODY_fix_blends(box, 0, nullptr, nullptr, &n, &blends, nullptr, nullptr));
    EXPECT_EQ(1, n);
    SM_free(blends);
    tag_t all[3] = {box, rod, stop};
    QG_ENTITY_delete(3, all);
}

// Chamfer ranges are offsets from the other face: on faces meeting at 60
// degrees the chamfer reaches 1 / sin 60 times as far along each face.
TEST(KernelBlend, ChamferRangesAreOffsetsFromTheOtherFace) {
    const double a = 3.14159265358979323846 / 3;
    // The triangle has unit sides with 60 degrees at the origin, and the extrusion by 1 turns that
    // corner into the edge to be chamfered.
    tag_t wedge = Polygon({{0, 0, 0}, {1, 0, 0}, {std::cos(a), std::sin(a), 0}});
    const double up[3] = {0, 0, 1};
    tag_t solid = NULL_TAG;
    QG_BODY_extrude_o_t along{1, QG_extrude_bound_distance, 0, QG_extrude_bound_distance, 1};
    ASSERT_EQ(0, QG_BODY_extrude(wedge, up, &along, &solid, nullptr, nullptr));
    tag_t sharp = NULL_TAG;  // the edge on the z axis
    for (tag_t e : Edges(solid)) {
        std::vector<double> b = Box(e);
        // Minimum and maximum x and y must all be zero, while z is left free. Only the upright
        // edge at the origin meets that.
        if (std::fabs(b[0]) < 1e-9 && std::fabs(b[1]) < 1e-9 && std::fabs(b[3]) < 1e-9 && std::fabs(b[4]) < 1e-9)
            sharp = e;
    }
    ASSERT_NE(NULL_TAG, sharp);
    ASSERT_EQ(0, QG_EDGE_set_blend_chamfer(sharp, 0.1, 0.1));
    int n;
    ASSERT_EQ(0, QG_BODY_fix_blends(solid, 0, nullptr, nullptr, &n, nullptr, nullptr, nullptr));
    const double along_face = 0.1 / std::sin(a);
    // The base area is 0.5 * sin 60 = 0.4330. The chamfer reaches 0.1155 along each face and
    // removes 0.0058, which leaves about 0.4272 at height 1.
    EXPECT_NEAR(0.5 * std::sin(a) - 0.5 * along_face * along_face * std::sin(a), Volume(solid), 1e-9);
    tag_t all[2] = {wedge, solid};
    QG_ENTITY_delete(2, all);
}

// Follows one chamfer with unequal ranges from being set to being made, and checks what becomes of
// the edge, the top face and the tracking. Inputs that must be refused come last.
TEST(KernelBlend, ChamfersAreMadeWhenTheBodysBlendsAreFixed) {
    tag_t box = Block(0, 0, 0, 1, 1, 1);
    tag_t top = FaceFacing(box, 0, 0, 1), front = FaceFacing(box, 0, -1, 0);
    Mark(top, 1);
    int n;
    tag_t* common;
    QG_FACE_find_edges_common(top, front, &n, &common);
    tag_t edge = common[0];
    SM_free(common);
    tag_t* faces;
    QG_EDGE_ask_faces(edge, &n, &faces);
    // The two ranges belong to the edge's faces in the order this query lists them, so the values
    // are swapped to match. Otherwise the 0.2 could land on the front.
    bool topFirst = faces[0] == top;
    SM_free(faces);
    // 0.1 down the front, 0.2 across the top.
    ASSERT_EQ(0, QG_EDGE_set_blend_chamfer(edge, topFirst ? 0.2 : 0.1, topFirst ? 0.1 : 0.2));
    tag_t* blends;
    QG_TRACK_r_t tracking;
    ASSERT_EQ(0, QG_BODY_fix_blends(box, 0, nullptr, nullptr, &n, &blends, &tracking, nullptr));
    std::vector<tag_t> made = Take(n, blends);
    ASSERT_EQ(1u, made.size());
    EXPECT_NEAR(1 - 0.5 * 0.1 * 0.2, Volume(box), 1e-9);
    EXPECT_NEAR(0.8, Area(top), 1e-9);
    EXPECT_EQ(1, MarkOf(top));
    // The chamfer face takes the edge's place, so its tag is dead. The creation record below still
    // names that tag as the original.
    EXPECT_FALSE(Alive(edge));
    bool fromEdge = false;
    for (const Rec& r : Records(tracking, QG_TRACK_create))
        if (r.originals == std::vector<tag_t>{edge} && r.products == made) fromEdge = true;
    EXPECT_TRUE(fromEdge);
    QG_TRACK_r_f(&tracking);
    // Nothing set: nothing made.
    ASSERT_EQ(0, QG_BODY_fix_blends(box, 0, nullptr, nullptr, &n, &blends, nullptr, nullptr));
    // The first fix used up the chamfer that was set, so a second one finds no work and succeeds
    // with a count of 0.
    EXPECT_EQ(0, n);
    // Too big a chamfer fails and leaves the body.
    tag_t other = Block(0, 0, 0, 1, 1, 1);
    tag_t e2 = Edges(other)[0];
    // Ranges of 3 cannot fit on a unit block. Setting them is accepted, and the failure comes only
    // when the blends are fixed.
    ASSERT_EQ(0, QG_EDGE_set_blend_chamfer(e2, 3, 3));
    EXPECT_EQ(QG_ERROR_blend_failed, CodeOf([&] { QG_BODY_fix_blends(other, 0, nullptr, nullptr, &n, &blends, nullptr, nullptr); }));
    EXPECT_NEAR(1.0, Volume(other), 1e-12);
    EXPECT_TRUE(Alive(e2));
    tag_t lone = Polyline({{0, 0, 0}, {1, 0, 0}});
    tag_t le = Edges(lone)[0];
    // The edge of a wire has no two faces to chamfer between, so it is refused when the chamfer is
    // set.
    EXPECT_EQ(QG_ERROR_wrong_class, CodeOf([&] { QG_EDGE_set_blend_chamfer(le, 0.1, 0.1); }));
    tag_t all[3] = {box, other, lone};
    QG_ENTITY_delete(3, all);
}

}  // namespace

namespace {

// Runs the edge and face queries on a 2 by 1 by 1 block. Most checks use the edge shared by the
// top and the +x side, which lies at x = 2, z = 1 with y from 0 to 1.
TEST(KernelQgp, EdgeAndFaceQueriesOfABlock) {
    tag_t box = Block(0, 0, 0, 2, 1, 1);
    tag_t top = FaceFacing(box, 0, 0, 1), side = FaceFacing(box, 1, 0, 0), bottom = FaceFacing(box, 0, 0, -1);
    int n = 0;
    tag_t* edges = nullptr;
    ASSERT_EQ(0, QGP_FACE_ask_common_edges(top, side, &n, &edges));
    ASSERT_EQ(1, n);
    const tag_t edge = edges[0];
    SM_free(edges);
    ASSERT_EQ(0, QGP_FACE_ask_common_edges(top, bottom, &n, &edges));
    // Opposite faces share no edge, which is a valid answer with a count of 0 and not an error.
    EXPECT_EQ(0, n);
    SM_free(edges);

    double mid[3];
    ASSERT_EQ(0, QGP_EDGE_get_mid_point(edge, mid));
    EXPECT_NEAR(2, mid[0], 1e-12);
    EXPECT_NEAR(0.5, mid[1], 1e-12);
    EXPECT_NEAR(1, mid[2], 1e-12);

    // The copy runs the edge's way between its vertices and is free.
    tag_t v[2];
    QG_EDGE_ask_vertices(edge, v);
    double ends[2][3];
    for (int i = 0; i < 2; ++i) {
        tag_t p;
        QG_VERTEX_ask_point(v[i], &p);
        QG_POINT_ask(p, ends[i]);
    }
    tag_t copy = NULL_TAG;
    ASSERT_EQ(0, QGP_EDGE_ask_curve(edge, &copy));
    QG_INTERVAL_t iv{};
    QG_CURVE_ask_interval(copy, &iv);
    double a[3], b[3];
    QG_CURVE_eval(copy, iv.value[0], 0, a);
    QG_CURVE_eval(copy, iv.value[1], 0, b);
    for (int i = 0; i < 3; ++i) {
        // The interval's start must fall on the edge's first vertex and its end on the second. A
        // curve running the other way would fail here.
        EXPECT_NEAR(ends[0][i], a[i], 1e-9);
        EXPECT_NEAR(ends[1][i], b[i], 1e-9);
    }
    // Deleting works because the copy is not attached to the body, and the edge must live on
    // without it.
    EXPECT_EQ(0, QG_ENTITY_delete(1, &copy));
    EXPECT_TRUE(Alive(edge));

    // The tangent at the point nearest a position off the edge, the edge's way.
    const double off[3] = {2.5, 0.3, 1.5};
    double t[3];
    ASSERT_EQ(0, QGP_EDGE_EvalTangentAtPoint(edge, off, t));
    // The edge may run along +y or -y, so the expected tangent takes its sign from the two
    // vertices.
    const double way = ends[1][1] > ends[0][1] ? 1 : -1;
    EXPECT_NEAR(0, t[0], 1e-12);
    EXPECT_NEAR(way, t[1], 1e-12);
    EXPECT_NEAR(0, t[2], 1e-12);

    double q[3], normal[3];
    ASSERT_EQ(0, QGP_FACE_evaluate_default_normal(top, q, normal));
    // The point handed back with the normal is the middle of the top face: (1, 0.5, 1) on a block
    // of 2 by 1 by 1.
    EXPECT_NEAR(1, q[0], 1e-12);
    EXPECT_NEAR(0.5, q[1], 1e-12);
    EXPECT_NEAR(1, q[2], 1e-12);
    EXPECT_NEAR(1, normal[2], 1e-12);

    const double above[3] = {0.5, 0.5, 3}, beside[3] = {5, 0.5, 0.5};
    const tag_t two[2] = {top, side};
    double closest[3];
    // The first position is 2 from the top and 2.5 from the side, so the top answers. The second
    // is 3 from the side and slightly more from the top, so the side answers.
    ASSERT_EQ(0, QGP_FACE_eval_closest_pt_normal_on_faces(2, two, above, closest, normal));
    EXPECT_NEAR(1, closest[2], 1e-12);
    EXPECT_NEAR(1, normal[2], 1e-12);
    ASSERT_EQ(0, QGP_FACE_eval_closest_pt_normal_on_faces(2, two, beside, closest, normal));
    EXPECT_NEAR(1, normal[0], 1e-12);
}

}  // namespace
