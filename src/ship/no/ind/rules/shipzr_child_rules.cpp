/*
 * Creates and edits child rules of the rule engine and translates between host objects and the
 * rule names that refer to them. Most calls build a colon-separated path such as
 * "root:instance:name:", pass it to the engine as a text and free that text afterwards. The
 * expression functions share one lookup and turn exceptions into a reported error code, a null or
 * a zero. Rule creation runs under an undo mark, so a failed attempt is rolled back. Strings
 * returned as non-const char pointers are SM allocations that the caller frees.
 */
#include "ship/no/ind/rules/shipzr_child_rules.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ship/no/ind/core/Ship_SmFreeGuard.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/error.h"
#include "vemo/exp_zr.h"
#include "vemo/klink.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// Texts handed to the engine, freed on every path.
class Texts {
public:
    // Frees the texts when the scope ends, so pointers from Make must not be freed by the caller
    // or used after that.
    ~Texts() {
        for (TEXT_p_t t : m_texts) TEXT_free(t);
    }
    // A null string becomes an empty text, so the engine gets a real text for a missing name or
    // value.
    TEXT_p_t Make(const char* text) {
        m_texts.push_back(TEXT_create(text ? text : ""));
        return m_texts.back();
    }

private:
    std::vector<TEXT_p_t> m_texts;
};

tag_t childRuleWorkPartTag() {
    PART_part* work = CONTEXT_ask_work_part();
    return work ? OM_ask_object_tag(work) : NULL_TAG;
}

std::string lower(std::string s) {
    // The cast to unsigned char matters for bytes above 127, since tolower is undefined for
    // negative values other than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The host-pointer text of an object, as the engine writes it.
std::string hostPointer(tag_t object, bool partDependent) {
    char* text = ZR_get_hostpointer_rule_text(object, partDependent);
    std::string out = text ? text : "";
    SM_free(text);
    return out;
}

// An object without a link, or whose link is itself a host pointer, is written as host pointer
// text. Otherwise the name chain of the linked instance is used. A link without an instance yields
// the word "InvalidHostPointer" in place of a reference, not an error code.
std::string referenceOfAdopted(OM::Object* object, bool partDependent) {
    tag_t t = OM_ask_object_tag(object);
    KLINK* link = KLINK_ask_klink_of_object(t);
    if (!link || KLINK_is_host_pointer(link)) return hostPointer(t, partDependent);
    IM::Instance* inst = KLINK_ask_instance(link);
    return inst ? inst->AskNameChain() : std::string("InvalidHostPointer");
}

// The expression of a rule expression child, or null; logs what goes wrong.
EXP_expression* childRuleExpressionOf(const char* instance, const char* name, int* code) {
    *code = 0;
    // For instance "deck1" and name "width" the path is "root:deck1:width:".
    std::string path = std::string("root:") + instance + ":" + name + ":";
    TEXT_p_t rule = TEXT_create(path.c_str());
    tag_t object = NULL_TAG, inst = NULL_TAG;
    *code = SHIPZR_ask_tag_from_name(rule, &object, &inst);
    TEXT_free(rule);
    // The engine's error is cleared because the failure is handed on through the code instead.
    if (*code) {
        KBL_clear_error();
        return nullptr;
    }
    OM::Object* o = object ? TAG_ask_pointer_of_tag(object) : nullptr;
    // A null result with code 0 means that the path resolved but not to an expression. Callers
    // that return codes turn this case into KBL_ERR_WRONG_KIND.
    return o && OM::IsSubClass(o->GetClassId(), EXP_expressionClassId) ? static_cast<EXP_expression*>(o) : nullptr;
}

// Works on a copy because the caught exception is const and the location has to be set before
// reporting. The code is returned so that callers can end normally instead of throwing.
int reportedCode(const Error::Exception& e, const char* file, int line) {
    Error::Exception copy(e);
    copy.SetLocation(file, line);
    ERROR_report(copy);
    return copy.askCode();
}

}  // namespace

