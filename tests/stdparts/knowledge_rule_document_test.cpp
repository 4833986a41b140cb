// Knowledge-rule files: the parse of each element with its codes, and what
// the rules compute, read back from the result store with value, unit and
// rule chain.
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/stdparts/Ship_ShipRuleEngine.h"
#include "vemo/sm.h"

using namespace Vemo::Ship;
namespace fs = std::filesystem;

namespace {

// Drives the rule engine over XML rule files of the fixture folder and checks the return codes and
// the results it stores. RunRule joins file, category and rule names into a path and hands it to
// the engine; the results land in a KnowledgeRuleExecResult, from which NumberOf and TextOf copy
// them into C++ values. The engine is one shared object that keeps loaded documents and the name
// of the last failed rule, so the fixture resets it around each test. The seven-digit literals are
// engine return codes, with 0 for success.
const std::string kRules = std::string(KEELFORM_FIXTURES) + "/knowledge_rules/";

// A numeric result copied out of the store. The chain and description are filled in when found is
// true, so a test on an absent name sees empty strings.
struct Numeric {
    bool found = false;
    double value = 0;
    ShipRuleUnit unit;
    std::string chain, description;
};

// GetResult hands the chain and description over as C strings through out pointers. They are
// copied into the returned struct and released here with SM_free, so a caller owns nothing. Both
// pointers start as null, which gives the two frees a defined argument when the name is absent.
Numeric NumberOf(const KnowledgeRuleExecResult& result, const char* name) {
    Numeric n;
    char* chain = nullptr;
    char* description = nullptr;
    n.found = result.GetResult(name, n.value, n.unit, &chain, &description);
    // Building a std::string from a null pointer is undefined, so the copies wait for found. The
    // comma puts both assignments under the one if.
    if (n.found) n.chain = chain, n.description = description;
    SM_free(chain);
    SM_free(description);
    return n;
}

std::string TextOf(const KnowledgeRuleExecResult& result, const char* name, std::string* chainOut = nullptr) {
    char* value = nullptr;
    char* chain = nullptr;
    char* description = nullptr;
    std::string out = "<none>";
    if (result.GetResult(name, &value, &chain, &description)) {
        out = value;
        if (chainOut) *chainOut = chain;
    }
    // Runs on both paths: the texts are already copied into out and chainOut by now.
    SM_free(value);
    SM_free(chain);
    SM_free(description);
    return out;
}

// Runs the rule at file, category, names... with the inputs.
int RunRule(const std::string& file, std::vector<std::string> names, const ShipRuleInput& input,
            KnowledgeRuleExecResult& result) {
    // The file comes first, then the category, then one element per level of rule nesting:
    // {"Parts", "Clip", "Small"} makes a path of four. The path goes to the engine by pointer and
    // can be changed there, so it is a local built afresh for each run.
    RulePath path{file};
    for (auto& n : names) path.push_back(n);
    // The last argument is the listener, null for none. Nothing here empties the result store, so
    // an object passed to two runs can hold results of both.
    return ShipRuleEngine::GetEngine()->ExecuteRule(&path, input, &result, nullptr);
}

// GetEngine hands out the same engine to the whole process. The reset before a test drops what
// another suite loaded, and the one after it leaves no document behind for the next.
class KnowledgeRuleFiles : public ::testing::Test {
protected:
    void SetUp() override { ShipRuleEngine::GetEngine()->Reset(); }
    void TearDown() override { ShipRuleEngine::GetEngine()->Reset(); }
};

// The fixtures carry their own expectation: the digits before the first underscore of a file name
// are the code its load must return. A name that starts with 3685301_ expects 3685301, so a new
// bad file needs no change to this test.
TEST_F(KnowledgeRuleFiles, EachBadElementGivesItsCodeAndLeavesNothingLoaded) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(kRules + "parse_errors")) {
        const std::string name = entry.path().filename().string();
        // std::stoi throws on a name that does not begin with a number, so a stray file in this
        // folder breaks the test.
        const int code = std::stoi(name.substr(0, name.find('_')));
        const std::string path = entry.path().string();
        ShipRuleLoadOption option;
        EXPECT_EQ(ShipRuleEngine::GetEngine()->LoadRuleFile(path.c_str(), option), code) << name;
        EXPECT_EQ(ShipRuleEngine::GetEngine()->GetRuleDocument(path.c_str()), nullptr) << name;
        // Loaded again without a forced reload: had the failure been cached as a loaded document,
        // this call would give 0.
        EXPECT_EQ(ShipRuleEngine::GetEngine()->LoadRuleFile(path.c_str(), option), code) << name << ", again";
        ++files;
    }
    // Over an empty folder the loop would pass without checking anything. The bound is a minimum,
    // so files can be added freely.
    EXPECT_GE(files, 40);
    ShipRuleLoadOption option;
    EXPECT_EQ(ShipRuleEngine::GetEngine()->LoadRuleFile((kRules + "no_such_file.xml").c_str(), option), 3685330);
    // A null name is nothing to load and counts as success, unlike the missing file above it.
    EXPECT_EQ(ShipRuleEngine::GetEngine()->LoadRuleFile(nullptr, option), 0);
}

