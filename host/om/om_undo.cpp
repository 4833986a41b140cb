// The undo log: recorded states, created and deleted objects, nested marks.
//
// Each mark opens an epoch. An object is recorded once per epoch, before its
// first change (its epoch number says whether it has been); objects created in
// the epoch are not recorded, since undo removes them. Undoing walks the log
// backwards, so the oldest record of an object wins.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "om_internal.h"
#include "vemo/env.h"

namespace Vemo {
namespace OM {

namespace {

enum EntryKind : std::uint32_t { ENTRY_STATE, ENTRY_CREATED, ENTRY_DELETED, ENTRY_PARTICIPANT };

struct Entry {
    Object* object;
    EntryKind kind;
    std::size_t offset;  // of the recorded state in the buffer
    int participant = 0;  // a participant's record: its index and number
    std::uint64_t record = 0;
};

std::vector<UndoParticipant>& participants() {
    static std::vector<UndoParticipant>* p = new std::vector<UndoParticipant>;
    return *p;
}

struct Mark {
    int id;
    int visibility;
    std::string name;
    std::size_t entry;  // first entry after the mark
    std::size_t bytes;  // buffer length at the mark
    std::uint32_t epoch;
    bool important = false;
    int partition = 0;  // the undo partition current when it was set
};

struct UndoLog {
    std::vector<Entry> entries;
    std::string buffer;
    std::vector<Mark> marks;
    int nextId = 1;
    std::uint32_t nextEpoch = 1;
    std::uint32_t epoch = 0;
    // Undoing, or freeing what the log no longer needs (whose destructors
    // may delete further things for good): nothing is recorded meanwhile.
    bool busy = false;
};

UndoLog& undoLog() {
    static UndoLog* log = new UndoLog;  // used by exit actions of unloading libraries
    return *log;
}

int findMark(int id) {
    const auto& marks = undoLog().marks;
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (marks[i].id == id) return static_cast<int>(i);
    return -1;
}

void writeChars(std::string& out, const char* chars) {
    std::uint32_t n = chars ? static_cast<std::uint32_t>(std::strlen(chars)) : UINT32_MAX;
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    if (chars) out.append(chars, n);
}

char* readChars(const char*& in) {
    std::uint32_t n;
    std::memcpy(&n, in, sizeof n);
    in += sizeof n;
    if (n == UINT32_MAX) return nullptr;
    char* p = static_cast<char*>(std::malloc(n + 1));
    if (!p) RaiseOm(OM_ERR_BAD_OBJECT, "Out of memory restoring a string");
    std::memcpy(p, in, n);
    p[n] = 0;
    in += n;
    return p;
}

// Frees the deleted objects kept by entries [0, end) and drops those entries.
struct Busy {
    bool previous;
    Busy() : previous(undoLog().busy) { undoLog().busy = true; }
    ~Busy() { undoLog().busy = previous; }
};

void discardPrefix(std::size_t end) {
    UndoLog& log = undoLog();
    std::size_t bytes = end < log.entries.size() ? log.entries[end].offset : log.buffer.size();
    {
        Busy busy;
        for (std::size_t i = 0; i < end; ++i) {
            const Entry& e = log.entries[i];
            if (e.kind == ENTRY_DELETED) FreeRetained(e.object);
            if (e.kind == ENTRY_PARTICIPANT) participants()[e.participant].discard(e.record);
        }
    }
    log.entries.erase(log.entries.begin(), log.entries.begin() + static_cast<std::ptrdiff_t>(end));
    log.buffer.erase(0, bytes);
    for (Entry& e : log.entries) e.offset -= bytes;
    for (Mark& m : log.marks) {
        m.entry -= end;
        m.bytes -= bytes;
    }
}

constexpr std::uint32_t kNoPartition = std::numeric_limits<std::uint32_t>::max();

// What a partition holds that its file does not: whether an object the file
// holds was changed or deleted, and how many objects made since it was
// written are alive. Objects made since have tags from `firstNew` on (tags
// rise); their own changes are saved with them whenever they are, and one
// made and deleted again leaves nothing to save.
struct PartitionChanges {
    bool changed = false;
    tag_t firstNew = 0;  // 0: never written, every object counts as changed
    std::size_t liveNew = 0;
    // Every making, change and deletion of one of its objects, whatever its
    // class and whether logged or not (OM_ask_partition_revision).
    std::uint64_t revision = 0;
    // The session's count at its last revision, and its neighbours in the
    // list of partitions by that count (OM_ask_partitions_revised_since).
    std::uint64_t revised = 0;
    std::uint32_t older = kNoPartition, newer = kNoPartition;
    bool listed = false;
};

std::vector<PartitionChanges>& allChanges() {
    static std::vector<PartitionChanges>* all = new std::vector<PartitionChanges>;
    return *all;
}

PartitionChanges& changesOf(std::uint32_t partition) {
    std::vector<PartitionChanges>& all = allChanges();
    if (partition >= all.size()) all.resize(partition + 1);
    return all[partition];
}

// The partitions by their last revision, newest last: noting a revision
// moves one partition to the end, and asking what moved since a count walks
// back only over what did.
struct RevisionList {
    std::uint64_t count = 0;
    std::uint32_t newest = kNoPartition;
};

RevisionList& revisionList() {
    static RevisionList list;
    return list;
}

void revise(std::uint32_t partition) {
    PartitionChanges& p = changesOf(partition);
    ++p.revision;
    RevisionList& list = revisionList();
    p.revised = ++list.count;
    if (list.newest == partition) return;
    std::vector<PartitionChanges>& all = allChanges();
    if (p.listed) {
        if (p.older != kNoPartition) all[p.older].newer = p.newer;
        if (p.newer != kNoPartition) all[p.newer].older = p.older;
    }
    p.listed = true;
    p.older = list.newest;
    p.newer = kNoPartition;
    if (list.newest != kNoPartition) all[list.newest].newer = partition;
    list.newest = partition;
}

// The object whose stored state a change is part of: a list's owner; null
// for objects of transient classes (builders' data, session records), which
// no file holds.
Object* storedSubject(Object* object) {
    const ClassInfo* c = ClassOf(object);
    if (c && c->kind == ClassKind::List) {
        object = Internal::owner(static_cast<VariableObject*>(object));
        c = object ? ClassOf(object) : nullptr;
    }
    return c && !(c->flags & OM_CLASS_TRANSIENT) ? object : nullptr;
}

bool isNew(const PartitionChanges& p, const Object* object) {
    return p.firstNew && Internal::tag(object) >= p.firstNew;
}

bool isList(const Object* object) {
    const ClassInfo* c = ClassOf(object);
    return c && c->kind == ClassKind::List;
}

// The class of the object and, for a list, of its owner count a change.
void noteClassOf(Object* object) {
    NoteClassRevised(object->GetClassId());
    const ClassInfo* c = ClassOf(object);
    if (c && c->kind == ClassKind::List)
        if (Object* owner = Internal::owner(static_cast<VariableObject*>(object))) NoteClassRevised(owner->GetClassId());
}

void noteChanged(Object* object) {
    revise(Internal::partition(object));
    PartitionChanges& p = changesOf(Internal::partition(object));
    noteClassOf(object);
    if (p.changed) return;
    Object* subject = storedSubject(object);
    if (subject && !isNew(p, subject)) p.changed = true;
}

void noteCreated(Object* object) {
    if (isList(object)) return noteChanged(object);
    revise(Internal::partition(object));
    PartitionChanges& p = changesOf(Internal::partition(object));
    noteClassOf(object);
    if (p.changed || !storedSubject(object)) return;
    if (isNew(p, object))
        ++p.liveNew;
    else
        p.changed = true;
}

void noteDeleted(Object* object) {
    if (isList(object)) return noteChanged(object);
    revise(Internal::partition(object));
    PartitionChanges& p = changesOf(Internal::partition(object));
    noteClassOf(object);
    if (p.changed || !storedSubject(object)) return;
    if (isNew(p, object) && p.liveNew)
        --p.liveNew;
    else
        p.changed = true;
}

void rollback(std::size_t entry, std::size_t bytes) {
    UndoLog& log = undoLog();
    Busy busy;
    for (std::size_t k = log.entries.size(); k-- > entry;) {
        const Entry& e = log.entries[k];
        switch (e.kind) {
            case ENTRY_STATE:
                noteChanged(e.object);
                RestoreState(e.object, log.buffer.data() + e.offset);
                break;
            case ENTRY_CREATED:
                noteDeleted(e.object);
                UnbindForUndo(e.object);
                break;
            case ENTRY_DELETED:
                noteCreated(e.object);
                RebindForUndo(e.object);
                break;
            case ENTRY_PARTICIPANT: participants()[e.participant].undo(e.record); break;
        }
        log.entries.pop_back();
    }
    log.buffer.resize(bytes);
}

}  // namespace

void LogObject(Object* object) {
    noteChanged(object);
    UndoLog& log = undoLog();
    if (log.marks.empty() || log.busy) return;
    if (object->GetOmFlags() & OM_FLAG_NOT_LOGGED || Internal::state(object) != STATE_ALIVE) return;
    std::uint32_t& epoch = Internal::logEpoch(object);
    if (epoch == log.epoch) return;
    epoch = log.epoch;
    log.entries.push_back(Entry{object, ENTRY_STATE, log.buffer.size()});
    SaveState(object, log.buffer);
}

void LogCreated(Object* object) {
    noteCreated(object);
    UndoLog& log = undoLog();
    if (log.marks.empty() || log.busy) return;
    Internal::logEpoch(object) = log.epoch;
    log.entries.push_back(Entry{object, ENTRY_CREATED, log.buffer.size()});
}

bool LogDeleted(Object* object) {
    noteDeleted(object);
    UndoLog& log = undoLog();
    if (log.marks.empty() || log.busy) return false;
    log.entries.push_back(Entry{object, ENTRY_DELETED, log.buffer.size()});
    return true;
}

int OM_register_undo_participant(const UndoParticipant& participant) {
    if (!participant.undo || !participant.discard)
        RaiseOm(OM_ERR_BAD_OBJECT, "An undo participant needs both its undo and its discard call");
    participants().push_back(participant);
    return static_cast<int>(participants().size()) - 1;
}

bool OM_ask_partition_changed(std::uint32_t partition) {
    const PartitionChanges& p = changesOf(partition);
    return p.changed || p.liveNew;
}

void OM_set_partition_changed(std::uint32_t partition, bool changed) {
    PartitionChanges& p = changesOf(partition);
    p.changed = changed;
    p.liveNew = 0;
    p.firstNew = NextTag();
}

std::uint64_t OM_ask_partition_revision(std::uint32_t partition) { return changesOf(partition).revision; }

void NotePartitionRevised(std::uint32_t partition) { revise(partition); }

std::uint64_t OM_ask_revision() { return revisionList().count; }

std::vector<std::uint32_t> OM_ask_partitions_revised_since(std::uint64_t revision) {
    const std::vector<PartitionChanges>& all = allChanges();
    std::vector<std::uint32_t> out;
    for (std::uint32_t at = revisionList().newest; at != kNoPartition && all[at].revised > revision;
         at = all[at].older)
        out.push_back(at);
    std::sort(out.begin(), out.end());
    return out;
}

std::uint32_t OM_ask_undo_epoch() {
    const UndoLog& log = undoLog();
    return log.marks.empty() || log.busy ? 0 : log.epoch;
}

void OM_log_undo_record(int participant, std::uint64_t record) {
    UndoLog& log = undoLog();
    if (participant < 0 || participant >= static_cast<int>(participants().size()))
        RaiseOm(OM_ERR_BAD_OBJECT, "Undo participant %d is not registered", participant);
    if (log.marks.empty() || log.busy)
        RaiseOm(OM_ERR_BAD_MARK, "An undo record needs an open mark outside an undo");
    Entry e{nullptr, ENTRY_PARTICIPANT, log.buffer.size()};
    e.participant = participant;
    e.record = record;
    log.entries.push_back(e);
}

void DiscardUndoLog() {
    UndoLog& log = undoLog();
    discardPrefix(log.entries.size());
    log.buffer.clear();
    log.marks.clear();
    log.epoch = 0;
}

void SaveState(const Object* object, std::string& out) {
    const ClassInfo* c = ClassOf(object);
    const char* base = reinterpret_cast<const char*>(object);
    if (c->kind == ClassKind::List) {
        auto* list = static_cast<VariableObject*>(const_cast<Object*>(object));
        const AttributeInfo* a = Internal::attribute(list);
        std::int32_t n = list->GetCount();
        out.append(reinterpret_cast<const char*>(&n), sizeof n);
        if (a->isString()) {
            for (int i = 0; i < n; ++i) writeChars(out, static_cast<char**>(Internal::data(list))[i]);
        } else if (n) {
            out.append(static_cast<const char*>(Internal::data(list)), a->elementSize * static_cast<std::size_t>(n));
        }
        return;
    }
    for (const auto& range : c->rawRanges) out.append(base + range.first, range.second - range.first);
    for (const AttributeInfo* a : c->strings) writeChars(out, *Member<char*>(object, a));
}

const char* RestoreState(Object* object, const char* in) {
    const ClassInfo* c = ClassOf(object);
    if (c->kind == ClassKind::List) {
        auto* list = static_cast<VariableObject*>(object);
        const AttributeInfo* a = Internal::attribute(list);
        std::int32_t n;
        std::memcpy(&n, in, sizeof n);
        in += sizeof n;
        if (a->isString())
            for (int i = 0; i < list->GetCount(); ++i) FreeChars(static_cast<char**>(Internal::data(list))[i]);
        // The list may hold fewer elements now; grow its storage first.
        Internal::count(list) = 0;
        ResizeList(list, n);
        if (a->isString()) {
            for (int i = 0; i < n; ++i) static_cast<char**>(Internal::data(list))[i] = readChars(in);
        } else if (n) {
            std::size_t bytes = a->elementSize * static_cast<std::size_t>(n);
            std::memcpy(Internal::data(list), in, bytes);
            in += bytes;
        }
        AddBackLinks(list);
        return in;
    }
    char* base = reinterpret_cast<char*>(object);
    for (const auto& range : c->rawRanges) {
        std::memcpy(base + range.first, in, range.second - range.first);
        in += range.second - range.first;
    }
    for (const AttributeInfo* a : c->strings) {
        char*& chars = *Member<char*>(object, a);
        FreeChars(chars);
        chars = readChars(in);
    }
    AddBackLinks(object, false);
    return in;
}

}  // namespace OM
}  // namespace Vemo

