// Tabular notes as objects of the part: undone with it and loaded back from
// its file with their columns, sections, cells, texts, displays, preferences
// and log; the grid of cells kept whichever of rows and columns comes first.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <limits>
#include <string>

#include "../part/error_code.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/object.h"
#include "vemo/tabular_note.h"

namespace {

// Starts each test with an empty metric part, so a test that lists the notes of the part finds
// only its own.
class TabularNote : public ::testing::Test {
protected:
    void SetUp() override {
        // Closes whatever an earlier test in the same process left open, for instance after a
        // failed assertion.
        PART_close_all();
        // One file per test and process: ctest runs the tests side by side.
        m_path = ::testing::TempDir() + "drafting_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                 std::to_string(::getpid()) + ".prt";
        std::remove(m_path.c_str());
        m_part = PART_create_part(m_path.c_str(), PART_UNITS_METRIC);
    }
    void TearDown() override {
        // The part must be closed before its file is removed. Tests that do not save leave no
        // file, and that failure is ignored.
        PART_close_all();
        std::remove(m_path.c_str());
    }
    std::string m_path;
    Vemo::PART_part* m_part = nullptr;
};

TEST_F(TabularNote, UndoTakesBackSectionsTextsDisplaysAndTheLog) {
    tag_t note = TABNOT_create_note();
    tag_t section = TABNOT_add_section(note, 8.0);
    tag_t cell = TABNOT_add_cell(section);
    TABNOT_set_cell_text(cell, "before");
    // Copies the text into the display and brings the cell's count to 1, the state undo has to
    // restore.
    TABNOT_regenerate_cell(cell);

    // The edits after the mark touch four things that undo must take back together: the sections,
    // the text, the log and the display.
    int mark = UNDO_ZAN_set_mark(0, "edit");
    TABNOT_add_section(note, 2.0);
    TABNOT_set_cell_text(cell, "after");
    TABNOT_log_cell_change(cell);
    // Brings the display to "after" and the count to 2. Both must fall back, since the count is
    // undone like any other data.
    TABNOT_regenerate_cell(cell);
    UNDO_ZAN_undo_to_mark(mark, "edit");

    EXPECT_EQ(TABNOT_ask_num_sections(note), 1);
    EXPECT_EQ(TABNOT_ask_cell_text(cell).str(), "before");
    EXPECT_EQ(TABNOT_ask_cell_display_text(cell).str(), "before");
    EXPECT_EQ(TABNOT_ask_cell_regenerations(cell), 1);
    EXPECT_TRUE(TABNOT_ask_changed_cells(note).empty());
}

TEST_F(TabularNote, SavedNotesLoadBackWhole) {
    tag_t note = TABNOT_create_note();
    // This section stays without cells and has another height, so the two sections cannot be
    // confused after loading.
    TABNOT_add_section(note, 4.5);
    tag_t section = TABNOT_add_section(note, 6.0);
    // The first cell is left empty, so the text of the second shows that the cells keep their
    // order in the file.
    TABNOT_add_cell(section);
    tag_t cell = TABNOT_add_cell(section);
    TABNOT_set_cell_text(cell, "Deck 3");
    TABNOT_log_cell_change(cell);
    TABNOT_regenerate_cell(cell);

    PART_save(m_part);
    PART_close_all();
    Vemo::PART_part* loaded = PART_open(m_path.c_str());
    std::vector<tag_t> notes = TABNOT_ask_notes(loaded);
    ASSERT_EQ(notes.size(), 1u);
    ASSERT_EQ(TABNOT_ask_num_sections(notes[0]), 2);
    EXPECT_EQ(TABNOT_ask_section_height(TABNOT_ask_section(notes[0], 0)), 4.5);
    tag_t loadedSection = TABNOT_ask_section(notes[0], 1);
    EXPECT_EQ(TABNOT_ask_note_of_section(loadedSection), notes[0]);
    std::vector<tag_t> cells = TABNOT_ask_cells(loadedSection);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(TABNOT_ask_section_of_cell(cells[1]), loadedSection);
    EXPECT_EQ(TABNOT_ask_cell_text(cells[1]).str(), "Deck 3");
    EXPECT_EQ(TABNOT_ask_cell_display_text(cells[1]).str(), "Deck 3");
    EXPECT_EQ(TABNOT_ask_cell_text(cells[0]).str(), "");
    // The log must name the cell as it is known in the loaded part, hence the comparison with a
    // tag just read from it.
    EXPECT_EQ(TABNOT_ask_changed_cells(notes[0]), std::vector<tag_t>{cells[1]});
    TABNOT_clear_log(notes[0]);
    EXPECT_TRUE(TABNOT_ask_changed_cells(notes[0]).empty());
}

TEST_F(TabularNote, EveryRowHasACellPerColumnWhicheverComesFirst) {
    tag_t note = TABNOT_create_note();
    // Rows and columns are added in turn. The left column gives the first row one cell, the second
    // row starts with one for that column, and the right column brings both rows to two.
    tag_t first = TABNOT_add_section(note, 5.0);
    tag_t left = TABNOT_add_column(note, 20.0);
    tag_t second = TABNOT_add_section(note, 6.0);
    tag_t right = TABNOT_add_column(note, 30.0);
    ASSERT_EQ(TABNOT_ask_num_columns(note), 2);
    EXPECT_EQ(TABNOT_ask_column(note, 0), left);
    EXPECT_EQ(TABNOT_ask_column(note, 1), right);
    EXPECT_EQ(TABNOT_ask_column_width(right), 30.0);
    EXPECT_EQ(TABNOT_ask_note_of_column(left), note);
    for (tag_t row : {first, second}) {
        std::vector<tag_t> cells = TABNOT_ask_cells(row);
        ASSERT_EQ(cells.size(), 2u);
        int r = row == first ? 0 : 1;
        for (int c = 0; c < 2; ++c) {
            // The lookup by row and column and the row's own list must give the same tags in the
            // same order.
            EXPECT_EQ(TABNOT_ask_cell_at(note, r, c), cells[c]);
            EXPECT_EQ(TABNOT_ask_section_of_cell(cells[c]), row);
        }
    }
    // With two rows and two columns the valid indexes are 0 and 1, so 2 is the first one past the
    // end in either direction.
    EXPECT_EQ(CodeOf([&] { TABNOT_ask_cell_at(note, 2, 0); }), OM_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(CodeOf([&] { TABNOT_ask_cell_at(note, 0, 2); }), OM_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(CodeOf([&] { TABNOT_ask_column(note, -1); }), OM_ERR_INDEX_OUT_OF_RANGE);
}

TEST_F(TabularNote, TheChangeLogTakesEveryKindOnceInOrder) {
    tag_t note = TABNOT_create_note();
    tag_t column = TABNOT_add_column(note, 10.0);
    tag_t row = TABNOT_add_section(note, 4.0);
    tag_t cell = TABNOT_ask_cell_at(note, 0, 0);
    // Seven calls name four objects. The repeats of row, note and cell add nothing and do not move
    // the earlier entries.
    for (tag_t t : {note, column, row, cell, row, note, cell}) TABNOT_log_change(t);
    EXPECT_EQ(TABNOT_ask_changed_objects(note), (std::vector<tag_t>{note, column, row}));
    // Cells are listed apart from the other kinds, so the cell is missing from the list above.
    EXPECT_EQ(TABNOT_ask_changed_cells(note), std::vector<tag_t>{cell});
    EXPECT_EQ(CodeOf([&] { TABNOT_log_change(NULL_TAG); }), TABNOT_ERR_NOT_LOGGABLE);
    // The row was accepted by the general call above; this one takes cells only.
    EXPECT_EQ(CodeOf([&] { TABNOT_log_cell_change(row); }), TABNOT_ERR_NOT_CELL);
    TABNOT_clear_log(note);
    EXPECT_TRUE(TABNOT_ask_changed_objects(note).empty());
    EXPECT_TRUE(TABNOT_ask_changed_cells(note).empty());
}

TEST_F(TabularNote, RegeneratingTheNoteShowsEveryCell) {
    tag_t note = TABNOT_create_note();
    TABNOT_add_column(note, 10.0);
    TABNOT_add_column(note, 10.0);
    TABNOT_add_section(note, 4.0);
    TABNOT_set_cell_text(TABNOT_ask_cell_at(note, 0, 1), "B1");
    // Setting a text leaves the display as it was until something regenerates the cell.
    EXPECT_EQ(TABNOT_ask_cell_display_text(TABNOT_ask_cell_at(note, 0, 1)).str(), "");
    TABNOT_regenerate_note(note);
    EXPECT_EQ(TABNOT_ask_cell_display_text(TABNOT_ask_cell_at(note, 0, 1)).str(), "B1");
    // The cell without text is regenerated too. The note keeps a count of its own, checked next.
    EXPECT_EQ(TABNOT_ask_cell_regenerations(TABNOT_ask_cell_at(note, 0, 0)), 1);
    EXPECT_EQ(TABNOT_ask_note_regenerations(note), 1);
}

// Displaying redraws what the log names, the whole note once its shape
// changed, and empties the log: a second display redraws nothing.
TEST_F(TabularNote, DisplayRedrawsWhatTheLogNamesOnce) {
    tag_t note = TABNOT_create_note();
    TABNOT_add_column(note, 10.0);
    TABNOT_add_column(note, 10.0);
    tag_t row = TABNOT_add_section(note, 4.0);
    tag_t a = TABNOT_ask_cell_at(note, 0, 0), b = TABNOT_ask_cell_at(note, 0, 1);
    TABNOT_set_cell_text(a, "Distance");
    TABNOT_set_cell_text(b, "Height");
    // Both texts were changed but only b is logged, so the first display must leave a blank.
    TABNOT_log_cell_change(b);
    TABNOT_display(note);
    EXPECT_EQ(TABNOT_ask_cell_display_text(a).str(), "");
    EXPECT_EQ(TABNOT_ask_cell_display_text(b).str(), "Height");
    // Redrawing single logged cells does not count as regenerating the note.
    EXPECT_EQ(TABNOT_ask_note_regenerations(note), 0);
    EXPECT_TRUE(TABNOT_ask_changed_cells(note).empty());
    TABNOT_display(note);
    // The log was empty at the second display, so the count stays at 1.
    EXPECT_EQ(TABNOT_ask_cell_regenerations(b), 1);
    // A logged row, unlike a logged cell, has the whole note regenerated. That is how a finally
    // shows its text although it was never logged.
    TABNOT_log_change(row);
    TABNOT_display(note);
    EXPECT_EQ(TABNOT_ask_cell_display_text(a).str(), "Distance");
    EXPECT_EQ(TABNOT_ask_note_regenerations(note), 1);
    EXPECT_TRUE(TABNOT_ask_changed_objects(note).empty());
    EXPECT_EQ(CodeOf([&] { TABNOT_display(row); }), TABNOT_ERR_NOT_NOTE);
    // Sections are what features keep of a table; both answer as tables.
    int type = 0, subtype = -1;
    OBJ_ask_type_and_subtype(row, &type, &subtype);
    EXPECT_EQ(type, TABNOT_OBJECT_TYPE);
    EXPECT_EQ(subtype, TABNOT_SECTION_SUBTYPE);
    OBJ_ask_type_and_subtype(note, &type, &subtype);
    EXPECT_EQ(subtype, TABNOT_NOTE_SUBTYPE);
}

TEST_F(TabularNote, UndoTakesBackColumnsAndTheirCells) {
    tag_t note = TABNOT_create_note();
    tag_t row = TABNOT_add_section(note, 4.0);
    int mark = UNDO_ZAN_set_mark(0, "column");
    TABNOT_add_column(note, 12.0);
    TABNOT_log_change(note);
    // The cell exists because the new column met an existing row. Its preferences are changed
    // after the mark too, so undo has to cope with a change to an object it also removes.
    TABNOT_set_cell_prefs(TABNOT_ask_cell_at(note, 0, 0), TABNOT_cell_prefs_s{2.5, 3, TABNOT_ALIGN_RIGHT});
    UNDO_ZAN_undo_to_mark(mark, "column");
    EXPECT_EQ(TABNOT_ask_num_columns(note), 0);
    // The row is older than the mark and stays, but it must lose the cell the column gave it.
    EXPECT_TRUE(TABNOT_ask_cells(row).empty());
    EXPECT_TRUE(TABNOT_ask_changed_objects(note).empty());
}

TEST_F(TabularNote, OriginAndPreferencesLoadBack) {
    const double origin[3] = {100, 50, 0};
    tag_t note = TABNOT_create_note_at(origin, TABNOT_section_prefs_s{4, 0.5});
    TABNOT_add_column(note, 25.0);
    TABNOT_add_section(note, 7.0);
    TABNOT_set_cell_prefs(TABNOT_ask_cell_at(note, 0, 0), TABNOT_cell_prefs_s{2.5, 3, TABNOT_ALIGN_CENTER});
    // Regenerating the note does not empty the log, unlike displaying it: the entry is still
    // expected after loading.
    TABNOT_log_change(note);
    TABNOT_regenerate_note(note);

    PART_save(m_part);
    PART_close_all();
    std::vector<tag_t> notes = TABNOT_ask_notes(PART_open(m_path.c_str()));
    ASSERT_EQ(notes.size(), 1u);
    tag_t loaded = notes[0];
    double o[3];
    TABNOT_ask_origin(loaded, o);
    EXPECT_EQ(std::vector<double>(o, o + 3), std::vector<double>(origin, origin + 3));
    TABNOT_section_prefs_s sp = TABNOT_ask_section_prefs(loaded);
    EXPECT_EQ(sp.border_color, 4);
    EXPECT_EQ(sp.border_width, 0.5);
    ASSERT_EQ(TABNOT_ask_num_columns(loaded), 1);
    EXPECT_EQ(TABNOT_ask_column_width(TABNOT_ask_column(loaded, 0)), 25.0);
    TABNOT_cell_prefs_s cp = TABNOT_ask_cell_prefs(TABNOT_ask_cell_at(loaded, 0, 0));
    EXPECT_EQ(cp.text_height, 2.5);
    EXPECT_EQ(cp.text_color, 3);
    EXPECT_EQ(cp.alignment, TABNOT_ALIGN_CENTER);
    // The log entry refers to the note itself and has to lead to the loaded note.
    EXPECT_EQ(TABNOT_ask_changed_objects(loaded), std::vector<tag_t>{loaded});
    EXPECT_EQ(TABNOT_ask_note_regenerations(loaded), 1);
}

TEST_F(TabularNote, RefusesBadWidthsAndPreferences) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    tag_t note = TABNOT_create_note();
    tag_t row = TABNOT_add_section(note, 1.0);
    TABNOT_add_column(note, 1.0);
    tag_t cell = TABNOT_ask_cell_at(note, 0, 0);
    // Not-a-number compares false with everything, so a test for values below zero would let it
    // through; infinity would pass one too.
    for (double bad : {-1.0, nan, inf})
        EXPECT_EQ(CodeOf([&] { TABNOT_add_column(note, bad); }), TABNOT_ERR_BAD_WIDTH) << bad;
    EXPECT_EQ(TABNOT_ask_num_columns(note), 1);
    // A refused column must not leave a cell behind in the existing row either.
    EXPECT_EQ(TABNOT_ask_cells(row).size(), 1u);
    const double origin[3] = {0, 0, 0};
    struct SectionCase {
        const char* what;
        TABNOT_section_prefs_s prefs;
    } sections[] = {{"negative colour", {-1, 0.0}}, {"negative width", {1, -0.1}}, {"width nan", {1, nan}}};
    for (const SectionCase& c : sections)
        EXPECT_EQ(CodeOf([&] { TABNOT_create_note_at(origin, c.prefs); }), TABNOT_ERR_BAD_PREFS) << c.what;
    struct CellCase {
        const char* what;
        TABNOT_cell_prefs_s prefs;
    } cells[] = {{"negative height", {-2.0, 1, TABNOT_ALIGN_LEFT}},
                 {"infinite height", {inf, 1, TABNOT_ALIGN_LEFT}},
                 {"negative colour", {2.0, -1, TABNOT_ALIGN_LEFT}},
                 {"alignment past right", {2.0, 1, TABNOT_ALIGN_RIGHT + 1}},
                 {"alignment before left", {2.0, 1, -1}}};
    // Each case has one bad value. The alignments tried lie one step outside the range on either
    // side.
    for (const CellCase& c : cells)
        EXPECT_EQ(CodeOf([&] { TABNOT_set_cell_prefs(cell, c.prefs); }), TABNOT_ERR_BAD_PREFS) << c.what;
    // After five refusals the cell still has the default height, so nothing was stored before the
    // check failed.
    EXPECT_EQ(TABNOT_ask_cell_prefs(cell).text_height, TABNOT_cell_prefs_s().text_height);
    // Only the note made at the start may exist; the refused creations must not add any.
    EXPECT_EQ(TABNOT_ask_notes(m_part).size(), 1u);
    EXPECT_EQ(CodeOf([&] { TABNOT_ask_column_width(note); }), TABNOT_ERR_NOT_COLUMN);
}

TEST_F(TabularNote, RefusesTagsOfOtherKindsAndBadHeights) {
    tag_t note = TABNOT_create_note();
    tag_t section = TABNOT_add_section(note, 1.0);
    // The tags are of live objects of the same family, so each call has to check the exact kind
    // and not merely that the tag is valid.
    EXPECT_EQ(CodeOf([&] { TABNOT_ask_num_sections(section); }), TABNOT_ERR_NOT_NOTE);
    EXPECT_EQ(CodeOf([&] { TABNOT_add_cell(note); }), TABNOT_ERR_NOT_SECTION);
    EXPECT_EQ(CodeOf([&] { TABNOT_regenerate_cell(section); }), TABNOT_ERR_NOT_CELL);
    EXPECT_EQ(CodeOf([&] { TABNOT_log_cell_change(NULL_TAG); }), TABNOT_ERR_NOT_CELL);
    for (double bad : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(CodeOf([&] { TABNOT_add_section(note, bad); }), TABNOT_ERR_BAD_HEIGHT) << bad;
    // The single section is the valid one from the start.
    EXPECT_EQ(TABNOT_ask_num_sections(note), 1);
    // Compares the whole message, so rewording it means changing this line as well.
    EXPECT_STREQ(ERROR_decode(TABNOT_ERR_NOT_CELL), "The object is not a cell of a tabular note");
}

}  // namespace
