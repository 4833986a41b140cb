// Cutting-side and excess-material faces on fixture plates and profiles.
#include <gtest/gtest.h>

#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_cutting_face.h"
#include "vemo/body_topology.h"
#include "vemo/env.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace {

using Vemo::UString;
using Vemo::Ship::SHIP_UTILS_GetAttributeValue;
using Vemo::Ship::SHIP_UTILS_SetAttributeValue;

// Marks faces of small bodies, calls the cutting-face functions and reads the marks, colours and
// chosen faces back. Side reads a mark from the host face and KernelSide reads it from the kernel
// face, and both give "-" when there is none. Order matters within the tests: the base face needs
// its MK_TYPE before a cutting face can be found, and the excess-material checks need a plate that
// is already marked. SetUp opens a part for each test, while the colouring setting is shared and
// has to be put back.
class CuttingFace : public ::testing::Test {
protected:
    void SetUp() override { PlateFx::NewPart(::testing::TempDir() + "cutting_face.prt"); }
    void TearDown() override {
        PART_close_all();
        // The setting outlives the parts. Left at "true", it could make a later test in the same
        // process find colours where it expects 0.
        PMAN_set_builtin("PMAN_Ship_Manufacturing_Cutting_Apply_Face_Color", "false");
    }
    static tag_t K(tag_t host) { return TOPOL_ask_kernel_entity(host); }
    static std::string Side(tag_t face) {
        UString v;
        return SHIP_UTILS_GetAttributeValue(face, "MK_SIDE", &v) ? std::string(v.utf8_str()) : std::string("-");
    }
    static std::string KernelSide(tag_t face) {
        // The kernel attribute is addressed by category and title in one string, unlike the plain
        // title that Side uses.
        char* v = SHIP_UTILS_get_qg_attr_value(K(face), "RAREVIRE/MK_SIDE", 0);
        // The text is copied before SM_free releases it, and a null pointer becomes "-".
        std::string s = v ? v : "-";
        SM_free(v);
        return s;
    }
};

TEST_F(CuttingFace, MarkingAFaceAndItsOpposite) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    tag_t top = PlateFx::FaceFacing(plate, 0, 0, 1), bottom = PlateFx::FaceFacing(plate, 0, 0, -1);
    SHIP_UTILS_SetAttributeValue(top, "MK_SIDE", UString("OLD_NAME"));
    // Only the top face is passed in, as a kernel face. The marks expected on the bottom face come
    // from the function's own search for the opposite side.
    SHIP_UTILS_SetCuttingFaceAttributes(K(top));
    EXPECT_EQ(Side(top), "CUTTING_SIDE") << "the old name is replaced";
    EXPECT_EQ(KernelSide(top), "CUTTING_SIDE");
    EXPECT_EQ(Side(bottom), "OPPOSING_CUTTING_SIDE");
    EXPECT_EQ(KernelSide(bottom), "OPPOSING_CUTTING_SIDE");
    EXPECT_EQ(DISPLAY_ask_color(top), 0) << "colouring is off";

    tag_t chamfered = PlateFx::MakeBody([] { return PlateFx::ChamferedPlate(); });
    tag_t chamfer = PlateFx::FaceFacing(chamfered, 1, 0, 1);
    SHIP_UTILS_SetCuttingFaceAttributes(K(chamfer));
    // Looping over all faces in both stores also catches a mark left on the chamfer itself before
    // the search for its opposite failed.
    for (tag_t f : BODY_ask_faces(chamfered)) {
        EXPECT_EQ(Side(f), "-") << "no opposite face: nothing written anywhere";
        EXPECT_EQ(KernelSide(f), "-");
    }
    // A null face has to be accepted quietly; an exception here would fail the test.
    SHIP_UTILS_SetCuttingFaceAttributes(0);
}

TEST_F(CuttingFace, ColoursWhenColouringIsOn) {
    PART_close_all();  // defaults are read again after a part is closed
    // SetUp has already opened a part with colouring off, so the value is changed between closing
    // that part and opening the next one.
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Cutting_Apply_Face_Color", "true");
    PlateFx::NewPart(::testing::TempDir() + "cutting_face_colour.prt");
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    tag_t top = PlateFx::FaceFacing(plate, 0, 0, 1), bottom = PlateFx::FaceFacing(plate, 0, 0, -1);
    SHIP_UTILS_SetCuttingFaceAttributes(K(bottom));
    // The bottom face is the marked one this time, which shows that the colours follow the marking
    // and not the direction a face looks in: 186 for the cutting side, 36 for its opposite.
    EXPECT_EQ(DISPLAY_ask_color(bottom), 186);
    EXPECT_EQ(DISPLAY_ask_color(top), 36);
    EXPECT_EQ(Side(bottom), "CUTTING_SIDE");
}