// Makes sure the parameter instance exists, then creates the requested rule under an undo mark.
// The new name is handed out only on success and stays null otherwise.
int SHIPZR_create_zr_child_rule(tag_t part, const char* parent, const char* name, const char* ruleClass, int count,
                                char** names, char** values, char** new_name) {
    // The parameter instance comes first.
    {
        TEXT_p_t params = TEXT_create("root:ShipParams:");
        ZRK_value_s* value = nullptr;
        int code = SHIPZR_evaluate_rule_to_value(params, &value);
        TEXT_free(params);
        KBL_free_value(value);
        // A failed evaluation is taken to mean that the instance is not there yet. It is created
        // before the undo mark is set, so a rollback of the requested rule does not take it away
        // again.
        if (code) {
            Texts t;
            KBL_create_child_rule(part, t.Make("Root:"), t.Make("ShipParams"), t.Make("orvo_ship_parameter"), 0,
                                  nullptr, nullptr, nullptr);
        }
        KBL_clear_error();
    }
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "create_child_rule");
    UNDO_ZAN_set_mark_importance(mark, true);
    if (new_name) *new_name = nullptr;
    int code = 0;
    {
        // The two vectors only borrow the texts that this object owns, so it has to outlive the
        // create call. A null array or a null entry is passed on as an empty text.
        Texts t;
        std::vector<TEXT_p_t> n, v;
        for (int i = 0; i < count; ++i) {
            n.push_back(t.Make(names ? names[i] : nullptr));
            v.push_back(t.Make(values ? values[i] : nullptr));
        }
        TEXT_s* made = nullptr;
        code = KBL_create_child_rule(part, t.Make(parent ? parent : "Root:"), t.Make(name), t.Make(ruleClass), count,
                                     n.data(), v.data(), &made);
        if (!code) {
            if (made && new_name) {
                // The name is copied into an SM string in the locale's encoding, which the caller
                // frees; the engine's own text is freed below.
                char* locale = UString(made).ToLocale();
                *new_name = SM_string_copy(locale);
                SM_free(locale);
            }
            KBL_increment_object_num(IM_ask_instance_manager(part));
        }
        TEXT_free(made);
    }
    // The rollback must come before the mark is deleted, since it needs the mark. The mark is
    // removed on success as well.
    if (code) UNDO_ZAN_undo_to_mark(mark, "create_child_rule");
    UNDO_ZAN_delete_mark(mark, "create_child_rule");
    return code;
}

// Finds a free name in two steps: one more than the highest number among the instances of the
// class, then upwards until the engine knows no such rule. With base "Deck" and instances "deck"
// and "deck3", the highest is 3 and probing starts at "deck4". The result is in lower case.
char* SHIPZR_get_next_rule_name(const char* ruleClass, const char* base) {
    std::string b = lower(base ? base : "");
    int count = 0;
    IM::Instance** instances = nullptr;
    SHIPZR_ask_instances_of_class(ruleClass, &count, &instances);
    int highest = 0;
    for (int i = 0; i < count; ++i) {
        char* ruleName = SHIPZR_get_object_rule_name(OM_ask_object_tag(instances[i]));
        // The instance itself has no link: its rule name is its own name.
        std::string n = ruleName ? ruleName : instances[i]->AskName();
        SM_free(ruleName);
        // Names shorter than the base are skipped, because substr would throw for a start beyond
        // the end.
        if (n.size() < b.size()) continue;
        std::string rest = n.substr(b.size());
        // A bare base name counts as number 1, so the next one becomes 2. A rest that does not
        // start with a number gives 0 from atoi and does not raise the highest.
        int number = rest.empty() ? 1 : std::atoi(rest.c_str());
        if (number > highest) highest = number;
    }
    SM_free(instances);
    int next = highest + 1;
    std::string name = b + std::to_string(next);
    for (;;) {
        std::string path = "root:" + b + std::to_string(next) + ":";
        TEXT_p_t rule = TEXT_create(path.c_str());
        TEXT_s* result = nullptr;
        int code = SHIPZR_evaluate_rule(rule, &result);
        TEXT_free(rule);
        TEXT_free(result);
        // An evaluation error is the sign that the name is free. A rule of another class can hold
        // the name too, which the count above would not have seen.
        if (code) break;
        ++next;
    }
    name = b + std::to_string(next);
    // The last probe fails by design, so its error is cleared before returning.
    KBL_clear_error();
    return SM_string_copy(name.c_str());
}

