// The standard-part framework and item builders on a ship with two plates
// and a valve library: a new builder's classification, the parameter
// spreadsheet flow into items, placing and naming instances, the commit into
// the instances' parameter objects, and the failures that must leave the
// part as it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../core/ship_fixture.h"
#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StandardPartFrameworkBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StandardPartItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/ja_features_ship_design_standard_part_framework_builder_jam.h"
#include "ship/no/ind/ja_features_ship_design_standard_part_item_builder_jam.h"
#include "ship/no/ind/stdparts/Ship_ShipRuleEngine.h"
#include "ship/no/ind/stdparts/Ship_StdPartAPOCallbacks.h"
#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "stdpart_example_library.h"
#include "stdpart_fixture.h"
#include "vemo/assembly_geometry.h"
#include "vemo/attr.h"
#include "vemo/assy_options.h"
#include "vemo/body_features.h"
#include "vemo/builder.h"
#include "vemo/link.h"
#include "vemo/modeling_measure.h"
#include "vemo/body_topology.h"
#include "vemo/dynamic_section.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/jam.h"
#include "vemo/journal.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/modeling_distance.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/placed_body_queries.h"
#include "vemo/sketch.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"
#include "vemo/text.h"
#include "vemo/tooling.h"
#include "vemo/update.h"
#include "vemo/work_view.h"

using namespace Vemo;
using namespace Vemo::Ship;
using Vemo::ShipJA::StandardPartFrameworkBuilder;
using Vemo::ShipJA::StandardPartFrameworkBuilderFactory;
using Vemo::ShipJA::StandardPartItemBuilder;

namespace {

const char kFrameworkConfiguration[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Configuration>
  <Std_Type name="Valve">
    <Std_Sub_Type name="Gate">
      <Std_Sub_Sub_Type name="DN100">
        <Interaction type="Selection" name="Deck plate" labelString="Deck plate">
          <filter designStage="Detail Design" entityType="&quot;Solid Body&quot;"/>
          <usage name="deck"><mapping attr_name="" from_name="any" to_name="DECK" value_type="body" destination="Template"/></usage>
        </Interaction>
        <Interaction type="Selection" name="Web plate" labelString="Web plate">
          <filter designStage="Detail Design" entityType="&quot;Solid Body&quot;"/>
          <usage name="web" reusebility="FALSE"><mapping attr_name="" from_name="any" to_name="WEB" value_type="body" destination="Template"/></usage>
        </Interaction>
      </Std_Sub_Sub_Type>
    </Std_Sub_Type>
  </Std_Type>
</Configuration>
)";

using Vemo::Spreadsheet::Cell;
std::vector<Cell> Row(std::initializer_list<const char*> texts) {
    std::vector<Cell> cells;
    for (const char* t : texts) cells.push_back(Cell::Text(t));
    return cells;
}

std::string TextOf(TEXT_s* t) {
    std::string s = t && t->utf8 ? t->utf8 : "";
    if (t) TEXT_free(t);
    return s;
}

TEXT_p_t Text(const char* s) { return TEXT_create(s); }

class StdPartFrameworkBuilder : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        folder = StdPartFx::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        PMAN_set_builtin("PMAN_Ship_Number", "100");
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Registration_WIN",
                         StdPartFx::WriteRegistrationWorkbook(folder).c_str());
        // The valve's data: parameters in the order Width, Thickness, H.
        Vemo::Spreadsheet::Sheet sheet{"Valve", {Row({"PARAMETERS"}), Row({"Width", "Thickness", "H", "Thickness_Direction"}),
                                                 Row({"0", "0", "0", "0"}), Row({"40", "10", "50", "1"}), Row({"END"})}};
        // In place of the registration's placeholder, which is no workbook.
        std::filesystem::remove(folder + "/lib/a.xlsx");
        ASSERT_EQ(Vemo::Spreadsheet::WriteWorkbook(folder + "/lib/a.xlsx", {sheet}), 0);
        std::ofstream(folder + "/configuration.xml") << kFrameworkConfiguration;
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Configuration_WIN", (folder + "/configuration.xml").c_str());
        ShipRuleEngine::GetEngine()->Reset();
        // A system named as the ship gives no deck of its own.
        context = static_cast<ModuleRoot*>(Part::AskShipModuleRoot())->GetShipContext();
        savedSystem = context->GetSystemName();
        context->SetSystemName(UString("100"));
        Model("v1");
        ship = PART_create_part(folder + "/ship.prt", PART_UNITS_METRIC);
        CONTEXT_set_user_root_part(ship);
        CONTEXT_set_work_part(ship);
        deck = ShipFx::MakeBox(ship, 100, 10, 100);
        UPDATE_do_update();
    }
    void TearDown() override {
        context->SetSystemName(savedSystem);
        PART_close_all();
        for (const char* key : {"PMAN_Ship_Number", "PMAN_Ship_StandardPartFramework_Registration_WIN",
                                "PMAN_Ship_StandardPartFramework_Configuration_WIN"})
            PMAN_set_builtin(key, "");
        ShipRuleEngine::GetEngine()->Reset();
        std::filesystem::remove_all(folder);
    }
    // A saved library model with the valve's expressions; `more` adds to it
    // before it is saved.
    void Model(const char* name, const std::function<void(PART_part*)>& more = {}) {
        PART_part* model = PART_create_part(folder + "/lib/" + name + ".prt", PART_UNITS_METRIC);
        const tag_t m = OM_ask_object_tag(model);
        EXP_create_exp(m, "Width", "40", "mm");
        EXP_create_exp(m, "Thickness", "10", "mm");
        EXP_create_exp(m, "H", "50", "mm");
        EXP_create_exp(m, "H_1", "5", "mm");
        EXP_create_exp(m, "Thickness_Direction", "1", "");
        ShipFx::MakeBox(model, 10, 20, 30);
        UPDATE_do_update();
        if (more) more(model);
        PART_save(model);
        PART_close(model);
    }
    // A builder for a gate valve of series S100 with its data loaded.
    StandardPartFrameworkBuilder* ValveBuilder() {
        StandardPartFrameworkBuilder* b = StandardPartFrameworkBuilderFactory::Create(ship, NULL_TAG);
        TEXT_p_t t = Text("Valve");
        EXPECT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_set_PartCategory(b, t), 0);
        TEXT_free(t);
        b->SetPartType(UString("Gate"));
        b->SetPartSubType(UString("DN100"));
        b->SetConfigAttribute(UString("S100"));
        EXPECT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_GetDataFile(b, false), 0);
        return b;
    }
    StandardPartItemBuilder* NewItem(StandardPartFrameworkBuilder* b) {
        StandardPartItemBuilder* item = nullptr;
        EXPECT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_CreateStandardPartItem(b, b->GetStandardPartItemBuilder(), &item), 0);
        b->GetStandardPartList()->Append(OM_ask_object_tag(item));
        return item;
    }
    // The item's parameters in the opposite order (values along).
    static void ReverseParameters(StandardPartItemBuilder* item) {
        std::vector<UString> names, values;
        std::vector<tag_t> tags;
        std::vector<int> statuses;
        item->GetParameters(&names, &values, &tags, &statuses);
        std::reverse(names.begin(), names.end());
        std::reverse(values.begin(), values.end());
        item->SetParameters(names, values, tags, statuses);
    }
    static std::vector<std::string> Names(const StandardPartItemBuilder* item) {
        std::vector<std::string> names;
        for (int i = 0; i < item->GetParamNameCount(); ++i) names.push_back(item->GetParamName(i).str());
        return names;
    }
    std::string folder;
    PART_part* ship = nullptr;
    FEATURE_RECORD* deck = nullptr;
    Context* context = nullptr;
    UString savedSystem;
};

