// Evaluation: name chains, rules and parameters of instances, values kept
// until what they read changes, and the evaluation entry points.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "rule_internal.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Rule {
namespace {

using IM::Instance;

// A value as evaluated, shared by its readers while it is kept, with the
// positions of its list elements by their leading string, made on the first
// keyed read: a library list of thousands of records is read one record at a
// time, never copied whole for it.
struct Evaluated {
    Value value;
    bool keysMade = false;
    std::unordered_map<std::string, std::size_t> keys;

    // The result points into value.items, so the caller must hold the Evaluated while using it.
    // Items that do not start with a string cannot be found by key: for {{"A", 1}, 5, {"B", 2}}
    // the map holds A at 0 and B at 2.
    const Value* Element(const std::string& key) {
        if (value.kind != Value::List) return nullptr;
        if (!keysMade) {
            for (std::size_t i = 0; i < value.items.size(); ++i) {
                const Value& item = value.items[i];
                if (item.kind == Value::List && !item.items.empty() && item.items.front().kind == Value::String)
                    // As its record compares it: up to its first null character.
                    // The first of equal keys stays.
                    keys.emplace(item.items.front().text.c_str(), i);
            }
            keysMade = true;
        }
        auto it = keys.find(key);
        return it == keys.end() ? nullptr : &value.items[it->second];
    }
};

// A value kept with the revisions of the instances its evaluation read.
struct Kept {
    std::shared_ptr<Evaluated> value;
    std::vector<std::pair<tag_t, unsigned long long>> reads;
    unsigned long long generation = 0;
};

struct State {
    std::map<std::pair<tag_t, std::string>, Kept> kept;
    // The evaluations running, innermost last, with what each read so far.
    std::vector<std::pair<std::pair<tag_t, std::string>, std::vector<std::pair<tag_t, unsigned long long>>>> running;
};
State& state() {
    static State s;
    return s;
}

// Only the innermost evaluation gets the read; evaluateShared passes it outward when that
// evaluation ends. Outside an evaluation there is nothing to note.
void noteRead(tag_t instance) {
    auto& running = state().running;
    if (running.empty()) return;
    auto& reads = running.back().second;
    unsigned long long rev = RevisionOf(instance);
    // The first revision noted stays. If an instance is read at revision 4 and moves to 5 before a
    // second read, 4 is kept, and stillValid later refuses the value.
    for (const auto& r : reads)
        if (r.first == instance) return;
    reads.emplace_back(instance, rev);
}

// One mismatch is enough: with reads {(10, 4), (12, 7)}, revision 8 of instance 12 makes the value
// stale. A stale entry stays in the map until a new evaluation overwrites it.
bool stillValid(const Kept& k) {
    if (k.generation != TreeGeneration()) return false;
    for (const auto& r : k.reads)
        if (RevisionOf(r.first) != r.second) return false;
    return true;
}

// Declared early because it and compute call each other: a chain inside a value leads through
// EvaluateChain and evaluateShared back to compute.
Value resolve(Instance* context, const Value& v);

const RuleClass* classOf(const Instance* inst) {
    return *inst->AskClassName() ? FindClass(inst->AskClassName()) : nullptr;
}

// The value of rule or parameter `name` of the instance, evaluated now.
Value compute(Instance* inst, const std::string& name) {
    // Parameters are looked up first, so one hides a rule of the same name. A stored parameter
    // wins over the default, and one with neither gives an empty Value. Other rules are read
    // through EvaluateRule, not compute, so that their values are kept, their reads noted and
    // cycles found.
    const RuleClass* cls = classOf(inst);
    if (!cls)
        ERROR_raisef(__FILE__, __LINE__, KBL_ERR_UNKNOWN_PATH, "%s%s: the instance has no rules (class %s)",
                     inst->AskNameChain().c_str(), name.c_str(), inst->AskClassName());
    if (const ParamDef* p = cls->FindParam(name)) {
        // Only the parameter asked for is parsed: its neighbours may be long lists.
        for (auto& stored : StoredParameters(inst, [p](const std::string& n) { return !SameName(n, p->name); }))
            if (SameName(stored.first, p->name)) return resolve(inst, stored.second);
        return p->hasDefault ? resolve(inst, p->defaultValue) : Value();
    }
    const RuleDef* r = cls->FindRule(name);
    if (!r)
        ERROR_raisef(__FILE__, __LINE__, KBL_ERR_UNKNOWN_PATH, "%s%s: class %s has no rule or parameter %s",
                     inst->AskNameChain().c_str(), name.c_str(), cls->name.c_str(), name.c_str());
    switch (r->kind) {
        case RuleDef::Literal:
            return resolve(inst, r->literal);
        case RuleDef::Ref:
            return EvaluateRule(inst, r->other);
        case RuleDef::Child: {
            Instance* child = FindChild(inst, r->name);
            if (!child)
                ERROR_raisef(__FILE__, __LINE__, KBL_ERR_UNKNOWN_PATH, "%s%s: the child instance is missing",
                             inst->AskNameChain().c_str(), r->name.c_str());
            return Value::MakeInstance(OM_ask_object_tag(child));
        }
        case RuleDef::Call: {
            // Arguments are evaluated in order before the function is chosen; a built-in hides a
            // library function of the same name.
            std::vector<Value> args;
            for (const RuleArg& a : r->args) args.push_back(a.isRule ? EvaluateRule(inst, a.rule) : resolve(inst, a.literal));
            if (IsBuiltin(r->function)) return RunBuiltin(r->function, args);
            return CallLibraryFunction(inst, r->function, args);
        }
    }
    return Value();
}

// Walks a chain from the root: the instance it names, or the instance and the
// rule name in `rule` when its last name is no child instance.
Instance* walk(IM::InstanceManager* manager, const std::string& chain, std::string* rule) {
    // With names {A, B}, where A is a child instance and B is not, the result is A with B in
    // `rule`; whether A has such a rule is left to compute. An unknown name before the last one
    // raises, and so does an unknown last name when `rule` is null.
    std::vector<std::string> names;
    if (!manager || !SplitChain(chain, &names))
        ERROR_raisef(__FILE__, __LINE__, KBL_ERR_UNKNOWN_PATH, "%s is no name chain", chain.c_str());
    Instance* inst = manager->AskRoot();
    if (!inst) ERROR_raisef(__FILE__, __LINE__, KBL_ERR_UNKNOWN_PATH, "No root for %s", chain.c_str());
    for (std::size_t k = 0; k < names.size(); ++k) {
        Instance* child = FindChild(inst, names[k]);
        if (child) {
            inst = child;
            continue;
        }
        if (k + 1 == names.size() && rule) {
            *rule = names[k];
            return inst;
        }
        ERROR_raisef(__FILE__, __LINE__, KBL_ERR_UNKNOWN_PATH, "No rule instance %s in %s", names[k].c_str(), chain.c_str());
    }
    return inst;
}

// A chain starts at the root of the context's manager, not at the context itself. Lists are
// resolved item by item at any depth; other kinds come back as they are.
Value resolve(Instance* context, const Value& v) {
    if (v.kind == Value::Chain) {
        IM::InstanceManager* manager = ManagerOfInstance(context);
        return EvaluateChain(manager, v.text);
    }
    if (v.kind != Value::List) return v;
    Value out = Value::MakeList({});
    out.items.reserve(v.items.size());
    for (const Value& item : v.items) out.items.push_back(resolve(context, item));
    return out;
}

std::string textOf(const TEXT_s* t) { return t && t->utf8 ? std::string(t->utf8, t->length) : std::string(); }

}  // namespace

