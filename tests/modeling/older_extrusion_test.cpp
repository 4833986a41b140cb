// Older extruded features on a plate 100 x 100 x 10 mm (z from 0 to 10): a
// profile's own curves extruded and cut out of the plate, the profile given
// a section that keeps the cut, the direction attribute and object, the
// face labels a cut leaves, a boolean of the extruded solid, and the part
// file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../kernel/kernel_ops_fixtures.h"
#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_attribute.h"
#include "vemo/part.h"
#include "vemo/profile.h"
#include "vemo/sc.h"
#include "vemo/sweep_extruded.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

class OlderExtrusion : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_file = ::testing::TempDir() + "older_extrusion.prt";
        m_part = PART_create_part(m_file.c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
        const double origin[3] = {-50, -50, 0}, corner[3] = {50, 50, 10};
        m_plate = BLOCK_create(m_cm, BLOCK_KIND_TWO_POINTS, origin, corner);
    }
    void TearDown() override { PART_close_all(); }

    static double Volume(tag_t body) { return kt::Volume(SOLID_ask_kernel_body(body)) * 1e9; }
    // A profile made before sections: the four sides of a 30 x 20 rectangle
    // round the origin in the plane z = 0, in this order: -y, +x, +y, -x.
    CM_profile* OldProfile() {
        const double p[4][3] = {{-15, -10, 0}, {15, -10, 0}, {15, 10, 0}, {-15, 10, 0}};
        m_sides.clear();
        for (int i = 0; i < 4; ++i) m_sides.push_back(CURVE_create_line(p[i], p[(i + 1) % 4]));
        CM_profile* profile = CMP_create();
        CMP_set_curves(profile, m_sides);
        return profile;
    }
    SWEEP_extruded_inputs_s Cut(CM_profile* profile, const char* start, const char* end) {
        SWEEP_extruded_inputs_s in;
        in.profile = profile;
        in.startText = start;
        in.endText = end;
        in.distanceTolerance = 0.01;
        in.booleanType = EXTRUDE_BOOLEAN_SUBTRACT;
        in.target = FREC_ask_body(m_plate);
        return in;
    }
    // The label of the plate's face through the point (mm), -1 for none.
    int LabelAt(tag_t body, double x, double y, double z, FEATURE_RECORD** owner) {
        const double at[3] = {x * 1e-3, y * 1e-3, z * 1e-3};
        for (tag_t face : BODY_ask_faces(body)) {
            tag_t kernel = TOPOL_ask_kernel_entity(face);
            int result = 0;
            QG_range_1_t range{};
            if (QG_TOPOL_range_vector(kernel, at, nullptr, &result, &range) == 0 && range.distance < 1e-9)
                return FREF_ask_face_label_of_face(kernel, owner, nullptr);
        }
        return -1;
    }

    std::string m_file;
    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
    FEATURE_RECORD* m_plate = nullptr;
    std::vector<tag_t> m_sides;
};

const double kPlate = 100.0 * 100 * 10;

