// The rule manager's automation members: the rule engine of a part for
// journals and programs. The part is the rule manager's object.
#include <string>
#include <vector>

#include "ship/no/ind/ja_rule_manager_jam.h"
#include "vemo/error.h"
#include "vemo/klink.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/sm.h"

namespace {

// Raises the engine's failure with its message, so that the call reports
// what went wrong and where.
void raiseEngineError(int code) {
    std::string message;
    KBL_ask_error(&message);
    KBL_clear_error();
    ERROR_raise(__FILE__, __LINE__, code, message.empty() ? nullptr : message.c_str());
}

Vemo::IM::InstanceManager* managerOf(tag_t part) {
    Vemo::IM::InstanceManager* m = IM_ask_instance_manager(part);
    if (!m) ERROR_raise(__FILE__, __LINE__, IM_ERR_NO_INSTANCE_MANAGER, nullptr);
    return m;
}

}  // namespace

int JAX_RULE_MANAGER_CreateChildRule(tag_t object, const TEXT_s* parent, const TEXT_s* name, const TEXT_s* ruleclass,
                                     int count, const TEXT_s* const* names, const TEXT_s* const* values,
                                     TEXT_s** newname) {
    if (int code = KBL_create_child_rule(object, parent, name, ruleclass, count, names, values, newname))
        raiseEngineError(code);
    return 0;
}

int JAX_RULE_MANAGER_Evaluate(tag_t object, const TEXT_s* rule, TEXT_s** value) {
    TEXT_s* result = nullptr;
    if (int code = KBL_evaluate_rule(managerOf(object), rule, &result)) raiseEngineError(code);
    // No value is the empty text: every value's text is longer.
    *value = result ? result : TEXT_create("");
    return 0;
}

int JAX_RULE_MANAGER_ListClasses(tag_t, int* count, TEXT_s*** classes) {
    std::vector<std::string> names = KBL_ask_class_names();
    *count = static_cast<int>(names.size());
    *classes = static_cast<TEXT_s**>(SM_calloc(names.size() ? names.size() : 1, sizeof(TEXT_s*)));
    for (std::size_t i = 0; i < names.size(); ++i) (*classes)[i] = TEXT_create(names[i].c_str());
    return 0;
}

int JAX_RULE_MANAGER_ConvertInstance(tag_t object, const TEXT_s* instance, int option) {
    std::string chain = instance && instance->utf8 ? std::string(instance->utf8, instance->length) : std::string();
    if (int code = KBL_convert_instance(object, chain.c_str(), option)) raiseEngineError(code);
    return 0;
}

int JAX_RULE_MANAGER_AskInstanceClass(tag_t object, const TEXT_s* instance, TEXT_s** ruleClass) {
    TEXT_s* cls = KBL_ask_instance_class(managerOf(object), instance);
    if (!cls) ERROR_raise(__FILE__, __LINE__, KBL_ERR_UNKNOWN_PATH, "no instance of that name");
    *ruleClass = cls;
    return 0;
}
