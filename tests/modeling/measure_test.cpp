// Angle measurements: the angle they keep in their expression, that they
// measure again when what they measure moves, and that only they write it.
#include <gtest/gtest.h>

#include "plate_fixtures.h"
#include "vemo/csys.h"
#include "vemo/datum.h"
#include "vemo/datum_csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/measure.h"
#include "vemo/modeling.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/smart_object.h"
#include "vemo/update.h"

namespace measure_test {

using namespace Vemo;
using PlateFx::CodeOf;

// Gives each test a fresh metric part of its own. Parts are closed both before and after a test,
// so no expression, feature or name from one test can reach the next.
class Measures : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_part = PART_create_part((::testing::TempDir() + "measures.prt").c_str(), PART_UNITS_METRIC);
    }
    void TearDown() override { PART_close_all(); }
    // The line starts at the origin, so its end point is also its direction: Line(1, 1, 0) runs at
    // 45 degrees to Line(1, 0, 0).
    static tag_t Line(double x, double y, double z) {
        const double s[3] = {0, 0, 0}, e[3] = {x, y, z};
        return CURVE_create_line(s, e);
    }
    // Valid only between SetUp and TearDown, which closes the part.
    PART_part* m_part = nullptr;
};

TEST_F(Measures, AnglesBetweenObjects) {
    // n2 is not of unit length. Its angle to n1 still comes out as 45 degrees, since cos = 1 /
    // sqrt(2) once the length is divided out.
    const double n1[3] = {0, 0, 1}, n2[3] = {0, 1, 1}, o[3] = {0, 0, 0};
    struct Case {
        const char* what;
        tag_t first, second;
        // Expected degrees. The sense of the objects counts: opposite lines give 180, not 0.
        double angle;
    } cases[] = {
        {"lines", Line(1, 0, 0), Line(1, 1, 0), 45},
        {"opposite lines", Line(1, 0, 0), Line(-1, 0, 0), 180},
        {"planes", DPLANE_create(o, n1), DPLANE_create(o, n2), 45},
        {"line and direction", Line(0, 0, 5), DIRR_create(n1), 0},
    };
    for (const Case& c : cases) {
        tag_t m = MEASURE_create_angle_feature(m_part, c.first, c.second, Exp::UNIT_ANGLE);
        EXPECT_NEAR(EXP_ask_value_of_exp(MEASURE_ask_expression(m)), c.angle, 1e-9) << c.what;
    }
}

TEST_F(Measures, FollowWhatTheyMeasureAndRefuseOtherWriters) {
    const double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, up[3] = {0, 0, 1};
    // x cross y is +Z, so the XY plane's normal starts parallel to "up" and the first angle is 0.
    tag_t csys = DATUM_CSYS_create_feature(CSYS_create(origin, x, y));
    tag_t xy = DATUM_CSYS__ask_feature_components(csys)[DATUM_CSYS_COMPONENT_XY_PLANE];
    tag_t m = MEASURE_create_angle_feature(m_part, xy, DIRR_create(up), Exp::UNIT_ANGLE);
    EXP_expression* e = MEASURE_ask_expression(m);
    EXPECT_NEAR(EXP_ask_value_of_exp(e), 0, 1e-9);
    // The expression's name leads back to the measurement's tag; an unknown name answers NULL_TAG
    // instead of raising an error.
    EXPECT_EQ(MEASURE_get_so_of_name(m_part, EXP_ask_name(e)), m);
    EXPECT_EQ(MEASURE_get_so_of_name(m_part, "no_such_name"), NULL_TAG);

    // A formula naming the measurement follows it too.
    EXP_expression* user = EXP_create_exp(OM_ask_object_tag(m_part), "twice", (std::string(EXP_ask_name(e)) + " * 2").c_str(), "deg");
    // Used as the new Y axis: (1, 0, 0) cross (0, 0, 1) is (0, -1, 0), so the XY plane's normal
    // turns square to "up". The measurement then reads 90 and the formula doubling it 180.
    const double tilted[3] = {0, 0, 1};
    DATUM_CSYS_edit_feature(csys, CSYS_create(origin, x, tilted));
    UPDATE_do_update();
    EXPECT_NEAR(EXP_ask_value_of_exp(e), 90, 1e-9);
    EXPECT_NEAR(EXP_ask_value_of_exp(user), 180, 1e-9);

    EXPECT_EQ(CodeOf([&] { EXP_edit_exp(OM_ask_object_tag(m_part), e, "3"); }), Exp::EXP_ERR_REFUSED);
}

// An edited measurement measures its new objects at the next update; an
// object without a direction is refused before anything changes.
TEST_F(Measures, AnEditedMeasurementMeasuresItsNewObjects) {
    tag_t m = MEASURE_create_angle_feature(m_part, Line(1, 0, 0), Line(1, 1, 0), Exp::UNIT_ANGLE);
    // The angle goes from 45 to 90, so the value read below cannot be the one from creation.
    MEASURE_edit_angle_feature(m, Line(1, 0, 0), Line(0, 0, 1));
    UPDATE_do_update();
    EXPECT_NEAR(EXP_ask_value_of_exp(MEASURE_ask_expression(m)), 90, 1e-9);
    const double at[3] = {1, 2, 3};
    EXPECT_EQ(CodeOf([&] { MEASURE_edit_angle_feature(m, Line(1, 0, 0), POINT_create(at)); }), MEASURE_ERR_BAD_OBJECT);
    // Edits take effect at an update, so one is run after the refusal too: the angle must still be
    // the 90 of the last accepted edit.
    UPDATE_do_update();
    EXPECT_NEAR(EXP_ask_value_of_exp(MEASURE_ask_expression(m)), 90, 1e-9);
    // Both objects are valid lines here; only the target, a line instead of a measurement, is
    // wrong.
    EXPECT_EQ(CodeOf([&] { MEASURE_edit_angle_feature(Line(1, 0, 0), Line(1, 0, 0), Line(0, 1, 0)); }),
              MEASURE_ERR_NOT_MEASURE);
}

