// What a standard part's parameters are read from: attributes of the
// selected objects, the template part's linked geometry and expressions,
// and the knowledge rules of its configuration.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../core/ship_fixture.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/stdparts/Ship_ShipRuleEngine.h"
#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "stdpart_fixture.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/link.h"
#include "vemo/modeling_measure.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/update.h"
#include "vemo/error.h"
#include "vemo/update_report.h"

using namespace Vemo;
using namespace Vemo::Ship;
using Parser = StandardPartXMLConfigParser;

namespace {

// One usage as the tables below write it, fields in this order. For a selection, from names
// geometry of the selected object, with "any" or nothing for the object itself; for a template,
// from names linked geometry and valueType tells the kind of source, such as Attribute or EXP.
struct UsageSpec {
    const char* attr;
    const char* from;
    const char* to;
    const char* valueType;
    const char* destination;
};
// The order of the selections matters, since objects are matched to the object selections by
// position.
struct SelectionSpec {
    const char* name;
    int selType;  // 0 object, 1 plane
    std::vector<UsageSpec> usages;
};

void FillUsage(Parser::_StdSelUsageInfo& u, const UsageSpec& spec) {
    u.strAttrName = spec.attr;
    u.strFromName = spec.from;
    u.strToName = spec.to;
    u.strValueType = spec.valueType;
    u.strDestination = spec.destination;
}

// A configuration written in code: its selections and template usages.
std::unique_ptr<Parser::_StdConfigInfo> Config(const std::vector<SelectionSpec>& selections,
                                               const std::vector<UsageSpec>& templates = {}) {
    // The arrays do not carry their length, so each count has to be set together with its array.
    // An empty list gives the count 0 and an array of no elements, not a null pointer.
    auto info = std::make_unique<Parser::_StdConfigInfo>();
    info->nSelConfig = static_cast<int>(selections.size());
    info->pSelConfig.reset(new Parser::_StdConfigRecord[selections.size()]);
    for (std::size_t s = 0; s < selections.size(); ++s) {
        Parser::_StdConfigRecord& r = info->pSelConfig[s];
        r.strName = selections[s].name;
        r.nSelType = selections[s].selType;
        r.nUsage = static_cast<int>(selections[s].usages.size());
        r.pUsage.reset(new Parser::_StdSelUsageInfo[r.nUsage]);
        for (int m = 0; m < r.nUsage; ++m) FillUsage(r.pUsage[m], selections[s].usages[static_cast<std::size_t>(m)]);
    }
    info->nTemplateUsage = static_cast<int>(templates.size());
    info->pTemplateUsage.reset(new Parser::_StdSelUsageInfo[templates.size()]);
    for (std::size_t t = 0; t < templates.size(); ++t) FillUsage(info->pTemplateUsage[t], templates[t]);
    return info;
}

// Keeps order and duplicates, so a comparison of the result also checks the order in which values
// were delivered.
std::vector<std::string> Strings(const std::vector<UString>& texts) {
    std::vector<std::string> out;
    for (const UString& t : texts) out.push_back(t.str());
    return out;
}

// Gives each test a folder named after it and an empty metric part, and clears the state that the
// whole process shares: the rule engine, the rules preference and the open parts.
class StdPartInputs : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        folder = StdPartFx::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        part = PART_create_part(folder + "/plates.prt", PART_UNITS_METRIC);
        // The engine is a single object for the process, so it is reset before a test as well as
        // after it; a test then does not depend on which others ran.
        ShipRuleEngine::GetEngine()->Reset();
    }
    void TearDown() override {
        ShipRuleEngine::GetEngine()->Reset();
        // The smart-rule test points this preference at a file in the folder removed below, so the
        // setting must not outlive the test.
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN", "");
        PART_close_all();
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    PART_part* part = nullptr;
};