TEST_F(StdPartFrameworkBuilder, ANewBuilderTakesTheFirstRegisteredTypeAndDeckL1) {
    StandardPartFrameworkBuilder* b = StandardPartFrameworkBuilderFactory::Create(ship, NULL_TAG);
    EXPECT_EQ(b->GetPartCategory().str(), "A");
    EXPECT_EQ(b->GetPartType().str(), "S1");
    EXPECT_EQ(b->GetPartSubType().str(), "L1");
    EXPECT_EQ(b->GetShipNo().str(), "100");
    EXPECT_EQ(b->GetDeckNo().str(), "L1");
    EXPECT_NE(b->GetStandardPartItemBuilder(), nullptr);
    EXPECT_EQ(b->GetStandardPartList()->GetCount(), 0);
}

// The category in another letter case keeps type and sub-type; another
// category clears both; a type clears only the sub-type.
TEST_F(StdPartFrameworkBuilder, ChangingTheCategoryClearsTheLevelsBelow) {
    struct Case {
        const char* category;
        const char* type;
        const char* leaf;
    } cases[] = {{"a", "S1", "L1"}, {"A", "S1", "L1"}, {"B", "", ""}};
    for (const Case& k : cases) {
        StandardPartFrameworkBuilder* b = StandardPartFrameworkBuilderFactory::Create(ship, NULL_TAG);
        TEXT_p_t t = Text(k.category);
        EXPECT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_set_PartCategory(b, t), 0);
        TEXT_free(t);
        EXPECT_EQ(b->GetPartType().str(), k.type) << k.category;
        EXPECT_EQ(b->GetPartSubType().str(), k.leaf) << k.category;
    }
    StandardPartFrameworkBuilder* b = StandardPartFrameworkBuilderFactory::Create(ship, NULL_TAG);
    TEXT_p_t t = Text("S2");
    EXPECT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_set_PartType(b, t), 0);
    TEXT_free(t);
    EXPECT_EQ(b->GetPartCategory().str(), "A");
    EXPECT_EQ(b->GetPartSubType().str(), "");
}

// Loading the data file fills the template item with the longest names
// first (Thickness, Width, H in the sheet's order otherwise); a new item
// copies it with no expressions.
TEST_F(StdPartFrameworkBuilder, TheDataFileFillsTheTemplateItemLongestNamesFirst) {
    StandardPartFrameworkBuilder* b = ValveBuilder();
    StandardPartItemBuilder* templ = b->GetStandardPartItemBuilder();
    EXPECT_EQ(Names(templ), (std::vector<std::string>{"Thickness_Direction", "Thickness", "Width", "H"}));
    EXPECT_EQ(templ->GetParamValue(1).str(), "10");
    StandardPartItemBuilder* item = NewItem(b);
    EXPECT_EQ(Names(item), Names(templ));
    for (int i = 0; i < item->GetExpTagCount(); ++i) EXPECT_EQ(item->GetExpTag(i), NULL_TAG);
}

TEST_F(StdPartFrameworkBuilder, NoDataFileIsRefused) {
    StandardPartFrameworkBuilder* b = StandardPartFrameworkBuilderFactory::Create(ship, NULL_TAG);
    b->SetPartCategory(UString("A"));
    b->SetPartType(UString("S1"));
    b->SetPartSubType(UString("L2"));
    b->SetConfigAttribute(UString("C2"));
    EXPECT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_GetDataFile(b, false), 3685268);
}

// Each parameter maps to the expression of the shortest name that begins
// with it; a parameter no expression name begins with keeps its tag.
TEST_F(StdPartFrameworkBuilder, ParametersMapToTheShortestExpressionTheirNameBegins) {
    StandardPartItemBuilder* item = NewItem(ValveBuilder());
    const tag_t s = OM_ask_object_tag(ship);
    EXP_expression* h1 = EXP_create_exp(s, "H_1", "1", "mm");
    EXP_expression* h = EXP_create_exp(s, "H", "2", "mm");
    EXP_expression* height = EXP_create_exp(s, "Height", "3", "mm");
    EXP_expression* other = EXP_create_exp(s, "Q", "4", "mm");
    const int width = item->FindParameter("Width");
    item->SetExpTag(width, OM_ask_object_tag(other));
    item->SetExpMapping({OM_ask_object_tag(h1), OM_ask_object_tag(h), OM_ask_object_tag(height)});
    EXPECT_EQ(item->GetExpTag(item->FindParameter("H")), OM_ask_object_tag(h));
    EXPECT_EQ(item->GetExpTag(width), OM_ask_object_tag(other));
}

