// Vector, plane and curve geometry on fixture plates (millimetre part).
#include <gtest/gtest.h>

#include <cmath>

#include "ship/no/ind/core/ship_utils_geometry.h"
#include "plate_fixtures.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"

namespace {

// Checks geometry helpers against values that follow from simple shapes: a 200 x 100 x 10 plate, a
// curved plate with radii 1000 and 1010, planes, lines and arcs. Most tests build their shapes in
// a fresh part, run a table of named cases through one helper and compare within a tolerance. Host
// objects are measured in millimetres and kernel geometry in metres, so factors of 1000 appear
// wherever a test crosses from one to the other. EdgeAlongX and ExpectVec serve several tests, the
// first to find an edge by its position and the second to compare three coordinates.
constexpr double kPi = 3.14159265358979323846;

class Geometry : public ::testing::Test {
protected:
    void SetUp() override { PlateFx::NewPart(::testing::TempDir() + "geometry.prt"); }
    void TearDown() override { PART_close_all(); }
};

// A tolerance of 0 asks for exact equality, which some callers use for vectors that must be zero
// or untouched.
void ExpectVec(const double* v, double x, double y, double z, double tol, const char* what) {
    EXPECT_NEAR(v[0], x, tol) << what;
    EXPECT_NEAR(v[1], y, tol) << what;
    EXPECT_NEAR(v[2], z, tol) << what;
}

// An edge of the body running along x at y = y0, z = z0.
tag_t EdgeAlongX(tag_t kernelBody, double y0, double z0) {
    for (tag_t e : PlateFx::KernelEdges(kernelBody)) {
        double ends[2][3];
        // Only the two end positions are wanted; the other results are declined with null
        // pointers.
        QG_EDGE_ask_geometry(e, 0, nullptr, nullptr, ends, nullptr, nullptr);
        // The arguments are millimetres and the ends metres. Both ends must agree in y and z, so
        // only x may differ along the edge; the 1e-9 m allowed is a millionth of a millimetre.
        if (std::fabs(ends[0][1] - y0 / 1000) < 1e-9 && std::fabs(ends[1][1] - y0 / 1000) < 1e-9 &&
            std::fabs(ends[0][2] - z0 / 1000) < 1e-9 && std::fabs(ends[1][2] - z0 / 1000) < 1e-9)
            return TOPOL_ask_object_of_kernel(e);
    }
    // Callers have to test for this, as LineDirection does before it uses the edge.
    return NULL_TAG;
}

TEST_F(Geometry, FaceNormalOfPlanesAndFaces) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    tag_t curved = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(); });
    // The normal has length 2 on purpose: the planes made from it must still answer with the unit
    // vector (0, 0, 1).
    double o[3] = {1, 2, 3}, n[3] = {0, 0, 2};
    struct Case {
        const char* name;
        tag_t entity;
        // For a plane the point is its origin. For a face it is the middle: (100, 50, 10) on top
        // of the plate, and on the curved plate the crown, half way along the 300 mm length at y =
        // 150.
        double normal[3], point[3];
    } cases[] = {
        {"datum plane", DPLANE_create(o, n), {0, 0, 1}, {1, 2, 3}},
        {"plane object", PLANE_create(o, n), {0, 0, 1}, {1, 2, 3}},
        {"plate top", PlateFx::FaceFacing(plate, 0, 0, 1), {0, 0, 1}, {100, 50, 10}},
        {"plate bottom", PlateFx::FaceFacing(plate, 0, 0, -1), {0, 0, -1}, {100, 50, 0}},
        {"plate side -x", PlateFx::FaceFacing(plate, -1, 0, 0), {-1, 0, 0}, {0, 50, 5}},
        {"curved outer", PlateFx::FaceFacing(curved, 0, 0, 1), {0, 0, 1}, {0, 150, 1010}},
        {"curved inner", PlateFx::FaceFacing(curved, 0, 0, -1), {0, 0, -1}, {0, 150, 1000}},
        {"point object", POINT_create(o), {0, 0, 0}, {0, 0, 0}},
        {"null", NULL_TAG, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Left unset, so the zeros expected for the point object and for null must be written by
        // the call.
        double normal[3], point[3];
        SHIP_CUTOUT_get_face_normal(c.entity, normal, point);
        ExpectVec(normal, c.normal[0], c.normal[1], c.normal[2], 1e-9, c.name);
        ExpectVec(point, c.point[0], c.point[1], c.point[2], 1e-6, c.name);
    }
}

