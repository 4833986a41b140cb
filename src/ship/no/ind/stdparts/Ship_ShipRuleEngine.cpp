/*
 * Finds, loads and runs knowledge rules kept in XML documents, and gathers the typed inputs they
 * start from. A run begins with a goal text, a rule path or a configured inference rule; the
 * rule's document is loaded first, the rule is picked from it, and Run executes it in a fresh
 * context. The innermost ExecuteRule surrounds a running rule with a frame and turns exceptions
 * into codes. One global engine keeps the parsed documents, keyed by the file name as given, and
 * the path of the last failed rule. Inference rules share one result object, so a later rule can
 * take an earlier one's result as input.
 */
#include "ship/no/ind/stdparts/Ship_ShipRuleEngine.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>

#include "ship/no/ind/core/ship_utils_pdm.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/error_convert.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

const char kEngineSource[] = "src/ship/no/ind/Ship_ShipRuleEngine";

// Host memory freed on the way out.
struct EngineHostText {
    // Owns its text and must not be copied: both copies would free the same block. Its address
    // goes to host calls that fill it in.
    char* text = nullptr;
    ~EngineHostText() { SM_free(text); }
};

// Strips one leading dollar sign, so "$d" and "d" name the same input. The name must not be null;
// an empty one comes back empty.
std::string EngineWithoutDollar(const char* name) { return name[0] == '$' ? std::string(name + 1) : std::string(name); }

}  // namespace

// ---------------------------------------------------------------- options

void ShipRuleLoadOption::DetectRuleLocationFromFileName(const char* name) {
    // The prefix is case-sensitive and "@DB" alone is enough: "@DB/rules" is fetched from PDM,
    // while "@db/rules" and a null name count as files.
    m_location = name && std::strlen(name) > 2 && !std::strncmp(name, "@DB", 3) ? LOCATION_PDM : LOCATION_FILE;
}

// ----------------------------------------------------------------- inputs

ShipRuleInput::~ShipRuleInput() = default;

// Searches both lists with the dollar sign removed, so a number and a text can never share a name.
// The comparison is case-sensitive. The name must not be null; the Add methods test that before
// they call.
bool ShipRuleInput::IsInputExist(const char* name) const {
    const std::string n = EngineWithoutDollar(name);
    for (const auto& i : m_numeric)
        if (i.first == n) return true;
    for (const auto& i : m_strings)
        if (i.first == n) return true;
    return false;
}

// The first input of a name wins: a later one, numeric or string, is dropped without a message.
// Callers that gather from several sources therefore depend on their order.
void ShipRuleInput::AddNumericInput(const char* name, double value, const ShipRuleUnit& unit) {
    if (!name || !*name || IsInputExist(name)) return;
    m_numeric.emplace_back(EngineWithoutDollar(name), NumericValue(value, unit, nullptr));
}

// A null value still makes an input, with an empty text; only a missing or already used name is
// refused.
void ShipRuleInput::AddStringInput(const char* name, const char* value) {
    if (!name || !*name || IsInputExist(name)) return;
    m_strings.emplace_back(EngineWithoutDollar(name), value ? value : "");
}

// Turns a value given as text into a typed input. The type is either the string type, compared
// without regard to case, or the unit text of a number. True says that the value could be
// converted, not that it was added: a name already in use is still dropped by the Add methods.
bool ShipRuleAddValueTextInput(const char* type, tag_t part, const char* name, const char* value,
                               ShipRuleInput& input) {
    if (!type || !name || !value) return false;
    if (!strcasecmp(type, ShipRuleToken::kRULEATTRINPUTSTRING)) {
        input.AddStringInput(name, value);
        return true;
    }
    double number = 0;
    try {
        // Evaluated in the context of the part, so the caller must pass the part the text belongs
        // to.
        EXP_ask_value_of_exp_str(part, value, &number);
    } catch (const Error::Exception& e) {
        // A value the host cannot read is no input, never a silent zero.
        ERROR_lprintf("Rule input %s: the value \"%s\" cannot be evaluated (%d): %s\n", name, value, e.askCode(),
                      e.askText().c_str());
        return false;
    }
    // The type text doubles as the unit. If no unit can be made of it the number is dropped as
    // well, since a number without its unit would be ambiguous to the rule.
    std::unique_ptr<ShipRuleUnit> unit(ShipRuleUnit::CreateFromPartAndUnitString(part, type));
    if (!unit) return false;
    input.AddNumericInput(name, number, *unit);
    return true;
}

