// Messages of the expression system's codes.
#include "vemo/error.h"
#include "vemo/exp_formula.h"

namespace Vemo {
namespace Exp {
namespace {

// The entry with code 0 and a null text ends the table: the registration below passes just the
// pointer, with no length, so new codes must go before it.
const ERROR_table_entry_s kExpTable[] = {
    {EXP_ERR_SYNTAX, "Syntax error in expression formula."},
    {EXP_ERR_UNKNOWN_NAME, "Unknown expression name."},
    {EXP_ERR_CYCLE, "Circular reference between expressions."},
    {EXP_ERR_UNIT_MISMATCH, "Units of the formula do not match."},
    {EXP_ERR_UNKNOWN_UNIT, "Unknown unit."},
    {EXP_ERR_DIVISION_BY_ZERO, "Division by zero."},
    {EXP_ERR_DOMAIN, "Function argument out of range."},
    {EXP_ERR_NAME_EXISTS, "An expression with this name already exists."},
    {EXP_ERR_BAD_NAME, "Invalid expression name."},
    {EXP_ERR_TYPE_MISMATCH, "A text and a number cannot be used in place of each other."},
    {EXP_ERR_REFUSED, "The formula cannot be used in this expression."},
    {0, nullptr}};

// Constructing this file-level object registers the table during static initialization, so the
// messages need no explicit setup call.
struct ExpErrorsRegistrar {
    ExpErrorsRegistrar() { ERROR_register_decoder_fn(3270000, 1000, ERROR_decode_in_table, kExpTable); }
} g_expErrorsRegistrar;

}  // namespace
}  // namespace Exp
}  // namespace Vemo