TEST_F(Geometry, FaceRunningAgainstItsSurfaceGivesTheReversedNormal) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    int reversed = 0;
    for (tag_t face : BODY_ask_faces(plate)) {
        tag_t surf = 0;
        // Zero means that the face runs against its surface, and the surface's own normal then has
        // to be turned round.
        logical orientation = 1;
        QG_FACE_ask_oriented_surf(TOPOL_ask_kernel_entity(face), &surf, &orientation);
        double normal[3], point[3];
        SHIP_CUTOUT_get_face_normal(face, normal, point);
        // Outward: the middle of the plate lies behind every face.
        double inward = (100 - point[0]) * normal[0] + (50 - point[1]) * normal[1] + (5 - point[2]) * normal[2];
        // The sum is the vector from the face to the plate's middle (100, 50, 5), taken along the
        // normal. On the top face that is (5 - 10) * 1 = -5; a normal pointing inwards would make
        // it positive.
        EXPECT_LT(inward, 0) << "face " << face;
        if (!orientation) ++reversed;
    }
    // Without at least one such face the loop would pass and say nothing about the reversal.
    EXPECT_GT(reversed, 0) << "the block has faces that run against their surfaces";
}

TEST_F(Geometry, FaceNormalAtPointFollowsTheCurvedFace) {
    tag_t curved = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(); });
    // At 60 degrees c is 0.5 and s about 0.866, so the outer point is near (505, 50, 874.7). The
    // plate is an arc about the y axis, which is why its normals have no y part.
    const double c = std::cos(kPi / 3), s = std::sin(kPi / 3);
    double outerPoint[3] = {1010 * c, 50, 1010 * s}, innerPoint[3] = {1000 * c, 50, 1000 * s};
    double n[3];
    SHIP_CUTOUT_get_face_normal_at_point(PlateFx::FaceFacing(curved, 0, 0, 1), outerPoint, n);
    ExpectVec(n, c, 0, s, 1e-9, "outer face at 60 degrees");
    SHIP_CUTOUT_get_face_normal_at_point(PlateFx::FaceFacing(curved, 0, 0, -1), innerPoint, n);
    // The inner face looks towards the axis, so its normal is the outer one negated.
    ExpectVec(n, -c, 0, -s, 1e-9, "inner face at 60 degrees");
    double o[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    // The point lies at y = 50, off this plane through the origin; a plane has one normal,
    // whatever the position asked for.
    SHIP_CUTOUT_get_face_normal_at_point(PLANE_create(o, up), outerPoint, n);
    ExpectVec(n, 0, 1, 0, 1e-12, "plane object");
}

TEST_F(Geometry, LineDirection) {
    double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, x5[3] = {5, 0, 0}, x[3] = {1, 0, 0}, z7[3] = {0, 0, 7};
    double d[3], p[3];
    // The expected direction is the first normal crossed with the second, z x x = +y, and the
    // point (5, 0, 0) lies on both planes.
    SHIP_CUTOUT_get_line_direction(DPLANE_create(o, z), DPLANE_create(x5, x), d, p);
    ExpectVec(d, 0, 1, 0, 1e-12, "two datum planes: direction");
    ExpectVec(p, 5, 0, 0, 1e-9, "two datum planes: point");
    // The planes z = 0 and z = 7 share no line, which is reported as an exactly zero direction;
    // the point is not compared then.
    SHIP_CUTOUT_get_line_direction(DPLANE_create(o, z), DPLANE_create(z7, z), d, p);
    ExpectVec(d, 0, 0, 0, 0, "parallel datum planes meet nowhere");

    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    // The top edge, at y = 0 and z = 10. Its height tells the two following calls apart: 10 is
    // kept with a plane object, while the bottom face brings the edge down to 0.
    tag_t edge = EdgeAlongX(TOPOL_ask_kernel_entity(plate), 0, 10);
    ASSERT_NE(edge, NULL_TAG);
    SHIP_CUTOUT_get_line_direction(edge, PLANE_create(o, z), d, p);
    // The edge may run either way along x, so only the size of the component counts.
    EXPECT_NEAR(std::fabs(d[0]), 1, 1e-12);
    EXPECT_NEAR(p[2], 10, 1e-9) << "a plane object does not move the ends";
    SHIP_CUTOUT_get_line_direction(edge, PlateFx::FaceFacing(plate, 0, 0, -1), d, p);
    EXPECT_NEAR(std::fabs(d[0]), 1, 1e-12);
    EXPECT_NEAR(p[2], 0, 1e-9) << "a face takes the ends onto itself";
    SHIP_CUTOUT_get_line_direction(EDGEREF_create(edge), PLANE_create(o, z), d, p);
    EXPECT_NEAR(std::fabs(d[0]), 1, 1e-12) << "edge reference";
}

