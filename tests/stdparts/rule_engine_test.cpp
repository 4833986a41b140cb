// The rule engine: loading and caching, the configured file, datasets of
// product-data management, and inference over a standard part's inputs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../core/ship_fixture.h"
#include "ship/no/ind/stdparts/Ship_ShipRuleEngine.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/om_object.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

using namespace Vemo;
using namespace Vemo::Ship;
namespace fs = std::filesystem;

namespace {

// Takes the engine from a rule source to stored results: files written on the spot, fixtures, a
// configured file and datasets. The later tests build parts with expressions, attributes and
// selected objects, look up a selection in a configuration, and let InferenceRule gather the
// inputs and run the rules it lists. Engine, PMAN settings, environment variables and open parts
// are state of the whole process, so the fixture puts them back after each test. Settings, stores
// and files have to be in place before the engine call that reads them.
const std::string kEngineRules = std::string(KEELFORM_FIXTURES) + "/knowledge_rules/";

// Returns -1 for an absent result, a value that no expectation in these tests uses. The unit is
// passed on when the caller asks for it and the result exists, and is left untouched otherwise.
double EngineNumber(const KnowledgeRuleExecResult& result, const char* name, ShipRuleUnit* unit = nullptr) {
    double value = -1;
    ShipRuleUnit u;
    char* chain = nullptr;
    char* description = nullptr;
    if (!result.GetResult(name, value, u, &chain, &description)) return -1;
    SM_free(chain);
    SM_free(description);
    if (unit) *unit = u;
    return value;
}

// The stream is a temporary that closes at the end of the statement, so the text is complete on
// disk before the next line loads it. An existing file is replaced.
void EngineWrite(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Builds the smallest useful document: category C, rule R and one result. Since a result name is
// also a goal name, the name shows which version of a file was read. Both arguments go into the
// XML as they are, so they must hold no quotes, ampersands or angle brackets.
std::string EngineRules(const char* result, const char* value) {
    return std::string("<StandardPartFrameworkKnowledgeRules><Category name=\"C\"><Rule name=\"R\"><Result name=\"") +
           result + "\" value=\"" + value + "\"/></Rule></Category></StandardPartFrameworkKnowledgeRules>";
}

class RuleEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ShipRuleEngine::GetEngine()->Reset();
        // The folder carries the name of the running test, so the files of two tests do not meet.
        dir = ::testing::TempDir() + "/rule_engine_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir);
    }
    void TearDown() override {
        ShipRuleEngine::GetEngine()->Reset();
        // These settings outlive the test. Left in place, they would supply a rule file to a later
        // test that expects none to be configured.
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN", "");
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_JV", "");
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_retrieveFrom", "0");
        // Removed so that no later test works on the store or temporary folder of this one.
        unsetenv("KEELFORM_PDM_DIR");
        unsetenv("ZANII_TMP_DIR");
        unsetenv("KR_FIXTURES");
        PART_close_all();
    }
    std::string dir;
};

