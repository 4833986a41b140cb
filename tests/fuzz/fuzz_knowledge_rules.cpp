// Knowledge-rule files: the input is a rule file. It is loaded by the
// engine, and every goal of every category is run with a few inputs of
// each kind; then every rule is run by its path.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "ship/no/ind/stdparts/Ship_ShipRuleEngine.h"

using namespace Vemo::Ship;

// Each input becomes rules.xml in the private folder and is loaded into the shared engine, from
// which two worklists are built: goal strings and rule paths. Both lists are complete before
// anything runs, and all runs share one set of inputs. Each run has its own result and its own
// Tolerate, so a host error ends that run and the next still starts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = FuzzSupport::WriteInput("rules.xml", data, size);
    ShipRuleEngine& engine = *ShipRuleEngine::GetEngine();
    FuzzSupport::Tolerate([&] {
        ShipRuleLoadOption option;
        // The path is the same for every input, so a document kept from an earlier one must not
        // answer for this file.
        option.SetForceReload(true);
        if (engine.LoadRuleFile(path.c_str(), option) != 0) return;
        const KnowledgeRuleDocument* doc = engine.GetRuleDocument(path.c_str());
        ShipRuleInput input;
        input.AddNumericInput("a", 45, ShipRuleUnit(1, 0));
        input.AddNumericInput("l", 2.5, ShipRuleUnit(0, 0));
        input.AddNumericInput("n", 0, ShipRuleUnit());
        input.AddStringInput("kind", "Bracket");
        input.AddStringInput("s", "text");
        std::vector<RulePath> paths;
        std::vector<std::string> goals;
        for (const auto& category : doc->GetCategories()) {
            for (const auto& goal : category.second->GetRuleGoalMap()) {
                // A goal is named file::category::goal, so goal "g" of category "c" ends in
                // "rules.xml::c::g".
                goals.push_back(path + "::" + category.first + "::" + goal.first);
                // The goal's path is kept too, so each goal runs once by its string and once by
                // path.
                paths.push_back(goal.second);
            }
            for (const auto& rule : category.second->GetRules())
                if (rule->GetRulePath()) paths.push_back(*rule->GetRulePath());
        }
        for (const std::string& goal : goals) {
            KnowledgeRuleExecResult result;
            FuzzSupport::Tolerate([&] { engine.ExecuteRule(goal.c_str(), input, &result, nullptr); });
        }
        for (RulePath& p : paths) {
            KnowledgeRuleExecResult result;
            FuzzSupport::Tolerate([&] { engine.ExecuteRule(&p, input, &result, nullptr); });
        }
    });
    // This stands outside Tolerate, so the engine is also reset after a refused file or a host
    // error.
    engine.Reset();
    FuzzSupport::Reset();
    return 0;
}
