// Plate face roles and thickness queries on fixture plates and profiles
// (millimetre part: kernel distances are millimetres / 1000).
#include <gtest/gtest.h>

#include <cmath>

#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace {

using PlateFx::KernelFaceFacing;

// Runs the face-role and thickness queries on small plates and profiles and compares each answer
// with one worked out from the fixture's dimensions. A new part is opened before each test and all
// parts are closed after it, so tags must not be carried from one test to another. Some queries
// take host tags and others kernel tags; K turns the first kind into the second. Output arguments
// are often filled with a wrong value beforehand, or still hold an earlier answer, so a query that
// forgets to write them fails.
class FaceRoles : public ::testing::Test {
protected:
    void SetUp() override { PlateFx::NewPart(::testing::TempDir() + "face_roles.prt"); }
    void TearDown() override { PART_close_all(); }
    static tag_t K(tag_t host) { return TOPOL_ask_kernel_entity(host); }
};

TEST_F(FaceRoles, OppositeFaces) {
    // MakeBody wraps the built plate in a host body, and K goes back to its kernel body, which
    // KernelFaceFacing expects. Later tests call FlatPlate() directly and use its result as a
    // kernel tag without K.
    tag_t plate = K(PlateFx::MakeBody([] { return PlateFx::FlatPlate(); }));
    tag_t curved = K(PlateFx::MakeBody([] { return PlateFx::CurvedPlate(); }));
    tag_t chamfered = K(PlateFx::MakeBody([] { return PlateFx::ChamferedPlate(); }));
    tag_t lprofile = K(PlateFx::MakeBody([] { return PlateFx::LProfile(); }));
    tag_t bulb = K(PlateFx::MakeBody([] { return PlateFx::BulbFlat(); }));
    // An opposite of 0 means that no opposite face is expected. The last row passes a body tag, so
    // a tag that exists but is not a face must also give 0.
    struct Case {
        const char* name;
        tag_t face, opposite;
    } cases[] = {
        {"flat plate top", KernelFaceFacing(plate, 0, 0, 1), KernelFaceFacing(plate, 0, 0, -1)},
        {"flat plate bottom", KernelFaceFacing(plate, 0, 0, -1), KernelFaceFacing(plate, 0, 0, 1)},
        {"curved plate outer", KernelFaceFacing(curved, 0, 0, 1), KernelFaceFacing(curved, 0, 0, -1)},
        {"chamfered plate top", KernelFaceFacing(chamfered, 0, 0, 1), KernelFaceFacing(chamfered, 0, 0, -1)},
        {"the chamfer: the ray leaves through the bottom at 45 degrees", KernelFaceFacing(chamfered, 1, 0, 1), 0},
        {"L web side", KernelFaceFacing(lprofile, 1, 0, 0.01), KernelFaceFacing(lprofile, -1, 0, 0)},
        {"bulb flat back", KernelFaceFacing(bulb, -1, 0, 0), KernelFaceFacing(bulb, 1, 0, -0.01)},
        {"no face", plate, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SHIP_UTILS_getOppositeFace(c.face), c.opposite) << c.name;
}

TEST_F(FaceRoles, BaseAndMouldFaces) {
    tag_t lprofile = PlateFx::MakeBody([] { return PlateFx::LProfile(); });
    tag_t mould = PlateFx::FaceFacing(lprofile, 0, 0, -1), base = PlateFx::FaceFacing(lprofile, -1, 0, 0);
    // Neither face is marked yet. The marks are added one at a time so that each state, none, one
    // and both, is checked.
    EXPECT_FALSE(SHIP_UTILS_body_has_base_and_mold_faces(lprofile));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(mould, "MK_TYPE", Vemo::UString("moldingline"));
    EXPECT_FALSE(SHIP_UTILS_body_has_base_and_mold_faces(lprofile)) << "base face missing";
    // The outputs start as 1 rather than 0 or null, so the checks for 0 and nullptr below pass
    // only if the query resets them itself.
    tag_t m = 1, b = 1, *faces = reinterpret_cast<tag_t*>(1);
    int n = 1;
    SHIP_UTILS_find_possible_baseline_faces(lprofile, &m, &b, &n, &faces);
    EXPECT_EQ(m, K(mould)) << "the moulding face is found alone";
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(faces, nullptr) << "no list without both faces";
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(base, "MK_TYPE", Vemo::UString("BASELINE"));
    EXPECT_TRUE(SHIP_UTILS_body_has_base_and_mold_faces(lprofile)) << "marks compare ignoring case";
    // The list can be allocated and still hold no faces, so a caller has to free it by its pointer
    // and not by a count above 0.
    SHIP_UTILS_find_possible_baseline_faces(lprofile, &m, &b, &n, &faces);
    EXPECT_EQ(m, K(mould));
    EXPECT_EQ(b, K(base));
    EXPECT_EQ(n, 0) << "the common edge's only faces are the two marked ones";
    EXPECT_NE(faces, nullptr);
    SM_free(faces);
}

TEST_F(FaceRoles, OppositeFaceFromInsideTheFace) {
    tag_t plate = K(PlateFx::MakeBody([] { return PlateFx::FlatPlate(); }));
    tag_t opposite = 0;
    // The plate is 10 mm thick, which is 10 / 1000 = 0.01 in kernel distance.
    EXPECT_NEAR(SHIP_UTILS_ask_opposite_face_inside(KernelFaceFacing(plate, 0, 0, 1), &opposite), 0.01, 1e-9);
    EXPECT_EQ(opposite, KernelFaceFacing(plate, 0, 0, -1));
    // A strip along the diagonal of its parameter box, thinner than the finest grid.
    tag_t strip = K(PlateFx::MakeBody([] {
        // Along x the strip is 0.05 wide in a box of 100, one part in 2000, so sample points
        // spread over the box miss its inside. The query then has no point to start from and
        // answers -1.
        return PlateFx::PolygonPrism({{0, 0}, {0.05, 0}, {100, 99.95}, {100, 100}}, 10);
    }));
    EXPECT_EQ(SHIP_UTILS_ask_opposite_face_inside(KernelFaceFacing(strip, 0, -1, 0), &opposite), -1);
    // The variable still held the plate's bottom face from the first call, so this shows that a
    // failed query clears it.
    EXPECT_EQ(opposite, 0u);
    EXPECT_EQ(SHIP_UTILS_ask_opposite_face_inside(plate, &opposite), -1) << "no face";
}

TEST_F(FaceRoles, ThicknessAcrossSections) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    tag_t top = PlateFx::FaceFacing(plate, 0, 0, 1), bottom = PlateFx::FaceFacing(plate, 0, 0, -1);
    tag_t side = PlateFx::FaceFacing(plate, 1, 0, 0);
    // Both large faces carry a mark, but the section below runs along an edge of the top face, so
    // only the top's MOLDINGLINE mark bears on which of that edge's two faces are listed.
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(top, "MK_TYPE", Vemo::UString("MOLDINGLINE"));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bottom, "MK_TYPE", Vemo::UString("OPPOSINGMOLDINGLINE"));
    int n = 0;
    tag_t* edges = nullptr;
    // The common edge is looked up between kernel faces, then turned back into a host edge,
    // because the section is built from host objects. The assertion on n guards the read of
    // edges[0].
    QG_FACE_find_edges_common(K(top), K(side), &n, &edges);
    ASSERT_EQ(n, 1);
    tag_t edge = TOPOL_ask_object_of_kernel(edges[0]);
    SM_free(edges);

    tag_t section = SC_create_section();
    SC_section_add_element(section, {EDGEREF_create(edge)});
    int count = 0;
    // The caller owns the returned array and frees it with SM_free.
    tag_t* faces = SHIP_UTILS_get_thickness_faces_from_section(section, &count);
    ASSERT_EQ(count, 1) << "the moulding face is left out: the side face only";
    EXPECT_EQ(faces[0], side);
    SM_free(faces);
    double direction[3] = {0, 0, 0};
    // This thickness comes back in millimetres, 10 and not 0.01, unlike the kernel distances
    // elsewhere in the file. The top still counts here although the face list leaves it out: 10 mm
    // down to the bottom against 200 mm from the side face across the plate.
    EXPECT_NEAR(SHIP_UTILS_get_thickness_section(section, direction), 10, 1e-6)
        << "the smaller of 10 (top) and 200 (side)";
    // The direction runs from the top face into the material, so it is -z.
    EXPECT_NEAR(direction[2], -1, 1e-12);

    // The same edge is added again as a second element. Both queries answer only for a section of
    // one element, so the list becomes null, the count falls from 1 to 0 and the thickness is 0.
    SC_section_add_element(section, {edge});
    EXPECT_EQ(SHIP_UTILS_get_thickness_faces_from_section(section, &count), nullptr) << "two elements";
    EXPECT_EQ(count, 0);
    EXPECT_EQ(SHIP_UTILS_get_thickness_section(section, direction), 0);
}

