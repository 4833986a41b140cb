#include "ship/no/ind/stdparts/Ship_KnowledgeRuleExecContext.h"

#include <algorithm>

#include "ship/no/ind/stdparts/Ship_RuleExpression.h"

namespace Vemo {
namespace Ship {

std::string RulePath::Join() const {
    std::string out;
    for (std::size_t i = 0; i < size(); ++i) {
        if (i) out += "::";
        out += (*this)[i];
    }
    return out;
}

KnowledgeRuleExecListener::~KnowledgeRuleExecListener() = default;
KnowledgeRuleExecContext::~KnowledgeRuleExecContext() = default;

KnowledgeRuleExecContext* KnowledgeRuleExecContext::CreateKnowledgeRuleExecContext() {
    return new KnowledgeRuleExecContextImpl;
}

KnowledgeRuleExecContextImpl::KnowledgeRuleExecContextImpl() = default;
KnowledgeRuleExecContextImpl::~KnowledgeRuleExecContextImpl() = default;

int KnowledgeRuleExecContextImpl::AddGlobal(const char* name, std::unique_ptr<ExpVariable> value) {
    if (!name || !*name || m_globals.count(name)) return ERR_INVALID_VARIABLE_NAME;
    m_globals.emplace(name, std::move(value));
    return 0;
}

int KnowledgeRuleExecContextImpl::AddGlobalNumericVariable(const char* name, double value, const ShipRuleUnit& unit) {
    return AddGlobal(name, std::unique_ptr<ExpVariable>(new NumericVar(value, unit)));
}

int KnowledgeRuleExecContextImpl::AddGlobalStringVariable(const char* name, const char* value) {
    return AddGlobal(name, std::unique_ptr<ExpVariable>(new StringVar(value ? value : "")));
}

void KnowledgeRuleExecContextImpl::AddListener(KnowledgeRuleExecListener* listener) {
    m_listeners.push_back(listener);
}

void KnowledgeRuleExecContextImpl::RemoveListener(KnowledgeRuleExecListener* listener) {
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end()) m_listeners.erase(it);
}

ExpVariable* KnowledgeRuleExecContextImpl::FindVariable(const std::string& name) const {
    auto g = m_globals.find(name);
    if (g != m_globals.end()) return g->second.get();
    if (m_runningStack.empty()) return nullptr;
    for (const auto& scope : m_runningStack.back()->m_variableStack) {
        auto it = scope.find(name);
        if (it != scope.end()) return it->second.get();
    }
    return nullptr;
}

bool KnowledgeRuleExecContextImpl::IsGlobalVariable(const std::string& name) const { return m_globals.count(name) > 0; }

bool KnowledgeRuleExecContextImpl::IsRuleRunning(const RulePath& rule) const {
    for (const auto& frame : m_runningStack) {
        const RulePath& working = frame->m_workingPath;
        if (working.size() >= rule.size() && std::equal(rule.begin(), rule.end(), working.begin())) return true;
    }
    return false;
}

void KnowledgeRuleExecContextImpl::NoteFailure(int code, const RulePath& rule) {
    if (m_failure != 0 || code == 0) return;
    m_failure = code;
    m_failedRule = rule;
}

void KnowledgeRuleExecContextImpl::ReplaceGlobalVariable(const std::string& name, std::unique_ptr<ExpVariable> value) {
    m_globals[name] = std::move(value);
}

}  // namespace Ship
}  // namespace Vemo
