// Material tables from the material workbook: the flange lookup with its
// thickness tolerance and unit switch, the steel table from its tab and from
// the thickness lists, insulation rows, and the workbook fetched from
// product-data management.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ship/no/ind/rules/Ship_MaterialData.h"
#include "vemo/env.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/spreadsheet.h"

namespace fs = std::filesystem;
using namespace Vemo::Ship;
using Vemo::UString;
using Vemo::Spreadsheet::Cell;
using Vemo::Spreadsheet::Sheet;

namespace {

// Runs the material tables against a small workbook written anew for each test. Requests go
// through the one MaterialDataManager, which reads the workbook named by the customer defaults on
// the first request and keeps the tables; the units of the work part decide between the _mm and
// _in tabs. The manager, the defaults and the environment outlive a test, so the fixture sets them
// up and clears them around each one. Some tests load a table object directly, without the
// manager, to see its return codes.
Cell T(const char* t) { return Cell::Text(t); }

std::vector<std::string> texts(const std::vector<UString>& v) {
    std::vector<std::string> out;
    for (const UString& u : v) out.push_back(u.str());
    return out;
}

class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep the folders apart when several test processes run
        // at once.
        dir = fs::temp_directory_path() / ("materials_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        workbook = (dir / "materials.xlsx").string();
        std::vector<Sheet> sheets(5);
        // The header row begins with # and has mixed case, and a Remarks column stands among the
        // others that the inch tab does not have. Columns are thus found by their heading and not
        // by position.
        sheets[0].name = "FlangeRadius_mm";
        sheets[0].rows = {
            {T("#material NAME"), T("Remarks"), T("GRADE"), T("Thickness"), T("bend radius"), T("Neutral Factor")},
            {T("S235"), T("x"), T("A"), T("10.000001"), T("2.5,3.0"), T("0.45")},
            {T("#S235"), T(""), T("A"), T("12"), T("9"), T("0.1")},
            {Cell::Missing(), T(""), T("A"), T("14"), T("9"), T("0.1")},
            {T("S355"), T(""), T("B"), T("10.0001"), T("4"), T("0.5")},
        };
        sheets[1].name = "FlangeRadius_in";
        sheets[1].rows = {{T("#Material name"), T("Grade"), T("Thickness"), T("Bend Radius"), T("Neutral Factor")},
                          {T("S235"), T("A"), T("0.5"), T("0.1"), T("0.4")}};
        // One thickness cell is a text list with an empty place in the middle and a comma at the
        // end, the other a plain number; both forms have to load.
        sheets[2].name = "SteelMaterials_mm";
        sheets[2].rows = {{T("#Material name"), T("Grade"), T("Mass Density"), T("Thickness")},
                          {T("S235"), T("A"), Cell::Number(7.85e-06), T("5,6,,8,")},
                          {T("S235"), T("B"), Cell::Number(7.85e-06), Cell::Number(10)}};
        sheets[3].name = "InsulationMaterials_mm";
        sheets[3].rows = {{T("#Material name"), T("Mass Density"), T("Thickness"), T("Thickness Modifiable"),
                           T("Contact Face Color"), T("Non-contact Face Color"), T("Contact Face Attribute"),
                           T("Non-contact Face Attribute")},
                          {T("Rockwool"), T("1.2e-07"), T("50"), T("Yes"), T("3"), T("4"), T("C"), T("N")}};
        sheets[4].name = "SteelMaterials_in";
        sheets[4].rows = {{T("#Material name"), T("Thickness")}, {T("S235"), T("0.5")}};  // no Grade column
        ASSERT_EQ(Vemo::Spreadsheet::WriteWorkbook(workbook, sheets), 0);
        PMAN_set_builtin("PMAN_Ship_Materials_Spreadsheet_WIN", workbook.c_str());
        // Value 0 takes the steel table from the workbook tab. One of the tests changes it, so it
        // is set again before each test.
        PMAN_set_builtin("PMAN_Steel_Features_Plate_Material_Thicknesses_Source_Option", "0");
        metric = PART_create_part((dir / "mm.prt").string(), PART_UNITS_METRIC);
        inch = PART_create_part((dir / "in.prt").string(), PART_UNITS_ENGLISH);
        // The work part supplies the units: with the metric part the _mm tabs are read.
        CONTEXT_set_work_part(metric);
        // Comes after the defaults are set, so that the first request of the test reads this
        // workbook and not tables kept from an earlier test.
        MaterialDataManager::GetInstance().ClearMaterialData();
    }
    // The clear deletes a workbook fetched into the test's folder, so it comes before the folder
    // itself is removed.
    void TearDown() override {
        MaterialDataManager::GetInstance().ClearMaterialData();
        PART_close_all();
        PMAN_set_builtin("PMAN_Ship_Materials_Spreadsheet_WIN", "");
        unsetenv("KEELFORM_PDM_DIR");
        fs::remove_all(dir);
    }
    // Asks the manager again at each call, so the table returned is the one for the units valid at
    // that moment. The cast to a reference throws std::bad_cast if the manager hands out another
    // kind of table.
    const SteelMaterialData& steel() {
        return dynamic_cast<const SteelMaterialData&>(
            *MaterialDataManager::GetInstance().GetMaterialData(MATERIAL_STEEL));
    }

