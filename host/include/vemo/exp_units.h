// Expressions' units by name: giving an expression another unit, and the
// name under which the host shows a unit to a user.
#pragma once
#include "vemo/exp.h"

// Gives the expression a unit by its name ("deg", "rad", "mm"...); its value
// in that unit stays the formula's. EXP_ERR_UNKNOWN_UNIT for a name the host
// does not know, EXP_ERR_TYPE_MISMATCH for a string expression.
void EXP_set_unit(Vemo::EXP_expression* exp, const char* unitName);
// The name under which the host shows the expression's unit to a user:
// "MilliMeter", "CentiMeter", "Meter", "Inch", "Foot", "Degrees", "Radian",
// the unit's own name for the others, "" without a unit.
const char* EXP_ask_unit_display_name(const Vemo::EXP_expression* exp);
