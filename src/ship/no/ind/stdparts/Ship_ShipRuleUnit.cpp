#include "ship/no/ind/stdparts/Ship_ShipRuleUnit.h"

#include <strings.h>

#include "ship/no/ind/core/Ship_Constants.h"

namespace Vemo {
namespace Ship {
namespace {

const RuleUnitKind* KindOf(int type) {
    int count = 0;
    const RuleUnitKind* kinds = RuleUnitKinds(&count);
    for (int i = 0; i < count; ++i)
        if (kinds[i].id == type) return &kinds[i];
    return nullptr;
}

const RuleUnit* MeasureOf(const ShipRuleUnit& unit) {
    const RuleUnitKind* kind = KindOf(unit.GetUnitType());
    if (!kind || unit.GetMeasureType() < 0 || unit.GetMeasureType() >= kind->unitCount) return nullptr;
    return &kind->units[unit.GetMeasureType()];
}

int Lookup(const UnitCompositionTable& table, int a, int b) {
    auto it = table.find(UnitCompositionKey(a, b));
    return it == table.end() ? ShipRuleUnit::UNRECOGNISED : it->second;
}

// The composition rules, put into the module's two tables on first use.
void FillCompositionTables() {
    UnitCompositionTable& product = RuleUnitProductTable();
    UnitCompositionTable& quotient = RuleUnitQuotientTable();
    if (!product.empty()) return;
    const int none = ShipRuleUnit::UNITLESS, length = 0, angle = 1, area = 2;
    product[UnitCompositionKey(none, none)] = none;
    product[UnitCompositionKey(none, length)] = length;
    product[UnitCompositionKey(none, area)] = area;
    product[UnitCompositionKey(none, angle)] = angle;
    product[UnitCompositionKey(length, length)] = area;
    quotient[UnitCompositionKey(none, none)] = none;
    quotient[UnitCompositionKey(length, none)] = length;
    quotient[UnitCompositionKey(area, none)] = area;
    quotient[UnitCompositionKey(angle, none)] = angle;
    quotient[UnitCompositionKey(length, length)] = none;
    quotient[UnitCompositionKey(area, length)] = length;
    quotient[UnitCompositionKey(area, area)] = none;
    quotient[UnitCompositionKey(angle, angle)] = none;
}

}  // namespace

int ShipRuleUnit::GetUnitTypeFromString(const char* text) {
    if (!text) return UNRECOGNISED;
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
    const int code = system == SYSTEM_ENGLISH ? 2 : 1;
    for (int i = 0; i < kind->unitCount; ++i)
        if (kind->units[i].systemCode == code) return i;
    return 0;
}

const char* ShipRuleUnit::GetMeasureString(int type, int measure) {
    const RuleUnit* m = MeasureOf(ShipRuleUnit(type, measure));
    return m ? m->name : nullptr;
}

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
    if (from.m_measure == to.m_measure) return 0;
    if (from.m_measure != 0) out = out * a->factor + a->offset;
    if (to.m_measure != 0) out = (out - b->offset) / b->factor;
    return 0;
}

int ShipRuleUnit::ConvertToUnitSystem(double value, const ShipRuleUnit& unit, int system, double& out) {
    return Convert(value, unit, ShipRuleUnit(unit.m_type, GetDefaultMeasureTypeInUnitSystem(unit.m_type, system)),
                   out);
}

int ShipRuleUnit::ProductType(int left, int right) {
    FillCompositionTables();
    int t = Lookup(RuleUnitProductTable(), left, right);
    return t != UNRECOGNISED ? t : Lookup(RuleUnitProductTable(), right, left);
}

int ShipRuleUnit::QuotientType(int numerator, int denominator) {
    FillCompositionTables();
    return Lookup(RuleUnitQuotientTable(), numerator, denominator);
}

}  // namespace Ship
}  // namespace Vemo
