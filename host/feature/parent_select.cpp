// Parent-selection records of feature edits.
#include "vemo/parent_select.h"

#include <cstring>

#include "vemo/error.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/sm.h"

using Vemo::CMCP_parent_select_c;

void CMCP_append_parent_select(CMCP_parent_select_c** list, int* count, tag_t object, const char* label) {
    if (!list || !count) ERROR_raise("host/feature/parent_select", __LINE__, ERROR_NULL_PTR, "No parent list.");
    Vemo::OM::Object* o = Vemo::OM::TAG_ask_pointer_of_tag(object);
    if (!o) ERROR_raise("host/feature/parent_select", __LINE__, ERROR_INVALID_ARGUMENT, "The parent is no object.");
    const int n = *count < 0 ? 0 : *count;
    auto* grown = static_cast<CMCP_parent_select_c*>(SM_realloc(*list, sizeof(CMCP_parent_select_c) * (n + 1)));
    CMCP_parent_select_c& r = grown[n];
    std::memset(&r, 0, sizeof r);
    r.object = object;
    const bool occurrence = OCC_is_occurrence(object);
    r.occurrence = occurrence ? object : NULL_TAG;
    r.prototype = occurrence ? OCC_ask_prototype(object) : object;
    r.filterClassId = o->GetClassId();
    if (label) std::strncpy(r.label, label, sizeof r.label - 1);
    *list = grown;
    *count = n + 1;
}