TEST_F(FaceRoles, NearestCandidates) {
    // The last argument is the height of the plate's underside. Plate a fills z 0 to 10, so b at
    // 15 leaves a gap of 5 mm and d at 13 leaves 3 mm.
    tag_t a = PlateFx::FlatPlate(), b = PlateFx::FlatPlate(200, 100, 10, 15), c = PlateFx::FlatPlate(200, 100, 10,
                                                                                                      15.000001);
    tag_t d = PlateFx::FlatPlate(200, 100, 10, 13);
    tag_t nearest = 0;
    // The farther plate c stands first on purpose: b is nearer by 1e-6 mm, yet c must be kept, so
    // the order of the candidates matters within the tolerance.
    tag_t tie[2] = {c, b};
    EXPECT_NEAR(SHIP_UTILS_find_nearest_topol(a, tie, 2, &nearest), 0.005, 1e-8);
    EXPECT_EQ(nearest, c) << "1e-6 mm apart: within the tolerance, the first wins";
    tag_t three[3] = {b, c, d};
    EXPECT_NEAR(SHIP_UTILS_find_nearest_topol(a, three, 3, &nearest), 0.003, 1e-9);
    EXPECT_EQ(nearest, d);
    // Only the first of the three candidates is counted, so d is not considered although it is
    // nearer.
    EXPECT_NEAR(SHIP_UTILS_find_nearest_topol(a, three, 1, &nearest), 0.005, 1e-8);
    EXPECT_EQ(nearest, b) << "one candidate";
    // With no candidates the distance is 0, which could also be read as touching. The cleared tag
    // is what tells a caller that nothing was found.
    EXPECT_EQ(SHIP_UTILS_find_nearest_topol(a, three, 0, &nearest), 0);
    EXPECT_EQ(nearest, 0u);
    tag_t point = 0;
    double origin[3] = {0, 0, 0};
    QG_POINT_create(origin, &point);
    EXPECT_EQ(SHIP_UTILS_find_nearest_topol(point, three, 3, &nearest), 0);
    EXPECT_EQ(nearest, 0u) << "a point is no topology";

    // b and c tie for a; the plate above them decides.
    tag_t above = PlateFx::FlatPlate(200, 100, 10, 30);
    double d1 = 0, d2 = 0;
    tag_t ordered[2] = {b, c};
    // Plate b fills z 15 to 25, so it is 5 mm from a and 30 - 25 = 5 mm from the plate above.
    // Plate c differs from both gaps by only 1e-6 mm.
    SHIP_UTILS_find_nearest_topol_to_both(a, above, 2, ordered, &nearest, &d1, &d2);
    EXPECT_EQ(nearest, b);
    EXPECT_NEAR(d1, 0.005, 1e-8);
    EXPECT_NEAR(d2, 0.005, 1e-8);
    // This plate fills z -30 to -20 and lies 20 mm from a, against 5 mm for b, so the first
    // distance alone settles it although b comes second.
    tag_t below = PlateFx::FlatPlate(200, 100, 10, -30);
    tag_t farther[2] = {below, b};
    SHIP_UTILS_find_nearest_topol_to_both(a, above, 2, farther, &nearest, &d1, &d2);
    EXPECT_EQ(nearest, b) << "nearest to the first outright";

    // The common edge of the top face nearest to a block beyond the +x side.
    tag_t plate = a;
    tag_t top = KernelFaceFacing(plate, 0, 0, 1);
    tag_t candidates[3] = {KernelFaceFacing(plate, 0, 0, -1), KernelFaceFacing(plate, -1, 0, 0),
                           KernelFaceFacing(plate, 1, 0, 0)};
    tag_t beyond = 0;
    // The frame is in kernel units: its origin is (300, 50, 20) mm. The block is centred on it in
    // x and y and stands on it in z, so its near side is at x 295 and its underside at z 20.
    QG_AXIS2_sf_t frame = {{0.3, 0.05, 0.02}, {0, 0, 1}, {1, 0, 0}};
    QG_BODY_create_solid_block(0.01, 0.01, 0.01, &frame, &beyond);
    int index = -1;
    tag_t edge = 0;
    double distance = 0;
    // The bottom shares no edge with the top and is passed over. The edge at x 200, z 10 is 95 mm
    // and 10 mm from the block, hence the hypot below, while the one at x 0 is much farther.
    SHIP_UTILS_find_nearest_common_edge(top, beyond, 3, candidates, &index, &edge, &distance);
    EXPECT_EQ(index, 2);
    ASSERT_NE(edge, 0u);
    int n = 0;
    tag_t* common = nullptr;
    QG_FACE_find_edges_common(top, candidates[2], &n, &common);
    EXPECT_EQ(edge, common[0]);
    SM_free(common);
    EXPECT_NEAR(distance, std::hypot(0.095, 0.01), 1e-8);
    SHIP_UTILS_find_nearest_common_edge(top, beyond, 1, candidates, &index, &edge, &distance);
    EXPECT_EQ(edge, 0u) << "the bottom shares no edge with the top";
}

