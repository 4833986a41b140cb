// The steel-feature registration workbook: the shared table and its holders,
// the filtered reader (unit kinds, skipped wider sheets, matching rows), the
// runs of context attributes and section types, and the model and data files
// of a row.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../feature/block_feature.h"
#include "ship/no/ind/rules/Ship_SteelFeatureSpreadsheetData.h"
#include "ship/no/ind/rules/Ship_SteelFeatureSpreadsheetUtils.h"
#include "vemo/feature_slaves.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"

namespace fs = std::filesystem;
using namespace Vemo::Ship;
using Vemo::UString;
using Vemo::Spreadsheet::Cell;
using Vemo::Spreadsheet::Sheet;

namespace {

using Row = std::vector<Cell>;

// A null pointer yields a missing cell and "" yields a text cell without characters. The fixture
// uses both for CONTEXT_ATTRIBUTE, in rows 4 and 5, and the tests expect both to land among the
// default rows.
Row row(std::initializer_list<const char*> cells) {
    Row r;
    for (const char* c : cells) r.push_back(c ? Cell::Text(c) : Cell::Missing());
    return r;
}

// Takes over a list handed out by the code under test: each string is copied and then released
// with SM_free, and the array itself goes last. The caller's pointer is dangling afterwards and
// must not be passed in a second time.
std::vector<std::string> names(int count, char** list) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.emplace_back(list[i]);
        SM_free(list[i]);
    }
    SM_free(list);
    return out;
}

// The raised error's code and text, or 0 and "".
std::pair<int, std::string> errorOf(const std::function<void()>& call) {
    // Only Vemo's own exception type is turned into a pair. Anything else passes through and fails
    // the test, so a result of 0 and "" means that the call returned normally.
    try {
        call();
    } catch (Vemo::Error::Exception& e) {
        return {e.askCode(), e.askText()};
    }
    return {0, ""};
}

