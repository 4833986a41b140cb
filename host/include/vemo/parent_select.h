// The parents a feature offers for reselection when it is edited: one record
// per parent, with the label the dialog shows for it and the selection
// filter that lets the user pick a replacement of the same kind.
//
// A feature's ui-parents entry (FMI_set_ui_parents) hands out the records as
// one array in host memory; the caller frees it with SM_free.
#pragma once
#include "vemo/types.h"

namespace Vemo {

class CMCP_parent_select_c {
public:
    tag_t object;
    // The part occurrence the parent was selected in (NULL_TAG for one of
    // the feature's own part) and the prototype it stands for.
    tag_t occurrence;
    tag_t prototype;
    // The selection filter: the parent's object class (a subclass qualifies).
    int filterClassId;
    char label[132];
};

}  // namespace Vemo

// An empty record: no object, no filter, no label.
void CMCP_init_cmcp_parent_select(Vemo::CMCP_parent_select_c* entry);
// Fills the record's object, occurrence, prototype and selection filter from
// the object. Raises ERROR_NULL_PTR without a record and
// ERROR_INVALID_ARGUMENT for a tag that is no object.
void CMCP_ask_triple_of_tag(tag_t object, Vemo::CMCP_parent_select_c* entry);
// Appends a record for the object, growing the host-memory array by one;
// the label is cut to what the record holds. Raises ERROR_NULL_PTR for a
// missing list or count and ERROR_INVALID_ARGUMENT for a tag that is no
// object.
void CMCP_append_parent_select(Vemo::CMCP_parent_select_c** list, int* count, tag_t object, const char* label);
