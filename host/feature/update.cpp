// The update manager: out-of-date records rebuilt in history order, with
// their dependants, and the work logged for the end of the update.
#include "vemo/update.h"
#include "vemo/update_log.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "feature_internal.h"
#include "vemo/body_topology.h"
#include "vemo/feature_delete_links.h"
#include "vemo/feature_slaves.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/error_convert.h"
#include "vemo/exp.h"
#include "vemo/kernel.h"
#include "vemo/kernel_bulletin.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update_report.h"

using namespace Vemo;

namespace {

struct EndCallback {
    int id;
    UPDATE_end_cb_t fn;
    void* client;
};

// Where each record of the part walked last stands in its history. Between
// updates records are mostly added at the end (a commit adds its records and
// updates): the records before them keep their places, so only the new ones
// are noted; any other change of the history notes them all again. Holds
// records only as keys, never to reach them.
struct HistoryPositions {
    tag_t part = NULL_TAG;
    std::vector<FEATURE_RECORD*> history;
    std::unordered_map<FEATURE_RECORD*, std::size_t> position;

    void Follow(tag_t of, const std::vector<FEATURE_RECORD*>& now) {
        const bool extended = of == part && history.size() <= now.size() &&
                              std::equal(history.begin(), history.end(), now.begin());
        if (!extended) {
            part = of;
            history.clear();
            position.clear();
        }
        position.reserve(now.size());
        for (std::size_t i = history.size(); i < now.size(); ++i) position[now[i]] = i;
        history = now;
    }
};

struct UpdateState {
    bool locked = false;
    bool running = false;
    std::vector<tag_t> localParts;  // CM_part tags of the open local contexts, innermost last
    std::set<tag_t> pendingParts;  // CM_part tags
    std::unordered_set<tag_t> editedExps;
    // Objects of no record moved in place since the last update (datum
    // planes edited directly): records naming them are built again.
    std::unordered_set<tag_t> changedObjects;
    std::vector<tag_t> toUpdate;   // reference-manager entities
    std::vector<tag_t> toDelete;
    std::vector<EndCallback> endCallbacks;
    int nextCallback = 1;
    Update::Report last;
    tag_t building = NULL_TAG;
    UPDATE_parent_body_fn_t parentBody = nullptr;
    UPDATE_record_entity_fn_t recordEntity = nullptr;
    UPDATE_changed_fn_t changedObserver = nullptr;
    UPDATE_cuts_only_fn_t cutsOnly = nullptr;
    UPDATE_parent_entity_fn_t parentEntity = nullptr;
    int endDepth = 0;  // end-of-update phases running, nested ones included
    class CutBatch* cuts = nullptr;  // the running walk's waiting cuts
    HistoryPositions positions;     // of the part walked last
};

UpdateState& updateState() {
    static UpdateState* s = new UpdateState;
    return *s;
}

// Output entities of records being deleted (defined below).
std::vector<tag_t>& EntitiesToBeDeleted();

void onExpressionEdited(EXP_expression* exp, void*) {
    updateState().editedExps.insert(OM_ask_object_tag(exp));
}

struct UpdateRegistrar {
    UpdateRegistrar() { EXP_add_change_cb(&onExpressionEdited, nullptr); }
} g_updateRegistrar;

bool usesEditedExpression(FEATURE_RECORD* record) {
    const auto& edited = updateState().editedExps;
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

// A record built, with the entity it wraps (a datum feature's plane): what
// names the entity depends on the record.
void noteBuilt(tag_t record, std::unordered_set<tag_t>& changed) {
    changed.insert(record);
    if (updateState().recordEntity)
        if (tag_t entity = updateState().recordEntity(record)) changed.insert(entity);
}

void noteChanged(FEATURE_RECORD* record, std::unordered_set<tag_t>& changed) {
    noteBuilt(OM_ask_object_tag(record), changed);
    if (tag_t b = FREC_ask_body(record)) changed.insert(b);
    for (tag_t r : FREC_ask_body_refs(record)) changed.insert(r);
    // A master moves its slaves from its own build.
    for (FEATURE_RECORD* s : FREC_ask_slave_features(record)) noteBuilt(OM_ask_object_tag(s), changed);
}

// The body references of the bodies a record changes without building them.
std::vector<tag_t> bodyParents(FEATURE_RECORD* record) {
    OM::ScratchSet set;
    FMI_invoke_ask_body_parents(record, set.get());
    return set->Members();
}

std::vector<tag_t> sortedBodyParents(FEATURE_RECORD* record) {
    std::vector<tag_t> parents = bodyParents(record);
    std::sort(parents.begin(), parents.end());
    return parents;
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
    const int at = Feature::HistoryIndex(record);
    for (tag_t p : bodyParents(record)) {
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

// The builders of the bodies a record reads without changing them (parents
// that are bodies or body references) when a record after it in the history
// was applied to such a body and the body was not built again earlier in
// this update: the body still carries what that later record did to it (a
// plate divided along the very curves the record makes), while the record,
// built where it stands, must see the body as the records before it leave it.
std::vector<FEATURE_RECORD*> readBuildersToReplay(FEATURE_RECORD* record, CM_part* part,
                                                  const std::vector<FEATURE_RECORD*>& history,
                                                  const std::unordered_set<tag_t>& changed) {
    std::vector<FEATURE_RECORD*> out;
    const int at = Feature::HistoryIndex(record);
    if (at < 0) return out;
    std::vector<std::pair<tag_t, FEATURE_RECORD*>> read;  // body, its builder
    for (tag_t p : FREC_ask_parents(record)) {
        OM::Object* o = TAG_ask_pointer_of_tag(p);
        if (!o) continue;
        const tag_t body = o->GetClassId() == BREF_referenceClassId ? BREF_ask_zaneid_of_bref(p) : p;
        if (!body || changed.count(body)) continue;
        FEATURE_RECORD* builder = FREC_ask_frec_of_object(body);
        if (!builder || builder == record || builder->GetPart() != part || FREC_ask_body(builder) != body) continue;
        const int index = Feature::HistoryIndex(builder);
        if (index < 0 || index >= at) continue;
        if ((builder->GetState() & FREC_STATE_SUPPRESSED) && !appliedWhenSuppressed(builder)) continue;
        read.emplace_back(body, builder);
    }
    if (read.empty()) return out;
    for (std::size_t k = static_cast<std::size_t>(at) + 1; k < history.size(); ++k) {
        FEATURE_RECORD* later = history[k];
        if (!(later->GetState() & FREC_STATE_BUILT)) continue;
        if ((later->GetState() & FREC_STATE_SUPPRESSED) && !appliedWhenSuppressed(later)) continue;
        for (tag_t p : bodyParents(later)) {
            OM::Object* o = TAG_ask_pointer_of_tag(p);
            if (!o || o->GetClassId() != BREF_referenceClassId) continue;
            const tag_t body = BREF_ask_zaneid_of_bref(p);
            for (const auto& [b, builder] : read)
                if (b == body && std::find(out.begin(), out.end(), builder) == out.end()) out.push_back(builder);
        }
    }
    return out;
}

// The kernel's bulletin board holds what the outermost build changes, so that
// the feature can make its new faces known to the host; a build nested in
// another adds to the same board.
struct KernelBoardRecording {
    bool outermost;
    int status = QG_BULLETIN_status_off;
    explicit KernelBoardRecording(bool o) : outermost(o) {
        if (!outermost) return;
        QG_BULLETIN_ask_status(&status);
        QG_BULLETIN_empty();
        QG_BULLETIN_set_status(QG_BULLETIN_status_on);
    }
    ~KernelBoardRecording() {
        if (!outermost) return;
        QG_BULLETIN_set_status(status);
        QG_BULLETIN_empty();
    }
};

// The record the update is building, for diagnostics raised without one.
struct BuildingRecord {
    tag_t previous;
    explicit BuildingRecord(tag_t t) : previous(updateState().building) { updateState().building = t; }
    ~BuildingRecord() { updateState().building = previous; }
};

// Called while a record's build is failing: the code of the exception being
// handled, logged for the record. A feature's build that lets a library's
// own exception out (an Open CASCADE failure) fails the feature with its
// service's code; an exception the update must not swallow undoes the build
// to its mark and goes on up.
int CodeOfFailedBuild(tag_t record, int mark) {
    Error::Exception e = Error::ConvertCurrent();
    if (ERROR_should_be_reraised(e.askCode(), e.askKind())) {
        CMERR_undo_and_delete_mark(mark);
        throw;
    }
    const int code = e.askCode();
    Diagnostic::LogDiagnostic(record, code, e.askText().c_str(), nullptr, 0, Diagnostic::TYPE_ERROR);
    ERROR_report(e);
    return code;
}

// One record's cut waiting in a batch: its tools.
struct WaitingCut {
    FEATURE_RECORD* record;
    std::vector<tag_t> tools;
};

// A step of the walk while cuts wait: a record built, or a dependee the
// walk found current and cleared of its out-of-date mark.
struct BatchStep {
    FEATURE_RECORD* record;
    bool built;
    bool done;  // its build returned (an exception may leave one under way)
};

// The cuts of consecutive records on one body, waiting to be made together.
// An undo mark set before the first of their records' builds stays open while
// they wait, with the steps the walk took since, so that the walk can put the
// part back to it: a record whose cut fails on its own is then built again as
// if nothing had waited, and a walk left by an exception leaves no record
// built whose cut it never made.
class CutBatch {
public:
    int mark = 0;
    std::vector<BatchStep> steps;
    std::size_t reportedAt = 0;  // the update report's rebuilt records before the steps

    tag_t building = NULL_TAG;  // the record whose build may add a cut
    tag_t target = NULL_TAG;    // the kernel body they cut
    std::vector<tag_t> bodies;  // the body references the cutting records change
    UPDATE_cut_one_fn_t one = nullptr;
    UPDATE_cut_together_fn_t together = nullptr;
    std::vector<WaitingCut> cuts;

    void Add(FEATURE_RECORD* record, const std::vector<tag_t>& tools) {
        cuts.push_back({record, tools});
        waiting.insert(OM_ask_object_tag(record));
    }
    bool Waits(tag_t record) const { return waiting.count(record) != 0; }
    std::vector<WaitingCut> Take() {
        std::vector<WaitingCut> out;
        out.swap(cuts);
        waiting.clear();
        return out;
    }
    // A record whose build failed after it added its cut: undoing the build
    // took its tools.
    void Drop(FEATURE_RECORD* record) {
        cuts.erase(std::remove_if(cuts.begin(), cuts.end(), [record](const WaitingCut& c) { return c.record == record; }),
                   cuts.end());
        waiting.erase(OM_ask_object_tag(record));
    }

private:
    std::unordered_set<tag_t> waiting;
};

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
            Vemo::Diagnostic::RecordUpdateFailure(record, code);
            if (!report.firstCode) report.firstCode = code;
        }
    }

private:
    std::vector<std::pair<tag_t, int>> m_failed;  // in the order they failed
};

// Whether the record changes bodies: it builds or changes them for its master
// (an extrusion), or is applied to bodies it does not build.
bool changesBodies(FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record->GetParms();
    return (p && FMA_ask_modelling_slave(p->GetClassId())) || !bodyParents(record).empty();
}

// One walk of a part's history in order, building what is out of date and
// what depends on what was built.
class Walk {
public:
    Walk(CM_part* part, Update::Report& report, std::vector<FEATURE_RECORD*>& rebuilt)
        : part_(part), report_(report), rebuilt_(rebuilt) {}

