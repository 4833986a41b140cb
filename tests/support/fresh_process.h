// How the tests of one program stay apart when the program runs whole.
//
// ctest runs each suite of a test program in a process of its own; a
// program run whole runs every suite, one after the other, in one process.
// Two things make the whole run give each suite the start ctest gives it:
//
// - After each suite, the settings tests change for what they check are put
//   back as the program started with them: the environment (a configuration
//   folder, a defaults file), the working folder and the host's built-in
//   customer defaults; the parts the suite left open are closed, which also
//   resets the module's caches through the part-close path.
// - A test about what a process does first (the module's start-up, a class's
//   first registration, what the kernel session holds at its start) asks for
//   a fresh process: it goes on where it is when it is the first test of its
//   process, and otherwise runs again, alone, in a new run of the program,
//   whose outcome becomes its own.
#pragma once

namespace keelform_test {

// What a test program returns when every test it ran was skipped and none
// failed (tests/CMakeLists.txt gives ctest the same code).
constexpr int kAllSkippedCode = 77;

// Installs the suite-by-suite reset; the test programs' main calls it once,
// after GoogleTest is initialised and before any test runs. Returns false
// when the settings could not be recorded.
bool InstallSuiteIsolation();

// True when a reset after a suite failed (a part would not close): the
// program then fails.
bool SuiteIsolationFailed();

enum class FreshRun {
    HERE,     // the test goes on in this process
    RAN,      // the test ran in a new process; its outcome is reported
    SKIPPED,  // the test ran in a new process and skipped itself there
};
FreshRun RunInAFreshProcess();

}  // namespace keelform_test

// The first statement of a test that needs a process where nothing ran
// before it.
#define KEELFORM_TEST_IN_A_FRESH_PROCESS()                                           \
    switch (::keelform_test::RunInAFreshProcess()) {                                \
        case ::keelform_test::FreshRun::HERE:                                        \
            break;                                                                   \
        case ::keelform_test::FreshRun::SKIPPED:                                     \
            GTEST_SKIP() << "skipped in the process of its own it ran in";           \
        case ::keelform_test::FreshRun::RAN:                                         \
            return;                                                                  \
    }
