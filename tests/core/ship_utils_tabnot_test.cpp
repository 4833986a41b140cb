// Tabular notes (made whole or not at all, height, sections, cell texts) and
// dialog enumeration titles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <functional>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_tabnot.h"
#include "ship_fixture.h"
#include "vemo/dialog.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/tabular_note.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// Sets the host's checking level for the scope.
class CheckLevel {
public:
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid afterwards.
    explicit CheckLevel(int level) {
        const char* old = std::getenv("KEELFORM_CHECK_LEVEL");
        m_had = old != nullptr;
        if (m_had) m_old = old;
        setenv("KEELFORM_CHECK_LEVEL", std::to_string(level).c_str(), 1);
    }
    // A variable that was not set before is removed again, not left empty, since the two states
    // differ for whoever reads it.
    ~CheckLevel() {
        if (m_had)
            setenv("KEELFORM_CHECK_LEVEL", m_old.c_str(), 1);
        else
            unsetenv("KEELFORM_CHECK_LEVEL");
    }

private:
    // Tells an unset variable from one set to an empty text; m_old is empty in both cases.
    bool m_had = false;
    std::string m_old;
};

class ShipTabnot : public ::testing::Test {
protected:
    void SetUp() override { m_part = ShipFx::NewPart("tabnot"); }
    void TearDown() override { PART_close_all(); }

    // Builds a note with sections only, without columns or cells, and through the host's own
    // calls. Tests that need cells add them afterwards.
    tag_t NoteOf(const std::vector<double>& heights) {
        tag_t note = TABNOT_create_note();
        for (double h : heights) TABNOT_add_section(note, h);
        return note;
    }
    PART_part* m_part = nullptr;
};

const TABNOT_section_prefs_s kBorders{5, 0.7};
const TABNOT_cell_prefs_s kText{3.5, 2, TABNOT_ALIGN_CENTER};

// Columns are passed before rows, but the cells come back as rows of columns: 3 and 2 give two
// vectors of three tags. Besides the layout, the test pins down what is logged as changed, in
// which order, and how often displays are regenerated.
TEST_F(ShipTabnot, CreatedNoteHasTheRowsOfCellsItWasAskedFor) {
    // Compared again after the call: any undo mark set while the note is made must be gone by
    // then.
    int marks = UNDO_ZAN_ask_mark_count();
    // The leftover 99 must disappear, as the cells are written in place of the old contents.
    std::vector<std::vector<tag_t>> cells{{99}};
    tag_t note = SHIP_CreateTabnot(Math::Point3{10, 20, 0}, 3, 2, 40.0, 8.0, kBorders, kText, cells);
    ASSERT_NE(note, NULL_TAG);
    EXPECT_EQ(TABNOT_ask_notes(m_part), std::vector<tag_t>{note});
    EXPECT_EQ(UNDO_ZAN_ask_mark_count(), marks);
    ASSERT_EQ(cells.size(), 2u);
    std::vector<tag_t> logged;
    for (int r = 0; r < 2; ++r) {
        ASSERT_EQ(cells[r].size(), 3u) << r;
        EXPECT_EQ(TABNOT_ask_section_height(TABNOT_ask_section(note, r)), 8.0);
        for (int c = 0; c < 3; ++c) {
            tag_t cell = cells[r][c];
            EXPECT_EQ(cell, TABNOT_ask_cell_at(note, r, c));
            TABNOT_cell_prefs_s p = TABNOT_ask_cell_prefs(cell);
            EXPECT_EQ(p.text_height, kText.text_height);
            EXPECT_EQ(p.text_color, kText.text_color);
            EXPECT_EQ(p.alignment, kText.alignment);
            // One regeneration per cell shows that the display is built once, after the
            // preferences are set, and not after each change.
            EXPECT_EQ(TABNOT_ask_cell_regenerations(cell), 1);
            logged.push_back(cell);
        }
    }
    EXPECT_EQ(TABNOT_ask_changed_cells(note), logged);
    // The expected log order is the note, then the columns from left to right, then the sections
    // from the top. The comparison is exact, so logging them in another order fails here.
    std::vector<tag_t> objects{note};
    for (int c = 0; c < 3; ++c) {
        objects.push_back(TABNOT_ask_column(note, c));
        EXPECT_EQ(TABNOT_ask_column_width(TABNOT_ask_column(note, c)), 40.0);
    }
    for (int r = 0; r < 2; ++r) objects.push_back(TABNOT_ask_section(note, r));
    EXPECT_EQ(TABNOT_ask_changed_objects(note), objects);
    double origin[3];
    TABNOT_ask_origin(note, origin);
    EXPECT_EQ(std::vector<double>(origin, origin + 3), (std::vector<double>{10, 20, 0}));
    EXPECT_EQ(TABNOT_ask_section_prefs(note).border_color, 5);
    EXPECT_EQ(TABNOT_ask_section_prefs(note).border_width, 0.7);
    EXPECT_EQ(TABNOT_ask_note_regenerations(note), 1);
}