    void Run() {
        struct Registered {
            CutBatch* previous;
            explicit Registered(CutBatch* b) : previous(updateState().cuts) { updateState().cuts = b; }
            ~Registered() { updateState().cuts = previous; }
        } registered(&batch_);
        struct PutBackOnUnwind {
            Walk& walk;
            ~PutBackOnUnwind() { walk.PutBackWaitingCuts(); }
        } putBack{*this};
        current_ = CM_part_get_current_feature(part_);
        changed_.insert(updateState().changedObjects.begin(), updateState().changedObjects.end());
        Refetch();
        for (std::size_t i = 0; i < history_.size(); ++i) {
            FEATURE_RECORD* r = history_[i];
            if (BuildMasterAhead(r, i) || Visit(r, i)) continue;
            if (r == current_) break;
        }
        MakeWaitingCuts();
        failures_.AddTo(report_);
    }

private:
    bool Active(FEATURE_RECORD* r) const {
        return !(r->GetState() & FREC_STATE_SUPPRESSED) || appliedWhenSuppressed(r);
    }

    // Whether the walk must build the record now, from what it built so far.
    bool Needed(FEATURE_RECORD* r) const {
        if (!Active(r)) return false;
        if (r->GetState() & FREC_STATE_OUT_OF_DATE) return true;
        // A slave in the history is built again after its master.
        if (FEATURE_RECORD* master = FREC_ask_master_feature(r))
            if (changed_.count(OM_ask_object_tag(master))) return true;
        auto changed = [&](tag_t t) { return changed_.count(t) || changedBeforeBack_.count(t); };
        if (!changed_.empty() || !changedBeforeBack_.empty())
            for (tag_t p : FREC_ask_parents(r))
                if (changed(p) || (updateState().parentBody && changed(updateState().parentBody(p)))) return true;
        return usesEditedExpression(r);
    }