    fs::path dir;
    std::string workbook;
    Vemo::PART_part* metric = nullptr;
    Vemo::PART_part* inch = nullptr;
};

TEST_F(MaterialTest, BendRadiusLookupFindsThicknessWithinTolerance) {
    struct {
        const char* material;
        const char* grade;
        const char* thickness;
        int code;
        std::vector<std::string> radii;
        const char* factor;
    } cases[] = {
        {"s235", "A", "10", 0, {"2.5", "3.0"}, "0.45"},   // lower case, 10.000001 in the sheet
        {"S235", "a", "10.0", 0, {"2.5", "3.0"}, "0.45"},
        {"S355", "B", "10", 3686253, {}, nullptr},          // 10.0001 is not 10
        {"S235", "A", "12", 3686253, {}, nullptr},          // a comment row
        {"S235", "A", "14", 3686253, {}, nullptr},          // a row without first cell
        {"S999", "A", "10", 3686253, {}, nullptr},
    };
    for (const auto& c : cases) {
        // Both pointers start out non-null on purpose, so that a lookup which fails without
        // touching them is caught. They point at no real list or text and must not be read before
        // the lookup has succeeded.
        const std::vector<UString>* radii = reinterpret_cast<const std::vector<UString>*>(&c);
        const UString* factor = reinterpret_cast<const UString*>(&c);
        // Material and grade match in any case, and the thickness is compared as a number: 10 and
        // 10.0 both find 10.000001, off by 0.000001, while 10.0001 is off by 0.0001 and is
        // refused.
        EXPECT_EQ(LookupBendRadiusAndNeutralFactor(c.material, c.grade, c.thickness, radii, factor), c.code)
            << c.material << " " << c.grade << " " << c.thickness;
        // A null factor in the table marks the cases that have to fail.
        if (c.factor) {
            ASSERT_NE(radii, nullptr);
            EXPECT_EQ(texts(*radii), c.radii);
            EXPECT_EQ(factor->str(), c.factor);
        } else {
            EXPECT_EQ(radii, nullptr) << "a failed lookup nulls the radii";
            EXPECT_EQ(factor, nullptr) << "a failed lookup nulls the factor";
        }
    }
}

TEST_F(MaterialTest, UnitSwitchReadsInchTabsAndKeepsEarlierPointersValid) {
    const std::vector<UString>* radii = nullptr;
    const UString* factor = nullptr;
    ASSERT_EQ(LookupBendRadiusAndNeutralFactor("S235", "A", "10", radii, factor), 0);
    EXPECT_EQ(MaterialDataManager::GetInstance().GetDataUnit(), MATERIAL_UNIT_MM);

    // Changing the work part is all that happens here. The manager notices at the next request
    // that its data are in the other unit and reads the inch tabs without being cleared.
    CONTEXT_set_work_part(inch);
    const std::vector<UString>* inchRadii = nullptr;
    const UString* inchFactor = nullptr;
    ASSERT_EQ(LookupBendRadiusAndNeutralFactor("S235", "A", "0.5", inchRadii, inchFactor), 0);
    EXPECT_EQ(inchFactor->str(), "0.4");
    EXPECT_EQ(MaterialDataManager::GetInstance().GetDataUnit(), MATERIAL_UNIT_INCH);
    // Thickness 10 is only in the millimetre tab, so finding it would mean that the two tables had
    // been mixed.
    EXPECT_NE(LookupBendRadiusAndNeutralFactor("S235", "A", "10", inchRadii, inchFactor), 0);
    // The millimetre table's rows are still there for whoever holds them.
    EXPECT_EQ(texts(*radii), (std::vector<std::string>{"2.5", "3.0"}));
    EXPECT_EQ(factor->str(), "0.45");

    // The inch steel tab lacks its Grade column: the table stays empty.
    EXPECT_TRUE(steel().GetMaterialThicknessTable().empty());
    EXPECT_FALSE(steel().GetThicknessIndexInTable("S235", "A", 0.5, nullptr));
}

