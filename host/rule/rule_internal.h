// The rule engine's sources share these: rule classes, the instance tree,
// evaluation and the engine's error state.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "rule_value_internal.h"
#include "vemo/rule.h"

namespace Vemo {
namespace Rule {

// ---- Names ------------------------------------------------------------------
std::string Lower(const std::string& text);
bool SameName(const std::string& a, const std::string& b);
// An identifier of rule files and instance names.
bool IsIdentifier(const std::string& text);

// ---- Classes (rule_classes.cpp) ------------------------------------------------
struct RuleArg {
    bool isRule = false;
    std::string rule;  // `rule OTHER`
    Value literal;
};

struct RuleDef {
    enum Kind { Literal, Ref, Child, Call };
    Kind kind = Literal;
    std::string name;
    int line = 0;
    Value literal;
    std::string other;                                       // Ref
    std::string childClass;                                  // Child
    std::vector<std::pair<std::string, RuleArg>> bindings;   // Child
    std::string function;                                    // Call
    std::vector<RuleArg> args;                               // Call
};

struct ParamDef {
    std::string name;
    bool hasDefault = false;
    Value defaultValue;
};

struct RuleClass {
    std::string name;
    std::string file;  // "" for the host's own
    int line = 0;
    std::vector<ParamDef> params;
    std::vector<RuleDef> rules;
    bool feature = false;  // its instances under the root drive a rule-language feature
    const ParamDef* FindParam(const std::string& n) const;
    const RuleDef* FindRule(const std::string& n) const;
};

// The class of that name (letter case ignored), or null.
const RuleClass* FindClass(const std::string& name);
// Whether a function name is a built-in, and running one.
bool IsBuiltin(const std::string& function);
Value RunBuiltin(const std::string& function, const std::vector<Value>& args);

// ---- Instances (rule_instances.cpp) ----------------------------------------------
IM::Instance* InstanceOf(tag_t tag);
IM::InstanceManager* ManagerOfInstance(const IM::Instance* instance);
// The child instance of that name, or null (through an index kept per
// generation of the tree).
IM::Instance* FindChild(const IM::Instance* parent, const std::string& name);
std::vector<IM::Instance*> Children(const IM::Instance* instance);
// The parameters an instance was given: name as the class spells it, value
// with its objects at their current tags. A parameter `skip` names keeps its
// place with no value and is not parsed.
std::vector<std::pair<std::string, Value>> StoredParameters(
    const IM::Instance* instance, const std::function<bool(const std::string&)>& skip = nullptr);
// The part (tag) an instance manager belongs to.
tag_t PartOfManager(const IM::InstanceManager* manager);

// Makes or edits the host objects of the instance and the instances below
// it once they hold their parameters: the rule-language feature of a feature
// class, and the expression or datum plane of each child of the host's
// classes zan_expression and zan_datum_plane (rule_host_objects.cpp).
void RealiseHostObjects(IM::Instance* instance);

// Splits a name chain "root:a:b:" into its names after the root; false when
// it does not start at the root or is malformed.
bool SplitChain(const std::string& chain, std::vector<std::string>* names);

// The tree changed, or an undo ran: indexes and kept values start again.
void NoteTreeChange();
// The parameters of the instance changed.
void NoteParameterChange(tag_t instance);
// Before the first change of an undo epoch: makes sure an undo to this mark
// comes back to the engine.
void NoteUndoableChange();
// Current revision of an instance's parameters (kept values compare it).
unsigned long long RevisionOf(tag_t instance);
unsigned long long TreeGeneration();

// ---- Evaluation (rule_eval.cpp) ---------------------------------------------------
// The value a chain names in the manager's tree; raises engine codes.
Value EvaluateChain(IM::InstanceManager* manager, const std::string& chain);
// The value of a rule or parameter of an instance; raises engine codes.
Value EvaluateRule(IM::Instance* instance, const std::string& rule);
// The element of the list a chain names whose first item is the string
// `key` (the first such element); none when there is none or the value is no
// list. Only the element is copied.
Value EvaluateListElement(IM::InstanceManager* manager, const std::string& chain, const std::string& key);
// The instance a chain names, or null (raises nothing).
IM::Instance* FindInstance(IM::InstanceManager* manager, const std::string& chain);
void ClearKeptValues();

// ---- Error state (rule_errors.cpp) -------------------------------------------------
void SetError(int code, const std::string& message);
// Runs the work, turning a raised error into its code and the error state.
template <typename F>
int Guarded(F&& work);
int GuardedCall(void (*work)(void*), void* client);

template <typename F>
int Guarded(F&& work) {
    return GuardedCall([](void* c) { (*static_cast<F*>(c))(); }, &work);
}

// ---- Functions (rule_calling.cpp) ---------------------------------------------------
// Calls an exported function of a registered library; KBL_ERR_NO_FUNCTION when
// none exports it.
Value CallLibraryFunction(IM::Instance* instance, const std::string& function, const std::vector<Value>& args);

}  // namespace Rule
}  // namespace Vemo
