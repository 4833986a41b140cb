// Angles between vectors about a reference axis: the full turn, parallel
// vectors that rounding leaves a hair apart, and bad vectors.
#include <gtest/gtest.h>

#include <cmath>

#include "../part/error_code.h"
#include "vemo/modeling.h"

namespace vector_angle_test {

// The expected angles are built from this in radians, and the turns past half a circle, such as 3
// * kPi / 2, are written as positive values, not negative ones.
const double kPi = 3.14159265358979323846;

TEST(VectorAngle, CounterclockwiseAboutTheReferenceFromZeroToAFullTurn) {
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    // Seen from below, nearlyX lies 1e-14 clockwise of x, so a plain wrap to a positive angle
    // would give almost 2 * kPi. The 1e-12 tolerance cannot hide that. The lengths 2 and sqrt(2)
    // show that size does not matter.
    const double nearlyX[3] = {1, 1e-14, -1e-14}, minusX[3] = {-2, 0, 0}, diagonal[3] = {1, -1, 0};
    struct Case {
        const char* what;
        // A null ccw leaves no side to count from: the diagonal then gives kPi / 4, not 7 * kPi /
        // 4.
        const double *from, *to, *ccw;
        double angle;
    } cases[] = {
        {"a quarter turn", x, y, z, kPi / 2},
        {"the same quarter turn seen from below", x, y, down, 3 * kPi / 2},
        {"the same direction", x, x, z, 0},
        {"parallel up to rounding, either side", x, nearlyX, down, 0},
        {"opposite", x, minusX, z, kPi},
        {"clockwise an eighth", x, diagonal, z, 2 * kPi - kPi / 4},
        {"no reference", x, diagonal, nullptr, kPi / 4},
    };
    for (const Case& c : cases) EXPECT_NEAR(VEC3_angle_between(c.from, c.to, c.ccw), c.angle, 1e-12) << c.what;
    const double zero[3] = {0, 0, 0}, nan[3] = {NAN, 0, 0};
    EXPECT_EQ(CodeOf([&] { VEC3_angle_between(zero, x, z); }), MODL_ERR_BAD_VECTOR);
    EXPECT_EQ(CodeOf([&] { VEC3_angle_between(x, nan, z); }), MODL_ERR_BAD_VECTOR);
}

}  // namespace vector_angle_test
