/*
 * Converts knowledge-rule values between measures, and adds, multiplies and compares them with
 * their units taken into account. Sums, differences and comparisons first bring both operands to
 * the measures held by the evaluation unit. A product or quotient of two values with units goes
 * through measure 0 of their types instead, and its type comes from two composition tables filled
 * on the first lookup. Failures travel back as non-zero codes, and an operation writes its outputs
 * after its checks have passed. The factory methods near the end derive a unit from a host
 * expression or a part, and build the evaluation unit the arithmetic needs.
 */
#include "ship/no/ind/stdparts/Ship_ShipRuleUnit.h"

#include <strings.h>

#include <cmath>
#include <new>

#include "ship/no/ind/core/Ship_Constants.h"
#include "vemo/exp.h"
#include "vemo/om_class.h"
#include "vemo/om_object.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {
namespace {

// Matches on the id and not on the position in the table, so a type number must not be used as an
// index into the kinds.
const RuleUnitKind* KindOf(int type) {
    int count = 0;
    const RuleUnitKind* kinds = RuleUnitKinds(&count);
    for (int i = 0; i < count; ++i)
        if (kinds[i].id == type) return &kinds[i];
    return nullptr;
}

// The measure is an index into the kind's own units, so the range check has to come before the
// array access. Null covers both an unknown type and a measure out of range, and Convert relies on
// that to refuse either.
const RuleUnit* MeasureOf(const ShipRuleUnit& unit) {
    const RuleUnitKind* kind = KindOf(unit.GetUnitType());
    if (!kind || unit.GetMeasureType() < 0 || unit.GetMeasureType() >= kind->unitCount) return nullptr;
    return &kind->units[unit.GetMeasureType()];
}

// A missing pair is an ordinary answer here: it means that the two types may not be combined.
int Lookup(const UnitCompositionTable& table, int a, int b) {
    auto it = table.find(UnitCompositionKey(a, b));
    return it == table.end() ? ShipRuleUnit::UNRECOGNISED : it->second;
}

// The composition rules, put into the module's two tables on first use.
void FillCompositionTables() {
    UnitCompositionTable& product = RuleUnitProductTable();
    UnitCompositionTable& quotient = RuleUnitQuotientTable();
    // A non-empty product table stands for both tables being filled. An entry put into it
    // beforehand would make this return early and leave the quotients missing.
    if (!product.empty()) return;
    const int none = ShipRuleUnit::UNITLESS, length = 0, angle = 1, area = 2;
    product[UnitCompositionKey(none, none)] = none;
    // Mixed products are stored in one order only, because ProductType tries the pair both ways
    // round: length by unitless is found as (unitless, length). Pairs left out, such as angle by
    // angle or length by area, are refused.
    product[UnitCompositionKey(none, length)] = length;
    product[UnitCompositionKey(none, area)] = area;
    product[UnitCompositionKey(none, angle)] = angle;
    product[UnitCompositionKey(length, length)] = area;
    // Quotients are stored exactly as they are allowed. There is no entry for a unitless numerator
    // over a length, area or angle, so 1 divided by a length ends in ERR_UNITS_DO_NOT_MATCH.
    quotient[UnitCompositionKey(none, none)] = none;
    quotient[UnitCompositionKey(length, none)] = length;
    quotient[UnitCompositionKey(area, none)] = area;
    quotient[UnitCompositionKey(angle, none)] = angle;
    quotient[UnitCompositionKey(length, length)] = none;
    quotient[UnitCompositionKey(area, length)] = length;
    quotient[UnitCompositionKey(area, area)] = none;
    quotient[UnitCompositionKey(angle, angle)] = none;
}

// The value in its evaluation measure; a unitless value stays.
int UnitToEvaluation(double& value, const ShipRuleUnit& unit, const ShipRuleEvaluationUnit& eval) {
    if (unit.GetUnitType() == ShipRuleUnit::UNITLESS) return 0;
    // `value` is both the input and the output. Convert takes its input by copy and writes the
    // output after its checks, so a refused conversion leaves `value` unchanged.
    return ShipRuleUnit::Convert(value, unit,
                                 ShipRuleUnit(unit.GetUnitType(), eval.GetMeasureTypeForUnit(unit.GetUnitType())),
                                 value);
}

// Steps shared by sums, differences and comparisons: the types must agree
// (or one side be unitless), and both values go to their evaluation
// measures.
int UnitComparable(double& a, const ShipRuleUnit& unitA, double& b, const ShipRuleUnit& unitB,
               const ShipRuleEvaluationUnit& eval) {
    // A unitless operand is taken to be in the evaluation measure of the other one already. In a
    // metric document 1 inch plus a plain 5 becomes 25.4 + 5, that is 30.4 millimetres.
    if (unitA.GetUnitType() != unitB.GetUnitType() && unitA.GetUnitType() != ShipRuleUnit::UNITLESS &&
        unitB.GetUnitType() != ShipRuleUnit::UNITLESS)
        return ShipRuleUnit::ERR_UNITS_DO_NOT_MATCH;
    // Two operands of the same unrecognised type pass the test above and are refused here, by the
    // conversion.
    int code = UnitToEvaluation(a, unitA, eval);
    if (code == 0) code = UnitToEvaluation(b, unitB, eval);
    return code;
}

int UnitSumOrDifference(bool sum, double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB,
                    double& result, ShipRuleUnit& resultUnit, const ShipRuleEvaluationUnit& eval) {
    int code = UnitComparable(a, unitA, b, unitB, eval);
    if (code != 0) return code;
    const double value = sum ? a + b : a - b;
    if (!std::isfinite(value)) return ShipRuleUnit::ERR_INVALID_OPERAND;
    // The type is read into a local before `resultUnit` is touched, since `resultUnit` may be the
    // same object as `unitA`. The operand that has a unit gives the sum its type.
    const int type = unitA.GetUnitType() != ShipRuleUnit::UNITLESS ? unitA.GetUnitType() : unitB.GetUnitType();
    if (type != ShipRuleUnit::UNITLESS) {
        resultUnit.SetUnitType(type);
        resultUnit.SetMeasureType(eval.GetMeasureTypeForUnit(type));
    } else {
        // The measure is left as it was, which does no harm because Convert ignores the measure of
        // unitless values.
        resultUnit.SetUnitType(ShipRuleUnit::UNITLESS);
    }
    result = value;
    return 0;
}

int UnitProductOrQuotient(bool product, double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB,
                      double& result, ShipRuleUnit& resultUnit, const ShipRuleEvaluationUnit& eval) {
    const int typeA = unitA.GetUnitType(), typeB = unitB.GetUnitType();
    const bool aUnitless = typeA == ShipRuleUnit::UNITLESS, bUnitless = typeB == ShipRuleUnit::UNITLESS;
    int code = 0;
    // With one unitless side, the other goes straight to its evaluation measure and is merely
    // scaled. With units on both sides, both go to measure 0 so that the raw result is in measure
    // 0 of the composed type; this relies on measure 0 of area being the square of measure 0 of
    // length.
    if (aUnitless) {
        code = UnitToEvaluation(b, unitB, eval);
    } else if (!bUnitless) {
        code = ShipRuleUnit::Convert(a, unitA, ShipRuleUnit(typeA, 0), a);
        if (code == 0) code = ShipRuleUnit::Convert(b, unitB, ShipRuleUnit(typeB, 0), b);
    } else {
        code = UnitToEvaluation(a, unitA, eval);
    }
    if (code != 0) return code;
    const int type = product ? ShipRuleUnit::ProductType(typeA, typeB) : ShipRuleUnit::QuotientType(typeA, typeB);
    // The type check comes before the test for a zero divisor, so a length over a zero angle
    // reports mismatched units and not an invalid operand.
    if (type == ShipRuleUnit::UNRECOGNISED) return ShipRuleUnit::ERR_UNITS_DO_NOT_MATCH;
    if (!product && b == 0.0) return ShipRuleUnit::ERR_INVALID_OPERAND;
    // `unit` records the measure the raw result is in: 0 when both operands had units, the
    // evaluation measure when one was unitless. In the second case the conversion below finds
    // equal measures and changes nothing. In an English document 2 inches by 3 inches is
    // multiplied in measure 0 and comes back as 6 square inches.
    ShipRuleUnit unit(type, 0);
    if (aUnitless || bUnitless) unit.SetMeasureType(eval.GetMeasureTypeForUnit(type));
    double value = product ? a * b : a / b;
    // A ratio of like units needs no conversion: 25.4 millimetres over 1 inch is a unitless 1.
    if (type != ShipRuleUnit::UNITLESS) {
        const ShipRuleUnit target(type, eval.GetMeasureTypeForUnit(type));
        if ((code = ShipRuleUnit::Convert(value, unit, target, value)) != 0) return code;
        unit = target;
    }
    // Catches overflow, including that from a very small divisor which is not exactly zero.
    if (!std::isfinite(value)) return ShipRuleUnit::ERR_INVALID_OPERAND;
    result = value;
    resultUnit = unit;
    return 0;
}

// The measure of a type in parts of the host's unit code: millimetre parts
// take the metric defaults, inch parts the English ones.
int UnitMeasureForPartUnits(int type, int partUnits) {
    if (partUnits == PART_UNITS_METRIC)
        return ShipRuleUnit::GetDefaultMeasureTypeInUnitSystem(type, ShipRuleUnit::SYSTEM_METRIC);
    if (partUnits == PART_UNITS_ENGLISH)
        return ShipRuleUnit::GetDefaultMeasureTypeInUnitSystem(type, ShipRuleUnit::SYSTEM_ENGLISH);
    return 0;
}

}  // namespace