// An instance answers with its own chain, while another object goes through its link to the
// instance. The result is null when there is no instance.
const char* SHIPZR_get_object_full_rule_name(tag_t object) {
    OM::Object* o = object ? TAG_ask_pointer_of_tag(object) : nullptr;
    IM::Instance* inst = o && o->GetClassId() == IM::InstanceClassId ? static_cast<IM::Instance*>(o)
                                                                      : KLINK_ask_instance(KLINK_ask_klink_of_object(object));
    return inst ? KBL_ask_name_chain(inst) : nullptr;
}

// Takes the second part of the name chain: "root:deck2:width:" gives "deck2". Null comes back when
// the chain has no second part or that part is empty or lacks its closing colon, as in "root:".
char* SHIPZR_get_object_rule_name(tag_t object) {
    const char* chain = SHIPZR_get_object_full_rule_name(object);
    if (!chain) return nullptr;
    // The root's name and the instance's name, each in a buffer as wide as
    // the names may be; longer names are cut, never overrun.
    char root[136] = "", second[1028] = "";
    const char* colon = std::strchr(chain, ':');
    if (!colon) return nullptr;
    Ship::ShipZrCopyInto(root, sizeof root, std::string(chain, colon).c_str());
    const char* start = colon + 1;
    const char* end = std::strchr(start, ':');
    if (!end || end == start) return nullptr;
    Ship::ShipZrCopyInto(second, sizeof second, std::string(start, end).c_str());
    return SM_string_copy(second);
}

// The buffer must hold SHIPZR_REFERENCE_BUFFER characters. It is emptied first, so after a return
// of -1 it contains an empty string.
int SHIPZR_reference_object(tag_t object, char* buffer) {
    if (buffer) buffer[0] = '\0';
    if (!object) return -1;
    std::string text;
    // An occurrence that is not a part occurrence is referred to through its prototype. A part
    // occurrence is referred to directly, and other objects through the object to adopt.
    if (OCC_is_occurrence(object) && !OCC_is_part_occurrence(object)) {
        text = hostPointer(OCC_ask_prototype(object), false);
    } else if (OCC_is_part_occurrence(object)) {
        text = hostPointer(object, false);
    } else {
        OM::Object* adopted = KLINK_ask_object_to_adopt(object);
        if (!adopted) return -1;
        text = referenceOfAdopted(adopted, false);
    }
    Ship::ShipZrCopyInto(buffer, SHIPZR_REFERENCE_BUFFER, text.c_str());
    return 0;
}

// Differs from the function above in asking for part-dependent text, in promoting an occurrence
// instead of going to its prototype, and in using a plain object itself instead of the one to
// adopt.
int SHIPZR_reference_object_part_dependant(tag_t object, char* buffer) {
    if (buffer) buffer[0] = '\0';
    if (!object) return -1;
    std::string text;
    if (OCC_is_occurrence(object) && !OCC_is_part_occurrence(object)) {
        text = hostPointer(OCC_promote_lwo(object), true);
    } else if (OCC_is_part_occurrence(object)) {
        text = hostPointer(object, true);
    } else {
        OM::Object* o = TAG_ask_pointer_of_tag(object);
        if (!o) return -1;
        text = referenceOfAdopted(o, true);
    }
    Ship::ShipZrCopyInto(buffer, SHIPZR_REFERENCE_BUFFER, text.c_str());
    return 0;
}

