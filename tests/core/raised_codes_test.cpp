// Every error code written in the host's and the module's sources decodes to
// a text of its own: a user never reads "Unknown error code". The sources are
// read as they are, so a code added anywhere without its text fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_error_table.h"
#include "vemo/error.h"

namespace {

namespace fs = std::filesystem;

// The code of a source file with its comments, string and character literals
// blanked out (line breaks kept, so that line numbers still count).
std::string CodeOnly(const std::string& text) {
    std::string out(text.size(), ' ');
    enum { CODE, LINE_COMMENT, BLOCK_COMMENT, STRING, CHAR, RAW } state = CODE;
    std::string rawEnd;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '\n') out[i] = '\n';
        switch (state) {
        case CODE:
            if (c == '/' && next == '/') {
                state = LINE_COMMENT;
            } else if (c == '/' && next == '*') {
                state = BLOCK_COMMENT;
                ++i;
            } else if (c == 'R' && next == '"' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
                const std::size_t open = text.find('(', i + 2);
                if (open == std::string::npos) break;
                rawEnd = ")" + text.substr(i + 2, open - i - 2) + "\"";
                state = RAW;
                i = open;
            } else if (c == '"') {
                state = STRING;
            } else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1])))) {
                // A quote after a digit separates digits (1'000), it opens
                // no character literal.
                state = CHAR;
            } else if (c != '\n') {
                out[i] = c;
            }
            break;
        case LINE_COMMENT:
            if (c == '\n') state = CODE;
            break;
        case BLOCK_COMMENT:
            if (c == '*' && next == '/') {
                state = CODE;
                ++i;
            }
            break;
        case STRING:
        case CHAR:
            if (c == '\\') {
                ++i;
                if (i < text.size() && text[i] == '\n') out[i] = '\n';
            } else if ((state == STRING && c == '"') || (state == CHAR && c == '\'') || c == '\n') {
                state = CODE;
            }
            break;
        case RAW:
            if (text.compare(i, rawEnd.size(), rawEnd) == 0) {
                i += rawEnd.size() - 1;
                state = CODE;
            }
            break;
        }
    }
    return out;
}

struct Site {
    std::string file;
    int line;
};

// Integer literals of six or seven digits in the code of every C++ source of
// the host, the module and the app: the form every error code is written in.
std::map<long, std::vector<Site>> LiteralsInSources() {
    std::map<long, std::vector<Site>> found;
    const fs::path root = KEELFORM_SOURCE_ROOT;
    for (const char* dir : {"host", "src", "app", "legacy"}) {
        if (!fs::exists(root / dir)) continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / dir)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c" && ext != ".hpp")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream buffer;
            buffer << in.rdbuf();
            const std::string code = CodeOnly(buffer.str());
            int line = 1;
            for (std::size_t i = 0; i < code.size(); ++i) {
                if (code[i] == '\n') ++line;
                if (!std::isdigit(static_cast<unsigned char>(code[i]))) continue;
                const bool joined = i > 0 && (std::isalnum(static_cast<unsigned char>(code[i - 1])) ||
                                              code[i - 1] == '_' || code[i - 1] == '.');
                std::size_t end = i;
                while (end < code.size() &&
                       (std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_' || code[end] == '.'))
                    ++end;
                const std::string token = code.substr(i, end - i);
                i = end - 1;
                if (joined) continue;
                std::size_t digits = 0;
                while (digits < token.size() && std::isdigit(static_cast<unsigned char>(token[digits]))) ++digits;
                // Plain decimal integers only (an integer suffix allowed):
                // no floating point, hexadecimal or octal numbers.
                const std::string suffix = token.substr(digits);
                if (digits < 6 || digits > 7 || token[0] == '0') continue;
                if (!suffix.empty() && suffix.find_first_not_of("uUlL") != std::string::npos) continue;
                found[std::stol(token.substr(0, digits))].push_back(
                    Site{fs::relative(entry.path(), root).string(), line});
            }
        }
    }
    return found;
}