IStdInteractionUIBinding::~IStdInteractionUIBinding() = default;

// Looks the value up under sourceName but stores it under name. Unlike ShipRuleAddValueTextInput
// it needs a part even for a string. No text from the binding means no input.
void IStdInteractionUIBinding::AddCachedValueToInput(const char* name, const char* sourceName, tag_t part,
                                                     const char* type, ShipRuleInput& input) const {
    if (!name || !*name || part == 0 || !type) return;
    EngineHostText value;
    // The text is freed here, so an implementation of GetRuleInputValue must return memory that
    // SM_free can release and that it no longer uses itself.
    value.text = GetRuleInputValue(sourceName);
    if (!value.text) return;
    ShipRuleAddValueTextInput(type, part, name, value.text, input);
}

// ----------------------------------------------------------------- engine

namespace {
// Shared by all callers of GetEngine: documents loaded for one of them stay loaded for the others,
// and each run started by goal or path overwrites the failed rule.
ShipRuleEngine g_shipRuleEngine;
}

ShipRuleEngine::ShipRuleEngine() = default;
ShipRuleEngine::~ShipRuleEngine() = default;

ShipRuleEngine* ShipRuleEngine::GetEngine() { return &g_shipRuleEngine; }

// Destroys the cached documents, so no pointer from GetRuleDocument and no rule taken from one may
// be used afterwards.
void ShipRuleEngine::Reset() {
    m_documents.clear();
    m_failedRule.clear();
}

// Reads the configured rule file and sets the matching location in the option. The caller frees
// the path with SM_free. It can stay null, which the ExecuteRule methods report as KR_ERR_NO_FILE.
// With a null path argument the option is left untouched too.
void ShipRuleEngine::RetrieveCustomerDefault(char** path, ShipRuleLoadOption& option) {
    if (!path) return;
    *path = nullptr;
    const int from = PMAN_ask_int("PMAN_Ship_StandardPartFramework_KnowledgeRules_retrieveFrom");
    // Both conditions are needed for PDM: a setting of 0 selects the file even while the manager
    // is active, and any setting is ignored while it is not.
    if (RTENV_ask_zanmanager_active() && from != 0) {
        option.SetRuleLocationType(ShipRuleLoadOption::LOCATION_PDM);
        // Only 1 names the managed file; any other value configures none.
        if (from == 1) *path = PMAN_ask_string("PMAN_Ship_StandardPartFramework_KnowledgeRules_JV");
        return;
    }
    option.SetRuleLocationType(ShipRuleLoadOption::LOCATION_FILE);
    // Only the expanded name goes to the caller; the raw setting is freed on return.
    EngineHostText read;
    read.text = PMAN_ask_string("PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN");
    *path = ENV_expand_name(read.text);
}

// The name must be spelled exactly as it was for LoadRuleFile, since no path is normalised. The
// engine keeps ownership; the pointer ends with an unload, a forced reload or Reset.
KnowledgeRuleDocument* ShipRuleEngine::GetRuleDocument(const char* name) const {
    if (!name) return nullptr;
    auto it = m_documents.find(name);
    return it == m_documents.end() ? nullptr : it->second.get();
}

void ShipRuleEngine::UnloadRuleDocument(const char* name) {
    if (name) m_documents.erase(name);
}

