// The unjournalled interfaces "ScCollector" (the rules of a collector handed
// out as objects and added back) and "SelectionIntentRule" (their release).
#include <new>
#include <unordered_map>

#include "jam_internal.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/sc.h"
#include "vemo/sc_intent_rules.h"
#include "vemo/sm.h"

namespace Vemo {
namespace JAM {
namespace {

// Hands out the rules of a collector as tagged objects and takes them back. GetRules creates one
// object per rule and keeps the rule's data in a map under the object's tag; AddRules finds the
// data by tag and adds it to a collector; Release drops the map entry and the object together. A
// tag passes as a rule only while both exist. The class registration gets the address of the id
// below, which creation and checking read.
int g_intentRuleClassId = 0;

class SelectionIntentRule : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) SelectionIntentRule(classId, context) : nullptr;
    }

protected:
    SelectionIntentRule(int classId, void* context) : OM::TaggedObject(classId, context) {}
};

// A rule object lives for one program step and is never saved; what it
// holds is kept here by its tag until it is released.
OM::HostClassRegistration g_intentRuleClass("Vemo::SelectionIntentRule", "Vemo::OM::TaggedObject",
                                            &g_intentRuleClassId, 0, nullptr, 0, &SelectionIntentRule::Create,
                                            [](void*) -> unsigned int { return sizeof(SelectionIntentRule); });

// Made on first use and never destroyed, so code that runs during static destruction can still
// reach the map.
std::unordered_map<tag_t, SC_rule_data_s>& intentRules() {
    static auto* rules = new std::unordered_map<tag_t, SC_rule_data_s>;
    return *rules;
}

// Raises for tag 0, a tag without an object, an object of another class and a rule without a map
// entry. The reference points into the map and is valid until that entry is erased; adding other
// rules does not move it.
const SC_rule_data_s& intentRuleOf(tag_t rule) {
    OM::Object* o = rule ? TAG_ask_pointer_of_tag(rule) : nullptr;
    auto found = intentRules().find(rule);
    if (!o || !OM::IsSubClass(o->GetClassId(), g_intentRuleClassId) || found == intentRules().end())
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "tag %u is no selection intent rule", rule);
    return found->second;
}

class ScCollectorRules final : public ScCollector_Interface {
public:
    void GetRules(tag_t collector, int* count, tag_t** rules) override {
        if (!count || !rules) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
        *count = 0;
        *rules = nullptr;
        std::vector<SC_rule_data_s> data = SC_ask_rule_data(collector);
        // An empty collector is no error: the caller gets count 0 and a null array.
        if (data.empty()) return;
        // The array is not freed here; it passes to the caller, as do the rule objects, which stay
        // in the map until Release.
        auto* out = static_cast<tag_t*>(SM_alloc(sizeof(tag_t) * data.size()));
        for (std::size_t i = 0; i < data.size(); ++i) {
            tag_t t = OM_ask_object_tag(OM_create_object(g_intentRuleClassId));
            intentRules()[t] = data[i];
            out[i] = t;
        }
        *count = static_cast<int>(data.size());
        *rules = out;
    }
    void AddRules(tag_t collector, int count, const tag_t* rules, int option) override {
        if (option != 0)
            ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "rules are added with option 0, not %d", option);
        if (count < 0 || (count > 0 && !rules)) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
        // Every rule is checked before the collector changes.
        std::vector<SC_rule_data_s> data;
        // Copies the data, so a tag listed twice adds its rule twice, and the rule objects remain
        // usable afterwards.
        for (int i = 0; i < count; ++i) data.push_back(intentRuleOf(rules[i]));
        SC_ask_rule_count(collector);  // raises for a tag that is no collector
        for (const SC_rule_data_s& r : data) SC_add_rule_data(collector, r);
    }
};

class SelectionIntentRuleRelease final : public SelectionIntentRule_Interface {
public:
    void Release(tag_t rule) override {
        // A null tag is ignored, but releasing the same tag twice raises, because the first call
        // removed its entry.
        if (!rule) return;
        // Called for its check alone, before anything is removed.
        intentRuleOf(rule);
        intentRules().erase(rule);
        OM_delete_object(TAG_ask_pointer_of_tag(rule));
    }
};

}  // namespace

namespace Internal {
void EnsureScIntentRuleInterfaces() {
    // Function-local statics are built on the first call, so calling this again registers nothing
    // twice.
    static ScCollectorRules collectorRules;
    static SelectionIntentRuleRelease release;
    static const ClassInitializer collectorClass("ScCollector", nullptr, &collectorRules);
    static const ClassInitializer ruleClass("SelectionIntentRule", nullptr, &release);
}
}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo
