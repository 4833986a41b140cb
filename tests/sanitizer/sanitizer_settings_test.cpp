// A test under the sanitizers must fail on a report, not print it and pass:
// UBSan goes on after a report unless the program's settings say otherwise.
#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(SanitizerSettings, AnUndefinedOperationStopsTheProgram) {
    EXPECT_DEATH(
        {
            // volatile: the compiler cannot fold the overflow away.
            volatile int biggest = INT_MAX;
            volatile int sum = biggest + 1;
            (void)sum;
        },
        "runtime error: signed integer overflow");
}

}  // namespace
