// A test under the sanitizers must fail on a report, not print it and pass:
// UBSan goes on after a report unless the program's settings say otherwise,
// and the leak check must still run at exit once it runs after the
// libraries' destructors.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <thread>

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

TEST(SanitizerSettings, ALeakFailsTheProgramAtExit) {
    EXPECT_EXIT(
        {
            // Lost in a thread that has ended: no stack the check scans
            // holds a stale copy of the pointer.
            std::thread([] { new int[16]; }).join();
            std::exit(0);
        },
        testing::KilledBySignal(SIGABRT), "LeakSanitizer: detected memory leaks");
}

}  // namespace
