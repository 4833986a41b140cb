// The expression language: lexer, parser and evaluation, one row per case.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ship/no/ind/stdparts/Ship_KnowledgeRuleExecContext.h"
#include "ship/no/ind/stdparts/Ship_RuleExpression.h"

using namespace Vemo::Ship;

namespace {

// Runs expression texts through ExpParseExpression and then through the tree's own evaluation, and
// compares the returned code before looking at a value. Both stages report through the same code
// field, so a row fixes which code comes back but not which stage gave it. Two tests leave that
// path: one calls the comparison and logic methods of the value types directly, the other builds a
// tree from ready-made tokens and a symbol table of conditions.
struct Evaluated {
    int code = -1;
    // Stays null when parsing fails, so code must be checked before this is dereferenced.
    std::unique_ptr<ExpVariable> value;
};

// Evaluates in a metric context with the globals ang (45 degrees), len
// (2 mm), half (unitless 0.5) and s ("ab").
Evaluated Evaluate(const std::string& text) {
    // The contexts get a plain pointer to this unit, so it must outlive them; being static, it
    // serves every call.
    static std::unique_ptr<ShipRuleEvaluationUnit> metric(ShipRuleEvaluationUnit::CreateEvaluationUnit(0));
    std::unique_ptr<KnowledgeRuleExecContext> context(KnowledgeRuleExecContext::CreateKnowledgeRuleExecContext());
    context->SetEvaluationUnit(metric.get());
    context->AddGlobalNumericVariable("ang", 45, ShipRuleUnit(1, 0));
    context->AddGlobalNumericVariable("len", 2, ShipRuleUnit(0, 0));
    context->AddGlobalNumericVariable("half", 0.5, ShipRuleUnit());
    context->AddGlobalStringVariable("s", "ab");
    Evaluated out;
    std::unique_ptr<ExpTree> tree;
    out.code = ExpParseExpression(text.c_str(), tree);
    if (out.code != 0) return out;
    // The tree hands its result out as a raw pointer. The unique_ptr takes it before the code is
    // looked at, so a value is released on each path.
    ExpVariable* v = nullptr;
    out.code = tree->Evaluate(context.get(), &v);
    out.value.reset(v);
    return out;
}

}  // namespace

// Grouping is from the left: 8 / 4 / 2 is (8 / 4) / 2 = 1, where grouping from the right would
// give 4. A minus sign may open an expression or a parenthesis but may not follow an operator, so
// 2 * -3 is refused and 2 * (-3) gives -6.
TEST(RuleExpression, NumbersOperatorsAndErrors) {
    const int kNoValue = -999;
    // A zero factor does not hide an error: 0 * (1 / (half - half)) still reports the division. A
    // function's argument count is checked as well as its unit, while extra parentheses, as in
    // tan((ang)), still make one argument.
    struct Case {
        const char* text;
        int code;
        double value;  // kNoValue: not numeric
    } cases[] = {
        {"2 * (3 + 4)", 0, 14},
        {"2 * 3 + 4", 0, 10},
        {"8 / 4 / 2", 0, 1},
        {"10 - 4 - 3", 0, 3},
        {"10 - 2 * 3 + 1", 0, 5},
        {"-3 * 2", 0, -6},
        {"2 * -3", 3685359, kNoValue},
        {"2 * (-3)", 0, -6},
        {"1.5e3", 0, 1500},
        {"1.5E3", 3685359, kNoValue},
        {"1.2.3", 3685351, kNoValue},
        {"1e", 3685352, kNoValue},
        {"1e+", 3685352, kNoValue},
        {".5", 3685350, kNoValue},
        {"a $ b", 3685350, kNoValue},
        {"   ", 3685364, kNoValue},
        {"()", 3685359, kNoValue},
        {"1 +", 3685357, kNoValue},
        {"1 )", 3685359, kNoValue},
        {"(1 + 2", 3685356, kNoValue},
        {"((1)", 3685356, kNoValue},
        {"tan(ang", 3685356, kNoValue},
        {"1 / 0", 3685365, kNoValue},
        {"len / (len - len)", 3685365, kNoValue},
        {"0 * (1 / (half - half))", 3685365, kNoValue},
        {"1e400", 3685360, kNoValue},
        {"missing + 1", 3685311, kNoValue},
        {"len * 2", 0, 4},
        {"tan(ang)", 0, 1},
        {"atan(1)", 0, 45},
        {"tan(half)", 3685325, kNoValue},
        {"tan()", 3685362, kNoValue},
        {"tan(ang, ang)", 3685362, kNoValue},
        {"tan(s)", 3685362, kNoValue},
        {"sin(ang)", 3685363, kNoValue},
        {"tan((ang))", 0, 1},
    };
    for (const Case& c : cases) {
        Evaluated e = Evaluate(c.text);
        EXPECT_EQ(e.code, c.code) << c.text;
        if (c.value == kNoValue || e.code != 0) continue;
        // The cast checks the kind of the result too: a text or boolean gives null, and the
        // assertion stops before the next line would dereference it.
        const NumericVar* n = dynamic_cast<const NumericVar*>(e.value.get());
        ASSERT_NE(n, nullptr) << c.text;
        // The tangent of 45 degrees goes through an inexact pi, so it need not be exactly 1 in
        // doubles.
        EXPECT_NEAR(n->GetValue(), c.value, 1e-12) << c.text;
    }
    // The row above would also accept a plain number 45, so the unit type is checked separately.
    Evaluated atan = Evaluate("atan(1)");
    EXPECT_EQ(static_cast<const NumericVar&>(*atan.value).GetUnit().GetUnitType(), 1) << "atan gives an angle";
}

