// Plate thickness across a face and the face contact tests, on fixture
// plates touching, near and apart, standing at 90 degrees and a wedge
// meeting a plate at 45 degrees along an edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_contact.h"
#include "vemo/kernel.h"
#include "vemo/part.h"

namespace {

using PlateFx::KernelFaceFacing;

// Each test starts in a new part after all others are closed, so no plates are left over from the
// test before.
class Contact : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        PlateFx::NewPart("contact");
    }
};

TEST_F(Contact, PlateThicknessAcrossEitherFace) {
    // The two directions pick the face that is measured and the one expected across from it.
    // Plates are built in millimetres, but the thickness comes back in metres, so a plate 25 thick
    // must give 0.025.
    struct Case {
        const char* name;
        tag_t body;
        double dir[3];
        double opposite[3];
        double thickness;  // metres
    };
    tag_t flat = PlateFx::FlatPlate(200, 100, 10);
    tag_t thick = PlateFx::FlatPlate(200, 100, 25);
    tag_t curved = PlateFx::CurvedPlate(1000, 10, 300);
    const Case cases[] = {
        {"flat, top", flat, {0, 0, 1}, {0, 0, -1}, 0.010},
        {"flat, bottom", flat, {0, 0, -1}, {0, 0, 1}, 0.010},
        {"25 thick, top", thick, {0, 0, 1}, {0, 0, -1}, 0.025},
        {"curved, outer", curved, {0, 0, 1}, {0, 0, -1}, 0.010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t face = KernelFaceFacing(c.body, c.dir[0], c.dir[1], c.dir[2]);
        tag_t opposite = 0;
        EXPECT_NEAR(SHIP_UTILS_get_plate_thickness(face, &opposite), c.thickness, 1e-7);
        // The thickness alone could be right by chance. This also pins down which face it was
        // measured to.
        EXPECT_EQ(opposite, KernelFaceFacing(c.body, c.opposite[0], c.opposite[1], c.opposite[2]));
    }
    // Not null on purpose, so the check below proves that the call clears it.
    tag_t none = 7;
    // A null face gives the large value 10000 and not 0, so a caller must not take the result for
    // a real thickness.
    EXPECT_DOUBLE_EQ(SHIP_UTILS_get_plate_thickness(0, &none), 10000.0);
    EXPECT_EQ(none, NULL_TAG);
}

TEST_F(Contact, StackedPlatesTouchingNearAndApart) {
    tag_t lower = PlateFx::FlatPlate(200, 100, 10);
    tag_t lowerTop = KernelFaceFacing(lower, 0, 0, 1);
    struct Case {
        const char* name;
        double z0;  // bottom of the upper plate (mm)
        double weldGap, distance, angle;
        bool contact;
    };
    // The lower plate's top is at z = 10, so the gap is z0 - 10. At z0 = 12 the gap of 2 is more
    // than a weld gap of 1, but the distance is added to it: 1 + 2 = 3 reaches the face, 1 + 0.5 =
    // 1.5 does not. At z0 = 9 the upper face is sunk by 1, and then only the distance tolerance
    // counts: 0.01 is too small, 2 is enough.
    const Case cases[] = {
        {"touching, angle tolerance 0", 10, 0.1, 0.01, 0, true},
        {"2 mm apart within a 3 mm weld gap, facing", 12, 3, 0.01, 1, true},
        {"2 mm apart within weld gap 1 plus distance 2", 12, 1, 2, 1, true},
        {"2 mm apart, weld gap 1, distance 0.5", 12, 1, 0.5, 1, false},
        {"20 mm apart", 30, 3, 0.1, 1, false},
        // Within the weld gap but beyond the distance tolerance, a face must
        // lie in front: one sunk 1 mm into the plate does not touch it.
        {"1 mm behind, within the weld gap", 9, 2, 0.01, 1, false},
        {"1 mm behind, within the distance tolerance", 9, 0.01, 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t upper = PlateFx::FlatPlate(200, 100, 10, c.z0);
        tag_t upperBottom = KernelFaceFacing(upper, 0, 0, -1);
        // Preset to true so that the check after the call shows the flag is cleared, also in the
        // cases without contact.
        bool odd = true;
        EXPECT_EQ(SHIP_UTILS_faces_are_in_contact(upperBottom, 0, upperBottom, lowerTop, c.weldGap, 1, c.distance,
                                                  c.angle, &odd),
                  c.contact);
        EXPECT_FALSE(odd);
    }
}

TEST_F(Contact, FacesAtRightAnglesNeverTouchObliqueOnesOnlyAlongAnEdge) {
    tag_t plate = PlateFx::FlatPlate(200, 100, 10);
    tag_t top = KernelFaceFacing(plate, 0, 0, 1);
    // A web standing on the plate: its side face is at 90 degrees to the top.
    tag_t web = PlateFx::PolygonPrism({{50, 10}, {60, 10}, {60, 80}, {50, 80}}, 100);
    bool odd = true;
    // The web's foot lies on the plate's top at z = 10, so distance is not the obstacle. The angle
    // between the side face and the top rules the contact out.
    EXPECT_FALSE(SHIP_UTILS_faces_are_in_contact(KernelFaceFacing(web, 0, 0, -1), 0, KernelFaceFacing(web, 1, 0, 0),
                                                 top, 0.01, 1, 0.1, 1, &odd));
    // A wedge on the plate: its 45-degree face meets the top along the edge
    // it shares with the wedge's bottom face.
    tag_t wedge = PlateFx::PolygonPrism({{0, 10}, {50, 10}, {0, 60}}, 100);
    // The bottom and the slope share the edge at x = 50, z = 10, which lies in the plate's top.
    // Passing the bottom as the reference face is what lets this edge prove the contact.
    tag_t bottom = KernelFaceFacing(wedge, 0, 0, -1);
    tag_t slope = KernelFaceFacing(wedge, 1, 0, 1);
    EXPECT_TRUE(SHIP_UTILS_faces_are_in_contact(bottom, 0, slope, top, 0.01, 1, 0.1, 1, &odd));
    EXPECT_TRUE(odd) << "45 degrees is an odd angle";
    // Without the bottom face as reference, no edge proves the contact.
    tag_t side = KernelFaceFacing(wedge, -1, 0, 0);
    // This side meets the slope only at z = 60, which is 50 above the plate's top, so their common
    // edge is no evidence of contact.
    EXPECT_FALSE(SHIP_UTILS_faces_are_in_contact(side, 0, slope, top, 0.01, 1, 0.1, 1, &odd));
    // Lifted 5 mm, the wedge is out of reach.
    tag_t lifted = PlateFx::PolygonPrism({{0, 15}, {50, 15}, {0, 65}}, 100);
    // The shared edge is now at z = 15. The gap of 5 is far beyond the tolerances of 0.01 and 0.1.
    EXPECT_FALSE(SHIP_UTILS_faces_are_in_contact(KernelFaceFacing(lifted, 0, 0, -1), 0,
                                                 KernelFaceFacing(lifted, 1, 0, 1), top, 0.01, 1, 0.1, 1, &odd));
}

TEST_F(Contact, SharedEdgesSetsAndTouchingFaces) {
    tag_t plate = PlateFx::FlatPlate(200, 100, 10);
    tag_t top = KernelFaceFacing(plate, 0, 0, 1), bottom = KernelFaceFacing(plate, 0, 0, -1);
    tag_t front = KernelFaceFacing(plate, 0, -1, 0);
    EXPECT_TRUE(SHIP_UTILS_faces_share_edge(top, front));
    EXPECT_FALSE(SHIP_UTILS_faces_share_edge(top, bottom));
    EXPECT_TRUE(SHIP_UTILS_face_shares_edge_with_set(front, {bottom, top}));
    EXPECT_FALSE(SHIP_UTILS_face_shares_edge_with_set(top, {bottom}));

    // The second plate starts at z = 15, so 5 mm or 0.005 m separate it from the first. The limits
    // below are in metres and lie just above and just below that.
    tag_t other = PlateFx::FlatPlate(200, 100, 10, 15);
    EXPECT_TRUE(SHIP_UTILS_entity_sets_within_distance({plate}, {other}, 0.006));
    EXPECT_FALSE(SHIP_UTILS_entity_sets_within_distance({plate}, {other}, 0.004));
    // With an empty set there is no pair to measure, so even a limit of a whole metre gives false.
    EXPECT_FALSE(SHIP_UTILS_entity_sets_within_distance({}, {other}, 1.0));

    std::set<tag_t> r;
    SHIP_UTILS_find_touching_faces({top}, {}, 5, &r);
    EXPECT_EQ(r, (std::set<tag_t>{top})) << "an empty second set gives the first";
    // The last argument is the cosine of the permitted angle, not the angle. The front and the top
    // are at right angles, so their normals' product is 0, below cos 5 degrees = 0.996, and they
    // differ. The two parallel tops in the next check give 1, above 0.99, and do not.
    EXPECT_TRUE(SHIP_UTILS_nearest_face_normal_differs({front}, top, std::cos(5 * 3.14159265358979 / 180)));
    EXPECT_FALSE(SHIP_UTILS_nearest_face_normal_differs({KernelFaceFacing(other, 0, 0, 1)}, top, 0.99));
}

TEST_F(Contact, FaceAgainstPlatesDirectlyOrAcrossTheirThickness) {
    tag_t plate = PlateFx::FlatPlate(200, 100, 10);
    tag_t top = KernelFaceFacing(plate, 0, 0, 1), bottom = KernelFaceFacing(plate, 0, 0, -1);
    tag_t web = PlateFx::PolygonPrism({{50, 10}, {60, 10}, {60, 80}, {50, 80}}, 100);
    tag_t foot = KernelFaceFacing(web, 0, 0, -1);
    tag_t far = PlateFx::FlatPlate(200, 100, 10, 300);
    tag_t farTop = KernelFaceFacing(far, 0, 0, 1);
    struct Case {
        const char* name;
        std::vector<tag_t> plates;
        bool touches;
    };
    // The web's foot is at z = 10. The plate's bottom face at z = 0 is 10 mm away from it, so that
    // case succeeds only by way of the opposite face. The case with the far plate first shows that
    // a miss does not end the search.
    const Case cases[] = {
        {"on the plate's top face", {top}, true},
        {"across the thickness from the bottom face", {bottom}, true},
        {"a far plate first, then the plate", {farTop, top}, true},
        {"only a far plate", {farTop}, false},
        {"no plates", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SHIP_UTILS_face_touches_any_plate(foot, static_cast<int>(c.plates.size()), c.plates.data(), 1e-5,
                                                    0.01),
                  c.touches);
    }
    std::vector<tag_t> withOpposite{99};
    SHIP_UTILS_faces_with_opposite_faces({}, &withOpposite);
    EXPECT_EQ(withOpposite, (std::vector<tag_t>{99})) << "an empty set leaves the vector";
    // A set with faces replaces what the vector held: the 99 is gone afterwards.
    SHIP_UTILS_faces_with_opposite_faces({top}, &withOpposite);
    // The result is in ascending tag order, and which of the two faces has the smaller tag is up
    // to the kernel, so the expected pair is sorted too.
    std::vector<tag_t> both{std::min(top, bottom), std::max(top, bottom)};
    EXPECT_EQ(withOpposite, both);
}

}  // namespace
