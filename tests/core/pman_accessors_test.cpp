/*
 * Reads customer defaults through typed accessors and checks which values each kind accepts, what
 * is stored and what is printed. A test writes its keys to a file with Defaults, calls an
 * accessor, and compares the result, the output variable and the lines captured in g_printed. A
 * refused value leaves the output as it was. The kind number passed to an accessor selects the
 * rule that is applied.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/Ship_PmanAccessors.h"
#include "vemo/env.h"

namespace {

std::vector<std::string> g_printed;

int capturePrint(const char* format, ...) {
    char buf[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    g_printed.emplace_back(buf);
    return 0;
}

const Vemo::Ship::LogServer kPrintCapture = {nullptr, capturePrint, nullptr};

// Customer defaults for the accessors come from a file written per test.
class PmanAccessorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_printed.clear();
        // The process id keeps test processes that run side by side from writing to the same file.
        m_path = ::testing::TempDir() + "keelform_pman_" + std::to_string(getpid()) + ".txt";
    }
    void TearDown() override {
        // The variable goes first and the reset second, so that the defaults of this test do not
        // reach the next one.
        unsetenv("KEELFORM_DEFAULTS");
        PMAN_reset();
        std::remove(m_path.c_str());
    }
    // Replaces the whole defaults file. The temporary stream is closed at the end of its
    // statement, so the content is on disk before the reset makes the accessors read it anew.
    void Defaults(const std::string& content) {
        std::ofstream(m_path) << content;
        setenv("KEELFORM_DEFAULTS", m_path.c_str(), 1);
        PMAN_reset();
    }
    std::string m_path;
    Vemo::Ship::LogService m_log{&kPrintCapture};
};

TEST_F(PmanAccessorsTest, IntegerKindsAcceptTheirEdgesAndRejectJustOutside) {
    struct Case {
        // Kind 0 takes any integer. Kinds 1 to 4 and 7 have a closed range for color, line font,
        // layer, line width and plane index; kind 5 needs at least 0 and kind 6 at least 1.
        int kind;
        int value;
        bool valid;
        // Null where nothing may be printed. That covers the valid values and also kind 8, which
        // is not known and is refused without a message.
        const char* message;
    } cases[] = {
        {0, -99, true, nullptr},
        {1, 1, true, nullptr},
        {1, 216, true, nullptr},
        {1, 0, false, "*** ERROR: Key K, color value 0 not in range[1..216]\n"},
        {1, 217, false, "*** ERROR: Key K, color value 217 not in range[1..216]\n"},
        {2, 0, true, nullptr},
        {2, 7, true, nullptr},
        {2, -1, false, "*** ERROR: Key K, line font value -1 not in range[0..7]\n"},
        {2, 8, false, "*** ERROR: Key K, line font value 8 not in range[0..7]\n"},
        {3, 1, true, nullptr},
        {3, 256, true, nullptr},
        {3, 257, false, "*** ERROR: Key K, layer value 257 not in range[1..256]\n"},
        {3, 0, false, "*** ERROR: Key K, layer value 0 not in range[1..256]\n"},
        {4, 2, true, nullptr},
        {4, 3, false, "*** ERROR: Key K, line width value 3 not in range[0..2]\n"},
        {5, 0, true, nullptr},
        {5, -1, false, "*** ERROR: Key K, invalid value -1 < 01.\n"},
        {6, 1, true, nullptr},
        {6, 0, false, "*** ERROR: Key K, invalid value 0 < 1.\n"},
        {7, 0, true, nullptr},
        {7, 5, true, nullptr},
        {7, 6, false, "*** ERROR: Key K, plane index value 6 not in range[0..5]\n"},
        {7, -1, false, "*** ERROR: Key K, plane index value -1 not in range[0..5]\n"},
        {8, 1, false, nullptr},
    };
    Vemo::Ship::PmanAccessors acc(&m_log);
    for (const Case& c : cases) {
        Defaults("K = " + std::to_string(c.value) + "\n");
        g_printed.clear();
        // A value outside the tested ones, so an output written in spite of a refusal would show.
        int out = 4242;
        EXPECT_EQ(acc.GetInteger("K", c.kind, &out), c.valid) << "kind " << c.kind << " value " << c.value;
        EXPECT_EQ(out, c.valid ? c.value : 4242) << "kind " << c.kind << " value " << c.value;
        if (c.message) {
            // Stops here when no line was printed, because the next line reads the first element.
            ASSERT_EQ(g_printed.size(), 1u) << "kind " << c.kind << " value " << c.value;
            EXPECT_EQ(g_printed[0], c.message);
        } else {
            EXPECT_TRUE(g_printed.empty()) << "kind " << c.kind << " value " << c.value;
        }
    }
}

TEST_F(PmanAccessorsTest, RealKindsAcceptTheirEdgesAndRejectJustOutside) {
    struct Case {
        // The kinds differ mainly at their edges: kind 1 accepts 0 while kinds 2 and 5 do not, and
        // kind 3 leaves out both 0 and 1 while kind 4 includes them. Kind 0 takes any number and
        // kind 9 is unknown.
        int kind;
        const char* value;
        bool valid;
        // In the "nan" case the comparison nan < 0 is false, yet the value must be refused. The
        // check therefore has to ask whether the value is in range, not whether it lies below the
        // limit.
        const char* message;
    } cases[] = {
        {0, "-3.5", true, nullptr},
        {1, "0", true, nullptr},
        {1, "-0.001", false, "*** ERROR: Key R, invalid value -0.001 < 0.\n"},
        {2, "0", false, "*** ERROR: Key R, text height 0 <= 0.\n"},
        {2, "0.1", true, nullptr},
        {3, "0", false, "*** ERROR: Key R, value not in range 0. < 0 < 1.\n"},
        {3, "1", false, "*** ERROR: Key R, value not in range 0. < 1 < 1.\n"},
        {3, "0.5", true, nullptr},
        {4, "0", true, nullptr},
        {4, "1", true, nullptr},
        {4, "1.01", false, "*** ERROR: Key R, value not in range 0. <= 1.01 <= 1.\n"},
        {5, "0", false, "*** ** ERROR: Key R, value 0 <= 0.\n"},
        {5, "2", true, nullptr},
        {1, "nan", false, "*** ERROR: Key R, invalid value nan < 0.\n"},
        {9, "1", false, nullptr},
    };
    Vemo::Ship::PmanAccessors acc(&m_log);
    for (const Case& c : cases) {
        Defaults(std::string("R = ") + c.value + "\n");
        g_printed.clear();
        double out = -77.0;
        EXPECT_EQ(acc.GetReal("R", c.kind, &out), c.valid) << "kind " << c.kind << " value " << c.value;
        // The expected number is parsed from the same text that was written to the file, so both
        // sides round alike.
        if (c.valid)
            EXPECT_DOUBLE_EQ(out, std::strtod(c.value, nullptr));
        else
            EXPECT_EQ(out, -77.0);
        if (c.message) {
            ASSERT_EQ(g_printed.size(), 1u) << "kind " << c.kind << " value " << c.value;
            EXPECT_EQ(g_printed[0], c.message);
        } else {
            EXPECT_TRUE(g_printed.empty()) << "kind " << c.kind << " value " << c.value;
        }
    }
}

TEST_F(PmanAccessorsTest, StringKindsLimitLengthAndUpperCase) {
    // One name exactly at the limit of kind 1 and one a single character over it.
    const std::string name50(50, 'a'), name51(51, 'a');
    struct Case {
        // Kinds 1, 2 and 3 allow 50, 132 and 30 characters and store the text in upper case. Kind
        // 0 keeps the text as it is, and kind 4 is unknown and refused silently.
        int kind;
        std::string value;
        bool valid;
        std::string stored;
        bool message;
    } cases[] = {
        {0, "Mixed Case", true, "Mixed Case", false},
        {1, name50, true, std::string(50, 'A'), false},
        {1, name51, false, "", true},
        {2, std::string(132, 'b'), true, std::string(132, 'B'), false},
        {2, std::string(133, 'b'), false, "", true},
        {3, std::string(30, 'c'), true, std::string(30, 'C'), false},
        {3, std::string(31, 'c'), false, "", true},
        {3, "", true, "", false},
        // Multibyte characters are kept intact while ASCII letters go up.
        {3, "d\xC3\xA4k", true, "D\xC3\xA4K", false},
        {4, "x", false, "", false},
    };
    Vemo::Ship::PmanAccessors acc(&m_log);
    for (const Case& c : cases) {
        // An empty value writes a key with nothing after the equals sign, which is read as a valid
        // empty text and not as a missing key.
        Defaults("S = " + c.value + "\n");
        g_printed.clear();
        std::string out = "untouched";
        EXPECT_EQ(acc.GetString("S", c.kind, &out), c.valid) << "kind " << c.kind << " value " << c.value;
        EXPECT_EQ(out, c.valid ? c.stored : "untouched");
        EXPECT_EQ(g_printed.size(), c.message ? 1u : 0u) << "kind " << c.kind;
    }
    Defaults("S = " + name51 + "\n");
    g_printed.clear();
    // A null output is allowed here: the length is still checked and the message still printed.
    acc.GetString("S", 1, nullptr);
    ASSERT_EQ(g_printed.size(), 1u);
    EXPECT_EQ(g_printed[0], "*** ERROR: Key: Key S, attribute name " + name51 + " longer than 50 < characters\n");
}

TEST_F(PmanAccessorsTest, UnreadableKeysReportTheHostErrorAndFail) {
    Defaults("PMAN_Flag = yes\nPMAN_Word = abc\n");
    Vemo::Ship::PmanAccessors acc(&m_log);
    bool flag = false;
    EXPECT_TRUE(acc.GetLogical("PMAN_Flag", &flag));
    EXPECT_TRUE(flag);

    g_printed.clear();
    flag = false;
    // Unlike a value out of range, a missing key fails in the host, so the message carries the
    // host's error number and text followed by the key.
    EXPECT_FALSE(acc.GetLogical("PMAN_Missing", &flag));
    EXPECT_FALSE(flag);
    ASSERT_EQ(g_printed.size(), 1u);
    EXPECT_EQ(g_printed[0], "*** Error 1101 (Unknown customer default.) PMAN_Missing");

    g_printed.clear();
    int i = 9;
    double d = 9;
    std::string s = "keep";
    // This key exists, but "abc" is no integer, so reading it fails just as for the two missing
    // keys below.
    EXPECT_FALSE(acc.GetInteger("PMAN_Word", 0, &i));
    EXPECT_FALSE(acc.GetReal("PMAN_Missing", 0, &d));
    EXPECT_FALSE(acc.GetString("PMAN_Missing", 0, &s));
    EXPECT_EQ(i, 9);
    EXPECT_EQ(d, 9);
    EXPECT_EQ(s, "keep");
    // The capture was cleared once before the three calls, so each failure has printed exactly one
    // line.
    EXPECT_EQ(g_printed.size(), 3u);
}

TEST_F(PmanAccessorsTest, WithoutLogServiceResultsAreTheSameAndSilent) {
    Defaults("K = 300\n");
    // Built without a log service, so the one in the fixture stays unused.
    Vemo::Ship::PmanAccessors acc;
    int out = 1;
    // Covers both ways to fail: 300 lies above the layer limit of 256, and the key in the next
    // call does not exist.
    EXPECT_FALSE(acc.GetInteger("K", 3, &out));
    EXPECT_FALSE(acc.GetInteger("Missing", 0, &out));
    EXPECT_EQ(out, 1);
    EXPECT_TRUE(g_printed.empty());
}

}  // namespace