// Placing names the instance after ship, deck and the type's part name with
// the first free index; the commit stores classification and parameters in
// the instance's parameter object, without the dialog's status bit 0x40.
TEST_F(StdPartFrameworkBuilder, PlacedValvesAreNamedAndCommittedIntoTheirParameterObjects) {
    StandardPartFrameworkBuilder* b = ValveBuilder();
    StandardPartItemBuilder* first = NewItem(b);
    StandardPartItemBuilder* second = NewItem(b);
    first->SetObjSel(0, FREC_ask_body(deck));
    second->SetObjSel(0, FREC_ask_body(deck));
    first->SetParamStatus(0, first->GetParamStatus(0) | 0x40);
    ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_AddStandardPart(b), 0);
    ASSERT_NE(first->GetStdPartInst(), NULL_TAG);
    ASSERT_NE(second->GetStdPartInst(), NULL_TAG);
    PART_part* p1 = OCC_ask_child_part_of_instance(first->GetStdPartInst());
    PART_part* p2 = OCC_ask_child_part_of_instance(second->GetStdPartInst());
    EXPECT_EQ(PART_ask_name(p1).str(), "100_L1_VALVE_STD1");
    EXPECT_EQ(PART_ask_name(p2).str(), "100_L1_VALVE_STD2");

    EXPECT_EQ(b->commit(), NULL_TAG);
    const tag_t apo = Tooling::APO_GetShipStdPartParamInPart(p1);
    ASSERT_NE(apo, NULL_TAG);
    auto take = [](char* t) {
        std::string s = t ? t : "";
        SM_free(t);
        return s;
    };
    EXPECT_EQ(take(Tooling::APO_GetPartTypeParam(apo)), "Valve");
    EXPECT_EQ(take(Tooling::APO_GetPartSubtypeParam(apo)), "Gate");
    EXPECT_EQ(take(Tooling::APO_GetConfigAttribute1(apo)), "S100");
    EXPECT_EQ(Tooling::APO_GetSelectionParam(apo).front(), FREC_ask_body(deck));
    std::vector<UString> names, values;
    std::vector<tag_t> tags;
    std::vector<int> statuses;
    SHIP_STDPART_UTILS_read_spreadsheetdata_from_part(apo, names, values, tags, statuses);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[1].str(), "Thickness");
    EXPECT_DOUBLE_EQ(std::atof(values[1].utf8_str()), 10.0);
    for (int s : statuses) EXPECT_EQ(s & 0x40, 0);
    // The commit's parameter objects are left to the callbacks again.
    EXPECT_TRUE(StdPartAPOCallbacks::GetInstance()->GetIgnoredObjects().empty());
}

// Reading the data file again keeps each placed item's parameters on its
// own part's expressions.
TEST_F(StdPartFrameworkBuilder, ReloadingTheDataFileKeepsEachItemOnItsOwnExpressions) {
    StandardPartFrameworkBuilder* b = ValveBuilder();
    StandardPartItemBuilder* first = NewItem(b);
    StandardPartItemBuilder* second = NewItem(b);
    ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_AddStandardPart(b), 0);
    ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_GetDataFile(b, false), 0);
    for (StandardPartItemBuilder* item : {first, second}) {
        PART_part* part = OCC_ask_child_part_of_instance(item->GetStdPartInst());
        EXP_expression* h = EXP_ask_local_exp_of_var(OM_ask_object_tag(part), "H");
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(item->GetExpTag(item->FindParameter("H")), OM_ask_object_tag(h));
    }
}

// A journal drives the whole placing: classification, data file, one item,
// placing and commit; the builder's thickness starts at the metric default.
TEST_F(StdPartFrameworkBuilder, AJournalPlacesAndCommitsAValve) {
    const char journal[] =
        "$b = Features.ShipCollection(@work).CreateStandardPartFrameworkBuilder(stdpartocc=null)\n"
        "$b.PartCategory = \"Valve\"\n"
        "$b.PartType = \"Gate\"\n"
        "$b.PartSubType = \"DN100\"\n"
        "$b.ConfigAttribute = \"S100\"\n"
        "$b.GetDataFile(updateconfiguration=false)\n"
        "$tmpl = $b.StandardPartItem\n"
        "$item = $b.CreateStandardPartItem(refbuilder=$tmpl)\n"
        "$list = $b.StandardPartList\n"
        "$list.Append(object=$item)\n"
        "$b.AddStandardPart()\n"
        "$b.Commit()\n";
    Journal::ReplayResult r = Journal::ReplayText(journal, "valve.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    std::vector<tag_t> components = ASSY_ask_components(ship);
    ASSERT_EQ(components.size(), 1u);
    PART_part* placed = OCC_ask_child_part_of_instance(components.front());
    EXPECT_EQ(PART_ask_name(placed).str(), "100_L1_VALVE_STD1");
    const tag_t apo = Tooling::APO_GetShipStdPartParamInPart(placed);
    ASSERT_NE(apo, NULL_TAG);
    char* type = Tooling::APO_GetPartTypeParam(apo);
    EXPECT_STREQ(type, "Valve");
    SM_free(type);
}

// A copy of the template takes only the reusable selections; a full copy
// takes every one. Readiness needs every configured selection, an item is
// begun with any one.
TEST_F(StdPartFrameworkBuilder, ItemsCopyReusableSelectionsAndAreReadyWhenAllAreFilled) {
    StandardPartFrameworkBuilder* b = ValveBuilder();
    ASSERT_NE(b->GetCurrentStdRecord(), nullptr);  // the template takes the type's record
    StandardPartItemBuilder* templ = b->GetStandardPartItemBuilder();
    StandardPartItemBuilder* fresh = NewItem(b);
    EXPECT_FALSE(fresh->IsBuilderInitialized());
    EXPECT_FALSE(fresh->IsSelectionReady());
    const tag_t deckBody = FREC_ask_body(deck), webBody = FREC_ask_body(ShipFx::MakeBox(ship, 50, 5, 50, 0, 200, 0));
    templ->SetObjSel(0, deckBody);
    templ->SetObjSel(1, webBody);
    EXPECT_TRUE(templ->IsBuilderInitialized());
    EXPECT_TRUE(templ->IsSelectionReady());
    struct Case {
        bool full;
        tag_t web;
    } cases[] = {{false, NULL_TAG}, {true, webBody}};
    for (const Case& k : cases) {
        StandardPartItemBuilder* item = nullptr;
        ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_CreateStandardPartItem(b, nullptr, &item), 0);
        item->SetData(templ, k.full);
        EXPECT_EQ(item->GetObjSel(0), deckBody) << k.full;
        EXPECT_EQ(item->GetObjSel(1), k.web) << k.full;
        EXPECT_TRUE(item->IsBuilderInitialized());
        EXPECT_EQ(item->IsSelectionReady(), k.full);
    }
}

