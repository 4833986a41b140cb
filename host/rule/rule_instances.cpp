// The instance tree: instance managers and instances as object-manager objects
// of their part, the index of children by name, the bookkeeping of changes
// (revisions for kept values, undo), and child rules.
#include <algorithm>
#include <functional>
#include <map>
#include <new>
#include <unordered_map>

#include "rule_internal.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/klink.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace IM {

// Keeps rule instances as object-manager objects: one manager refers to its part and to a root
// instance, and below the root each instance lists its children and points back to its parent by
// tag. Parameters are stored as printed texts, while the objects they mention sit in a separate
// tag list, matched to the texts purely by order. KBL_create_child_rule checks its input first,
// then builds or edits the instance under an undo mark and writes its parameters. Code that
// changes instances notes the undo epoch before the change and the tree or parameter change after
// it, because the child index, the revisions and the kept values depend on those notices.
int InstanceClassId = 0;
int InstanceManagerClassId = 0;

Instance::~Instance() = default;
InstanceManager::~InstanceManager() = default;

// Builds the object in memory the caller supplies, whose size comes from the lambda given at
// registration. Null memory gives null instead of a constructor running on nothing.
OM::Object* Instance::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) Instance(classId, context) : nullptr;
}
OM::Object* InstanceManager::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) InstanceManager(classId, context) : nullptr;
}

}  // namespace IM

// Opens the members of both classes to this file. Reads go straight to the members, while writes
// pass an attribute id to an object-manager call, so each id here must be registered before the
// first write.
struct InstanceAccess {
    static OM::AttributeId nameId, classNameId, childrenId, paramNamesId, paramValuesId, objectsId, parentId, managerId;
    static OM::AttributeId partId, rootId, objectNumId;
    static const OM::Utf8String& name(const IM::Instance* i) { return i->m_name; }
    static OM::TagVla* children(const IM::Instance* i) { return i->m_children; }
    // Hands out the member itself, not a copy of the pointer, so that appendTag still sees the
    // right array if setting the length replaces it.
    static OM::TagVla*& childrenRef(IM::Instance* i) { return i->m_children; }
    static OM::Utf8StringVla* paramNames(const IM::Instance* i) { return i->m_paramNames; }
    static OM::Utf8StringVla* paramValues(const IM::Instance* i) { return i->m_paramValues; }
    static OM::TagVla* objects(const IM::Instance* i) { return i->m_objects; }
    static tag_t parent(const IM::Instance* i) { return i->m_parent; }
    static tag_t manager(const IM::Instance* i) { return i->m_manager; }
    static tag_t part(const IM::InstanceManager* m) { return m->m_part; }
    static tag_t root(const IM::InstanceManager* m) { return m->m_root; }
    static void Register();
};
OM::AttributeId InstanceAccess::nameId, InstanceAccess::classNameId, InstanceAccess::childrenId,
    InstanceAccess::paramNamesId, InstanceAccess::paramValuesId, InstanceAccess::objectsId, InstanceAccess::parentId,
    InstanceAccess::managerId, InstanceAccess::partId, InstanceAccess::rootId, InstanceAccess::objectNumId;

