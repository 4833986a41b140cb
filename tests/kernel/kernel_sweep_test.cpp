// Extrusions and sweeps: shapes and volumes, attributes of the profile on
// the entities made from it, tracking, orientation rules, and faults that
// leave the inputs unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "kernel_ops_fixtures.h"

using namespace kt;

namespace {

const double kT = 0.01, kH = 0.1, kW = 0.05;

// An L in the plane x = 0: a web of thickness kT and height kH standing on a
// flange of width kW, the web centred on y = 0.
std::vector<std::vector<double>> LPoints() {
    return {{0, -kT / 2, 0}, {0, kW - kT / 2, 0}, {0, kW - kT / 2, kT}, {0, kT / 2, kT}, {0, kT / 2, kH},
            {0, -kT / 2, kH}};
}
const double kLArea = kW * kT + (kH - kT) * kT;

// Three segments in the xy plane turning left and then right, so that the
// section's offset from the path cancels out over the two mitres.
tag_t ThreeSegmentPath() { return Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}); }

tag_t Sweep(std::vector<tag_t> profiles, tag_t path, const QG_BODY_make_swept_body_o_t* options = nullptr,
            QG_TRACK_r_t* tracking = nullptr, int* status = nullptr, const tag_t* pathVertices = nullptr) {
    tag_t body = NULL_TAG;
    QG_RESULT_r_t results;
    QG_BODY_make_swept_body(static_cast<int>(profiles.size()), profiles.data(), path, pathVertices, options, &body,
                            tracking, &results);
    if (status) *status = results.status;
    QG_RESULT_r_f(&results);
    return body;
}

TEST(KernelSweep, LSectionAlongPolylineHasItsVolumeAndEveryFaceTheAttributeOfItsSectionEdge) {
    tag_t profile = Polygon(LPoints());
    std::vector<tag_t> edges = Edges(profile);
    ASSERT_EQ(6u, edges.size());
    for (size_t i = 0; i < edges.size(); ++i) Mark(edges[i], 11 + static_cast<int>(i));
    Mark(Faces(profile)[0], 99);
    tag_t path = ThreeSegmentPath();
    std::vector<tag_t> pathEdges = Edges(path);

    QG_TRACK_r_t tracking;
    int status = 0;
    tag_t body = Sweep({profile}, path, nullptr, &tracking, &status);
    ASSERT_NE(NULL_TAG, body);
    EXPECT_EQ(QG_sweep_ok, status);
    EXPECT_EQ(QG_BODY_type_solid, BodyType(body));
    EXPECT_NEAR(kLArea * 3, Volume(body), 1e-9);

    std::vector<tag_t> faces = Faces(body);
    ASSERT_EQ(6u * 3 + 2, faces.size());
    int caps = 0;
    for (tag_t f : faces) {
        int m = MarkOf(f);
        EXPECT_EQ(1, MarkCount(f));
        if (m == 99)
            ++caps;
        else
            EXPECT_TRUE(m >= 11 && m <= 16) << "face " << f << " has mark " << m;
    }
    EXPECT_EQ(2, caps);

    // Every side face is reported as made from one section edge and one path
    // edge, and carries that section edge's attribute; along the first path
    // segment it spans exactly the edge's extent across the path.
    int sideFaces = 0;
    for (const Rec& r : Records(tracking, QG_TRACK_create)) {
        if (r.products.size() != 1 || ClassOf(r.products[0]) != QG_CLASS_face) continue;
        tag_t face = r.products[0];
        ASSERT_EQ(2u, r.originals.size());
        if (ClassOf(r.originals[0]) == QG_CLASS_face) continue;  // an end face
        ++sideFaces;
        tag_t edge = r.originals[0];
        EXPECT_EQ(QG_CLASS_edge, ClassOf(edge));
        EXPECT_EQ(MarkOf(edge), MarkOf(face));
        EXPECT_EQ(QG_CLASS_edge, ClassOf(r.originals[1]));
        if (r.originals[1] == pathEdges[0]) {
            std::vector<double> fb = Box(face), eb = Box(edge);
            for (int k : {1, 2, 4, 5}) EXPECT_NEAR(eb[k], fb[k], 1e-6) << "coordinate " << k;
        }
    }
    EXPECT_EQ(18, sideFaces);
    QG_TRACK_r_f(&tracking);
    // The inputs are untouched.
    EXPECT_EQ(edges, Edges(profile));
    EXPECT_EQ(11, MarkOf(edges[0]));
    tag_t all[3] = {body, profile, path};
    QG_ENTITY_delete(3, all);
}

