// The tests' regular expressions: a check written with them is only as good
// as their answers, so a pattern that matched everything (or nothing) would
// hide every fault those checks look for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_pattern.h"

namespace {

using TestText::Match;
using TestText::Pattern;

TEST(TextPattern, MatchesTheWholeTextAndFindsItAnywhere) {
    struct Case {
        const char* pattern;
        const char* text;
        bool whole;
        bool anywhere;
    };
    // The whole match must use up all the text, while the search may stop early: "42a" fails the
    // first because of the a, yet the search finds 42. "Name: value" fails both, since the space
    // after the colon is no word character.
    const Case cases[] = {
        {"-?[0-9]+", "-42", true, true},
        {"-?[0-9]+", "42a", false, true},
        {"-?[0-9]+", "x", false, false},
        {"-?[0-9]+", "", false, false},
        {R"(\w+:\w+)", "Name:value", true, true},
        {R"(\w+:\w+)", "Name: value", false, false},
        {"#[0-9]", "a #3 b", false, true},
        {"#[0-9]", "a # b", false, false},
        {"", "", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on \"" + c.text + "\"");
        const Pattern pattern(c.pattern);
        EXPECT_EQ(pattern.matches(c.text), c.whole);
        EXPECT_EQ(pattern.occursIn(c.text), c.anywhere);
    }
}

TEST(TextPattern, GivesEachGroupAndWhetherItTookPart) {
    const Pattern kind(R"(^(tag|ptr)(\[\])? (\w+)$|^(int|double)(\[\])?$)");
    Match m;
    ASSERT_TRUE(kind.matches("ptr[] Point", m));
    // The size counts the whole match and all five groups of the expression, whichever alternative
    // matched.
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[0], "ptr[] Point");
    EXPECT_EQ(m[1], "ptr");
    EXPECT_TRUE(m.matched(2));
    EXPECT_EQ(m[2], "[]");
    EXPECT_EQ(m[3], "Point");
    EXPECT_FALSE(m.matched(4));
    EXPECT_EQ(m[4], "");

    // The same Match is used again, so this also checks that the groups of the earlier text are
    // replaced.
    ASSERT_TRUE(kind.matches("double", m));
    EXPECT_FALSE(m.matched(1));
    EXPECT_FALSE(m.matched(2));
    EXPECT_TRUE(m.matched(4));
    EXPECT_EQ(m[4], "double");
    EXPECT_FALSE(m.matched(5));

    // A text that does not match gives no groups.
    Match fresh;
    EXPECT_FALSE(kind.matches("double[] x", fresh));
    // The Match is still empty because a failed match does not write to it.
    EXPECT_TRUE(fresh.empty());
}

TEST(TextPattern, FindsEveryMatchInOrderAndReplacesThem) {
    const Pattern number(R"([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)");
    std::vector<std::string> found;
    // The last number has no digit before its point, so it is found by the second alternative of
    // the expression.
    for (const auto& m : number.allIn("x=1.5, y=-2e3 z=.25")) found.push_back(m[0]);
    EXPECT_EQ(found, (std::vector<std::string>{"1.5", "-2e3", ".25"}));
    EXPECT_TRUE(number.allIn("none here").empty());

    const Pattern record(R"(<a>([^<]*)</a>\s*<b>([^<]*)</b>)");
    // One pair is split by a space and the other by a line break, both taken by the \s* between
    // the elements.
    const auto rows = record.allIn("<a>1</a> <b>x</b><a>2</a>\n<b>y</b>");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1] + rows[0][2], "1x");
    EXPECT_EQ(rows[1][1] + rows[1][2], "2y");

    const Pattern pointer(R"(hostpointer\([^)]*\))");
    // Each match ends at the first closing bracket, so the two inner calls are replaced one by one
    // and the bracket of f remains.
    EXPECT_EQ(pointer.replacedIn("f(hostpointer(12), 3, hostpointer(7))", "obj"), "f(obj, 3, obj)");
    EXPECT_EQ(pointer.replacedIn("plain", "obj"), "plain");
    EXPECT_EQ(Pattern(R"((\w+)=(\w+))").replacedIn("a=b", "$2=$1"), "b=a");
}

}  // namespace