// Reads the present members, writes them as one list with the new feature at the end and passes
// that list as the whole value of "sketches". Members a and b with feature c give "{a,b,c}";
// without members the list is "{c}".
void SHIPZR_add_frec_to_fset(const char* fset_name, tag_t feature) {
    std::string path = std::string("root:") + (fset_name ? fset_name : "") + ":sketches:";
    TEXT_p_t rule = TEXT_create(path.c_str());
    int count = 0;
    tag_t* tags = nullptr;
    SHIPZR_ask_zr_objs_list(rule, &count, &tags);
    TEXT_free(rule);
    // Releases the tag array when the function ends, so the loop below can still read it.
    Ship::SmFreeGuard release(tags);
    std::string list = "{";
    char buffer[SHIPZR_REFERENCE_BUFFER];
    for (int i = 0; i < count; ++i) {
        SHIPZR_reference_object(tags[i], buffer);
        list += buffer;
        list += ",";
    }
    SHIPZR_reference_object(feature, buffer);
    list += buffer;
    list += "}";
    char* names[] = {const_cast<char*>("sketches")};
    // Points into the list string, which must therefore stay unchanged until the create call
    // returns.
    char* values[] = {const_cast<char*>(list.c_str())};
    SHIPZR_create_zr_child_rule(childRuleWorkPartTag(), "root:", fset_name, "orvo_ship_fset_01", 1, names, values,
                                nullptr);
    UPDATE_do_update();
}

void SHIPZR_set_zan_object_name(tag_t object, const char* name) {
    // The host keeps one name per object, components included: an empty name
    // removes it.
    if (!object) return;
    OBJ_set_name(object, name && *name ? name : nullptr);
}

// The parent chain must already end with a colon: "root:deck1:" and "width" make
// "root:deck1:width:". A path for which the engine gives no class counts as no.
bool SHIPZR_is_child_zan_expression(const UString& parent_chain, const UString& name) {
    std::string chain = parent_chain.str() + name.str() + ":";
    TEXT_p_t rule = TEXT_create(chain.c_str());
    TEXT_s* cls = SHIPZR_ask_instance_class(rule);
    TEXT_free(rule);
    bool yes = cls && !std::strcmp(TEXT_ask_utf8(cls), "zan_expression");
    TEXT_free(cls);
    return yes;
}

EXP_expression* SHIPZR_ask_zr_expression(const char* instance, const char* name) {
    if (!instance || !name) return nullptr;
    try {
        int code = 0;
        return childRuleExpressionOf(instance, name, &code);
    } catch (const Error::Exception& e) {
        reportedCode(e, __FILE__, __LINE__);
        return nullptr;
    }
}

// Zero stands for a missing expression and for a failure as well as for a real value of zero. Use
// the pointer or string variants where the difference matters.
double SHIPZR_ask_zr_expression_value(const char* instance, const char* name) {
    try {
        int code = 0;
        EXP_expression* e = instance && name ? childRuleExpressionOf(instance, name, &code) : nullptr;
        return e ? EXP_ask_value_of_exp_tag(OM_ask_object_tag(e)) : 0.0;
    } catch (const Error::Exception& e) {
        reportedCode(e, __FILE__, __LINE__);
        return 0.0;
    }
}

int SHIPZR_ask_zr_expression_str(const UString& instance, const UString& name, UString& formula) {
    try {
        int code = 0;
        EXP_expression* e = childRuleExpressionOf(instance.utf8_str(), name.utf8_str(), &code);
        // The lookup's own code takes precedence; without one the path led to something that is
        // not an expression. The formula is left untouched in both cases.
        if (!e) return code ? code : KBL_ERR_WRONG_KIND;
        formula = UString(EXP_ask_rhs(e));
        return 0;
    } catch (const Error::Exception& e) {
        return reportedCode(e, __FILE__, __LINE__);
    }
}

int SHIPZR_ask_zr_expression_str(const char* instance, const char* name, char* formula) {
    UString text;
    int code = SHIPZR_ask_zr_expression_str(UString(instance), UString(name), text);
    // On success the formula is cut to SHIPZR_FORMULA_BUFFER, the size the caller's buffer must
    // have. A null buffer just returns the code.
    if (!code && formula) Ship::ShipZrCopyInto(formula, SHIPZR_FORMULA_BUFFER, text.utf8_str());
    return code;
}

