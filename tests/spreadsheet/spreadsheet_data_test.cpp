// Data files of the spreadsheet-data service and the data loaded from them:
// the parameter block, images and listed sheets; broken layouts refused;
// key edits choosing rows; values reaching expressions as numbers only; the
// operations of "Tooling.SpreadsheetData".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"
#include "vemo/text.h"

namespace fs = std::filesystem;
using namespace Vemo;
using Vemo::Spreadsheet::Cell;
using Vemo::Spreadsheet::Sheet;
using Vemo::Tooling::KRUParameterValue;
using Vemo::Tooling::KRUSpreadsheetData;

namespace {

using Row = std::vector<Cell>;
// A nullptr entry becomes a missing cell, while "" becomes a text cell that holds nothing. The
// tests need both forms: row({"32", nullptr}) gives one text cell and one missing cell.
Row row(std::initializer_list<const char*> cells) {
    Row r;
    for (const char* c : cells) r.push_back(c ? Cell::Text(c) : Cell::Missing());
    return r;
}

// Each test works in a temporary directory of its own, and the helpers write workbooks there under
// the leaf name they are given.
class SpreadsheetData : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart and the test name keeps tests of one process
        // apart, so equal leaf names such as web.xlsx cannot collide.
        dir = fs::temp_directory_path() / ("sheetdata_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Parts are closed before their directory goes, since a test may have created a part file
        // inside it.
        PART_close_all();
        fs::remove_all(dir);
    }
    // Returns the full path even when the write failed, because EXPECT_EQ records the failure and
    // goes on. The caller's own read then has to notice the bad file.
    std::string write(const std::string& leaf, const std::vector<Sheet>& sheets) {
        std::string p = (dir / leaf).string();
        EXPECT_EQ(Vemo::Spreadsheet::WriteWorkbook(p, sheets), 0) << TOOLING_SHEET_ask_last_error_text();
        return p;
    }
    // A web sketch's data: the key SIZE chooses the row, HEIGHT and WIDTH
    // drive the sketch, GRADE is an attribute of the objects.
    std::string profileData() {
        // The REMARK row stands before the block and is no part of it. After PARAMETERS come the
        // names, the statuses and then data rows up to END. The interface test below lists status
        // 4 as KEY, 0 as PARAMETER, 8 as HIDDEN and 32 with an empty kind. The row for 200 uses
        // number cells where its neighbours use text, so both cell types pass through the reader.
        Sheet main{"Web", {row({"REMARK", "profile webs"}),
                           row({"PARAMETERS"}),
                           row({"SIZE", "HEIGHT", "WIDTH", "GRADE", "NOTE"}),
                           row({"4", "0", "8", "32", nullptr}),
                           row({"100", "50", "5", "A", "first"}),
                           {Cell::Number(200), Cell::Number(80), Cell::Number(7.5), Cell::Text("B"), Cell::Text("")},
                           row({"300", "90", "9", "C", "last"}),
                           row({"END"}),
                           row({"BITMAP"}),
                           row({"img/web.png"}),
                           row({"SHEETS"}),
                           row({"Toe"}),
                           row({"Web"})}};
        // The one status cell is empty rather than missing, the image path is absolute, and the
        // list of sheets points back to Web, which makes a cycle the reader has to end.
        Sheet toe{"Toe", {row({"PARAMETERS"}), row({"TOE"}), row({""}), row({"12"}), row({"END"}), row({"BITMAP"}),
                          row({"/abs/toe.png"}), row({"SHEETS"}), row({"Web"})}};
        return write("web.xlsx", {main, toe});
    }
    fs::path dir;
};

