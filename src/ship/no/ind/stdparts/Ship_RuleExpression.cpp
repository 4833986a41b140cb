/*
 * Turns the text of a rule expression into a tree of operands and operators in post-order and
 * computes its value. ExpParseExpression has ExpTokenize cut the text into tokens, whose indexes
 * point into an ExpSymbolTable, and ExpParseTokens then builds the ExpTree. Evaluation walks the
 * nodes once with a stack of values, and the operators overwrite their left value in place, so
 * named variables and literals hand out clones. Functions return 0 or an error code, and a result
 * is handed to the caller only on success.
 */
#include "ship/no/ind/stdparts/Ship_RuleExpression.h"

#include <cmath>

#include "ship/no/ind/stdparts/Ship_KnowledgeRuleExecContext.h"
#include "vemo/cformat.h"

namespace Vemo {
namespace Ship {

// ---------------------------------------------------------------- values

ExpVariable::~ExpVariable() = default;
// The defaults refuse: a value type overrides just the operators it supports, and the rest end the
// evaluation with a code. Arithmetic and logic report an unsupported operator, the relations below
// an unsupported condition.
int ExpVariable::Add(const ExpVariable&, const ShipRuleEvaluationUnit&) { return EXP_ERR_UNSUPPORTED_OPERATOR; }
int ExpVariable::Minus(const ExpVariable&, const ShipRuleEvaluationUnit&) { return EXP_ERR_UNSUPPORTED_OPERATOR; }
int ExpVariable::Mul(const ExpVariable&, const ShipRuleEvaluationUnit&) { return EXP_ERR_UNSUPPORTED_OPERATOR; }
int ExpVariable::Div(const ExpVariable&, const ShipRuleEvaluationUnit&) { return EXP_ERR_UNSUPPORTED_OPERATOR; }
int ExpVariable::Less(const ExpVariable&, bool&, const ShipRuleEvaluationUnit&) const {
    return EXP_ERR_UNSUPPORTED_CONDITION;
}
int ExpVariable::LessEqual(const ExpVariable&, bool&, const ShipRuleEvaluationUnit&) const {
    return EXP_ERR_UNSUPPORTED_CONDITION;
}
int ExpVariable::Greator(const ExpVariable&, bool&, const ShipRuleEvaluationUnit&) const {
    return EXP_ERR_UNSUPPORTED_CONDITION;
}
int ExpVariable::GreatorEqual(const ExpVariable&, bool&, const ShipRuleEvaluationUnit&) const {
    return EXP_ERR_UNSUPPORTED_CONDITION;
}
int ExpVariable::Equal(const ExpVariable&, bool&, const ShipRuleEvaluationUnit&) const {
    return EXP_ERR_UNSUPPORTED_CONDITION;
}
int ExpVariable::NotEqual(const ExpVariable&, bool&, const ShipRuleEvaluationUnit&) const {
    return EXP_ERR_UNSUPPORTED_CONDITION;
}
int ExpVariable::And(const ExpVariable&) { return EXP_ERR_UNSUPPORTED_OPERATOR; }
int ExpVariable::Or(const ExpVariable&) { return EXP_ERR_UNSUPPORTED_OPERATOR; }

// The right operand must be numeric too, since nothing is converted between value types. The left
// value and unit are passed both as inputs and as outputs, so the result replaces the left
// operand, as ExpTree::Evaluate expects.
#define KEELFORM_NUMERIC_ARITHMETIC(NAME)                                                        \
    int NumericVar::NAME(const ExpVariable& right, const ShipRuleEvaluationUnit& eval) {         \
        const NumericVar* r = dynamic_cast<const NumericVar*>(&right);                            \
        if (!r) return EXP_ERR_INVALID_OPERAND;                                                   \
        return ShipRuleUnit::NAME(m_value, m_unit, r->m_value, r->m_unit, m_value, m_unit, eval); \
    }
KEELFORM_NUMERIC_ARITHMETIC(Add)
KEELFORM_NUMERIC_ARITHMETIC(Minus)
KEELFORM_NUMERIC_ARITHMETIC(Mul)
#undef KEELFORM_NUMERIC_ARITHMETIC

// A zero divisor is refused by name: its quotient is no number a rule can
// hand on, and "invalid operand" would not say what went wrong.
int NumericVar::Div(const ExpVariable& right, const ShipRuleEvaluationUnit& eval) {
    const NumericVar* r = dynamic_cast<const NumericVar*>(&right);
    if (!r) return EXP_ERR_INVALID_OPERAND;
    // The test is exact: 0 and -0.0 are refused, while a very small divisor goes on to the
    // division.
    if (r->m_value == 0) return EXP_ERR_DIVISION_BY_ZERO;
    return ShipRuleUnit::Div(m_value, m_unit, r->m_value, r->m_unit, m_value, m_unit, eval);
}

// Unlike the arithmetic, a relation leaves both operands as they are and writes only to the result
// flag. The units go along with the values, so the comparison can take them into account.
#define KEELFORM_NUMERIC_RELATION(NAME)                                                                     \
    int NumericVar::NAME(const ExpVariable& right, bool& result, const ShipRuleEvaluationUnit& eval) const { \
        const NumericVar* r = dynamic_cast<const NumericVar*>(&right);                                       \
        if (!r) return EXP_ERR_INVALID_OPERAND;                                                              \
        return ShipRuleUnit::NAME(m_value, m_unit, r->m_value, r->m_unit, result, eval);                     \
    }
KEELFORM_NUMERIC_RELATION(Less)
KEELFORM_NUMERIC_RELATION(LessEqual)
KEELFORM_NUMERIC_RELATION(Greator)
KEELFORM_NUMERIC_RELATION(GreatorEqual)
KEELFORM_NUMERIC_RELATION(Equal)
KEELFORM_NUMERIC_RELATION(NotEqual)
#undef KEELFORM_NUMERIC_RELATION

int StringVar::Add(const ExpVariable& right, const ShipRuleEvaluationUnit&) {
    const StringVar* r = dynamic_cast<const StringVar*>(&right);
    if (!r) return EXP_ERR_INVALID_OPERAND;
    m_value += r->m_value;
    return 0;
}

int StringVar::Equal(const ExpVariable& right, bool& result, const ShipRuleEvaluationUnit&) const {
    const StringVar* r = dynamic_cast<const StringVar*>(&right);
    if (!r) return EXP_ERR_INVALID_OPERAND;
    // Compares the characters exactly, so "Steel" and "steel" differ.
    result = m_value == r->m_value;
    return 0;
}

int StringVar::NotEqual(const ExpVariable& right, bool& result, const ShipRuleEvaluationUnit&) const {
    const StringVar* r = dynamic_cast<const StringVar*>(&right);
    if (!r) return EXP_ERR_INVALID_OPERAND;
    result = m_value != r->m_value;
    return 0;
}

// Both operands are already computed when this runs, so nothing is short-circuited: an error in
// the right operand fails the expression even if the left one is false.
int BooleanVar::And(const ExpVariable& right) {
    const BooleanVar* r = dynamic_cast<const BooleanVar*>(&right);
    if (!r) return EXP_ERR_INVALID_OPERAND;
    m_value = m_value && r->m_value;
    return 0;
}

int BooleanVar::Or(const ExpVariable& right) {
    const BooleanVar* r = dynamic_cast<const BooleanVar*>(&right);
    if (!r) return EXP_ERR_INVALID_OPERAND;
    m_value = m_value || r->m_value;
    return 0;
}

// -------------------------------------------------------------- operands

RuleCondition::RuleCondition() = default;
RuleCondition::~RuleCondition() = default;
ExpOperand::~ExpOperand() = default;

// A set m_value marks a literal. The constructor taking a name leaves it null, and Evaluate and
// CollectGlobalVariable tell the two kinds apart by that alone.
VariableOperand::VariableOperand(std::unique_ptr<ExpVariable> literal) : m_value(std::move(literal)) {}
VariableOperand::VariableOperand(const std::string& name) : ExpOperand(name) {}
VariableOperand::~VariableOperand() = default;

// The caller owns the clone it gets and may change it. Without the clone, x + 1 would add 1 to the
// stored variable x itself, and a literal would drift from one run of the rule to the next.
int VariableOperand::Evaluate(KnowledgeRuleExecContext* context, ExpVariable** out) const {
    if (m_value) {
        *out = m_value->Clone();
        return 0;
    }
    // The name is looked up anew at each evaluation, so the operand sees the variable's current
    // value. Without a context a name counts as undefined, while literals can still be evaluated.
    ExpVariable* v = context ? context->FindVariable(GetName()) : nullptr;
    if (!v) return EXP_ERR_UNDEFINED_VARIABLE;
    *out = v->Clone();
    return 0;
}

void VariableOperand::CollectGlobalVariable(const ExpReferenceCollector& collect) const {
    if (!m_value) collect(GetName());
}

namespace {

const ShipRuleEvaluationUnit& ExpEvaluationUnitOf(KnowledgeRuleExecContext* context) {
    // The metric fallback is built once, on first use, and then shared by all evaluations that
    // have no context or whose context has no evaluation unit.
    static const std::unique_ptr<ShipRuleEvaluationUnit> metric(
        ShipRuleEvaluationUnit::CreateEvaluationUnit(ShipRuleUnit::SYSTEM_METRIC));
    const ShipRuleEvaluationUnit* unit = context ? context->GetEvaluationUnit() : nullptr;
    return unit ? *unit : *metric;
}

}  // namespace

int ConditionOperand::Evaluate(KnowledgeRuleExecContext* context, ExpVariable** out) const {
    // A condition needs both sides; one that is half filled in is refused before either side is
    // evaluated.
    if (!m_condition || !m_condition->left || !m_condition->right) return EXP_ERR_INVALID_CONDITION;
    ExpVariable* l = nullptr;
    ExpVariable* r = nullptr;
    int code = m_condition->left->Evaluate(context, &l);
    // The raw pointer gets an owner before the code is checked, so a left value is released on
    // every return below, including when the right side fails.
    std::unique_ptr<ExpVariable> left(l);
    if (code != 0) return code;
    code = m_condition->right->Evaluate(context, &r);
    std::unique_ptr<ExpVariable> right(r);
    if (code != 0) return code;
    const ShipRuleEvaluationUnit& eval = ExpEvaluationUnitOf(context);
    bool result = false;
    // The type of the left value decides which comparison runs, and that comparison checks the
    // type of the right one. With the number 5 on the left and a text on the right, the code is
    // EXP_ERR_INVALID_OPERAND.
    switch (m_condition->op) {
        case RULE_OP_LESS: code = left->Less(*right, result, eval); break;
        case RULE_OP_LESS_EQUAL: code = left->LessEqual(*right, result, eval); break;
        case RULE_OP_GREATER: code = left->Greator(*right, result, eval); break;
        case RULE_OP_GREATER_EQUAL: code = left->GreatorEqual(*right, result, eval); break;
        case RULE_OP_EQUAL: code = left->Equal(*right, result, eval); break;
        case RULE_OP_NOT_EQUAL: code = left->NotEqual(*right, result, eval); break;
        default: code = EXP_ERR_INVALID_CONDITION;
    }
    if (code != 0) return code;
    *out = new BooleanVar(result);
    return 0;
}

// Both sides are searched, so names used only inside a condition are reported as well.
void ConditionOperand::CollectGlobalVariable(const ExpReferenceCollector& collect) const {
    if (!m_condition) return;
    if (m_condition->left) m_condition->left->CollectGlobalVariable(collect);
    if (m_condition->right) m_condition->right->CollectGlobalVariable(collect);
}

FunctionOperand::FunctionOperand(const std::string& name, std::vector<std::unique_ptr<ExpTree>> arguments)
    : ExpOperand(name), m_arguments(std::move(arguments)) {}
FunctionOperand::~FunctionOperand() = default;

int FunctionOperand::Evaluate(KnowledgeRuleExecContext* context, ExpVariable** out) const {
    // The count is checked before the name, so an unknown function with two arguments reports
    // EXP_ERR_FUNCTION_PARAMETERS, not EXP_ERR_UNSUPPORTED_FUNCTION. An argument left empty is a
    // null entry and is refused here too.
    if (m_arguments.size() != 1 || !m_arguments[0]) return EXP_ERR_FUNCTION_PARAMETERS;
    ExpVariable* a = nullptr;
    int code = m_arguments[0]->Evaluate(context, &a);
    std::unique_ptr<ExpVariable> argument(a);
    if (code != 0) return code;
    const NumericVar* n = dynamic_cast<const NumericVar*>(argument.get());
    if (!n) return EXP_ERR_FUNCTION_PARAMETERS;
    // std::tan and std::atan work in radians, so this unit is the target of the conversion for tan
    // and its source for atan.
    const ShipRuleUnit radians(1, 1);
    if (GetName() == "tan") {
        double value = 0;
        // The argument is converted from its own unit, so an angle in another angle unit gives the
        // same tangent. The result is a plain number with the default unit.
        if ((code = ShipRuleUnit::Convert(n->GetValue(), n->GetUnit(), radians, value)) != 0) return code;
        value = std::tan(value);
        if (!std::isfinite(value)) return EXP_ERR_INVALID_OPERAND;
        *out = new NumericVar(value, ShipRuleUnit());
        return 0;
    }
    if (GetName() == "atan") {
        // The angle comes back in the unit the evaluation uses for angles, and the value carries
        // that unit along, so later operators can convert it.
        const ShipRuleUnit angle(1, ExpEvaluationUnitOf(context).GetMeasureTypeForUnit(1));
        double value = 0;
        if ((code = ShipRuleUnit::Convert(std::atan(n->GetValue()), radians, angle, value)) != 0) return code;
        if (!std::isfinite(value)) return EXP_ERR_INVALID_OPERAND;
        *out = new NumericVar(value, angle);
        return 0;
    }
    // Names are compared exactly, so "Tan" ends here. By then the argument has been evaluated, and
    // an error in it would have been returned first.
    return EXP_ERR_UNSUPPORTED_FUNCTION;
}

void FunctionOperand::CollectGlobalVariable(const ExpReferenceCollector& collect) const {
    for (const auto& a : m_arguments)
        if (a) a->CollectGlobalVariable(collect);
}

// ------------------------------------------------------------------ tree

ExpTree::ExpTree() = default;
ExpTree::~ExpTree() = default;

// Operands push a value, and an operator joins the top two. 2 + 3 * 4 is stored as 2 3 4 * +, so
// the stack goes 2 3 4, then 2 12, then 14. On an error the values still on the stack are released
// and out is not written.
int ExpTree::Evaluate(KnowledgeRuleExecContext* context, ExpVariable** out) const {
    std::vector<std::unique_ptr<ExpVariable>> stack;
    const ShipRuleEvaluationUnit& eval = ExpEvaluationUnitOf(context);
    for (const Node& node : m_nodes) {
        if (node.operand) {
            ExpVariable* v = nullptr;
            int code = node.operand->Evaluate(context, &v);
            if (code != 0) return code;
            stack.emplace_back(v);
            continue;
        }
        // An operator without two values below it means the nodes are not a valid post-order
        // sequence.
        if (stack.size() < 2) return EXP_ERR_INCOMPLETE;
        // The top of the stack is the right operand, since it was pushed last; for 8 - 2 the 2 is
        // taken off and the 8 stays. The order matters for subtraction, division and joining text.
        std::unique_ptr<ExpVariable> right = std::move(stack.back());
        stack.pop_back();
        // The left value stays on the stack and becomes the result of the operator, so nothing is
        // pushed back.
        ExpVariable& left = *stack.back();
        int code = 0;
        switch (node.op) {
            case EXP_OP_ADD: code = left.Add(*right, eval); break;
            case EXP_OP_SUBTRACT: code = left.Minus(*right, eval); break;
            case EXP_OP_MULTIPLY: code = left.Mul(*right, eval); break;
            case EXP_OP_DIVIDE: code = left.Div(*right, eval); break;
            case EXP_OP_AND: code = left.And(*right); break;
            case EXP_OP_OR: code = left.Or(*right); break;
            default: code = EXP_ERR_UNSUPPORTED_OPERATOR;
        }
        if (code != 0) return code;
    }
    // A complete expression leaves exactly one value. A tree without nodes leaves none and fails
    // here.
    if (stack.size() != 1) return EXP_ERR_INCOMPLETE;
    // A number too large for a double is read as an infinity; no value that
    // is not a finite number leaves an evaluation.
    if (const NumericVar* n = dynamic_cast<const NumericVar*>(stack.back().get()))
        if (!std::isfinite(n->GetValue())) return EXP_ERR_INVALID_OPERAND;
    *out = stack.back().release();
    return 0;
}

// Names are reported in the order of the nodes, and one used twice is reported twice.
void ExpTree::CollectGlobalVariable(const ExpReferenceCollector& collect) const {
    for (const Node& node : m_nodes)
        if (node.operand) node.operand->CollectGlobalVariable(collect);
}

// ----------------------------------------------------------------- lexer

void ExpSymbolTable::Clear() {
    // Tokens refer to these lists by index, so any tokens made from them are useless after this;
    // ExpTokenize empties both together.
    texts.clear();
    numbers.clear();
    conditions.clear();
}

namespace {

// Plain ASCII ranges keep the result independent of the locale. Other letters can therefore not be
// part of a name, though they may appear inside a quoted text.
bool ExpIsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ExpIsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// A state machine over the characters: 0 between tokens, 1 in a name, 2 in a number before its
// point, 3 after the point, 4 right after the "e", 5 in the exponent, 6 in a quoted text, 7 after
// a backslash. Tokens and symbols are appended to what the caller passes in, and both are emptied
// on an error.
int ExpTokenize(const char* text, std::vector<ExpToken>& tokens, ExpSymbolTable& symbols) {
    // A null text reads as an empty one: success without tokens.
    if (!text) text = "";
    std::string buffer;
    int state = 0;
    int code = 0;
    auto emitText = [&](int kind) {
        symbols.texts.push_back(buffer);
        tokens.push_back({kind, static_cast<int>(symbols.texts.size() - 1)});
    };
    auto emitNumber = [&]() {
        symbols.numbers.push_back(StrtodC(buffer.c_str(), nullptr));
        tokens.push_back({EXP_TOKEN_NUMBER, static_cast<int>(symbols.numbers.size() - 1)});
    };
    // The terminating zero is scanned too: it ends a pending token.
    for (const char* p = text; code == 0;) {
        const char c = *p;
        switch (state) {
            case 0:
                // This break leaves the outer switch and reaches the break that ends the loop. The
                // other paths use continue, so only the end of the text in state 0 gets there.
                if (c == '\0') break;
                switch (c) {
                    case '\t': case '\n': case '\r': case ' ': break;
                    case '(': tokens.push_back({EXP_TOKEN_OPEN, -1}); break;
                    case ')': tokens.push_back({EXP_TOKEN_CLOSE, -1}); break;
                    case ',': tokens.push_back({EXP_TOKEN_COMMA, -1}); break;
                    case '+': tokens.push_back({EXP_TOKEN_PLUS, -1}); break;
                    case '-': tokens.push_back({EXP_TOKEN_MINUS, -1}); break;
                    case '*': tokens.push_back({EXP_TOKEN_TIMES, -1}); break;
                    case '/': tokens.push_back({EXP_TOKEN_DIVIDE, -1}); break;
                    case '"': state = 6; buffer.clear(); break;
                    default:
                        // A number has to begin with a digit: 0.5 is read, while .5 is an
                        // unexpected character. Signs are separate tokens and are left to the
                        // parser.
                        if (ExpIsAsciiLetter(c) || c == '_') state = 1, buffer.assign(1, c);
                        else if (ExpIsDigit(c)) state = 2, buffer.assign(1, c);
                        else code = EXP_ERR_UNEXPECTED_CHARACTER;
                }
                ++p;
                continue;
            case 1:
                if (ExpIsAsciiLetter(c) || ExpIsDigit(c) || c == '_') {
                    buffer += c, ++p;
                } else {
                    // The character that ends a name is not consumed; state 0 looks at it again.
                    // In a+b the "+" first ends the name a and then becomes a token of its own.
                    emitText(EXP_TOKEN_IDENTIFIER);
                    state = 0;
                }
                continue;
            case 2:
            case 3:
                if (ExpIsDigit(c)) {
                    buffer += c, ++p;
                } else if (c == '.' && state == 2) {
                    buffer += c, ++p, state = 3;
                } else if (c == '.') {
                    // A second point is an error, so 1.2.3 is refused, while 5. with nothing after
                    // the point passes.
                    code = EXP_ERR_DECIMAL_POINTS;
                } else if (c == 'e') {
                    // Only a small "e" starts an exponent. 2E3 is read as the number 2 followed by
                    // the name E3, which the parser then refuses because no operator stands
                    // between them.
                    buffer += c, ++p, state = 4;
                } else {
                    emitNumber();
                    state = 0;
                }
                continue;
            case 4:
                if (ExpIsDigit(c) || c == '+' || c == '-') buffer += c, ++p, state = 5;
                else code = EXP_ERR_EXPONENT;
                continue;
            case 5:
                if (ExpIsDigit(c)) {
                    // State 5 may have been entered by a sign alone, so the last character must be
                    // a digit: 2e+3 is a number, 2e+ an exponent error.
                    buffer += c, ++p;
                } else if (ExpIsDigit(buffer.back())) {
                    emitNumber();
                    state = 0;
                } else {
                    code = EXP_ERR_EXPONENT;
                }
                continue;
            case 6:
                // A quoted text must close on the line where it starts; line breaks inside it are
                // written as \n or \r.
                if (c == '\0') code = EXP_ERR_UNEXPECTED_END;
                else if (c == '\r' || c == '\n') code = EXP_ERR_STRING_LINES;
                else if (c == '"') emitText(EXP_TOKEN_STRING), state = 0, ++p;
                else if (c == '\\') state = 7, ++p;
                else buffer += c, ++p;
                continue;
            case 7:
                switch (c) {
                    case '"': case '\\': buffer += c; break;
                    case 'n': buffer += '\n'; break;
                    case 'r': buffer += '\r'; break;
                    case 't': buffer += '\t'; break;
                    case '\0': code = EXP_ERR_UNEXPECTED_END; break;
                    default: code = EXP_ERR_ESCAPE;
                }
                // The position moves on only after a known escape, so a backslash at the very end
                // cannot carry the scan past the terminating zero.
                if (code == 0) state = 6, ++p;
                continue;
        }
        break;  // the terminating zero in state 0
    }
    if (code == 0 && state != 0) code = EXP_ERR_UNEXPECTED_END;
    // A failed scan leaves no partial tokens behind that a caller could go on to parse.
    if (code != 0) {
        tokens.clear();
        symbols.Clear();
    }
    return code;
}

// ---------------------------------------------------------------- parser

namespace {

// A higher number binds tighter: or, then and, then plus and minus, then times and divide.
int ExpPrecedenceOf(int op) {
    switch (op) {
        case EXP_OP_OR: return 0;
        case EXP_OP_AND: return 1;
        case EXP_OP_ADD: case EXP_OP_SUBTRACT: return 2;
        default: return 3;
    }
}

// The -1 tells the parser that the token is no operator. It relies on the operator codes being
// zero or more, also because -1 marks a parenthesis on its operator stack.
int ExpOperatorOf(int kind) {
    switch (kind) {
        case EXP_TOKEN_PLUS: return EXP_OP_ADD;
        case EXP_TOKEN_MINUS: return EXP_OP_SUBTRACT;
        case EXP_TOKEN_TIMES: return EXP_OP_MULTIPLY;
        case EXP_TOKEN_DIVIDE: return EXP_OP_DIVIDE;
        case EXP_TOKEN_AND: return EXP_OP_AND;
        case EXP_TOKEN_OR: return EXP_OP_OR;
        default: return -1;
    }
}

bool ExpIsOperandToken(int kind) {
    return kind == EXP_TOKEN_IDENTIFIER || kind == EXP_TOKEN_NUMBER || kind == EXP_TOKEN_STRING ||
           kind == EXP_TOKEN_CONDITION;
}

// Reorders tokens into post-order with a stack of waiting operators (the shunting-yard method). It
// only borrows the tokens and symbols, which must outlive it.
struct ExpParser {
    const std::vector<ExpToken>& tokens;
    const ExpSymbolTable& symbols;