namespace {

using IM::Instance;
using IM::InstanceManager;
using RuleValue = Rule::Value;

// Registers the classes during static initialisation. It must stay below the definitions of the
// attribute ids: objects of one source file are initialised in order of definition, so ids defined
// later could be initialised again after registration had used them.
struct RuleInstancesRegistrar {
    RuleInstancesRegistrar() { InstanceAccess::Register(); }
} g_ruleInstancesRegistrar;

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Hands over the tables with the address of each class id and attribute id. The tables and
// registrations are static locals, so they outlive this call and are built once even if it runs
// again.
void InstanceAccess::Register() {
        using IM::Instance;
        using IM::InstanceManager;
        using OM::HostAttribute;
        using A = InstanceAccess;
        int* i = &IM::InstanceClassId;
        static OM::ClassAttributeStruct inst[] = {
            HostAttribute(i, &A::nameId, "m_name", offsetof(Instance, m_name), 16, 1, 0x10000200),
            HostAttribute(i, &A::classNameId, "m_className", offsetof(Instance, m_className), 16, 2, 0x10000200),
            HostAttribute(i, &A::childrenId, "m_children", offsetof(Instance, m_children), 0xffff0009, 3, 0x4200),
            HostAttribute(i, &A::paramNamesId, "m_paramNames", offsetof(Instance, m_paramNames), 0xffff0010, 4,
                          0x10000200),
            HostAttribute(i, &A::paramValuesId, "m_paramValues", offsetof(Instance, m_paramValues), 0xffff0010, 5,
                          0x10000200),
            HostAttribute(i, &A::objectsId, "m_objects", offsetof(Instance, m_objects), 0xffff0009, 6, 0x4200),
            HostAttribute(i, &A::parentId, "m_parent", offsetof(Instance, m_parent), 9, 7, 0x4000),
            HostAttribute(i, &A::managerId, "m_manager", offsetof(Instance, m_manager), 9, 8, 0x4000),
        };
        // The 8 is the number of entries in inst, and the 3 further down that of mgr. Adding or
        // removing an attribute means changing the count with it.
        static OM::HostClassRegistration ri("Vemo::IM::Instance", "Vemo::OM::TaggedObject", i, 0, inst, 8,
                                            &Instance::Create, [](void*) -> unsigned int { return sizeof(Instance); });
        int* m = &IM::InstanceManagerClassId;
        static OM::ClassAttributeStruct mgr[] = {
            HostAttribute(m, &A::partId, "m_part", offsetof(InstanceManager, m_part), 9, 1, 0x4000),
            HostAttribute(m, &A::rootId, "m_root", offsetof(InstanceManager, m_root), 9, 2, 0x4000),
            HostAttribute(m, &A::objectNumId, "m_objectNum", offsetof(InstanceManager, m_objectNum), 3, 3),
        };
        static OM::HostClassRegistration rm("Vemo::IM::InstanceManager", "Vemo::OM::TaggedObject", m, 0, mgr, 3,
                                            &InstanceManager::Create,
                                            [](void*) -> unsigned int { return sizeof(InstanceManager); });
}
#pragma GCC diagnostic pop

namespace {

// What the engine keeps beside the objects: revisions of parameters, the
// generation of the tree (bumped by every change of its shape and by undo),
// and the index of children by name for the current generation.
struct InstanceTracking {
    // Source of the revision numbers. It is not reset when the revisions are cleared, so a number
    // handed out once does not come back for different parameters. The first one is 1, which
    // leaves 0 to mean that no change was noted.
    unsigned long long counter = 0;
    unsigned long long generation = 1;
    std::unordered_map<tag_t, unsigned long long> revisions;
    // The undo epoch in which a record was last logged; 0 before the first.
    std::uint32_t epoch = 0;
    int participant = 0;
    // Starts below generation (0 against 1), so the first FindChild finds the index out of date
    // and adopts the current generation.
    unsigned long long indexGeneration = 0;
    // Parent tag, then child name in lower case, to child tag. A parent gets its entry at the
    // first lookup under it.
    std::unordered_map<tag_t, std::unordered_map<std::string, tag_t>> childIndex;
};
// A static local is built on first use, so this also works when called while other files are still
// being initialised.
InstanceTracking& tracking() {
    static InstanceTracking t;
    return t;
}

// An undo changes instances without passing through the functions here, and it may touch shape and
// parameters alike, so everything derived from the tree is dropped.
void undoneToMark(std::uint64_t) { Rule::NoteTreeChange(); }
// The logged record carries only a 0, so there is nothing to release when it is discarded.
void forgotten(std::uint64_t) {}

// The old length is the index of the new slot: with 2 entries the list grows to 3 and index 2 is
// set. The member is taken by reference to the pointer because it is read only after the length
// has changed.
void appendTag(OM::Object* owner, const OM::AttributeId& list, OM::TagVla* const& member, tag_t value) {
    int n = OM_vask_array_length(owner, list, 0);
    OM_set_array_length(owner, list, n + 1);
    member->SetTwoWayTagValue(list, n, value);
}

// The TEXT_s borrows the buffer of the string, so it is good only for the duration of the call.
void setInstanceText(OM::Object* o, const OM::AttributeId& a, const std::string& text) {
    TEXT_s t{const_cast<char*>(text.c_str()), text.size()};
    OM_set_text(o, a, &t);
}

// Visits a value before its items, depth first. countObjects and collectObjectTags walk in the
// same order, and all three must stay alike, since a position in this walk is what links an object
// to its slot in m_objects. Both v and self stand for the same value.
void collectObjects(const RuleValue& v, std::vector<RuleValue*>* out, RuleValue* self) {
    if (v.kind == RuleValue::Object) out->push_back(self);
    for (RuleValue& item : self->items) collectObjects(item, out, &item);
}

// The pointers lead into v itself, so they hold only while v and its nested item lists are neither
// resized nor destroyed.
std::vector<RuleValue*> objectsOf(RuleValue& v) {
    std::vector<RuleValue*> out;
    collectObjects(v, &out, &v);
    return out;
}

std::size_t countObjects(const RuleValue& v) {
    std::size_t n = v.kind == RuleValue::Object ? 1 : 0;
    for (const RuleValue& item : v.items) n += countObjects(item);
    return n;
}

void collectObjectTags(const RuleValue& v, std::vector<tag_t>* out) {
    if (v.kind == RuleValue::Object) out->push_back(v.tag);
    for (const RuleValue& item : v.items) collectObjectTags(item, out);
}

// The objects a stored value text holds. Objects are printed as
// "hostpointer(...)": a text without that word holds none and need not be
// parsed (a string that merely contains the word is parsed and counted).
std::size_t countStoredObjects(const std::string& text) {
    if (text.find("hostpointer") == std::string::npos) return 0;
    return countObjects(Rule::ParseValue(text));
}

// Writes the parameters (name, value) of an instance: value texts with their
// objects, whose tags go into the instance's object list in order.
void writeParameters(Instance* inst, const std::vector<std::pair<std::string, RuleValue>>& params) {
    // The first loop gathers and checks everything and may raise; the instance itself is touched
    // only after it, so a rejected parameter leaves the old ones whole.
    Rule::NoteUndoableChange();
    using A = InstanceAccess;
    PART_part* part = PART_ask_part_of_object(OM_ask_object_tag(inst));
    std::vector<tag_t> objects;
    std::vector<std::string> texts;
    std::vector<tag_t> held;
    for (const auto& p : params) {
        // Read in place: a parameter may hold a list of thousands of entries.
        held.clear();
        collectObjectTags(p.second, &held);
        for (tag_t given : held) {
            tag_t t = given;
            // A tag that no longer leads to an object becomes null but keeps its place. With a =
            // {5, 6} where 6 is gone, and b = 7, the list is 5, null, 7, and b still finds its
            // object at index 2.
            if (t && !TAG_ask_pointer_of_tag(t)) t = NULL_TAG;
            if (t && PART_ask_part_of_object(t) != part)
                ERROR_raisef(__FILE__, __LINE__, KBL_ERR_WRONG_KIND,
                             "Parameter %s of a rule instance refers to tag %u, an object of another part",
                             p.first.c_str(), given);
            objects.push_back(t);
        }
        texts.push_back(Rule::PrintValue(p.second));
    }
    int n = static_cast<int>(params.size());
    OM_set_array_length(inst, A::paramNamesId, n);
    OM_set_array_length(inst, A::paramValuesId, n);
    for (int k = 0; k < n; ++k) {
        A::paramNames(inst)->SetValue(k, params[static_cast<std::size_t>(k)].first.c_str());
        A::paramValues(inst)->SetValue(k, texts[static_cast<std::size_t>(k)].c_str());
    }
    // Emptied before it is sized anew, because the loop below skips null tags: without this a
    // skipped slot could keep the tag of an earlier object.
    OM_set_array_length(inst, A::objectsId, 0);
    OM_set_array_length(inst, A::objectsId, static_cast<int>(objects.size()));
    for (std::size_t k = 0; k < objects.size(); ++k)
        if (objects[k]) A::objects(inst)->SetTwoWayTagValue(A::objectsId, static_cast<int>(k), objects[k]);
    // Comes last, so that the new revision stands for the finished parameters.
    Rule::NoteParameterChange(OM_ask_object_tag(inst));
}

// Works on the copy that Children returns, so deleting does not disturb the loop. It does not
// report the change of the tree; the caller does that.
void deleteTree(Instance* inst) {
    for (Instance* c : Rule::Children(inst)) deleteTree(c);
    OM_delete_object(inst);
}

// Declared ahead because newInstance and makeChildRules call each other, one level deeper each
// time.
Instance* newInstance(InstanceManager* manager, Instance* parent, const std::string& name, const Rule::RuleClass& cls,
                      int depth);

// Makes the child-rule instances of a class under an instance.
void makeChildRules(InstanceManager* manager, Instance* inst, const Rule::RuleClass& cls, int depth) {
    for (const Rule::RuleDef& r : cls.rules) {
        if (r.kind != Rule::RuleDef::Child) continue;
        // Used without a null test, as is the parameter found below: checkChildRules must have
        // passed for the top class before any instance is made.
        const Rule::RuleClass* childClass = Rule::FindClass(r.childClass);
        Instance* child = newInstance(manager, inst, r.name, *childClass, depth + 1);
        std::vector<std::pair<std::string, RuleValue>> params;
        for (const auto& b : r.bindings) {
            const Rule::ParamDef* p = childClass->FindParam(b.first);
            RuleValue v;
            if (b.second.isRule) {
                v.kind = RuleValue::Chain;
                // A binding to a rule is stored as a chain, not as a computed value. Rule w of the
                // instance root:a: becomes "root:a:w:", so the child refers to its parent's rule
                // by name.
                v.text = inst->AskNameChain() + b.second.rule + ":";
            } else {
                v = b.second.literal;
            }
            // Takes the spelling of the class, which may differ from that of the binding in letter
            // case.
            params.emplace_back(p->name, v);
        }
        writeParameters(child, params);
    }
}

Instance* newInstance(InstanceManager* manager, Instance* parent, const std::string& name, const Rule::RuleClass& cls,
                      int depth) {
    using A = InstanceAccess;
    // Must run before the object is created, so that an undo of the creation is reported back to
    // the engine.
    Rule::NoteUndoableChange();
    auto* inst = static_cast<Instance*>(OM_create_object(IM::InstanceClassId));
    setInstanceText(inst, A::nameId, name);
    setInstanceText(inst, A::classNameId, cls.name);
    OM::SetReferencedObject(inst, A::managerId, OM_ask_object_tag(manager));
    if (parent) {
        OM::SetReferencedObject(inst, A::parentId, OM_ask_object_tag(parent));
        // The link is kept on both sides: the parent tag serves the name chain, the list of
        // children serves lookup and deletion.
        appendTag(parent, A::childrenId, A::childrenRef(parent), OM_ask_object_tag(inst));
    }
    // Reported before the child rules are made, so that no index built without this instance is
    // used from here on.
    Rule::NoteTreeChange();
    // The instance asked for has depth 0 and each level of child rules adds 1. The limit ends the
    // recursion between the two functions.
    if (depth < ZRK_MAX_NESTING) makeChildRules(manager, inst, cls, depth);
    return inst;
}

// Setting, undoing and deleting the mark all pass this same name.
const char kChildRuleMark[] = "KBL_create_child_rule";

// The most child instances one child rule may make, all levels together.
constexpr unsigned long long kMaxChildInstances = 100000;

// Checks that the class's child rules name classes and parameters that
// exist, all the way down, that no class makes itself again below itself,
// and that they make a bounded number of instances; returns that number.
unsigned long long checkChildRules(const Rule::RuleClass& cls, std::vector<std::string>& path,
                                   std::map<std::string, unsigned long long>& counted) {
    // Lower case, so that spellings of one class share an entry in both path and counted.
    std::string key = Rule::Lower(cls.name);
    auto known = counted.find(key);
    // A class reached by several ways is walked once and its number reused, which keeps the work
    // small when child rules branch and meet again.
    if (known != counted.end()) return known->second;
    // The path holds the classes from the top down to here, so meeting one again is a cycle. A
    // path that has reached the nesting limit is refused with the same error.
    if (std::find(path.begin(), path.end(), key) != path.end() || path.size() >= ZRK_MAX_NESTING)
        ERROR_raisef(__FILE__, __LINE__, KBL_ERR_CYCLE, "Child rules of class %s make it again below itself",
                     cls.name.c_str());
    path.push_back(key);
    unsigned long long total = 0;
    for (const Rule::RuleDef& r : cls.rules) {
        if (r.kind != Rule::RuleDef::Child) continue;
        const Rule::RuleClass* child = Rule::FindClass(r.childClass);
        if (!child)
            ERROR_raisef(__FILE__, __LINE__, KBL_ERR_UNKNOWN_CLASS, "Rule %s of class %s makes a child of class %s, which is unknown",
                         r.name.c_str(), cls.name.c_str(), r.childClass.c_str());
        for (const auto& b : r.bindings)
            if (!child->FindParam(b.first))
                ERROR_raisef(__FILE__, __LINE__, KBL_ERR_UNKNOWN_PARAMETER, "Class %s has no parameter %s (rule %s of class %s)",
                             child->name.c_str(), b.first.c_str(), r.name.c_str(), cls.name.c_str());
        // Counts the child itself and all below it. If A has two child rules of B, and B three of
        // C, which has none, then C gives 0, B gives 3 and A gives 2 * (1 + 3) = 8.
        total += 1 + checkChildRules(*child, path, counted);
        // Tested after each addition. As a child's own number is at most 100000, the total never
        // passes 200001 before it is refused and cannot overflow.
        if (total > kMaxChildInstances)
            ERROR_raisef(__FILE__, __LINE__, KBL_ERR_CYCLE, "Child rules of class %s make more than %llu instances",
                         cls.name.c_str(), kMaxChildInstances);
    }
    // Taken off again so that two sibling rules may make the same class; only a repeat on the way
    // down is a cycle. After a raised error the path is left as it is, so it must not be used
    // again.
    path.pop_back();
    counted[key] = total;
    return total;
}

// The root gets a name and a manager but neither a class name nor a parent. Name chains rely on
// the missing parent to know where to stop.
InstanceManager* makeManager(tag_t part) {
    using A = InstanceAccess;
    Rule::NoteUndoableChange();
    auto* m = static_cast<InstanceManager*>(OM_create_object(IM::InstanceManagerClassId));
    OM::SetReferencedObject(m, A::partId, part);
    auto* root = static_cast<Instance*>(OM_create_object(IM::InstanceClassId));
    setInstanceText(root, A::nameId, "root");
    OM::SetReferencedObject(root, A::managerId, OM_ask_object_tag(m));
    OM::SetReferencedObject(m, A::rootId, OM_ask_object_tag(root));
    Rule::NoteTreeChange();
    return m;
}

// Copies by length, not up to a terminator. A missing text becomes an empty one, so callers need
// no null test of their own.
std::string textOf(const TEXT_s* t) { return t && t->utf8 ? std::string(t->utf8, t->length) : std::string(); }

}  // namespace

namespace IM {

// Null for the root, whose parent tag is never set.
Instance* Instance::AskParent() const { return Rule::InstanceOf(m_parent); }

InstanceManager* Instance::AskManager() const {
    OM::Object* o = m_manager ? TAG_ask_pointer_of_tag(m_manager) : nullptr;
    return o && o->GetClassId() == InstanceManagerClassId ? static_cast<InstanceManager*>(o) : nullptr;
}

std::string Instance::AskNameChain() const { return Rule::InstanceNameChain(OM_ask_object_tag(this)); }

Instance* InstanceManager::AskRoot() const { return Rule::InstanceOf(m_root); }

}  // namespace IM

namespace Rule {

// Gives null for a null tag, a tag without an object and an object of another class, so stored
// tags can be passed in unchecked. The class must match exactly.
IM::Instance* InstanceOf(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && o->GetClassId() == IM::InstanceClassId ? static_cast<IM::Instance*>(o) : nullptr;
}

IM::InstanceManager* ManagerOfInstance(const IM::Instance* instance) {
    return instance ? instance->AskManager() : nullptr;
}

tag_t PartOfManager(const IM::InstanceManager* manager) { return manager ? InstanceAccess::part(manager) : NULL_TAG; }

// Returns a copy in the order the children were added, leaving out tags that no longer lead to an
// instance. The instance must not be null.
std::vector<IM::Instance*> Children(const IM::Instance* instance) {
    std::vector<IM::Instance*> out;
    const OM::TagVla* c = InstanceAccess::children(instance);
    for (int k = 0; c && k < c->GetCount(); ++k)
        if (IM::Instance* i = InstanceOf(c->GetValue(k))) out.push_back(i);
    return out;
}

IM::Instance* FindChild(const IM::Instance* parent, const std::string& name) {
    if (!parent) return nullptr;
    InstanceTracking& t = tracking();
    // NoteTreeChange only raises the generation; the outdated index is thrown away here, at the
    // next lookup.
    if (t.indexGeneration != t.generation) {
        t.childIndex.clear();
        t.indexGeneration = t.generation;
    }
    tag_t key = OM_ask_object_tag(parent);
    auto it = t.childIndex.find(key);
    if (it == t.childIndex.end()) {
        std::unordered_map<std::string, tag_t> byName;
        // emplace keeps the first entry, so of children whose names differ only in letter case the
        // earliest is found. Tags are kept rather than pointers and are resolved at each lookup.
        for (IM::Instance* c : Children(parent)) byName.emplace(Lower(c->AskName()), OM_ask_object_tag(c));
        it = t.childIndex.emplace(key, std::move(byName)).first;
    }
    auto found = it->second.find(Lower(name));
    return found == it->second.end() ? nullptr : InstanceOf(found->second);
}

std::vector<std::pair<std::string, RuleValue>> StoredParameters(const IM::Instance* instance,
                                                                const std::function<bool(const std::string&)>& skip) {
    std::vector<std::pair<std::string, RuleValue>> out;
    const OM::Utf8StringVla* names = InstanceAccess::paramNames(instance);
    const OM::Utf8StringVla* values = InstanceAccess::paramValues(instance);
    const OM::TagVla* objects = InstanceAccess::objects(instance);
    // Runs on across all parameters, as the object list is one sequence for the whole instance.
    int next = 0;
    for (int k = 0; names && values && k < names->GetCount() && k < values->GetCount(); ++k) {
        std::string name = names->GetValue(k);
        // An empty function means that nothing is skipped. For a skipped parameter holding two
        // objects next still moves on by 2, or the following parameters would receive the wrong
        // objects.
        if (skip && skip(name)) {
            // Its objects still take their places in the object list.
            next += static_cast<int>(countStoredObjects(values->GetValue(k)));
            out.emplace_back(std::move(name), RuleValue());
            continue;
        }
        RuleValue v = ParseValue(values->GetValue(k));
        for (RuleValue* o : objectsOf(v)) {
            // The tag in the text may be outdated, so the one in the object list replaces it. A
            // position beyond the list gives a null tag.
            o->tag = objects && next < objects->GetCount() ? objects->GetValue(next) : NULL_TAG;
            ++next;
        }
        out.emplace_back(std::move(name), std::move(v));
    }
    return out;
}

std::string InstanceNameChain(tag_t tag) {
    std::vector<std::string> names;
    IM::Instance* i = InstanceOf(tag);
    if (!i) return std::string();
    // Climbs until an instance has no parent and leaves that one's name out, since the chain
    // begins with a fixed "root:". For b under a this collects b, a and returns "root:a:b:"; the
    // root alone gives "root:".
    for (; i && i->AskParent(); i = i->AskParent()) names.push_back(i->AskName());
    std::string chain = "root:";
    for (auto it = names.rbegin(); it != names.rend(); ++it) chain += *it + ":";
    return chain;
}

// "root:a:b:" gives a and b; "root:" is valid and gives no names; "root:a" and "root::" are
// refused. After a refusal names may already hold some of the parts.
bool SplitChain(const std::string& chain, std::vector<std::string>* names) {
    names->clear();
    if (chain.empty() || chain.back() != ':') return false;
    std::size_t start = 0;
    bool first = true;
    while (start < chain.size()) {
        // Always finds a colon, because the last character was checked to be one.
        std::size_t colon = chain.find(':', start);
        std::string n = chain.substr(start, colon - start);
        if (n.empty()) return false;
        if (first) {
            if (!SameName(n, "root")) return false;
            first = false;
        } else {
            names->push_back(n);
        }
        start = colon + 1;
    }
    return !first;
}

void NoteTreeChange() {
    InstanceTracking& t = tracking();
    ++t.generation;
    // Every revision reads as 0 again. That is sound only because the kept values, which are
    // compared with revisions, are cleared in the same step.
    t.revisions.clear();
    ClearKeptValues();
}

// The number comes from one counter for all instances, so two changes never share a revision.
void NoteParameterChange(tag_t instance) { tracking().revisions[instance] = ++tracking().counter; }

unsigned long long RevisionOf(tag_t instance) {
    auto& r = tracking().revisions;
    auto it = r.find(instance);
    return it == r.end() ? 0 : it->second;
}

unsigned long long TreeGeneration() { return tracking().generation; }

void NoteUndoableChange() {
    InstanceTracking& t = tracking();
    std::uint32_t epoch = OM::OM_ask_undo_epoch();
    // Epoch 0 logs nothing, and one record is enough for each epoch, so repeated calls cost little
    // and callers may call this before every change.
    if (!epoch || epoch == t.epoch) return;
    // Registered at the first need and kept for good.
    if (!t.participant) {
        OM::UndoParticipant p;
        p.undo = &undoneToMark;
        p.discard = &forgotten;
        t.participant = OM::OM_register_undo_participant(p);
    }
    OM::OM_log_undo_record(t.participant, 0);
    // Set only after the record is logged; if logging raises, the next change tries again.
    t.epoch = epoch;
}

}  // namespace Rule
}  // namespace Vemo

