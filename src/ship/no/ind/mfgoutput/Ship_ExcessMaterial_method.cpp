// The feature-method callbacks of the excess-material feature. The feature
// owns no body: its slaves offset the faces and copy the marked edges; the
// feature's post update marks the copies.
#include "ship/no/ind/mfgoutput/Ship_ExcessMaterial_method.h"

#include "ship/no/ind/Ship_ExcessMaterial_SchemaRegistrant.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "ship/no/ind/steel/ship_steel_parents.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/om_set.h"
#include "vemo/sm.h"
#include "vemo/text.h"

using namespace Vemo;

namespace {

// Files a set of functions under one feature class id, so that the modeler can call them with a
// feature record. Callbacks that need the feature's parameters get them from the record through
// excessParmsOf, and add nothing or report an empty result when there are none. The apply, parent
// and post-update callbacks run their work as a lambda through excessTrapped, which hands it to
// Ship::TrapCallback with the shared source name.
const char kExcessMaterialMethodSource[] = "src/ship/no/ind/Ship_ExcessMaterial_method";

// Cleared at the end of ExcessMaterial_init_method, so a second call returns before it touches the
// table.
bool g_excessMaterialRegisterPending = true;

Ship::ExcessMaterial* excessParmsOf(FEATURE_RECORD* record) {
    return Ship::ParmsOfClass<Ship::ExcessMaterial>(record, Ship::ExcessMaterialClassId);
}

// The callers pass __LINE__ themselves; expanded in here, the macro would give the same line for
// each callback.
template <typename F>
int excessTrapped(int line, F body) {
    return Ship::TrapCallback(kExcessMaterialMethodSource, line, body);
}

int ExcessMaterial_apply_feature(FEATURE_RECORD* record, int, int, int, OM::Set*) {
    return excessTrapped(__LINE__, [&] {
        if (FREC_ask_body(record)) FREC_add_entities_to_feature_tag(record, {});
    });
}

int ExcessMaterial_create_body(FEATURE_RECORD*, int, int* body) {
    // A null body with result 0 is the normal outcome here, not an error.
    if (body) *body = 0;
    return 0;
}

int ExcessMaterial_ask_rm_children(FEATURE_RECORD*, OM::Set** children) {
    // A set the caller already holds is left as it is; only a null slot receives a new, empty set.
    if (children && !*children) *children = OM::OM_create_set();
    return 0;
}

int ExcessMaterial_ask_parents(FEATURE_RECORD* record, int mode, OM::Set* parents) {
    return excessTrapped(__LINE__, [&] {
        Ship::ExcessMaterial* p = excessParmsOf(record);
        if (!p || !parents) return;
        const tag_t face = p->GetFace();
        if (face) SHIP_add_tag_parents_to_set(face, parents, record, mode);
    });
}

int ExcessMaterial_ask_name(FEATURE_RECORD* record, TEXT_p_t* name) {
    if (record && name) *name = TEXT_create("ExcessMaterial");
    return 0;
}

int ExcessMaterial_process_delete_links(FEATURE_RECORD*, bool, OM::Set*) { return 0; }

int ExcessMaterial_delete(FEATURE_RECORD* record) {
    return Ship::DeleteRmChildren(record, kExcessMaterialMethodSource, __LINE__);
}

int ExcessMaterial_post_update(FEATURE_RECORD* record) {
    return excessTrapped(__LINE__, [&] {
        if (Ship::ExcessMaterial* p = excessParmsOf(record)) p->MarkCurves();
    });
}

// With a distance, count is 1 and both arrays, allocated with SM_alloc, hold one entry. Without
// one, count is 0, exps still points to a one-slot array holding null, and descriptions is null,
// so a caller has to go by count before reading an entry.
int ExcessMaterial_ask_exps(FEATURE_RECORD* record, EXP_expression*** exps, TEXT_p_t** descriptions, int* count) {
    Ship::ExcessMaterial* p = excessParmsOf(record);
    EXP_expression* distance = p ? p->GetOffsetDistance() : nullptr;
    const int n = distance ? 1 : 0;
    if (count) *count = n;
    if (exps) {
        *exps = static_cast<EXP_expression**>(SM_alloc(sizeof(EXP_expression*)));
        (*exps)[0] = distance;
    }
    if (descriptions) {
        *descriptions = nullptr;
        if (n) {
            *descriptions = static_cast<TEXT_p_t*>(SM_alloc(sizeof(TEXT_p_t)));
            (*descriptions)[0] = TEXT_create("Offset Distance");
        }
    }
    return 0;
}

bool ExcessMaterial_should_rollback(FEATURE_RECORD*) { return true; }

}  // namespace

void ExcessMaterial_init_method() {
    if (!g_excessMaterialRegisterPending) return;
    const int c = Ship::ExcessMaterialClassId;
    FMI_set_apply_feature(c, &ExcessMaterial_apply_feature);
    FMI_set_create_body(c, &ExcessMaterial_create_body);
    FMI_set_ask_rm_children(c, &ExcessMaterial_ask_rm_children);
    FMI_set_ask_parents(c, &ExcessMaterial_ask_parents);
    FMI_set_ask_name(c, &ExcessMaterial_ask_name);
    FMI_set_process_delete_links(c, &ExcessMaterial_process_delete_links);
    FMI_set_delete(c, &ExcessMaterial_delete);
    FMI_set_post_update(c, &ExcessMaterial_post_update);
    FMI_set_ask_exps(c, &ExcessMaterial_ask_exps);
    FMI_set_should_rollback_to_previous_state(c, &ExcessMaterial_should_rollback);
    // The two suppression flags belong together: the feature may be suppressed, and its apply
    // callback is then not wanted.
    FMA_set_apply_when_suppressed(c, false);
    FMA_set_can_be_suppressed(c, true);
    FMA_set_without_wq_tag(c, false);
    FMA_set_use_new_recreate(c, true);
    g_excessMaterialRegisterPending = false;
}
