// Tabular notes, their sections and cells.
#include "vemo/tabular_note.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "vemo/error.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {

int TABNOT_noteClassId = 0;
int TABNOT_sectionClassId = 0;
int TABNOT_cellClassId = 0;

TABNOT_note::~TABNOT_note() = default;
TABNOT_section::~TABNOT_section() = default;
TABNOT_cell::~TABNOT_cell() = default;
OM::Object* TABNOT_note::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) TABNOT_note(classId, context) : nullptr;
}
OM::Object* TABNOT_section::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) TABNOT_section(classId, context) : nullptr;
}
OM::Object* TABNOT_cell::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) TABNOT_cell(classId, context) : nullptr;
}

struct TabnotAccess {
    static OM::AttributeId sectionsId, changedCellsId, noteId, heightId, cellsId, sectionId, textId, displayTextId,
        regenerationsId;
    static void registerClasses();

    template <typename T>
    static T* of(tag_t tag, int classId, int code, const char* what) {
        OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
        if (o && OM::IsSubClass(o->GetClassId(), classId)) return static_cast<T*>(o);
        ERROR_raisef(__FILE__, __LINE__, code, "tag %u is no %s", tag, what);
    }
    static TABNOT_note* note(tag_t tag) {
        return of<TABNOT_note>(tag, TABNOT_noteClassId, TABNOT_ERR_NOT_NOTE, "tabular note");
    }
    static TABNOT_section* section(tag_t tag) {
        return of<TABNOT_section>(tag, TABNOT_sectionClassId, TABNOT_ERR_NOT_SECTION, "tabular-note section");
    }
    static TABNOT_cell* cell(tag_t tag) {
        return of<TABNOT_cell>(tag, TABNOT_cellClassId, TABNOT_ERR_NOT_CELL, "tabular-note cell");
    }

    static std::vector<tag_t> tags(const OM::TagVla* list) {
        return list ? std::vector<tag_t>(list->GetValues(), list->GetValues() + list->GetCount())
                    : std::vector<tag_t>();
    }
    // Appends a tag to a list of the owner, logging the owner first so that
    // undo takes the new length back too.
    static void append(OM::Object* owner, OM::TagVla*& list, const OM::AttributeId& attribute, tag_t value) {
        OM__log(owner);
        int n = list ? list->GetCount() : 0;
        OM_set_array_length(owner, attribute, n + 1);
        list->SetOneWayTagValue(attribute, n, value);
    }