    // Parses tokens [begin, end) at `depth` levels of nesting into `tree`
    // (operators in post-order). Nesting is bounded, so recursion (only
    // into function arguments) is too.
    int Parse(std::size_t begin, std::size_t end, int depth, ExpTree& tree) {
        // START holds at the beginning and right after an opening parenthesis. It differs from
        // AFTER_OPERATOR only in allowing a leading sign.
        enum { START, AFTER_OPERAND, AFTER_OPERATOR } state = START;
        const int kOpen = -1;  // a parenthesis on the operator stack
        std::vector<int> ops;
        int open = 0;
        auto& out = tree.Nodes();
        auto pushOperator = [&](int op) {
            // Waiting operators that bind at least as tightly go out first. Equal precedence
            // counts, which makes operators group from the left: 8 - 3 - 2 becomes 8 3 - 2 - and
            // gives 3, not 7.
            while (!ops.empty() && ops.back() != kOpen && ExpPrecedenceOf(ops.back()) >= ExpPrecedenceOf(op)) {
                out.emplace_back();
                out.back().op = ops.back();
                ops.pop_back();
            }
            ops.push_back(op);
        };
        for (std::size_t i = begin; i < end; ++i) {
            const ExpToken& t = tokens[i];
            if (state == START || state == AFTER_OPERATOR) {
                if (t.kind == EXP_TOKEN_OPEN) {
                    // Function levels and open parentheses count together against the one limit,
                    // so mixing the two gains no extra depth.
                    if (depth + open + 1 > EXP_MAX_NESTING) return EXP_ERR_UNEXPECTED_TOKEN;
                    ops.push_back(kOpen);
                    ++open;
                    state = START;
                    continue;
                }
                if (ExpIsOperandToken(t.kind)) {
                    std::unique_ptr<ExpOperand> operand;
                    // The call takes i by reference: after a function it stands on the closing
                    // parenthesis, and the loop's own step then moves past the whole call.
                    int code = MakeOperand(i, end, depth + open, operand);
                    if (code != 0) return code;
                    out.emplace_back();
                    out.back().operand = std::move(operand);
                    state = AFTER_OPERAND;
                    continue;
                }
                // A sign is accepted only at START, so -3 and 2 * (-3) parse, while 2 * -3 and --3
                // do not.
                if (state == START && (t.kind == EXP_TOKEN_PLUS || t.kind == EXP_TOKEN_MINUS)) {
                    // A leading sign: 0 + x or 0 - x.
                    out.emplace_back();
                    out.back().operand.reset(new VariableOperand(std::unique_ptr<ExpVariable>(new NumericVar(0, ShipRuleUnit()))));
                    // The sign is pushed as an ordinary plus or minus, with that precedence: -2 *
                    // 3 becomes 0 2 3 * - and gives -6.
                    pushOperator(ExpOperatorOf(t.kind));
                    state = AFTER_OPERATOR;
                    continue;
                }
                return EXP_ERR_UNEXPECTED_TOKEN;
            }
            // After an operand.
            const int op = ExpOperatorOf(t.kind);
            if (op >= 0) {
                pushOperator(op);
                state = AFTER_OPERATOR;
                continue;
            }
            // A closing parenthesis without an open one, as in 1), falls through to the error
            // below.
            if (t.kind == EXP_TOKEN_CLOSE && open > 0) {
                // While open is above zero, a marker is on the stack, so this loop stops there.
                // The state remains AFTER_OPERAND, because a closed parenthesis counts as an
                // operand.
                while (ops.back() != kOpen) {
                    out.emplace_back();
                    out.back().op = ops.back();
                    ops.pop_back();
                }
                ops.pop_back();
                --open;
                continue;
            }
            return EXP_ERR_UNEXPECTED_TOKEN;
        }
        // Checked before the parentheses, so (1 + is reported as incomplete rather than as an
        // unexpected end.
        if (state == AFTER_OPERATOR) return EXP_ERR_INCOMPLETE;
        // A parenthesis never closed: the tokens ran out inside it.
        if (open > 0) return EXP_ERR_UNEXPECTED_END;
        // No parenthesis marker can be left at this point, so every entry is a real operator and
        // goes out from the top down.
        while (!ops.empty()) {
            out.emplace_back();
            out.back().op = ops.back();
            ops.pop_back();
        }
        return 0;
    }

