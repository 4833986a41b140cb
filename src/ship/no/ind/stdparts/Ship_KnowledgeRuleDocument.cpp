/*
 * Turns the DOM tree of a rule file into categories and nested rules, runs a rule's statements and
 * finds rules again by name or path. Parsing goes from document to category to rule, and all three
 * levels share one parse context, whose current path, goal map and stack of rule levels follow the
 * element being read. Statements report declarations and results to that context, which works out
 * the variables a rule has to get from outside. Codes other than 0 stop the parse or the run at
 * once and go up to the caller.
 */
#include "ship/no/ind/stdparts/Ship_KnowledgeRuleDocument.h"

#include <cstring>

#include "ship/no/ind/stdparts/Ship_ShipRuleEngine.h"

namespace Vemo {
namespace Ship {

// The parsing functions below compare with literals of their own ("Rule", "name", "unit"), so
// changing a token here does not change what they accept.
const char* const ShipRuleToken::kKNOWLEDGERULES = "StandardPartFrameworkKnowledgeRules";
const char* const ShipRuleToken::kRULECATEGORY = "Category";
const char* const ShipRuleToken::kRULECATEGORYNAME = "name";
const char* const ShipRuleToken::kRULE = "Rule";
const char* const ShipRuleToken::kRULENAME = "name";
const char* const ShipRuleToken::kRULEDESCRIPTION = "description";
const char* const ShipRuleToken::kRULEVARIABLE = "Variable";
const char* const ShipRuleToken::kRULEVARIABLENAME = "name";
const char* const ShipRuleToken::kRULEVARIABLEVALUE = "value";
const char* const ShipRuleToken::kRULEVARIABLEDESCRIPTION = "description";
const char* const ShipRuleToken::kRULEVARIABLEOVERWRITE = "overwrite";
const char* const ShipRuleToken::kRULETRUE = "true";
const char* const ShipRuleToken::kRULEFALSE = "false";
const char* const ShipRuleToken::kRULERESULT = "Result";
const char* const ShipRuleToken::kRULERESULTNAME = "name";
const char* const ShipRuleToken::kRULERESULTVALUE = "value";
const char* const ShipRuleToken::kRULERESULTDESCRIPTION = "description";
const char* const ShipRuleToken::kRULEIF = "If";
const char* const ShipRuleToken::kRULEELIF = "Elif";
const char* const ShipRuleToken::kRULEELSE = "Else";
const char* const ShipRuleToken::kRULEIFCONDITIONGROUP = "ConditionGroup";
const char* const ShipRuleToken::kRULEIFCONDITION = "Condition";
const char* const ShipRuleToken::kRULEIFCONDITIONLOGIC = "Logic";
const char* const ShipRuleToken::kRULEIFCONDITIONLOGICRELATIONOP = "relation_op";
const char* const ShipRuleToken::kRULEIFCONDITIONLEFTEXP = "left_exp";
const char* const ShipRuleToken::kRULEIFCONDITIONRELATIONOP = "relation_op";
const char* const ShipRuleToken::kRULEIFCONDITIONRIGHTEXP = "right_exp";
const char* const ShipRuleToken::kRULELOGICGREATOREQUAL = ">=";
const char* const ShipRuleToken::kRULELOGICGREATOR = ">";
const char* const ShipRuleToken::kRULELOGICLESSEQUAL = "<=";
const char* const ShipRuleToken::kRULELOGICLESS = "<";
const char* const ShipRuleToken::kRULELOGICEQUAL = "==";
const char* const ShipRuleToken::kRULELOGICNOTEQUAL = "!=";
const char* const ShipRuleToken::kRULELOGICAND = "and";
const char* const ShipRuleToken::kRULELOGICOR = "or";
const char* const ShipRuleToken::kRULESWITCH = "Switch";
const char* const ShipRuleToken::kRULESWITCHEXPRESSION = "expression";
const char* const ShipRuleToken::kRULESWITCHCASE = "Case";
const char* const ShipRuleToken::kRULESWITCHCONDITION = "condition";
const char* const ShipRuleToken::kRULEACTION = "Action";
const char* const ShipRuleToken::kRULEACTIONNAME = "name";
const char* const ShipRuleToken::kRULEACTIONPARAM = "Param";
const char* const ShipRuleToken::kRULEACTIONPARAMVALUE = "value";
const char* const ShipRuleToken::kRULEEVALUATIONUNIT = "unit";
const char* const ShipRuleToken::kRULEUNIT = "unit";
const char* const ShipRuleToken::kRULEUNITENGLISH = "english";
const char* const ShipRuleToken::kRULEUNITMETRIC = "metric";
const char* const ShipRuleToken::kRULEGOALDELIMITER = "::";
const char* const ShipRuleToken::kRULEINPUTSTART = "$";
const char* const ShipRuleToken::kRULECHAINDELIMITER = "::";
const char* const ShipRuleToken::kRULEATTRINPUTSTRING = "string";
const char* const ShipRuleToken::kRULEJUDGEMENT = "Judgement";
const char* const ShipRuleToken::kRULEJUDGEMENTOK = "OK";

using namespace KnowledgeRuleXml;

namespace {

// Goals and chains use "::" as their delimiter, so a name such as "a::b" would be cut into two
// when split and is refused here.
bool KrIsValidRuleName(const std::string& name) { return !name.empty() && name.find("::") == std::string::npos; }

}  // namespace

// The multimap itself would accept equal pairs, so m_pairs decides whether one is new. Pairs must
// enter through this method, since the inherited emplace would bypass that record.
void KnowledgeRuleGoalMap::AddGoal(const std::string& name, const RulePath& path) {
    // Names and path elements hold no zero character, so the joined key
    // tells pairs apart.
    std::string key = name;
    // The separator goes before each path element: without it, name "ab" with path {"c"} and name
    // "a" with path {"bc"} would both give "abc", and the second pair would be dropped.
    for (const std::string& element : path) key.append(1, '\0').append(element);
    if (m_pairs.insert(key).second) emplace(name, path);
}

// ------------------------------------------------------------------ rule

KnowledgeRule::KnowledgeRule() = default;
KnowledgeRule::~KnowledgeRule() = default;

// Null removes the description, so GetDescription returns null; an empty text is kept as an empty
// text.
void KnowledgeRule::SetDescription(const char* description) {
    m_description.reset(description ? new std::string(description) : nullptr);
}

// Frees the nested rules too, so pointers obtained from GetRule or GetSubRules end here. The
// needed variables are not touched; ParseXmlNode empties them itself.
void KnowledgeRule::Clear() { m_statements.clear(); }

// Searches the direct statements only, in document order; a rule deeper down is reached by one
// call per level, as FindRuleByPath does.
KnowledgeRule* KnowledgeRule::GetRule(const char* name) const {
    if (!name) return nullptr;
    for (const auto& s : m_statements)
        if (KnowledgeRule* r = dynamic_cast<KnowledgeRule*>(s.get()))
            if (r->m_name == name) return r;
    return nullptr;
}

// The pointers are borrowed: this rule keeps ownership of its sub-rules.
void KnowledgeRule::GetSubRules(std::vector<KnowledgeRule*>& rules) const {
    rules.clear();
    for (const auto& s : m_statements)
        if (KnowledgeRule* r = dynamic_cast<KnowledgeRule*>(s.get())) rules.push_back(r);
}

// Passes on the references of all statements, nested rules included, without filtering out names
// declared inside; LeaveStatement does that filtering.
void KnowledgeRule::CollectGlobalVariable(const ExpReferenceCollector& collect) const {
    for (const auto& s : m_statements) s->CollectGlobalVariable(collect);
}

// Runs the statements in document order up to the first nonzero code. The rule's name stays on the
// frame's working path meanwhile, so NoteFailure gets the full path; a nested rule reports before
// the one around it. Without a frame the statements still run, but no path is kept and no failure
// noted.
int KnowledgeRule::ExecuteStatement(KnowledgeRuleExecContext* context) {
    RunningRuleFrame* frame = context->TopFrame();
    if (frame) frame->m_workingPath.push_back(m_name);
    int code = 0;
    for (const auto& s : m_statements)
        if ((code = s->Execute(context)) != 0) break;
    // The innermost rule a failure happens in is the one to name.
    if (code != 0 && frame) context->NoteFailure(code, frame->m_workingPath);
    if (frame && !frame->m_workingPath.empty()) frame->m_workingPath.pop_back();
    return code;
}

// The output is emptied first and filled only on success, so a caller never sees a half-parsed
// rule.
int KnowledgeRule::ParseRuleElement(XERCES_DOM_node* node, KnowledgeRuleParseContext* context,
                                    std::unique_ptr<KnowledgeRule>& rule) {
    rule.reset();
    if (!HasAttribute(node, "name")) return KR_ERR_RULE_NAME;
    const std::string name = Attribute(node, "name");
    if (!KrIsValidRuleName(name)) return KR_ERR_RULE_NAME;
    std::unique_ptr<KnowledgeRule> made(new KnowledgeRule);
    // EnterStatement copies the name into the current path, so it must be set before the parse
    // starts.
    made->SetName(name.c_str());
    int code = made->Parse(node, context);
    if (code == 0) rule = std::move(made);
    return code;
}

int KnowledgeRule::ParseXmlNode(XERCES_DOM_node* node, KnowledgeRuleParseContext* context) {
    Clear();
    m_needed.clear();
    KnowledgeRuleParseContextImpl* impl = dynamic_cast<KnowledgeRuleParseContextImpl*>(context);
    // The context holds a pointer to m_needed from here until CloseRuleLevel. That is why errors
    // below are carried in the code variable instead of returning early.
    if (impl) impl->OpenRuleLevel(&m_needed);
    int code = 0;
    if (!CheckAttributes(node, {"name"}, {"description"})) code = KR_ERR_RULE;
    if (code == 0 && HasAttribute(node, "description")) SetDescription(Attribute(node, "description").c_str());
    if (code == 0) {
        for (XERCES_DOM_node* child : ChildElements(node)) {
            std::unique_ptr<KnowledgeRuleStatement> statement;
            if (NameOf(child) == "Rule") {
                std::unique_ptr<KnowledgeRule> rule;
                if ((code = ParseRuleElement(child, context, rule)) != 0) break;
                // Sibling rules need distinct names, because a path identifies a rule by name
                // alone and GetRule would return only the first.
                if (GetRule(rule->GetName())) {
                    code = KR_ERR_RULE_NAME;
                    break;
                }
                statement = std::move(rule);
            } else if ((code = CreateStatement(child, context, statement)) != 0) {
                break;
            }
            m_statements.push_back(std::move(statement));
        }
    }
    // A copy is needed because the context goes on changing its path as the parse moves on.
    if (code == 0 && impl) m_rulePath.reset(new RulePath(impl->CurrentPath()));
    if (impl) impl->CloseRuleLevel();
    return code;
}

// -------------------------------------------------------------- category

KnowledgeRuleCategory::KnowledgeRuleCategory() = default;
KnowledgeRuleCategory::~KnowledgeRuleCategory() = default;

// m_byName points into the rules that m_rules owns, so the two are emptied together, the borrowed
// pointers first.
void KnowledgeRuleCategory::Clear() {
    m_byName.clear();
    m_rules.clear();
}

KnowledgeRule* KnowledgeRuleCategory::GetRule(const char* name) const {
    if (!name) return nullptr;
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

// Fills the rules in document order and indexes them by name. The name must be set beforehand,
// since it becomes the second element of every rule path below.
int KnowledgeRuleCategory::ParseCategoryNode(XERCES_DOM_node* node, KnowledgeRuleParseContext* context) {
    Clear();
    if (!CheckAttributes(node, {"name"}, {})) return KR_ERR_CATEGORY;
    KnowledgeRuleParseContextImpl* impl = dynamic_cast<KnowledgeRuleParseContextImpl*>(context);
    if (impl) {
        impl->CurrentPath().push_back(m_name);
        // Results found while this category is parsed go into its own map. Failures in the loop
        // break instead of returning, so that the map is detached and the path restored for the
        // next category.
        impl->SetGoalMap(&m_goalMap);
    }
    int code = 0;
    for (XERCES_DOM_node* child : ChildElements(node)) {
        if (NameOf(child) != "Rule") {
            code = KR_ERR_CATEGORY;
            break;
        }
        std::unique_ptr<KnowledgeRule> rule;
        if ((code = KnowledgeRule::ParseRuleElement(child, context, rule)) != 0) break;
        if (GetRule(rule->GetName())) {
            code = KR_ERR_RULE_NAME;
            break;
        }
        // The pointer is taken before ownership moves to m_rules. It stays valid when the vector
        // grows, as only the owning pointers move, not the rules.
        m_byName.emplace(rule->GetName(), rule.get());
        m_rules.push_back(std::move(rule));
    }
    if (impl) {
        impl->CurrentPath().pop_back();
        impl->SetGoalMap(nullptr);
    }
    return code;
}

// -------------------------------------------------------------- document

KnowledgeRuleDocument::KnowledgeRuleDocument() = default;
KnowledgeRuleDocument::~KnowledgeRuleDocument() = default;

void KnowledgeRuleDocument::SetPath(const char* path) { m_path.reset(path ? new std::string(path) : nullptr); }

KnowledgeRuleCategory* KnowledgeRuleDocument::GetCategory(const char* name) const {
    if (!name) return nullptr;
    auto it = m_categories.find(name);
    return it == m_categories.end() ? nullptr : it->second.get();
}

// SetPath has to come first, because the path is copied into the context as the first element of
// every rule path. A null root gives an empty document and code 0. After a failure, the categories
// completed before it remain.
int KnowledgeRuleDocument::ParseDocNode(XERCES_DOM_node* root) {
    m_categories.clear();
    if (!root) return 0;
    if (!CheckAttributes(root, {}, {"unit"})) return KR_ERR_ROOT_DEFINITION;
    // A unit system the format does not name is refused rather than
    // guessed: the document would compute in units nobody asked for.
    int system = ShipRuleUnit::SYSTEM_METRIC;
    // Without the attribute the document is metric.
    if (HasAttribute(root, "unit")) {
        const std::string unit = Attribute(root, "unit");
        if (unit == "english") system = ShipRuleUnit::SYSTEM_ENGLISH;
        else if (unit != "metric") return KR_ERR_ROOT_DEFINITION;
    }
    // The context only borrows the unit, which the document owns.
    m_evaUnit.reset(ShipRuleEvaluationUnit::CreateEvaluationUnit(system));
    KnowledgeRuleParseContextImpl context(GetPath(), m_evaUnit.get());
    for (XERCES_DOM_node* child : ChildElements(root)) {
        if (NameOf(child) != "Category") return KR_ERR_CATEGORY;
        const std::string name = Attribute(child, "name");
        // Category names are keys of the map and path elements, so a missing, malformed or
        // repeated one ends the parse.
        if (!KrIsValidRuleName(name) || m_categories.count(name)) return KR_ERR_CATEGORY_NAME;
        std::unique_ptr<KnowledgeRuleCategory> category(new KnowledgeRuleCategory);
        category->SetName(name.c_str());
        int code = category->ParseCategoryNode(child, &context);
        if (code != 0) return code;
        m_categories.emplace(name, std::move(category));
    }
    return 0;
}

// --------------------------------------------------------- parse context

KnowledgeRuleParseContextImpl::KnowledgeRuleParseContextImpl(const char* documentPath,
                                                             const ShipRuleEvaluationUnit* unit)
    : m_unit(unit) {
    // An element is pushed even for a null path, to keep positions fixed: document at 0, category
    // at 1, top-level rule at 2.
    m_path.push_back(documentPath ? documentPath : "");
}

KnowledgeRuleParseContextImpl::~KnowledgeRuleParseContextImpl() = default;

// Looks through the open scopes but not the cache, so declarations of the statement still being
// parsed do not count yet.
bool KnowledgeRuleParseContextImpl::Level::Declares(const std::string& name) const {
    for (const auto& scope : scopes)
        if (scope.count(name)) return true;
    return false;
}

// Acts on the innermost level, so EnterStatement must have pushed this rule's level before;
// otherwise the enclosing rule's set would be replaced.
void KnowledgeRuleParseContextImpl::OpenRuleLevel(std::unordered_set<std::string>* needed) {
    if (m_levels.empty()) return;
    m_levels.back().needed = needed;
    m_levels.back().cache.clear();
}

void KnowledgeRuleParseContextImpl::CloseRuleLevel() {
    if (m_levels.empty()) return;
    m_levels.back().needed = nullptr;
    m_levels.back().cache.clear();
}

// Each open rule has its own level, holding only what was declared since that rule began. If an
// outer rule declares x and an inner rule then reads it, x is needed by the inner rule but not by
// the outer one. The new level is added before the scopes, so it also gets a scope for the rule
// itself.
void KnowledgeRuleParseContextImpl::EnterStatement(KnowledgeRuleStatement* statement) {
    if (KnowledgeRule* rule = dynamic_cast<KnowledgeRule*>(statement)) {
        m_path.push_back(rule->GetName());
        m_levels.emplace_back();
    }
    if (statement->IsScopeStatement())
        for (Level& level : m_levels) level.scopes.emplace_back();
}

// A rule's own level goes first, so the collection below serves only the rules around it. The path
// never loses its document element.
void KnowledgeRuleParseContextImpl::LeaveStatement(KnowledgeRuleStatement* statement) {
    if (dynamic_cast<KnowledgeRule*>(statement)) {
        if (m_path.size() > 1) m_path.pop_back();
        if (!m_levels.empty()) m_levels.pop_back();
    }
    // References are checked before the cached declarations become visible. For a variable x whose
    // value is x + 1, with no earlier x, the x it reads is therefore recorded as needed.
    statement->CollectGlobalVariable([this](const std::string& name) {
        for (Level& level : m_levels)
            if (level.needed && !level.Declares(name)) level.needed->insert(name);
    });
    // From here on, later statements in the same scope see the names as declared. This precedes
    // the removal of scopes, so what a scope statement itself declares ends with it.
    for (Level& level : m_levels) {
        if (!level.scopes.empty()) level.scopes.back().insert(level.cache.begin(), level.cache.end());
        level.cache.clear();
    }
    if (statement->IsScopeStatement())
        for (Level& level : m_levels)
            if (!level.scopes.empty()) level.scopes.pop_back();
}

// An overwriting declaration of a visible name adds nothing, as the name already belongs to an
// open scope. The check is made per level, since a name visible to an outer rule can be unknown to
// an inner one.
void KnowledgeRuleParseContextImpl::DeclareVariable(const std::string& name, bool overwrite) {
    for (Level& level : m_levels)
        if (!overwrite || !level.Declares(name)) level.cache.insert(name);
}

// The current path at this moment names the rule around the result. Outside a category no map is
// set and nothing is recorded.
void KnowledgeRuleParseContextImpl::RegisterGoal(const std::string& resultName) {
    if (m_goalMap) m_goalMap->AddGoal(resultName, m_path);
}

// ------------------------------------------------------------- utilities

void Ship_ShipRuleSplitString(const char* text, const char* delimiter, std::vector<std::string>& out) {
    out.clear();
    if (!text || !delimiter) return;
    const std::string t(text), d(delimiter);
    // An empty delimiter would be found at the same position forever, so the whole text is
    // returned as one piece.
    if (d.empty()) {
        out.push_back(t);
        return;
    }
    std::size_t start = 0;
    for (std::size_t at; (at = t.find(d, start)) != std::string::npos; start = at + d.size())
        out.push_back(t.substr(start, at - start));
    // The rest after the last delimiter is always added: "a::b" gives "a" and "b", "a::" gives "a"
    // and an empty piece, and an empty text gives one empty piece.
    out.push_back(t.substr(start));
}

// Needs at least document, category and rule; each further element steps into a sub-rule, so {doc,
// cat, r, s} finds s directly inside r. The first name not found ends the walk with null. The rule
// returned still belongs to its document.
KnowledgeRule* FindRuleByPath(const ShipRuleEngine* engine, const RulePath& path) {
    if (!engine || path.size() < 3) return nullptr;
    KnowledgeRuleDocument* doc = engine->GetRuleDocument(path[0].c_str());
    KnowledgeRuleCategory* category = doc ? doc->GetCategory(path[1].c_str()) : nullptr;
    KnowledgeRule* rule = category ? category->GetRule(path[2].c_str()) : nullptr;
    for (std::size_t i = 3; rule && i < path.size(); ++i) rule = rule->GetRule(path[i].c_str());
    return rule;
}

}  // namespace Ship
}  // namespace Vemo
