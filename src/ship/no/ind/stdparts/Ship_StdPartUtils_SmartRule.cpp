// The smart rule of a standard part: its template part brought up to the
// feature that feeds the rules, the configuration's inference rules run,
// and their results turned into parameter names and values.
#include <strings.h>

#include <string>
#include <vector>

#include "ship/no/ind/stdparts/Ship_KnowledgeRuleDocument.h"
#include "ship/no/ind/stdparts/Ship_ShipRuleEngine.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/nat.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"
#include "vemo/update_report.h"

namespace Vemo {
namespace Ship {
namespace {

const char kSmartRuleInputFeature[] = "SMARTRULEINPUT";
// What a placed part keeps of the designer's selections.
constexpr int kSmartRuleObjects = 5;
constexpr int kSmartRulePlanes = 2;

// Host texts the rule results hand over, freed on every way out.
struct SmartRuleText {
    char* text = nullptr;
    SmartRuleText() = default;
    SmartRuleText(const SmartRuleText&) = delete;
    SmartRuleText& operator=(const SmartRuleText&) = delete;
    ~SmartRuleText() { SM_free(text); }
};

std::vector<std::string> SmartRuleChainPieces(const std::string& chain) {
    std::vector<std::string> pieces;
    const std::string delimiter = ShipRuleToken::kRULECHAINDELIMITER;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = chain.find(delimiter, start);
        pieces.push_back(chain.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + delimiter.size();
    }
    return pieces;
}

// The first two pieces of the chain and the result name, joined; empty for
// a chain of fewer than two pieces.
std::string QualifyResultName(const char* chain, const char* name) {
    const std::vector<std::string> pieces = SmartRuleChainPieces(chain ? chain : "");
    if (pieces.size() < 2) return std::string();
    const std::string delimiter = ShipRuleToken::kRULECHAINDELIMITER;
    return pieces[0] + delimiter + pieces[1] + delimiter + (name ? name : "");
}

// A callback's rule reference with the configured rule file in front when
// it names none (no "::" after its first character). False when it names
// none and no rule file is configured: it then refers to nothing.
bool ExpandRuleSource(const UString& source, std::string& expanded) {
    const std::string text = source.str();
    const std::size_t at = text.find(ShipRuleToken::kRULECHAINDELIMITER);
    if (at != std::string::npos && at > 0) {
        expanded = text;
        return true;
    }
    SmartRuleText file;
    ShipRuleLoadOption option;
    ShipRuleEngine::RetrieveCustomerDefault(&file.text, option);
    if (!file.text || !*file.text) return false;
    expanded = std::string(file.text) + text;
    return true;
}

// The parameter name of each qualified result name: the attribute of the
// first rule callback that refers to exactly that result, else the result's
// short name.
void MapResultNames(const StandardPartXMLConfigParser::_StdConfigInfo* config,
                    const std::vector<std::string>& qualified, std::vector<UString>& names) {
    for (const std::string& q : qualified) {
        bool mapped = false;
        for (int r = 0; r < config->nInferRule && !mapped; ++r) {
            const StandardPartXMLConfigParser::_stdInferRule& rule = config->pInferRule[r];
            for (int c = 0; c < rule.nCallback && !mapped; ++c) {
                std::string expanded;
                if (!ExpandRuleSource(rule.pCallback[c].strValue, expanded) || expanded != q) continue;
                names.push_back(rule.pCallback[c].strAttribute);
                mapped = true;
            }
        }
        if (!mapped) names.push_back(SHIP_STDPART_UTILS_get_rule_result_name(UString(q)));
    }
}

}  // namespace

void SHIP_STDPART_UTILS_set_smart_rule_feature(tag_t part) {
    PART_part* p = part ? dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(part)) : nullptr;
    if (!p) return;
    CM_part* cm = PART_ask_cm_part_of_part_p(p);
    FEATURE_RECORD* input = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm))
        if (FREC_compare_name_lc(r, kSmartRuleInputFeature) && (!input || FREC_compare(r, input) < 0)) input = r;
    if (!input) return;
    FEATURE_RECORD* current = CM_part_get_current_feature(cm);
    if (current && FREC_compare(current, input) >= 0) return;
    // Rolled forward to the rules' input and built there, that part alone:
    // the rules read what the records up to it compute. The roll is the
    // module's own working step, not the designer's update: what fails in it
    // is neither shown nor left in the pool for the next update's report.
    const bool showReport = CM_update_get_show_report_preference();
    CM_update_set_show_report_preference(false);
    Diagnostic::ResetUpdateFailurePool();
    try {
        FREC_make_current_feature(input);
        UPDATE_start_local_update(p);
        try {
            UPDATE_do_update();
        } catch (...) {
            UPDATE_end_local_update(p);
            throw;
        }
        UPDATE_end_local_update(p);
    } catch (Error::Exception& e) {
        CM_update_set_show_report_preference(showReport);
        e.SetLocation(__FILE__, __LINE__);
        throw;
    } catch (...) {
        CM_update_set_show_report_preference(showReport);
        throw;
    }
    CM_update_set_show_report_preference(showReport);
    if (!Diagnostic::AskUpdateFailurePool().empty()) Diagnostic::ResetUpdateFailurePool();
}

