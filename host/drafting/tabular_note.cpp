// Tabular notes, their columns, sections and cells.
#include "vemo/tabular_note.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "vemo/attr.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/object.h"
#include "vemo/exp.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/drafting_note.h"
#include "vemo/drawing_view.h"
#include "vemo/pmi_label.h"

namespace Vemo {

// Models a table as host objects: a note lists its sections (the rows) and its columns, and each
// section lists its cells. Adding a section makes one cell per existing column, and adding a
// column makes one cell per existing section, so a cell's position in its section matches a column
// index. Changes are reported by the caller into two lists on the note, and TABNOT_display uses
// them to choose between regenerating the whole note or just the logged cells, then empties them.
// The TABNOT_ functions forward to TabnotAccess, which checks every tag's class; a static
// registrar sets up the classes and error texts at load time.
int TABNOT_noteClassId = 0;
int TABNOT_columnClassId = 0;
int TABNOT_sectionClassId = 0;
int TABNOT_cellClassId = 0;

TABNOT_note::~TABNOT_note() = default;
TABNOT_column::~TABNOT_column() = default;
TABNOT_section::~TABNOT_section() = default;
TABNOT_cell::~TABNOT_cell() = default;
// Builds the object in the caller's block and passes a null block through as null. The three
// creators below work alike, each for its own class.
OM::Object* TABNOT_note::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) TABNOT_note(classId, context) : nullptr;
}
OM::Object* TABNOT_column::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) TABNOT_column(classId, context) : nullptr;
}
OM::Object* TABNOT_section::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) TABNOT_section(classId, context) : nullptr;
}
OM::Object* TABNOT_cell::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) TABNOT_cell(classId, context) : nullptr;
}

// Reaches the fields of the four classes for the public functions. The static ids name the
// attributes to the host when a value or list length is set; reads mostly go straight to the
// members.
struct TabnotAccess {
    static OM::AttributeId sectionsId, changedCellsId, noteId, heightId, cellsId, sectionId, textId, displayTextId,
        regenerationsId;
    static OM::AttributeId originId, columnsId, changedObjectsId, borderColorId, borderWidthId, noteRegenerationsId,
        columnNoteId, widthId, textHeightId, textColorId, alignmentId;
    static void registerClasses();

    template <typename T>
    static T* of(tag_t tag, int classId, int code, const char* what) {
        // A null tag skips the lookup and ends in the same error as a tag of the wrong class.
        OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
        // The cast is valid only because of the class test before it, so T and classId must always
        // be given as a matching pair. Objects of derived classes pass too.
        if (o && OM::IsSubClass(o->GetClassId(), classId)) return static_cast<T*>(o);
        ERROR_raisef(__FILE__, __LINE__, code, "tag %u is no %s", tag, what);
    }
    static TABNOT_note* note(tag_t tag) {
        return of<TABNOT_note>(tag, TABNOT_noteClassId, TABNOT_ERR_NOT_NOTE, "tabular note");
    }
    static TABNOT_column* column(tag_t tag) {
        return of<TABNOT_column>(tag, TABNOT_columnClassId, TABNOT_ERR_NOT_COLUMN, "tabular-note column");
    }
    static TABNOT_section* section(tag_t tag) {
        return of<TABNOT_section>(tag, TABNOT_sectionClassId, TABNOT_ERR_NOT_SECTION, "tabular-note section");
    }
    static TABNOT_cell* cell(tag_t tag) {
        return of<TABNOT_cell>(tag, TABNOT_cellClassId, TABNOT_ERR_NOT_CELL, "tabular-note cell");
    }

    // Gives a copy that stays valid while the stored list grows or is emptied; a null list gives
    // an empty vector.
    static std::vector<tag_t> tags(const OM::TagVla* list) {
        return list ? std::vector<tag_t>(list->GetValues(), list->GetValues() + list->GetCount())
                    : std::vector<tag_t>();
    }
    // Appends a tag to a list of the owner, logging the owner first so that
    // undo takes the new length back too.
    static void append(OM::Object* owner, OM::TagVla*& list, const OM::AttributeId& attribute, tag_t value) {
        OM__log(owner);
        int n = list ? list->GetCount() : 0;
        // Slot n exists only after this call. As list is a reference to the owner's member, the
        // next line sees the list as it stands after resizing, also when it was null before.
        OM_set_array_length(owner, attribute, n + 1);
        list->SetOneWayTagValue(attribute, n, value);
    }