// Each "spreadsheet" usage reads the selected object's attribute of its
// title (a face answers through its body, a feature through the body it
// builds), written by its type; a usage naming some geometry of the
// selection, or an attribute the object lacks, leaves the input incomplete.
TEST_F(StdPartInputs, SpreadsheetValuesComeFromTheSelectedObject) {
    FEATURE_RECORD* plate = ShipFx::MakeBox(part, 100, 100, 10);
    const tag_t body = ShipFx::BodyOf(plate);
    const tag_t top = ShipFx::FaceNear(body, 50, 50, 10);
    // The face and its body carry different texts under the same title, which shows which of them
    // was read: the first case selects the face and still expects "of the body".
    Attr::SetUserAttribute(top, "Ship", "GRADE", Attr::Value(UString("AH36")));
    Attr::SetUserAttribute(body, "Ship", "GRADE", Attr::Value(UString("of the body")));
    // Numbers are stored as an integer and a real to check how each is written: 10 comes back as
    // "10", 7.85 with six decimals as "7.850000".
    Attr::SetUserAttribute(body, "Ship", "THICKNESS", Attr::Value(10));
    Attr::SetUserAttribute(body, "Ship", "DENSITY", Attr::Value(7.85));

    // The flag complete is the expected return value. It is false once a single spreadsheet usage
    // gives nothing, yet the values of the other usages are still expected in the lists.
    struct Case {
        const char* what;
        std::vector<UsageSpec> usages;
        tag_t object;
        bool complete;
        std::vector<std::string> names, values;
    };
    // The destination is spelled in several cases on purpose, as its letter case must not matter.
    // Usages with another destination do not count as missing: the third case has no spreadsheet
    // usage at all and is complete with empty lists.
    const Case cases[] = {
        {"a text of the face's body, an integer and a real, in usage order",
         {{"GRADE", "any", "Grade", "", "SPREADSHEET"},
          {"THICKNESS", "", "T", "", "spreadsheet"},
          {"DENSITY", "ANY", "Rho", "", "Spreadsheet"}},
         top, true, {"Grade", "T", "Rho"}, {"of the body", "10", "7.850000"}},
        {"a feature answers through its body",
         {{"THICKNESS", "any", "T", "", "SPREADSHEET"}}, ShipFx::TagOf(plate), true, {"T"}, {"10"}},
        {"usages going elsewhere are not read",
         {{"GRADE", "any", "Grade", "face", ""}, {"GRADE", "any", "Reg", "", "Registration"}}, top, true, {}, {}},
        {"a usage naming some geometry gives nothing",
         {{"GRADE", "TOP", "Grade", "", "SPREADSHEET"}, {"THICKNESS", "any", "T", "", "SPREADSHEET"}}, body, false,
         {"T"}, {"10"}},
        {"a missing attribute gives nothing",
         {{"LENGTH", "any", "L", "", "SPREADSHEET"}, {"GRADE", "any", "Grade", "", "SPREADSHEET"}}, body, false,
         {"Grade"}, {"of the body"}},
    };
    for (const Case& c : cases) {
        auto config = Config({{"Plate", 0, c.usages}});
        std::vector<UString> names, values, descriptions;
        EXPECT_EQ(SHIP_STDPART_UTILS_check_spreadsheet_input(&config->pSelConfig[0], c.object, &names, &values,
                                                             &descriptions),
                  c.complete)
            << c.what;
        EXPECT_EQ(Strings(names), c.names) << c.what;
        EXPECT_EQ(Strings(values), c.values) << c.what;
        // Each value comes with an empty description, which keeps the three lists equally long and
        // lets them be read by one index.
        EXPECT_EQ(Strings(descriptions), std::vector<std::string>(c.names.size(), "")) << c.what;
        // The lists are optional.
        EXPECT_EQ(SHIP_STDPART_UTILS_check_spreadsheet_input(&config->pSelConfig[0], c.object, nullptr, nullptr,
                                                             nullptr),
                  c.complete)
            << c.what;
    }
    auto config = Config({{"Plate", 0, {{"GRADE", "any", "Grade", "", "SPREADSHEET"}}}});
    // With no selection record or no object the answer is incomplete, not complete with nothing to
    // read.
    EXPECT_FALSE(SHIP_STDPART_UTILS_check_spreadsheet_input(nullptr, top, nullptr, nullptr, nullptr));
    EXPECT_FALSE(SHIP_STDPART_UTILS_check_spreadsheet_input(&config->pSelConfig[0], NULL_TAG, nullptr, nullptr,
                                                            nullptr));
}

