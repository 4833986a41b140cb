// The make-current walk and the whole-part update that converters use.
#include "vemo/feature_conversion.h"

#include "feature_internal.h"
#include "vemo/error.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Vemo;

namespace {
// Built on the first call, so a class registered from a static initialiser finds the list ready.
std::vector<std::string>& convertible() {
    static std::vector<std::string> c;
    return c;
}
}  // namespace

// Keeps the name and not the class id, so the object manager is not asked here. Null, empty and
// repeated names are ignored.
void FEATURE_register_convertible_parms_class(const char* className) {
    auto& c = convertible();
    if (className && *className && std::find(c.begin(), c.end(), className) == c.end()) c.push_back(className);
}

bool FEATURE_is_convertible_parms_class(int classId) {
    for (const std::string& name : convertible()) {
        // A name without a class id (0) is skipped; the others also match their subclasses.
        int c = OM::OM_ask_class_id(name.c_str());
        if (c && OM::IsSubClass(classId, c)) return true;
    }
    return false;
}

bool FREC_is_valid_to_make_current_feature(const FEATURE_RECORD* record) {
    return record && Feature::HistoryIndex(record) >= 0;
}

bool FREC_is_browseable(FEATURE_RECORD* record) {
    FEATURE_PARMS* parms = record ? record->GetParms() : nullptr;
    return parms && parms->ask_frec_attributes()[FREC_ATTR_BROWSEABLE];
}

FEATURE_RECORD* FREC_ask_prev_feature_to_make_current(const FEATURE_RECORD* record) {
    int at = record ? Feature::HistoryIndex(record) : -1;
    // Position 0 has nothing before it, and -1 means no record or one outside the history.
    if (at <= 0) return nullptr;
    const OM::PointerVla* list = FeatureAccess::features(record->GetPart());
    // Nearest first: from position 3 it tries 2, 1, then 0.
    for (int i = at - 1; i >= 0; --i) {
        auto* r = static_cast<FEATURE_RECORD*>(list->GetValue(i));
        if (FREC_is_valid_to_make_current_feature(r)) return r;
    }
    return nullptr;
}

int UPDATE_log_all_features(CM_part* part) {
    if (!part) return FEATURE_ERR_BAD_RECORD;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(part)) FREC_mark_out_of_date(r);
    return 0;
}

void UPDATE_reset_failures(CM_part* part) {
    if (!part) return;
    // Clears the failed bit alone and leaves the other state bits standing; records without it are
    // not written.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(part))
        if (r->GetState() & FREC_STATE_FAILED) Feature::SetState(r, r->GetState() & ~FREC_STATE_FAILED);
}