    // Zero is allowed for both colour and width. The finite test is needed because NaN is not less
    // than zero and would otherwise pass.
    static void checkPrefs(const TABNOT_section_prefs_s& p) {
        if (p.border_color < 0 || !std::isfinite(p.border_width) || p.border_width < 0.0)
            ERROR_raisef(__FILE__, __LINE__, TABNOT_ERR_BAD_PREFS, "border colour %d, width %g", p.border_color,
                         p.border_width);
    }
    // A text height of 0 is accepted here, unlike for a label. The alignment test treats LEFT and
    // RIGHT as the ends of one range, so a new alignment value must lie between them or this test
    // must change.
    static void checkPrefs(const TABNOT_cell_prefs_s& p) {
        if (!std::isfinite(p.text_height) || p.text_height < 0.0 || p.text_color < 0 ||
            p.alignment < TABNOT_ALIGN_LEFT || p.alignment > TABNOT_ALIGN_RIGHT)
            ERROR_raisef(__FILE__, __LINE__, TABNOT_ERR_BAD_PREFS, "text height %g, colour %d, alignment %d",
                         p.text_height, p.text_color, p.alignment);
    }
    // Shared by section heights and column widths: 0 passes, while negative, infinite and NaN
    // sizes raise the caller's own code, with what as the start of the message.
    static void checkSize(double size, int code, const char* what) {
        if (!std::isfinite(size) || size < 0.0) ERROR_raisef(__FILE__, __LINE__, code, "%s %g", what, size);
    }

