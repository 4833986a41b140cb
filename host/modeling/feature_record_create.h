// How the host's modelling features make a new record (host/modeling
// sources only).
#pragma once
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/om_undo.h"

namespace Vemo {
namespace Modeling {

// A new record of the class in the part: `fill` gives it its data, then it
// is included after the current feature and built. A failure undoes
// everything the creation made and is raised again.
template <typename Fill>
FEATURE_RECORD* CreateBuiltRecord(CM_part* part, int classId, const char* what, Fill fill) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, what);
    try {
        FEATURE_RECORD* record = nullptr;
        int rc = CM_create_frec(part, classId, &record);
        if (rc || !record) ERROR_raise(__FILE__, __LINE__, rc ? rc : ERROR_INTERNAL, nullptr);
        fill(record);
        if (int code = CM_include_frec(record, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
        if (int code = CM_apply_frec(record, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
        return record;
    } catch (...) {
        CMERR_undo_and_delete_mark(mark);
        throw;
    }
}

}  // namespace Modeling
}  // namespace Vemo
