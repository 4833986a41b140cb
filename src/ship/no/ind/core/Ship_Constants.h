// Texts and tables the module shares between its parts, built when the
// library loads.
#pragma once
#include <set>
#include <unordered_map>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

// Cells and values that stand for "no value" (compared ignoring case).
extern const UString kNoValueNull;     // "NULL"
extern const UString kNoValueNone;     // "NONE"
extern const UString kNoValueNoData;   // "NO_DATA"
// Design-element names: the design and manufacturing feature groups, the
// manufacturing-data feature and the two reference sets of a design element.
extern const UString kMfgDataName;                  // "Mfg Data"
extern const UString kDesignGroupName;              // "Design"
extern const UString kManufacturingGroupName;       // "Manufacturing"
extern const UString kShipStructureDesignName;      // "Ship Structure Design"
extern const UString kShipStructureManufacturingName;  // "Ship Structure Manufacturing"
// The container attribute of the ship context.
extern const char* const kShipAttributeCategory;   // "Orvo Ship"
extern const char* const kShipContainerTitle;      // "SHIP_CONTAINER"

// Units of the knowledge rules: three kinds of measure, each with up to
// eight units. A value v in a unit is v * factor + offset in the kind's
// first unit. The unit-system code is 1 for the default unit of metric
// parts, 2 for that of inch parts, 0 for neither.
struct RuleUnit {
    int id;
    const char* name;
    int systemCode;
    double factor;
    double offset;
};
struct RuleUnitKind {
    int id;
    const char* name;
    RuleUnit units[8];
    int unitCount;
    int first;   // read by the knowledge-rule engine
    int second;  // read by the knowledge-rule engine
};
KEELFORM_EXPORT const RuleUnitKind* RuleUnitKinds(int* count);
// Converts between two units of one kind; false when either unit is not of
// the kind.
KEELFORM_EXPORT bool ConvertRuleUnit(const char* kind, double value, const char* from, const char* to, double* out);

// The two tables of the rule units' composition (the unit type of a product
// and of a quotient of two unit types), built empty when the library loads;
// the rule units fill them (Ship_ShipRuleUnit.h).
typedef std::unordered_map<long long, int> UnitCompositionTable;
inline long long UnitCompositionKey(int a, int b) {
    // Shifted as unsigned: a negative unit type (none) gives the same key
    // without a shift of a negative number.
    return static_cast<long long>((static_cast<unsigned long long>(static_cast<unsigned int>(a)) << 32) |
                                  static_cast<unsigned int>(b));
}
KEELFORM_EXPORT UnitCompositionTable& RuleUnitProductTable();
KEELFORM_EXPORT UnitCompositionTable& RuleUnitQuotientTable();

// Empty ordered sets of object tags, one for the copy-parts builder and one
// for the marking-line design, for the calls that take a set and have none
// to give.
KEELFORM_EXPORT const std::set<tag_t>& CopyPartsEmptySet();
KEELFORM_EXPORT const std::set<tag_t>& MarkingLineDesignEmptySet();

}  // namespace Ship
}  // namespace Vemo
