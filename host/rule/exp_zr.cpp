// Expressions owned by rules: type names, comments, units by their rule
// names, and edits that keep the owning instance in step.
#include "vemo/exp_zr.h"

#include <cstring>
#include <string>

#include "rule_internal.h"
#include "vemo/error.h"
#include "vemo/exp_formula.h"
#include "vemo/klink.h"
#include "vemo/om.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

// Strips spaces and tabs only, so line breaks stay. For "  ab " a is 2 and b is 3, which gives
// substr(2, 2), or "ab". All-blank text has to return early because substr throws when its start
// is npos.
std::string trimmed(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Redefines the zan_expression instance linked to the expression.
void followInstance(EXP_expression* exp, const char* type, const char* unit) {
    IM::Instance* inst = ZR_ask_instance_of_object(OM_ask_object_tag(exp));
    // Does nothing unless the linked instance is a zan_expression with a parent. The parent is
    // needed because the rule is redefined as a child, addressed by the parent's name chain plus
    // the instance's own name.
    if (!inst || !Rule::SameName(inst->AskClassName(), "zan_expression") || !inst->AskParent()) return;
    std::string names[3] = {"formula", "type", "unit"};
    std::string values[3] = {Rule::QuoteString(exp->AskRhs()), Rule::QuoteString(type),
                             Rule::QuoteString(unit && *unit ? unit : exp->AskUnitName())};
    TEXT_p_t n[3], v[3];
    for (int i = 0; i < 3; ++i) {
        n[i] = TEXT_create(names[i].c_str());
        v[i] = TEXT_create(values[i].c_str());
    }
    TEXT_p_t parent = TEXT_create(inst->AskParent()->AskNameChain().c_str());
    TEXT_p_t name = TEXT_create(inst->AskName());
    TEXT_p_t cls = TEXT_create(inst->AskClassName());
    tag_t part = Rule::PartOfManager(inst->AskManager());
    int code = KBL_create_child_rule(part, parent, name, cls, 3, n, v, nullptr);
    for (int i = 0; i < 3; ++i) {
        TEXT_free(n[i]);
        TEXT_free(v[i]);
    }
    TEXT_free(parent);
    TEXT_free(name);
    TEXT_free(cls);
    // Raised only after every text is freed, since a throw further up would leak them.
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
}

}  // namespace

UString ExpZr::TypeString(int type) {
    switch (type) {
        case 0: return UString("Number");
        case 1: return UString("String");
        case 2: return UString("Boolean");
        // Codes outside 0 to 2 give an empty string, not an error.
        default: return UString();
    }
}

UString ExpZr::ExtractComment(const EXP_expression* exp) {
    return exp ? UString(trimmed(Exp::ExtractComment(exp->AskRhs()))) : UString();
}

// The result depends on the unit's measure and the work part's unit system, not on the unit's own
// name: two units of one measure give the same answer. With no work part, metric is used. A null
// unit or a failed lookup gives "", never null.
const char* UNIT_ask_design_logic_name(const UNIT_unit* unit) {
    if (!unit) return "";
    PART_part* work = CONTEXT_ask_work_part();
    Exp::UnitSystem system = work && PART_ask_units(work) == PART_UNITS_ENGLISH ? Exp::SYSTEM_ENGLISH : Exp::SYSTEM_METRIC;
    const Exp::Unit* u = Exp::SystemUnit(system, static_cast<Exp::UnitType>(unit->measure));
    return u ? u->name : "";
}

// Makes the expression a zan_expression child of the root and returns a code. An existing
// zan_expression of the same name is redefined, unless the expression is linked to another
// instance.
int EXP_zr_merge_exp(EXP_expression* exp) {
    if (!exp) return ERROR_NULL_PTR;
    tag_t e = OM_ask_object_tag(exp);
    PART_part* part = PART_ask_part_of_object(e);
    if (!part) return KBL_ERR_NO_PART;
    tag_t partTag = OM_ask_object_tag(part);
    std::string name = exp->AskName();
    // An expression named len is looked up as "root:len:".
    std::string chain = "root:" + name + ":";
    IM::InstanceManager* manager = IM_ask_instance_manager(partTag);
    IM::Instance* existing = manager ? KBL_ask_part_from_name_chain(manager, chain.c_str()) : nullptr;
    KLINK* link = KLINK_ask_klink_of_object(e);
    bool ours = existing && Rule::SameName(existing->AskClassName(), "zan_expression");
    // Both conflicts are refused before anything is created: a child of another class holding the
    // name, or a link to an instance other than the one found.
    if ((existing && !ours) || (link && KLINK_ask_instance(link) != existing)) {
        std::string message = "Expression " + name + " cannot be merged into the rule language: " +
                              (existing && !ours ? "the root has a child of that name" : "it is linked elsewhere");
        Rule::SetError(KBL_ERR_BAD_NAME, message);
        return KBL_ERR_BAD_NAME;
    }
    std::string names[3] = {"formula", "type", "unit"};
    std::string values[3] = {Rule::QuoteString(exp->AskRhs()), Rule::QuoteString("Number"),
                             Rule::QuoteString(exp->AskUnitName())};
    TEXT_p_t n[3], v[3];
    for (int i = 0; i < 3; ++i) {
        n[i] = TEXT_create(names[i].c_str());
        v[i] = TEXT_create(values[i].c_str());
    }
    TEXT_p_t root = TEXT_create("root:"), child = TEXT_create(name.c_str()), cls = TEXT_create("zan_expression");
    int code = KBL_create_child_rule(partTag, root, child, cls, 3, n, v, nullptr);
    for (int i = 0; i < 3; ++i) {
        TEXT_free(n[i]);
        TEXT_free(v[i]);
    }
    TEXT_free(root);
    TEXT_free(child);
    TEXT_free(cls);
    if (code) return code;
    if (!link) {
        // Looked up afresh because the earlier lookup ran before the rule was created and may have
        // found no manager or instance.
        IM::Instance* made = KBL_ask_part_from_name_chain(IM_ask_instance_manager(partTag), chain.c_str());
        KLINK_create(made, name.c_str(), KLINK_KIND_EXPRESSION, e, KLINK_CREATE_MODE_ADOPTED);
    }
    return 0;
}

int EXP_zr_edit_exp(tag_t part, EXP_expression* exp, const char* type, const char* unit, const char* rhs) {
    try {
        if (!exp || !type || !rhs) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
        // The match is exact and case-sensitive, so "number" is refused too.
        if (std::strcmp(type, "Number"))
            ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Expression %s: type %s is no type of the host's expressions",
                         exp->AskName(), type);
        const Exp::Unit* u = unit && *unit ? Exp::FindUnit(unit) : nullptr;
        if (unit && *unit && !u)
            ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Expression %s: no unit %s", exp->AskName(), unit);
        int previousType = EXP_ask_unit_type(exp);
        // The unit type is switched before the new right-hand side is set, and only if it differs.
        // An empty or null unit leaves it alone.
        if (u && u->type != previousType) EXP_set_unit_type(exp, u->type);
        try {
            EXP_edit_exp(part, exp, rhs);
        } catch (...) {
            // Puts the old unit type back under the same condition that changed it, so a rejected
            // formula doesn't leave the expression with a new type.
            if (u && u->type != previousType) EXP_set_unit_type(exp, previousType);
            throw;
        }
        // Runs after the edit because it reads the formula back from the expression, so the rule
        // gets the new right-hand side.
        followInstance(exp, type, unit);
        return 0;
    } catch (const Error::Exception& e) {
        return e.askCode();
    }
}