    void Refetch() {
        history_ = FREC_ask_all_frecs_of_part(part_);
        updateState().positions.Follow(OM_ask_object_tag(part_), history_);
    }

    // Where the record stands in the walk's history; builds may have
    // changed the history since it was read.
    int IndexOf(FEATURE_RECORD* r) const {
        const auto& position = updateState().positions.position;
        auto at = position.find(r);
        if (at != position.end() && at->second < history_.size() && history_[at->second] == r)
            return static_cast<int>(at->second);
        return Feature::HistoryIndex(r);
    }

    // Builds a record and what it says must be current before it (the
    // library sketches an end cut reads), once. True when it was built.
    bool Build(FEATURE_RECORD* r) {
        if (FEATURE_PARMS* parms = r->GetParms()) {
            std::vector<tag_t> dependees;
            parms->ask_more_dependees(
                0, [](tag_t t, int, void* list) { static_cast<std::vector<tag_t>*>(list)->push_back(t); },
                &dependees);
            for (tag_t d : dependees) {
                FEATURE_RECORD* dr = Feature::RecordOf(d);
                if (!dr || dr == r) continue;
                // A dependee this walk has built already is current: the
                // query logs it as changed so that it is built before r,
                // and a mark left on it would outlast the update.
                if (changed_.count(d)) {
                    Feature::SetState(dr, dr->GetState() & ~FREC_STATE_OUT_OF_DATE);
                    if (batch_.mark) batch_.steps.push_back({dr, false, true});
                    continue;
                }
                BuildOne(dr);
            }
        }
        return BuildOne(r);
    }

    bool BuildOne(FEATURE_RECORD* r) {
        const tag_t tag = OM_ask_object_tag(r);
        report_.rebuilt.push_back(tag);
        // A master built ahead and not yet reached learns of builds other
        // than its slaves'.
        if (!ahead_.empty()) {
            FEATURE_RECORD* master = FREC_ask_master_feature(r);
            const tag_t of = master ? OM_ask_object_tag(master) : NULL_TAG;
            for (auto& [m, others] : ahead_)
                if (m != of && m != tag) others = true;
        }
        if (batch_.mark && (batch_.cuts.empty() || !JoinsWaitingCuts(r))) MakeWaitingCuts();
        // A record may leave its cut waiting: its build is then one the walk
        // may have to undo.
        const bool opens = batch_.mark == 0;
        if (opens) {
            batch_.mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "UPDATE_cut_batch");
            batch_.reportedAt = report_.rebuilt.size() - 1;
        }
        const std::size_t step = batch_.steps.size();
        batch_.steps.push_back({r, true, false});
        batch_.building = tag;
        const int code = Feature::Rebuild(r);
        batch_.building = NULL_TAG;
        batch_.steps[step].done = true;
        if (opens && batch_.cuts.empty()) CloseBatchMark();
        failures_.Note(tag, code);
        if (code) {
            batch_.Drop(r);
            return false;
        }
        rebuilt_.push_back(r);
        builtInWalk_.push_back(r);
        noteChanged(r, changed_);
        return true;
    }

    // The first of the master's slaves standing before the position that
    // its build left out of date, or the position itself.
    std::size_t FirstSlaveLeftOutOfDate(FEATURE_RECORD* master, std::size_t before) const {
        std::size_t back = before;
        for (FEATURE_RECORD* slave : FREC_ask_slave_features(master)) {
            const int at = IndexOf(slave);
            if (at >= 0 && static_cast<std::size_t>(at) < back && (slave->GetState() & FREC_STATE_OUT_OF_DATE))
                back = static_cast<std::size_t>(at);
        }
        return back;
    }

    // The walk goes back to a master's slaves, once a master an update. The
    // slaves change bodies this walk has already built on: what they cut or
    // add is applied again from the bodies' builders, as on a fresh walk.
    bool SendBack(FEATURE_RECORD* master, std::size_t back) {
        if (!sentBack_.insert(OM_ask_object_tag(master)).second) return false;
        MakeWaitingCuts();
        changed_.clear();
        replayed_.clear();
        Refetch();
        // What records standing before the slaves built stays built: the
        // records after them that depend on it (a second stiffener on the
        // plate the first one also stands on) still need building, though
        // the bodies start over for the replays.
        for (FEATURE_RECORD* built : builtInWalk_) {
            const int at = IndexOf(built);
            if (at >= 0 && static_cast<std::size_t>(at) < back) noteChanged(built, changedBeforeBack_);
        }
        return true;
    }