namespace {

// The value of a rule or parameter, shared with the kept one.
std::shared_ptr<Evaluated> evaluateShared(Instance* inst, const std::string& name) {
    State& s = state();
    tag_t tag = OM_ask_object_tag(inst);
    // The lower-case name lets `Width` and `WIDTH` share one kept value and count as the same rule
    // in the cycle check.
    auto key = std::make_pair(tag, Lower(name));
    noteRead(tag);
    auto it = s.kept.find(key);
    if (it != s.kept.end() && stillValid(it->second)) {
        // A hit skips compute, so the caller's evaluation has to take over the kept reads here. If
        // A uses the kept value of B, which read instance 12, a change of 12 must make A stale
        // too.
        for (const auto& r : it->second.reads) noteRead(r.first);
        return it->second.value;
    }
    // The whole stack is searched, not just its top, so that A needing B needing A is found;
    // without this the recursion would not end.
    for (const auto& r : s.running)
        if (r.first == key)
            ERROR_raisef(__FILE__, __LINE__, KBL_ERR_CYCLE, "%s%s: the rule needs its own value",
                         inst->AskNameChain().c_str(), name.c_str());
    s.running.emplace_back(key, std::vector<std::pair<tag_t, unsigned long long>>{{tag, RevisionOf(tag)}});
    unsigned long long generation = TreeGeneration();
    auto v = std::make_shared<Evaluated>();
    try {
        v->value = compute(inst, name);
    } catch (...) {
        // Left on the stack, the key would make the next evaluation of this rule fail as a cycle.
        // Nothing is kept on failure, so a later read computes again.
        s.running.pop_back();
        throw;
    }
    Kept k;
    k.value = v;
    k.reads = std::move(s.running.back().second);
    k.generation = generation;
    // The pop must come before the loop below: noteRead writes to the innermost evaluation, which
    // has to be the caller's by then.
    s.running.pop_back();
    for (const auto& r : k.reads) noteRead(r.first);
    // If the tree changed while compute ran, the caller still gets the value, but it is not kept.
    if (generation == TreeGeneration()) s.kept[key] = std::move(k);
    return v;
}

}  // namespace

