// A knowledge-rule file parsed: categories of named rules, each rule's path
// and the global variables it needs, and per category the map from result
// names to the rules that produce them. The file's vocabulary is
// ShipRuleToken's.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/stdparts/Ship_KnowledgeRuleStatement.h"

namespace Vemo {
namespace Ship {

class ShipRuleEngine;

struct KEELFORM_EXPORT ShipRuleToken {
    static const char* const kKNOWLEDGERULES;
    static const char* const kRULECATEGORY;
    static const char* const kRULECATEGORYNAME;
    static const char* const kRULE;
    static const char* const kRULENAME;
    static const char* const kRULEDESCRIPTION;
    static const char* const kRULEVARIABLE;
    static const char* const kRULEVARIABLENAME;
    static const char* const kRULEVARIABLEVALUE;
    static const char* const kRULEVARIABLEDESCRIPTION;
    static const char* const kRULEVARIABLEOVERWRITE;
    static const char* const kRULETRUE;
    static const char* const kRULEFALSE;
    static const char* const kRULERESULT;
    static const char* const kRULERESULTNAME;
    static const char* const kRULERESULTVALUE;
    static const char* const kRULERESULTDESCRIPTION;
    static const char* const kRULEIF;
    static const char* const kRULEELIF;
    static const char* const kRULEELSE;
    static const char* const kRULEIFCONDITIONGROUP;
    static const char* const kRULEIFCONDITION;
    static const char* const kRULEIFCONDITIONLOGIC;
    static const char* const kRULEIFCONDITIONLOGICRELATIONOP;
    static const char* const kRULEIFCONDITIONLEFTEXP;
    static const char* const kRULEIFCONDITIONRELATIONOP;
    static const char* const kRULEIFCONDITIONRIGHTEXP;
    static const char* const kRULELOGICGREATOREQUAL;
    static const char* const kRULELOGICGREATOR;
    static const char* const kRULELOGICLESSEQUAL;
    static const char* const kRULELOGICLESS;
    static const char* const kRULELOGICEQUAL;
    static const char* const kRULELOGICNOTEQUAL;
    static const char* const kRULELOGICAND;
    static const char* const kRULELOGICOR;
    static const char* const kRULESWITCH;
    static const char* const kRULESWITCHEXPRESSION;
    static const char* const kRULESWITCHCASE;
    static const char* const kRULESWITCHCONDITION;
    static const char* const kRULEACTION;
    static const char* const kRULEACTIONNAME;
    static const char* const kRULEACTIONPARAM;
    static const char* const kRULEACTIONPARAMVALUE;
    static const char* const kRULEEVALUATIONUNIT;
    static const char* const kRULEUNIT;
    static const char* const kRULEUNITENGLISH;
    static const char* const kRULEUNITMETRIC;
    static const char* const kRULEGOALDELIMITER;
    static const char* const kRULEINPUTSTART;
    static const char* const kRULECHAINDELIMITER;
    static const char* const kRULEATTRINPUTSTRING;
    static const char* const kRULEJUDGEMENT;
    static const char* const kRULEJUDGEMENTOK;
};

// Result name to the paths of the rules with a Result of that name; a pair
// is kept once.
class KEELFORM_EXPORT KnowledgeRuleGoalMap : public std::multimap<std::string, RulePath> {
public:
    void AddGoal(const std::string& name, const RulePath& path);

private:
    std::unordered_set<std::string> m_pairs;  // name and path joined: what is in the map
};

class KEELFORM_EXPORT KnowledgeRule : public KnowledgeRuleStatement {
public:
    KnowledgeRule();
    ~KnowledgeRule() override;
    void SetName(const char* name) { m_name = name ? name : ""; }
    const char* GetName() const { return m_name.c_str(); }
    void SetDescription(const char* description);
    const char* GetDescription() const { return m_description ? m_description->c_str() : nullptr; }
    const RulePath* GetRulePath() const { return m_rulePath.get(); }
    bool IsNeededGlobalVariable(const std::string& name) const { return m_needed.count(name) > 0; }
    const std::unordered_set<std::string>& GetNeededGlobalVariables() const { return m_needed; }
    KnowledgeRule* GetRule(const char* name) const;
    void GetSubRules(std::vector<KnowledgeRule*>& rules) const;

    bool IsScopeStatement() const override { return true; }
    void CollectGlobalVariable(const ExpReferenceCollector& collect) const override;
    int ExecuteStatement(KnowledgeRuleExecContext* context) override;
    int ParseXmlNode(XERCES_DOM_node* node, KnowledgeRuleParseContext* context) override;