// The configuration attribute: the first object selection whose object
// carries its "registration" usage's attribute (planes take no object
// entry), else the template's expression of the template usage.
TEST_F(StdPartInputs, TheConfigurationAttributeFromSelectionsOrTheTemplate) {
    FEATURE_RECORD* first = ShipFx::MakeBox(part, 100, 100, 10);
    FEATURE_RECORD* second = ShipFx::MakeBox(part, 10, 100, 150, 0, 0, 10);
    // Only the second box carries the attributes, so a search that gave up at the first selection
    // would find nothing.
    Attr::SetUserAttribute(ShipFx::BodyOf(second), "Ship", "SERIES", Attr::Value(UString("S200")));
    Attr::SetUserAttribute(ShipFx::BodyOf(second), "Ship", "SIZE", Attr::Value(150));
    const tag_t face = ShipFx::FaceNear(ShipFx::BodyOf(first), 50, 50, 10);

    // The plane selection stands between the two object selections to check the matching: object 0
    // belongs to the plate and object 1 to the stiffener. If the plane were counted, the stiffener
    // would ask for a third entry, which the arrays below do not have.
    auto config = Config({{"Plate", 0, {{"SERIES", "any", "", "", "registration"}}},
                          {"Frame", 1, {{"", "", "plane", "", ""}}},
                          {"Stiffener", 0,
                           {{"SERIES", "any", "", "", "SPREADSHEET"}, {"SIZE", "any", "", "", "Registration"},
                            {"SERIES", "any", "", "", "Registration"}}}});
    struct Case {
        tag_t objects[2];
        bool found;
        const char* attribute;
    };
    // In the first case the stiffener's SPREADSHEET usage is passed over and SIZE is taken before
    // SERIES, giving "150". In the last case the second box is given as the plate's object, so the
    // plate's own SERIES usage answers with "S200".
    const Case cases[] = {
        {{face, ShipFx::TagOf(second)}, true, "150"},  // the plate's face has none; the stiffener's first usage
        {{face, NULL_TAG}, false, "unchanged"},
        {{ShipFx::TagOf(second), NULL_TAG}, true, "S200"},
    };
    for (const Case& c : cases) {
        // The starting text shows that a search without success leaves the caller's string as it
        // was.
        UString attribute("unchanged");
        EXPECT_EQ(SHIP_STDPART_UTILS_lookup_registration(config.get(), c.objects, attribute), c.found);
        EXPECT_EQ(attribute.str(), c.attribute);
    }
    UString attribute;
    EXPECT_FALSE(SHIP_STDPART_UTILS_lookup_registration(nullptr, cases[0].objects, attribute));
    // The cast names the overload that takes the array of objects, as opposed to the one that
    // takes a template's tag.
    EXPECT_FALSE(SHIP_STDPART_UTILS_lookup_registration(config.get(), static_cast<const tag_t*>(nullptr), attribute));

    // From the template part: the first registration usage whose expression
    // exists, a text without its quotes, a number as the host writes it.
    const tag_t templ = OM_ask_object_tag(PART_create_part(folder + "/valve.prt", PART_UNITS_METRIC));
    EXP_create_string_exp(templ, "VALVE_SERIES", "\"S100\"");
    EXP_create_exp(templ, "DN", "100", "mm");
    // The first usage has no expression behind it and the second goes to the spreadsheet, so both
    // are passed over and the third answers, whatever the letter case of its destination.
    auto byTemplate = Config({}, {{"MISSING", "", "", "EXP", "Registration"},
                                  {"DN", "", "", "EXP", "SPREADSHEET"},
                                  {"VALVE_SERIES", "", "", "EXP", "REGISTRATION"}});
    ASSERT_TRUE(SHIP_STDPART_UTILS_lookup_registration(byTemplate.get(), templ, attribute));
    EXPECT_EQ(attribute.str(), "S100");
    // The value comes without its unit: an expression of 100 mm gives "100".
    auto byNumber = Config({}, {{"DN", "", "", "EXP", "Registration"}});
    ASSERT_TRUE(SHIP_STDPART_UTILS_lookup_registration(byNumber.get(), templ, attribute));
    EXPECT_EQ(attribute.str(), "100");
    auto none = Config({}, {{"DN", "", "", "EXP", "SPREADSHEET"}});
    EXPECT_FALSE(SHIP_STDPART_UTILS_lookup_registration(none.get(), templ, attribute));
    EXPECT_FALSE(SHIP_STDPART_UTILS_lookup_registration(nullptr, templ, attribute));
}