TEST_F(KnowledgeRuleFiles, MetricAndEnglishDocumentsComputeInTheirUnits) {
    // lengthMeasure is the measure type expected for lengths, 0 for millimetres and 2 for inches.
    // The same number is expected for the area, where the unit type, 2 instead of 0, tells it from
    // a length. The last field is what an input of one inch reads as in the document: 25.4 in the
    // metric one, 1 in the English one.
    struct Case {
        const char* file;
        double width;
        int lengthMeasure;
        double area;
        double inches;
    } cases[] = {{"metric.xml", 5, 0, 25, 25.4}, {"english.xml", 5, 2, 25, 1}};
    for (const Case& c : cases) {
        const std::string file = kRules + c.file;
        ShipRuleInput input;
        input.AddNumericInput("given", 1, ShipRuleUnit(0, 2));  // one inch
        KnowledgeRuleExecResult result;
        ASSERT_EQ(RunRule(file, {"Units", "Sizes"}, input, result), 0) << c.file;
        Numeric width = NumberOf(result, "width");
        EXPECT_EQ(width.value, c.width) << c.file;
        EXPECT_EQ(width.unit.GetUnitType(), 0);
        EXPECT_EQ(width.unit.GetMeasureType(), c.lengthMeasure) << c.file;
        // The chain joins the rule path with "::", beginning with the file name exactly as it was
        // passed in.
        EXPECT_EQ(width.chain, file + "::Units::Sizes");
        EXPECT_EQ(width.description, "five of the length unit");
        Numeric area = NumberOf(result, "area");
        EXPECT_DOUBLE_EQ(area.value, c.area) << c.file;
        EXPECT_EQ(area.unit.GetUnitType(), 2);
        EXPECT_EQ(area.unit.GetMeasureType(), c.lengthMeasure) << c.file;
        Numeric angle = NumberOf(result, "angle");
        EXPECT_DOUBLE_EQ(angle.value, 45) << c.file;
        EXPECT_EQ(angle.unit.GetUnitType(), 1);
        EXPECT_DOUBLE_EQ(NumberOf(result, "inches").value, c.inches) << c.file;
        EXPECT_EQ(TextOf(result, "label"), "M5");
        // An absent name is reported through found, not as a zero value.
        EXPECT_EQ(NumberOf(result, "description-less").found, false);
        // A length and an angle do not convert into each other. Both directions fail with the same
        // code, in either unit system.
        EXPECT_EQ(RunRule(file, {"Units", "AngleAsLength"}, input, result), 3685325) << c.file;
        EXPECT_EQ(RunRule(file, {"Units", "LengthAsAngle"}, input, result), 3685325) << c.file;
    }
}