TEST_F(RuleEngine, LoadsOnceUntilForcedAndNeverCachesAFailure) {
    ShipRuleEngine& engine = *ShipRuleEngine::GetEngine();
    const std::string file = dir + "/rules.xml";
    EngineWrite(file, EngineRules("v", "1"));
    ShipRuleLoadOption option;
    ASSERT_EQ(engine.LoadRuleFile(file.c_str(), option), 0);
    // Kept to compare addresses: the same pointer after the second load means the document was not
    // built again.
    const KnowledgeRuleDocument* first = engine.GetRuleDocument(file.c_str());
    EngineWrite(file, EngineRules("w", "2"));
    ASSERT_EQ(engine.LoadRuleFile(file.c_str(), option), 0);
    EXPECT_EQ(engine.GetRuleDocument(file.c_str()), first);
    // The file on disk now says "w", while the document in memory still offers the goal "v" from
    // the first read.
    EXPECT_EQ(first->GetCategory("C")->GetRuleGoalMap().count("v"), 1u) << "not read again";
    option.SetForceReload(true);
    ASSERT_EQ(engine.LoadRuleFile(file.c_str(), option), 0);
    // The document is looked up afresh here, because the forced reload may have replaced the one
    // that first points to.
    EXPECT_EQ(engine.GetRuleDocument(file.c_str())->GetCategory("C")->GetRuleGoalMap().count("w"), 1u);
    // A failed reload leaves nothing of the name.
    EngineWrite(file, "<KnowledgeRules/>");
    // The text is well-formed XML, but its root element is not the one the engine expects.
    EXPECT_EQ(engine.LoadRuleFile(file.c_str(), option), 3685301);
    EXPECT_EQ(engine.GetRuleDocument(file.c_str()), nullptr);
    // With the force switched off, a remembered failure would come back at the next load. Getting
    // 0 shows that the file was read again.
    option.SetForceReload(false);
    EngineWrite(file, EngineRules("x", "3"));
    ASSERT_EQ(engine.LoadRuleFile(file.c_str(), option), 0) << "a failure was not remembered";
    ShipRuleLoadOption bad;
    // 5 is not a location type the engine loads from, so the load is refused whatever the file
    // name says.
    bad.SetRuleLocationType(5);
    EXPECT_EQ(engine.LoadRuleFile((dir + "/other.xml").c_str(), bad), 3685330);
    // The prefix @DB marks a dataset and sets type 1. The shorter "@D" is an ordinary file name
    // and sets the type back to 0, so the detection overwrites an earlier answer.
    bad.DetectRuleLocationFromFileName("@DB/x/A");
    EXPECT_EQ(bad.GetRuleLocationType(), 1);
    bad.DetectRuleLocationFromFileName("@D");
    EXPECT_EQ(bad.GetRuleLocationType(), 0);
}

TEST_F(RuleEngine, AnEmptyFilePieceTakesTheConfiguredFile) {
    setenv("KR_FIXTURES", kEngineRules.c_str(), 1);
    // The variable in braces is replaced by its value when the setting is read. The fixture path
    // ends in a slash, so the file name follows directly.
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN", "${KR_FIXTURES}goal_selection.xml");
    ShipRuleInput input;
    input.AddStringInput("kind", "Bracket");
    KnowledgeRuleExecResult result;
    ASSERT_EQ(ShipRuleEngine::GetEngine()->ExecuteRule("::Parts::size", input, &result, nullptr), 0);
    EXPECT_EQ(EngineNumber(result, "size"), 100);
    // The document is cached under the expanded name, not under the text of the setting.
    EXPECT_NE(ShipRuleEngine::GetEngine()->GetRuleDocument((kEngineRules + "goal_selection.xml").c_str()), nullptr);
    RulePath path{"", "Parts", "Clip", "Small"};
    ASSERT_EQ(ShipRuleEngine::GetEngine()->ExecuteRule(&path, input, &result, nullptr), 0);
    // The engine writes the file it found into the empty first element of the path of the caller,
    // so the path names a real file after the run.
    EXPECT_EQ(path[0], kEngineRules + "goal_selection.xml");
    EXPECT_EQ(EngineNumber(result, "size"), 20);
    // Nothing configured, or a variable that is not set: no file.
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN", "$KR_UNSET_FOLDER/rules.xml");
    EXPECT_EQ(ShipRuleEngine::GetEngine()->ExecuteRule("::Parts::size", input, &result, nullptr), 3685330);
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN", "");
    // goal_selection.xml is still loaded from the runs above, but it is not used as a fallback
    // once nothing is configured.
    EXPECT_EQ(ShipRuleEngine::GetEngine()->ExecuteRule("::Parts::size", input, &result, nullptr), 3685330);
}

