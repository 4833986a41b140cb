// Wire bodies: made from curves and edges, split into pieces, and the
// direction of their edges.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel_ops_fixtures.h"

using namespace kt;

namespace {

// The interval runs from 0 to the distance between the points, so its parameter measures distance
// from the start, although the direction is handed over unnormalised. A side from (0,0) to (2,0)
// gives direction (2,0,0) and interval 0 to 2, which the area of 4 expected for the square further
// down relies on. The two points must differ, or both direction and interval collapse to zero. The
// caller owns the curve and deletes it.
tag_t Line(double x0, double y0, double x1, double y1, QG_INTERVAL_t& interval) {
    const double p[3] = {x0, y0, 0}, d[3] = {x1 - x0, y1 - y0, 0};
    tag_t l;
    QG_LINE_create(p, d, &l);
    interval = {{0, std::hypot(x1 - x0, y1 - y0)}};
    return l;
}

// Start and end position of an edge as it runs in its body.
std::vector<double> Ends(tag_t edge) {
    // Only x and y are returned, so two edges that differ only in z compare equal here.
    double ends[2][3];
    QG_EDGE_ask_geometry(edge, false, nullptr, nullptr, ends, nullptr, nullptr);
    return {ends[0][0], ends[0][1], ends[1][0], ends[1][1]};
}

TEST(KernelWire, CurvesInAnyOrderAndDirectionMakeOneChain) {
    // Three segments of the path (0,0)-(1,0)-(1,1)-(2,1), given out of order
    // and the middle one backwards.
    QG_INTERVAL_t iv[3];
    // The path's first segment is curves[1], its middle one curves[2] and its last one curves[0];
    // only the middle one is drawn against the path, from (1,1) to (1,0).
    tag_t curves[3] = {Line(1, 1, 2, 1, iv[0]), Line(0, 0, 1, 0, iv[1]), Line(1, 1, 1, 0, iv[2])};
    tag_t wire;
    int n = 0;
    tag_t* edges = nullptr;
    int* index = nullptr;
    ASSERT_EQ(0, QG_CURVE_make_wire_body(3, curves, iv, nullptr, &wire, &n, &edges, &index));
    QG_ENTITY_delete(3, curves);  // the wire keeps copies
    EXPECT_EQ(QG_BODY_type_wire, BodyType(wire));
    ASSERT_EQ(3, n);
    // The returned array must list the edges in the body's own order, since the checks below use
    // positions in it as positions along the chain.
    EXPECT_EQ(std::vector<tag_t>(edges, edges + 3), Edges(wire));
    EXPECT_EQ(4u, Vertices(wire).size());
    EXPECT_NEAR(3.0, Length(wire), 1e-12);
    // The chain runs from the end reached walking back from the first curve;
    // every edge runs with its curve.
    std::vector<int> order(index, index + 3);
    // index[i] names the curve that edges[i] was made from, so edges[0] comes from curves[1], the
    // segment starting at (0,0).
    EXPECT_EQ((std::vector<int>{1, 2, 0}), order);
    EXPECT_EQ((std::vector<double>{1, 1, 1, 0}), Ends(edges[1]));
    // Both returned arrays belong to the caller and are freed apart from the body.
    SM_free(edges);
    SM_free(index);
    QG_ENTITY_delete(1, &wire);
}

// A degree-1 B-curve through the points (xy plane): one curve whose tangent
// jumps at every inner point, as a chain of lines joined into one comes back.
tag_t PolylineCurve(const std::vector<std::vector<double>>& points) {
    std::vector<double> poles, knots;
    std::vector<int> mult;
    for (size_t i = 0; i < points.size(); ++i) {
        for (double c : {points[i][0], points[i][1], 0.0}) poles.push_back(c);
        knots.push_back(static_cast<double>(i));
        // The end knots count twice and the inner ones once, so the multiplicities add up to the
        // number of poles plus degree plus one. Three points give knots 0, 1, 2 with
        // multiplicities 2, 1, 2: five in all, for 3 + 1 + 1. The curve then passes through point
        // i at parameter i.
        mult.push_back(i == 0 || i + 1 == points.size() ? 2 : 1);
    }
    QG_BCURVE_sf_t sf{};
    sf.degree = 1;
    sf.n_vertices = static_cast<int>(points.size());
    sf.vertex_dim = 3;
    sf.vertex = poles.data();
    sf.form = QG_BCURVE_form_unset;
    sf.n_knots = static_cast<int>(knots.size());
    sf.knot_mult = mult.data();
    sf.knots = knots.data();
    sf.knot_type = QG_knot_unset;
    // The return code of the create call is dropped, so callers compare the tag with NULL_TAG to
    // notice a failure.
    tag_t curve = NULL_TAG;
    QG_BCURVE_create(&sf, &curve);
    return curve;
}

// An edge runs smoothly along its curve: a curve that turns a corner gives
// one edge per smooth stretch, each on a curve of its own (so the edges tell
// their stretches apart), all reported as made from that curve.
TEST(KernelWire, ACurveTurningCornersGivesAnEdgePerSmoothStretch) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> points;
        std::vector<std::vector<double>> edgeEnds;  // start x, y, end x, y of each edge in body order
    };
    // What splits the curve is a change of direction, not of speed: in the third case the spans
    // have lengths 1 and 3 - 1 = 2 over equal knot steps, yet one edge is expected. The last case
    // turns by about 0.001 radians and also stays whole.
    const Case cases[] = {
        {"a right angle", {{0, 0}, {1, 0}, {1, 2}}, {{0, 0, 1, 0}, {1, 0, 1, 2}}},
        {"two corners", {{0, 0}, {1, 0}, {1, 1}, {3, 1}}, {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 3, 1}}},
        {"straight on through the knot", {{0, 0}, {1, 0}, {3, 0}}, {{0, 0, 3, 0}}},
        {"a kink far below a corner", {{0, 0}, {1, 0}, {2, 0.001}}, {{0, 0, 2, 0.001}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t curve = PolylineCurve(c.points);
        ASSERT_NE(NULL_TAG, curve);
        QG_INTERVAL_t whole{};
        QG_CURVE_ask_interval(curve, &whole);
        tag_t wire = NULL_TAG;
        int n = 0;
        tag_t* edges = nullptr;
        int* index = nullptr;
        ASSERT_EQ(0, QG_CURVE_make_wire_body(1, &curve, &whole, nullptr, &wire, &n, &edges, &index));
        double length = 0;
        for (size_t i = 1; i < c.points.size(); ++i)
            length += std::hypot(c.points[i][0] - c.points[i - 1][0], c.points[i][1] - c.points[i - 1][1]);
        // The length is summed along the points, not from end to end. For the slight kink the two
        // differ by about 2.5e-7, well above this tolerance, so an edge that cut straight across
        // would fail.
        EXPECT_NEAR(length, Length(wire), 1e-9);
        // This must stop the test on a mismatch, because the loop below indexes edgeEnds by edge
        // number.
        ASSERT_EQ(c.edgeEnds.size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(0, index[i]);
            std::vector<double> ends = Ends(edges[i]);
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(c.edgeEnds[i][k], ends[k], 1e-12) << "edge " << i;
            if (i == 0) continue;
            tag_t a = NULL_TAG, b = NULL_TAG;
            QG_EDGE_ask_curve(edges[i - 1], &a);
            QG_EDGE_ask_curve(edges[i], &b);
            // Starting from true makes the check fail if the query leaves the flag unwritten.
            logical same = true;
            QG_GEOM_is_coincident(a, b, &same);
            EXPECT_FALSE(same) << "edges " << i - 1 << " and " << i;
        }
        SM_free(edges);
        SM_free(index);
        tag_t both[2] = {wire, curve};
        QG_ENTITY_delete(2, both);
    }
}

