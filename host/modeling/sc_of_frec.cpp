// The collectors and sections a feature's parameters hold, deleted with it.
#include <algorithm>

#include "vemo/feature.h"
#include "vemo/feature_sc.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"

using namespace Vemo;

void FREC_delete_sc_of_frec(FEATURE_RECORD* record) {
    FEATURE_PARMS* parms = record ? record->GetParms() : nullptr;
    if (!parms) return;
    PART_part* part = CM_ask_part(record->GetPart());
    std::vector<OM::Object*> doomed;
    for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(part))) {
        if (!OM::IsSubClass(o->GetClassId(), SC_collectorClassId) && !OM::IsSubClass(o->GetClassId(), SC_sectionClassId))
            continue;
        // Held by these parameters and by nothing else.
        std::vector<OM::Object*> holders = OM::OM_ask_holders(OM_ask_object_tag(o));
        if (!holders.empty() && std::all_of(holders.begin(), holders.end(), [&](OM::Object* h) { return h == parms; }))
            doomed.push_back(o);
    }
    for (OM::Object* o : doomed) OM_delete_object(o);
}