// The deck picked where the ship shows its block, 500 up: the commit keeps
// the face so picked, and the placed valve's link lies on it there. Saved
// and reopened, the valve's parameter object finds the face through the
// block again and the valve's copy of it is still where the ship has it.
TEST_F(StdPartFrameworkBuilder, AValveOnAFaceSeenThroughABlockIsCommittedAndSitsOnIt) {
    PART_part* blocks = PART_create_part(folder + "/blocks.prt", PART_UNITS_METRIC);
    const double origin[3] = {0, 0, 0}, corner[3] = {2000, 1000, 10};
    const tag_t floor =
        FREC_ask_body(BLOCK_create(PART_ask_cm_part_of_part_p(blocks), BLOCK_KIND_TWO_POINTS, origin, corner));
    tag_t top = NULL_TAG;
    for (tag_t f : BODY_ask_faces(floor)) {
        double box[6];
        CONTEXT_set_work_part(blocks);
        if (MODL_ask_object_box(f, box) && box[2] > 9.5 && box[5] < 10.5) top = f;
    }
    ASSERT_NE(top, NULL_TAG);
    // The valve's model copies a face of the floor as its "DECK".
    Model("v1", [&](PART_part* model) {
        FEATURE_RECORD* link = nullptr;
        ASSERT_EQ(FERREL_create_linked_face(model, BODY_ask_faces(floor).front(), NULL_TAG, &link), 0);
        OBJ_set_name(FREC_ask_body(link), "DECK");
    });
    CONTEXT_set_work_part(ship);
    const double up[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 500, 0, 0, 0, 1};
    tag_t component = NULL_TAG;
    ASSERT_EQ(ASSY_add_part_to_assembly(ship, blocks, "BLOCKS", "", -1, up, &component), 0);
    const tag_t seen = OCC_find_occurrence(OCC_ask_occs_of_part_in_assy(ship, blocks).at(0), top);
    ASSERT_NE(seen, NULL_TAG);

    StandardPartFrameworkBuilder* b = ValveBuilder();
    // The configuration's selections, so that the item links what it is given.
    ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_GetDataFile(b, true), 0);
    StandardPartItemBuilder* item = NewItem(b);
    item->SetObjSel(0, seen);
    item->SetObjSel(1, FREC_ask_body(deck));
    ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_AddStandardPart(b), 0);
    ASSERT_NE(item->GetStdPartInst(), NULL_TAG);
    ASSERT_EQ(ShipFx::CodeOf([&] { b->commit(); }), 0);
    PART_part* valve = OCC_ask_child_part_of_instance(item->GetStdPartInst());
    const std::string valveName = PART_ask_name(valve).str();
    EXPECT_EQ(Tooling::APO_GetSelectionParam(Tooling::APO_GetShipStdPartParamInPart(valve)).front(), seen);

    // The placed valve's copy of the deck, in its own coordinates.
    double copy[6];
    ASSERT_TRUE(StdPartFx::LinkedCopyBox(valve, copy));
    const double want[6] = {0, 0, 510, 2000, 1000, 510};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(copy[k], want[k], 1e-6) << k;

    JAX_destroy_builder(b);
    // The placed valve has its file beside the ship already, under its name.
    for (PART_part* p : {blocks, valve, ship}) PART_save(p);
    PART_close_all();
    ship = PART_open_assembly((folder + "/ship.prt").c_str(), PART_COMPONENTS_FULLY_LOADED, nullptr);
    ASSERT_NE(ship, nullptr);
    valve = PART_ask_part_of_name(valveName.c_str());
    blocks = PART_ask_part_of_name("blocks");
    ASSERT_TRUE(valve && blocks);
    const tag_t again = Tooling::APO_GetSelectionParam(Tooling::APO_GetShipStdPartParamInPart(valve)).front();
    ASSERT_TRUE(OCC_is_occurrence(again));
    EXPECT_EQ(OCC_ask_part_occ(again), OCC_ask_occs_of_part_in_assy(ship, blocks).at(0));
    double reopened[6];
    ASSERT_TRUE(StdPartFx::LinkedCopyBox(valve, reopened));
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(reopened[k], want[k], 1e-6) << "reopened " << k;
}

// A commit that fails at its second instance leaves the first instance's
// parameter object as the last commit stored it.
TEST_F(StdPartFrameworkBuilder, ACommitFailingMidwayLeavesTheStoredParametersAlone) {
    StandardPartFrameworkBuilder* b = ValveBuilder();
    StandardPartItemBuilder* first = NewItem(b);
    StandardPartItemBuilder* second = NewItem(b);
    first->SetObjSel(0, FREC_ask_body(deck));
    ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_AddStandardPart(b), 0);
    ASSERT_EQ(b->commit(), NULL_TAG);
    const tag_t apo = first->GetStdObjTag();
    ASSERT_NE(apo, NULL_TAG);
    FEATURE_RECORD* other = ShipFx::MakeBox(ship, 50, 5, 50, 0, 300, 0);
    UPDATE_do_update();
    first->SetObjSel(0, FREC_ask_body(other));
    // The second item's instance is no component any more.
    second->SetStdPartInst(FREC_ask_body(deck));
    EXPECT_NE(ShipFx::CodeOf([&] { b->commit(); }), 0);
    EXPECT_EQ(Tooling::APO_GetSelectionParam(apo).front(), FREC_ask_body(deck));
    std::vector<UString> names, values;
    std::vector<tag_t> tags;
    std::vector<int> statuses;
    SHIP_STDPART_UTILS_read_spreadsheetdata_from_part(apo, names, values, tags, statuses);
    EXPECT_EQ(names.size(), 4u);
    char* type = Tooling::APO_GetPartTypeParam(apo);
    EXPECT_STREQ(type, "Valve");
    SM_free(type);
    EXPECT_TRUE(StdPartAPOCallbacks::GetInstance()->GetIgnoredObjects().empty());
}

