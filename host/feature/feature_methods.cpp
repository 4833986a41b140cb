// Method tables: entries and feature attributes registered per class,
// inherited by subclasses, and the host's defaults.
#include <array>
#include <cstring>
#include <unordered_map>

#include "feature_internal.h"
#include "vemo/display.h"
#include "vemo/error.h"
#include "vemo/om_host.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

// The values index both ClassTable::entries and kEntryNames, so a new entry goes before E_COUNT
// and its name at the same position in the name list.
enum Entry {
    E_DELETE,
    E_TRANSFORM_GEOMETRY,
    E_ASK_PARENTS,
    E_PROCESS_DELETE_LINKS,
    E_PROCESS_REORDER,
    E_ASK_EXPS,
    E_CREATE_BODY,
    E_APPLY_FEATURE,
    E_PART_CONVERT,
    E_POST_LOAD,
    E_CHECK,
    E_ASK_NAME,
    E_POST_UPDATE,
    E_INQUIRE,
    E_ASK_RM_CHILDREN,
    E_UI_PARENTS,
    E_POPULATE_PARMS_FROM_SC,
    E_SHOULD_ROLLBACK,
    E_CAN_EDIT_WITH_ROLLBACK,
    E_ASK_BODY_PARENTS,
    E_DELETE_WITH_PARENT,
    E_ASK_LABELING_ENTITES,
    E_COPY,
    E_ALLOW_LATER_FEATURE,
    E_HIGHLIGHT,
    E_COUNT
};

// In the order of Entry. These strings are also what FMI_ask_entry matches, so changing one
// changes what its callers must pass.
const char* const kEntryNames[E_COUNT] = {"delete",
                                          "transform_geometry",
                                          "ask_parents",
                                          "process_delete_links",
                                          "process_reorder",
                                          "ask_exps",
                                          "create_body",
                                          "apply_feature",
                                          "part_convert",
                                          "post_load",
                                          "check",
                                          "ask_name",
                                          "post_update",
                                          "inquire",
                                          "ask_rm_children",
                                          "ui_parents",
                                          "populate_parms_from_sc",
                                          "should_rollback_to_previous_state",
                                          "can_edit_with_rollback",
                                          "ask_body_parents",
                                          "delete_with_parent",
                                          "ask_labeling_entites",
                                          "copy",
                                          "allow_later_feature",
                                          "highlight"};

// The order is shared with kAttributeNames, kAttributeDefaults and the initial values in
// ClassTable; all of them change together.
enum Attribute { A_APPLY_WHEN_SUPPRESSED, A_CAN_BE_SUPPRESSED, A_WITHOUT_WQ_TAG, A_USE_NEW_RECREATE, A_CAN_BE_COPIED,
                 A_MODELLING_SLAVE, A_COUNT };
const char* const kAttributeNames[A_COUNT] = {"apply_when_suppressed", "can_be_suppressed", "without_wq_tag",
                                              "use_new_recreate", "can_be_copied", "modelling_slave"};
// Used when neither the class nor a superclass has set the attribute. Only can_be_suppressed and
// can_be_copied start out true.
const bool kAttributeDefaults[A_COUNT] = {false, true, false, false, true, false};

// Serves for what a class registered itself and for the inherited result. A null entry means that
// nothing is set at this level.
struct ClassTable {
    std::array<void*, E_COUNT> entries{};
    // A new attribute needs its own -1 here: elements left out of the list become 0, which reads
    // as set to false.
    std::array<int, A_COUNT> attributes{-1, -1, -1, -1, -1, -1};  // -1: not set at this level
};

// What classes registered is in own; resolved is a cache worked out from it and emptied at every
// registration.
struct Tables {
    std::unordered_map<int, ClassTable> own;
    std::unordered_map<int, ClassTable> resolved;  // per class, entries and attributes as inherited
    std::vector<FMI_registration_s> registrations;
};

// Created on first use, because registrations arrive from static initialisers in any order. It is
// never deleted, so it also stays usable while other static objects are destroyed at exit.
Tables& tables() {
    static Tables* t = new Tables;
    return *t;
}

