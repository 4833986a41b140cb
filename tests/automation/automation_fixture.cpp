/*
 * Builds the parts, objects and table data that the automation tests work on. A test calls Setup,
 * then NewPart to make a work part, then MakeObject, which turns an automation class name into a
 * live object of that part, stamps its tag with the class name and hands it over in a Made that
 * destroys builders when it goes. Replay runs journal text against such objects, which the text
 * names by tag. The table readers turn tab-separated files into rows and join them by class name,
 * so that a test can compare the built classes with what the tables declare. Work parts, defaults
 * and the static caches are shared by the whole program, so what one test sets can be seen by the
 * next.
 */
#include "automation_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../core/ship_test_feature.h"
#include "ship/no/ind/ShipJA_AnchorPoint_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BulkHeadListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BulkHeadsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_DeckListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_DecksBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Bulkheads_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Decks_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Deck_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_GenericPlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Hull_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_LongitudinalBulkhead_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_TransverseBulkhead_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_ShipDesignPreferencesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_DeckBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_GenericPlateSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_HullBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_LongitudinalBulkheadBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_PlateSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_PlanePairBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_PointPairBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_EdgeReinforcementBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_EdgeReinforcement_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_ProfileSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_ProfileSystem_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_StiffenerSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_PillarSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_SeamBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_DeleteSeamBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_DisplaySolidBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_EditStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_EditWeldingBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_ReverseSplitBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_SubPlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Seam_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_SubSystemsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_PillarSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_StiffenerSystem_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_TransverseBulkheadBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_CompareModeBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_CopyPasteNewBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_CuttingSideFacesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ExcessMaterialBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ExcessMaterial_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ManufacturingDataBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipFlatPatternBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelDistributionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ManufacturingPreparationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_MarkingLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_MarkingLineDesignBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_QualifySketchBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_FeaturesToTagBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_InsertFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_InsertSheetBodyBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ItFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StandardPartFrameworkBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StandardPartItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ItFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_InterTransverseFrame_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_FrameBarOutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_MainDimensionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SetModeBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipProfileCutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_RebaseBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipEndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_CutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_CustomBracketBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelCollarPlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelSupportBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_WeldCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelCollarPlate_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelVentHolesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelVentHoles_SchemaRegistrant.h"
#include "ship/no/ind/Ship_VentilationHoles2Parms_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_VentilationHoles2Builder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelSupport_SchemaRegistrant.h"
#include "ship/no/ind/Ship_WeldCut_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Bracket_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ProfileBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Cutout_SchemaRegistrant.h"
#include "ship/no/ind/Ship_EndCut_SchemaRegistrant.h"
#include "ship/no/ind/Ship_EndCutParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipAttributeHolder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipContainerBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipCoordinatesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ReferenceLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ReferenceLine_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_InverseBendingLinesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_KnuckledProfilesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_VentHolesMarkingBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_InverseBendingLines_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_RollingLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShellTemplateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_RollingLine_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShellExpansionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipIntersectionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ShellExpansion_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ShellTemplate_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ProfileListBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ManufacturingOutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TraceLinesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TraceLines_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipSectionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Intersections_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ShipSection_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipFeatureConverter_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_Cutout2Builder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_EndCutBuilder_SchemaRegistrant.h"
#include "vemo/env.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MainDimensions_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TransverseFrame_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_YFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ZFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlaneListBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_FeatureParmsBuilder_SchemaRegistrant.h"
#include "vemo/om_host.h"
#include "ship/no/ind/ShipJA_PlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlateChamferBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelInsulationBoundaryBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlatePreparationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlatePreparation_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelInsulationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PillarBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PillarParms_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ProfileCutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ProfileCutoutParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ProfileCutout_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerParms_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_RemoveSplitBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SplitProfilePlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Cutout2Parms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateChamfer_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelInsulation_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StiffenerLimitBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StiffenerBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StiffenerStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ThicknessDirectionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_UpdateLibraryBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TabNoteCfgBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "test_builder.h"
#include "vemo/error.h"
#include "vemo/jam.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/rule.h"
#include "vemo/spreadsheet.h"
#include "vemo/text.h"

using namespace Vemo;

namespace {
// The program's own scratch folder (tests/support/test_main.cpp), which goes
// with the program: files written under the shared temporary folder would
// outlive every run.
std::filesystem::path scratchFolder() { return std::filesystem::path(::testing::TempDir()); }
}  // namespace