// A path that is straight but given as a cubic B-curve through many points
// (as an offset line comes back) has no curvature to set the profile by: the
// profile still follows it without twisting.
TEST(KernelSweep, StraightBCurvePathSweepsLikeALine) {
    // The cubic through 33 points a step of 1/32 apart along x, off the line
    // by rounding noise only.
    const int n = 35;
    std::vector<double> poles;
    for (int i = 0; i < n; ++i) {
        double u = i == 0 ? 0 : i == 1 ? 1.0 / 3 : i == n - 2 ? 32 - 1.0 / 3 : i == n - 1 ? 32 : i - 1;
        const double noise = (i % 2 ? 1 : -1) * 1e-15;
        for (double c : {u / 32, noise, noise}) poles.push_back(c);
    }
    std::vector<double> knots;
    std::vector<int> mult;
    for (int k = 0; k <= 32; ++k) {
        knots.push_back(k / 32.0);
        mult.push_back(k == 0 || k == 32 ? 4 : 1);
    }
    QG_BCURVE_sf_t sf{};
    sf.degree = 3;
    sf.n_vertices = n;
    sf.vertex_dim = 3;
    sf.vertex = poles.data();
    sf.form = QG_BCURVE_form_unset;
    sf.n_knots = static_cast<int>(knots.size());
    sf.knot_mult = mult.data();
    sf.knots = knots.data();
    sf.knot_type = QG_knot_unset;
    tag_t bcurve = NULL_TAG, path = NULL_TAG;
    ASSERT_EQ(0, QG_BCURVE_create(&sf, &bcurve));
    QG_INTERVAL_t interval{{0, 1}};
    const QG_make_wire_body_o_t options{1, 1e-6, 0, 0};
    ASSERT_EQ(0, QG_CURVE_make_wire_body(1, &bcurve, &interval, &options, &path, nullptr, nullptr, nullptr));
    tag_t profile = Polygon(LPoints());
    // The profile placed at the path's start vertex.
    tag_t start[2];
    QG_EDGE_ask_vertices(Edges(path)[0], start);
    tag_t body = Sweep({profile}, path, nullptr, nullptr, nullptr, start);
    ASSERT_NE(NULL_TAG, body);
    EXPECT_NEAR(kLArea, Volume(body), 1e-9);
    const std::vector<double> box = Box(body);  // the web still stands along +z
    EXPECT_NEAR(0, box[2], 1e-6);
    EXPECT_NEAR(kH, box[5], 1e-6);
    tag_t all[4] = {body, profile, path, bcurve};
    QG_ENTITY_delete(4, all);
}

