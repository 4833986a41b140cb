#include "ship/no/ind/core/ship_utils_feature_tree.h"

#include "vemo/feature_body.h"
#include "vemo/feature_bulletin.h"
#include "vemo/feature_curves.h"
#include "vemo/feature_tree.h"
#include "vemo/kernel_bulletin.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

Vemo::OM::Set* g_deferredDeletes = nullptr;

bool isModelEntity(int type) {
    switch (type) {
        case OBJ_TYPE_POINT:
        case OBJ_TYPE_LINE:
        case OBJ_TYPE_CIRCLE:
        case OBJ_TYPE_CONIC:
        case OBJ_TYPE_SPLINE:
        case OBJ_TYPE_SOLID_BODY: return true;
        default: return false;
    }
}

bool isOfClass(tag_t tag, int classId) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && classId && OM::IsSubClass(o->GetClassId(), classId);
}

// The record that made a model entity: its curve link, or the record that
// owns it (a body).
tag_t recordOfEntity(tag_t entity) {
    if (tag_t f = es_dcurve_ask_feature(entity)) return f;
    FEATURE_RECORD* r = FREC_ask_frec_of_object(entity);
    return r ? OM_ask_object_tag(r) : NULL_TAG;
}

OM::Set* ensureSet(OM::Set** set) {
    if (!*set) *set = OM::OM_create_set();
    return *set;
}

void detachSubFeature(FEATURE_RECORD* record, FEATURE_RECORD* sub) {
    SHIP_UTILS_detach_brefs_of_feature_tree(sub, -1, false);
    SHIP_UTILS_detach_brefs_of_feature(sub);
    FREC_remove_sub_feature(record, sub);
    FREC_mark_out_of_date(record);
    UPDATE_log_object_to_delete(OM_ask_object_tag(sub));
}

}  // namespace

void SHIP_UTILS_add_object_and_parents_to_set(tag_t object, OM::Set* set) {
    if (!set) return;
    // A selection stands for what it selects.
    while (isOfClass(object, SELECT_OBJECTClassId))
        object = static_cast<SELECT_OBJECT*>(TAG_ask_pointer_of_tag(object))->GetValue();
    if (!object) return;
    if (isOfClass(object, SELECT_OBJECT_listClassId)) {
        for (tag_t selected : static_cast<SELECT_OBJECT_list*>(TAG_ask_pointer_of_tag(object))->GetObjects())
            SHIP_UTILS_add_object_and_parents_to_set(selected, set);
        return;
    }
    int type = OBJ_ask_type(object);
    if (isModelEntity(type)) {
        bool pointOrLine = type == OBJ_TYPE_POINT || type == OBJ_TYPE_LINE;
        int sleeping = RM_ask_sleep_state(object), condemned = RM_ask_condemned_state(object);
        if (pointOrLine) {
            if (sleeping) CM_wake_entity(object);
            if (condemned) RM_uncondemn_entity(object);
        }
        set->Insert(object);
        set->Insert(recordOfEntity(object));
        if (pointOrLine) {
            if (sleeping) RM_set_sleep_state(object, sleeping);
            if (condemned) RM_condemn_entity(object);
        }
        return;
    }
    set->Insert(object);
    if (isOfClass(object, SC_collectorClassId)) {
        for (tag_t face : SC_ask_faces(object)) set->Insert(face);
    } else if (isOfClass(object, SC_sectionClassId)) {
        for (int e = 0; e < SC_section_ask_element_count(object); ++e)
            for (tag_t member : SC_section_ask_members(object, e)) set->Insert(member);
    }
}

void SHIP_UTILS_ask_rm_children_of_feature_tree(FEATURE_RECORD* record, OM::Set** set) {
    if (!record || !set) return;
    ensureSet(set);
    FMI_invoke_ask_rm_children(record, set);
    SHIP_UTILS_add_dependent_curves_to_set(record, set);
    std::vector<FEATURE_RECORD*> subs = FREC_ask_sub_features(record);
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) SHIP_UTILS_ask_rm_children_of_feature_tree(*it, set);
}

void SHIP_UTILS_add_dependent_curves_to_set(FEATURE_RECORD* record, OM::Set** set) {
    if (!record || !set) return;
    for (tag_t curve : FREC_ask_dependent_curves(record))
        if (OBJ_is_alive(curve)) ensureSet(set)->Insert(curve);
}

void SHIP_UTILS_detach_brefs_of_feature_tree(FEATURE_RECORD* record, int index, bool) {
    if (!record || index < -1) return;
    std::vector<FEATURE_RECORD*> subs = FREC_ask_sub_features(record);
    if (index == -1) {
        for (auto it = subs.rbegin(); it != subs.rend(); ++it) detachSubFeature(record, *it);
    } else if (static_cast<std::size_t>(index) < subs.size()) {
        detachSubFeature(record, subs[static_cast<std::size_t>(index)]);
    }
}

void SHIP_UTILS_detach_brefs_of_feature(FEATURE_RECORD* record) {
    if (!record) return;
    for (tag_t ref : FREC_ask_body_refs(record))
        for (FEATURE_RECORD* user : BREF_ask_all_frecs_of_bref(ref))
            if (user != record) BREF_remove_usedby_frec_from_bref(ref, user);
}

void SHIP_UTILS_process_bulletin_board(FEATURE_RECORD* record) {
    FREC_mark_as_added(record);
    int status = QG_BULLETIN_status_off;
    QG_BULLETIN_ask_status(&status);
    FREC_bulletin_lists_s lists;
    FREC_process_kernel_bulletin_board(record, &lists);
    FREC_delete_bulletin_lists(&lists);
    FEATURE_process_host_bulletin_board();
    int now = status;
    QG_BULLETIN_ask_status(&now);
    if (now != status) QG_BULLETIN_set_status(status);
    QG_BULLETIN_empty();
}

void SHIP_UTILS_create_reference_lines(const std::vector<tag_t>& profiles, const std::vector<tag_t>& faces,
                                       FEATURE_RECORD*, std::map<tag_t, FEATURE_RECORD*>&) {
    if (profiles.empty() || faces.empty()) return;
    // The reference-line builder belongs to the manufacturing curves; until
    // that subsystem is part of the module no builder can be made, and the
    // function returns as it does when none is made.
}

void SHIP_UTILS_clear_deferred_deletes() { g_deferredDeletes = nullptr; }

void SHIP_UTILS_process_deferred_deletes(OM::Set*) {
    if (g_deferredDeletes) OM_delete_object(g_deferredDeletes);
    g_deferredDeletes = nullptr;
}