TEST(KernelWire, GapsAreRefusedUnlessSeveralChainsAreAllowed) {
    QG_INTERVAL_t iv[2];
    tag_t curves[2] = {Line(0, 0, 1, 0, iv[0]), Line(1.001, 0, 2, 0, iv[1])};
    tag_t wire = NULL_TAG;
    EXPECT_EQ(QG_ERROR_wire_from_edges,
              CodeOf([&] { QG_CURVE_make_wire_body(2, curves, iv, nullptr, &wire, nullptr, nullptr, nullptr); }));
    // A refused call must leave the output tag as it was.
    EXPECT_EQ(NULL_TAG, wire);
    // A wider tolerance closes the gap.
    QG_make_wire_body_o_t wide = {1, 0.01, false, false};
    ASSERT_EQ(0, QG_CURVE_make_wire_body(2, curves, iv, &wide, &wire, nullptr, nullptr, nullptr));
    // The ends at x = 1 and x = 1.001 lie within 0.01 of each other and become one vertex, so four
    // curve ends leave three vertices.
    EXPECT_EQ(3u, Vertices(wire).size());
    QG_ENTITY_delete(1, &wire);
    // Two chains in one body, then split into two bodies.
    QG_make_wire_body_o_t disjoint = {1, 0, true, false};
    ASSERT_EQ(0, QG_CURVE_make_wire_body(2, curves, iv, &disjoint, &wire, nullptr, nullptr, nullptr));
    std::vector<tag_t> edges = Edges(wire);
    // The mark identifies the second edge after the split, when its tag no longer does.
    Mark(edges[1], 2);
    int n = 0;
    tag_t* bodies = nullptr;
    ASSERT_EQ(0, QG_BODY_disjoin(wire, &n, &bodies));
    ASSERT_EQ(2, n);
    // The first chain stays in the original body with its edge tag. The second moves to a new body
    // under a new edge tag, and only its attribute carries over.
    EXPECT_EQ(wire, bodies[0]);
    EXPECT_EQ(std::vector<tag_t>{edges[0]}, Edges(wire));
    EXPECT_FALSE(Alive(edges[1]));
    EXPECT_EQ(2, MarkOf(Edges(bodies[1])[0]));
    // bodies[0] is the wire itself, so this deletes it too and it must not be deleted again.
    QG_ENTITY_delete(2, bodies);
    SM_free(bodies);
    // Branches need their option.
    QG_INTERVAL_t iv3[3];
    tag_t star[3] = {Line(0, 0, 1, 0, iv3[0]), Line(0, 0, 0, 1, iv3[1]), Line(0, 0, -1, 0, iv3[2])};
    EXPECT_EQ(QG_ERROR_wire_from_edges,
              CodeOf([&] { QG_CURVE_make_wire_body(3, star, iv3, nullptr, &wire, nullptr, nullptr, nullptr); }));
    QG_make_wire_body_o_t branches = {1, 0, false, true};
    ASSERT_EQ(0, QG_CURVE_make_wire_body(3, star, iv3, &branches, &wire, nullptr, nullptr, nullptr));
    // The three lines share the vertex at the origin, which with their three far ends makes four.
    EXPECT_EQ(4u, Vertices(wire).size());
    QG_ENTITY_delete(1, &wire);
    QG_ENTITY_delete(2, curves);
    QG_ENTITY_delete(3, star);
}

