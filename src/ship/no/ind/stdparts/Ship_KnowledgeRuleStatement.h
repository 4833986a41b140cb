// The statements of a knowledge rule (Variable, Result, If, Switch, Action,
// blocks): what each element holds after parsing and what it does when run.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/stdparts/Ship_KnowledgeRuleExecContext.h"
#include "ship/no/ind/stdparts/Ship_RuleExpression.h"
#include "vemo/xml_dom.h"

namespace Vemo {
namespace Ship {

class KnowledgeRuleStatement;

// Codes of the rule format and of running rules.
enum {
    KR_ERR_PARSE = 3685300,
    KR_ERR_ROOT = 3685301,
    KR_ERR_CATEGORY = 3685302,
    KR_ERR_CATEGORY_NAME = 3685303,
    KR_ERR_RULE_NAME = 3685305,
    KR_ERR_RULE = 3685306,
    KR_ERR_ELEMENT = 3685307,
    KR_ERR_RESULT = 3685308,
    KR_ERR_RULE_PATH = 3685309,
    KR_ERR_VARIABLE = 3685312,
    KR_ERR_IF = 3685313,
    KR_ERR_CONDITION = 3685314,
    KR_ERR_ACTION = 3685316,
    KR_ERR_PARAMETER = 3685317,
    KR_ERR_ACTION_NAME = 3685318,
    KR_ERR_ACTION_PARAMETER = 3685319,
    KR_ERR_SWITCH = 3685320,
    KR_ERR_CASE = 3685321,
    KR_ERR_RESULT_NAME = 3685322,
    KR_ERR_OVERWRITE_MISSING = 3685323,
    KR_ERR_VARIABLE_EXISTS = 3685324,
    KR_ERR_ROOT_DEFINITION = 3685327,
    KR_ERR_NO_FILE = 3685330,
    KR_ERR_RULE_CALLS_ITSELF = 3685331,
    KR_ERR_RULE_CALLS_TOO_DEEP = 3685332
};

// Rules started by the engine nest at most this deep (the rule run first
// included), and statements inside each other, across all the rules running,
// at most KR_MAX_STATEMENT_DEPTH deep: rules that call each other without
// end, or from deep inside their conditions, stop there instead of
// exhausting the stack. One rule alone nests no deeper than its document.
enum { KR_MAX_RULE_CALL_DEPTH = 64, KR_MAX_STATEMENT_DEPTH = 512 };

// What the parse of one document keeps track of: the path of the category
// and rules being parsed, the goal map being filled, and per enclosing rule
// its needed global variables, the names declared in its open scopes and
// the declarations of the statement being parsed.
class KEELFORM_EXPORT KnowledgeRuleParseContext {
public:
    virtual ~KnowledgeRuleParseContext();
    virtual void EnterStatement(KnowledgeRuleStatement* statement) = 0;
    virtual void LeaveStatement(KnowledgeRuleStatement* statement) = 0;

    virtual const ShipRuleEvaluationUnit* GetEvaluationUnit() const = 0;
    // A Variable's declaration of its name.
    virtual void DeclareVariable(const std::string& name, bool overwrite) = 0;
    // A Result of that name in the rule being parsed.
    virtual void RegisterGoal(const std::string& resultName) = 0;
};

class KEELFORM_EXPORT KnowledgeRuleStatement {
public:
    virtual ~KnowledgeRuleStatement();
    virtual bool IsScopeStatement() const { return true; }
    virtual void CollectGlobalVariable(const ExpReferenceCollector& collect) const;
    virtual int ExecuteStatement(KnowledgeRuleExecContext* context);
    virtual int ParseXmlNode(XERCES_DOM_node* node, KnowledgeRuleParseContext* context);

    int Parse(XERCES_DOM_node* node, KnowledgeRuleParseContext* context);
    // Runs the statement; a scope statement runs in a new scope of the top
    // frame that goes with its variables afterwards.
    int Execute(KnowledgeRuleExecContext* context);