Value EvaluateRule(Instance* inst, const std::string& name) { return evaluateShared(inst, name)->value; }

Value EvaluateChain(IM::InstanceManager* manager, const std::string& chain) {
    // This must start empty: walk fills it only when the last name is no child instance, so an
    // empty one means the chain names an instance.
    std::string rule;
    Instance* inst = walk(manager, chain, &rule);
    if (rule.empty()) return Value::MakeInstance(OM_ask_object_tag(inst));
    return EvaluateRule(inst, rule);
}

Value EvaluateListElement(IM::InstanceManager* manager, const std::string& chain, const std::string& key) {
    std::string rule;
    Instance* inst = walk(manager, chain, &rule);
    // A chain that names an instance names no list.
    if (rule.empty()) return Value();
    // The shared pointer keeps the list alive while the one element is copied. A missing key, or a
    // value that is no list, gives an empty Value and no error.
    std::shared_ptr<Evaluated> v = evaluateShared(inst, rule);
    const Value* element = v->Element(key);
    return element ? *element : Value();
}

IM::Instance* FindInstance(IM::InstanceManager* manager, const std::string& chain) {
    try {
        // The null makes walk accept instances only, so a chain ending in a rule name gives null
        // just like an unknown instance.
        return walk(manager, chain, nullptr);
    } catch (const Error::Exception&) {
        return nullptr;
    }
}

void ClearKeptValues() { state().kept.clear(); }

Value ResolveChains(tag_t part, const Value& value) {
    if (value.kind == Value::Chain) return EvaluateChain(IM_ask_instance_manager(part), value.text);
    if (value.kind != Value::List) return value;
    Value out = Value::MakeList({});
    for (const Value& item : value.items) out.items.push_back(ResolveChains(part, item));
    return out;
}

}  // namespace Rule
}  // namespace Vemo

using namespace Vemo;

// The output is cleared before anything can raise, so after an error the caller finds null; the
// entry points below that return a code do the same.
int KBL_evaluate_rule_to_value(IM::InstanceManager* manager, const TEXT_s* rule, ZRK_value_s** value) {
    if (value) *value = nullptr;
    return Rule::Guarded([&] {
        if (!manager || !rule || !value) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
        *value = Rule::ToRecord(Rule::EvaluateChain(manager, Rule::textOf(rule)));
    });
}

int KBL_evaluate_list_element(IM::InstanceManager* manager, const TEXT_s* rule, const char* key,
                              ZRK_value_s** element) {
    if (element) *element = nullptr;
    return Rule::Guarded([&] {
        if (!manager || !rule || !key || !element) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
        *element = Rule::ToRecord(Rule::EvaluateListElement(manager, Rule::textOf(rule), key));
    });
}