TEST_F(KnowledgeRuleFiles, ScopesOverwritesAndNeededGlobals) {
    const std::string file = kRules + "scopes.xml";
    ShipRuleLoadOption option;
    // Loaded by hand first so that the document can be examined before anything runs.
    ASSERT_EQ(ShipRuleEngine::GetEngine()->LoadRuleFile(file.c_str(), option), 0);
    KnowledgeRuleDocument* doc = ShipRuleEngine::GetEngine()->GetRuleDocument(file.c_str());
    ASSERT_NE(doc, nullptr);
    KnowledgeRule* outer = doc->GetCategory("Scopes")->GetRule("Outer");
    // The needed globals are the names a rule reads but does not declare itself. Outer declares a,
    // so just b and c remain, and these are the two inputs given below.
    EXPECT_EQ(outer->GetNeededGlobalVariables(), (std::unordered_set<std::string>{"b", "c"}));
    // A rule without a description gives null, not an empty text.
    EXPECT_EQ(outer->GetDescription(), nullptr);
    KnowledgeRule* inner = outer->GetRule("Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(*inner->GetRulePath(), (RulePath{file, "Scopes", "Outer", "Inner"}));
    // Run on its own, the nested rule has no enclosing rule to declare a.
    EXPECT_EQ(inner->GetNeededGlobalVariables(), (std::unordered_set<std::string>{"a"}));

    ShipRuleInput input;
    // b is a length in millimetres, while c takes the default unit.
    input.AddNumericInput("b", 4, ShipRuleUnit(0, 0));
    input.AddNumericInput("c", 2, ShipRuleUnit());
    KnowledgeRuleExecResult result;
    ASSERT_EQ(RunRule(file, {"Scopes", "Outer"}, input, result), 0);
    EXPECT_EQ(NumberOf(result, "r").value, 10);
    Numeric innerResult = NumberOf(result, "inner");
    EXPECT_EQ(innerResult.value, 5);
    // The run started at Outer, yet the chain names Inner: a result is filed under the rule that
    // computed it.
    EXPECT_EQ(innerResult.chain, file + "::Scopes::Outer::Inner");

    EXPECT_EQ(RunRule(file, {"Scopes", "Twice"}, input, result), 3685324);
    EXPECT_EQ(RunRule(file, {"Scopes", "OverwriteMissing"}, input, result), 3685323);
    // The same code as for a called rule that reads a local of its caller: in both cases the name
    // is not visible at that point.
    EXPECT_EQ(RunRule(file, {"Scopes", "BranchScope"}, input, result), 3685311) << "a branch's variable is gone after it";
    ASSERT_EQ(RunRule(file, {"Scopes", "Overwrite"}, input, result), 0);
    EXPECT_EQ(NumberOf(result, "x").value, 3) << "one value per rule: the later";
    // A second write to x by the same rule replaces the first. Results of one name from different
    // rules are instead kept side by side, as the goal test shows.
    EXPECT_EQ(result.GetResults().at("x")->GetNumericResult().size(), 1u);
    ASSERT_EQ(RunRule(file, {"Scopes", "OverwriteGlobal"}, input, result), 0);
    EXPECT_EQ(NumberOf(result, "seenB").value, 7) << "the overwritten global reaches the rule called after";
}

TEST_F(KnowledgeRuleFiles, IfElifElseAndConditionGroups) {
    const std::string file = kRules + "branches.xml";
    // One input per branch. All three are lengths in millimetres.
    for (auto c : {std::make_pair(5.0, "small"), std::make_pair(50.0, "medium"), std::make_pair(500.0, "large")}) {
        ShipRuleInput input;
        input.AddNumericInput("size", c.first, ShipRuleUnit(0, 0));
        KnowledgeRuleExecResult result;
        ASSERT_EQ(RunRule(file, {"Branches", "Pick"}, input, result), 0);
        EXPECT_EQ(TextOf(result, "branch"), c.second) << c.first;
        // TextOf gives back a single text, so a second branch that also wrote the name could go
        // unnoticed. The count of stored texts would show it.
        EXPECT_EQ(result.GetResults().at("branch")->GetStringResult().size(), 1u) << "exactly one branch ran";
    }
    ShipRuleInput none;
    KnowledgeRuleExecResult result;
    // No branch applies and there is no else, which is no error: the run goes on and stores the
    // result that follows.
    ASSERT_EQ(RunRule(file, {"Branches", "NoElse"}, none, result), 0);
    EXPECT_FALSE(result.IsNumericResult("never"));
    EXPECT_TRUE(result.IsNumericResult("after"));
    ASSERT_EQ(RunRule(file, {"Branches", "Groups"}, none, result), 0);
    EXPECT_EQ(TextOf(result, "ungrouped"), "true");
    EXPECT_EQ(TextOf(result, "grouped"), "false");
    EXPECT_EQ(RunRule(file, {"Branches", "CompareText"}, none, result), 3685315);
}

TEST_F(KnowledgeRuleFiles, SwitchRunsTheFirstEqualCase) {
    const std::string file = kRules + "switch.xml";
    ShipRuleInput input;
    input.AddStringInput("kind", "Bracket");
    KnowledgeRuleExecResult result;
    ASSERT_EQ(RunRule(file, {"Switches", "ByName"}, input, result), 0);
    EXPECT_EQ(TextOf(result, "picked"), "second");
    // Comparing a number with a text stops the run with a code of its own instead of counting as a
    // case that does not match.
    EXPECT_EQ(RunRule(file, {"Switches", "NumberAgainstText"}, input, result), 3685360);
}

TEST_F(KnowledgeRuleFiles, ExecuteRuleAcrossTwoFiles) {
    // The called file is named relative to the working folder.
    char previous[4096];
    // The working folder belongs to the whole process, so it is remembered here and put back
    // before the first check on a result.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(kRules.c_str()), 0);
    ShipRuleInput input;
    input.AddNumericInput("g", 25.4, ShipRuleUnit(0, 0));
    KnowledgeRuleExecResult result;
    // The codes are collected now and checked after the folder is restored. A failing ASSERT
    // returns from the test at once, and would otherwise leave later tests in the fixture folder.
    const int code = RunRule("execute_rule_caller.xml", {"Caller", "Start"}, input, result);
    const int hidden = RunRule("execute_rule_caller.xml", {"Caller", "SeesCallerLocal"}, input, result);
    // A store of its own for the four failing runs below, so that they cannot disturb the results
    // checked later.
    KnowledgeRuleExecResult codes;
    const int missing = RunRule("execute_rule_caller.xml", {"Caller", "Missing"}, input, codes);
    const int number = RunRule("execute_rule_caller.xml", {"Caller", "NumberParameter"}, input, codes);
    const int none = RunRule("execute_rule_caller.xml", {"Caller", "NoParameter"}, input, codes);
    const int unknown = RunRule("execute_rule_caller.xml", {"Caller", "UnknownAction"}, input, codes);
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_EQ(code, 0);
    Numeric deep = NumberOf(result, "deep");
    // g is 25.4 millimetres, which is 25.4 / 25.4 = 1 inch in the called document. Unit and chain
    // follow the document whose rule computed the result, so one run can store inches (measure 2)
    // beside millimetres (measure 0).
    EXPECT_DOUBLE_EQ(deep.value, 1) << "the called English document's inches";
    EXPECT_EQ(deep.unit.GetMeasureType(), 2);
    EXPECT_EQ(deep.chain, "execute_rule_callee.xml::Callee::Make::Deep");
    EXPECT_EQ(NumberOf(result, "before").chain, "execute_rule_caller.xml::Caller::Start");
    Numeric local = NumberOf(result, "local");
    EXPECT_DOUBLE_EQ(local.value, 2) << "the caller's own statement unit, millimetres";
    EXPECT_EQ(local.unit.GetMeasureType(), 0);
    EXPECT_EQ(local.chain, "execute_rule_caller.xml::Caller::Local");
    EXPECT_EQ(hidden, 3685311) << "the called rule does not see the caller's locals";
    EXPECT_EQ(missing, 3685309);
    // A parameter of the wrong kind and a missing one share a code, which the RequireVariable
    // action uses as well.
    EXPECT_EQ(number, 3685319);
    EXPECT_EQ(none, 3685319);
    EXPECT_EQ(unknown, 3685318);
}

TEST_F(KnowledgeRuleFiles, ACalledFileIsFoundBesideItsCallerAndNeverOutsideItsFolder) {
    const std::string caller = kRules + "execute_rule_caller.xml";
    ShipRuleInput input;
    input.AddNumericInput("g", 25.4, ShipRuleUnit(0, 0));
    KnowledgeRuleExecResult result;
    // The working folder is left alone this time. The called file is given by its bare name, and
    // the chain below shows it was found in the folder of the caller.
    ASSERT_EQ(RunRule(caller, {"Caller", "Start"}, input, result), 0);
    EXPECT_EQ(NumberOf(result, "deep").chain, kRules + "execute_rule_callee.xml::Callee::Make::Deep");
    // A file outside the folder gives the same code as a file that does not exist, so the code
    // alone does not tell the two apart.
    EXPECT_EQ(RunRule(caller, {"Caller", "Escape"}, input, result), 3685330);
    EXPECT_EQ(RunRule(caller, {"Caller", "Absolute"}, input, result), 3685330);
    // The refusal also leaves nothing in the cache: no document is held under this path.
    EXPECT_EQ(ShipRuleEngine::GetEngine()->GetRuleDocument("/etc/hosts"), nullptr);
}

// A link in the caller's folder leads wherever it points: a file or a
// folder outside is refused, a link to a file beside the caller is not.
TEST_F(KnowledgeRuleFiles, ACalledFileThroughALinkMustLieInTheCallersRealFolder) {
    // The fixtures here must stay links when the folder is copied. Turned into plain files they
    // would lie inside the folder, and the two refused cases would succeed.
    const std::string inner = kRules + "links/inner/";
    // called is the name relative to the inner folder, joined to it below to ask whether a
    // document was loaded under that name.
    struct Case {
        const char* rule;
        const char* called;
        int code;
    } cases[] = {
        {"LinkedFile", "linked_file.xml", 3685330},
        {"LinkedFolder", "linked_folder/callee.xml", 3685330},
        {"LinkInside", "link_inside.xml", 0},
    };
    ShipRuleEngine& engine = *ShipRuleEngine::GetEngine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        KnowledgeRuleExecResult result;
        EXPECT_EQ(RunRule(inner + "caller.xml", {"Caller", c.rule}, ShipRuleInput(), result), c.code);
        // The document must be held exactly when the run succeeds, so a refused file may not
        // linger in the cache.
        EXPECT_EQ(engine.GetRuleDocument((inner + c.called).c_str()) != nullptr, c.code == 0) << "loaded";
        EXPECT_EQ(result.IsNumericResult("secret"), false) << "no rule outside the folder ran";
        // This result marks a run of the called rule beside the caller, just as "secret" would
        // mark one outside the folder.
        EXPECT_EQ(result.IsNumericResult("beside"), c.code == 0);
    }
}

