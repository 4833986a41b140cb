// Tabular notes of drawings: a note is an ordered stack of sections, each
// with its height (part units) and its cells; a cell holds a text and the
// display that shows it. Changing a cell's text does not change its display:
// the change is recorded in the note's log of changed cells, and the cell's
// display is regenerated from its text on request.
//
// Notes, sections and cells are objects of the part, stored with it and
// undone with it.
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
    OM::TagVla* m_changedCells = nullptr;  // the log, each cell once, first change first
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
};

extern int TABNOT_noteClassId;
extern int TABNOT_sectionClassId;
extern int TABNOT_cellClassId;
}  // namespace Vemo

// Host codes of drafting (block 770000..770999, see host/drafting).
enum {
    TABNOT_ERR_BASE = 770000,
    TABNOT_ERR_NOT_NOTE = 770001,     // a tag that is no tabular note
    TABNOT_ERR_NOT_SECTION = 770002,  // a tag that is no section of a tabular note
    TABNOT_ERR_NOT_CELL = 770003,     // a tag that is no cell of a tabular note
    TABNOT_ERR_BAD_HEIGHT = 770004    // a negative or non-finite section height
};

// A new tabular note without sections in the work part.
tag_t TABNOT_create_note();
// The part's tabular notes, in creation order.
std::vector<tag_t> TABNOT_ask_notes(const Vemo::PART_part* part);

// A new section at the end of the note.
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

// The cell's text; setting it leaves the display as it was.
void TABNOT_set_cell_text(tag_t cell, const Vemo::UString& text);
Vemo::UString TABNOT_ask_cell_text(tag_t cell);

// The note's log of changed cells: logging a cell adds it to its note's log
// unless it is there already; the log keeps the order of first changes.
void TABNOT_log_cell_change(tag_t cell);
std::vector<tag_t> TABNOT_ask_changed_cells(tag_t note);
void TABNOT_clear_log(tag_t note);

// Regenerating a cell's display shows its current text; the display counts
// its regenerations.
void TABNOT_regenerate_cell(tag_t cell);
Vemo::UString TABNOT_ask_cell_display_text(tag_t cell);
int TABNOT_ask_cell_regenerations(tag_t cell);
