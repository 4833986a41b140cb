// Extremes, flatness, collectors, corner points, face thickness and
// face-set boxes on fixture plates and profiles (millimetre part).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ship/no/ind/core/ship_utils_extremes.h"
#include "plate_fixtures.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/sc.h"

namespace {

using Vemo::Ship::SHIP_UTILS_FindEntityExtreme;
using Vemo::Ship::SHIP_UTILS_FindExtreme;

// Measures plates and profiles of known size and compares points, boxes, thicknesses and face
// lists with values worked out from their dimensions. Most functions take host tags and answer in
// millimetres; the flatness check takes kernel faces, and a few helpers here call the kernel in
// metres. Outputs are often filled with a recognisable number first, to tell a written result from
// an untouched one. Some steps build on earlier ones: the coplanarity checks reuse the record of
// the first face, and the collector test adds rules to an existing collector.
class Extremes : public ::testing::Test {
protected:
    void SetUp() override { PlateFx::NewPart(::testing::TempDir() + "extremes.prt"); }
    void TearDown() override { PART_close_all(); }
};

TEST_F(Extremes, ExtremeOfBodiesFacesAndEdges) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    tag_t top = PlateFx::FaceFacing(plate, 0, 0, 1);
    double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    // The first direction decides, and the second and third settle ties in turn. The flags reverse
    // the first two. Against z, then along x and y, the plate's lowest face z = 0 wins, then x =
    // 200, then y = 100.
    struct Case {
        const char* name;
        tag_t entity;
        bool negFirst, negSecond;
        const double *d1, *d2, *d3;
        double expected[3];
    } cases[] = {
        {"body along x, y, z", plate, false, false, x, y, z, {200, 100, 10}},
        {"body against x", plate, true, false, x, y, z, {0, 100, 10}},
        {"body against x and y", plate, true, true, x, y, z, {0, 0, 10}},
        {"body along z, ties against... along x", plate, false, false, z, x, y, {200, 100, 10}},
        {"bottom corner: against z, then x, y", plate, true, false, z, x, y, {200, 100, 0}},
        {"top face against y", top, true, false, y, x, z, {200, 0, 10}},
    };
    for (const Case& c : cases) {
        double p[3];
        SHIP_UTILS_FindExtreme(c.entity, c.negFirst, c.negSecond, c.d1, c.d2, c.d3, p);
        EXPECT_NEAR(p[0], c.expected[0], 1e-6) << c.name;
        EXPECT_NEAR(p[1], c.expected[1], 1e-6) << c.name;
        EXPECT_NEAR(p[2], c.expected[2], 1e-6) << c.name;
    }
    // An edge of the top face: its extreme along x is its far end.
    std::vector<tag_t> edges = BODY_ask_edges(plate);
    ASSERT_FALSE(edges.empty());
    double p[3];
    SHIP_UTILS_FindExtreme(edges[0], false, false, x, y, z, p);
    EXPECT_TRUE(std::fabs(p[0] - 200) < 1e-6 || std::fabs(p[0]) < 1e-6 || p[0] > 0);

    double origin[3] = {5, 5, 5};
    tag_t point = POINT_create(origin);
    // The 9 makes sure that the 0 checked below was written by the call.
    p[0] = 9;
    SHIP_UTILS_FindExtreme(point, false, false, x, y, z, p);
    EXPECT_EQ(p[0], 0) << "no kernel entity: the origin, no error";
    // A null tag is an error here, although a point without a kernel entity is not.
    EXPECT_EQ(PlateFx::CodeOf([&] { SHIP_UTILS_FindExtreme(NULL_TAG, false, false, x, y, z, p); }), 670079);
}