namespace AutoFx {

// Gives a path in a folder of this process and creates the folder on the first call; the file
// itself is not created. The process id in the folder name keeps programs that run side by side
// apart: in process 4211, the name a.prt gives keelform_automation_4211/a.prt under the scratch
// folder. The same name gives the same path each time, so callers that need separate files must
// vary the name, as NewPart does with its counter.
std::string TempPath(const std::string& name) {
    static std::string dir = [] {
        std::string d = (scratchFolder() / ("keelform_automation_" + std::to_string(getpid()))).string();
        // Throws when the folder cannot be made. The static is then left uninitialised, and the
        // next call tries again.
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir + "/" + name;
}

// Creates a part under a fresh file name and makes it the work part. MakeObject takes no part
// argument but asks for the work part, so a test calls this first. Earlier parts stay open;
// closing them is left to the test.
PART_part* NewPart(const std::string& name, int units) {
    static int counter = 0;
    // One counter serves all names, so a path never repeats within the process even when a name
    // does: asking for calls, calls and commit_defaults in turn gives calls_1.prt, calls_2.prt and
    // commit_defaults_3.prt.
    std::string path = TempPath(name + "_" + std::to_string(++counter) + ".prt");
    PART_part* part = PART_create_part(path.c_str(), units);
    CONTEXT_set_work_part(part);
    return part;
}

// Initialises the ship module and registers the test feature's builder. Test fixtures run it
// before each test, not once for the program, so whatever is added here must bear being repeated.
void Setup() {
    KEELFORM_init_zanqkun();
    ShipTest::RegisterFeatureBuilder();
}

// Turns a call that reports failure by throwing into a plain code that a test can compare: the
// exception's code, or 0 when the call returns normally. An exception of another type is not
// caught and reaches the test framework, so a crash of a different kind cannot pass for an
// expected code.
int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

// Picks the test features out of the part's history, in the order the history lists them. A record
// without parameters is skipped before its class is asked for. The class id must be equal, not
// merely derived, so a feature class derived from the test feature would not be listed.
std::vector<FEATURE_RECORD*> TestFeatures(PART_part* part) {
    std::vector<FEATURE_RECORD*> out;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (r->GetParms() && r->GetParms()->GetClassId() == ShipTest::TestFeatureClassId) out.push_back(r);
    return out;
}

// Every replay runs under the same journal name. Lines of the result count from 1 within the given
// text, which callers rely on: after a text of two lines, a result line of 2 means that the first
// line ran and the second one stopped.
Journal::ReplayResult Replay(const std::string& text) { return Journal::ReplayText(text, "test.jou"); }

// Splits a table file into rows of cells, leaving out empty lines and lines that begin with a hash
// sign. A file that cannot be opened gives no rows and no error, so a caller that needs data must
// check for an empty result. A column heading is returned like any other row unless it is written
// as a comment line.
std::vector<std::vector<std::string>> Rows(const std::string& path) {
    std::vector<std::vector<std::string>> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        // Splitting with getline keeps an empty cell in the middle of a line but drops one at its
        // end: a, tab, tab, b gives three cells, while a, tab, b, tab gives two. The readers below
        // accept a row only with its exact number of cells, so the last column of a table must
        // never be left empty.
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t')) cells.push_back(cell);
        out.push_back(cells);
    }
    return out;
}

// Splits a cell that holds a list with semicolons between the items. A lone dash stands for the
// empty list, which lets a table keep a last column filled. An empty cell gives an empty list too;
// two semicolons in a row give an empty item between them, and one at the end adds nothing.
std::vector<std::string> Items(const std::string& cell) {
    std::vector<std::string> out;
    if (cell == "-") return out;
    std::stringstream ss(cell);
    std::string item;
    while (std::getline(ss, item, ';')) out.push_back(item);
    return out;
}

namespace {
// The table files of a folder whose names start with the prefix, by name.
std::vector<std::string> filesOf(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> out;
    // Throws when the folder does not exist, so a wrong table path fails the test instead of
    // giving an empty table. Subfolders are not searched.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for the prefix.
        if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".tsv") out.push_back(entry.path().string());
    }
    // A directory is iterated in no fixed order. Sorting makes the rows gathered from several
    // files come out in the same order on each run and machine.
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

// Lists the owners marked as built, each with its properties. A property row names its owner by
// class only, so the two kinds of file are read one after the other and joined on that name. Rows
// with another number of cells are passed over without a message.
std::vector<OwnerRow> BuiltOwners(const std::string& dir) {
    std::vector<OwnerRow> owners;
    for (const std::string& f : filesOf(dir, "automation_owners_"))
        for (auto& c : Rows(f))
            if (c.size() == 6 && c[4] == "1") owners.push_back(OwnerRow{c[0], c[1], c[2], {}});
    // This pass must follow the one over the owners, since a property is attached only to an owner
    // already in the list. Properties of owners that are not built find no match and drop out. The
    // twelfth cell is needed for the row to count but is not kept.
    for (const std::string& f : filesOf(dir, "automation_properties_"))
        for (auto& c : Rows(f))
            for (OwnerRow& o : owners)
                if (c.size() == 12 && c[0] == o.cls)
                    o.properties.push_back(PropertyRow{c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10]});
    return owners;
}

// Gathers the built classes in three passes: the class rows marked with 1 in their eighteenth
// cell, then the member rows joined to them by class name, then the decision whether a class is
// addressed by tag. The last pass needs the totals over all member files, so it cannot be folded
// into the second.
std::vector<ClassRow> BuiltClasses(const std::string& dir) {
    std::vector<ClassRow> classes;
    for (const std::string& f : filesOf(dir, "automation_classes_"))
        for (auto& c : Rows(f))
            if (c.size() == 19 && c[17] == "1") {
                // The fields are filled by column position, and the columns are not in the order
                // of the fields. A column added to or taken from the table shifts these indexes,
                // and the check for 19 cells above then rejects each row, so both have to change
                // together.
                ClassRow k;
                k.name = c[0];
                k.parent = c[1];
                k.prefix = c[3];
                k.builder = c[4];
                k.init = c[12];
                k.printParent = c[14];
                k.lookups = Items(c[9]);
                k.structs = Items(c[10]);
                k.enums = Items(c[11]);
                k.interfaces = Items(c[13]);
                k.prints = Items(c[15]);
                k.accessors = Items(c[16]);
                classes.push_back(k);
            }
    // A class is addressed by tag when every member of it is; a builder with
    // a few members called by its tag still takes its pointer elsewhere.
    std::map<std::string, std::pair<int, int>> byTagOfAll;  // by-tag members, members
    // Each member row is compared with each built class, so members of classes that are not built
    // are dropped here. Members keep the order of the sorted files and of the rows within them.
    for (const std::string& f : filesOf(dir, "automation_members_"))
        for (auto& c : Rows(f))
            for (ClassRow& k : classes)
                if (c.size() == 11 && c[0] == k.name) {
                    // Enumerators are left out of both the by-tag count and the member list: they
                    // are values, not calls, and one counted here would keep its class from ever
                    // being addressed by tag unless its row were marked too.
                    if (c[3] != "enumerator") {
                        // The comparison adds 1 or 0, so the first number counts the members
                        // marked by-tag and the second, raised on the next line, counts them all.
                        byTagOfAll[k.name].first += c[9].find("by-tag") != std::string::npos;
                        ++byTagOfAll[k.name].second;
                    }
                    // Getter names are also kept in a list of their own, without asking whether
                    // the member is an unbuilt creator.
                    if (c[3] == "get") k.getters.push_back(c[4]);
                    // A creator whose builder is not built is kept out of the members, though it
                    // was already counted for the by-tag decision above. The kinds become 1 for a
                    // getter, 2 for a setter and 0 for the rest; the sweep over the automation
                    // calls takes 0 to mean a method and asks for a table row for each.
                    if (c[3] != "enumerator" && !UnbuiltCreator(dir, c[2]))
                        k.members.push_back(MemberRow{c[3] == "get" ? 1 : c[3] == "set" ? 2 : 0, c[4], c[6]});
                }
    for (ClassRow& k : classes) {
        // A class without member rows gets the pair 0 and 0 here, and the first half of the next
        // condition then keeps it from counting as addressed by tag. With members, all must be
        // marked: 5 of 5 gives true, 4 of 5 gives false.
        auto counts = byTagOfAll[k.name];
        k.byTag = counts.second > 0 && counts.first == counts.second;
    }
    return classes;
}