// The tables are kept until a part is closed: the next request then reads
// the workbook the defaults name at that time, and what was handed out from
// the earlier tables stays readable.
TEST_F(MaterialTest, AClosedPartMakesTheNextRequestReadTheWorkbookNamedThen) {
    const std::vector<UString>* radii = nullptr;
    const UString* factor = nullptr;
    ASSERT_EQ(LookupBendRadiusAndNeutralFactor("S235", "A", "10", radii, factor), 0);
    const std::string other = (dir / "other.xlsx").string();
    ASSERT_EQ(Vemo::Spreadsheet::WriteWorkbook(
                  other, {Sheet{"FlangeRadius_mm",
                                {{T("#Material name"), T("Grade"), T("Thickness"), T("Bend Radius"), T("Neutral Factor")},
                                 {T("S235"), T("A"), T("10"), T("7"), T("0.55")}}}}),
              0);
    // Changing the default alone has no effect on tables already read, which the next lookup shows
    // by still giving 0.45.
    PMAN_set_builtin("PMAN_Ship_Materials_Spreadsheet_WIN", other.c_str());
    const std::vector<UString>* kept = nullptr;
    const UString* keptFactor = nullptr;
    ASSERT_EQ(LookupBendRadiusAndNeutralFactor("S235", "A", "10", kept, keptFactor), 0);
    EXPECT_EQ(keptFactor->str(), "0.45") << "read once while the parts stay open";

    // Closing a part that is not the work part is enough to drop the tables. The metric part stays
    // the work part, so the next lookup reads the _mm tab again, now from the other workbook.
    PART_close(inch);
    const std::vector<UString>* now = nullptr;
    const UString* nowFactor = nullptr;
    ASSERT_EQ(LookupBendRadiusAndNeutralFactor("S235", "A", "10", now, nowFactor), 0);
    EXPECT_EQ(texts(*now), std::vector<std::string>{"7"});
    EXPECT_EQ(nowFactor->str(), "0.55");
    // These pointers lead into the tables read first, which therefore have to be kept alive after
    // they are replaced.
    EXPECT_EQ(texts(*radii), (std::vector<std::string>{"2.5", "3.0"}));
    EXPECT_EQ(factor->str(), "0.45");
}

TEST_F(MaterialTest, WithoutWorkPartEveryTabReadFails) {
    CONTEXT_set_work_part(nullptr);
    const std::vector<UString>* radii = nullptr;
    const UString* factor = nullptr;
    // Without a work part there is no unit and so no tab to read. The lookup returns the same code
    // as for a material that is not listed, so the code alone does not tell the two apart.
    EXPECT_EQ(LookupBendRadiusAndNeutralFactor("S235", "A", "10", radii, factor), 3686253);
    EXPECT_EQ(MaterialDataManager::GetInstance().GetDataUnit(), MATERIAL_UNIT_NONE);
    InsulationMaterialData insulation;
    // The load itself reports a different code from the lookup, although the path names a workbook
    // that exists.
    EXPECT_EQ(insulation.LoadDataFromSpreadSheet(workbook.c_str()), 3686251);
    PMAN_set_builtin("PMAN_Ship_Materials_Spreadsheet_WIN", "");
    MaterialDataManager::GetInstance().ClearMaterialData();
    EXPECT_EQ(MaterialDataManager::GetInstance().InitMaterialData(), 3686251);
}

TEST_F(MaterialTest, SteelTableFromItsTab) {
    const SteelMaterialData& s = steel();
    ASSERT_EQ(s.GetMaterialThicknessTable().size(), 2u);
    // A row holds name, grade and density, followed by one column per thickness. From the cell
    // "5,6,,8," the empty place in the middle is kept and the one after the last comma is dropped.
    EXPECT_EQ(texts(s.GetMaterialThicknessTable()[0]),
              (std::vector<std::string>{"S235", "A", "7.85e-06", "5", "6", "", "8"}));
    // Two rows carry S235, one for each grade, but the name is listed once.
    EXPECT_EQ(texts(s.GetCleanMaterialList()), (std::vector<std::string>{"S235"}));
    EXPECT_EQ(s.GetMaterialMassDensity("S235", "B").str(), "7.85e-06");
    // The density lookup compares the grade with regard to case and answers "0.0" when nothing
    // matches. The thickness lookup below accepts the same "b".
    EXPECT_EQ(s.GetMaterialMassDensity("S235", "b").str(), "0.0");
    int index = -1;
    EXPECT_TRUE(s.GetThicknessIndexInTable("S235", "b", 10.000001, &index));
    // The index counts the thicknesses only, from 0, and not the three columns before them.
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(s.GetThicknessIndexInTable("s235", "A", 8.000001, &index));
    // The empty place counts: 5 is 0, 6 is 1, the empty one is 2 and 8 is 3. To reach the cell in
    // the table row, add 3.
    EXPECT_EQ(index, 3);
    // The same tolerance as in the flange lookup: 8.000001 is taken for 8, 8.0001 is not.
    EXPECT_FALSE(s.GetThicknessIndexInTable("S235", "A", 8.0001, &index));
}