class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep directories apart when several tests or test
        // processes run at the same time.
        dir = fs::temp_directory_path() / ("registration_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // GetDataFile raises an error for a file that is not on disk, so this one has to exist.
        // Its content is not a workbook, which is enough because the tests only ask for its name.
        // The temporary stream closes at the end of the statement.
        std::ofstream((dir / "fb.xlsx").string()) << "data";
        const std::string d = dir.string();
        const Row header = row({"Ship_No", "FEATURE_TYPE", "CONTEXT_ATTRIBUTE", "SECTION_TYPE", "MODEL", "MODEL_PATH",
                                "DATA", "DATA_PATH"});
        std::vector<Sheet> sheets(4);
        sheets[0].name = "Reg_mm";
        // The header comes third, after a remark and an empty row, so the reader has to find it
        // rather than take the first row. For ship 100 and Profile the data rows are numbered 0 to
        // 5 in this order: FB, FB, HP, L, FB, HP. The rows of ship 200 and of Endcut_Toe are
        // filtered out. Types spelled "profile" and "PROFILE" still match, since letter case is
        // ignored.
        sheets[0].rows = {
            row({"REMARK", "section library of the yard"}),
            {},
            header,
            row({"100", "Profile", "PLATE=A", "FB", "fb.prt", "/lib", "fb.xlsx", d.c_str()}),
            row({"100", "Profile", "PLATE=A", "FB", "fb2.prt", "/lib", "fb.xlsx", d.c_str()}),
            row({"100", "Profile", "PLATE=B", "HP", "NONE", "", "NULL", ""}),
            row({"100", "Profile", "PLATE=A", "L", "null", "", "absent.xlsx", d.c_str()}),
            row({"100", "profile", "", "FB", "@DB/lib/A", "", "", ""}),
            row({"100", "PROFILE", nullptr, "HP", "hp.prt", "", "fb.xlsx", d.c_str()}),
            row({"200", "Profile", "PLATE=A", "X", "x.prt", "", "", ""}),
            row({"100", "Endcut_Toe", "PLATE=A", "T", "t.prt", "", "", ""}),
        };
        sheets[1].name = "Wide_mm";  // one column more: skipped
        sheets[1].rows = {row({"Ship_No", "FEATURE_TYPE", "CONTEXT_ATTRIBUTE", "SECTION_TYPE", "MODEL", "MODEL_PATH",
                               "DATA", "DATA_PATH", "REMARKS"}),
                          row({"100", "Profile", "PLATE=W", "W", "w.prt", "", "", "", "wide"})};
        sheets[2].name = "More_mm";  // the same width under other names: read by the first sheet's columns
        sheets[2].rows = {row({"A", "B", "C", "D", "E", "F", "G", "H"}),
                          row({"100", "Profile", "PLATE=Z", "ZZ", "z.prt", "", "", ""})};
        // Read only when inch data is asked for. Its single row has a section type found nowhere
        // else, so a mix-up of the unit kinds would show.
        sheets[3].name = "Reg_IN";
        sheets[3].rows = {header, row({"100", "Profile", "PLATE=A", "FB_in", "fb.prt", "", "", ""})};
        workbook = (dir / "reg.xlsx").string();
        ASSERT_EQ(Vemo::Spreadsheet::WriteWorkbook(workbook, sheets), 0);
        // Done after the first workbook is written, so that only the second one is cut down to the
        // sheet Reg_mm. OneWorkbookIsHeldAtATime tells the two apart by their sheet names.
        sheets.resize(1);
        other = (dir / "other.xlsx").string();
        ASSERT_EQ(Vemo::Spreadsheet::WriteWorkbook(other, sheets), 0);
    }
    void TearDown() override {
        // Tests create their parts under the directory, so the parts are closed before it is
        // removed.
        PART_close_all();
        fs::remove_all(dir);
    }

    enum class Damage { Truncated, PlainText, Corrupted };
    // A copy of the workbook, damaged: cut off halfway, text in its place, or
    // its second half overwritten; its full name.
    std::string damaged(const char* name, Damage damage) {
        std::ifstream in(workbook, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        switch (damage) {
            case Damage::Truncated:
                bytes.resize(bytes.size() / 2);
                break;
            case Damage::PlainText:
                bytes = "Ship_No;FEATURE_TYPE\n100;Profile\n";
                break;
            case Damage::Corrupted:
                // Every third byte from the middle on is replaced and the length stays the same,
                // unlike the truncated copy. With 10 bytes, those at 5 and 8 would change.
                for (std::size_t i = bytes.size() / 2; i < bytes.size(); i += 3) bytes[i] = static_cast<char>(0x5a);
                break;
        }
        const std::string path = (dir / name).string();
        // The stream is a temporary, so the file is flushed and closed before its name is returned
        // and a reader can open it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The registration data of ship 100's profiles, read from the workbook.
    SteelFeatureSpreadsheetData load(bool inch = false) {
        // The blanks and the lower case are deliberate: a requested field has to match its column
        // after trimming and without regard to case.
        std::vector<UString> fields = {" Ship_No ", "feature_type"}, values = {"100", "Profile"};
        Vemo::Tooling::KRUSpreadsheetData* out = nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(SteelFeatureSpreadsheetData::ReadSpreadsheet(workbook.c_str(), fields, values, inch, out));
        EXPECT_EQ(fields[0].str(), "Ship_No") << "requested fields are trimmed in place";
        SteelFeatureSpreadsheetData data;
        // The table read is handed to Init and not deleted here. Tests that stop after
        // ReadSpreadsheet delete it themselves.
        data.Init(out);
        return data;
    }

    fs::path dir;
    std::string workbook, other;
};

TEST_F(RegistrationTest, RowsOfTheShipNumberAndTypeInTheUnitKindsSheets) {
    SteelFeatureSpreadsheetData data = load();
    // Six rows come from Reg_mm and one from More_mm. Wide_mm has nine columns instead of eight
    // and adds nothing.
    EXPECT_EQ(data.RowCount(), 7);
    EXPECT_EQ(data.ColumnCount(), 8);
    EXPECT_EQ(data.Data()->GetParameter(0)->GetName().str(), "Ship_No");
    // Rows A, A, B, A, then the default rows, then the row of the narrower
    // sheet of the same width.
    std::vector<std::pair<std::string, int>> runs;
    for (const auto& r : data.ContextRuns()) runs.emplace_back(r.name.str(), r.firstRow);
    // Neighbouring rows with the same attribute form one run, named by its first row. Rows 0 and 1
    // share a run, but row 3 opens a second run of PLATE=A because PLATE=B stands between them.
    // Rows 4 and 5, without an attribute, are grouped as NO_DATA.
    EXPECT_EQ(runs, (std::vector<std::pair<std::string, int>>{
                        {"PLATE=A", 0}, {"PLATE=B", 2}, {"PLATE=A", 3}, {"NO_DATA", 4}, {"PLATE=Z", 6}}));

    SteelFeatureSpreadsheetData inch = load(true);
    ASSERT_EQ(inch.RowCount(), 1);
    EXPECT_EQ(inch.GetSectionTypeName("PLATE=A", 0).str(), "FB_in");

    // No sheet has a column Hull_No, so the request is an error and not an empty result, and the
    // output pointer stays null.
    std::vector<UString> fields = {"Hull_No"}, values = {"100"};
    Vemo::Tooling::KRUSpreadsheetData* out = nullptr;
    auto error = errorOf([&] { SteelFeatureSpreadsheetData::ReadSpreadsheet(workbook.c_str(), fields, values, false, out); });
    EXPECT_EQ(error, (std::pair<int, std::string>{3685261, "Hull_No is not configured."}));
    EXPECT_EQ(out, nullptr);
    // The field list still holds the unknown Hull_No, yet the error names the file: opening it
    // comes before the check of the columns. This reader reports a missing file with 3685262,
    // whereas the loading function in Utils gives 3685261 for it.
    error = errorOf([&] { SteelFeatureSpreadsheetData::ReadSpreadsheet((dir / "none.xlsx").c_str(), fields, values, false, out); });
    EXPECT_EQ(error.first, 3685262);
    EXPECT_EQ(error.second, "Cannot open file " + (dir / "none.xlsx").string() + ".");
}

TEST_F(RegistrationTest, SectionTypesOfAContextAttributeAndTheDefaultRows) {
    SteelFeatureSpreadsheetData data = load();
    int count = 0;
    char** list = nullptr;
    // Rows 0 and 1 both offer FB, and the list names it once.
    data.GetSectionType("PLATE=A", &count, &list);
    EXPECT_EQ(names(count, list), (std::vector<std::string>{"FB"})) << "the first run of PLATE=A only";
    // L is registered for PLATE=A in row 3, but that row belongs to the second run, which the
    // lookup does not reach. This overload answers -1, while the one with the extra outputs falls
    // back to the first row of the run.
    EXPECT_EQ(data.GetActiveRow("PLATE=A", "L"), -1);
    EXPECT_EQ(data.GetActiveRow("PLATE=A", 0), 0);
    // The index counts distinct section types and not rows. Row 1 repeats FB, so PLATE=A has index
    // 0 only.
    EXPECT_EQ(data.GetActiveRow("PLATE=A", 1), -1);

    // An attribute nobody registered takes the default rows.
    data.GetSectionType("PLATE=C", &count, &list);
    EXPECT_EQ(names(count, list), (std::vector<std::string>{"FB", "HP"}));
    // Both outputs start with values the call must change, so a call that left them alone would
    // fail the checks. The flag tells whether the attribute itself is registered: it is false here
    // although the default rows supply row 5.
    bool found = true;
    UString chosen = "x";
    EXPECT_EQ(data.GetActiveRow("PLATE=C", "HP", &found, chosen), 5);
    EXPECT_FALSE(found);
    EXPECT_EQ(chosen.str(), "HP");
    // A section type the attribute does not offer: its first row, and the
    // section type of that row.
    EXPECT_EQ(data.GetActiveRow("PLATE=B", "FB", &found, chosen), 2);
    EXPECT_TRUE(found);
    EXPECT_EQ(chosen.str(), "HP");
    EXPECT_EQ(data.GetSectionTypeName("PLATE=B", 1).str(), "");

    // Without default rows nothing is offered.
    std::vector<UString> fields = {"Ship_No", "FEATURE_TYPE"}, values = {"200", "Profile"};
    Vemo::Tooling::KRUSpreadsheetData* out = nullptr;
    ASSERT_TRUE(SteelFeatureSpreadsheetData::ReadSpreadsheet(workbook.c_str(), fields, values, false, out));
    SteelFeatureSpreadsheetData ship200;
    ship200.Init(out);
    ship200.GetSectionType("PLATE=C", &count, &list);
    EXPECT_EQ(count, 0);
    // The list still held the pointer already freed by names(), so this shows that an empty result
    // resets it.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(ship200.GetActiveRow("PLATE=C", "X", &found, chosen), -1);
    EXPECT_EQ(chosen.str(), "");
}

TEST_F(RegistrationTest, ContextAttributeOfAnObjectAndOfCandidates) {
    SteelFeatureSpreadsheetData data = load();
    Vemo::PART_part* part = PART_create_part((dir / "p.prt").string(), PART_UNITS_METRIC);
    tag_t object = OM_ask_object_tag(part);
    UString attribute;
    // Without attributes the object yields NO_DATA, the name of the default run, so the result can
    // go straight into the row lookups even when the answer is false.
    EXPECT_FALSE(data.FindSectionTypeAttribute(object, attribute));
    EXPECT_EQ(attribute.str(), "NO_DATA");
    // An attribute is compared as title and value joined by "=". KIND=X and PANEL=Z are not
    // registered, although PLATE=Z is, so the title counts as much as the value.
    Vemo::Attr::SetUserAttribute(object, "", "KIND", Vemo::Attr::Value(UString("X")));
    Vemo::Attr::SetUserAttribute(object, "", "PLATE", Vemo::Attr::Value(UString("B")));
    Vemo::Attr::SetUserAttribute(object, "", "PANEL", Vemo::Attr::Value(UString("Z")));
    EXPECT_TRUE(data.FindSectionTypeAttribute(object, attribute));
    EXPECT_EQ(attribute.str(), "PLATE=B") << "the first registered one in the host's order";
    // The order of the candidates decides, not that of the table: PLATE=Z wins although its run
    // starts at row 6 and that of PLATE=A at row 0. PLATE=Q is passed over as unregistered.
    EXPECT_TRUE(data.FindSectionTypeAttribute({"PLATE=Q", "PLATE=Z", "PLATE=A"}, attribute));
    EXPECT_EQ(attribute.str(), "PLATE=Z");
    EXPECT_FALSE(data.FindSectionTypeAttribute({"PLATE=Q"}, attribute));
    EXPECT_EQ(attribute.str(), "NO_DATA");
}

TEST_F(RegistrationTest, ModelAndDataFilesOfARow) {
    SteelFeatureSpreadsheetData data = load();
    char* file = nullptr;
    // The name is MODEL_PATH and MODEL joined by a slash. Nothing here creates /lib/fb.prt, so a
    // model file, unlike a data file, is not required to exist at this point. The caller releases
    // the string with SM_free.
    ASSERT_TRUE(data.GetModelFile(0, &file));
    EXPECT_STREQ(file, "/lib/fb.prt");
    SM_free(file);
    ASSERT_TRUE(data.GetDataFile(0, &file));
    EXPECT_EQ(std::string(file), (dir / "fb.xlsx").string());
    SM_free(file);
    // Row 2 says "NONE" and row 3 "null". Both words mean that there is no file, in either letter
    // case.
    EXPECT_TRUE(data.IsModelFileNone(2));
    EXPECT_TRUE(data.IsModelFileNone(3));
    EXPECT_FALSE(data.IsModelFileNone(0));
    EXPECT_TRUE(data.IsDataFileNone(2));
    // A row that declares no data file is a success with a null name, in contrast to row 3, whose
    // named file is absent and raises an error.
    ASSERT_TRUE(data.GetDataFile(2, &file));
    EXPECT_EQ(file, nullptr);

    auto error = errorOf([&] { data.GetDataFile(3, &file); });
    EXPECT_EQ(error, (std::pair<int, std::string>{3685261,
                                                  "Cannot find spreadsheet file " + (dir / "absent.xlsx").string() + "."}));
    EXPECT_EQ(file, nullptr);
    // An empty DATA cell reads "NO_DATA", which is no file name either.
    error = errorOf([&] { data.GetDataFile(4, &file); });
    EXPECT_EQ(error, (std::pair<int, std::string>{3685261, "Cannot find spreadsheet file NO_DATA."}));
    // A managed model name while product-data management is off.
    error = errorOf([&] { data.GetModelFile(4, &file); });
    EXPECT_EQ(error.first, 943001);
    EXPECT_EQ(error.second, "The following input file is not a valid file name.\n@DB/lib/A");
}

TEST_F(RegistrationTest, OneWorkbookIsHeldAtATime) {
    // The table is shared by the process and counts its holders. Each successful GetInstance has
    // to be matched by one Release, and a different workbook is refused with null until the count
    // is back at 0.
    SteelFeatureRegistrationTable* table = SteelFeatureRegistrationTable::GetInstance(workbook.c_str());
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->IsValid());
    EXPECT_EQ(table->GetTableNames(), (std::vector<std::string>{"Reg_mm", "Wide_mm", "More_mm", "Reg_IN"}));
    EXPECT_EQ(SteelFeatureRegistrationTable::GetInstance(other.c_str()), nullptr);
    EXPECT_EQ(SteelFeatureRegistrationTable::GetInstance((dir / "." / "reg.xlsx").c_str()), table)
        << "another spelling of the same path is the same workbook";
    EXPECT_EQ(SteelFeatureRegistrationTable::GetInstance((dir / "absent.xlsx").c_str()), nullptr);
    // The two successful calls count, and the refused ones for the other and the absent workbook
    // do not.
    EXPECT_EQ(SteelFeatureRegistrationTable::HolderCount(), 2);

    std::vector<UString> fields = {"Ship_No", "FEATURE_TYPE"}, values = {"100", "Profile"};
    Vemo::Tooling::KRUSpreadsheetData* out = nullptr;
    ASSERT_TRUE(SteelFeatureSpreadsheetData::ReadSpreadsheet(table, fields, values, false, out));
    EXPECT_EQ(out->GetMemberNum(), 7);
    // This table never went through Init, so it is deleted here.
    delete out;

    SteelFeatureRegistrationTable::Destroy();  // held: spared
    EXPECT_TRUE(table->IsValid());
    // One release for each of the two holds. The pointer is not used after the last one.
    table->Release();
    table->Release();
    EXPECT_EQ(SteelFeatureRegistrationTable::HolderCount(), 0);
    SteelFeatureRegistrationTable* second = SteelFeatureRegistrationTable::GetInstance(other.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetTableNames(), (std::vector<std::string>{"Reg_mm"}));
    // Leaves no holder behind, since the count outlives this test and a later one in the same
    // process would be refused its own workbook.
    second->Release();
    // The cast picks the overload that takes a table, as a bare nullptr would also fit the one
    // that takes a file name. A null table gives false instead of an error.
    EXPECT_FALSE(SteelFeatureSpreadsheetData::ReadSpreadsheet(static_cast<SteelFeatureRegistrationTable*>(nullptr), fields, values, false, out));
}