TEST_F(RuleEngine, ADatasetLoadsByItsNameAndLeavesNoLocalCopy) {
    // The store and the folder for fetched copies are kept apart, so that the temporary one can be
    // checked for leftovers.
    fs::create_directories(dir + "/store");
    fs::create_directories(dir + "/tmp");
    setenv("KEELFORM_PDM_DIR", (dir + "/store").c_str(), 1);
    setenv("ZANII_TMP_DIR", (dir + "/tmp").c_str(), 1);
    // The item and its revision must exist before a file can be attached to them. Their names,
    // "rules" and "A", return in the dataset name @DB/rules/A.
    ASSERT_EQ(ZANMGR_create_item("rules", "Document", "A"), 0);
    ASSERT_EQ(ZANMGR_ORVO_import_named_refs("rules", "A", "DOCRA_datasheet", "Text", "smart",
                                            {{"Text", "smart", kEngineRules + "goal_selection.xml"}}),
              0);
    ShipRuleInput input;
    input.AddStringInput("kind", "Bracket");
    KnowledgeRuleExecResult result;
    ASSERT_EQ(ShipRuleEngine::GetEngine()->ExecuteRule("@DB/rules/A::Parts::size", input, &result, nullptr), 0);
    EXPECT_EQ(EngineNumber(result, "size"), 100);
    // The cache key is the dataset name, since the local copy it was parsed from is gone.
    EXPECT_NE(ShipRuleEngine::GetEngine()->GetRuleDocument("@DB/rules/A"), nullptr);
    EXPECT_TRUE(fs::is_empty(dir + "/tmp")) << "the fetched copy is removed once parsed";

    // Configured through the managed reference while management is active.
    ShipRuleEngine::GetEngine()->Reset();
    // With 1 the engine takes its file name from the setting that ends in _JV. The one ending in
    // _WIN stays empty here.
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_retrieveFrom", "1");
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_JV", "@DB/rules/A");
    ASSERT_EQ(ShipRuleEngine::GetEngine()->ExecuteRule("::Parts::size", input, &result, nullptr), 0);
    EXPECT_TRUE(fs::is_empty(dir + "/tmp"));
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_retrieveFrom", "2");
    // With 2 set and just the _JV name filled in, the engine has no file to use, even though the
    // dataset is already loaded.
    EXPECT_EQ(ShipRuleEngine::GetEngine()->ExecuteRule("::Parts::size", input, &result, nullptr), 3685330);
    // The item exists but revision Z does not, which gives the same code as a missing file.
    EXPECT_EQ(ShipRuleEngine::GetEngine()->ExecuteRule("@DB/rules/Z::Parts::size", input, &result, nullptr),
              3685330);
}

// A document from a dataset lies in no folder: a rule of it that names a
// plain file would take it from wherever the program runs, and is refused.
TEST_F(RuleEngine, ADatasetRuleCallsNoFileByName) {
    fs::create_directories(dir + "/store");
    fs::create_directories(dir + "/tmp");
    setenv("KEELFORM_PDM_DIR", (dir + "/store").c_str(), 1);
    setenv("ZANII_TMP_DIR", (dir + "/tmp").c_str(), 1);
    // Written to disk just to be imported. From then on the rule is reached through the dataset,
    // and the called file is given by its bare name.
    EngineWrite(dir + "/caller.xml",
                "<StandardPartFrameworkKnowledgeRules><Category name=\"C\"><Rule name=\"R\">"
                "<Action name=\"ExecuteRule\"><Param value=\"&quot;execute_rule_callee.xml&quot;\"/>"
                "<Param value=\"&quot;Callee&quot;\"/><Param value=\"&quot;ReadSecret&quot;\"/></Action>"
                "</Rule></Category></StandardPartFrameworkKnowledgeRules>");
    ASSERT_EQ(ZANMGR_create_item("caller", "Document", "A"), 0);
    ASSERT_EQ(ZANMGR_ORVO_import_named_refs("caller", "A", "DOCRA_datasheet", "Text", "smart",
                                            {{"Text", "smart", dir + "/caller.xml"}}),
              0);
    // The called file lies in the working folder.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The program now stands in the folder that holds the called file. Elsewhere the call could
    // fail simply because the file is not there, and the test would prove nothing.
    ASSERT_EQ(chdir(kEngineRules.c_str()), 0);
    ShipRuleInput input;
    input.AddNumericInput("secret", 7, ShipRuleUnit());
    KnowledgeRuleExecResult result;
    RulePath path{"@DB/caller/A", "C", "R"};
    const int code = ShipRuleEngine::GetEngine()->ExecuteRule(&path, input, &result, nullptr);
    // The folder is restored before the code is checked, as a failing ASSERT would leave the test
    // early.
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(code, 3685330);
    EXPECT_FALSE(result.IsNumericResult("secret"));
    // Not even loaded: the call is refused before a document is kept under that name.
    EXPECT_EQ(ShipRuleEngine::GetEngine()->GetRuleDocument("execute_rule_callee.xml"), nullptr);
}

