// The undo mark a builder's step opens before it changes anything: a step
// that cannot be taken back does not start.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

// Sets an undo mark of the visibility and name and answers it. A mark that
// cannot be set raises at the source and line given: the code the host gave
// (a negative mark), OM_ERR_BAD_MARK for none, with the format filled with
// that code. With a memory mark the memory is freed to it first.
KEELFORM_EXPORT int SetUndoMarkOrRaise(int visibility, const char* name, const char* source, int line,
                                       const char* format, const SM_mark_t* memory = nullptr);

}  // namespace Ship
}  // namespace Vemo
