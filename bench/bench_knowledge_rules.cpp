// Knowledge rules and the standard-part configuration at yard sizes.
//
// Rules: a file whose one category holds 10, 100 or 1 000 rules, each
// defining the goal "size" from two variables and an If; each iteration
// loads the file anew (forced) and runs the goal for the last rule, against
// libxml2 parsing the same file alone. Each run reports both times and
// their ratio, which stays flat as the file grows when both are linear.
//
// Configuration: a file of 100, 1 000 or 10 000 part records, each its own
// type; each iteration looks up the last type (the lookup walks the
// records), reported per lookup and per record.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ship/no/ind/stdparts/Ship_ShipRuleEngine.h"
#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"

using namespace Vemo::Ship;

namespace {

// The lambda runs once, on the first call, so later calls return the same path without touching
// the disk. The process id in the name keeps two simultaneous runs from writing over each other's
// files.
std::string Folder() {
    static std::string folder = [] {
        // An empty TMPDIR counts as unset and falls back to /tmp.
        const char* tmp = std::getenv("TMPDIR");
        std::string f = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_knowledge_rules_" + std::to_string(getpid());
        mkdir(f.c_str(), 0700);
        return f;
    }();
    return folder;
}

// Rules differ in name, description and the constant added to w, while each gives its result the
// same name, size. The stream closes when the function returns, so the file is complete before the
// caller loads it.
std::string RuleFile(int rules) {
    const std::string path = Folder() + "/rules_" + std::to_string(rules) + ".xml";
    std::ofstream out(path);
    out << "<StandardPartFrameworkKnowledgeRules unit=\"metric\"><Category name=\"Parts\">\n";
    for (int i = 0; i < rules; ++i) {
        // Read as plain arithmetic with width 60 and i = 9: w = 129 and h = 32.25, the condition
        // 129 > 100 holds, h becomes 33.25 and size is 4289.25. With width 60, w is at least 120,
        // so the condition holds for every i.
        out << "<Rule name=\"R" << i << "\" description=\"bracket " << i << "\">"
            << "<Variable name=\"w\" value=\"width * 2 + " << i << "\"/>"
            << "<Variable name=\"h\" value=\"w / 4\" unit=\"length\"/>"
            << "<If><Condition left_exp=\"w\" relation_op=\"&gt;\" right_exp=\"100\"/>"
            << "<Variable name=\"h\" value=\"h + 1\" overwrite=\"true\"/></If>"
            << "<Result name=\"size\" value=\"w * h\" unit=\"area\"/></Rule>\n";
    }
    out << "</Category></StandardPartFrameworkKnowledgeRules>\n";
    return path;
}

void BM_LoadAndRunGoal(benchmark::State& state) {
    const int rules = static_cast<int>(state.range(0));
    const std::string path = RuleFile(rules);
    // Parts and size must match the Category and Result names that RuleFile writes.
    const std::string goal = path + "::Parts::size";
    ShipRuleInput input;
    input.AddNumericInput("width", 60, ShipRuleUnit(0, 0));
    // Holds the name of the last rule written, R99 for 100 rules.
    input.AddStringInput("kind", ("R" + std::to_string(rules - 1)).c_str());
    ShipRuleLoadOption option;
    option.SetForceReload(true);
    // Seconds summed over the iterations. The benchmark's own time covers both halves of the loop,
    // so only these sums tell the module from libxml2.
    double module = 0, direct = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        KnowledgeRuleExecResult result;
        // The goal runs only if the load returned 0. A failure leaves the loop before either sum
        // is touched; the break is needed because SkipWithError does not end a range-for loop by
        // itself.
        if (ShipRuleEngine::GetEngine()->LoadRuleFile(path.c_str(), option) != 0 ||
            ShipRuleEngine::GetEngine()->ExecuteRule(goal.c_str(), input, &result, nullptr) != 0) {
            state.SkipWithError("the rules did not run");
            break;
        }
        auto t1 = std::chrono::steady_clock::now();
        xmlDocPtr doc = xmlReadFile(path.c_str(), "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
        auto t2 = std::chrono::steady_clock::now();
        module += std::chrono::duration<double>(t1 - t0).count();
        direct += std::chrono::duration<double>(t2 - t1).count();
    }
    ShipRuleEngine::GetEngine()->Reset();
    const double n = static_cast<double>(state.iterations());
    state.counters["module_ms"] = 1e3 * module / n;
    state.counters["libxml2_ms"] = 1e3 * direct / n;
    state.counters["ratio"] = direct > 0 ? module / direct : 0;
    // For example, 0.2 s summed over 10 iterations of 100 rules gives 200 us per rule.
    state.counters["us_per_rule"] = 1e6 * module / n / rules;
}
BENCHMARK(BM_LoadAndRunGoal)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Records differ only in the type name, T0 upwards, so a lookup has nothing but that name to tell
// them apart.
std::string ConfigFile(int records) {
    const std::string path = Folder() + "/config_" + std::to_string(records) + ".xml";
    std::ofstream out(path);
    out << "<Configuration>\n";
    for (int i = 0; i < records; ++i)
        out << "<Std_Type name=\"T" << i << "\"><Std_Sub_Type name=\"S\"><Std_Sub_Sub_Type name=\"Any\">"
            << "<Interaction type=\"Selection\" name=\"Plate\"><filter entityType=\"&quot;face&quot;\"/>"
            << "<usage name=\"u\"><mapping to_name=\"p\"/></usage></Interaction>"
            << "<Interaction type=\"Enum\" name=\"Size\" Options=\"A,B\"/>"
            << "<InferenceRule rule_goal=\"::Parts::size\"><Input name=\"w\" source_type=\"CONST\" value=\"1\" "
               "type=\"length\"/></InferenceRule></Std_Sub_Sub_Type></Std_Sub_Type></Std_Type>\n";
    out << "</Configuration>\n";
    return path;
}

void BM_ConfigurationLookup(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    StandardPartXMLConfigParser parser;
    auto t0 = std::chrono::steady_clock::now();
    parser.Init(ConfigFile(records).c_str());
    const double init = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const std::string last = "T" + std::to_string(records - 1);
    // The file's only Std_Sub_Sub_Type is named Any, so B matches none by name.
    for (auto _ : state) benchmark::DoNotOptimize(parser.GetStdPartSelInfo(last, "S", "B"));
    state.counters["records"] = records;
    state.counters["init_ms"] = 1e3 * init;
    state.counters["init_us_per_record"] = 1e6 * init / records;
    // Inverting the rate gives seconds per record: a 50 us lookup over 10000 records yields 5e-9,
    // printed with the suffix n.
    state.counters["lookup_ns_per_record"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConfigurationLookup)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
