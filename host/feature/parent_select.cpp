// Parent-selection records of feature edits.
#include "vemo/parent_select.h"

#include <cstring>

#include "vemo/error.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/sm.h"

using Vemo::CMCP_parent_select_c;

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
    entry->occurrence = occurrence ? object : NULL_TAG;
    entry->prototype = occurrence ? OCC_ask_prototype(object) : object;
    entry->filterClassId = o->GetClassId();
}

void CMCP_append_parent_select(CMCP_parent_select_c** list, int* count, tag_t object, const char* label) {
    if (!list || !count) ERROR_raise("host/feature/parent_select", __LINE__, ERROR_NULL_PTR, "No parent list.");
    CMCP_parent_select_c filled;
    CMCP_init_cmcp_parent_select(&filled);
    CMCP_ask_triple_of_tag(object, &filled);
    if (label) std::strncpy(filled.label, label, sizeof filled.label - 1);
    const int n = *count < 0 ? 0 : *count;
    auto* grown = static_cast<CMCP_parent_select_c*>(SM_realloc(*list, sizeof(CMCP_parent_select_c) * (n + 1)));
    grown[n] = filled;
    *list = grown;
    *count = n + 1;
}
