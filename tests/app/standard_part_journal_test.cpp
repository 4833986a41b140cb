// The standard-part example journal run by the command-line host as the
// README shows it, on the library make_stdpart_example writes; then what
// the designer gets: the saved assembly opened again, a builder on the
// placed valve, and an update after the floor it stands on grew thicker.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app_support.h"
#include "ship/no/ind/ShipJA_StandardPartFrameworkBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StandardPartItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/stdparts/Ship_ShipRuleEngine.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "vemo/assy_options.h"
#include "vemo/attr.h"
#include "vemo/body_features.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/listwin.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/tooling.h"
#include "vemo/update.h"

using namespace Vemo;
using Vemo::ShipJA::StandardPartFrameworkBuilder;
using Vemo::ShipJA::StandardPartFrameworkBuilderFactory;

namespace {

std::string TakeText(char* text) {
    std::string s = text ? text : "";
    SM_free(text);
    return s;
}

class StandardPartJournal : public AppTest::App {
protected:
    // Writes the library and runs the journal in the scratch folder, as the
    // README shows it.
    AppTest::Outcome Run() {
        MakeLibrary();
        return RunJournal(KEELFORM_EXAMPLES "/standard_part.jou");
    }
    void MakeLibrary() {
        pid_t pid = fork();
        if (pid == 0) {
            execl(MAKE_STDPART_EXAMPLE, MAKE_STDPART_EXAMPLE, m_dir.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    AppTest::Outcome RunJournal(const std::string& journal, const std::vector<std::string>& more = {}) {
        char here[4096];
        EXPECT_NE(getcwd(here, sizeof here), nullptr);
        EXPECT_EQ(chdir(m_dir.c_str()), 0);
        std::vector<std::string> args{"run", journal, "--part", path("standard_part.prt")};
        args.insert(args.end(), more.begin(), more.end());
        AppTest::Outcome r = AppTest::keelform(
            args, {{"KEELFORM_DEFAULTS", KEELFORM_EXAMPLES "/standard_part.defaults"}, {"KEELFORM_EXAMPLE_DIR", m_dir}});
        EXPECT_EQ(chdir(here), 0);
        return r;
    }
    // The example journal with each text replaced (each must occur in it),
    // written into the scratch folder.
    std::string Variant(const std::string& name, const std::vector<std::pair<std::string, std::string>>& edits) {
        std::string text = AppTest::slurp(KEELFORM_EXAMPLES "/standard_part.jou");
        for (const auto& [from, to] : edits) {
            const std::size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) text.replace(at, from.size(), to);
        }
        return write(name, text);
    }
    // The saved assembly opened again in this process, and its placed valve.
    PART_part* OpenPlacedValve(tag_t* valveOcc) {
        Defaults();
        PART_part* assembly =
            PART_open_assembly(path("standard_part.prt").c_str(), PART_COMPONENTS_FULLY_LOADED, nullptr);
        if (!assembly) return nullptr;
        CONTEXT_set_user_root_part(assembly);
        CONTEXT_set_work_part(assembly);
        PART_part* valve = nullptr;
        for (tag_t occ : ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly))) {
            PART_part* p = OCC_ask_part_of_part_occ(occ);
            if (p && Tooling::APO_GetShipStdPartParamInPart(p)) *valveOcc = occ, valve = p;
        }
        return valve;
    }
    // The session of this process reads the same library.
    void Defaults() {
        KEELFORM_init_zanqkun();
        PMAN_set_builtin("PMAN_Ship_Number", "100");
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Registration_WIN", path("registration.xlsx").c_str());
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Configuration_WIN", path("configuration.xml").c_str());
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN", path("rules.xml").c_str());
        Ship::ShipRuleEngine::GetEngine()->Reset();
    }
    void TearDown() override {
        PART_close_all();
        for (const char* key : {"PMAN_Ship_Number", "PMAN_Ship_StandardPartFramework_Registration_WIN",
                                "PMAN_Ship_StandardPartFramework_Configuration_WIN",
                                "PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN"})
            PMAN_set_builtin(key, "");
        Ship::ShipRuleEngine::GetEngine()->Reset();
        App::TearDown();
    }
    static std::map<std::string, double> Stored(tag_t apo) {
        std::vector<UString> names, values;
        std::vector<tag_t> tags;
        std::vector<int> statuses;
        Ship::SHIP_STDPART_UTILS_read_spreadsheetdata_from_part(apo, names, values, tags, statuses);
        std::map<std::string, double> stored;
        for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
            stored[names[i].str()] = std::atof(values[i].utf8_str());
        return stored;
    }
    // The box of the valve's body in the valve's part: low x, y, z, high x,
    // y, z in millimetres.
    static std::vector<double> BodyBox(PART_part* valve) {
        std::vector<double> box;
        for (tag_t body : OBJ_ask_objects_of_type(valve, OBJ_TYPE_SOLID_BODY)) {
            int type = 0, subtype = 0;
            OBJ_ask_type_and_subtype(body, &type, &subtype);
            if (subtype != OBJ_SUBTYPE_BODY) continue;
            QG_BOX_t b{};
            QG_TOPOL_find_box(SOLID_ask_kernel_body(body), &b);
            for (double v : b.coord) box.push_back(std::round(v * 1e9) / 1e6);
        }
        return box;
    }
    static std::map<std::string, double> Expressions(PART_part* part) {
        std::map<std::string, double> values;
        for (const char* name : {"DN", "H", "Height", "Thickness"})
            if (const EXP_expression* e = EXP_ask_local_exp_of_var(OM_ask_object_tag(part), name))
                values[name] = EXP_ask_value_of_exp(e);
        return values;
    }
};

TEST_F(StandardPartJournal, PlacesNamesSizesAndCommitsTheValveAndAnUpdateFollowsTheFloor) {
    const AppTest::Outcome r = Run();
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("saved "), std::string::npos) << r.out;