// A new builder's thickness starts at 0.02 in an inch work part, else at 5.
TEST_F(StdPartFrameworkBuilder, TheThicknessDefaultFollowsTheWorkPartUnits) {
    PART_part* inch = PART_create_part(folder + "/inch.prt", PART_UNITS_ENGLISH);
    struct Case {
        PART_part* work;
        const char* value;
    } cases[] = {{ship, "5"}, {inch, "0.02"}, {nullptr, "5"}};
    for (const Case& k : cases) {
        CONTEXT_set_work_part(ship);
        StandardPartFrameworkBuilder* b = StandardPartFrameworkBuilderFactory::Create(ship, NULL_TAG);
        CONTEXT_set_work_part(k.work);
        JAM_initialise_object(b->ask_tag(), StandardPartFrameworkBuilder::kJournalClass, true);
        EXPECT_STREQ(EXP_ask_rhs(b->GetThickness()), k.value) << k.value;
    }
    CONTEXT_set_work_part(ship);
}

// Flipping finds the parameter in each item: an item whose parameters come
// in another order is flipped all the same, and twice gives the start back.
TEST_F(StdPartFrameworkBuilder, FlipFindsTheParameterInEveryItem) {
    StandardPartFrameworkBuilder* b = ValveBuilder();
    StandardPartItemBuilder* first = NewItem(b);
    StandardPartItemBuilder* second = NewItem(b);
    ReverseParameters(second);
    ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_FlipThicknessDirection(b, false), 0);
    for (StandardPartItemBuilder* item : {first, second})
        EXPECT_EQ(item->GetParamValue(item->FindParameter("Thickness_Direction")).str(), "-1.000000");
    EXPECT_EQ(second->GetParamValue(second->FindParameter("Width")).str(), "40");
    ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_FlipThicknessDirection(b, false), 0);
    EXPECT_EQ(first->GetParamValue(first->FindParameter("Thickness_Direction")).str(), "1.000000");
}

// The plate thickness goes into every item's own "Thickness" and into the
// spreadsheet, and is remembered as a keyed-in value for the next rule run.
TEST_F(StdPartFrameworkBuilder, UpdateThicknessSetsEveryItemAndRemembersTheValue) {
    StandardPartFrameworkBuilder* b = ValveBuilder();
    StandardPartItemBuilder* first = NewItem(b);
    StandardPartItemBuilder* second = NewItem(b);
    ReverseParameters(second);
    ASSERT_EQ(EXP_edit_exp(OM_ask_object_tag(ship), b->GetThickness(), "12"), 0);
    ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_UpdateThickness(b, false), 0);
    for (StandardPartItemBuilder* item : {first, second})
        EXPECT_EQ(item->GetParamValue(item->FindParameter("Thickness")).str(), "12");
    EXPECT_EQ(b->GetStdPartParamInput()->FindParameter(UString("Thickness"))->GetCurrentValue().str(), "12");
    EXPECT_EQ(b->GetKeyInParameters()->at("thickness").str(), "12");
}

// A reference item whose status list is shorter than its names makes no
// item at all.
TEST_F(StdPartFrameworkBuilder, AReferenceWithUnequalListsMakesNoItem) {
    StandardPartFrameworkBuilder* b = ValveBuilder();
    StandardPartItemBuilder* reference = b->GetStandardPartItemBuilder();
    reference->SetParamStatusCount(reference->GetParamNameCount() - 1);
    StandardPartItemBuilder* made = reinterpret_cast<StandardPartItemBuilder*>(1);
    EXPECT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_CreateStandardPartItem(b, reference, &made), 3685276);
    EXPECT_EQ(made, nullptr);
}

// When every index is taken the placed instance is removed again and the
// name error raised.
TEST_F(StdPartFrameworkBuilder, NoFreeNameRemovesTheInstanceItMade) {
    StandardPartFrameworkBuilder* b = ValveBuilder();
    StandardPartItemBuilder* item = NewItem(b);
    item->SetPartIndex(1000000);
    const std::size_t components = ASSY_ask_components(ship).size();
    EXPECT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_AddStandardPart(b), 3685273);
    EXPECT_EQ(item->GetStdPartInst(), NULL_TAG);
    EXPECT_EQ(ASSY_ask_components(ship).size(), components);
}