TEST_F(MaterialTest, InsulationRowsByName) {
    const auto& insulation = dynamic_cast<const InsulationMaterialData&>(
        *MaterialDataManager::GetInstance().GetMaterialData(MATERIAL_INSULATION));
    std::vector<UString> values;
    // The name is found in any case, and the values come in the order of the columns, beginning
    // with the name as the workbook spells it.
    EXPECT_EQ(insulation.GetOneSetInsulationMaterialData("ROCKWOOL", values), 0);
    EXPECT_EQ(texts(values), (std::vector<std::string>{"Rockwool", "1.2e-07", "50", "Yes", "3", "4", "C", "N"}));
    EXPECT_EQ(insulation.GetOneSetInsulationMaterialData("Glass", values), 3686253);
    // A failed lookup empties the list, so the Rockwool values of the call before cannot be
    // mistaken for those of Glass.
    EXPECT_TRUE(values.empty());
    InsulationMaterialData empty;
    // A table that was never loaded reports an error for its names instead of an empty list.
    EXPECT_EQ(empty.GetInsulationMaterialNames(values), 3686253);
}

// The using-declarations take over the base constructors and make the parsing method public, so
// the test can call it without a workbook.
struct ListReader : SteelMaterialDataReader {
    using SteelMaterialDataReader::SteelMaterialDataReader;
    using MaterialDataReader::ParseStringToStringVector;
};

TEST_F(MaterialTest, ListCellsSplitKeepingEmptyPlaces) {
    SteelMaterialData data;
    ListReader reader(&data);
    std::vector<UString> out = {"kept"};
    // With false the list is replaced, so "kept" disappears; with true, as in the next call, the
    // new entries go behind those already there.
    reader.ParseStringToStringVector("5,6,,8,", ",", false, out);
    EXPECT_EQ(texts(out), (std::vector<std::string>{"5", "6", "", "8"}));
    reader.ParseStringToStringVector("9", ",", true, out);
    EXPECT_EQ(texts(out), (std::vector<std::string>{"5", "6", "", "8", "9"}));
    reader.ParseStringToStringVector("", ",", false, out);
    EXPECT_EQ(out.size(), 5u) << "an empty text leaves the list";
}

TEST_F(MaterialTest, ThicknessListsOfTheCustomerDefaults) {
    PMAN_set_builtin("PMAN_Steel_Features_Plate_Material_Thicknesses_Source_Option", "1");
    // Lines are divided by a backslash and an n, two characters of the text, and fields by bars:
    // material, grade, density, thicknesses. A line beginning with # is skipped, as is a blank
    // one, and a line beginning with a bar goes on with the material of the line before. Blanks
    // around a field are dropped.
    PMAN_set_builtin("PMAN_Steel_Features_Plate_Material_Thicknesses_List_MU",
                     "# grades of S235\\nS235|A|7.85e-006|5,6,8\\n|B|7.85e-006|10,12\\n  \\n"
                     "s235|a|7.9e-006|7\\nS355 | A | 7.85e-006 | 5,5,6");
    PMAN_set_builtin("PMAN_Steel_Features_Plate_Material_Thicknesses_List_EU", "S235|A|0.283|0.25,0.5");
    SteelMaterialData data;
    // A null path will do, since the table comes from the defaults with this option and no
    // workbook is opened.
    EXPECT_EQ(data.LoadDataFromSpreadSheet(nullptr), 0);
    using V = std::vector<std::string>;
    // Five lines hold data or a comment and only three become rows: S235 with A, S235 with B and
    // S355 with A. The lower-case s235 line adds neither its density nor its thickness 7 to the
    // first row.
    ASSERT_EQ(data.GetMaterialThicknessTable().size(), 3u);
    EXPECT_EQ(texts(data.GetMaterialThicknessTable()[0]), (V{"S235", "A", "7.85e-006", "5", "6", "8"}));
    EXPECT_EQ(texts(data.GetMaterialThicknessTable()[1]), (V{"S235", "B", "7.85e-006", "10", "12"}));
    // A repeated pair in other case is dropped; a new pair of a known
    // material and a known grade is kept, its repeated thickness once.
    EXPECT_EQ(texts(data.GetMaterialThicknessTable()[2]), (V{"S355", "A", "7.85e-006", "5", "6"}));
    EXPECT_EQ(texts(data.GetCleanMaterialList()), (V{"S235", "S355"}));

    CONTEXT_set_work_part(inch);
    // Loading into the same object again replaces its rows, and the inch work part selects the _EU
    // list.
    EXPECT_EQ(data.LoadDataFromSpreadSheet(nullptr), 0);
    EXPECT_EQ(texts(data.GetMaterialThicknessTable()[0]), (V{"S235", "A", "0.283", "0.25", "0.5"}));

    PMAN_set_builtin("PMAN_Steel_Features_Plate_Material_Thicknesses_List_EU", "");
    EXPECT_EQ(data.LoadDataFromSpreadSheet(nullptr), 3685203);
    // A failed load leaves no rows behind from the load before it.
    EXPECT_TRUE(data.GetMaterialThicknessTable().empty());
    PMAN_set_builtin("PMAN_Steel_Features_Plate_Material_Thicknesses_List_EU", "|B|1|2");
    EXPECT_EQ(data.LoadDataFromSpreadSheet(nullptr), 3685203) << "a continuation line without a line before it";
    PMAN_set_builtin("PMAN_Steel_Features_Plate_Material_Thicknesses_Source_Option", "7");
    // An option the loader does not know counts as success with an empty table, so a return of 0
    // does not promise any rows.
    EXPECT_EQ(data.LoadDataFromSpreadSheet(nullptr), 0);
    EXPECT_TRUE(data.GetMaterialThicknessTable().empty());
    PMAN_set_builtin("PMAN_Steel_Features_Plate_Material_Thicknesses_Source_Option", "0");
}

