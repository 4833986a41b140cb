// The feature-method callbacks of the last section slave.
#include "ship/no/ind/definition/Ship_LastSectionSlave_method.h"

#include "ship/no/ind/Ship_LastSectionSlave_SchemaRegistrant.h"
#include "ship/no/ind/definition/Ship_ShipGridSorter.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/text.h"

using namespace Vemo;

namespace {

// Connects the last section slave to the feature framework. On each application the grid planes of
// the parent reference set are sorted, the result refreshes the section set, and the section part
// is then made from that set, so these steps cannot change places. The other callbacks supply a
// name, add no parents and have nothing to do on deletion. A flag keeps the registration from
// running twice.
const char kLastSectionSlaveMethodSource[] = "src/ship/no/ind/Ship_LastSectionSlave_method";

// Set until the callbacks are registered.
bool g_lastSectionSlaveRegisterPending = true;

Ship::LastSectionSlave* lastSectionSlaveParmsOf(FEATURE_RECORD* record) {
    return Ship::ParmsOfClass<Ship::LastSectionSlave>(record, Ship::LastSectionSlaveClassId);
}

// Every application refreshes the section reference set, then makes the
// section part once.
int LastSectionSlave_apply_feature(FEATURE_RECORD* record, int, int, int, OM::Set*) {
    return Ship::TrapCallback(kLastSectionSlaveMethodSource, __LINE__, [&] {
        Ship::LastSectionSlave* p = lastSectionSlaveParmsOf(record);
        // Without parameters of this class or without a parent set there is no grid to sort, and
        // the application ends quietly.
        if (!p || !p->GetParentRefSet()) return;
        Ship::ShipGridSorter sorter;
        sorter.SortGridPlanes(p->GetParentRefSet(), true);
        p->SetReferenceSet(&sorter);
        p->CreateSectionPart();
    });
}

int LastSectionSlave_ask_parents(FEATURE_RECORD*, int, OM::Set*) { return 0; }

int LastSectionSlave_ask_name(FEATURE_RECORD* record, TEXT_p_t* name) {
    if (record && name) *name = TEXT_create("LastSectionSlave");
    return 0;
}

int LastSectionSlave_process_delete_links(FEATURE_RECORD*, bool, OM::Set*) { return 0; }

int LastSectionSlave_delete(FEATURE_RECORD*) { return 0; }

}  // namespace

// Has external linkage, unlike the callbacks above, because it is used outside this class as well.
int LastSectionSlave_ask_rm_children(FEATURE_RECORD* record, OM::Set** children) {
    return SHIP_FEATURE_ask_rm_children_empty(record, children);
}

void LastSectionSlave_init_method() {
    if (!g_lastSectionSlaveRegisterPending) return;
    const int c = Ship::LastSectionSlaveClassId;
    FMI_set_apply_feature(c, &LastSectionSlave_apply_feature);
    FMI_set_ask_rm_children(c, &LastSectionSlave_ask_rm_children);
    FMI_set_ask_parents(c, &LastSectionSlave_ask_parents);
    FMI_set_ask_name(c, &LastSectionSlave_ask_name);
    FMI_set_process_delete_links(c, &LastSectionSlave_process_delete_links);
    FMI_set_delete(c, &LastSectionSlave_delete);
    FMA_set_apply_when_suppressed(c, false);
    FMA_set_can_be_suppressed(c, true);
    FMA_set_without_wq_tag(c, true);
    FMA_set_use_new_recreate(c, true);
    // Cleared after the last registration call, so later calls return at the top.
    g_lastSectionSlaveRegisterPending = false;
}