TEST_F(RegistrationTest, ACopyOwnsItsRowsAndRuns) {
    // Kept on the heap so that it can be destroyed before the copy is used. Storage shared between
    // the two would then be gone. The checks below touch both parts of the copy: the runs through
    // the default lookup of PLATE=C, and the cells through the model file name.
    auto* original = new SteelFeatureSpreadsheetData(load());
    SteelFeatureSpreadsheetData copy;
    copy = *original;
    delete original;
    EXPECT_EQ(copy.RowCount(), 7);
    EXPECT_EQ(copy.GetSectionTypeName("PLATE=C", 1).str(), "HP");
    char* file = nullptr;
    ASSERT_TRUE(copy.GetModelFile(0, &file));
    EXPECT_STREQ(file, "/lib/fb.prt");
    SM_free(file);
}

TEST_F(RegistrationTest, RegistrationDataOfAShipNumberAndType) {
    PART_create_part((dir / "p.prt").string(), PART_UNITS_METRIC);
    SteelFeatureSpreadsheetData* data = nullptr;
    int rows = -1;
    SteelFeatureSpreadsheetUtils_LoadSteelFeatureSpreadsheetData(workbook.c_str(), "100", "Profile", &data, &rows);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(rows, 7);
    EXPECT_EQ(data->RowCount(), 7);
    EXPECT_EQ(data->GetActiveRow("PLATE=B", "HP"), 2);
    delete data;
    // A readable workbook without rows for the ship gives none, no error.
    SteelFeatureSpreadsheetUtils_LoadSteelFeatureSpreadsheetData(workbook.c_str(), "999", "Profile", &data, &rows);
    EXPECT_EQ(rows, 0);
    delete data;
    // The loading function takes a hold on the shared table for the file it is given and has
    // released it by the time it returns, also when no rows were found.
    EXPECT_EQ(SteelFeatureRegistrationTable::HolderCount(), 0);

    struct Case {
        std::string file;
        int code;
        std::string text;
    } cases[] = {
        {(dir / "absent.xlsx").string(), 3685261, "Cannot open registration spreadsheet"},
        {damaged("plain.xlsx", Damage::PlainText), 3685262, "Cannot open file " + (dir / "plain.xlsx").string() + "."},
    };
    for (const Case& c : cases) {
        // A deliberately invalid non-null pointer: the null check below passes only if the
        // function clears the output before it raises its error. It is never dereferenced.
        data = reinterpret_cast<SteelFeatureSpreadsheetData*>(1);
        auto error = errorOf([&] {
            SteelFeatureSpreadsheetUtils_LoadSteelFeatureSpreadsheetData(c.file.c_str(), "100", "Profile", &data, &rows);
        });
        EXPECT_EQ(error.first, c.code) << c.file;
        EXPECT_EQ(error.second, c.text) << c.file;
        EXPECT_EQ(data, nullptr) << c.file;
        EXPECT_EQ(SteelFeatureRegistrationTable::HolderCount(), 0) << "released also on failure: " << c.file;
    }
}

