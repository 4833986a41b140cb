/*
 * Checks how a log service formats a message and hands the finished line to the print function of
 * its server table. A capturing server appends each line to g_lines, which the fixture clears
 * before each test, so whole texts can be compared. The last test takes the default server instead
 * and reads back the listing window, the system log and the highlight state.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "ship/no/ind/core/Ship_LogService.h"
#include "vemo/display.h"
#include "vemo/error.h"
#include "vemo/listwin.h"

namespace {

using Vemo::Ship::LogServer;
using Vemo::Ship::LogService;

std::vector<std::string> g_lines;

int capture(const char* format, ...) {
    char buf[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    g_lines.emplace_back(buf);
    return 1;
}

const LogServer kLogLinesCapture = {nullptr, capture, nullptr};

class LogServiceTest : public ::testing::Test {
protected:
    void SetUp() override { g_lines.clear(); }
    LogService m_log{&kLogLinesCapture};
};

TEST_F(LogServiceTest, MessagePrefixesAndPrintDoesNot) {
    m_log.Message("%d faces on %s", 3, "P1");
    m_log.Print("100%% sure %s", "x");
    m_log.Error("file", 10, "failed %s", "here");
    EXPECT_EQ(g_lines, (std::vector<std::string>{"*** 3 faces on P1", "100% sure x", "*** failed here"}));
}

TEST_F(LogServiceTest, PrintedTextIsNotReadAsAFormatAgain) {
    // The argument itself contains a percent sign and %d. Handed on as a format, it would make the
    // capture read an argument that was never passed.
    m_log.Print("%s", "50% off %d");
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "50% off %d");
}

TEST_F(LogServiceTest, ErrorWithContextJoinsContextAndMessage) {
    // The two formats share one argument list in order: "P1" fills the context's %s, then 3 fills
    // the message's %d.
    m_log.ErrorWithContext("f", 1, "Profile %s:", "%d faces", "P1", 3);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "*** Profile P1: 3 faces");
}

TEST_F(LogServiceTest, MessagesAreCutTo511Characters) {
    std::string longText(600, 'm');
    m_log.Print("%s", longText.c_str());
    m_log.Message("%s", longText.c_str());
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0], std::string(511, 'm'));
    // The prefix is not counted in the limit: 4 + 511 = 515 characters.
    EXPECT_EQ(g_lines[1], "*** " + std::string(511, 'm'));
}

TEST_F(LogServiceTest, MissingServerOrPrintFunctionDropsMessages) {
    LogService none(nullptr);
    none.Message("x");
    none.ErrorWithContext("f", 1, "a", "b");
    const LogServer noPrint = {nullptr, nullptr, nullptr};
    LogService silent(&noPrint);
    silent.Print("y");
    EXPECT_TRUE(g_lines.empty());
}

TEST(DefaultLogServer, WritesListingWindowAndSystemLogAndHighlights) {
    Vemo::ListWin::Clear();
    Vemo::Error::ClearSystemLog();
    LogService log(Vemo::Ship::GetDefaultLogServer());
    log.Message("plate %s has %d holes", "PL7", 2);
    EXPECT_EQ(Vemo::ListWin::AskLines(), (std::vector<std::string>{"*** plate PL7 has 2 holes"}));
    // The system log entry ends with a line break, the listing window's line has none.
    EXPECT_EQ(Vemo::Error::AskSystemLog(), (std::vector<std::string>{"*** plate PL7 has 2 holes\n"}));

    const LogServer* server = Vemo::Ship::GetDefaultLogServer();
    server->highlight(42, true);
    EXPECT_TRUE(DSS_HILT_is_highlighted(42));
    server->highlight(42, false);
    EXPECT_FALSE(DSS_HILT_is_highlighted(42));
}

}  // namespace