// Merges the class with its superclasses and caches the result. If a class sets copy and its
// superclass sets copy and delete, the class resolves to its own copy and the inherited delete.
// The reference holds only until the next registration clears the cache.
const ClassTable& resolvedFor(int classId) {
    Tables& t = tables();
    auto it = t.resolved.find(classId);
    if (it != t.resolved.end()) return it->second;
    ClassTable r;
    // Runs from the class towards the root and fills only slots still unset, so the nearest class
    // wins. The walk ends at superclass id 0.
    for (int c = classId; c;) {
        auto own = t.own.find(c);
        if (own != t.own.end()) {
            for (int e = 0; e < E_COUNT; ++e)
                if (!r.entries[e]) r.entries[e] = own->second.entries[e];
            for (int a = 0; a < A_COUNT; ++a)
                if (r.attributes[a] < 0) r.attributes[a] = own->second.attributes[a];
        }
        c = OM::OM_ask_superclass_id(c);
    }
    // Classes without any registration are cached too, so their chain is not walked again.
    // References into an unordered_map survive later insertions.
    return t.resolved.emplace(classId, r).first->second;
}

// Feature classes register their methods from static initialisers, which
// run in whatever order the library's objects are linked: a class still
// waiting for a superclass to register cannot be judged yet and is taken;
// an unknown class, or one whose whole chain is registered and does not
// lead to the feature base class, is refused.
bool notFeatureClass(int classId) {
    if (OM::IsSubClass(classId, FEATURE_PARMSClassId)) return false;
    const OM::ClassDescription c = OM::OM_describe_class(classId);
    return c.id == 0 || c.complete;
}

// A second registration for the same class and entry replaces the first. Setting a null function
// leaves the slot unset, so the superclass's method shows through again.
void setEntry(int classId, Entry e, void* fn) {
    if (notFeatureClass(classId))
        ERROR_raisef(__FILE__, __LINE__, FEATURE_ERR_BAD_CLASS, "FMI_set_%s: class %d is not a feature class",
                     kEntryNames[e], classId);
    Tables& t = tables();
    t.own[classId].entries[e] = fn;
    // Every cached class goes, not just this one, because subclasses may already have resolved the
    // old value.
    t.resolved.clear();
    // The list keeps the order of the calls, and a repeated registration appears in it again.
    t.registrations.push_back({classId, kEntryNames[e]});
}

// False is stored as 0, which differs from the unset -1, so a subclass can turn off what its
// superclass turned on.
void setAttribute(int classId, Attribute a, bool value) {
    if (notFeatureClass(classId))
        ERROR_raisef(__FILE__, __LINE__, FEATURE_ERR_BAD_CLASS, "FMA_set_%s: class %d is not a feature class",
                     kAttributeNames[a], classId);
    Tables& t = tables();
    t.own[classId].attributes[a] = value ? 1 : 0;
    t.resolved.clear();
    // The prefix tells attributes from methods, as both go into one list.
    t.registrations.push_back({classId, std::string("attribute ") + kAttributeNames[a]});
}

// The default counts only for -1. For can_be_suppressed, -1 gives true by default while a stored 0
// gives false.
bool askAttribute(int classId, Attribute a) {
    int v = resolvedFor(classId).attributes[a];
    return v < 0 ? kAttributeDefaults[a] : v != 0;
}

// The class of a record is that of its parameters. Without a record or parameters the feature base
// class stands in, so methods registered there still apply.
int classOf(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p ? p->GetClassId() : FEATURE_PARMSClassId;
}

// The table holds untyped pointers, so Fn must be the very type the matching setter took; nothing
// checks this at run time.
template <typename Fn>
Fn entryFor(int classId, Entry e) {
    return reinterpret_cast<Fn>(resolvedFor(classId).entries[e]);
}

template <typename Fn>
Fn entry(const FEATURE_RECORD* record, Entry e) {
    return entryFor<Fn>(classOf(record), e);
}