TEST_F(SpreadsheetData, DataFileGivesParametersChoicesImagesAndListedSheetsOnce) {
    std::string file = profileData();
    Vemo::Spreadsheet::DataFileSheet data;
    ASSERT_EQ(Vemo::Spreadsheet::ReadDataFile(file, &data), 0) << TOOLING_SHEET_ask_last_error_text();
    EXPECT_EQ(data.name, "Web");
    EXPECT_EQ(data.names, (std::vector<std::string>{"SIZE", "HEIGHT", "WIDTH", "GRADE", "NOTE"}));
    // NOTE has a missing status cell, which reads as 0, so there is still one status for each
    // name.
    EXPECT_EQ(data.statuses, (std::vector<int>{4, 0, 8, 32, 0}));
    ASSERT_EQ(data.rows.size(), 3u);
    // Number cells arrive as text in short form, 7.5 as "7.5" and 200 as "200", and the empty last
    // cell still takes its place in the row.
    EXPECT_EQ(data.rows[1], (std::vector<std::string>{"200", "80", "7.5", "B", ""}));
    // A relative image name is joined to the folder of the workbook, whereas the absolute one of
    // the toe sheet below stays as written.
    EXPECT_EQ(data.images, (std::vector<std::string>{(dir / "img/web.png").string()}));
    // The toe sheet lists the web sheet back: it is not read a second time.
    ASSERT_EQ(data.sheets.size(), 1u);
    EXPECT_EQ(data.sheets[0].name, "Toe");
    EXPECT_EQ(data.sheets[0].statuses, std::vector<int>{0});
    EXPECT_EQ(data.sheets[0].images, std::vector<std::string>{"/abs/toe.png"});
    EXPECT_TRUE(data.sheets[0].sheets.empty());

    Vemo::Spreadsheet::DataFileSheet toe;
    // A "::Toe" suffix starts the read at that sheet; without a suffix the read above started at
    // Web, the first sheet.
    ASSERT_EQ(Vemo::Spreadsheet::ReadDataFile(file + "::Toe", &toe), 0);
    EXPECT_EQ(toe.rows, (std::vector<std::vector<std::string>>{{"12"}}));
}

TEST_F(SpreadsheetData, BrokenLayoutsAreRefusedNamingTheFile) {
    // Each case has one fault in an otherwise minimal layout. In "no END" the data row "1" runs to
    // the end of the sheet without a closing keyword.
    struct Case {
        const char* what;
        std::vector<Row> rows;
        int code;
    } cases[] = {
        {"no parameter block", {row({"SIZE"}), row({"1"})}, SHEET_ERR_DATA_LAYOUT},
        {"no names", {row({"PARAMETERS"}), row({""}), row({"END"})}, SHEET_ERR_DATA_LAYOUT},
        {"a status no number", {row({"PARAMETERS"}), row({"A"}), row({"key"}), row({"END"})}, SHEET_ERR_DATA_LAYOUT},
        {"no END", {row({"PARAMETERS"}), row({"A"}), row({"0"}), row({"1"})}, SHEET_ERR_DATA_LAYOUT},
        {"a listed sheet missing",
         {row({"PARAMETERS"}), row({"A"}), row({"0"}), row({"END"}), row({"SHEETS"}), row({"Gone"})},
         SHEET_ERR_NO_SHEET},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives each case its own file, bad1.xlsx, bad2.xlsx and so on, so the file
        // name looked for in the error text belongs to this case alone.
        std::string file = write("bad" + std::to_string(++n) + ".xlsx", {Sheet{"S", c.rows}});
        Vemo::Spreadsheet::DataFileSheet data;
        // A marker value: if it survives, the refused read did not touch the caller's structure,
        // not even in part.
        data.name = "untouched";
        EXPECT_EQ(Vemo::Spreadsheet::ReadDataFile(file, &data), c.code) << c.what;
        EXPECT_EQ(data.name, "untouched") << c.what;
        // The text is checked before SetDataFile below, which fails too and may replace the last
        // error.
        EXPECT_NE(std::string(TOOLING_SHEET_ask_last_error_text()).find(file), std::string::npos) << c.what;
        // The same refusal has to come through the data object, which must not keep parameters
        // from a half-read block.
        KRUSpreadsheetData loaded;
        EXPECT_EQ(loaded.SetDataFile(file.c_str()), c.code) << c.what;
        EXPECT_EQ(loaded.GetNumParameters(), 0) << c.what;
    }
    KRUSpreadsheetData loaded;
    // A file that does not exist has its own code, apart from the layout errors.
    EXPECT_EQ(loaded.SetDataFile((dir / "none.xlsx").string().c_str()), SHEET_ERR_NO_FILE);
}

