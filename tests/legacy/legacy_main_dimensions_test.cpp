// The main dimensions builder of the earlier build: the fifteen parameters,
// lengths and axes written in full, the edit that keeps the stored ship
// coordinate system, and a failed creation reported through the result.
#include <cmath>

#include "jax_legacy_builders.h"
#include "legacy_fixture.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/jam.h"
#include "vemo/rule_value.h"

using namespace Vemo;
using LegacyFx::LegacyRules;

namespace {

// Turns the work coordinate system about Z. The matrix holds one axis per row, X first, so 45
// degrees gives X as (0.707107, 0.707107, 0). It changes the shared context, so a caller that
// needs the default has to put it back.
void setRotatedWcs(double degrees, double ox, double oy, double oz) {
    const double a = degrees * M_PI / 180.0;
    const double m[9] = {std::cos(a), std::sin(a), 0.0, -std::sin(a), std::cos(a), 0.0, 0.0, 0.0, 1.0};
    const double o[3] = {ox, oy, oz};
    CONTEXT_set_wcs_orientation(m);
    CONTEXT_set_wcs_origin(o);
}

// Gives the nine values as first, first + 1 and so on, so that two swapped parameters show up.
// Starting at 123.456, x_max is 124.456, base is 130.456 and cwl, set last, is 131.456.
void setValues(Ship::MainDimensionsBuilder* b, double first) {
    int (*setters[])(Ship::MainDimensionsBuilder*, double) = {
        JAX_MAIN_DIMENSIONS_BUILDER_set_x_min, JAX_MAIN_DIMENSIONS_BUILDER_set_x_max,
        JAX_MAIN_DIMENSIONS_BUILDER_set_y_max, JAX_MAIN_DIMENSIONS_BUILDER_set_z_min,
        JAX_MAIN_DIMENSIONS_BUILDER_set_z_max, JAX_MAIN_DIMENSIONS_BUILDER_set_app,
        JAX_MAIN_DIMENSIONS_BUILDER_set_fpp,   JAX_MAIN_DIMENSIONS_BUILDER_set_base,
        JAX_MAIN_DIMENSIONS_BUILDER_set_cwl};
    double v = first;
    for (auto set : setters) ASSERT_EQ(set(b, v++), 0);
}

// The order is not that of setValues: cwl stands before base here. The comparisons look at order
// too.
const std::vector<std::string> kMainParameters = {
    "orvoVersion", "categoryLayer", "categoryName", "shipXmin", "shipXmax",   "shipYmax",   "shipZmin",   "shipZmax",
    "cwl",         "base",          "app",          "fpp",      "ShipOrigin", "X_Direction", "Y_Direction"};

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double kZero[3] = {0, 0, 0};

}  // namespace