int KBL_evaluate_rule(IM::InstanceManager* manager, const TEXT_s* rule, TEXT_s** result) {
    if (result) *result = nullptr;
    return Rule::Guarded([&] {
        if (!manager || !rule || !result) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
        Rule::Value v = Rule::EvaluateChain(manager, Rule::textOf(rule));
        // A value of kind None is no error: the result just stays null.
        if (v.kind != Rule::Value::None) *result = TEXT_create(Rule::PrintValue(v).c_str());
    });
}

int KBL_ask_tag_from_name(IM::InstanceManager* manager, const TEXT_s* rule, tag_t* object, tag_t* instance) {
    if (object) *object = NULL_TAG;
    if (instance) *instance = NULL_TAG;
    return Rule::Guarded([&] {
        if (!manager || !rule || !object || !instance) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
        Rule::Value v = Rule::EvaluateChain(manager, Rule::textOf(rule));
        // An instance gives its own tag and the object it links to, if any. A host object fills
        // `object` alone, and a tag without a pointer becomes NULL_TAG without an error.
        if (v.kind == Rule::Value::Instance) {
            *instance = v.tag;
            if (IM::Instance* i = Rule::InstanceOf(v.tag)) *object = i->AskObject();
        } else if (v.kind == Rule::Value::Object) {
            *object = v.tag && TAG_ask_pointer_of_tag(v.tag) ? v.tag : NULL_TAG;
        } else {
            ERROR_raisef(__FILE__, __LINE__, KBL_ERR_WRONG_KIND, "%s names neither an instance nor a host object",
                         Rule::textOf(rule).c_str());
        }
    });
}

int KBL_ask_instances_of_class(IM::InstanceManager* manager, const char* ruleClass, int* count,
                               IM::Instance*** instances) {
    if (count) *count = 0;
    if (instances) *instances = nullptr;
    return Rule::Guarded([&] {
        if (!manager || !ruleClass || !count) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
        std::vector<IM::Instance*> found;
        // Walks depth first, parents before children. Children are pushed in reverse so that the
        // first is popped first: a root R with children A and B, where A has a child C, is visited
        // as R, A, C, B. A null root is skipped and gives a count of 0.
        std::vector<IM::Instance*> stack{manager->AskRoot()};
        while (!stack.empty()) {
            IM::Instance* i = stack.back();
            stack.pop_back();
            if (!i) continue;
            if (Rule::SameName(i->AskClassName(), ruleClass)) found.push_back(i);
            std::vector<IM::Instance*> children = Rule::Children(i);
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
        *count = static_cast<int>(found.size());
        // With a null `instances` the call only counts; when nothing matches, no array is
        // allocated and the pointer stays null.
        if (instances && !found.empty()) {
            *instances = static_cast<IM::Instance**>(SM_alloc(found.size() * sizeof(IM::Instance*)));
            std::copy(found.begin(), found.end(), *instances);
        }
    });
}

TEXT_s* KBL_ask_instance_class(IM::InstanceManager* manager, const TEXT_s* rule) {
    // Null stands alike for a null argument, an unknown instance and an instance without a class
    // name.
    if (!manager || !rule) return nullptr;
    IM::Instance* i = Rule::FindInstance(manager, Rule::textOf(rule));
    return i && *i->AskClassName() ? TEXT_create(i->AskClassName()) : nullptr;
}

const char* KBL_ask_name_chain(const IM::Instance* instance) {
    // An instance keeps its name and parent for life, so its chain never
    // changes; chains are kept per instance for the session.
    static std::map<tag_t, std::string> chains;
    if (!instance) return nullptr;
    tag_t t = OM_ask_object_tag(instance);
    auto it = chains.find(t);
    // Map entries do not move when others are added and none is erased here, so pointers returned
    // earlier stay good.
    if (it == chains.end()) it = chains.emplace(t, instance->AskNameChain()).first;
    return it->second.c_str();
}

IM::Instance* KBL_ask_part_from_name_chain(IM::InstanceManager* manager, const char* chain) {
    return manager && chain ? Rule::FindInstance(manager, chain) : nullptr;
}