    // A master standing after its slaves sets them up from its own build
    // (where its extrusion cuts, with which section). Built after them, it
    // would find them built with what it set up before, put them out of date
    // and send the walk back over every record since, for each such master.
    // So a master that needs building is built ahead, when the walk reaches
    // the first of its slaves that changes bodies, from the bodies as the
    // records before that slave leave them (as when the master was made);
    // its slaves before that one (its sketch's copy) are current by then.
    // True when the walk goes on from elsewhere (it set the position back).
    bool BuildMasterAhead(FEATURE_RECORD* r, std::size_t& i) {
        FEATURE_RECORD* master = FREC_ask_master_feature(r);
        if (!master) return false;
        const tag_t tag = OM_ask_object_tag(master);
        if (aheadTried_.count(tag)) return false;
        const int at = IndexOf(master);
        // Past the current feature the walk builds nothing.
        const int last = current_ ? IndexOf(current_) : static_cast<int>(history_.size()) - 1;
        if (at < 0 || static_cast<std::size_t>(at) <= i || at > last) return false;
        if (!Active(r) || !changesBodies(r) || !Needed(master)) return false;
        // A master applied to bodies it does not build starts from them
        // where it stands: it waits for its place.
        if (!buildersToReplay(master, part_, changed_).empty()) return false;
        // The master puts the slave out of date: a slave that changes a body
        // it did not build has that body built again first, and the master is
        // built ahead when the walk comes back here.
        if (Replay(r, i)) return true;
        aheadTried_.insert(tag);
        Build(master);
        ahead_[tag] = false;
        const std::size_t back = FirstSlaveLeftOutOfDate(master, i);
        if (back >= i) return false;
        // It moved slaves standing before this one (a frame its sketch's
        // copy and datums hang from). Nothing between them and here changes
        // bodies, so the walk takes them again from there without starting
        // the bodies over; it builds them once when they were not built yet.
        if (ChangesNoBodies(back, i)) {
            i = back - 1;  // wraps for 0; the loop's increment lands on the slave
            return true;
        }
        if (SendBack(master, back)) {
            i = back - 1;
            return true;
        }
        return false;
    }

    // Whether no active record in [from, to) of the history changes bodies.
    bool ChangesNoBodies(std::size_t from, std::size_t to) const {
        for (std::size_t k = from; k < to && k < history_.size(); ++k)
            if (Active(history_[k]) && changesBodies(history_[k])) return false;
        return true;
    }

    // A record that changes a body it did not build starts from the body as
    // the records before it leave it: the body's builder is built again and
    // the walk goes on from there, so that every record changing the body
    // after it applies once, in order. True when the walk goes back.
    bool Replay(FEATURE_RECORD* r, std::size_t& i) {
        std::vector<FEATURE_RECORD*> replay;
        for (FEATURE_RECORD* b : buildersToReplay(r, part_, changed_))
            if (replayed_.insert(OM_ask_object_tag(b)).second) replay.push_back(b);
        if (replay.empty())
            for (FEATURE_RECORD* b : readBuildersToReplay(r, part_, history_, changed_))
                if (replayed_.insert(OM_ask_object_tag(b)).second) replay.push_back(b);
        if (replay.empty()) return false;
        MakeWaitingCuts();
        // This record is rebuilt when the walk comes back to it.
        FREC_mark_out_of_date(r);
        for (FEATURE_RECORD* b : replay) FREC_mark_out_of_date(b);
        Refetch();
        std::size_t from = history_.size();
        for (FEATURE_RECORD* b : replay) from = std::min(from, static_cast<std::size_t>(IndexOf(b)));
        i = from - 1;  // the loop's increment lands on the first builder
        return true;
    }

    // Decides and builds one record where it stands. True when the walk
    // goes on from elsewhere (it set the position back).
    bool Visit(FEATURE_RECORD* r, std::size_t& i) {
        const tag_t tag = OM_ask_object_tag(r);
        if (auto ahead = ahead_.find(tag); ahead != ahead_.end()) {
            // Built ahead of its slaves: since then the walk built its
            // slaves, what it set up; built again only when something else
            // was built meanwhile or it was put out of date again.
            const bool others = ahead->second;
            ahead_.erase(ahead);
            if (!others && !(r->GetState() & FREC_STATE_OUT_OF_DATE)) return false;
        }
        if (!Needed(r)) return false;
        if (Replay(r, i)) return true;
        if (!Build(r)) return false;
        // A master that comes after its slaves and was not built ahead moves
        // them from its own build: the walk goes back to the first slave it
        // left out of date, so that the slaves and what follows them are
        // built as the master now wants.
        const std::size_t back = FirstSlaveLeftOutOfDate(r, i);
        if (back < i && SendBack(r, back)) {
            i = back - 1;  // wraps for 0; the loop's increment lands on the slave
            return true;
        }
        return false;
    }

    // Whether the record may build while the batch's cuts wait: it cuts the
    // same body and nothing else, or it changes no body and belongs to such
    // a record (BelongsToBatchCutter); and it names no waiting record (a face
    // one of their cuts makes). A master among them reads the body to place
    // its tool as the records before it leave it: the waiting cuts take
    // nothing from it but what they cut away.
    bool JoinsWaitingCuts(FEATURE_RECORD* r) const {
        if (!updateState().cutsOnly) return false;
        for (tag_t p : FREC_ask_parents(r))
            if (batch_.Waits(p) || MayBeMadeByWaitingCut(p)) return false;
        if (changesBodies(r)) return CutsBatchBody(r);
        return BelongsToBatchCutter(r);
    }

    bool CutsBatchBody(FEATURE_RECORD* c) const {
        return updateState().cutsOnly(c) && sortedBodyParents(c) == batch_.bodies;
    }

