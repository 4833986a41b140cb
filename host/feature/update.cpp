// The update manager: out-of-date records rebuilt in history order, with
// their dependants, and the work logged for the end of the update.
#include "vemo/update.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "feature_internal.h"
#include "vemo/feature_slaves.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/kernel_bulletin.h"
#include "vemo/om_set.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

struct EndCallback {
    int id;
    UPDATE_end_cb_t fn;
    void* client;
};

struct UpdateState {
    bool locked = false;
    bool running = false;
    std::vector<tag_t> localParts;  // CM_part tags of the open local contexts, innermost last
    std::set<tag_t> pendingParts;  // CM_part tags
    std::unordered_set<tag_t> editedExps;
    std::vector<tag_t> toUpdate;   // reference-manager entities
    std::vector<tag_t> toDelete;
    std::vector<EndCallback> endCallbacks;
    int nextCallback = 1;
    Update::Report last;
    tag_t building = NULL_TAG;
    UPDATE_parent_body_fn_t parentBody = nullptr;
};

UpdateState& state() {
    static UpdateState* s = new UpdateState;
    return *s;
}

void onExpressionEdited(EXP_expression* exp, void*) {
    state().editedExps.insert(OM_ask_object_tag(exp));
}

struct Registrar {
    Registrar() { EXP_add_change_cb(&onExpressionEdited, nullptr); }
} g_registrar;

bool usesEditedExpression(FEATURE_RECORD* record) {
    const auto& edited = state().editedExps;
    return !edited.empty() && Feature::ExpressionsReach(record, [&](tag_t t) { return edited.count(t) != 0; });
}

bool createsBody(FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record->GetParms();
    return p && !p->ask_frec_attributes()[FREC_ATTR_NO_BODY];
}

bool appliedWhenSuppressed(FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record->GetParms();
    return p && p->ask_frec_attributes()[FREC_ATTR_APPLY_WHEN_SUPPRESSED];
}

void noteChanged(FEATURE_RECORD* record, std::unordered_set<tag_t>& changed) {
    changed.insert(OM_ask_object_tag(record));
    if (tag_t b = FREC_ask_body(record)) changed.insert(b);
    for (tag_t r : FREC_ask_body_refs(record)) changed.insert(r);
    // A master moves its slaves from its own build.
    for (FEATURE_RECORD* s : FREC_ask_slave_features(record)) changed.insert(OM_ask_object_tag(s));
}

// The records that built the bodies a record changes without building them
// (its body parents), when those bodies were not built again earlier in this
// update: such a body still carries the record's own earlier result, and
// applying the record again would change it twice. Only a record applied
// before can have left a result; a builder in another part, after the record
// or inactive cannot be replayed from here.
std::vector<FEATURE_RECORD*> buildersToReplay(FEATURE_RECORD* record, CM_part* part,
                                              const std::unordered_set<tag_t>& changed) {
    std::vector<FEATURE_RECORD*> out;
    if (!(record->GetState() & FREC_STATE_BUILT)) return out;
    OM::Set* set = OM::OM_create_set();
    std::vector<tag_t> parents;
    try {
        FMI_invoke_ask_body_parents(record, set);
        parents = set->Members();
    } catch (...) {
        OM_delete_object(set);
        throw;
    }
    OM_delete_object(set);
    const int at = Feature::HistoryIndex(record);
    for (tag_t p : parents) {
        OM::Object* o = TAG_ask_pointer_of_tag(p);
        if (!o || o->GetClassId() != BREF_referenceClassId || changed.count(p)) continue;
        tag_t body = BREF_ask_zaneid_of_bref(p);
        if (!body || changed.count(body)) continue;
        FEATURE_RECORD* builder = FREC_ask_frec_of_object(body);
        if (!builder || builder == record || builder->GetPart() != part) continue;
        const int index = Feature::HistoryIndex(builder);
        if (index < 0 || index >= at) continue;
        if ((builder->GetState() & FREC_STATE_SUPPRESSED) && !appliedWhenSuppressed(builder)) continue;
        if (std::find(out.begin(), out.end(), builder) == out.end()) out.push_back(builder);
    }
    return out;
}

// The failures of an update's builds. A record built again later in the same
// update (a slave its master sent the walk back to, a body replayed for a
// record changing it) is judged by its last build: a build that failed on
// inputs its master had not yet moved is no failure of the update once the
// record builds on the moved inputs.
class Failures {
public:
    void Note(tag_t record, int code) {
        m_failed.erase(std::remove_if(m_failed.begin(), m_failed.end(),
                                      [record](const std::pair<tag_t, int>& f) { return f.first == record; }),
                       m_failed.end());
        if (code) m_failed.emplace_back(record, code);
    }
    void AddTo(Update::Report& report) const {
        for (const auto& [record, code] : m_failed) {
            report.failed.push_back(record);
            if (!report.firstCode) report.firstCode = code;
        }
    }

private:
    std::vector<std::pair<tag_t, int>> m_failed;  // in the order they failed
};

