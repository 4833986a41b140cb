// Geometry questions the profile topology engine asks of profile bodies built
// in code: distances and closest points, face points and normals, edges,
// iso-parameter curves and lengths, joined curves and splines, the curve
// evaluator, layers and the engine's log.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/die_utils.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_distance.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;
using Math::Point3;
using Math::Vector3;

namespace {

// Factor from degrees to radians, for the trigonometric calls and arc lengths below: 40 degrees on
// radius 1010 is 1010 * 40 * kDegree, about 705.1.
const double kDegree = M_PI / 180;

// Lines the engine has logged since SetUp or the last clear. Tests check its size as well as its
// text, so a surplus message fails them too.
std::vector<std::string> g_lines;

// Takes printf-style arguments as the log server's print slot does. A line longer than 2047
// characters is cut, since vsnprintf stops at the buffer's size and still terminates the string.
int capture(const char* format, ...) {
    char buf[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    g_lines.emplace_back(buf);
    return 1;
}
// The slots are filled by position: capture goes into the second, the other two stay null.
const Ship::LogServer kCapture = {nullptr, capture, nullptr};

double Dist(const Point3& a, const Point3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Compares by the members x, y and z, so it serves points and vectors alike. The argument p is
// evaluated three times: passing CurveEnd(...) sets up three evaluators, which is harmless but
// rules out arguments with side effects.
#define EXPECT_POINT(p, X, Y, Z, tol)   \
    do {                                \
        EXPECT_NEAR((p).x, (X), (tol)); \
        EXPECT_NEAR((p).y, (Y), (tol)); \
        EXPECT_NEAR((p).z, (Z), (tol)); \
    } while (0)

// A flat bar 800 long (x), 100 high (z) and 10 thick (y), its moulding face
// towards -y and its base-line face towards -z, as a body object with host
// faces; and the bent bar of radii 1000..1010 from 60 to 120 degrees.
class TopologyGeometry : public ::testing::Test {
protected:
    // The part comes first because the bodies are built in it, and it is named after the running
    // test. The faces are then picked by their outward direction. The log is hooked up last, onto
    // an emptied g_lines, so each test starts counting from zero.
    void SetUp() override {
        m_part = PlateFx::NewPart(::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_bar = PlateFx::MakeBody([] { return PlateFx::PolygonPrism({{0, 0}, {800, 0}, {800, 100}, {0, 100}}, 10); });
        m_molding = PlateFx::FaceFacing(m_bar, 0, -1, 0);
        m_base = PlateFx::FaceFacing(m_bar, 0, 0, -1);
        m_top = PlateFx::FaceFacing(m_bar, 0, 0, 1);
        g_lines.clear();
        Ship::SPT_SetLogServer(&m_log);
    }
    // The engine holds a bare pointer to m_log, a member of this fixture, so it is taken back
    // before the fixture is destroyed.
    void TearDown() override {
        Ship::SPT_SetLogServer(nullptr);
        PART_close_all();
    }
    // The edge the two faces share.
    static tag_t CommonEdge(tag_t a, tag_t b) {
        // Intersects the two edge sets. Should the faces share several edges, the one with the
        // lowest tag is returned, as std::set iterates in ascending order; with none shared the
        // result is NULL_TAG.
        std::set<tag_t> ea, eb;
        Ship::SPT_AskFaceEdgeSet(a, &ea);
        Ship::SPT_AskFaceEdgeSet(b, &eb);
        for (tag_t e : ea)
            if (eb.count(e)) return e;
        return NULL_TAG;
    }
    static double CurveLength(tag_t curve) {
        // Starts at -1, which no real length equals, so a measurement that leaves it untouched
        // fails the comparison in the test.
        double l = -1;
        ZAZUVO_UTILS_length(1, &curve, &l);
        return l;
    }
    // Position at the curve's upper or lower parameter limit, read through a fresh evaluator. It
    // therefore shows the direction of a curve as well as its extent.
    static Point3 CurveEnd(tag_t curve, bool atEnd) {
        Ship::SptCurveEvaluator e;
        e.Initialize(curve);
        return e.Evaluate(atEnd ? e.GetUpperLimit() : e.GetLowerLimit()).position;
    }

    PART_part* m_part = nullptr;
    tag_t m_bar = NULL_TAG, m_molding = NULL_TAG, m_base = NULL_TAG, m_top = NULL_TAG;
    Ship::LogService m_log{&kCapture};
};

// A kernel segment (metres) as a degree-1 B-curve over [0, 1].
tag_t Segment(const double a[3], const double b[3]) {
    double v[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    // Each end knot has multiplicity degree + 1 = 2, which clamps the curve to its two poles. The
    // count fits: 2 + 2 knots = 2 poles + degree 1 + 1. The parameter f then gives the point a + f
    // (b - a).
    int mult[2] = {2, 2};
    double knots[2] = {0, 1};
    QG_BCURVE_sf_t sf = {1, 2, 3, false, v, QG_BCURVE_form_unset, 2, mult, knots, QG_knot_unset, false, false, false};
    tag_t k = NULL_TAG;
    QG_BCURVE_create(&sf, &k);
    return k;
}

TEST_F(TopologyGeometry, DistancesAndClosestPoints) {
    // The block's underside lies at z = 150, 50 above the bar's top face.
    const tag_t block = PlateFx::MakeBody([] { return PlateFx::FlatPlate(10, 10, 10, 150); });
    // In the corner case the point is 30 off in x and 40 in y, hence 50 by Pythagoras, and the
    // closest point is held at the face's border instead of lying on its endless plane.
    struct Case {
        const char* name;
        tag_t entity;
        Point3 point;
        double distance;
        Point3 closest;
    } cases[] = {
        {"above the top face", m_top, {400, 5, 130}, 30, {400, 5, 100}},
        {"off the moulding face's corner", m_molding, {-30, -40, 50}, 50, {0, 0, 50}},
        {"on the base-line face", m_base, {200, 3, 0}, 0, {200, 3, 0}},
        {"beyond the bar's end to the body", m_bar, {830, 5, 50}, 30, {800, 5, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset to -1 so that the case expecting distance 0 cannot pass on an output that was
        // never written.
        double d = -1;
        Point3 p;
        ASSERT_TRUE(Ship::SPT_AskMinimumDistanceToPoint(c.entity, c.point, &d, &p));
        EXPECT_NEAR(d, c.distance, 1e-6);
        EXPECT_POINT(p, c.closest.x, c.closest.y, c.closest.z, 1e-6);
    }

    // Among faces: the strictly nearest wins, the first of equal ones.
    double d = -1;
    tag_t nearest = NULL_TAG;
    Point3 p;
    EXPECT_TRUE(Ship::SPT_AskClosestEntityToPoint({m_base, m_top}, {400, 5, 130}, &d, &nearest, &p));
    EXPECT_EQ(nearest, m_top);
    EXPECT_NEAR(d, 30, 1e-6);
    // At z = 50 both faces are 50 away, so the order of the list decides and m_base, given first,
    // is reported.
    EXPECT_TRUE(Ship::SPT_AskClosestEntityToPoint({m_base, m_top}, {400, 5, 50}, &d, &nearest, &p));
    EXPECT_EQ(nearest, m_base);

    Point3 onNearest, onEntity;
    // The moulding face reaches up to z = 100 as well, so it can at best equal the top face's 50,
    // and m_top stands before it in the list. Of the two points only z is checked, because
    // parallel faces may be closest at many places.
    EXPECT_TRUE(Ship::SPT_AskClosestEntityToEntity({m_base, m_top, m_molding}, block, &d, &nearest, &onNearest,
                                                   &onEntity));
    EXPECT_EQ(nearest, m_top);
    EXPECT_NEAR(d, 50, 1e-6);
    EXPECT_NEAR(onNearest.z, 100, 1e-6);
    EXPECT_NEAR(onEntity.z, 150, 1e-6);

    // A closest point on an edge carries the edge's direction.
    double t = 0;
    Vector3 tangent;
    // The shared edge runs along x at y = 0, z = 0, so the point drops onto x = 300. The tangent
    // has unit length; its sign follows the direction of the curve, hence the fabs in the check.
    ASSERT_TRUE(Ship::SPT_AskClosestPointOnCurve(CommonEdge(m_molding, m_base), {300, -20, -20}, &t, &p, &tangent));
    EXPECT_POINT(p, 300, 0, 0, 1e-6);
    EXPECT_NEAR(std::fabs(tangent.x), 1, 1e-9);

    // What cannot be measured is logged with its code and answers false; the
    // distance keeps its "nothing found" value.
    EXPECT_FALSE(Ship::SPT_AskMinimumDistanceToPoint(NULL_TAG, {0, 0, 0}, &d, &p));
    EXPECT_EQ(d, Ship::SPT_NO_DISTANCE);
    EXPECT_FALSE(Ship::SPT_AskClosestEntityToEntity({m_top}, NULL_TAG, &d, &nearest, &onNearest, &onEntity));
    // One entity that cannot be measured makes the answer false, even though the list also holds
    // m_top, which can be.
    EXPECT_FALSE(Ship::SPT_AskClosestEntityToPoint({m_top, NULL_TAG}, {400, 5, 130}, &d, &nearest, &p));
    EXPECT_EQ(nearest, m_top);
    // Nothing has cleared g_lines since SetUp, so three lines for three failed calls also prove
    // that the successful calls above logged nothing.
    ASSERT_EQ(g_lines.size(), 3u);
    for (const std::string& line : g_lines)
        EXPECT_EQ(line, "*** Error 650001 (" + std::string(ERROR_decode(650001)) + ")");
}

TEST_F(TopologyGeometry, KernelRangesAndCurveDeviation) {
    // These are kernel faces, measured in metres where the part uses millimetres: the bar is 0.8
    // long, 0.1 high and 0.01 thick here.
    const std::vector<tag_t> faces = {PlateFx::KernelFaceFacing(TOPOL_ask_kernel_entity(m_bar), 0, -1, 0),
                                      PlateFx::KernelFaceFacing(TOPOL_ask_kernel_entity(m_bar), 0, 0, 1)};
    // The moulding face is 0.05 away, while the top face's nearest point (0.4, 0, 0.1) is about
    // 0.071 away, so the smaller value is returned.
    EXPECT_NEAR(Ship::SPT_AskDistanceToEntities({0.4, -0.05, 0.05}, faces), 0.05, 1e-9);
    EXPECT_EQ(Ship::SPT_AskDistanceToEntities({0.4, -0.05, 0.05}, {}), Ship::SPT_NOTHING_MEASURED);

    // The planes are endless, so their points may lie far beside the bar. The first normal has
    // length 2 and must still give 0.3 - 0.1 = 0.2, not a multiple of it. The negative z values in
    // the last row mark points that are not to be checked.
    struct Plane {
        const char* name;
        Point3 point;
        Vector3 normal;
        double distance;
        double entityZ, planeZ;
    } planes[] = {
        {"above the top face", {5, 7, 0.3}, {0, 0, 2}, 0.2, 0.1, 0.3},
        {"below, normal turned down", {-3, 1, -0.25}, {0, 0, -1}, 0.25, 0, -0.25},
        {"through the bar", {0.4, 0, 0.05}, {1, 0, 0}, 0, -1, -1},
    };
    for (const Plane& c : planes) {
        SCOPED_TRACE(c.name);
        Point3 onFaces, onPlane;
        EXPECT_NEAR(Ship::SPT_AskDistanceToPlane(faces, c.point, c.normal, &onFaces, &onPlane), c.distance, 1e-9);
        // A plane cutting the bar at x = 0.4 touches the faces along whole lines, so no particular
        // pair of closest points can be expected.
        if (c.entityZ >= -0.5) {
            EXPECT_NEAR(onFaces.z, c.entityZ, 1e-9);
            EXPECT_NEAR(onPlane.z, c.planeZ, 1e-9);
            EXPECT_NEAR(onFaces.x, onPlane.x, 1e-9);
        }
    }
    // A zero normal has no direction and defines no plane; the answer is the same value as for an
    // empty list of faces.
    EXPECT_EQ(Ship::SPT_AskDistanceToPlane(faces, {0, 0, 0}, {0, 0, 0}, nullptr, nullptr),
              Ship::SPT_NOTHING_MEASURED);

    const double o[3] = {0, 0, 0}, x1[3] = {1, 0, 0};
    // The parallel segment stays 0.1 away throughout and still yields 0: the function measures how
    // much the distance varies, not how large it is. For the tilted one the deviations add up to
    // 0.24, and 0.24 / 5 = 0.048.
    const double p0[3] = {0, 0.1, 0}, p1[3] = {1, 0.1, 0}, q1[3] = {1, 0.3, 0};
    const tag_t a = Segment(o, x1), parallel = Segment(p0, p1), tilted = Segment(p0, q1);
    // Distances 0.1 + 0.2 f at f = 0.1 ... 0.9: mean 0.2, deviations .08 .04 0 .04 .08.
    EXPECT_NEAR(Ship::SPT_AskMeanCurveDeviation(a, parallel), 0, 1e-9);
    EXPECT_NEAR(Ship::SPT_AskMeanCurveDeviation(a, tilted), 0.048, 1e-9);
    EXPECT_EQ(Ship::SPT_AskMeanCurveDeviation(a, NULL_TAG), Ship::SPT_NOTHING_MEASURED);
}

TEST_F(TopologyGeometry, FacesAndEdges) {
    const tag_t bent = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(1000, 10, 300); });
    const tag_t outer = PlateFx::FaceFacing(bent, 0, 0, 1);
    // The angle of 70 degrees lies within the bar's 60 to 120 but away from its crown at 90, so
    // the expected normal is truly tilted. The test point at radius 1100 drops radially to 1010.
    const double c70 = std::cos(70 * kDegree), s70 = std::sin(70 * kDegree);
    struct Case {
        const char* name;
        tag_t face;
        Point3 point;
        Point3 facePoint;
        Vector3 normal;
    } cases[] = {
        {"moulding face, off it", m_molding, {250, -30, 40}, {250, 0, 40}, {0, -1, 0}},
        {"top face, on it", m_top, {250, 4, 100}, {250, 4, 100}, {0, 0, 1}},
        {"bent outer face, above it", outer, {1100 * c70, 40, 1100 * s70}, {1010 * c70, 40, 1010 * s70}, {c70, 0, s70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point3 p;
        Vector3 n;
        ASSERT_TRUE(Ship::SPT_AskFacePointAndNormal(c.face, c.point, &p, &n));
        EXPECT_POINT(p, c.facePoint.x, c.facePoint.y, c.facePoint.z, 1e-6);
        EXPECT_POINT(n, c.normal.x, c.normal.y, c.normal.z, 1e-9);
        // The parameters lead back to the same face point.
        Ship::SptFacePoint record;
        Ship::SPT_AskFaceParameters(c.face, c.point, &record);
        EXPECT_POINT(record.point, c.facePoint.x, c.facePoint.y, c.facePoint.z, 1e-6);
        Point3 again;
        ASSERT_TRUE(Ship::SPT_EvaluateFaceAtParameters(c.face, record.u, record.v, &again));
        EXPECT_POINT(again, c.facePoint.x, c.facePoint.y, c.facePoint.z, 1e-6);
    }
    // A tag that is no face gives nothing.
    Point3 p{1, 1, 1};
    Vector3 n;
    EXPECT_FALSE(Ship::SPT_AskFacePointAndNormal(m_bar, {0, 0, 0}, &p, &n));
    // Filled with fives so that the zeros checked below must come from the call, which clears the
    // record when given no face.
    Ship::SptFacePoint record{5, 5, {5, 5, 5}};
    Ship::SPT_AskFaceParameters(NULL_TAG, {1, 2, 3}, &record);
    EXPECT_EQ(record.u, 0.0);
    EXPECT_EQ(record.point.z, 0.0);

    // Edge sets, the face across an edge and edge lengths.
    std::set<tag_t> edges;
    ASSERT_TRUE(Ship::SPT_AskFaceEdgeSet(m_molding, &edges));
    EXPECT_EQ(edges.size(), 4u);
    // The set still holds the four edges from the call before, so its being empty afterwards shows
    // that a failed call clears it.
    EXPECT_FALSE(Ship::SPT_AskFaceEdgeSet(m_bar, &edges));
    EXPECT_TRUE(edges.empty());
    const tag_t baseEdge = CommonEdge(m_molding, m_base);
    ASSERT_NE(baseEdge, NULL_TAG);
    EXPECT_EQ(Ship::SPT_AskOtherFaceOfEdge(m_molding, baseEdge), m_base);
    EXPECT_EQ(Ship::SPT_AskOtherFaceOfEdge(m_base, baseEdge), m_molding);
    // A sheet body has faces on no solid, so the border edges of its single rectangle belong to
    // one face each and there is no face across them. The sizes are in metres.
    const tag_t sheet = PlateFx::MakeBody([] {
        QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
        tag_t body = NULL_TAG;
        QG_BODY_create_sheet_rectangle(0.2, 0.1, &frame, &body);
        return body;
    });
    const tag_t laminarFace = BODY_ask_faces(sheet).at(0);
    EXPECT_EQ(Ship::SPT_AskOtherFaceOfEdge(laminarFace, FACE_ask_edges(laminarFace).at(0)), NULL_TAG);
    EXPECT_EQ(Ship::SPT_AskOtherFaceOfEdge(m_molding, NULL_TAG), NULL_TAG);

    // The edge is 800 long, so the two tolerances bracket it by 0.1 on either side. A null edge is
    // not longer than even 0.
    struct Length {
        tag_t edge;
        double tolerance;
        bool longer;
    } lengths[] = {{baseEdge, 799.9, true}, {baseEdge, 800.1, false}, {NULL_TAG, 0, false}};
    for (const Length& l : lengths) EXPECT_EQ(Ship::SPT_IsEdgeLongerThan(l.edge, l.tolerance), l.longer) << l.tolerance;
}

TEST_F(TopologyGeometry, IsoParameterCurvesAndLengths) {
    const tag_t bent = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(1000, 10, 300); });
    const tag_t outer = PlateFx::FaceFacing(bent, 0, 0, 1);
    // Point on the bent bar's outer face, of radius 1010, at the given angle and the given y along
    // the axis.
    auto onBent = [](double degrees, double y) {
        return Point3{1010 * std::cos(degrees * kDegree), y, 1010 * std::sin(degrees * kDegree)};
    };
    // The curve runs in the direction in which the two points lie further apart and holds the
    // other coordinate at their middle: z of 20 and 30 gives 25, x of 400 and 402 gives 401,
    // angles of 80 and 80.5 give 80.25. It starts on the first point's side, so swapping the
    // points swaps its ends.
    struct Case {
        const char* name;
        tag_t face;
        Point3 a, b;
        bool extend;
        double length;
        Point3 start, finish;  // where the curve begins and ends
    } cases[] = {
        {"plane, along x at the middle height", m_molding, {100, 0, 20}, {700, 0, 30}, false, 600, {100, 0, 25},
         {700, 0, 25}},
        {"plane, from the second point's side", m_molding, {700, 0, 30}, {100, 0, 20}, false, 600, {700, 0, 25},
         {100, 0, 25}},
        {"plane, extended to the face's ends", m_molding, {100, 0, 20}, {700, 0, 30}, true, 800, {0, 0, 25},
         {800, 0, 25}},
        {"plane, along z", m_molding, {400, 0, 10}, {402, 0, 90}, false, 80, {401, 0, 10}, {401, 0, 90}},
        {"cylinder, round the arc", outer, onBent(70, 100), onBent(110, 100), false, 1010 * 40 * kDegree,
         onBent(70, 100), onBent(110, 100)},
        // Round the arc the surface closes on itself: nothing to reach out to.
        {"cylinder, round the arc, not extended", outer, onBent(70, 100), onBent(110, 100), true,
         1010 * 40 * kDegree, onBent(70, 100), onBent(110, 100)},
        {"cylinder, along its axis, extended to the face's ends", outer, onBent(80, 100), onBent(80.5, 200), true,
         300, onBent(80.25, 0), onBent(80.25, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ship::SptFacePoint a, b;
        // The engine takes surface parameters, not points, so both points are first converted on
        // the face.
        Ship::SPT_AskFaceParameters(c.face, c.a, &a);
        Ship::SPT_AskFaceParameters(c.face, c.b, &b);
        const tag_t curve = Ship::SPT_CreateIsoCurveOnFace(c.face, a.u, a.v, b.u, b.v, c.extend);
        ASSERT_NE(curve, NULL_TAG);
        EXPECT_NEAR(CurveLength(curve), c.length, 1e-6);
        EXPECT_POINT(CurveEnd(curve, false), c.start.x, c.start.y, c.start.z, 1e-6);
        EXPECT_POINT(CurveEnd(curve, true), c.finish.x, c.finish.y, c.finish.z, 1e-6);

        // The length query below has no extend flag and measures between the two given points, so
        // the extended cases have nothing to compare.
        if (c.extend) continue;
        // The length along the iso line from chords, and its ends.
        bool alongV = false;
        Ship::SptFacePoint begin, end;
        // Chords are slightly shorter than the arc they span, which is why the tolerance is 1e-3
        // here against 1e-6 for the created curve.
        const double length = Ship::SPT_AskIsoLengthOnFace(c.face, a.u, a.v, b.u, b.v, &alongV, &begin, &end);
        EXPECT_NEAR(length, c.length, 1e-3);
        EXPECT_POINT(begin.point, c.start.x, c.start.y, c.start.z, 1e-6);
        EXPECT_POINT(end.point, c.finish.x, c.finish.y, c.finish.z, 1e-6);
        // The coordinate that is held, u when running along v and v otherwise, must be exactly the
        // same at both ends.
        EXPECT_EQ(alongV ? begin.u : begin.v, alongV ? end.u : end.v);
    }
    // A span of no length makes no curve; a short one is still cut in three.
    Ship::SptFacePoint a;
    Ship::SPT_AskFaceParameters(m_molding, {100, 0, 20}, &a);
    EXPECT_EQ(Ship::SPT_CreateIsoCurveOnFace(m_molding, a.u, a.v, a.u, a.v, false), NULL_TAG);
    Ship::SptFacePoint b;
    Ship::SPT_AskFaceParameters(m_molding, {100.001, 0, 20}, &b);
    // The outputs are left out by passing null, and the length is still returned.
    EXPECT_NEAR(Ship::SPT_AskIsoLengthOnFace(m_molding, a.u, a.v, b.u, b.v, nullptr, nullptr, nullptr), 0.001, 1e-9);
}

TEST_F(TopologyGeometry, JoinedCurvesAndSplines) {
    const double o[3] = {0, 0, 0}, a[3] = {100, 0, 0}, b[3] = {100, 50, 0}, far[3] = {300, 0, 0};
    const tag_t first = CURVE_create_line(o, a), second = CURVE_create_line(a, b);
    EXPECT_EQ(Ship::SPT_JoinCurves({}, 0.01, 0.5), NULL_TAG);
    // A single curve comes back as it is, with the same tag, and no new curve is made.
    EXPECT_EQ(Ship::SPT_JoinCurves({second}, 0.01, 0.5), second);
    // Given in the wrong order on purpose: the lines of 100 and 50 meet at (100, 0, 0) and must
    // still join to 150.
    const tag_t joined = Ship::SPT_JoinCurves({second, first}, 0.01, 0.5);
    ASSERT_NE(joined, NULL_TAG);
    EXPECT_NEAR(CurveLength(joined), 150, 1e-6);
    EXPECT_TRUE(g_lines.empty());
    // The second line starts at (100, 50, 0), 50 away from the end of the first, so no joined
    // curve results and one line is logged.
    EXPECT_EQ(Ship::SPT_JoinCurves({first, CURVE_create_line(b, far)}, 0.01, 0.5), NULL_TAG);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "*** Error 641401 (CRV_JOIN_create_joined_curve failed)");

    const std::vector<Point3> points = {{0, 0, 0}, {100, 40, 0}, {200, 50, 10}, {300, 30, 20}, {400, 0, 0}};
    // The degree is one less than the number of points but at most 3: two points give a straight
    // line of degree 1, while four and five both give a cubic.
    struct Case {
        std::size_t count;
        int degree;
    } cases[] = {{2, 1}, {3, 2}, {4, 3}, {5, 3}};
    for (const Case& c : cases) {
        for (bool reverse : {false, true}) {
            SCOPED_TRACE(std::to_string(c.count) + (reverse ? " points reversed" : " points"));
            const std::vector<Point3> some(points.begin(), points.begin() + c.count);
            const tag_t spline = Ship::SPT_CreateSplineThroughPoints(some, false, reverse, true);
            ASSERT_NE(spline, NULL_TAG);
            QG_BCURVE_sf_t sf{};
            QG_BCURVE_ask(CURVE_ask_kernel_curve(spline), &sf);
            EXPECT_EQ(sf.degree, c.degree);
            // QG_BCURVE_ask hands over arrays that the caller must release, here on each of the
            // eight rounds.
            SM_free(sf.vertex);
            SM_free(sf.knots);
            SM_free(sf.knot_mult);
            // The spline must pass through its points, not merely near them, so each given point
            // is measured against it.
            for (const Point3& p : some) {
                double at[3] = {p.x, p.y, p.z}, d = -1;
                ASSERT_TRUE(MODL_ask_distance_to_point(spline, at, &d));
                EXPECT_NEAR(d, 0, 1e-6);
            }
            // Reversing leaves the shape alone and moves the start to the last point.
            const Point3& from = reverse ? some.back() : some.front();
            EXPECT_POINT(CurveEnd(spline, false), from.x, from.y, from.z, 1e-6);
            EXPECT_FALSE(DISP_is_blanked(spline));
        }
    }
    // A periodic spline closes on itself; a hidden one is blanked.
    const tag_t loop = Ship::SPT_CreateSplineThroughPoints({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}},
                                                           true, false, false);
    ASSERT_NE(loop, NULL_TAG);
    EXPECT_LT(Dist(CurveEnd(loop, false), CurveEnd(loop, true)), 1e-6);
    EXPECT_TRUE(DISP_is_blanked(loop));

    g_lines.clear();
    // A single point is turned down silently, whereas two coinciding points, tried next, also
    // leave a line in the log. The clear above keeps the counts apart.
    EXPECT_EQ(Ship::SPT_CreateSplineThroughPoints({{1, 2, 3}}, false, false, true), NULL_TAG);
    EXPECT_TRUE(g_lines.empty());
    EXPECT_EQ(Ship::SPT_CreateSplineThroughPoints({{1, 2, 3}, {1, 2, 3}}, false, false, true), NULL_TAG);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "*** Error 641903 (" + std::string(ERROR_decode(641903)) +
                              ") Unable to create spline through points");
}

TEST_F(TopologyGeometry, CurveEvaluator) {
    const double o[3] = {0, 0, 0}, e[3] = {300, 400, 0};
    const tag_t line = CURVE_create_line(o, e);
    Ship::SptCurveEvaluator ev;
    ASSERT_TRUE(ev.Initialize(line));
    EXPECT_NEAR(ev.GetLength(), 500, 1e-9);
    const double mid = (ev.GetLowerLimit() + ev.GetUpperLimit()) / 2;
    EXPECT_NEAR(ev.GetLengthTo(mid), 250, 1e-9);
    // The limits are given in descending order, and the length is still positive.
    EXPECT_NEAR(ev.GetLengthBetween(ev.GetUpperLimit(), mid), 250, 1e-9);
    double t = 0;
    Point3 p;
    // The line's direction is (0.6, 0.8), so (300, 0, 0) projects to 300 * 0.6 = 180 along it,
    // which is the point (108, 144).
    ASSERT_TRUE(ev.GetClosestParameter({300, 0, 0}, &t, &p));
    EXPECT_POINT(p, 108, 144, 0, 1e-9);
    Vector3 tangent;
    ASSERT_TRUE(ev.EvaluatePointAndTangent(t, &p, &tangent));
    EXPECT_POINT(tangent, 0.6, 0.8, 0, 1e-12);
    // The argument is weighed against the curve's length of 500: 499 passes and 501 does not.
    EXPECT_TRUE(ev.IsValid(499));
    EXPECT_FALSE(ev.IsValid(501));

    // A copy evaluates the same curve with an evaluator of its own.
    Ship::SptCurveEvaluator copy(ev);
    // Resetting the original must not disturb the copy, whose curve and length are checked
    // afterwards.
    ev.Reset();
    EXPECT_EQ(ev.GetCurve(), NULL_TAG);
    EXPECT_EQ(ev.GetLength(), 0.0);
    EXPECT_FALSE(ev.IsValid(0));
    EXPECT_EQ(copy.GetCurve(), line);
    EXPECT_NEAR(copy.GetLength(), 500, 1e-9);

    // A plane that just touches an end of the line counts as a crossing, whichever way its normal
    // points. The normal need not have unit length, as the first row shows. The line ends at x =
    // 300, so the plane x = 400 misses it.
    struct Crossing {
        const char* name;
        Point3 planePoint;
        Vector3 normal;
        bool found;
        Point3 at;
    } crossings[] = {
        {"through the middle", {150, 0, 0}, {2, 0, 0}, true, {150, 200, 0}},
        {"at the start", {0, 0, 0}, {0, 1, 0}, true, {0, 0, 0}},
        {"at the end", {0, 400, 0}, {0, -1, 0}, true, {300, 400, 0}},
        {"wholly on one side", {400, 0, 0}, {1, 0, 0}, false, {}},
    };
    for (const Crossing& c : crossings) {
        SCOPED_TRACE(c.name);
        Ship::SptCurvePoint at;
        ASSERT_EQ(copy.IntersectPlane(c.planePoint, c.normal, &at), c.found);
        if (!c.found) continue;
        // The crossing is found within the part's distance tolerance, but parameter and position
        // must agree far more closely, so the next check uses 1e-9.
        EXPECT_POINT(at.position, c.at.x, c.at.y, c.at.z, MODL_ask_distance_tolerance());
        EXPECT_POINT(copy.Evaluate(at.parameter).position, at.position.x, at.position.y, at.position.z, 1e-9);
    }
    // Between two of its points, the half-circle crosses the plane x = 50
    // once.
    const double rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Ship::SptCurveEvaluator arc;
    // The angles run from 0 to pi, so x falls from 100 to -100 and the ends lie on opposite sides
    // of the plane. cos 60 = 50 / 100 gives the crossing at y = 86.6; the full circle's second
    // crossing at -60 degrees is not on this arc.
    ASSERT_TRUE(arc.Initialize(CURVE_create_arc(ES_create_matrix_in_part(m_part, rows), o, 100, 0, M_PI)));
    Ship::SptCurvePoint at;
    ASSERT_TRUE(arc.IntersectPlaneBetween({50, 0, 0}, {1, 0, 0}, arc.Evaluate(arc.GetLowerLimit()),
                                          arc.Evaluate(arc.GetUpperLimit()), &at));
    EXPECT_POINT(at.position, 50, 100 * std::sin(60 * kDegree), 0, MODL_ask_distance_tolerance());

    Ship::SptCurvePoint cut;
    // The line is endless and its parameter counts multiples of the direction as given: 3 - 2t =
    // 10 gives t = -3.5. With a unit direction it would be -7.
    EXPECT_TRUE(Ship::SptCurveEvaluator::IntersectLineWithPlane({0, 0, 10}, {0, 0, 1}, {1, 2, 3}, {0, 0, -2}, &cut));
    EXPECT_NEAR(cut.parameter, -3.5, 1e-12);
    EXPECT_POINT(cut.position, 1, 2, 10, 1e-12);
    // This direction lies parallel to the plane z = 10 and the line starts at z = 3, so they never
    // meet.
    EXPECT_FALSE(Ship::SptCurveEvaluator::IntersectLineWithPlane({0, 0, 10}, {0, 0, 1}, {1, 2, 3}, {1, 0, 0}, &cut));

    // Deleting the curve leaves it to the next update and forgets it.
    copy.DeleteCurve();
    EXPECT_EQ(copy.GetCurve(), NULL_TAG);
    EXPECT_FALSE(Ship::SptCurveEvaluator().Initialize(NULL_TAG));
}

TEST_F(TopologyGeometry, LayersPartsAndTheLogService) {
    // Layers count from 1 and the array from 0, so states[9] belongs to layer 10.
    int states[PART_LAYER_LAST_USER];
    for (int& s : states) s = LAYER_STATE_HIDDEN;
    states[0] = LAYER_STATE_SELECTABLE;  // the work layer
    states[9] = LAYER_STATE_VISIBLE;
    LAYER_set_all_states(m_part, states);
    // Layers 0, 257 and -3 are out of range and layer 1 is selectable already. Layer 10 shows that
    // a layer which is merely visible is raised to selectable too.
    struct Case {
        int layer;
        int changedLayer;  // 0: nothing changes
    } cases[] = {{0, 0}, {257, 0}, {1, 0}, {-3, 0}, {5, 5}, {10, 10}, {256, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        // Set anew for each case, as the one before may have changed a layer. Comparing the whole
        // array afterwards also catches a change to a wrong layer.
        LAYER_set_all_states(m_part, states);
        Ship::SPT_MakeLayerVisible(c.layer);
        int after[PART_LAYER_LAST_USER];
        LAYER_ask_all_states(m_part, after);
        for (int l = 1; l <= PART_LAYER_LAST_USER; ++l)
            EXPECT_EQ(after[l - 1], l == c.changedLayer ? LAYER_STATE_SELECTABLE : states[l - 1]) << l;
    }

    EXPECT_EQ(Ship::SPT_AskPartFileName(m_top), PART_ask_filename_of_part(m_part));
    EXPECT_EQ(Ship::SPT_AskPartFileName(NULL_TAG), "");
    Ship::SPT_EnsurePartLoaded(m_top);  // loaded already: nothing to do

    // The log pointer is the caller's and is forgotten when a part closes.
    EXPECT_EQ(Ship::SPT_GetLogServer(), &m_log);
    // This closes the test's own part, after which m_part and the body and face tags no longer
    // refer to anything, so it has to stay at the end of the test.
    PART_close_all();
    EXPECT_EQ(Ship::SPT_GetLogServer(), nullptr);
}

}  // namespace

#undef EXPECT_POINT