int ShipRuleUnit::GetUnitTypeFromString(const char* text) {
    if (!text) return UNRECOGNISED;
    // Tested apart from the table because UNITLESS is a marker value and not the id of a kind.
    if (!strcasecmp(text, "unitless")) return UNITLESS;
    int count = 0;
    const RuleUnitKind* kinds = RuleUnitKinds(&count);
    for (int i = 0; i < count; ++i)
        if (!strcasecmp(text, kinds[i].name)) return kinds[i].id;
    return UNRECOGNISED;
}

int ShipRuleUnit::GetDefaultMeasureTypeInUnitSystem(int type, int system) {
    const RuleUnitKind* kind = type < 0 ? nullptr : KindOf(type);
    if (!kind) return 0;
    // A system other than SYSTEM_ENGLISH counts as metric.
    const int code = system == SYSTEM_ENGLISH ? 2 : 1;
    for (int i = 0; i < kind->unitCount; ++i)
        if (kind->units[i].systemCode == code) return i;
    return 0;
}

const char* ShipRuleUnit::GetMeasureString(int type, int measure) {
    const RuleUnit* m = MeasureOf(ShipRuleUnit(type, measure));
    return m ? m->name : nullptr;
}

// Measure 0 is the pivot: the first step leads to it and the second away from it, and each is
// skipped when that side is already there. From a measure with factor 25.4 to one with factor 10,
// both with offset 0, the value 2 becomes 50.8 and then 5.08.
int ShipRuleUnit::Convert(double value, const ShipRuleUnit& from, const ShipRuleUnit& to, double& out) {
    if (from.m_type != to.m_type) return ERR_UNSUPPORTED_CONVERSION;
    if (from.m_type == UNITLESS) {
        out = value;
        return 0;
    }
    const RuleUnit* a = MeasureOf(from);
    const RuleUnit* b = MeasureOf(to);
    if (!a || !b) return ERR_UNSUPPORTED_CONVERSION;
    out = value;
    // Equal measures return the value exactly, without the rounding a trip through measure 0 could
    // add.
    if (from.m_measure == to.m_measure) return 0;
    if (from.m_measure != 0) out = out * a->factor + a->offset;
    if (to.m_measure != 0) out = (out - b->offset) / b->factor;
    return 0;
}

