// Moulding and base faces of an angle bar nearest a plate, and the collar
// plate's frame where the bar passes through the plate: straight, at an
// angle (the frame stays orthonormal) and parallel to the base face.
#include <gtest/gtest.h>

#include <cmath>

#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_collar_plate.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/text.h"
#include "vemo/sm.h"

namespace {


// A plate 10 thick from y0, its faces' normals turned by the angle (degrees)
// about z from the y axis.
tag_t CrossPlate(double y0, double degrees) {
    // The normal is (sin a, cos a, 0): the y axis at 0 degrees and (0.5, 0.866, 0) at 30. The
    // second direction is at right angles to it for every angle. The kernel takes metres, so y0 is
    // divided by 1000 and the thickness of 10 is written as 0.01.
    double a = degrees * M_PI / 180;
    QG_AXIS2_sf_t frame = {{0.05, y0 / 1000, 0.04}, {std::sin(a), std::cos(a), 0}, {std::cos(a), -std::sin(a), 0}};
    tag_t body = 0;
    QG_BODY_create_solid_block(0.4, 0.4, 0.01, &frame, &body);
    return body;
}

// Every test gets a fresh part with one angle bar and the two faces that can carry the marks: the
// flange's bottom, facing -z, and the back, facing -x. They meet in an edge along y at x = 0, z =
// 0, which is where the expected origins lie. The faces start unmarked, so each test sets the
// marks it needs.
class CollarPlate : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        PlateFx::NewPart("collar_plate");
        m_bar = PlateFx::MakeBody([] { return PlateFx::LProfile(); });
        m_flangeBottom = PlateFx::FaceFacing(m_bar, 0, 0, -1);
        m_back = PlateFx::FaceFacing(m_bar, -1, 0, 0);
    }
    // The search for moulding and base faces goes by this attribute, so a test has to set it
    // before the call that relies on it.
    static void Mark(tag_t face, const char* value) {
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "MK_TYPE", Vemo::UString(value));
    }
    tag_t m_bar = 0, m_flangeBottom = 0, m_back = 0;
};

TEST_F(CollarPlate, MouldAndBaseFacesNearestTheReference) {
    Mark(m_flangeBottom, "MOLDINGLINE");
    Mark(m_back, "BASELINE");
    tag_t plate = PlateFx::MakeBody([] { return CrossPlate(100, 0); });
    tag_t mould = 0, base = 0, *sides = nullptr;
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int n = -1;
    SHIP_UTILS_find_possible_moldline_and_baseline_faces(m_bar, TOPOL_ask_kernel_entity(plate), &mould, &base, &n,
                                                         &sides);
    // The bar goes in as a host body, but the faces come back as kernel tags, so the host faces
    // are translated before they are compared.
    EXPECT_EQ(mould, TOPOL_ask_kernel_entity(m_flangeBottom));
    EXPECT_EQ(base, TOPOL_ask_kernel_entity(m_back));
    EXPECT_EQ(n, 0);  // the shared edge bounds no third face
    SM_free(sides);

    // Faces that do not touch: still the nearest pair, no side faces.
    tag_t other = PlateFx::MakeBody([] { return PlateFx::LProfile(); });
    Mark(PlateFx::FaceFacing(other, 0, 0, 1), "MOLDINGLINE");  // the top of the web
    Mark(PlateFx::FaceFacing(other, -1, 0, 0), "BASELINE");
    tag_t top = PlateFx::FaceFacing(other, 0, 0, 1);
    SHIP_UTILS_find_possible_moldline_and_baseline_faces(other, TOPOL_ask_kernel_entity(plate), &mould, &base, &n,
                                                         &sides);
    EXPECT_EQ(mould, TOPOL_ask_kernel_entity(top));
    EXPECT_NE(base, NULL_TAG);
    EXPECT_EQ(n, 0);
    // Without marks nothing is found.
    tag_t bare = PlateFx::MakeBody([] { return PlateFx::LProfile(); });
    SHIP_UTILS_find_possible_moldline_and_baseline_faces(bare, TOPOL_ask_kernel_entity(plate), &mould, &base, &n,
                                                         &sides);
    // Both variables still hold the faces of the call before, so these checks also show that a
    // search without a result resets its outputs to null.
    EXPECT_EQ(mould, NULL_TAG);
    EXPECT_EQ(base, NULL_TAG);
}