// Counts of zero or less are no error: the result is null and the cells are emptied, but nothing
// is logged. This sets them apart from the failures in the next test.
TEST_F(ShipTabnot, NoteWithoutRowsOrColumnsIsNotMade) {
    struct Case {
        const char* what;
        int columns, rows;
    } cases[] = {{"no rows", 3, 0}, {"no columns", 0, 2}, {"negative rows", 2, -1}};
    for (const Case& c : cases) {
        Error::ClearSystemLog();
        std::vector<std::vector<tag_t>> cells{{7, 8}};
        EXPECT_EQ(SHIP_CreateTabnot(Math::Point3{}, c.columns, c.rows, 10.0, 5.0, kBorders, kText, cells), NULL_TAG)
            << c.what;
        EXPECT_TRUE(cells.empty()) << c.what;
        EXPECT_TRUE(TABNOT_ask_notes(m_part).empty()) << c.what;
        EXPECT_TRUE(Error::AskSystemLog().empty()) << c.what;
    }
}

// Each case passes valid counts and one bad value, so the creation fails with a host error. The
// half-made note must go, the undo marks must be back at their old number, the cells must be empty
// and the log must hold one entry.
TEST_F(ShipTabnot, AFailureLeavesNothingAndIsLogged) {
    // A NaN compares false with everything, so a check such as width < 0 would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double width, height;
        TABNOT_section_prefs_s sections;
        TABNOT_cell_prefs_s text;
        int code;
    } cases[] = {
        {"negative row height", 10.0, -1.0, kBorders, kText, TABNOT_ERR_BAD_HEIGHT},
        {"column width not a number", nan, 5.0, kBorders, kText, TABNOT_ERR_BAD_WIDTH},
        {"cell alignment out of range", 10.0, 5.0, kBorders, {3.5, 2, 9}, TABNOT_ERR_BAD_PREFS},
        {"negative border width", 10.0, 5.0, {1, -0.5}, kText, TABNOT_ERR_BAD_PREFS},
    };
    for (const Case& c : cases) {
        Error::ClearSystemLog();
        int marks = UNDO_ZAN_ask_mark_count();
        std::vector<std::vector<tag_t>> cells{{7}};
        EXPECT_EQ(SHIP_CreateTabnot(Math::Point3{}, 2, 2, c.width, c.height, c.sections, c.text, cells), NULL_TAG)
            << c.what;
        EXPECT_TRUE(cells.empty()) << c.what;
        EXPECT_TRUE(TABNOT_ask_notes(m_part).empty()) << c.what;
        EXPECT_EQ(UNDO_ZAN_ask_mark_count(), marks) << c.what;
        std::vector<std::string> log = Error::AskSystemLog();
        ASSERT_EQ(log.size(), 1u) << c.what;
        std::string tail = ", error " + std::to_string(c.code) + ":\n  " + ERROR_decode(c.code) + "\n";
        // With position 0, rfind matches only at the very start of the entry. The code and its
        // decoded text are looked for anywhere after that, so the file name and line in between
        // may change.
        EXPECT_EQ(log[0].rfind("File ", 0), 0u) << log[0];
        EXPECT_NE(log[0].find(tail), std::string::npos) << log[0];
    }
}