int SHIP_STDPART_UTILS_apply_smart_rule(const std::vector<const StandardPartXMLConfigParser::_stdInferRule*>& rules,
                                        const StandardPartXMLConfigParser::_StdConfigInfo* config, tag_t part,
                                        const IStdInteractionUIBinding* binding, const tag_t* objects,
                                        const tag_t* planes, std::vector<UString>* names,
                                        std::vector<UString>* values, std::vector<UString>* descriptions) {
    if (!config || !part || !binding || !names || !values || !descriptions) return 0;
    ShipRuleEngine::InferenceRuleInput input;
    input.m_configInfo = config;
    input.m_templatePartTag = part;
    input.m_uiBinding = binding;
    if (objects) input.m_selObjs.assign(objects, objects + kSmartRuleObjects);
    if (planes) input.m_selPlanes.assign(planes, planes + kSmartRulePlanes);
    for (const UString& n : *names) input.m_resultNames.push_back(n.str());
    for (const UString& v : *values) input.m_resultValues.push_back(v.str());

    // One store for the run: a rule reads the results of the rules before it.
    KnowledgeRuleExecResult result;
    int code = 0;
    for (const StandardPartXMLConfigParser::_stdInferRule* rule : rules) {
        if (!rule) continue;
        code = ShipRuleEngine::GetEngine()->InferenceRule(rule, &input, result);
        if (code != 0) break;
    }

    PART_part* p = dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(part));
    const int system =
        p && PART_ask_units(p) == PART_UNITS_ENGLISH ? ShipRuleUnit::SYSTEM_ENGLISH : ShipRuleUnit::SYSTEM_METRIC;
    std::vector<std::string> qualified;
    for (const auto& entry : result.GetResults()) {
        const char* name = entry.first.c_str();
        SmartRuleText value, chain, description;
        std::string text;
        if (result.IsStringResult(name)) {
            if (!result.GetResult(name, &value.text, &chain.text, &description.text) || !value.text) continue;
            text = value.text;
        } else {
            double number = 0, converted = 0;
            ShipRuleUnit unit;
            if (!result.GetResult(name, number, unit, &chain.text, &description.text)) continue;
            const int conversion = ShipRuleUnit::ConvertToUnitSystem(number, unit, system, converted);
            if (conversion != 0) {
                code = conversion;
                break;
            }
            text = FormatC("%lf", converted);
        }
        if (!chain.text) continue;
        qualified.push_back(QualifyResultName(chain.text, name));
        values->push_back(UString(text));
        descriptions->push_back(UString(description.text ? description.text : ""));
    }
    MapResultNames(config, qualified, *names);
    return code;
}

std::string SHIP_STDPART_UTILS_smart_rule_failure(int code) {
    std::string text = nat110("Smart rule execute failed.");
    const std::string& rule = ShipRuleEngine::GetEngine()->GetFailedRule();
    if (!rule.empty()) text += FormatC(" Rule %s: %s", rule.c_str(), ERROR_decode(code));
    return text;
}

}  // namespace Ship
}  // namespace Vemo
