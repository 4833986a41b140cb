/*
 * Checks that the ship error codes decode to their exact messages, using a fixture of codes and
 * texts as the reference. The suite registers the table once before its first test, and the tests
 * then query the decoder shared by the process. Besides the fixture rows they cover the registered
 * block's size and entry count, and the fallback text for codes with no entry.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_error_table.h"
#include "vemo/error.h"

namespace {

struct Row {
    int code;
    std::string message;
};

// The fixture lists every code with its message; "\n" stands for the line
// break of a two-line message.
std::vector<Row> readFixture() {
    std::ifstream in(std::string(KEELFORM_FIXTURES) + "/error_table.tsv");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Each row must hold a decimal code, a tab and the message, since both halves are cut at
        // this position.
        auto tab = line.find('\t');
        std::string msg;
        for (std::size_t i = tab + 1; i < line.size(); ++i) {
            // A backslash takes the next character with it: n becomes a line break and anything
            // else stands for itself. A backslash at the end of the line is kept.
            if (line[i] == '\\' && i + 1 < line.size()) {
                char n = line[++i];
                msg += n == 'n' ? '\n' : n;
            } else {
                msg += line[i];
            }
        }
        rows.push_back(Row{std::stoi(line.substr(0, tab)), msg});
    }
    return rows;
}

class ShipErrorTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SHIP_init_error_table(); }
};

TEST_F(ShipErrorTable, EveryCodeDecodesToItsExactMessage) {
    std::vector<Row> rows = readFixture();
    // A fixture that cannot be opened yields no rows, and this count keeps the loop from passing
    // on nothing.
    ASSERT_EQ(rows.size(), 466u);
    std::set<int> codes;
    for (const Row& r : rows) {
        EXPECT_TRUE(codes.insert(r.code).second) << "code listed twice: " << r.code;
        EXPECT_GE(r.code, 3685028);
        EXPECT_LE(r.code, 3689999);
        EXPECT_EQ(std::string(ERROR_decode(r.code)), r.message) << "code " << r.code;
    }
}

TEST_F(ShipErrorTable, ShapesOfMessagesSurviveExactly) {
    struct Case {
        int code;
        const char* message;
    } cases[] = {
        {3685055, "Missing command preferences.\nCheck the Orvo log file."},
        {3685079, "No Profile List generated. \nThere is no Profile in the part."},
        {3685269, "Intersection check failed: "},
        {3686056, "Failed to write attribute %s."},
        {3685403, "Spacing value cannot be zero."},
        {3685405, "Offset value must be greater than zero."},
        {3685001, "A Main Dimension feature must be created before this feature."},
    };
    for (const Case& c : cases) EXPECT_STREQ(ERROR_decode(c.code), c.message) << c.code;
}

TEST_F(ShipErrorTable, RegistersOneBlockOfFiveThousandCodes) {
    bool found = false;
    for (const ERROR_block_s& b : ERROR_ask_decoder_blocks()) {
        if (b.base == 3685000) {
            found = true;
            EXPECT_EQ(b.size, 5000);
            // The fixture's messages and the earlier build's main-dimension check.
            EXPECT_EQ(b.entries, 467);
        }
    }
    EXPECT_TRUE(found);
    // Registering again (a repeated start-up) is accepted.
    SHIP_init_error_table();
}

TEST_F(ShipErrorTable, CodesOutsideTheBlockOrWithoutEntryAreNotDecodedByIt) {
    // The first two codes lie just outside the block 3685000 to 3689999. The other three lie
    // inside it but have no entry, so being in range is not enough.
    for (int code : {3684999, 3690000, 3685000, 3689999, 3685029}) {
        EXPECT_FALSE(ERROR_has_message(code)) << code;
        EXPECT_EQ(std::string(ERROR_decode(code)), "Unknown error code " + std::to_string(code));
    }
}

}  // namespace