TEST_F(SpreadsheetData, KeyEditChoosesTheFirstRowWithTheKeyValues) {
    KRUSpreadsheetData data;
    ASSERT_EQ(data.SetDataFile(profileData().c_str()), 0);
    // Loading chooses the first data row by itself, so HEIGHT is 50 before any edit.
    EXPECT_EQ(data.GetCurrentRow(), 0);
    // Parameter names are found without regard to case.
    EXPECT_EQ(data.FindParameter("height")->GetValue().str(), "50");
    ASSERT_EQ(data.GetNumSheets(), 1);
    EXPECT_EQ(data.GetSheet(0)->FindParameter("TOE")->GetValue().str(), "12");
    // The images of the data come first, followed by those of its listed sheet.
    EXPECT_EQ(data.GetLegendImages(), (std::vector<std::string>{(dir / "img/web.png").string(), "/abs/toe.png"}));

    // HEIGHT is no key, so this changes one value and leaves the row alone. The key edit that
    // follows overwrites the 55 with the 80 of the chosen row.
    EXPECT_EQ(data.EditParameter("HEIGHT", "55"), 0);
    // "200.0" finds the row whose cell reads "200", so keys compare as numbers here. The parameter
    // keeps the text as it was typed, which is why the values below begin with "200.0".
    EXPECT_EQ(data.EditKeyParameter("size", "200.0"), 0);
    EXPECT_EQ(data.GetCurrentRow(), 1);
    std::vector<UString> names, values;
    data.GetParameterNameValues(&names, &values);
    EXPECT_EQ(values, (std::vector<UString>{"200.0", "80", "7.5", "B", ""}));

    // Three separate reasons to refuse: no row has SIZE 250, HEIGHT is not a key although 80 is in
    // the current row, and DEPTH does not exist.
    struct Case {
        const char* name;
        const char* value;
        int code;
    } refused[] = {{"SIZE", "250", TOOLING_ERR_NO_ROW},
                   {"HEIGHT", "80", TOOLING_ERR_NOT_KEY},
                   {"DEPTH", "1", TOOLING_ERR_NO_PARAMETER}};
    for (const Case& c : refused) {
        EXPECT_EQ(data.EditKeyParameter(c.name, c.value), c.code) << c.name;
        // Values and row are read again after each refusal, since a failed key edit must not leave
        // the new key text beside the old row.
        data.GetParameterNameValues(&names, &values);
        EXPECT_EQ(values, (std::vector<UString>{"200.0", "80", "7.5", "B", ""})) << c.name;
        EXPECT_EQ(data.GetCurrentRow(), 1) << c.name;
    }
    EXPECT_EQ(data.EditParameter("DEPTH", "1"), TOOLING_ERR_NO_PARAMETER);

    // A copy is a data object of its own.
    KRUSpreadsheetData copy(data);
    // The edit goes to the copy, and the WIDTH of the first object has to stay 7.5.
    EXPECT_EQ(copy.EditParameter("WIDTH", "1"), 0);
    EXPECT_EQ(data.FindParameter("WIDTH")->GetValue().str(), "7.5");
    data.ClearData();
    EXPECT_EQ(data.GetNumParameters(), 0);
    // Row -1 means that no row is chosen, as 0 would be the first row.
    EXPECT_EQ(data.GetCurrentRow(), -1);
    EXPECT_TRUE(data.GetLegendImages().empty());
}