    // A "Rule" element parsed into a new rule: KR_ERR_RULE_NAME for a
    // missing or bad name, else the rule's parse code (no rule then).
    static int ParseRuleElement(XERCES_DOM_node* node, KnowledgeRuleParseContext* context,
                                std::unique_ptr<KnowledgeRule>& rule);

private:
    void Clear();
    std::string m_name;
    std::unique_ptr<std::string> m_description;
    std::vector<std::unique_ptr<KnowledgeRuleStatement>> m_statements;
    std::unordered_set<std::string> m_needed;
    std::unique_ptr<RulePath> m_rulePath;
};

class KEELFORM_EXPORT KnowledgeRuleCategory {
public:
    KnowledgeRuleCategory();
    ~KnowledgeRuleCategory();
    void SetName(const char* name) { m_name = name ? name : ""; }
    const char* GetName() const { return m_name.c_str(); }
    const std::vector<std::unique_ptr<KnowledgeRule>>& GetRules() const { return m_rules; }
    const KnowledgeRuleGoalMap& GetRuleGoalMap() const { return m_goalMap; }
    KnowledgeRule* GetRule(const char* name) const;
    int ParseCategoryNode(XERCES_DOM_node* node, KnowledgeRuleParseContext* context);

private:
    void Clear();
    std::string m_name;
    std::vector<std::unique_ptr<KnowledgeRule>> m_rules;
    // The rules by name, so that a lookup does not walk a large category.
    std::unordered_map<std::string, KnowledgeRule*> m_byName;
    KnowledgeRuleGoalMap m_goalMap;
};

class KEELFORM_EXPORT KnowledgeRuleDocument {
public:
    KnowledgeRuleDocument();
    ~KnowledgeRuleDocument();
    KnowledgeRuleDocument(const KnowledgeRuleDocument&) = delete;
    KnowledgeRuleDocument& operator=(const KnowledgeRuleDocument&) = delete;
    const char* GetPath() const { return m_path ? m_path->c_str() : nullptr; }
    void SetPath(const char* path);
    const ShipRuleEvaluationUnit* GetEvaluationUnit() const { return m_evaUnit.get(); }
    KnowledgeRuleCategory* GetCategory(const char* name) const;
    const std::unordered_map<std::string, std::unique_ptr<KnowledgeRuleCategory>>& GetCategories() const {
        return m_categories;
    }
    int ParseDocNode(XERCES_DOM_node* root);

private:
    std::unique_ptr<std::string> m_path;
    std::unique_ptr<ShipRuleEvaluationUnit> m_evaUnit;
    std::unordered_map<std::string, std::unique_ptr<KnowledgeRuleCategory>> m_categories;
};

// The parse context of one document.
class KEELFORM_EXPORT KnowledgeRuleParseContextImpl : public KnowledgeRuleParseContext {
public:
    KnowledgeRuleParseContextImpl(const char* documentPath, const ShipRuleEvaluationUnit* unit);
    ~KnowledgeRuleParseContextImpl() override;
    void EnterStatement(KnowledgeRuleStatement* statement) override;
    void LeaveStatement(KnowledgeRuleStatement* statement) override;
    const ShipRuleEvaluationUnit* GetEvaluationUnit() const override { return m_unit; }
    void DeclareVariable(const std::string& name, bool overwrite) override;
    void RegisterGoal(const std::string& resultName) override;

    RulePath& CurrentPath() { return m_path; }
    void SetGoalMap(KnowledgeRuleGoalMap* map) { m_goalMap = map; }
    // The rule level the rule being parsed opens and closes around its
    // children: its needed set and a declaration cache.
    void OpenRuleLevel(std::unordered_set<std::string>* needed);
    void CloseRuleLevel();

private:
    struct Level {
        std::unordered_set<std::string>* needed = nullptr;
        std::vector<std::unordered_set<std::string>> scopes;
        std::unordered_set<std::string> cache;
        bool Declares(const std::string& name) const;
    };
    RulePath m_path;
    KnowledgeRuleGoalMap* m_goalMap = nullptr;
    std::vector<Level> m_levels;
    const ShipRuleEvaluationUnit* m_unit;
};

// Cuts the text at every delimiter, empty pieces kept; nothing for a null
// text or delimiter.
KEELFORM_EXPORT void Ship_ShipRuleSplitString(const char* text, const char* delimiter, std::vector<std::string>& out);

// The rule at a path among the engine's loaded documents (none is loaded
// here), or null.
KEELFORM_EXPORT KnowledgeRule* FindRuleByPath(const ShipRuleEngine* engine, const RulePath& path);

}  // namespace Ship
}  // namespace Vemo