// The profile's own curves cut a pocket 5 deep from below; each wall carries
// the lateral label of its side and the floor the end label. Given a section,
// the profile keeps the cut; the direction attribute turns it.
TEST_F(OlderExtrusion, CutsFromTheProfileItsSectionAndItsDirection) {
    const tag_t plate = FREC_ask_body(m_plate);
    CM_profile* profile = OldProfile();
    FEATURE_RECORD* cut = SWEEP_create_extruded(m_cm, Cut(profile, "-10", "5"));
    ASSERT_TRUE(SWEEP_is_an_extruded_frec(cut));
    EXPECT_EQ(SWEEP_ask_profile(cut), profile);
    EXPECT_FALSE(CMP_has_section_builder(profile));
    EXPECT_NEAR(Volume(plate), kPlate - 30.0 * 20 * 5, 1e-3);
    struct Wall {
        double x, y;
        int label;
    } walls[] = {{0, -10, 1}, {15, 0, 2}, {0, 10, 3}, {-15, 0, 4}};
    for (const Wall& w : walls) {
        FEATURE_RECORD* owner = nullptr;
        EXPECT_EQ(LabelAt(plate, w.x, w.y, 2.5, &owner), w.label) << w.x << "," << w.y;
        EXPECT_EQ(owner, cut);
    }
    EXPECT_EQ(LabelAt(plate, 0, 0, 5, nullptr), SWEEP_LABEL_END);
    EXPECT_EQ(SWEEP_ask_lateral_labels(cut), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(FREC_ask_top_target_of_frec(cut), plate);

    // Converted, the profile's section holds its curves and the cut stays.
    ASSERT_EQ(CMP_cnvt_old_profile_by_add_section(profile, 0.01, 0.01, 0.5), 0);
    const std::vector<tag_t> sections = CMP_ask_section_builder(profile);
    ASSERT_EQ(sections.size(), 1u);
    std::vector<std::vector<tag_t>> output = SC_section_ask_output(sections[0]);
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(output[0].size(), 4u);
    ASSERT_EQ(CMP_cnvt_old_profile_by_add_section(profile, 0.01, 0.01, 0.5), 0);
    EXPECT_EQ(CMP_ask_section_builder(profile), sections);
    FREC_mark_out_of_date(cut);
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(Volume(plate), kPlate - 30.0 * 20 * 5, 1e-3);

    // Turned down, the same limits reach from z = 10 to z = -5: a hole.
    const double down[3] = {0, 0, -1};
    OM::OM_set_reals(cut->GetParms(), SWEEP_extruded_parms::ext_dirAttId, 3, down);
    FREC_mark_out_of_date(cut);
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(Volume(plate), kPlate - 30.0 * 20 * 10, 1e-3);
    EXPECT_EQ(LabelAt(plate, 0, -10, 5, nullptr), 1);

    // The limits are the extrusion's expressions.
    EXP_expression *start = nullptr, *end = nullptr;
    SWEEP_ask_limits(cut, &start, &end);
    ASSERT_TRUE(start && end);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(start), -10);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(end), 5);
}

// A direction object leads the attribute, and the part file keeps the
// profile's curves, the labels given and the cut.
TEST_F(OlderExtrusion, DirectionObjectLeadsAndThePartFileKeepsIt) {
    SWEEP_extruded_inputs_s in = Cut(OldProfile(), "-1", "5");
    const double at[3] = {0, 0, 0}, up[3] = {0, 0, 1}, aside[3] = {1, 0, 0};
    in.directionObject = DIRR_create_doubles(at, up);
    for (int i = 0; i < 3; ++i) in.direction[i] = aside[i];
    in.lateralLabels = {11, 12, 13, 14};
    FEATURE_RECORD* cut = SWEEP_create_extruded(m_cm, in);
    EXPECT_NEAR(Volume(FREC_ask_body(m_plate)), kPlate - 30.0 * 20 * 5, 1e-3);
    EXPECT_EQ(LabelAt(FREC_ask_body(m_plate), 15, 0, 2.5, nullptr), 12);
    const std::string name = FREC_ask_name(cut).str();

    PART_save(m_part);
    PART_close_all();
    m_part = PART_open(m_file);
    ASSERT_TRUE(m_part);
    m_cm = PART_ask_cm_part_of_part_p(m_part);
    cut = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(m_cm))
        if (SWEEP_is_an_extruded_frec(r)) cut = r;
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(CMP_ask_curves(SWEEP_ask_profile(cut)).size(), 4u);
    EXPECT_EQ(SWEEP_ask_lateral_labels(cut), (std::vector<int>{11, 12, 13, 14}));
    tag_t plate = NULL_TAG;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(m_cm))
        if (BLOCK_is_block(r)) plate = FREC_ask_body(r);
    FREC_mark_out_of_date(cut);
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(Volume(plate), kPlate - 30.0 * 20 * 5, 1e-3);
}

