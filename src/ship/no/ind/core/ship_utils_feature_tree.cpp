/*
 * Walks and changes the feature tree around a record. Dependencies and model children are gathered
 * into host object sets by recursion through selections and sub-features. Removing a sub-feature
 * cuts its links at once but only logs the deletion, which a later update carries out. Reference
 * lines are made by driving a builder through automation calls, then moved in the history, logged
 * and updated in one go. The deferred-delete set is the one piece of state shared between calls.
 */
#include "ship/no/ind/core/ship_utils_feature_tree.h"

#include <algorithm>
#include <set>

#include "ship/no/ind/core/Ship_SmFreeGuard.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/feature_bulletin.h"
#include "vemo/feature_curves.h"
#include "vemo/feature_tree.h"
#include "vemo/jam.h"
#include "vemo/kernel_bulletin.h"
#include "vemo/klink.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

Vemo::OM::Set* g_deferredDeletes = nullptr;

// These types are entered together with the record that made them; anything else goes in as
// itself, with its inputs if it is a collector or section.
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

// A null tag, a tag without an object and a class id of 0 all give false, so callers may cast the
// pointer once this is true.
bool isOfClass(tag_t tag, int classId) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && classId && OM::IsSubClass(o->GetClassId(), classId);
}

// The record that made a model entity: its curve link, or the record that
// owns it (a body).
tag_t recordOfEntity(tag_t entity) {
    // The curve link is asked first, and the owning record only when there is none.
    if (tag_t f = es_dcurve_ask_feature(entity)) return f;
    FEATURE_RECORD* r = FREC_ask_frec_of_object(entity);
    return r ? OM_ask_object_tag(r) : NULL_TAG;
}

const char kCollection[] = "Features.ShipCollection";
const char kReferenceLineBuilder[] = "Features.ShipDesign.ReferenceLineBuilder";

// The object a property getter of the reference-line builder yields.
tag_t builderProperty(tag_t builder, const char* property) {
    // The getter yields an object pointer in output 0; it is turned into a tag because the calls
    // that follow address objects by tag.
    JAM::ProgramCall get(builder);
    Ship::CallAutomationMember(kReferenceLineBuilder, 1, property, get, false);
    return OM_ask_object_tag(static_cast<OM::Object*>(*get.Out<void*>(0)));
}

// Gives the builder the profiles and the faces, commits it and returns the
// records of the features it made.
std::vector<FEATURE_RECORD*> commitReferenceLines(tag_t builder, const std::vector<tag_t>& profiles,
                                                  const std::vector<tag_t>& faces) {
    // Both inputs have to be in the builder before the commit, and the committed objects can be
    // asked for only after it.
    tag_t list = builderProperty(builder, "FramePlane");
    for (tag_t profile : profiles) {
        JAM::ProgramCall add(list);
        add.AddTag(profile);
        Ship::CallAutomationMember("SelectObjectList", 0, "Add", add, false);
    }
    SC_add_faces_rule(builderProperty(builder, "ReferenceFace"), faces);

    JAM::ProgramCall commit(builder);
    Ship::CallAutomationMember(kReferenceLineBuilder, 0, "Commit", commit, false);
    JAM::ProgramCall committed(builder);
    Ship::CallAutomationMember(kReferenceLineBuilder, 0, "GetCommittedObjects", committed, false);
    int count = *committed.OutCount(0);
    auto* objects = *committed.Out<tag_t*>(0);
    Ship::SmFreeGuard release(objects);
    std::vector<FEATURE_RECORD*> records;
    // Committed objects without a feature record are passed over, so the result can be shorter
    // than the count.
    for (int i = 0; i < count; ++i)
        if (FEATURE_RECORD* r = FREC_ask_frec_of_object(objects[i])) records.push_back(r);
    return records;
}