// A rule that runs again while it runs would run without end: it stops with
// a code, and the engine names the rule.
TEST_F(KnowledgeRuleFiles, RulesThatCallThemselvesStopWithACodeThatNamesTheRule) {
    const std::string dir = kRules + "recursion/";
    // Two codes occur. 3685331 is for a rule met again under the same path. 3685332 is for the
    // file that calls itself by a new name each time, where no path repeats; the deep-condition
    // test ends with it too. The last row succeeds in a file that also holds a loop, and expects
    // an empty name although the row before it failed, so the engine must clear the failed rule
    // for a new run.
    struct Case {
        const char* file;
        std::vector<std::string> rule;
        int code;
        std::string failed;  // the rule chain the engine names, "" for none
    } cases[] = {
        {"calls_itself.xml", {"Loop", "Again"}, 3685331, dir + "calls_itself.xml::Loop::Again"},
        {"through_another_rule.xml", {"Loop", "First"}, 3685331, dir + "through_another_rule.xml::Loop::First"},
        {"through_another_file.xml", {"Loop", "There"}, 3685331, dir + "through_another_file.xml::Loop::There"},
        {"nested_calls_enclosing.xml", {"Loop", "Outer"}, 3685331, dir + "nested_calls_enclosing.xml::Loop::Outer"},
        {"own_file_by_another_name.xml", {"Loop", "Again"}, 3685332, "own_file_by_another_name.xml::Loop::Again"},
        {"through_another_rule.xml", {"Loop", "Twice"}, 0, ""},
    };
    ShipRuleEngine& engine = *ShipRuleEngine::GetEngine();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.rule.back());
        KnowledgeRuleExecResult result;
        EXPECT_EQ(RunRule(dir + c.file, c.rule, ShipRuleInput(), result), c.code);
        const std::string& failed = engine.GetFailedRule();
        // A leading slash marks an expectation that is compared whole. This relies on the fixture
        // folder being an absolute path; with a relative one, these rows would drop to the weaker
        // comparison of the end.
        if (c.failed.empty() || c.failed[0] == '/') {
            EXPECT_EQ(failed, c.failed);
        } else {
            // Called by ever longer names of its own file: only the end is fixed.
            ASSERT_GE(failed.size(), c.failed.size());
            // The size check above keeps this subtraction from wrapping around when the reported
            // name is shorter than expected.
            EXPECT_EQ(failed.substr(failed.size() - c.failed.size()), c.failed) << failed;
        }
    }
}

