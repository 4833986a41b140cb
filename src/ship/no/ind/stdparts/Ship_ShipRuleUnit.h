// Units of knowledge-rule values: a unit type (length, angle, area, or none)
// and a measure of it, read from the module's rule-unit table
// (Ship_Constants.h), with conversions between measures and the unit types
// of products and quotients.
#pragma once
#include "ship/no/ind/core/ship_export.h"

namespace Vemo {
namespace Ship {

class KEELFORM_EXPORT ShipRuleUnit {
public:
    enum { UNITLESS = -1, UNRECOGNISED = -2 };
    enum { SYSTEM_METRIC = 0, SYSTEM_ENGLISH = 1 };
    enum { ERR_UNSUPPORTED_CONVERSION = 3685325, ERR_UNITS_DO_NOT_MATCH = 3685326 };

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

private:
    int m_type = UNITLESS;
    int m_measure = 0;
};

}  // namespace Ship
}  // namespace Vemo
