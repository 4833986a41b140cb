// The feature-method callbacks of the shell expansion feature: its update
// runs the development through a builder of its own, which rewrites the
// feature's curves in place.
#include "ship/no/ind/mfgcurves/Ship_ShellExpansion_method.h"

#include "ship/no/ind/ShipJA_ShellExpansionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ShellExpansion_SchemaRegistrant.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "vemo/abort.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_curves.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

#include <unordered_set>

using namespace Vemo;

namespace {

const char kMethodSource[] = "src/ship/no/ind/Ship_ShellExpansion_method";

// Set until the callbacks are registered.
bool g_shellExpansionRegisterPending = true;

Ship::ShellExpansion* parmsOf(FEATURE_RECORD* record) {
    return Ship::ParmsOfClass<Ship::ShellExpansion>(record, Ship::ShellExpansionClassId);
}

template <typename F>
int trapped(int line, F body) {
    return Ship::TrapCallback(kMethodSource, line, body);
}

// Keeps the abort lock level and opens it for the run (mode 1: the user may
// abort a development whatever the caller holds); the level comes back
// however the run ends.
class AbortOpening {
public:
    explicit AbortOpening(bool open) : m_open(open), m_level(ABORT_ask_lock_level()) {
        if (m_open) ABORT_reset_lock_level(0);
    }
    ~AbortOpening() {
        if (m_open) ABORT_reset_lock_level(m_level);
    }
    AbortOpening(const AbortOpening&) = delete;
    AbortOpening& operator=(const AbortOpening&) = delete;

private:
    bool m_open;
    int m_level;
};

int ShellExpansion_create_body(FEATURE_RECORD* record, int mode, int* body) {
    if (body) *body = 0;
    ShipJA::ShellExpansionBuilder* builder = nullptr;
    AbortOpening abortable(mode == 1);
    int code = 0;
    try {
        if (!parmsOf(record)) ERROR_raise(kMethodSource, __LINE__, 690000, ERROR_decode(690000));
        PART_part* work = CONTEXT_ask_work_part();
        builder = ShipJA::ShellExpansionBuilderFactory::Create(work ? PART_ask_cm_part_of_part_p(work) : nullptr,
                                                               record);
        builder->UpdateShellExpansion();
    } catch (Error::Exception& e) {
        e.SetLocation(kMethodSource, __LINE__);
        code = e.askCode();
        // The failure's own text stays with the feature: a code shared with
        // other failures would decode to theirs.
        if (record)
            Diagnostic::LogDiagnostic(OM_ask_object_tag(record), code, e.askText().c_str(), nullptr, 0,
                                      Diagnostic::TYPE_ERROR);
    }
    // The builder lives for this update only; its run-time data goes now,
    // as a failed update is undone and never destroys it.
    if (builder) {
        builder->ReleaseRunTimeData();
        UPDATE_log_object_to_delete(builder->ask_tag());
    }
    return code;
}

int ShellExpansion_ask_rm_children(FEATURE_RECORD* record, OM::Set** children) {
    return trapped(__LINE__, [&] {
        if (!children) return;
        if (!*children) *children = OM::OM_create_set();
        Ship::ShellExpansion* p = parmsOf(record);
        if (!p) return;
        for (int i = 0; i < p->GetAssociatedTagsCount(); ++i)
            if (tag_t curve = p->GetAssociatedTag(i)) (*children)->Insert(curve);
    });
}

int ShellExpansion_ask_parents(FEATURE_RECORD* record, int, OM::Set* parents) {
    return trapped(__LINE__, [&] {
        Ship::ShellExpansion* p = parmsOf(record);
        if (!p || !parents) return;
        if (p->GetFacesToFlatten()) SC_add_parents_to_set(OM_ask_object_tag(p->GetFacesToFlatten()), parents);
        for (tag_t plane : {p->GetBasePlane(), p->GetUpperLimitPlane(), p->GetForeLimitPlane(), p->GetAftLimitPlane()}) {
            if (!plane || !OBJ_is_alive(plane)) continue;
            parents->Insert(plane);
            tag_t datum = DATUM_ask_feature_of_entity(plane);
            if (FEATURE_RECORD* owner = FREC_ask_frec_of_object(datum ? datum : plane))
                if (owner != record) parents->Insert(OM_ask_object_tag(owner));
        }
        if (p->GetCurvesToMap()) SC_add_parents_to_set(OM_ask_object_tag(p->GetCurvesToMap()), parents);
        if (tag_t set = p->GetGridRefSet())
            if (OBJ_is_alive(set)) parents->Insert(set);
    });
}

int ShellExpansion_ask_name(FEATURE_RECORD* record, TEXT_p_t* name) {
    if (record && name) *name = TEXT_create("ShellExpansion");
    return 0;
}

// A source that goes with the objects being deleted leaves its entry 0; its
// curve stays until the next update finds it orphaned. A source goes when
// it is in the set itself, when any reference naming it is (a face or edge
// reference of a kernel face or edge, a datum plane's face reference), or
// when the datum feature of a plane is.
int ShellExpansion_process_delete_links(FEATURE_RECORD* record, bool deleting, OM::Set* toDelete) {
    if (!deleting) return 0;
    return trapped(__LINE__, [&] {
        Ship::ShellExpansion* p = parmsOf(record);
        if (!p || !toDelete) return;
        std::unordered_set<tag_t> gone;
        for (tag_t m : toDelete->Members()) {
            gone.insert(m);
            if (!OBJ_is_alive(m)) continue;
            tag_t plane = NULL_TAG;
            if (tag_t face = FACEREF_ask_face(m))
                gone.insert(face);
            else if (tag_t edge = EDGEREF_ask_edge(m))
                gone.insert(edge);
            else if (DATUM_is_a_datum_fref(m, &plane) && plane)
                gone.insert(plane);
        }
        for (int i = 0; i < p->GetSourceTagsCount(); ++i) {
            tag_t source = p->GetSourceTag(i);
            if (!source) continue;
            bool goes = gone.count(source) > 0;
            if (!goes && OBJ_is_alive(source) && OBJ_ask_type(source) == OBJ_TYPE_DATUM_PLANE)
                if (tag_t datum = DATUM_ask_feature_of_entity(source)) goes = gone.count(datum) > 0;
            if (goes) p->SetSourceTag(i, NULL_TAG);
        }
    });
}

int ShellExpansion_delete(FEATURE_RECORD* record) {
    int code = trapped(__LINE__, [&] {
        Ship::ShellExpansion* p = parmsOf(record);
        if (!p) return;
        if (p->GetFacesToFlatten()) UPDATE_log_object_to_delete(OM_ask_object_tag(p->GetFacesToFlatten()));
        if (p->GetCurvesToMap()) UPDATE_log_object_to_delete(OM_ask_object_tag(p->GetCurvesToMap()));
    });
    int children = Ship::DeleteRmChildren(record, kMethodSource, __LINE__);
    return code ? code : children;
}

int ShellExpansion_ask_exps(FEATURE_RECORD*, EXP_expression*** exps, TEXT_p_t** descriptions, int* count) {
    if (exps) *exps = static_cast<EXP_expression**>(SM_alloc(sizeof(EXP_expression*)));
    if (descriptions) *descriptions = nullptr;
    if (count) *count = 0;
    return 0;
}

int ShellExpansion_post_update(FEATURE_RECORD*) { return 0; }

}  // namespace

