// The parents a feature offers for reselection when it is edited: one record
// per parent, with the label the dialog shows for it and the selection
// filter that lets the user pick a replacement of the same kind.
//
// A feature's ui-parents entry (FMI_set_ui_parents) hands out the records as
// one array in host memory; the caller frees it with SM_free.
#pragma once
#include "vemo/selection.h"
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
    // A filter by object type instead, for a parent that may be replaced by
    // objects of several kinds (a body or a datum plane): any entry admits
    // an object. While numFilters is 0 the class filter holds.
    enum { MAX_FILTERS = 4 };
    int numFilters;
    SEL_filter_triple_s filters[MAX_FILTERS];
};

// The subtype of a filter entry that admits every subtype of its type.
enum { CMCP_ANY_SUBTYPE = -1 };

}  // namespace Vemo

// An empty record: no object, no filter, no label.
void CMCP_init_cmcp_parent_select(Vemo::CMCP_parent_select_c* entry);
// Fills the record's object, occurrence, prototype and selection filter from
// the object. Raises ERROR_NULL_PTR without a record and
// ERROR_INVALID_ARGUMENT for a tag that is no object.
void CMCP_ask_triple_of_tag(tag_t object, Vemo::CMCP_parent_select_c* entry);
// Sets the record's type filter (replacing any before it); a count of 0
// goes back to the class filter. Raises ERROR_NULL_PTR without a record or
// without entries for a positive count and ERROR_INVALID_ARGUMENT for a
// count outside 0 .. MAX_FILTERS.
void CMCP_set_parent_filters(Vemo::CMCP_parent_select_c* entry, int count, const SEL_filter_triple_s* filters);
// Whether the object may replace the record's parent: of a type and subtype
// of one of the filter's entries (the host's objects carry no finer kind, so
// an entry's detail admits every object of its type and subtype), or with no
// type filter, of the record's class or a subclass. False for a dead tag.
bool CMCP_parent_accepts(const Vemo::CMCP_parent_select_c* entry, tag_t object);
// Appends a record for the object, growing the host-memory array by one;
// the label is cut to what the record holds. Raises ERROR_NULL_PTR for a
// missing list or count and ERROR_INVALID_ARGUMENT for a tag that is no
// object.
void CMCP_append_parent_select(Vemo::CMCP_parent_select_c** list, int* count, tag_t object, const char* label);
// The same with a type filter of `numFilters` entries (as
// CMCP_set_parent_filters), checked before the list grows.
void CMCP_append_parent_select_filtered(Vemo::CMCP_parent_select_c** list, int* count, tag_t object,
                                        const char* label, int numFilters, const SEL_filter_triple_s* filters);