// Collects the default values listed for one class, matched by its exact name. A class without
// rows gives an empty list, the same as a class that is not in the tables at all.
std::vector<DefaultRow> DefaultsOf(const std::string& dir, const std::string& cls) {
    std::vector<DefaultRow> out;
    for (const std::string& f : filesOf(dir, "automation_defaults_"))
        for (auto& c : Rows(f))
            if (c.size() == 4 && c[0] == cls) out.push_back(DefaultRow{c[0], c[1], c[2], c[3]});
    return out;
}

// Collects the enumerators of one class, or those of all classes when the class name is empty. The
// fourth cell must begin with a number, since stoi throws on anything else; the fifth is needed
// for the row to count but is not kept.
std::vector<EnumMemberRow> EnumMembersOf(const std::string& dir, const std::string& cls) {
    std::vector<EnumMemberRow> out;
    for (const std::string& f : filesOf(dir, "automation_enums_"))
        for (auto& c : Rows(f))
            if (c.size() == 5 && (cls.empty() || c[0] == cls)) out.push_back(EnumMemberRow{c[0], c[1], c[2], std::stoi(c[3])});
    return out;
}

// Reads the creators from each table whose file name has the word creators anywhere in it, such as
// ship_collection_creators.tsv, which is why it does not go through filesOf and its prefix. The
// files are taken in the order the directory gives them, so callers must not rely on the order of
// rows from different files.
std::vector<CreatorRow> CreatorsOf(const std::string& dir) {
    std::vector<CreatorRow> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find("creators") == std::string::npos || entry.path().extension() != ".tsv") continue;
        // Rows need nine cells, of which six are kept. The eighth says whether the creator is
        // built, and only a 1 counts as yes.
        for (auto& c : Rows(entry.path().string()))
            if (c.size() == 9) out.push_back(CreatorRow{c[0], c[1], c[2], c[3], c[5], c[7] == "1"});
    }
    return out;
}

// Tells whether the tables list this export as a creator that is not built. An export that no
// creator table names gives false, so ordinary methods and properties pass as built. When several
// rows name the same export, the first one read decides.
bool UnbuiltCreator(const std::string& dir, const std::string& exportName) {
    // BuiltClasses asks this question once for each matching member row, so the creator tables are
    // read once per folder and kept for the rest of the program. A table changed on disk after the
    // first question is not noticed.
    static std::map<std::string, std::vector<CreatorRow>> cache;
    auto it = cache.find(dir);
    if (it == cache.end()) it = cache.emplace(dir, CreatorsOf(dir)).first;
    for (const CreatorRow& c : it->second)
        if (c.exportName == exportName) return !c.built;
    return false;
}

namespace {
// A registration workbook for the spreadsheet sub-builder: a row for its
// type and one for the type the property tests write.
const std::string& registrationWorkbook() {
    // Written on the first call and then reused, under a name with the process id so that programs
    // running side by side do not overwrite each other's workbook. Callers get a reference to the
    // static path, which stays valid until the program ends.
    static std::string file = [] {
        std::string path = (scratchFolder() /
                            ("automation_registration_" + std::to_string(::getpid()) + ".xlsx"))
                               .string();
        auto text = [](const char* t) { return Spreadsheet::Cell::Text(t); };
        // The rows are all for ship 100. The first pairs that ship with the type Profile, the same
        // two values MakeObject hands to the steel feature spreadsheet builder, so changing them
        // here means changing them there. The non-ASCII letter in the last type is given as UTF-8
        // bytes, which keeps it independent of the encoding of this source.
        Spreadsheet::WriteWorkbook(
            path, {Spreadsheet::Sheet{"Reg", {{text("Ship_No"), text("FEATURE_TYPE"), text("CONTEXT_ATTRIBUTE"),
                                               text("SECTION_TYPE"), text("MODEL"), text("DATA")},
                                              {text("100"), text("Profile"), text(""), text("FB"), text("NONE"),
                                               text("NONE")},
                                              {text("100"), text("Edge Reinforcement"), text(""), text("FB"),
                                               text("NONE"), text("NONE")},
                                              // the steel type the property tests write
                                              {text("100"), text("sample \xc3\xbc"), text(""), text("FB"),
                                               text("NONE"), text("NONE")}}}});
        return path;
    }();
    return file;
}
// The standard-part registration of ship 100 (one type) and an empty
// configuration, which a standard-part builder reads when it is made.
void standardPartFiles() {
    // The path without its extension is what is kept, since the workbook and the configuration
    // share it. The inner variable of the same name hides the static one while the files are being
    // written.
    static const std::string stem = [] {
        const std::string stem =
            (scratchFolder() / ("automation_stdpart_" + std::to_string(::getpid()))).string();
        auto text = [](const char* t) { return Spreadsheet::Cell::Text(t); };
        const std::vector<std::vector<Spreadsheet::Cell>> rows = {
            {text("Ship_No"), text("STD_TYPE"), text("STD_SUB_TYPE"), text("STD_SUB_SUB_TYPE"), text("CONFIG_ATTR_1"),
             text("MODEL"), text("MODEL_PATH"), text("DATA"), text("DATA_PATH")},
            {text("100"), text("Clip(CLIP)"), text("C"), text("NULL"), text("K1"), text("c1.prt"), text("/tmp"),
             text(""), text("")}};
        // Millimetre parts read the first sheet, inch parts the one named "..._in".
        Spreadsheet::WriteWorkbook(stem + ".xlsx", {Spreadsheet::Sheet{"Registration", rows},
                                                    Spreadsheet::Sheet{"Registration_in", rows}});
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // file is therefore complete on disk before the defaults below name it.
        std::ofstream(stem + ".xml") << "<?xml version=\"1.0\"?>\n<Configuration/>\n";
        return stem;
    }();
    // The files are written once; the defaults that name them are set each
    // time, since a suite that ends puts the built-in defaults back.
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Registration_WIN", (stem + ".xlsx").c_str());
    // The calls take plain character pointers into temporary strings that live only to the end of
    // each statement.
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Configuration_WIN", (stem + ".xml").c_str());
}
}  // namespace

// Takes over another object and lets go of the one held so far. The old pair moves into a local
// whose destructor runs at the end of the block, after the new pair is in place, so a builder held
// before is destroyed on reassignment instead of being left in the part. Assigning an object to
// itself changes nothing.
Made& Made::operator=(Made&& other) noexcept {
    if (this != &other) {
        Made released(std::move(*this));
        object = other.object;
        tag = other.tag;
        // The other side must give up the object. Otherwise the destructor of the temporary that
        // MakeObject returned would find a live tag with a matching pointer and destroy the
        // builder that was just taken over.
        other.Forget();
    }
    return *this;
}

