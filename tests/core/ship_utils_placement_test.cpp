// Sketch placement frames for each kind of input: coordinate systems, a
// profile end's face and edge (the moulding end face, read without writing
// marks unless asked), two planes and a point, a face and two lines, guide
// lines; face heights and distances along a direction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_placement.h"
#include "vemo/body_topology.h"
#include "vemo/csys.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace {

// Checks the functions that turn user input into a sketch frame (axes x, y, z and origin o, in
// places with thickness, offset, body or length) for end cuts, brackets, cutouts and supports. The
// fixture builds a plate of 200 x 100 x 10 with one corner at the origin and looks up its faces by
// the way they face. The tests hand those tags to a placement function, which writes its results
// into the fixture's members. These members keep their values between calls of one test, so a
// check for defaults after a successful call also proves that the function wrote them.
void ExpectVector(const Vector3& v, double x, double y, double z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-9) << what;
    EXPECT_NEAR(v.y, y, 1e-9) << what;
    EXPECT_NEAR(v.z, z, 1e-9) << what;
}
// Points get a looser bound than directions, 1e-6 against 1e-9, as their coordinates run into the
// hundreds.
void ExpectPoint(const Point3& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-6);
    EXPECT_NEAR(p.y, y, 1e-6);
    EXPECT_NEAR(p.z, z, 1e-6);
}

// GoogleTest builds a new fixture object for each test, so the tags start at 0 and the results of
// one test never reach the next.
class Placement : public ::testing::Test {
protected:
    void SetUp() override {
        // There is no TearDown here: parts left open by the test before are closed at this point,
        // before the new one is made.
        PART_close_all();
        PlateFx::NewPart("placement");
        // The plate spans x 0 to 200, y 0 to 100 and z 0 to 10; the expected origins further down,
        // such as (200, 0, 10), are its corners.
        m_bar = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10); });
        m_top = PlateFx::FaceFacing(m_bar, 0, 0, 1);
        m_end = PlateFx::FaceFacing(m_bar, 1, 0, 0);
        m_side0 = PlateFx::FaceFacing(m_bar, 0, -1, 0);
        m_side1 = PlateFx::FaceFacing(m_bar, 0, 1, 0);
        // Looks for the edge shared by the top and the end face, which runs along y at x = 200, z
        // = 10. A box has just one such edge, so the order of the edges does not matter.
        for (tag_t e : BODY_ask_edges(m_bar)) {
            std::vector<tag_t> common;
            // The QG_ calls work on kernel entities, not on object tags, so the edge is converted
            // here and the two faces again for the comparison.
            tag_t k = TOPOL_ask_kernel_entity(e);
            int n = 0;
            tag_t* faces = nullptr;
            QG_EDGE_ask_faces(k, &n, &faces);
            bool top = false, end = false;
            for (int i = 0; i < n; ++i) {
                top = top || faces[i] == TOPOL_ask_kernel_entity(m_top);
                end = end || faces[i] == TOPOL_ask_kernel_entity(m_end);
            }
            // The face array is allocated anew for each edge and belongs to the caller, hence the
            // release inside the loop.
            SM_free(faces);
            // If no edge matches, m_edge stays 0, which the end cut test asserts against before
            // using it.
            if (top && end) m_edge = e;
        }
    }
    // m_side0 is the face at y = 0 and m_side1 the one at y = 100; the tests tell them apart by
    // the y of the origin they lead to.
    tag_t m_bar = 0, m_top = 0, m_end = 0, m_side0 = 0, m_side1 = 0, m_edge = 0;
    Vector3 x, y, z;
    Point3 o;
    double thickness = 0, offset = 0;
    tag_t body = 0;
};

TEST_F(Placement, EndCutFromACoordinateSystemOrNone) {
    double origin[3] = {150, 50, 10}, cx[3] = {0, 1, 0}, cy[3] = {0, 0, 1};
    tag_t csys = CSYS_create(origin, cx, cy);
    SHIP_END_CUT_find_sketch_translation_specify_csys(csys, m_top, &x, &y, &z, &o, &thickness, &offset, &body);
    ExpectVector(x, 0, 1, 0, "x");
    ExpectVector(y, 0, 0, 1, "y");
    // No z is given to the coordinate system: it follows as x cross y, (0,1,0) x (0,0,1) =
    // (1,0,0).
    ExpectVector(z, 1, 0, 0, "z");
    ExpectPoint(o, 150, 50, 10);
    // The body is the one that owns the face passed in; the coordinate system knows nothing of it.
    EXPECT_EQ(body, m_bar);
    // With no coordinate system the call still succeeds and must replace the frame of the call
    // before by the unit axes at the origin.
    SHIP_END_CUT_find_sketch_translation_specify_csys(0, m_top, &x, &y, &z, &o, &thickness, &offset, &body);
    ExpectVector(x, 1, 0, 0, "default x");
    ExpectVector(z, 0, 0, 1, "default z");
    ExpectPoint(o, 0, 0, 0);
}