TEST_F(RuleEngine, InferenceGathersEveryKindOfInput) {
    // The file is set as the configured one, which InferenceRule relies on here, as its input
    // names no rule file.
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN", (kEngineRules + "inference_rules.xml").c_str());
    StandardPartXMLConfigParser config;
    config.Init((kEngineRules + "inference_config.xml").c_str());

    PART_part* part = ShipFx::NewPart("inference_template");
    const tag_t partTag = OM_ask_object_tag(part);
    EXP_create_exp(partTag, "thk", "12", "mm");
    FEATURE_RECORD* plateBox = ShipFx::MakeBox(part, 100, 100, 10);
    FEATURE_RECORD* stiffenerBox = ShipFx::MakeBox(part, 10, 100, 150, 0, 0, 10);
    const tag_t face = ShipFx::FaceNear(ShipFx::BodyOf(plateBox), 50, 50, 10);
    // The plate is 10 thick, so the face near (50, 50, 10) is its top. This attribute sits on the
    // face, while the next one sits on a body.
    Attr::SetUserAttribute(face, "Ship", "GRADE", Attr::Value(UString("AH36")));
    Attr::SetUserAttribute(ShipFx::BodyOf(stiffenerBox), "Ship", "WEB", Attr::Value(150.0));

    // Plays the part of the dialog. Null stands for a name the dialog does not have; a known name
    // gives an allocated copy of its text.
    struct Dialog : IStdInteractionUIBinding {
        char* GetRuleInputValue(const char* name) const override {
            return std::string(name) == "dialog_length" ? SM_string_copy("25") : nullptr;
        }
    } dialog;
    ShipRuleEngine::InferenceRuleInput input;
    input.m_configInfo = config.GetStdPartSelInfo("Bracket", "Knee", "");
    input.m_templatePartTag = partTag;
    input.m_uiBinding = &dialog;
    // The second object is the box feature, although WEB was set on its body, so the value has to
    // be found through the body the feature builds.
    input.m_selObjs = {face, ShipFx::TagOf(stiffenerBox)};
    KnowledgeRuleExecResult result;
    ASSERT_EQ(ShipRuleEngine::GetEngine()->InferenceRule(&input, result), 0);
    ShipRuleUnit unit;
    // 12 is the expression thk, 25 the dialog text and 150 the WEB attribute. The total of 194 is
    // stored as a length and feeds the second rule, which gives 2 * 194 = 388.
    EXPECT_DOUBLE_EQ(EngineNumber(result, "first", &unit), 12 + 25 + 150 + 7);
    EXPECT_EQ(unit.GetUnitType(), 0);
    EXPECT_DOUBLE_EQ(EngineNumber(result, "second"), 2 * 194) << "the earlier result, through a $ path element";
    char* grade = nullptr;
    char* chain = nullptr;
    char* description = nullptr;
    ASSERT_TRUE(result.GetResult("grade", &grade, &chain, &description));
    EXPECT_STREQ(grade, "AH36");
    SM_free(grade), SM_free(chain), SM_free(description);

    // A value text the host cannot read gives no input at all, and the
    // inputs of one rule are the rule's own.
    ShipRuleInput direct;
    // The text is an unfinished formula. Read as a length it cannot be evaluated, so the call
    // returns false and adds nothing.
    EXPECT_FALSE(ShipRuleAddValueTextInput("length", partTag, "broken", "7 +", direct));
    EXPECT_TRUE(direct.GetNumericInput().empty());
    // Declared as a string, the same text is not evaluated and goes in as it stands.
    EXPECT_TRUE(ShipRuleAddValueTextInput("STRING", partTag, "s", "7 +", direct));
    EXPECT_EQ(direct.GetStringInput().size(), 1u);

    // A dialog "25" of type length in an inch part is 25 inches.
    PART_part* inch = PART_create_part(dir + "/inch_template.prt", PART_UNITS_ENGLISH);
    ShipRuleInput inches;
    // "dlg" is the name the input gets, "dialog_length" the one the dialog is asked for. The part
    // tag decides the unit of the bare number.
    dialog.AddCachedValueToInput("dlg", "dialog_length", OM_ask_object_tag(inch), "length", inches);
    ASSERT_EQ(inches.GetNumericInput().size(), 1u);
    // The number stays 25 and carries measure type 2. A conversion to millimetres would show 635
    // instead.
    EXPECT_EQ(inches.GetNumericInput()[0].second.GetValue(), 25);
    EXPECT_EQ(inches.GetNumericInput()[0].second.GetUnit().GetMeasureType(), 2);
}

