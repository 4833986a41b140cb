// Cutting faces against selected plate faces: a web on the selected plate's
// near and far side, through its base face or through clashing faces, with
// and without tolerance; the opposing-side marker from the configuration.
#include <gtest/gtest.h>

#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_cutting_faces.h"
#include "ship_fixture.h"
#include "vemo/body_topology.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace {

// Stands webs against a selected plate face, asks for the cutting faces and checks both the
// returned set of references and the marks left on the web's foot. SetUp makes the plate and a
// reference to its top face; Web then adds a body and can mark it beforehand, which decides
// whether the base-face or the clash method runs. Field reads the resulting mark from the kernel
// face. Tests that expect a marker write the manufacturing configuration before the call.
std::string Field(tag_t face, int field) {
    // One attribute holds several fields: 0 is the mark itself, 1 the marker for the opposing
    // side. A missing value reads as an empty string.
    char* v = SHIP_UTILS_get_qg_attr_value(TOPOL_ask_kernel_entity(face), "RAREVIRE/MK_TYPE", field);
    std::string s = v ? v : "";
    SM_free(v);
    return s;
}

class CuttingFaces : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture has no TearDown, so parts left open by the test before are closed here.
        PART_close_all();
        ShipFx::ConfigFolder();
        PlateFx::NewPart("cutting_faces");
        m_plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10); });
        m_ref = FACEREF_create(PlateFx::FaceFacing(m_plate, 0, 0, 1));
    }
    // A web x 50..60 from z0 to z1; its face towards the plate is returned.
    tag_t Web(double z0, double z1, double towards, bool base, bool cuttingSide) {
        // The pairs are x and z, extruded 100 along y. Web replaces m_web, so a test has to use
        // the earlier body before it calls Web again.
        m_web = PlateFx::MakeBody([=] { return PlateFx::PolygonPrism({{50, z0}, {60, z0}, {60, z1}, {50, z1}}, 100); });
        tag_t foot = PlateFx::FaceFacing(m_web, 0, 0, towards);
        if (base) Vemo::Ship::SHIP_UTILS_SetAttributeValue(foot, "MK_TYPE", Vemo::UString("BASELINE"));
        // The mark goes on the web's -x side and not on the foot, so the foot's own fields stay
        // free for the result.
        if (cuttingSide)
            Vemo::Ship::SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(m_web, -1, 0, 0), "MK_SIDE",
                                                     Vemo::UString("CUTTING_SIDE"));
        return foot;
    }
    tag_t m_plate = 0, m_ref = 0, m_web = 0;
};

TEST_F(CuttingFaces, ThroughTheBaseFaceOnEitherSide) {
    for (bool far : {false, true}) {
        SCOPED_TRACE(far ? "far side" : "near side");
        // The plate fills z = 0..10 and its top is selected in both passes. The near web stands on
        // that face at 10, while the far one ends at the underside at 0.
        tag_t foot = far ? Web(-70, 0, 1, true, false) : Web(10, 80, -1, true, false);
        EXPECT_EQ(SHIP_UTILS_get_cutting_face_2(m_web, 1, &m_ref), (std::set<tag_t>{m_ref}));
        // Web put BASELINE on the host face, but Field reads the kernel face, so a value here
        // could only come from the call.
        EXPECT_EQ(Field(foot, 0), "") << "the base-face method writes nothing";
    }
}

TEST_F(CuttingFaces, ThroughClashingFacesWithTheOpposingMarker) {
    // The configured word is appended with an underscore: BACK is expected as "_BACK" on the far
    // side, while the near side gets no marker.
    ShipFx::WriteManufacturingConfig("MARKING_LINE_OPPOSINGSIDE BACK\n");
    struct Case {
        double z0, z1, towards;
        const char* marker;
    };
    for (const Case& c : {Case{10, 80, -1, ""}, Case{-70, 0, 1, "_BACK"}}) {
        SCOPED_TRACE(c.z0);
        tag_t foot = Web(c.z0, c.z1, c.towards, true, true);  // a cutting side already: the clash method
        EXPECT_EQ(SHIP_UTILS_get_cutting_face_2(m_web, 1, &m_ref), (std::set<tag_t>{m_ref}));
        EXPECT_EQ(Field(foot, 0), "BASELINE");
        EXPECT_EQ(Field(foot, 1), c.marker);
    }
    ShipFx::WriteManufacturingConfig("OTHER 1\n");
    // No base mark this time; the cutting side alone is set, and the far position calls for a
    // marker.
    tag_t foot = Web(-70, 0, 1, false, true);
    SHIP_UTILS_get_cutting_face_2(m_web, 1, &m_ref);
    EXPECT_EQ(Field(foot, 1), "_OS") << "without the key";
}

TEST_F(CuttingFaces, WithToleranceNearAndFarApartAndOwnFaces) {
    ShipFx::WriteManufacturingConfig("");
    // The foot at 10.05 is 0.05 from the plate's top at 10, within the tolerance of 0.1 passed
    // below.
    tag_t near = Web(10.05, 80, -1, false, false);  // 0.05 above the plate
    EXPECT_EQ(SHIP_UTILS_get_cutting_face_with_tol(m_web, 1, &m_ref, 0.1, 0.01), (std::set<tag_t>{m_ref}));
    EXPECT_EQ(Field(near, 0), "BASELINE");
    EXPECT_EQ(Field(near, 1), "");
    // The foot touches the underside, 10 away from the selected top. The tolerance therefore
    // applies to the plate's other side as well, not just to the selected face.
    tag_t under = Web(-70, 0, 1, false, false);
    EXPECT_EQ(SHIP_UTILS_get_cutting_face_with_tol(m_web, 1, &m_ref, 0.1, 0.01), (std::set<tag_t>{m_ref}));
    EXPECT_EQ(Field(under, 1), "_OS") << "across the plate's thickness";
    // The foot at 30 leaves a gap of 20 to the top face, far more than the tolerance, so the set
    // has to be empty.
    Web(30, 80, -1, false, false);  // 20 above
    EXPECT_TRUE(SHIP_UTILS_get_cutting_face_with_tol(m_web, 1, &m_ref, 0.1, 0.01).empty());
    tag_t own = FACEREF_create(PlateFx::FaceFacing(m_web, 1, 0, 0));
    EXPECT_TRUE(SHIP_UTILS_get_cutting_face_2(m_web, 1, &own).empty()) << "the body's own face is no candidate";
}

}  // namespace