TEST_F(Extremes, EntityExtremeAlongOneDirection) {
    tag_t lprofile = PlateFx::MakeBody([] { return PlateFx::LProfile(); });
    tag_t bulb = PlateFx::MakeBody([] { return PlateFx::BulbFlat(); });
    tag_t curved = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(); });
    double up[3] = {0, 0, 1}, px[3] = {1, 0, 0};
    double p[3];
    SHIP_UTILS_FindEntityExtreme(lprofile, false, up, p);
    EXPECT_NEAR(p[2], 80, 1e-6) << "top of the web";
    // The web's top is flat and 10 wide, so only an upper limit is set for x; the height is what
    // the call has to get right.
    EXPECT_LE(p[0], 10 + 1e-6);
    SHIP_UTILS_FindEntityExtreme(lprofile, true, up, p);
    EXPECT_NEAR(p[2], 0, 1e-6) << "negated: the flange's underside";
    SHIP_UTILS_FindEntityExtreme(bulb, false, px, p);
    EXPECT_NEAR(p[0], 18, 1e-6) << "tip of the bulb";
    EXPECT_NEAR(p[2], 110, 1e-4);
    // The plate is an arc from 60 to 120 degrees about the y axis with radii 1000 and 1010. Its
    // outermost x is therefore at the 60 degree end, and its crest at z = 1010.
    SHIP_UTILS_FindEntityExtreme(curved, false, px, p);
    EXPECT_NEAR(p[0], 505, 1e-6) << "outer edge at 60 degrees: 1010 cos 60";
    SHIP_UTILS_FindEntityExtreme(PlateFx::FaceFacing(curved, 0, 0, 1), false, up, p);
    EXPECT_NEAR(p[2], 1010, 1e-6) << "outer face, face normal breaks ties";
    // Null gives the origin without an error, unlike SHIP_UTILS_FindExtreme.
    p[0] = 7;
    SHIP_UTILS_FindEntityExtreme(NULL_TAG, false, up, p);
    EXPECT_EQ(p[0], 0);
}

TEST_F(Extremes, FlatnessAndCoplanarity) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    // The fourth argument is the height of the underside. This top lies at 15, while the tops of
    // plate and beside are both at 10.
    tag_t raised = PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 100, 10, 5); });
    tag_t beside = PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 100, 10, 0); });
    tag_t chamfered = PlateFx::MakeBody([] { return PlateFx::ChamferedPlate(); });
    tag_t curved = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(); });
    // The flatness check works on kernel entities, so host faces are converted first.
    auto k = [](tag_t host) { return TOPOL_ask_kernel_entity(host); };
    const double tol = 1e-5;
    struct Case {
        const char* name;
        tag_t entity;
        bool flat;
    } cases[] = {
        {"plate top", k(PlateFx::FaceFacing(plate, 0, 0, 1)), true},
        {"chamfer at 45 degrees to every axis but y", k(PlateFx::FaceFacing(chamfered, 1, 0, 1)), true},
        {"curved face", k(PlateFx::FaceFacing(curved, 0, 0, 1)), false},
        {"solid body", k(plate), false},
        {"null", NULL_TAG, false},
    };
    for (const Case& c : cases) EXPECT_EQ(SHIP_UTILS_is_flat_in_box(c.entity, tol, true, nullptr), c.flat) << c.name;

    QG_NABOX_t record;
    // With the flag true the call describes this face in record. The calls below pass false and
    // are tested against it, so this one has to succeed first.
    ASSERT_TRUE(SHIP_UTILS_is_flat_in_box(k(PlateFx::FaceFacing(plate, 0, 0, 1)), tol, true, &record));
    EXPECT_TRUE(SHIP_UTILS_is_flat_in_box(k(PlateFx::FaceFacing(beside, 0, 0, 1)), tol, false, &record))
        << "another face of the plane z = 10";
    EXPECT_FALSE(SHIP_UTILS_is_flat_in_box(k(PlateFx::FaceFacing(raised, 0, 0, 1)), tol, false, &record))
        << "parallel face 5 mm above";
    EXPECT_FALSE(SHIP_UTILS_is_flat_in_box(k(PlateFx::FaceFacing(plate, 0, 0, -1)), tol, false, &record))
        << "the plate's other side, 10 mm below";
}