TEST(KernelWire, EdgesOfAFaceMakeAWireOfCopiesWithTheirAttributes) {
    tag_t box = Block(0, 0, 0, 1, 1, 1);
    std::vector<tag_t> top;
    int n;
    tag_t* e;
    QG_FACE_ask_edges(FaceFacing(box, 0, 0, 1), &n, &e);
    top.assign(e, e + n);
    SM_free(e);
    // Marks 1 to 4 are all different, so a copy paired with the wrong original shows up below.
    for (size_t i = 0; i < top.size(); ++i) Mark(top[i], static_cast<int>(i) + 1);
    tag_t wire;
    QG_TRACK_r_t tracking;
    ASSERT_EQ(0, QG_EDGE_make_wire_body(n, top.data(), nullptr, &wire, nullptr, nullptr, &tracking));
    EXPECT_EQ(4u, Edges(wire).size());
    EXPECT_EQ(4u, Vertices(wire).size());
    std::vector<Rec> made = Records(tracking, QG_TRACK_create);
    ASSERT_EQ(4u, made.size());
    for (const Rec& r : made) {
        EXPECT_EQ(MarkOf(r.originals[0]), MarkOf(r.products[0]));
        // Each copy must also run the same way as its original, since the start comes first in
        // Ends.
        EXPECT_EQ(Ends(r.originals[0]), Ends(r.products[0]));
    }
    QG_TRACK_r_f(&tracking);
    // Edges of faces keep the direction their faces give them.
    EXPECT_EQ(QG_ERROR_unsupported, CodeOf([&] { QG_EDGE_reverse(top[0]); }));
    tag_t both[2] = {box, wire};
    QG_ENTITY_delete(2, both);
}

