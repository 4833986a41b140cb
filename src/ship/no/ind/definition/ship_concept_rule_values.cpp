// Typed rule values, lengths and links for the conversion of the earlier
// rule-language grid features.
#include "ship/no/ind/definition/ship_concept_rule_values.h"

#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/klink.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

const char kConceptRuleValuesSource[] = "src/ship/no/ind/ship_concept_rule_values";

// Runs a reader on the rule `chain` + `rule` + ":" and raises its code.
template <typename Reader>
void readConceptRule(const UString& chain, const char* rule, Reader read) {
    std::string name = chain.str() + rule + ":";
    TEXT_p_t text = TEXT_create(name.c_str());
    int code = read(text);
    TEXT_free(text);
    if (code) ERROR_raisef(kConceptRuleValuesSource, __LINE__, code, "The rule %s cannot be read.", name.c_str());
}

}  // namespace

int ConceptRuleInteger(const UString& chain, const char* rule) {
    int value = 0;
    readConceptRule(chain, rule, [&](TEXT_s* t) { return SHIPZR_ask_zr_integer(t, &value); });
    return value;
}

bool ConceptRuleBoolean(const UString& chain, const char* rule) {
    bool value = false;
    readConceptRule(chain, rule, [&](TEXT_s* t) { return SHIPZR_ask_zr_boolean(t, &value); });
    return value;
}

UString ConceptRuleString(const UString& chain, const char* rule) {
    char* value = nullptr;
    readConceptRule(chain, rule, [&](TEXT_s* t) { return SHIPZR_ask_zr_string(t, &value); });
    UString out(value ? value : "");
    SM_free(value);
    return out;
}

int ConceptRuleObjectCount(const UString& chain, const char* rule) {
    int count = 0;
    tag_t* tags = nullptr;
    readConceptRule(chain, rule, [&](TEXT_s* t) { return SHIPZR_ask_zr_objs_list(t, &count, &tags); });
    SM_free(tags);
    return count;
}

EXP_expression* ConceptLengthExpression(double value) {
    const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
    return EXP_create_sys_exp_with_units_all_errors(OM_ask_object_tag(CONTEXT_ask_work_part()),
                                                    FormatC("%f", value).c_str(), length);
}

FEATURE_RECORD* ConceptRecordOfTag(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId) ? static_cast<FEATURE_RECORD*>(o) : nullptr;
}

std::vector<KLINK*> ConceptLinksOfInstanceObjects(IM::Instance* instance) {
    std::vector<tag_t> objects;
    instance->VisitObjects([](tag_t o, void* c) { static_cast<std::vector<tag_t>*>(c)->push_back(o); }, &objects);
    std::vector<KLINK*> links;
    for (tag_t o : objects)
        if (KLINK* link = KLINK_ask_klink_of_object(o)) links.push_back(link);
    return links;
}

}  // namespace Ship
}  // namespace Vemo