    // Checks everything before creating the object, so a refused call leaves no note behind. The
    // origin is read without a null test; the callers see to that. The note starts with no
    // sections or columns.
    static tag_t createNote(const double origin[3], const TABNOT_section_prefs_s& prefs) {
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(origin[i])) ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "note origin");
        checkPrefs(prefs);
        auto* n = static_cast<TABNOT_note*>(OM_create_object(TABNOT_noteClassId));
        OM::OM_set_reals(n, originId, 3, origin);
        OM_set_int(n, borderColorId, prefs.border_color);
        OM::OM_set_double(n, borderWidthId, prefs.border_width);
        return OM_ask_object_tag(n);
    }
    // Walks all objects of the part's partition and keeps those whose class is or derives from the
    // note class. A null part gives an empty list.
    static std::vector<tag_t> notes(const PART_part* part) {
        std::vector<tag_t> out;
        if (!part) return out;
        for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(part)))
            if (OM::IsSubClass(o->GetClassId(), TABNOT_noteClassId)) out.push_back(OM_ask_object_tag(o));
        return out;
    }

    // Creates a row and fills it up to the current number of columns. The note and the height are
    // checked first, so an error there creates nothing.
    static tag_t addSection(tag_t noteTag, double height) {
        TABNOT_note* n = note(noteTag);
        checkSize(height, TABNOT_ERR_BAD_HEIGHT, "section height");
        // Sections belong to the note's part, whatever part is the work part.
        OM::PartitionScope scope(OM::OM_ask_object_partition(n));
        auto* s = static_cast<TABNOT_section*>(OM_create_object(TABNOT_sectionClassId));
        s->m_note = noteTag;
        s->m_height = height;
        tag_t tag = OM_ask_object_tag(s);
        // Takes the section into the note's list before the cells are made; its index is the old
        // number of sections.
        append(n, n->m_sections, sectionsId, tag);
        // In a note with 3 columns this runs three times, and cell i belongs to column i because
        // addCell appends. The first section of a note without columns gets no cells; addColumn
        // supplies them later.
        for (int i = 0, columns = count(n->m_columns); i < columns; ++i) addCell(tag);
        return tag;
    }
    // The counterpart of addSection: the column goes to the end of the note's list and each
    // section gets one more cell at its end. In a note with 2 sections this makes 2 cells.
    static tag_t addColumn(tag_t noteTag, double width) {
        TABNOT_note* n = note(noteTag);
        checkSize(width, TABNOT_ERR_BAD_WIDTH, "column width");
        // Keeps the new column in the note's partition, for the same reason as in addSection.
        OM::PartitionScope scope(OM::OM_ask_object_partition(n));
        auto* c = static_cast<TABNOT_column*>(OM_create_object(TABNOT_columnClassId));
        c->m_note = noteTag;
        c->m_width = width;
        tag_t tag = OM_ask_object_tag(c);
        append(n, n->m_columns, columnsId, tag);
        for (tag_t s : tags(n->m_sections)) addCell(s);
        return tag;
    }
    static int count(const OM::TagVla* list) { return list ? list->GetCount() : 0; }
    // The bounds check used by all lookups by index. A null list counts as 0 entries, so every
    // index raises before the list is dereferenced; with 4 entries, index 4 raises with the range
    // 0 to 3.
    static tag_t at(const OM::TagVla* list, int index) {
        int n = count(list);
        if (index < 0 || index >= n) OM::ThrowIndexOutOfRange(index, 0, n - 1);
        return list->GetValue(index);
    }
    static tag_t sectionAt(tag_t noteTag, int index) { return at(note(noteTag)->m_sections, index); }
    static tag_t columnAt(tag_t noteTag, int index) { return at(note(noteTag)->m_columns, index); }
    // The row picks the section and the column picks the cell within that section's own list, not
    // the note's column list. Row 1, column 2 is the third cell of the second section. A bad row
    // raises before the column is looked at.
    static tag_t cellAt(tag_t noteTag, int row, int column) {
        return at(section(sectionAt(noteTag, row))->m_cells, column);
    }

    // Appends one cell to a section without comparing with the note's columns. TABNOT_add_cell
    // calls it directly, so a section can hold more cells than the note has columns.
    static tag_t addCell(tag_t sectionTag) {
        TABNOT_section* s = section(sectionTag);
        // Needed for direct calls, which have no scope from addSection or addColumn around them.
        OM::PartitionScope scope(OM::OM_ask_object_partition(s));
        auto* c = static_cast<TABNOT_cell*>(OM_create_object(TABNOT_cellClassId));
        c->m_section = sectionTag;
        tag_t tag = OM_ask_object_tag(c);
        append(s, s->m_cells, cellsId, tag);
        return tag;
    }

    // Writes either the source text or the display text, depending on the attribute id. TEXT_s
    // only borrows the characters, so text has to live until OM_set_text returns.
    static void setText(TABNOT_cell* c, const OM::AttributeId& attribute, const std::string& text) {
        TEXT_s t{const_cast<char*>(text.c_str()), text.size()};
        OM_set_text(c, attribute, &t);
    }

    // Appends a tag unless the list has it already, so the list keeps the order of first changes.
    // A repeated report returns before append and leaves the note unlogged for undo.
    static void logOnce(TABNOT_note* n, OM::TagVla*& list, const OM::AttributeId& attribute, tag_t tag) {
        for (tag_t t : tags(list))
            if (t == tag) return;
        append(n, list, attribute, tag);
    }
    // Sorts a changed object into one of the note's two lists: cells go to m_changedCells, while
    // the note itself, its columns and its sections go to m_changedObjects. The split matters to
    // TABNOT_display, which redoes the whole note for the second kind.
    static void logChange(tag_t tag) {
        OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
        // Class id 0 stands for no object; the tests below skip it, so a null or dead tag ends in
        // the not-loggable error.
        int classId = o ? o->GetClassId() : 0;
        if (classId && OM::IsSubClass(classId, TABNOT_cellClassId)) {
            // A cell knows only its section, so the note is two steps up.
            TABNOT_note* n = note(section(cell(tag)->m_section)->m_note);
            logOnce(n, n->m_changedCells, changedCellsId, tag);
            return;
        }
        tag_t owner = NULL_TAG;
        // A note is its own owner; columns and sections name theirs in m_note.
        if (classId && OM::IsSubClass(classId, TABNOT_noteClassId))
            owner = tag;
        else if (classId && OM::IsSubClass(classId, TABNOT_columnClassId))
            owner = column(tag)->m_note;
        else if (classId && OM::IsSubClass(classId, TABNOT_sectionClassId))
            owner = section(tag)->m_note;
        else
            ERROR_raisef(__FILE__, __LINE__, TABNOT_ERR_NOT_LOGGABLE, "tag %u is no part of a tabular note", tag);
        TABNOT_note* n = note(owner);
        logOnce(n, n->m_changedObjects, changedObjectsId, tag);
    }
    static void clearLog(tag_t noteTag) {
        TABNOT_note* n = note(noteTag);
        // An empty log returns early, so that clearing it twice does not log the note for undo
        // without a change.
        if (count(n->m_changedCells) == 0 && count(n->m_changedObjects) == 0) return;
        OM__log(n);
        OM_set_array_length(n, changedCellsId, 0);
        OM_set_array_length(n, changedObjectsId, 0);
    }

    // Checks the tag and all three values before the first write, so the preferences change
    // together or not at all. The change is not entered in the note's log; the caller reports it
    // with TABNOT_log_cell_change.
    static void setCellPrefs(tag_t cellTag, const TABNOT_cell_prefs_s& prefs) {
        TABNOT_cell* c = cell(cellTag);
        checkPrefs(prefs);
        OM::OM_set_double(c, textHeightId, prefs.text_height);
        OM_set_int(c, textColorId, prefs.text_color);
        OM_set_int(c, alignmentId, prefs.alignment);
    }
    static TABNOT_cell_prefs_s cellPrefs(tag_t cellTag) {
        const TABNOT_cell* c = cell(cellTag);
        TABNOT_cell_prefs_s p;
        p.text_height = c->m_textHeight;
        p.text_color = c->m_textColor;
        p.alignment = c->m_alignment;
        return p;
    }
    // The border colour and width are stored once on the note, so they hold for all its sections.
    static TABNOT_section_prefs_s sectionPrefs(tag_t noteTag) {
        const TABNOT_note* n = note(noteTag);
        TABNOT_section_prefs_s p;
        p.border_color = n->m_borderColor;
        p.border_width = n->m_borderWidth;
        return p;
    }
    static void origin(tag_t noteTag, double out[3]) {
        const TABNOT_note* n = note(noteTag);
        for (int i = 0; i < 3; ++i) out[i] = n->m_origin[i];
    }

    static int numSections(tag_t noteTag) { return count(note(noteTag)->m_sections); }
    static int numColumns(tag_t noteTag) { return count(note(noteTag)->m_columns); }
    static double width(tag_t columnTag) { return column(columnTag)->m_width; }
    static tag_t noteOfColumn(tag_t columnTag) { return column(columnTag)->m_note; }
    // A copy of the log, so a caller can go on using it after the log is cleared.
    static std::vector<tag_t> changedObjects(tag_t noteTag) { return tags(note(noteTag)->m_changedObjects); }
    static int noteRegenerations(tag_t noteTag) { return note(noteTag)->m_regenerations; }
    static double height(tag_t sectionTag) { return section(sectionTag)->m_height; }
    static tag_t noteOf(tag_t sectionTag) { return section(sectionTag)->m_note; }
    static std::vector<tag_t> cells(tag_t sectionTag) { return tags(section(sectionTag)->m_cells); }
    static tag_t sectionOf(tag_t cellTag) { return cell(cellTag)->m_section; }
    static std::vector<tag_t> changedCells(tag_t noteTag) { return tags(note(noteTag)->m_changedCells); }
    static int regenerations(tag_t cellTag) { return cell(cellTag)->m_regenerations; }
    // One reader for both texts of a cell; the attribute id decides which. The tag is checked by
    // cell first.
    static UString text(tag_t cellTag, const OM::AttributeId& attribute) {
        return UString(OM::OM_ask_string(cell(cellTag), attribute));
    }

    // Copies the source text to the display text as it stands and counts the pass. References such
    // as <W@name> are not replaced here; TABNOT_ask_cell_evaluated_text does that on request.
    static void regenerate(tag_t cellTag) {
        TABNOT_cell* c = cell(cellTag);
        std::string text = OM::OM_ask_string(c, textId);
        setText(c, displayTextId, text);
        OM_set_int(c, regenerationsId, c->m_regenerations + 1);
    }
    // Regenerates every cell of every section, changed or not, and raises the note's own counter
    // once. With 2 sections of 3 cells, 6 cell counters and the note's counter each go up by one.
    // The change log is left alone.
    static void regenerateNote(tag_t noteTag) {
        TABNOT_note* n = note(noteTag);
        for (tag_t s : tags(n->m_sections))
            for (tag_t c : tags(section(s)->m_cells)) regenerate(c);
        OM_set_int(n, noteRegenerationsId, n->m_regenerations + 1);
    }
};

