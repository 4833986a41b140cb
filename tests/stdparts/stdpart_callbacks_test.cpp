// The standard parts at the end of the host's update: a placed part whose
// selections were rebuilt is checked once, with every changed selection;
// a part being ignored is left alone; a part that lost a selection says
// which, and stays as it was; a part whose plates give it new parameters
// is rebuilt on them or placed again from another model, and the listing
// says what became of its parameters.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <fstream>
#include <string>
#include <vector>

#include "../core/ship_fixture.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/stdparts/Ship_ShipRuleEngine.h"
#include "ship/no/ind/stdparts/Ship_StdPartAPOCallbacks.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "stdpart_example_library.h"
#include "stdpart_fixture.h"
#include "vemo/attr.h"
#include "vemo/object_asleep.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/link.h"
#include "vemo/modeling_measure.h"
#include "vemo/object.h"
#include "vemo/listwin.h"
#include "vemo/nat.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"
#include "vemo/tooling.h"
#include "vemo/update.h"
#include "vemo/update_report.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// A valve of type Valve / Gate / DN100 placed on two plates it selected:
// the deck plate's thickness drives its post-update rule, its "SERIES" the
// configuration attribute, the web plate's "WEB_H" attribute its parameter H.
// A deck face made again is found by its "DECK" attribute.
const char kConfiguration[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Configuration>
  <Std_Type name="Valve">
    <Std_Sub_Type name="Gate">
      <Std_Sub_Sub_Type name="DN100">
        <Interaction type="Selection" name="Deck plate" labelString="Deck plate">
          <filter designStage="Detail Design" entityType="&quot;face&quot;,&quot;Solid Body&quot;"/>
          <usage name="deck" attribute_filter="DECK"><mapping attr_name="" from_name="any" to_name="DECK" value_type="body" destination="Template"/>
            <mapping attr_name="SERIES" from_name="any" to_name="" value_type="" destination="Registration"/></usage>
        </Interaction>
        <Interaction type="Selection" name="Web plate" labelString="Web plate">
          <filter designStage="Detail Design" entityType="&quot;Solid Body&quot;"/>
          <usage name="web"><mapping attr_name="" from_name="any" to_name="WEB" value_type="body" destination="Template"/>
            <mapping attr_name="WEB_H" from_name="any" to_name="H" value_type="" destination="SPREADSHEET"/></usage>
        </Interaction>
        <InferenceRule rule_goal="::Size::Thickness" update_stage="post-update">
          <filter update_driver="Deck plate"/>
          <Input name="thk" source_type="ATTRIBUTE" source="Deck plate" source_name="THICKNESS" type="length"/>
          <Input name="rule" source_type="CONST" value="Valve" type="string"/>
        </InferenceRule>
      </Std_Sub_Sub_Type>
    </Std_Sub_Type>
  </Std_Type>
</Configuration>
)";


// The valve's data file: the key DN and the values H, Height, Thickness.
void WriteValveData(const std::string& path) {
    using Vemo::Spreadsheet::Cell;
    auto row = [](std::initializer_list<const char*> texts) {
        std::vector<Cell> cells;
        for (const char* t : texts) cells.push_back(Cell::Text(t));
        return cells;
    };
    Vemo::Spreadsheet::Sheet sheet{"Valve", {row({"PARAMETERS"}), row({"DN", "H", "Height", "Thickness"}),
                                             row({"4", "0", "0", "0"}), row({"100", "50", "100", "10"}),
                                             row({"END"})}};
    // In place of the registration's placeholder, which is no workbook.
    std::remove(path.c_str());
    ASSERT_EQ(Vemo::Spreadsheet::WriteWorkbook(path, {sheet}), 0);
}

