// The host's spreadsheet reader and writer: what a written workbook reads
// back as, legacy xls workbooks, headers and keywords, and every broken input
// refused with its code and a text naming the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "vemo/error.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"

namespace fs = std::filesystem;
using Vemo::Spreadsheet::Cell;
using Vemo::Spreadsheet::Sheet;

namespace {

// Besides a temporary directory, the fixture keeps a count of host memory. A test that forgets to
// release a table, a name or a name array fails in TearDown.
class SpreadsheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("sheet_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // Taken after the directory is made and before the test body, so memory already live does
        // not count against the test.
        live = SM_ask_live_count();
    }
    void TearDown() override {
        fs::remove_all(dir);
        EXPECT_EQ(SM_ask_live_count(), live) << "host memory left behind";
    }
    std::string path(const std::string& leaf) const { return (dir / leaf).string(); }

    // The table of a sheet as optional texts (null row: empty vector).
    static std::vector<std::vector<std::optional<std::string>>> rowsOf(const KRU_sheet_table_t* t) {
        // Sized up front, so a null row keeps its index as an empty vector. A row with no cells
        // would look the same, so tests that care also check table->rows for nullptr.
        std::vector<std::vector<std::optional<std::string>>> rows(t->n_rows);
        for (int r = 0; r < t->n_rows; ++r) {
            if (!t->rows[r]) continue;
            for (int c = 0; c < t->rows[r]->n_cells; ++c) {
                const char* cell = t->rows[r]->cells[c];
                // A null cell and an empty text stay distinct: the first becomes nullopt, the
                // second "".
                rows[r].push_back(cell ? std::optional<std::string>(cell) : std::nullopt);
            }
        }
        return rows;
    }

    fs::path dir;
    // Live host allocations at SetUp, compared again in TearDown.
    std::size_t live = 0;
};

TEST_F(SpreadsheetTest, WrittenWorkbookReadsBackCellByCell) {
    std::vector<Sheet> sheets(2);
    sheets[0].name = "Grades_mm";
    sheets[0].rows = {
        {Cell::Text("#Material name"), Cell::Text("Mass Density"), Cell::Text("Thickness")},
        {Cell::Text("Stål Ω €"), Cell::Number(7.85e-06), Cell::Text("5,6,,8,")},
        {},  // a row the sheet does not have
        {Cell::Missing(), Cell::Text(""), Cell::Number(0.1)},
        {Cell::Number(2.5e9), Cell::Number(123456789.125), Cell::Number(-0.0), Cell::Number(2)},
        {Cell::Formula("=B2*2", 1.57e-05), Cell::FormulaText("=A2&\"x\"", "Stål Ω €x")},
    };
    sheets[1].name = "Grades_in";
    sheets[1].rows = {{Cell::Text("inch")}};
    ASSERT_EQ(Vemo::Spreadsheet::WriteWorkbook(path("book.xlsx"), sheets), 0) << TOOLING_SHEET_ask_last_error_text();

    KRU_sheet_table_t* table = nullptr;
    ASSERT_EQ(KRU_read_spreadsheet((path("book.xlsx") + "::Grades_mm").c_str(), &table), 0)
        << TOOLING_SHEET_ask_last_error_text();
    auto rows = rowsOf(table);
    ASSERT_EQ(rows.size(), 6u);
    // The width is that of the widest row, the fifth with four cells, and not that of the first
    // row with three.
    EXPECT_EQ(table->n_columns, 4);
    using O = std::optional<std::string>;
    // The number comes back as text, while the text cell keeps its empty items and trailing comma.
    EXPECT_EQ(rows[1], (std::vector<O>{"Stål Ω €", "7.85e-06", "5,6,,8,"}));
    // A row that was never written is a null pointer, yet it still counts among the 6 rows.
    EXPECT_EQ(table->rows[2], nullptr);
    EXPECT_EQ(rows[3], (std::vector<O>{std::nullopt, "", "0.1"}));
    // Large values take exponent form, 2.5e9 as "2.5e+09", and negative zero keeps its sign.
    EXPECT_EQ(rows[4], (std::vector<O>{"2.5e+09", "123456789.125", "-0", "2"}));
    // A formula cell reads as its stored result and not as its formula: "=B2*2" gives 1.57e-05,
    // twice the 7.85e-06 above.
    EXPECT_EQ(rows[5], (std::vector<O>{"1.57e-05", "Stål Ω €x"}));
    TOOLING_SHEET_release_memo(table);

    int count = 0;
    char** names = nullptr;
    // Names come in workbook order. The caller owns each string as well as the array.
    ASSERT_EQ(TOOLING_SHEET_ask_sheetnames(path("book.xlsx").c_str(), SHEET_APPLICATION_WORKBOOK, &count, &names), 0);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(names[0], "Grades_mm");
    EXPECT_STREQ(names[1], "Grades_in");
    for (int i = 0; i < count; ++i) SM_free(names[i]);
    SM_free(names);

    // The table pointer is used again, which is sound only because the first table was released
    // above.
    ASSERT_EQ(KRU_read_spreadsheet((path("book.xlsx") + "::Grades_in").c_str(), &table), 0);
    EXPECT_EQ(rowsOf(table), (std::vector<std::vector<O>>{{"inch"}}));
    TOOLING_SHEET_release_memo(table);
}