// These definitions must stay above the registrar at the end of the namespace, since statics of
// one file are initialised in order of definition and registration takes their addresses.
OM::AttributeId TabnotAccess::sectionsId, TabnotAccess::changedCellsId, TabnotAccess::noteId, TabnotAccess::heightId,
    TabnotAccess::cellsId, TabnotAccess::sectionId, TabnotAccess::textId, TabnotAccess::displayTextId,
    TabnotAccess::regenerationsId;
OM::AttributeId TabnotAccess::originId, TabnotAccess::columnsId, TabnotAccess::changedObjectsId,
    TabnotAccess::borderColorId, TabnotAccess::borderWidthId, TabnotAccess::noteRegenerationsId,
    TabnotAccess::columnNoteId, TabnotAccess::widthId, TabnotAccess::textHeightId, TabnotAccess::textColorId,
    TabnotAccess::alignmentId;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Describes the four classes to the host. Each attribute ties an id to a member name, its offset
// and its type, so renaming or retyping a member means changing its entry as well. The local
// tables note, column, section and cell hide the member functions of the same names.
void TabnotAccess::registerClasses() {
    using OM::HostAttribute;
    // Shape in the high 16 bits, element type in the low ones: a list of tags here, and three
    // reals for the origin below.
    const unsigned int tags = (OM::OM_SHAPE_LIST << 16) | OM::OM_TYPE_TAG;
    const unsigned int point = (3u << 16) | OM::OM_TYPE_REAL;
    // Class names for the tag attributes below. The number that follows each array in an entry is
    // its length, 3 for partClasses, and has to be kept in step. Names are used, so a table can
    // refer to a class that is registered further down.
    static const char* const noteClass[] = {"Vemo::TABNOT_note"};
    static const char* const columnClass[] = {"Vemo::TABNOT_column"};
    static const char* const partClasses[] = {"Vemo::TABNOT_note", "Vemo::TABNOT_column", "Vemo::TABNOT_section"};
    static const char* const sectionClass[] = {"Vemo::TABNOT_section"};
    static const char* const cellClass[] = {"Vemo::TABNOT_cell"};
    // The last number of a plain entry, or the one before the list flag, is the version that
    // brought the attribute in. A further attribute must also raise the count 8 in the
    // registration below.
    static OM::ClassAttributeStruct note[] = {
        HostAttribute(&TABNOT_noteClassId, &sectionsId, "m_sections", offsetof(TABNOT_note, m_sections), tags, 1,
                      OM::OM_ATTR_VARIABLE, sectionClass, 1),
        HostAttribute(&TABNOT_noteClassId, &changedCellsId, "m_changedCells", offsetof(TABNOT_note, m_changedCells),
                      tags, 1, OM::OM_ATTR_VARIABLE, cellClass, 1),
        // Version 2: origin, columns, the log's other objects, section
        // preferences and the note's regenerations.
        HostAttribute(&TABNOT_noteClassId, &originId, "m_origin", offsetof(TABNOT_note, m_origin), point, 2),
        HostAttribute(&TABNOT_noteClassId, &columnsId, "m_columns", offsetof(TABNOT_note, m_columns), tags, 2,
                      OM::OM_ATTR_VARIABLE, columnClass, 1),
        HostAttribute(&TABNOT_noteClassId, &changedObjectsId, "m_changedObjects",
                      offsetof(TABNOT_note, m_changedObjects), tags, 2, OM::OM_ATTR_VARIABLE, partClasses, 3),
        HostAttribute(&TABNOT_noteClassId, &borderColorId, "m_borderColor", offsetof(TABNOT_note, m_borderColor),
                      OM::OM_TYPE_INTEGER, 2),
        HostAttribute(&TABNOT_noteClassId, &borderWidthId, "m_borderWidth", offsetof(TABNOT_note, m_borderWidth),
                      OM::OM_TYPE_REAL, 2),
        HostAttribute(&TABNOT_noteClassId, &noteRegenerationsId, "m_regenerations",
                      offsetof(TABNOT_note, m_regenerations), OM::OM_TYPE_INTEGER, 2),
    };
    // Registered with a count of 2. The link back to the note has its own id, columnNoteId,
    // because noteId belongs to the section's m_note.
    static OM::ClassAttributeStruct column[] = {
        HostAttribute(&TABNOT_columnClassId, &columnNoteId, "m_note", offsetof(TABNOT_column, m_note), OM::OM_TYPE_TAG,
                      1, 0, noteClass, 1),
        HostAttribute(&TABNOT_columnClassId, &widthId, "m_width", offsetof(TABNOT_column, m_width), OM::OM_TYPE_REAL,
                      1),
    };
    // The height id and the column's width id are separate, though both sizes pass the same check.
    static OM::ClassAttributeStruct section[] = {
        HostAttribute(&TABNOT_sectionClassId, &noteId, "m_note", offsetof(TABNOT_section, m_note), OM::OM_TYPE_TAG, 1,
                      0, noteClass, 1),
        HostAttribute(&TABNOT_sectionClassId, &heightId, "m_height", offsetof(TABNOT_section, m_height),
                      OM::OM_TYPE_REAL, 1),
        HostAttribute(&TABNOT_sectionClassId, &cellsId, "m_cells", offsetof(TABNOT_section, m_cells), tags, 1,
                      OM::OM_ATTR_VARIABLE, cellClass, 1),
    };
    // Keeps source text and display text as two attributes, so a changed text does not alter the
    // display text until the cell is regenerated.
    static OM::ClassAttributeStruct cell[] = {
        HostAttribute(&TABNOT_cellClassId, &sectionId, "m_section", offsetof(TABNOT_cell, m_section), OM::OM_TYPE_TAG,
                      1, 0, sectionClass, 1),
        HostAttribute(&TABNOT_cellClassId, &textId, "m_text", offsetof(TABNOT_cell, m_text), OM::OM_TYPE_TEXT, 1),
        HostAttribute(&TABNOT_cellClassId, &displayTextId, "m_displayText", offsetof(TABNOT_cell, m_displayText),
                      OM::OM_TYPE_TEXT, 1),
        HostAttribute(&TABNOT_cellClassId, &regenerationsId, "m_regenerations", offsetof(TABNOT_cell, m_regenerations),
                      OM::OM_TYPE_INTEGER, 1),
        // Version 2: the text preferences.
        HostAttribute(&TABNOT_cellClassId, &textHeightId, "m_textHeight", offsetof(TABNOT_cell, m_textHeight),
                      OM::OM_TYPE_REAL, 2),
        HostAttribute(&TABNOT_cellClassId, &textColorId, "m_textColor", offsetof(TABNOT_cell, m_textColor),
                      OM::OM_TYPE_INTEGER, 2),
        HostAttribute(&TABNOT_cellClassId, &alignmentId, "m_alignment", offsetof(TABNOT_cell, m_alignment),
                      OM::OM_TYPE_INTEGER, 2),
    };
    // Each registration passes the address of a class id, an attribute table with its length, the
    // creator and a function giving the object size. The objects and tables are static, so they
    // last beyond this call.
    static OM::HostClassRegistration r1("Vemo::TABNOT_note", "Vemo::OM::TaggedObject", &TABNOT_noteClassId, 0, note, 8,
                                        &TABNOT_note::Create,
                                        [](void*) -> unsigned int { return sizeof(TABNOT_note); });
    static OM::HostClassRegistration r4("Vemo::TABNOT_column", "Vemo::OM::TaggedObject", &TABNOT_columnClassId, 0,
                                        column, 2, &TABNOT_column::Create,
                                        [](void*) -> unsigned int { return sizeof(TABNOT_column); });
    static OM::HostClassRegistration r2("Vemo::TABNOT_section", "Vemo::OM::TaggedObject", &TABNOT_sectionClassId, 0,
                                        section, 3, &TABNOT_section::Create,
                                        [](void*) -> unsigned int { return sizeof(TABNOT_section); });
    static OM::HostClassRegistration r3("Vemo::TABNOT_cell", "Vemo::OM::TaggedObject", &TABNOT_cellClassId, 0, cell, 7,
                                        &TABNOT_cell::Create,
                                        [](void*) -> unsigned int { return sizeof(TABNOT_cell); });
}
#pragma GCC diagnostic pop

