/*
 * Converts values between named units by way of a fixed table that holds each unit's kind and its
 * factor to SI. FindUnit gives pointers into that table, SystemUnit picks an entry by unit system
 * and kind, and Convert scales between two entries of one kind. DimensionOf and UnitTypeOf map
 * between a kind and its exponents of length, mass, time and angle.
 */
#include <cmath>
#include <cstring>

#include "vemo/error.h"
#include "vemo/exp_formula.h"

namespace Vemo {
namespace Exp {

namespace {

const double kInch = 0.0254;
const double kPound = 0.45359237;

const Unit kKnownUnits[] = {
    {"mm", UNIT_LENGTH, 1e-3},
    {"cm", UNIT_LENGTH, 1e-2},
    {"m", UNIT_LENGTH, 1.0},
    {"in", UNIT_LENGTH, kInch},
    {"ft", UNIT_LENGTH, 12 * kInch},
    {"mm^2", UNIT_AREA, 1e-6},
    {"m^2", UNIT_AREA, 1.0},
    {"in^2", UNIT_AREA, kInch * kInch},
    {"mm^3", UNIT_VOLUME, 1e-9},
    {"m^3", UNIT_VOLUME, 1.0},
    {"in^3", UNIT_VOLUME, kInch * kInch * kInch},
    {"kg", UNIT_MASS, 1.0},
    {"g", UNIT_MASS, 1e-3},
    {"t", UNIT_MASS, 1e3},
    {"lbm", UNIT_MASS, kPound},
    {"kg/mm^3", UNIT_DENSITY, 1e9},
    {"kg/m^3", UNIT_DENSITY, 1.0},
    {"g/cm^3", UNIT_DENSITY, 1e3},
    {"lbm/in^3", UNIT_DENSITY, kPound / (kInch * kInch * kInch)},
    {"s", UNIT_TIME, 1.0},
    {"deg", UNIT_ANGLE, 3.14159265358979323846 / 180.0},
    {"rad", UNIT_ANGLE, 1.0},
    {"", UNIT_NONE, 1.0},
};

}  // namespace

const Unit* FindUnit(const char* name) {
    if (!name) return nullptr;
    for (const Unit& u : kKnownUnits)
        if (!std::strcmp(u.name, name)) return &u;
    return nullptr;
}

Dimension DimensionOf(UnitType type) {
    Dimension d;
    switch (type) {
        case UNIT_LENGTH: d.length = 1; break;
        case UNIT_AREA: d.length = 2; break;
        case UNIT_VOLUME: d.length = 3; break;
        case UNIT_MASS: d.mass = 1; break;
        case UNIT_DENSITY: d.mass = 1; d.length = -3; break;
        case UNIT_TIME: d.time = 1; break;
        case UNIT_ANGLE: d.angle = 1; break;
        case UNIT_NONE: break;
    }
    return d;
}

// Tries the kinds against DimensionOf, so the two mappings cannot drift apart. Mass 1 with length
// -3 gives UNIT_DENSITY; a combination with no kind, such as length 4, gives UNIT_NONE, just as a
// dimensionless one does.
UnitType UnitTypeOf(const Dimension& d) {
    for (UnitType t : {UNIT_LENGTH, UNIT_AREA, UNIT_VOLUME, UNIT_MASS, UNIT_DENSITY, UNIT_TIME, UNIT_ANGLE})
        if (DimensionOf(t) == d) return t;
    return UNIT_NONE;
}

// The names here must match the table's spelling exactly, or FindUnit returns null and Convert
// raises an error.
const Unit* SystemUnit(UnitSystem system, UnitType type) {
    const bool metric = system == SYSTEM_METRIC;
    switch (type) {
        case UNIT_LENGTH: return FindUnit(metric ? "mm" : "in");
        case UNIT_AREA: return FindUnit(metric ? "mm^2" : "in^2");
        case UNIT_VOLUME: return FindUnit(metric ? "mm^3" : "in^3");
        case UNIT_MASS: return FindUnit(metric ? "kg" : "lbm");
        case UNIT_DENSITY: return FindUnit(metric ? "kg/mm^3" : "lbm/in^3");
        case UNIT_TIME: return FindUnit("s");
        case UNIT_ANGLE: return FindUnit("deg");
        case UNIT_NONE: return FindUnit("");
    }
    return FindUnit("");
}

double Convert(double value, const Unit* from, const Unit* to) {
    if (!from || !to) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    if (from->type != to->type)
        ERROR_raisef(__FILE__, __LINE__, EXP_ERR_UNIT_MISMATCH, "Units do not match: %s and %s.", from->name, to->name);
    // Goes through SI: 2 in to mm is 2 * 0.0254 / 0.001 = 50.8. The same entry on both sides
    // returns the value untouched, without rounding.
    return from == to ? value : value * from->toSI / to->toSI;
}

}  // namespace Exp
}  // namespace Vemo