// A registration of the valve in two series: S100 placed from "v1.prt",
// S300 from the model given, the type's part name as given.
std::string WriteSeriesRegistration(const std::string& folder, const std::string& partName, const std::string& model) {
    using Vemo::Spreadsheet::Cell;
    const std::string lib = folder + "/lib";
    const std::string type = "Valve(" + partName + ")";
    auto row = [](std::initializer_list<std::string> texts) {
        std::vector<Cell> cells;
        for (const std::string& t : texts) cells.push_back(Cell::Text(t));
        return cells;
    };
    Vemo::Spreadsheet::Sheet sheet{"Registration",
                                   {row({"Ship_No", "STD_TYPE", "STD_SUB_TYPE", "STD_SUB_SUB_TYPE", "CONFIG_ATTR_1",
                                         "MODEL", "MODEL_PATH", "DATA", "DATA_PATH"}),
                                    row({"100", type, "Gate", "DN100", "S100", "v1.prt", lib, "a.xlsx", lib}),
                                    row({"100", type, "Gate", "DN100", "S300", model, lib, "a.xlsx", lib})}};
    const std::string path = folder + "/series.xlsx";
    EXPECT_EQ(Vemo::Spreadsheet::WriteWorkbook(path, {sheet}), 0);
    return path;
}

class StdPartCallbacks : public ::testing::Test {
protected:
    void SetUp() override {
        // The session's ship user interface, which shows the update's summary.
        setenv("KEELFORM_UI_LIBRARY_PATH", SHIP_UI_STUB_DIR, 1);
        KEELFORM_init_zanqkun();
        folder = StdPartFx::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        PMAN_set_builtin("PMAN_Ship_Number", "100");
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Registration_WIN",
                         StdPartFx::WriteRegistrationWorkbook(folder).c_str());
        WriteValveData(folder + "/lib/a.xlsx");
        std::ofstream(folder + "/configuration.xml") << kConfiguration;
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Configuration_WIN", (folder + "/configuration.xml").c_str());
        std::ofstream(folder + "/rules.xml") << StdPartFx::ValveRules();
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN", (folder + "/rules.xml").c_str());
        ShipRuleEngine::GetEngine()->Reset();
        ship = PART_create_part(folder + "/ship.prt", PART_UNITS_METRIC);
        CONTEXT_set_user_root_part(ship);
        deck = ShipFx::MakeBox(ship, 100, 10, 100);
        web = ShipFx::MakeBox(ship, 100, 12, 100, 0, 50, 0);
        UPDATE_do_update();
        Attr::SetUserAttribute(FREC_ask_body(deck), "Ship", "THICKNESS", Attr::Value(10.0));
        Attr::SetUserAttribute(FREC_ask_body(web), "Ship", "WEB_H", Attr::Value(UString("50")));
        valve = PART_create_part(folder + "/valve.prt", PART_UNITS_METRIC);
        const tag_t valveTag = OM_ask_object_tag(valve);
        EXP_create_exp(valveTag, "DN", "100", "");
        EXP_create_exp(valveTag, "H", "50", "mm");
        EXP_create_exp(valveTag, "Height", "100", "mm");
        EXP_create_exp(valveTag, "Thickness", "10", "mm");
        CONTEXT_set_work_part(ship);
        const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        tag_t component = NULL_TAG;
        ASSERT_EQ(ASSY_add_part_to_assembly(ship, valve, "VALVE_1", "", -1, identity, &component), 0);
        apo = Placed(valve);
        std::vector<tag_t> expressions;
        for (const char* name : {"DN", "H", "Height", "Thickness"})
            expressions.push_back(OM_ask_object_tag(EXP_ask_local_exp_of_var(valveTag, name)));
        SHIP_STDPART_UTILS_save_spreadsheetdata({UString("DN"), UString("H"), UString("Height"), UString("Thickness")},
                                                {UString("100"), UString("50"), UString("100"), UString("10")},
                                                expressions, {4, 0, 0, 0}, apo);
        ListWin::Clear();
    }
    void TearDown() override {
        PART_close_all();
        CM_update_set_show_report_preference(false);
        for (const char* key : {"PMAN_Ship_Number", "PMAN_Ship_StandardPartFramework_Registration_WIN",
                                "PMAN_Ship_StandardPartFramework_Configuration_WIN",
                                "PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN"})
            PMAN_set_builtin(key, "");
        ShipRuleEngine::GetEngine()->Reset();
        std::filesystem::remove_all(folder);
    }
    // The parameter object of a valve placed on both plates.
    tag_t Placed(PART_part* part) {
        tag_t object = Tooling::APO_CreateShipStdPartObj(part);
        Tooling::APO_AddPartTypeParam(object, "Valve");
        Tooling::APO_AddSubPartTypeParam(object, "Gate");
        Tooling::APO_AddSubSubPartTypeParam(object, "DN100");
        Tooling::APO_AddSelectionObject(object, 0, FREC_ask_body(deck));
        Tooling::APO_AddSelectionObject(object, 1, FREC_ask_body(web));
        Tooling::APO_AddConfigAttribute1(object, "S100");
        return object;
    }
    // The texts the ship user interface was asked to show.
    static std::vector<std::string> Shown() {
        void* stub = dlopen(SHIP_UI_STUB_DIR "/libkeelform_ship_ui.so", RTLD_NOW | RTLD_LOCAL);
        if (!stub) return {"no user interface"};
        typedef const std::vector<std::string>* (*ShownTexts)();
        auto shown = reinterpret_cast<ShownTexts>(dlsym(stub, "ship_ui_stub_shown"));
        std::vector<std::string> texts = shown ? *shown() : std::vector<std::string>{"no texts"};
        dlclose(stub);
        return texts;
    }
    // Whether a line of the system log after its first `from` lines has the text.
    static bool LoggedSince(std::size_t from, const std::string& text) {
        const std::vector<std::string> log = Error::AskSystemLog();
        for (std::size_t i = from; i < log.size(); ++i)
            if (log[i].find(text) != std::string::npos) return true;
        return false;
    }
    static std::string TakeText(char* text) {
        std::string s = text ? text : "";
        SM_free(text);
        return s;
    }
    static std::vector<std::string> Listed() {
        std::vector<std::string> lines;
        for (const std::string& l : ListWin::AskLines())
            if (l.find("=====") != 0) lines.push_back(l);
        return lines;
    }
    std::string folder;
    PART_part* ship = nullptr;
    PART_part* valve = nullptr;
    FEATURE_RECORD* deck = nullptr;
    FEATURE_RECORD* web = nullptr;
    tag_t apo = NULL_TAG;
};