// Moves the new features in front of the record, each after those of its
// parents that come after the record, and has what the move affected
// rebuilt (the record itself is its caller's business).
void placeInFrontOf(FEATURE_RECORD* record, const std::vector<FEATURE_RECORD*>& lines) {
    // Picks parents that would end up behind their line: those in the record's part that come
    // after the record. Parents already ahead of it stay where they are.
    auto later = [record](FEATURE_RECORD* r) {
        return r && r->GetPart() == record->GetPart() && FREC_compare(r, record) > 0;
    };
    std::vector<FEATURE_RECORD*> moving;
    auto add = [&moving](FEATURE_RECORD* r) {
        // Keeps the first position of a record. If lines L1 and L2 share a later parent P, the
        // list becomes P, L1, L2, so P still precedes both.
        if (std::find(moving.begin(), moving.end(), r) == moving.end()) moving.push_back(r);
    };
    for (FEATURE_RECORD* line : lines) {
        for (tag_t parent : FREC_ask_parents(line)) {
            FEATURE_RECORD* p = FREC_ask_frec_of_object(parent);
            if (p != line && later(p)) add(p);
        }
        // A line of another part has no place in this history.
        if (line->GetPart() == record->GetPart()) add(line);
    }
    // Each affected feature is logged once, even if the reordering names it more than once.
    std::set<tag_t> logged;
    for (FEATURE_RECORD* affected : FREC_reorder_before(record, moving))
        if (affected != record && logged.insert(OM_ask_object_tag(affected)).second)
            UPDATE_log_object_to_update(OM_ask_object_tag(affected));
}

void destroyBuilder(tag_t builder) {
    JAM::ProgramCall destroy(builder);
    Ship::CallAutomationMember("Builder", 0, "Destroy", destroy, false);
}

OM::Set* ensureSet(OM::Set** set) {
    // The new set is stored through the caller's pointer, so later calls with the same pointer add
    // to it.
    if (!*set) *set = OM::OM_create_set();
    return *set;
}

void detachSubFeature(FEATURE_RECORD* record, FEATURE_RECORD* sub, bool removeFromRuleLanguage) {
    // Works from the bottom up. If the record has sub-feature S and S has T, T is detached from S
    // and logged for deletion before S loses its own links. S is logged last, after the steps that
    // still use it.
    SHIP_UTILS_detach_brefs_of_feature_tree(sub, -1, removeFromRuleLanguage);
    SHIP_UTILS_detach_brefs_of_feature(sub);
    if (removeFromRuleLanguage) KLINK_detach_object(OM_ask_object_tag(sub));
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
    // A list is not entered itself; each selected object goes through this function again, so
    // nested selections and collectors are resolved too.
    if (isOfClass(object, SELECT_OBJECT_listClassId)) {
        for (tag_t selected : static_cast<SELECT_OBJECT_list*>(TAG_ask_pointer_of_tag(object))->GetObjects())
            SHIP_UTILS_add_object_and_parents_to_set(selected, set);
        return;
    }
    int type = OBJ_ask_type(object);
    if (isModelEntity(type)) {
        bool pointOrLine = type == OBJ_TYPE_POINT || type == OBJ_TYPE_LINE;
        // Both states are read before anything is woken, because they are needed to put back
        // exactly what was there.
        int sleeping = RM_ask_sleep_state(object), condemned = RM_ask_condemned_state(object);
        if (pointOrLine) {
            if (sleeping) CM_wake_entity(object);
            if (condemned) RM_uncondemn_entity(object);
        }
        set->Insert(object);
        set->Insert(recordOfEntity(object));
        // Must mirror the waking above: only points and lines were changed, so only they are
        // restored, and only in the state they had.
        if (pointOrLine) {
            if (sleeping) RM_set_sleep_state(object, sleeping);
            if (condemned) RM_condemn_entity(object);
        }
        return;
    }
    // Reached only by objects that are not model entities. The faces of a collector, or the
    // members of each section element, join the object itself.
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
    // Made up front, so the caller gets a set even when the feature turns out to have no children.
    ensureSet(set);
    FMI_invoke_ask_rm_children(record, set);
    SHIP_UTILS_add_dependent_curves_to_set(record, set);
    std::vector<FEATURE_RECORD*> subs = FREC_ask_sub_features(record);
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) SHIP_UTILS_ask_rm_children_of_feature_tree(*it, set);
}