// An update of a key parameter chooses its row only when asked to; other
// parameters take the value as it is.
TEST_F(SpreadsheetData, UpdateParameterChoosesARowOnlyForKeysWhenAsked) {
    // The row and height fields hold the state expected after the update. With SIZE 300 and
    // selectRow false, SIZE becomes "300" while row 0 and its HEIGHT 50 stay, so key text and row
    // may differ until a row is chosen.
    struct Case {
        const char* name;
        const char* value;
        bool selectRow;
        int code;
        int row;
        const char* height;
    } cases[] = {{"size", "300", true, 0, 2, "90"},
                 {"SIZE", "300", false, 0, 0, "50"},
                 {"HEIGHT", "77", true, 0, 0, "77"},
                 {"SIZE", "250", true, TOOLING_ERR_NO_ROW, 0, "50"},
                 {"DEPTH", "1", true, TOOLING_ERR_NO_PARAMETER, 0, "50"},
                 {"DEPTH", "1", false, TOOLING_ERR_NO_PARAMETER, 0, "50"}};
    const std::string file = profileData();
    for (const Case& c : cases) {
        // A fresh load for each case starts from row 0, so no case depends on the one before it.
        KRUSpreadsheetData data;
        ASSERT_EQ(data.SetDataFile(file.c_str()), 0);
        EXPECT_EQ(data.UpdateParameter(c.name, c.value, c.selectRow), c.code) << c.name << c.selectRow;
        EXPECT_EQ(data.GetCurrentRow(), c.row) << c.name << c.selectRow;
        EXPECT_EQ(data.FindParameter("HEIGHT")->GetValue().str(), c.height) << c.name << c.selectRow;
        // Refused updates are left out, because their value was not taken and DEPTH has no
        // parameter to ask.
        if (c.code == 0 && data.FindParameter(c.name)) {
            EXPECT_EQ(data.FindParameter(c.name)->GetValue().str(), c.value) << c.name << c.selectRow;
        }
    }
    // A sheet added in code is owned by the data and copied with it.
    KRUSpreadsheetData data;
    data.AddSheet()->AddParameter("TOE", KRUParameterValue::STATUS_KEY);
    KRUSpreadsheetData copy(data);
    ASSERT_EQ(copy.GetNumSheets(), 1);
    // The added sheet has no data rows, so the key can take its value here because selectRow is
    // false.
    EXPECT_EQ(copy.GetSheet(0)->UpdateParameter("TOE", "5", false), 0);
    // An added parameter starts with an empty value, and the edit of the copied sheet must not
    // reach this one.
    EXPECT_EQ(data.GetSheet(0)->FindParameter("TOE")->GetValue().str(), "");
}

TEST_F(SpreadsheetData, ValuesReachTheSketchExpressionsAsNumbersOnly) {
    PART_part* part = PART_create_part((dir / "web.prt").string(), PART_UNITS_METRIC);
    tag_t partTag = OM_ask_object_tag(part);
    double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t sketch = SKETCH_create(o, x, y);
    // The starting values 1 to 4 differ, so an expression that was not driven can be told by its
    // number. "Height" is spelled unlike the parameter HEIGHT to show that mapping ignores case.
    EXP_expression* height = EXP_create_exp(partTag, "Height", "1", "mm");
    EXP_expression* width = EXP_create_exp(partTag, "WIDTH", "2", "mm");
    EXP_expression* grade = EXP_create_exp(partTag, "GRADE", "3", "");
    EXP_expression* size = EXP_create_exp(partTag, "SIZE", "4", "mm");
    // SIZE is left out of the sketch on purpose: it exists in the part but must not be mapped.
    for (EXP_expression* e : {height, width, grade}) SKET_add_exp_to_sketch(sketch, e);

    KRUSpreadsheetData data;
    ASSERT_EQ(data.SetDataFile(profileData().c_str()), 0);
    data.AddAssociatedObject(sketch);
    // Adding the same object again has no effect, so the count below is 1.
    data.AddAssociatedObject(sketch);
    EXPECT_EQ(data.GetAssociatedObjects().size(), 1u);
    // Mapping needs both the loaded parameters and the associated sketch, so it follows those
    // steps.
    data.MapParameterAndExpression();
    EXPECT_EQ(data.GetMappedExpression("HEIGHT"), OM_ask_object_tag(height));
    // An attribute drives no expression; SIZE has none among the sketch's.
    EXPECT_EQ(data.GetMappedExpression("GRADE"), NULL_TAG);
    EXPECT_EQ(data.GetMappedExpression("SIZE"), NULL_TAG);

    ASSERT_EQ(data.EditKeyParameter("SIZE", "200"), 0);
    // Row 1 gives HEIGHT 80 and WIDTH 7.5 to the sketch. GRADE keeps 3 and SIZE keeps 4, although
    // the parameters now hold "B" and "200".
    ASSERT_EQ(data.UpdateModel(false), 0);
    EXPECT_STREQ(EXP_ask_rhs(height), "80");
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(width), 7.5);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(grade), 3);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(size), 4);

    // A formula text is no value: the expression keeps its number.
    for (const char* text : {"WIDTH*2", "1+1", "8 mm", "nan"}) {
        // The edit accepts these texts as they are; the refusal comes when the model is updated,
        // as an exception and not as a return code. "8 mm" and "nan" are near misses that a
        // lenient number parser would let through.
        ASSERT_EQ(data.EditParameter("HEIGHT", text), 0);
        try {
            data.UpdateModel(false);
            ADD_FAILURE() << text << " reached the expression";
        } catch (const Error::Exception& e) {
            EXPECT_EQ(e.askCode(), TOOLING_ERR_NOT_A_VALUE) << text;
        }
        EXPECT_STREQ(EXP_ask_rhs(height), "80") << text;
    }
    // An empty value leaves its expression alone.
    ASSERT_EQ(data.EditParameter("HEIGHT", ""), 0);
    // Blanks around the number and an exponent are accepted, so " 1e1 " becomes 10.
    ASSERT_EQ(data.EditParameter("WIDTH", " 1e1 "), 0);
    // Refresh also carries the values into the expressions, as the new WIDTH shows.
    ASSERT_EQ(data.Refresh(), 0);
    EXPECT_STREQ(EXP_ask_rhs(height), "80");
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(width), 10);
}

