// Expressions that rules own: a rule instance of class "zan_expression"
// linked to a host expression. Editing such an expression edits the host
// expression and keeps the instance's parameters (formula, type, unit) in
// step with it.
#pragma once
#include "vemo/exp.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace ExpZr {

// The expression system's name of an expression type: 0 "Number", 1
// "String", 2 "Boolean"; "" for any other type.
UString TypeString(int type);
// The comment of the expression's formula (the text after "//", blanks
// trimmed); "" without a comment or an expression.
UString ExtractComment(const EXP_expression* exp);

}  // namespace ExpZr
}  // namespace Vemo

// The name by which rules name the unit the work part uses for the unit's
// measure: that unit's own name in formulas ("mm" or "in", "deg"...); "" for
// no unit.
const char* UNIT_ask_design_logic_name(const Vemo::UNIT_unit* unit);

// Edits the expression to the formula `rhs` with the type (only "Number":
// the host's expressions are numbers) and the unit named (a design-logic
// name; "" keeps the expression's unit), in the part (the work part the
// caller works in). When a "zan_expression" instance is linked to the
// expression, its parameters follow. Returns 0, or the code of the failure
// with the expression unchanged (ERROR_INVALID_ARGUMENT for another type or
// an unknown unit, the expression system's code for a bad formula).
int EXP_zr_edit_exp(tag_t part, Vemo::EXP_expression* exp, const char* type, const char* unit, const char* rhs);

// Merges the expression into the rule language of its part: the root's child
// of the expression's name, of class "zan_expression", linked to it and
// holding its formula, type and unit (made, with the part's instance manager
// when there is none, or brought up to date). Returns 0, or the engine's code
// with nothing changed: KBL_ERR_BAD_NAME when the root has a child of that
// name of another class or the expression is linked elsewhere.
int EXP_zr_merge_exp(Vemo::EXP_expression* exp);