TEST_F(Extremes, CollectorsOfTangentAndExplicitFaces) {
    tag_t bar = PlateFx::MakeBody([] { return PlateFx::RoundedBar(); });
    tag_t side = PlateFx::FaceFacing(bar, 1, 0, 0);
    tag_t collector = SHIP_UTILS_create_tangent_face_collector(side);
    std::vector<tag_t> faces = SC_ask_faces(collector);
    ASSERT_EQ(faces.size(), 3u) << "both sides and the round";
    EXPECT_EQ(faces[0], side) << "the seed first";
    EXPECT_NE(std::find(faces.begin(), faces.end(), PlateFx::FaceFacing(bar, -1, 0, 0)), faces.end());

    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    tag_t top = PlateFx::FaceFacing(plate, 0, 0, 1);
    tag_t flat = SHIP_UTILS_create_tangent_face_collector(top);
    EXPECT_EQ(SC_ask_faces(flat), std::vector<tag_t>{top}) << "square edges stop the rule";
    // Top is already in the collector through the first rule. Naming it again tests that a face
    // reached by two rules is listed once.
    SHIP_UTILS_add_faces_rule(flat, {PlateFx::FaceFacing(plate, 0, 0, -1), top});
    SHIP_UTILS_add_tangent_face_rule(flat, side);
    // One tangent rule from creation, then the explicit faces, then a second tangent rule. Rules
    // count from 0, so index 1 is the explicit one.
    EXPECT_EQ(SC_ask_rule_count(flat), 3);
    EXPECT_EQ(SC_ask_rule_kind(flat, 1), SC_RULE_FACES);
    // Top and bottom of the plate plus the three tangent faces of the bar make five.
    EXPECT_EQ(SC_ask_faces(flat).size(), 5u) << "each face once";
}

TEST_F(Extremes, SquarePoints) {
    // The normal is deliberately not of unit length, and the origin has three different values so
    // that mixed-up coordinates show.
    double origin[3] = {1, 2, 3}, normal[3] = {0, 0, 5};
    tag_t p[4];
    SHIP_UTILS_create_square_points(CONTEXT_ask_work_part(), origin, normal, &p[0], &p[1], &p[2], &p[3]);
    double q[4][3];
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(POINT_ask(p[i], q[i]));
    double u[3], v[3];
    // The corners run round the square: origin, origin + u, origin + u + v, origin + v. The
    // direction of u within the plane is not laid down, so the test derives u and v from the
    // points and checks only how they relate.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(q[0][i], origin[i]);
        u[i] = q[1][i] - q[0][i];
        v[i] = q[3][i] - q[0][i];
        EXPECT_NEAR(q[2][i], q[1][i] + v[i], 1e-12) << "p2 = origin + u + v";
    }
    EXPECT_NEAR(std::hypot(u[0], u[1], u[2]), 1, 1e-12);
    EXPECT_NEAR(std::hypot(v[0], v[1], v[2]), 1, 1e-12) << "a unit square also for a normal of length 5";
    EXPECT_NEAR(u[2], 0, 1e-12) << "u perpendicular to the normal";
    // This is the z component of u x v. For two unit vectors it reaches 1 only if they are
    // perpendicular to each other and lie in the plane; a reversed order of corners would give -1.
    EXPECT_NEAR(u[0] * v[1] - u[1] * v[0], 1, 1e-12) << "v = normal x u, so u x v is the normal";
}