void ShellExpansion_init_method() {
    if (!g_shellExpansionRegisterPending) return;
    const int c = Ship::ShellExpansionClassId;
    FMI_set_create_body(c, &ShellExpansion_create_body);
    FMI_set_ask_rm_children(c, &ShellExpansion_ask_rm_children);
    FMI_set_ask_parents(c, &ShellExpansion_ask_parents);
    FMI_set_ask_name(c, &ShellExpansion_ask_name);
    FMI_set_process_delete_links(c, &ShellExpansion_process_delete_links);
    FMI_set_delete(c, &ShellExpansion_delete);
    FMI_set_post_update(c, &ShellExpansion_post_update);
    FMI_set_ask_exps(c, &ShellExpansion_ask_exps);
    FMA_set_apply_when_suppressed(c, false);
    FMA_set_can_be_suppressed(c, true);
    FMA_set_without_wq_tag(c, true);
    FMA_set_use_new_recreate(c, true);
    g_shellExpansionRegisterPending = false;
}

void ShellExpansion_UnparameterizeCurves(FEATURE_RECORD* record) {
    Ship::ShellExpansion* p = parmsOf(record);
    if (!p) return;
    for (int i = 0; i < p->GetAssociatedTagsCount(); ++i) {
        tag_t curve = p->GetAssociatedTag(i);
        if (curve && es_dcurve_ask_num_links(curve) > 0) es_dcurve_delete_link_rec(curve);
    }
    p->SetAssociatedTagsCount(0);
    // The pairs stay in step.
    p->SetSourceTagsCount(0);
}