void SHIP_UTILS_add_dependent_curves_to_set(FEATURE_RECORD* record, OM::Set** set) {
    if (!record || !set) return;
    // Curves that are no longer alive are left out, and the set is made only at the first living
    // one.
    for (tag_t curve : FREC_ask_dependent_curves(record))
        if (OBJ_is_alive(curve)) ensureSet(set)->Insert(curve);
}

void SHIP_UTILS_detach_brefs_of_feature_tree(FEATURE_RECORD* record, int index, bool removeFromRuleLanguage) {
    if (!record || index < -1) return;
    // This list is the function's own copy, so detaching sub-features from the record does not
    // disturb the loop. With three sub-features, -1 removes 2, 1, 0 in turn, index 2 removes the
    // last and index 3 does nothing.
    std::vector<FEATURE_RECORD*> subs = FREC_ask_sub_features(record);
    if (index == -1) {
        for (auto it = subs.rbegin(); it != subs.rend(); ++it) detachSubFeature(record, *it, removeFromRuleLanguage);
    } else if (static_cast<std::size_t>(index) < subs.size()) {
        detachSubFeature(record, subs[static_cast<std::size_t>(index)], removeFromRuleLanguage);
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
    // Processing an off board switches it on; the caller's status is put back.
    int status = QG_BULLETIN_status_off;
    // Has to be read before the processing below, which may change it.
    QG_BULLETIN_ask_status(&status);
    FREC_bulletin_lists_s lists;
    FREC_process_kernel_bulletin_board(record, &lists);
    // The lists are needed only for the processing call and are released without being read here.
    FREC_delete_bulletin_lists(&lists);
    FEATURE_process_host_bulletin_board();
    QG_BULLETIN_set_status(status);
    QG_BULLETIN_empty();
}

void SHIP_UTILS_create_reference_lines(const std::vector<tag_t>& profiles, const std::vector<tag_t>& faces,
                                       FEATURE_RECORD* record, std::map<tag_t, FEATURE_RECORD*>& created) {
    if (profiles.empty() || faces.empty()) return;
    // These calls are steps of whatever operation asked for the lines: they
    // are not journalled on their own.
    PART_part* work = CONTEXT_ask_work_part();
    JAM::ProgramCall create(work ? OM_ask_object_tag(work) : NULL_TAG);
    create.AddTag(NULL_TAG);  // a new reference line, not an edit
    Ship::CallAutomationMember(kCollection, 0, "CreateReferenceLineBuilder", create, false);
    // Slots count the input as well: the tag added above takes slot 0, so the builder comes back
    // in slot 1.
    tag_t builder = *create.Out<tag_t>(1);
    if (!builder) return;
    try {
        std::vector<FEATURE_RECORD*> lines = commitReferenceLines(builder, profiles, faces);
        // Without a record the new features stay where the builder put them.
        if (record && !lines.empty()) placeInFrontOf(record, lines);
        for (FEATURE_RECORD* line : lines) {
            created[OM_ask_object_tag(line)] = line;
            // Only logs the feature; the single update at the end rebuilds the new lines together
            // with those the move shifted.
            UPDATE_log_object_to_update(OM_ask_object_tag(line));
        }
    } catch (...) {
        // The builder goes whatever failed; the first failure is the one to report.
        try {
            // A failure here is acknowledged and dropped. Once that inner handler has ended, the
            // bare throw below passes on the exception that came first.
            destroyBuilder(builder);
        } catch (Error::Exception& e) {
            e.Acknowledge();
        }
        throw;
    }
    // On success the builder is gone before the update runs, and a failure to destroy it reaches
    // the caller.
    destroyBuilder(builder);
    UPDATE_do_update();
}

void SHIP_UTILS_clear_deferred_deletes() { g_deferredDeletes = nullptr; }

void SHIP_UTILS_process_deferred_deletes(OM::Set*) {
    if (g_deferredDeletes) OM_delete_object(g_deferredDeletes);
    // Cleared after the deletion, so a second call finds nothing to delete.
    g_deferredDeletes = nullptr;
}