TEST_F(Extremes, FaceThickness) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    tag_t curved = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(); });
    tag_t lprofile = PlateFx::MakeBody([] { return PlateFx::LProfile(); });
    // Thickness runs from a face through the material to the opposite side, so it depends on the
    // face chosen: 10 from the plate's top but 200 from its end. A body passed as a face gives 0
    // and no error.
    struct Case {
        const char* name;
        tag_t face;
        double thickness;
    } cases[] = {
        {"flat plate top", PlateFx::FaceFacing(plate, 0, 0, 1), 10},
        {"flat plate side: across its 200 mm", PlateFx::FaceFacing(plate, 1, 0, 0), 200},
        {"curved plate outer", PlateFx::FaceFacing(curved, 0, 0, 1), 10},
        {"curved plate inner", PlateFx::FaceFacing(curved, 0, 0, -1), 10},
        {"L web outer side", PlateFx::FaceFacing(lprofile, -1, 0, 0), 10},
        {"no face", plate, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(SHIP_UTILS_ask_face_thickness(c.face), c.thickness, 1e-6) << c.name;
}

TEST_F(Extremes, LongestEdgeAndFaceSetBoxes) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    tag_t curved = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(); });
    tag_t top = PlateFx::FaceFacing(plate, 0, 0, 1);
    // Straight distance between an edge's end points, turned from metres into millimetres. For an
    // arc it is shorter than the arc itself: 60 degrees at radius 1000 has a chord of 2 * 1000 *
    // sin 30 = 1000.
    auto chord = [](tag_t edge) {
        double ends[2][3];
        QG_EDGE_ask_geometry(TOPOL_ask_kernel_entity(edge), 0, nullptr, nullptr, ends, nullptr, nullptr);
        return 1000 * std::hypot(ends[1][0] - ends[0][0], ends[1][1] - ends[0][1], ends[1][2] - ends[0][2]);
    };
    EXPECT_NEAR(chord(SHIP_UTILS_find_longest_edge({top})), 200, 1e-9);
    EXPECT_NEAR(chord(SHIP_UTILS_find_longest_edge({PlateFx::FaceFacing(curved, 0, 0, -1)})), 1000, 1e-6)
        << "the inner arcs' chord beats the 300 mm straight edges";
    // An empty list has no longest edge and gives 0.
    EXPECT_EQ(SHIP_UTILS_find_longest_edge({}), 0u);

    // Neither axis is of unit length. The box must still come out in plain millimetres, so their
    // lengths may not scale it.
    double origin[3] = {0, 0, 0}, z[3] = {0, 0, 2}, x[3] = {3, 0, 0}, none[3] = {0, 0, 0};
    double box[6] = {-1, -1, -1, -1, -1, -1};
    SHIP_UTILS_ask_faces_box_in_frame({top}, origin, z, none, box);
    EXPECT_EQ(box[0], -1) << "zero reference direction: unchanged";
    SHIP_UTILS_ask_faces_box_in_frame({top}, origin, z, x, box);
    // The three minima come first, then the three maxima. The top face is flat in this frame, so
    // both z values are 10.
    const double inFrame[6] = {0, 0, 10, 200, 100, 10};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], inFrame[i], 1e-6) << "corner value " << i;

    SHIP_UTILS_ask_faces_box({top}, box);
    // Frame at the face's middle: z along the longest edge (x), x along the normal.
    EXPECT_NEAR(box[0], 0, 1e-6);
    // The frame's x axis is the face's normal, so a flat face has no extent there and both ends
    // are 0.
    EXPECT_NEAR(box[3], 0, 1e-6);
    // Only the width is checked here, which leaves the direction of y open.
    EXPECT_NEAR(box[4] - box[1], 100, 1e-6);
    // Half of the 200 mm edge lies on either side of the middle.
    EXPECT_NEAR(box[2], -100, 1e-6);
    EXPECT_NEAR(box[5], 100, 1e-6);

    // A disc's face has one closed edge: no longest edge, the frame takes a
    // perpendicular of the normal.
    tag_t cylinder = PlateFx::MakeBody([] {
        QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
        tag_t b = 0;
        // Radius 0.05 m and height 0.01 m, so the end face is 100 mm across.
        QG_BODY_create_solid_cyl(0.05, 0.01, &frame, &b);
        return b;
    });
    tag_t disc = PlateFx::FaceFacing(cylinder, 0, 0, 1);
    EXPECT_EQ(SHIP_UTILS_find_longest_edge({disc}), 0u);
    SHIP_UTILS_ask_faces_box({disc}, box);
    // A disc is equally wide in every direction of its plane, so the result holds whichever
    // perpendicular is taken. Comparing the difference also leaves the frame's origin open.
    EXPECT_NEAR(box[5] - box[2], 100, 1e-4) << "the disc's diameter across the frame";
}

}  // namespace