// Escapes are written twice, once for C++ and once for the expression language. The \\n row sends
// a backslash and an n, which become a line break, whereas the \n row sends a real line break
// inside the quotes and is refused.
TEST(RuleExpression, TextsAndTheirErrors) {
    struct Case {
        const char* text;
        int code;
        const char* value;
    } cases[] = {
        {"\"a\\\"b\"", 0, "a\"b"},
        {"s + \"c\"", 0, "abc"},
        {"\"x\\n\\t\\\\\"", 0, "x\n\t\\"},
        {"\"open", 3685356, nullptr},
        {"\"bad \\x\"", 3685354, nullptr},
        {"\"two\nlines\"", 3685353, nullptr},
        {"s + 1", 3685360, nullptr},
        {"s - s", 3685361, nullptr},
        {"s * s", 3685361, nullptr},
    };
    for (const Case& c : cases) {
        Evaluated e = Evaluate(c.text);
        EXPECT_EQ(e.code, c.code) << c.text;
        if (!c.value || e.code != 0) continue;
        const StringVar* s = dynamic_cast<const StringVar*>(e.value.get());
        ASSERT_NE(s, nullptr) << c.text;
        EXPECT_EQ(s->GetValue(), c.value) << c.text;
    }
}

TEST(RuleExpression, ComparisonsOfKinds) {
    std::unique_ptr<ShipRuleEvaluationUnit> eval(ShipRuleEvaluationUnit::CreateEvaluationUnit(0));
    StringVar a("a"), b("a");
    NumericVar one(1, ShipRuleUnit());
    BooleanVar yes(true), no(false);
    bool r = false;
    // Texts can be tested for equality but have no order. Operands of different kinds give another
    // code than an operation the kind lacks.
    EXPECT_EQ(a.Less(b, r, *eval), 3685315);
    EXPECT_EQ(a.Equal(b, r, *eval), 0);
    EXPECT_TRUE(r);
    EXPECT_EQ(one.Equal(a, r, *eval), 3685360);
    EXPECT_EQ(a.Equal(one, r, *eval), 3685360);
    EXPECT_EQ(yes.Equal(no, r, *eval), 3685315);
    EXPECT_EQ(one.And(one), 3685361);
    // And stores its result in the left operand, hence a separate variable: true and false leaves
    // false in it.
    BooleanVar left(true);
    EXPECT_EQ(left.And(no), 0);
    EXPECT_FALSE(left.GetValue());
    EXPECT_EQ(left.Or(one), 3685360);
}

