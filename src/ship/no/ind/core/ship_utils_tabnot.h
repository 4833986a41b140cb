// Tabular notes of drawings: making a note of a given size, the height of a
// note, its sections, and setting a cell's text so that the drawing shows it. With the host's checking on,
// a tag of the wrong class fails the object manager's class check.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/math.h"
#include "vemo/tabular_note.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// A tabular note of the work part at the origin with the columns of the
// width and the rows of the height, its section preferences, every cell
// with the cell preferences; `cells` gets the cell tags row by row. The
// note, its columns, rows and cells are logged and its display regenerated.
// 0 (and no rows) without columns or rows. On a host error everything made
// is undone, the error is written to the system log and 0 returned.
KEELFORM_EXPORT tag_t SHIP_CreateTabnot(const Math::Point3& origin, int columns, int rows, double columnWidth,
                                        double rowHeight, const TABNOT_section_prefs_s& sectionPrefs,
                                        const TABNOT_cell_prefs_s& cellPrefs,
                                        std::vector<std::vector<tag_t>>& cells);
// The sum of the heights of the note's sections, in section order (0 for a
// note without sections).
KEELFORM_EXPORT double SHIP_TabnotAskHeight(tag_t note);
// The section at index i, counted from 0.
KEELFORM_EXPORT tag_t SHIP_TabnotAskIthSection(tag_t note, int i);
KEELFORM_EXPORT int SHIP_TabnotAskNumSections(tag_t note);
// Sets the cell's text from a text in the host's native encoding, records
// the change in the note's log of changed cells and regenerates the cell's
// display.
KEELFORM_EXPORT void SHIP_TabnotSetCellText(const char* text, tag_t cell);

}  // namespace Ship
}  // namespace Vemo
