// The forming solver's region feature: a doubly curved B-surface developed
// onto the plane of its end region and thickened, its parent-to-child map and
// its data proven on the saved and reopened part; and the builds it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../kernel/kernel_bodies.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/flatten.h"
#include "vemo/four_point_surface.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sheet_metal.h"
#include "vemo/sm.h"

namespace {

// Builds forming-region features over a saddle-shaped face and checks the flat body, the carried
// curves and the stored data. MakeRegion fills a parameter object, and Commit makes a record of
// it, includes it and applies it, handing back the code. Results from the kernel are brought to
// part units by dividing lengths by the part's scale, areas by its square and volumes by its cube.
// The two tests of successful builds save, close and reopen the part, so they must look the record
// up again instead of using earlier pointers. The others cover refused builds, refused values and
// undo.
double fRegion_Area(tag_t face) {
    double amount = 0, mass = 0, cog[3], moi[9], periphery = 0;
    QG_TOPOL_eval_mass_props(1, &face, 0.0, nullptr, &amount, &mass, cog, moi, &periphery);
    return amount;
}
// The kernel's amount is a volume when the entity is a solid body, so the same measurement serves;
// the caller has to divide by the cube of the scale instead of the square.
double fRegion_Volume(tag_t body) { return fRegion_Area(body); }

tag_t fRegion_Point(double x, double y, double z) {
    const double at[3] = {x, y, z};
    return POINT_create(at);
}

// A four-point surface's one host face.
tag_t fRegion_Face(Vemo::CM_part* cm, const double corners[4][3]) {
    tag_t points[4];
    for (int i = 0; i < 4; ++i) points[i] = fRegion_Point(corners[i][0], corners[i][1], corners[i][2]);
    FEATURE_RECORD* r = FPS_create(cm, points);
    std::vector<tag_t> faces = BODY_ask_faces(FREC_ask_body(r));
    // A result other than exactly one face gives NULL_TAG instead of an arbitrary face.
    return faces.size() == 1 ? faces[0] : NULL_TAG;
}

class FormingRegionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_path = ::testing::TempDir() + "forming_region.prt";
        m_part = PART_create_part(m_path.c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
        // The scale is kernel length per part length: with a kernel in metres and a part in
        // millimetres, 1000 in the part is 1 in the kernel.
        m_scale = PART_ask_kernel_scale(m_part);
        // A saddle 1000 x 400 whose corners rise and fall by 60: a bilinear
        // B-surface, curved both ways.
        const double saddle[4][3] = {{0, 0, 60}, {1000, 0, 0}, {1000, 400, 60}, {0, 400, 0}};
        m_start = fRegion_Face(m_cm, saddle);
        // The end region: a plane 500 above.
        const double plane[4][3] = {{-500, -500, 500}, {1500, -500, 500}, {1500, 900, 500}, {-500, 900, 500}};
        // The plane reaches 500 beyond the saddle on each side, which leaves room for the
        // developed outline.
        m_end = fRegion_Face(m_cm, plane);
    }
    void TearDown() override { PART_close_all(); }

    // A region over the saddle with the condition "bc1" from the saddle's
    // middle straight up to the end plane; thickness 12, developed at the
    // saddle itself (neutral factor 0) unless another factor (or none) is
    // given.
    Vemo::SMREGION_parms* MakeRegion(bool withCondition = true, double thickness = 12,
                                     const char* neutralFactor = "0") {
        Vemo::SMREGION_parms* parms = SMREGION_create_parms();
        Vemo::SMREGION_pdata* data = SMREGION_create_pdata(parms);
        tag_t startRegion = SC_create_face_collector();
        SC_add_faces_rule(startRegion, {m_start});
        tag_t endRegion = SC_create_face_collector();
        SC_add_faces_rule(endRegion, {m_end});
        SMREGION_set_start_region(data, startRegion);
        SMREGION_set_end_region(data, endRegion);
        // The second list holds the curves to carry onto the end plane. It is empty here, and a
        // test that needs curves sets the inputs again before committing.
        SMREGION_set_inputs(data, {m_start}, {});
        SMREGION_remove_boundary_conditions(data);
        // The start point lies on the saddle, since the height at the middle of a bilinear patch
        // is the mean of its corners: (60 + 0 + 60 + 0) / 4 = 30.
        if (withCondition)
            SMREGION_add_boundary_condition(data, "bc1", fRegion_Point(500, 200, 30), fRegion_Point(500, 200, 500));
        for (int i = 0; i < SMREGION_LAYERS; ++i) SMREGION_set_output_layer(data, i, 61);
        // The material has to exist before its thickness is set; without it the setter raises
        // SMREGION_ERR_NO_MATERIAL.
        SMREGION_create_material(data);
        SMREGION_set_material_thickness(data, thickness);
        // The factor is stored as the tag of an expression, not as a number. A null string leaves
        // it unset, which the failure cases use.
        if (neutralFactor)
            SMREGION_set_material_value(
                data, SMREGION_MATERIAL_neutral_factor,
                OM_ask_object_tag(EXP_create_sys_exp_with_units_all_errors(OM_ask_object_tag(m_part), neutralFactor, nullptr)));
        // Widths likewise need the options to exist first, or their setter raises
        // SMREGION_ERR_NO_OPTIONS.
        SMREGION_create_options(data);
        SMREGION_set_option_switch(data, 0, true);
        SMREGION_set_option_width(data, 2, 5.4);
        // The two slots get different widths, so a mix-up of indices would show when they are read
        // back.
        SMREGION_set_option_width(data, 0, 1.8);
        return parms;
    }

