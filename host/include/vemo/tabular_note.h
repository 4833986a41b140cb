// Tabular notes of drawings: a note is placed at an origin and is an ordered
// stack of sections (its rows, each with its height, part units) across its
// columns (each with its width); a section holds its cells, one per column
// when the note has columns. A cell holds a text and the display that shows
// it. Changing a cell's text does not change its display: the change is
// recorded in the note's change log, and the cell's display (or the whole
// note's) is regenerated on request. The note keeps the preferences of its
// sections (their borders), every cell the preferences of its text.
//
// Notes, columns, sections and cells are objects of the part, stored with it
// and undone with it.
#pragma once
#include <vector>

#include "vemo/om_attribute.h"
#include "vemo/om_vla.h"
#include "vemo/ustring.h"

namespace Vemo {
class PART_part;
struct TabnotAccess;

class TABNOT_note : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    TABNOT_note(int classId, void* context) : TaggedObject(classId, context) {}
    ~TABNOT_note() override;

private:
    friend struct TabnotAccess;
    OM::TagVla* m_sections = nullptr;
    OM::TagVla* m_changedCells = nullptr;  // the log's cells, each once, first change first
    double m_origin[3] = {0, 0, 0};
    OM::TagVla* m_columns = nullptr;
    OM::TagVla* m_changedObjects = nullptr;  // the log's note, columns and sections, likewise
    int m_borderColor = 1;
    double m_borderWidth = 0.0;
    int m_regenerations = 0;
};

class TABNOT_column : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    TABNOT_column(int classId, void* context) : TaggedObject(classId, context) {}
    ~TABNOT_column() override;

private:
    friend struct TabnotAccess;
    tag_t m_note = NULL_TAG;
    double m_width = 0.0;
};

class TABNOT_section : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    TABNOT_section(int classId, void* context) : TaggedObject(classId, context) {}
    ~TABNOT_section() override;

private:
    friend struct TabnotAccess;
    tag_t m_note = NULL_TAG;
    double m_height = 0.0;
    OM::TagVla* m_cells = nullptr;
};

class TABNOT_cell : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    TABNOT_cell(int classId, void* context) : TaggedObject(classId, context) {}
    ~TABNOT_cell() override;

private:
    friend struct TabnotAccess;
    tag_t m_section = NULL_TAG;
    OM::Utf8String m_text;
    OM::Utf8String m_displayText;
    int m_regenerations = 0;
    double m_textHeight = 0.0;
    int m_textColor = 1;
    int m_alignment = 0;
};

extern int TABNOT_noteClassId;
extern int TABNOT_columnClassId;
extern int TABNOT_sectionClassId;
extern int TABNOT_cellClassId;
}  // namespace Vemo

// Host codes of drafting (block 770000..770999, see host/drafting).
enum {
    TABNOT_ERR_BASE = 770000,
    TABNOT_ERR_NOT_NOTE = 770001,     // a tag that is no tabular note
    TABNOT_ERR_NOT_SECTION = 770002,  // a tag that is no section of a tabular note
    TABNOT_ERR_NOT_CELL = 770003,     // a tag that is no cell of a tabular note
    TABNOT_ERR_BAD_HEIGHT = 770004,   // a negative or non-finite section height
    TABNOT_ERR_BAD_WIDTH = 770005,    // a negative or non-finite column width
    TABNOT_ERR_BAD_PREFS = 770006,    // preferences out of range (see below)
    TABNOT_ERR_NOT_COLUMN = 770007,   // a tag that is no column of a tabular note
    TABNOT_ERR_NOT_LOGGABLE = 770008  // a tag that is no note, column, section or cell
};

// The host object type of tabular notes (OBJ_ask_type_and_subtype): a
// section is what features keep of the tables they make (subtype 0, the
// note is reached from it); the note itself is subtype 1.
enum { TABNOT_OBJECT_TYPE = 165, TABNOT_SECTION_SUBTYPE = 0, TABNOT_NOTE_SUBTYPE = 1 };

// The preferences of a note's sections: the colour index (0 or more) and the
// width (part units, 0 or more, finite) of their borders.
struct TABNOT_section_prefs_s {
    int border_color = 1;
    double border_width = 0.0;
};
// The preferences of a cell's text: its height (part units, 0 or more,
// finite), colour index (0 or more) and alignment.
enum { TABNOT_ALIGN_LEFT = 0, TABNOT_ALIGN_CENTER = 1, TABNOT_ALIGN_RIGHT = 2 };
struct TABNOT_cell_prefs_s {
    double text_height = 0.0;
    int text_color = 1;
    int alignment = TABNOT_ALIGN_LEFT;
};