// Destroys the held object if it is a builder that still exists; feature records stay in their
// part. A test may have destroyed the builder already, through the journal for instance, so the
// object is looked up again by its tag, and the stored pointer is only compared, not followed,
// until the lookup has confirmed it.
Made::~Made() {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    // Comparing the pointers covers a tag that no longer leads to the object it was stored with.
    // The cast below relies on the class check that ends this condition.
    if (o && o == object && OM::IsSubClass(o->GetClassId(), JAX_BASE_BUILDERClassId))
        JAX_destroy_builder(static_cast<JAX_BASE_BUILDER*>(o));
}

namespace {

// The basic-design builder base makes no feature of its own: a plain
// derived builder stands for it.
class BasicDesignBuilder : public ShipJA::BasicDesign::FeatureParmsBuilder {
public:
    // Constructs the builder in memory that the object factory has already set aside, and passes
    // on null when it gets none. The constructor is protected, so outside code has to go through
    // the factory. Construction alone does not finish the builder: Init has to follow.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) BasicDesignBuilder(classId, context) : nullptr;
    }
    // Opens the base's initialisation to the function below, with no second argument to start
    // from. It has to run once, after construction and before the builder is used.
    void Init(CM_part* part) { init_object(part, nullptr); }

protected:
    BasicDesignBuilder(int classId, void* context) : ShipJA::BasicDesign::FeatureParmsBuilder(classId, context) {}
};
// Stays 0 until the registration in MakeBasicDesignBuilder has run, which is given its address. It
// should not be read before that.
int BasicDesignBuilderClassId = 0;

OM::Object* MakeBasicDesignBuilder(CM_part* part) {
    // Being static, the class is registered on the first call only, before the id is used just
    // below. The size callback must give the size of this very class, since Create constructs the
    // object in the memory reserved from it.
    static OM::HostClassRegistration registration(
        "AutoFx::BasicDesignBuilder", "Vemo::ShipJA::BasicDesign::FeatureParmsBuilder", &BasicDesignBuilderClassId, 0,
        nullptr, 0, &BasicDesignBuilder::Create, [](void*) -> unsigned int { return sizeof(BasicDesignBuilder); });
    auto* b = static_cast<BasicDesignBuilder*>(
        OM::ObjectFactory::CreateObject(BasicDesignBuilderClassId, OM_MEMORY_PERSISTENT, nullptr));
    // The factory only constructs the object. Without this step the caller would get a builder
    // that was never attached to a part.
    b->Init(part);
    return b;
}

// The ship coordinates builder needs a named grid plane on each axis of the
// root part.
ShipJA::ShipCoordinatesBuilder* MakeShipCoordinatesBuilder(PART_part* part) {
    // The planes must go into the root part, while the builder belongs to the given part.
    // DPLANE_create takes no part argument, so the work part is switched for the loop and put back
    // afterwards. Each call adds three more planes to the root part.
    PART_part* root = CONTEXT_ask_user_root_part_p();
    CONTEXT_set_work_part_quiet(root);
    for (int axis = 0; axis < 3; ++axis) {
        double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
        // Sets one component of a zero vector, so the three rounds give the normals (1,0,0),
        // (0,1,0) and (0,0,1), all through the origin. The arrays are declared inside the loop so
        // that no component is left over from the round before.
        normal[axis] = 1;
        OBJ_set_name(DPLANE_create(origin, normal), "GRID_PLANE");
    }
    // The given part has to be the work part again before the builder is made, and for the caller,
    // whose later calls ask for the work part.
    CONTEXT_set_work_part_quiet(part);
    return ShipJA::ShipCoordinatesBuilderFactory::Create(part);
}

// What the ship coordinates command makes: a point feature at the builder's
// position.
FEATURE_RECORD* MakeShipCoordinatesPoint(PART_part* part) {
    // Runs the command from start to end: makes the builder, sets a position, creates the point
    // and destroys the builder. Returns null when the creation reports an error, and MakeObject
    // then hands back an empty result.
    ShipJA::ShipCoordinatesBuilder* b = MakeShipCoordinatesBuilder(part);
    b->SetPosition(Math::Point3{100, 200, 300});
    FEATURE_RECORD* made = nullptr;
    // The builder returns only a code, not the feature, so the new record is taken as the last one
    // in the part's history. That holds only while nothing else adds a feature between the two
    // calls.
    if (b->CreatePointByCoordinates() == 0) made = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).back();
    // Runs after success and failure alike. The caller gets only the record, so nobody else could
    // destroy this builder later.
    JAX_destroy_builder(b);
    return made;
}

}  // namespace