// The view turns to the placed valve along its sketch's axes, centred on
// an edge midpoint of its body, and a section is cut a little in front of
// the first other body behind it; asked again while already looking that
// way, it looks from the other side.
TEST_F(StdPartFrameworkBuilder, SetViewTurnsTheWorkViewToThePlacedValveAndCutsASection) {
    StandardPartFrameworkBuilder* b = ValveBuilder();
    StandardPartItemBuilder* item = NewItem(b);
    item->SetObjSel(0, FREC_ask_body(deck));
    // Without a placed instance there is nothing to turn to.
    EXPECT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_SetView(b->ask_tag()), 0);
    ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_AddStandardPart(b), 0);
    PART_part* placed = OCC_ask_child_part_of_instance(item->GetStdPartInst());
    ASSERT_NE(placed, nullptr);
    // The placed part has no sketch yet: nothing gives its axes.
    EXPECT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_SetView(b->ask_tag()), 0);
    CONTEXT_set_work_part(placed);
    const double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 0, -1};  // z along +y
    SKETCH_create(origin, x, y);
    CONTEXT_set_work_part(ship);
    ShipFx::MakeBox(ship, 300, 10, 300, -100, 500, -100);
    UPDATE_do_update();

    auto* view = static_cast<JAM::View_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("View"));
    auto* modelingView =
        static_cast<JAM::ModelingView_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("ModelingView"));
    auto* sections = static_cast<JAM::DynamicSectionCollection_Interface*>(
        JAM::ClassInitializer::GetUnjournalledInterface("Display.DynamicSectionCollection"));
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    view->SetCenterAndOrientation(origin, identity);
    modelingView->SetSectioning(false);
    const tag_t shipTag = OM_ask_object_tag(ship);
    const std::size_t sectionsBefore = sections->AskSections(shipTag).size();

    // The valve sits at the assembly's origin unturned: its edge midpoints
    // are where its own part has them.
    std::vector<std::array<double, 3>> midpoints;
    BODY_cycle_s cycle;
    StartCycleBodiesInPart(placed, &cycle);
    while (tag_t body = GetNextBodyInPart(&cycle))
        for (tag_t edge : BODY_ask_edges(body)) {
            std::array<double, 3> m{};
            if (PX_edge_ask_midpoint(edge, m.data()) == 0) midpoints.push_back(m);
        }
    const double zAxis[2][3] = {{0, 1, 0}, {0, -1, 0}};
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_SetView(b->ask_tag()), 1);
        double centre[3], m[9];
        view->GetCenter(centre);
        view->GetOrientation(m);
        const double expected[9] = {1, 0, 0, 0, 0, -1, zAxis[call][0], zAxis[call][1], zAxis[call][2]};
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], expected[i], 1e-9) << i;
        EXPECT_TRUE(std::any_of(midpoints.begin(), midpoints.end(), [&](const std::array<double, 3>& p) {
            return std::fabs(p[0] - centre[0]) < 1e-6 && std::fabs(p[1] - centre[1]) < 1e-6 &&
                   std::fabs(p[2] - centre[2]) < 1e-6;
        }));
        const std::vector<DYNAMIC_SECTION_s> cut = sections->AskSections(shipTag);
        ASSERT_EQ(cut.size(), sectionsBefore + call + 1);
        const DYNAMIC_SECTION_s& s = cut.back();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(s.normal[i], zAxis[call][i], 1e-9) << i;
        // The origin lies 95% of the way from the centre along the axis to
        // a face of another body of the ship.
        double hit[3];
        for (int i = 0; i < 3; ++i) hit[i] = centre[i] + (s.origin[i] - centre[i]) / 0.95;
        double along = 0;
        for (int i = 0; i < 3; ++i) along += (hit[i] - centre[i]) * zAxis[call][i];
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(hit[i], centre[i] + along * zAxis[call][i], 1e-6) << i;
        EXPECT_GE(along, 0.0);
        double nearest = 1e300;
        for (tag_t body : OBJ_ask_objects_of_type(ship, OBJ_TYPE_SOLID_BODY)) {
            double d = 0;
            if (MODL_ask_distance_to_point(body, hit, &d)) nearest = std::min(nearest, d);
        }
        EXPECT_NEAR(nearest, 0.0, 1e-6);
        EXPECT_TRUE(modelingView->IsSectioningOn());
        EXPECT_TRUE(b->GetClippingViewSet());
    }
}

// The automation call resolves the tag first: a deleted builder and an
// object of another class give the object manager's errors.
TEST_F(StdPartFrameworkBuilder, SetViewRefusesADeletedTagAndAnotherClass) {
    StandardPartFrameworkBuilder* b = StandardPartFrameworkBuilderFactory::Create(ship, NULL_TAG);
    const tag_t gone = b->ask_tag();
    OM::OM_delete_object(b);
    struct Case {
        const char* name;
        tag_t tag;
        int code;
    } cases[] = {{"deleted builder", gone, OM_ERR_DELETED_TAG}, {"a part", OM_ask_object_tag(ship), OM_ERR_BAD_OBJECT}};
    for (const Case& c : cases) EXPECT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_SetView(c.tag), c.code) << c.name;
}

// Reading the data file with the configuration gives the current item the
// classification's record, so that its registration can be looked up and
// the items made from it can run their rules.
TEST_F(StdPartFrameworkBuilder, GetDataFileWithTheConfigurationGivesTheCurrentItemItsRecord) {
    StandardPartFrameworkBuilder* b = ValveBuilder();
    StandardPartItemBuilder* templ = b->GetStandardPartItemBuilder();
    ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_GetDataFile(b, true), 0);
    ASSERT_NE(b->GetCurrentStdRecord(), nullptr);
    EXPECT_EQ(templ->GetStdConfig(), b->GetCurrentStdRecord());
    EXPECT_EQ(NewItem(b)->GetStdConfig(), b->GetCurrentStdRecord());
}

// Parameter objects of a class of the test's own, whose callback runs what
// it is given while the update that changed their selection still runs.
class DuringUpdate : public Tooling::IAssoParamObjCallbacks {
public:
    std::function<void()> run;
    OM::UpdateResult OnUpdate(void*) override { return OM::UpdateResult(); }
    void OnObjectChanged(tag_t, tag_t) override {
        if (run) run();
        run = nullptr;
    }
};

// Operations that change the model refuse to run inside an update (it is
// rebuilding what they would change) and change nothing: no instance placed,
// no value flipped or copied, nothing remembered.
TEST_F(StdPartFrameworkBuilder, ModelChangesAreRefusedWhileAnUpdateRuns) {
    StandardPartFrameworkBuilder* b = ValveBuilder();
    StandardPartItemBuilder* item = NewItem(b);
    item->SetObjSel(0, FREC_ask_body(deck));
    ASSERT_EQ(EXP_edit_exp(OM_ask_object_tag(ship), b->GetThickness(), "12"), 0);
    DuringUpdate probe;
    Tooling::APO_register_class_callbacks("Update guard probe", &probe);
    const tag_t apo = Tooling::APO_CreateAssocParamObj(ship, "Update guard probe");
    Tooling::APO_AddSelectionObject(apo, 0, FREC_ask_body(deck));
    const std::size_t components = ASSY_ask_components(ship).size();
    struct Case {
        const char* name;
        std::function<int()> call;
    } cases[] = {
        {"AddStandardPart", [&] { return XJA_STANDARD_PART_FRAMEWORK_BUILDER_AddStandardPart(b); }},
        {"FlipThicknessDirection", [&] { return XJA_STANDARD_PART_FRAMEWORK_BUILDER_FlipThicknessDirection(b, false); }},
        {"UpdateThickness", [&] { return XJA_STANDARD_PART_FRAMEWORK_BUILDER_UpdateThickness(b, false); }},
        {"UpdateModel", [&] { return XJA_STANDARD_PART_FRAMEWORK_BUILDER_UpdateModel(b); }},
        {"PostUpdate", [&] { return XJA_STANDARD_PART_FRAMEWORK_BUILDER_PostUpdate(b); }},
        {"UpdateReferences", [&] { return XJA_STANDARD_PART_ITEM_BUILDER_UpdateReferences(item, true); }},
    };
    int size = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int code = 0;
        bool ran = false;
        probe.run = [&] {
            ran = UPDATE_is_running();
            code = c.call();
        };
        ShipFx::ResizeBox(deck, size++, 10, 100);
        EXPECT_EQ(UPDATE_do_update(), 0);
        EXPECT_TRUE(ran);
        EXPECT_EQ(code, ERROR_INVALID_ARGUMENT);
        EXPECT_EQ(item->GetStdPartInst(), NULL_TAG);
        EXPECT_EQ(ASSY_ask_components(ship).size(), components);
        EXPECT_EQ(item->GetParamValue(item->FindParameter("Thickness_Direction")).str(), "1");
        EXPECT_EQ(item->GetParamValue(item->FindParameter("Thickness")).str(), "10");
        EXPECT_EQ(b->GetKeyInParameters()->count("thickness"), 0u);
    }
    Tooling::APO_register_class_callbacks("Update guard probe", nullptr);
}