TEST_F(Geometry, ProjectPointAlongDirection) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    tag_t plane = PLANE_create(o, z);
    struct Case {
        const char* name;
        tag_t entity;
        double direction[3];
        // The start is (3, 4, 50). The oblique row needs 50 steps back along (1, 0, 1), giving 3 -
        // 50 = -47 in x and 0 in z. The first row also moves against its direction, so the sign of
        // the direction does not matter. Without a plane or a direction the point stays put.
        double expected[3];
    } cases[] = {
        {"plane object, along its normal", plane, {0, 0, 1}, {3, 4, 0}},
        {"plane object, oblique", plane, {1, 0, 1}, {-47, 4, 0}},
        {"plate top face", PlateFx::FaceFacing(plate, 0, 0, 1), {0, 0, -1}, {3, 4, 10}},
        {"body: no geometry", plate, {0, 0, 1}, {3, 4, 50}},
        {"zero direction", plane, {0, 0, 0}, {3, 4, 50}},
    };
    for (const Case& c : cases) {
        // The point is moved in place, so a new one is needed for each case.
        double p[3] = {3, 4, 50};
        SHIP_SUPPORT_project_point_to_plane(c.entity, c.direction, p);
        ExpectVec(p, c.expected[0], c.expected[1], c.expected[2], 1e-6, c.name);
    }
}