using namespace Vemo::OM;

namespace {
// Undo partitions: the user's undo list is cut into partitions, each mark
// belonging to the one current when it was set; 0 is the session's own.
struct UndoPartitions {
    std::vector<std::string> names{"session"};
    int current = 0;
};
UndoPartitions& undoPartitions() {
    static auto* p = new UndoPartitions;
    return *p;
}
}  // namespace

int UNDO_ZAN_create_partition(const char* name) {
    UndoPartitions& p = undoPartitions();
    p.names.push_back(name ? name : "");
    return static_cast<int>(p.names.size()) - 1;
}

int UNDO_ZAN_ask_current_partition() { return undoPartitions().current; }

int UNDO_ZAN_set_current_partition(int partition) {
    UndoPartitions& p = undoPartitions();
    if (partition < 0 || partition >= static_cast<int>(p.names.size())) return OM_ERR_BAD_MARK;
    p.current = partition;
    return 0;
}

int UNDO_ZAN_ask_mark_partition(int mark) {
    int i = findMark(mark);
    return i < 0 ? -1 : undoLog().marks[i].partition;
}

int UNDO_ZAN_set_mark(int visibility, const char* name) {
    UndoLog& log = undoLog();
    Mark m{log.nextId++, visibility, name ? name : "", log.entries.size(), log.buffer.size(), log.nextEpoch++};
    m.partition = undoPartitions().current;
    log.marks.push_back(m);
    log.epoch = m.epoch;
    return m.id;
}