int ShipRuleUnit::ConvertToUnitSystem(double value, const ShipRuleUnit& unit, int system, double& out) {
    return Convert(value, unit, ShipRuleUnit(unit.m_type, GetDefaultMeasureTypeInUnitSystem(unit.m_type, system)),
                   out);
}

int ShipRuleUnit::ConvertToEvaluationUnit(double value, const ShipRuleUnit& unit, const ShipRuleEvaluationUnit& eval,
                                          double& out) {
    double v = value;
    int code = UnitToEvaluation(v, unit, eval);
    if (code == 0) out = v;
    return code;
}

int ShipRuleUnit::Add(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, double& result,
                      ShipRuleUnit& resultUnit, const ShipRuleEvaluationUnit& eval) {
    return UnitSumOrDifference(true, a, unitA, b, unitB, result, resultUnit, eval);
}

int ShipRuleUnit::Minus(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, double& result,
                        ShipRuleUnit& resultUnit, const ShipRuleEvaluationUnit& eval) {
    return UnitSumOrDifference(false, a, unitA, b, unitB, result, resultUnit, eval);
}

int ShipRuleUnit::Mul(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, double& result,
                      ShipRuleUnit& resultUnit, const ShipRuleEvaluationUnit& eval) {
    return UnitProductOrQuotient(true, a, unitA, b, unitB, result, resultUnit, eval);
}

