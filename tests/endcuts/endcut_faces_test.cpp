// End-cut face services on bodies of a part: deleting a face a tool left or
// replacing an end face by one of the end cut's own, and the host's frame of
// a face in part units.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "vemo/body_topology.h"
#include "vemo/chamfer.h"
#include "vemo/face_label.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"

namespace endcut_faces_test {

// Gives the volume in the kernel's own units, which are cubic metres here: the density passed is
// 1.0, and the tests compare the result with sides written in metres.
double Volume(tag_t kernelBody) {
    double amount = 0, mass = 0, centre[3];
    QG_TOPOL_eval_mass_props(1, &kernelBody, 1.0, nullptr, &amount, &mass, centre, nullptr, nullptr);
    return amount;
}

// Tells whether a tag still names a kernel entity, which is how the tests see that a face was
// really removed and not just changed.
bool Alive(tag_t entity) {
    logical is = 0;
    QG_ENTITY_is(entity, &is);
    return is != 0;
}

class EndCutFaces : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        PlateFx::NewPart("endcut_faces");
    }
    void TearDown() override { PART_close_all(); }
};

// The plate 200 x 100 x 10 mm; its end at x = 200. The chamfered plate has a
// 5 x 5 chamfer along its top edge at x = 200.
TEST_F(EndCutFaces, DeletingAndReplacingFaces) {
    // The plate in metres, 0.0002 cubic metres, whereas the frame test below works in millimetres.
    const double plate = 0.2 * 0.1 * 0.01;
    struct Case {
        const char* what;
        std::function<tag_t()> make;
        // Only the direction counts, not its length: 1, 0, 1 picks the sloping chamfer between the
        // top and the end.
        double x, y, z;  // the face to go faces this way
        bool replace;
        enum { Gone, Replaced, Stays } outcome;
        double volume;  // afterwards; -1: as before
    } cases[] = {
        {"a tool face goes, the neighbours grow over it", PlateFx::ChamferedPlate, 1, 0, 1, false, Case::Gone, plate},
        {"an end face no neighbour can close over stays", [] { return PlateFx::FlatPlate(); }, 1, 0, 0, false,
         Case::Stays, plate},
        {"an end face is replaced", [] { return PlateFx::FlatPlate(); }, 1, 0, 0, true, Case::Replaced, plate},
        {"a curved face has no planar boundary to close", [] { return PlateFx::CurvedPlate(1000, 10, 300); }, 0, 0, 1,
         true, Case::Stays, -1},
    };
    for (const Case& c : cases) {
        tag_t body = PlateFx::MakeBody(c.make);
        FEATURE_RECORD* record = PlateFx::RecordOfBody(body);
        tag_t kernel = TOPOL_ask_kernel_entity(body);
        tag_t face = PlateFx::KernelFaceFacing(kernel, c.x, c.y, c.z);
        // Marks the face with tool label 20 and sketch curve 7 beforehand, so the checks can tell
        // whether a replacement inherits both and a face that stays keeps its label.
        SHIP_ENDCUT_ATTR_set_tool_label(face, 20, 7);
        // Must be measured before the operation. The chamfered plate instead expects the full
        // plate: its chamfer lacks 5 x 5 / 2 x 100 = 1250 cubic mm, which the neighbours have to
        // fill again.
        const double volume = c.volume < 0 ? Volume(kernel) : c.volume;
        const std::size_t faces = PlateFx::KernelFaces(kernel).size();
        // Whether the operation succeeds or is refused, it must leave as many undo marks as it
        // found.
        const int marks = UNDO_ZAN_ask_mark_count();
        tag_t made = NULL_TAG;
        // Deleting hands back no face, so made stays NULL_TAG, as the check for a face that stays
        // expects.
        if (c.replace) made = SHIP_ENDCUT_UTILS_replace_face(face, record);
        else SHIP_ENDCUT_UTILS_delete_face(face, false);
        EXPECT_EQ(UNDO_ZAN_ask_mark_count(), marks) << c.what;
        // In cubic metres the tolerance is a thousandth of a cubic millimetre.
        EXPECT_NEAR(Volume(kernel), volume, 1e-12) << c.what;
        if (c.outcome == Case::Replaced) {
            ASSERT_NE(made, NULL_TAG) << c.what;
            EXPECT_NE(made, face);
            EXPECT_FALSE(Alive(face)) << c.what;
            EXPECT_EQ(PlateFx::KernelFaces(kernel).size(), faces) << c.what;
            EXPECT_EQ(SHIP_ENDCUT_ATTR_ask_tool_label(made), 20);
            EXPECT_EQ(SHIP_ENDCUT_ATTR_ask_sketch_curve(made), 7u);
            FEATURE_RECORD* of = nullptr;
            // The face label is separate from the tool label: the new face has label 1 and belongs
            // to the record passed in, while its tool label is still 20.
            EXPECT_EQ(FREF_ask_face_label_of_face(made, &of, nullptr), 1);
            EXPECT_EQ(of, record);
            EXPECT_EQ(made, PlateFx::KernelFaceFacing(kernel, c.x, c.y, c.z));
        } else if (c.outcome == Case::Gone) {
            EXPECT_FALSE(Alive(face)) << c.what;
            // One face fewer shows that the neighbours were extended and no new face was put in
            // the gap.
            EXPECT_EQ(PlateFx::KernelFaces(kernel).size(), faces - 1) << c.what;
        } else {
            EXPECT_EQ(made, NULL_TAG) << c.what;
            EXPECT_TRUE(Alive(face)) << c.what;
            EXPECT_EQ(SHIP_ENDCUT_ATTR_ask_tool_label(face), 20) << c.what;
            EXPECT_EQ(PlateFx::KernelFaces(kernel).size(), faces) << c.what;
        }
    }
}

TEST_F(EndCutFaces, TheHostGivesTheFrameOfAFaceInPartUnits) {
    tag_t body = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    tag_t top = PlateFx::KernelFaceFacing(TOPOL_ask_kernel_entity(body), 0, 0, 1);
    // Lies 89 mm above the top face at z = 10, so the nearest point keeps x and y and drops to 10,
    // 20, 10.
    const double near[3] = {10, 20, 99};
    struct Case {
        const char* what;
        const double* point;
        double origin[3];
    } cases[] = {
        {"the middle of the face", nullptr, {100, 50, 10}},
        {"the point of the face nearest a position", near, {10, 20, 10}},
    };
    for (const Case& c : cases) {
        double o[3], x[3], y[3], z[3];
        ASSERT_EQ(get_face_csys(top, c.point, o, x, y, z), 0) << c.what;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(o[i], c.origin[i], 1e-9) << c.what;
        EXPECT_NEAR(z[2], 1, 1e-12) << c.what;
        // A right-handed frame of unit axes.
        const double cross[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
        // z cross x must give y, which fixes the handedness; the dot product below is still
        // needed, as this alone would not notice an x leaning towards z.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(cross[i], y[i], 1e-12) << c.what;
        EXPECT_NEAR(x[0] * z[0] + x[1] * z[1] + x[2] * z[2], 0, 1e-12) << c.what;
    }
    double o[3], x[3], y[3], z[3];
    // A body tag must be answered with a nonzero code.
    EXPECT_NE(get_face_csys(TOPOL_ask_kernel_entity(body), nullptr, o, x, y, z), 0) << "a body is no face";
}

}  // namespace endcut_faces_test
