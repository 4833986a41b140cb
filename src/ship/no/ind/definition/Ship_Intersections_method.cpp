// The feature-method callbacks of the intersections feature.
#include "ship/no/ind/definition/Ship_Intersections_method.h"

#include "ship/no/ind/Ship_Intersections_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ConceptParms_SchemaRegistrant.h"

#include <algorithm>
#include <vector>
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

const char kIntersectionsMethodSource[] = "src/ship/no/ind/Ship_Intersections_method";

// Set until the callbacks are registered.
bool g_intersectionsRegisterPending = true;

Ship::Intersections* intersectionsParmsOf(FEATURE_RECORD* record) {
    return Ship::ParmsOfClass<Ship::Intersections>(record, Ship::IntersectionsClassId);
}

template <typename F>
int intersectionsTrapped(int line, F body) {
    return Ship::TrapCallback(kIntersectionsMethodSource, line, body);
}

// The grid features whose planes are members of the feature's reference set.
std::vector<FEATURE_RECORD*> gridFeaturesOf(FEATURE_RECORD* record, tag_t set) {
    std::vector<FEATURE_RECORD*> grid;
    for (tag_t member : REFSET_ask_members_by_selector(set, REFSET_SELECT_ALL)) {
        tag_t datum = DATUM_ask_feature_of_entity(member);
        FEATURE_RECORD* owner = datum ? FREC_ask_frec_of_object(datum) : nullptr;
        FEATURE_RECORD* master = owner ? FREC_ask_master_feature(owner) : nullptr;
        if (!master || master == record || !master->GetParms()) continue;
        if (!OM::IsSubClass(master->GetParms()->GetClassId(), Ship::ConceptParmsClassId)) continue;
        if (std::find(grid.begin(), grid.end(), master) == grid.end()) grid.push_back(master);
    }
    return grid;
}

int Intersections_create_body(FEATURE_RECORD* record, int phase, int* body) {
    if (body) *body = 0;
    if (phase != FREC_BUILD_PHASE_RECREATE) return 0;
    return intersectionsTrapped(__LINE__, [&] {
        Ship::Intersections* p = intersectionsParmsOf(record);
        if (!p) return;
        // A grid feature stamps its planes and puts them in the grid's set
        // after the update; a frame it made in this update would reach the
        // curves only on the next one. The grid features are built before
        // this feature (they are its parents), so their planes are made:
        // they are stamped and listed now.
        tag_t set = p->GetReferenceSet();
        if (set && TAG_ask_pointer_of_tag(set))
            for (FEATURE_RECORD* grid : gridFeaturesOf(record, set))
                if (int code = FMI_invoke_post_update(grid))
                    ERROR_raise(kIntersectionsMethodSource, __LINE__, code, ERROR_decode(code));
        p->UpdateCurveFeatures();
    });
}

int Intersections_ask_rm_children(FEATURE_RECORD*, OM::Set** children) {
    if (children && !*children) *children = OM::OM_create_set();
    return 0;
}

// The grid the feature follows: the features that own the members of its
// reference set (a datum plane's feature and the grid feature it belongs to,
// a body's feature), so that a change of the grid or of the section bodies
// brings the feature's own rebuild, which gives the curve features their
// planes.
int Intersections_ask_parents(FEATURE_RECORD* record, int, OM::Set* parents) {
    return intersectionsTrapped(__LINE__, [&] {
        Ship::Intersections* p = intersectionsParmsOf(record);
        tag_t set = p ? p->GetReferenceSet() : NULL_TAG;
        if (!set || !TAG_ask_pointer_of_tag(set)) return;
        for (tag_t member : REFSET_ask_members_by_selector(set, REFSET_SELECT_ALL)) {
            tag_t datum = DATUM_ask_feature_of_entity(member);
            FEATURE_RECORD* owner = FREC_ask_frec_of_object(datum ? datum : member);
            if (!owner || owner == record) continue;
            parents->Insert(OM_ask_object_tag(owner));
            if (FEATURE_RECORD* master = FREC_ask_master_feature(owner))
                if (master != record) parents->Insert(OM_ask_object_tag(master));
        }
    });
}

int Intersections_ask_name(FEATURE_RECORD* record, TEXT_p_t* name) {
    if (record && name) *name = TEXT_create("Intersections");
    return 0;
}

int Intersections_process_delete_links(FEATURE_RECORD*, bool, OM::Set*) { return 0; }

int Intersections_delete(FEATURE_RECORD* record) {
    return Ship::DeleteRmChildren(record, kIntersectionsMethodSource, __LINE__);
}

int Intersections_ask_exps(FEATURE_RECORD*, EXP_expression*** exps, TEXT_p_t** descriptions, int* count) {
    if (exps) *exps = static_cast<EXP_expression**>(SM_alloc(sizeof(EXP_expression*)));
    if (descriptions) *descriptions = nullptr;
    if (count) *count = 0;
    return 0;
}

int Intersections_post_update(FEATURE_RECORD* record) {
    return intersectionsTrapped(__LINE__, [&] {
        if (Ship::Intersections* p = intersectionsParmsOf(record)) p->SetFeatureAttributes();
    });
}

}  // namespace

void Intersections_init_method() {
    if (!g_intersectionsRegisterPending) return;
    const int c = Ship::IntersectionsClassId;
    FMI_set_create_body(c, &Intersections_create_body);
    FMI_set_ask_rm_children(c, &Intersections_ask_rm_children);
    FMI_set_ask_parents(c, &Intersections_ask_parents);
    FMI_set_ask_name(c, &Intersections_ask_name);
    FMI_set_process_delete_links(c, &Intersections_process_delete_links);
    FMI_set_delete(c, &Intersections_delete);
    FMI_set_ask_exps(c, &Intersections_ask_exps);
    FMI_set_post_update(c, &Intersections_post_update);
    FMA_set_apply_when_suppressed(c, false);
    FMA_set_can_be_suppressed(c, true);
    FMA_set_without_wq_tag(c, true);
    FMA_set_use_new_recreate(c, true);
    g_intersectionsRegisterPending = false;
}