TEST_F(ShipTabnot, HeightIsTheSumOfTheSectionsInOrder) {
    struct Case {
        const char* what;
        std::vector<double> heights;
        double height;
    } cases[] = {
        {"no sections", {}, 0.0},
        {"one section", {12.5}, 12.5},
        {"several sections", {10.0, 7.5, 0.0, 2.25}, 19.75},
        // Added in order the small sections vanish in the rounding of the
        // large one; added the other way round they would not.
        {"order of the sum", {1e16, 1.0, 1.0}, 1e16},
    };
    for (const Case& c : cases) {
        tag_t note = NoteOf(c.heights);
        // The comparison is exact. Doubles near 1e16 lie 2 apart, so 1e16 + 1 rounds back to 1e16,
        // twice over; summed from the end, 1 + 1 + 1e16 would give 1e16 + 2. The plain case is 10
        // + 7.5 + 0 + 2.25 = 19.75.
        EXPECT_EQ(SHIP_TabnotAskHeight(note), c.height) << c.what;
        // A section of zero height adds nothing to the sum but still counts, so that note has four
        // sections.
        ASSERT_EQ(SHIP_TabnotAskNumSections(note), static_cast<int>(c.heights.size())) << c.what;
    }
}

TEST_F(ShipTabnot, SectionsAreCountedFromZeroInTheOrderTheyWereAdded) {
    tag_t note = NoteOf({});
    tag_t first = TABNOT_add_section(note, 3.0);
    tag_t second = TABNOT_add_section(note, 4.0);
    EXPECT_EQ(SHIP_TabnotAskIthSection(note, 0), first);
    EXPECT_EQ(SHIP_TabnotAskIthSection(note, 1), second);
    EXPECT_EQ(TABNOT_ask_section_height(SHIP_TabnotAskIthSection(note, 1)), 4.0);
    // One step past either end of the valid range 0 to 1. In a note without sections index 0 is
    // already outside, as the check after this loop shows.
    for (int outside : {-1, 2})
        EXPECT_EQ(ShipFx::CodeOf([&] { SHIP_TabnotAskIthSection(note, outside); }), OM_ERR_INDEX_OUT_OF_RANGE)
            << outside;
    EXPECT_EQ(ShipFx::CodeOf([&] { SHIP_TabnotAskIthSection(NoteOf({}), 0); }), OM_ERR_INDEX_OUT_OF_RANGE);
}

TEST_F(ShipTabnot, SettingACellTextLogsTheCellAndRegeneratesItsDisplay) {
    tag_t note = NoteOf({5.0});
    tag_t section = SHIP_TabnotAskIthSection(note, 0);
    tag_t cell = TABNOT_add_cell(section), other = TABNOT_add_cell(section);
    // Writes this text through the host directly, which neither logs the cell nor refreshes its
    // display. The checks at the end use it to show that both come from the module, and for the
    // given cell only.
    TABNOT_set_cell_text(other, "kept");
    EXPECT_TRUE(TABNOT_ask_changed_cells(note).empty());

    // The two escaped bytes are the letter Æ in UTF-8, so the text must pass through the
    // conversion without loss.
    SHIP_TabnotSetCellText("Frame 12 \xc3\x86", cell);
    EXPECT_EQ(TABNOT_ask_cell_text(cell).str(), "Frame 12 \xc3\x86");
    EXPECT_EQ(TABNOT_ask_cell_display_text(cell).str(), "Frame 12 \xc3\x86");
    EXPECT_EQ(TABNOT_ask_cell_regenerations(cell), 1);
    EXPECT_EQ(TABNOT_ask_changed_cells(note), std::vector<tag_t>{cell});

    // A second change regenerates again; the log names the cell once.
    SHIP_TabnotSetCellText(nullptr, cell);
    EXPECT_EQ(TABNOT_ask_cell_text(cell).str(), "");
    EXPECT_EQ(TABNOT_ask_cell_display_text(cell).str(), "");
    EXPECT_EQ(TABNOT_ask_cell_regenerations(cell), 2);
    EXPECT_EQ(TABNOT_ask_changed_cells(note), std::vector<tag_t>{cell});

    // The other cell's text changed without the module: not shown, not logged.
    EXPECT_EQ(TABNOT_ask_cell_display_text(other).str(), "");
    EXPECT_EQ(TABNOT_ask_cell_regenerations(other), 0);
}