    // Whether a record that changes no body belongs to a record cutting the
    // batch's body: it is a master of one (the cutout placing its cut), a
    // slave of one at any depth (a cutout's sketch copy, a profile cutout's
    // library row and the row's sketch), or a slave of its master that cuts;
    // or it is a group whose members all belong so (the library part
    // imported for a row's sketch). None of them reads what the cuts change.
    bool BelongsToBatchCutter(FEATURE_RECORD* r) const {
        FEATURE_RECORD* master = FREC_ask_master_feature(r);
        // A master chain is short (a row's sketch, its row, the cutout); the
        // bound only keeps a malformed one from holding the walk.
        int depth = 0;
        for (FEATURE_RECORD* m = master; m && depth < 16; m = FREC_ask_master_feature(m), ++depth)
            if (CutsBatchBody(m)) return true;
        for (FEATURE_RECORD* s : FREC_ask_slave_features(master ? master : r))
            if (CutsBatchBody(s)) return true;
        if (!FSET_frec_is_a_group(r)) return false;
        const std::vector<FEATURE_RECORD*> members = FSET_ask_group_members(r);
        return !members.empty() && std::all_of(members.begin(), members.end(), [this](FEATURE_RECORD* m) {
            return !FSET_frec_is_a_group(m) && !changesBodies(m) && BelongsToBatchCutter(m);
        });
    }

    // Whether a parent names a face or edge that the body does not hold now
    // (a waiting cut may make it) or that a waiting record made.
    bool MayBeMadeByWaitingCut(tag_t parent) const {
        const tag_t entity = updateState().parentEntity ? updateState().parentEntity(parent) : NULL_TAG;
        if (!entity) return false;
        if (!TOPOL_ask_kernel_entity(entity)) return true;
        FEATURE_RECORD* by = TOPOL_ask_frec(entity);
        return by && batch_.Waits(OM_ask_object_tag(by));
    }

    // Makes the waiting cuts: together when more than one waits and their
    // faces can be told apart, else one by one as their records' builds
    // would have made them. When one of them cannot be made on its own, the
    // part goes back to the batch's mark and the records since are built
    // again one by one, each cutting for itself: the failing record's whole
    // build is undone, as it would have been had its cut not waited, and the
    // others' cuts stand.
    void MakeWaitingCuts() {
        if (!batch_.mark) return;
        std::vector<WaitingCut> cuts = batch_.Take();
        bool made = cuts.empty() || (cuts.size() > 1 && CutTogether(cuts));
        if (!made) made = std::all_of(cuts.begin(), cuts.end(), [this](const WaitingCut& c) { return CutAlone(c); });
        if (!made) BuildStepsAgainOneByOne();
        CloseBatchMark();
    }

    void CloseBatchMark() {
        UNDO_ZAN_delete_mark(batch_.mark, nullptr);
        batch_.mark = 0;
        batch_.steps.clear();
        // The bodies the batch's builds replaced go now, while their memory
        // is still warm, rather than with the update's garbage.
        Feature::DeleteKernelBodiesReplacedUnderMarks();
    }

    // Called while a cut made for waiting records is failing: the cut is
    // undone; an exception the update must not swallow goes on up.
    static void UndoFailedCut(int mark) {
        Error::Exception e = Error::ConvertCurrent();
        CMERR_undo_and_delete_mark(mark);
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
    }

    bool CutTogether(const std::vector<WaitingCut>& cuts) {
        std::vector<FEATURE_RECORD*> records;
        std::vector<std::vector<tag_t>> tools;
        for (const WaitingCut& c : cuts) {
            records.push_back(c.record);
            tools.push_back(c.tools);
        }
        const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "UPDATE_cut_together");
        bool done = false;
        try {
            BuildingRecord building(OM_ask_object_tag(records.back()));
            KernelBoardRecording recording(building.previous == NULL_TAG);
            done = batch_.together(batch_.target, records, tools);
            if (done) Feature::AfterBuild(records.back());
        } catch (...) {
            UndoFailedCut(mark);
            return false;  // each record's cut on its own says which failed
        }
        if (!done) {
            CMERR_undo_and_delete_mark(mark);
            return false;
        }
        UNDO_ZAN_delete_mark(mark, nullptr);
        for (FEATURE_RECORD* r : records) report_.cutTogether.push_back(OM_ask_object_tag(r));
        return true;
    }

    // One record's cut as its own build would have made it; false, with the
    // body as it was, when the cut cannot be made.
    bool CutAlone(const WaitingCut& c) {
        const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "UPDATE_cut");
        try {
            BuildingRecord building(OM_ask_object_tag(c.record));
            KernelBoardRecording recording(building.previous == NULL_TAG);
            batch_.one(c.record, batch_.target, c.tools);
            Feature::AfterBuild(c.record);
        } catch (...) {
            UndoFailedCut(mark);
            return false;
        }
        UNDO_ZAN_delete_mark(mark, nullptr);
        return true;
    }

    // Puts the part back to the batch's mark and takes the walk's steps since
    // again with no cut waiting: each record builds and cuts for itself, and
    // a failing one is undone to its own mark and fails with its own code.
    void BuildStepsAgainOneByOne() {
        UNDO_ZAN_undo_to_mark(batch_.mark, nullptr);
        const std::vector<BatchStep> steps = batch_.steps;
        for (const BatchStep& step : steps) {
            FEATURE_RECORD* r = step.record;
            if (!step.built) {
                Feature::SetState(r, r->GetState() & ~FREC_STATE_OUT_OF_DATE);
                continue;
            }
            const tag_t tag = OM_ask_object_tag(r);
            const int code = Feature::Rebuild(r);
            failures_.Note(tag, code);
            const bool listed = std::find(rebuilt_.begin(), rebuilt_.end(), r) != rebuilt_.end();
            if (code) {
                rebuilt_.erase(std::remove(rebuilt_.begin(), rebuilt_.end(), r), rebuilt_.end());
                builtInWalk_.erase(std::remove(builtInWalk_.begin(), builtInWalk_.end(), r), builtInWalk_.end());
            } else if (!listed) {
                rebuilt_.push_back(r);
                builtInWalk_.push_back(r);
                noteChanged(r, changed_);
            }
        }
    }

    // A walk left by an exception while cuts wait puts the part back to the
    // batch's mark, as a failing build puts it back to its own: the waiting
    // tools go, and the records built since are out of date again (none is
    // left built without its cut) and no longer reported as rebuilt. The
    // build the exception left is undone already and stays as it is.
    void PutBackWaitingCuts() noexcept {
        if (!batch_.mark) return;
        try {
            batch_.Take();
            CMERR_undo_and_delete_mark(batch_.mark);
            batch_.mark = 0;
            std::unordered_set<tag_t> undone;
            for (const BatchStep& step : batch_.steps) {
                if (!step.built || !step.done) continue;
                const tag_t tag = OM_ask_object_tag(step.record);
                undone.insert(tag);
                if (TAG_ask_pointer_of_tag(tag) == step.record) FREC_mark_out_of_date(step.record);
            }
            batch_.steps.clear();
            std::vector<tag_t>& listed = report_.rebuilt;
            if (listed.size() > batch_.reportedAt)
                listed.erase(std::remove_if(listed.begin() + static_cast<std::ptrdiff_t>(batch_.reportedAt), listed.end(),
                                            [&](tag_t t) { return undone.count(t) != 0; }),
                             listed.end());
        } catch (...) {
            // Already leaving on an exception: the one under way is the one
            // the caller hears of.
        }
    }

    CM_part* part_;
    FEATURE_RECORD* current_ = nullptr;
    Update::Report& report_;
    std::vector<FEATURE_RECORD*>& rebuilt_;
    std::vector<FEATURE_RECORD*> history_;
    Failures failures_;
    std::unordered_set<tag_t> changed_;
    // What records before the slaves a master sent the walk back to built
    // (their parents' dependents need building), and every record built.
    std::unordered_set<tag_t> changedBeforeBack_;
    std::vector<FEATURE_RECORD*> builtInWalk_;
    // Builders already sent back to: each is replayed once an update.
    std::unordered_set<tag_t> replayed_;
    // Masters that sent the walk back to their slaves: each does so once.
    std::unordered_set<tag_t> sentBack_;
    // Masters the walk tried to build ahead of their slaves, once each, and
    // of those not yet reached, whether a record other than their slaves was
    // built since.
    std::unordered_set<tag_t> aheadTried_;
    std::unordered_map<tag_t, bool> ahead_;
    CutBatch batch_;
};

