// Name and user indexes of a part's expressions.
//
// Undo: like the object manager, a name's prior value is recorded once per
// undo epoch, before its first change in it, as a record of its own in the
// undo log; undoing walks the log backwards, so the oldest record of a name
// wins and the name ends as it was at the mark. The user lists only ever
// grow while a mark is open, so undo never leaves a user out; a guard record
// per epoch makes sure an index built again meanwhile (whose lists may lack a
// formula the undo brings back) is dropped rather than trusted.
#include "exp_name_index.h"

#include <memory>
#include <unordered_set>

#include "vemo/exp_formula.h"
#include "vemo/om_undo.h"

namespace Vemo {
namespace Exp {

namespace {

struct IndexedName {
    std::uint32_t partition;
    std::uint64_t generation;
    bool guard;  // no name: only the generation is checked
    std::string name;
    tag_t tag;
};

struct Indexes {
    std::unordered_map<std::uint32_t, std::unique_ptr<NameIndex>> byPartition;
    std::unordered_map<std::uint64_t, IndexedName> records;
    std::uint64_t nextRecord = 1;
    std::uint64_t nextGeneration = 1;
    std::uint64_t renames = 0;
};

Indexes& indexes() {
    static Indexes* i = new Indexes;  // undo records may be discarded at exit
    return *i;
}

void undoRecord(std::uint64_t id) {
    Indexes& all = indexes();
    // The undo may put back names the objects had: whoever relies on names
    // staying as they were hears of it, whatever this index does with it.
    ++all.renames;
    auto it = all.records.find(id);
    if (it == all.records.end()) return;
    IndexedName r = std::move(it->second);
    all.records.erase(it);
    auto p = all.byPartition.find(r.partition);
    if (p == all.byPartition.end()) return;
    if (p->second->Generation() != r.generation) {
        // Built again since: it may lack what this undo brings back.
        all.byPartition.erase(p);
        return;
    }
    if (!r.guard) p->second->Restore(r.name, r.tag);
}

void discardRecord(std::uint64_t id) { indexes().records.erase(id); }

int participant() {
    static const int id = [] {
        OM::UndoParticipant p;
        p.undo = &undoRecord;
        p.discard = &discardRecord;
        return OM::OM_register_undo_participant(p);
    }();
    return id;
}

void logRecord(IndexedName r) {
    Indexes& all = indexes();
    std::uint64_t id = all.nextRecord++;
    all.records.emplace(id, std::move(r));
    OM::OM_log_undo_record(participant(), id);
}

std::string localName(const std::string& name) {
    std::string local;
    return SplitForeignName(name, nullptr, &local) ? local : name;
}

}  // namespace

NameIndex::NameIndex(std::uint32_t partition, tag_t table, const ExpSource& source)
    : m_partition(partition), m_table(table), m_generation(indexes().nextGeneration++) {
    participant();
    source([&](tag_t tag, const char* name, const char* rhs) {
        m_names[name].tag = tag;
        addUses(tag, Formula(rhs).Variables());
    });
}

tag_t NameIndex::Find(const std::string& name) const {
    auto it = m_names.find(name);
    return it == m_names.end() ? 0 : it->second.tag;
}

void NameIndex::SetName(const std::string& name, tag_t tag) {
    Entry& e = m_names[name];
    if (e.tag == tag) return;
    std::uint32_t epoch = OM::OM_ask_undo_epoch();
    if (epoch && e.loggedEpoch != epoch) {
        logRecord(IndexedName{m_partition, m_generation, false, name, e.tag});
        e.loggedEpoch = epoch;
    }
    e.tag = tag;
}

void NameIndex::Restore(const std::string& name, tag_t tag) { m_names[name].tag = tag; }

void NameIndex::logGuard() {
    std::uint32_t epoch = OM::OM_ask_undo_epoch();
    if (!epoch || m_guardEpoch == epoch) return;
    logRecord(IndexedName{m_partition, m_generation, true, std::string(), 0});
    m_guardEpoch = epoch;
}

void NameIndex::AddUses(tag_t user, const std::vector<std::string>& variables) {
    logGuard();
    addUses(user, variables);
}

void NameIndex::addUses(tag_t user, const std::vector<std::string>& variables) {
    for (const std::string& v : variables) {
        std::vector<tag_t>& users = m_users[localName(v)];
        if (users.empty() || users.back() != user) users.push_back(user);
    }
}

std::vector<tag_t> NameIndex::UsersOf(const std::string& name, const std::function<bool(tag_t)>& uses) {
    auto it = m_users.find(name);
    if (it == m_users.end()) return {};
    // With no mark open nothing can bring a refused candidate's formula back.
    const bool prune = UNDO_ZAN_ask_mark_count() == 0;
    std::vector<tag_t>& candidates = it->second;
    std::vector<tag_t> out, kept;
    std::unordered_set<tag_t> seen;
    for (tag_t t : candidates) {
        if (!seen.insert(t).second) continue;
        if (uses(t)) {
            out.push_back(t);
            kept.push_back(t);
        } else if (!prune) {
            kept.push_back(t);
        }
    }
    candidates.swap(kept);
    if (candidates.empty()) m_users.erase(it);
    return out;
}

NameIndex& IndexOf(std::uint32_t partition, tag_t table, const ExpSource& source) {
    std::unique_ptr<NameIndex>& slot = indexes().byPartition[partition];
    if (!slot || slot->Table() != table) slot.reset(new NameIndex(partition, table, source));
    return *slot;
}

void DropIndex(std::uint32_t partition) { indexes().byPartition.erase(partition); }

std::uint64_t RenameRevision() { return indexes().renames; }
void NoteRename() { ++indexes().renames; }

}  // namespace Exp
}  // namespace Vemo