// Calls made from deep inside conditions nest statements as deep as calls
// do: the run stops with the same code, well within a small stack.
TEST_F(KnowledgeRuleFiles, CallsFromDeepInsideConditionsStopWithinASmallStack) {
    const std::string dir = ::testing::TempDir() + "knowledge_rules_deep";
    // An existing folder is accepted and the file in it is overwritten, so what an aborted run
    // left behind does no harm.
    fs::create_directories(dir);
    // The innermost statement calls the rule that contains it. The parameter values are texts in
    // quotes, which have to be written as &quot; inside an XML attribute.
    std::string body =
        "<Action name=\"ExecuteRule\"><Param value=\"&quot;./deep.xml&quot;\"/><Param value=\"&quot;Loop&quot;\"/>"
        "<Param value=\"&quot;Again&quot;\"/></Action>";
    // Wraps from the inside out: the call ends up within 240 conditions, all true since 1 == 1.
    // One level of rule call therefore costs 240 levels of nested statements on the stack.
    for (int i = 0; i < 240; ++i)
        body = "<If><Condition left_exp=\"1\" relation_op=\"==\" right_exp=\"1\"/>" + body + "</If>";
    std::ofstream(dir + "/deep.xml") << "<StandardPartFrameworkKnowledgeRules><Category name=\"Loop\"><Rule name=\"Again\">"
                                     << body << "</Rule></Category></StandardPartFrameworkKnowledgeRules>";
    // Carries the file name into the thread and the outcome back. The main thread reads it after
    // the join, so no lock is needed. A code still at -1 means the rule run did not finish.
    struct Run {
        std::string file;
        int code = -1;
        std::string failed;
    } run{dir + "/deep.xml", -1, ""};
    pthread_attr_t small;
    pthread_attr_init(&small);
    // 1 << 20 is 1048576 bytes, one mebibyte. The pthread interface is used because std::thread
    // offers no way to set the stack size. An overflow would end the whole test program, not just
    // fail this test.
    pthread_attr_setstacksize(&small, 1 << 20);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create takes,
    // so its data has to come through the argument pointer.
    ASSERT_EQ(pthread_create(
                  &thread, &small,
                  [](void* argument) -> void* {
                      Run& r = *static_cast<Run*>(argument);
                      KnowledgeRuleExecResult result;
                      r.code = RunRule(r.file, {"Loop", "Again"}, ShipRuleInput(), result);
                      // Read right after the run, since the engine remembers one failed rule and a
                      // later run changes it.
                      r.failed = ShipRuleEngine::GetEngine()->GetFailedRule();
                      return nullptr;
                  },
                  &run),
              0);
    // run lives on this stack frame, so the thread must have ended before its fields are read or
    // the test returns.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&small);
    EXPECT_EQ(run.code, 3685332);
    const std::string end = "deep.xml::Loop::Again";
    ASSERT_GE(run.failed.size(), end.size());
    EXPECT_EQ(run.failed.substr(run.failed.size() - end.size()), end) << run.failed;
    fs::remove_all(dir);
}