// Without a boolean of its own the extrusion is a solid, which a boolean
// subtracts; the boolean's result keeps the extrusion's labels, and its
// target is the boolean's top target.
TEST_F(OlderExtrusion, BooleanOfTheSolidKeepsItsLabels) {
    SWEEP_extruded_inputs_s in = Cut(OldProfile(), "-10", "5");
    in.booleanType = EXTRUDE_BOOLEAN_NONE;
    in.target = NULL_TAG;
    FEATURE_RECORD* tool = SWEEP_create_extruded(m_cm, in);
    ASSERT_NE(FREC_ask_body(tool), NULL_TAG);
    EXPECT_NEAR(Volume(FREC_ask_body(tool)), 30.0 * 20 * 15, 1e-3);
    BOOLEAN_data_s data;
    data.target = FREC_ask_body(m_plate);
    data.tools = {FREC_ask_body(tool)};
    data.operation = BOOLEAN_SUBTRACT;
    FEATURE_RECORD* boolean = BOOLEAN_create(m_cm, data);
    EXPECT_EQ(FREC_ask_top_target_of_frec(boolean), FREC_ask_body(m_plate));
    EXPECT_EQ(FREC_ask_top_target_of_frec(tool), NULL_TAG);
    const tag_t result = FREC_ask_body(boolean);
    EXPECT_NEAR(Volume(result), kPlate - 30.0 * 20 * 5, 1e-3);
    FEATURE_RECORD* owner = nullptr;
    EXPECT_EQ(LabelAt(result, -15, 0, 2.5, &owner), 4);
    EXPECT_EQ(owner, tool);
}

// Inputs it cannot be made from; nothing is left made.
TEST_F(OlderExtrusion, RefusesWhatItCannotExtrude) {
    const double zero[3] = {0, 0, 0};
    struct Case {
        const char* what;
        bool profile, curves, zeroDirection;
        int boolean;
        int code;
    } cases[] = {
        {"no profile", false, false, false, EXTRUDE_BOOLEAN_SUBTRACT, ERROR_INVALID_ARGUMENT},
        {"zero direction", true, true, true, EXTRUDE_BOOLEAN_SUBTRACT, MODL_ERR_BAD_VECTOR},
        {"unknown boolean", true, true, false, 1, ERROR_INVALID_ARGUMENT},
        {"no curves", true, false, false, EXTRUDE_BOOLEAN_SUBTRACT, EXTRUDE_ERR_NO_SHEET},
    };
    for (const Case& c : cases) {
        const std::size_t before = FREC_ask_all_frecs_of_part(m_cm).size();
        SWEEP_extruded_inputs_s in = Cut(c.curves ? OldProfile() : CMP_create(), "-10", "5");
        if (!c.profile) in.profile = nullptr;
        if (c.zeroDirection) std::copy(zero, zero + 3, in.direction);
        in.booleanType = c.boolean;
        int code = 0;
        try {
            SWEEP_create_extruded(m_cm, in);
        } catch (Error::Exception& e) {
            code = e.askCode();
            e.Acknowledge();
        }
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm).size(), before) << c.what;
    }
    EXPECT_EQ(CMP_cnvt_old_profile_by_add_section(CMP_create(), 0.01, 0.01, 0.5), CMP_ERR_NO_CURVES);
    EXPECT_EQ(CMP_cnvt_old_profile_by_add_section(nullptr, 0.01, 0.01, 0.5), ERROR_NULL_PTR);
    EXPECT_FALSE(SWEEP_is_an_extruded_frec(m_plate));
    int code = 0;
    try {
        SWEEP_ask_profile(m_plate);
    } catch (Error::Exception& e) {
        code = e.askCode();
        e.Acknowledge();
    }
    EXPECT_EQ(code, SWEEP_ERR_NOT_EXTRUDED);
}

}  // namespace
