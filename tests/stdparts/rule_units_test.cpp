// Unit-aware arithmetic and comparisons of knowledge-rule values, and the
// units made from host expressions and part units.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "ship/no/ind/stdparts/Ship_ShipRuleUnit.h"
#include "vemo/exp.h"
#include "vemo/om_object.h"
#include "vemo/part.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// Checks the static functions of ShipRuleUnit, which take each operand as a number with its unit,
// return a code and write the result through references. A unit is a type (0 length, 1 angle, 2
// area) and a measure whose meaning depends on that type: 2 is inch for a length but square inch
// for an area. The evaluation unit passed along sets the measure in which operands meet and
// results come back, so metric runs give mm and English runs give inches. The last test covers the
// other direction, where units are made from parts and host expressions.
const ShipRuleUnit kNone(ShipRuleUnit::UNITLESS, 0), kMm(0, 0), kM(0, 1), kInch(0, 2), kDeg(1, 0), kRad(1, 1),
    kMm2(2, 0), kInch2(2, 2);
// Dividing by zero gives kInvalid at this level, while the same division written as an expression
// text gives 3685365.
const int kMismatch = 3685326, kConversion = 3685325, kInvalid = 3685360;

std::unique_ptr<ShipRuleEvaluationUnit> Metric() {
    return std::unique_ptr<ShipRuleEvaluationUnit>(ShipRuleEvaluationUnit::CreateEvaluationUnit(0));
}
std::unique_ptr<ShipRuleEvaluationUnit> English() {
    return std::unique_ptr<ShipRuleEvaluationUnit>(ShipRuleEvaluationUnit::CreateEvaluationUnit(1));
}

}  // namespace

TEST(RuleUnits, ConversionsKeepTheTableFactors) {
    double out = 0;
    // One metre is 1000 / 25.4 inches.
    ASSERT_EQ(ShipRuleUnit::Convert(1.0, kM, kInch, out), 0);
    EXPECT_DOUBLE_EQ(out, 39.37007874015748);
    ASSERT_EQ(ShipRuleUnit::Convert(90.0, kDeg, kRad, out), 0);
    EXPECT_DOUBLE_EQ(out, 90.0 / 57.29577951308235);
    auto english = English();
    // An English evaluation unit uses inches for lengths and square inches for areas, but angles
    // stay in degrees.
    EXPECT_EQ(english->GetMeasureTypeForUnit(0), 2);
    EXPECT_EQ(english->GetMeasureTypeForUnit(2), 2);
    EXPECT_EQ(english->GetMeasureTypeForUnit(1), 0);
    english->AddEvalateUnitType(0, 1);
    EXPECT_EQ(english->GetMeasureTypeForUnit(0), 2) << "the first measure of a type stays";
    // The 7 proves that the successful call writes its output: 1 degree stays 1. The failing call
    // after it must then leave that 1.0 in place.
    out = 7;
    // The temporary evaluation unit lives until the end of the full expression, long enough for
    // the call that uses it.
    EXPECT_EQ(ShipRuleUnit::ConvertToEvaluationUnit(1.0, kDeg, *Metric(), out), 0);
    EXPECT_EQ(ShipRuleUnit::ConvertToEvaluationUnit(1.0, ShipRuleUnit(-2, 0), *Metric(), out), kConversion);
    EXPECT_EQ(out, 1.0) << "left as it was on an error";
}

