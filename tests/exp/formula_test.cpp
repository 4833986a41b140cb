/*
 * Runs the formula language end to end: a text is parsed into a Formula, evaluated against a name
 * resolver, and the resulting quantity is compared by value, unit type or text. Larger tests are
 * tables of cases walked by one loop, with the case text attached to a failing check. Expected
 * errors go through CodeOf, which reports the code an action raised, with 0 for success. The
 * remaining tests cover helpers that rewrite or split formula text without evaluating it, and
 * conversion between units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "../part/error_code.h"
#include "vemo/error.h"
#include "vemo/exp_formula.h"

namespace {

using namespace Vemo::Exp;

// The number is stored unscaled with a length exponent of 1, so the expected lengths in the tables
// are in the same millimetres.
Quantity length(double mm) {
    Quantity q;
    q.value = mm;
    q.dim.length = 1;
    return q;
}

// Angles are held in degrees: with ang = 30, "a * sin(ang)" gives 10 * 0.5 = 5, the same as the
// plain number in "sin(30)".
Quantity angleQ(double deg) {
    Quantity q;
    q.value = deg;
    q.dim.angle = 1;
    return q;
}

// A few named values in a millimetre part.
NameResolver names() {
    // Static, so the returned resolver can use the map after names() has returned. The foreign key
    // is stored with its part name quoted; "deck::h / 2.5e2" still finds it and gives 2500 / 250 =
    // 10.
    static const std::map<std::string, Quantity> values = {
        {"a", length(10)}, {"b", length(4)}, {"ang", angleQ(30)}, {"\"deck\"::h", length(2500)}};
    return [](const std::string& n) {
        auto it = values.find(n);
        // The raise must not return, because the next statement dereferences the iterator.
        if (it == values.end())
            ERROR_raisef(__FILE__, __LINE__, EXP_ERR_UNKNOWN_NAME, "Unknown expression name %s.", n.c_str());
        return it->second;
    };
}

// The table fixes precedence and unit rules. Powers group from the right, so "2 ^ 3 ^ 2" is 2 ^ 9
// = 512, and bind tighter than a minus sign, so "-2 ^ 2" is -4. A plain number added to a length
// or angle takes its unit. Products add exponents and quotients subtract them: 10 * 4 * 2 / 10 is
// a length of 8. The last case sums 10 + 2 + 1 + 1, so round(0.5) goes up to 1.
TEST(Formula, EvaluatesWithDimensions) {
    struct Case {
        const char* text;
        double value;
        UnitType type;
    } cases[] = {
        {"1 + 2 * 3", 7, UNIT_NONE},
        {"(1 + 2) * 3", 9, UNIT_NONE},
        {"2 ^ 3 ^ 2", 512, UNIT_NONE},
        {"-2 ^ 2", -4, UNIT_NONE},
        {"a + 5", 15, UNIT_LENGTH},
        {"a * b", 40, UNIT_AREA},
        {"a * b * 2 / a", 8, UNIT_LENGTH},
        {"a / b", 2.5, UNIT_NONE},
        {"sqrt(a * a + b * b * 0)", 10, UNIT_LENGTH},
        {"a * sin(ang)", 5, UNIT_LENGTH},
        {"a * sin(30)", 5, UNIT_LENGTH},
        {"atan2(b, b)", 45, UNIT_ANGLE},
        {"ang * 2 + 15", 75, UNIT_ANGLE},
        {"max(a, b, 12)", 12, UNIT_LENGTH},
        {"\"deck\"::h - a", 2490, UNIT_LENGTH},
        {"deck::h / 2.5e2", 10, UNIT_LENGTH},
        {"a // a comment with b / 0", 10, UNIT_LENGTH},
        {"abs(-a) + floor(2.7) + round(0.5) + ceiling(0.1)", 14, UNIT_LENGTH},
    };
    for (const Case& c : cases) {
        Formula f(c.text);
        Quantity q = f.Evaluate(names());
        EXPECT_NEAR(q.value, c.value, 1e-9) << c.text;
        EXPECT_EQ(UnitTypeOf(q.dim), c.type) << c.text;
    }
}

// An unknown function or a wrong argument count is a syntax error, while an unknown variable has
// its own code. Roots of a plain length fail because they would leave half an exponent. Since b is
// 4, "b - 4" is a zero divisor.
TEST(Formula, ErrorsCarryTheirCodes) {
    struct Case {
        const char* text;
        int code;
    } cases[] = {
        {"", EXP_ERR_SYNTAX},
        {"1 +", EXP_ERR_SYNTAX},
        {"(1", EXP_ERR_SYNTAX},
        {"1 2", EXP_ERR_SYNTAX},
        {"a $ b", EXP_ERR_SYNTAX},
        {"\"deck::h", EXP_ERR_SYNTAX},
        {"nosuch(1)", EXP_ERR_SYNTAX},
        {"sin(1, 2)", EXP_ERR_SYNTAX},
        {"zz + 1", EXP_ERR_UNKNOWN_NAME},
        {"a + ang", EXP_ERR_UNIT_MISMATCH},
        {"a + a * b", EXP_ERR_UNIT_MISMATCH},
        {"sin(a)", EXP_ERR_UNIT_MISMATCH},
        {"a ^ 0.5", EXP_ERR_UNIT_MISMATCH},
        {"sqrt(a)", EXP_ERR_UNIT_MISMATCH},
        {"a / (b - 4)", EXP_ERR_DIVISION_BY_ZERO},
        {"asin(2)", EXP_ERR_DOMAIN},
        {"ln(0)", EXP_ERR_DOMAIN},
    };
    for (const Case& c : cases) {
        // Construction and evaluation share the lambda, so a code raised by either step is seen.
        EXPECT_EQ(CodeOf([&] { Formula(c.text).Evaluate(names()); }), c.code) << c.text;
    }
}

// Texts in double quotes, a quote inside written twice; a quoted part name
// is one only when "::" follows it.
TEST(Formula, TextsAreValuesOfTheirOwn) {
    // Adds one text-valued name, "grade", and hands each other name to the numeric resolver.
    const NameResolver withText = [](const std::string& n) {
        if (n != "grade") return names()(n);
        Quantity q;
        q.isText = true;
        q.text = "AH36";
        return q;
    };
    struct Case {
        const char* formula;
        const char* text;
    } texts[] = {
        {"\"abc\"", "abc"},
        {"\"\"", ""},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {" ( \"in brackets\" ) ", "in brackets"},
        {"\"a//b\" // the comment", "a//b"},
        {"\"deck::h\"", "deck::h"},
        {"\"x\"\"::y\"", "x\"::y"},
        {"grade", "AH36"},
        {"(grade) // read through", "AH36"},
    };
    // In the case expecting x"::y, the quote before "::" is the second of a doubled pair, so it
    // does not close the text and no part name is formed.
    for (const Case& c : texts) {
        Quantity q = Formula(c.formula).Evaluate(withText);
        EXPECT_TRUE(q.isText) << c.formula;
        EXPECT_EQ(q.text, c.text) << c.formula;
    }
    EXPECT_FALSE(Formula("\"deck\"::h").Evaluate(withText).isText) << "still a foreign name";
    // Neither the b inside the text nor the names in the comment count as variables, which leaves
    // the list empty.
    EXPECT_EQ(Formula("\"b\" // \"a\" and a").Variables(), std::vector<std::string>{});

    struct Bad {
        const char* formula;
        int code;
    } bad[] = {
        {"\"abc", EXP_ERR_SYNTAX},
        {"\"a\"\"", EXP_ERR_SYNTAX},
        {"\"a\" \"b\"", EXP_ERR_SYNTAX},
        {"\"a\" + \"b\"", EXP_ERR_TYPE_MISMATCH},
        {"grade + 1", EXP_ERR_TYPE_MISMATCH},
        {"2 * grade", EXP_ERR_TYPE_MISMATCH},
        {"-\"a\"", EXP_ERR_TYPE_MISMATCH},
        {"max(a, \"a\")", EXP_ERR_TYPE_MISMATCH},
        {"sin(grade)", EXP_ERR_TYPE_MISMATCH},
    };
    // The text "a"" stays unterminated, as its last two quotes read as one escaped quote.
    for (const Bad& c : bad) EXPECT_EQ(CodeOf([&] { Formula(c.formula).Evaluate(withText); }), c.code) << c.formula;

    // Renames never reach into a text; blanks and "//" inside one are kept.
    EXPECT_EQ(ReplaceName("\"a\" // a", "a", "b"), "\"a\" // a");
    EXPECT_EQ(ReplaceName("(a)", "a", "b"), "(b)");
    // The first "//" lies inside the text, so the comment starts at the second, and its leading
    // blank is kept.
    EXPECT_EQ(ExtractComment("\"a // b\" // c"), " c");
    EXPECT_EQ(RemoveBlankAndComment(" \"a \"\" b\" // c"), "\"a \"\" b\"");
    EXPECT_STREQ(ERROR_decode(EXP_ERR_TYPE_MISMATCH), "A text and a number cannot be used in place of each other.");
}

TEST(Formula, SyntaxErrorNamesThePosition) {
    try {
        Formula f("a + * b");
        FAIL();
    } catch (Vemo::Error::Exception& e) {
        // Positions count from 1: the stray "*" is the fifth character of "a + * b".
        EXPECT_NE(e.askText().find("position 5"), std::string::npos) << e.askText();
    }
}

// Deep formulas (from a part file or a journal) are refused as syntax errors
// instead of exhausting the stack; nesting up to the bound still works.
TEST(Formula, NestingIsBounded) {
    auto repeat = [](const std::string& piece, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += piece;
        return out;
    };
    // Deep enough that parsing without the bound overflows the default 8 MB
    // stack in the optimised build; larger only costs test time.
    const int big = 1 << 17;
    struct Case {
        std::string text;
        int code;
    } cases[] = {
        {repeat("(", 255) + "a" + repeat(")", 255), 0},
        {repeat("-", 255) + "a", 0},
        {"1" + repeat(" + 1", 255), 0},
        {repeat("(", 257) + "a" + repeat(")", 257), EXP_ERR_SYNTAX},
        {repeat("(", big) + "a" + repeat(")", big), EXP_ERR_SYNTAX},
        {repeat("-", big) + "a", EXP_ERR_SYNTAX},
        {repeat("+", big) + "a", EXP_ERR_SYNTAX},
        {"a" + repeat(" + a", big), EXP_ERR_SYNTAX},
        {"2" + repeat("^2", big), EXP_ERR_SYNTAX},
        {repeat("sin(", big) + "a" + repeat(")", big), EXP_ERR_SYNTAX},
    };
    // Code 0 means the formula evaluated. Chains count against the bound just as brackets do: 255
    // additions pass, 131072 are refused. The tables pin 255 and 257 but leave 256 open.
    for (const Case& c : cases) {
        // Only the first 12 characters go into the message, since the longest text here has 655361
        // bytes.
        std::string start = c.text.substr(0, 12);
        EXPECT_EQ(CodeOf([&] { Formula(c.text).Evaluate(names()); }), c.code)
            << start << "... (" << c.text.size() << " bytes)";
    }
}

TEST(Formula, VariablesInOrderOfFirstUse) {
    Formula f("b + a * \"p 1\"::x + b + p2::y + sin(c)");
    // A repeated b is listed once, the function name sin is left out, and p2::y comes back in its
    // quoted form, so both spellings of a foreign name compare equal.
    EXPECT_EQ(f.Variables(), (std::vector<std::string>{"b", "a", "\"p 1\"::x", "\"p2\"::y", "c"}));
}

TEST(FormulaText, NamesAndComments) {
    std::string part, local;
    EXPECT_TRUE(SplitForeignName("\"hull part\"::t1", &part, &local));
    EXPECT_EQ(part, "hull part");
    EXPECT_EQ(local, "t1");
    EXPECT_FALSE(SplitForeignName("t1", &part, &local));
    EXPECT_EQ(MakeForeignName("P", "x"), "\"P\"::x");
    EXPECT_TRUE(IsValidName("p_12"));
    EXPECT_FALSE(IsValidName("12p"));
    EXPECT_FALSE(IsValidName("a b"));

    // Only whole names are replaced, quoted and unquoted foreign names alike,
    // and comments stay as they are.
    EXPECT_EQ(ReplaceName("a + ab + a*2 // a", "a", "p7"), "p7 + ab + p7*2 // a");
    EXPECT_EQ(ReplaceName("P::x + \"P\"::x + x", "\"P\"::x", "x_clone"), "x_clone + x_clone + x");
    // Quotes go only where the part name can be read without them; "my part" contains a blank and
    // keeps its own.
    EXPECT_EQ(StripNameQuotes("\"P\"::x + \"my part\"::y"), "P::x + \"my part\"::y");
    EXPECT_EQ(ExtractComment("a + 1 //thickness"), "thickness");
    EXPECT_EQ(ExtractComment("a + 1"), "");
    EXPECT_EQ(RemoveBlankAndComment(" a + \"my part\"::b // c"), "a+\"my part\"::b");
}

TEST(Units, ConvertWithinATypeOnly) {
    EXPECT_NEAR(Convert(1, FindUnit("in"), FindUnit("mm")), 25.4, 1e-12);
    EXPECT_NEAR(Convert(180, FindUnit("deg"), FindUnit("rad")), M_PI, 1e-12);
    // A cubic metre holds 1e9 cubic millimetres, so 7.85e-6 becomes 7850.
    EXPECT_NEAR(Convert(7.85e-6, FindUnit("kg/mm^3"), FindUnit("kg/m^3")), 7850, 1e-9);
    EXPECT_EQ(CodeOf([] { Convert(1, FindUnit("mm"), FindUnit("deg")); }), EXP_ERR_UNIT_MISMATCH);
    // An unknown unit name yields null instead of raising an error.
    EXPECT_EQ(FindUnit("furlong"), nullptr);
    EXPECT_STREQ(SystemUnit(SYSTEM_ENGLISH, UNIT_LENGTH)->name, "in");
    EXPECT_STREQ(SystemUnit(SYSTEM_METRIC, UNIT_DENSITY)->name, "kg/mm^3");
    // Going from unit type to dimension and back must return the same type.
    EXPECT_EQ(UnitTypeOf(DimensionOf(UNIT_DENSITY)), UNIT_DENSITY);
}

TEST(Units, ExpressionCodesDecode) {
    EXPECT_STREQ(ERROR_decode(EXP_ERR_CYCLE), "Circular reference between expressions.");
}

}  // namespace
