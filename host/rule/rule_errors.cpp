// Messages of the rule engine's codes and the engine's error state.
#include <exception>

#include "rule_internal.h"
#include "vemo/error.h"

namespace {

// The decoder is given this table without its length, so the entry of 0 and null has to stay last;
// a new code goes above it.
const ERROR_table_entry_s kRuleTable[] = {
    {KBL_ERR_SYNTAX, "The rule value cannot be parsed."},
    {KBL_ERR_UNKNOWN_CLASS, "Unknown rule class."},
    {KBL_ERR_UNKNOWN_PATH, "No rule instance or rule has this name."},
    {KBL_ERR_NO_FUNCTION, "No registered library has the rule function."},
    {KBL_ERR_UNKNOWN_PARAMETER, "The rule class has no parameter of this name."},
    {IM_ERR_NO_INSTANCE_MANAGER, "The part has no rule instance manager."},
    {KBL_ERR_CYCLE, "The rule needs its own value."},
    {KBL_ERR_RULE_FILE, "Error in a rule file."},
    {KBL_ERR_BAD_NAME, "Invalid rule instance name."},
    {KBL_ERR_WRONG_KIND, "The rule value is of the wrong kind."},
    {KBL_ERR_NO_PART, "No part for the rule instance manager."},
    {0, nullptr}};

// The constructor of the global object registers the table during static initialisation, so no
// caller has to do it.
struct RuleErrorsRegistrar {
    RuleErrorsRegistrar() { ERROR_register_decoder_fn(KBL_ERR_BASE, 1000, ERROR_decode_in_table, kRuleTable); }
} g_ruleErrorsRegistrar;

struct ErrorState {
    int code = 0;
    std::string message;
};
// A local static is built on first use, so an error can be stored even while other files' statics
// are still being initialised.
ErrorState& ruleErrorState() {
    static ErrorState s;
    return s;
}

}  // namespace

namespace Vemo {
namespace Rule {

void SetError(int code, const std::string& message) {
    ruleErrorState().code = code;
    ruleErrorState().message = message;
}

// Work that returns normally gives 0 and leaves an earlier stored error as it was. An
// Error::Exception passes on its own code, while other standard exceptions share
// ERROR_STANDARD_EXCEPTION; both leave their text for KBL_ask_error.
int GuardedCall(void (*work)(void*), void* client) {
    try {
        work(client);
        return 0;
    } catch (const Error::Exception& e) {
        SetError(e.askCode(), e.askText());
        return e.askCode();
    } catch (const std::exception& e) {
        SetError(ERROR_STANDARD_EXCEPTION, e.what());
        return ERROR_STANDARD_EXCEPTION;
    }
}

}  // namespace Rule
}  // namespace Vemo

int KBL_ask_error(std::string* message) {
    if (message) *message = ruleErrorState().message;
    return ruleErrorState().code;
}

void KBL_clear_error() { Vemo::Rule::SetError(0, std::string()); }

void KBL_set_error(int code, const char* message) { Vemo::Rule::SetError(code, message ? message : ""); }
