// The profile cutout maker on a flat bar 200 x 12 x 1000 running through a
// plate 1000 x 1000 x 10, both held by body objects of a millimetre part:
// the clash test and the two plate faces the bar passes through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/part.h"

using Vemo::Ship::ProfileCutoutMaker;
using Vemo::Ship::SHIP_UTILS_SetAttributeValue;

namespace {

// The bar: x 0..12 (moulding line at x = 0), z 0..200 (base line at z = 0,
// top line at z = 200), y 0..1000. The plate stands across it: y 500..510,
// x -494..506, z -400..600.
class ProfileThroughPlate : public ::testing::Test {
protected:
    // Runs once for the framework and again by hand inside the table loops, so it has to rebuild
    // everything from a new part and overwrite all four tags.
    void SetUp() override {
        PlateFx::NewPart("profile_cutout_maker");
        bar = PlateFx::MakeBody([] { return PlateFx::PolygonPrism({{0, 0}, {12, 0}, {12, 200}, {0, 200}}, 1000); });
        plate = PlateFx::MakeBody([] {
            // The block is given in metres: it is centred on the frame origin across the axis and
            // grows along it, so x is 6 ± 500 mm, z is 100 ± 500 mm, and y runs from 500 by the 10
            // mm thickness to 510.
            QG_AXIS2_sf_t frame = {{0.006, 0.5, 0.1}, {0, 1, 0}, {1, 0, 0}};
            tag_t b = NULL_TAG;
            QG_BODY_create_solid_block(1.0, 1.0, 0.010, &frame, &b);
            return b;
        });
        // The maker takes kernel tags, while the type attributes are set on the host faces; each
        // body is therefore kept under both tags.
        kbar = TOPOL_ask_kernel_entity(bar);
        kplate = TOPOL_ask_kernel_entity(plate);
    }
    void TearDown() override { PART_close_all(); }

    // With opposing false the face at x = 12 stays untyped, which is how a row gets a bar that
    // lacks one of the types.
    void TypeBar(bool opposing = true) {
        SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(bar, -1, 0, 0), "MK_TYPE", "MOLDINGLINE");
        if (opposing) SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(bar, 1, 0, 0), "MK_TYPE", "OPPOSINGMOLDINGLINE");
        SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(bar, 0, 0, -1), "MK_TYPE", "BASELINE");
        SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(bar, 0, 0, 1), "MK_TYPE", "topline");
    }
    void TypePlate() {
        SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(plate, 0, -1, 0), "MK_TYPE", "MOLDINGLINE");
        SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(plate, 0, 1, 0), "MK_TYPE", "OPPOSINGMOLDINGLINE");
    }

    tag_t bar = NULL_TAG, plate = NULL_TAG, kbar = NULL_TAG, kplate = NULL_TAG;
};

TEST_F(ProfileThroughPlate, TheClashNeedsAllThreeTypesOfProfileFaces) {
    struct Case {
        const char* what;
        bool opposing;
        bool byFace;
        bool clash;
    } cases[] = {
        {"typed bar, the plate body as target", true, false, true},
        {"typed bar, a plate face as target", true, true, true},
        {"no opposing moulding line", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Attributes set for one row would stay on the bar for the next, and the last row needs a
        // bar without its opposing type, so each row starts from a new part.
        TearDown();
        SetUp();
        TypeBar(c.opposing);
        // The face target is the plate's edge at z = 600, well away from the bar; the maker has to
        // go from that face to its whole body to find the clash.
        ProfileCutoutMaker maker(c.byFace ? PlateFx::KernelFaceFacing(kplate, 0, 0, 1) : kplate, kbar, NULL_TAG);
        EXPECT_EQ(maker.GetTargetBody(), kplate);
        EXPECT_EQ(maker.DetectClash(), c.clash);
        // The bar's four long faces run through both sides of the plate.
        EXPECT_EQ(maker.GetClashes().size(), 2u);
        // The counts hold for the untyped row too: the clashes are collected even when DetectClash
        // answers false.
        for (const auto& entry : maker.GetClashes()) EXPECT_EQ(entry.second.size(), 4u);
    }
}

TEST_F(ProfileThroughPlate, ABarBesideThePlateDoesNotClash) {
    // The bar is fully typed here, so the false answer comes from its position and not from a
    // missing face type.
    TypeBar();
    const tag_t away = PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 100, 10, 700); });
    ProfileCutoutMaker maker(TOPOL_ask_kernel_entity(away), kbar, NULL_TAG);
    EXPECT_FALSE(maker.DetectClash());
    EXPECT_TRUE(maker.GetClashes().empty());
}

TEST_F(ProfileThroughPlate, FindsThePlatesTwoSidesTypedOrNot) {
    for (bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed plate" : "untyped plate");
        TearDown();
        SetUp();
        TypeBar();
        if (typed) TypePlate();
        ProfileCutoutMaker maker(kplate, kbar, NULL_TAG);
        // DetectClash comes first, since FindPenetratedFaces works from the clashes it has
        // gathered.
        ASSERT_TRUE(maker.DetectClash());
        tag_t first = NULL_TAG, second = NULL_TAG;
        double distance = 0;
        ASSERT_TRUE(maker.FindPenetratedFaces(&first, &second, &distance));
        // The expected sides are host faces, although the maker was given kernel bodies.
        const std::vector<tag_t> sides{PlateFx::FaceFacing(plate, 0, -1, 0), PlateFx::FaceFacing(plate, 0, 1, 0)};
        EXPECT_NE(first, second);
        EXPECT_TRUE(first == sides[0] || first == sides[1]);
        EXPECT_TRUE(second == sides[0] || second == sides[1]);
        // Without types nothing tells the two sides apart, so the untyped plate may return them in
        // either order.
        if (typed) {
            EXPECT_EQ(first, sides[0]) << "the moulding-line side comes first";
        }
        EXPECT_NEAR(distance, 0.010, 1e-9);
        // Each output is optional, and asking a second time gives the same answer.
        EXPECT_TRUE(maker.FindPenetratedFaces(nullptr, nullptr, nullptr));
    }
}

TEST_F(ProfileThroughPlate, NoClashNoPenetratedFaces) {
    ProfileCutoutMaker maker(kplate, kbar, NULL_TAG);
    // A value that is no expected result, so that a write on the failing path would show.
    tag_t first = 7;
    EXPECT_FALSE(maker.FindPenetratedFaces(&first, nullptr, nullptr));
    EXPECT_EQ(first, 7u) << "outs untouched";
}

}  // namespace
