// Suppressing a list of features all or nothing, as one undo step.
#include "vemo/feature_suppress.h"

#include "vemo/error.h"
#include "vemo/om_undo.h"

using namespace Vemo;

namespace {

// Changes the records that are not yet in the state under one open mark;
// a failure undoes to the mark and closes it before it travels on.
int suppressListStep(const std::vector<FEATURE_RECORD*>& records, bool suppress, const char* name) {
    std::vector<FEATURE_RECORD*> change;
    for (FEATURE_RECORD* r : records)
        if (r && FREC_is_suppressed(r) != suppress) change.push_back(r);
    if (change.empty()) return 0;
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, name);
    UNDO_ZAN_set_mark_importance(mark, true);
    try {
        for (FEATURE_RECORD* r : change) FREC_suppress(r, suppress);
    } catch (...) {
        UNDO_ZAN_undo_to_mark(mark, name);
        UNDO_ZAN_delete_mark(mark, name);
        throw;
    }
    return mark;
}

}  // namespace

int SUP_suppress_feature_list(const std::vector<FEATURE_RECORD*>& records) {
    for (FEATURE_RECORD* r : records) {
        if (!r) continue;
        if (FREC_is_suppressed(r)) continue;
        FEATURE_PARMS* p = r->GetParms();
        if (p && !p->ask_frec_attributes()[FREC_ATTR_CAN_BE_SUPPRESSED])
            ERROR_raisef(__FILE__, __LINE__, FEATURE_ERR_CANNOT_SUPPRESS, "%s cannot be suppressed.",
                         FREC_ask_name(r).utf8_str());
    }
    return suppressListStep(records, true, "Suppress Feature");
}

int SUP_unsuppress_feature_list(const std::vector<FEATURE_RECORD*>& records) {
    return suppressListStep(records, false, "Unsuppress Feature");
}