    // The code comes from the apply step alone. The record is returned even when that step fails,
    // so a caller can check what the failure left on it.
    FEATURE_RECORD* Commit(Vemo::SMREGION_parms* parms, int* code) {
        FEATURE_RECORD* record = nullptr;
        CM_create_frec_using_parms(m_cm, parms, &record);
        CM_include_frec(record, true);
        *code = CM_apply_frec(record, true);
        return record;
    }

    std::string m_path;
    PART_part* m_part = nullptr;
    Vemo::CM_part* m_cm = nullptr;
    double m_scale = 1;
    tag_t m_start = NULL_TAG, m_end = NULL_TAG;
};

TEST_F(FormingRegionFixture, DoublyCurvedBSurfaceDevelopsOntoTheEndPlaneAndKeepsItsMapAfterReopening) {
    // The area the flattening keeps of the face, measured on its own.
    std::vector<FLAT_face_result_s> own;
    QG_AXIS2_sf_t frame{};
    frame.axis[2] = 1;
    frame.ref_direction[0] = 1;
    // The kernel face is flattened directly, without a region feature, which gives an independent
    // value for the area the feature should produce.
    FLAT_unroll_faces({TOPOL_ask_kernel_entity(m_start)}, frame, &own);
    ASSERT_EQ(own.size(), 1u);
    const double ratio = own[0].area_ratio;
    // With a ratio of 1 the later comparison could not tell a developed area from an unchanged
    // one.
    EXPECT_GT(std::fabs(ratio - 1.0), 1e-6) << "the saddle does not develop exactly";
    // This has to be measured now, because the saddle's tag belongs to the part that is closed
    // below.
    const double saddleArea = fRegion_Area(TOPOL_ask_kernel_entity(m_start)) / (m_scale * m_scale);

    int code = 0;
    FEATURE_RECORD* record = Commit(MakeRegion(), &code);
    ASSERT_EQ(code, 0);
    PART_save(m_part);
    PART_close_all();

    PART_part* reopened = PART_open(m_path);
    ASSERT_TRUE(reopened);
    // The old pointer belongs to the closed part. Clearing it keeps the assertion after the loop
    // from passing when no region is found.
    record = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(reopened)))
        if (SMREGION_is_region(r)) record = r;
    ASSERT_TRUE(record);
    const double k = PART_ask_kernel_scale(reopened);
    const tag_t body = FREC_ask_kernel_body(record);
    ASSERT_NE(body, NULL_TAG);
    std::vector<std::pair<tag_t, tag_t>> map = SMREGION_ask_parent_child_map(record);
    // One start face gives one pair of parent and child.
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(TOPOL_ask_body(map[0].first) != NULL_TAG, true) << "the parent is the saddle's host face";
    // The child is a kernel face and can be measured as it is, whereas the parent is a host face.
    const double flatArea = fRegion_Area(map[0].second) / (k * k);
    EXPECT_NEAR(flatArea, saddleArea * ratio, 1e-6 * saddleArea);
    // A flat plate's volume is its area times its thickness of 12; the tolerance is a millionth of
    // that.
    EXPECT_NEAR(fRegion_Volume(body) / (k * k * k), flatArea * 12, 1e-6 * flatArea * 12);
    // The child lies in the end plane, 500 up; the body below it.
    double n[3];
    kt::Normal(map[0].second, n);
    EXPECT_NEAR(std::fabs(n[2]), 1.0, 1e-9);
    QG_BOX_t box;
    QG_TOPOL_find_box(body, &box);
    EXPECT_NEAR(box.coord[5] / k, 500, 1e-3);
    // The low side is 500 - 12 = 488, so the whole thickness lies on the saddle's side of the end
    // plane.
    EXPECT_NEAR(box.coord[2] / k, 488, 1e-3);
    // The data came back as it was set.
    auto* parms = static_cast<Vemo::SMREGION_parms*>(record->GetParms());
    const Vemo::SMREGION_pdata* data = SMREGION_ask_pdata(parms);
    ASSERT_TRUE(data);
    EXPECT_DOUBLE_EQ(SMREGION_ask_material_thickness(data), 12);
    EXPECT_EQ(SMREGION_ask_output_layer(data, 2), 61);
    EXPECT_TRUE(SMREGION_ask_option_switch(data, 0));
    // MakeRegion turns on switch 0 alone, so this one still has its initial value.
    EXPECT_FALSE(SMREGION_ask_option_switch(data, 1));
    EXPECT_DOUBLE_EQ(SMREGION_ask_option_width(data, 2), 5.4);
    EXPECT_DOUBLE_EQ(SMREGION_ask_option_width(data, 0), 1.8);
    tag_t from = NULL_TAG, to = NULL_TAG;
    EXPECT_TRUE(SMREGION_ask_boundary_condition(data, "bc1", &from, &to));
    EXPECT_EQ(SMREGION_ask_boundary_condition_count(data), 1);
    double at[3];
    ASSERT_TRUE(POINT_ask(to, at));
    // The position is read through the tag stored in the condition, which shows that the reference
    // to the point survived reopening as well as the name.
    EXPECT_DOUBLE_EQ(at[2], 500);
    EXPECT_TRUE(SMREGION_ask_output_curves(record).empty());
}