TEST_F(StdPartCallbacks, ModuleStartUpRegistersTheCallbacksAndTheEndOfUpdateHandler) {
    EXPECT_EQ(Tooling::APO_ask_class_callbacks("Ship Std Part"), StdPartAPOCallbacks::GetInstance());
    const int handlers = UPDATE_ask_end_cb_count();
    StdPartAPOCallbacks::RegisterUpdateEndCallback();
    EXPECT_EQ(UPDATE_ask_end_cb_count(), handlers);
}

// Two changes of one placed part make one queue entry holding both; the
// end of the update empties the queue.
TEST_F(StdPartCallbacks, TwoChangesOfOnePartMakeOneEntry) {
    StdPartAPOCallbacks* callbacks = StdPartAPOCallbacks::GetInstance();
    const tag_t deckBody = FREC_ask_body(deck), webBody = FREC_ask_body(web);
    callbacks->OnObjectChanged(apo, deckBody);
    callbacks->OnObjectChanged(apo, webBody);
    callbacks->OnObjectChanged(apo, 987654);  // no live object
    ASSERT_EQ(callbacks->GetQueue().size(), 1u);
    EXPECT_EQ(callbacks->GetQueue().front()->GetApo(), apo);
    EXPECT_EQ(callbacks->GetQueue().front()->GetChangedObjects(), (std::set<tag_t>{deckBody, webBody}));
    StdPartAPOCallbacks::OnUpdateEnd(callbacks);
    EXPECT_TRUE(callbacks->GetQueue().empty());
    EXPECT_TRUE(Listed().empty());  // nothing of the valve changed
}

