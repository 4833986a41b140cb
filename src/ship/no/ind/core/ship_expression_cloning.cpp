#include "ship/no/ind/core/ship_expression_cloning.h"

#include <map>
#include <set>
#include <string>

#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_zr.h"
#include "vemo/part.h"

using namespace Vemo;
namespace Exp = Vemo::Exp;

namespace {

PART_part* partOfExpression(const EXP_expression* e) { return PART_ask_part_of_object(OM_ask_object_tag(e)); }

// The names a formula uses; none when it does not parse.
bool variablesOf(const std::string& formula, std::vector<std::string>* names) {
    try {
        *names = Exp::Formula(formula).Variables();
        return true;
    } catch (Error::Exception&) {
        return false;
    }
}

// A foreign name naming the work part (compared as a whole part name).
bool namesWorkPart(const std::string& name, const std::string& workName, std::string* local) {
    std::string part;
    return Exp::SplitForeignName(name, &part, local) && part == workName;
}

// Renames every name of the map at once, so that a new name that is also an
// old one is not renamed again.
std::string renameAll(const std::string& formula, const std::map<std::string, std::string>& renames) {
    std::string out = formula;
    std::vector<std::string> targets;
    for (const auto& r : renames) {
        std::string token = "kfCloneName" + std::to_string(targets.size()) + "x";
        out = Exp::ReplaceName(out, r.first, token);
        targets.push_back(r.second);
    }
    for (std::size_t i = 0; i < targets.size(); ++i)
        out = Exp::ReplaceName(out, "kfCloneName" + std::to_string(i) + "x", targets[i]);
    return out;
}

// The formula for the work part: foreign names of the work part become plain,
// plain names become names of the source part unless `keep` holds them.
std::string rewrite(const std::string& formula, const std::string& sourceName, const std::string& workName,
                    const std::set<std::string>& keep) {
    std::vector<std::string> names;
    if (!variablesOf(formula, &names)) return formula;
    std::map<std::string, std::string> renames;
    for (const std::string& name : names) {
        std::string local;
        if (Exp::IsForeignName(name)) {
            if (namesWorkPart(name, workName, &local)) renames[name] = local;
        } else if (!keep.count(name)) {
            renames[name] = Exp::MakeForeignName(sourceName, name);
        }
    }
    return renameAll(formula, renames);
}

// A name of the work part that no expression has, starting from `wanted`.
std::string freeName(tag_t work, const std::string& wanted) {
    if (!EXP_generic_ask_exp_of_var(work, wanted.c_str())) return wanted;
    for (int i = 1;; ++i) {
        std::string name = wanted + "_" + std::to_string(i);
        if (!EXP_generic_ask_exp_of_var(work, name.c_str())) return name;
    }
}

EXP_expression* createLike(tag_t work, const EXP_expression* source, const std::string& formula) {
    if (EXP_is_system(source))
        return EXP_create_sys_exp_with_units_all_errors(work, formula.c_str(),
                                                        UNIT_ask_default_unit_obj_for_measure(EXP_ask_unit_type(source)));
    return EXP_create_exp(work, freeName(work, EXP_ask_name(source)).c_str(), formula.c_str(), source->AskUnitName());
}

}  // namespace

EXP_expression* SHIP_UTILS_clone_expression_to_work_part(EXP_expression* expression) {
    PART_part* work = CONTEXT_ask_work_part();
    if (!expression || !work) return nullptr;
    PART_part* source = partOfExpression(expression);
    if (!source || source == work) return nullptr;
    std::string formula = rewrite(EXP_ask_rhs(expression), PART_ask_name(source).str(), PART_ask_name(work).str(), {});
    return createLike(OM_ask_object_tag(work), expression, formula);
}

void SHIP_UTILS_clone_expressions_to_work_part(std::vector<std::pair<EXP_expression*, EXP_expression*>>& pairs) {
    PART_part* work = CONTEXT_ask_work_part();
    tag_t workTag = work ? OM_ask_object_tag(work) : NULL_TAG;
    std::map<std::string, std::string> names;  // source name -> clone name
    for (auto& pair : pairs) {
        EXP_expression* source = pair.first;
        if (!source || pair.second) continue;
        PART_part* part = partOfExpression(source);
        if (!part || part == work || !work) {
            pair.second = source;
            continue;
        }
        pair.second = createLike(workTag, source, "0");
        names[EXP_ask_name(source)] = EXP_ask_name(pair.second);
    }
    if (!work) return;
    std::set<std::string> newNames;
    for (const auto& n : names) newNames.insert(n.second);
    std::string workName = PART_ask_name(work).str();
    for (auto& pair : pairs) {
        EXP_expression *source = pair.first, *clone = pair.second;
        if (!source || !clone || clone == source) continue;
        PART_part* part = partOfExpression(source);
        if (!part || part == work) continue;
        std::map<std::string, std::string> mapped = names;
        mapped.erase(EXP_ask_name(source));
        std::string formula = renameAll(EXP_ask_rhs(source), mapped);
        formula = Exp::StripNameQuotes(rewrite(formula, PART_ask_name(part).str(), workName, newNames));
        if (formula != EXP_ask_rhs(clone)) {
            EXP_edit_exp(workTag, clone, formula.c_str());
            // Rules of the work part see the clone; its parents follow from
            // its formula, which the host reads at every evaluation.
            if (int code = EXP_zr_merge_exp(clone)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
            EXP_ask_value_of_exp(clone);
        }
    }
}