// Makes sure the document of that name is in the cache. A cached one is kept unless a reload is
// forced, so changes to the file go unnoticed until then. A null name returns 0 without loading
// anything.
int ShipRuleEngine::LoadRuleFile(const char* name, const ShipRuleLoadOption& option) {
    if (!name) return 0;
    if (GetRuleDocument(name)) {
        if (!option.GetForceReload()) return 0;
        // The old document goes before the new one is read: if the reload fails, none is cached
        // under this name.
        UnloadRuleDocument(name);
    }
    EngineHostText fetched;
    const char* local = nullptr;
    if (option.GetRuleLocationType() == ShipRuleLoadOption::LOCATION_PDM) {
        // A failed fetch leaves local null and ends in KR_ERR_NO_FILE below.
        if (ZANMGR_fetch_smart_rule_file(name, &fetched.text) == 0) local = fetched.text;
    } else if (option.GetRuleLocationType() == ShipRuleLoadOption::LOCATION_FILE) {
        local = name;
    }
    if (!local || !*local) return KR_ERR_NO_FILE;
    // The fetched copy is only read here: it goes once parsed, whatever
    // the outcome.
    struct RemoveCopy {
        // Null for a plain file, so the user's own rule file is never deleted. The guard is
        // declared after fetched, and so is destroyed before it, while the path text still exists.
        const char* path;
        ~RemoveCopy() {
            if (path) unlink(path);
        }
    } removeCopy{fetched.text};
    ZANXML_context_t context = pvtbl_zanxml->create_context("UTF-8");
    if (!context) ERROR_raise(kEngineSource, __LINE__, XML_ERR_NULL, "Unable to initialize DOM");
    // Declared after removeCopy, so the context is released before the fetched copy is deleted.
    // The root node belongs to this context and must not be used beyond this function.
    struct FreeContext {
        ZANXML_context_t context;
        ~FreeContext() { pvtbl_zanxml->free_context(context); }
    } freeContext{context};
    const int parsed = pvtbl_zanxml->parse_file(context, local);
    if (parsed != 0) {
        ERROR_lprintf("\n%s\n", pvtbl_zanxml->ask_error_text(context));
        // Callers can tell a file that is not there from one that cannot be parsed; the details go
        // only to the log.
        return parsed == XML_ERR_NO_FILE ? KR_ERR_NO_FILE : KR_ERR_PARSE;
    }
    XERCES_DOM_node* root = pvtbl_zanxml->ask_document_element(context);
    if (!root || pvtbl_zanxml->ask_node_name(root) != ShipRuleToken::kKNOWLEDGERULES) return KR_ERR_ROOT;
    // Held locally until parsing succeeds, so a half-read document never reaches the cache; the
    // early return deletes it.
    std::unique_ptr<KnowledgeRuleDocument> doc(new KnowledgeRuleDocument);
    doc->SetPath(name);
    int code = doc->ParseDocNode(root);
    if (code != 0) return code;
    m_documents[name] = std::move(doc);
    return 0;
}

// Runs one rule in an existing context; the other ExecuteRule methods end here. Refusals and
// exceptions are noted in the context with this path, while a code returned by the rule itself is
// passed on unchanged.
int ShipRuleEngine::ExecuteRule(KnowledgeRule* rule, const RulePath& path, KnowledgeRuleExecContext* context) const {
    if (!rule || !context) return KR_ERR_RULE_PATH;
    // Rules take no arguments: a rule that runs again while it runs, called
    // by itself or by a rule it called, would run the same way without end.
    int refused = 0;
    // Tested before the frame is pushed, so a refused call leaves the frames as they were.
    if (context->IsRuleRunning(path))
        refused = KR_ERR_RULE_CALLS_ITSELF;
    else if (context->FrameCount() >= KR_MAX_RULE_CALL_DEPTH)
        refused = KR_ERR_RULE_CALLS_TOO_DEEP;
    if (refused != 0) {
        context->NoteFailure(refused, path);
        return refused;
    }
    std::unique_ptr<RunningRuleFrame> frame(new RunningRuleFrame);
    // The working path is the rule's path without its last element: {file, category, A, R} gives
    // {file, category, A}.
    frame->m_workingPath = path;
    if (!frame->m_workingPath.empty()) frame->m_workingPath.pop_back();
    context->PushFrame(std::move(frame));
    // Pops the frame on each way out, including a rethrow. It stands outside the try block, so the
    // frame is still there when the handler notes the failure.
    struct PopFrame {
        KnowledgeRuleExecContext* context;
        ~PopFrame() { context->PopFrame(); }
    } pop{context};
    try {
        return rule->Execute(context);
    } catch (...) {
        // Converts whatever was thrown, which works only inside the handler. Errors the host wants
        // raised again leave as the original exception; others become the returned code.
        Error::Exception e = Error::ConvertCurrent();
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        context->NoteFailure(e.askCode(), path);
        return e.askCode();
    }
}

