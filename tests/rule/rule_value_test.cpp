// Rule values: the syntax of every kind, what it refuses, printing and parsing
// back, lists, tokens and the records' memory.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "vemo/rule_value.h"
#include "vemo/sm.h"

namespace {

// Checks rule values on their own, without a part or the fixture: text is parsed into a record,
// examined, printed and parsed again. This helper parses in its constructor and frees the record
// in its destructor, so a value lives as long as its holder, and pointers into the payload must
// not outlive it. After a refused text the code is set and the value stays null. The last test
// relies on the same scoping to count allocations.
struct Parsed {
    int code = 0;
    ZRK_value_s* value = nullptr;
    explicit Parsed(const char* text) { code = ZRK_parse_value(NULL_TAG, text, &value); }
    ~Parsed() { KBL_free_value(value); }
    std::string Print() const {
        char* s = ZRK_ask_value_string(value);
        std::string out = s ? s : "(null)";
        SM_free(s);
        return out;
    }
};

struct KindCase {
    const char* text;
    int kind;
};

TEST(RuleValues, EachKindParsesFromItsSyntax) {
    const KindCase cases[] = {
        {"7", ZRK_KIND_INTEGER},          {"-3", ZRK_KIND_INTEGER},
        {"7.0", ZRK_KIND_NUMBER},         {"1e3", ZRK_KIND_NUMBER},
        {"\"text\"", ZRK_KIND_STRING},    {"true", ZRK_KIND_BOOLEAN},
        {"false", ZRK_KIND_BOOLEAN},      {"newProfiles?", ZRK_KIND_NAME},
        {"{}", ZRK_KIND_LIST},            {"{1, {2}}", ZRK_KIND_LIST},
        {"point(1, 2.5, 3)", ZRK_KIND_POINT},
        {"vector(0.0, 0.0, 1.0)", ZRK_KIND_VECTOR},
        {"frame(1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1)", ZRK_KIND_FRAME},
        {"hostpointer(42)", ZRK_KIND_OBJECT},
        {"hostpointer(42, \"deck\")", ZRK_KIND_OBJECT},
    };
    for (const KindCase& c : cases) {
        Parsed p(c.text);
        ASSERT_EQ(p.code, 0) << c.text;
        // Parsed records carry the owner flag inside their kind, so it is stripped before
        // comparing and checked separately on the next line.
        EXPECT_EQ(strip_owner(p.value->kind), c.kind) << c.text;
        EXPECT_TRUE(p.value->kind & ZRK_OWNER_FLAG) << c.text;
    }
    Parsed n("-2.5e-1");
    // -0.25 has an exact binary form, so an exact comparison is enough.
    EXPECT_EQ(n.value->payload.number, -0.25);
    Parsed s("\"say \\\"hi\\\" \\\\ ok\"");
    EXPECT_STREQ(s.value->payload.string, "say \"hi\" \\ ok");
    Parsed o("hostpointer(42, \"deck\")");
    EXPECT_EQ(o.value->payload.object->tag, 42u);
    EXPECT_STREQ(o.value->payload.object->part, "deck");
    Parsed pt("point(1, 2.5, 3)");
    EXPECT_EQ(pt.value->payload.coords[0], 1.0);
    EXPECT_EQ(pt.value->payload.coords[1], 2.5);
}

TEST(RuleValues, TextsThatAreNoValueAreRefused) {
    // Some entries sit right at a limit: 2147483648 is one more than the largest 32-bit integer,
    // 1e999 is too large for a double, and "7." and ".5" each lack a digit on one side of the
    // point. The bad escape holds a backslash and an n, not a line break.
    const char* bad[] = {"",        "{1, 2",      "{1,}",           "\"open",       "\"bad \\n escape\"",
                         "7.",      ".5",         "1e",             "12abc",        "2147483648",
                         "1e999",   "point(1, 2)", "frame(1, 2, 3)", "sqrt(2)",      "a b",
                         "plate:x:", "root:a",    "root::",         "hostpointer(-1)", "hostpointer(1, 2)",
                         "@"};
    for (const char* text : bad) {
        Parsed p(text);
        EXPECT_EQ(p.code, KBL_ERR_SYNTAX) << text;
        EXPECT_EQ(p.value, nullptr) << text;
    }
    // As many braces close as open, so the depth, one more than allowed, is the only reason for
    // the refusal.
    std::string deep(ZRK_MAX_NESTING + 1, '{');
    deep += std::string(ZRK_MAX_NESTING + 1, '}');
    EXPECT_EQ(Parsed(deep.c_str()).code, KBL_ERR_SYNTAX);
    // A chain is syntax, but it names nothing without a part.
    EXPECT_EQ(Parsed("root:plate1:").code, KBL_ERR_UNKNOWN_PATH);
}

TEST(RuleValues, PrintedValuesParseBackUnchanged) {
    const char* canonical[] = {
        "7",
        "-2147483648",
        "7.0",
        "-0.0",
        "0.1",
        "123456.789",
        "1e+21",
        "2.5e-07",
        "\"\"",
        "\"quote \\\" and backslash \\\\\"",
        "\"Größe 10×20 ✓\"",
        "true",
        "false",
        "BASELINE",
        "newProfiles?",
        "{}",
        "{1, 2.5, \"x\", {true, {}}, sym}",
        "point(1.0, -2.5, 0.0)",
        "vector(0.0, 0.0, 1.0)",
        "frame(1.0, 0.0, 0.0, 10.0, 0.0, 1.0, 0.0, 20.0, 0.0, 0.0, 1.0, 30.0, 0.0, 0.0, 0.0, 1.0)",
        "hostpointer(42)",
        "hostpointer(42, \"deck plate\")",
        "{\"FB_100x10\", {{zan_line, {0.0, 0.0, 0.0}, {100.0, 0.0, 0.0}, 101, 257, \"BASELINE\"}}}",
    };
    for (const char* text : canonical) {
        Parsed p(text);
        ASSERT_EQ(p.code, 0) << text;
        // The first print must match the text exactly, and the second shows that nothing is lost
        // on the way back. The point in "7.0" keeps it a number and not an integer, and "-0.0"
        // keeps its sign.
        EXPECT_EQ(p.Print(), text);
        Parsed again(p.Print().c_str());
        EXPECT_EQ(again.Print(), text);
    }
    // Other spellings print in the canonical form.
    EXPECT_EQ(Parsed(" { 1 ,2,\n{ } } ").Print(), "{1, 2, {}}");
    // Integers are accepted as coordinates but stored as numbers, so they print with a decimal
    // point.
    EXPECT_EQ(Parsed("point(1, 2, 3)").Print(), "point(1.0, 2.0, 3.0)");
    // The exponent disappears here, whereas 1e+21 in the list above keeps it.
    EXPECT_EQ(Parsed("1E3").Print(), "1000.0");
}

TEST(RuleValues, NumbersAreWrittenAndReadInTheCLocaleWhateverTheUsersLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because later setlocale calls may overwrite the text behind the pointer.
    std::string saved = previous ? previous : "C";
    // French is tried only when the German locale cannot be set; either would write 2.5 as 2,5.
    bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8");
    Parsed p("{2.5, 1000.25}");
    std::string printed = p.Print();
    // The user's locale comes back before the first assertion, since a failing ASSERT leaves the
    // test at once and would otherwise pass the changed locale on.
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_EQ(p.code, 0);
    EXPECT_EQ(printed, "{2.5, 1000.25}");
    // The checks above run either way; without a comma locale they prove little, so the test is
    // reported as skipped.
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma installed";
}

TEST(RuleValues, ListsCountFromOneAndPopWalksWithoutChangingTheList) {
    Parsed p("{10, 20, 30}");
    ZRK_list_s* list = p.value->payload.list;
    EXPECT_EQ(KBL_list_length(list), 3);
    EXPECT_EQ(KBL_list_nth(list, 1)->payload.integer, 10);
    EXPECT_EQ(KBL_list_nth(list, 3)->payload.integer, 30);
    EXPECT_EQ(KBL_list_nth(list, 0), nullptr);
    EXPECT_EQ(KBL_list_nth(list, 4), nullptr);
    // Pop moves the pointer it is given, so a separate one walks while list keeps the head. After
    // the third element it gives null, and the length of the list is still 3.
    ZRK_list_s* walk = list;
    EXPECT_EQ(KBL_list_pop(&walk)->payload.integer, 10);
    EXPECT_EQ(KBL_list_pop(&walk)->payload.integer, 20);
    EXPECT_EQ(KBL_list_pop(&walk)->payload.integer, 30);
    EXPECT_EQ(KBL_list_pop(&walk), nullptr);
    EXPECT_EQ(KBL_list_length(list), 3);

    Parsed empty("{}");
    // The empty list is a null pointer, so the length and element functions must accept null.
    EXPECT_EQ(empty.value->payload.list, nullptr);
    EXPECT_EQ(KBL_list_length(empty.value->payload.list), 0);
    EXPECT_EQ(KBL_list_nth(empty.value->payload.list, 1), nullptr);
}

TEST(RuleValues, TokensAreOnePerTextAndNamesCarryThem) {
    // ZRK_get_token only looks up and gives null for an unknown text, while ZRK_ask_token makes
    // the token when needed. The same text always gives the same pointer, so tokens can be
    // compared by address.
    EXPECT_EQ(ZRK_get_token("never_asked_for_xyz"), nullptr);
    const ZRK_token_s* t = ZRK_ask_token("MOLDINGLINE");
    EXPECT_EQ(ZRK_ask_token("MOLDINGLINE"), t);
    EXPECT_EQ(ZRK_get_token("MOLDINGLINE"), t);
    EXPECT_STREQ(ZRK_ask_string(t), "MOLDINGLINE");
    Parsed p("MOLDINGLINE");
    EXPECT_EQ(p.value->payload.token, t);
}

TEST(RuleValues, FreeingAndCopyingReleaseEverythingTheyMade) {
    // The count is taken outside the inner block so that the destructor of p has run before it is
    // compared.
    std::size_t before = SM_ask_live_count();
    {
        Parsed p("{\"a\", point(1, 2, 3), hostpointer(5, \"p\"), {{\"deep\"}}}");
        // The copy shares nothing with its source: it is freed here, while p is still read below
        // and frees its own payload later.
        ZRK_value_s* copy = KBL_copy_value(p.value);
        char* text = ZRK_ask_value_string(copy);
        EXPECT_EQ(std::string(text), p.Print());
        SM_free(text);
        KBL_free_value(copy);
        // A record without the owner flag leaves its payload to its owner.
        ZRK_value_s borrowed = *p.value;
        // The shell points at the same payload as p. With the flag left on, freeing the shell
        // would release that payload and the destructor of p would release it again; without it
        // only the shell goes, and the list still counts 4.
        borrowed.kind = strip_owner(borrowed.kind);
        auto* shell = static_cast<ZRK_value_s*>(SM_alloc(sizeof(ZRK_value_s)));
        *shell = borrowed;
        KBL_free_value(shell);
        EXPECT_EQ(KBL_list_length(p.value->payload.list), 4);
    }
    EXPECT_EQ(SM_ask_live_count(), before);
}

}  // namespace
