// A test program run whole gives each suite the start it has under ctest: the
// settings an earlier suite changed are back as the program started with
// them, and a test that needs a process where nothing ran before it gets one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "fresh_process.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace {

int g_leftByAnEarlierTest = 0;

TEST(FreshProcess, AnEarlierTestLeavesItsMarkInTheProcess) {
    g_leftByAnEarlierTest = 1;
    EXPECT_EQ(g_leftByAnEarlierTest, 1);
}

TEST(FreshProcess, ATestThatAsksForAFreshProcessRunsWhereNothingRanBefore) {
    KEELFORM_TEST_IN_A_FRESH_PROCESS();
    EXPECT_EQ(g_leftByAnEarlierTest, 0);
}

// The two suites below run one after the other in a whole run; the second
// finds what the first changed put back.
const char kVariable[] = "KEELFORM_TEST_SUITE_SETTING";
const char kDefault[] = "PMAN_Keelform_Test_Suite_Setting";

std::string workingFolder() {
    char folder[PATH_MAX];
    return getcwd(folder, sizeof folder) ? folder : "";
}

std::string& folderAtTheStart() {
    static std::string folder;
    return folder;
}

TEST(SuiteSettingsChanged, ByATestOfAnEarlierSuite) {
    folderAtTheStart() = workingFolder();
    setenv(kVariable, "changed", 1);
    PMAN_set_builtin(kDefault, "changed");
    ASSERT_EQ(chdir(::testing::TempDir().c_str()), 0);
    PART_create_part(::testing::TempDir() + "left_open.prt", PART_UNITS_METRIC);
}

TEST(SuiteSettingsPutBack, ForTheNextSuite) {
    EXPECT_EQ(std::getenv(kVariable), nullptr);
    bool unknown = false;
    try {
        SM_free(PMAN_ask_string(kDefault));
    } catch (const Vemo::Error::Exception& e) {
        unknown = e.askCode() == ERROR_PMAN_UNKNOWN_KEY;
    }
    EXPECT_TRUE(unknown) << "the built-in default an earlier suite added is gone";
    if (!folderAtTheStart().empty()) {
        EXPECT_EQ(workingFolder(), folderAtTheStart());
    }
    EXPECT_TRUE(PART_ask_loaded_parts().empty());
}

}  // namespace