TEST_F(FormingRegionFixture, AnInputCurveOnTheStartFacesIsCarriedOntoTheEndPlane) {
    // The saddle's middle line y = 200 is straight (z = 30 along it) and is
    // the line the development keeps the arc lengths of: 1000 long on the
    // end plane, over the same middle.
    Vemo::SMREGION_parms* parms = MakeRegion();
    // The line lies on the saddle: at x = 0 the corner heights 60 and 0 average 30, and at x =
    // 1000 the heights 0 and 60 do too.
    const double a[3] = {0, 200, 30}, b[3] = {1000, 200, 30};
    const tag_t line = CURVE_create_line(a, b);
    SMREGION_set_inputs(SMREGION_ask_pdata(parms), {m_start}, {line});
    int code = 0;
    Commit(parms, &code);
    ASSERT_EQ(code, 0);
    PART_save(m_part);
    PART_close_all();
    PART_part* reopened = PART_open(m_path);
    FEATURE_RECORD* record = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(reopened)))
        if (SMREGION_is_region(r)) record = r;
    ASSERT_TRUE(record);
    const double k = PART_ask_kernel_scale(reopened);
    const std::vector<tag_t> curves = SMREGION_ask_output_curves(record);
    ASSERT_EQ(curves.size(), 1u);
    // This is the layer MakeRegion gives to each output slot.
    EXPECT_EQ(PART_ask_layer(curves[0]), 61);
    const tag_t kc = CURVE_ask_kernel_curve(curves[0]);
    QG_INTERVAL_t range{};
    // The range marks the part of the kernel curve that belongs to the host curve, and both the
    // length and the samples below are taken over it.
    CURVE_ask_interval(curves[0], range.value);
    double length = 0;
    QG_CURVE_find_length(kc, range, &length);
    EXPECT_NEAR(length / k, 1000, 1e-6 * 1000);
    // Five evenly spaced samples, ends included, show that the curve lies in the plane along its
    // length and not just where it starts and stops.
    for (int i = 0; i <= 4; ++i) {
        double p[3];
        QG_CURVE_eval(kc, range.value[0] + (range.value[1] - range.value[0]) * i / 4, 0, p);
        EXPECT_NEAR(p[2] / k, 500, 1e-6) << i;
    }
}