// Commits under a turned and shifted work coordinate system, reads the stored text, then edits the
// instance under the default one.
TEST_F(LegacyRules, MainDimensionsWriteFifteenParametersWithLengthsAndAxesInFull) {
    setRotatedWcs(45.0, 1.5, -2.25, 0.0);
    auto* b = Ship::MainDimensionsBuilderFactory::Create(Cm(), nullptr);
    ASSERT_NE(b->GetShipBody(), nullptr);
    setValues(b, 123.456);
    ASSERT_EQ(b->commit_feature(nullptr), 0);
    // Reset before anything is read, so the origin and axes found below can come only from the
    // instance and not from the current context.
    CONTEXT_set_wcs_orientation(kIdentity);
    CONTEXT_set_wcs_origin(kZero);
    Reopen();
    EXPECT_EQ(Parameters("root:MainDimension:", kMainParameters), kMainParameters);
    EXPECT_EQ(Eval("root:MainDimension:orvoVersion:"), "1");
    EXPECT_EQ(Eval("root:MainDimension:categoryLayer:"), "200");
    EXPECT_EQ(Eval("root:MainDimension:shipXmin:"), "123.456");
    EXPECT_EQ(Eval("root:MainDimension:shipXmax:"), "124.456");
    EXPECT_EQ(Eval("root:MainDimension:cwl:"), "131.456");
    EXPECT_EQ(Eval("root:MainDimension:base:"), "130.456");
    EXPECT_EQ(Eval("root:MainDimension:ShipOrigin:"), "point(1.5, -2.25, 0.0)");
    EXPECT_EQ(Eval("root:MainDimension:X_Direction:"), "vector(0.707107, 0.707107, 0.0)");
    EXPECT_EQ(Eval("root:MainDimension:Y_Direction:"), "vector(-0.707107, 0.707107, 0.0)");

    // The edit reads the nine values back and keeps the stored coordinate
    // system, whatever the work coordinate system is now; the version stays 1.
    auto* edit = Ship::MainDimensionsBuilderFactory::Create(Cm(), RuleFeature("root:MainDimension:"));
    double v = 0.0;
    ASSERT_EQ(JAX_MAIN_DIMENSIONS_BUILDER_get_x_min(edit, &v), 0);
    EXPECT_DOUBLE_EQ(v, 123.456);
    ASSERT_EQ(JAX_MAIN_DIMENSIONS_BUILDER_get_cwl(edit, &v), 0);
    EXPECT_DOUBLE_EQ(v, 131.456);
    ASSERT_EQ(JAX_MAIN_DIMENSIONS_BUILDER_set_fpp(edit, 9000.0), 0);
    ASSERT_EQ(edit->commit_feature(nullptr), 0);
    // Whole numbers are written with a decimal part as well, 9000.0 and not 9000.
    EXPECT_EQ(Eval("root:MainDimension:fpp:"), "9000.0");
    EXPECT_EQ(Eval("root:MainDimension:ShipOrigin:"), "point(1.5, -2.25, 0.0)");
    EXPECT_EQ(Eval("root:MainDimension:X_Direction:"), "vector(0.707107, 0.707107, 0.0)");
    EXPECT_EQ(Eval("root:MainDimension:orvoVersion:"), "1");
    // The edit updated the stored instance; a second one would make this 2.
    EXPECT_EQ(CountOfClass("orvo_ship_maindimension_01"), 1);
}

// No value is set, yet the zeros are written and not left to class defaults, unlike the empty
// negative side of a frame family.
TEST_F(LegacyRules, ANewInstanceOfZerosStillWritesEveryParameter) {
    CONTEXT_set_wcs_orientation(kIdentity);
    CONTEXT_set_wcs_origin(kZero);
    auto* b = Ship::MainDimensionsBuilderFactory::Create(Cm(), nullptr);
    ASSERT_EQ(b->commit_feature(nullptr), 0);
    EXPECT_EQ(Parameters("root:MainDimension:", kMainParameters), kMainParameters);
    EXPECT_EQ(kMainParameters.size(), 15u);
    EXPECT_EQ(Eval("root:MainDimension:shipYmax:"), "0.0");
    EXPECT_EQ(Eval("root:MainDimension:X_Direction:"), "vector(1.0, 0.0, 0.0)");
}

TEST_F(LegacyRules, AFailedMainDimensionsCreationIsTheCommitsResultAndWritesNothing) {
    setenv("KEELFORM_RULE_PATH", "/nonexistent-folder", 1);
    // The changed path has no effect on rule files already loaded, so they are loaded again. The
    // class is then unknown to the commit.
    KBL_reload_rule_files();
    auto* b = Ship::MainDimensionsBuilderFactory::Create(Cm(), nullptr);
    setValues(b, 1.0);
    // This builder returns the code, where the insert frames builder throws the same one.
    EXPECT_EQ(b->commit_feature(nullptr), KBL_ERR_UNKNOWN_CLASS);
    EXPECT_EQ(Instance("root:MainDimension:"), nullptr);
    EXPECT_EQ(CountOfClass("orvo_ship_parameter"), 0);
}

TEST_F(LegacyRules, WithoutAWorkPartNothingIsWritten) {
    auto* b = Ship::MainDimensionsBuilderFactory::Create(Cm(), nullptr);
    // Taken away only after the builder is made, so it is the commit that meets the missing work
    // part.
    CONTEXT_set_work_part(nullptr);
    try {
        b->commit_feature(nullptr);
        FAIL() << "the commit succeeded";
    } catch (Error::Exception& e) {
        // This failure arrives as an exception, unlike the failed creation above, which is a
        // return value.
        EXPECT_EQ(e.askCode(), JAM_ERR_NO_WORK_PART);
    }
    // Put back first, so that the lookup below has a part to search.
    CONTEXT_set_work_part(m_part);
    EXPECT_EQ(Instance("root:MainDimension:"), nullptr);
}
