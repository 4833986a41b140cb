// The undo mark a builder's step opens before it changes anything.
#include "ship/no/ind/core/ship_undo_marks.h"

#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"

namespace Vemo {
namespace Ship {

int SetUndoMarkOrRaise(int visibility, const char* name, const char* source, int line, const char* format,
                       const SM_mark_t* memory) {
    const int mark = UNDO_ZAN_set_mark(visibility, name);
    if (mark <= 0) {
        if (memory) SM_free_to_mark(*memory);
        const int code = mark ? -mark : OM_ERR_BAD_MARK;
        ERROR_raisef(source, line, code, format, code);
    }
    return mark;
}

}  // namespace Ship
}  // namespace Vemo