// The web plate is deleted while the deck is rebuilt: both changes give one
// check of the valve, which names the lost selection and changes nothing.
TEST_F(StdPartCallbacks, ADeletedSelectionIsListedAndThePartLeftAlone) {
    const tag_t deckBody = FREC_ask_body(deck);
    FREC_delete_features({web});
    FREC_mark_out_of_date(deck);
    CM_update_set_show_report_preference(true);
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(Listed(), (std::vector<std::string>{
                            "Standard Part VALVE_1 has missing references, which may be caused by the reference "
                            "geometry type changes during the update.",
                            "The missing reference #1 is Web plate."}));
    EXPECT_FALSE(BASE_LISTWIN_is_open());
    EXPECT_TRUE(StdPartAPOCallbacks::GetInstance()->GetQueue().empty());
    // Nothing of the part changed, and the session's report setting is back.
    EXPECT_EQ(Tooling::APO_GetSelectionParam(apo), (std::vector<tag_t>{deckBody, NULL_TAG, NULL_TAG, NULL_TAG, NULL_TAG}));
    EXPECT_TRUE(CM_update_get_show_report_preference());
}

// A part being ignored is not queued, and a placed part that the root
// assembly does not use is dropped quietly; the valve, once no longer
// ignored, is checked as before.
TEST_F(StdPartCallbacks, AnIgnoredPartAndAPartOutsideTheAssemblyAreNotChecked) {
    PART_part* loose = PART_create_part(folder + "/loose.prt", PART_UNITS_METRIC);
    Placed(loose);
    FREC_delete_features({web});
    StdPartAPOCallbacks::GetInstance()->AddIgnoredObject(apo);
    FREC_mark_out_of_date(deck);
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_TRUE(Listed().empty());
    EXPECT_TRUE(StdPartAPOCallbacks::GetInstance()->GetQueue().empty());

    StdPartAPOCallbacks::GetInstance()->RemoveIgnoredObject(apo);
    FREC_mark_out_of_date(deck);
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(Listed().size(), 2u);
    EXPECT_EQ(Listed().front().find("Standard Part VALVE_1 has missing references"), 0u);
}

// The valve's deck selection was changed to another plate: at the end of
// the next update that rebuilds its web, its link follows the new plate and
// the copy lies where that plate lies.
TEST_F(StdPartCallbacks, ALinkFollowsAChangedSelectionAtTheEndOfTheUpdate) {
    CONTEXT_set_work_part(valve);
    FEATURE_RECORD* link = nullptr;
    ASSERT_EQ(FERREL_create_linked_body(valve, FREC_ask_body(deck), NULL_TAG, &link), 0);
    OBJ_set_name(FREC_ask_body(link), "DECK");
    CONTEXT_set_work_part(ship);
    FEATURE_RECORD* other = ShipFx::MakeBox(ship, 60, 8, 30, 300, 0, 0);
    UPDATE_do_update();
    Tooling::APO_AddSelectionObject(apo, 0, FREC_ask_body(other));
    FREC_mark_out_of_date(web);
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(FERREL_ask_link_source(link), FREC_ask_body(other));
    double want[6], got[6];
    ASSERT_TRUE(MODL_ask_object_box(FREC_ask_body(other), want));
    ASSERT_TRUE(MODL_ask_object_box(FREC_ask_body(link), got));
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], 1e-6 * (1 + std::fabs(want[k]))) << k;
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(CONTEXT_ask_work_part(), ship);
}

// A part whose registration cannot be read cannot follow the update: it is
// not queued, and the system log says why.
TEST_F(StdPartCallbacks, APartWithoutItsRegistrationIsLoggedAndLeft) {
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Registration_WIN", (folder + "/absent.xlsx").c_str());
    const std::size_t logged = Error::AskSystemLog().size();
    FREC_delete_features({web});
    FREC_mark_out_of_date(deck);
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_TRUE(Listed().empty());
    EXPECT_TRUE(StdPartAPOCallbacks::GetInstance()->GetQueue().empty());
    EXPECT_TRUE(LoggedSince(logged, "absent.xlsx"));
}

