// Tabular notes of drawings: the height of a note, its sections, and setting
// a cell's text so that the drawing shows it. With the host's checking on,
// a tag of the wrong class fails the object manager's class check.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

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