// The host's copy of a record: the new record gets parameters of the same
// class (when it has none), the name and the suppression.
int defaultCopy(FEATURE_RECORD* record, FEATURE_RECORD* newRecord) {
    if (!record || !newRecord) return ERROR_NULL_PTR;
    if (!newRecord->GetParms() && record->GetParms()) {
        // New parameters must be created in the partition of the new record, whichever partition
        // is current at the call.
        OM::PartitionScope scope(Feature::PartitionOf(newRecord));
        auto* parms = static_cast<FEATURE_PARMS*>(
            OM::ObjectFactory::CreateObject(record->GetParms()->GetClassId(), OM_MEMORY_PERSISTENT, nullptr));
        // The two sides are tied together here: the record owns the parameters as a sub-object,
        // and the parameters point back by the record's tag.
        OM::SetReferencedSubObject(newRecord, FeatureAccess::recordParmsAttId, parms);
        OM_set_tag(parms, FEATURE_PARMS::m_recordAttId, OM_ask_object_tag(newRecord));
    }
    const char* name = FeatureAccess::name(record).GetChars();
    if (name) FREC_set_name(newRecord, name);
    return 0;
}

// Highlights the record's body, or the record object itself when it has no body. Switching off
// chooses by the same rule.
int defaultHighlight(FEATURE_RECORD* record, bool on) {
    tag_t t = FREC_ask_body(record);
    if (!t) t = OM_ask_object_tag(record);
    on ? DSS_HILT_highlight_object(t) : DSS_HILT_unhighlight_object(t);
    return 0;
}

}  // namespace

// Generates the typed setters: the copy line below defines FMI_set_copy. The parameter type is the
// only check of the signature before the pointer is stored untyped.
#define FMI_SETTER(name, type, e) \
    void FMI_set_##name(int classId, type fn) { setEntry(classId, e, reinterpret_cast<void*>(fn)); }
// The function type on each line must stay the one its FMI_invoke function casts back to, since
// calling through another type is undefined behaviour.
FMI_SETTER(delete, FMI_delete_fn, E_DELETE)
FMI_SETTER(transform_geometry, FMI_transform_geometry_fn, E_TRANSFORM_GEOMETRY)
FMI_SETTER(ask_parents, FMI_ask_parents_fn, E_ASK_PARENTS)
FMI_SETTER(process_delete_links, FMI_process_delete_links_fn, E_PROCESS_DELETE_LINKS)
FMI_SETTER(process_reorder, FMI_process_reorder_fn, E_PROCESS_REORDER)
FMI_SETTER(ask_exps, FMI_ask_exps_fn, E_ASK_EXPS)
FMI_SETTER(create_body, FMI_create_body_fn, E_CREATE_BODY)
FMI_SETTER(apply_feature, FMI_apply_feature_fn, E_APPLY_FEATURE)
FMI_SETTER(part_convert, FMI_part_convert_fn, E_PART_CONVERT)
FMI_SETTER(post_load, FMI_post_load_fn, E_POST_LOAD)
FMI_SETTER(check, FMI_check_fn, E_CHECK)
FMI_SETTER(ask_name, FMI_ask_name_fn, E_ASK_NAME)
FMI_SETTER(post_update, FMI_post_update_fn, E_POST_UPDATE)
FMI_SETTER(inquire, FMI_inquire_fn, E_INQUIRE)
FMI_SETTER(ask_rm_children, FMI_ask_rm_children_fn, E_ASK_RM_CHILDREN)
FMI_SETTER(ui_parents, FMI_ui_parents_fn, E_UI_PARENTS)
FMI_SETTER(populate_parms_from_sc, FMI_populate_parms_from_sc_fn, E_POPULATE_PARMS_FROM_SC)
FMI_SETTER(should_rollback_to_previous_state, FMI_should_rollback_fn, E_SHOULD_ROLLBACK)
FMI_SETTER(can_edit_with_rollback, FMI_can_edit_with_rollback_fn, E_CAN_EDIT_WITH_ROLLBACK)
FMI_SETTER(ask_body_parents, FMI_ask_body_parents_fn, E_ASK_BODY_PARENTS)
FMI_SETTER(delete_with_parent, FMI_delete_with_parent_fn, E_DELETE_WITH_PARENT)
FMI_SETTER(ask_labeling_entites, FMI_ask_labeling_entites_fn, E_ASK_LABELING_ENTITES)
FMI_SETTER(copy, FMI_copy_fn, E_COPY)
FMI_SETTER(allow_later_feature, FMI_allow_later_feature_fn, E_ALLOW_LATER_FEATURE)
FMI_SETTER(highlight, FMI_highlight_fn, E_HIGHLIGHT)
#undef FMI_SETTER

