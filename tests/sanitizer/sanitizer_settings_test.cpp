// A test under the sanitizers must fail on a report, not print it and pass:
// UBSan goes on after a report unless the program's settings say otherwise.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

// Kept out of line and fed from the environment so that the compiler cannot
// fold the overflow away.
__attribute__((noinline)) int AddOne(int value) { return value + 1; }

int BiggestInt() {
    const char* text = std::getenv("KEELFORM_SANITIZER_CHECK_VALUE");
    return text ? std::atoi(text) : INT_MAX;
}

TEST(SanitizerSettings, AnUndefinedOperationStopsTheProgram) {
    EXPECT_DEATH(
        {
            volatile int sum = AddOne(BiggestInt());
            (void)sum;
        },
        "runtime error: signed integer overflow");
}

}  // namespace
