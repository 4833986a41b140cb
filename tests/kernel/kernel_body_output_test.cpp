// The diagnostic body output: off unless its token and folder are given;
// on, the file it writes reads back as the same body, and a title cannot
// lead the file out of its folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel_ops_fixtures.h"
#include "vemo/debug.h"
#include "vemo/kernel_store.h"

using namespace kt;

namespace {

class BodyOutput : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TEST_TMPDIR");
        dir = std::filesystem::path(tmp ? tmp : std::filesystem::temp_directory_path().string()) /
              ("keelform_body_output_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "inner");
    }
    void TearDown() override {
        unsetenv("KEELFORM_DEBUG");
        unsetenv("KEELFORM_DEBUG_BODY_DIR");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(BodyOutput, WritesABodyThatReadsBackOnlyWhenAskedFor) {
    tag_t block = Block(0, 0, 0, 2, 3, 4);
    const std::string inner = (dir / "inner").string();

    // Token without folder, folder without token: nothing is written.
    setenv("KEELFORM_DEBUG", "BODY_OUTPUT", 1);
    EXPECT_EQ(RDEBUG_output_body(block, "Before labeling"), "");
    unsetenv("KEELFORM_DEBUG");
    setenv("KEELFORM_DEBUG_BODY_DIR", inner.c_str(), 1);
    EXPECT_EQ(RDEBUG_output_body(block, "Before labeling"), "");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "inner"));

    setenv("KEELFORM_DEBUG", "BODY_OUTPUT", 1);
    std::string path = RDEBUG_output_body(block, "Before labeling");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).parent_path(), dir / "inner");
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("Before_labeling_", 0), 0u) << path;

    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tag_t back = NULL_TAG;
    ASSERT_EQ(QG_BODY_load_blob(bytes.size(), bytes.data(), &back), 0);
    EXPECT_NEAR(Volume(back), 24.0, 24.0 * 1e-9);
    EXPECT_EQ(Box(back), Box(block));

    // A title naming another folder stays a file name in this one; two
    // outputs of one title do not overwrite each other.
    std::string second = RDEBUG_output_body(block, "../escaped");
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(std::filesystem::path(second).parent_path(), dir / "inner");
    EXPECT_FALSE(std::filesystem::exists(dir / "escaped_1.kbody"));
    EXPECT_NE(RDEBUG_output_body(block, "Before labeling"), path);

    // Something that is no body is logged, not raised, and writes nothing.
    std::size_t before = std::distance(std::filesystem::directory_iterator(dir / "inner"),
                                       std::filesystem::directory_iterator());
    EXPECT_EQ(RDEBUG_output_body(NULL_TAG, "none"), "");
    EXPECT_EQ(std::size_t(std::distance(std::filesystem::directory_iterator(dir / "inner"),
                                        std::filesystem::directory_iterator())),
              before);
}

// A dump is always a new file: a file that has the next name (an earlier
// run's dump, a link to elsewhere) stays as it is, and the dump takes the
// name after it.
TEST_F(BodyOutput, ADumpNeverReplacesAFileThatHasItsName) {
    tag_t block = Block(0, 0, 0, 2, 3, 4);
    setenv("KEELFORM_DEBUG", "BODY_OUTPUT", 1);
    setenv("KEELFORM_DEBUG_BODY_DIR", (dir / "inner").c_str(), 1);
    // The number the next dump takes.
    const std::string probe = RDEBUG_output_body(block, "probe");
    const int next = std::stoi(probe.substr(probe.rfind('_') + 1)) + 1;
    const std::filesystem::path kept = dir / "inner" / ("kept_" + std::to_string(next) + ".kbody");
    const std::filesystem::path link = dir / "inner" / ("kept_" + std::to_string(next + 1) + ".kbody");
    std::ofstream(kept) << "an earlier dump";
    std::ofstream(dir / "elsewhere.txt") << "elsewhere";
    std::filesystem::create_symlink(dir / "elsewhere.txt", link);
    const std::string path = RDEBUG_output_body(block, "kept");
    EXPECT_EQ(path, (dir / "inner" / ("kept_" + std::to_string(next + 2) + ".kbody")).string());
    std::ifstream k(kept), e(dir / "elsewhere.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(k), std::istreambuf_iterator<char>()), "an earlier dump");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>()), "elsewhere");
}

}  // namespace