// Numbers of that form in the sources that are not error codes, each with
// what it is. A new one is added here only when it is plainly no code.
const std::map<long, const char*>& NotCodes() {
    static const std::map<long, const char*> m = {
        {100000, "region keys: mould-face index x 100000 + region id; the maximum number of features"},
        {200000, "face labels and counts"},
        {210000, "face labels"},
        {300000, "face labels"},
        {304580, "a scale of the section library (inches to the part)"},
        {512000, "a size limit in bytes"},
        {1000000, "a count or scale"},
        {1048576, "one mebibyte"},
        {999001, "the first free face label of a stiffener"},
        {9999999, "the face label of an extrusion's start cap"},
        {674999, "the last number of the modelling services' range"},
        {3686150, "the first number of the end cuts' range"},
        {3686160, "the last number of the end cuts' range"},
        {3520035, "the host builder's answer that it has nothing to report, never shown"},
        {999999, "the last number a new standard part or unique item id takes"},
    };
    return m;
}

class RaisedCodes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SHIP_init_error_table(); }
};

TEST_F(RaisedCodes, EveryCodeInTheSourcesHasItsText) {
    const std::map<long, std::vector<Site>> literals = LiteralsInSources();
    // The scan must see the sources: codes known to be raised are among them.
    for (long known : {3685951L, 3686012L, 600008L, 690004L, 670156L})
        ASSERT_TRUE(literals.count(known)) << "the scan missed " << known << "; is KEELFORM_SOURCE_ROOT right?";

    // The registered blocks' first and last numbers are the blocks' bounds.
    std::set<long> bounds;
    for (const ERROR_block_s& b : ERROR_ask_decoder_blocks()) {
        bounds.insert(b.base);
        bounds.insert(b.base + b.size - 1);
    }
    int checked = 0;
    for (const auto& [number, sites] : literals) {
        if (NotCodes().count(number) || bounds.count(number)) continue;
        ++checked;
        const std::string text = ERROR_decode(static_cast<int>(number));
        EXPECT_TRUE(ERROR_has_message(static_cast<int>(number)))
            << number << " has no text (\"" << text << "\"), written at " << sites.front().file << ":"
            << sites.front().line;
        EXPECT_FALSE(text.empty()) << number;
    }
    EXPECT_GT(checked, 400);
}

TEST_F(RaisedCodes, CodesOnceUnknownReadAsTheirMeaning) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {690004, "The height must be greater than the distance tolerance."},
        {674496, "Depth inconsistent for the g1 edges.\n Investigate the geometry."},
        {680001, "The type of a feature cannot be changed when it is edited."},
        {670380, "No projection direction is defined."},
        {690026, "Cannot find the closest point of the curve to the line."},
        {600008, "The body is a linked copy of the other body."},
    };
    for (const Case& c : cases) EXPECT_STREQ(ERROR_decode(c.code), c.text) << c.code;
    for (int code : {670156, 671342, 670939, 674026, 670178})
        EXPECT_NE(std::string(ERROR_decode(code)).find("Unknown"), 0u) << code;
}

TEST(RaisedCodesScan, ReadsCodeAndSkipsCommentsAndTexts) {
    const std::string source =
        "int a = 3685951; // 3686001 in a comment\n"
        "const char* t = \"3686002 in a text\"; /* 3686003\n spread */ int b = 3686004u;\n"
        "double d = 3686005.5; int h = 0x3686006; char q = '\\''; int c = 3686007;\n";
    const std::string code = CodeOnly(source);
    EXPECT_NE(code.find("3685951"), std::string::npos);
    EXPECT_EQ(code.find("3686001"), std::string::npos);
    EXPECT_EQ(code.find("3686002"), std::string::npos);
    EXPECT_EQ(code.find("3686003"), std::string::npos);
    EXPECT_NE(code.find("3686004u"), std::string::npos);
    EXPECT_NE(code.find("3686007"), std::string::npos);
    EXPECT_EQ(std::count(code.begin(), code.end(), '\n'), std::count(source.begin(), source.end(), '\n'));
}

}  // namespace