// An item without a configuration record has no registration to look up:
// the call succeeds with no text.
TEST_F(StdPartFrameworkBuilder, LookupRegistrationWithoutARecordGivesNoText) {
    StandardPartFrameworkBuilder* b = StandardPartFrameworkBuilderFactory::Create(ship, NULL_TAG);
    StandardPartItemBuilder* item = nullptr;
    ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_CreateStandardPartItem(b, nullptr, &item), 0);
    ASSERT_EQ(item->GetStdConfig(), nullptr);
    TEXT_s* attribute = Text("stale");
    TEXT_s* const stale = attribute;
    EXPECT_EQ(XJA_STANDARD_PART_ITEM_BUILDER_LookupRegistration(item, &attribute), 0);
    EXPECT_EQ(attribute, nullptr);
    TEXT_free(stale);
}

// An optional geometry is chosen in the first usage that offers it among
// several candidates; a usage offering it alone is no choice and is passed
// over, and later usages keep their choice.
TEST_F(StdPartFrameworkBuilder, SetOptionalGeometryChoosesInTheFirstUsageWithAChoice) {
    const tag_t a = FREC_ask_body(deck);
    const tag_t b2 = FREC_ask_body(ShipFx::MakeBox(ship, 50, 5, 50, 0, 200, 0));
    const tag_t c = FREC_ask_body(ShipFx::MakeBox(ship, 50, 5, 50, 0, 400, 0));
    struct Case {
        const char* name;
        std::vector<tag_t> usage0, usage1;
        tag_t given;
        tag_t chosen0, chosen1;
    } cases[] = {
        {"a single candidate is no choice", {a}, {a, b2}, a, NULL_TAG, a},
        {"the first of two usages only", {a, b2}, {b2, c}, b2, b2, NULL_TAG},
        {"a tag no usage offers", {a, b2}, {b2, c}, OM_ask_object_tag(ship), NULL_TAG, NULL_TAG},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StandardPartFrameworkBuilder* b = ValveBuilder();
        StandardPartItemBuilder* item = NewItem(b);
        // Reading the data file with the configuration gives the listed item
        // the valve's record and its usages.
        ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_GetDataFile(b, true), 0);
        StandardPartSelectionUsage* usage = item->GetSelectionUsage();
        ASSERT_NE(usage, nullptr);
        ASSERT_GE(usage->GetSize(), 2);
        for (tag_t t : k.usage0) usage->AddTag(0, t);
        for (tag_t t : k.usage1) usage->AddTag(1, t);
        EXPECT_EQ(XJA_STANDARD_PART_ITEM_BUILDER_SetOptionalGeometry(item, k.given), 0);
        EXPECT_EQ(usage->GetSelEntity(0), k.chosen0);
        EXPECT_EQ(usage->GetSelEntity(1), k.chosen1);
    }
}

// With the group option the commit puts the placed valves into one group of
// the assembly; without it there is none.
TEST_F(StdPartFrameworkBuilder, TheGroupOptionDecidesWhetherTheCommitGroupsTheValves) {
    struct Case {
        bool group;
        bool grouped;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.group);
        TearDown();
        SetUp();
        StandardPartFrameworkBuilder* b = ValveBuilder();
        StandardPartItemBuilder* first = NewItem(b);
        StandardPartItemBuilder* second = NewItem(b);
        first->SetObjSel(0, FREC_ask_body(deck));
        second->SetObjSel(0, FREC_ask_body(deck));
        EXPECT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_set_StandardPartGroupOption(b, k.group), 0);
        bool option = !k.group;
        EXPECT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_get_StandardPartGroupOption(b, &option), 0);
        EXPECT_EQ(option, k.group);
        ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_AddStandardPart(b), 0);
        ASSERT_EQ(b->commit(), NULL_TAG);
        const tag_t apo1 = first->GetStdObjTag(), apo2 = second->GetStdObjTag();
        ASSERT_NE(apo1, NULL_TAG);
        ASSERT_NE(apo2, NULL_TAG);
        const tag_t group = Tooling::APO_GetStdPartGroup(ship);
        EXPECT_EQ(group != NULL_TAG, k.grouped);
        if (group) {
            EXPECT_EQ(Tooling::APO_GetGroupMembers(group), (std::vector<tag_t>{apo1, apo2}));
        }
    }
}

