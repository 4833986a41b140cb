// Tabular notes as objects of the part: undone with it and loaded back from
// its file with their sections, cells, texts, displays and log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <limits>
#include <string>

#include "../part/error_code.h"
#include "vemo/error.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/tabular_note.h"

namespace {

class TabularNote : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        // One file per test and process: ctest runs the tests side by side.
        m_path = ::testing::TempDir() + "drafting_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                 std::to_string(::getpid()) + ".prt";
        std::remove(m_path.c_str());
        m_part = PART_create_part(m_path.c_str(), PART_UNITS_METRIC);
    }
    void TearDown() override {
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
    TABNOT_regenerate_cell(cell);

    int mark = UNDO_ZAN_set_mark(0, "edit");
    TABNOT_add_section(note, 2.0);
    TABNOT_set_cell_text(cell, "after");
    TABNOT_log_cell_change(cell);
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
    TABNOT_add_section(note, 4.5);
    tag_t section = TABNOT_add_section(note, 6.0);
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
    EXPECT_EQ(TABNOT_ask_changed_cells(notes[0]), std::vector<tag_t>{cells[1]});
    TABNOT_clear_log(notes[0]);
    EXPECT_TRUE(TABNOT_ask_changed_cells(notes[0]).empty());
}

TEST_F(TabularNote, RefusesTagsOfOtherKindsAndBadHeights) {
    tag_t note = TABNOT_create_note();
    tag_t section = TABNOT_add_section(note, 1.0);
    EXPECT_EQ(CodeOf([&] { TABNOT_ask_num_sections(section); }), TABNOT_ERR_NOT_NOTE);
    EXPECT_EQ(CodeOf([&] { TABNOT_add_cell(note); }), TABNOT_ERR_NOT_SECTION);
    EXPECT_EQ(CodeOf([&] { TABNOT_regenerate_cell(section); }), TABNOT_ERR_NOT_CELL);
    EXPECT_EQ(CodeOf([&] { TABNOT_log_cell_change(NULL_TAG); }), TABNOT_ERR_NOT_CELL);
    for (double bad : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(CodeOf([&] { TABNOT_add_section(note, bad); }), TABNOT_ERR_BAD_HEIGHT) << bad;
    EXPECT_EQ(TABNOT_ask_num_sections(note), 1);
    EXPECT_STREQ(ERROR_decode(TABNOT_ERR_NOT_CELL), "The object is not a cell of a tabular note");
}

}  // namespace
