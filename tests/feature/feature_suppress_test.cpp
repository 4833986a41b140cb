// Suppressing a list of features: all of them, or none when one of them
// cannot be suppressed.
#include <gtest/gtest.h>

#include "block_feature.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_suppress.h"
#include "vemo/part.h"

using namespace Vemo;
using Fx::MakeBlock;

namespace {

TEST(FeatureSuppress, AListIsSuppressedAllOrNothing) {
    Fx::RegisterBlock();
    PART_part* part = PART_create_part((::testing::TempDir() + "suppress.prt").c_str(), PART_UNITS_METRIC);
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    FEATURE_RECORD* a = MakeBlock(cm, "10");
    FEATURE_RECORD* b = MakeBlock(cm, "20");
    FEATURE_RECORD* fixed = MakeBlock(cm, "30", nullptr, Fx::FixedBlockClassId);
    int code = 0;
    try {
        SUP_suppress_feature_list({a, fixed, b});
    } catch (Error::Exception& e) {
        code = e.askCode();
        e.Acknowledge();
    }
    EXPECT_EQ(code, FEATURE_ERR_CANNOT_SUPPRESS);
    EXPECT_FALSE(FREC_is_suppressed(a));
    EXPECT_FALSE(FREC_is_suppressed(b));

    FREC_suppress(b, true);
    SUP_suppress_feature_list({a, nullptr, b});
    EXPECT_TRUE(FREC_is_suppressed(a));
    EXPECT_TRUE(FREC_is_suppressed(b));
    EXPECT_FALSE(FREC_is_suppressed(fixed));
    PART_close_all();
}

}  // namespace
