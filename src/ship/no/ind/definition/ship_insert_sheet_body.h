// What the insert-sheet-body tools of both builds do on commit: a sheet body
// takes a grid plane's identity so that it can stand for that frame.
#pragma once
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// Copies the plane's attributes and name onto the sheet and puts the sheet
// into the work part's grid reference set ("GSD_GRID", else the set named
// after the part), then updates. With either tag missing it only updates.
// Without such a reference set it raises 3685064 before touching the sheet.
void InsertSheetBodyAsFrame(tag_t plane, tag_t sheet, const char* source);

}  // namespace Ship
}  // namespace Vemo