void updatePart(CM_part* part, Update::Report& report, std::vector<FEATURE_RECORD*>& rebuilt) {
    Walk(part, report, rebuilt).Run();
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

void NotePending(const CM_part* part) { updateState().pendingParts.insert(OM_ask_object_tag(part)); }

tag_t ParentBody(tag_t parent) { return updateState().parentBody ? updateState().parentBody(parent) : NULL_TAG; }

// The kernel body whose cuts wait while the walk builds a record that joins
// them. Every build since the cuts began waiting ended with the body's faces
// and edges followed, or left the body as it was: they stand as they are
// before this build. Following them again for each record of a row would
// cost each record in proportion to the row's holes.
tag_t BodyOfCutsWaitingFor(tag_t record) {
    const CutBatch* batch = updateState().cuts;
    return batch && !batch->cuts.empty() && batch->building == record ? batch->target : NULL_TAG;
}

// Whether the build of a record joining waiting cuts left their body as it
// was: its own cut waits with them, or it changes no body.
bool BuildLeftWaitingBody(FEATURE_RECORD* record) {
    const CutBatch* batch = updateState().cuts;
    return batch && (batch->Waits(OM_ask_object_tag(record)) || !changesBodies(record));
}

int Rebuild(FEATURE_RECORD* record) {
    tag_t tag = OM_ask_object_tag(record);
    const tag_t waitingBody = BodyOfCutsWaitingFor(tag);
    Diagnostic::ClearDiagnostics(tag);
    // Nothing of this build is known to the host yet.
    SetState(record, record->GetState() & ~FREC_STATE_ADDED);
    // A failing build leaves the part as it was before it.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "UPDATE_rebuild");
    int code = 0;
    BuildingRecord building(tag);
    KernelBoardRecording recording(building.previous == NULL_TAG);
    tag_t replaced = NULL_TAG;
    try {
        BeforeBuild(record, waitingBody);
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
        if (!code) AfterBuild(record, waitingBody && BuildLeftWaitingBody(record) ? waitingBody : NULL_TAG);
    } catch (...) {
        code = CodeOfFailedBuild(tag, mark);
    }
    if (code) {
        CMERR_undo_and_delete_mark(mark);
        if (Diagnostic::AskDiagnostics(tag).empty())
            Diagnostic::LogDiagnostic(tag, code, ERROR_decode(code), nullptr, 0, Diagnostic::TYPE_ERROR);
    } else {
        UNDO_ZAN_delete_mark(mark, nullptr);
        DeleteReplacedKernelBody(replaced, FeatureAccess::body(record));
    }
    int s = record->GetState() & ~(FREC_STATE_OUT_OF_DATE | FREC_STATE_FAILED);
    SetState(record, s | (code ? FREC_STATE_FAILED : FREC_STATE_BUILT));
    return code;
}

}  // namespace Feature
}  // namespace Vemo

constexpr int kMaxEndDepth = 16;