    static tag_t createNote() { return OM_ask_object_tag(OM_create_object(TABNOT_noteClassId)); }
    static std::vector<tag_t> notes(const PART_part* part) {
        std::vector<tag_t> out;
        if (!part) return out;
        for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(part)))
            if (OM::IsSubClass(o->GetClassId(), TABNOT_noteClassId)) out.push_back(OM_ask_object_tag(o));
        return out;
    }

    static tag_t addSection(tag_t noteTag, double height) {
        TABNOT_note* n = note(noteTag);
        if (!std::isfinite(height) || height < 0.0)
            ERROR_raisef(__FILE__, __LINE__, TABNOT_ERR_BAD_HEIGHT, "section height %g", height);
        // Sections belong to the note's part, whatever part is the work part.
        OM::PartitionScope scope(OM::OM_ask_object_partition(n));
        auto* s = static_cast<TABNOT_section*>(OM_create_object(TABNOT_sectionClassId));
        s->m_note = noteTag;
        s->m_height = height;
        tag_t tag = OM_ask_object_tag(s);
        append(n, n->m_sections, sectionsId, tag);
        return tag;
    }
    static tag_t sectionAt(tag_t noteTag, int index) {
        TABNOT_note* n = note(noteTag);
        int count = n->m_sections ? n->m_sections->GetCount() : 0;
        if (index < 0 || index >= count) OM::ThrowIndexOutOfRange(index, 0, count - 1);
        return n->m_sections->GetValue(index);
    }

    static tag_t addCell(tag_t sectionTag) {
        TABNOT_section* s = section(sectionTag);
        OM::PartitionScope scope(OM::OM_ask_object_partition(s));
        auto* c = static_cast<TABNOT_cell*>(OM_create_object(TABNOT_cellClassId));
        c->m_section = sectionTag;
        tag_t tag = OM_ask_object_tag(c);
        append(s, s->m_cells, cellsId, tag);
        return tag;
    }

    static void setText(TABNOT_cell* c, const OM::AttributeId& attribute, const std::string& text) {
        TEXT_s t{const_cast<char*>(text.c_str()), text.size()};
        OM_set_text(c, attribute, &t);
    }

    static void logChange(tag_t cellTag) {
        TABNOT_note* n = note(section(cell(cellTag)->m_section)->m_note);
        for (tag_t t : tags(n->m_changedCells))
            if (t == cellTag) return;
        append(n, n->m_changedCells, changedCellsId, cellTag);
    }
    static void clearLog(tag_t noteTag) {
        TABNOT_note* n = note(noteTag);
        if (!n->m_changedCells || n->m_changedCells->GetCount() == 0) return;
        OM__log(n);
        OM_set_array_length(n, changedCellsId, 0);
    }

    static int numSections(tag_t noteTag) {
        const OM::TagVla* list = note(noteTag)->m_sections;
        return list ? list->GetCount() : 0;
    }
    static double height(tag_t sectionTag) { return section(sectionTag)->m_height; }
    static tag_t noteOf(tag_t sectionTag) { return section(sectionTag)->m_note; }
    static std::vector<tag_t> cells(tag_t sectionTag) { return tags(section(sectionTag)->m_cells); }
    static tag_t sectionOf(tag_t cellTag) { return cell(cellTag)->m_section; }
    static std::vector<tag_t> changedCells(tag_t noteTag) { return tags(note(noteTag)->m_changedCells); }
    static int regenerations(tag_t cellTag) { return cell(cellTag)->m_regenerations; }
    static UString text(tag_t cellTag, const OM::AttributeId& attribute) {
        return UString(OM::OM_ask_string(cell(cellTag), attribute));
    }

    static void regenerate(tag_t cellTag) {
        TABNOT_cell* c = cell(cellTag);
        std::string text = OM::OM_ask_string(c, textId);
        setText(c, displayTextId, text);
        OM_set_int(c, regenerationsId, c->m_regenerations + 1);
    }
};

OM::AttributeId TabnotAccess::sectionsId, TabnotAccess::changedCellsId, TabnotAccess::noteId, TabnotAccess::heightId,
    TabnotAccess::cellsId, TabnotAccess::sectionId, TabnotAccess::textId, TabnotAccess::displayTextId,
    TabnotAccess::regenerationsId;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void TabnotAccess::registerClasses() {
    using OM::HostAttribute;
    const unsigned int tags = (OM::OM_SHAPE_LIST << 16) | OM::OM_TYPE_TAG;
    static const char* const noteClass[] = {"Vemo::TABNOT_note"};
    static const char* const sectionClass[] = {"Vemo::TABNOT_section"};
    static const char* const cellClass[] = {"Vemo::TABNOT_cell"};
    static OM::ClassAttributeStruct note[] = {
        HostAttribute(&TABNOT_noteClassId, &sectionsId, "m_sections", offsetof(TABNOT_note, m_sections), tags, 1,
                      OM::OM_ATTR_VARIABLE, sectionClass, 1),
        HostAttribute(&TABNOT_noteClassId, &changedCellsId, "m_changedCells", offsetof(TABNOT_note, m_changedCells),
                      tags, 1, OM::OM_ATTR_VARIABLE, cellClass, 1),
    };
    static OM::ClassAttributeStruct section[] = {
        HostAttribute(&TABNOT_sectionClassId, &noteId, "m_note", offsetof(TABNOT_section, m_note), OM::OM_TYPE_TAG, 1,
                      0, noteClass, 1),
        HostAttribute(&TABNOT_sectionClassId, &heightId, "m_height", offsetof(TABNOT_section, m_height),
                      OM::OM_TYPE_REAL, 1),
        HostAttribute(&TABNOT_sectionClassId, &cellsId, "m_cells", offsetof(TABNOT_section, m_cells), tags, 1,
                      OM::OM_ATTR_VARIABLE, cellClass, 1),
    };
    static OM::ClassAttributeStruct cell[] = {
        HostAttribute(&TABNOT_cellClassId, &sectionId, "m_section", offsetof(TABNOT_cell, m_section), OM::OM_TYPE_TAG,
                      1, 0, sectionClass, 1),
        HostAttribute(&TABNOT_cellClassId, &textId, "m_text", offsetof(TABNOT_cell, m_text), OM::OM_TYPE_TEXT, 1),
        HostAttribute(&TABNOT_cellClassId, &displayTextId, "m_displayText", offsetof(TABNOT_cell, m_displayText),
                      OM::OM_TYPE_TEXT, 1),
        HostAttribute(&TABNOT_cellClassId, &regenerationsId, "m_regenerations", offsetof(TABNOT_cell, m_regenerations),
                      OM::OM_TYPE_INTEGER, 1),
    };
    static OM::HostClassRegistration r1("Vemo::TABNOT_note", "Vemo::OM::TaggedObject", &TABNOT_noteClassId, 0, note, 2,
                                        &TABNOT_note::Create,
                                        [](void*) -> unsigned int { return sizeof(TABNOT_note); });
    static OM::HostClassRegistration r2("Vemo::TABNOT_section", "Vemo::OM::TaggedObject", &TABNOT_sectionClassId, 0,
                                        section, 3, &TABNOT_section::Create,
                                        [](void*) -> unsigned int { return sizeof(TABNOT_section); });
    static OM::HostClassRegistration r3("Vemo::TABNOT_cell", "Vemo::OM::TaggedObject", &TABNOT_cellClassId, 0, cell, 4,
                                        &TABNOT_cell::Create,
                                        [](void*) -> unsigned int { return sizeof(TABNOT_cell); });
}
#pragma GCC diagnostic pop

