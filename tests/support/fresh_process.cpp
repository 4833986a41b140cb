/*
 * Records the environment, working folder and built-in defaults at program start, and a GoogleTest
 * listener puts them back after each suite. The same listener counts started tests, and that count
 * decides whether a test asking for a fresh process may go on here. If not, the running executable
 * is spawned again with the recorded environment and folder and a filter naming that one test, and
 * its exit status is turned into the caller's result. Installation has to come before the first
 * test, since both the reset and the rerun read the recorded state.
 */
#include "fresh_process.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vemo/env.h"
#include "vemo/part.h"

extern char** environ;

namespace keelform_test {
namespace {

// The first three fields are written once, at installation; the listener changes testsStarted and
// failed during the run. Once set, failed is not cleared, so one bad reset marks the whole run.
struct StartSettings {
    std::map<std::string, std::string> environment;
    std::map<std::string, std::string> builtins;
    std::string folder;
    int testsStarted = 0;
    bool failed = false;
};

StartSettings& start() {
    static StartSettings s;
    return s;
}

// Splits each entry at its first '=', so "A=b=c" gives the name "A" and the value "b=c"; an entry
// without '=' is left out.
std::map<std::string, std::string> currentEnvironment() {
    std::map<std::string, std::string> out;
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) out[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
    }
    return out;
}

void restoreEnvironment(const std::map<std::string, std::string>& wanted) {
    // Walks a copy, because unsetenv changes the environ array that a direct walk would be
    // reading.
    for (const auto& [name, value] : currentEnvironment())
        if (!wanted.count(name)) unsetenv(name.c_str());
    for (const auto& [name, value] : wanted) {
        const char* now = std::getenv(name.c_str());
        if (!now || value != now) setenv(name.c_str(), value.c_str(), 1);
    }
}

class SuiteIsolation : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ++start().testsStarted; }

    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override {
        StartSettings& s = start();
        // A part that will not close is reported and remembered, but the remaining settings are
        // still put back for the next suite.
        try {
            PART_close_all();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "after the suite %s, its parts would not close: %s\n", suite.name(), e.what());
            s.failed = true;
        }
        restoreEnvironment(s.environment);
        if (chdir(s.folder.c_str()) != 0) {
            std::fprintf(stderr, "after the suite %s, the folder %s cannot be entered again: %s\n", suite.name(),
                         s.folder.c_str(), std::strerror(errno));
            s.failed = true;
        }
        PMAN_set_builtins(s.builtins);
        PMAN_reset();
    }
};

std::string currentTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

bool InstallSuiteIsolation() {
    StartSettings& s = start();
    s.environment = currentEnvironment();
    s.builtins = PMAN_ask_builtins();
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder)) return false;
    s.folder = folder;
    ::testing::UnitTest::GetInstance()->listeners().Append(new SuiteIsolation);
    return true;
}

bool SuiteIsolationFailed() { return start().failed; }

// OnTestStart counts a test before its body runs, so the first test sees 1 and stays here, while
// the third sees 3 and is rerun. The filtered child starts only that test, sees 1 itself and so
// does not spawn again.
FreshRun RunInAFreshProcess() {
    // The new run starts this test first, so it goes on there.
    if (start().testsStarted <= 1) return FreshRun::HERE;
    const std::string test = currentTestName();

    // The program again, in the folder and the environment it started with,
    // running this test alone; its output goes to a file of this process.
    char program[PATH_MAX];
    // readlink writes no terminating zero, so one byte is kept back for it.
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) {
        ADD_FAILURE() << "this program cannot be found to run " << test << " again: " << std::strerror(errno);
        return FreshRun::RAN;
    }
    program[length] = '\0';
    const std::string output =
        ::testing::TempDir() + "fresh_run_" + std::to_string(getpid()) + "_" + std::to_string(start().testsStarted);
    std::vector<std::string> entries;
    for (const auto& [name, value] : start().environment) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    // Pointers are taken only after entries is complete, as a growing vector could move the
    // strings they point into.
    for (std::string& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=" + test;
    std::string colour = "--gtest_color=no";
    char* argv[] = {program, filter.data(), colour.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, start().folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open action, so that stderr joins stdout in the output file.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::fflush(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program << " for " << test << ": " << std::strerror(spawned);
        return FreshRun::RAN;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const std::string ran = slurp(output);
    std::remove(output.c_str());
    // Tested before the general non-zero check, which would report a skip as a failure.
    if (WIFEXITED(status) && WEXITSTATUS(status) == kAllSkippedCode) return FreshRun::SKIPPED;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ADD_FAILURE() << test << " failed in the process of its own it ran in ("
                      << (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                            : "signal " + std::to_string(WTERMSIG(status)))
                      << "):\n"
                      << ran;
    return FreshRun::RAN;
}

}  // namespace keelform_test
