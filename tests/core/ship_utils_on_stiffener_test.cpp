// The plate-on-stiffener test: a stiffener on the plate's cutting side, on
// its far side, a plate standing on its edge, bodies apart, and faces whose
// normals point the same way.
#include <gtest/gtest.h>

#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_on_stiffener.h"
#include "vemo/body_topology.h"
#include "vemo/part.h"

namespace {

using PlateFx::KernelFaceFacing;

// Checks which pair of touching faces the plate-on-stiffener test reports, and when it reports
// none. The fixture models a plate of z 0..10 whose top is marked as the cutting side; each test
// adds a web or a standing plate and passes kernel entities, not host tags, in two sets. Marks are
// set before testing, as the candidate faces are found through them. On success the two outputs
// hold the stiffener's face and the plate's face, in that order.
class OnStiffener : public ::testing::Test {
protected:
    void SetUp() override {
        // There is no TearDown, so what an earlier test left open is closed here.
        PART_close_all();
        PlateFx::NewPart("on_stiffener");
        m_plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10); });
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(m_plate, 0, 0, 1), "MK_SIDE",
                                                 Vemo::UString("CUTTING_SIDE"));
        m_kplate = TOPOL_ask_kernel_entity(m_plate);
    }
    // A web 10 thick, x 50..60, z from z0 to z1, along y 0..100, its face
    // towards the plate marked "BASELINE".
    tag_t Web(double z0, double z1, double baseDir) {
        // The points are x and z pairs, swept 100 along y, which covers the plate's full width.
        tag_t web = PlateFx::MakeBody([=] { return PlateFx::PolygonPrism({{50, z0}, {60, z0}, {60, z1}, {50, z1}}, 100); });
        // The direction is the z of the marked face's normal: -1 marks the underside of a web
        // above the plate, 1 the top of a web below it.
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(web, 0, 0, baseDir), "MK_TYPE",
                                                 Vemo::UString("BASELINE"));
        return web;
    }
    // Fixes the tolerances and the flag shared by all tests, leaving the options, the two sets and
    // the search distance to vary.
    bool Test(int options, const std::set<tag_t>& s, const std::set<tag_t>& p, double search, tag_t* f, tag_t* g) {
        return SHIP_UTILS_is_on_stiffener(options, s, p, false, search, 1.0, 5.0, 1.0, 0.1, f, g);
    }
    tag_t m_plate = 0, m_kplate = 0;
};

TEST_F(OnStiffener, StiffenerOnEitherSideOfThePlate) {
    struct Case {
        const char* name;
        double z0, z1, baseDir;
        double plateFaceDir;
    };
    // Both webs touch the plate: the first stands on its top at z = 10, the second ends at its
    // underside, z = 0.
    const Case cases[] = {{"on the cutting side", 10, 80, -1, 1}, {"on the far side", -70, 0, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t web = Web(c.z0, c.z1, c.baseDir);
        // Skipping the distance check must not change the pair found.
        for (int options : {0, static_cast<int>(SHIP_ON_STIFFENER_SKIP_DISTANCE_CHECK)}) {
            tag_t f = 7, g = 7;
            EXPECT_TRUE(Test(options, {TOPOL_ask_kernel_entity(web)}, {m_kplate}, 20, &f, &g));
            EXPECT_EQ(f, KernelFaceFacing(TOPOL_ask_kernel_entity(web), 0, 0, c.baseDir));
            EXPECT_EQ(g, KernelFaceFacing(m_kplate, 0, 0, c.plateFaceDir));
        }
    }
}

TEST_F(OnStiffener, APlateStandingOnItsEdge) {
    // A kernel body without a host object: its marked sides give its edge
    // faces as candidates.
    tag_t standing = PlateFx::PolygonPrism({{100, 10}, {110, 10}, {110, 60}, {100, 60}}, 100);
    // Only the large side facing -x is marked, yet the face expected below is the narrow one
    // facing -z.
    SHIP_UTILS_set_qg_type_attr(KernelFaceFacing(standing, -1, 0, 0), "RAREVIRE/MK_SIDE", 0, "CUTTING_SIDE");
    tag_t f = 0, g = 0;
    EXPECT_TRUE(Test(0, {standing}, {m_kplate}, 20, &f, &g));
    EXPECT_EQ(f, KernelFaceFacing(standing, 0, 0, -1));
    EXPECT_EQ(g, KernelFaceFacing(m_kplate, 0, 0, 1));
}

TEST_F(OnStiffener, ApartOrFacingTheSameWay) {
    tag_t high = Web(60, 120, -1);  // 50 above the plate
    tag_t f = 7, g = 7;
    EXPECT_FALSE(Test(0, {TOPOL_ask_kernel_entity(high)}, {m_kplate}, 20, &f, &g)) << "at the distance check";
    // The outputs started as 7, so a failed test clears them instead of leaving them as they were.
    EXPECT_EQ(f, NULL_TAG);
    EXPECT_EQ(g, NULL_TAG);
    // The gap is 60 - 10 = 50 against a search distance of 20, so without the early check the
    // search for pairs must still refuse.
    EXPECT_FALSE(Test(SHIP_ON_STIFFENER_SKIP_DISTANCE_CHECK, {TOPOL_ask_kernel_entity(high)}, {m_kplate}, 20, &f, &g))
        << "no pair within the search distance";
    tag_t web = Web(10, 80, -1);
    tag_t kweb = TOPOL_ask_kernel_entity(web);
    // Single faces are accepted in the sets as well as whole bodies.
    EXPECT_TRUE(Test(0, {KernelFaceFacing(kweb, 0, 0, -1)}, {KernelFaceFacing(m_kplate, 0, 0, 1)}, 20, &f, &g))
        << "face sets";
    // The web's top is at z = 80, 70 above the plate's top; the search distance of 100 covers
    // that, so only the equal normals can be the reason for refusing.
    EXPECT_FALSE(Test(0, {KernelFaceFacing(kweb, 0, 0, 1)}, {KernelFaceFacing(m_kplate, 0, 0, 1)}, 100, &f, &g))
        << "the web's top faces the same way as the plate's top";
    EXPECT_FALSE(Test(0, {}, {m_kplate}, 20, &f, &g));
}

}  // namespace
