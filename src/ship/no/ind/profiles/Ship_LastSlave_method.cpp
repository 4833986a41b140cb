// The feature-method callbacks of a profile's last slave.
#include "ship/no/ind/profiles/Ship_LastSlave_method.h"

#include "ship/no/ind/Ship_LastSlave_SchemaRegistrant.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/om_set.h"
#include "vemo/text.h"

using namespace Vemo;

namespace {

// Names this source to TrapCallback, together with the line.
const char kLastSlaveMethodSource[] = "src/ship/no/ind/Ship_LastSlave_method";

// Set until the callbacks are registered.
bool g_lastSlaveRegisterPending = true;

// The cast relies on this function being registered for LastSlaveClassId and no other class.
void applyLastSlave(FEATURE_PARMS* parms) { static_cast<Ship::LastSlave*>(parms)->SetSlaveAttrs(); }

// Reports no parents by leaving the set as it was and returning 0.
int LastSlave_ask_parents(FEATURE_RECORD*, int, OM::Set*) { return 0; }

int LastSlave_ask_name(FEATURE_RECORD* record, TEXT_p_t* name) {
    // The text is newly created for the caller; with a null argument nothing is written and the
    // result is still 0.
    if (record && name) *name = TEXT_create("LastSlave");
    return 0;
}

int LastSlave_process_delete_links(FEATURE_RECORD* record, bool, OM::Set* toDelete) {
    return Ship::TrapCallback(kLastSlaveMethodSource, __LINE__, [&] {
        if (toDelete) (void)toDelete->Contains(OM_ask_object_tag(record));
    });
}

int LastSlave_delete(FEATURE_RECORD*) { return 0; }

}  // namespace

void LastSlave_init_method() {
    // Repeated calls return here, so the table is filled once.
    if (!g_lastSlaveRegisterPending) return;
    const int c = Ship::LastSlaveClassId;
    SlaveFeature_register_apply(c, &applyLastSlave);
    FMI_set_apply_feature(c, &SlaveFeature_apply_feature);
    FMI_set_ask_rm_children(c, &SlaveFeature_ask_rm_children);
    FMI_set_ask_parents(c, &LastSlave_ask_parents);
    FMI_set_ask_name(c, &LastSlave_ask_name);
    FMI_set_process_delete_links(c, &LastSlave_process_delete_links);
    FMI_set_delete(c, &LastSlave_delete);
    FMA_set_apply_when_suppressed(c, false);
    FMA_set_can_be_suppressed(c, true);
    FMA_set_without_wq_tag(c, true);
    FMA_set_use_new_recreate(c, true);
    // Cleared only after the last registration, so if one of them throws, a later call starts the
    // whole table again.
    g_lastSlaveRegisterPending = false;
}
