#include "ship/no/ind/core/ship_utils_tabnot.h"

#include "vemo/debug.h"
#include "vemo/om_object.h"
#include "vemo/tabular_note.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

namespace {

// Wrong tags are a caller's fault worth stopping at while checking; without
// checking the host's own calls still refuse them.
tag_t Checked(tag_t tag, int classId, int line) {
    return RDEBUG_ask_check_level() > 0 ? OM_check_tag_class(__FILE__, line, tag, classId) : tag;
}

}  // namespace

double SHIP_TabnotAskHeight(tag_t note) {
    Checked(note, TABNOT_noteClassId, __LINE__);
    double height = 0.0;
    int count = TABNOT_ask_num_sections(note);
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
    TABNOT_set_cell_text(cell, UString::FromNative(text));
    TABNOT_log_cell_change(cell);
    TABNOT_regenerate_cell(cell);
}

}  // namespace Ship
}  // namespace Vemo
