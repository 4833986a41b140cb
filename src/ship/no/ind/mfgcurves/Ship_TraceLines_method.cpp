// The feature-method callbacks of the trace lines feature: its update hands
// the lines their points again; its curve-on-surface members are its
// removable children.
#include "ship/no/ind/Ship_TraceLines_SchemaRegistrant.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "ship/no/ind/mfgcurves/Ship_TraceLines_method.h"
#include "vemo/curve_on_surface.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/om_set.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// Connects trace lines records to the modeller through one table of callbacks, filled in for their
// class id by TraceLines_init_method, which must run before the callbacks can be reached. A
// callback receives a bare record and, where it needs the feature's data, gets it through
// traceLinesParms. The build, removable-children and delete callbacks run their work inside
// traceLinesTrapped and build their return code from what it answers. The remaining ones answer 0
// directly.
const char kTraceLinesMethodSource[] = "src/ship/no/ind/Ship_TraceLines_method";

// Set until the callbacks are registered.
bool g_traceLinesRegisterPending = true;

Ship::TraceLines* traceLinesParms(FEATURE_RECORD* record) {
    return Ship::ParmsOfClass<Ship::TraceLines>(record, Ship::TraceLinesClassId);
}

template <typename F>
int traceLinesTrapped(int line, F body) {
    return Ship::TrapCallback(kTraceLinesMethodSource, line, body);
}

int TraceLines_create_body(FEATURE_RECORD* record, int mode, int* body) {
    if (body) *body = 0;
    return traceLinesTrapped(__LINE__, [&] {
        Ship::TraceLines* p = traceLinesParms(record);
        // Work is done only in the recreate phase and only when the feature does not ask for its
        // update to be delayed. In the other cases the callback still succeeds, with the body
        // answered as 0.
        if (!p || mode != FREC_BUILD_PHASE_RECREATE || p->GetDelayUpdate()) return;
        p->UpdateTraceLines();
    });
}

int TraceLines_ask_rm_children(FEATURE_RECORD* record, OM::Set** children) {
    return traceLinesTrapped(__LINE__, [&] {
        if (!children) return;
        // A set the caller passes in is added to, not replaced; a new one is made only when the
        // caller's pointer is null.
        if (!*children) *children = OM::OM_create_set();
        for (FEATURE_RECORD* member : FREC_ask_slave_features(record))
            if (COS_is_feature(member)) (*children)->Insert(OM_ask_object_tag(member));
    });
}

int TraceLines_ask_parents(FEATURE_RECORD*, int, OM::Set*) { return 0; }

int TraceLines_ask_name(FEATURE_RECORD* record, TEXT_p_t* name) {
    if (record && name) *name = TEXT_create("TraceLines");
    return 0;
}

int TraceLines_process_delete_links(FEATURE_RECORD*, bool, OM::Set*) { return 0; }

int TraceLines_delete(FEATURE_RECORD* record) {
    // The code is kept instead of returned at once, so that the children are still deleted when
    // logging the referenced objects fails. If both steps fail, the first code is the one
    // answered.
    int code = traceLinesTrapped(__LINE__, [&] {
        Ship::TraceLines* p = traceLinesParms(record);
        if (!p) return;
        for (OM::Object* o : {static_cast<OM::Object*>(p->GetPlacementFace()),
                              static_cast<OM::Object*>(p->GetReferenceCurve()),
                              static_cast<OM::Object*>(p->GetStartCurve()), static_cast<OM::Object*>(p->GetEndCurve())})
            if (o) UPDATE_log_object_to_delete(OM_ask_object_tag(o));
    });
    int children = Ship::DeleteRmChildren(record, kTraceLinesMethodSource, __LINE__);
    return code ? code : children;
}

int TraceLines_ask_exps(FEATURE_RECORD* record, EXP_expression*** exps, TEXT_p_t** descriptions, int* count) {
    Ship::TraceLines* p = traceLinesParms(record);
    // Gives 1 with an offset expression and 0 without one or without parameters. Both arrays get
    // room for one entry either way, so a caller must go by the count before reading a slot.
    const int n = p && p->GetOffset() ? 1 : 0;
    if (count) *count = n;
    if (exps) {
        *exps = static_cast<EXP_expression**>(SM_alloc(sizeof(EXP_expression*)));
        if (n) (*exps)[0] = p->GetOffset();
    }
    if (descriptions) {
        *descriptions = static_cast<TEXT_p_t*>(SM_alloc(sizeof(TEXT_p_t)));
        if (n) (*descriptions)[0] = TEXT_create("Offset Distance");
    }
    return 0;
}

}  // namespace

void TraceLines_init_method() {
    // A repeated call returns here and leaves the table as it is.
    if (!g_traceLinesRegisterPending) return;
    const int c = Ship::TraceLinesClassId;
    FMI_set_create_body(c, &TraceLines_create_body);
    FMI_set_ask_rm_children(c, &TraceLines_ask_rm_children);
    FMI_set_ask_parents(c, &TraceLines_ask_parents);
    FMI_set_ask_name(c, &TraceLines_ask_name);
    FMI_set_process_delete_links(c, &TraceLines_process_delete_links);
    FMI_set_delete(c, &TraceLines_delete);
    FMI_set_ask_exps(c, &TraceLines_ask_exps);
    FMA_set_apply_when_suppressed(c, false);
    FMA_set_can_be_suppressed(c, true);
    FMA_set_without_wq_tag(c, true);
    FMA_set_use_new_recreate(c, true);
    g_traceLinesRegisterPending = false;
}
