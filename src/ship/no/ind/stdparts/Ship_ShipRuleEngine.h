// The module's knowledge-rule engine: finds rule files (a file, or a
// dataset of product-data management named "@DB/..."), loads and keeps them
// as documents, and runs rules by goal or by rule path with named inputs,
// leaving their results in the caller's result store. InferenceRule gathers
// the inputs a standard part's configuration names and runs its rule.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/stdparts/Ship_KnowledgeRuleDocument.h"
#include "ship/no/ind/stdparts/Ship_KnowledgeRuleExecResult.h"
#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"

namespace Vemo {
namespace Ship {

class KEELFORM_EXPORT ShipRuleLoadOption {
public:
    enum { LOCATION_FILE = 0, LOCATION_PDM = 1 };
    bool GetForceReload() const { return m_forceReload; }
    void SetForceReload(bool reload) { m_forceReload = reload; }
    int GetRuleLocationType() const { return m_location; }
    void SetRuleLocationType(int type) { m_location = type; }
    // A name longer than 2 characters beginning "@DB" is a dataset.
    void DetectRuleLocationFromFileName(const char* name);

private:
    bool m_forceReload = false;
    int m_location = LOCATION_FILE;
};

// The named inputs of a run, in the order added; names without "$".
class KEELFORM_EXPORT ShipRuleInput {
public:
    virtual ~ShipRuleInput();
    // Nothing for a null or empty name or one already given.
    void AddNumericInput(const char* name, double value, const ShipRuleUnit& unit);
    void AddStringInput(const char* name, const char* value);
    const std::vector<std::pair<std::string, NumericValue>>& GetNumericInput() const { return m_numeric; }
    const std::vector<std::pair<std::string, std::string>>& GetStringInput() const { return m_strings; }

private:
    bool IsInputExist(const char* name) const;
    std::vector<std::pair<std::string, NumericValue>> m_numeric;
    std::vector<std::pair<std::string, std::string>> m_strings;
};

// The dialog's values of rule inputs.
class KEELFORM_EXPORT IStdInteractionUIBinding {
public:
    virtual ~IStdInteractionUIBinding();
    // A host-memory text the engine frees, or null.
    virtual char* GetRuleInputValue(const char* name) const = 0;
    void AddCachedValueToInput(const char* name, const char* sourceName, tag_t part, const char* type,
                               ShipRuleInput& input) const;
};

class KEELFORM_EXPORT ShipRuleEngine {
public:
    struct InferenceRuleInput {
        const StandardPartXMLConfigParser::_StdConfigInfo* m_configInfo = nullptr;
        tag_t m_templatePartTag = 0;
        const IStdInteractionUIBinding* m_uiBinding = nullptr;
        std::vector<tag_t> m_selObjs;
        std::vector<tag_t> m_selPlanes;
        std::vector<std::string> m_resultNames;
        std::vector<std::string> m_resultValues;
    };

    ShipRuleEngine();
    ~ShipRuleEngine();
    ShipRuleEngine(const ShipRuleEngine&) = delete;
    ShipRuleEngine& operator=(const ShipRuleEngine&) = delete;

    static ShipRuleEngine* GetEngine();
    // The configured rule file (host memory the caller frees; null when none
    // is configured) and its location.
    static void RetrieveCustomerDefault(char** path, ShipRuleLoadOption& option);

    int LoadRuleFile(const char* name, const ShipRuleLoadOption& option);
    KnowledgeRuleDocument* GetRuleDocument(const char* name) const;

    int ExecuteRule(const char* goal, const ShipRuleInput& input, KnowledgeRuleExecResult* result,
                    KnowledgeRuleExecListener* listener);
    int ExecuteRule(RulePath* path, const ShipRuleInput& input, KnowledgeRuleExecResult* result,
                    KnowledgeRuleExecListener* listener);
    // From a running rule: `names` (the rule path below the category) ends
    // with a null entry.
    int ExecuteRule(const char* file, const char* category, char** const names, KnowledgeRuleExecContext* context);

    int InferenceRule(const StandardPartXMLConfigParser::_stdInferRule* rule, InferenceRuleInput* input,
                      KnowledgeRuleExecResult& result);
    int InferenceRule(InferenceRuleInput* input, KnowledgeRuleExecResult& result);

    // The rule chain of the rule the last run by goal or by path failed in
    // (document, category, rules, joined with "::"); empty when that run
    // succeeded or failed before any rule ran.
    const std::string& GetFailedRule() const { return m_failedRule; }

    // Forgets every document (part close, tests).
    void Reset();

private:
    void UnloadRuleDocument(const char* name);
    int ExecuteRule(KnowledgeRule* rule, const RulePath& path, KnowledgeRuleExecContext* context) const;
    int Run(KnowledgeRule* rule, const RulePath& path, const KnowledgeRuleDocument* doc, const ShipRuleInput& input,
            KnowledgeRuleExecResult* result, KnowledgeRuleExecListener* listener);

    std::unordered_map<std::string, std::unique_ptr<KnowledgeRuleDocument>> m_documents;
    std::string m_failedRule;
};

// The value text of an input made an input: a string for the type
// "string" (any case), else the text evaluated by the host as an expression
// of the part, with the unit the part's units give the type. A text the
// host cannot evaluate gives no input (it is logged); false then.
KEELFORM_EXPORT bool ShipRuleAddValueTextInput(const char* type, tag_t part, const char* name, const char* value,
                                               ShipRuleInput& input);

}  // namespace Ship
}  // namespace Vemo
