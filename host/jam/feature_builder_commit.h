// How the host's feature builders commit (host/jam sources only): a step
// that may raise answered by its code, and the creation or edit of a feature
// that leaves the model as it was when it fails.
#pragma once
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"

namespace Vemo {
namespace Jam {

template <typename F>
int CodeOf(F step) {
    try {
        step();
        return 0;
    } catch (Error::Exception& e) {
        return e.askCode() ? e.askCode() : ERROR_INTERNAL;
    }
}

// Makes (no record yet) or edits the feature; the made record is returned
// through `record`. 0 or the failure's code.
template <typename Create, typename Edit>
int CommitFeature(FEATURE_RECORD** record, const char* what, Create create, Edit edit) {
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, what);
    FEATURE_RECORD* made = nullptr;
    int code = CodeOf([&] {
        if (*record)
            edit(*record);
        else
            made = create();
    });
    if (code) {
        CMERR_undo_and_delete_mark(mark);
        return code;
    }
    UNDO_ZAN_delete_mark(mark, nullptr);
    if (!*record) *record = made;
    return 0;
}

// A new builder of the class in the part's partition.
template <typename B>
B* MakeBuilder(int classId, CM_part* part) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No part for the builder.");
    OM::PartitionScope scope(PART_ask_partition(CM_ask_part(part)));
    return static_cast<B*>(OM_create_object(classId));
}

}  // namespace Jam
}  // namespace Vemo