#define FMA_ACCESS(name, a)                                                            \
    void FMA_set_##name(int classId, bool value) { setAttribute(classId, a, value); } \
    bool FMA_ask_##name(int classId) { return askAttribute(classId, a); }
FMA_ACCESS(apply_when_suppressed, A_APPLY_WHEN_SUPPRESSED)
FMA_ACCESS(can_be_suppressed, A_CAN_BE_SUPPRESSED)
FMA_ACCESS(without_wq_tag, A_WITHOUT_WQ_TAG)
FMA_ACCESS(use_new_recreate, A_USE_NEW_RECREATE)
FMA_ACCESS(can_be_copied, A_CAN_BE_COPIED)
FMA_ACCESS(modelling_slave, A_MODELLING_SLAVE)
#undef FMA_ACCESS

std::vector<FMI_registration_s> FMI_ask_registrations() { return tables().registrations; }

// Gives the method as inherited, not only one set on the class itself. Null stands both for an
// unknown name and for a method nobody registered; the host's own defaults are not reported.
void* FMI_ask_entry(int classId, const char* name) {
    for (int e = 0; name && e < E_COUNT; ++e)
        if (!std::strcmp(kEntryNames[e], name)) return resolvedFor(classId).entries[e];
    return nullptr;
}

// Like the other calls below, this looks the method up by the class of the record's parameters. A
// class without a delete method has nothing to do, which counts as success (0).
int FMI_invoke_delete(FEATURE_RECORD* record) {
    auto fn = entry<FMI_delete_fn>(record, E_DELETE);
    return fn ? fn(record) : 0;
}

int FMI_invoke_transform_geometry(bool flag, FEATURE_RECORD* record, const double matrix[16]) {
    auto fn = entry<FMI_transform_geometry_fn>(record, E_TRANSFORM_GEOMETRY);
    return fn ? fn(flag, record, matrix) : 0;
}

// Without a method the set is left as it was, so parents already in it stay.
int FMI_invoke_ask_parents(FEATURE_RECORD* record, int mode, OM::Set* parents) {
    auto fn = entry<FMI_ask_parents_fn>(record, E_ASK_PARENTS);
    return fn ? fn(record, mode, parents) : 0;
}

// A registered method replaces the host's rule altogether. The rule itself ignores the deleting
// flag.
int FMI_invoke_process_delete_links(FEATURE_RECORD* record, bool deleting, OM::Set* toDelete) {
    if (auto fn = entry<FMI_process_delete_links_fn>(record, E_PROCESS_DELETE_LINKS))
        return fn(record, deleting, toDelete);
    // A record goes with any parent that goes.
    tag_t tag = OM_ask_object_tag(record);
    // Without a set there is nowhere to note the record, and one already noted needs no look at
    // its parents.
    if (!toDelete || toDelete->Contains(tag)) return 0;
    // Parents are compared with the set as it stands now. One inserted after this call takes the
    // record along only if the record is asked again.
    for (tag_t p : FREC_ask_parents(record))
        if (toDelete->Contains(p)) {
            toDelete->Insert(tag);
            break;
        }
    return 0;
}

int FMI_invoke_process_reorder(FEATURE_RECORD* record) {
    auto fn = entry<FMI_process_reorder_fn>(record, E_PROCESS_REORDER);
    return fn ? fn(record) : 0;
}

// Without a method the outputs are set to empty, so a caller can loop over the count at once. Each
// output may be null; ExpressionsReach passes no descriptions.
int FMI_invoke_ask_exps(FEATURE_RECORD* record, EXP_expression*** exps, TEXT_p_t** descriptions, int* count) {
    if (auto fn = entry<FMI_ask_exps_fn>(record, E_ASK_EXPS)) return fn(record, exps, descriptions, count);
    if (exps) *exps = nullptr;
    if (descriptions) *descriptions = nullptr;
    if (count) *count = 0;
    return 0;
}