TEST_F(SpreadsheetTest, NumbersReadAsTheShortestTextOfTheSameDouble) {
    // Values as workbooks of yards hold them; the xlsx parser's own number
    // reading is not exact at the far ends of the double range.
    const double values[] = {0.1, 2.0 / 3.0, 7.85e-06, 10.000001, 1e-9, 3.5e12, 100.0};
    std::vector<Sheet> sheets(1);
    sheets[0].name = "n";
    // One value to a row, so row r pairs with values[r] and expected[r] below.
    for (double v : values) sheets[0].rows.push_back({Cell::Number(v)});
    ASSERT_EQ(Vemo::Spreadsheet::WriteWorkbook(path("n.xlsx"), sheets), 0);
    KRU_sheet_table_t* table = nullptr;
    ASSERT_EQ(KRU_read_spreadsheet((path("n.xlsx") + "::n").c_str(), &table), 0);
    // Shortest means just enough digits to get the same double back: 2/3 needs sixteen, 0.1 needs
    // one, and 100.0 loses its decimal point.
    const char* expected[] = {"0.1", "0.6666666666666666", "7.85e-06", "10.000001", "1e-09", "3.5e+12", "100"};
    for (int r = 0; r < table->n_rows; ++r) {
        EXPECT_STREQ(table->rows[r]->cells[0], expected[r]) << "row " << r;
        // Compared exactly and not within a tolerance, since a single lost bit would already break
        // the round trip.
        EXPECT_EQ(std::strtod(table->rows[r]->cells[0], nullptr), values[r]) << "row " << r;
    }
    TOOLING_SHEET_release_memo(table);
}

TEST_F(SpreadsheetTest, LegacyXlsWorkbookIsRead) {
    // This workbook comes from a folder fixed at build time, whereas the xlsx files of other tests
    // are written on the spot.
    std::string book = std::string(KEELFORM_TEST_WORKBOOKS) + "/legacy.xls";
    int count = 0;
    char** names = nullptr;
    ASSERT_EQ(TOOLING_SHEET_ask_sheetnames(book.c_str(), SHEET_APPLICATION_WORKBOOK, &count, &names), 0)
        << TOOLING_SHEET_ask_last_error_text();
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(names[0], "Grades_mm");
    EXPECT_STREQ(names[1], "Grades_in");
    for (int i = 0; i < count; ++i) SM_free(names[i]);
    SM_free(names);

    KRU_sheet_table_t* table = nullptr;
    ASSERT_EQ(KRU_read_spreadsheet((book + "::Grades_mm").c_str(), &table), 0) << TOOLING_SHEET_ask_last_error_text();
    using O = std::optional<std::string>;
    auto rows = rowsOf(table);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::vector<O>{"#Material name", "Mass Density", "Thickness"}));
    EXPECT_EQ(rows[1], (std::vector<O>{"Stål", "7.85e-06", "5,6,8"}));
    // A gap inside a row is a null cell here too, so both formats give the same kind of table.
    EXPECT_EQ(rows[2], (std::vector<O>{"S355", std::nullopt, "12"}));
    // The missing row keeps its place, so the row after it is still found at index 4.
    EXPECT_EQ(table->rows[3], nullptr);
    EXPECT_EQ(rows[4], (std::vector<O>{std::nullopt, "after a missing row"}));
    TOOLING_SHEET_release_memo(table);
}