TEST_F(FaceRoles, ContactBetweenFaces) {
    // The three plates are stacked without gaps: a fills z 0 to 10, above 10 to 20 and stacked 20
    // to 30. The faces compared are thus 0, 10 or 20 mm apart.
    tag_t a = PlateFx::FlatPlate(), above = PlateFx::FlatPlate(200, 100, 10, 10),
          stacked = PlateFx::FlatPlate(200, 100, 10, 20);
    tag_t aTop = KernelFaceFacing(a, 0, 0, 1), aboveBottom = KernelFaceFacing(above, 0, 0, -1),
          aboveTop = KernelFaceFacing(above, 0, 0, 1), stackedTop = KernelFaceFacing(stacked, 0, 0, 1);
    double n[3];
    ASSERT_TRUE(SHIP_UTILS_ask_planar_face_normal(aTop, n));
    EXPECT_NEAR(n[2], 1, 1e-12);
    ASSERT_TRUE(SHIP_UTILS_ask_planar_face_normal(aboveBottom, n));
    EXPECT_NEAR(n[2], -1, 1e-12) << "turned as the face";
    tag_t curved = PlateFx::CurvedPlate();
    // A curved face gives false and a zeroed normal, so n does not keep the value of the call
    // before.
    EXPECT_FALSE(SHIP_UTILS_ask_planar_face_normal(KernelFaceFacing(curved, 0, 0, 1), n));
    EXPECT_EQ(n[2], 0);

    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1}, tilted[3] = {0, 0.6, 0.8};
    // Side 1 stands for one thickness apart. Side 0 is reported both for touching and for no
    // contact, so it means something only when found is true.
    struct Case {
        const char* name;
        tag_t faceA, faceB;
        const double *normalA, *normalB;
        bool bothSides, found;
        int side;
    } cases[] = {
        {"touching face to face", aTop, aboveBottom, up, down, false, true, 0},
        {"one thickness apart, same way, both sides", aboveTop, aTop, up, up, true, true, 1},
        {"one thickness apart, same way, one side", aboveTop, aTop, up, up, false, false, 0},
        {"two thicknesses apart", stackedTop, aTop, up, up, true, false, 0},
        {"not parallel", aTop, aboveBottom, up, tilted, true, false, 0},
    };
    for (const Case& c : cases) {
        int side = -1;
        bool found = true;
        // The normals go in the reverse order of the faces, B before A, and are easy to swap. They
        // are used as given: the last row takes the touching faces of the first, and only the
        // tilted normal makes it fail.
        SHIP_UTILS_check_planar_face_contact(c.faceA, c.faceB, 0.01, c.bothSides, 1e-6, 1e-6, c.normalB, c.normalA,
                                             &side, &found);
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(side, c.side) << c.name;
    }

    // Curved: a shell of radius 1010..1020 on the outside of one of 1000..1010.
    tag_t outer = PlateFx::CurvedPlate(1010, 10);
    tag_t innerOuterFace = KernelFaceFacing(curved, 0, 0, 1), outerInnerFace = KernelFaceFacing(outer, 0, 0, -1),
          outerOuterFace = KernelFaceFacing(outer, 0, 0, 1);
    bool found = false;
    int side = -1;
    SHIP_UTILS_check_face_contact(0.01, true, 1e-6, 1e-6, &found, &side, outerInnerFace, innerOuterFace);
    EXPECT_TRUE(found);
    EXPECT_EQ(side, 0) << "curved faces touching";
    SHIP_UTILS_check_face_contact(0.01, true, 1e-6, 1e-6, &found, &side, outerOuterFace, innerOuterFace);
    EXPECT_TRUE(found);
    EXPECT_EQ(side, 1) << "curved faces one thickness apart";
    // These are the faces of the call before, but without the both-sides option a distance of one
    // thickness is no contact.
    SHIP_UTILS_check_face_contact(0.01, false, 1e-6, 1e-6, &found, &side, outerOuterFace, innerOuterFace);
    EXPECT_FALSE(found);
}