TEST_F(Geometry, RotateAxisVectors) {
    struct Case {
        const char* name;
        double angle;
        // False passes null for z, and the axis must then come from x and y; with these vectors, x
        // crossed with y is +z again.
        bool withZ;
        double x[3], y[3];
    } cases[] = {
        {"90 degrees", 90, true, {0, 1, 0}, {-1, 0, 0}},
        {"90 degrees, z derived", 90, false, {0, 1, 0}, {-1, 0, 0}},
        {"0", 0, true, {1, 0, 0}, {0, 1, 0}},
        {"1e-11 is no rotation", 1e-11, true, {1, 0, 0}, {0, 1, 0}},
        {"360 comes back", 360, true, {1, 0, 0}, {0, 1, 0}},
        {"-90", -90, true, {0, -1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
        SHIP_STEEL_rotate_vectors_by_angle(c.angle, x, y, c.withZ ? z : nullptr);
        ExpectVec(x, c.x[0], c.x[1], c.x[2], 1e-12, c.name);
        ExpectVec(y, c.y[0], c.y[1], c.y[2], 1e-12, c.name);
        // The tolerance is 0 because the axis itself must come back unchanged.
        ExpectVec(z, 0, 0, 1, 0, c.name);
    }
    // (2, 0, 0) turned by 90 degrees about z is (0, 2, 0), returned as (0, 1, 0). The axis of
    // length 3 neither scales the result nor changes the angle.
    Vemo::Math::Vector3 r = Ship_Utils_RotateVector({2, 0, 0}, 90, {0, 0, 3});
    EXPECT_NEAR(r.x, 0, 1e-12);
    EXPECT_NEAR(r.y, 1, 1e-12) << "rotated and unitised";
    r = Ship_Utils_RotateVector({0, 0, 1}, 45, {1, 0, 0});
    // Turning z about x by the right hand rule leads towards -y, so at 45 degrees both components
    // have the size 0.7071.
    EXPECT_NEAR(r.y, -std::sqrt(0.5), 1e-12) << "right hand about x";
    EXPECT_NEAR(r.z, std::sqrt(0.5), 1e-12);
}

TEST_F(Geometry, KernelGeometryOfEntities) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    tag_t edge = EdgeAlongX(TOPOL_ask_kernel_entity(plate), 0, 10);
    double o[3] = {0, 0, 100}, z[3] = {0, 0, 1}, a[3] = {0, 0, 0}, b[3] = {100, 0, 0};
    tag_t curve = CURVE_create_line(a, b);
    struct Case {
        const char* name;
        tag_t entity;
        // 0 marks an entity without such geometry, for which the call must hand back 0.
        int cls;
        // The planes were made at z = 100 mm and are looked for at 0.1; a result left in
        // millimetres would lie far from this position.
        double onIt[3];  // a position (kernel units) on the geometry
    } cases[] = {
        {"plane object", PLANE_create(o, z), QG_CLASS_plane, {5, 5, 0.1}},
        {"datum plane", DPLANE_create(o, z), QG_CLASS_plane, {5, 5, 0.1}},
        {"face", PlateFx::FaceFacing(plate, 0, 0, 1), QG_CLASS_plane, {5, 5, 0.01}},
        {"edge", edge, QG_CLASS_bcurve, {0.05, 0, 0.01}},
        {"edge reference", EDGEREF_create(edge), QG_CLASS_bcurve, {0.05, 0, 0.01}},
        {"curve object", curve, QG_CLASS_line, {0.05, 0, 0}},
        {"body", plate, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        tag_t g = 0;
        SHIP_UTILS_ask_qg_geometry_of_entity(c.entity, &g);
        if (!c.cls) {
            EXPECT_EQ(g, 0u) << c.name;
            continue;
        }
        // Stops the test here, since the calls below need valid geometry.
        ASSERT_NE(g, 0u) << c.name;
        int cls = 0;
        QG_ENTITY_ask_class(g, &cls);
        EXPECT_EQ(cls, c.cls) << c.name;
        int result = 0;
        QG_range_1_t range{};
        QG_GEOM_range_vector(g, c.onIt, nullptr, &result, &range);
        EXPECT_NEAR(range.distance, 0, 1e-9) << c.name;
        // The caller owns the geometry it was given and has to delete it.
        QG_ENTITY_delete(1, &g);
    }
    // The loop deleted what it got for this object too, so the object must have handed out
    // something other than its own curve.
    EXPECT_NE(CURVE_ask_kernel_curve(curve), 0u) << "the curve object keeps its own curve";

    tag_t plane = 0;
    SHIP_UTILS_create_qg_plane(o, z, &plane);
    int result = 0;
    QG_range_1_t range{};
    double origin[3] = {0, 0, 0};
    QG_GEOM_range_vector(plane, origin, nullptr, &result, &range);
    EXPECT_NEAR(range.distance, 0.1, 1e-12) << "100 mm in kernel metres";
    double none[3] = {0, 0, 0};
    // A zero normal defines no plane. The variable still holds the plane from before, so 0 has to
    // be written by this call.
    SHIP_UTILS_create_qg_plane(o, none, &plane);
    EXPECT_EQ(plane, 0u);

    // The point stands 1 m off the line, and its foot is at x = 0.025. The direction has unit
    // length and starts at the origin, so the parameter is that distance in metres.
    double p[3] = {0.025, 1, 0}, lo[3] = {0, 0, 0}, dir[3] = {1, 0, 0};
    tag_t point = 0, line = 0;
    QG_POINT_create(p, &point);
    QG_LINE_create(lo, dir, &line);
    EXPECT_NEAR(SHIP_UTILS_ask_closest_parameter(point, line), 0.025, 1e-12);
}

TEST_F(Geometry, CurveEndsAndIdentity) {
    double a[3] = {0, 0, 0}, b[3] = {100, 0, 0}, c[3] = {100, 50, 0};
    tag_t line = CURVE_create_line(a, b), reversed = CURVE_create_line(b, a), other = CURVE_create_line(a, c);
    double s[3], e[3], m[3];
    SHIP_UTILS_ask_curve_end_and_mid_points(line, s, e, m);
    ExpectVec(s, 0, 0, 0, 1e-9, "start");
    ExpectVec(e, 100, 0, 0, 1e-9, "end");
    ExpectVec(m, 50, 0, 0, 1e-9, "middle");

    // Arcs of radius 50 mm about the origin.
    QG_AXIS2_sf_t basis = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    // The angles are in radians and the radius is 0.05 m; every arc gets a circle of its own.
    auto arc = [&](double t0, double t1) {
        tag_t circle = 0;
        QG_CIRCLE_create(&basis, 0.05, &circle);
        double interval[2] = {t0, t1};
        return CURVE_create_from_kernel(circle, interval);
    };
    // The quarter and the rest share the ends (50, 0) and (0, 50). Only their middles differ,
    // about (35.4, 35.4) against (-35.4, -35.4), so comparing ends alone would call them the same.
    tag_t quarter = arc(0, kPi / 2), sameQuarter = arc(0, kPi / 2), rest = arc(kPi / 2, 2 * kPi);
    tag_t reversedCircle = 0, circle = 0;
    QG_CIRCLE_create(&basis, 0.05, &circle);
    QG_CURVE_make_curve_reversed(circle, &reversedCircle);
    // On the reversed circle the angle counts backwards: 1.5 pi falls on the original 90 degrees
    // and 2 pi on 0, which is the first quarter walked the other way.
    double rev[2] = {1.5 * kPi, 2 * kPi};
    tag_t quarterReversed = CURVE_create_from_kernel(reversedCircle, rev);
    struct Case {
        const char* name;
        tag_t a, b;
        bool identical;
    } cases[] = {
        {"line and itself", line, line, true},
        {"line and the same line reversed", line, reversed, true},
        {"lines with one end apart", line, other, false},
        {"same arcs", quarter, sameQuarter, true},
        {"arc and the same arc reversed", quarter, quarterReversed, true},
        {"complementary arcs with the same ends", quarter, rest, false},
        {"line and arc", line, quarter, false},
        {"no curve", line, NULL_TAG, false},
    };
    for (const Case& k : cases) EXPECT_EQ(SHIP_UTILS_curves_are_identical(k.a, k.b), k.identical) << k.name;
    QG_ENTITY_delete(1, &circle);
}

TEST_F(Geometry, BoxesOverlapWithinTheMargin) {
    // The last argument lifts the plate. The lower one ends at z = 10, the upper starts at 15 and
    // the crossing one at 5, which gives a gap of 5 mm and an overlap of 5 mm.
    tag_t lower = PlateFx::FlatPlate(), upper = PlateFx::FlatPlate(200, 100, 10, 15), crossing = PlateFx::FlatPlate(
        200, 100, 10, 5);
    // The margin is in metres and counts once for the pair; added to both boxes, 4 + 4 = 8 mm
    // would already close the gap.
    EXPECT_FALSE(SHIP_UTILS_boxes_overlap(lower, upper, 0.004)) << "5 mm gap, 4 mm margin";
    EXPECT_TRUE(SHIP_UTILS_boxes_overlap(lower, upper, 0.006)) << "5 mm gap, 6 mm margin";
    EXPECT_FALSE(SHIP_UTILS_boxes_overlap(upper, lower, 0.004)) << "either way round";
    EXPECT_TRUE(SHIP_UTILS_boxes_overlap(lower, crossing, 0));
}

TEST_F(Geometry, HostCurveFromKernelCurve) {
    double lo[3] = {0, 0, 0}, dir[3] = {1, 0, 0};
    tag_t line = 0;
    QG_LINE_create(lo, dir, &line);
    // A line's parameters are lengths in metres from its origin, so this piece runs from 10 to 100
    // mm.
    double interval[2] = {0.01, 0.1};
    tag_t c = SHIP_UTILS_GetTrimmedZanCurveFromQGCurve(line, interval);
    double s[3], e[3], m[3];
    SHIP_UTILS_ask_curve_end_and_mid_points(c, s, e, m);
    ExpectVec(s, 10, 0, 0, 1e-9, "line start in millimetres");
    ExpectVec(e, 100, 0, 0, 1e-9, "line end");

    QG_AXIS2_sf_t basis = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t circle = 0;
    QG_CIRCLE_create(&basis, 0.05, &circle);
    double quarter[2] = {0, kPi / 2};
    c = SHIP_UTILS_GetTrimmedZanCurveFromQGCurve(circle, quarter);
    ASSERT_NE(c, 0u);
    SHIP_UTILS_ask_curve_end_and_mid_points(c, s, e, m);
    ExpectVec(s, 50, 0, 0, 1e-6, "arc start");
    ExpectVec(e, 0, 50, 0, 1e-6, "arc end");
    // The middle of a straight chord would be only 35.4 mm from the centre, so this tells an arc
    // from a line between the same ends.
    EXPECT_NEAR(std::hypot(m[0], m[1]), 50, 1e-6) << "the middle lies on the circle";

    tag_t plane = 0;
    double z[3] = {0, 0, 1};
    SHIP_UTILS_create_qg_plane(lo, z, &plane);
    // A plane is valid geometry but no curve; it is refused with the same code as a null tag.
    EXPECT_EQ(PlateFx::CodeOf([&] { SHIP_UTILS_GetTrimmedZanCurveFromQGCurve(plane, quarter); }), 3190142);
    EXPECT_EQ(PlateFx::CodeOf([&] { SHIP_UTILS_GetTrimmedZanCurveFromQGCurve(NULL_TAG, quarter); }), 3190142);
}

}  // namespace