// A path given as the cubic B-curve through stations taken round a circle
// (as a mounted bar's path comes back), from 60 to 120 degrees about the y
// axis on a radius of 1.01: swept as the arc it runs on, each side face one
// of the analytic surfaces of a sweep round an arc, the body's volume that of
// the section turned about the axis, and the faces per path edge as along
// the B-curve. A B-curve that leaves the circle somewhere is swept as it is,
// and so is one that carries an open profile (a sheet others develop along
// its parameters).
TEST(KernelSweep, BCurvePathOnACircleSweepsAsTheArcItRunsOn) {
    const double kPi = 3.14159265358979323846, r = 1.01, depth = 0.1, width = 0.01;
    auto at = [&](double angle, double radius, double y) {
        return std::vector<double>{radius * std::cos(angle), y, radius * std::sin(angle)};
    };
    struct Case {
        const char* name;
        int stations;     // path vertices the curve is split at, besides its ends
        double bump;      // how far the seventh of 41 points lies off the circle
        bool open;        // the profile is the section's inner side alone
        bool analytic;
    } cases[] = {
        {"one edge on the circle", 0, 0.0, false, true},
        {"split at 39 stations", 39, 0.0, false, true},
        {"off the circle by 1e-5 at one point", 0, 1e-5, false, false},
        {"off the circle, split at 39 stations", 39, 1e-5, false, false},
        {"an open profile, split at 39 stations", 39, 0.0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = 41;
        std::vector<double> points;
        for (int i = 0; i < n; ++i) {
            const std::vector<double> p = at(kPi / 3 + (kPi / 3) * i / (n - 1), r + (i == 6 ? c.bump : 0.0), 0);
            points.insert(points.end(), p.begin(), p.end());
        }
        tag_t spline = NULL_TAG, path = NULL_TAG;
        ASSERT_EQ(0, QG_BCURVE_create_spline(n, reinterpret_cast<const double(*)[3]>(points.data()), nullptr, &spline));
        QG_INTERVAL_t interval{{0, 1}};
        const QG_make_wire_body_o_t options{1, 1e-6, 0, 0};
        ASSERT_EQ(0, QG_CURVE_make_wire_body(1, &spline, &interval, &options, &path, nullptr, nullptr, nullptr));
        for (int k = 1; k <= c.stations; ++k) {
            // Stations on the curve itself, each on the last piece split off.
            double p[3];
            QG_CURVE_eval(spline, static_cast<double>(k) / (c.stations + 1), 0, p);
            tag_t point = NULL_TAG, vertex = NULL_TAG, piece = NULL_TAG;
            QG_POINT_create(p, &point);
            tag_t onEdge = NULL_TAG;
            for (tag_t e : Edges(path))
                if (!onEdge) {
                    const std::vector<double> box = Box(e);
                    if (p[0] >= box[0] - 1e-6 && p[0] <= box[3] + 1e-6) onEdge = e;
                }
            ASSERT_EQ(0, QG_EDGE_imprint_point(onEdge, point, &vertex, &piece));
            QG_ENTITY_delete(1, &point);
        }
        std::vector<tag_t> pathEdges = Edges(path);
        ASSERT_EQ(static_cast<size_t>(c.stations + 1), pathEdges.size());
        // The section across the path at its start: depth outward, width along y.
        const double a0 = kPi / 3;
        tag_t profile = c.open ? Polyline({at(a0, r, -width / 2), at(a0, r, width / 2)})
                               : Polygon({at(a0, r, -width / 2), at(a0, r + depth, -width / 2),
                                          at(a0, r + depth, width / 2), at(a0, r, width / 2)});
        const size_t sides = c.open ? 1 : 4, caps = c.open ? 0 : 2;
        tag_t start = NULL_TAG;
        for (tag_t e : pathEdges) {
            tag_t v[2];
            QG_EDGE_ask_vertices(e, v);
            for (tag_t x : v) {
                tag_t point = NULL_TAG;
                double q[3];
                QG_VERTEX_ask_point(x, &point);
                QG_POINT_ask(point, q);
                if (std::fabs(q[0] - r * std::cos(a0)) < 1e-9 && std::fabs(q[2] - r * std::sin(a0)) < 1e-9) start = x;
            }
        }
        ASSERT_NE(NULL_TAG, start);
        QG_TRACK_r_t tracking;
        tag_t body = Sweep({profile}, path, nullptr, &tracking, nullptr, &start);
        ASSERT_NE(NULL_TAG, body);
        EXPECT_EQ(c.open ? QG_BODY_type_sheet : QG_BODY_type_solid, BodyType(body));
        std::vector<tag_t> faces = Faces(body);
        EXPECT_EQ(sides * pathEdges.size() + caps, faces.size());
        int bsurfs = 0;
        for (tag_t f : faces) {
            tag_t surf = NULL_TAG;
            int cls = 0;
            QG_FACE_ask_surf(f, &surf);
            QG_ENTITY_ask_class(surf, &cls);
            if (cls == QG_CLASS_bsurf) ++bsurfs;
        }
        if (c.analytic) {
            EXPECT_EQ(0, bsurfs);
            // Pappus: the section's area times the path its centroid runs
            // (to a millionth, which the sweep along the B-curve kept too).
            EXPECT_NEAR(depth * width * (kPi / 3) * (r + depth / 2), Volume(body), 1e-9);
        } else {
            EXPECT_GT(bsurfs, 0);
        }
        // Every side face comes from one profile edge and one path edge, as
        // many from each path edge.
        std::map<tag_t, int> perPathEdge;
        for (const Rec& rec : Records(tracking, QG_TRACK_create)) {
            if (rec.products.size() != 1 || ClassOf(rec.products[0]) != QG_CLASS_face) continue;
            if (ClassOf(rec.originals[0]) != QG_CLASS_edge) continue;
            ASSERT_EQ(2u, rec.originals.size());
            ++perPathEdge[rec.originals[1]];
        }
        ASSERT_EQ(pathEdges.size(), perPathEdge.size());
        for (tag_t e : pathEdges) EXPECT_EQ(static_cast<int>(sides), perPathEdge[e]);
        QG_TRACK_r_f(&tracking);
        tag_t all[4] = {body, profile, path, spline};
        QG_ENTITY_delete(4, all);
    }
}

TEST(KernelSweep, WireProfileGivesASheetWithEdgesMadeFromProfileVerticesAndAtPathVertices) {
    tag_t profile = Polyline({{0, 0, 0}, {0, 0.1, 0}, {0, 0.1, 0.1}});
    std::vector<tag_t> vertices = Vertices(profile);
    for (size_t i = 0; i < vertices.size(); ++i) Mark(vertices[i], 21 + static_cast<int>(i));
    std::vector<tag_t> edges = Edges(profile);
    Mark(edges[0], 31);
    Mark(edges[1], 32);
    tag_t path = ThreeSegmentPath();
    std::vector<tag_t> pathVertices = Vertices(path);
    QG_TRACK_r_t tracking;
    tag_t body = Sweep({profile}, path, nullptr, &tracking);
    ASSERT_NE(NULL_TAG, body);
    EXPECT_EQ(QG_BODY_type_sheet, BodyType(body));
    EXPECT_NEAR(0.2 * 3, Area(body), 1e-9);
    EXPECT_EQ(6u, Faces(body).size());
    int alongPath = 0, acrossPath = 0;
    for (const Rec& r : Records(tracking, QG_TRACK_create)) {
        if (ClassOf(r.products[0]) != QG_CLASS_edge) continue;
        ASSERT_EQ(2u, r.originals.size());
        EXPECT_EQ(MarkOf(r.originals[0]), MarkOf(r.products[0]));
        if (ClassOf(r.originals[0]) == QG_CLASS_vertex) {
            EXPECT_EQ(QG_CLASS_edge, ClassOf(r.originals[1]));
            ++alongPath;
        } else {
            EXPECT_EQ(QG_CLASS_vertex, ClassOf(r.originals[1]));
            ++acrossPath;
        }
    }
    EXPECT_EQ(3 * 3, alongPath);   // three profile vertices along three path edges
    EXPECT_EQ(2 * 4, acrossPath);  // two profile edges at four path vertices
    QG_TRACK_r_f(&tracking);
    tag_t all[3] = {body, profile, path};
    QG_ENTITY_delete(3, all);
}

// A rectangle 0.2 wide (y) and 0.05 high (z) in the plane x = 0 and a
// straight path of length 1 along x.
tag_t Rectangle() { return Polygon({{0, -0.1, 0}, {0, 0.1, 0}, {0, 0.1, 0.05}, {0, -0.1, 0.05}}); }
tag_t Straight() { return Polyline({{0, 0, 0}, {1, 0, 0}}); }

TEST(KernelSweep, TwistTurnsTheProfileAboutThePath) {
    struct Case {
        const char* name;
        double start, end;  // twist at the path's start and end vertex
        double end_box[4];  // extent of the end face: y low, y high, z low, z high
    };
    // A quarter turn about the path (the x axis) takes (y, z) to (-z, y).
    const Case cases[] = {
        {"no twist", 0, 0, {-0.1, 0.1, 0, 0.05}},
        {"constant quarter turn", M_PI / 2, M_PI / 2, {-0.05, 0, -0.1, 0.1}},
        {"quarter turn along the path", 0, M_PI / 2, {-0.05, 0, -0.1, 0.1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t profile = Rectangle();
        tag_t path = Straight();
        std::vector<tag_t> pv = Vertices(path);
        double angles[2] = {c.start, c.end};
        QG_BODY_make_swept_body_o_t o = {};
        o.o_t_version = 1;
        o.twist_type = QG_sweep_twist_at_vertices;
        o.n_twist_vertices = 2;
        o.twist_vertices = pv.data();
        o.twist_angles = angles;
        QG_TRACK_r_t tracking;
        tag_t body = Sweep({profile}, path, &o, &tracking, nullptr, &pv[0]);
        ASSERT_NE(NULL_TAG, body);
        EXPECT_NEAR(0.2 * 0.05, Volume(body), 1e-7);
        // The end face at x = 1.
        tag_t end = NULL_TAG;
        for (const Rec& r : Records(tracking, QG_TRACK_create))
            if (ClassOf(r.originals[0]) == QG_CLASS_face && r.originals[1] == pv[1]) end = r.products[0];
        QG_TRACK_r_f(&tracking);
        ASSERT_NE(NULL_TAG, end);
        std::vector<double> b = Box(end);
        EXPECT_NEAR(1.0, b[0], 1e-6);
        EXPECT_NEAR(c.end_box[0], b[1], 1e-4);
        EXPECT_NEAR(c.end_box[1], b[4], 1e-4);
        EXPECT_NEAR(c.end_box[2], b[2], 1e-4);
        EXPECT_NEAR(c.end_box[3], b[5], 1e-4);
        tag_t all[3] = {body, profile, path};
        QG_ENTITY_delete(3, all);
    }
}

TEST(KernelSweep, LockedProfileKeepsItsAngleToFacesOrDirectionRoundABend) {
    // A bend in the xy plane: the profile standing on the plane stays upright.
    tag_t l1, arc, l2;
    const double p1[3] = {0, 0, 0}, d1[3] = {1, 0, 0};
    QG_LINE_create(p1, d1, &l1);
    QG_AXIS2_sf_t c = {{1, 1, 0}, {0, 0, 1}, {0, -1, 0}};
    QG_CIRCLE_create(&c, 1, &arc);
    const double p2[3] = {2, 1, 0}, d2[3] = {0, 1, 0};
    QG_LINE_create(p2, d2, &l2);
    tag_t curves[3] = {l1, arc, l2};
    QG_INTERVAL_t intervals[3] = {{{0, 1}}, {{0, M_PI / 2}}, {{0, 1}}};
    tag_t floor = Block(-1, -1, -1, 3, 3, 0);
    tag_t top = FaceFacing(floor, 0, 0, 1);
    for (int lock : {QG_sweep_lock_faces, QG_sweep_lock_direction}) {
        SCOPED_TRACE(lock);
        tag_t path;
        ASSERT_EQ(0, QG_CURVE_make_wire_body(3, curves, intervals, nullptr, &path, nullptr, nullptr, nullptr));
        tag_t profile = Rectangle();
        QG_BODY_make_swept_body_o_t o = {};
        o.o_t_version = 1;
        o.lock_type = lock;
        o.n_lock_faces = 1;
        o.lock_faces = &top;
        o.lock_direction[2] = 1;
        tag_t body = Sweep({profile}, path, &o);
        ASSERT_NE(NULL_TAG, body);
        std::vector<double> b = Box(body);
        EXPECT_NEAR(0, b[2], 1e-4);
        EXPECT_NEAR(0.05, b[5], 1e-4);
        EXPECT_NEAR(0.2 * 0.05 * (2 + M_PI / 2), Volume(body), 1e-5);
        tag_t all[3] = {body, profile, path};
        QG_ENTITY_delete(3, all);
    }
    QG_ENTITY_delete(3, curves);
    QG_ENTITY_delete(1, &floor);
}

struct FaultCase {
    const char* name;
    std::function<tag_t()> profile;
    std::function<tag_t()> path;
    int code;
};

tag_t Disjoint(std::vector<std::vector<double>> a, std::vector<std::vector<double>> b) {
    tag_t lines[2];
    QG_INTERVAL_t intervals[2];
    std::vector<std::vector<double>>* ends[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        std::vector<double>& s = (*ends[i])[0];
        std::vector<double>& e = (*ends[i])[1];
        double d[3] = {e[0] - s[0], e[1] - s[1], e[2] - s[2]};
        QG_LINE_create(s.data(), d, &lines[i]);
        intervals[i] = {{0, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])}};
    }
    QG_make_wire_body_o_t o = {1, 0, true, false};
    tag_t wire = NULL_TAG;
    QG_CURVE_make_wire_body(2, lines, intervals, &o, &wire, nullptr, nullptr, nullptr);
    QG_ENTITY_delete(2, lines);
    return wire;
}

TEST(KernelSweep, FaultsRaiseTheirCodesAndLeaveTheInputsUnchanged) {
    const FaultCase cases[] = {
        {"profile with a gap", [] { return Disjoint({{0, 0, 0}, {0, 1, 0}}, {{0, 2, 0}, {0, 3, 0}}); }, Straight,
         QG_ERROR_sweep_profile_bad},
        {"profile crossing itself",
         [] { return Polyline({{0, 0, 0}, {0, 1, 1}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}); }, Straight,
         QG_ERROR_sweep_profile_bad},
        {"path with a gap", Rectangle, [] { return Disjoint({{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {3, 0, 0}}); },
         QG_ERROR_sweep_path_bad},
        {"path that is a solid", Rectangle, [] { return Block(0, 0, 0, 1, 1, 1); }, QG_ERROR_sweep_path_bad},
        {"profile that is a solid", [] { return Block(0, 0, 0, 1, 1, 1); }, Straight, QG_ERROR_sweep_profile_bad},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t profile = c.profile(), path = c.path();
        ASSERT_NE(NULL_TAG, profile);
        ASSERT_NE(NULL_TAG, path);
        Mark(Edges(profile)[0], 5);
        std::vector<tag_t> profileEdges = Edges(profile), pathEdges = Edges(path);
        tag_t body = 12345;
        QG_TRACK_r_t tracking;
        QG_RESULT_r_t results;
        EXPECT_EQ(c.code,
                  CodeOf([&] { QG_BODY_make_swept_body(1, &profile, path, nullptr, nullptr, &body, &tracking, &results); }));
        EXPECT_EQ(NULL_TAG, body);
        EXPECT_EQ(0, tracking.n_track_records);
        EXPECT_EQ(profileEdges, Edges(profile));
        EXPECT_EQ(pathEdges, Edges(path));
        EXPECT_EQ(5, MarkOf(profileEdges[0]));
        tag_t both[2] = {profile, path};
        QG_ENTITY_delete(2, both);
    }
}

TEST(KernelSweep, BadOptionsAreRefused) {
    tag_t profile = Rectangle(), path = Straight();
    tag_t body;
    QG_BODY_make_swept_body_o_t o = {};
    o.o_t_version = 2;
    EXPECT_EQ(QG_ERROR_bad_option, CodeOf([&] { QG_BODY_make_swept_body(1, &profile, path, nullptr, &o, &body, nullptr, nullptr); }));
    o.o_t_version = 1;
    o.lock_type = 5;
    EXPECT_EQ(QG_ERROR_bad_option, CodeOf([&] { QG_BODY_make_swept_body(1, &profile, path, nullptr, &o, &body, nullptr, nullptr); }));
    o.lock_type = 0;
    tag_t foreign = Vertices(profile)[0];
    EXPECT_EQ(QG_ERROR_not_same_body,
              CodeOf([&] { QG_BODY_make_swept_body(1, &profile, path, &foreign, &o, &body, nullptr, nullptr); }));
    EXPECT_EQ(QG_ERROR_bad_count, CodeOf([&] { QG_BODY_make_swept_body(0, &profile, path, nullptr, &o, &body, nullptr, nullptr); }));
    tag_t both[2] = {profile, path};
    QG_ENTITY_delete(2, both);
}

TEST(KernelExtrude, SheetBecomesASolidBetweenItsBoundsWithItsAttributesCarried) {
    tag_t sheet = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
    tag_t face = Faces(sheet)[0];
    Mark(face, 1);
    std::vector<tag_t> edges = Edges(sheet);
    for (size_t i = 0; i < edges.size(); ++i) Mark(edges[i], 10 + static_cast<int>(i));
    const double up[3] = {0, 0, 5};
    QG_BODY_extrude_o_t o = {4, QG_extrude_bound_distance, 1, QG_extrude_bound_distance, 2};
    QG_TRACK_r_t tracking;
    QG_RESULT_r_t results;
    tag_t body = NULL_TAG;
    ASSERT_EQ(0, QG_BODY_extrude(sheet, up, &o, &body, &tracking, &results));
    EXPECT_EQ(QG_local_status_ok, results.status);
    QG_RESULT_r_f(&results);
    EXPECT_NEAR(2 * 1 * 3, Volume(body), 1e-9);
    std::vector<double> b = Box(body);
    EXPECT_NEAR(-1, b[2], 1e-9);
    EXPECT_NEAR(2, b[5], 1e-9);
    int ends = 0, sides = 0;
    for (tag_t f : Faces(body)) {
        if (MarkOf(f) == 1) ++ends;
        if (MarkOf(f) >= 10) ++sides;
    }
    EXPECT_EQ(2, ends);
    EXPECT_EQ(4, sides);
    for (const Rec& r : Records(tracking, QG_TRACK_create)) {
        ASSERT_EQ(1u, r.originals.size());
        EXPECT_EQ(MarkOf(r.originals[0]), MarkOf(r.products[0]));
    }
    QG_TRACK_r_f(&tracking);
    // Without options: along the vector itself.
    tag_t prism;
    ASSERT_EQ(0, QG_BODY_extrude(sheet, up, nullptr, &prism, nullptr, nullptr));
    EXPECT_NEAR(10, Volume(prism), 1e-9);
    // A wire gives a sheet.
    tag_t wire = Polyline({{0, 0, 0}, {1, 0, 0}});
    tag_t strip;
    ASSERT_EQ(0, QG_BODY_extrude(wire, up, nullptr, &strip, nullptr, nullptr));
    EXPECT_EQ(QG_BODY_type_sheet, BodyType(strip));
    EXPECT_NEAR(5, Area(strip), 1e-9);
    QG_BODY_extrude_o_t none = {4, 0, 1, 0, -1};
    tag_t out = 0;
    EXPECT_EQ(QG_ERROR_bad_value, CodeOf([&] { QG_BODY_extrude(sheet, up, &none, &out, nullptr, nullptr); }));
    EXPECT_EQ(QG_ERROR_wrong_class, CodeOf([&] { QG_BODY_extrude(body, up, nullptr, &out, nullptr, nullptr); }));
    EXPECT_EQ(NULL_TAG, out);
    tag_t all[5] = {sheet, body, prism, wire, strip};
    QG_ENTITY_delete(5, all);
}

}  // namespace

TEST(KernelSweep, PlanarLockFacesHoldTheProfileAcrossCorners) {
    // The floor's top holds the L upright along a path with two corners, which
    // an auxiliary path (a smooth path only) could not follow: the mitres
    // cancel out as without a lock.
    tag_t floor = Block(-1, -1, -1, 3, 3, 0);
    tag_t top = FaceFacing(floor, 0, 0, 1);
    tag_t profile = Polygon(LPoints());
    tag_t path = ThreeSegmentPath();
    QG_BODY_make_swept_body_o_t o = {};
    o.o_t_version = 1;
    o.lock_type = QG_sweep_lock_faces;
    o.n_lock_faces = 1;
    o.lock_faces = &top;
    tag_t body = Sweep({profile}, path, &o);
    ASSERT_NE(NULL_TAG, body);
    EXPECT_NEAR(kLArea * 3, Volume(body), 1e-9);
    std::vector<double> b = Box(body);
    EXPECT_NEAR(0, b[2], 1e-9);
    EXPECT_NEAR(kH, b[5], 1e-9);
    // A lock face whose normal runs along the path holds nothing.
    tag_t wall = Block(-1, -1, -1, 0, 3, 1);
    tag_t side = FaceFacing(wall, -1, 0, 0);
    tag_t straight = Polyline({{0, 0, 0}, {1, 0, 0}});
    o.lock_faces = &side;
    EXPECT_EQ(QG_ERROR_sweep_lock_faces, CodeOf([&] { Sweep({profile}, straight, &o); }));
    tag_t all[6] = {floor, profile, path, body, wall, straight};
    QG_ENTITY_delete(6, all);
}

TEST(KernelSweep, CurvedLockFacesCarryingASmoothPathHoldTheProfileToTheSurface) {
    // A rectangle standing 0.05 on a cylinder of radius 1 about z and 0.04
    // wide, swept a quarter turn round it: the surface's normal holds it
    // upright, so the body is the ring sector it turns through.
    tag_t rod = Rod(0, 0, 1, -1, 2);
    tag_t wall = NULL_TAG;  // the rod's side: neither end
    for (tag_t f : Faces(rod))
        if (f != FaceFacing(rod, 0, 0, 1) && f != FaceFacing(rod, 0, 0, -1)) wall = f;
    tag_t arc, up;
    QG_AXIS2_sf_t c = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    QG_CIRCLE_create(&c, 1, &arc);
    const double p[3] = {0, 1, 0}, d[3] = {0, 0, 1};
    QG_LINE_create(p, d, &up);
    tag_t curves[2] = {arc, up};
    QG_INTERVAL_t intervals[2] = {{{0, M_PI / 2}}, {{0, 1}}};
    tag_t profile = Polygon({{1, 0, -0.02}, {1.05, 0, -0.02}, {1.05, 0, 0.02}, {1, 0, 0.02}});
    QG_BODY_make_swept_body_o_t o = {};
    o.o_t_version = 1;
    o.lock_type = QG_sweep_lock_faces;
    o.n_lock_faces = 1;
    o.lock_faces = &wall;
    tag_t quarter = NULL_TAG;
    ASSERT_EQ(0, QG_CURVE_make_wire_body(1, curves, intervals, nullptr, &quarter, nullptr, nullptr, nullptr));
    tag_t body = Sweep({profile}, quarter, &o);
    ASSERT_NE(NULL_TAG, body);
    EXPECT_NEAR(0.05 * 0.04 * 1.025 * M_PI / 2, Volume(body), 1e-9);
    std::vector<double> b = Box(body);
    EXPECT_NEAR(-0.02, b[2], 1e-6);
    EXPECT_NEAR(0.02, b[5], 1e-6);
    EXPECT_NEAR(1.05, b[3], 1e-6);
    EXPECT_NEAR(1.05, b[4], 1e-6);
    // Round the quarter turn and then up the cylinder: the surface's normal
    // does not mitre the corner, which is refused as before.
    tag_t cornered = NULL_TAG;
    ASSERT_EQ(0, QG_CURVE_make_wire_body(2, curves, intervals, nullptr, &cornered, nullptr, nullptr, nullptr));
    const int bodies = [] {
        int n = 0;
        QG_SESSION_ask_bodies(&n, nullptr);
        return n;
    }();
    EXPECT_EQ(QG_ERROR_sweep_path_bad, CodeOf([&] { Sweep({profile}, cornered, &o); }));
    int after = 0;
    QG_SESSION_ask_bodies(&after, nullptr);
    EXPECT_EQ(bodies, after);
    tag_t all[6] = {rod, quarter, cornered, profile, body, arc};
    QG_ENTITY_delete(6, all);
    QG_ENTITY_delete(1, &up);
}