// A run after the update takes its inputs from the model alone: a keyed-in
// thickness does not reach it. Without readable rules the run is refused and
// returns nothing.
TEST_F(StdPartFrameworkBuilder, RunSmartRuleAfterTheUpdateIgnoresKeyedInValues) {
    std::ofstream(folder + "/configuration.xml") << StdPartFx::ValveConfiguration();
    std::ofstream(folder + "/rules.xml") << StdPartFx::ValveRules();
    Attr::SetUserAttribute(FREC_ask_body(deck), "Ship", "THICKNESS", Attr::Value(12.0));
    struct Case {
        const char* name;
        std::string rules;
        bool runs;
    } cases[] = {{"readable rules", folder + "/rules.xml", true}, {"no rules file", folder + "/absent.xml", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN", k.rules.c_str());
        ShipRuleEngine::GetEngine()->Reset();
        StandardPartFrameworkBuilder* b = ValveBuilder();
        StandardPartItemBuilder* item = NewItem(b);
        ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_GetDataFile(b, true), 0);
        ASSERT_NE(item->GetStdConfig(), nullptr);
        item->SetObjSel(0, FREC_ask_body(deck));
        ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_AddStandardPart(b), 0);
        (*b->GetKeyInParameters())["thickness"] = UString("99");
        int count = -1;
        TEXT_s **names = nullptr, **values = nullptr, **descriptions = nullptr;
        const int code = XJA_STANDARD_PART_FRAMEWORK_BUILDER_RunSmartRule(
            b, item, JA_STANDARD_PART_FRAMEWORK_BUILDER_SmartRuleStage_PostUpdate, &count, &names, &values,
            &descriptions);
        std::map<std::string, double> results;
        for (int i = 0; i < count; ++i) results[TextOf(names[i])] = std::stod(TextOf(values[i]));
        for (int i = 0; i < count; ++i) TEXT_free(descriptions[i]);
        SM_free(names);
        SM_free(values);
        SM_free(descriptions);
        if (k.runs) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(results, (std::map<std::string, double>{{"Height", 120}, {"Thickness", 12}}));
        } else {
            EXPECT_NE(code, 0);
            EXPECT_TRUE(results.empty());
            // A journal replaying the run stops there with the rule's error.
            const char journal[] =
                "$b = Features.ShipCollection(@work).CreateStandardPartFrameworkBuilder(stdpartocc=null)\n"
                "$b.PartCategory = \"Valve\"\n"
                "$b.PartType = \"Gate\"\n"
                "$b.PartSubType = \"DN100\"\n"
                "$b.ConfigAttribute = \"S100\"\n"
                "$tmpl = $b.StandardPartItem\n"
                "$item = $b.CreateStandardPartItem(refbuilder=$tmpl)\n"
                "$list = $b.StandardPartList\n"
                "$list.Append(object=$item)\n"
                "$b.GetDataFile(updateconfiguration=true)\n"
                "$deck = $item.FirstObject\n"
                "$deck.Value = @body(@feature(1))\n"
                "$b.AddStandardPart()\n"
                "$b.RunSmartRule(pitembuilder=$item, stage=PostUpdate)\n";
            Journal::ReplayResult r = Journal::ReplayText(journal, "rule.jou");
            EXPECT_EQ(r.code, code);
            EXPECT_NE(r.message.find("Smart rule execute failed."), std::string::npos) << r.message;
        }
        // The item's own parameters are the data file's either way.
        EXPECT_EQ(item->GetParamValue(item->FindParameter("Thickness")).str(), "10");
    }
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN", "");
}

// Results handed back reach the item and the placed part's expressions at
// once; one the data or the part cannot take is refused, and the sheet, the
// item and the part keep the values they had. Without a configuration
// record the item has no rule to run, and the run says so.
TEST_F(StdPartFrameworkBuilder, RuleResultsReachThePlacedPartOrLeaveItAsItWas) {
    std::ofstream(folder + "/configuration.xml") << StdPartFx::ValveConfiguration();
    StandardPartFrameworkBuilder* b = ValveBuilder();
    StandardPartItemBuilder* item = NewItem(b);
    int count = -1;
    TEXT_s **names = nullptr, **values = nullptr, **descriptions = nullptr;
    EXPECT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_RunSmartRule(
                  b, item, JA_STANDARD_PART_FRAMEWORK_BUILDER_SmartRuleStage_PostUpdate, &count, &names, &values,
                  &descriptions),
              3685267)
        << "no record: no rule";
    EXPECT_EQ(count, 0);
    ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_GetDataFile(b, true), 0);
    item->SetObjSel(0, FREC_ask_body(deck));
    ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_AddStandardPart(b), 0);
    const tag_t placed = OM_ask_object_tag(OCC_ask_child_part_of_instance(item->GetStdPartInst()));
    struct Case {
        const char* name;
        const char* value;
        int code;
        double thickness;  // in the sheet, the item and the placed part afterwards
    } cases[] = {{"Thickness", "20", 0, 20}, {"Thickness", "ten", 780006, 20}, {"Nope", "1", 3685266, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.value);
        TEXT_p_t n = Text(c.name), v = Text(c.value);
        EXPECT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_ApplySmartRuleResult(b, 1, &n, &v), c.code);
        TEXT_free(n);
        TEXT_free(v);
        EXPECT_EQ(std::stod(b->GetStdPartParamInput()->FindParameter(UString("Thickness"))->GetValue().str()),
                  c.thickness);
        EXPECT_EQ(std::stod(item->GetParamValue(item->FindParameter("Thickness")).str()), c.thickness);
        EXPECT_EQ(EXP_ask_value_of_exp(EXP_ask_local_exp_of_var(placed, "Thickness")), c.thickness);
    }
}

// A builder dismissed without a commit leaves the part as it found it: its
// thickness expression, template item and weld builder go with it.
TEST_F(StdPartFrameworkBuilder, ADismissedBuilderLeavesNothingInThePart) {
    const tag_t part = OM_ask_object_tag(ship);
    const size_t expressions = EXP_ask_exps_of_part(part).size();
    StandardPartFrameworkBuilder* b = StandardPartFrameworkBuilderFactory::Create(ship, NULL_TAG);
    const tag_t item = OM_ask_object_tag(b->GetStandardPartItemBuilder());
    const tag_t weld = b->GetWeldCharacteristicsTag();
    OM::OM_delete_object(b);
    EXPECT_EQ(EXP_ask_exps_of_part(part).size(), expressions);
    EXPECT_EQ(TAG_ask_pointer_of_tag(item), nullptr);
    if (weld) {
        EXPECT_EQ(TAG_ask_pointer_of_tag(weld), nullptr);
    }
}

}  // namespace
