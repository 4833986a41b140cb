// The standard-part registration of a ship: reading its rows, the runs of
// types, sub-types and leaf types, the record of a classification and its
// model and data files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ship/no/ind/stdparts/Ship_StandardPartSpreadsheetData.h"
#include "stdpart_fixture.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// A default Raised, with code 0 and empty text, stands for a call that threw nothing, so a test
// expecting an error code fails when the call returns normally.
struct Raised {
    int code = 0;
    std::string text;
};

// Runs the call and copies the code and text out of an Error::Exception. An exception of another
// type is not caught here and reaches the test runner, which fails the test.
template <typename F>
Raised RaisedBy(F call) {
    try {
        call();
    } catch (Error::Exception& e) {
        return {e.askCode(), e.askText()};
    }
    return {};
}

// Takes over a list handed out by the data object: each string is copied and freed, then the array
// itself. The caller's pointer dangles afterwards, so pass a list in once and let the next query
// overwrite the pointer.
std::vector<std::string> Names(int count, char** names) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(names[i]);
        SM_free(names[i]);
    }
    SM_free(names);
    return out;
}

class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the running test, which keeps the files of different tests
        // apart.
        folder = StdPartFx::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        workbook = StdPartFx::WriteRegistrationWorkbook(folder);
        PMAN_set_builtin("PMAN_Ship_Number", "100");
        // With "0" the registration is read from the file named by the _WIN default, so the two
        // are set together.
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Registration_retrieveFrom", "0");
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Registration_WIN", workbook.c_str());
        part = PART_create_part((folder + "/work.prt").c_str(), PART_UNITS_METRIC);
    }
    void TearDown() override {
        // The parts are closed before the folder that work.prt was created in is deleted.
        PART_close_all();
        PMAN_set_builtin("PMAN_Ship_Number", "");
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Registration_WIN", "");
        std::filesystem::remove_all(folder);
    }
    // Reads the ship number from the default at the time of the call, so defaults must be set
    // beforehand. The reader returns an object the caller must delete, hence the unique_ptr.
    std::unique_ptr<StandardPartSpreadsheetData> Read() {
        UString ship = SHIP_STDPART_UTILS_read_ship_no();
        return std::unique_ptr<StandardPartSpreadsheetData>(SHIP_STDPART_UTILS_ReadStdPartRegistrationData(&ship));
    }
    std::string folder, workbook;
    PART_part* part = nullptr;
};

TEST_F(Registration, TypesAndPartNamesComeFromTheRunsOfTheShipsRows) {
    auto data = Read();
    EXPECT_EQ(data->RowCount(), 11);
    int count = 0;
    char** names = nullptr;
    data->GetPartType(&count, &names);
    // An entry stands for a run of adjacent rows, not for a distinct type: "Clip" appears twice
    // because the "Pipe" row separates its rows. The position in this list is the type index the
    // other queries take, which makes "Valve" 2.
    EXPECT_EQ(Names(count, names), (std::vector<std::string>{"A", "B", "Valve", "Clip", "Pipe", "Clip"}));
    EXPECT_EQ(data->GetPartType("Valve"), 2);
    // The lookup by name respects case, whereas GetActiveRow below accepts "a" for "A".
    EXPECT_EQ(data->GetPartType("valve"), -1);
    struct Case {
        const char* type;
        const char* partName;  // null: none
    };
    const Case cases[] = {{"Valve", "VALVE_STD"}, {"A", "A"}, {"Pipe", "PIPE"}, {"", nullptr}, {"Nope", nullptr}};
    for (const Case& c : cases) {
        const char* got = data->GetPartName(UString(c.type));
        if (!c.partName)
            EXPECT_EQ(got, nullptr) << c.type;
        else
            EXPECT_STREQ(got, c.partName) << c.type;
    }
}

TEST_F(Registration, TheActiveRecordNarrowsByTypeSubTypeLeafTypeAndAttribute) {
    auto data = Read();
    struct Case {
        const char *type, *sub, *leaf, *attr;
        int row;
    };
    // An empty field sets no condition and -1 means no row fits. Type "A" covers rows 0 and 1:
    // with nothing else given row 0 is taken, while "L2" or "C2" leads to row 1. "NULL" as the
    // attribute also sets no condition and gives the first "Gate" row, 3, but as a leaf type it is
    // compared like a value. Matching ignores case, so "s300" finds row 7.
    const Case cases[] = {
        {"A", "", "", "", 0},
        {"a", "S1", "L2", "", 1},
        {"A", "", "", "C2", 1},
        {"B", "nothing", "matches", "at all", 2},  // one row: taken at once
        {"Valve", "Gate", "DN150", "", 4},
        {"Valve", "Gate", "", "NULL", 3},
        {"Valve", "", "", "null", -1},  // lower case is a value like any other
        {"Valve", "", "", "s300", 7},
        {"Valve", "Gate", "DN999", "", -1},
        {"Valve", "Valve", "", "", -1},
        {"", "Gate", "", "", -1},
        {"Nope", "Gate", "", "", -1},
        {"Clip", "", "", "", 10},  // a split type: its last run
        {"Valve", "Gate", "NULL", "", -1},  // a leaf type the sub-type's rows do not hold
    };
    for (const Case& c : cases)
        EXPECT_EQ(data->GetActiveRow(UString(c.type), UString(c.sub), UString(c.leaf), UString(c.attr)), c.row)
            << c.type << "/" << c.sub << "/" << c.leaf << "/" << c.attr;
}

