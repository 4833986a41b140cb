// Flattened box sizes of a flat and a single-curved plate against
// hand-computed values: the moulded face, the largest smooth region, faces
// given by the caller; nothing is left behind.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_flat_box.h"
#include "vemo/error.h"
#include "vemo/body_topology.h"
#include "vemo/feature_body.h"
#include "vemo/four_point_surface.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_object.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace {


// Flattens plates of known size and compares the results with lengths worked out by hand, then
// tests the steps on their own: choosing the faces, building a surface through four points, and
// laying a face flat by a start and an end point. Bodies come from PlateFx, and their faces are
// found by the direction they look in. The moulded mark set by Mould is the state that steers the
// choice, so its place in a test matters. Object and undo mark counts are read before and after a
// call to show what it left behind.
class FlatBox : public ::testing::Test {
protected:
    void SetUp() override {
        // There is no TearDown here, so what an earlier test left open is closed before the new
        // part is made.
        PART_close_all();
        PlateFx::NewPart("flat_box");
    }
    static void Mould(tag_t face) { Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "MK_TYPE", Vemo::UString("MOLDINGLINE")); }
};

TEST_F(FlatBox, FlatAndCurvedPlatesAgainstTheirDevelopments) {
    // Curved plate: radii 1000 and 1010 from 60 to 120 degrees, 300 long.
    const double inner = 1000 * M_PI / 3, outer = 1010 * M_PI / 3;
    tag_t flat = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10); });
    tag_t curvedMarked = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(1000, 10, 300); });
    // An equal second body, because a mark on the first would change which face is chosen.
    tag_t curvedBare = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(1000, 10, 300); });
    Mould(PlateFx::FaceFacing(flat, 0, 0, 1));
    // The inner arc is 1000 * pi / 3 = 1047.198 long and the outer one 1057.669, so a wrong choice
    // of face misses by more than 10 mm against a tolerance of 0.001.
    Mould(PlateFx::FaceFacing(curvedMarked, 0, 0, -1));  // the inner face
    struct Case {
        const char* name;
        tag_t body;
        // Empty leaves the choice to the call. Faces listed here win over a mark: curvedMarked is
        // marked inside, yet gives the outer length.
        std::vector<tag_t> faces;
        double length, width;
    };
    const Case cases[] = {
        {"flat plate, its moulded face", flat, {}, 200, 100},
        {"curved plate, its moulded inner face", curvedMarked, {}, inner, 300},
        {"curved plate without marks: the largest smooth region (outer)", curvedBare, {}, outer, 300},
        {"curved plate, the outer face given", curvedMarked, {PlateFx::FaceFacing(curvedMarked, 0, 0, 1)}, outer, 300},
        {"flat plate, a side face given", flat, {PlateFx::FaceFacing(flat, 0, -1, 0)}, 200, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No size can be -1, so values the call failed to write would show up.
        double length = -1, width = -1;
        Vemo::Ship::SHIP_UTILS_GetFlattenedBoxSize(0, c.body, c.faces, nullptr, &length, &width);
        // Asked again once the body's host faces and edges exist (they are
        // made on first use): nothing new may stay.
        std::size_t objects = Vemo::OM::OM_ask_live_object_count();
        int marks = UNDO_ZAN_ask_mark_count();
        Vemo::Ship::SHIP_UTILS_GetFlattenedBoxSize(0, c.body, c.faces, nullptr, &length, &width);
        EXPECT_NEAR(length, c.length, 1e-3);
        EXPECT_NEAR(width, c.width, 1e-3);
        EXPECT_GE(length, width);
        EXPECT_EQ(Vemo::OM::OM_ask_live_object_count(), objects) << "no new objects stay";
        EXPECT_EQ(UNDO_ZAN_ask_mark_count(), marks) << "the undo mark is gone";
    }
    // With 1 as the first argument the same plate must give zeros; starting at 5 shows that the
    // call writes them.
    double length = 5, width = 5;
    Vemo::Ship::SHIP_UTILS_GetFlattenedBoxSize(1, flat, {}, nullptr, &length, &width);
    EXPECT_EQ(length, 0.0);
    EXPECT_EQ(width, 0.0);
}

TEST_F(FlatBox, FacesChosenToFlatten) {
    tag_t curved = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(1000, 10, 300); });
    // The stray 123 must be gone afterwards: the call replaces the list and does not append to it.
    std::vector<tag_t> faces{123};
    SHIP_UTILS_choose_faces_to_flatten(curved, faces);
    EXPECT_EQ(faces, (std::vector<tag_t>{PlateFx::FaceFacing(curved, 0, 0, 1)})) << "the largest region";
    tag_t inner = PlateFx::FaceFacing(curved, 0, 0, -1);
    Mould(inner);
    // The list still holds the outer face from the call before, and the new mark now outranks the
    // larger region.
    SHIP_UTILS_choose_faces_to_flatten(curved, faces);
    EXPECT_EQ(faces, (std::vector<tag_t>{inner}));
}