// A zero divisor is refused by its own code, and the engine names the rule
// it happened in; a divisor that is no zero divides.
TEST_F(KnowledgeRuleFiles, ADivisionByZeroIsRefusedInTheRuleThatDividesByName) {
    // With thk at 10 the divisor becomes zero, with 20 it does not. The division happens in a rule
    // nested below the one that is started.
    const std::string file = kRules + "division_by_zero.xml";
    struct Case {
        double thickness;
        int code;
        std::string failed;
    } cases[] = {{10, 3685365, file + "::Size::Valve::Wall"}, {20, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thickness);
        ShipRuleInput input;
        input.AddNumericInput("thk", c.thickness, ShipRuleUnit(0, 0));
        KnowledgeRuleExecResult result;
        EXPECT_EQ(RunRule(file, {"Size", "Valve"}, input, result), c.code);
        // The name is that of the nested rule, not of Valve where the run began. In the second
        // case it must be empty again, although the first case has just failed.
        EXPECT_EQ(ShipRuleEngine::GetEngine()->GetFailedRule(), c.failed);
        // A failing run is not rolled back: what was stored before the division can still be read.
        EXPECT_DOUBLE_EQ(NumberOf(result, "Thickness").value, c.thickness) << "the result before it stays";
        const Numeric ratio = NumberOf(result, "Ratio");
        EXPECT_EQ(ratio.found, c.code == 0);
        if (ratio.found) {
            EXPECT_DOUBLE_EQ(ratio.value, 2);
        }
    }
}

