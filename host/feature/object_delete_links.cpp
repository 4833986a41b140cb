/*
 * Tells the features of the affected parts, then the assemblies, which objects are about to go, so
 * that they can process their delete links.
 */
#include "vemo/feature_delete_links.h"

#include <algorithm>

#include "feature_internal.h"
#include "vemo/feature.h"
#include "vemo/om_set.h"
#include "vemo/part.h"

namespace Vemo {

void FREC_process_delete_links_of_objects(const std::vector<tag_t>& objects) {
    std::vector<tag_t> plain;
    std::vector<CM_part*> parts;
    for (tag_t t : objects) {
        // Null tags, tags without an object and feature records are left out.
        if (!t || !TAG_ask_pointer_of_tag(t) || Feature::RecordOf(t)) continue;
        plain.push_back(t);
        PART_part* part = PART_ask_part_of_object(t);
        CM_part* cm = part ? PART_ask_cm_part_of_part_p(part) : nullptr;
        // Each part is listed once, so its records are not asked twice.
        if (cm && std::find(parts.begin(), parts.end(), cm) == parts.end()) parts.push_back(cm);
    }
    if (plain.empty() || parts.empty()) return;
    // Every record of the part is asked: the sets its answer needs are reused.
    OM::ScratchSetScope scratchSets;
    OM::Set* doomed = OM::OM_create_set();
    try {
        for (tag_t t : plain) doomed->Insert(t);
        for (CM_part* cm : parts)
            for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm)) FMI_invoke_process_delete_links(r, true, doomed);
        FREC_process_delete_links_in_assemblies(parts, doomed);
    } catch (...) {
        // The set is deleted on both ways out.
        OM::OM_delete_object(doomed);
        throw;
    }
    OM::OM_delete_object(doomed);
}

}  // namespace Vemo