// Sets up a context for one run and discards it at the end. The rule must not be null; doc, result
// and listener are passed on as given, with a null listener left out.
int ShipRuleEngine::Run(KnowledgeRule* rule, const RulePath& path, const KnowledgeRuleDocument* doc,
                        const ShipRuleInput& input, KnowledgeRuleExecResult* result,
                        KnowledgeRuleExecListener* listener) {
    std::unique_ptr<KnowledgeRuleExecContext> context(KnowledgeRuleExecContext::CreateKnowledgeRuleExecContext());
    context->SetExecResult(result);
    if (listener) context->AddListener(listener);
    context->SetEvaluationUnit(doc ? doc->GetEvaluationUnit() : nullptr);
    for (const auto& n : input.GetNumericInput())
        context->AddGlobalNumericVariable(n.first.c_str(), n.second.GetValue(), n.second.GetUnit());
    // Numbers above are all passed on, but a text only if the rule reads it: the remaining texts
    // serve to choose a rule by its path, not as variables.
    for (const auto& s : input.GetStringInput())
        if (rule->IsNeededGlobalVariable(s.first)) context->AddGlobalStringVariable(s.first.c_str(), s.second.c_str());
    const int code = ExecuteRule(rule, path, context.get());
    // Must be copied out here, as the context that holds it is destroyed on return.
    if (code != 0) m_failedRule = context->GetFailedRule().Join();
    return code;
}

// The goal has exactly three pieces: file, category and goal name. An empty file piece stands for
// the configured rule file.
int ShipRuleEngine::ExecuteRule(const char* goal, const ShipRuleInput& input, KnowledgeRuleExecResult* result,
                                KnowledgeRuleExecListener* listener) {
    m_failedRule.clear();
    if (!goal) return KR_ERR_RULE_PATH;
    std::vector<std::string> pieces;
    Ship_ShipRuleSplitString(goal, ShipRuleToken::kRULEGOALDELIMITER, pieces);
    if (pieces.size() != 3) return KR_ERR_RULE_PATH;
    ShipRuleLoadOption option;
    std::string file = pieces[0];
    if (!file.empty()) {
        option.DetectRuleLocationFromFileName(file.c_str());
    } else {
        EngineHostText configured;
        RetrieveCustomerDefault(&configured.text, option);
        if (!configured.text || !*configured.text) return KR_ERR_NO_FILE;
        file = configured.text;
    }
    int code = LoadRuleFile(file.c_str(), option);
    if (code != 0) return code;
    KnowledgeRuleDocument* doc = GetRuleDocument(file.c_str());
    KnowledgeRuleCategory* category = doc ? doc->GetCategory(pieces[1].c_str()) : nullptr;
    if (!category) return KR_ERR_RULE_PATH;
    KnowledgeRule* chosen = nullptr;
    int candidates = 0;
    // Several rules can serve one goal, so the inputs have to decide between them.
    auto range = category->GetRuleGoalMap().equal_range(pieces[2]);
    for (auto it = range.first; it != range.second; ++it) {
        KnowledgeRule* rule = FindRuleByPath(this, it->second);
        if (!rule || !rule->GetRulePath()) continue;
        // String inputs the rule does not read name its path below the
        // category.
        RulePath wanted{file, pieces[1]};
        // Appended in the order the inputs were added, which therefore matters. For file F,
        // category C and the inputs material=steel, which the rule reads, and size=M12, which it
        // does not, the rule's path must equal {F, C, M12}. The list is rebuilt for each candidate
        // because each may read different inputs.
        for (const auto& s : input.GetStringInput())
            if (!rule->IsNeededGlobalVariable(s.first)) wanted.push_back(s.second);
        if (*rule->GetRulePath() == wanted) {
            chosen = rule;
            ++candidates;
        }
    }
    // Two matches are refused just like none, rather than running whichever comes first.
    if (candidates != 1) return KR_ERR_RULE_PATH;
    return Run(chosen, *chosen->GetRulePath(), doc, input, result, listener);
}