int UNDO_ZAN_undo_to_mark(int mark, const char*) {
    int i = findMark(mark);
    if (i < 0) return OM_ERR_BAD_MARK;
    UndoLog& log = undoLog();
    rollback(log.marks[i].entry, log.marks[i].bytes);
    log.marks.resize(static_cast<std::size_t>(i) + 1);
    // Objects restored to the mark must be recorded again on their next change.
    log.marks[i].epoch = log.nextEpoch++;
    log.epoch = log.marks[i].epoch;
    return 0;
}

int UNDO_ZAN_delete_mark(int mark, const char*) {
    int i = findMark(mark);
    if (i < 0) return OM_ERR_BAD_MARK;
    UndoLog& log = undoLog();
    if (i == 0) {
        // Nothing older can reach the changes made since the outermost mark.
        std::size_t end = log.marks.size() > 1 ? log.marks[1].entry : log.entries.size();
        discardPrefix(end);
    }
    log.marks.erase(log.marks.begin() + i);
    log.epoch = log.marks.empty() ? 0 : log.marks.back().epoch;
    if (log.marks.empty()) DiscardUndoLog();
    return 0;
}

int UNDO_ZAN_delete_to_mark(int mark, const char*) {
    int i = findMark(mark);
    if (i < 0) return OM_ERR_BAD_MARK;
    UndoLog& log = undoLog();
    if (i == 0) {
        DiscardUndoLog();
        return 0;
    }
    log.marks.resize(static_cast<std::size_t>(i));
    log.epoch = log.marks.back().epoch;
    return 0;
}

