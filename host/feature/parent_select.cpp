// Parent-selection records of feature edits.
#include "vemo/parent_select.h"

#include <cstring>

#include "vemo/error.h"
#include "vemo/object.h"
#include "vemo/om_class.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/sm.h"

using Vemo::CMCP_parent_select_c;

// Fills and tests records that describe one parent of a feature edit: the chosen object, its
// occurrence and prototype, a class, a label and optional type filters. An entry is cleared first,
// then given its object, then its filters, and the append calls do this in order for a growing
// array. The accept test uses the filters when there are some and the class otherwise.
void CMCP_init_cmcp_parent_select(CMCP_parent_select_c* entry) {
    if (!entry) ERROR_raise("host/feature/parent_select", __LINE__, ERROR_NULL_PTR, "No parent record.");
    std::memset(entry, 0, sizeof *entry);
}

void CMCP_ask_triple_of_tag(tag_t object, CMCP_parent_select_c* entry) {
    if (!entry) ERROR_raise("host/feature/parent_select", __LINE__, ERROR_NULL_PTR, "No parent record.");
    Vemo::OM::Object* o = Vemo::OM::TAG_ask_pointer_of_tag(object);
    if (!o) ERROR_raise("host/feature/parent_select", __LINE__, ERROR_INVALID_ARGUMENT, "The parent is no object.");
    entry->object = object;
    const bool occurrence = OCC_is_occurrence(object);
    // An occurrence is stored together with its prototype. For other objects the occurrence is
    // null and the prototype is the object itself.
    entry->occurrence = occurrence ? object : NULL_TAG;
    entry->prototype = occurrence ? OCC_ask_prototype(object) : object;
    entry->filterClassId = o->GetClassId();
}

void CMCP_set_parent_filters(CMCP_parent_select_c* entry, int count, const SEL_filter_triple_s* filters) {
    if (!entry) ERROR_raise("host/feature/parent_select", __LINE__, ERROR_NULL_PTR, "No parent record.");
    if (count < 0 || count > CMCP_parent_select_c::MAX_FILTERS)
        ERROR_raisef("host/feature/parent_select", __LINE__, ERROR_INVALID_ARGUMENT,
                     "A parent record holds 0 to %d filter entries, not %d.", CMCP_parent_select_c::MAX_FILTERS,
                     count);
    if (count > 0 && !filters)
        ERROR_raise("host/feature/parent_select", __LINE__, ERROR_NULL_PTR, "No filter entries.");
    // The whole array is cleared first, so going from three filters to one leaves no old entries
    // behind the new one.
    std::memset(entry->filters, 0, sizeof entry->filters);
    for (int i = 0; i < count; ++i) entry->filters[i] = filters[i];
    entry->numFilters = count;
}

bool CMCP_parent_accepts(const CMCP_parent_select_c* entry, tag_t object) {
    if (!entry) ERROR_raise("host/feature/parent_select", __LINE__, ERROR_NULL_PTR, "No parent record.");
    if (!object || !OBJ_is_alive(object)) return false;
    // Without filters, the candidate's class must be the stored class or derived from it; an entry
    // with no class accepts nothing.
    if (entry->numFilters == 0) {
        const Vemo::OM::Object* o = Vemo::OM::TAG_ask_pointer_of_tag(object);
        return o && entry->filterClassId && Vemo::OM::IsSubClass(o->GetClassId(), entry->filterClassId);
    }
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(object, &type, &subtype);
    if (type == OBJ_TYPE_NONE) return false;
    for (int i = 0; i < entry->numFilters; ++i) {
        const SEL_filter_triple_s& f = entry->filters[i];
        // One matching filter is enough. The type must be equal, while CMCP_ANY_SUBTYPE lets any
        // subtype of that type through.
        if (f.type == type && (f.subtype == CMCP_ANY_SUBTYPE || f.subtype == subtype)) return true;
    }
    return false;
}

// With no filters given, the new entry later accepts objects by class.
void CMCP_append_parent_select(CMCP_parent_select_c** list, int* count, tag_t object, const char* label) {
    CMCP_append_parent_select_filtered(list, count, object, label, 0, nullptr);
}

void CMCP_append_parent_select_filtered(CMCP_parent_select_c** list, int* count, tag_t object, const char* label,
                                        int numFilters, const SEL_filter_triple_s* filters) {
    if (!list || !count) ERROR_raise("host/feature/parent_select", __LINE__, ERROR_NULL_PTR, "No parent list.");
    // The entry is completed in a local first, so a bad object or filter count raises before the
    // caller's list or count changes.
    CMCP_parent_select_c filled;
    CMCP_init_cmcp_parent_select(&filled);
    CMCP_ask_triple_of_tag(object, &filled);
    CMCP_set_parent_filters(&filled, numFilters, filters);
    // Longer labels are cut. The last byte stays zero from the clearing above, which keeps the
    // text terminated.
    if (label) std::strncpy(filled.label, label, sizeof filled.label - 1);
    // A negative count is taken as an empty list. With a count of 2 the array grows to 3, the
    // entry goes to index 2 and the count becomes 3.
    const int n = *count < 0 ? 0 : *count;
    auto* grown = static_cast<CMCP_parent_select_c*>(SM_realloc(*list, sizeof(CMCP_parent_select_c) * (n + 1)));
    grown[n] = filled;
    *list = grown;
    *count = n + 1;
}
