#include "vemo/feature_delete_links.h"

#include <algorithm>

#include "feature_internal.h"
#include "vemo/feature.h"
#include "vemo/om_set.h"
#include "vemo/part.h"

namespace Vemo {

bool FREC_process_delete_links_of_objects(const std::vector<tag_t>& objects) {
    std::vector<tag_t> plain;
    std::vector<CM_part*> parts;
    for (tag_t t : objects) {
        if (!t || !TAG_ask_pointer_of_tag(t) || Feature::RecordOf(t)) continue;
        plain.push_back(t);
        PART_part* part = PART_ask_part_of_object(t);
        CM_part* cm = part ? PART_ask_cm_part_of_part_p(part) : nullptr;
        if (cm && std::find(parts.begin(), parts.end(), cm) == parts.end()) parts.push_back(cm);
    }
    if (plain.empty() || parts.empty()) return false;
    OM::Set* doomed = OM::OM_create_set();
    std::vector<FEATURE_RECORD*> joined;
    try {
        for (tag_t t : plain) doomed->Insert(t);
        // In history order, so that a record that joins is seen by the
        // records after it that depend on it.
        for (CM_part* cm : parts) {
            for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm))
                if (!doomed->Contains(OM_ask_object_tag(r))) FMI_invoke_process_delete_links(r, true, doomed);
        }
        for (tag_t t : doomed->Members())
            if (FEATURE_RECORD* r = Feature::RecordOf(t)) joined.push_back(r);
    } catch (...) {
        OM::OM_delete_object(doomed);
        throw;
    }
    OM::OM_delete_object(doomed);
    if (joined.empty()) return false;
    FREC_delete_features(joined);
    return true;
}

}  // namespace Vemo
