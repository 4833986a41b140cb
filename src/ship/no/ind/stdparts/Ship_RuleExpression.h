// The expression language of knowledge rules: values with units, texts and
// truth values; a lexer and a parser into an expression tree; the two
// functions tan and atan. Expressions are the values of the rule statements'
// attributes and the conditions of If and Elif.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/stdparts/Ship_ShipRuleUnit.h"

namespace Vemo {
namespace Ship {

class KnowledgeRuleExecContext;

// Codes of the expression language.
enum {
    EXP_ERR_UNDEFINED_VARIABLE = 3685311,
    EXP_ERR_INVALID_CONDITION = 3685314,
    EXP_ERR_UNSUPPORTED_CONDITION = 3685315,
    EXP_ERR_UNSUPPORTED_CONVERSION = 3685325,
    EXP_ERR_UNEXPECTED_CHARACTER = 3685350,
    EXP_ERR_DECIMAL_POINTS = 3685351,
    EXP_ERR_EXPONENT = 3685352,
    EXP_ERR_STRING_LINES = 3685353,
    EXP_ERR_ESCAPE = 3685354,
    EXP_ERR_UNEXPECTED_END = 3685356,
    EXP_ERR_INCOMPLETE = 3685357,
    EXP_ERR_UNEXPECTED_TOKEN = 3685359,
    EXP_ERR_INVALID_OPERAND = 3685360,
    EXP_ERR_UNSUPPORTED_OPERATOR = 3685361,
    EXP_ERR_FUNCTION_PARAMETERS = 3685362,
    EXP_ERR_UNSUPPORTED_FUNCTION = 3685363,
    EXP_ERR_EMPTY = 3685364,
    EXP_ERR_DIVISION_BY_ZERO = 3685365
};

// Parentheses, function calls and condition groups nest at most this deep;
// deeper input is refused rather than followed.
enum { EXP_MAX_NESTING = 100 };

// Values. The arithmetic operations change the left operand in place; all
// return 0 or a code.
class KEELFORM_EXPORT ExpVariable {
public:
    virtual ~ExpVariable();
    virtual int Add(const ExpVariable& right, const ShipRuleEvaluationUnit& eval);
    virtual int Minus(const ExpVariable& right, const ShipRuleEvaluationUnit& eval);
    virtual int Mul(const ExpVariable& right, const ShipRuleEvaluationUnit& eval);
    virtual int Div(const ExpVariable& right, const ShipRuleEvaluationUnit& eval);
    virtual int Less(const ExpVariable& right, bool& result, const ShipRuleEvaluationUnit& eval) const;
    virtual int LessEqual(const ExpVariable& right, bool& result, const ShipRuleEvaluationUnit& eval) const;
    virtual int Greator(const ExpVariable& right, bool& result, const ShipRuleEvaluationUnit& eval) const;
    virtual int GreatorEqual(const ExpVariable& right, bool& result, const ShipRuleEvaluationUnit& eval) const;
    virtual int Equal(const ExpVariable& right, bool& result, const ShipRuleEvaluationUnit& eval) const;
    virtual int NotEqual(const ExpVariable& right, bool& result, const ShipRuleEvaluationUnit& eval) const;
    virtual int And(const ExpVariable& right);
    virtual int Or(const ExpVariable& right);
    virtual ExpVariable* Clone() const = 0;
};

class KEELFORM_EXPORT NumericVar : public ExpVariable {
public:
    NumericVar(double value, const ShipRuleUnit& unit) : m_value(value), m_unit(unit) {}
    double GetValue() const { return m_value; }
    const ShipRuleUnit& GetUnit() const { return m_unit; }
    void SetValue(double value) { m_value = value; }
    void SetUnit(const ShipRuleUnit& unit) { m_unit = unit; }
    int Add(const ExpVariable& right, const ShipRuleEvaluationUnit& eval) override;
    int Minus(const ExpVariable& right, const ShipRuleEvaluationUnit& eval) override;
    int Mul(const ExpVariable& right, const ShipRuleEvaluationUnit& eval) override;
    int Div(const ExpVariable& right, const ShipRuleEvaluationUnit& eval) override;
    int Less(const ExpVariable& right, bool& result, const ShipRuleEvaluationUnit& eval) const override;
    int LessEqual(const ExpVariable& right, bool& result, const ShipRuleEvaluationUnit& eval) const override;
    int Greator(const ExpVariable& right, bool& result, const ShipRuleEvaluationUnit& eval) const override;
    int GreatorEqual(const ExpVariable& right, bool& result, const ShipRuleEvaluationUnit& eval) const override;
    int Equal(const ExpVariable& right, bool& result, const ShipRuleEvaluationUnit& eval) const override;
    int NotEqual(const ExpVariable& right, bool& result, const ShipRuleEvaluationUnit& eval) const override;
    ExpVariable* Clone() const override { return new NumericVar(*this); }

private:
    double m_value;
    ShipRuleUnit m_unit;
};

class KEELFORM_EXPORT StringVar : public ExpVariable {
public:
    explicit StringVar(std::string value) : m_value(std::move(value)) {}
    const std::string& GetValue() const { return m_value; }
    int Add(const ExpVariable& right, const ShipRuleEvaluationUnit& eval) override;
    int Equal(const ExpVariable& right, bool& result, const ShipRuleEvaluationUnit& eval) const override;
    int NotEqual(const ExpVariable& right, bool& result, const ShipRuleEvaluationUnit& eval) const override;
    ExpVariable* Clone() const override { return new StringVar(*this); }

private:
    std::string m_value;
};

class KEELFORM_EXPORT BooleanVar : public ExpVariable {
public:
    explicit BooleanVar(bool value) : m_value(value) {}
    bool GetValue() const { return m_value; }
    int And(const ExpVariable& right) override;
    int Or(const ExpVariable& right) override;
    ExpVariable* Clone() const override { return new BooleanVar(*this); }

private:
    bool m_value;
};

// Receives each variable name an expression reads.
typedef std::function<void(const std::string&)> ExpReferenceCollector;

class ExpTree;

// Relational operators of a condition, in their code order.
enum { RULE_OP_LESS, RULE_OP_LESS_EQUAL, RULE_OP_GREATER, RULE_OP_GREATER_EQUAL, RULE_OP_EQUAL, RULE_OP_NOT_EQUAL };

// A "Condition" element: two expressions and a relational operator; shared
// by the operands that refer to it.
struct KEELFORM_EXPORT RuleCondition {
    RuleCondition();
    ~RuleCondition();
    std::unique_ptr<ExpTree> left, right;
    int op = RULE_OP_EQUAL;
};

class KEELFORM_EXPORT ExpOperand {
public:
    explicit ExpOperand(std::string name = std::string()) : m_name(std::move(name)) {}
    virtual ~ExpOperand();
    virtual int Evaluate(KnowledgeRuleExecContext* context, ExpVariable** out) const = 0;
    virtual void CollectGlobalVariable(const ExpReferenceCollector& collect) const = 0;
    const std::string& GetName() const { return m_name; }

private:
    std::string m_name;
};

// A literal value (name empty) or a reference to a variable.
class KEELFORM_EXPORT VariableOperand : public ExpOperand {
public:
    explicit VariableOperand(std::unique_ptr<ExpVariable> literal);
    explicit VariableOperand(const std::string& name);
    ~VariableOperand() override;
    int Evaluate(KnowledgeRuleExecContext* context, ExpVariable** out) const override;
    void CollectGlobalVariable(const ExpReferenceCollector& collect) const override;

private:
    std::unique_ptr<ExpVariable> m_value;
};

class KEELFORM_EXPORT ConditionOperand : public ExpOperand {
public:
    explicit ConditionOperand(std::shared_ptr<RuleCondition> condition) : m_condition(std::move(condition)) {}
    int Evaluate(KnowledgeRuleExecContext* context, ExpVariable** out) const override;
    void CollectGlobalVariable(const ExpReferenceCollector& collect) const override;

private:
    std::shared_ptr<RuleCondition> m_condition;
};

class KEELFORM_EXPORT FunctionOperand : public ExpOperand {
public:
    FunctionOperand(const std::string& name, std::vector<std::unique_ptr<ExpTree>> arguments);
    ~FunctionOperand() override;
    int Evaluate(KnowledgeRuleExecContext* context, ExpVariable** out) const override;
    void CollectGlobalVariable(const ExpReferenceCollector& collect) const override;

private:
    std::vector<std::unique_ptr<ExpTree>> m_arguments;  // an entry may be null: an empty argument
};

// Token kinds.
enum {
    EXP_TOKEN_OPEN = 0,
    EXP_TOKEN_CLOSE = 1,
    EXP_TOKEN_IDENTIFIER = 2,
    EXP_TOKEN_COMMA = 3,
    EXP_TOKEN_NUMBER = 4,
    EXP_TOKEN_STRING = 5,
    EXP_TOKEN_PLUS = 6,
    EXP_TOKEN_MINUS = 7,
    EXP_TOKEN_TIMES = 8,
    EXP_TOKEN_DIVIDE = 9,
    EXP_TOKEN_CONDITION = 10,
    EXP_TOKEN_AND = 11,
    EXP_TOKEN_OR = 12
};

struct ExpToken {
    int kind;
    int index;  // into the symbol table for identifiers, numbers, strings and conditions; -1 else
};

struct KEELFORM_EXPORT ExpSymbolTable {
    std::vector<std::string> texts;
    std::vector<double> numbers;
    std::vector<std::shared_ptr<RuleCondition>> conditions;
    void Clear();
};

// Operator codes of the tree.
enum { EXP_OP_ADD, EXP_OP_SUBTRACT, EXP_OP_MULTIPLY, EXP_OP_DIVIDE, EXP_OP_AND, EXP_OP_OR };

// An expression tree, kept in post-order (each operator after its two
// operands) so that evaluating and freeing it never recurse through its
// depth.
class KEELFORM_EXPORT ExpTree {
public:
    struct Node {
        std::unique_ptr<ExpOperand> operand;  // a leaf, or
        int op = -1;                          // an operator code
    };
    ExpTree();
    ~ExpTree();
    std::vector<Node>& Nodes() { return m_nodes; }
    const std::vector<Node>& Nodes() const { return m_nodes; }
    // A new value the caller deletes, or a code (no value).
    int Evaluate(KnowledgeRuleExecContext* context, ExpVariable** out) const;
    void CollectGlobalVariable(const ExpReferenceCollector& collect) const;

private:
    std::vector<Node> m_nodes;
};

// Splits an expression text into tokens; on an error the tokens and the
// symbol table are emptied.
KEELFORM_EXPORT int ExpTokenize(const char* text, std::vector<ExpToken>& tokens, ExpSymbolTable& symbols);
// Parses tokens into a tree: 0 with the tree (none for no tokens), or a code
// and no tree.
KEELFORM_EXPORT int ExpParseTokens(const std::vector<ExpToken>& tokens, const ExpSymbolTable& symbols,
                                   std::unique_ptr<ExpTree>& tree);
// Parses an expression text: 0 and a tree, or a code (EXP_ERR_EMPTY for a
// text without tokens).
KEELFORM_EXPORT int ExpParseExpression(const char* text, std::unique_ptr<ExpTree>& tree);

}  // namespace Ship
}  // namespace Vemo