int CMERR_set_temp_undo_mark() { return UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, nullptr); }

int CMERR_undo_and_delete_mark(int mark) {
    if (int rc = UNDO_ZAN_undo_to_mark(mark, nullptr)) return rc;
    return UNDO_ZAN_delete_mark(mark, nullptr);
}

int UNDO_ZAN_set_mark_importance(int mark, bool important) {
    int i = findMark(mark);
    if (i < 0) return OM_ERR_BAD_MARK;
    undoLog().marks[static_cast<std::size_t>(i)].important = important;
    return 0;
}

bool UNDO_ZAN_ask_mark_importance(int mark) {
    int i = findMark(mark);
    return i >= 0 && undoLog().marks[static_cast<std::size_t>(i)].important;
}

int UNDO_CM_ask_pmark_frequency() {
    int f = PMAN_ask_int("UNDO_Permanent_Mark_Frequency");
    return f < 1 ? 1 : f;
}

int UNDO_ZAN_ask_mark_count() { return static_cast<int>(undoLog().marks.size()); }

std::size_t UNDO_ZAN_ask_log_length() { return undoLog().entries.size(); }

bool OM_ask_asleep_partition(tag_t tag, std::uint32_t* partition) {
    if (!tag) return false;
    for (const Entry& e : undoLog().entries) {
        if (e.kind != ENTRY_DELETED || !e.object || Internal::tag(e.object) != tag) continue;
        if (partition) *partition = Internal::partition(e.object);
        return true;
    }
    return false;
}