// A bare number added to a length counts as being in the evaluation measure: 1 m + 5 is 1000 + 5 =
// 1005 mm. Products and quotients convert first too: 1 m times 2 m is 1000 * 2000 = 2000000 square
// mm, and one square metre over 1 m is 1000000 / 1000 = 1000 mm. Equal types cancel to a unitless
// result, so 3 m over 2 mm is 3000 / 2 = 1500.
TEST(RuleUnits, ArithmeticTable) {
    enum Op { ADD, MINUS, MUL, DIV };
    struct Case {
        const char* what;
        Op op;
        double a;
        ShipRuleUnit ua;
        double b;
        ShipRuleUnit ub;
        bool english;
        // When this is not 0, the value and unit of the row are fillers that are not compared.
        int code;
        double value;
        ShipRuleUnit unit;
    } cases[] = {
        {"length plus angle", ADD, 1, kMm, 1, kDeg, false, kMismatch, 0, kNone},
        {"length plus unitless adds evaluation measures", ADD, 1, kM, 5, kNone, false, 0, 1005, kMm},
        {"unitless plus unitless", ADD, 2, kNone, 3, kNone, false, 0, 5, kNone},
        {"inch minus mm in an English document", MINUS, 1, kInch, 25.4, kMm, true, 0, 0, kInch},
        {"m times m is square mm", MUL, 1, kM, 2, kM, false, 0, 2000000, kMm2},
        {"inch times inch is square inch", MUL, 1, kInch, 1, kInch, true, 0, 1, kInch2},
        {"unitless times length", MUL, 3, kNone, 2, kM, false, 0, 6000, kMm},
        {"angle times angle", MUL, 1, kDeg, 1, kDeg, false, kMismatch, 0, kNone},
        {"length times area", MUL, 1, kMm, 1, kMm2, false, kMismatch, 0, kNone},
        {"3 m over 2 mm", DIV, 3, kM, 2, kMm, false, 0, 1500, kNone},
        {"unitless over length", DIV, 1, kNone, 1, kMm, false, kMismatch, 0, kNone},
        {"area over area", DIV, 4, kMm2, 2, kMm2, false, 0, 2, kNone},
        {"angle over angle", DIV, 90, kDeg, 45, kDeg, false, 0, 2, kNone},
        {"area over length is a length", DIV, 1, ShipRuleUnit(2, 1), 1, kM, false, 0, 1000, kMm},
        {"division by zero", DIV, 1, kNone, 0, kNone, false, kInvalid, 0, kNone},
        {"length by a zero length", DIV, 1, kMm, 0, kM, false, kInvalid, 0, kNone},
        {"an overflowing product", MUL, 1e200, kNone, 1e200, kNone, false, kInvalid, 0, kNone},
        {"an overflowing sum", ADD, 1.7e308, kNone, 1.7e308, kNone, false, kInvalid, 0, kNone},
    };
    for (const Case& c : cases) {
        auto eval = c.english ? English() : Metric();
        // No row expects these starting values, so a call that returns 0 without writing its
        // outputs fails the row.
        double result = -1;
        ShipRuleUnit unit(7, 7);
        int code = -1;
        switch (c.op) {
            case ADD: code = ShipRuleUnit::Add(c.a, c.ua, c.b, c.ub, result, unit, *eval); break;
            case MINUS: code = ShipRuleUnit::Minus(c.a, c.ua, c.b, c.ub, result, unit, *eval); break;
            case MUL: code = ShipRuleUnit::Mul(c.a, c.ua, c.b, c.ub, result, unit, *eval); break;
            case DIV: code = ShipRuleUnit::Div(c.a, c.ua, c.b, c.ub, result, unit, *eval); break;
        }
        EXPECT_EQ(code, c.code) << c.what;
        if (code != 0 || c.code != 0) continue;
        // The tolerance grows with the expected value, about 0.002 for 2000000, and the floor of 1
        // keeps it at 1e-9 for the row that expects 0.
        EXPECT_NEAR(result, c.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << c.what;
        EXPECT_EQ(unit.GetUnitType(), c.unit.GetUnitType()) << c.what;
        // A unitless result has no meaningful measure, so only its type is compared.
        if (c.unit.GetUnitType() != ShipRuleUnit::UNITLESS) {
            EXPECT_EQ(unit.GetMeasureType(), c.unit.GetMeasureType()) << c.what;
        }
    }
}

TEST(RuleUnits, ComparisonsAtTheTolerance) {
    auto eval = Metric();
    bool r = false;
    // The two gaps lie on either side of the tolerance: 2e-10 counts as less, 5e-11 as equal.
    ASSERT_EQ(ShipRuleUnit::Less(1, kNone, 1.0000000002, kNone, r, *eval), 0);
    EXPECT_TRUE(r);
    ASSERT_EQ(ShipRuleUnit::Less(1, kNone, 1.00000000005, kNone, r, *eval), 0);
    EXPECT_FALSE(r);
    // The metre becomes 1000 mm before comparing, so the tolerance applies to the converted
    // numbers, which differ by 5e-11.
    ASSERT_EQ(ShipRuleUnit::Equal(1, kM, 1000.00000000005, kMm, r, *eval), 0);
    EXPECT_TRUE(r);
    ASSERT_EQ(ShipRuleUnit::NotEqual(1, kM, 1000, kMm, r, *eval), 0);
    EXPECT_FALSE(r);
    ASSERT_EQ(ShipRuleUnit::LessEqual(1, kNone, 1.00000000005, kNone, r, *eval), 0);
    EXPECT_TRUE(r);
    ASSERT_EQ(ShipRuleUnit::Greator(1, kInch, 25, kMm, r, *eval), 0);
    EXPECT_TRUE(r);
    // The left number is slightly smaller, yet the result is true because numbers within the
    // tolerance count as equal.
    ASSERT_EQ(ShipRuleUnit::GreatorEqual(1, kNone, 1.00000000005, kNone, r, *eval), 0);
    EXPECT_TRUE(r);
    EXPECT_EQ(ShipRuleUnit::Less(1, kMm, 1, kDeg, r, *eval), kMismatch);
}

TEST(RuleUnits, UnitsFromPartsAndExpressions) {
    const std::string dir = ::testing::TempDir();
    PART_part* inch = PART_create_part(dir + "/units_inch.prt", PART_UNITS_ENGLISH);
    PART_part* mm = PART_create_part(dir + "/units_mm.prt", PART_UNITS_METRIC);
    const tag_t inchTag = OM_ask_object_tag(inch), mmTag = OM_ask_object_tag(mm);

    // What a dialog's "25" of type length is in an inch part: the host reads
    // it in inches, and the unit says so.
    double value = 0;
    ASSERT_EQ(EXP_ask_value_of_exp_str(inchTag, "25", &value), 0);
    EXPECT_EQ(value, 25.0);
    // The caller owns each unit these functions return; every reset below frees the one before.
    std::unique_ptr<ShipRuleUnit> u(ShipRuleUnit::CreateFromPartAndUnitString(inchTag, "length"));
    EXPECT_EQ(u->GetUnitType(), 0);
    EXPECT_EQ(u->GetMeasureType(), 2);
    u.reset(ShipRuleUnit::CreateFromPartAndUnitString(mmTag, "LENGTH"));
    EXPECT_EQ(u->GetMeasureType(), 0);
    u.reset(ShipRuleUnit::CreateFromPartUnitAndUnitString(PART_UNITS_ENGLISH, "area"));
    EXPECT_EQ(u->GetMeasureType(), 2);
    // Degrees do not depend on the part's unit system, so an English part gives measure 0 here
    // although its area gave 2.
    u.reset(ShipRuleUnit::CreateFromPartUnitAndUnitString(PART_UNITS_ENGLISH, "angle"));
    EXPECT_EQ(u->GetMeasureType(), 0);
    // A type name that is no measurable quantity still yields an object, marked as unrecognised,
    // rather than null.
    u.reset(ShipRuleUnit::CreateFromPartUnitAndUnitString(PART_UNITS_METRIC, "string"));
    EXPECT_EQ(u->GetUnitType(), ShipRuleUnit::UNRECOGNISED);

    // An expression created without a unit gives type -1 with measure 0, which differs from the
    // null returned for something that is no expression.
    struct Case {
        tag_t part;
        const char* name;
        const char* unit;
        int type, measure;
    } cases[] = {
        {inchTag, "len", "in", 0, 2}, {mmTag, "len", "mm", 0, 0}, {inchTag, "ang", "deg", 1, 0},
        {mmTag, "ang", "deg", 1, 0},  {mmTag, "n", "", -1, 0},    {mmTag, "ar", "mm^2", 2, 0},
    };
    for (const Case& c : cases) {
        EXP_expression* exp = EXP_create_exp(c.part, c.name, "2", c.unit);
        // The function takes the tag of the expression itself, not of the part that holds it.
        std::unique_ptr<ShipRuleUnit> made(ShipRuleUnit::CreateFromExpression(OM_ask_object_tag(exp)));
        ASSERT_TRUE(made) << c.name << " " << c.unit;
        EXPECT_EQ(made->GetUnitType(), c.type) << c.name << " " << c.unit;
        EXPECT_EQ(made->GetMeasureType(), c.measure) << c.name << " " << c.unit;
    }
    // Both a zero tag and the tag of a live object of another kind give null, so a caller has to
    // test the pointer before using it.
    EXPECT_EQ(ShipRuleUnit::CreateFromExpression(0), nullptr);
    EXPECT_EQ(ShipRuleUnit::CreateFromExpression(mmTag), nullptr) << "a part is no expression";
}
