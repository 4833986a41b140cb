// Plane objects that follow a planar face at an offset: where they lie, how
// they follow their offset, and the faces they refuse.
#include <gtest/gtest.h>

#include "plate_fixtures.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/smart_object.h"

namespace face_plane_object_test {

using namespace Vemo;
using PlateFx::CodeOf;

class FacePlaneObject : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        PlateFx::NewPart("face_plane_object");
        m_part = OM_ask_object_tag(CONTEXT_ask_work_part());
        // The plate x 0..200, y 0..100, z 0..10.
        m_plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10); });
    }
    void TearDown() override { PART_close_all(); }
    tag_t m_part = NULL_TAG, m_plate = NULL_TAG;
};

// Through the top face moved 5 along its normal; its offset edited to -10
// and the plane updated, it lies 10 below the face.
TEST_F(FacePlaneObject, LiesOnTheFaceMovedByItsOffset) {
    const tag_t top = PlateFx::FaceFacing(m_plate, 0, 0, 1), side = PlateFx::FaceFacing(m_plate, 1, 0, 0);
    struct Case {
        const char* what;
        tag_t face;
        double axis[3];
        double at;  // where the plane crosses its normal's axis
    } cases[] = {{"top", top, {0, 0, 1}, 15}, {"side", side, {1, 0, 0}, 205}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const tag_t plane = SO_create_plane_through_face(c.face, "5");
        ASSERT_NE(plane, NULL_TAG);
        EXPECT_TRUE(SO_is_smart_object(plane));
        EXPECT_EQ(SO_ask_parents(plane), std::vector<tag_t>{c.face});
        double origin[3], normal[3];
        ASSERT_TRUE(PLANE_ask(plane, origin, normal));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(normal[i], c.axis[i], 1e-12) << i;
        const double along = origin[0] * c.axis[0] + origin[1] * c.axis[1] + origin[2] * c.axis[2];
        EXPECT_NEAR(along, c.at, 1e-9);
        auto* offset = static_cast<EXP_expression*>(TAG_ask_pointer_of_tag(SO_ask_expression(plane)));
        ASSERT_NE(offset, nullptr);
        EXPECT_EQ(EXP_ask_value_of_exp(offset), 5.0);
        ASSERT_EQ(EXP_edit_exp(m_part, offset, "-10"), 0);
        EXPECT_TRUE(SO_update(plane));
        ASSERT_TRUE(PLANE_ask(plane, origin, normal));
        EXPECT_NEAR(origin[0] * c.axis[0] + origin[1] * c.axis[1] + origin[2] * c.axis[2], c.at - 15, 1e-9);
        // Without its parameters it stays where it is, a plain plane.
        SO_delete_parms(plane);
        EXPECT_FALSE(SO_is_smart_object(plane));
        ASSERT_TRUE(PLANE_ask(plane, origin, normal));
        EXPECT_NEAR(origin[0] * c.axis[0] + origin[1] * c.axis[1] + origin[2] * c.axis[2], c.at - 15, 1e-9);
    }
}

// A face that is not planar, and what is no face, make no plane.
TEST_F(FacePlaneObject, RefusesWhatIsNoPlanarFace) {
    const tag_t tube = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(); });
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    struct Case {
        const char* what;
        tag_t object;
    } cases[] = {{"a curved face", PlateFx::FaceFacing(tube, 0, 0, 1)}, {"a line", CURVE_create_line(a, b)},
                 {"no tag", NULL_TAG}};
    for (const Case& c : cases)
        EXPECT_EQ(CodeOf([&] { SO_create_plane_through_face(c.object, "0"); }), ERROR_INVALID_ARGUMENT) << c.what;
}

}  // namespace face_plane_object_test
