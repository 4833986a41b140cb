// What knowledge rules produce: per result name, the values the producing
// rules gave, one per rule (its rule chain, the path of the rule), newest
// first, numeric values with their units and texts apart.
#pragma once
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/stdparts/Ship_ShipRuleUnit.h"

namespace Vemo {
namespace Ship {

class KEELFORM_EXPORT RuleResultValue {
public:
    explicit RuleResultValue(const char* description) : m_description(description ? description : "") {}
    virtual ~RuleResultValue();
    const std::string& GetDescription() const { return m_description; }

private:
    std::string m_description;
};

class KEELFORM_EXPORT NumericValue : public RuleResultValue {
public:
    NumericValue(double value, const ShipRuleUnit& unit, const char* description)
        : RuleResultValue(description), m_value(value), m_unit(unit) {}
    double GetValue() const { return m_value; }
    const ShipRuleUnit& GetUnit() const { return m_unit; }

private:
    double m_value;
    ShipRuleUnit m_unit;
};

class KEELFORM_EXPORT StringValue : public RuleResultValue {
public:
    StringValue(const char* value, const char* description) : RuleResultValue(description), m_value(value) {}
    const std::string& GetValue() const { return m_value; }

private:
    std::string m_value;
};

class KEELFORM_EXPORT KnowledgeRuleExecResultChain {
public:
    typedef std::deque<std::pair<NumericValue, std::string>> NumericResults;
    typedef std::deque<std::pair<StringValue, std::string>> StringResults;

    // The entry of the same kind and rule chain goes; the new one is put in
    // front.
    void AddResult(const char* chain, double value, const ShipRuleUnit& unit, const char* description);
    void AddResult(const char* chain, const char* value, const char* description);
    const NumericResults& GetNumericResult() const { return m_numeric; }
    const StringResults& GetStringResult() const { return m_strings; }

private:
    NumericResults m_numeric;
    StringResults m_strings;
};

class KEELFORM_EXPORT KnowledgeRuleExecResult {
public:
    KnowledgeRuleExecResult() = default;
    ~KnowledgeRuleExecResult();
    KnowledgeRuleExecResult(const KnowledgeRuleExecResult&) = delete;
    KnowledgeRuleExecResult& operator=(const KnowledgeRuleExecResult&) = delete;

    // Nothing for a null chain or name (or, for texts, a null value).
    void AddResult(const char* chain, const char* name, double value, const ShipRuleUnit& unit,
                   const char* description);
    void AddResult(const char* chain, const char* name, const char* value, const char* description);
    // The newest entry of the kind: the value (and unit), and new host-memory
    // copies of the texts that the caller frees with SM_free. False, writing
    // nothing, when the name has no entry of the kind.
    bool GetResult(const char* name, double& value, ShipRuleUnit& unit, char** chain, char** description) const;
    bool GetResult(const char* name, char** value, char** chain, char** description) const;
    bool IsNumericResult(const char* name) const;
    bool IsStringResult(const char* name) const;
    // Every result name with its chain; the order carries no meaning.
    const std::unordered_map<std::string, KnowledgeRuleExecResultChain*>& GetResults() const { return m_results; }

private:
    KnowledgeRuleExecResultChain* FindRuleChain(const char* name) const;
    KnowledgeRuleExecResultChain* GetRuleChain(const char* name);

    std::unordered_map<std::string, KnowledgeRuleExecResultChain*> m_results;  // owned chains
};

// The module-wide result store, built when the library loads.
KEELFORM_EXPORT KnowledgeRuleExecResult& ModuleKnowledgeRuleExecResult();

}  // namespace Ship
}  // namespace Vemo