void updatePart(CM_part* part, Update::Report& report, std::vector<FEATURE_RECORD*>& rebuilt) {
    Failures failures;
    std::unordered_set<tag_t> changed;
    // Builders already sent back to: each is replayed once an update.
    std::unordered_set<tag_t> replayed;
    // Masters that sent the walk back to their slaves: each does so once.
    std::unordered_set<tag_t> sentBack;
    FEATURE_RECORD* current = CM_part_get_current_feature(part);
    std::vector<FEATURE_RECORD*> history = FREC_ask_all_frecs_of_part(part);
    for (std::size_t i = 0; i < history.size(); ++i) {
        FEATURE_RECORD* r = history[i];
        int s = r->GetState();
        bool active = !(s & FREC_STATE_SUPPRESSED) || appliedWhenSuppressed(r);
        bool rebuild = active && (s & FREC_STATE_OUT_OF_DATE);
        // A slave in the history is built again after its master.
        if (active && !rebuild)
            if (FEATURE_RECORD* master = FREC_ask_master_feature(r))
                rebuild = changed.count(OM_ask_object_tag(master)) != 0;
        if (active && !rebuild && !changed.empty())
            for (tag_t p : FREC_ask_parents(r))
                if (changed.count(p) || (state().parentBody && changed.count(state().parentBody(p)))) {
                    rebuild = true;
                    break;
                }
        if (active && !rebuild) rebuild = usesEditedExpression(r);
        if (rebuild) {
            // A record that changes a body it did not build starts from the
            // body as the records before it leave it: the body's builder is
            // built again and the walk goes on from there, so that every
            // record changing the body after it applies once, in order.
            std::vector<FEATURE_RECORD*> replay;
            for (FEATURE_RECORD* b : buildersToReplay(r, part, changed))
                if (replayed.insert(OM_ask_object_tag(b)).second) replay.push_back(b);
            if (!replay.empty()) {
                // This record is rebuilt when the walk comes back to it.
                FREC_mark_out_of_date(r);
                for (FEATURE_RECORD* b : replay) FREC_mark_out_of_date(b);
                history = FREC_ask_all_frecs_of_part(part);
                std::size_t from = history.size();
                for (FEATURE_RECORD* b : replay)
                    from = std::min(from, static_cast<std::size_t>(Feature::HistoryIndex(b)));
                i = from - 1;  // the loop's increment lands on the first builder
                continue;
            }
            // Records the feature says must be current before it (the
            // library sketches an end cut reads) are built first, once.
            if (FEATURE_PARMS* parms = r->GetParms()) {
                std::vector<tag_t> dependees;
                parms->ask_more_dependees(
                    0, [](tag_t t, int, void* list) { static_cast<std::vector<tag_t>*>(list)->push_back(t); },
                    &dependees);
                for (tag_t d : dependees) {
                    FEATURE_RECORD* dr = Feature::RecordOf(d);
                    if (!dr || dr == r || changed.count(d)) continue;
                    report.rebuilt.push_back(d);
                    const int code = Feature::Rebuild(dr);
                    failures.Note(d, code);
                    if (!code) {
                        rebuilt.push_back(dr);
                        noteChanged(dr, changed);
                    }
                }
            }
            tag_t tag = OM_ask_object_tag(r);
            report.rebuilt.push_back(tag);
            const int code = Feature::Rebuild(r);
            failures.Note(tag, code);
            if (!code) {
                rebuilt.push_back(r);
                noteChanged(r, changed);
                // A master that comes after its slaves moves them from its
                // own build: the walk goes back to the first slave it left
                // out of date, once a master an update, so that the slaves
                // and what follows them are built as the master now wants.
                std::size_t back = i;
                for (FEATURE_RECORD* slave : FREC_ask_slave_features(r)) {
                    const int at = Feature::HistoryIndex(slave);
                    if (at >= 0 && static_cast<std::size_t>(at) < back && (slave->GetState() & FREC_STATE_OUT_OF_DATE))
                        back = static_cast<std::size_t>(at);
                }
                if (back < i && sentBack.insert(tag).second) {
                    // The slaves change bodies this walk has already built
                    // on: what they cut or add is applied again from the
                    // bodies' builders, as on a fresh walk.
                    changed.clear();
                    replayed.clear();
                    history = FREC_ask_all_frecs_of_part(part);
                    i = back - 1;  // wraps for 0; the loop's increment lands on the slave
                    continue;
                }
            }
        }
        if (r == current) break;
    }
    failures.AddTo(report);
}