TEST_F(MaterialTest, WorkbookFetchedFromProductDataManagement) {
    fs::create_directories(dir / "Store");
    fs::create_directories(dir / "Tmp");
    // The store has to be in place before the item is created and the workbook imported into it.
    setenv("KEELFORM_PDM_DIR", (dir / "Store").c_str(), 1);
    setenv("ZANII_TMP_DIR", (dir / "Tmp").c_str(), 1);
    ASSERT_EQ(ZANMGR_create_item("materials", "Document", "A"), 0);
    ASSERT_EQ(ZANMGR_ORVO_import_named_refs("materials", "A", "DOCRA_datasheet", "MSExcelX", "materials",
                                            {{"excel", "materials", workbook}}),
              0);
    // The _WIN default still names the workbook on disk. The path of a fetched workbook, checked
    // below, shows that this reference was used instead.
    PMAN_set_builtin("PMAN_Ship_Materials_Spreadsheet_JV", "@DB/materials/A");

    MaterialDataManager& manager = MaterialDataManager::GetInstance();
    const std::vector<UString>* radii = nullptr;
    const UString* factor = nullptr;
    ASSERT_EQ(LookupBendRadiusAndNeutralFactor("S235", "A", "10", radii, factor), 0);
    // Taken as a copy, because the path is needed again after the clear, when the manager no
    // longer holds a fetched workbook.
    std::string fetched = manager.FetchedWorkbook();
    ASSERT_FALSE(fetched.empty());
    EXPECT_EQ(fs::path(fetched).parent_path(), dir / "Tmp") << "the fetched path keeps its case";
    EXPECT_TRUE(fs::exists(fetched));
    // A table asked after the fetch reads the fetched workbook, without a
    // second fetch.
    EXPECT_EQ(steel().GetMaterialThicknessTable().size(), 2u);
    // Exactly one file in the folder: the steel table was read from the copy that the flange
    // lookup had fetched.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Tmp"), fs::directory_iterator()), 1);
    manager.ClearMaterialData();
    EXPECT_FALSE(fs::exists(fetched)) << "the clear deletes the fetched workbook";

    // A dead item: no workbook, nothing fetched, nothing left behind.
    PMAN_set_builtin("PMAN_Ship_Materials_Spreadsheet_JV", "@DB/gone/A");
    // The load fails although the _WIN default still names a readable workbook; there is no
    // falling back to it.
    EXPECT_EQ(manager.InitMaterialData(), 3686251);
    EXPECT_TRUE(manager.FetchedWorkbook().empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Tmp"), fs::directory_iterator()), 0);
    // TearDown resets neither this default nor ZANII_TMP_DIR, so both are cleared here for the
    // tests that follow in the same process.
    PMAN_set_builtin("PMAN_Ship_Materials_Spreadsheet_JV", "");
    unsetenv("ZANII_TMP_DIR");
}

}  // namespace