TEST_F(FaceRoles, PointsInsideFacesAndOpposingFaces) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    tag_t top = K(PlateFx::FaceFacing(plate, 0, 0, 1));
    struct Case {
        const char* name;
        tag_t face;
        double point[3];
        bool inside;
    } cases[] = {
        {"middle", top, {100, 50, 10}, true},
        {"above", top, {100, 50, 20}, false},
        {"on its edge", top, {0, 50, 10}, false},
        {"no face", 0, {100, 50, 10}, false},
    };
    // Points are given in millimetres even though the face is a kernel face. A point on the
    // boundary counts as outside.
    for (const Case& c : cases) EXPECT_EQ(SHIP_UTILS_face_contains_point(c.face, c.point), c.inside) << c.name;

    tag_t other = PlateFx::FlatPlate(200, 100, 10, 10);
    tag_t otherBottom = KernelFaceFacing(other, 0, 0, -1);
    double axis[3] = {0, 0, 1}, origin[3] = {100, 50, 0};
    tag_t c = 0, d = 0;
    // The origin is at z 0 while the two faces meet at z 10, so the circle need not lie in their
    // plane. With radius 20 it covers x 80 to 120 and y 30 to 70, well inside both faces.
    EXPECT_TRUE(SHIP_UTILS_check_opposing_faces(axis, origin, 20, 30, otherBottom, &c, &d, top));
    EXPECT_EQ(c, otherBottom);
    EXPECT_EQ(d, top);
    // Either output may be left null by a caller who needs only the yes or no.
    EXPECT_TRUE(SHIP_UTILS_check_opposing_faces(axis, origin, 20, 30, otherBottom, nullptr, nullptr, top));
    EXPECT_FALSE(SHIP_UTILS_check_opposing_faces(axis, origin, 500, 30, otherBottom, &c, &d, top))
        << "the circle lies outside both faces";
    EXPECT_FALSE(SHIP_UTILS_check_opposing_faces(axis, origin, 20, 0, otherBottom, &c, &d, top)) << "step 0";
    // A circle of radius 60 about (100, 50) leaves the 100 mm wide face at the
    // quarter positions across y and stays inside it along x.
    EXPECT_TRUE(SHIP_UTILS_check_opposing_faces(axis, origin, 60, 30, otherBottom, &c, &d, top));
}

}  // namespace