// Runs the rule at a full path whose first element is the file. If that element is empty, the
// configured file name is written into the caller's path, so the caller sees which file was used.
int ShipRuleEngine::ExecuteRule(RulePath* path, const ShipRuleInput& input, KnowledgeRuleExecResult* result,
                                KnowledgeRuleExecListener* listener) {
    m_failedRule.clear();
    if (!path || path->empty()) return KR_ERR_RULE_PATH;
    ShipRuleLoadOption option;
    if (!(*path)[0].empty()) {
        option.DetectRuleLocationFromFileName((*path)[0].c_str());
    } else {
        EngineHostText configured;
        RetrieveCustomerDefault(&configured.text, option);
        if (!configured.text || !*configured.text) return KR_ERR_NO_FILE;
        (*path)[0] = configured.text;
    }
    int code = LoadRuleFile((*path)[0].c_str(), option);
    if (code != 0) return code;
    KnowledgeRule* rule = FindRuleByPath(this, *path);
    if (!rule) return KR_ERR_RULE_PATH;
    return Run(rule, *path, GetRuleDocument((*path)[0].c_str()), input, result, listener);
}

// Runs a rule inside a context the caller already has, so it sees that context's variables and
// counts towards its call depth. A failure is reported through the context; the engine's failed
// rule is neither cleared nor set.
int ShipRuleEngine::ExecuteRule(const char* file, const char* category, char** const names,
                                KnowledgeRuleExecContext* context) {
    if (!file || !category || !names || !context) return KR_ERR_RULE_PATH;
    ShipRuleLoadOption option;
    option.DetectRuleLocationFromFileName(file);
    int code = LoadRuleFile(file, option);
    if (code != 0) return code;
    KnowledgeRuleDocument* doc = GetRuleDocument(file);
    // Set before the rule runs, so that its expressions are evaluated with the unit of its own
    // document.
    if (doc) context->SetEvaluationUnit(doc->GetEvaluationUnit());
    RulePath path{file, category};
    // The names end with a null pointer: {"A", "R", null} gives the path {file, category, A, R}.
    for (char* const* n = names; *n; ++n) path.push_back(*n);
    KnowledgeRule* rule = FindRuleByPath(this, path);
    if (!rule) return KR_ERR_RULE_PATH;
    return ExecuteRule(rule, path, context);
}

// -------------------------------------------------------------- inference

namespace {

// Gives 0 for a null object and for one that belongs to no part.
tag_t EnginePartTagOf(tag_t object) {
    PART_part* part = object ? PART_ask_part_of_object(object) : nullptr;
    return part ? OM_ask_object_tag(part) : 0;
}

// The object's attribute of the title, of any type, as a text; false when
// it has none.
bool EngineAttributeText(tag_t object, const char* title, std::string& text) {
    // The first attribute with the title decides, even if more follow.
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(object)) {
        if (a.title.str() != title) continue;
        char buffer[64];
        switch (a.value.GetType()) {
            case Attr::TYPE_INTEGER: std::snprintf(buffer, sizeof buffer, "%d", a.value.GetInteger()); text = buffer; break;
            case Attr::TYPE_REAL: text = FormatC("%lf", a.value.GetReal()); break;
            case Attr::TYPE_STRING: text = a.value.GetString().str(); break;
            // An attribute of another type counts as found with an empty text, so the caller does
            // not go on to look at the body.
            default: text.clear();
        }
        return true;
    }
    return false;
}

}  // namespace

