// Every test program runs in a scratch folder of its own. ctest starts many
// programs at once, and tests that write fixed file names (parts, template
// files, rule folders) under one shared temporary folder would overwrite one
// another's files mid-test. GoogleTest's TempDir() follows TEST_TMPDIR, so
// pointing it at a fresh folder per process keeps the names private.
#include <gtest/gtest.h>

#include "fresh_process.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/keelform_test_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* dir = mkdtemp(buffer.data());
    if (!dir) {
        perror("keelform tests: cannot make a scratch folder");
        return 2;
    }
    setenv("TEST_TMPDIR", dir, 1);
    ::testing::InitGoogleTest(&argc, argv);
    if (!keelform_test::InstallSuiteIsolation()) {
        perror("keelform tests: cannot record the settings the program starts with");
        return 2;
    }
    int rc = RUN_ALL_TESTS();
    if (rc == 0 && keelform_test::SuiteIsolationFailed()) rc = 1;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    // ctest runs a suite's tests in one process: when every test that ran was
    // skipped (a locale or a file it needs is missing) and none failed, the
    // run says so with its own code (tests/CMakeLists.txt) instead of passing.
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (rc == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0)
        return keelform_test::kAllSkippedCode;
    return rc;
}