// Edits the expression in the context of the work part, with the default unit of the measure. When
// the measure has no such unit, an empty unit name is passed.
int SHIPZR_edit_zr_expression_value(const UString& instance, const UString& name, const UString& value,
                                    Exp::UnitType measure) {
    try {
        int code = 0;
        EXP_expression* e = childRuleExpressionOf(instance.utf8_str(), name.utf8_str(), &code);
        if (!e) return code ? code : KBL_ERR_WRONG_KIND;
        const UNIT_unit* unit = UNIT_ask_default_unit_obj_for_measure(measure);
        int rc = EXP_zr_edit_exp(childRuleWorkPartTag(), e, ExpZr::TypeString(0).utf8_str(),
                                 unit ? UNIT_ask_design_logic_name(unit) : "", value.utf8_str());
        // Raising here sends a failed edit through the handler below, so it is reported in the
        // same way as an exception from the host.
        if (rc) ERROR_raise(__FILE__, __LINE__, rc, nullptr);
        return 0;
    } catch (const Error::Exception& e) {
        return reportedCode(e, __FILE__, __LINE__);
    }
}

int SHIPZR_edit_zr_expression_value(const char* instance, const char* name, const char* value,
                                    Exp::UnitType measure) {
    return SHIPZR_edit_zr_expression_value(UString(instance), UString(name), UString(value), measure);
}

// Copies the right-hand side and the unit of the source into the rule expression. The target is
// looked up first, so a missing target is returned as a code before a null source is noticed.
int SHIPZR_initialize_zr_expression(EXP_expression* source, const char* instance, const char* name) {
    try {
        int code = 0;
        EXP_expression* e = instance && name ? childRuleExpressionOf(instance, name, &code) : nullptr;
        if (!e) return code ? code : KBL_ERR_WRONG_KIND;
        if (!source) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
        // The source's own part is passed as context, not the work part as in the value edit
        // above, because the copied formula comes from that part.
        PART_part* owner = PART_ask_part_of_object(OM_ask_object_tag(source));
        int measure = EXP_ask_unit_type(source);
        // A negative unit type means that there is no measure to ask a unit for, and the unit name
        // is then left empty.
        const UNIT_unit* unit = measure >= 0 ? UNIT_ask_default_unit_obj_for_measure(measure) : nullptr;
        std::string typeText = ExpZr::TypeString(0).str();
        int rc = EXP_zr_edit_exp(owner ? OM_ask_object_tag(owner) : NULL_TAG, e, typeText.c_str(),
                                 unit ? UNIT_ask_design_logic_name(unit) : "", EXP_ask_rhs(source));
        if (rc) ERROR_raise(__FILE__, __LINE__, rc, nullptr);
        return 0;
    } catch (const Error::Exception& e) {
        return reportedCode(e, __FILE__, __LINE__);
    }
}

// Gives the first sketch expression commented "ref", in any case of letters, the name of the given
// expression as its formula, so that it follows that expression. Further ones with that comment
// stay as they are. No update is run here, so that is left to the caller.
void SHIPZR_link_sketch_reference_dim(tag_t sketch, tag_t expression) {
    OM::Object* o = expression ? TAG_ask_pointer_of_tag(expression) : nullptr;
    if (!o || !OM::IsSubClass(o->GetClassId(), EXP_expressionClassId)) return;
    for (EXP_expression* e : SKET_ask_exps_of_sketch(sketch)) {
        if (lower(ExpZr::ExtractComment(e).str()) != "ref") continue;
        EXP_edit_exp_no_update(childRuleWorkPartTag(), e, EXP_ask_name(static_cast<EXP_expression*>(o)));
        return;
    }
}

// Puts the text in double quotes with a backslash before quotes and backslashes, so they do not
// end or alter the string when it is read back. The input a"b becomes "a\"b", and null becomes a
// pair of quotes.
char* SHIPZR_quote_string(const char* text) {
    std::string out = "\"";
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '"' || *c == '\\') out += '\\';
        out += *c;
    }
    out += '"';
    return SM_string_copy(out.c_str());
}