// The rules read the template as its "SMARTRULEINPUT" feature leaves it:
// a template rolled back before it is rolled forward to it and built there;
// one at or after it stays.
TEST_F(StdPartInputs, TheTemplateIsRolledForwardToItsSmartRuleInput) {
    const tag_t templ = OM_ask_object_tag(part);
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    // The boxes differ in size and stand 100 apart in x, so a measured box tells which feature
    // built it.
    FEATURE_RECORD* base = ShipFx::MakeBox(part, 10, 10, 10);
    FEATURE_RECORD* input = ShipFx::MakeBox(part, 20, 20, 20, 100, 0, 0);
    FEATURE_RECORD* later = ShipFx::MakeBox(part, 30, 30, 30, 200, 0, 0);
    FEATURE_RECORD* second = ShipFx::MakeBox(part, 40, 40, 40, 300, 0, 0);
    // Two features bear the name, the earlier one in mixed case. The roll has to stop at the
    // earlier one, so the comparison must ignore case and the first match must win.
    FREC_set_name(input, "SmartRuleInput");
    FREC_set_name(second, "SMARTRULEINPUT");
    UPDATE_do_update();

    SHIP_STDPART_UTILS_set_smart_rule_feature(templ);
    EXPECT_EQ(CM_part_get_current_feature(cm), second) << "at the end already: past its input";

    // Going back to base leaves the features after it rolled back, so the next call has to move
    // forward and also build what it reaches.
    FREC_make_current_feature(base);
    UPDATE_do_update();
    SHIP_STDPART_UTILS_set_smart_rule_feature(templ);
    EXPECT_EQ(CM_part_get_current_feature(cm), input);
    // The body is asked for only after the roll, as it is the build there that is checked. A width
    // of 20 starting at x = 100 can only be the box of input.
    const tag_t body = ShipFx::BodyOf(input);
    ASSERT_NE(body, NULL_TAG);
    double box[6];
    ASSERT_TRUE(MODL_ask_object_box(body, box));
    EXPECT_NEAR(box[3] - box[0], 20, 1e-9);
    EXPECT_NEAR(box[0], 100, 1e-9);
    (void)later;

    SHIP_STDPART_UTILS_set_smart_rule_feature(NULL_TAG);  // nothing
    // A part without a feature of that name keeps the current feature it had.
    PART_part* plain = PART_create_part(folder + "/plain.prt", PART_UNITS_METRIC);
    FEATURE_RECORD* only = ShipFx::MakeBox(plain, 1, 1, 1);
    SHIP_STDPART_UTILS_set_smart_rule_feature(OM_ask_object_tag(plain));
    EXPECT_EQ(CM_part_get_current_feature(PART_ask_cm_part_of_part_p(plain)), only);
}