// A plate under the valve changes: the rules and the spreadsheet inputs
// that plate drives give the valve new parameters, its model is rebuilt on
// them, its parameter object keeps them, and the listing says which
// parameters kept their values. A change that gives the values the valve
// has already updates nothing.
TEST_F(StdPartCallbacks, AChangedPlateUpdatesTheValveItDrives) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::map<std::string, double> expressions;
        std::vector<std::string> listed;
        const char* logged = nullptr;  // what the system log says of a failure
    };
    const std::vector<std::pair<const char*, const char*>> translations = {
        {"Standard part  %s is updated due to parameter changed.", "Standardteil  %s nach Parameteraenderung neu."},
        {"Update Parameters:", "Neue Parameter:"},
        {":    Retained parameters.", ":    behalten."},
        {":    Default parameter.", ":    Vorgabe."}};
    const Case cases[] = {
        {"the deck plate thickened: its rule gives a new thickness and height",
         [&] {
             Attr::SetUserAttribute(FREC_ask_body(deck), "Ship", "THICKNESS", Attr::Value(12.0));
             ShipFx::ResizeBox(deck, 100, 12, 100);
         },
         {{"DN", 100}, {"H", 50}, {"Height", 120}, {"Thickness", 12}},
         {"Standard part  VALVE_1 is updated due to parameter changed.", "Update Parameters:",
          "DN:    Retained parameters.", "H:    Retained parameters.", "Height:    Default parameter.",
          "Thickness:    Default parameter."}},
        {"the web plate changed: its attribute gives H; the deck's rule does not run",
         [&] {
             Attr::SetUserAttribute(FREC_ask_body(web), "Ship", "WEB_H", Attr::Value(UString("60")));
             Attr::SetUserAttribute(FREC_ask_body(deck), "Ship", "THICKNESS", Attr::Value(14.0));
             ShipFx::ResizeBox(web, 100, 14, 100);
         },
         {{"DN", 100}, {"H", 60}, {"Height", 100}, {"Thickness", 10}},
         {"Standard part  VALVE_1 is updated due to parameter changed.", "Update Parameters:",
          "DN:    Retained parameters.", "H:    Default parameter.", "Height:    Retained parameters.",
          "Thickness:    Retained parameters."}},
        {"the deck plate thickened in a session of another language",
         [&] {
             for (const auto& t : translations) NAT_set_translation(t.first, t.second);
             Attr::SetUserAttribute(FREC_ask_body(deck), "Ship", "THICKNESS", Attr::Value(12.0));
             ShipFx::ResizeBox(deck, 100, 12, 100);
         },
         {{"DN", 100}, {"H", 50}, {"Height", 120}, {"Thickness", 12}},
         {"Standardteil  VALVE_1 nach Parameteraenderung neu.", "Neue Parameter:", "DN:    behalten.",
          "H:    behalten.", "Height:    Vorgabe.", "Thickness:    Vorgabe."}},
        {"the deck plate lengthened at the same thickness: nothing to update",
         [&] { ShipFx::ResizeBox(deck, 140, 10, 100); },
         {{"DN", 100}, {"H", 50}, {"Height", 100}, {"Thickness", 10}},
         {}},
        {"both plates changed but the rules cannot be read: the valve stays as it was",
         [&] {
             PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN", (folder + "/absent.xml").c_str());
             Attr::SetUserAttribute(FREC_ask_body(deck), "Ship", "THICKNESS", Attr::Value(12.0));
             Attr::SetUserAttribute(FREC_ask_body(web), "Ship", "WEB_H", Attr::Value(UString("60")));
             ShipFx::ResizeBox(deck, 100, 12, 100);
             ShipFx::ResizeBox(web, 100, 14, 100);
         },
         {{"DN", 100}, {"H", 50}, {"Height", 100}, {"Thickness", 10}},
         {},
         "Smart rule execute failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const std::size_t shown = Shown().size();
        const std::size_t logged = Error::AskSystemLog().size();
        c.change();
        EXPECT_EQ(UPDATE_do_update(), 0);
        for (const auto& t : translations) NAT_set_translation(t.first, nullptr);
        EXPECT_EQ(Listed(), c.listed);
        if (c.logged) {
            EXPECT_TRUE(LoggedSince(logged, c.logged));
        }
        // The summary goes to the ship user interface when the valve changed.
        std::vector<std::string> summary = Shown();
        summary.erase(summary.begin(), summary.begin() + static_cast<long>(std::min(shown, summary.size())));
        EXPECT_EQ(summary, c.listed.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{
                                                  "Standard part framework is triggered to update part."});
        EXPECT_TRUE(StdPartAPOCallbacks::GetInstance()->GetQueue().empty());

        // What the designer gets: the valve saved and opened again.
        PART_save(valve);
        PART_close_all();
        PART_part* reopened = PART_open(folder + "/valve.prt");
        ASSERT_NE(reopened, nullptr);
        const tag_t reopenedTag = OM_ask_object_tag(reopened);
        std::vector<UString> names, values;
        std::vector<tag_t> tags;
        std::vector<int> statuses;
        SHIP_STDPART_UTILS_read_spreadsheetdata_from_part(Tooling::APO_GetShipStdPartParamInPart(reopened), names,
                                                          values, tags, statuses);
        std::map<std::string, double> got, stored;
        for (const auto& e : c.expressions) {
            const EXP_expression* exp = EXP_ask_local_exp_of_var(reopenedTag, e.first.c_str());
            ASSERT_NE(exp, nullptr) << e.first;
            got[e.first] = EXP_ask_value_of_exp(exp);
        }
        for (std::size_t i = 0; i < names.size(); ++i) stored[names[i].str()] = std::stod(values[i].str());
        EXPECT_EQ(got, c.expressions);
        EXPECT_EQ(stored, c.expressions);
        EXPECT_EQ(TakeText(Tooling::APO_GetPartTypeParam(Tooling::APO_GetShipStdPartParamInPart(reopened))), "Valve");
        EXPECT_EQ(TakeText(Tooling::APO_GetConfigAttribute1(Tooling::APO_GetShipStdPartParamInPart(reopened))), "S100");
    }
}