TEST_F(SpreadsheetTest, BrokenInputIsRefusedWithItsCodeAndTheFileNamed) {
    std::vector<Sheet> sheets(1);
    sheets[0].name = "Data";
    for (int r = 0; r < 200; ++r) sheets[0].rows.push_back({Cell::Text("row " + std::to_string(r)), Cell::Number(r)});
    ASSERT_EQ(Vemo::Spreadsheet::WriteWorkbook(path("whole.xlsx"), sheets), 0);
    {
        std::ifstream in(path("whole.xlsx"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A zip archive ends with its directory, so cutting the file in half removes what a reader
        // needs to find the entries. The stream is a temporary, so the file is closed at the end
        // of the statement.
        std::ofstream(path("truncated.xlsx"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        // The archive directory's first entry claims about 4 GB unpacked:
        // the reader must refuse it rather than allocate what it claims.
        std::string huge = bytes;
        // These four bytes begin an entry of the zip central directory. The local dir hides the
        // fixture's member in this block, but path() still uses the member.
        std::size_t dir = huge.find("PK\x01\x02");
        // Without this stop, npos + 24 would wrap round to a small offset and the patch would land
        // in the wrong place.
        ASSERT_NE(dir, std::string::npos);
        // Offset 24 of a directory entry is the unpacked size in four bytes, lowest first. The
        // bytes 19 ff ff ff read as 0xFFFFFF19, which is 4294967065.
        huge.replace(dir + 24, 4, std::string("\x19\xff\xff\xff", 4));
        std::ofstream(path("huge.xlsx"), std::ios::binary) << huge;
    }
    std::ofstream(path("notes.xlsx")) << "just some text\n";
    // Opening the stream and dropping it at once leaves a file of zero bytes.
    std::ofstream(path("empty.xlsx"));
    const std::string workbooks = KEELFORM_TEST_WORKBOOKS;

    // The name is what the reader is asked for, with its "::" part, while named is the bare file
    // path that the error text must contain.
    struct Case {
        const char* what;
        std::string name;
        int code;
        std::string named;  // the text names this
    } cases[] = {
        {"truncated zip", path("truncated.xlsx") + "::Data", SHEET_ERR_BROKEN, path("truncated.xlsx")},
        {"archive claiming gigabytes", path("huge.xlsx") + "::Data", SHEET_ERR_BROKEN, path("huge.xlsx")},
        {"bad XML in a sheet", workbooks + "/bad_xml.xlsx::Data", SHEET_ERR_BROKEN, workbooks + "/bad_xml.xlsx"},
        {"not a workbook", path("notes.xlsx") + "::Data", SHEET_ERR_NOT_WORKBOOK, path("notes.xlsx")},
        {"empty file", path("empty.xlsx") + "::Data", SHEET_ERR_NOT_WORKBOOK, path("empty.xlsx")},
        {"no such file", path("absent.xlsx") + "::Data", SHEET_ERR_NO_FILE, path("absent.xlsx")},
        {"no such sheet", path("whole.xlsx") + "::Other", SHEET_ERR_NO_SHEET, path("whole.xlsx")},
        {"no such sheet (xls)", workbooks + "/legacy.xls::Other", SHEET_ERR_NO_SHEET, workbooks + "/legacy.xls"},
        {"no sheet part", path("whole.xlsx"), SHEET_ERR_BAD_NAME, path("whole.xlsx")},
        {"empty sheet part", path("whole.xlsx") + "::", SHEET_ERR_BAD_NAME, path("whole.xlsx")},
    };
    for (const Case& c : cases) {
        KRU_sheet_table_t dummy{};
        // Starts at a real object, so the nullptr check below proves that the refused call cleared
        // the pointer. A pointer that began as null would prove nothing.
        KRU_sheet_table_t* table = &dummy;
        EXPECT_EQ(KRU_read_spreadsheet(c.name.c_str(), &table), c.code) << c.what;
        EXPECT_EQ(table, nullptr) << c.what;
        EXPECT_NE(std::string(TOOLING_SHEET_ask_last_error_text()).find(c.named), std::string::npos)
            << c.what << ": " << TOOLING_SHEET_ask_last_error_text();
    }

    // The well-formed twin of the bad-XML workbook reads.
    KRU_sheet_table_t* table = nullptr;
    // A sheet that reads here shows that the refusal of bad_xml.xlsx comes from its broken XML and
    // not from how such workbooks are found or opened.
    ASSERT_EQ(KRU_read_spreadsheet((workbooks + "/good_xml.xlsx::Data").c_str(), &table), 0)
        << TOOLING_SHEET_ask_last_error_text();
    EXPECT_STREQ(table->rows[0]->cells[0], "1.5");
    EXPECT_STREQ(table->rows[0]->cells[1], "2.5");
    TOOLING_SHEET_release_memo(table);

    int count = -1;
    // Any non-null address will do: it is never followed, and like the -1 it shows that the failed
    // call resets both outputs.
    char** names = reinterpret_cast<char**>(&count);
    EXPECT_EQ(TOOLING_SHEET_ask_sheetnames(path("truncated.xlsx").c_str(), SHEET_APPLICATION_WORKBOOK, &count, &names),
              SHEET_ERR_BROKEN);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(names, nullptr);
    // The workbook itself reads well, so the refusal can only come from the application argument
    // 2.
    EXPECT_EQ(TOOLING_SHEET_ask_sheetnames(path("whole.xlsx").c_str(), 2, &count, &names), ERROR_INVALID_ARGUMENT);
}

// A crafted xls file on which the xls library overruns its own buffers: the
// library runs in a reader process of its own, so the host goes on whatever
// the library does, and a reader that dies makes the workbook broken.
TEST_F(SpreadsheetTest, CraftedXlsCannotHarmTheHost) {
    std::string book = std::string(KEELFORM_SPREADSHEET_CORPUS) + "/xls_overrun_in_its_reader.xls";
    int count = 0;
    char** names = nullptr;
    int code = TOOLING_SHEET_ask_sheetnames(book.c_str(), SHEET_APPLICATION_WORKBOOK, &count, &names);
    // Either outcome passes, because the reader process may survive the overrun or die of it. What
    // matters is that the call returns to this process.
    EXPECT_TRUE(code == 0 || code == SHEET_ERR_BROKEN) << code;
    // After a refusal the count is 0, so the loop does nothing.
    for (int i = 0; i < count; ++i) SM_free(names[i]);
    SM_free(names);
    KRU_sheet_table_t* table = nullptr;
    code = KRU_read_spreadsheet((book + "::Grades_mm").c_str(), &table);
    // A missing sheet is also accepted here, as the damaged workbook may open without offering
    // that name.
    EXPECT_TRUE(code == 0 || code == SHEET_ERR_BROKEN || code == SHEET_ERR_NO_SHEET) << code;
    // The table may be null at this point, when the read was refused.
    TOOLING_SHEET_release_memo(table);
    // The reader still reads a sound workbook afterwards.
    std::string legacy = std::string(KEELFORM_TEST_WORKBOOKS) + "/legacy.xls";
    // A reader that died above must not block later reads, so the next request has to be served as
    // usual.
    ASSERT_EQ(KRU_read_spreadsheet((legacy + "::Grades_in").c_str(), &table), 0) << TOOLING_SHEET_ask_last_error_text();
    EXPECT_STREQ(table->rows[0]->cells[0], "inch");
    TOOLING_SHEET_release_memo(table);
}

TEST_F(SpreadsheetTest, FailedWriteLeavesTheOldWorkbook) {
    std::vector<Sheet> sheets(1);
    sheets[0].name = "Data";
    sheets[0].rows = {{Cell::Text("old")}};
    ASSERT_EQ(Vemo::Spreadsheet::WriteWorkbook(path("book.xlsx"), sheets), 0);
    std::vector<Sheet> twice(2);
    // Two sheets of one name cannot share a workbook, which makes the write fail while the target
    // file already exists.
    twice[0].name = twice[1].name = "Same";
    EXPECT_EQ(Vemo::Spreadsheet::WriteWorkbook(path("book.xlsx"), twice), SHEET_ERR_WRITE);
    KRU_sheet_table_t* table = nullptr;
    // The first workbook must still be whole under its old name, so a failed write may not damage
    // the file it was to replace.
    ASSERT_EQ(KRU_read_spreadsheet((path("book.xlsx") + "::Data").c_str(), &table), 0);
    EXPECT_STREQ(table->rows[0]->cells[0], "old");
    TOOLING_SHEET_release_memo(table);
    // The directory may hold just book.xlsx, so a half-written file left beside it would raise the
    // count to 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "a temporary file stayed";
}

TEST_F(SpreadsheetTest, HeaderIsTheFirstRowNeitherEmptyNorKeyword) {
    std::vector<Sheet> sheets(1);
    sheets[0].name = "Reg";
    // Three rows must be passed over before the header: a row that does not exist, one with an
    // empty first cell, and " remark ", which counts as a keyword despite its blanks and small
    // letters.
    sheets[0].rows = {
        {},
        {Cell::Text(""), Cell::Text("not a header: empty first cell")},
        {Cell::Text(" remark "), Cell::Text("made by the yard")},
        {Cell::Text("Ship_No"), Cell::Missing(), Cell::Text("MODEL")},
        {Cell::Text("1234"), Cell::Text("Profile"), Cell::Text("lib.prt")},
    };
    ASSERT_EQ(Vemo::Spreadsheet::WriteWorkbook(path("reg.xlsx"), sheets), 0);
    KRU_sheet_table_t* table = nullptr;
    ASSERT_EQ(KRU_read_spreadsheet((path("reg.xlsx") + "::Reg").c_str(), &table), 0);
    int count = 0;
    char** names = nullptr;
    ASSERT_EQ(TOOLING_SHEET_ask_field_name_list(table, &count, &names), 0);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(names[0], "Ship_No");
    // The gap in the header becomes an empty name and is not dropped, so the index of a name is
    // still its column: MODEL stays at 2.
    EXPECT_STREQ(names[1], "");
    EXPECT_STREQ(names[2], "MODEL");
    for (int i = 0; i < count; ++i) SM_free(names[i]);
    SM_free(names);
    TOOLING_SHEET_release_memo(table);
    EXPECT_EQ(TOOLING_SHEET_ask_field_name_list(nullptr, &count, &names), ERROR_NULL_PTR);
    // The count was 3 from the call above and must fall to 0 on the null table.
    EXPECT_EQ(count, 0);
}

TEST(SpreadsheetKeywords, WordsAndCodes) {
    // Blanks around the word and its case do not matter, but the whole word must match: "ENDS" is
    // no keyword although it begins with END.
    struct {
        const char* text;
        bool keyword;
        int code;
    } cases[] = {{"PARAMETERS", true, SHEET_KEYWORD_PARAMETERS}, {" end ", true, SHEET_KEYWORD_END},
                 {"Bitmap", true, SHEET_KEYWORD_BITMAP},         {"REMARK", true, SHEET_KEYWORD_REMARK},
                 {"sheets", true, SHEET_KEYWORD_SHEETS},         {"ENDS", false, 0},
                 {"", false, 0},                                 {nullptr, false, 0}};
    for (const auto& c : cases) {
        // Starts at -1, so a 0 for a non-keyword proves that the code is written in that case as
        // well.
        int code = -1;
        EXPECT_EQ(TOOLING_SHEET_str_is_keyword(c.text, &code), c.keyword) << (c.text ? c.text : "(null)");
        EXPECT_EQ(code, c.code) << (c.text ? c.text : "(null)");
    }
}

TEST(SpreadsheetPaths, RelativeNamesJoinTheirFolder) {
    // The cases below rely on one variable being set and the other being absent, so both are
    // forced here whatever the environment of the run holds.
    setenv("KEELFORM_TEST_LIBRARY", "/yard/lib", 1);
    unsetenv("KEELFORM_TEST_UNSET");
    // An absolute file name wins over its folder, a trailing slash is not doubled, and variables
    // expand in either argument as $NAME, ${NAME} or %NAME%. An unset variable is an error and
    // does not expand to nothing.
    struct {
        const char* folder;
        const char* file;
        int code;
        const char* full;
    } cases[] = {
        {"/data", "a.xlsx", 0, "/data/a.xlsx"},
        {"/data/", "a.xlsx", 0, "/data/a.xlsx"},
        {"", "a.xlsx", 0, "a.xlsx"},
        {"/data", "/abs/a.xlsx", 0, "/abs/a.xlsx"},
        {"$KEELFORM_TEST_LIBRARY/sections", "t.xlsx", 0, "/yard/lib/sections/t.xlsx"},
        {"/data", "${KEELFORM_TEST_LIBRARY}/t.xlsx", 0, "/yard/lib/t.xlsx"},
        {"%KEELFORM_TEST_LIBRARY%", "t.prt", 0, "/yard/lib/t.prt"},
        {"$KEELFORM_TEST_UNSET", "a.xlsx", SHEET_ERR_BAD_NAME, nullptr},
        {"/data", "", SHEET_ERR_BAD_NAME, nullptr},
        {nullptr, "a.xlsx", ERROR_NULL_PTR, nullptr},
    };
    for (const auto& c : cases) {
        char* full = nullptr;
        EXPECT_EQ(KRU_get_path_from_relative_path(c.folder, c.file, &full), c.code) << (c.folder ? c.folder : "(null)");
        // A null full marks a refused case, where the output pointer must stay null.
        if (c.full)
            EXPECT_STREQ(full, c.full);
        else
            EXPECT_EQ(full, nullptr);
        // Also reached with a null pointer in the refused cases.
        SM_free(full);
    }
}

}  // namespace
