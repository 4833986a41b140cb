// What a running knowledge rule works in: the global variables given as
// inputs, the stack of rules started by the engine (each with its own
// scopes of local variables and the path of the rule it runs), the
// evaluation unit of the document being run, the listeners of
// "RequireVariable" actions and the result store.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/stdparts/Ship_ShipRuleUnit.h"

namespace Vemo {
namespace Ship {

class ExpVariable;
class KnowledgeRuleExecContext;
class KnowledgeRuleExecResult;

// Document path, category, top-level rule, then the nested rules from the
// outermost inward.
class KEELFORM_EXPORT RulePath : public std::vector<std::string> {
public:
    using std::vector<std::string>::vector;
    // The elements joined with "::".
    std::string Join() const;
};

class KEELFORM_EXPORT KnowledgeRuleExecListener {
public:
    virtual ~KnowledgeRuleExecListener();
    virtual void OnRequireVariable(const char* name, KnowledgeRuleExecContext* context) = 0;
};

// One rule started by the engine: its scopes, innermost first, and the path
// of the rule executing in it.
struct KEELFORM_EXPORT RunningRuleFrame {
    typedef std::unordered_map<std::string, std::unique_ptr<ExpVariable>> Scope;
    std::deque<Scope> m_variableStack;
    RulePath m_workingPath;
};

class KEELFORM_EXPORT KnowledgeRuleExecContext {
public:
    enum { ERR_INVALID_VARIABLE_NAME = 3685310 };
    virtual ~KnowledgeRuleExecContext();
    // 0, or ERR_INVALID_VARIABLE_NAME for a null, empty or already global
    // name.
    virtual int AddGlobalNumericVariable(const char* name, double value, const ShipRuleUnit& unit) = 0;
    virtual int AddGlobalStringVariable(const char* name, const char* value) = 0;
    virtual KnowledgeRuleExecResult* GetExecResult() const = 0;
    virtual void SetExecResult(KnowledgeRuleExecResult* result) = 0;
    virtual void AddListener(KnowledgeRuleExecListener* listener) = 0;
    virtual void RemoveListener(KnowledgeRuleExecListener* listener) = 0;

    // The evaluation unit numeric operations use (not owned).
    virtual const ShipRuleEvaluationUnit* GetEvaluationUnit() const = 0;
    virtual void SetEvaluationUnit(const ShipRuleEvaluationUnit* unit) = 0;
    virtual const std::vector<KnowledgeRuleExecListener*>& GetListeners() const = 0;
    // The visible variable of the name: a global, else the innermost scope
    // of the top frame holding it; null when none.
    virtual ExpVariable* FindVariable(const std::string& name) const = 0;
    // Whether the name is a global variable; replaces a global's value.
    virtual bool IsGlobalVariable(const std::string& name) const = 0;
    virtual void ReplaceGlobalVariable(const std::string& name, std::unique_ptr<ExpVariable> value) = 0;
    // The running frames: the top one, null when none runs.
    virtual RunningRuleFrame* TopFrame() = 0;
    virtual void PushFrame(std::unique_ptr<RunningRuleFrame> frame) = 0;
    virtual void PopFrame() = 0;
    virtual std::size_t FrameCount() const = 0;
    // How deep statements run inside each other now, across every running
    // frame: a statement adds one while it runs.
    virtual int GetStatementDepth() const = 0;
    virtual void SetStatementDepth(int depth) = 0;
    // Whether the rule of the path runs now: a running frame works in it or
    // in a rule nested in it.
    virtual bool IsRuleRunning(const RulePath& rule) const = 0;

    // The first failure of the run and the rule it happened in (its rule
    // path); the rules it passes through on its way out keep it.
    virtual void NoteFailure(int code, const RulePath& rule) = 0;
    virtual const RulePath& GetFailedRule() const = 0;

    static KnowledgeRuleExecContext* CreateKnowledgeRuleExecContext();
};

class KEELFORM_EXPORT KnowledgeRuleExecContextImpl : public KnowledgeRuleExecContext {
public:
    KnowledgeRuleExecContextImpl();
    ~KnowledgeRuleExecContextImpl() override;
    int AddGlobalNumericVariable(const char* name, double value, const ShipRuleUnit& unit) override;
    int AddGlobalStringVariable(const char* name, const char* value) override;
    KnowledgeRuleExecResult* GetExecResult() const override { return m_result; }
    void SetExecResult(KnowledgeRuleExecResult* result) override { m_result = result; }
    void AddListener(KnowledgeRuleExecListener* listener) override;
    void RemoveListener(KnowledgeRuleExecListener* listener) override;
    const ShipRuleEvaluationUnit* GetEvaluationUnit() const override { return m_evaluationUnit; }
    void SetEvaluationUnit(const ShipRuleEvaluationUnit* unit) override { m_evaluationUnit = unit; }
    const std::vector<KnowledgeRuleExecListener*>& GetListeners() const override { return m_listeners; }
    ExpVariable* FindVariable(const std::string& name) const override;
    bool IsGlobalVariable(const std::string& name) const override;
    void ReplaceGlobalVariable(const std::string& name, std::unique_ptr<ExpVariable> value) override;
    RunningRuleFrame* TopFrame() override { return m_runningStack.empty() ? nullptr : m_runningStack.back().get(); }
    void PushFrame(std::unique_ptr<RunningRuleFrame> frame) override { m_runningStack.push_back(std::move(frame)); }
    void PopFrame() override {
        if (!m_runningStack.empty()) m_runningStack.pop_back();
    }
    std::size_t FrameCount() const override { return m_runningStack.size(); }
    int GetStatementDepth() const override { return m_statementDepth; }
    void SetStatementDepth(int depth) override { m_statementDepth = depth; }
    bool IsRuleRunning(const RulePath& rule) const override;
    void NoteFailure(int code, const RulePath& rule) override;
    const RulePath& GetFailedRule() const override { return m_failedRule; }

private:
    int AddGlobal(const char* name, std::unique_ptr<ExpVariable> value);

    KnowledgeRuleExecResult* m_result = nullptr;
    std::vector<KnowledgeRuleExecListener*> m_listeners;
    std::unordered_map<std::string, std::unique_ptr<ExpVariable>> m_globals;
    std::vector<std::unique_ptr<RunningRuleFrame>> m_runningStack;
    const ShipRuleEvaluationUnit* m_evaluationUnit = nullptr;
    int m_failure = 0;
    RulePath m_failedRule;
    int m_statementDepth = 0;
};

}  // namespace Ship
}  // namespace Vemo