TEST_F(CuttingFace, CuttingFaceFromTheBaseFace) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    tag_t base = PlateFx::FaceFacing(plate, 0, 0, -1);
    // This plate fills z = -10..0, so its top touches the base face at z = 0. The next one fills
    // -30..-20 and leaves a gap of 20.
    tag_t below = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10, -10); });
    tag_t apart = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10, -30); });
    tag_t belowTop = PlateFx::FaceFacing(below, 0, 0, 1), belowBottom = PlateFx::FaceFacing(below, 0, 0, -1);
    // Each call below gets a new collector, so the selection of one case cannot leak into the
    // next.
    auto collector = [](std::vector<tag_t> faces) {
        tag_t c = SC_create_face_collector();
        SC_add_faces_rule(c, faces);
        return c;
    };
    tag_t ref = 0;
    EXPECT_FALSE(SHIP_UTILS_get_cutting_face(plate, collector({belowTop}), &ref)) << "no base face yet";
    // Lower case here and mixed case in the profile test: both spellings have to be recognised.
    SHIP_UTILS_SetAttributeValue(base, "MK_TYPE", UString("baseline"));

    EXPECT_FALSE(SHIP_UTILS_get_cutting_face(plate, collector({PlateFx::FaceFacing(apart, 0, 0, 1)}), &ref))
        << "20 mm away";
    EXPECT_FALSE(SHIP_UTILS_get_cutting_face(plate, collector({PlateFx::FaceFacing(plate, 0, 0, 1)}), &ref))
        << "faces of the plate itself are no candidates";

    // The selected face lies across the plate below: its opposite side
    // touches the base face, the selected face itself becomes the cutting face.
    ASSERT_TRUE(SHIP_UTILS_get_cutting_face(plate, collector({PlateFx::FaceFacing(plate, 1, 0, 0), belowBottom}),
                                            &ref));
    // The plate's own side face comes first in the selection and has to be passed over before
    // belowBottom is reached.
    EXPECT_EQ(FACEREF_ask_face(ref), belowBottom);
    EXPECT_EQ(Side(belowBottom), "CUTTING_SIDE");
    EXPECT_EQ(Side(belowTop), "OPPOSING_CUTTING_SIDE");

    // The two faces still carry the marks of the previous call the other way round, so the checks
    // below also show that old marks are overwritten.
    ASSERT_TRUE(SHIP_UTILS_get_cutting_face(plate, collector({belowTop}), &ref));
    EXPECT_EQ(FACEREF_ask_face(ref), belowTop) << "touching the base face directly";
    EXPECT_EQ(Side(belowTop), "CUTTING_SIDE");
    EXPECT_EQ(Side(belowBottom), "OPPOSING_CUTTING_SIDE");
}

TEST_F(CuttingFace, ProfileBaseFaceAndExcessMaterial) {
    tag_t lprofile = PlateFx::MakeBody([] { return PlateFx::LProfile(); });
    EXPECT_EQ(SHIP_UTILS_findProfileBaseFace(lprofile), 0u);
    tag_t base = PlateFx::FaceFacing(lprofile, -1, 0, 0);
    SHIP_UTILS_SetAttributeValue(base, "MK_TYPE", UString("BaseLine"));
    EXPECT_EQ(SHIP_UTILS_findProfileBaseFace(lprofile), base);
    // The mark sits on the underside, not on the base face. A cutting side on another face of the
    // body is enough to make the search return 0, although the base face keeps its MK_TYPE.
    SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(lprofile, 0, 0, -1), "MK_SIDE", UString("cutting_side"));
    EXPECT_EQ(SHIP_UTILS_findProfileBaseFace(lprofile), 0u) << "the cutting face is marked already";

    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    tag_t top = PlateFx::FaceFacing(plate, 0, 0, 1), bottom = PlateFx::FaceFacing(plate, 0, 0, -1),
          side = PlateFx::FaceFacing(plate, 1, 0, 0);
    // The table below depends on this call, which marks top as the cutting side and bottom as its
    // opposite.
    SHIP_UTILS_SetCuttingFaceAttributes(K(top));
    // Valid is not the reverse of cutting: the opposite face and null are neither. A face has to
    // border the cutting face, as the side face does.
    struct Case {
        const char* name;
        tag_t face;
        bool cutting, valid;
    } cases[] = {
        {"the cutting face", top, true, false},
        {"a side face bordering it", side, false, true},
        {"the opposite face", bottom, false, false},
        {"null", 0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SHIP_EXCESS_MATERIAL_is_cutting_face(c.face), c.cutting) << c.name;
        EXPECT_EQ(SHIP_EXCESS_MATERIAL_is_face_valid(c.face), c.valid) << c.name;
    }
}

TEST_F(CuttingFace, AdjacentPlateDefaults) {
    double gap = 0, threshold = 0;
    Vemo::Ship::GetAdjacentPlateDefaults(&gap, &threshold);
    EXPECT_EQ(gap, 2.0) << "metric key";
    EXPECT_EQ(threshold, 5.0);
    // The units of the work part select the key, so the second reading needs a new inch part. The
    // inch value is a setting of its own and not a conversion: 2 mm would be about 0.0787 inch,
    // not 0.08.
    PART_close_all();
    PlateFx::NewPart(::testing::TempDir() + "cutting_face_inch.prt", PART_UNITS_ENGLISH);
    Vemo::Ship::GetAdjacentPlateDefaults(&gap, &threshold);
    EXPECT_EQ(gap, 0.08) << "English key for an inch work part";
}

}  // namespace
