// Units of knowledge-rule values: a unit type (length, angle, area, or none)
// and a measure of it, read from the module's rule-unit table
// (Ship_Constants.h), with conversions between measures and the unit types
// of products and quotients.
#pragma once
#include <map>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

class ShipRuleEvaluationUnit;

class KEELFORM_EXPORT ShipRuleUnit {
public:
    enum { UNITLESS = -1, UNRECOGNISED = -2 };
    enum { SYSTEM_METRIC = 0, SYSTEM_ENGLISH = 1 };
    enum { ERR_UNSUPPORTED_CONVERSION = 3685325, ERR_UNITS_DO_NOT_MATCH = 3685326 };
    // A quotient by zero, or any result that is no finite number: a rule
    // never passes an infinity or a not-a-number on as a value.
    enum { ERR_INVALID_OPERAND = 3685360 };

    ShipRuleUnit() = default;
    ShipRuleUnit(int type, int measure) : m_type(type), m_measure(measure) {}

    int GetUnitType() const { return m_type; }
    void SetUnitType(int type) { m_type = type; }
    int GetMeasureType() const { return m_measure; }
    void SetMeasureType(int measure) { m_measure = measure; }

    // "unitless" gives UNITLESS, a unit type's name ("length", "angle",
    // "area") its type, both ignoring case; anything else UNRECOGNISED.
    static int GetUnitTypeFromString(const char* text);
    // The type's first measure marked as the default of the system (metric
    // 1, English 2), or 0 when none is (angles); 0 for a negative type.
    static int GetDefaultMeasureTypeInUnitSystem(int type, int system);
    // The measure's name; null for a negative type or a measure beyond the
    // type's count.
    static const char* GetMeasureString(int type, int measure);
    // Converts through the type's first measure (x * factor + offset, then
    // the inverse): 0, or ERR_UNSUPPORTED_CONVERSION for different types or
    // a measure beyond the type's count. Unitless values stay as they are.
    static int Convert(double value, const ShipRuleUnit& from, const ShipRuleUnit& to, double& out);
    // Converts to the same type in the system's default measure.
    static int ConvertToUnitSystem(double value, const ShipRuleUnit& unit, int system, double& out);
    // The unit type of a product or quotient of values of the two types, or
    // UNRECOGNISED when the rules do not allow it. A product is looked up in
    // either order, a quotient as (numerator, denominator) only.
    static int ProductType(int left, int right);
    static int QuotientType(int numerator, int denominator);

    // Converts to the measure the evaluation unit gives the value's type; a
    // unitless value is copied. `out` is left as it was on an error.
    static int ConvertToEvaluationUnit(double value, const ShipRuleUnit& unit, const ShipRuleEvaluationUnit& eval,
                                       double& out);

    // Unit-aware arithmetic: the result value and unit (`resultUnit` may be
    // `unitA` itself). Sums and differences need equal types or a unitless
    // side and are in the evaluation measure; products and quotients take
    // their type from the composition tables.
    static int Add(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, double& result,
                   ShipRuleUnit& resultUnit, const ShipRuleEvaluationUnit& eval);
    static int Minus(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, double& result,
                     ShipRuleUnit& resultUnit, const ShipRuleEvaluationUnit& eval);
    static int Mul(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, double& result,
                   ShipRuleUnit& resultUnit, const ShipRuleEvaluationUnit& eval);
    static int Div(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, double& result,
                   ShipRuleUnit& resultUnit, const ShipRuleEvaluationUnit& eval);

    // Comparisons in the evaluation measures with a tolerance of 1e-10.
    static int Less(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, bool& result,
                    const ShipRuleEvaluationUnit& eval);
    static int LessEqual(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, bool& result,
                         const ShipRuleEvaluationUnit& eval);
    static int Greator(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, bool& result,
                       const ShipRuleEvaluationUnit& eval);
    static int GreatorEqual(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, bool& result,
                            const ShipRuleEvaluationUnit& eval);
    static int Equal(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, bool& result,
                     const ShipRuleEvaluationUnit& eval);
    static int NotEqual(double a, const ShipRuleUnit& unitA, double b, const ShipRuleUnit& unitB, bool& result,
                        const ShipRuleEvaluationUnit& eval);

    // The unit of a host expression (a new unit the caller deletes), from
    // the host's unit kind of the expression (0 length, 1 area, 7 angle, -1
    // none) and the units of the part owning it; null for tag 0, an object
    // that is no expression or any other kind.
    static ShipRuleUnit* CreateFromExpression(tag_t expression);
    // A new unit of the named type ("length", "angle", "area", "unitless";
    // anything else the unrecognised type) in the measure a value of a part
    // of those units is written in: the metric defaults for millimetre
    // parts, the English ones for inch parts (the host's part-unit codes,
    // PART_UNITS_METRIC and PART_UNITS_ENGLISH), measure 0 for other codes.
    static ShipRuleUnit* CreateFromPartUnitAndUnitString(int partUnits, const char* unitType);
    // The same for the units of the part of that tag.
    static ShipRuleUnit* CreateFromPartAndUnitString(tag_t part, const char* unitType);

private:
    int m_type = UNITLESS;
    int m_measure = 0;
};

// The measure that values of each unit type take while a rule document is
// evaluated: the document's unit system.
class KEELFORM_EXPORT ShipRuleEvaluationUnit {
public:
    // Angles in degrees and unitless values in both systems; lengths and
    // areas in millimetres and square millimetres (metric) or inches and
    // square inches (English). The caller deletes it.
    static ShipRuleEvaluationUnit* CreateEvaluationUnit(int system);
    // Keeps the first measure given for a type.
    void AddEvalateUnitType(int type, int measure);
    // The measure of the type; 0 for a type the unit does not hold (only an
    // unrecognised type comes here, and conversions then refuse it).
    int GetMeasureTypeForUnit(int type) const;

private:
    std::map<int, int> m_evaluateUnitMap;
};

}  // namespace Ship
}  // namespace Vemo