int ShipRuleUnit::Div(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, double& result,
                      ShipRuleUnit& resultUnit, const ShipRuleEvaluationUnit& eval) {
    return UnitProductOrQuotient(false, a, unitA, b, unitB, result, resultUnit, eval);
}

namespace {
// An absolute margin, applied after conversion, so it is counted in the evaluation measure and
// does not grow with the size of the values.
const double kUnitTolerance = 1e-10;
enum UnitRelation { LESS, LESS_EQUAL, GREATER, GREATER_EQUAL, EQUAL, NOT_EQUAL };

int CompareUnits(UnitRelation r, double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, bool& result,
            const ShipRuleEvaluationUnit& eval) {
    int code = UnitComparable(a, unitA, b, unitB, eval);
    if (code != 0) return code;
    switch (r) {
        // The strict relations need a gap larger than the tolerance, and the inclusive ones
        // forgive a smaller one. For a = 5 and b = 5 + 5e-11, LESS is false while LESS_EQUAL and
        // EQUAL are true.
        case LESS: result = a < b - kUnitTolerance; break;
        case LESS_EQUAL: result = a < b + kUnitTolerance; break;
        case GREATER: result = a > b + kUnitTolerance; break;
        case GREATER_EQUAL: result = a > b - kUnitTolerance; break;
        case EQUAL: result = std::fabs(a - b) <= kUnitTolerance; break;
        case NOT_EQUAL: result = std::fabs(a - b) > kUnitTolerance; break;
    }
    return 0;
}
}  // namespace

// This and the five comparisons below differ only in the relation they pass on. When the code is
// not 0, `result` keeps its earlier value, so test the code first.
int ShipRuleUnit::Less(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, bool& result,
                       const ShipRuleEvaluationUnit& eval) {
    return CompareUnits(LESS, a, unitA, b, unitB, result, eval);
}
int ShipRuleUnit::LessEqual(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, bool& result,
                            const ShipRuleEvaluationUnit& eval) {
    return CompareUnits(LESS_EQUAL, a, unitA, b, unitB, result, eval);
}
int ShipRuleUnit::Greator(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, bool& result,
                          const ShipRuleEvaluationUnit& eval) {
    return CompareUnits(GREATER, a, unitA, b, unitB, result, eval);
}
int ShipRuleUnit::GreatorEqual(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB,
                               bool& result, const ShipRuleEvaluationUnit& eval) {
    return CompareUnits(GREATER_EQUAL, a, unitA, b, unitB, result, eval);
}
int ShipRuleUnit::Equal(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, bool& result,
                        const ShipRuleEvaluationUnit& eval) {
    return CompareUnits(EQUAL, a, unitA, b, unitB, result, eval);
}
int ShipRuleUnit::NotEqual(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, bool& result,
                           const ShipRuleEvaluationUnit& eval) {
    return CompareUnits(NOT_EQUAL, a, unitA, b, unitB, result, eval);
}

