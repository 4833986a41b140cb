/*
 * Holds the shared texts and a fixed table of length, angle and area units, and converts a value
 * by way of its kind's first unit, whose factor is 1. Names are matched in exact letter case, and
 * the output is written only when the kind and both units are found.
 */
#include "ship/no/ind/core/Ship_Constants.h"

#include <cstring>

namespace Vemo {
namespace Ship {

const UString kNoValueNull("NULL");
const UString kNoValueNone("NONE");
const UString kNoValueNoData("NO_DATA");
const UString kMfgDataName("Mfg Data");
const UString kDesignGroupName("Design");
const UString kManufacturingGroupName("Manufacturing");
const UString kShipStructureDesignName("Ship Structure Design");
const UString kShipStructureManufacturingName("Ship Structure Manufacturing");
const char* const kShipAttributeCategory = "Orvo Ship";
const char* const kShipContainerTitle = "SHIP_CONTAINER";

namespace {

// The count after each unit list must equal the filled entries: the other slots of the eight hold
// a null name, which the name comparison must not reach.
const RuleUnitKind kKinds[] = {
    {0, "length", {{0, "mm", 1, 1.0, 0}, {1, "m", 0, 1000.0, 0}, {2, "inch", 2, 25.4, 0}}, 3, 1, 0},
    {1, "angle", {{0, "degrees", 0, 1.0, 0}, {1, "radians", 0, 57.29577951308235, 0}}, 2, 0, 1},
    {2, "area", {{0, "mm^2", 1, 1.0, 0}, {1, "m^2", 0, 1000000.0, 0}, {2, "inch^2", 2, 645.16, 0}}, 3, 2, 0},
};

const RuleUnit* unitOf(const RuleUnitKind& k, const char* name) {
    for (int i = 0; i < k.unitCount; ++i)
        if (!std::strcmp(k.units[i].name, name)) return &k.units[i];
    return nullptr;
}

}  // namespace

const RuleUnitKind* RuleUnitKinds(int* count) {
    if (count) *count = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);
    return kKinds;
}

bool ConvertRuleUnit(const char* kind, double value, const char* from, const char* to, double* out) {
    if (!kind || !from || !to || !out) return false;
    for (const RuleUnitKind& k : kKinds) {
        if (std::strcmp(k.name, kind)) continue;
        const RuleUnit* a = unitOf(k, from);
        const RuleUnit* b = unitOf(k, to);
        if (!a || !b) return false;
        // For 2 inch to m, base is 2 * 25.4 = 50.8 and the result 50.8 / 1000 = 0.0508.
        double base = value * a->factor + a->offset;
        *out = (base - b->offset) / b->factor;
        return true;
    }
    return false;
}

}  // namespace Ship
}  // namespace Vemo