    tag_t valveOcc = NULL_TAG;
    PART_part* valve = OpenPlacedValve(&valveOcc);
    ASSERT_NE(valve, nullptr);
    PART_part* assembly = CONTEXT_ask_work_part();
    // Named after ship, deck (the system of a new part's ship context) and the
    // registered part name, first index.
    EXPECT_EQ(PART_ask_name(valve).str(), "100_System001_VALVE_STD1");
    Attr::UserAttribute type;
    ASSERT_TRUE(Attr::GetUserAttribute(OM_ask_object_tag(valve), "VUZ_TYPE", Attr::TYPE_STRING, &type));
    EXPECT_EQ(type.value.GetString().str(), "StandardPart");
    EXPECT_EQ(OCC_ask_ref_set_name(valveOcc).str(), "STDPART");
    const tag_t apo = Tooling::APO_GetShipStdPartParamInPart(valve);
    EXPECT_EQ(TakeText(Tooling::APO_GetPartTypeParam(apo)), "Valve");
    EXPECT_EQ(TakeText(Tooling::APO_GetPartSubtypeParam(apo)), "Gate");
    EXPECT_EQ(TakeText(Tooling::APO_GetConfigAttribute1(apo)), "S100");
    const std::map<std::string, double> placed = {{"DN", 100}, {"H", 50}, {"Height", 100}, {"Thickness", 10}};
    EXPECT_EQ(Stored(apo), placed);
    EXPECT_EQ(Expressions(valve), placed);

    // A builder on the placed valve finds its classification and parameters.
    StandardPartFrameworkBuilder* b = StandardPartFrameworkBuilderFactory::Create(assembly, OCC_ask_component(valveOcc));
    EXPECT_EQ(b->GetPartCategory().str(), "Valve");
    EXPECT_EQ(b->GetPartType().str(), "Gate");
    EXPECT_EQ(b->GetPartSubType().str(), "DN100");
    EXPECT_EQ(b->GetConfigAttribute().str(), "S100");
    ASSERT_EQ(b->GetItems().size(), 1u);
    const ShipJA::StandardPartItemBuilder* item = b->GetItems().front();
    std::map<std::string, double> loaded;
    for (int i = 0; i < item->GetParamNameCount(); ++i)
        loaded[item->GetParamName(i).str()] = std::atof(item->GetParamValue(i).utf8_str());
    EXPECT_EQ(loaded, placed);
    OM::OM_delete_object(b);

    // The floor grows to 12: its rule gives the valve a new thickness and
    // height, and the listing says which parameters changed.
    PART_part* blocks = PART_ask_part_of_name("stdpart_blocks");
    ASSERT_NE(blocks, nullptr);
    FEATURE_RECORD* floor = nullptr;
    for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(blocks)))
        if (BLOCK_is_block(f) && !floor) floor = f;
    ASSERT_NE(floor, nullptr);
    const double origin[3] = {0, 0, 0}, corner[3] = {2000, 1000, 12};
    BLOCK_edit(floor, BLOCK_KIND_TWO_POINTS, origin, corner);
    Attr::SetUserAttribute(FREC_ask_body(floor), "", "THICKNESS", Attr::Value(UString("12")));
    // The parameter object refers to the floor it was placed on.
    EXPECT_EQ(Tooling::APO_GetSelectionParam(apo).front(), FREC_ask_body(floor));
    ListWin::Clear();
    CONTEXT_set_work_part(blocks);
    EXPECT_EQ(UPDATE_do_update(), 0);
    std::vector<std::string> listed;
    for (const std::string& l : ListWin::AskLines())
        if (l.find("=====") != 0) listed.push_back(l);
    // The parameters in the order the valve keeps them (longest names first).
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "Standard part  100_System001_VALVE_STD1 is updated due to parameter changed.",
                          "Update Parameters:", "Thickness:    Default parameter.", "Height:    Default parameter.",
                          "DN:    Retained parameters.", "H:    Retained parameters."}));
    const std::map<std::string, double> thicker = {{"DN", 100}, {"H", 50}, {"Height", 120}, {"Thickness", 12}};
    EXPECT_EQ(Stored(apo), thicker);
    EXPECT_EQ(Expressions(valve), thicker);
}