namespace {

const ERROR_table_entry_s kDraftingErrors[] = {
    {TABNOT_ERR_NOT_NOTE, "The object is not a tabular note"},
    {TABNOT_ERR_NOT_SECTION, "The object is not a section of a tabular note"},
    {TABNOT_ERR_NOT_CELL, "The object is not a cell of a tabular note"},
    {TABNOT_ERR_BAD_HEIGHT, "A section height must be a number of zero or more"},
    {0, nullptr},
};

struct Registrar {
    Registrar() {
        ERROR_register_decoder_fn(TABNOT_ERR_BASE, 1000, ERROR_decode_in_table, kDraftingErrors);
        TabnotAccess::registerClasses();
    }
} g_registrar;

}  // namespace
}  // namespace Vemo

using Vemo::TabnotAccess;

tag_t TABNOT_create_note() { return TabnotAccess::createNote(); }
std::vector<tag_t> TABNOT_ask_notes(const Vemo::PART_part* part) { return TabnotAccess::notes(part); }

tag_t TABNOT_add_section(tag_t note, double height) { return TabnotAccess::addSection(note, height); }
int TABNOT_ask_num_sections(tag_t note) { return TabnotAccess::numSections(note); }
tag_t TABNOT_ask_section(tag_t note, int index) { return TabnotAccess::sectionAt(note, index); }
double TABNOT_ask_section_height(tag_t section) { return TabnotAccess::height(section); }
tag_t TABNOT_ask_note_of_section(tag_t section) { return TabnotAccess::noteOf(section); }

tag_t TABNOT_add_cell(tag_t section) { return TabnotAccess::addCell(section); }
std::vector<tag_t> TABNOT_ask_cells(tag_t section) { return TabnotAccess::cells(section); }
tag_t TABNOT_ask_section_of_cell(tag_t cell) { return TabnotAccess::sectionOf(cell); }

void TABNOT_set_cell_text(tag_t cell, const Vemo::UString& text) {
    TabnotAccess::setText(TabnotAccess::cell(cell), TabnotAccess::textId, text.str());
}
Vemo::UString TABNOT_ask_cell_text(tag_t cell) { return TabnotAccess::text(cell, TabnotAccess::textId); }

void TABNOT_log_cell_change(tag_t cell) { TabnotAccess::logChange(cell); }
std::vector<tag_t> TABNOT_ask_changed_cells(tag_t note) { return TabnotAccess::changedCells(note); }
void TABNOT_clear_log(tag_t note) { TabnotAccess::clearLog(note); }

void TABNOT_regenerate_cell(tag_t cell) { TabnotAccess::regenerate(cell); }
Vemo::UString TABNOT_ask_cell_display_text(tag_t cell) { return TabnotAccess::text(cell, TabnotAccess::displayTextId); }
int TABNOT_ask_cell_regenerations(tag_t cell) { return TabnotAccess::regenerations(cell); }