// The deck plate's series changes to one whose valve is another library
// model: the valve is placed again from that model, named as a new standard
// part beside the old one, with the parameters the old one had; the library
// model stays as it is on disk. A new part that cannot be named, or a model
// that is missing, leaves the assembly, the loaded parts and the parameter
// object as they were.
TEST_F(StdPartCallbacks, ANewSeriesReplacesTheValveByItsModel) {
    struct Case {
        const char* what;
        const char* partName;
        const char* model;
        bool replaced;
        int code;
    };
    const Case cases[] = {
        {"replaced", "VALVE_STD", "v3.prt", true, 0},
        {"a part name that cannot name a file", "VALVE/STD", "v3.prt", false, 3685273},
        {"a missing model", "VALVE_STD", "absent.prt", false, 3685261},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The library model of series S300, with a body and its own heights.
        const std::string library = folder + "/lib/v3.prt";
        PART_part* model = PART_create_part(library, PART_UNITS_METRIC);
        for (const char* e : {"DN=100", "H=70", "Height=140", "Thickness=14"}) {
            const std::string text = e;
            const std::size_t eq = text.find('=');
            EXP_create_exp(OM_ask_object_tag(model), text.substr(0, eq).c_str(), text.substr(eq + 1).c_str(),
                           eq == 2 ? "" : "mm");
        }
        ShipFx::MakeBox(model, 20, 20, 20);
        UPDATE_do_update();
        PART_save(model);
        PART_close(model);
        CONTEXT_set_work_part(ship);
        const auto libraryTime = std::filesystem::last_write_time(library);
        const auto librarySize = std::filesystem::file_size(library);
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Registration_WIN",
                         WriteSeriesRegistration(folder, c.partName, c.model).c_str());

        const std::size_t loaded = PART_ask_loaded_parts().size();
        const std::size_t logged = Error::AskSystemLog().size();
        Attr::SetUserAttribute(FREC_ask_body(deck), "Ship", "SERIES", Attr::Value(UString("S300")));
        FREC_mark_out_of_date(deck);
        EXPECT_EQ(UPDATE_do_update(), 0);
        EXPECT_EQ(CONTEXT_ask_work_part(), ship);
        EXPECT_EQ(std::filesystem::last_write_time(library), libraryTime);
        EXPECT_EQ(std::filesystem::file_size(library), librarySize);
        const std::vector<tag_t> components = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(ship));
        ASSERT_EQ(components.size(), 1u);
        PART_part* placed = OCC_ask_part_of_part_occ(components.front());
        if (!c.replaced) {
            // The system log says why.
            EXPECT_TRUE(LoggedSince(logged, "Note " + std::to_string(c.code) + ":"));
            EXPECT_TRUE(Listed().empty());
            EXPECT_EQ(placed, valve);
            EXPECT_EQ(PART_ask_loaded_parts().size(), loaded);
            EXPECT_EQ(TakeText(Tooling::APO_GetConfigAttribute1(apo)), "S100");
            continue;
        }
        ASSERT_NE(placed, valve);
        EXPECT_EQ(PART_ask_name(placed).str(), "100_L1_VALVE_STD1");
        EXPECT_EQ(Listed(), (std::vector<std::string>{
                                "Standard part  VALVE_1 is replaced to  100_L1_VALVE_STD1 due to configuration "
                                "attribute changed.",
                                "Update Parameters:", "DN:    Retained parameters.", "H:    Retained parameters.",
                                "Height:    Retained parameters.", "Thickness:    Retained parameters."}));

        // The new part saved beside the old one and opened again: it is a
        // valve of series S300 on the same plates, built with the old values.
        PART_save(placed);
        PART_close_all();
        PART_part* reopened = PART_open(folder + "/100_L1_VALVE_STD1.prt");
        ASSERT_NE(reopened, nullptr);
        const tag_t object = Tooling::APO_GetShipStdPartParamInPart(reopened);
        EXPECT_EQ(TakeText(Tooling::APO_GetPartTypeParam(object)), "Valve");
        EXPECT_EQ(TakeText(Tooling::APO_GetConfigAttribute1(object)), "S300");
        std::map<std::string, double> got;
        for (const char* name : {"DN", "H", "Height", "Thickness"})
            got[name] = EXP_ask_value_of_exp(EXP_ask_local_exp_of_var(OM_ask_object_tag(reopened), name));
        EXPECT_EQ(got, (std::map<std::string, double>{{"DN", 100}, {"H", 50}, {"Height", 100}, {"Thickness", 10}}));
        EXPECT_EQ(std::filesystem::last_write_time(library), libraryTime);
    }
}