// The README's promise: the floor's thickness sizes the valve. At a floor
// 20 thick the rule gives thickness 20 and height 200, and the committed,
// reopened valve holds them, standing on the thicker floor.
TEST_F(StandardPartJournal, TheFloorsThicknessSizesTheCommittedValve) {
    MakeLibrary();
    const std::string journal =
        Variant("thicker_floor.jou", {{"corner=(2000, 1000, 10)", "corner=(2000, 1000, 20)"},
                                      {"title=\"THICKNESS\", value=\"10\"", "title=\"THICKNESS\", value=\"20\""},
                                      {"origin=(0, 500, 10), corner=(2000, 512, 510)",
                                       "origin=(0, 500, 20), corner=(2000, 512, 520)"}});
    const AppTest::Outcome r = RunJournal(journal);
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    tag_t valveOcc = NULL_TAG;
    PART_part* valve = OpenPlacedValve(&valveOcc);
    ASSERT_NE(valve, nullptr);
    const tag_t apo = Tooling::APO_GetShipStdPartParamInPart(valve);
    const std::map<std::string, double> sized = {{"DN", 100}, {"H", 50}, {"Height", 200}, {"Thickness", 20}};
    EXPECT_EQ(Stored(apo), sized);
    EXPECT_EQ(Expressions(valve), sized);
    EXPECT_EQ(BodyBox(valve), (std::vector<double>{0, 0, 0, 40, 40, 100}));
}

// A line that cannot do its job fails the run with its code and says why;
// the assembly and the valve's part are not saved, and the recording of the
// session ends with the failed call.
TEST_F(StandardPartJournal, ALineThatCannotPlaceOrSizeTheValveFailsTheRun) {
    const std::string applied = "$builder.ApplySmartRuleResult(pstrparamname=$names, pstrparamvalue=$values)";
    const std::string height = "<Result name=\"Height\" value=\"thk * 10\"/>";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> journal;
        std::pair<std::string, std::string> rules;  // an edit of the library's rules.xml
        int code;
        const char* says;  // "$DIR" stands for the library's folder
        bool called = true;  // the call ran (arguments it refuses stop it before)
    } cases[] = {
        {"a leaf type the registration does not have", {{"\"DN100\"", "\"DN999\""}}, {}, 3685261,
         "Cannot find the record in registration."},
        {"a leaf type changed after the valve was placed",
         {{"$builder.AddStandardPart()\n", "$builder.AddStandardPart()\n$builder.PartSubType = \"DN999\"\n"}},
         {},
         3685261,
         "Cannot find the record in registration for Valve / Gate / DN999."},
        {"a rule that calls itself",
         {},
         {height, height + "<Action name=\"ExecuteRule\"><Param value=\"&quot;Valve&quot;\"/></Action>"},
         3685331,
         "Smart rule execute failed. Rule $DIR/rules.xml::Size::Valve: A knowledge rule calls itself."},
        {"a rule that divides by zero",
         {},
         {"thk * 10", "thk / (thk - 10)"},
         3685365,
         "Smart rule execute failed. Rule $DIR/rules.xml::Size::Valve: Division by zero."},
        {"a result that is no number", {}, {"value=\"thk\"", "value=\"&quot;ten&quot;\""}, 780006,
         "The value \"ten\" of the parameter Thickness is no number"},
        {"values without names",
         {{applied, "$builder.ApplySmartRuleResult(pstrparamname=[\"Thickness\"], pstrparamvalue=[\"10\", \"100\"])"}},
         {},
         740008,
         "arguments 1 and 2 are arrays of one length, but have 1 and 2 items",
         false},
    };
    const std::string scratch = m_dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dir = scratch + "/" + std::to_string(++n);
        ASSERT_EQ(mkdir(m_dir.c_str(), 0700), 0);
        MakeLibrary();
        if (!c.rules.first.empty()) {
            std::string rules = AppTest::slurp(path("rules.xml"));
            const std::size_t at = rules.find(c.rules.first);
            ASSERT_NE(at, std::string::npos);
            write("rules.xml", rules.replace(at, c.rules.first.size(), c.rules.second));
        }
        const AppTest::Outcome r = RunJournal(Variant("variant.jou", c.journal), {"--record", path("session.jou")});
        EXPECT_EQ(r.rc, 1) << r.out << r.err;
        std::string says = "error " + std::to_string(c.code) + ": " + c.says;
        if (says.find("$DIR") != std::string::npos) says.replace(says.find("$DIR"), 4, m_dir);
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
        EXPECT_FALSE(std::ifstream(path("standard_part.prt")).good()) << "the assembly is not saved";
        EXPECT_FALSE(std::ifstream(path("100_System001_VALVE_STD1.prt")).good()) << "nor the valve's part";
        if (c.called) {
            const std::string recorded = AppTest::slurp(path("session.jou"));
            EXPECT_NE(recorded.find("# error " + std::to_string(c.code)), std::string::npos) << recorded;
        }
    }
    m_dir = scratch;
}

}  // namespace