// Expressions of the template part come in as what they hold: a string
// expression as a text, a number with its unit; an expression of a linked
// part or a missing one gives no input (else the linked text would take
// part in choosing the rule and none would be found).
TEST_F(RuleEngine, ExpressionInputsOfBothKindsFromASavedTemplate) {
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN", (kEngineRules + "inference_rules.xml").c_str());
    StandardPartXMLConfigParser config;
    config.Init((kEngineRules + "inference_config.xml").c_str());
    const std::string path = dir + "/texts_template.prt";
    PART_part* other = PART_create_part(dir + "/other.prt", PART_UNITS_METRIC);
    // An expression called kind in another part. Were the wrong one read, its text would turn up
    // in the results below.
    EXP_create_string_exp(OM_ask_object_tag(other), "kind", "\"from the link\"");
    {
        // Built, saved and closed in a block of its own, so that the test goes on with what the
        // reopened file holds and cannot use the closed part by mistake.
        PART_part* part = PART_create_part(path, PART_UNITS_METRIC);
        const tag_t partTag = OM_ask_object_tag(part);
        EXP_create_exp(partTag, "thk", "12", "mm");
        // Inside an expression text a doubled quote stands for one quote, so the value is knee "K"
        // with its quotes.
        EXP_create_string_exp(partTag, "base_kind", "\"knee \"\"K\"\"\"");
        // Refers to the other expression by name. The rule must receive the text it evaluates to,
        // not the word base_kind.
        EXP_create_string_exp(partTag, "kind", "base_kind");
        PART_save(part);
        PART_close(part);
    }
    const tag_t reopened = OM_ask_object_tag(PART_open(path.c_str()));
    ShipRuleEngine::InferenceRuleInput input;
    input.m_configInfo = config.GetStdPartSelInfo("Bracket", "Texts", "");
    ASSERT_NE(input.m_configInfo, nullptr);
    // Neither a dialog nor selected objects are set, so the inputs have to come from the template
    // part and the configuration.
    input.m_templatePartTag = reopened;
    KnowledgeRuleExecResult result;
    ASSERT_EQ(ShipRuleEngine::GetEngine()->InferenceRule(&input, result), 0);
    char* label = nullptr;
    char* chain = nullptr;
    char* description = nullptr;
    ASSERT_TRUE(result.GetResult("label", &label, &chain, &description));
    EXPECT_STREQ(label, "knee \"K\"");
    SM_free(label), SM_free(chain), SM_free(description);
    ShipRuleUnit unit;
    // thk is 12 mm, and twice that is 24, still a length.
    EXPECT_DOUBLE_EQ(EngineNumber(result, "doubled", &unit), 24);
    EXPECT_EQ(unit.GetUnitType(), 0);
}