// Body 0 with result 0 means that the feature makes no body of its own, which is not a failure.
int FMI_invoke_create_body(FEATURE_RECORD* record, int mode, int* body) {
    if (auto fn = entry<FMI_create_body_fn>(record, E_CREATE_BODY)) return fn(record, mode, body);
    if (body) *body = 0;
    return 0;
}

int FMI_invoke_apply_feature(FEATURE_RECORD* record, int a, int b, int c, OM::Set* set) {
    auto fn = entry<FMI_apply_feature_fn>(record, E_APPLY_FEATURE);
    return fn ? fn(record, a, b, c, set) : 0;
}

int FMI_invoke_part_convert(FEATURE_RECORD* record, int version) {
    auto fn = entry<FMI_part_convert_fn>(record, E_PART_CONVERT);
    return fn ? fn(record, version) : 0;
}

int FMI_invoke_post_load(FEATURE_RECORD* record, int version) {
    auto fn = entry<FMI_post_load_fn>(record, E_POST_LOAD);
    return fn ? fn(record, version) : 0;
}

int FMI_invoke_check(FEATURE_RECORD* record, OM_check_control_s* control) {
    auto fn = entry<FMI_check_fn>(record, E_CHECK);
    return fn ? fn(record, control) : 0;
}

// The fallback is the class name without its namespaces, so "Vemo::Ship::Plate" gives "Plate". A
// record without parameters gets the name of the feature base class.
int FMI_invoke_ask_name(FEATURE_RECORD* record, TEXT_p_t* name) {
    if (auto fn = entry<FMI_ask_name_fn>(record, E_ASK_NAME)) return fn(record, name);
    if (name) *name = TEXT_create(Feature::ShortClassName(classOf(record)).c_str());
    return 0;
}

int FMI_invoke_post_update(FEATURE_RECORD* record) {
    auto fn = entry<FMI_post_update_fn>(record, E_POST_UPDATE);
    return fn ? fn(record) : 0;
}

// The output is not touched when there is no method, so the caller must give it a value
// beforehand.
int FMI_invoke_inquire(FEATURE_RECORD* record, unsigned int what, INQUIRE_PARAMETERS* parms, int* out) {
    auto fn = entry<FMI_inquire_fn>(record, E_INQUIRE);
    return fn ? fn(record, what, parms, out) : 0;
}

// Here too the output pointer keeps the caller's value when no method is registered; a result of 0
// does not show that it was set.
int FMI_invoke_ask_rm_children(FEATURE_RECORD* record, OM::Set** children) {
    auto fn = entry<FMI_ask_rm_children_fn>(record, E_ASK_RM_CHILDREN);
    return fn ? fn(record, children) : 0;
}

// Unlike ask_rm_children, the fallback clears the outputs, each of which may be null.
int FMI_invoke_ui_parents(FEATURE_RECORD* record, CMCP_parent_select_c** parents, int* count) {
    if (auto fn = entry<FMI_ui_parents_fn>(record, E_UI_PARENTS)) return fn(record, parents, count);
    if (parents) *parents = nullptr;
    if (count) *count = 0;
    return 0;
}

int FMI_invoke_populate_parms_from_sc(FEATURE_RECORD* record, const SC_collector* collector,
                                      const OM::AttributeId& attribute, const OM::Object* object, int n1,
                                      const unsigned int* tags1, int n2, const unsigned int* tags2) {
    auto fn = entry<FMI_populate_parms_from_sc_fn>(record, E_POPULATE_PARMS_FROM_SC);
    return fn ? fn(record, collector, attribute, object, n1, tags1, n2, tags2) : 0;
}

// Rolling back has to be asked for by a class: without a method the answer is no.
bool FMI_invoke_should_rollback_to_previous_state(FEATURE_RECORD* record) {
    auto fn = entry<FMI_should_rollback_fn>(record, E_SHOULD_ROLLBACK);
    return fn ? fn(record) : false;
}

// The default is the opposite of the one above: editing with rollback is allowed unless a method
// refuses it.
bool FMI_invoke_can_edit_with_rollback(FEATURE_RECORD* record) {
    auto fn = entry<FMI_can_edit_with_rollback_fn>(record, E_CAN_EDIT_WITH_ROLLBACK);
    return fn ? fn(record) : true;
}

