// Cut thickness and offset along a sketch's z axis through fixture plates
// (millimetre part). The ray runs from (100, 50, 0) along +z unless a case
// says otherwise.
#include <gtest/gtest.h>

#include <cmath>

#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_cut_thickness.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/sm.h"

namespace {

// Builds plates through PlateFx and compares what two SHIP_UTILS calls write through their output
// pointers with tables of expected thickness and offset. In the first test FaceAtHeight turns a
// height on the ray into a host face, which serves as the target; the second test hands over a
// whole body instead. Expected values are in millimetres, while FaceAtHeight and the sheet builder
// talk to the kernel in metres. SetUp opens the part in which the bodies are made, and TearDown
// closes it.
class CutThickness : public ::testing::Test {
protected:
    void SetUp() override { PlateFx::NewPart(::testing::TempDir() + "cut_thickness.prt"); }
    void TearDown() override { PART_close_all(); }
};

// The host face of the body that the line x = 100, y = 50 crosses at height z (mm).
tag_t FaceAtHeight(tag_t body, double z) {
    tag_t kb = TOPOL_ask_kernel_entity(body);
    // In metres: x = 0.1 and y = 0.05 are the ray's 100 and 50 mm. Starting at z = -1 keeps the
    // bodies at negative heights, such as the plate at -60 mm, ahead of the pick.
    double origin[3] = {0.1, 0.05, -1}, up[3] = {0, 0, 1};
    int n = 0;
    tag_t* faces = nullptr;
    double *points = nullptr, *distances = nullptr;
    QG_BODY_pick_faces(1, &kb, origin, up, 0, &n, &faces, &points, &distances);
    // Stays 0 when no hit lies at z. Hits carry three coordinates each, so hit i has its height at
    // points[3 * i + 2], and 50 mm is compared as 0.05.
    tag_t found = 0;
    for (int i = 0; i < n; ++i)
        if (std::fabs(points[3 * i + 2] - z / 1000) < 1e-9) found = faces[i];
    // The caller owns the three arrays. The chosen tag was copied out of faces, so it outlives
    // them.
    SM_free(faces);
    SM_free(points);
    SM_free(distances);
    return TOPOL_ask_object_of_kernel(found);
}

TEST_F(CutThickness, TargetFaceCases) {
    tag_t front = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10, 50); });
    tag_t behind = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10, -60); });
    // Two legs crossed by the ray at 50..60 and 80..90, joined at x < 10.
    tag_t legs = PlateFx::MakeBody([] {
        // The pairs are x and z. At x = 100 the ray meets z = 50, 60, 80 and 90 but misses the
        // joining strip, so the gap from 60 to 80 holds no material.
        return PlateFx::PolygonPrism({{0, 50}, {200, 50}, {200, 60}, {10, 60}, {10, 80}, {200, 80}, {200, 90}, {0, 90}},
                                     100);
    });
    tag_t sheet = PlateFx::MakeBody([] {
        QG_AXIS2_sf_t frame = {{0.1, 0.05, 0.05}, {0, 0, 1}, {1, 0, 0}};
        tag_t b = 0;
        QG_BODY_create_sheet_rectangle(0.2, 0.1, &frame, &b);
        return b;
    });
    tag_t sheetFace = BODY_ask_faces(sheet)[0];
    // The offset is the lower end of the material measured along the given z. The plate at 50..60
    // seen along -z covers -60..-50, which gives -60.
    struct Case {
        const char* name;
        tag_t target;
        double zSign;
        double thickness, offset;
    } cases[] = {
        {"target at 50, through face at 60", FaceAtHeight(front, 50), 1, 10, 50},
        {"target at 60, front face at 50", FaceAtHeight(front, 60), 1, 10, 50},
        {"behind: target at -50, front face at -60", FaceAtHeight(behind, -50), 1, 10, -60},
        {"behind: target at -60, through face at -50", FaceAtHeight(behind, -60), 1, 10, -60},
        {"two legs, target 60: midpoint 70 outside, material in front", FaceAtHeight(legs, 60), 1, 10, 50},
        {"two legs, target 80: midpoint 85 inside, material beyond", FaceAtHeight(legs, 80), 1, 10, 80},
        {"plate in front seen along -z", FaceAtHeight(front, 50), -1, 10, -60},
        {"target off the ray", PlateFx::FaceFacing(front, 1, 0, 0), 1, 10, 0},
        {"sheet: 100 times the distance tolerance", sheetFace, 1, 1, 50},
        {"sheet behind along -z", sheetFace, -1, 1, -50},
    };
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, origin[3] = {100, 50, 0};
    for (const Case& c : cases) {
        // A fixture face that was not found ends the test here, before a null target can be
        // mistaken for a result.
        ASSERT_NE(c.target, 0u) << c.name;
        double z[3] = {0, 0, c.zSign};
        double thickness = 0, offset = 0;
        tag_t body = 0;
        SHIP_UTILS_find_cut_thickness_and_offset(c.target, x, y, z, origin, true, &thickness, &offset, &body);
        EXPECT_NEAR(thickness, c.thickness, 1e-6) << c.name;
        EXPECT_NEAR(offset, c.offset, 1e-6) << c.name;
        EXPECT_EQ(body, TOPOL_ask_body(c.target)) << c.name;
    }
    double thickness = 0, offset = 0;
    tag_t body = 7;
    double zero[3] = {0, 0, 0};
    SHIP_UTILS_find_cut_thickness_and_offset(FaceAtHeight(front, 50), x, y, zero, origin, true, &thickness, &offset,
                                             &body);
    // Thickness went in as 0, so the 10 has been written by the call.
    EXPECT_EQ(thickness, 10) << "zero z: the defaults";
    EXPECT_EQ(offset, 0);
}

TEST_F(CutThickness, GivenBody) {
    tag_t front = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10, 50); });
    // This plate covers z = -4..6 and so encloses the origin at z = 0.
    tag_t around = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10, -4); });
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    // At x = 500 the line passes beside the 200 mm wide plate. The result is then thickness 10 and
    // offset 0, as for the zero z direction above.
    struct Case {
        const char* name;
        tag_t body;
        double origin[3];
        double thickness, offset;
    } cases[] = {
        {"nearest face at 50", front, {100, 50, 0}, 10, 50},
        {"origin inside: the face 4 below is nearer than the one 6 above", around, {100, 50, 0}, 10, -4},
        {"ray misses the body", front, {500, 50, 0}, 10, 0},
    };
    for (const Case& c : cases) {
        double thickness = 0, offset = 0;
        SHIP_UTILS_given_body_find_cut_thickness_and_offset(c.body, x, y, z, c.origin, true, &thickness, &offset);
        EXPECT_NEAR(thickness, c.thickness, 1e-6) << c.name;
        EXPECT_NEAR(offset, c.offset, 1e-6) << c.name;
    }
}

}  // namespace