int UPDATE_do_update() {
    UpdateState& st = updateState();
    const bool local = !st.localParts.empty();
    if ((st.locked && !local) || st.running) return 0;
    st.running = true;
    // The walk asks every record for its parents and the bodies it changes:
    // one set serves each question in turn.
    OM::ScratchSetScope scratchSets;
    // The pool holds the failures of the latest update and of the updates
    // its end-of-update callbacks run.
    const bool outermost = st.endDepth == 0;
    if (outermost) Vemo::Diagnostic::ResetUpdateFailurePool();
    Update::Report report;
    try {
        // Records deleted at the end of the update put the bodies they cut,
        // and what named them, out of date: the update builds those too
        // before it ends, once.
        for (int pass = 0; pass < 2; ++pass) {
            std::set<tag_t> parts;
            if (local) {
                // Only the innermost context's part; the other parts' work, and
                // the expressions edited for them, wait for a full update.
                tag_t part = st.localParts.back();
                if (st.pendingParts.erase(part) || !st.editedExps.empty() || !st.changedObjects.empty())
                    parts.insert(part);
            } else {
                parts = st.pendingParts;
                if (!st.editedExps.empty() || !st.changedObjects.empty())
                    for (PART_part* p : PART_ask_loaded_parts())
                        parts.insert(OM_ask_object_tag(PART_ask_cm_part_of_part_p(p)));
                st.pendingParts.clear();
            }
            if (pass > 0 && parts.empty()) break;
            std::vector<FEATURE_RECORD*> rebuilt;
            for (tag_t t : parts) {
                OM::Object* o = TAG_ask_pointer_of_tag(t);
                // A part unloaded while undo can still bring it back keeps its
                // objects but is out of the session: nothing of it is built.
                if (o && o->GetClassId() == CM_partClassId && PART_ask_part_of_object(t))
                    updatePart(static_cast<CM_part*>(o), report, rebuilt);
            }
            if (!local) {
                st.editedExps.clear();
                st.changedObjects.clear();
            }
            for (FEATURE_RECORD* r : rebuilt)
                if (TAG_ask_pointer_of_tag(OM_ask_object_tag(r)) == r) FMI_invoke_post_update(r);
            for (FEATURE_RECORD* r : rebuilt)
                if (TAG_ask_pointer_of_tag(OM_ask_object_tag(r)) == r && r->GetParms())
                    r->GetParms()->PostFeatureUpdate();
            for (tag_t t : take(st.toUpdate)) {
                OM::Object* o = TAG_ask_pointer_of_tag(t);
                if (o && OM::IsSubClass(o->GetClassId(), RM_entityClassId)) static_cast<RM_entity*>(o)->update();
            }
            std::vector<tag_t> doomed = take(st.toDelete);
            // Their marks go with them: a tag the list kept would answer for
            // an object the update already let go.
            if (!doomed.empty()) {
                const std::unordered_set<tag_t> going(doomed.begin(), doomed.end());
                auto& marked = EntitiesToBeDeleted();
                marked.erase(std::remove_if(marked.begin(), marked.end(), [&](tag_t t) { return going.count(t) != 0; }),
                             marked.end());
            }
            // Features hear of plain objects going as of records going.
            FREC_process_delete_links_of_objects(doomed);
            bool deletedRecords = false;
            for (tag_t t : doomed) {
                if (FEATURE_RECORD* r = Feature::RecordOf(t)) {
                    FREC_delete_features({r});
                    deletedRecords = true;
                } else if (OM::Object* o = TAG_ask_pointer_of_tag(t)) {
                    OM_delete_object(o);
                }
            }
            // A local update leaves the rest to the next full one.
            if (!deletedRecords || local) break;
        }
        if (st.changedObserver && !report.rebuilt.empty()) {
            std::vector<tag_t> changed;
            for (tag_t t : report.rebuilt) {
                FEATURE_RECORD* r = Feature::RecordOf(t);
                if (!r) continue;
                changed.push_back(t);
                for (tag_t b : FREC_ask_body_eids(r))
                    if (std::find(changed.begin(), changed.end(), b) == changed.end()) changed.push_back(b);
            }
            if (!changed.empty()) st.changedObserver(changed);
        }
        // The rebuild is over: an end-of-update callback may change the model
        // and update again (a standard part following the plates it sits
        // on); that update runs the end-of-update callbacks of its own.
        if (st.endDepth >= kMaxEndDepth)
            ERROR_raisef("host/feature/update", __LINE__, ERROR_INVALID_ARGUMENT,
                         "End-of-update callbacks kept updating (%d nested updates).", st.endDepth);
        std::vector<EndCallback> cbs = st.endCallbacks;
        st.running = false;
        struct EndPhase {
            int& depth;
            explicit EndPhase(int& d) : depth(d) { ++depth; }
            ~EndPhase() { --depth; }
        } phase(st.endDepth);
        for (const EndCallback& c : cbs) c.fn(c.client);
    } catch (...) {
        st.running = false;
        st.last = report;
        throw;
    }
    st.running = false;
    st.last = report;
    Feature::CollectKernelGarbage();
    if (outermost && CM_update_get_show_report_preference()) Vemo::Diagnostic::ShowUpdateFailureReport();
    return report.firstCode;
}

void UPDATE_set_parent_body_fn(UPDATE_parent_body_fn_t fn) { updateState().parentBody = fn; }

void UPDATE_set_cuts_only_fn(UPDATE_cuts_only_fn_t fn) { updateState().cutsOnly = fn; }

void UPDATE_set_parent_entity_fn(UPDATE_parent_entity_fn_t fn) { updateState().parentEntity = fn; }

bool UPDATE_defer_cut(FEATURE_RECORD* record, tag_t target, const std::vector<tag_t>& tools, UPDATE_cut_one_fn_t one,
                      UPDATE_cut_together_fn_t together) {
    CutBatch* b = updateState().cuts;
    if (!b || !record || !target || tools.empty() || !one || !together) return false;
    if (b->building != OM_ask_object_tag(record) || !updateState().cutsOnly || !updateState().cutsOnly(record))
        return false;
    if (!b->cuts.empty() && (b->target != target || b->one != one || b->together != together)) return false;
    if (b->cuts.empty()) {
        b->target = target;
        b->one = one;
        b->together = together;
        b->bodies = sortedBodyParents(record);
    }
    b->Add(record, tools);
    return true;
}

