// Feature-method callbacks shared by the ship features of several areas.
#include "ship/no/ind/definition/ship_feature_callbacks.h"

#include <map>

// Supplies ready-made callbacks for ship features: children callbacks that hand out an empty set,
// and an apply callback that looks up an operation by class id. Registration fills the table the
// apply callback reads, so a class must be registered before its features are applied.
int SHIP_FEATURE_ask_rm_children_empty(Vemo::FEATURE_RECORD*, Vemo::OM::Set** children) {
    if (children && !*children) *children = Vemo::OM::OM_create_set();
    return 0;
}

int SHIP_ask_no_rm_children(Vemo::FEATURE_RECORD* record, Vemo::OM::Set** children) {
    return SHIP_FEATURE_ask_rm_children_empty(record, children);
}

namespace {

std::map<int, SlaveFeature_apply_fn>& applyOperations() {
    // Built on first use, so registrations made during static initialisation find it ready.
    static std::map<int, SlaveFeature_apply_fn> operations;
    return operations;
}

}  // namespace

// A second registration for a class id replaces the first.
void SlaveFeature_register_apply(int classId, SlaveFeature_apply_fn apply) { applyOperations()[classId] = apply; }

int SlaveFeature_apply_feature(Vemo::FEATURE_RECORD* record, int, int, int, Vemo::OM::Set*) {
    Vemo::FEATURE_PARMS* parms = record ? record->GetParms() : nullptr;
    if (!parms) return 0;
    // The class id must match exactly; a subclass needs its own registration.
    auto it = applyOperations().find(parms->GetClassId());
    if (it == applyOperations().end()) return 0;
    return Vemo::Ship::TrapCallback("src/ship/no/ind/ship_feature_callbacks", __LINE__, [&] { it->second(parms); });
}

int SlaveFeature_ask_rm_children(Vemo::FEATURE_RECORD* record, Vemo::OM::Set** children) {
    return SHIP_FEATURE_ask_rm_children_empty(record, children);
}