template <typename T>
std::vector<T> take(std::vector<T>& v) {
    std::vector<T> out;
    out.swap(v);
    return out;
}

}  // namespace

namespace Vemo {
namespace Feature {

void NotePending(const CM_part* part) { state().pendingParts.insert(OM_ask_object_tag(part)); }

int Rebuild(FEATURE_RECORD* record) {
    tag_t tag = OM_ask_object_tag(record);
    Diagnostic::ClearDiagnostics(tag);
    // Nothing of this build is known to the host yet.
    SetState(record, record->GetState() & ~FREC_STATE_ADDED);
    // A failing build leaves the part as it was before it.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "UPDATE_rebuild");
    int code = 0;
    struct Building {
        tag_t previous;
        explicit Building(tag_t t) : previous(state().building) { state().building = t; }
        ~Building() { state().building = previous; }
    } building(tag);
    // The kernel's bulletin board holds what the outermost build changes, so
    // that the feature can make its new faces known to the host; a build
    // nested in another adds to the same board.
    struct Recording {
        bool outermost;
        int status = QG_BULLETIN_status_off;
        explicit Recording(bool o) : outermost(o) {
            if (!outermost) return;
            QG_BULLETIN_ask_status(&status);
            QG_BULLETIN_empty();
            QG_BULLETIN_set_status(QG_BULLETIN_status_on);
        }
        ~Recording() {
            if (!outermost) return;
            QG_BULLETIN_set_status(status);
            QG_BULLETIN_empty();
        }
    } recording(building.previous == NULL_TAG);
    tag_t replaced = NULL_TAG;
    try {
        BeforeBuild(record);
        int body = 0;
        // A record built before is re-created: the feature may give up what
        // it no longer needs before it builds again.
        int phase = (record->GetState() & FREC_STATE_BUILT) ? FREC_BUILD_PHASE_RECREATE : FREC_BUILD_PHASE_FIRST;
        code = FMI_invoke_create_body(record, phase, &body);
        if (!code && body && createsBody(record)) replaced = SetRecordBody(record, static_cast<tag_t>(body));
        // The feature applies itself in the same phase it built in: a
        // re-created body may need what depends on it pointed at its new faces.
        if (!code) code = FMI_invoke_apply_feature(record, phase, 0, 0, nullptr);
        // The faces and edges of the bodies follow the build while its
        // history is on the kernel's board.
        if (!code) AfterBuild(record);
    } catch (std::exception& caught) {
        Error::Exception e = Error::Severe::Convert(caught);
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) {
            CMERR_undo_and_delete_mark(mark);
            throw;
        }
        code = e.askCode();
        Diagnostic::LogDiagnostic(tag, code, e.askText().c_str(), nullptr, 0, Diagnostic::TYPE_ERROR);
        ERROR_report(e);
    }
    if (code) {
        CMERR_undo_and_delete_mark(mark);
        if (Diagnostic::AskDiagnostics(tag).empty())
            Diagnostic::LogDiagnostic(tag, code, ERROR_decode(code), nullptr, 0, Diagnostic::TYPE_ERROR);
    } else {
        UNDO_ZAN_delete_mark(mark, nullptr);
        DeleteReplacedKernelBody(replaced);
    }
    int s = record->GetState() & ~(FREC_STATE_OUT_OF_DATE | FREC_STATE_FAILED);
    SetState(record, s | (code ? FREC_STATE_FAILED : FREC_STATE_BUILT));
    return code;
}

}  // namespace Feature
}  // namespace Vemo

