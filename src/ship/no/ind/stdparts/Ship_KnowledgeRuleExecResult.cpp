#include "ship/no/ind/stdparts/Ship_KnowledgeRuleExecResult.h"

#include <cstring>

#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace {

char* HostCopy(const std::string& text) {
    auto* copy = static_cast<char*>(SM_alloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

template <typename Queue>
void DropChain(Queue& queue, const std::string& chain) {
    for (auto it = queue.begin(); it != queue.end(); ++it)
        if (it->second == chain) {
            queue.erase(it);
            return;
        }
}

}  // namespace

RuleResultValue::~RuleResultValue() = default;

void KnowledgeRuleExecResultChain::AddResult(const char* chain, double value, const ShipRuleUnit& unit,
                                             const char* description) {
    std::string key = chain ? chain : "";
    DropChain(m_numeric, key);
    m_numeric.emplace_front(NumericValue(value, unit, description), key);
}

void KnowledgeRuleExecResultChain::AddResult(const char* chain, const char* value, const char* description) {
    std::string key = chain ? chain : "";
    DropChain(m_strings, key);
    m_strings.emplace_front(StringValue(value ? value : "", description), key);
}

KnowledgeRuleExecResult::~KnowledgeRuleExecResult() {
    for (auto& entry : m_results) delete entry.second;
}

KnowledgeRuleExecResultChain* KnowledgeRuleExecResult::FindRuleChain(const char* name) const {
    auto it = m_results.find(name);
    return it == m_results.end() ? nullptr : it->second;
}

KnowledgeRuleExecResultChain* KnowledgeRuleExecResult::GetRuleChain(const char* name) {
    KnowledgeRuleExecResultChain*& chain = m_results[name];
    if (!chain) chain = new KnowledgeRuleExecResultChain;
    return chain;
}

void KnowledgeRuleExecResult::AddResult(const char* chain, const char* name, double value, const ShipRuleUnit& unit,
                                        const char* description) {
    if (!chain || !name) return;
    GetRuleChain(name)->AddResult(chain, value, unit, description);
}

void KnowledgeRuleExecResult::AddResult(const char* chain, const char* name, const char* value,
                                        const char* description) {
    if (!chain || !name || !value) return;
    GetRuleChain(name)->AddResult(chain, value, description);
}

bool KnowledgeRuleExecResult::GetResult(const char* name, double& value, ShipRuleUnit& unit, char** chain,
                                        char** description) const {
    const KnowledgeRuleExecResultChain* c = name ? FindRuleChain(name) : nullptr;
    if (!c || c->GetNumericResult().empty() || !chain || !description) return false;
    const auto& front = c->GetNumericResult().front();
    value = front.first.GetValue();
    unit = front.first.GetUnit();
    *chain = HostCopy(front.second);
    *description = HostCopy(front.first.GetDescription());
    return true;
}

bool KnowledgeRuleExecResult::GetResult(const char* name, char** value, char** chain, char** description) const {
    const KnowledgeRuleExecResultChain* c = name ? FindRuleChain(name) : nullptr;
    if (!c || c->GetStringResult().empty() || !value || !chain || !description) return false;
    const auto& front = c->GetStringResult().front();
    *value = HostCopy(front.first.GetValue());
    *chain = HostCopy(front.second);
    *description = HostCopy(front.first.GetDescription());
    return true;
}

bool KnowledgeRuleExecResult::IsNumericResult(const char* name) const {
    const KnowledgeRuleExecResultChain* c = name ? FindRuleChain(name) : nullptr;
    return c && !c->GetNumericResult().empty();
}

bool KnowledgeRuleExecResult::IsStringResult(const char* name) const {
    const KnowledgeRuleExecResultChain* c = name ? FindRuleChain(name) : nullptr;
    return c && !c->GetStringResult().empty();
}

}  // namespace Ship
}  // namespace Vemo