TEST(KernelWire, ReversingAndPropagatingDirectionKeepTagsAndAttributes) {
    QG_INTERVAL_t iv[3];
    tag_t curves[3] = {Line(0, 0, 1, 0, iv[0]), Line(1, 1, 1, 0, iv[1]), Line(1, 1, 2, 1, iv[2])};
    tag_t wire;
    ASSERT_EQ(0, QG_CURVE_make_wire_body(3, curves, iv, nullptr, &wire, nullptr, nullptr, nullptr));
    QG_ENTITY_delete(3, curves);
    std::vector<tag_t> edges = Edges(wire);
    for (size_t i = 0; i < edges.size(); ++i) Mark(edges[i], static_cast<int>(i) + 1);
    // The middle edge has to run against the chain at first, or the propagation below would have
    // nothing to turn.
    ASSERT_EQ((std::vector<double>{1, 1, 1, 0}), Ends(edges[1]));

    // The given edge sets the direction and keeps its own; the others are turned to follow it
    // along the chain.
    ASSERT_EQ(0, QG_EDGE_propagate_orientation(edges[0]));
    EXPECT_EQ(edges, Edges(wire));
    EXPECT_EQ((std::vector<double>{0, 0, 1, 0}), Ends(edges[0]));
    EXPECT_EQ((std::vector<double>{1, 0, 1, 1}), Ends(edges[1]));
    EXPECT_EQ((std::vector<double>{1, 1, 2, 1}), Ends(edges[2]));
    logical sense = true;
    QG_EDGE_ask_geometry(edges[1], false, nullptr, nullptr, nullptr, nullptr, &sense);
    // Turning the edge leaves its curve alone: the edge now runs from (1,0) to (1,1) while the
    // curve still points the other way, which the sense reports as false.
    EXPECT_FALSE(sense);

    // Reversing touches this edge alone; the second propagation then carries the new direction to
    // the rest, so the whole chain runs from (2,1) back to (0,0).
    ASSERT_EQ(0, QG_EDGE_reverse(edges[0]));
    EXPECT_EQ((std::vector<double>{1, 0, 0, 0}), Ends(edges[0]));
    ASSERT_EQ(0, QG_EDGE_propagate_orientation(edges[0]));
    EXPECT_EQ((std::vector<double>{1, 1, 1, 0}), Ends(edges[1]));
    EXPECT_EQ((std::vector<double>{2, 1, 1, 1}), Ends(edges[2]));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), MarksOf(edges));
    QG_ENTITY_delete(1, &wire);
}

}  // namespace