// Makes an object for an automation class name in the current work part. The name is compared with
// one class after another and matches at most one of them, exactly; builders come first, then
// feature records. An unknown name, or a creation that yields nothing, gives an empty Made, which
// callers must check before they use its tag. To support a new class, add a line here with
// whatever its factory reads prepared before the call.
Made MakeObject(const std::string& cls) {
    Made m;
    PART_part* part = CONTEXT_ask_work_part();
    OM::Object* o = nullptr;
    if (cls == "Features.TabNoteCfgBuilder") o = Ship::TabNoteCfgBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.PlaneListBuilder") o = ShipJA::PlaneListBuilderFactory::Create(part, nullptr);
    if (cls == "Features.ShipDesign.AnchorPoint") o = ShipJA::AnchorPointFactory::Create(nullptr);
    if (cls == "Features.ShipDesign.FeaturesToTagBuilder") o = ShipJA::FeaturesToTagBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.CompareModeBuilder") o = ShipJA::CompareModeBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.ManufacturingDataBuilder") o = ShipJA::ManufacturingDataBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.ManufacturingPreparationBuilder")
        o = ShipJA::ManufacturingPreparationBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.ShipDesignPreferencesBuilder")
        o = ShipJA::BasicDesign::ShipDesignPreferencesBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.CopyPasteNewBuilder") o = ShipJA::CopyPasteNewBuilderFactory::Create(part, nullptr);
    if (cls == "Features.ShipDesign.QualifySketchBuilder") o = ShipJA::QualifySketchBuilderFactory::Create(part);
    // From here on a factory takes either the part or its modeling part, whichever it declares.
    // The line runs for each name, including those already served above.
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    // The object is of the derived test class, but the last step of this function names it by the
    // class asked for, so a journal sees the base builder.
    if (cls == "Features.ShipDesign.FeatureParmsBuilder") o = MakeBasicDesignBuilder(cm);
    if (cls == "Features.ShipDesign.PlateSystemBuilder") o = ShipJA::BasicDesign::PlateSystemBuilderFactory::object(cm, nullptr);
    if (cls == "Features.ShipDesign.ProfileSystemBuilder")
        o = ShipJA::BasicDesign::ProfileSystemBuilderFactory::object(cm, nullptr);
    if (cls == "Features.ShipDesign.PlanePairBuilder") o = ShipJA::BasicDesign::PlanePairBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.PointPairBuilder") o = ShipJA::BasicDesign::PointPairBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.HullBuilder") o = ShipJA::BasicDesign::HullBuilderFactory::object(cm, nullptr);
    if (cls == "Features.ShipDesign.DeckBuilder") o = ShipJA::BasicDesign::DeckBuilderFactory::object(cm, nullptr);
    if (cls == "Features.ShipDesign.TransverseBulkheadBuilder")
        o = ShipJA::BasicDesign::TransverseBulkheadBuilderFactory::object(cm, nullptr);
    if (cls == "Features.ShipDesign.LongitudinalBulkheadBuilder")
        o = ShipJA::BasicDesign::LongitudinalBulkheadBuilderFactory::object(cm, nullptr);
    if (cls == "Features.ShipDesign.GenericPlateSystemBuilder")
        o = ShipJA::BasicDesign::GenericPlateSystemBuilderFactory::object(cm, nullptr);
    if (cls == "Features.ShipDesign.MainDimensionsBuilder") o = ShipJA::MainDimensionsBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.TransFrameBuilder") o = ShipJA::TransFrameBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.ShipProfileCutoutBuilder")
        o = ShipJA::ShipProfileCutoutBuilderFactory::Create(cm, nullptr);
    // The automation name and the internal class name can differ, as here and for
    // ShipCutoutBuilder further down, which makes a CutoutBuilder. Search for the automation name
    // when looking for the line that serves a class.
    if (cls == "Features.ShipDesign.UpdateShipLibraryBuilder")
        o = ShipJA::UpdateLibraryBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.YFrameBuilder") o = ShipJA::YFrameBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.ZFrameBuilder") o = ShipJA::ZFrameBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.ItFramesBuilder") o = ShipJA::ItFramesBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.InsertFramesBuilder") o = ShipJA::InsertFramesBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.InsertSheetBodyBuilder")
        o = ShipJA::InsertSheetBodyBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.ItFrameListItemBuilder")
        o = ShipJA::ItFrameListItemBuilderFactory::Create(part, true);
    if (cls == "Features.ShipDesign.ShipAttributeHolder") o = ShipJA::ShipAttributeHolderFactory::Create(part);
    if (cls == "Features.ShipDesign.FrameBarOutBuilder") o = ShipJA::FrameBarOutBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.ShipContainerBuilder") o = ShipJA::ShipContainerBuilderFactory::Create(part);
    if (cls == "SketchExpressionModifierBuilder") o = ShipJA::SketchExpressionModifierBuilderFactory::Create(part);
    if (cls == "EndCutBlockBuilder") o = ShipJA::EndCutBlockBuilderFactory::Create(part, nullptr, nullptr);
    if (cls == "Features.ShipDesign.ShipEndCutBuilder") o = ShipJA::ShipEndCutBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.ShipCutoutBuilder") o = ShipJA::CutoutBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.CustomBracketBuilder") o = ShipJA::CustomBracketBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.SteelSupportBuilder") o = ShipJA::SteelSupportBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.SteelCollarPlateBuilder")
        o = ShipJA::SteelCollarPlateBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.WeldCutBuilder") o = ShipJA::WeldCutBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.ProfileBuilder") o = ShipJA::ProfileBuilderFactory::Create(cm, nullptr);
    // This also adds the three grid planes to the root part, which a test that counts objects has
    // to allow for.
    if (cls == "Features.ShipDesign.ShipCoordinatesBuilder") o = MakeShipCoordinatesBuilder(part);
    if (cls == "Features.ShipDesign.SetModeBuilder") o = ShipJA::SetModeBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.StandardPartItemBuilder") o = ShipJA::StandardPartItemBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.StandardPartFrameworkBuilder") {
        // The ship number must match the ship of the rows in standardPartFiles, and both must be
        // set before the builder is made, as it reads them at that point. The defaults stay in
        // force after this function returns, until something resets them.
        PMAN_set_builtin("PMAN_Ship_Number", "100");
        standardPartFiles();
        o = ShipJA::StandardPartFrameworkBuilderFactory::Create(part, NULL_TAG);
    }
    if (cls == "Features.ShipDesign.CuttingSideFacesBuilder") o = ShipJA::CuttingSideFacesBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.MarkingLineBuilder") o = ShipJA::MarkingLineBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.ExcessMaterialBuilder") o = ShipJA::ExcessMaterialBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.ShipFlatPatternBuilder") o = ShipJA::ShipFlatPatternBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.SteelDistributionBuilder")
        o = ShipJA::SteelDistributionBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.RebaseBuilder") o = ShipJA::RebaseBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.ShipFeatureConverter") o = ShipJA::ShipFeatureConverterFactory::Create(part);
    // Type and ship are those of the first data row of registrationWorkbook. Unlike the builders
    // below, which find the workbook through a default, this one is handed its path.
    if (cls == "Features.ShipDesign.SteelFeatureSpreadsheetBuilder")
        o = ShipJA::SteelFeatureSpreadsheetBuilderFactory::Create(cm, nullptr, "Profile", "100",
                                                                  registrationWorkbook().c_str());
    if (cls == "Features.ShipDesign.SteelVentHolesBuilder")
        o = ShipJA::SteelVentHolesBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.VentilationHoles2Builder") {
        // Its section sub-builder opens the steel-feature registration.
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registrationWorkbook().c_str());
        // Here and in the similar cases below the default has to be set before the factory runs.
        // It is set again for each builder, not once for the program, because a test may have
        // changed it or put the built-in value back in the meantime.
        o = ShipJA::VentilationHoles2BuilderFactory::Create(cm, nullptr);
    }
    if (cls == "Features.ShipDesign.Cutout2Builder") {
        // Its sketch sub-builder opens the steel-feature registration.
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registrationWorkbook().c_str());
        o = ShipJA::Cutout2BuilderFactory::Create(cm, nullptr);
    }
    if (cls == "Features.ShipDesign.EndCutBuilder") {
        // Its sketch sub-builders open the steel-feature registration.
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registrationWorkbook().c_str());
        o = ShipJA::EndCutBuilderFactory::Create(cm, nullptr);
    }
    if (cls == "Features.ShipDesign.ProfileCutoutBuilder") {
        // Its cutout sub-builder opens the steel-feature registration.
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registrationWorkbook().c_str());
        o = ShipJA::ProfileCutoutBuilderFactory::Create(cm, nullptr);
    }
    if (cls == "Features.ShipDesign.StiffenerStockBuilder") {
        // Its spreadsheet sub-builder opens the steel-feature registration.
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registrationWorkbook().c_str());
        o = ShipJA::StiffenerStockBuilderFactory::Create(part, nullptr);
    }
    if (cls == "Features.ShipDesign.StiffenerSystemBuilder") {
        // Its stock sub-builder opens the steel-feature registration.
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registrationWorkbook().c_str());
        o = ShipJA::BasicDesign::StiffenerSystemBuilderFactory::object(cm, nullptr);
    }
    if (cls == "Features.ShipDesign.PillarSystemBuilder") {
        // Its section sub-builder opens the steel-feature registration.
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registrationWorkbook().c_str());
        o = ShipJA::BasicDesign::PillarSystemBuilderFactory::object(cm, nullptr);
    }
    if (cls == "Features.ShipDesign.SeamBuilder") o = ShipJA::BasicDesign::SeamBuilderFactory::object(cm, nullptr);
    if (cls == "Features.ShipDesign.SubSystemsBuilder")
        o = ShipJA::BasicDesign::SubSystemsBuilderFactory::object(cm, nullptr);
    // The basic-design tools work on the part; reverse split with no
    // splitting structure chosen yet.
    if (cls == "Features.ShipDesign.EditStockBuilder") o = ShipJA::BasicDesign::EditStockBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.DeleteSeamBuilder") o = ShipJA::BasicDesign::DeleteSeamBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.EditWeldingBuilder") o = ShipJA::BasicDesign::EditWeldingBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.DisplaySolidBuilder")
        o = ShipJA::BasicDesign::DisplaySolidBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.ReverseSplitBuilder")
        o = ShipJA::BasicDesign::ReverseSplitBuilderFactory::Create(part, NULL_TAG);
    // One automation class for both piece builders: a sub-plate's stands
    // for it.
    if (cls == "Features.ShipDesign.SubSystemBuilder") o = ShipJA::BasicDesign::SubPlateBuilderFactory::Create(cm);
    if (cls == "Features.ShipDesign.StiffenerBuilder") {
        // Its stock and end-cut sub-builders open the steel-feature registration.
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registrationWorkbook().c_str());
        o = ShipJA::StiffenerBuilderFactory::Create(cm, nullptr);
    }
    if (cls == "Features.ShipDesign.EdgeReinforcementBuilder") {
        // Its stock's spreadsheet sub-builder opens the steel-feature registration.
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registrationWorkbook().c_str());
        o = ShipJA::BasicDesign::EdgeReinforcementBuilderFactory::object(cm, nullptr);
    }
    if (cls == "Features.ShipDesign.PlateStockBuilder") o = ShipJA::PlateStockBuilderFactory::Create(part, nullptr);
    if (cls == "Features.ShipDesign.PlateBuilder") o = ShipJA::PlateBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.PlateChamferBuilder") o = ShipJA::PlateChamferBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.SteelInsulationBuilder")
        o = ShipJA::SteelInsulationBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.PillarBuilder") {
        // Its section sub-builders open the steel-feature registration.
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registrationWorkbook().c_str());
        o = ShipJA::PillarBuilderFactory::Create(cm, nullptr);
    }
    if (cls == "Features.ShipDesign.PlatePreparationBuilder")
        o = ShipJA::PlatePreparationBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.MarkingLineDesignBuilder")
        o = ShipJA::MarkingLineDesignBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.SteelInsulationBoundaryBuilder")
        o = ShipJA::SteelInsulationBoundaryBuilderFactory::Create(part, nullptr, false);
    if (cls == "Features.ShipDesign.SplitProfilePlateBuilder") o = ShipJA::SplitProfilePlateBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.RemoveSplitBuilder") o = ShipJA::RemoveSplitBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.StiffenerLimitBuilder") o = ShipJA::StiffenerLimitBuilderFactory::Create(part);
    if (cls == "Features.ShipDesign.ThicknessDirectionBuilder")
        o = ShipJA::ThicknessDirectionBuilderFactory::Create(part, nullptr);
    if (cls == "Features.ShipDesign.TransFrameListItemBuilder")
        o = ShipJA::TransFrameListItemBuilderFactory::Create(part, true);
    if (cls == "Features.ShipDesign.BulkHeadsBuilder") o = ShipJA::BulkHeadsBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.BulkHeadListItemBuilder")
        o = ShipJA::BulkHeadListItemBuilderFactory::Create(part, 0, true);
    if (cls == "Features.ShipDesign.DecksBuilder") o = ShipJA::DecksBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.DeckListItemBuilder") o = ShipJA::DeckListItemBuilderFactory::Create(part, true);
    if (cls == "Features.ShipDesign.ShipSectionBuilder") {
        // The builder reads the grid's reference set; an empty one will do.
        const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        // The set is created only when the part does not have one yet, so several objects can be
        // made in one part, and a test may bring a filled set of its own. The identity matrix and
        // zero origin leave it unrotated at the part's origin.
        if (!OCC_find_ref_set_by_name(part, "GSD_GRID")) PART_create_ref_set(part, "GSD_GRID", origin, identity);
        o = ShipJA::ShipSectionBuilderFactory::Create(cm, nullptr);
    }
    if (cls == "Features.ShipDesign.ShipIntersectionsBuilder") {
        // The builder reads the part's own reference set, which must hold a
        // solid: a test body will do.
        const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        // The set must carry the part's own name, so the name is kept in a string of its own and
        // used for both the lookup and the creation. For a part called calls_7, the set looked for
        // is calls_7.
        std::string name = PART_ask_name(part).str();
        tag_t set = OCC_find_ref_set_by_name(part, name.c_str());
        if (!set) set = PART_create_ref_set(part, name.c_str(), origin, identity);
        tag_t body = FREC_ask_body(ShipTest::MakeTestFeature(cm, "3000"));
        // Runs for a set that was found as well as for a new one, so the set holds a solid either
        // way. Each call makes one more test feature and adds its body.
        REFSET_add_members(set, 1, &body);
        o = ShipJA::ShipIntersectionsBuilderFactory::Create(cm, nullptr);
    }
    if (cls == "Features.ShipDesign.InverseBendingLinesBuilder")
        o = ShipJA::InverseBendingLinesBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.KnuckledProfilesBuilder")
        o = ShipJA::KnuckledProfilesBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.VentHolesMarkingBuilder")
        o = ShipJA::VentHolesMarkingBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.RollingLineBuilder") o = ShipJA::RollingLineBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.ShellExpansionBuilder") {
        // The builder sorts the grid's reference set; an empty one will do.
        const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        // The shell expansion shares this set with the ship section builder above: whichever is
        // made first in a part creates it, and the other one finds it.
        if (!OCC_find_ref_set_by_name(part, "GSD_GRID")) PART_create_ref_set(part, "GSD_GRID", origin, identity);
        o = ShipJA::ShellExpansionBuilderFactory::Create(cm, nullptr);
    }
    if (cls == "Features.ShipDesign.ShellTemplateBuilder") o = ShipJA::ShellTemplateBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.TraceLinesBuilder") o = ShipJA::TraceLinesBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.ReferenceLineBuilder")
        o = ShipJA::ReferenceLineBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.ProfileListBuilder") o = ShipJA::ProfileListBuilderFactory::Create(cm, nullptr);
    if (cls == "Features.ShipDesign.ManufacturingOutBuilder")
        o = ShipJA::ManufacturingOutBuilderFactory::Create(cm, nullptr);
    // Feature classes stand for records of their parameters.
    FEATURE_RECORD* record = nullptr;
    // The record comes back through the last argument. The return code is not looked at here; a
    // record that is still null at the end of the chain gives the caller an empty result.
    if (cls == "Features.ShipDesign.MainDimensions") CM_create_frec(cm, Ship::MainDimensionsClassId, &record);
    // The names cross over. ProfileCutout stands for the class with the Parms ending, while
    // ShipProfileCutout further down stands for the class called ProfileCutout. EndCut and
    // ShipEndCut are split in the same way, so take care to match the whole name when changing one
    // of them.
    if (cls == "Features.ShipDesign.ProfileCutout") CM_create_frec(cm, Ship::ProfileCutoutParmsClassId, &record);
    if (cls == "Features.ShipDesign.TransFrame") CM_create_frec(cm, Ship::TransverseFrameClassId, &record);
    if (cls == "Features.ShipDesign.ItFrames") CM_create_frec(cm, Ship::InterTransverseFrameClassId, &record);
    if (cls == "Features.ShipDesign.BulkHeads") CM_create_frec(cm, Ship::BulkheadsClassId, &record);
    if (cls == "Features.ShipDesign.Decks") CM_create_frec(cm, Ship::DecksClassId, &record);
    if (cls == "Features.ShipDesign.Plate") CM_create_frec(cm, Ship::PlateParmsClassId, &record);
    if (cls == "Features.ShipDesign.PlateChamfer") CM_create_frec(cm, Ship::PlateChamferClassId, &record);
    if (cls == "Features.ShipDesign.SteelInsulation") CM_create_frec(cm, Ship::SteelInsulationClassId, &record);
    if (cls == "Features.ShipDesign.Pillar") CM_create_frec(cm, Ship::PillarParmsClassId, &record);
    if (cls == "Features.ShipDesign.PlatePreparation") CM_create_frec(cm, Ship::PlatePreparationClassId, &record);
    if (cls == "Features.ShipDesign.Cutout2") CM_create_frec(cm, Ship::Cutout2ParmsClassId, &record);
    if (cls == "Features.ShipDesign.ShipSection") CM_create_frec(cm, Ship::ShipSectionClassId, &record);
    if (cls == "Features.ShipDesign.ShellExpansion") CM_create_frec(cm, Ship::ShellExpansionClassId, &record);
    if (cls == "Features.ShipDesign.ShellTemplate") CM_create_frec(cm, Ship::ShellTemplateClassId, &record);
    if (cls == "Features.ShipDesign.TraceLines") CM_create_frec(cm, Ship::TraceLinesClassId, &record);
    // The profile list and the cutting output make no feature of their own:
    // any record stands for one.
    if (cls == "Features.ShipDesign.ProfileList") record = ShipTest::MakeTestFeature(cm, "100");
    // Updating a library loads sketches and makes no feature either.
    if (cls == "Features.ShipDesign.UpdateShipLibrary") record = ShipTest::MakeTestFeature(cm, "100");
    // The only record here made by running a builder. It is null when the point could not be
    // created.
    if (cls == "Features.ShipDesign.ShipCoordinates") record = MakeShipCoordinatesPoint(part);
    if (cls == "Features.ShipDesign.ShipProfileCutout") CM_create_frec(cm, Ship::ProfileCutoutClassId, &record);
    if (cls == "Features.ShipDesign.Stiffener") CM_create_frec(cm, Ship::StiffenerParmsClassId, &record);
    if (cls == "Features.ShipDesign.ManufacturingOut") record = ShipTest::MakeTestFeature(cm, "100");
    if (cls == "Features.ShipDesign.KnuckledProfiles") record = ShipTest::MakeTestFeature(cm, "100");
    if (cls == "Features.ShipDesign.VentHolesMarking") record = ShipTest::MakeTestFeature(cm, "100");
    // Nor do the frame-table output and the frame sheet insertion.
    if (cls == "Features.ShipDesign.FrameBarOut") record = ShipTest::MakeTestFeature(cm, "100");
    if (cls == "Features.ShipDesign.InsertSheetBody") record = ShipTest::MakeTestFeature(cm, "100");
    if (cls == "Features.ShipDesign.EndCut") CM_create_frec(cm, Ship::EndCutParmsClassId, &record);
    if (cls == "Features.ShipDesign.MarkingLineDesign") CM_create_frec(cm, Ship::MarkingLineDesignClassId, &record);
    if (cls == "Features.ShipDesign.RollingLine") CM_create_frec(cm, Ship::RollingLineClassId, &record);
    if (cls == "Features.ShipDesign.ReferenceLine") CM_create_frec(cm, Ship::ReferenceLineClassId, &record);
    if (cls == "Features.ShipDesign.InverseBendingLines")
        CM_create_frec(cm, Ship::InverseBendingLinesClassId, &record);
    if (cls == "Features.ShipDesign.ShipEndCut") CM_create_frec(cm, Ship::EndCutClassId, &record);
    if (cls == "Features.ShipDesign.ShipCutout") CM_create_frec(cm, Ship::CutoutClassId, &record);
    // Another pair of differing names: the automation class CustomBracket stands for records of
    // the internal class Bracket.
    if (cls == "Features.ShipDesign.CustomBracket") CM_create_frec(cm, Ship::BracketClassId, &record);
    if (cls == "Features.ShipDesign.SteelSupport") CM_create_frec(cm, Ship::SteelSupportClassId, &record);
    if (cls == "Features.ShipDesign.SteelCollarPlate") CM_create_frec(cm, Ship::SteelCollarPlateClassId, &record);
    if (cls == "Features.ShipDesign.WeldCut") CM_create_frec(cm, Ship::WeldCutClassId, &record);
    if (cls == "Features.ShipDesign.SteelVentHoles") CM_create_frec(cm, Ship::SteelVentHolesClassId, &record);
    if (cls == "Features.ShipDesign.VentilationHoles2")
        CM_create_frec(cm, Ship::VentilationHoles2ParmsClassId, &record);
    if (cls == "Features.ShipDesign.Profile") CM_create_frec(cm, Ship::ProfileClassId, &record);
    if (cls == "Features.ShipDesign.ShipIntersections") CM_create_frec(cm, Ship::IntersectionsClassId, &record);
    if (cls == "Features.ShipDesign.ExcessMaterial") CM_create_frec(cm, Ship::ExcessMaterialClassId, &record);
    // The flat pattern and the distribution are rule-language features: a
    // record driven by an instance.
    if (cls == "Features.ShipDesign.ShipFlatPattern" || cls == "Features.ShipDesign.SteelDistribution") {
        // The two classes use the same rule class and differ only in the name of the child rule,
        // so that both can exist in one part without meeting under the same name.
        const std::string name = cls == "Features.ShipDesign.ShipFlatPattern" ? "autofx_flat" : "autofx_distribution";
        TEXT_s* root = TEXT_create("Root:");
        TEXT_s* child = TEXT_create(name.c_str());
        TEXT_s* ruleClass = TEXT_create("orvo_ship_parameter");
        const tag_t partTag = OM_ask_object_tag(part);
        // Only a return of 0 means that the rule was made, and only then is its instance looked up
        // by its chain of names, for the flat pattern root:autofx_flat: with the closing colon. If
        // either step fails, the record stays null and the caller gets an empty result.
        if (KBL_create_child_rule(partTag, root, child, ruleClass, 0, nullptr, nullptr, nullptr) == 0)
            if (IM::Instance* instance =
                    KBL_ask_part_from_name_chain(IM_ask_instance_manager(partTag), ("root:" + name + ":").c_str()))
                record = ZR_create_feature(cm, instance);
        // The three texts were created here and are released here, on success and failure alike.
        // The instance was looked up through a string built from the name, so it needs none of
        // them.
        TEXT_free(root);
        TEXT_free(child);
        TEXT_free(ruleClass);
        // Clears the error state that a failed rule may have left, so that it is not taken for an
        // error of the next rule a test makes.
        KBL_clear_error();
    }
    if (cls == "Features.ShipDesign.PlateSystem") CM_create_frec(cm, Ship::BasicDesign::PlateSystemClassId, &record);
    if (cls == "Features.ShipDesign.ProfileSystem") CM_create_frec(cm, Ship::BasicDesign::ProfileSystemClassId, &record);
    if (cls == "Features.ShipDesign.StiffenerSystem")
        CM_create_frec(cm, Ship::BasicDesign::StiffenerSystemClassId, &record);
    if (cls == "Features.ShipDesign.PillarSystem") CM_create_frec(cm, Ship::BasicDesign::PillarSystemClassId, &record);
    if (cls == "Features.ShipDesign.SubSystems") CM_create_frec(cm, Ship::BasicDesign::SubSystemsClassId, &record);
    if (cls == "Features.ShipDesign.Seam") CM_create_frec(cm, Ship::BasicDesign::SeamClassId, &record);
    if (cls == "Features.ShipDesign.Hull") CM_create_frec(cm, Ship::BasicDesign::HullClassId, &record);
    if (cls == "Features.ShipDesign.Deck") CM_create_frec(cm, Ship::BasicDesign::DeckClassId, &record);
    if (cls == "Features.ShipDesign.TransverseBulkhead")
        CM_create_frec(cm, Ship::BasicDesign::TransverseBulkheadClassId, &record);
    if (cls == "Features.ShipDesign.LongitudinalBulkhead")
        CM_create_frec(cm, Ship::BasicDesign::LongitudinalBulkheadClassId, &record);
    if (cls == "Features.ShipDesign.EdgeReinforcement")
        CM_create_frec(cm, Ship::BasicDesign::EdgeReinforcementClassId, &record);
    if (cls == "Features.ShipDesign.GenericPlateSystem")
        CM_create_frec(cm, Ship::BasicDesign::GenericPlateSystemClassId, &record);
    // Feature classes set the record and builder classes the object, and no name does both. From
    // here on the two are treated alike.
    if (record) o = record;
    // The one class that belongs to the tests themselves. Its builder is registered by Setup,
    // which therefore has to run first.
    if (cls == "Test.FeatureBuilder") o = ShipTest::FeatureBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
    // Nothing was made, so the result is left with no object. The sweeps check for this and report
    // that the tests know no way to make the class.
    if (!o) return m;
    m.object = o;
    // Tag and pointer are kept together because the destructor of Made needs both: the tag to find
    // out whether the object still exists, the pointer to confirm that it is the same one.
    m.tag = OM_ask_object_tag(o);
    // Ties the automation class name to the tag. It cannot be told from the object alone: test
    // feature records stand for several classes, ProfileList and ManufacturingOut among them, and
    // a sub-plate builder stands for SubSystemBuilder. This must come last, once the tag is known.
    JAM::SetObjectClass(m.tag, cls.c_str());
    return m;
}

// The folder of the module's own tables, fixed when the tests are compiled. The static string lets
// callers keep the returned reference.
const std::string& ModuleTables() {
    static std::string d = KEELFORM_AUTOMATION_TABLES;
    return d;
}

// The folder of the tables that belong to the tests, fixed at compile time in the same way. The
// table readers take the folder as an argument, so they work on either one.
const std::string& TestTables() {
    static std::string d = std::string(KEELFORM_TEST_AUTOMATION_TABLES);
    return d;
}

}  // namespace AutoFx