    // The statement an element makes ("Switch", "If", "Variable", "Result",
    // "Action"), parsed: 0 and the statement, or a code (KR_ERR_ELEMENT for
    // any other element) and none.
    static int CreateStatement(XERCES_DOM_node* node, KnowledgeRuleParseContext* context,
                               std::unique_ptr<KnowledgeRuleStatement>& statement);
};

class KEELFORM_EXPORT BlockStatement : public KnowledgeRuleStatement {
public:
    ~BlockStatement() override;
    bool IsScopeStatement() const override { return true; }
    void CollectGlobalVariable(const ExpReferenceCollector& collect) const override;
    int ExecuteStatement(KnowledgeRuleExecContext* context) override;
    // Parses the element as one more statement of the block.
    int ParseXmlNode(XERCES_DOM_node* node, KnowledgeRuleParseContext* context) override;
    void Append(std::unique_ptr<KnowledgeRuleStatement> statement) { m_statements.push_back(std::move(statement)); }
    const std::vector<std::unique_ptr<KnowledgeRuleStatement>>& GetStatements() const { return m_statements; }

private:
    std::vector<std::unique_ptr<KnowledgeRuleStatement>> m_statements;
};

class KEELFORM_EXPORT KnowledgeRuleVariableStatement : public KnowledgeRuleStatement {
public:
    ~KnowledgeRuleVariableStatement() override;
    bool IsScopeStatement() const override { return false; }
    void CollectGlobalVariable(const ExpReferenceCollector& collect) const override;
    int ExecuteStatement(KnowledgeRuleExecContext* context) override;
    int ParseXmlNode(XERCES_DOM_node* node, KnowledgeRuleParseContext* context) override;

private:
    std::string m_name;
    std::unique_ptr<std::string> m_description;
    std::unique_ptr<ExpTree> m_value;
    bool m_overwrite = false;
    ShipRuleUnit m_unit;
};

class KEELFORM_EXPORT KnowledgeRuleResultStatement : public KnowledgeRuleStatement {
public:
    ~KnowledgeRuleResultStatement() override;
    bool IsScopeStatement() const override { return false; }
    void CollectGlobalVariable(const ExpReferenceCollector& collect) const override;
    int ExecuteStatement(KnowledgeRuleExecContext* context) override;
    int ParseXmlNode(XERCES_DOM_node* node, KnowledgeRuleParseContext* context) override;

private:
    std::string m_name;
    std::unique_ptr<ExpTree> m_value;
    ShipRuleUnit m_unit;
    std::unique_ptr<std::string> m_description;
};

class KEELFORM_EXPORT KnowledgeRuleIfStatement : public KnowledgeRuleStatement {
public:
    struct IfConditionalStatement {
        std::unique_ptr<ExpTree> condition;  // none: always true
        BlockStatement body;
    };
    ~KnowledgeRuleIfStatement() override;
    bool IsScopeStatement() const override { return false; }
    void CollectGlobalVariable(const ExpReferenceCollector& collect) const override;
    int ExecuteStatement(KnowledgeRuleExecContext* context) override;
    int ParseXmlNode(XERCES_DOM_node* node, KnowledgeRuleParseContext* context) override;

private:
    int ParseBranch(XERCES_DOM_node* node, KnowledgeRuleParseContext* context, IfConditionalStatement& branch);
    std::vector<std::unique_ptr<IfConditionalStatement>> m_branches;
};

class KEELFORM_EXPORT KnowledgeRuleSwitchStatement : public KnowledgeRuleStatement {
public:
    struct KnowledgeRuleCaseStatement {
        std::unique_ptr<ExpTree> condition;
        BlockStatement body;
    };
    ~KnowledgeRuleSwitchStatement() override;
    bool IsScopeStatement() const override { return false; }
    void CollectGlobalVariable(const ExpReferenceCollector& collect) const override;
    int ExecuteStatement(KnowledgeRuleExecContext* context) override;
    int ParseXmlNode(XERCES_DOM_node* node, KnowledgeRuleParseContext* context) override;

private:
    std::unique_ptr<ExpTree> m_expression;
    std::vector<std::unique_ptr<KnowledgeRuleCaseStatement>> m_cases;
};

class KEELFORM_EXPORT KnowledgeRuleActionStatement : public KnowledgeRuleStatement {
public:
    ~KnowledgeRuleActionStatement() override;
    bool IsScopeStatement() const override { return false; }
    void CollectGlobalVariable(const ExpReferenceCollector& collect) const override;
    int ExecuteStatement(KnowledgeRuleExecContext* context) override;
    int ParseXmlNode(XERCES_DOM_node* node, KnowledgeRuleParseContext* context) override;

private:
    std::string m_name;
    std::vector<std::unique_ptr<ExpTree>> m_params;
};

// Reading elements: the element children of a node in order, an element's
// name and the attribute check of the rule format (the element carries the
// required attributes, any of the optional ones and nothing else).
namespace KnowledgeRuleXml {
KEELFORM_EXPORT std::vector<XERCES_DOM_node*> ChildElements(XERCES_DOM_node* node);
KEELFORM_EXPORT std::string NameOf(XERCES_DOM_node* node);
KEELFORM_EXPORT bool HasAttribute(XERCES_DOM_node* node, const char* name);
KEELFORM_EXPORT std::string Attribute(XERCES_DOM_node* node, const char* name);
KEELFORM_EXPORT bool CheckAttributes(XERCES_DOM_node* node, std::initializer_list<const char*> required,
                                     std::initializer_list<const char*> optional);
KEELFORM_EXPORT bool HasChildElements(XERCES_DOM_node* node);
}  // namespace KnowledgeRuleXml

}  // namespace Ship
}  // namespace Vemo