// With checking on, a tag of the wrong class is refused before the host is asked, always with the
// same code. With checking off the call reaches the host, which refuses it with a code of its own.
TEST_F(ShipTabnot, TagsOfTheWrongClassFailTheCheckWhenCheckingIsOn) {
    tag_t note = NoteOf({1.0});
    tag_t section = TABNOT_ask_section(note, 0);
    tag_t cell = TABNOT_add_cell(section);
    struct Case {
        const char* what;
        // Kept as a callable because each case runs twice, once at each checking level. The level
        // must therefore be read anew and not just once per process.
        std::function<void()> call;
        int uncheckedCode;  // the host's own refusal without checking
    } cases[] = {
        {"height of a section", [&] { SHIP_TabnotAskHeight(section); }, TABNOT_ERR_NOT_NOTE},
        {"section of a cell", [&] { SHIP_TabnotAskIthSection(cell, 0); }, TABNOT_ERR_NOT_NOTE},
        {"count of a part", [&] { SHIP_TabnotAskNumSections(OM_ask_object_tag(m_part)); }, TABNOT_ERR_NOT_NOTE},
        {"text of a note", [&] { SHIP_TabnotSetCellText("x", note); }, TABNOT_ERR_NOT_CELL},
        {"text of a section", [&] { SHIP_TabnotSetCellText("x", section); }, TABNOT_ERR_NOT_CELL},
    };
    for (const Case& c : cases) {
        {
            // The inner braces restore the setting before the next CheckLevel is made, so that one
            // saves the original value and not the 1 set here.
            CheckLevel on(1);
            EXPECT_EQ(ShipFx::CodeOf(c.call), OM_ERR_WRONG_CLASS) << c.what;
        }
        CheckLevel off(0);
        EXPECT_EQ(ShipFx::CodeOf(c.call), c.uncheckedCode) << c.what;
    }
    // Nothing was written by the refused calls.
    EXPECT_TRUE(TABNOT_ask_changed_cells(note).empty());
    // A tag of the right class passes with checking on, so the refusals above come from the class
    // and not from the level.
    CheckLevel on(1);
    EXPECT_EQ(SHIP_TabnotAskHeight(note), 1.0);
}

// The result is 1 when nothing was done and 0 when titles were set. An empty vector leaves the old
// titles standing; it doesn't clear them.
TEST(ShipEnumTitles, NullEnumerationOrNoStringsChangeNothing) {
    EXPECT_EQ(SHIP_UTILS_SetEnumTitlesByUStringVector(nullptr, {"a", "b"}), 1);
    DIALOG_enumeration enumeration({"Keep", "These"});
    EXPECT_EQ(SHIP_UTILS_SetEnumTitlesByUStringVector(&enumeration, {}), 1);
    EXPECT_EQ(enumeration.AskMemberTitles(), (std::vector<UString>{"Keep", "These"}));
}

TEST(ShipEnumTitles, TitlesAreSetInVectorOrderAndTheConvertedTextsFreed) {
    DIALOG_enumeration enumeration({"Old"});
    // Counted before the call and compared after it: each text converted for the dialog must be
    // freed again once the titles are set.
    std::size_t blocks = SM_ask_live_count();
    // Four titles replace a single old one, so the number of members follows the vector. The empty
    // title keeps its place, and the last one begins with Ø in UTF-8.
    std::vector<UString> titles{"Inboard", "Outboard", "", "\xc3\x98vre"};
    EXPECT_EQ(SHIP_UTILS_SetEnumTitlesByUStringVector(&enumeration, titles), 0);
    EXPECT_EQ(enumeration.AskMemberTitles(), titles);
    EXPECT_EQ(enumeration.AskMemberTitle(1).str(), "Outboard");
    EXPECT_EQ(SM_ask_live_count(), blocks);
}

}  // namespace
