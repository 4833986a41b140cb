// Basic-design utilities on plain geometry.
#include <gtest/gtest.h>

#include "../core/ship_fixture.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/error.h"
#include "vemo/kernel.h"

using namespace Vemo;
namespace BDU = Vemo::Ship::BasicDesign::Utils;

namespace {

TEST(BasicDesignUtils, ALineBetweenPointsRunsFromTheStartOverTheirDistance) {
    KEELFORM_init_zanqkun();
    struct Case {
        Math::Point3 start, end;
        double length;  // 0: refused
    } cases[] = {
        {{1, 2, 3}, {1 + 1e-11, 2, 3}, 0},
        {{1, 2, 3}, {1, 2, 3}, 0},
        {{0, 0, 0}, {1e-9, 0, 0}, 1e-9},
        {{1, 1, 1}, {4, 5, 1}, 5},
    };
    for (const Case& c : cases) {
        double interval[2] = {-1, -1};
        tag_t line = NULL_TAG;
        const int code = ShipFx::CodeOf([&] { line = BDU::CreateCurveFromPoints(c.start, c.end, interval); });
        if (c.length == 0) {
            EXPECT_EQ(code, 670368) << c.end.x;
            EXPECT_EQ(line, NULL_TAG);
            continue;
        }
        ASSERT_EQ(code, 0) << c.length;
        EXPECT_EQ(interval[0], 0);
        EXPECT_NEAR(interval[1], c.length, c.length * 1e-9);
        double from[3], to[3];
        QG_INTERVAL_t range = {{interval[0], interval[1]}};
        ASSERT_EQ(QG_CURVE_eval(line, range.value[0], 0, from), 0);
        ASSERT_EQ(QG_CURVE_eval(line, range.value[1], 0, to), 0);
        EXPECT_NEAR(from[0], c.start.x, 1e-12);
        EXPECT_NEAR(to[0], c.end.x, 1e-9 * c.length + 1e-15);
        EXPECT_NEAR(to[1], c.end.y, 1e-9 * c.length + 1e-15);
        QG_ENTITY_delete(1, &line);
    }
}

}  // namespace
