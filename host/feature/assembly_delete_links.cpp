// Deletion heard by the assemblies that see the deleted objects through
// their components.
#include <algorithm>

#include "feature_internal.h"
#include "vemo/feature.h"
#include "vemo/feature_delete_links.h"
#include "vemo/occurrence.h"
#include "vemo/om_set.h"
#include "vemo/part.h"

namespace Vemo {

void FREC_process_delete_links_in_assemblies(const std::vector<CM_part*>& parts, OM::Set* toDelete) {
    if (parts.empty() || !toDelete) return;
    std::vector<CM_part*> assemblies;
    for (PART_part* assembly : ASSY_ask_loaded_assemblies()) {
        bool uses = false, own = false;
        for (CM_part* used : parts) {
            PART_part* part = CM_ask_part(used);
            // An assembly that is itself among the parts is left out below, even when it also uses
            // another of them.
            own = own || part == assembly;
            // One occurrence of one listed part is enough; an entry with no part behind it is
            // passed over.
            uses = uses || (part && part != assembly && !OCC_ask_occs_of_part_in_assy(assembly, part).empty());
        }
        if (uses && !own)
            if (CM_part* cm = PART_ask_cm_part_of_part_p(assembly)) assemblies.push_back(cm);
    }
    // Membership is tested just before each call, so a record that an earlier call added to
    // toDelete is skipped.
    for (CM_part* cm : assemblies)
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm))
            if (!toDelete->Contains(OM_ask_object_tag(r))) FMI_invoke_process_delete_links(r, true, toDelete);
}

}  // namespace Vemo