TEST_F(Measures, ObjectsWithoutDirectionOrAnotherUnitMakeNothing) {
    const double at[3] = {1, 2, 3};
    // Counts feature records, so the lines and the point made inside the calls below must not
    // change it.
    const int before = static_cast<int>(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)).size());
    EXPECT_EQ(CodeOf([&] { MEASURE_create_angle_feature(m_part, Line(1, 0, 0), POINT_create(at), Exp::UNIT_ANGLE); }),
              MEASURE_ERR_BAD_OBJECT);
    // Both lines have a direction, which leaves the unit as the only reason to refuse.
    EXPECT_EQ(CodeOf([&] { MEASURE_create_angle_feature(m_part, Line(1, 0, 0), Line(0, 1, 0), Exp::UNIT_LENGTH); }),
              ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(static_cast<int>(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)).size()), before);
}

// Smart objects that lose their parameters keep their value and stop
// following their points.
TEST_F(Measures, SmartObjectsWithoutParametersKeepTheirValue) {
    // From a to b the distance is 5 and the direction (0, 0.6, 0.8). Had they followed the point
    // to "moved", they would read 10 and (1, 0, 0).
    const double a[3] = {0, 0, 0}, b[3] = {0, 3, 4}, moved[3] = {10, 0, 0};
    tag_t from = POINT_create(a), to = POINT_create(b);
    tag_t direction = SO_create_direction_two_points(from, to);
    tag_t distance = SO_create_point_distance("span", from, to);
    // The parameters must go before the point moves, as the test is about what the objects hold
    // afterwards.
    SO_delete_parms(direction);
    SO_delete_parms(distance);
    POINT_set_position(to, moved);
    double d[3];
    ASSERT_TRUE(DIRR_ask_direction(direction, d));
    EXPECT_NEAR(d[1], 0.6, 1e-12);
    EXPECT_NEAR(d[2], 0.8, 1e-12);
    EXPECT_FALSE(SO_is_smart_object(direction));
    // The name no longer finds a smart object, yet the expression called "span" lives on with its
    // value.
    EXPECT_EQ(SO_ask_object_of_name(m_part, "span"), NULL_TAG);
    EXP_expression* span = EXP_generic_ask_exp_of_var(OM_ask_object_tag(m_part), "span");
    ASSERT_TRUE(span);
    EXPECT_NEAR(EXP_ask_value_of_exp(span), 5, 1e-12);
    // The direction is no longer smart after the first call, so a second one is an invalid
    // argument.
    EXPECT_EQ(CodeOf([&] { SO_delete_parms(direction); }), ERROR_INVALID_ARGUMENT);
}

// Updated before a feature is built on them, smart objects take their
// moved points' value; other objects are left alone; a direction whose
// points meet is refused.
TEST_F(Measures, AnUpdateBringsSmartObjectsToTheirPointsAndLeavesOtherObjects) {
    // "moved" is b doubled: the distance grows from 5 to 10 while the direction stays (0, 0.6,
    // 0.8).
    const double a[3] = {0, 0, 0}, b[3] = {0, 3, 4}, moved[3] = {0, 6, 8};
    tag_t from = POINT_create(a), to = POINT_create(b);
    tag_t direction = SO_create_direction_two_points(from, to);
    tag_t distance = SO_create_point_distance("reach", from, to);
    EXP_expression* reach = EXP_generic_ask_exp_of_var(OM_ask_object_tag(m_part), "reach");
    ASSERT_TRUE(reach);
    POINT_set_position(to, moved);
    // Moving the point alone does not touch the expression; it holds 5 until SO_update runs.
    EXPECT_NEAR(EXP_ask_value_of_exp(reach), 5, 1e-12);
    const double origin[3] = {0, 0, 0}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const struct {
        const char* what;
        tag_t object;
        // What SO_update returns: true for a smart object, false without an error for anything
        // else, NULL_TAG included.
        bool updated;
    } cases[] = {
        {"a distance", distance, true},
        {"a direction", direction, true},
        {"a datum plane", DPLANE_create_fixed(origin, axes), false},
        {"a point", to, false},
        {"no tag", NULL_TAG, false},
    };
    for (const auto& c : cases) EXPECT_EQ(SO_update(c.object), c.updated) << c.what;
    EXPECT_NEAR(EXP_ask_value_of_exp(reach), 10, 1e-12);
    double d[3];
    ASSERT_TRUE(DIRR_ask_direction(direction, d));
    EXPECT_NEAR(d[1], 0.6, 1e-12);

    // Puts both points at the origin, leaving no vector to take a direction from. SO_update raises
    // an error for this instead of answering false.
    POINT_set_position(to, a);
    EXPECT_EQ(CodeOf([&] { SO_update(direction); }), MODL_ERR_BAD_VECTOR);
}

}  // namespace measure_test
