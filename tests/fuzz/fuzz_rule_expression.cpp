// Knowledge-rule expressions: the input is an expression text. It is
// tokenised, parsed and evaluated in metric and English contexts that hold
// a few global variables of every kind, and its variable references are
// collected as the document parse does.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "ship/no/ind/stdparts/Ship_KnowledgeRuleExecContext.h"
#include "ship/no/ind/stdparts/Ship_RuleExpression.h"

using namespace Vemo::Ship;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<ExpTree> tree;
    if (ExpParseExpression(text.c_str(), tree) != 0 || !tree) return 0;
    std::size_t references = 0;
    tree->CollectGlobalVariable([&](const std::string&) { ++references; });
    for (int system = 0; system < 2; ++system) {
        std::unique_ptr<ShipRuleEvaluationUnit> unit(ShipRuleEvaluationUnit::CreateEvaluationUnit(system));
        std::unique_ptr<KnowledgeRuleExecContext> context(KnowledgeRuleExecContext::CreateKnowledgeRuleExecContext());
        context->SetEvaluationUnit(unit.get());
        context->AddGlobalNumericVariable("a", 45, ShipRuleUnit(1, 0));
        context->AddGlobalNumericVariable("l", 2.5, ShipRuleUnit(0, 1));
        context->AddGlobalNumericVariable("n", 0, ShipRuleUnit());
        context->AddGlobalNumericVariable("q", 3, ShipRuleUnit(2, 2));
        context->AddGlobalStringVariable("s", "text");
        ExpVariable* value = nullptr;
        if (tree->Evaluate(context.get(), &value) == 0) delete value;
    }
    return 0;
}