// The roll is the module's own working step: what fails in it is neither
// shown to the designer nor left in the pool for the next update's report,
// and the session's report preference comes back as it was, also when the
// roll raises.
TEST_F(StdPartInputs, TheRollKeepsItsUpdateFailuresToItself) {
    const tag_t templ = OM_ask_object_tag(part);
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    FEATURE_RECORD* base = ShipFx::MakeBox(part, 10, 10, 10);
    FEATURE_RECORD* input = ShipFx::MakeBox(part, 20, 20, 20, 100, 0, 0);
    FREC_set_name(input, "SMARTRULEINPUT");
    // Stands in for a build failing while the template is rolled: the hook
    // runs at the end of every update, the roll's too.
    struct Hook {
        // The failure is recorded against record. While armed is false the callback does nothing,
        // so the updates that prepare a case pass undisturbed; raise makes it throw instead of
        // recording.
        tag_t record = NULL_TAG;
        bool armed = false, raise = false;
    } hook{OM_ask_object_tag(input)};
    // The callback is a plain function without captures and gets the hook through its context
    // pointer, so the hook must live as long as the callback is registered.
    const int id = UPDATE_add_end_cb(
        [](void* c) {
            auto* h = static_cast<Hook*>(c);
            if (!h->armed) return;
            if (h->raise) ERROR_raise(__FILE__, __LINE__, ERROR_INTERNAL, "roll failed");
            Diagnostic::RecordUpdateFailure(h->record, ERROR_INTERNAL);
        },
        &hook);
    // Declared after hook and so destroyed before it: the callback is removed while the object it
    // points to still exists, also when a failed assertion or an exception ends the test early.
    struct Cleanup {
        int id;
        ~Cleanup() {
            UPDATE_remove_end_cb(id);
            CM_update_set_show_report_preference(false);
            Diagnostic::ResetUpdateFailurePool();
            Diagnostic::ClearShownUpdateFailureReports();
        }
    } cleanup{id};
    Diagnostic::ClearShownUpdateFailureReports();

    struct Case {
        bool show, raise;
    };
    // The four cases combine both states of the report preference with both ways of failing,
    // recorded or raised.
    for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(std::string(c.show ? "shown" : "not shown") + (c.raise ? ", raising" : ""));
        // The order of preparation matters. The hook is off while the template is rolled back and
        // updated; the preference and an earlier failure are set next, and the hook is armed last.
        // Armed sooner, it would already record or throw in the preparing update.
        hook.armed = false;
        FREC_make_current_feature(base);
        UPDATE_do_update();
        CM_update_set_show_report_preference(c.show);
        Diagnostic::RecordUpdateFailure(OM_ask_object_tag(base), ERROR_INVALID_ARGUMENT);  // the designer's own
        hook.armed = true;
        hook.raise = c.raise;
        if (c.raise) {
            EXPECT_THROW(SHIP_STDPART_UTILS_set_smart_rule_feature(templ), Error::Exception);
        } else {
            SHIP_STDPART_UTILS_set_smart_rule_feature(templ);
            EXPECT_EQ(CM_part_get_current_feature(cm), input);
            // The pool has to be empty altogether: the failure recorded just before the call is
            // gone as well as the one from the hook.
            EXPECT_TRUE(Diagnostic::AskUpdateFailurePool().empty());
        }
        // Disarmed before the checks, so that an update from here on cannot add failures of its
        // own.
        hook.armed = false;
        // These two checks hold for the raising cases too: the preference is back and no report
        // was shown although an exception left the function midway.
        EXPECT_EQ(CM_update_get_show_report_preference(), c.show);
        EXPECT_TRUE(Diagnostic::AskShownUpdateFailureReports().empty());
    }
}