// A new tabular note without sections or columns in the work part, at the
// origin (part units) and with the section preferences (TABNOT_ERR_BAD_PREFS).
// The first form places it at 0, 0, 0 with the default preferences.
tag_t TABNOT_create_note();
tag_t TABNOT_create_note_at(const double origin[3], const TABNOT_section_prefs_s& prefs);
void TABNOT_ask_origin(tag_t note, double origin[3]);
TABNOT_section_prefs_s TABNOT_ask_section_prefs(tag_t note);
// The part's tabular notes, in creation order.
std::vector<tag_t> TABNOT_ask_notes(const Vemo::PART_part* part);

// A new column at the end of the note; every section gets a new cell at its
// end for it.
tag_t TABNOT_add_column(tag_t note, double width);
int TABNOT_ask_num_columns(tag_t note);
// The column at the index, counted from 0 (the object manager's index error
// outside 0 .. count - 1).
tag_t TABNOT_ask_column(tag_t note, int index);
double TABNOT_ask_column_width(tag_t column);
tag_t TABNOT_ask_note_of_column(tag_t column);

// A new section (row) at the end of the note, with a new cell for each of
// the note's columns.
tag_t TABNOT_add_section(tag_t note, double height);
int TABNOT_ask_num_sections(tag_t note);
// The section at the index, counted from 0 (the object manager's index error
// outside 0 .. count - 1).
tag_t TABNOT_ask_section(tag_t note, int index);
double TABNOT_ask_section_height(tag_t section);
tag_t TABNOT_ask_note_of_section(tag_t section);

// A new cell with an empty text at the end of the section.
tag_t TABNOT_add_cell(tag_t section);
std::vector<tag_t> TABNOT_ask_cells(tag_t section);
tag_t TABNOT_ask_section_of_cell(tag_t cell);
// The cell of the section at the row index and of the column at the column
// index, both counted from 0 (the object manager's index error outside the
// note's sections or the section's cells).
tag_t TABNOT_ask_cell_at(tag_t note, int row, int column);

// The cell's text preferences (TABNOT_ERR_BAD_PREFS); a new cell has the
// defaults.
void TABNOT_set_cell_prefs(tag_t cell, const TABNOT_cell_prefs_s& prefs);
TABNOT_cell_prefs_s TABNOT_ask_cell_prefs(tag_t cell);

// The cell's text; setting it leaves the display as it was.
void TABNOT_set_cell_text(tag_t cell, const Vemo::UString& text);
Vemo::UString TABNOT_ask_cell_text(tag_t cell);

// The note's change log: logging a note, column, section or cell adds it to
// its note's log unless it is there already (TABNOT_ERR_NOT_LOGGABLE for any
// other tag); the log keeps the order of first changes, cells apart from the
// rest. The cell form refuses anything but a cell.
void TABNOT_log_change(tag_t object);
void TABNOT_log_cell_change(tag_t cell);
std::vector<tag_t> TABNOT_ask_changed_cells(tag_t note);
// The logged note, columns and sections.
std::vector<tag_t> TABNOT_ask_changed_objects(tag_t note);
void TABNOT_clear_log(tag_t note);

// Regenerating a cell's display shows its current text; the display counts
// its regenerations.
void TABNOT_regenerate_cell(tag_t cell);
Vemo::UString TABNOT_ask_cell_display_text(tag_t cell);
int TABNOT_ask_cell_regenerations(tag_t cell);
// Regenerating a note's display regenerates every cell's, row by row, and
// counts the note's regenerations.
void TABNOT_regenerate_note(tag_t note);
int TABNOT_ask_note_regenerations(tag_t note);
// Shows the note as its log says it changed: the whole note regenerated
// when the note, a column or a section is logged, else each logged cell;
// the log is emptied then, so the next display redraws only later changes.
void TABNOT_display(tag_t note);

// The cell's text as it shows: references resolved against the cell's part
// ("<W@name>" the value of the part's expression, "<A@title>" its string
// attribute); other codes in angle brackets (symbols such as "<$s>") and
// references the part does not know stay as written.
Vemo::UString TABNOT_ask_cell_evaluated_text(tag_t cell);
// The cell's extent in the note: the width of its column (0 for a cell
// beyond the note's columns) and the height of its section (part units).
void TABNOT_ask_cell_extent(tag_t cell, double* width, double* height);