TEST_F(KnowledgeRuleFiles, RequireVariableTellsTheListeners) {
    // Records the names in the order they are asked for. push_back makes a std::string of the
    // name, so the record does not depend on how long the pointer stays valid.
    struct Listener : KnowledgeRuleExecListener {
        std::vector<std::string> asked;
        void OnRequireVariable(const char* name, KnowledgeRuleExecContext*) override { asked.push_back(name); }
    } listener;
    const std::string file = kRules + "require_variable.xml";
    ShipRuleInput input;
    KnowledgeRuleExecResult result;
    // The path is built by hand because RunRule passes no listener.
    RulePath path{file, "Require", "Ask"};
    ASSERT_EQ(ShipRuleEngine::GetEngine()->ExecuteRule(&path, input, &result, &listener), 0);
    // Comparing the whole list also checks the count: the listener is told exactly once.
    EXPECT_EQ(listener.asked, std::vector<std::string>{"thickness"});
    EXPECT_TRUE(result.IsNumericResult("done"));
    EXPECT_EQ(RunRule(file, {"Require", "Ask"}, input, result), 0) << "no listener: nothing to tell";
    // Bad parameters are refused even with no listener there to be told.
    EXPECT_EQ(RunRule(file, {"Require", "AskNumber"}, input, result), 3685319);
    EXPECT_EQ(RunRule(file, {"Require", "AskTwo"}, input, result), 3685319);
}