ShipRuleUnit* ShipRuleUnit::CreateFromExpression(tag_t expression) {
    if (expression == 0) return nullptr;
    OM::Object* o = TAG_ask_pointer_of_tag(expression);
    // The class check is what makes the static_cast below valid.
    if (!o || !OM::IsSubClass(o->GetClassId(), EXP_expressionClassId)) return nullptr;
    const EXP_expression* exp = static_cast<const EXP_expression*>(o);
    int type = UNRECOGNISED;
    switch (EXP_ask_unit_type(exp)) {
        // The numbers assigned are rule unit types (0 length, 1 angle, 2 area), which differ from
        // the host's own kind codes, so the two must not be interchanged.
        case Exp::UNIT_LENGTH: type = 0; break;
        case Exp::UNIT_AREA: type = 2; break;
        case Exp::UNIT_ANGLE: type = 1; break;
        case Exp::UNIT_NONE: type = UNITLESS; break;
        default: return nullptr;
    }
    const PART_part* part = PART_ask_part_of_object(expression);
    const int units = part ? PART_ask_units(part) : 0;
    // The host hands angles out in degrees in parts of either units, so an
    // angle's measure is degrees whatever the part.
    const int measure = type == 1 || type < 0 ? 0 : UnitMeasureForPartUnits(type, units);
    return new (std::nothrow) ShipRuleUnit(type, measure);
}

ShipRuleUnit* ShipRuleUnit::CreateFromPartUnitAndUnitString(int partUnits, const char* unitType) {
    // An unknown name still yields a unit, of type UNRECOGNISED with measure 0. Null comes back
    // only when the allocation fails, so callers must check the type as well.
    const int type = GetUnitTypeFromString(unitType);
    return new (std::nothrow) ShipRuleUnit(type, type < 0 ? 0 : UnitMeasureForPartUnits(type, partUnits));
}

ShipRuleUnit* ShipRuleUnit::CreateFromPartAndUnitString(tag_t part, const char* unitType) {
    const PART_part* p = part ? PART_ask_part_of_object(part) : nullptr;
    return CreateFromPartUnitAndUnitString(p ? PART_ask_units(p) : 0, unitType);
}

ShipRuleEvaluationUnit* ShipRuleEvaluationUnit::CreateEvaluationUnit(int system) {
    ShipRuleEvaluationUnit* unit = new ShipRuleEvaluationUnit;
    const int s = system == ShipRuleUnit::SYSTEM_ENGLISH ? ShipRuleUnit::SYSTEM_ENGLISH : ShipRuleUnit::SYSTEM_METRIC;
    // The map keeps the first entry for a type, so a later AddEvalateUnitType call for one of
    // these four types has no effect.
    unit->AddEvalateUnitType(1, 0);
    unit->AddEvalateUnitType(ShipRuleUnit::UNITLESS, 0);
    unit->AddEvalateUnitType(0, ShipRuleUnit::GetDefaultMeasureTypeInUnitSystem(0, s));
    unit->AddEvalateUnitType(2, ShipRuleUnit::GetDefaultMeasureTypeInUnitSystem(2, s));
    return unit;
}

void ShipRuleEvaluationUnit::AddEvalateUnitType(int type, int measure) { m_evaluateUnitMap.emplace(type, measure); }

int ShipRuleEvaluationUnit::GetMeasureTypeForUnit(int type) const {
    auto it = m_evaluateUnitMap.find(type);
    return it == m_evaluateUnitMap.end() ? 0 : it->second;
}

int ShipRuleUnit::ProductType(int left, int right) {
    FillCompositionTables();
    int t = Lookup(RuleUnitProductTable(), left, right);
    return t != UNRECOGNISED ? t : Lookup(RuleUnitProductTable(), right, left);
}

// The reverse order is not tried because it is a different quotient: area over length is a length,
// while length over area has no entry.
int ShipRuleUnit::QuotientType(int numerator, int denominator) {
    FillCompositionTables();
    return Lookup(RuleUnitQuotientTable(), numerator, denominator);
}

}  // namespace Ship
}  // namespace Vemo