TEST_F(SpreadsheetData, TheAutomationInterfaceListsAndRefuses) {
    const Tooling::SpreadsheetDataInterface* api = Tooling::AskSpreadsheetDataInterface();
    // The cast to the base interface makes both sides the same pointer type, so the comparison
    // shows that the registered name leads to this very object.
    EXPECT_EQ(JAM::ClassInitializer::GetUnjournalledInterface("Tooling.SpreadsheetData"),
              static_cast<const JAM::IJAInterface*>(api));
    // Made with new and given up through api->Release at the end, so it must not be a local
    // object.
    auto* data = new KRUSpreadsheetData();
    std::string file = profileData();
    TEXT_p_t name = TEXT_create(file.c_str());
    ASSERT_EQ(api->SetDataFile(data, name), 0);
    TEXT_free(name);

    int count = 0;
    TEXT_p_t *kinds = nullptr, *names = nullptr, *values = nullptr;
    // Returns three parallel arrays, where index i is one parameter. The caller frees each text
    // with TEXT_free and then the arrays with SM_free.
    ASSERT_EQ(api->ListParameters(data, 1, &count, &kinds, &names, &values), 0);
    std::vector<std::string> listed;
    for (int i = 0; i < count; ++i) {
        listed.push_back(std::string(TEXT_ask_utf8(kinds[i])) + ":" + TEXT_ask_utf8(names[i]) + "=" +
                         TEXT_ask_utf8(values[i]));
        TEXT_free(kinds[i]);
        TEXT_free(names[i]);
        TEXT_free(values[i]);
    }
    SM_free(kinds);
    SM_free(names);
    SM_free(values);
    // The order is that of the columns. GRADE has an empty kind, and NOTE counts as PARAMETER
    // because its missing status reads as 0.
    EXPECT_EQ(listed, (std::vector<std::string>{"KEY:SIZE=100", "PARAMETER:HEIGHT=50", "HIDDEN:WIDTH=5", ":GRADE=A",
                                                "PARAMETER:NOTE=first"}));
    EXPECT_EQ(api->ListParameters(data, 2, &count, &kinds, &names, &values), TOOLING_ERR_LIST_MODE);
    // The count was 5 from the first listing, so 0 shows that a refused call resets it.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(api->Refresh(nullptr), ERROR_NULL_PTR);
    EXPECT_EQ(api->EditKeyParameter(data, nullptr, nullptr), ERROR_NULL_PTR);
    EXPECT_EQ(api->Release(data), 0);
}

}  // namespace
