// The feature-method callbacks of the ship section.
#include "ship/no/ind/definition/Ship_ShipSection_method.h"

#include "ship/no/ind/Ship_ShipSection_SchemaRegistrant.h"
#include "ship/no/ind/definition/Ship_LastSectionSlave_method.h"
#include "ship/no/ind/definition/Ship_ShipGridSorter.h"
#include "vemo/datum.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

const char kShipSectionMethodSource[] = "src/ship/no/ind/Ship_ShipSection_method";

// Set until the callbacks are registered.
bool g_shipSectionRegisterPending = true;

Ship::ShipSection* shipSectionParmsOf(FEATURE_RECORD* record) {
    return Ship::ParmsOfClass<Ship::ShipSection>(record, Ship::ShipSectionClassId);
}

template <typename F>
int shipSectionTrapped(int line, F body) {
    // The line comes from the caller, because __LINE__ written here would be the same for each
    // callback.
    return Ship::TrapCallback(kShipSectionMethodSource, line, body);
}

// The features that own the members of the parent reference set.
std::vector<FEATURE_RECORD*> gridOwners(FEATURE_RECORD* record) {
    std::vector<FEATURE_RECORD*> out;
    Ship::ShipSection* p = shipSectionParmsOf(record);
    tag_t set = p ? p->GetParentRefSet() : NULL_TAG;
    // A tag with no object behind it any more is treated like no set, which gives an empty list.
    if (!set || !TAG_ask_pointer_of_tag(set)) return out;
    for (tag_t member : REFSET_ask_members_by_selector(set, REFSET_SELECT_ALL)) {
        tag_t datum = DATUM_ask_feature_of_entity(member);
        FEATURE_RECORD* owner = FREC_ask_frec_of_object(datum ? datum : member);
        // The section itself is left out, or it would become its own parent and would be found
        // among its own owners on deletion. A feature that owns several members appears several
        // times in the list.
        if (owner && owner != record) out.push_back(owner);
    }
    return out;
}

// Only re-creations move the block: the first build comes from the builder,
// which places it.
int ShipSection_create_body(FEATURE_RECORD* record, int phase, int* body) {
    // The section reports no body of its own in any phase; its geometry lives in its slaves.
    if (body) *body = 0;
    if (phase != FREC_BUILD_PHASE_RECREATE) return 0;
    return shipSectionTrapped(__LINE__, [&] {
        Ship::ShipSection* p = shipSectionParmsOf(record);
        if (!p || !p->GetParentRefSet()) return;
        Ship::ShipGridSorter sorter;
        // A new sorter for each rebuild: its maps are not cleared between calls, so a kept one
        // would still hold planes that have since left the set.
        sorter.SortGridPlanes(p->GetParentRefSet(), true);
        p->UpdateBlockFeature(&sorter);
    });
}

int ShipSection_ask_parents(FEATURE_RECORD* record, int, OM::Set* parents) {
    return shipSectionTrapped(__LINE__, [&] {
        // Makes the section depend on the features behind its grid planes and bodies, not on the
        // reference set itself.
        for (FEATURE_RECORD* owner : gridOwners(record)) parents->Insert(OM_ask_object_tag(owner));
    });
}

int ShipSection_ask_name(FEATURE_RECORD* record, TEXT_p_t* name) {
    if (record && name) *name = TEXT_create("ShipSection");
    return 0;
}

int ShipSection_process_delete_links(FEATURE_RECORD* record, bool, OM::Set* toDelete) {
    return shipSectionTrapped(__LINE__, [&] {
        // A section already marked for deletion needs no second look at its grid.
        if (!toDelete || toDelete->Contains(OM_ask_object_tag(record))) return;
        for (FEATURE_RECORD* owner : gridOwners(record))
            if (toDelete->Contains(OM_ask_object_tag(owner))) {
                // One deleted owner is enough: if a set holds the planes of five frame features
                // and one of the five goes, the section goes too.
                toDelete->Insert(OM_ask_object_tag(record));
                return;
            }
    });
}

// The section's slaves go with it.
int ShipSection_delete(FEATURE_RECORD* record) {
    return Ship::DeleteRmChildren(record, kShipSectionMethodSource, __LINE__);
}

int ShipSection_ask_exps(FEATURE_RECORD* record, EXP_expression*** exps, TEXT_p_t** descriptions, int* count) {
    Ship::ShipSection* p = shipSectionParmsOf(record);
    // Starts as nulls, so a record without section data still yields six entries, with
    // descriptions but no expressions.
    EXP_expression* offsets[6] = {};
    // The order must match the slots filled below, minimum before maximum on each axis: slot 3 is
    // both GetYMaxOffset and "Max_Y_Offset".
    const char* names[6] = {"Min_X_Offset", "Max_X_Offset", "Min_Y_Offset",
                            "Max_Y_Offset", "Min_Z_Offset", "Max_Z_Offset"};
    if (p) {
        offsets[0] = p->GetXMinOffset();
        offsets[1] = p->GetXMaxOffset();
        offsets[2] = p->GetYMinOffset();
        offsets[3] = p->GetYMaxOffset();
        offsets[4] = p->GetZMinOffset();
        offsets[5] = p->GetZMaxOffset();
    }
    // Both arrays are allocated with SM_alloc and pass to the caller. The count is 6 even when
    // some offsets are null, so a reader has to check each entry.
    auto* e = static_cast<EXP_expression**>(SM_alloc(6 * sizeof(EXP_expression*)));
    auto* d = static_cast<TEXT_p_t*>(SM_alloc(6 * sizeof(TEXT_p_t)));
    for (int i = 0; i < 6; ++i) {
        e[i] = offsets[i];
        d[i] = TEXT_create(names[i]);
    }
    *exps = e;
    if (descriptions)
        *descriptions = d;
    else {
        // A caller that wants no descriptions gets none, so the texts are freed one by one before
        // the array that holds them.
        for (int i = 0; i < 6; ++i) TEXT_free(d[i]);
        SM_free(d);
    }
    *count = 6;
    return 0;
}

}  // namespace

void ShipSection_init_method() {
    if (!g_shipSectionRegisterPending) return;
    const int c = Ship::ShipSectionClassId;
    FMI_set_create_body(c, &ShipSection_create_body);
    // The section has no callback of its own for this; it shares the one of the last section
    // slave, so a change there reaches the section as well.
    FMI_set_ask_rm_children(c, &LastSectionSlave_ask_rm_children);
    FMI_set_ask_parents(c, &ShipSection_ask_parents);
    FMI_set_ask_name(c, &ShipSection_ask_name);
    FMI_set_process_delete_links(c, &ShipSection_process_delete_links);
    FMI_set_delete(c, &ShipSection_delete);
    FMI_set_ask_exps(c, &ShipSection_ask_exps);
    FMA_set_apply_when_suppressed(c, false);
    FMA_set_can_be_suppressed(c, true);
    FMA_set_without_wq_tag(c, true);
    FMA_set_use_new_recreate(c, true);
    // Cleared last, so a registration that breaks off by an exception is done again in full on the
    // next call.
    g_shipSectionRegisterPending = false;
}