int UPDATE_do_update() {
    UpdateState& st = state();
    const bool local = !st.localParts.empty();
    if ((st.locked && !local) || st.running) return 0;
    st.running = true;
    Update::Report report;
    try {
        std::set<tag_t> parts;
        if (local) {
            // Only the innermost context's part; the other parts' work, and
            // the expressions edited for them, wait for a full update.
            tag_t part = st.localParts.back();
            if (st.pendingParts.erase(part) || !st.editedExps.empty()) parts.insert(part);
        } else {
            parts = st.pendingParts;
            if (!st.editedExps.empty())
                for (PART_part* p : PART_ask_loaded_parts())
                    parts.insert(OM_ask_object_tag(PART_ask_cm_part_of_part_p(p)));
            st.pendingParts.clear();
        }
        std::vector<FEATURE_RECORD*> rebuilt;
        for (tag_t t : parts) {
            OM::Object* o = TAG_ask_pointer_of_tag(t);
            // A part unloaded while undo can still bring it back keeps its
            // objects but is out of the session: nothing of it is built.
            if (o && o->GetClassId() == CM_partClassId && PART_ask_part_of_object(t))
                updatePart(static_cast<CM_part*>(o), report, rebuilt);
        }
        if (!local) st.editedExps.clear();
        for (FEATURE_RECORD* r : rebuilt)
            if (TAG_ask_pointer_of_tag(OM_ask_object_tag(r)) == r) FMI_invoke_post_update(r);
        for (FEATURE_RECORD* r : rebuilt)
            if (TAG_ask_pointer_of_tag(OM_ask_object_tag(r)) == r && r->GetParms()) r->GetParms()->PostFeatureUpdate();
        for (tag_t t : take(st.toUpdate)) {
            OM::Object* o = TAG_ask_pointer_of_tag(t);
            if (o && OM::IsSubClass(o->GetClassId(), RM_entityClassId)) static_cast<RM_entity*>(o)->update();
        }
        for (tag_t t : take(st.toDelete)) {
            if (FEATURE_RECORD* r = Feature::RecordOf(t))
                FREC_delete_features({r});
            else if (OM::Object* o = TAG_ask_pointer_of_tag(t))
                OM_delete_object(o);
        }
        std::vector<EndCallback> cbs = st.endCallbacks;
        for (const EndCallback& c : cbs) c.fn(c.client);
    } catch (...) {
        st.running = false;
        st.last = report;
        throw;
    }
    st.running = false;
    st.last = report;
    Feature::CollectKernelGarbage();
    return report.firstCode;
}

void UPDATE_set_parent_body_fn(UPDATE_parent_body_fn_t fn) { state().parentBody = fn; }

FEATURE_RECORD* UPDATE_ask_frec_being_updated() { return Feature::RecordOf(state().building); }

bool UPDATE_lock() { return state().locked; }
void UPDATE_set_lock_state(bool locked) { state().locked = locked; }

void UPDATE_start_local_update(PART_part* part) {
    if (!part) ERROR_raise("host/feature/update", __LINE__, ERROR_NULL_PTR, "No part for a local update.");
    state().localParts.push_back(OM_ask_object_tag(PART_ask_cm_part_of_part_p(part)));
}

void UPDATE_end_local_update(PART_part* part) {
    std::vector<tag_t>& open = state().localParts;
    tag_t cm = part ? OM_ask_object_tag(PART_ask_cm_part_of_part_p(part)) : NULL_TAG;
    if (open.empty() || open.back() != cm)
        ERROR_raise("host/feature/update", __LINE__, ERROR_INVALID_ARGUMENT,
                    "The local update ended is not the one open last.");
    open.pop_back();
}

void UPDATE_log_object_to_update(tag_t object) {
    if (FEATURE_RECORD* r = Feature::RecordOf(object)) {
        FREC_mark_out_of_date(r);
        return;
    }
    OM::Object* o = object ? TAG_ask_pointer_of_tag(object) : nullptr;
    if (o && OM::IsSubClass(o->GetClassId(), RM_entityClassId)) {
        auto& v = state().toUpdate;
        if (std::find(v.begin(), v.end(), object) == v.end()) v.push_back(object);
    }
}

void UPDATE_log_object_created(tag_t object) { UPDATE_log_object_to_update(object); }

void UPDATE_log_entity_changed(tag_t entity) { UPDATE_log_object_to_update(entity); }

void UPDATE_log_entity_to_delete(tag_t object) {
    auto& v = state().toDelete;
    if (object && std::find(v.begin(), v.end(), object) == v.end()) v.push_back(object);
}

void UPDATE_log_object_to_delete(tag_t object) { UPDATE_log_entity_to_delete(object); }

int UPDATE_add_end_cb(UPDATE_end_cb_t callback, void* client) {
    UpdateState& st = state();
    st.endCallbacks.push_back({st.nextCallback, callback, client});
    return st.nextCallback++;
}

void UPDATE_remove_end_cb(int id) {
    auto& v = state().endCallbacks;
    v.erase(std::remove_if(v.begin(), v.end(), [id](const EndCallback& c) { return c.id == id; }), v.end());
}

int UPDATE_ask_end_cb_count() { return static_cast<int>(state().endCallbacks.size()); }

namespace Vemo {
namespace Update {
const Report& AskLastReport() { return state().last; }
}  // namespace Update
}  // namespace Vemo