TEST_F(KnowledgeRuleFiles, GoalsPickTheRuleTheStringInputsName) {
    const std::string file = kRules + "goal_selection.xml";
    // A goal is file, category and result name, not a rule name. Among the rules that give this
    // result, the engine looks for the one whose path is named by the values of the string inputs.
    const std::string goal = file + "::Parts::size";
    ShipRuleEngine& engine = *ShipRuleEngine::GetEngine();
    // The values name the path elements below the category: "Clip" with "Small" leads to
    // Clip::Small. With "Clip" alone the rule Clip is picked, but its nested rule runs later and
    // its size of 20 is the one read back. An unknown value or no string at all finds no rule.
    struct Case {
        std::vector<std::pair<std::string, std::string>> strings;
        int code;
        double size;
        const char* chain;
    } cases[] = {
        {{{"kind", "Bracket"}}, 0, 100, "::Parts::Bracket"},
        {{{"kind", "Clip"}, {"sub", "Small"}}, 0, 20, "::Parts::Clip::Small"},
        {{{"kind", "Clip"}}, 0, 20, "::Parts::Clip::Small"},  // the nested rule runs in its place, later
        {{{"kind", "Pillar"}}, 3685309, 0, nullptr},
        {{}, 3685309, 0, nullptr},
    };
    for (const Case& c : cases) {
        ShipRuleInput input;
        for (const auto& s : c.strings) input.AddStringInput(s.first.c_str(), s.second.c_str());
        // Present in every case to show that a numeric input takes no part in the choice.
        input.AddNumericInput("never_selects", 1, ShipRuleUnit());
        KnowledgeRuleExecResult result;
        ASSERT_EQ(engine.ExecuteRule(goal.c_str(), input, &result, nullptr), c.code);
        // A case without a chain has failed, so there is no result to read.
        if (!c.chain) continue;
        Numeric size = NumberOf(result, "size");
        EXPECT_EQ(size.value, c.size);
        EXPECT_EQ(size.chain, file + c.chain);
    }
    // A string input the rule reads is its variable, not part of the path.
    ShipRuleInput labelled;
    // The leading $ is stripped, so this input is stored as "label". The numeric input of that
    // name comes later and is dropped: the first one to take a name keeps it.
    labelled.AddStringInput("$label", "L7");
    labelled.AddStringInput("kind", "Labelled");
    labelled.AddNumericInput("label", 3, ShipRuleUnit());
    EXPECT_EQ(labelled.GetNumericInput().size(), 0u) << "the stripped name is taken";
    KnowledgeRuleExecResult tags;
    ASSERT_EQ(engine.ExecuteRule((file + "::Parts::tag").c_str(), labelled, &tags, nullptr), 0);
    EXPECT_EQ(TextOf(tags, "tag"), "L7-");
    ShipRuleInput both;
    // With nothing but the label given, no input names the rule, and the goal fails.
    both.AddStringInput("label", "L7");
    ASSERT_EQ(engine.ExecuteRule((file + "::Parts::tag").c_str(), both, &tags, nullptr), 3685309);

    // A goal must split into exactly three pieces; these give two, four, two empty ones, and none
    // for null. The vector type is spelled out because a list mixing string literals and nullptr
    // has no type to deduce.
    for (const char* bad : std::vector<const char*>{"a::b", "a::b::c::d", "::", nullptr})
        EXPECT_EQ(engine.ExecuteRule(bad, ShipRuleInput(), &tags, nullptr), 3685309) << (bad ? bad : "null");
    // An unknown category gives the same code as a goal for which no rule is found.
    EXPECT_EQ(engine.ExecuteRule((file + "::Nowhere::size").c_str(), ShipRuleInput(), &tags, nullptr), 3685309);
    EXPECT_EQ(engine.ExecuteRule((file + "::Empty::size").c_str(), ShipRuleInput(), &tags, nullptr), 3685309);

    const KnowledgeRuleGoalMap& goals = engine.GetRuleDocument(file.c_str())->GetCategory("Parts")->GetRuleGoalMap();
    // Bracket, Clip and Clip::Small each give a size, so one goal name maps to several rule paths.
    EXPECT_EQ(goals.count("size"), 3u);
    EXPECT_EQ(goals.count("tag"), 1u);
    EXPECT_EQ(goals.find("Judgement")->second, (RulePath{file, "Parts", "Bracket"}));

    // Results of the same name from two rules: both kept, the later first.
    KnowledgeRuleExecResult store;
    ASSERT_EQ(RunRule(file, {"Parts", "Bracket"}, ShipRuleInput(), store), 0);
    ASSERT_EQ(RunRule(file, {"Parts", "Clip"}, ShipRuleInput(), store), 0);
    const auto& chain = store.GetResults().at("size")->GetNumericResult();
    // The new result goes to the front. Bracket stores its size first, then Clip and its nested
    // Small in the second run, which gives Small, Clip, Bracket when read from the front.
    // GetResult takes the front one, hence 20.
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0].second, file + "::Parts::Clip::Small");
    EXPECT_EQ(chain[1].second, file + "::Parts::Clip");
    EXPECT_EQ(chain[2].second, file + "::Parts::Bracket");
    EXPECT_EQ(NumberOf(store, "size").value, 20);
}

TEST(KnowledgeRuleSplit, PiecesKeepEmptyOnes) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a::b::c", {"a", "b", "c"}}, {"::b", {"", "b"}},   {"a::::c", {"a", "", "c"}},
        {"abc", {"abc"}},             {"", {""}},            {"a::", {"a", ""}},
    };
    for (const Case& c : cases) {
        // The stale entry must disappear: the function replaces the content of the list and does
        // not append to it.
        std::vector<std::string> out{"stale"};
        Ship_ShipRuleSplitString(c.text, "::", out);
        EXPECT_EQ(out, c.pieces) << c.text;
    }
    std::vector<std::string> out{"stale"};
    // Null gives no pieces at all, whereas the empty text gives one empty piece.
    Ship_ShipRuleSplitString(nullptr, "::", out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