// An attribute input is read on the selected object itself; without it a
// face or edge answers through its body and a feature through the body it
// builds, and nothing else falls back (the echo rule fails without input).
TEST_F(RuleEngine, AttributeInputsReadTheEntityThenItsBody) {
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN", (kEngineRules + "inference_rules.xml").c_str());
    StandardPartXMLConfigParser config;
    config.Init((kEngineRules + "inference_config.xml").c_str());
    PART_part* part = ShipFx::NewPart("attribute_template");
    // Puts the same attribute on different kinds of object, with a text that tells where it was
    // read.
    auto grade = [](tag_t object, const char* value) {
        Attr::SetUserAttribute(object, "Ship", "GRADE", Attr::Value(UString(value)));
    };
    FEATURE_RECORD* plate = ShipFx::MakeBox(part, 100, 100, 10);
    const tag_t plateBody = ShipFx::BodyOf(plate);
    const tag_t top = ShipFx::FaceNear(plateBody, 50, 50, 10);
    grade(top, "top face");
    grade(plateBody, "plate body");
    // The boxes stand apart along x and cover four situations: the plate has the attribute on one
    // face and on its body, this one on its body alone, the next on feature and body, and the last
    // nowhere.
    FEATURE_RECORD* bare = ShipFx::MakeBox(part, 10, 10, 10, 200, 0, 0);
    grade(ShipFx::BodyOf(bare), "bare body");
    FEATURE_RECORD* own = ShipFx::MakeBox(part, 10, 10, 10, 400, 0, 0);
    grade(ShipFx::TagOf(own), "feature itself");
    grade(ShipFx::BodyOf(own), "own body");
    FEATURE_RECORD* none = ShipFx::MakeBox(part, 10, 10, 10, 600, 0, 0);

    // Rows with a null value expect the run to fail, as the echo rule has no input then.
    struct Case {
        const char* what;
        tag_t object;
        const char* value;  // null: no input
    } cases[] = {
        {"a face of its own", top, "top face"},
        {"a face without", ShipFx::FaceNear(plateBody, 50, 50, 0), "plate body"},
        {"an edge", BODY_ask_edges(plateBody).at(0), "plate body"},
        {"a body", plateBody, "plate body"},
        {"a feature without", ShipFx::TagOf(bare), "bare body"},
        {"a feature of its own", ShipFx::TagOf(own), "feature itself"},
        {"a face of a body without", BODY_ask_faces(ShipFx::BodyOf(none)).at(0), nullptr},
        {"a feature's parameters", OM_ask_object_tag(FREC_ask_parms_of_frec(bare)), nullptr},
    };
    for (const Case& c : cases) {
        ShipRuleEngine::InferenceRuleInput input;
        // The selection is the same for all rows; just the selected object changes.
        input.m_configInfo = config.GetStdPartSelInfo("Bracket", "Echo", "");
        ASSERT_NE(input.m_configInfo, nullptr);
        input.m_templatePartTag = OM_ask_object_tag(part);
        input.m_selObjs = {c.object};
        KnowledgeRuleExecResult result;
        const int code = ShipRuleEngine::GetEngine()->InferenceRule(&input, result);
        char* value = nullptr;
        char* chain = nullptr;
        char* description = nullptr;
        if (!c.value) {
            // The exact code is not checked in this branch, simply that the run fails and stores
            // no echo.
            EXPECT_NE(code, 0) << c.what;
            EXPECT_FALSE(result.GetResult("echo", &value, &chain, &description)) << c.what << ": " << value;
        } else {
            EXPECT_EQ(code, 0) << c.what;
            ASSERT_TRUE(result.GetResult("echo", &value, &chain, &description)) << c.what;
            // The text names the object it was set on, so a value taken from the body too early
            // would differ: "top face" must win over "plate body".
            EXPECT_STREQ(value, c.value) << c.what;
        }
        SM_free(value), SM_free(chain), SM_free(description);
    }
}

TEST_F(RuleEngine, InferenceStopsAtTheFirstFailingRuleKeepingEarlierResults) {
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN", (kEngineRules + "inference_rules.xml").c_str());
    StandardPartXMLConfigParser config;
    config.Init((kEngineRules + "inference_config.xml").c_str());
    ShipRuleEngine::InferenceRuleInput input;
    input.m_configInfo = config.GetStdPartSelInfo("Bracket", "Stop", "");
    // Makes sure that the selection still lists three rules. With fewer, there might be none after
    // the failing one, and the check further down would pass for no reason.
    ASSERT_EQ(input.m_configInfo->nInferRule, 3);
    KnowledgeRuleExecResult result;
    // The code of the failing rule is handed through as the result of the whole inference.
    EXPECT_EQ(ShipRuleEngine::GetEngine()->InferenceRule(&input, result), 3685309);
    // The rule that ran before the failure keeps its result in the store.
    EXPECT_EQ(EngineNumber(result, "third"), 1);
    EXPECT_FALSE(result.IsNumericResult("second")) << "the rule after the failing one did not run";
    // A null input means there is nothing to infer, which counts as success.
    EXPECT_EQ(ShipRuleEngine::GetEngine()->InferenceRule(nullptr, result), 0);
}

}  // namespace