// Compares the origin and the three axes with values worked out by hand, then checks the axes
// against each other. Positions are in millimetres although the plate is built in metres.
TEST_F(CollarPlate, FrameWhereTheBarPassesThroughThePlate) {
    Mark(m_flangeBottom, "MOLDINGLINE");
    Mark(m_back, "BASELINE");
    struct Case {
        const char* name;
        double angle;
        double origin[3];
        double x[3], y[3], z[3];
    };
    const double c = std::cos(30 * M_PI / 180), s = std::sin(30 * M_PI / 180);
    // The origin is where the bar's edge at x = 0, z = 0 meets the plate's far face. That face
    // satisfies s(x - 50) + c(y - 100) = 10, because the plate is turned about a point at x = 50,
    // y = 100 and is 10 thick. At x = 0 this gives y = 100 + (10 + 50s) / c, so 110 for the square
    // plate and 100 + 35 / 0.866, about 140.41, at 30 degrees. The expected z is the plate's
    // normal, x points up, and x cross y gives z.
    const Case cases[] = {
        {"square to the bar", 0, {0, 110, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"plate turned 30 degrees", 30, {0, 100 + (10 + 50 * s) / c, 0}, {0, 0, 1}, {c, -s, 0}, {s, c, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        double angle = k.angle;
        tag_t plate = PlateFx::MakeBody([angle] { return CrossPlate(100, angle); });
        // Picks the far side of the plate, along the turned normal, which is why the square case
        // expects y = 110 and not 100.
        tag_t face = PlateFx::FaceFacing(plate, std::sin(angle * M_PI / 180), std::cos(angle * M_PI / 180), 0);
        Vemo::Math::Vector3 x, y, z;
        Vemo::Math::Point3 o;
        ASSERT_TRUE(SHIP_STEEL_COLLAR_PLATE_find_placement_data(m_bar, face, &x, &y, &z, &o));
        EXPECT_NEAR(o.x, k.origin[0], 1e-6);
        EXPECT_NEAR(o.y, k.origin[1], 1e-6);
        EXPECT_NEAR(o.z, k.origin[2], 1e-6);
        // Rows are the axes and columns their components, so one pair of loops can serve all nine
        // values.
        const double got[3][3] = {{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z}};
        const double* want[3] = {k.x, k.y, k.z};
        for (int a = 0; a < 3; ++a)
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[a][i], want[a][i], 1e-9) << "axis " << a;
        // Orthonormal whatever the plate's angle.
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                // The product of an axis with itself must be 1 and with another axis 0, which
                // checks length and right angles in one go.
                double dot = got[a][0] * got[b][0] + got[a][1] * got[b][1] + got[a][2] * got[b][2];
                EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-12);
            }
    }
}

TEST_F(CollarPlate, NoFrameForBadInputOrAPlateParallelToTheBaseFace) {
    Vemo::Math::Vector3 x, y, z;
    Vemo::Math::Point3 o;
    tag_t plate = PlateFx::MakeBody([] { return CrossPlate(100, 0); });
    tag_t face = PlateFx::FaceFacing(plate, 0, 1, 0);
    // This call has to come before the marks are set. Once they are there, the refusals below can
    // only come from a null argument or from the plate's position.
    EXPECT_FALSE(SHIP_STEEL_COLLAR_PLATE_find_placement_data(m_bar, face, &x, &y, &z, &o)) << "no marks";
    Mark(m_flangeBottom, "MOLDINGLINE");
    Mark(m_back, "BASELINE");
    EXPECT_FALSE(SHIP_STEEL_COLLAR_PLATE_find_placement_data(0, face, &x, &y, &z, &o));
    EXPECT_FALSE(SHIP_STEEL_COLLAR_PLATE_find_placement_data(m_bar, 0, &x, &y, &z, &o));
    // A wall from x = -30 to -20 that runs along the bar. Its face at x = -20 is parallel to the
    // back at x = 0, so the bar's edge never meets it and there is no point for an origin.
    tag_t wall = PlateFx::MakeBody([] { return PlateFx::PolygonPrism({{-30, -50}, {-20, -50}, {-20, 150}, {-30, 150}}, 500); });
    EXPECT_FALSE(SHIP_STEEL_COLLAR_PLATE_find_placement_data(m_bar, PlateFx::FaceFacing(wall, 1, 0, 0), &x, &y, &z, &o));
    // After a refusal the axes hold the main directions, so a caller must go by the return value
    // and not by the axes to notice the failure.
    EXPECT_EQ(x.x, 1.0);
    EXPECT_EQ(y.y, 1.0);
    EXPECT_EQ(z.z, 1.0);
}

}  // namespace