    // The operand at token i; a function call consumes its arguments and
    // leaves i at its closing parenthesis.
    int MakeOperand(std::size_t& i, std::size_t end, int depth, std::unique_ptr<ExpOperand>& operand) {
        const ExpToken& t = tokens[i];
        switch (t.kind) {
            case EXP_TOKEN_NUMBER:
                operand.reset(new VariableOperand(
                    std::unique_ptr<ExpVariable>(new NumericVar(symbols.numbers[t.index], ShipRuleUnit()))));
                return 0;
            case EXP_TOKEN_STRING:
                operand.reset(new VariableOperand(std::unique_ptr<ExpVariable>(new StringVar(symbols.texts[t.index]))));
                return 0;
            case EXP_TOKEN_CONDITION:
                operand.reset(new ConditionOperand(symbols.conditions[t.index]));
                return 0;
            default: break;
        }
        // Only names get this far: the caller passes operand tokens, and the other kinds have
        // returned above.
        const std::string& name = symbols.texts[t.index];
        // A name is a function call only if an opening parenthesis follows directly; otherwise it
        // is a variable.
        if (i + 1 >= end || tokens[i + 1].kind != EXP_TOKEN_OPEN) {
            operand.reset(new VariableOperand(name));
            return 0;
        }
        if (depth + 1 > EXP_MAX_NESTING) return EXP_ERR_UNEXPECTED_TOKEN;
        // Arguments: split at the commas outside inner parentheses, up to the
        // matching ")".
        std::vector<std::unique_ptr<ExpTree>> arguments;
        std::size_t start = i + 2;
        // Counts the parentheses opened inside the call, so in f(g(1, 2), 3) the first comma
        // belongs to g and only the second separates arguments of f.
        int inner = 0;
        for (std::size_t j = i + 2; j < end; ++j) {
            const int kind = tokens[j].kind;
            if (kind == EXP_TOKEN_OPEN) {
                ++inner;
                continue;
            }
            if (kind == EXP_TOKEN_CLOSE && inner > 0) {
                --inner;
                continue;
            }
            if (inner > 0 || (kind != EXP_TOKEN_COMMA && kind != EXP_TOKEN_CLOSE)) continue;
            // An empty place before a comma is kept as a null argument, and nothing is added for
            // an empty place before the closing parenthesis: f() has no arguments, f(,x) has a
            // null and x, and f(x,) has x alone.
            if (kind == EXP_TOKEN_COMMA || j > start) {
                std::unique_ptr<ExpTree> argument;
                if (j > start) {
                    argument.reset(new ExpTree);
                    // An argument is parsed as an expression of its own, one level deeper and
                    // limited to its token range, so it may begin with a sign.
                    int code = Parse(start, j, depth + 1, *argument);
                    if (code != 0) return code;
                }
                arguments.push_back(std::move(argument));
            }
            start = j + 1;
            if (kind == EXP_TOKEN_CLOSE) {
                operand.reset(new FunctionOperand(name, std::move(arguments)));
                i = j;
                return 0;
            }
        }
        return EXP_ERR_UNEXPECTED_END;
    }
};

}  // namespace

// Condition, and, and or tokens are not produced by ExpTokenize; they enter through this function,
// in token lists that a caller puts together.
int ExpParseTokens(const std::vector<ExpToken>& tokens, const ExpSymbolTable& symbols,
                   std::unique_ptr<ExpTree>& tree) {
    tree.reset();
    // No tokens is a success with a null tree, so callers must test the tree as well as the code.
    if (tokens.empty()) return 0;
    std::unique_ptr<ExpTree> built(new ExpTree);
    ExpParser parser{tokens, symbols};
    int code = parser.Parse(0, tokens.size(), 0, *built);
    // The tree is handed over only when complete; after an error the caller holds null and the
    // partial tree is released.
    if (code == 0) tree = std::move(built);
    return code;
}

int ExpParseExpression(const char* text, std::unique_ptr<ExpTree>& tree) {
    tree.reset();
    std::vector<ExpToken> tokens;
    ExpSymbolTable symbols;
    int code = ExpTokenize(text, tokens, symbols);
    if (code != 0) return code;
    // Blank text is an error here, in contrast to ExpParseTokens, so a return of 0 from this
    // function comes with a tree.
    if (tokens.empty()) return EXP_ERR_EMPTY;
    return ExpParseTokens(tokens, symbols, tree);
}

}  // namespace Ship
}  // namespace Vemo