TEST_F(Placement, EndCutFromFaceAndEdgeAtTheMouldingEndFace) {
    ASSERT_NE(m_edge, NULL_TAG);
    struct Case {
        const char* name;
        tag_t marked;
        // The marked side face decides at which end of the edge the origin lies: y = 0 for
        // m_side0, y = 100 for m_side1.
        double originY;
    };
    const Case cases[] = {{"the first side marked", m_side0, 0}, {"the other side marked", m_side1, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both marks are emptied first; otherwise the second pass would find the first side still
        // marked as well.
        for (tag_t f : {m_side0, m_side1}) Vemo::Ship::SHIP_UTILS_SetAttributeValue(f, "MK_TYPE", Vemo::UString(""));
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(c.marked, "MK_TYPE", Vemo::UString("moldingline"));
        SHIP_END_CUT_find_sketch_translation_face_and_edge(m_top, m_edge, true, &x, &y, &z, &o, &thickness, &offset,
                                                           &body);
        ExpectPoint(o, 200, c.originY, 10);
        // The axes are the same for both cases: the mark moves the origin only, while y comes from
        // the end face.
        ExpectVector(y, -1, 0, 0, "y into the material from the end face");
        ExpectVector(z, 0, 1, 0, "z = n x y");
        ExpectVector(x, 0, 0, -1, "x = y x z");
        EXPECT_EQ(body, m_bar);
    }
}

// A face split (by an end cut's own notch, say) may keep its tag on a piece
// away from the edge: the piece at the edge on the same surface stands for
// it, so both pieces give one frame.
TEST_F(Placement, ASplitFacesPieceAwayFromTheEdgeGivesThePieceAtTheEdgesFrame) {
    // The body imprinted by the plane x = 100: the top in two pieces.
    const QG_AXIS2_sf_t across = {{0.1, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Kernel lengths are a thousandth of part lengths, so the location 0.1 above is x = 100 in the
    // part.
    tag_t plane = NULL_TAG;
    ASSERT_EQ(QG_PLANE_create(&across, &plane), 0);
    int made = 0;
    tag_t* edges = nullptr;
    ASSERT_EQ(QG_BODY_imprint_plane(TOPOL_ask_kernel_entity(m_bar), plane, 1e-8, &made, &edges, nullptr), 0);
    // Only the array is released; the new edges stay on the body. The plane was a mere tool and is
    // deleted next.
    SM_free(edges);
    QG_ENTITY_delete(1, &plane);
    tag_t atEdge = NULL_TAG, away = NULL_TAG;
    for (tag_t f : BODY_ask_faces(m_bar)) {
        double p[3], n[3];
        // Keeps faces whose normal points straight up, which leaves just the pieces of the top.
        if (!MODL_ask_face_point_and_normal(TOPOL_ask_kernel_entity(f), p, n) || n[2] < 1 - 1e-9) continue;
        // The piece bounded by m_edge is the one at the edge, any other is the one away from it.
        // m_edge can still be used because the cut at x = 100 does not touch it at x = 200.
        const std::vector<tag_t> bounds = FACE_ask_edges(f);
        (std::find(bounds.begin(), bounds.end(), m_edge) != bounds.end() ? atEdge : away) = f;
    }
    ASSERT_NE(atEdge, NULL_TAG);
    // Also proves that the imprint split the top: with a single top face this tag would still be
    // null.
    ASSERT_NE(away, NULL_TAG);
    SHIP_END_CUT_find_sketch_translation_face_and_edge(atEdge, m_edge, true, &x, &y, &z, &o, &thickness, &offset,
                                                       &body);
    // Copied because the next call writes into the same members.
    const Vector3 edgeX = x, edgeY = y, edgeZ = z;
    const Point3 edgeO = o;
    ExpectVector(y, -1, 0, 0, "y into the material from the end face");
    SHIP_END_CUT_find_sketch_translation_face_and_edge(away, m_edge, true, &x, &y, &z, &o, &thickness, &offset, &body);
    ExpectVector(x, edgeX.x, edgeX.y, edgeX.z, "x");
    ExpectVector(y, edgeY.x, edgeY.y, edgeY.z, "y");
    ExpectVector(z, edgeZ.x, edgeZ.y, edgeZ.z, "z");
    ExpectPoint(o, edgeO.x, edgeO.y, edgeO.z);
    // A face not on the edge's surface gives the defaults.
    SHIP_END_CUT_find_sketch_translation_face_and_edge(m_side1, m_edge, true, &x, &y, &z, &o, &thickness, &offset,
                                                       &body);
    ExpectVector(x, 1, 0, 0, "default");
}

TEST_F(Placement, AQueryWritesNoMarkUnlessAskedTo) {
    SHIP_END_CUT_find_sketch_translation_face_and_edge(m_top, m_edge, false, &x, &y, &z, &o, &thickness, &offset,
                                                       &body);
    // The test does not fix which side is taken when none is marked. It reads the choice back from
    // the origin: y = 0 means m_side0, anything else m_side1.
    tag_t chosen = std::fabs(o.y) < 1e-6 ? m_side0 : m_side1;
    EXPECT_NEAR(o.x, 200, 1e-6) << "the first end face stands in for the moulding face";
    Vemo::UString value;
    EXPECT_FALSE(Vemo::Ship::SHIP_UTILS_GetAttributeValue(chosen, "MK_TYPE", &value)) << "nothing written";
    // The added last argument is what allows the mark to be written; the call is otherwise the
    // same as the first.
    SHIP_END_CUT_find_sketch_translation_face_and_edge(m_top, m_edge, false, &x, &y, &z, &o, &thickness, &offset,
                                                       &body, true);
    EXPECT_TRUE(SHIP_UTILS_zantag_has_attribute_value(chosen, "MK_TYPE", "MOLDINGLINE")) << "asked for";
    // A closed edge (no end vertices) leaves the defaults.
    tag_t disc = PlateFx::MakeBody([] {
        QG_AXIS2_sf_t f = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
        tag_t b = 0;
        QG_BODY_create_solid_cyl(0.05, 0.01, &f, &b);
        return b;
    });
    tag_t discTop = PlateFx::FaceFacing(disc, 0, 0, 1);
    // Both edges of a cylinder are full circles, so whichever comes first has no end vertices.
    tag_t rim = BODY_ask_edges(disc).front();
    SHIP_END_CUT_find_sketch_translation_face_and_edge(discTop, rim, false, &x, &y, &z, &o, &thickness, &offset,
                                                       &body);
    ExpectVector(x, 1, 0, 0, "default");
    ExpectPoint(o, 0, 0, 0);
    EXPECT_EQ(thickness, 10.0);
}

TEST_F(Placement, FaceHeightAndDepthInTheFrame) {
    double h = -1, d = -1;
    // The frame is the one the end cut gives at the corner (200, 0, 10). Height is the extent of
    // the face along the third vector (y from 0 to 100) and depth the extent along the second (200
    // back along -x).
    SHIP_END_CUT_find_face_height(m_top, Vector3{0, 0, -1}, Vector3{-1, 0, 0}, Vector3{0, 1, 0}, Point3{200, 0, 10},
                                  &h, &d);
    EXPECT_NEAR(h, 100, 1e-6);
    EXPECT_NEAR(d, 200, 1e-6);
    // Without a face both results are set to 0, so the 100 and 200 from above must not survive.
    SHIP_END_CUT_find_face_height(0, Vector3{0, 0, -1}, Vector3{-1, 0, 0}, Vector3{0, 1, 0}, Point3{}, &h, &d);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(d, 0.0);
}

TEST_F(Placement, BracketFromTwoPlanesAndAPoint) {
    double o0[3] = {0, 0, 0}, nz[3] = {0, 0, 1}, nx[3] = {1, 0, 0}, q[3] = {5, 7, 9}, up[3] = {0, 0, 40};
    // The planes z = 0 and x = 0 meet in the y axis, and the point (5, 7, 9) dropped onto that
    // line gives the origin (0, 7, 0). The two planes come from different create calls, so both
    // kinds are accepted.
    tag_t floor = PLANE_create(o0, nz), wall = DPLANE_create(o0, nx), point = POINT_create(q);
    SHIP_BRACKET_find_sketch_translation(0, floor, wall, point, &x, &y, &z, &o);
    ExpectPoint(o, 0, 7, 0);
    ExpectVector(y, 0, 0, 1, "the first plane's normal");
    ExpectVector(z, 0, 1, 0, "along the line");
    // This frame is left-handed: x cross y is (1,0,0) x (0,0,1) = (0,-1,0), the opposite of z. The
    // end cut's frame above is right-handed, so the handedness cannot be taken for granted across
    // these functions.
    ExpectVector(x, 1, 0, 0, "z x y");
    // The planes z = 0 and z = 40 never meet, so there is no line to place the origin on.
    SHIP_BRACKET_find_sketch_translation(0, floor, PLANE_create(up, nz), point, &x, &y, &z, &o);
    ExpectVector(y, 0, 1, 0, "parallel planes: defaults");
    ExpectPoint(o, 0, 0, 0);
    double cx[3] = {0, 0, 1}, cy[3] = {1, 0, 0};
    // A coordinate system takes precedence: planes and point are passed too, but the frame comes
    // from it alone.
    SHIP_BRACKET_find_sketch_translation(CSYS_create(q, cx, cy), floor, wall, point, &x, &y, &z, &o);
    ExpectVector(x, 0, 0, 1, "from the coordinate system");
    ExpectPoint(o, 5, 7, 9);
}

TEST_F(Placement, CutoutAndSupportFromAFaceAndTwoLines) {
    double a[3] = {0, 0, 10}, b[3] = {100, 0, 10}, c[3] = {0, 50, 10};
    tag_t line1 = CURVE_create_line(a, b), line2 = CURVE_create_line(a, c);
    struct Case {
        double d1, d2, angle;
        double origin[3], x[3], y[3];
    };
    // The lines cross at (0, 0, 10). In the second case, 5 moves the origin off the first line
    // along +y and 3 moves it off the second along -x, both being the face normal crossed with the
    // line's direction, which gives (-3, 5, 10). The angle is in degrees and turns x and y about
    // the normal.
    const Case cases[] = {{0, 0, 0, {0, 0, 10}, {1, 0, 0}, {0, 1, 0}},
                          {5, 3, 0, {-3, 5, 10}, {1, 0, 0}, {0, 1, 0}},
                          {0, 0, 90, {0, 0, 10}, {0, 1, 0}, {-1, 0, 0}}};
    for (const Case& k : cases) {
        // The sums 0, 8 and 90 differ, so the trace still names the failing case.
        SCOPED_TRACE(k.d1 + k.d2 + k.angle);
        SHIP_CUTOUT_find_sketch_translation_face2lines(m_top, line1, line2, k.d1, k.d2, k.angle, true, 0, &x, &y, &z,
                                                       &o, &thickness, &offset, &body);
        ExpectPoint(o, k.origin[0], k.origin[1], k.origin[2]);
        ExpectVector(x, k.x[0], k.x[1], k.x[2], "x");
        ExpectVector(y, k.y[0], k.y[1], k.y[2], "y");
        ExpectVector(z, 0, 0, 1, "the face normal");
    }
    // Parallel lines do not cross: defaults.
    double d[3] = {0, 20, 10}, e[3] = {100, 20, 10};
    SHIP_CUTOUT_find_sketch_translation_face2lines(m_top, line1, CURVE_create_line(d, e), 0, 0, 0, true, 0, &x, &y,
                                                   &z, &o, &thickness, &offset, &body);
    ExpectPoint(o, 0, 0, 0);
    EXPECT_EQ(thickness, 10.0);

    // A support from the same lines up to a plane 50 above the face, or 50 behind it.
    double up[3] = {0, 0, 60}, down[3] = {0, 0, -40}, nz[3] = {0, 0, 1};
    // The length is measured from the face at z = 10 and carries a sign: 60 - 10 = 50 ahead along
    // z, -40 - 10 = -50 behind.
    double length = 0;
    SHIP_SUPPORT_find_sketch_translation_face2lines(m_top, PLANE_create(up, nz), line1, line2, 0, 0, 0, &x, &y, &z, &o,
                                                    &length);
    ExpectPoint(o, 0, 0, 10);
    EXPECT_NEAR(length, 50, 1e-6);
    SHIP_SUPPORT_find_sketch_translation_face2lines(m_top, PLANE_create(down, nz), line1, line2, 0, 0, 0, &x, &y, &z,
                                                    &o, &length);
    EXPECT_NEAR(length, -50, 1e-6) << "not ahead along z";
}

TEST_F(Placement, DistanceToAnEntityAlongADirectionIsNegativeUnlessItLiesAhead) {
    // A plane 30 above the point, and a line off to the side of the ray.
    double above[3] = {0, 0, 30}, nz[3] = {0, 0, 1}, a[3] = {40, 0, -5}, b[3] = {40, 0, 5};
    tag_t plane = PLANE_create(above, nz), side = CURVE_create_line(a, b);
    // The size is the distance along the direction where that meets the entity. Slanted, the
    // direction climbs 0.8 per unit, so a height of 30 takes 30 / 0.8 = 37.5. The side line is
    // never met by a ray along y; its distance of 40 from the point is returned as a negative
    // value.
    struct Case {
        const char* what;
        tag_t entity;
        Vector3 direction, reference;
        double distance;
    } cases[] = {
        {"ahead", plane, {0, 0, 1}, {1, 0, 0}, 30},
        {"ahead, the reference turned over", plane, {0, 0, 1}, {-1, 0, 0}, 30},
        {"ahead along a slanted direction", plane, {0.6, 0, 0.8}, {0, 1, 0}, 37.5},
        {"behind", plane, {0, 0, -1}, {1, 0, 0}, -30},
        {"off to the side", side, {0, 1, 0}, {1, 0, 0}, -40},
    };
    for (const Case& c : cases) {
        double d = 0;
        SHIP_SUPPORT_distance_to_entity_along(c.entity, c.direction, Point3{0, 0, 0}, c.reference, &d);
        EXPECT_NEAR(d, c.distance, 1e-6) << c.what;
    }
}

TEST_F(Placement, ACoordinateSystemThatIsNoneIsRefused) {
    const double at[3] = {0, 0, 0};
    // A point is a live object of another class, so the class check has to refuse it rather than a
    // check for a null tag.
    tag_t point = POINT_create(at);
    double length = 0;
    struct Case {
        const char* what;
        // Wrapping the calls lets functions with different parameters share one table; each runs
        // only inside CodeOf, which hands back the error code it raised.
        std::function<void()> call;
    } cases[] = {
        {"end cut", [&] {
             SHIP_END_CUT_find_sketch_translation_specify_csys(point, m_top, &x, &y, &z, &o, &thickness, &offset, &body);
         }},
        {"bracket", [&] { SHIP_BRACKET_find_sketch_translation(point, 0, 0, 0, &x, &y, &z, &o); }},
        {"support", [&] { SHIP_SUPPORT_find_sketch_translation_csys(point, 0, 0, 10, &x, &y, &z, &o, &length); }},
    };
    for (const Case& c : cases) EXPECT_EQ(PlateFx::CodeOf(c.call), OM_ERR_WRONG_CLASS) << c.what;
}

TEST_F(Placement, SupportAlongAGuideLineOrFromACoordinateSystem) {
    double s[3] = {0, 0, 0}, e[3] = {0, 0, 100}, u[3] = {1, 0, 0};
    tag_t guide = CURVE_create_line(s, e), second = CURVE_create_line(s, u);
    double length = 0;
    // The two last numbers are gaps at the start and the end of the guide line: 100 - 10 - 20 =
    // 70, with the origin 10 up from the start.
    SHIP_SUPPORT_find_sketch_translation_guideline(guide, 0, 0, 10, 20, &x, &y, &z, &o, &length);
    EXPECT_NEAR(length, 70, 1e-9);
    ExpectPoint(o, 0, 0, 10);
    ExpectVector(z, 0, 0, 100, "z not unitised");
    ExpectVector(x, 1, 0, 0, "no second line: x stays");
    SHIP_SUPPORT_find_sketch_translation_guideline(guide, second, 0, 10, 20, &x, &y, &z, &o, &length);
    // Only signs and the zero are checked, since the axes from guide lines need not have unit
    // length.
    EXPECT_GT(x.x, 0);
    EXPECT_NEAR(x.y, 0, 1e-9);
    EXPECT_GT(y.y, 0);

    double origin[3] = {1, 2, 3}, cx[3] = {1, 0, 0}, cy[3] = {0, 1, 0};
    // Here the last two numbers are positions along z, not gaps: the origin moves from z = 3 to 3
    // + 5 = 8 and the length is 50 - 5 = 45. The guide line form would subtract both.
    SHIP_SUPPORT_find_sketch_translation_csys(CSYS_create(origin, cx, cy), 90, 5, 50, &x, &y, &z, &o, &length);
    ExpectPoint(o, 1, 2, 8);
    ExpectVector(x, 0, 1, 0, "turned 90 degrees");
    ExpectVector(y, -1, 0, 0, "turned 90 degrees");
    EXPECT_DOUBLE_EQ(length, 45);
}

}  // namespace