// A workbook that is there but cannot be read is named, with the code of a
// workbook that failed to open, whichever way it is read: it is not taken
// for one without records of the ship. Only a missing workbook is the
// registration file error.
TEST_F(RegistrationTest, AnUnreadableWorkbookIsNamedOnEveryPath) {
    PART_create_part((dir / "p.prt").string(), PART_UNITS_METRIC);
    const std::pair<const char*, Damage> workbooks[] = {
        {"truncated.xlsx", Damage::Truncated},
        {"plain.xlsx", Damage::PlainText},
        {"corrupted.xlsx", Damage::Corrupted},
    };
    for (const auto& w : workbooks) {
        const std::string file = damaged(w.first, w.second);
        const std::string text = "Cannot open file " + file + ".";
        // Runs one way of reading and checks code, text and holder count. The count matters for
        // the following calls too, because a leftover hold on one workbook would make the shared
        // table refuse the next.
        auto expectNamed = [&](const char* path, const std::function<void()>& call) {
            auto error = errorOf(call);
            EXPECT_EQ(error.first, 3685262) << w.first << " through " << path;
            EXPECT_EQ(error.second, text) << w.first << " through " << path;
            EXPECT_EQ(SteelFeatureRegistrationTable::HolderCount(), 0) << w.first << " through " << path;
        };
        expectNamed("the registration data", [&] {
            SteelFeatureSpreadsheetData* data = nullptr;
            int rows = 0;
            SteelFeatureSpreadsheetUtils_LoadSteelFeatureSpreadsheetData(file.c_str(), "100", "Profile", &data, &rows);
            delete data;
        });
        expectNamed("the shared table", [&] {
            // An existing but unreadable file still gives a table, one that is not valid, and the
            // caller holds it like any other. Null is reserved for a workbook that is missing or
            // refused.
            SteelFeatureRegistrationTable* table = SteelFeatureRegistrationTable::GetInstance(file.c_str());
            ASSERT_NE(table, nullptr);
            EXPECT_FALSE(table->IsValid());
            SteelFeatureSpreadsheetData* data = nullptr;
            int rows = 0;
            try {
                SteelFeatureSpreadsheetUtils_LoadSteelFeatureSpreadsheetData(table, "100", "Profile", &data, &rows);
            } catch (...) {
                // The hold belongs to this caller and the loading function does not give it up on
                // failure. It is released before the error travels on to errorOf, or the holder
                // count checked afterwards would be 1.
                table->Release();
                throw;
            }
            table->Release();
            delete data;
        });
        expectNamed("the filtered reader", [&] {
            std::vector<UString> fields = {"Ship_No"}, values = {"100"};
            Vemo::Tooling::KRUSpreadsheetData* out = nullptr;
            SteelFeatureSpreadsheetData::ReadSpreadsheet(file.c_str(), fields, values, false, out);
            delete out;
        });
    }
}