TEST(RuleExpression, NestingIsBoundedNotRecursedThrough) {
    // Parentheses up to the limit parse; one more is refused with a code,
    // and a deep pile far beyond it is refused the same way, not followed.
    std::string ok = std::string(100, '(') + "1" + std::string(100, ')');
    EXPECT_EQ(Evaluate(ok).code, 0);
    std::string deep = std::string(101, '(') + "1" + std::string(101, ')');
    EXPECT_EQ(Evaluate(deep).code, 3685359);
    std::string huge = std::string(200000, '(') + "1" + std::string(200000, ')');
    EXPECT_EQ(Evaluate(huge).code, 3685359);
    // Nested calls are bounded like parentheses. When they are never closed, the missing
    // parenthesis is what gets reported, not the depth.
    std::string calls;
    for (int i = 0; i < 200000; ++i) calls += "tan(";
    EXPECT_EQ(Evaluate(calls + "ang" + std::string(200000, ')')).code, 3685359);
    EXPECT_EQ(Evaluate(calls + "ang").code, 3685356) << "never closed";
    // A long flat sum evaluates without recursion through its length.
    std::string sum = "1";
    for (int i = 0; i < 100000; ++i) sum += "+1";
    Evaluated e = Evaluate(sum);
    ASSERT_EQ(e.code, 0);
    // Whole numbers of this size are exact in a double, so no tolerance is needed.
    EXPECT_EQ(static_cast<const NumericVar&>(*e.value).GetValue(), 100001);
}

TEST(RuleExpression, ConditionTokensFollowPrecedence) {
    // c1 or c2 and c3, with c1 true, c2 true, c3 false: c1 or (c2 and c3) is
    // true; (c1 or c2) and c3 is false.
    auto condition = [](const char* left, int op, const char* right) {
        auto c = std::make_shared<RuleCondition>();
        EXPECT_EQ(ExpParseExpression(left, c->left), 0);
        EXPECT_EQ(ExpParseExpression(right, c->right), 0);
        c->op = op;
        return c;
    };
    ExpSymbolTable symbols;
    // A token {10, i} picks condition i from this list; the other tokens carry -1 because they
    // refer to nothing. Here 1 < 2 and len = 2 hold, and "a" differs from "a" does not.
    symbols.conditions = {condition("1", RULE_OP_LESS, "2"), condition("len", RULE_OP_EQUAL, "2"),
                          condition("\"a\"", RULE_OP_NOT_EQUAL, "\"a\"")};
    std::unique_ptr<ShipRuleEvaluationUnit> eval(ShipRuleEvaluationUnit::CreateEvaluationUnit(0));
    std::unique_ptr<KnowledgeRuleExecContext> context(KnowledgeRuleExecContext::CreateKnowledgeRuleExecContext());
    context->SetEvaluationUnit(eval.get());
    context->AddGlobalNumericVariable("len", 2, ShipRuleUnit(0, 0));
    auto run = [&](const std::vector<ExpToken>& tokens) {
        std::unique_ptr<ExpTree> tree;
        EXPECT_EQ(ExpParseTokens(tokens, symbols, tree), 0);
        ExpVariable* v = nullptr;
        EXPECT_EQ(tree->Evaluate(context.get(), &v), 0);
        std::unique_ptr<ExpVariable> value(v);
        return static_cast<BooleanVar&>(*value).GetValue();
    };
    EXPECT_TRUE(run({{10, 0}, {12, -1}, {10, 1}, {11, -1}, {10, 2}}));
    // Tokens 0 and 1 open and close the group, 12 is or, 11 is and.
    EXPECT_FALSE(run({{0, -1}, {10, 0}, {12, -1}, {10, 1}, {1, -1}, {11, -1}, {10, 2}}));
    std::unique_ptr<ExpTree> tree;
    EXPECT_EQ(ExpParseTokens({{0, -1}, {1, -1}}, symbols, tree), 3685359) << "an empty group";
}