namespace {

// Profile records of the template library in the work part.
void LoadProfileRecords(const char* records) {
    // Names and values pair up by index: the first pair carries the records themselves, the second
    // the value true for the name with the question mark.
    TEXT_p_t names[2] = {TEXT_create("newProfiles"), TEXT_create("newProfiles?")};
    TEXT_p_t values[2] = {TEXT_create(records), TEXT_create("true")};
    TEXT_p_t parent = TEXT_create("root:"), name = TEXT_create("orvo_ship_template_lib");
    // ASSERT leaves only this helper when it fails, not the test that called it.
    ASSERT_EQ(KBL_create_child_rule(OM_ask_object_tag(CONTEXT_ask_work_part()), parent, name, name, 2, names, values,
                                    nullptr),
              0);
    for (TEXT_p_t t : {names[0], names[1], values[0], values[1], parent, name}) TEXT_free(t);
}

TEST_F(CollarPlate, AFlippedLibrarySectionReversesXOnceMore) {
    Mark(m_flangeBottom, "MOLDINGLINE");
    Mark(m_back, "BASELINE");
    tag_t plate = PlateFx::MakeBody([] { return CrossPlate(100, 0); });
    tag_t face = PlateFx::FaceFacing(plate, 0, 1, 0);
    Vemo::Math::Vector3 x, y, z, plainX;
    Vemo::Math::Point3 o;
    // Taken before any records are loaded, this is the unflipped x axis that the later results are
    // compared with.
    ASSERT_TRUE(SHIP_STEEL_COLLAR_PLATE_find_placement_data(m_bar, face, &plainX, &y, &z, &o));
    // The two records differ in the direction of the base line: it runs to x = -10 for L_100x10
    // and to x = +10 for L_90x9, while the moulding line runs along +y in both. The first record
    // writes its base line mark in small letters and must still be recognised.
    LoadProfileRecords(
        "{{\"L_100x10\", {{zan_line, {0,0,0}, {-10,0,0},101,257,\"baseline\"},"
        " {zan_line, {0,0,0}, {0,100,0},101,257,\"MOLDINGLINE\"}}},"
        " {\"L_90x9\", {{zan_line, {0,0,0}, {10,0,0},101,257,\"BASELINE\"},"
        " {zan_line, {0,0,0}, {0,90,0},101,257,\"MOLDINGLINE\"}}}}");
    // The factor is the expected sign of x against the plain axis. Only 100x10 is flipped. 80x8
    // has no record and must behave like an unflipped section.
    const std::pair<const char*, double> sizes[] = {{"100x10", -1.0}, {"90x9", 1.0}, {"80x8", 1.0}};
    for (const auto& s : sizes) {
        // The two attributes together name the record: L and 100x10 lead to L_100x10. The same bar
        // is relabelled on each pass.
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(m_bar, "VUZ_PARAMETER", Vemo::UString("L"));
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(m_bar, "VUZ_SIZE", Vemo::UString(s.first));
        ASSERT_TRUE(SHIP_STEEL_COLLAR_PLATE_find_placement_data(m_bar, face, &x, &y, &z, &o)) << s.first;
        // Exact comparison is sound here because changing a sign does not round, and a negative
        // zero compares equal to zero.
        EXPECT_EQ(x.x, s.second * plainX.x) << s.first;
        EXPECT_EQ(x.y, s.second * plainX.y) << s.first;
        EXPECT_EQ(x.z, s.second * plainX.z) << s.first;
    }
}

}  // namespace
