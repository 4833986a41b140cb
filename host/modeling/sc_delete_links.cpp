// A collector's part in deletion: what it drops when objects it names go.
#include "sc_delete_links.h"

#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om_set.h"
#include "vemo/sc.h"

namespace Vemo {
namespace Modeling {

namespace {

tag_t prototypeOf(tag_t t) { return t && OCC_is_occurrence(t) ? OCC_ask_prototype(t) : t; }

// Whether the member names something gone: a reference whose face, edge or
// body no longer exists (a datum plane's reference names its plane).
bool namesNothing(tag_t member) { return member && !MOD_UI_disp_entity_of_ref(member); }

// Whether the member goes with the set: it, what it names, the body of
// that, or the record that builds the body is in the set.
bool goesWith(tag_t member, const OM::Set* set) {
    if (!member || !set) return false;
    if (set->Contains(member)) return true;
    const tag_t entity = MOD_UI_disp_entity_of_ref(member);
    if (!entity) return false;
    const tag_t body = TOPOL_ask_body(entity) ? TOPOL_ask_body(entity) : entity;
    for (tag_t t : {entity, prototypeOf(entity), body, prototypeOf(body)}) {
        if (set->Contains(t)) return true;
        if (FEATURE_RECORD* r = FREC_ask_frec_of_object(t))
            if (set->Contains(OM_ask_object_tag(r))) return true;
    }
    return false;
}

}  // namespace

void CollectorDeleteLinks(tag_t collector, bool deleting, OM::Set* toDelete) {
    if (!collector || !toDelete || toDelete->Contains(collector)) return;
    if (!deleting) {
        for (tag_t member : SC_ask_stored_members(collector))
            if (namesNothing(member) || goesWith(member, toDelete)) {
                toDelete->Insert(collector);
                return;
            }
        return;
    }
    if (SC_remove_members(collector, [&](tag_t member) { return goesWith(member, toDelete); }) > 0 &&
        SC_ask_stored_members(collector).empty())
        toDelete->Insert(collector);
}

}  // namespace Modeling
}  // namespace Vemo