TEST_F(Registration, ListsOfSubTypesAndLeafTypes) {
    auto data = Read();
    int count = 0;
    char** names = nullptr;
    // Index 2 is the "Valve" run. "Plug" is a sub-type of it too, as the model file test shows,
    // but it is not listed because the list ends at the "NULL" entry.
    data->GetSubType(2, &count, &names);
    EXPECT_EQ(Names(count, names), (std::vector<std::string>{"Gate", "Ball"}));  // cut at "NULL"
    data->GetSubType(0, &count, &names);
    EXPECT_EQ(Names(count, names), (std::vector<std::string>{"S1"}));
    data->GetLeafType(0, 0, &count, &names);
    EXPECT_EQ(Names(count, names), (std::vector<std::string>{"L1", "L2"}));
    data->GetLeafType(2, 0, &count, &names);
    EXPECT_EQ(Names(count, names), (std::vector<std::string>{"DN100", "DN150"}));
    // Sub-type 1 exists, yet a single row yields no leaf list. The null check matters because the
    // pointer still holds the array freed by the previous Names call, so the query must overwrite
    // it.
    data->GetLeafType(2, 1, &count, &names);  // Ball has one row
    EXPECT_EQ(count, 0);
    EXPECT_EQ(names, nullptr);
    // An index past the last sub-type gives the same empty answer as a sub-type with one row.
    data->GetLeafType(2, 9, &count, &names);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(data->GetPartSubtype(2, "Ball"), 1);
    EXPECT_EQ(data->GetPartSubtype(2, "ball"), -1);
    EXPECT_EQ(data->GetPartLeafType(2, 0, "DN150"), 1);
    EXPECT_EQ(data->GetPartLeafType(2, 1, "DN100"), -1);
    // A type the registration does not know (a lookup's -1 passed on)
    // lists nothing and finds nothing.
    for (int unknown : {data->GetPartType("Hatch"), 99}) {
        // The six runs have indices 0 to 5, so -1 and 99 try both ends of the range.
        data->GetSubType(unknown, &count, &names);
        EXPECT_EQ(count, 0) << unknown;
        EXPECT_EQ(names, nullptr) << unknown;
        data->GetLeafType(unknown, 0, &count, &names);
        EXPECT_EQ(count, 0) << unknown;
        EXPECT_EQ(data->GetPartSubtype(unknown, "Gate"), -1) << unknown;
        EXPECT_EQ(data->GetPartLeafType(unknown, 0, "DN100"), -1) << unknown;
    }

    UString type, sub, leaf;
    data->GetTypeString(0, 0, 0, type, sub, leaf);
    EXPECT_EQ(type.str() + "/" + sub.str() + "/" + leaf.str(), "A/S1/L1");
    // The "x" values show which arguments are written: for a type with one row the type is filled
    // in, and the sub-type and leaf type keep what the caller had.
    UString type2("x"), sub2("x"), leaf2("x");
    data->GetTypeString(1, 0, 0, type2, sub2, leaf2);  // B: one row
    EXPECT_EQ(type2.str() + "/" + sub2.str() + "/" + leaf2.str(), "B/x/x");
}

// The attribute, the record and the part name of a split type all come from
// the same run, so that the default attribute selects the record the part
// name belongs to.
TEST_F(Registration, ASplitTypeAnswersFromOneRun) {
    auto data = Read();
    UString attr("unchanged");
    // "Clip" has a run at row 8 and another at row 10. All three answers must come from the later
    // one: attribute "K2", row 10 and the name "CLIP_NEW".
    data->GetConfigAttr(UString("Clip"), UString(), UString(), &attr);
    EXPECT_EQ(attr.str(), "K2");
    EXPECT_EQ(data->GetActiveRow(UString("Clip"), UString(), UString(), attr), 10);
    EXPECT_STREQ(data->GetPartName(UString("Clip")), "CLIP_NEW");
    data->GetConfigAttr(UString("Valve"), UString("Gate"), UString("DN150"), &attr);
    EXPECT_EQ(attr.str(), "S100");
    // A sub-type that "A" does not have is passed over, and the leaf type still leads to row 1
    // with its attribute "C2".
    data->GetConfigAttr(UString("A"), UString("nope"), UString("L2"), &attr);
    EXPECT_EQ(attr.str(), "C2");
    // Without a type the output argument is left as the caller set it.
    UString left("left");
    data->GetConfigAttr(UString(), UString("S1"), UString(), &left);
    EXPECT_EQ(left.str(), "left");
}