namespace {

// Holds the messages for labels, views, layouts and drafting notes as well as tabular notes, so
// the codes raised in pmi_label.cpp are decoded here too. The table is registered without a
// length; the zero entry marks its end and must stay last.
const ERROR_table_entry_s kDraftingErrors[] = {
    {TABNOT_ERR_NOT_NOTE, "The object is not a tabular note"},
    {TABNOT_ERR_NOT_SECTION, "The object is not a section of a tabular note"},
    {TABNOT_ERR_NOT_CELL, "The object is not a cell of a tabular note"},
    {TABNOT_ERR_BAD_HEIGHT, "A section height must be a number of zero or more"},
    {TABNOT_ERR_BAD_WIDTH, "A column width must be a number of zero or more"},
    {TABNOT_ERR_BAD_PREFS, "The tabular note preferences are out of range"},
    {TABNOT_ERR_NOT_COLUMN, "The object is not a column of a tabular note"},
    {TABNOT_ERR_NOT_LOGGABLE, "The object is not a part of a tabular note"},
    {PMI_ERR_NOT_LABEL, "The object is not a label"},
    {PMI_ERR_BAD_PREFS, "The label preferences are out of range"},
    {DRAW_ERR_NOT_VIEW, "The object is not a drawing view"},
    {DRAW_ERR_NOT_LAYOUT, "The object is not a layout"},
    {DRAW_ERR_BAD_NAME, "A drawing view or layout needs a name"},
    {DRAW_ERR_NAME_TAKEN, "Another drawing view or layout of the part has that name"},
    {DRAW_ERR_BAD_SCALE, "A view scale must be a number above zero"},
    {DRAFT_ERR_NOT_NOTE, "The object is not a note"},
    {DRAFT_ERR_BAD_LETTERING, "The note's lettering preferences are out of range"},
    {0, nullptr},
};

// Runs during static initialisation. The classes are registered before OBJ_set_class_type refers
// to two of them by name; columns and cells get no object type here.
struct TabularNoteRegistrar {
    TabularNoteRegistrar() {
        ERROR_register_decoder_fn(TABNOT_ERR_BASE, 1000, ERROR_decode_in_table, kDraftingErrors);
        TabnotAccess::registerClasses();
        OBJ_set_class_type("Vemo::TABNOT_note", TABNOT_OBJECT_TYPE, TABNOT_NOTE_SUBTYPE);
        OBJ_set_class_type("Vemo::TABNOT_section", TABNOT_OBJECT_TYPE, TABNOT_SECTION_SUBTYPE);
    }
} g_tabularNoteRegistrar;

}  // namespace
}  // namespace Vemo