TEST_F(RegistrationTest, DeletingTheSketchesASpreadsheetDrives) {
    EXPECT_EQ(errorOf([] { SteelFeatureSpreadsheetUtils_DeleteImportedSketch(nullptr, true); }).first, 3685261);
    Vemo::PART_part* part = PART_create_part((dir / "p.prt").string(), PART_UNITS_METRIC);
    Vemo::CM_part* cm = PART_ask_cm_part_of_part_p(part);
    // Three blocks: older is a slave of master, newer stands alone. Only the two driven by the
    // spreadsheet may disappear.
    Vemo::FEATURE_RECORD* master = Fx::MakeBlock(cm, "10");
    Vemo::FEATURE_RECORD* older = Fx::MakeBlock(cm, "5");
    Vemo::FEATURE_RECORD* newer = Fx::MakeBlock(cm, "6");
    FREC_add_slave_feature(master, older, false);
    // Tags are kept because the record pointers must not be used once the features are deleted. A
    // tag can still be looked up then and gives null.
    tag_t olderTag = OM_ask_object_tag(older), newerTag = OM_ask_object_tag(newer);

    Vemo::Tooling::KRUSpreadsheetData spreadsheet;
    SteelFeatureSpreadsheetUtils_DeleteImportedSketch(&spreadsheet, true);  // drives nothing: nothing happens
    EXPECT_NE(TAG_ask_pointer_of_tag(olderTag), nullptr);

    // Added in the reverse of their order of creation, so the deletion cannot rely on the list
    // being sorted.
    spreadsheet.AddAssociatedObject(newerTag);
    spreadsheet.AddAssociatedObject(olderTag);
    // With false the deletion is only queued. The spreadsheet's list and the link to the master
    // are cleared at once, while the features stay alive until an update.
    SteelFeatureSpreadsheetUtils_DeleteImportedSketch(&spreadsheet, false);
    EXPECT_TRUE(spreadsheet.GetAssociatedObjects().empty());
    EXPECT_TRUE(FREC_ask_slave_features(master).empty()) << "the master gives its slave up";
    EXPECT_NE(TAG_ask_pointer_of_tag(olderTag), nullptr) << "queued until the next update";
    // The list was emptied by the first call, and an empty one does nothing, so one object is
    // added again to get the update run. That update also removes older, which was queued by the
    // first call and is not in the list now.
    spreadsheet.AddAssociatedObject(newerTag);
    SteelFeatureSpreadsheetUtils_DeleteImportedSketch(&spreadsheet, true);
    EXPECT_EQ(TAG_ask_pointer_of_tag(olderTag), nullptr);
    EXPECT_EQ(TAG_ask_pointer_of_tag(newerTag), nullptr);
    EXPECT_NE(TAG_ask_pointer_of_tag(OM_ask_object_tag(master)), nullptr);
}

}  // namespace