// Collects the inputs the configuration describes, then runs the rule by path or by goal. An input
// whose source is missing is skipped and the rule still runs. When two definitions use the same
// name, the first that yields a value is kept.
int ShipRuleEngine::InferenceRule(const StandardPartXMLConfigParser::_stdInferRule* rule, InferenceRuleInput* in,
                                  KnowledgeRuleExecResult& result) {
    if (!rule || !in) return KR_ERR_RULE_PATH;
    ShipRuleInput input;
    for (int i = 0; i < rule->nInput; ++i) {
        const auto& def = rule->pInput[i];
        const char* name = def.strName.utf8_str();
        switch (def.nSourceType) {
            case 0: {  // EXP: an expression of the template part itself, never one it links to
                if (!in->m_templatePartTag) break;
                const EXP_expression* exp = EXP_ask_local_exp_of_var(in->m_templatePartTag, def.strSourceName.utf8_str());
                if (!exp) break;
                if (EXP_ask_type(exp) == EXP_TYPE_STRING) {
                    input.AddStringInput(name, EXP_ask_string_of_exp(exp).utf8_str());
                } else if (EXP_ask_type(exp) == EXP_TYPE_NUMBER) {
                    // Without a unit the number is left out, as for values given as text.
                    std::unique_ptr<ShipRuleUnit> unit(ShipRuleUnit::CreateFromExpression(OM_ask_object_tag(exp)));
                    if (unit) input.AddNumericInput(name, EXP_ask_value_of_exp(exp), *unit);
                }
                break;
            }
            case 1:  // UI
                if (in->m_uiBinding)
                    in->m_uiBinding->AddCachedValueToInput(name, def.strSourceName.utf8_str(), in->m_templatePartTag,
                                                           def.strType.utf8_str(), input);
                break;
            case 2: {  // ATTRIBUTE of a selected object
                const auto* info = in->m_configInfo;
                if (!info) break;
                // Selections are kept per kind, so the position counts the earlier records of the
                // same kind. With the kinds 0, 1, 0 and a match on the third record, kind is 0 and
                // position 1, which picks m_selObjs[1].
                int kind = -1, position = 0;
                for (int s = 0; s < info->nSelConfig && kind < 0; ++s) {
                    const auto& record = info->pSelConfig[s];
                    if (!strcasecmp(record.strName.utf8_str(), def.strSource.utf8_str())) {
                        kind = record.nSelType;
                        for (int t = 0; t < s; ++t) position += info->pSelConfig[t].nSelType == kind;
                    }
                }
                if (kind < 0) break;
                const std::vector<tag_t>& chosen = kind == 0 ? in->m_selObjs : in->m_selPlanes;
                // The user may have selected fewer objects than are configured; the input is then
                // skipped.
                tag_t object = position < static_cast<int>(chosen.size()) ? chosen[position] : 0;
                if (!object) break;
                std::string text;
                const char* title = def.strSourceName.utf8_str();
                bool found = EngineAttributeText(object, title, text);
                if (!found) {
                    // Without its own attribute a feature answers through the
                    // body it builds, a face or edge through its body; other
                    // objects have nothing to fall back on.
                    int type = OBJ_TYPE_NONE, subtype = 0;
                    OBJ_ask_type_and_subtype(object, &type, &subtype);
                    tag_t body = NULL_TAG;
                    if (type == OBJ_TYPE_FEATURE) {
                        if (FEATURE_RECORD* record = FREC_ask_frec_of_object(object)) body = FREC_ask_body(record);
                    } else if (type == OBJ_TYPE_SOLID_BODY && subtype != OBJ_SUBTYPE_BODY) {
                        body = TOPOL_ask_body(object);
                    }
                    // Also moves object to the body, so that the part determined below is the one
                    // of the object that really carries the attribute.
                    if (body) found = EngineAttributeText(object = body, title, text);
                }
                if (!found) break;
                // From here on object only serves to find the part in which the text is evaluated;
                // for an occurrence that is the part of its prototype.
                if (OCC_is_occurrence(object)) object = OCC_ask_prototype(object);
                ShipRuleAddValueTextInput(def.strType.utf8_str(), EnginePartTagOf(object), name, text.c_str(), input);
                break;
            }
            case 3: {  // CONST
                // Without a work part the part is 0; a string constant still gets through, as it
                // needs no evaluation.
                PART_part* work = CONTEXT_ask_work_part();
                ShipRuleAddValueTextInput(def.strType.utf8_str(), work ? OM_ask_object_tag(work) : 0, name,
                                          def.strValue.utf8_str(), input);
                break;
            }
            case 4: {  // RESULT: a value the caller knows, else an earlier result
                const char* source = def.strSourceName.utf8_str();
                bool known = false;
                for (std::size_t r = 0; r < in->m_resultNames.size() && !known; ++r) {
                    if (strcasecmp(in->m_resultNames[r].c_str(), source)) continue;
                    // A known name hides an earlier result even when it has no value: with the
                    // names {A, B} and the values {5}, source B yields no input at all.
                    known = true;
                    if (r < in->m_resultValues.size())
                        ShipRuleAddValueTextInput(def.strType.utf8_str(), in->m_templatePartTag, name,
                                                  in->m_resultValues[r].c_str(), input);
                }
                if (known) break;
                // The chain and description are not used, but GetResult hands them out and they
                // have to be freed.
                EngineHostText value, chain, description;
                if (result.IsStringResult(source)) {
                    if (result.GetResult(source, &value.text, &chain.text, &description.text))
                        input.AddStringInput(name, value.text);
                } else if (result.IsNumericResult(source)) {
                    double number = 0;
                    ShipRuleUnit unit;
                    if (result.GetResult(source, number, unit, &chain.text, &description.text))
                        input.AddNumericInput(name, number, unit);
                }
                break;
            }
            default: break;
        }
    }
    // A path needs at least file, category and one name; anything shorter means the rule is chosen
    // by its goal.
    if (rule->rulePath.size() < 3) return ExecuteRule(rule->strRuleGoal.utf8_str(), input, &result, nullptr);
    RulePath path;
    for (const UString& element : rule->rulePath) {
        const std::string e = element.str();
        if (e.empty() || e[0] != '$') {
            path.push_back(e);
            continue;
        }
        // Replaces "$name" by the text of that string input, ignoring case; inputs are stored
        // without the dollar sign, hence the + 1. With size=M12, {"", "Bolts", "$size"} becomes
        // {"", "Bolts", "M12"}. Numeric inputs are not considered, and an element without a match
        // adds nothing to the path.
        for (const auto& s : input.GetStringInput())
            if (!strcasecmp(s.first.c_str(), e.c_str() + 1)) {
                path.push_back(s.second);
                break;
            }
    }
    return ExecuteRule(&path, input, &result, nullptr);
}

// Runs the rules in configured order, which matters because a rule can read results of those
// before it. The first failure stops the sequence; results already stored remain. Without input or
// configuration there is nothing to do, and that counts as success.
int ShipRuleEngine::InferenceRule(InferenceRuleInput* input, KnowledgeRuleExecResult& result) {
    if (!input || !input->m_configInfo) return 0;
    for (int i = 0; i < input->m_configInfo->nInferRule; ++i) {
        int code = InferenceRule(&input->m_configInfo->pInferRule[i], input, result);
        if (code != 0) return code;
    }
    return 0;
}

}  // namespace Ship
}  // namespace Vemo