// The deck selection is the deck plate's top face; the plate is built
// again and the face is lost with its old body: the valve's selection
// follows the first face of the ship that carries the attribute the lost
// face carried (here one of a third plate), and its parameter object keeps it. Without such a face the
// selection is missing and the valve stays as it was.
TEST_F(StdPartCallbacks, ALostFaceIsFoundByItsAttribute) {
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "a face of a third plate carries DECK" : "no face carries DECK");
        TearDown();
        SetUp();
        FEATURE_RECORD* third = ShipFx::MakeBox(ship, 100, 10, 100, 0, 200, 0);
        UPDATE_do_update();
        const tag_t lost = ShipFx::FaceNear(FREC_ask_body(deck), 50, 5, 100);
        const tag_t spare = ShipFx::FaceNear(FREC_ask_body(third), 50, 205, 100);
        Attr::SetUserAttribute(lost, "Ship", "MK_ROLE", Attr::Value(UString(" deck ")));
        Attr::SetUserAttribute(spare, "Ship", "MK_ROLE", Attr::Value(UString(marked ? "Deck" : "Bottom")));
        Tooling::APO_AddSelectionObject(apo, 0, lost);
        ShipFx::ResizeBox(deck, 100, 10, 80);
        FREC_mark_out_of_date(web);
        EXPECT_EQ(UPDATE_do_update(), 0);
        ASSERT_TRUE(OBJ_is_asleep(lost));
        const std::vector<tag_t> selected = Tooling::APO_GetSelectionParam(apo);
        if (marked) {
            EXPECT_EQ(selected.front(), spare);
            EXPECT_TRUE(Listed().empty());
        } else {
            EXPECT_EQ(selected.front(), lost);
            EXPECT_EQ(Listed(), (std::vector<std::string>{
                                    "Standard Part VALVE_1 has missing references, which may be caused by the "
                                    "reference geometry type changes during the update.",
                                    "The missing reference #1 is Deck plate."}));
        }
    }
}

