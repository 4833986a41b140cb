// Suppressing a list of features: all of them, or none when one of them
// cannot be suppressed; one undo step gives them all back, and the list is
// unsuppressed the same way.
#include <gtest/gtest.h>

#include "block_feature.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_suppress.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"

using namespace Vemo;
using Fx::MakeBlock;

namespace {

// Suppresses and unsuppresses features by list, where other tests do it one at a time with
// FREC_suppress. One test puts a feature that refuses into the middle of a list; the other follows
// the undo mark that a list call returns and rolls back to it. There is no fixture, so each test
// registers the block class, makes its own part and closes the parts at its end.
TEST(FeatureSuppress, AListIsSuppressedAllOrNothing) {
    Fx::RegisterBlock();
    PART_part* part = PART_create_part((::testing::TempDir() + "suppress.prt").c_str(), PART_UNITS_METRIC);
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    FEATURE_RECORD* a = MakeBlock(cm, "10");
    FEATURE_RECORD* b = MakeBlock(cm, "20");
    FEATURE_RECORD* fixed = MakeBlock(cm, "30", nullptr, Fx::FixedBlockClassId);
    int code = 0;
    try {
        // The feature that refuses stands between the others, so a list worked through one by one
        // would already have suppressed a.
        SUP_suppress_feature_list({a, fixed, b});
    } catch (Error::Exception& e) {
        code = e.askCode();
        e.Acknowledge();
    }
    EXPECT_EQ(code, FEATURE_ERR_CANNOT_SUPPRESS);
    EXPECT_FALSE(FREC_is_suppressed(a));
    EXPECT_FALSE(FREC_is_suppressed(b));

    FREC_suppress(b, true);
    // A null entry and a feature that is already suppressed are both passed over without an error.
    SUP_suppress_feature_list({a, nullptr, b});
    EXPECT_TRUE(FREC_is_suppressed(a));
    EXPECT_TRUE(FREC_is_suppressed(b));
    EXPECT_FALSE(FREC_is_suppressed(fixed));
    PART_close_all();
}

TEST(FeatureSuppress, AListIsOneUndoStepEachWay) {
    Fx::RegisterBlock();
    PART_part* part = PART_create_part((::testing::TempDir() + "suppress_undo.prt").c_str(), PART_UNITS_METRIC);
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    FEATURE_RECORD* a = MakeBlock(cm, "10");
    FEATURE_RECORD* b = MakeBlock(cm, "20");
    FEATURE_RECORD* c = MakeBlock(cm, "30");
    FREC_suppress(c, true);

    const int marks = UNDO_ZAN_ask_mark_count();
    // The list returns its undo mark, a positive number, or 0 when it changed nothing.
    const int suppressed = SUP_suppress_feature_list({a, b, c});
    ASSERT_GT(suppressed, 0);
    EXPECT_EQ(UNDO_ZAN_ask_mark_count(), marks + 1);
    EXPECT_TRUE(UNDO_ZAN_ask_mark_importance(suppressed));
    EXPECT_TRUE(FREC_is_suppressed(a) && FREC_is_suppressed(b) && FREC_is_suppressed(c));
    // Nothing left to change: no step.
    EXPECT_EQ(SUP_suppress_feature_list({a, b}), 0);

    ASSERT_EQ(UNDO_ZAN_undo_to_mark(suppressed, nullptr), 0);
    UNDO_ZAN_delete_mark(suppressed, nullptr);
    EXPECT_FALSE(FREC_is_suppressed(a));
    EXPECT_FALSE(FREC_is_suppressed(b));
    EXPECT_TRUE(FREC_is_suppressed(c));  // suppressed before the step

    // Of the entries only c is suppressed, which is enough to make a step.
    const int unsuppressed = SUP_unsuppress_feature_list({a, nullptr, c});
    ASSERT_GT(unsuppressed, 0);
    EXPECT_FALSE(FREC_is_suppressed(c));
    ASSERT_EQ(UNDO_ZAN_undo_to_mark(unsuppressed, nullptr), 0);
    UNDO_ZAN_delete_mark(unsuppressed, nullptr);
    EXPECT_TRUE(FREC_is_suppressed(c));
    EXPECT_EQ(SUP_unsuppress_feature_list({a, b}), 0);
    PART_close_all();
}

}  // namespace