int FMI_invoke_ask_body_parents(FEATURE_RECORD* record, OM::Set* parents) {
    auto fn = entry<FMI_ask_body_parents_fn>(record, E_ASK_BODY_PARENTS);
    return fn ? fn(record, parents) : 0;
}

// The return value is a status and the decision comes through answer, which is false when the
// class has no method.
int FMI_invoke_delete_with_parent(FEATURE_RECORD* record, OM::Set* set, bool flag, bool* answer) {
    if (auto fn = entry<FMI_delete_with_parent_fn>(record, E_DELETE_WITH_PARENT)) return fn(record, set, flag, answer);
    if (answer) *answer = false;
    return 0;
}

// The fallback reports no entities: count 0 and both arrays null.
int FMI_invoke_ask_labeling_entites(FEATURE_RECORD* record, int* count, tag_t** tags, OM::TagSet*** sets) {
    if (auto fn = entry<FMI_ask_labeling_entites_fn>(record, E_ASK_LABELING_ENTITES))
        return fn(record, count, tags, sets);
    if (count) *count = 0;
    if (tags) *tags = nullptr;
    if (sets) *sets = nullptr;
    return 0;
}

// Goes through the call by class with the record's own class, so the fallback to defaultCopy is
// written in one place.
int FMI_invoke_copy(FEATURE_RECORD* record, CMCP_closure* closure, FEATURE_RECORD* newRecord) {
    return FMI_invoke_copy_as_class(record, classOf(record), closure, newRecord);
}

// Later features are allowed unless a method says otherwise; the permission is in allow, not in
// the return value.
int FMI_invoke_allow_later_feature(FEATURE_RECORD* record, FEATURE_RECORD* later, bool* allow) {
    if (auto fn = entry<FMI_allow_later_feature_fn>(record, E_ALLOW_LATER_FEATURE)) return fn(record, later, allow);
    if (allow) *allow = true;
    return 0;
}

int FMI_invoke_highlight(FEATURE_RECORD* record, bool on) {
    return FMI_invoke_highlight_as_class(record, classOf(record), on);
}

// The class id picks the method and need not be the record's own: with a superclass's id, a record
// of a subclass is copied by the superclass's method. The host's copy runs when that class has
// none.
int FMI_invoke_copy_as_class(FEATURE_RECORD* record, int classId, CMCP_closure* closure, FEATURE_RECORD* newRecord) {
    if (auto fn = entryFor<FMI_copy_fn>(classId, E_COPY)) return fn(record, closure, newRecord);
    return defaultCopy(record, newRecord);
}

// Chooses the method by the given class as copying does, and otherwise highlights the body or the
// record.
int FMI_invoke_highlight_as_class(FEATURE_RECORD* record, int classId, bool on) {
    if (auto fn = entryFor<FMI_highlight_fn>(classId, E_HIGHLIGHT)) return fn(record, on);
    return defaultHighlight(record, on);
}

namespace {
// Kept apart from the method tables because the keys are classes of any objects, not only feature
// classes. Built on first use, so static initialisers can register.
std::unordered_map<int, FEATURE_delete_links_fn>& deleteLinkHandlers() {
    static std::unordered_map<int, FEATURE_delete_links_fn> h;
    return h;
}
}  // namespace

// The class is not checked here, and a later handler for the same class replaces the earlier one.
void FEATURE_set_delete_links_handler(int classId, FEATURE_delete_links_fn fn) { deleteLinkHandlers()[classId] = fn; }

// True means that a handler was found and called, not that it added anything to the set. A tag
// without an object gives false.
bool FEATURE_process_delete_links_of_object(tag_t object, bool deleting, OM::Set* toDelete) {
    OM::Object* o = object ? TAG_ask_pointer_of_tag(object) : nullptr;
    if (!o || deleteLinkHandlers().empty()) return false;
    // The nearest class with a handler wins and the walk stops there, so a superclass's handler
    // does not run as well.
    for (int c = o->GetClassId(); c; c = OM::OM_ask_superclass_id(c)) {
        auto it = deleteLinkHandlers().find(c);
        if (it != deleteLinkHandlers().end()) {
            it->second(object, deleting, toDelete);
            return true;
        }
    }
    return false;
}