using namespace Vemo;

IM::InstanceManager* IM_ask_instance_manager(tag_t part) {
    if (!part) return nullptr;
    // Returns at the first holder found. A part is given a manager only when this finds none.
    for (OM::Object* o : OM::OM_ask_holders(part, IM::InstanceManagerClassId)) return static_cast<IM::InstanceManager*>(o);
    return nullptr;
}

void KBL_increment_object_num(IM::InstanceManager* manager) {
    if (!manager) return;
    // The value is read from the object but written through its attribute id, like the other
    // writes here.
    OM_set_int(manager, InstanceAccess::objectNumId, manager->AskObjectNum() + 1);
}

// Returns 0 or the code of the raised error. Naming an existing child of the same class edits it:
// parameters not given keep their stored values. On failure new_name stays null.
int KBL_create_child_rule(tag_t part, const TEXT_s* parent, const TEXT_s* name, const TEXT_s* ruleClass, int count,
                          const TEXT_s* const* names, const TEXT_s* const* values, TEXT_s** new_name) {
    if (new_name) *new_name = nullptr;
    std::string made;
    int code = Rule::Guarded([&] {
        if (!parent || !name || !ruleClass || count < 0 || (count > 0 && (!names || !values)))
            ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
        OM::Object* partObject = part ? TAG_ask_pointer_of_tag(part) : nullptr;
        if (!partObject || !OM::IsSubClass(partObject->GetClassId(), PART_partClassId))
            ERROR_raisef(__FILE__, __LINE__, KBL_ERR_NO_PART, "Tag %u is no part", part);
        std::string parentChain = textOf(parent), childName = textOf(name), className = textOf(ruleClass);
        const Rule::RuleClass* cls = Rule::FindClass(className);
        if (!cls) ERROR_raisef(__FILE__, __LINE__, KBL_ERR_UNKNOWN_CLASS, "Unknown rule class %s", className.c_str());
        if (!Rule::IsIdentifier(childName))
            ERROR_raisef(__FILE__, __LINE__, KBL_ERR_BAD_NAME, "\"%s\" is no name of a rule instance", childName.c_str());
        // Everything is checked before anything is made.
        std::vector<std::string> parentNames;
        if (!Rule::SplitChain(parentChain, &parentNames))
            ERROR_raisef(__FILE__, __LINE__, KBL_ERR_UNKNOWN_PATH, "%s is no name chain", parentChain.c_str());
        IM::InstanceManager* manager = IM_ask_instance_manager(part);
        IM::Instance* parentInst = nullptr;
        if (manager) {
            parentInst = Rule::FindInstance(manager, parentChain);
        }
        // A missing parent is accepted in one case: the chain is just "root:" and the part has no
        // manager yet. Manager and root are then made below.
        if (!parentInst && !(parentNames.empty() && !manager))
            ERROR_raisef(__FILE__, __LINE__, KBL_ERR_UNKNOWN_PATH, "No rule instance %s", parentChain.c_str());
        const Rule::RuleClass* parentClass = parentInst ? Rule::FindClass(parentInst->AskClassName()) : nullptr;
        if (parentClass) {
            const Rule::RuleDef* r = parentClass->FindRule(childName);
            bool childRule = r && r->kind == Rule::RuleDef::Child && Rule::SameName(r->childClass, cls->name);
            // A name the parent's class already uses is allowed only if it is a child rule making
            // this very class. That lets a caller edit an instance the class made by itself, but
            // not hide a parameter or another rule.
            if ((parentClass->FindParam(childName) || r) && !childRule)
                ERROR_raisef(__FILE__, __LINE__, KBL_ERR_BAD_NAME, "%s is a rule of class %s", childName.c_str(),
                             parentClass->name.c_str());
        }
        std::vector<std::pair<std::string, RuleValue>> given;
        for (int k = 0; k < count; ++k) {
            std::string p = textOf(names[k]);
            const Rule::ParamDef* def = cls->FindParam(p);
            if (!def)
                ERROR_raisef(__FILE__, __LINE__, KBL_ERR_UNKNOWN_PARAMETER, "Class %s has no parameter %s",
                             cls->name.c_str(), p.c_str());
            std::string text = textOf(values[k]);
            // The error is raised again to add the parameter's name, since the parser knows only
            // the text.
            try {
                given.emplace_back(def->name, Rule::ParseValue(text));
            } catch (const Error::Exception& e) {
                ERROR_raisef(__FILE__, __LINE__, KBL_ERR_SYNTAX, "Parameter %s: %s", p.c_str(), e.askText().c_str());
            }
            for (RuleValue* o : objectsOf(given.back().second)) {
                OM::Object* target = o->tag ? TAG_ask_pointer_of_tag(o->tag) : nullptr;
                // A tag without an object passes here; writeParameters stores it as null.
                if (target && OM_ask_object_partition(target) != OM_ask_object_partition(partObject))
                    ERROR_raisef(__FILE__, __LINE__, KBL_ERR_WRONG_KIND,
                                 "Parameter %s refers to tag %u, an object of another part", p.c_str(), o->tag);
            }
        }
        std::vector<std::string> path;
        std::map<std::string, unsigned long long> counted;
        // Run before the mark is set, so a bad class leaves nothing to take back. makeChildRules
        // depends on this having passed.
        checkChildRules(*cls, path, counted);

        // Lasts to the end of the work, so manager, instances and host objects are all made while
        // it is in force.
        OM::PartitionScope scope(OM_ask_object_partition(partObject));
        // The instances and the host objects their classes make are one step:
        // an object that cannot be made takes back everything made for it.
        const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, kChildRuleMark);
        try {
            if (!manager) {
                manager = makeManager(part);
                parentInst = manager->AskRoot();
            }
            // Making a manager has raised the generation, so this lookup does not use an index
            // from before it.
            IM::Instance* inst = Rule::FindChild(parentInst, childName);
            std::vector<std::pair<std::string, RuleValue>> params;
            if (inst && Rule::SameName(inst->AskClassName(), cls->name)) {
                // A parameter given again is not read back only to be replaced.
                params = Rule::StoredParameters(inst, [&given](const std::string& stored) {
                    return std::any_of(given.begin(), given.end(), [&stored](const std::pair<std::string, RuleValue>& g) {
                        return Rule::SameName(g.first, stored);
                    });
                });
            } else {
                // The instance keeps its tag, its name and its place among its siblings, while the
                // children of the old class go. Its old parameters are dropped too, because params
                // stays empty on this path.
                if (inst) {
                    // Another class starts the instance afresh, in its place.
                    for (IM::Instance* c : Rule::Children(inst)) deleteTree(c);
                    setInstanceText(inst, InstanceAccess::classNameId, cls->name);
                    // Needed even though newInstance reports as well: a class without child rules
                    // makes no instance, and the deletion would go unnoticed.
                    Rule::NoteTreeChange();
                    makeChildRules(manager, inst, *cls, 0);
                } else {
                    inst = newInstance(manager, parentInst, childName, *cls, 0);
                }
            }
            for (auto& g : given) {
                auto it = std::find_if(params.begin(), params.end(), [&](const std::pair<std::string, RuleValue>& p) {
                    return Rule::SameName(p.first, g.first);
                });
                if (it != params.end())
                    it->second = std::move(g.second);
                else
                    params.push_back(std::move(g));
            }
            writeParameters(inst, params);
            // Must follow writeParameters, as the host objects are made from the stored
            // parameters.
            Rule::RealiseHostObjects(inst);
            // The stored name, which can differ from the requested one in letter case when the
            // instance already existed.
            made = inst->AskName();
        } catch (...) {
            // Only a positive mark can be undone. The error is then thrown on, so that Guarded
            // turns it into the returned code.
            if (mark > 0) {
                UNDO_ZAN_undo_to_mark(mark, kChildRuleMark);
                UNDO_ZAN_delete_mark(mark, kChildRuleMark);
            }
            throw;
        }
        // On success the mark goes but the changes stay.
        if (mark > 0) UNDO_ZAN_delete_mark(mark, kChildRuleMark);
    });
    // The text is made only on success, from a copy taken inside the guarded work.
    if (!code && new_name) *new_name = TEXT_create(made.c_str());
    return code;
}

// Names in stored order, copied out; a null instance gives an empty list.
std::vector<std::string> KBL_ask_instance_parameter_names(const Vemo::IM::Instance* instance) {
    std::vector<std::string> out;
    const Vemo::OM::Utf8StringVla* names = instance ? Vemo::InstanceAccess::paramNames(instance) : nullptr;
    for (int k = 0; names && k < names->GetCount(); ++k) out.push_back(names->GetValue(k));
    return out;
}
