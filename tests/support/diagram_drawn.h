// Manufacturing diagrams in tests: placing a diagram builder's diagrams,
// and what a diagram drew into a part, read back from the reopened part (the
// objects of a type carrying an "MK_TYPE", the one-line notes with their
// place and lettering, and the tabular notes as rows of cell texts).
#pragma once
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_TabNoteCfgBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/modeling.h"
#include "vemo/drafting_note.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/tabular_note.h"

namespace DiagramDrawn {

// Where a diagram builder's tab-note group puts the diagrams: the first at
// the point (none without one), with the gap, rows and delete flag.
inline void Place(Vemo::Ship::TabNoteCfgBuilder* group, const double origin[3], double offset, int rows,
                  bool deletePrevious) {
    if (origin) group->SetInsertionPoint(POINT_create(origin));
    group->SetBlockOffset(offset);
    group->SetNumberOfRows(rows);
    group->SetDeletePreviousDiagrams(deletePrevious);
}

// The part saved, every part closed and the part's file opened again.
inline Vemo::PART_part* SaveAndReopen(Vemo::PART_part* part, const std::string& path) {
    PART_save(part);
    PART_close_all();
    return PART_open(path.c_str());
}

inline std::vector<tag_t> Marked(const Vemo::PART_part* part, int type, const char* mark) {
    std::vector<tag_t> out;
    for (tag_t o : OBJ_ask_objects_of_type(part, type)) {
        Vemo::UString v;
        if (Vemo::Ship::SHIP_UTILS_GetAttributeValue(o, "MK_TYPE", &v) && v.str() == mark) out.push_back(o);
    }
    return out;
}

struct Text {
    std::string text;
    double origin[3];
    int alignment;
    double angle;
    double size;
};

inline std::vector<Text> Texts(const Vemo::PART_part* part, const char* mark) {
    std::vector<Text> out;
    for (tag_t note : Marked(part, DRAFT_NOTE_OBJECT_TYPE, mark)) {
        Text t;
        const std::vector<std::string> lines = DRAFT_ask_note_lines(note);
        t.text = lines.empty() ? "" : lines[0];
        DRAFT_ask_note_origin(note, t.origin);
        const DRAFT_lettering_s l = DRAFT_ask_note_lettering(note);
        t.alignment = l.alignment;
        t.angle = l.text_angle;
        t.size = l.char_size;
        out.push_back(t);
    }
    return out;
}

// The text of those at (x, y) within 0.01; null when there is none.
inline const Text* FindText(const std::vector<Text>& texts, const std::string& text, double x, double y) {
    for (const Text& t : texts)
        if (t.text == text && std::fabs(t.origin[0] - x) < 0.01 && std::fabs(t.origin[1] - y) < 0.01) return &t;
    return nullptr;
}

// The tabular notes whose sections carry the mark, in the order their
// sections are found, each as rows of cell texts.
inline std::vector<std::vector<std::vector<std::string>>> Tables(const Vemo::PART_part* part, const char* mark,
                                                                 std::vector<tag_t>* notesOut = nullptr) {
    std::vector<tag_t> notes;
    for (tag_t section : Marked(part, TABNOT_OBJECT_TYPE, mark)) {
        const tag_t note = TABNOT_ask_note_of_section(section);
        if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
    }
    std::vector<std::vector<std::vector<std::string>>> out;
    for (tag_t note : notes) {
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < TABNOT_ask_num_sections(note); ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < TABNOT_ask_num_columns(note); ++c)
                row.push_back(TABNOT_ask_cell_text(TABNOT_ask_cell_at(note, r, c)).str());
            rows.push_back(row);
        }
        out.push_back(rows);
    }
    if (notesOut) *notesOut = notes;
    return out;
}

}  // namespace DiagramDrawn