using Vemo::TabnotAccess;

// Places a note with default preferences at the origin; the defaults pass through the same checks
// as a caller's values.
tag_t TABNOT_create_note() {
    const double origin[3] = {0, 0, 0};
    return TabnotAccess::createNote(origin, TABNOT_section_prefs_s());
}
tag_t TABNOT_create_note_at(const double origin[3], const TABNOT_section_prefs_s& prefs) {
    // Has to come before createNote, which reads the three coordinates straight away.
    if (!origin) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "TABNOT_create_note_at: no origin");
    return TabnotAccess::createNote(origin, prefs);
}
void TABNOT_ask_origin(tag_t note, double origin[3]) { TabnotAccess::origin(note, origin); }
TABNOT_section_prefs_s TABNOT_ask_section_prefs(tag_t note) { return TabnotAccess::sectionPrefs(note); }

tag_t TABNOT_add_column(tag_t note, double width) { return TabnotAccess::addColumn(note, width); }
int TABNOT_ask_num_columns(tag_t note) { return TabnotAccess::numColumns(note); }
tag_t TABNOT_ask_column(tag_t note, int index) { return TabnotAccess::columnAt(note, index); }
double TABNOT_ask_column_width(tag_t column) { return TabnotAccess::width(column); }
tag_t TABNOT_ask_note_of_column(tag_t column) { return TabnotAccess::noteOfColumn(column); }
std::vector<tag_t> TABNOT_ask_notes(const Vemo::PART_part* part) { return TabnotAccess::notes(part); }

