// Flattened box sizes of a flat and a single-curved plate against
// hand-computed values: the moulded face, the largest smooth region, faces
// given by the caller; nothing is left behind.
#include <gtest/gtest.h>

#include <cmath>

#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_flat_box.h"
#include "vemo/om_object.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"

namespace {

const double kPi = 3.14159265358979323846;

class FlatBox : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        PlateFx::NewPart("flat_box");
    }
    static void Mould(tag_t face) { Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "MK_TYPE", Vemo::UString("MOLDINGLINE")); }
};

TEST_F(FlatBox, FlatAndCurvedPlatesAgainstTheirDevelopments) {
    // Curved plate: radii 1000 and 1010 from 60 to 120 degrees, 300 long.
    const double inner = 1000 * kPi / 3, outer = 1010 * kPi / 3;
    tag_t flat = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10); });
    tag_t curvedMarked = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(1000, 10, 300); });
    tag_t curvedBare = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(1000, 10, 300); });
    Mould(PlateFx::FaceFacing(flat, 0, 0, 1));
    Mould(PlateFx::FaceFacing(curvedMarked, 0, 0, -1));  // the inner face
    struct Case {
        const char* name;
        tag_t body;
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
    double length = 5, width = 5;
    Vemo::Ship::SHIP_UTILS_GetFlattenedBoxSize(1, flat, {}, nullptr, &length, &width);
    EXPECT_EQ(length, 0.0);
    EXPECT_EQ(width, 0.0);
}

TEST_F(FlatBox, FacesChosenToFlatten) {
    tag_t curved = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(1000, 10, 300); });
    std::vector<tag_t> faces{123};
    SHIP_UTILS_choose_faces_to_flatten(curved, faces);
    EXPECT_EQ(faces, (std::vector<tag_t>{PlateFx::FaceFacing(curved, 0, 0, 1)})) << "the largest region";
    tag_t inner = PlateFx::FaceFacing(curved, 0, 0, -1);
    Mould(inner);
    SHIP_UTILS_choose_faces_to_flatten(curved, faces);
    EXPECT_EQ(faces, (std::vector<tag_t>{inner}));
}

}  // namespace