// Template usages to the spreadsheet: an "Attribute" usage asks the first
// linked geometry of its name only; an "EXP" usage the template's
// expression; the template is brought up to its smart-rule input first.
TEST_F(StdPartInputs, TemplateValuesFromLinkedGeometryAndExpressions) {
    FEATURE_RECORD* plate = ShipFx::MakeBox(part, 100, 100, 10);
    const tag_t top = ShipFx::FaceNear(ShipFx::BodyOf(plate), 50, 50, 10);
    const tag_t side = ShipFx::FaceNear(ShipFx::BodyOf(plate), 50, 0, 5);

    PART_part* model = PART_create_part(folder + "/bracket.prt", PART_UNITS_METRIC);
    const tag_t templ = OM_ask_object_tag(model);
    FEATURE_RECORD* linkTop = nullptr;
    FEATURE_RECORD* linkSide = nullptr;
    FEATURE_RECORD* other = nullptr;
    ASSERT_EQ(FERREL_create_linked_face(model, top, NULL_TAG, &linkTop), 0);
    ASSERT_EQ(FERREL_create_linked_face(model, side, NULL_TAG, &linkSide), 0);
    ASSERT_EQ(FERREL_create_linked_face(model, side, NULL_TAG, &other), 0);
    // The name goes on the body that the link keeps. The configuration asks for it as
    // "plate_face", so the lookup by name must ignore case.
    OBJ_set_name(FREC_ask_body(linkTop), "PLATE_FACE");
    OBJ_set_name(FREC_ask_body(linkSide), "SIDE_FACE");
    OBJ_set_name(FREC_ask_body(other), "SIDE_FACE");
    // Attributes are set on the copied face inside the model, not on the plate's face it was
    // linked from, because the template's own geometry is what gets asked.
    auto copyFace = [](FEATURE_RECORD* link) { return BODY_ask_faces(FREC_ask_body(link)).front(); };
    Attr::SetUserAttribute(copyFace(linkTop), "Ship", "GRADE", Attr::Value(UString("AH36")));
    // Both side links bear the name SIDE_FACE, but only the second has the attribute. A search
    // that went on past the first would deliver "second of the name", so the missing SideGrade
    // proves that the first alone is asked.
    Attr::SetUserAttribute(copyFace(other), "Ship", "GRADE", Attr::Value(UString("second of the name")));
    EXP_create_exp(templ, "H", "120", "mm");
    EXP_create_string_exp(templ, "Series", "\"S100\"");
    FEATURE_RECORD* input = ShipFx::MakeBox(model, 5, 5, 5);
    FREC_set_name(input, "SMARTRULEINPUT");
    // Rolled back here, the model has its third link and the input box still ahead of it; the
    // check of the current feature below shows that the call moved forward.
    FREC_make_current_feature(linkSide);

    // Three of the seven usages deliver a value. SideGrade finds no attribute on the first link of
    // its name, Missing has no expression, CONST is not a source that is read here, and Registered
    // has another destination.
    auto config = Config({}, {{"GRADE", "plate_face", "Grade", "Attribute", "SPREADSHEET"},
                              {"GRADE", "SIDE_FACE", "SideGrade", "Attribute", "spreadsheet"},
                              {"H", "", "Height", "EXP", "Spreadsheet"},
                              {"Series", "", "Series", "exp", "SPREADSHEET"},
                              {"Missing", "", "Missing", "EXP", "SPREADSHEET"},
                              {"H", "", "Other", "CONST", "SPREADSHEET"},
                              {"H", "", "Registered", "EXP", "Registration"}});
    std::vector<UString> names, values, descriptions;
    SHIP_STDPART_UTILS_check_spreadsheet_attr_input(config.get(), templ, &names, &values, &descriptions);
    EXPECT_EQ(Strings(names), (std::vector<std::string>{"Grade", "Height", "Series"}));
    EXPECT_EQ(Strings(values), (std::vector<std::string>{"AH36", "120", "S100"}));
    EXPECT_EQ(Strings(descriptions), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(CM_part_get_current_feature(PART_ask_cm_part_of_part_p(model)), input);

    // Names and values must be given; descriptions need not.
    names.clear();
    // Without a list for the values no name is added either, so the two lists cannot get out of
    // step. The check of a selection differs in this, since all its lists are optional.
    SHIP_STDPART_UTILS_check_spreadsheet_attr_input(config.get(), templ, &names, nullptr, nullptr);
    EXPECT_TRUE(names.empty());
    values.clear();
    SHIP_STDPART_UTILS_check_spreadsheet_attr_input(config.get(), templ, &names, &values, nullptr);
    EXPECT_EQ(names.size(), 3u);
}

// The configuration's rules run over the template; each result becomes a
// parameter: named by the rule callback that refers to it (the configured
// rule file put in front of a reference without one), else by its own name,
// and valued in the template's unit system. A failing rule stops the run
// with its code, keeping what the rules before it gave.
TEST_F(StdPartInputs, SmartRuleResultsBecomeParameters) {
    const std::string rules = folder + "/rules.xml";
    // With thk = 12 the rule Valve gives H = 120 and Width = 24 and passes grade on as Material;
    // Follow adds 1 to prev. The goals in the configuration below name the category and the
    // result, as in ::Size::H, and their input called rule carries Valve or Follow.
    ShipFx::WriteFile(rules, R"(<?xml version="1.0" encoding="UTF-8"?>
<StandardPartFrameworkKnowledgeRules>
  <Category name="Size">
    <Rule name="Valve">
      <Result name="H" value="thk * 10"/>
      <Result name="Material" value="grade"/>
      <Result name="Width" value="thk * 2"/>
    </Rule>
    <Rule name="Follow">
      <Result name="Next" value="prev + 1"/>
    </Rule>
  </Category>
</StandardPartFrameworkKnowledgeRules>
)");
    const std::string configPath = folder + "/config.xml";
    // The first callback entry names no file, so it is taken to mean the configured rule file and
    // H becomes Height. The second names other.xml, which is not that file, so Material keeps its
    // own name, as does Width, which has no entry. The second rule takes prev from a parameter
    // called Given, and the third asks for a result that no rule provides.
    ShipFx::WriteFile(configPath, R"(<?xml version="1.0" encoding="UTF-8"?>
<StandardPartConfiguration>
  <Std_Type name="Valve">
    <Std_Sub_Type name="Gate">
      <Interaction type="Enum" name="Size" labelString="Size" Options="A,B"/>
      <InferenceRule rule_goal="::Size::H" rule_callback="Valve::Height==::Size::H,Valve::Mat==other.xml::Size::Material">
        <Input name="thk" source_type="EXP" source_name="thk"/>
        <Input name="grade" source_type="CONST" value="AH36" type="string"/>
        <Input name="rule" source_type="CONST" value="Valve" type="string"/>
      </InferenceRule>
      <InferenceRule rule_goal="::Size::Next">
        <Input name="prev" source_type="RESULT" source_name="Given" type="length"/>
        <Input name="rule" source_type="CONST" value="Follow" type="string"/>
      </InferenceRule>
      <InferenceRule rule_goal="::Size::NoSuchResult"/>
    </Std_Sub_Type>
  </Std_Type>
</StandardPartConfiguration>
)");
    // Set before any rule runs, and to the very file written above: the match of ::Size::H with
    // its callback depends on this path.
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN", rules.c_str());
    Parser parser;
    // The test does not free the configuration it gets as a plain pointer, and it keeps the parser
    // alive for as long as it uses it.
    parser.Init(configPath.c_str());
    const Parser::_StdConfigInfo* config = parser.GetStdPartSelInfo("Valve", "Gate", "");
    ASSERT_NE(config, nullptr);
    ASSERT_EQ(config->nInferRule, 3);
    // The inputs come from expressions, constants and earlier results, not from a dialog, so a
    // binding that answers null is enough. One must still be passed, because without a binding
    // nothing runs.
    struct NoDialog : IStdInteractionUIBinding {
        char* GetRuleInputValue(const char*) const override { return nullptr; }
    } dialog;

    struct Case {
        int units;
        const char* thk;
        std::map<std::string, std::string> parameters;
    };
    // Lengths enter the rules in millimetres and return in the template's units. In inches thk =
    // 1.5 is 38.1 mm, times ten 381 mm, which is 15 in; a pure factor would give the same without
    // conversion. The added 1 tells the difference: 5 in is 127 mm, plus 1 is 128 mm, which is
    // 5.039370 in.
    const Case cases[] = {
        {PART_UNITS_METRIC, "12", {{"Given", "5"}, {"Height", "120.000000"}, {"Material", "AH36"},
                                   {"Width", "24.000000"}, {"Next", "6.000000"}}},
        {PART_UNITS_ENGLISH, "1.5", {{"Given", "5"}, {"Height", "15.000000"}, {"Material", "AH36"},
                                     {"Width", "3.000000"}, {"Next", "5.039370"}}},  // 5 in + 1 mm of a metric rule
    };
    for (const Case& c : cases) {
        // Both models stay open until the test ends, so the unit system's number in the name keeps
        // their files apart.
        PART_part* model = PART_create_part(folder + "/valve" + std::to_string(c.units) + ".prt", c.units);
        const tag_t templ = OM_ask_object_tag(model);
        EXP_create_exp(templ, "thk", c.thk, c.units == PART_UNITS_METRIC ? "mm" : "in");
        std::vector<const Parser::_stdInferRule*> two{&config->pInferRule[0], &config->pInferRule[1]};
        // Given is in the lists before the call because the second rule reads it as its input. The
        // results are added to the lists and it stays among them.
        std::vector<UString> names{UString("Given")}, values{UString("5")}, descriptions{UString("")};
        // Null objects and planes will do, as none of the rule inputs reads a selection; the
        // second call even passes null pointers for both arrays.
        const tag_t objects[5] = {}, planes[2] = {};
        ASSERT_EQ(SHIP_STDPART_UTILS_apply_smart_rule(two, config, templ, &dialog, objects, planes, &names, &values,
                                                      &descriptions),
                  0);
        ASSERT_EQ(names.size(), values.size());
        ASSERT_EQ(names.size(), descriptions.size());
        // The map leaves the order of the parameters out of the comparison. It would also hide a
        // name delivered twice, keeping only the last value.
        std::map<std::string, std::string> got;
        for (std::size_t i = 0; i < names.size(); ++i) got[names[i].str()] = values[i].str();
        EXPECT_EQ(got, c.parameters) << c.units;

        // The third rule fails: its code comes back with what the others gave.
        std::vector<const Parser::_stdInferRule*> all{&config->pInferRule[0], &config->pInferRule[2],
                                                      &config->pInferRule[1]};
        // The failing rule now runs second. The first has already given Height, Material and
        // Width, the three entries expected, while Follow is not reached and Next is absent; Given
        // is gone because the lists were cleared.
        names.clear(), values.clear(), descriptions.clear();
        EXPECT_NE(SHIP_STDPART_UTILS_apply_smart_rule(all, config, templ, &dialog, nullptr, nullptr, &names, &values,
                                                      &descriptions),
                  0);
        got.clear();
        for (std::size_t i = 0; i < names.size(); ++i) got[names[i].str()] = values[i].str();
        EXPECT_EQ(got.size(), 3u);
        EXPECT_EQ(got["Height"], c.parameters.at("Height"));
        EXPECT_EQ(got.count("Next"), 0u);

        // Nothing to run without a template, a binding or the lists.
        names.clear(), values.clear();
        // Having nothing to run counts as success: the code is 0 and no parameter is added, so a
        // caller cannot tell this from the code alone.
        EXPECT_EQ(SHIP_STDPART_UTILS_apply_smart_rule(two, config, templ, nullptr, objects, planes, &names, &values,
                                                      &descriptions),
                  0);
        EXPECT_EQ(SHIP_STDPART_UTILS_apply_smart_rule(two, config, NULL_TAG, &dialog, objects, planes, &names,
                                                      &values, &descriptions),
                  0);
        EXPECT_TRUE(names.empty());
    }
}

}  // namespace