tag_t TABNOT_add_section(tag_t note, double height) { return TabnotAccess::addSection(note, height); }
int TABNOT_ask_num_sections(tag_t note) { return TabnotAccess::numSections(note); }
tag_t TABNOT_ask_section(tag_t note, int index) { return TabnotAccess::sectionAt(note, index); }
double TABNOT_ask_section_height(tag_t section) { return TabnotAccess::height(section); }
tag_t TABNOT_ask_note_of_section(tag_t section) { return TabnotAccess::noteOf(section); }

tag_t TABNOT_add_cell(tag_t section) { return TabnotAccess::addCell(section); }
std::vector<tag_t> TABNOT_ask_cells(tag_t section) { return TabnotAccess::cells(section); }
tag_t TABNOT_ask_section_of_cell(tag_t cell) { return TabnotAccess::sectionOf(cell); }
tag_t TABNOT_ask_cell_at(tag_t note, int row, int column) { return TabnotAccess::cellAt(note, row, column); }

void TABNOT_set_cell_prefs(tag_t cell, const TABNOT_cell_prefs_s& prefs) { TabnotAccess::setCellPrefs(cell, prefs); }
TABNOT_cell_prefs_s TABNOT_ask_cell_prefs(tag_t cell) { return TabnotAccess::cellPrefs(cell); }

// Stores the source text only. The display text and the change log stay as they are, so a caller
// who wants TABNOT_display to pick up the edit has to log the cell afterwards.
void TABNOT_set_cell_text(tag_t cell, const Vemo::UString& text) {
    TabnotAccess::setText(TabnotAccess::cell(cell), TabnotAccess::textId, text.str());
}
Vemo::UString TABNOT_ask_cell_text(tag_t cell) { return TabnotAccess::text(cell, TabnotAccess::textId); }

void TABNOT_log_change(tag_t object) { TabnotAccess::logChange(object); }
// Resolves the tag as a cell first, so a section or column raises the not-a-cell error here,
// whereas TABNOT_log_change would accept it.
void TABNOT_log_cell_change(tag_t cell) { TabnotAccess::logChange(OM_ask_object_tag(TabnotAccess::cell(cell))); }
std::vector<tag_t> TABNOT_ask_changed_objects(tag_t note) { return TabnotAccess::changedObjects(note); }
std::vector<tag_t> TABNOT_ask_changed_cells(tag_t note) { return TabnotAccess::changedCells(note); }
void TABNOT_clear_log(tag_t note) { TabnotAccess::clearLog(note); }

