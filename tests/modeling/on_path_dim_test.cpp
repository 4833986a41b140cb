// On-path dimension builders keep the expression they wrap across a save,
// and points are made on curves at a parameter of their range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "vemo/csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_object.h"
#include "vemo/on_path_dim_builder.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

// One builder wraps an expression and one wraps none. Both go through the same save, and the count
// after the reopen tells them apart.
TEST(OnPathDimensions, WrapTheirExpressionAcrossASave) {
    std::string file = ::testing::TempDir() + "on_path_dim.prt";
    std::remove(file.c_str());
    PART_part* part = PART_create_part(file.c_str(), PART_UNITS_METRIC);
    EXP_expression* e = EXP_create_exp(OM_ask_object_tag(part), "onpath_start", "37.5", "mm");
    OnPathDimBuilder* b = ONPATH_DIM_create(part, e);
    EXPECT_EQ(b->GetExpression(), e);
    EXPECT_DOUBLE_EQ(b->AskValue(), 37.5);
    OnPathDimBuilder* empty = ONPATH_DIM_create(part, nullptr);
    // With no expression to read, the value is 0.0 and nothing is thrown.
    EXPECT_EQ(empty->GetExpression(), nullptr);
    EXPECT_EQ(empty->AskValue(), 0.0);

    // Closing the part ends the use of e, b and empty, so the reopened builders are found by
    // walking the new partition instead.
    PART_save(part);
    PART_close_all();
    part = PART_open(file.c_str());
    int wrapped = 0;
    for (OM::Object* object : OM::OM_ask_partition_objects(PART_ask_partition(part)))
        if (auto* reopened = dynamic_cast<OnPathDimBuilder*>(object)) {
            // The empty builder was saved too. It is passed over here, so a builder that lost its
            // expression in the file would leave the count at 0.
            if (!reopened->GetExpression()) continue;
            ++wrapped;
            EXPECT_DOUBLE_EQ(reopened->AskValue(), 37.5);
        }
    EXPECT_EQ(wrapped, 1);
    PART_close_all();
}

TEST(OnPathDimensions, PointsOnCurvesAtAParameter) {
    PART_create_part((::testing::TempDir() + "on_path_point.prt").c_str(), PART_UNITS_METRIC);
    const double start[3] = {10, 0, 0}, end[3] = {110, 40, 0};
    const tag_t line = CURVE_create_line(start, end);
    const double cases[] = {0.0, 0.25, 1.0};
    for (double t : cases) {
        const tag_t point = POINT_create_on_curve(line, t);
        tag_t curve = NULL_TAG;
        double at[3];
        ASSERT_TRUE(POINT_ON_CURVE_ask(point, &curve, at)) << t;
        EXPECT_EQ(curve, line);
        // The line runs from (10, 0) to (110, 40), so t = 0.25 must give 10 + 25 = 35 and 40 *
        // 0.25 = 10.
        EXPECT_NEAR(at[0], 10 + 100 * t, 1e-9) << t;
        EXPECT_NEAR(at[1], 40 * t, 1e-9) << t;
    }
    // A value just outside each end, and NaN, which compares false with both bounds and would slip
    // past a test written as t < 0 || t > 1.
    const double bad[] = {-0.01, 1.01, std::numeric_limits<double>::quiet_NaN()};
    for (double t : bad) {
        int code = 0;
        try {
            POINT_create_on_curve(line, t);
        } catch (const Error::Exception& e) {
            code = e.askCode();
        }
        EXPECT_EQ(code, ERROR_INVALID_ARGUMENT) << t;
    }
    int code = 0;
    try {
        POINT_create_on_curve(NULL_TAG, 0.5);
    } catch (const Error::Exception& e) {
        code = e.askCode();
    }
    // The test fixes only that a null curve is refused, not the code it is refused with.
    EXPECT_NE(code, 0);
    PART_close_all();
}

}  // namespace
