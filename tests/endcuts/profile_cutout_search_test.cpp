// The profile-parameter text a cutout records for its profile, the test
// whether the profile changed since, and the search of a library cutout
// spreadsheet (built in code) for the row that fits the profile.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/part.h"

using Vemo::UString;
using Vemo::Ship::ProfileCutoutMaker;
using Vemo::Tooling::KRUSpreadsheetData;
using Vemo::Tooling::KRUSpreadSheetCell;

namespace {

std::vector<std::string> Strings(const std::vector<UString>& v) {
    std::vector<std::string> out;
    for (const UString& s : v) out.push_back(s.str());
    return out;
}

// A column of the sheet; "-" stands for an empty cell.
void Column(KRUSpreadsheetData& data, const char* name, const std::vector<const char*>& cells) {
    // Cells are appended in order, so the n-th entries of the columns together make row n. Columns
    // may differ in length, which two cases of the search test rely on.
    auto* p = data.AddParameter(name);
    // The cell text goes through std::string because comparing two const char* would compare
    // addresses, not characters.
    for (const char* c : cells) p->AppendCell(std::string(c) == "-" ? KRUSpreadSheetCell() : KRUSpreadSheetCell(c));
}

struct Search {
    std::vector<std::string> names, values;
    bool touched = false;
};

// Runs one search with the maker's own key titles. The two values are matched to the titles by
// position, so the size has to come before the flange thickness.
Search SearchRows(const KRUSpreadsheetData& data, const char* size, const char* flange) {
    std::vector<UString> titles;
    ProfileCutoutMaker::GetAllProfileCutoutParameterKeyTitles(titles);
    // Both outputs start with a marker, which tells a search that leaves them alone from one that
    // clears them: an empty list also counts as touched, since its size is not 1.
    std::vector<UString> names{UString("untouched")}, values{UString("untouched")};
    ProfileCutoutMaker::FindNewProfileCutoutParametersFromKRUData(&data, titles, {UString(size), UString(flange)},
                                                                  names, values);
    Search s;
    s.names = Strings(names);
    s.values = Strings(values);
    s.touched = !(s.names.size() == 1 && s.names[0] == "untouched");
    return s;
}

TEST(ProfileCutoutText, ParsesTheContextAndEachWellFormedItem) {
    struct Case {
        const char* what;
        const char* text;
        const char* context;
        std::vector<std::string> names, values;
    } cases[] = {
        {"context and two items", "ProfileCutoutContext=Web,VUZ_SIZE=FB200x12,VUZ_FLANGE_THICKNESS=12",
         "ProfileCutoutContext=Web", {"VUZ_SIZE", "VUZ_FLANGE_THICKNESS"}, {"FB200x12", "12"}},
        {"an empty context stays first", ",VUZ_SIZE=HP200x10,VUZ_FLANGE_THICKNESS=", "", {"VUZ_SIZE", "VUZ_FLANGE_THICKNESS"},
         {"HP200x10", ""}},
        {"an item with a second \"=\" is dropped", ",VUZ_SIZE=A=B,VUZ_FLANGE_THICKNESS=10", "",
         {"VUZ_FLANGE_THICKNESS"}, {"10"}},
        {"a \",\" in a value cuts it", ",VUZ_SIZE=L100,10,VUZ_FLANGE_THICKNESS=10", "",
         {"VUZ_SIZE", "VUZ_FLANGE_THICKNESS"}, {"L100", "10"}},
        {"context only", "ProfileCutoutContext=Toe", "ProfileCutoutContext=Toe", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old content shows that an empty context is really written: without that, the cases
        // starting with "," would still hold "stale".
        UString context("stale");
        std::vector<UString> names, values;
        // The text is split at each comma before the "=" is looked at.
        // ",VUZ_SIZE=L100,10,VUZ_FLANGE_THICKNESS=10" gives an empty context, then VUZ_SIZE with
        // L100, then a bare "10" that has no "=" and is dropped, then the flange thickness 10.
        ProfileCutoutMaker::ParseCurrentProfileParameters(UString(c.text), context, names, values);
        EXPECT_EQ(context.str(), c.context);
        EXPECT_EQ(Strings(names), c.names);
        EXPECT_EQ(Strings(values), c.values);
    }
}

// The expected lists hold the fitting row's filled cells under their column titles, in the order
// the columns were added. An empty cell leaves its column out of both lists, so names and values
// stay paired.
TEST(ProfileCutoutSearch, FindsTheFirstRowWhoseKeysFit) {
    struct Case {
        const char* what;
        std::function<void(KRUSpreadsheetData&)> sheet;
        const char* size;
        const char* flange;
        bool found;
        std::vector<std::string> names, values;
    } cases[] = {
        {"size and flange match, case ignored",
         [](KRUSpreadsheetData& d) {
             // Titles and sizes are compared without regard to case, but the result repeats the
             // sheet's own spelling: the search asks for FB200X12 and gets back fb200x12.
             Column(d, "Profile_Size_Ref", {"FB100x10", "fb200x12"});
             Column(d, "profile_flange_thickness_ref", {"10", "12"});
             Column(d, "R", {"20", "30"});
         },
         "FB200X12", "12", true, {"Profile_Size_Ref", "profile_flange_thickness_ref", "R"}, {"fb200x12", "12", "30"}},
        {"an empty size cell fits any profile",
         [](KRUSpreadsheetData& d) {
             Column(d, "Profile_Size_Ref", {"FB100x10", "-"});
             // Row 1 is taken although its flange cell 99 differs from the 11 asked for: with an
             // empty size cell the flange is not compared.
             Column(d, "Profile_Flange_Thickness_Ref", {"10", "99"});
             Column(d, "R", {"20", "40"});
         },
         "HP300x11", "11", true, {"Profile_Flange_Thickness_Ref", "R"}, {"99", "40"}},
        {"an empty flange cell fits once the size matches",
         [](KRUSpreadsheetData& d) {
             Column(d, "Profile_Size_Ref", {"FB100x10", "FB200x12"});
             // Row 0 fails on its size. Row 1 has the right size, and its empty flange cell
             // accepts the 7.
             Column(d, "Profile_Flange_Thickness_Ref", {"10", "-"});
             Column(d, "R", {"20", "50"});
         },
         "FB200x12", "7", true, {"Profile_Size_Ref", "R"}, {"FB200x12", "50"}},
        {"without a size column the flange decides",
         [](KRUSpreadsheetData& d) {
             // The ordinary column comes first here, so the keys must be found by title and not by
             // position, and R also leads the result.
             Column(d, "R", {"20", "60"});
             Column(d, "Profile_Flange_Thickness_Ref", {"10", "12"});
         },
         "anything", "12", true, {"R", "Profile_Flange_Thickness_Ref"}, {"60", "12"}},
        {"neither key column: nothing",
         [](KRUSpreadsheetData& d) { Column(d, "R", {"20"}); }, "FB200x12", "12", false, {}, {}},
        {"no row fits: nothing",
         [](KRUSpreadsheetData& d) {
             Column(d, "Profile_Size_Ref", {"FB100x10"});
             Column(d, "Profile_Flange_Thickness_Ref", {"10"});
         },
         "FB200x12", "12", false, {}, {}},
        {"a short size column is read only up to its own rows",
         [](KRUSpreadsheetData& d) {
             // Row 0 fails on its size. Row 1 has no size cell at all, which counts like an empty
             // one, so the flange 12 decides and R is 70.
             Column(d, "Profile_Size_Ref", {"FB100x10"});
             Column(d, "Profile_Flange_Thickness_Ref", {"10", "12"});
             Column(d, "R", {"20", "70"});
         },
         "FB200x12", "12", true, {"Profile_Flange_Thickness_Ref", "R"}, {"12", "70"}},
        {"the last key column's rows bound the search",
         [](KRUSpreadsheetData& d) {
             Column(d, "Profile_Size_Ref", {"FB100x10", "FB200x12"});
             // The flange column is the last key column and has one row, so the search stops after
             // row 0 and never reaches FB200x12 in row 1.
             Column(d, "Profile_Flange_Thickness_Ref", {"10"});
         },
         "FB200x12", "12", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KRUSpreadsheetData data;
        c.sheet(data);
        Search s = SearchRows(data, c.size, c.flange);
        EXPECT_EQ(s.touched, c.found);
        // When nothing fits, the outputs still hold the marker, so there are no lists to compare.
        if (c.found) {
            EXPECT_EQ(s.names, c.names);
            EXPECT_EQ(s.values, c.values);
        }
    }
}

// Holds a bar whose attributes fit row 1 of the sheet and not row 0, so the value of R tells which
// row a search took: 30 for the bar's present size, 20 for the other.
class ProfileCutoutChange : public ::testing::Test {
protected:
    void SetUp() override {
        PlateFx::NewPart("profile_cutout_change");
        bar = PlateFx::MakeBody([] { return PlateFx::PolygonPrism({{0, 0}, {12, 0}, {12, 200}, {0, 200}}, 1000); });
        // These two strings are what the recorded text is built from and what a recorded text is
        // compared with.
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar, "VUZ_SIZE", "FB200x12");
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar, "VUZ_FLANGE_THICKNESS", "12");
        Column(sheet, "Profile_Size_Ref", {"FB100x10", "FB200x12"});
        Column(sheet, "Profile_Flange_Thickness_Ref", {"10", "12"});
        Column(sheet, "R", {"20", "30"});
    }
    void TearDown() override { PART_close_all(); }
    tag_t bar = NULL_TAG;
    KRUSpreadsheetData sheet;
};

TEST_F(ProfileCutoutChange, TheRecordedTextOfTheProfileItselfIsNoChange) {
    UString text;
    // An empty context still keeps its place, so the text begins with a comma. The parser takes
    // whatever stands before the first comma as the context, and without that comma it would
    // swallow the size.
    ProfileCutoutMaker::ConstructProfileParameters(bar, UString(), text);
    EXPECT_EQ(text.str(), ",VUZ_SIZE=FB200x12,VUZ_FLANGE_THICKNESS=12");
    struct Case {
        const char* what;
        std::string recorded;
        bool found;
    } cases[] = {
        {"the same text", text.str(), false},
        {"the same in other letter case", ",vuz_size=fb200X12,VUZ_FLANGE_THICKNESS=12", false},
        {"another size", ",VUZ_SIZE=FB100x10,VUZ_FLANGE_THICKNESS=10", true},
        {"another context", "ProfileCutoutContext=Web,VUZ_SIZE=FB200x12,VUZ_FLANGE_THICKNESS=12", true},
        {"a value cut at a comma never equals", ",VUZ_SIZE=FB200,x12,VUZ_FLANGE_THICKNESS=12", true},
    };
    // A recorded text counts as changed when its context or one of its values differs, apart from
    // letter case. ",VUZ_SIZE=FB200,x12" is read back as FB200, which is not the bar's FB200x12,
    // so it is reported as a change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vemo::Ship::PROFILECUTOUT_SPREADSHEET_PARAMETERS p;
        p.profileParameters = UString(c.recorded);
        // Only the address is handed over; the sheet belongs to the fixture and outlives p.
        p.spreadsheetData = &sheet;
        p.profileBody = bar;
        ProfileCutoutMaker::FindNewProfileCutoutParameters(p);
        EXPECT_EQ(p.found, c.found);
        if (c.found) {
            // The search keys on the profile's present size, whatever the text lost.
            EXPECT_EQ(Strings(p.names), (std::vector<std::string>{"Profile_Size_Ref", "Profile_Flange_Thickness_Ref", "R"}));
            // The case recorded as FB100x10 would lead to row 0 and R = 20 if the recorded size
            // were used for the search.
            EXPECT_EQ(Strings(p.values), (std::vector<std::string>{"FB200x12", "12", "30"}));
        } else {
            // p is new for each case, so empty names mean that the call added nothing when the
            // profile had not changed.
            EXPECT_TRUE(p.names.empty());
        }
    }
}

}  // namespace