// Which plates drive the valve's post-update rule: a rule without drivers
// (or "Any") runs for every change; a list runs when one of its plates
// changed; a negated list when some changed plate is not in it.
TEST_F(StdPartCallbacks, TheRuleRunsForThePlatesThatDriveIt) {
    struct Case {
        const char* filter;  // the rule's filter element, or none
        bool deckChanged, webChanged;
        bool runs;
    };
    const Case cases[] = {
        {"", false, true, true},
        {R"(<filter update_driver="Any"/>)", false, true, true},
        {R"(<filter update_driver="Deck plate"/>)", false, true, false},
        {R"(<filter update_driver="Web plate,Deck plate"/>)", true, false, true},
        {R"(<filter update_driver="!Deck plate"/>)", false, true, true},
        {R"(<filter update_driver="!Deck plate"/>)", true, false, false},
        {R"(<filter update_driver="!{Deck plate,Web plate}"/>)", true, true, false},
        {R"(<filter update_driver="!{Deck plate}"/>)", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + (c.deckChanged ? " deck" : "") + (c.webChanged ? " web" : ""));
        TearDown();
        SetUp();
        std::string configuration = kConfiguration;
        const std::string driver = R"(<filter update_driver="Deck plate"/>)";
        configuration.replace(configuration.find(driver), driver.size(), c.filter);
        std::ofstream(folder + "/configuration.xml") << configuration;
        // The deck reads thicker, whichever plate is rebuilt.
        Attr::SetUserAttribute(FREC_ask_body(deck), "Ship", "THICKNESS", Attr::Value(12.0));
        if (c.deckChanged) ShipFx::ResizeBox(deck, 100, 12, 100);
        if (c.webChanged) ShipFx::ResizeBox(web, 100, 14, 100);
        EXPECT_EQ(UPDATE_do_update(), 0);
        const EXP_expression* height = EXP_ask_local_exp_of_var(OM_ask_object_tag(valve), "Height");
        EXPECT_EQ(EXP_ask_value_of_exp(height), c.runs ? 120 : 100);
        const std::vector<std::string> listed = Listed();
        EXPECT_EQ(listed.empty() ? "" : listed.back(), c.runs ? "Thickness:    Default parameter." : "");
    }
}

// A link of the valve that changed stands for the plate it copies: the
// rule that plate drives runs as if the plate itself had changed. A link
// that copies no selected plate drives nothing.
TEST_F(StdPartCallbacks, AChangedLinkDrivesTheRulesOfItsPlate) {
    for (const bool ofDeck : {true, false}) {
        SCOPED_TRACE(ofDeck ? "the link copies the deck" : "the link copies another plate");
        TearDown();
        SetUp();
        FEATURE_RECORD* other = ShipFx::MakeBox(ship, 60, 8, 30, 300, 0, 0);
        UPDATE_do_update();
        CONTEXT_set_work_part(valve);
        FEATURE_RECORD* link = nullptr;
        ASSERT_EQ(FERREL_create_linked_body(valve, FREC_ask_body(ofDeck ? deck : other), NULL_TAG, &link), 0);
        CONTEXT_set_work_part(ship);
        Attr::SetUserAttribute(FREC_ask_body(deck), "Ship", "THICKNESS", Attr::Value(12.0));
        StdPartAPOCallbacks* callbacks = StdPartAPOCallbacks::GetInstance();
        callbacks->OnObjectChanged(apo, OM_ask_object_tag(link));
        StdPartAPOCallbacks::OnUpdateEnd(callbacks);
        const EXP_expression* height = EXP_ask_local_exp_of_var(OM_ask_object_tag(valve), "Height");
        EXPECT_EQ(EXP_ask_value_of_exp(height), ofDeck ? 120 : 100);
    }
}

}  // namespace