TEST_F(Registration, ModelAndDataFilesOfRecords) {
    auto data = Read();
    const std::string lib = folder + "/lib";
    EXPECT_TRUE(data->IsModelFileChangedByConfigAttr(UString("A"), UString(), UString(), UString("C1"), UString("C2")));
    // Rows 3 and 7 name the same model in other case.
    EXPECT_FALSE(
        data->IsModelFileChangedByConfigAttr(UString("Valve"), UString(), UString(), UString("S100"), UString("S300")));
    // The same two records as above share a model but differ in their data file, so the two
    // questions have to be asked separately.
    EXPECT_TRUE(
        data->IsDataFileChangedByConfigAttr(UString("Valve"), UString(), UString(), UString("S100"), UString("S300")));
    // The attribute is matched without regard to case, so both values pick the same record.
    EXPECT_FALSE(
        data->IsDataFileChangedByConfigAttr(UString("Valve"), UString(), UString(), UString("S100"), UString("s100")));
    EXPECT_TRUE(
        data->IsModelFileChangedByConfigAttr(UString("Valve"), UString(), UString(), UString("S100"), UString("S999")));

    char* file = nullptr;
    EXPECT_TRUE(data->GetModelFile(0, &file));
    EXPECT_EQ(std::string(file), lib + "/a1.prt");
    SM_free(file);
    EXPECT_TRUE(data->GetDataFile(0, &file));
    EXPECT_EQ(std::string(file), lib + "/a.xlsx");
    SM_free(file);
    // The invalid pointer proves that the call writes null itself. A record without a data file is
    // a success with a null name, not an error.
    file = reinterpret_cast<char*>(1);
    EXPECT_TRUE(data->GetDataFile(1, &file));  // no DATA: no data file
    EXPECT_EQ(file, nullptr);
    // Row 2 names a workbook that does not exist. That raises instead of returning false, and the
    // output stays null.
    Raised missing = RaisedBy([&] { data->GetDataFile(2, &file); });
    EXPECT_EQ(missing.code, 3685261);
    EXPECT_NE(missing.text.find("Cannot find spreadsheet file " + lib + "/missing.xlsx."), std::string::npos)
        << missing.text;
    EXPECT_EQ(file, nullptr);

    // This function returns the error code where the methods above raise it, and on failure it
    // leaves the output alone. The marker value must therefore not be freed until a successful
    // call has replaced it.
    char* out = reinterpret_cast<char*>(1);
    EXPECT_EQ(SHIP_STDPART_UTILS_get_model_file_name(data.get(), UString("Valve"), UString("Nope"), UString(),
                                                     UString(), &out),
              3685261);
    EXPECT_EQ(out, reinterpret_cast<char*>(1));
    EXPECT_EQ(SHIP_STDPART_UTILS_get_model_file_name(data.get(), UString("Valve"), UString("Plug"), UString(),
                                                     UString(), &out),
              0);
    EXPECT_EQ(std::string(out), lib + "/V1.PRT");
    SM_free(out);
}

TEST_F(Registration, ReadingFailuresRaiseWithTheirTexts) {
    EXPECT_EQ(SHIP_STDPART_UTILS_read_ship_no().str(), "100");
    // An emptied default is reported as the text "NULL", not as an empty string.
    PMAN_set_builtin("PMAN_Ship_Number", "");
    EXPECT_EQ(SHIP_STDPART_UTILS_read_ship_no().str(), "NULL");

    struct Case {
        const char* what;
        std::string workbook;
        const char* ship;
        int code;
        std::string text;
    };
    const std::string noConfig = StdPartFx::WriteWorkbookWithoutConfigColumn(folder);
    // A workbook that cannot be opened has its own code, 3685262; one that opens but lacks the
    // ship's rows or a required column gives 3685261.
    const Case cases[] = {
        {"no such ship", workbook, "300", 3685261, "Cannot find registration record for Ship_No=300."},
        {"unreadable", folder + "/absent.xlsx", "100", 3685262, "Cannot open file " + folder + "/absent.xlsx."},
        {"no config column", noConfig, "100", 3685261,
         "Field CONFIG_ATTR_1 is not defined in registration spreadsheet."},
    };
    for (const Case& c : cases) {
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Registration_WIN", c.workbook.c_str());
        UString ship(c.ship);
        // The delete releases the result if the reading unexpectedly succeeds; the code then stays
        // 0 and the comparison below fails.
        Raised r = RaisedBy([&] { delete SHIP_STDPART_UTILS_ReadStdPartRegistrationData(&ship); });
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_NE(r.text.find(c.text), std::string::npos) << c.what << ": " << r.text;
    }
}

}  // namespace
