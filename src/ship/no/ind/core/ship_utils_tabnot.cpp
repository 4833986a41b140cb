/*
 * Builds tabular notes for drawings inside an undo mark, and measures, queries and edits notes
 * that exist already. Creation adds the columns and rows first, then fetches and prepares the
 * cells, and regenerates the note once at the end; an error takes everything back to the mark.
 * Each row is added as a section of the note, which is what the height and section queries walk.
 * Those queries and the text setter pass their tag through one shared class check. Nothing is kept
 * between calls.
 */
#include "ship/no/ind/core/ship_utils_tabnot.h"

#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/om_undo.h"
#include "vemo/om_object.h"
#include "vemo/tabular_note.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

namespace {

// Wrong tags are a caller's fault worth stopping at while checking; without
// checking the host's own calls still refuse them.
tag_t Checked(tag_t tag, int classId, int line) {
    // The line comes from the caller, so a failed check names the function that was given the tag
    // and not this helper.
    return RDEBUG_ask_check_level() > 0 ? OM_check_tag_class(__FILE__, line, tag, classId) : tag;
}

const char* const kMarkName = "create tabular note";

}  // namespace

tag_t SHIP_CreateTabnot(const Math::Point3& origin, int columns, int rows, double columnWidth, double rowHeight,
                        const TABNOT_section_prefs_s& sectionPrefs, const TABNOT_cell_prefs_s& cellPrefs,
                        std::vector<std::vector<tag_t>>& cells) {
    // Cleared before the size test, so the early return leaves no old cell tags behind. The mark
    // is set only after that test.
    cells.clear();
    if (columns <= 0 || rows <= 0) return NULL_TAG;
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, kMarkName);
    try {
        const double at[3] = {origin.x, origin.y, origin.z};
        tag_t note = TABNOT_create_note_at(at, sectionPrefs);
        TABNOT_log_change(note);
        for (int c = 0; c < columns; ++c) TABNOT_log_change(TABNOT_add_column(note, columnWidth));
        for (int r = 0; r < rows; ++r) TABNOT_log_change(TABNOT_add_section(note, rowHeight));
        // Cells are asked for once every column and row exists. With 3 columns and 2 rows, `cells`
        // holds two vectors of three, and the last cell is cells[1][2].
        for (int r = 0; r < rows; ++r) {
            std::vector<tag_t> row;
            row.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                tag_t cell = TABNOT_ask_cell_at(note, r, c);
                TABNOT_set_cell_prefs(cell, cellPrefs);
                TABNOT_log_change(cell);
                row.push_back(cell);
            }
            cells.push_back(std::move(row));
        }
        TABNOT_regenerate_note(note);
        // Deleting the mark after success keeps the note and only drops the way back.
        UNDO_ZAN_delete_mark(mark, kMarkName);
        return note;
    } catch (Error::Exception& e) {
        UNDO_ZAN_undo_to_mark(mark, kMarkName);
        if (ERROR_has_message(e.askCode()))
            ERROR_lprintf("File %s, line %d, error %d:\n  %s\n", e.askFile().c_str(), e.askLine(), e.askCode(),
                          ERROR_decode(e.askCode()));
        e.Acknowledge();
        UNDO_ZAN_delete_mark(mark, kMarkName);
        // The tags gathered so far belong to objects the undo has taken away, so they must not
        // reach the caller.
        cells.clear();
        return NULL_TAG;
    }
}

double SHIP_TabnotAskHeight(tag_t note) {
    Checked(note, TABNOT_noteClassId, __LINE__);
    double height = 0.0;
    int count = TABNOT_ask_num_sections(note);
    // Sections 5, 5 and 8 high give 18.
    for (int i = 0; i < count; ++i) height += TABNOT_ask_section_height(TABNOT_ask_section(note, i));
    return height;
}

tag_t SHIP_TabnotAskIthSection(tag_t note, int i) {
    return TABNOT_ask_section(Checked(note, TABNOT_noteClassId, __LINE__), i);
}

int SHIP_TabnotAskNumSections(tag_t note) {
    return TABNOT_ask_num_sections(Checked(note, TABNOT_noteClassId, __LINE__));
}

void SHIP_TabnotSetCellText(const char* text, tag_t cell) {
    Checked(cell, TABNOT_cellClassId, __LINE__);
    // The text goes in first, so that the log entry and the regenerated display both reflect it.
    TABNOT_set_cell_text(cell, UString::FromNative(text));
    TABNOT_log_cell_change(cell);
    TABNOT_regenerate_cell(cell);
}

}  // namespace Ship
}  // namespace Vemo
