#include "ship/no/ind/stdparts/Ship_KnowledgeRuleStatement.h"

#include <cstring>

#include "ship/no/ind/core/ship_utils_config.h"
#include "ship/no/ind/stdparts/Ship_KnowledgeRuleExecResult.h"
#include "ship/no/ind/stdparts/Ship_ShipRuleEngine.h"
#include "vemo/error.h"

namespace Vemo {
namespace Ship {

// ------------------------------------------------------------ XML helpers

namespace KnowledgeRuleXml {

std::vector<XERCES_DOM_node*> ChildElements(XERCES_DOM_node* node) {
    std::vector<XERCES_DOM_node*> out;
    for (XERCES_DOM_node* c = pvtbl_zanxml->ask_first_child(node); c; c = pvtbl_zanxml->ask_next_sibling(c))
        if (pvtbl_zanxml->ask_node_type(c) == ZANXML_ELEMENT_NODE) out.push_back(c);
    return out;
}

std::string NameOf(XERCES_DOM_node* node) { return pvtbl_zanxml->ask_node_name(node); }

bool HasAttribute(XERCES_DOM_node* node, const char* name) { return pvtbl_zanxml->has_attribute(node, name); }

std::string Attribute(XERCES_DOM_node* node, const char* name) { return pvtbl_zanxml->ask_attribute(node, name); }

bool CheckAttributes(XERCES_DOM_node* node, std::initializer_list<const char*> required,
                     std::initializer_list<const char*> optional) {
    int expected = 0;
    for (const char* r : required) {
        if (!HasAttribute(node, r)) return false;
        ++expected;
    }
    for (const char* o : optional)
        if (HasAttribute(node, o)) ++expected;
    return pvtbl_zanxml->ask_attribute_count(node) == expected;
}

bool HasChildElements(XERCES_DOM_node* node) {
    for (XERCES_DOM_node* c = pvtbl_zanxml->ask_first_child(node); c; c = pvtbl_zanxml->ask_next_sibling(c))
        if (pvtbl_zanxml->ask_node_type(c) == ZANXML_ELEMENT_NODE) return true;
    return false;
}

}  // namespace KnowledgeRuleXml

using namespace KnowledgeRuleXml;

namespace {

bool KrIsConditionElement(const std::string& name) {
    return name == "ConditionGroup" || name == "Condition" || name == "Logic";
}

// The tokens of one condition element; groups nest at most EXP_MAX_NESTING
// deep.
int KrConditionTokens(XERCES_DOM_node* node, std::vector<ExpToken>& tokens, ExpSymbolTable& symbols, int depth) {
    const std::string name = NameOf(node);
    if (name == "ConditionGroup") {
        if (depth >= EXP_MAX_NESTING) return EXP_ERR_UNEXPECTED_TOKEN;
        if (!CheckAttributes(node, {}, {})) return KR_ERR_CONDITION;
        tokens.push_back({EXP_TOKEN_OPEN, -1});
        for (XERCES_DOM_node* child : ChildElements(node)) {
            if (!KrIsConditionElement(NameOf(child))) return KR_ERR_CONDITION;
            int code = KrConditionTokens(child, tokens, symbols, depth + 1);
            if (code != 0) return code;
        }
        tokens.push_back({EXP_TOKEN_CLOSE, -1});
        return 0;
    }
    if (name == "Condition") {
        if (!CheckAttributes(node, {"left_exp", "relation_op", "right_exp"}, {}) || HasChildElements(node))
            return KR_ERR_CONDITION;
        static const char* const kOps[] = {"<", "<=", ">", ">=", "==", "!="};
        const std::string op = Attribute(node, "relation_op");
        int code = -1;
        for (int i = 0; i < 6; ++i)
            if (op == kOps[i]) code = i;
        if (code < 0) return KR_ERR_CONDITION;
        auto condition = std::make_shared<RuleCondition>();
        condition->op = code;
        int rc = ExpParseExpression(Attribute(node, "left_exp").c_str(), condition->left);
        if (rc == 0) rc = ExpParseExpression(Attribute(node, "right_exp").c_str(), condition->right);
        if (rc != 0) return rc;
        symbols.conditions.push_back(condition);
        tokens.push_back({EXP_TOKEN_CONDITION, static_cast<int>(symbols.conditions.size() - 1)});
        return 0;
    }
    if (name == "Logic") {
        if (!CheckAttributes(node, {"relation_op"}, {}) || HasChildElements(node)) return KR_ERR_CONDITION;
        const std::string op = Attribute(node, "relation_op");
        if (op == "and") tokens.push_back({EXP_TOKEN_AND, -1});
        else if (op == "or") tokens.push_back({EXP_TOKEN_OR, -1});
        else return KR_ERR_CONDITION;
        return 0;
    }
    return KR_ERR_CONDITION;
}

// The run of condition elements starting at children[i], parsed into a
// tree; i is left after the run.
int KrParseConditionRun(const std::vector<XERCES_DOM_node*>& children, std::size_t& i, std::unique_ptr<ExpTree>& tree) {
    std::vector<ExpToken> tokens;
    ExpSymbolTable symbols;
    for (; i < children.size() && KrIsConditionElement(NameOf(children[i])); ++i) {
        int code = KrConditionTokens(children[i], tokens, symbols, 0);
        if (code != 0) return code;
    }
    return ExpParseTokens(tokens, symbols, tree);
}

// The unit of a Variable or Result: its "unit" attribute's type in the
// document's measure for it, a length without the attribute.
int KrStatementUnit(XERCES_DOM_node* node, KnowledgeRuleParseContext* context, ShipRuleUnit& unit) {
    int type = 0;
    if (HasAttribute(node, "unit")) {
        type = ShipRuleUnit::GetUnitTypeFromString(Attribute(node, "unit").c_str());
        if (type == ShipRuleUnit::UNRECOGNISED) return KR_ERR_VARIABLE;
    }
    const ShipRuleEvaluationUnit* eval = context->GetEvaluationUnit();
    unit = ShipRuleUnit(type, eval ? eval->GetMeasureTypeForUnit(type) : 0);
    return 0;
}

std::unique_ptr<std::string> KrOptionalText(XERCES_DOM_node* node, const char* name) {
    if (!HasAttribute(node, name)) return nullptr;
    return std::unique_ptr<std::string>(new std::string(Attribute(node, name)));
}

// A numeric value fitted to a statement's unit: converted when it carries a
// type, and given the statement's unit either way.
int KrFitToUnit(ExpVariable* value, const ShipRuleUnit& unit) {
    NumericVar* n = dynamic_cast<NumericVar*>(value);
    if (!n) return 0;
    if (n->GetUnit().GetUnitType() != ShipRuleUnit::UNITLESS) {
        double converted = 0;
        int code = ShipRuleUnit::Convert(n->GetValue(), n->GetUnit(), unit, converted);
        if (code != 0) return code;
        n->SetValue(converted);
    }
    n->SetUnit(unit);
    return 0;
}

const ShipRuleEvaluationUnit& StatementEvaluationUnitOf(KnowledgeRuleExecContext* context) {
    static const std::unique_ptr<ShipRuleEvaluationUnit> metric(
        ShipRuleEvaluationUnit::CreateEvaluationUnit(ShipRuleUnit::SYSTEM_METRIC));
    const ShipRuleEvaluationUnit* unit = context->GetEvaluationUnit();
    return unit ? *unit : *metric;
}

// The file a rule names for ExecuteRule: a dataset name as it is; a file
// name relative to the folder of the calling document, and never one that
// leaves it, which is refused and noted. Leaving is judged on the real
// paths, once every link is followed: a link in the folder to a file or
// folder elsewhere leaves it as surely as ".." does. A document from a
// dataset has no folder, so it calls no file by name.
bool KrResolveCalledFile(const std::string& caller, const std::string& name, std::string& file) {
    auto isDataset = [](const std::string& n) { return n.size() > 2 && n.compare(0, 3, "@DB") == 0; };
    if (isDataset(name)) {
        file = name;
        return true;
    }
    auto refuse = [&](const char* why) {
        ERROR_lprintf("A knowledge rule of %s calls the rule file %s, which %s; refused\n", caller.c_str(),
                      name.c_str(), why);
        return false;
    };
    bool leaves = name.empty() || name[0] == '/';
    for (std::size_t start = 0; !leaves && start <= name.size();) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        leaves = name.compare(start, end - start, "..") == 0 && end - start == 2;
        start = end + 1;
    }
    if (leaves) return refuse("leaves its folder");
    if (isDataset(caller)) return refuse("is named beside a dataset, which has no folder");
    const std::size_t slash = caller.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : caller.substr(0, slash + 1);
    file = folder + name;
    switch (SHIP_UTILS_ask_real_place(file, folder.empty() ? "." : folder)) {
        case SHIP_UTILS_RealPlace::Missing: return refuse("does not exist");
        case SHIP_UTILS_RealPlace::Outside: return refuse("leads out of its folder");
        case SHIP_UTILS_RealPlace::Inside: break;
    }
    return true;
}

}  // namespace

// ------------------------------------------------------------- statement

KnowledgeRuleParseContext::~KnowledgeRuleParseContext() = default;
KnowledgeRuleStatement::~KnowledgeRuleStatement() = default;

void KnowledgeRuleStatement::CollectGlobalVariable(const ExpReferenceCollector&) const {}
int KnowledgeRuleStatement::ExecuteStatement(KnowledgeRuleExecContext*) { return 0; }
int KnowledgeRuleStatement::ParseXmlNode(XERCES_DOM_node*, KnowledgeRuleParseContext*) { return 0; }

int KnowledgeRuleStatement::Parse(XERCES_DOM_node* node, KnowledgeRuleParseContext* context) {
    context->EnterStatement(this);
    int code = ParseXmlNode(node, context);
    context->LeaveStatement(this);
    return code;
}

int KnowledgeRuleStatement::Execute(KnowledgeRuleExecContext* context) {
    const int depth = context->GetStatementDepth();
    if (depth >= KR_MAX_STATEMENT_DEPTH) return KR_ERR_RULE_CALLS_TOO_DEEP;
    struct Deeper {
        KnowledgeRuleExecContext* context;
        int depth;
        ~Deeper() { context->SetStatementDepth(depth); }
    } deeper{context, depth};
    context->SetStatementDepth(depth + 1);
    RunningRuleFrame* frame = IsScopeStatement() ? context->TopFrame() : nullptr;
    if (frame) frame->m_variableStack.emplace_front();
    int code = ExecuteStatement(context);
    // The frame is still the top one: every rule started inside has been
    // popped on its way out.
    if (frame && !frame->m_variableStack.empty()) frame->m_variableStack.pop_front();
    return code;
}

int KnowledgeRuleStatement::CreateStatement(XERCES_DOM_node* node, KnowledgeRuleParseContext* context,
                                            std::unique_ptr<KnowledgeRuleStatement>& statement) {
    statement.reset();
    const std::string name = NameOf(node);
    std::unique_ptr<KnowledgeRuleStatement> made;
    if (name == "Switch") made.reset(new KnowledgeRuleSwitchStatement);
    else if (name == "If") made.reset(new KnowledgeRuleIfStatement);
    else if (name == "Variable") made.reset(new KnowledgeRuleVariableStatement);
    else if (name == "Result") made.reset(new KnowledgeRuleResultStatement);
    else if (name == "Action") made.reset(new KnowledgeRuleActionStatement);
    else return KR_ERR_ELEMENT;
    int code = made->Parse(node, context);
    if (code == 0) statement = std::move(made);
    return code;
}

// ----------------------------------------------------------------- block

BlockStatement::~BlockStatement() = default;

void BlockStatement::CollectGlobalVariable(const ExpReferenceCollector& collect) const {
    for (const auto& s : m_statements) s->CollectGlobalVariable(collect);
}

int BlockStatement::ExecuteStatement(KnowledgeRuleExecContext* context) {
    for (const auto& s : m_statements) {
        int code = s->Execute(context);
        if (code != 0) return code;
    }
    return 0;
}

int BlockStatement::ParseXmlNode(XERCES_DOM_node* node, KnowledgeRuleParseContext* context) {
    std::unique_ptr<KnowledgeRuleStatement> statement;
    int code = CreateStatement(node, context, statement);
    if (code == 0) m_statements.push_back(std::move(statement));
    return code;
}

// -------------------------------------------------------------- Variable

KnowledgeRuleVariableStatement::~KnowledgeRuleVariableStatement() = default;

void KnowledgeRuleVariableStatement::CollectGlobalVariable(const ExpReferenceCollector& collect) const {
    if (m_value) m_value->CollectGlobalVariable(collect);
    if (m_overwrite) collect(m_name);
}

int KnowledgeRuleVariableStatement::ParseXmlNode(XERCES_DOM_node* node, KnowledgeRuleParseContext* context) {
    if (!CheckAttributes(node, {"name", "value"}, {"description", "overwrite", "unit"}) || HasChildElements(node))
        return KR_ERR_VARIABLE;
    m_description = KrOptionalText(node, "description");
    int code = KrStatementUnit(node, context, m_unit);
    if (code != 0) return code;
    if (HasAttribute(node, "overwrite")) {
        const std::string overwrite = Attribute(node, "overwrite");
        if (overwrite != "true" && overwrite != "false") return KR_ERR_VARIABLE;
        m_overwrite = overwrite == "true";
    }
    m_name = Attribute(node, "name");
    context->DeclareVariable(m_name, m_overwrite);
    return ExpParseExpression(Attribute(node, "value").c_str(), m_value);
}

int KnowledgeRuleVariableStatement::ExecuteStatement(KnowledgeRuleExecContext* context) {
    if (!m_value) return KR_ERR_VARIABLE;
    ExpVariable* v = nullptr;
    int code = m_value->Evaluate(context, &v);
    std::unique_ptr<ExpVariable> value(v);
    if (code != 0) return code;
    const bool visible = context->FindVariable(m_name) != nullptr;
    if (!m_overwrite && visible) return KR_ERR_VARIABLE_EXISTS;
    if (m_overwrite && !visible) return KR_ERR_OVERWRITE_MISSING;
    if ((code = KrFitToUnit(value.get(), m_unit)) != 0) return code;
    if (context->IsGlobalVariable(m_name)) {
        context->ReplaceGlobalVariable(m_name, std::move(value));
        return 0;
    }
    RunningRuleFrame* frame = context->TopFrame();
    // Local variables live in the frame of a rule started by the engine.
    if (!frame) return KR_ERR_VARIABLE;
    if (frame->m_variableStack.empty()) frame->m_variableStack.emplace_front();
    for (auto& scope : frame->m_variableStack) {
        auto it = scope.find(m_name);
        if (it != scope.end()) {
            it->second = std::move(value);
            return 0;
        }
    }
    frame->m_variableStack.front()[m_name] = std::move(value);
    return 0;
}

// ---------------------------------------------------------------- Result

KnowledgeRuleResultStatement::~KnowledgeRuleResultStatement() = default;

void KnowledgeRuleResultStatement::CollectGlobalVariable(const ExpReferenceCollector& collect) const {
    if (m_value) m_value->CollectGlobalVariable(collect);
}

int KnowledgeRuleResultStatement::ParseXmlNode(XERCES_DOM_node* node, KnowledgeRuleParseContext* context) {
    if (!CheckAttributes(node, {"name", "value"}, {"description", "unit"}) || HasChildElements(node))
        return KR_ERR_RESULT;
    int code = KrStatementUnit(node, context, m_unit);
    if (code != 0) return code;
    m_description = KrOptionalText(node, "description");
    m_name = Attribute(node, "name");
    if (m_name.empty() || m_name.find("::") != std::string::npos) return KR_ERR_RESULT_NAME;
    if ((code = ExpParseExpression(Attribute(node, "value").c_str(), m_value)) != 0) return code;
    context->RegisterGoal(m_name);
    return 0;
}

int KnowledgeRuleResultStatement::ExecuteStatement(KnowledgeRuleExecContext* context) {
    if (!m_value) return KR_ERR_RESULT;
    ExpVariable* v = nullptr;
    int code = m_value->Evaluate(context, &v);
    std::unique_ptr<ExpVariable> value(v);
    if (code != 0) return code;
    KnowledgeRuleExecResult* store = context->GetExecResult();
    if (!store) return 0;
    RunningRuleFrame* frame = context->TopFrame();
    const std::string chain = frame ? frame->m_workingPath.Join() : std::string();
    const char* description = m_description ? m_description->c_str() : nullptr;
    if (NumericVar* n = dynamic_cast<NumericVar*>(value.get())) {
        if ((code = KrFitToUnit(n, m_unit)) != 0) return code;
        store->AddResult(chain.c_str(), m_name.c_str(), n->GetValue(), n->GetUnit(), description);
        return 0;
    }
    if (StringVar* s = dynamic_cast<StringVar*>(value.get())) {
        store->AddResult(chain.c_str(), m_name.c_str(), s->GetValue().c_str(), description);
        return 0;
    }
    // A truth value is no result a caller could read back.
    return EXP_ERR_INVALID_OPERAND;
}

// -------------------------------------------------------------------- If

KnowledgeRuleIfStatement::~KnowledgeRuleIfStatement() = default;

void KnowledgeRuleIfStatement::CollectGlobalVariable(const ExpReferenceCollector& collect) const {
    for (const auto& b : m_branches) {
        if (b->condition) b->condition->CollectGlobalVariable(collect);
        b->body.CollectGlobalVariable(collect);
    }
}

int KnowledgeRuleIfStatement::ParseBranch(XERCES_DOM_node* node, KnowledgeRuleParseContext* context,
                                          IfConditionalStatement& branch) {
    if (pvtbl_zanxml->ask_attribute_count(node) != 0) return KR_ERR_IF;
    const std::vector<XERCES_DOM_node*> children = ChildElements(node);
    std::size_t i = 0;
    int code = KrParseConditionRun(children, i, branch.condition);
    if (code != 0) return code;
    for (; i < children.size(); ++i) {
        if (KrIsConditionElement(NameOf(children[i]))) return KR_ERR_IF;
        if ((code = branch.body.Parse(children[i], context)) != 0) return code;
    }
    return 0;
}

int KnowledgeRuleIfStatement::ParseXmlNode(XERCES_DOM_node* node, KnowledgeRuleParseContext* context) {
    m_branches.clear();
    int code = 0;
    if (pvtbl_zanxml->ask_attribute_count(node) != 0) code = KR_ERR_IF;
    const std::vector<XERCES_DOM_node*> children = ChildElements(node);
    m_branches.emplace_back(new IfConditionalStatement);
    enum { CONDITIONS, STATEMENTS, ELIFS, AFTER_ELSE } phase = CONDITIONS;
    for (std::size_t i = 0; code == 0 && i < children.size();) {
        const std::string name = NameOf(children[i]);
        if (KrIsConditionElement(name)) {
            if (phase != CONDITIONS) {
                code = KR_ERR_IF;
                break;
            }
            code = KrParseConditionRun(children, i, m_branches.front()->condition);
            phase = STATEMENTS;
            continue;
        }
        if (phase == AFTER_ELSE) {
            code = KR_ERR_IF;
            break;
        }
        if (name == "Elif" || name == "Else") {
            m_branches.emplace_back(new IfConditionalStatement);
            code = ParseBranch(children[i], context, *m_branches.back());
            const bool hasCondition = m_branches.back()->condition != nullptr;
            if (code == 0 && hasCondition != (name == "Elif")) code = KR_ERR_IF;
            phase = name == "Elif" ? ELIFS : AFTER_ELSE;
        } else {
            if (phase == ELIFS) {
                code = KR_ERR_IF;
                break;
            }
            std::unique_ptr<KnowledgeRuleStatement> statement;
            code = CreateStatement(children[i], context, statement);
            if (code == 0) m_branches.front()->body.Append(std::move(statement));
            phase = STATEMENTS;
        }
        ++i;
    }
    if (code == 0 && !m_branches.front()->condition) code = KR_ERR_IF;
    if (code != 0) m_branches.clear();
    return code;
}

int KnowledgeRuleIfStatement::ExecuteStatement(KnowledgeRuleExecContext* context) {
    for (const auto& b : m_branches) {
        bool taken = true;
        if (b->condition) {
            ExpVariable* v = nullptr;
            int code = b->condition->Evaluate(context, &v);
            std::unique_ptr<ExpVariable> value(v);
            if (code != 0) return code;
            const BooleanVar* truth = dynamic_cast<const BooleanVar*>(value.get());
            if (!truth) return EXP_ERR_INVALID_OPERAND;
            taken = truth->GetValue();
        }
        if (taken) return b->body.Execute(context);
    }
    return 0;
}

// ---------------------------------------------------------------- Switch

KnowledgeRuleSwitchStatement::~KnowledgeRuleSwitchStatement() = default;

void KnowledgeRuleSwitchStatement::CollectGlobalVariable(const ExpReferenceCollector& collect) const {
    if (m_expression) m_expression->CollectGlobalVariable(collect);
    for (const auto& c : m_cases) {
        if (c->condition) c->condition->CollectGlobalVariable(collect);
        c->body.CollectGlobalVariable(collect);
    }
}

int KnowledgeRuleSwitchStatement::ParseXmlNode(XERCES_DOM_node* node, KnowledgeRuleParseContext* context) {
    if (!CheckAttributes(node, {"expression"}, {})) return KR_ERR_SWITCH;
    int code = ExpParseExpression(Attribute(node, "expression").c_str(), m_expression);
    if (code != 0) return code;
    for (XERCES_DOM_node* child : ChildElements(node)) {
        if (NameOf(child) != "Case") return KR_ERR_SWITCH;
        if (!CheckAttributes(child, {"condition"}, {})) return KR_ERR_CASE;
        m_cases.emplace_back(new KnowledgeRuleCaseStatement);
        KnowledgeRuleCaseStatement& c = *m_cases.back();
        if ((code = ExpParseExpression(Attribute(child, "condition").c_str(), c.condition)) != 0) return code;
        for (XERCES_DOM_node* statement : ChildElements(child))
            if ((code = c.body.Parse(statement, context)) != 0) return code;
    }
    return 0;
}

int KnowledgeRuleSwitchStatement::ExecuteStatement(KnowledgeRuleExecContext* context) {
    if (!m_expression) return KR_ERR_SWITCH;
    ExpVariable* v = nullptr;
    int code = m_expression->Evaluate(context, &v);
    std::unique_ptr<ExpVariable> value(v);
    if (code != 0) return code;
    for (const auto& c : m_cases) {
        ExpVariable* cv = nullptr;
        if ((code = c->condition->Evaluate(context, &cv)) != 0) return code;
        std::unique_ptr<ExpVariable> caseValue(cv);
        bool equal = false;
        if ((code = value->Equal(*caseValue, equal, StatementEvaluationUnitOf(context))) != 0) return code;
        if (equal) return c->body.Execute(context);
    }
    return 0;
}

// ---------------------------------------------------------------- Action

KnowledgeRuleActionStatement::~KnowledgeRuleActionStatement() = default;

void KnowledgeRuleActionStatement::CollectGlobalVariable(const ExpReferenceCollector& collect) const {
    for (const auto& p : m_params)
        if (p) p->CollectGlobalVariable(collect);
}

int KnowledgeRuleActionStatement::ParseXmlNode(XERCES_DOM_node* node, KnowledgeRuleParseContext*) {
    if (!CheckAttributes(node, {"name"}, {})) return KR_ERR_ACTION;
    m_name = Attribute(node, "name");
    for (XERCES_DOM_node* child : ChildElements(node)) {
        if (NameOf(child) != "Param") return KR_ERR_ACTION;
        if (!CheckAttributes(child, {"value"}, {}) || HasChildElements(child)) return KR_ERR_PARAMETER;
        m_params.emplace_back();
        int code = ExpParseExpression(Attribute(child, "value").c_str(), m_params.back());
        if (code != 0) return code;
    }
    return 0;
}

int KnowledgeRuleActionStatement::ExecuteStatement(KnowledgeRuleExecContext* context) {
    if (m_name != "ExecuteRule" && m_name != "RequireVariable") return KR_ERR_ACTION_NAME;
    std::vector<std::string> values;
    for (const auto& p : m_params) {
        ExpVariable* v = nullptr;
        int code = p->Evaluate(context, &v);
        std::unique_ptr<ExpVariable> value(v);
        if (code != 0) return code;
        const StringVar* s = dynamic_cast<const StringVar*>(value.get());
        if (!s) return KR_ERR_ACTION_PARAMETER;
        values.push_back(s->GetValue());
    }
    if (m_name == "RequireVariable") {
        if (values.size() != 1) return KR_ERR_ACTION_PARAMETER;
        const std::vector<KnowledgeRuleExecListener*> listeners = context->GetListeners();
        for (KnowledgeRuleExecListener* l : listeners)
            if (l) l->OnRequireVariable(values[0].c_str(), context);
        return 0;
    }
    if (values.empty()) return KR_ERR_ACTION_PARAMETER;
    std::string file, category;
    std::size_t first = 0;
    if (values.size() >= 3) {
        RunningRuleFrame* frame = context->TopFrame();
        const std::string caller = frame && !frame->m_workingPath.empty() ? frame->m_workingPath[0] : std::string();
        if (!KrResolveCalledFile(caller, values[0], file))
            return KR_ERR_NO_FILE;
        category = values[1];
        first = 2;
    } else {
        RunningRuleFrame* frame = context->TopFrame();
        if (!frame || frame->m_workingPath.size() < 2) return KR_ERR_RULE_PATH;
        file = frame->m_workingPath[0];
        category = frame->m_workingPath[1];
    }
    std::vector<char*> names;
    for (std::size_t i = first; i < values.size(); ++i) names.push_back(&values[i][0]);
    names.push_back(nullptr);
    return ShipRuleEngine::GetEngine()->ExecuteRule(file.c_str(), category.c_str(), names.data(), context);
}

}  // namespace Ship
}  // namespace Vemo