// The host's error code and text of a call, 0 when it raises nothing.
std::pair<int, std::string> ErrorOf(const std::function<void()>& call) {
    // Only the host's exception type is turned into a result; anything else passes through to the
    // test.
    try {
        call();
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return {e.askCode(), e.askText()};
    }
    return {0, ""};
}

TEST_F(FlatBox, TheFourPointSurfaceIsTheHostBuildersFeature) {
    Vemo::PART_part* work = CONTEXT_ask_work_part();
    // A unit square walked corner by corner, so a swapped pair would show in the comparison of the
    // points below.
    const double at[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    tag_t p[4];
    for (int i = 0; i < 4; ++i) p[i] = POINT_create(at[i]);
    std::size_t objects = Vemo::OM::OM_ask_live_object_count();
    tag_t made = SHIP_UTILS_create_four_point_surface(work, p[0], p[1], p[2], p[3]);
    FEATURE_RECORD* record = FREC_ask_frec_of_object(made);
    ASSERT_TRUE(FPS_is_four_point_surface(record)) << "the committed object is the builder's feature";
    tag_t back[4];
    FPS_ask_points(record, back);
    EXPECT_EQ(std::vector<tag_t>(back, back + 4), std::vector<tag_t>(p, p + 4)) << "the points in order";
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(FREC_ask_kernel_body(record), &n, &faces);
    EXPECT_EQ(n, 1);
    // The face list was allocated for the caller, who has to free it.
    SM_free(faces);

    // A refused commit raises the builder's code and leaves no builder.
    objects = Vemo::OM::OM_ask_live_object_count();
    // The first point is passed again as the fourth, which leaves three distinct corners.
    EXPECT_EQ(ErrorOf([&] { SHIP_UTILS_create_four_point_surface(work, p[0], p[1], p[2], p[0]); }).first,
              FPS_ERR_BAD_POINTS);
    EXPECT_EQ(Vemo::OM::OM_ask_live_object_count(), objects) << "the builder is destroyed";
    // No builder without a part.
    auto noPart = ErrorOf([&] { SHIP_UTILS_create_four_point_surface(nullptr, p[0], p[1], p[2], p[3]); });
    EXPECT_EQ(noPart.first, PART_ERR_INVALID_PART);
    EXPECT_NE(noPart.second.find("Create Four Point Surface Failed"), std::string::npos) << noPart.second;
}

TEST_F(FlatBox, TheFacesPointAtTheStartPointLandsOnTheEndPoint) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10); });
    tag_t top = PlateFx::FaceFacing(plate, 0, 0, 1);
    tag_t kernelTop = TOPOL_ask_kernel_entity(top);
    QG_BOX_t faceBox;
    QG_TOPOL_find_box(kernelTop, &faceBox);
    // The box holds the three minima, then the three maxima, in metres; index 5 is the highest z,
    // and 1000 turns it into millimetres.
    const double z = faceBox.coord[5] * 1000;
    // Adding minimum and maximum and multiplying by 500 halves the sum and converts it in one go:
    // 0 and 0.2 m give 100 mm.
    const double centre[3] = {(faceBox.coord[0] + faceBox.coord[3]) * 500, (faceBox.coord[1] + faceBox.coord[4]) * 500, z};
    const double s[3] = {centre[0] - 60, centre[1] + 30, z}, e[3] = {centre[0] + 400, centre[1] - 250, z};
    tag_t flattening = SHIP_UTILS_flatten_faces(CONTEXT_ask_work_part(), {top}, kernelTop, POINT_create(s), POINT_create(e));
    std::vector<tag_t> flat;
    SHIP_UTILS_ask_flattened_faces(flattening, flat);
    ASSERT_EQ(flat.size(), 1u);
    QG_BOX_t box;
    QG_TOPOL_find_box(flat[0], &box);
    const double flatCentre[3] = {(box.coord[0] + box.coord[3]) * 500, (box.coord[1] + box.coord[4]) * 500,
                                  (box.coord[2] + box.coord[5]) * 500};
    // A rigid motion took the start point to the end point: the flat face's
    // centre lies as far from the end point as the face's from the start point.
    EXPECT_NEAR(std::hypot(flatCentre[0] - e[0], flatCentre[1] - e[1]), std::hypot(60, 30), 1e-6);
    // Start and end point share this height, so the flat face has to stay in the plane of the top
    // face.
    EXPECT_NEAR(flatCentre[2], z, 1e-6);
    EXPECT_NE(ErrorOf([&] { SHIP_UTILS_flatten_faces(CONTEXT_ask_work_part(), {top}, kernelTop, POINT_create(s), 0); })
                  .first,
              0)
        << "no end point";
}

}  // namespace