void UPDATE_set_changed_observer(UPDATE_changed_fn_t fn) { updateState().changedObserver = fn; }

tag_t UPDATE_ask_parent_body(tag_t parent) { return parent ? Feature::ParentBody(parent) : NULL_TAG; }

void UPDATE_set_record_entity_fn(UPDATE_record_entity_fn_t fn) { updateState().recordEntity = fn; }

FEATURE_RECORD* UPDATE_ask_frec_being_updated() { return Feature::RecordOf(updateState().building); }

bool UPDATE_lock() { return updateState().locked; }
void UPDATE_set_lock_state(bool locked) { updateState().locked = locked; }

void UPDATE_start_local_update(PART_part* part) {
    if (!part) ERROR_raise("host/feature/update", __LINE__, ERROR_NULL_PTR, "No part for a local update.");
    updateState().localParts.push_back(OM_ask_object_tag(PART_ask_cm_part_of_part_p(part)));
}

void UPDATE_end_local_update(PART_part* part) {
    std::vector<tag_t>& open = updateState().localParts;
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
        auto& v = updateState().toUpdate;
        if (std::find(v.begin(), v.end(), object) == v.end()) v.push_back(object);
    }
}

bool UPDATE_is_running() { return updateState().running; }

void UPDATE_log_object_created(tag_t object) { UPDATE_log_object_to_update(object); }

void UPDATE_unlog_object(tag_t object) {
    if (!object) return;
    UpdateState& st = updateState();
    st.editedExps.erase(object);
    st.changedObjects.erase(object);
    st.toUpdate.erase(std::remove(st.toUpdate.begin(), st.toUpdate.end(), object), st.toUpdate.end());
}

bool UPDATE_is_object_logged(tag_t object) {
    const UpdateState& st = updateState();
    return object && (st.editedExps.count(object) || st.changedObjects.count(object) ||
                      std::find(st.toUpdate.begin(), st.toUpdate.end(), object) != st.toUpdate.end());
}

void UPDATE_log_entity_changed(tag_t entity) { UPDATE_log_object_to_update(entity); }

void UPDATE_log_entity_to_delete(tag_t object) {
    auto& v = updateState().toDelete;
    if (object && std::find(v.begin(), v.end(), object) == v.end()) v.push_back(object);
}

void UPDATE_log_object_to_delete(tag_t object) { UPDATE_log_entity_to_delete(object); }

namespace {
// Output entities of records being deleted, as marked for the features
// that use them; emptied when the update deletes them.
std::vector<tag_t>& EntitiesToBeDeleted() {
    static std::vector<tag_t> entities;
    return entities;
}
}  // namespace

void UPDATE_log_entity_to_be_deleted(tag_t entity) {
    if (!entity) return;
    UPDATE_log_entity_to_delete(entity);
    auto& v = EntitiesToBeDeleted();
    if (std::find(v.begin(), v.end(), entity) == v.end()) v.push_back(entity);
}

bool UPDATE_is_entity_to_be_deleted(tag_t entity) {
    if (!entity || !TAG_ask_pointer_of_tag(entity)) return false;
    const auto& pending = updateState().toDelete;
    if (std::find(pending.begin(), pending.end(), entity) == pending.end()) return false;
    const auto& v = EntitiesToBeDeleted();
    return std::find(v.begin(), v.end(), entity) != v.end();
}

void UPDATE_log_object_changed(tag_t object) {
    if (FEATURE_RECORD* r = Feature::RecordOf(object)) {
        FREC_mark_out_of_date(r);
        return;
    }
    // While an update runs, the record whose build moves the object tells
    // the walk itself; noting it here would rebuild its users again and
    // again at every later update.
    UpdateState& st = updateState();
    if (!object || st.running || !TAG_ask_pointer_of_tag(object)) return;
    st.changedObjects.insert(object);
    // A record whose parameters hold the object (a seam's definition plane)
    // follows it even where it names the object's own parents instead.
    for (OM::Object* holder : OM::OM_ask_holders(object)) {
        OM::Object* top = holder;
        while (top && !OM::IsSubClass(top->GetClassId(), FEATURE_PARMSClassId) &&
               !Feature::RecordOf(OM_ask_object_tag(top)))
            top = OM::OM_ask_owner(top);
        if (!top) continue;
        FEATURE_RECORD* record = Feature::RecordOf(OM_ask_object_tag(top));
        if (!record) record = static_cast<FEATURE_PARMS*>(top)->AskOwningRecord();
        if (record) FREC_mark_out_of_date(record);
    }
}

namespace {
bool g_hiddenUpdate = false;
}  // namespace

int UPDATE_do_hidden_update() {
    const bool outer = g_hiddenUpdate;
    g_hiddenUpdate = true;
    try {
        const int code = UPDATE_do_update();
        g_hiddenUpdate = outer;
        return code;
    } catch (...) {
        g_hiddenUpdate = outer;
        throw;
    }
}

bool UPDATE_is_hidden_update() { return g_hiddenUpdate; }

int UPDATE_add_end_cb(UPDATE_end_cb_t callback, void* client) {
    UpdateState& st = updateState();
    st.endCallbacks.push_back({st.nextCallback, callback, client});
    return st.nextCallback++;
}

void UPDATE_remove_end_cb(int id) {
    auto& v = updateState().endCallbacks;
    v.erase(std::remove_if(v.begin(), v.end(), [id](const EndCallback& c) { return c.id == id; }), v.end());
}

int UPDATE_ask_end_cb_count() { return static_cast<int>(updateState().endCallbacks.size()); }

namespace Vemo {
namespace Update {
const Report& AskLastReport() { return updateState().last; }
}  // namespace Update
}  // namespace Vemo

void JAUTL_UPDATE__ensure_update_protected(const char* caller) {
    if (!UPDATE_is_running()) return;
    ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "%s cannot run while the model is being updated.",
                 caller ? caller : "The operation");
}