TEST_F(FormingRegionFixture, BuildsThatCannotDevelopFailAndLeaveNoBody) {
    struct Case {
        const char* name;
        // A function, so a row's parameters are made only when the row runs.
        std::function<Vemo::SMREGION_parms*()> parms;
        int code;
    };
    const Case cases[] = {
        {"no boundary condition", [&] { return MakeRegion(false); }, SM_ERR_REGION_FAILED},
        {"an input curve off the start faces",
         [&] {
             Vemo::SMREGION_parms* p = MakeRegion();
             // The saddle's corner above (0, 0) is at height 60, so this line at z = 0 runs well
             // below the start face.
             const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
             SMREGION_set_inputs(SMREGION_ask_pdata(p), {m_start}, {CURVE_create_line(a, b)});
             return p;
         },
         SM_ERR_REGION_FAILED},
        {"no region data", [&] { return SMREGION_create_parms(); }, SMREGION_ERR_NO_PDATA},
        {"no neutral factor", [&] { return MakeRegion(true, 12, nullptr); }, SM_ERR_REGION_FAILED},
        {"a neutral factor beyond the thickness", [&] { return MakeRegion(true, 12, "1.5"); }, SM_ERR_REGION_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int code = 0;
        FEATURE_RECORD* record = Commit(c.parms(), &code);
        EXPECT_EQ(code, c.code);
        // A failed apply still hands back a record, and that record must carry no body.
        EXPECT_EQ(FREC_ask_kernel_body(record), NULL_TAG);
    }
}

TEST_F(FormingRegionFixture, ValuesOutsideTheirRangesAndMissingMaterialAreRefused) {
    Vemo::SMREGION_parms* parms = SMREGION_create_parms();
    Vemo::SMREGION_pdata* data = SMREGION_create_pdata(parms);
    EXPECT_EQ(SMREGION_create_pdata(parms), data) << "made once";
    // These two checks must stay ahead of the create calls below, because they depend on the
    // material and the options not existing yet.
    EXPECT_EQ(kt::CodeOf([&] { SMREGION_set_material_thickness(data, 10); }), SMREGION_ERR_NO_MATERIAL);
    EXPECT_EQ(kt::CodeOf([&] { SMREGION_set_option_width(data, 0, 1); }), SMREGION_ERR_NO_OPTIONS);
    SMREGION_create_material(data);
    SMREGION_create_options(data);
    EXPECT_EQ(kt::CodeOf([&] { SMREGION_set_material_thickness(data, 0); }), SM_ERR_BAD_VALUE);
    // Slots count from 0, and 2 is in use elsewhere in these tests, so 3 is the first index past
    // the end.
    EXPECT_EQ(kt::CodeOf([&] { SMREGION_set_output_layer(data, 3, 1); }), SM_ERR_BAD_VALUE);
    // Output layers have a tighter limit than the layers of entities, which can be moved to 257.
    EXPECT_EQ(kt::CodeOf([&] { SMREGION_set_output_layer(data, 0, 257); }), SM_ERR_BAD_VALUE);
    EXPECT_EQ(kt::CodeOf([&] { SMREGION_set_option_width(data, 1, -1); }), SM_ERR_BAD_VALUE);
    EXPECT_EQ(kt::CodeOf([&] { SMREGION_add_boundary_condition(data, "bc1", NULL_TAG, NULL_TAG); }), SM_ERR_BAD_VALUE);
    // The refused condition must not have been stored under its name. Null output pointers are
    // accepted when only its existence matters.
    EXPECT_FALSE(SMREGION_ask_boundary_condition(data, "bc1", nullptr, nullptr));
}

TEST_F(FormingRegionFixture, UndoTakesBackTheDataAndTheRecord) {
    Vemo::SMREGION_parms* parms = MakeRegion();
    Vemo::SMREGION_pdata* data = SMREGION_ask_pdata(parms);
    // The mark is set after MakeRegion, so undoing returns to the values set there (12, 61 and
    // "bc1") and not to empty data.
    const int mark = UNDO_ZAN_set_mark(1, "forming region");
    SMREGION_set_material_thickness(data, 20);
    SMREGION_set_output_layer(data, 1, 7);
    SMREGION_remove_boundary_conditions(data);
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    EXPECT_DOUBLE_EQ(SMREGION_ask_material_thickness(data), 12);
    EXPECT_EQ(SMREGION_ask_output_layer(data, 1), 61);
    EXPECT_TRUE(SMREGION_ask_boundary_condition(data, "bc1", nullptr, nullptr));

    const int before = UNDO_ZAN_set_mark(1, "region record");
    int code = 0;
    Commit(parms, &code);
    ASSERT_EQ(code, 0);
    UNDO_ZAN_undo_to_mark(before, nullptr);
    // What SetUp made lies before the mark and is not undone, so the test looks for region records
    // instead of expecting an empty history.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(m_cm)) EXPECT_FALSE(SMREGION_is_region(r));
}

}  // namespace
