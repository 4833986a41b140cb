// Typed rule values, lengths and links for the conversion of the earlier
// rule-language grid features.
#include "ship/no/ind/definition/ship_concept_rule_values.h"

#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/cformat.h"
#include "vemo/diagnostic.h"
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

// Reads rule values for a conversion through one path: the typed readers each hand ConceptReadRule
// a small lambda, and it evaluates the rule first, runs the lambda second and raises when either
// step gives a code. A value that comes back was therefore really read. The rest turns lengths
// into expressions, tags into feature records and an instance's objects into links. A conversion
// that catches a raised error passes it to ConceptConversionFailed for the record's log and its
// return code.
const char kConceptRuleValuesSource[] = "src/ship/no/ind/ship_concept_rule_values";

}  // namespace

void ConceptReadRule(const std::string& chain, const char* rule, const std::function<int(TEXT_s*)>& read) {
    // The chain has to bring its own separator: "grid:" and "count" give "grid:count:".
    std::string name = chain + rule + ":";
    TEXT_p_t text = TEXT_create(name.c_str());
    // The readers keep no reason and read a rule without value (a parameter
    // the instance was not given) as 0: the engine answers both first.
    KBL_clear_error();
    // The value only shows whether the rule holds one, and is freed at once; the reader evaluates
    // the text itself.
    ZRK_value_s* value = nullptr;
    int code = SHIPZR_evaluate_rule_to_value(text, &value);
    bool none = !code && !value;
    KBL_free_value(value);
    // The engine's reason is fetched before its error is cleared, and before the reader runs, so
    // it speaks of the evaluation alone.
    std::string reason;
    KBL_ask_error(&reason);
    KBL_clear_error();
    if (!code && !none) code = read(text);
    // Freed before the raises below, which leave the function.
    TEXT_free(text);
    if (none) {
        // The evaluation answered 0 here, so without a code of its own a missing value would pass
        // as success.
        code = KBL_ERR_WRONG_KIND;
        reason = "it holds no value";
    }
    if (!code) return;
    // The readers answer -1 for a value of another kind than they read.
    if (reason.empty() && code == -1) reason = "it holds a value of another kind";
    if (reason.empty())
        ERROR_raisef(kConceptRuleValuesSource, __LINE__, code, "The rule %s cannot be read.", name.c_str());
    ERROR_raisef(kConceptRuleValuesSource, __LINE__, code, "The rule %s cannot be read: %s.", name.c_str(),
                 reason.c_str());
}

int ConceptRuleInteger(const UString& chain, const char* rule) {
    int value = 0;
    // The starting 0 is never returned in place of a failed read, because a code raises.
    ConceptReadRule(chain.str(), rule, [&](TEXT_s* t) { return SHIPZR_ask_zr_integer(t, &value); });
    return value;
}

bool ConceptRuleBoolean(const UString& chain, const char* rule) {
    bool value = false;
    ConceptReadRule(chain.str(), rule, [&](TEXT_s* t) { return SHIPZR_ask_zr_boolean(t, &value); });
    return value;
}

UString ConceptRuleString(const UString& chain, const char* rule) {
    char* value = nullptr;
    ConceptReadRule(chain.str(), rule, [&](TEXT_s* t) { return SHIPZR_ask_zr_string(t, &value); });
    // A null string becomes an empty one; the text is copied before its memory is freed.
    UString out(value ? value : "");
    SM_free(value);
    return out;
}

int ConceptRuleListLength(const UString& chain, const char* rule) {
    int length = 0;
    ConceptReadRule(chain.str(), rule, [&](TEXT_s* t) { return SHIPZR_ask_zr_list_length(t, &length); });
    return length;
}

int ConceptRuleObjectCount(const UString& chain, const char* rule) {
    int count = 0;
    tag_t* tags = nullptr;
    ConceptReadRule(chain.str(), rule, [&](TEXT_s* t) { return SHIPZR_ask_zr_objs_list(t, &count, &tags); });
    SM_free(tags);
    return count;
}

EXP_expression* ConceptLengthExpression(double value) {
    const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
    // "%f" keeps six decimals: 1234.5 becomes "1234.500000".
    return EXP_create_sys_exp_with_units_all_errors(OM_ask_object_tag(CONTEXT_ask_work_part()),
                                                    FormatC("%f", value).c_str(), length);
}

FEATURE_RECORD* ConceptRecordOfTag(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId) ? static_cast<FEATURE_RECORD*>(o) : nullptr;
}

std::vector<KLINK*> ConceptLinksOfInstanceObjects(IM::Instance* instance) {
    std::vector<tag_t> objects;
    // The visitor has no captures, so the vector travels through the void pointer.
    instance->VisitObjects([](tag_t o, void* c) { static_cast<std::vector<tag_t>*>(c)->push_back(o); }, &objects);
    std::vector<KLINK*> links;
    for (tag_t o : objects)
        if (KLINK* link = KLINK_ask_klink_of_object(o)) links.push_back(link);
    return links;
}

int ConceptConversionFailed(FEATURE_RECORD* record, Error::Exception& e, const char* source, int line) {
    e.SetLocation(source, line);
    // Without a record nothing is logged, but the code is still returned.
    if (record)
        Diagnostic::LogDiagnostic(record->ask_tag(), e.askCode(), e.askText().c_str(), nullptr, 0,
                                  Diagnostic::TYPE_ERROR);
    return e.askCode();
}

}  // namespace Ship
}  // namespace Vemo