void TABNOT_regenerate_cell(tag_t cell) { TabnotAccess::regenerate(cell); }
Vemo::UString TABNOT_ask_cell_display_text(tag_t cell) { return TabnotAccess::text(cell, TabnotAccess::displayTextId); }
int TABNOT_ask_cell_regenerations(tag_t cell) { return TabnotAccess::regenerations(cell); }
void TABNOT_regenerate_note(tag_t note) { TabnotAccess::regenerateNote(note); }
int TABNOT_ask_note_regenerations(tag_t note) { return TabnotAccess::noteRegenerations(note); }
// Brings the display texts up to date with the log. One logged note, column or section redoes all
// cells, which covers the logged cells too. With only cells A and B logged, just those two are
// regenerated and the note's counter stays put. An empty log does nothing.
void TABNOT_display(tag_t note) {
    const std::vector<tag_t> objects = TabnotAccess::changedObjects(note);
    if (!objects.empty())
        TabnotAccess::regenerateNote(note);
    else
        for (tag_t cell : TabnotAccess::changedCells(note)) TabnotAccess::regenerate(cell);
    // Comes last, so that an error raised during regeneration leaves the log in place for another
    // try.
    TabnotAccess::clearLog(note);
}

namespace {

// The text a reference stands for: "<W@name>" the value of the part's
// expression, "<A@title>" the part's string attribute. False for anything
// else, and for a name the part does not know.
bool tabnotResolveReference(Vemo::PART_part* part, const std::string& reference, std::string* out) {
    // The size test must come before the rest: it guards the reads at positions 1 and 2 and keeps
    // size() - 4 below from wrapping round. The shortest form that passes has an empty name, as in
    // <W@>.
    if (!part || reference.size() < 4 || reference[2] != '@') return false;
    // Drops the three leading characters and the closing bracket: <W@len> has 7 characters, so 3
    // are taken from position 3, giving len.
    const std::string name = reference.substr(3, reference.size() - 4);
    if (reference[1] == 'W') {
        // Looks the name up in the cell's own part. The value is written with up to 12 significant
        // digits and no trailing zeros, so 10.0 becomes 10 and 2.5 stays 2.5.
        Vemo::EXP_expression* exp = EXP_ask_local_exp_of_var(OM_ask_object_tag(part), name.c_str());
        if (!exp) return false;
        *out = Vemo::FormatC("%.12g", EXP_ask_value_of_exp(exp));
        return true;
    }
    if (reference[1] == 'A') {
        Vemo::Attr::UserAttribute attribute;
        // Asks for a string attribute; when the call reports failure, out is left untouched and
        // the caller keeps the reference text.
        if (!Vemo::Attr::GetUserAttribute(OM_ask_object_tag(part), name.c_str(), Vemo::Attr::TYPE_STRING, &attribute))
            return false;
        *out = attribute.value.GetString().str();
        return true;
    }
    // Any other letter, a lower-case w or a included, is not a reference.
    return false;
}

}  // namespace

// Works out the text afresh on each call and stores nothing, so it follows the present expression
// and attribute values without a regeneration. If the cell has no part, all references stay as
// written.
Vemo::UString TABNOT_ask_cell_evaluated_text(tag_t cell) {
    const std::string text = TabnotAccess::text(cell, TabnotAccess::textId).str();
    Vemo::PART_part* part = PART_ask_part_of_object(cell);
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('<', at);
        const std::size_t close = open == std::string::npos ? std::string::npos : text.find('>', open);
        // True both when no opening bracket is left and when one has no closing partner; the rest
        // is then plain text.
        if (close == std::string::npos) {
            out += text.substr(at);
            break;
        }
        out += text.substr(at, open - at);
        // Includes both brackets. In "L=<W@len> mm", open is 2 and close is 8, so 7 characters are
        // taken; the scan goes on at 9 and the next round appends " mm".
        const std::string reference = text.substr(open, close - open + 1);
        std::string value;
        // An unresolved reference is put back unchanged, so ordinary text in angle brackets
        // survives.
        out += tabnotResolveReference(part, reference, &value) ? value : reference;
        // Moves past the bracket in the source text. Inserted values are not scanned again, so a
        // value that looks like a reference is not expanded and the loop must end.
        at = close + 1;
    }
    return Vemo::UString(out);
}

// The height comes from the cell's section and the width from the column at the cell's position.
// Both pointers are written without a test, so neither may be null.
void TABNOT_ask_cell_extent(tag_t cell, double* width, double* height) {
    tag_t section = TabnotAccess::sectionOf(cell);
    tag_t note = TabnotAccess::noteOf(section);
    const std::vector<tag_t> cells = TabnotAccess::cells(section);
    // The position in the section serves as the column index. Cells added by TABNOT_add_cell can
    // lie beyond the last column: with 3 columns, the cell at index 3 gets width 0 instead of an
    // index error from columnAt.
    const auto index = std::find(cells.begin(), cells.end(), OM_ask_object_tag(TabnotAccess::cell(cell))) - cells.begin();
    *height = TabnotAccess::height(section);
    *width = index < TabnotAccess::numColumns(note) ? TabnotAccess::width(TabnotAccess::columnAt(note, static_cast<int>(index)))
                                                     : 0.0;
}