namespace {

// A wire body of the closed polygons (each a list of corners in the xy plane).
tag_t Loops(const std::vector<std::vector<std::vector<double>>>& polygons) {
    std::vector<tag_t> lines;
    std::vector<QG_INTERVAL_t> iv;
    for (auto& poly : polygons)
        for (size_t i = 0; i < poly.size(); ++i) {
            const std::vector<double>& a = poly[i];
            // The modulo closes the polygon: for four corners, the line from corner 3 ends at
            // corner 0. The first corner must therefore not be repeated at the end of the list.
            const std::vector<double>& b = poly[(i + 1) % poly.size()];
            QG_INTERVAL_t v;
            lines.push_back(Line(a[0], a[1], b[0], b[1], v));
            iv.push_back(v);
        }
    // Polygons that do not touch form separate chains, so the option for several chains has to be
    // on.
    QG_make_wire_body_o_t o = {1, 0, true, false};
    tag_t wire = NULL_TAG;
    QG_CURVE_make_wire_body(static_cast<int>(lines.size()), lines.data(), iv.data(), &o, &wire, nullptr, nullptr,
                            nullptr);
    QG_ENTITY_delete(static_cast<int>(lines.size()), lines.data());
    return wire;
}

TEST(KernelWire, ClosedChainsBecomePlanarFacesWithHolesKeepingEdgeTags) {
    struct Case {
        const char* name;
        bool sense;
        bool hole;
        double area, normal_z;
    };
    const Case cases[] = {
        {"outer loop as it runs", true, false, 4, 1},
        {"outer loop against it", false, false, 4, -1},
        {"with a hole", true, true, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::vector<double>>> polys = {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}};
        // The hole's corners go clockwise, opposite to the outer square, so its loop already runs
        // the right way round and is given with sense true. Its area of 1 brings the face from 4
        // down to 3.
        if (c.hole) polys.push_back({{0.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}, {1.5, 0.5}});
        tag_t wire = Loops(polys);
        std::vector<tag_t> edges = Edges(wire);
        Mark(edges[0], 1);
        std::vector<tag_t> given{edges[0]};
        std::vector<logical> senses{c.sense};
        // An entry of -1 gives the loop a face of its own; another value is the position of the
        // loop whose face it joins. The hole's 0 therefore puts it in the outer square's face.
        std::vector<int> shared{-1};
        if (c.hole) {
            // The outer square supplies edges 0 to 3, so edge 4 is the first one of the hole. One
            // edge is enough to stand for its whole loop.
            given.push_back(edges[4]);
            senses.push_back(true);
            shared.push_back(0);
        }
        std::vector<tag_t> faces(given.size());
        ASSERT_EQ(0, QG_EDGE_make_faces_from_wire(static_cast<int>(given.size()), given.data(), senses.data(),
                                                  shared.data(), faces.data()));
        // The wire body itself turns into the sheet under the same tag, so deleting wire at the
        // end also removes the face.
        EXPECT_EQ(QG_BODY_type_sheet, BodyType(wire));
        ASSERT_EQ(1u, Faces(wire).size());
        EXPECT_EQ(Faces(wire)[0], faces[0]);
        EXPECT_NEAR(c.area, Area(wire), 1e-12);
        double n[3];
        Normal(faces[0], n);
        // With sense false the loop is taken clockwise seen from above, which turns the normal to
        // -z and leaves the area the same.
        EXPECT_NEAR(c.normal_z, n[2], 1e-12);
        for (tag_t e : edges) EXPECT_TRUE(Alive(e));
        EXPECT_EQ(1, MarkOf(edges[0]));
        int check = 0;
        EXPECT_EQ(0, QG_FACE_attach_surf_fitting(faces[0], true, &check));
        EXPECT_EQ(QG_local_status_ok, check);
        QG_ENTITY_delete(1, &wire);
    }
    // An open chain bounds nothing.
    tag_t open = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    tag_t e0 = Edges(open)[0];
    logical yes = true;
    EXPECT_EQ(QG_ERROR_bad_value, CodeOf([&] { QG_EDGE_make_faces_from_wire(1, &e0, &yes, nullptr, nullptr); }));
    // The refusal must leave the body a wire, not partly converted.
    EXPECT_EQ(QG_BODY_type_wire, BodyType(open));
    QG_ENTITY_delete(1, &open);
}

}  // namespace
