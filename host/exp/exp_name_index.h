// Lookup structures over the expressions of one part: which expression a name
// names, and which expressions' formulas may name it. Both are derived from
// the expression objects, which stay the truth: an index is built from them
// when first asked, kept up to date by the service's own changes, put back by
// undo with the objects, and built again when anything else makes it doubtful
// (another table, an undo it cannot follow). Not a public header.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "vemo/types.h"

namespace Vemo {
namespace Exp {

// Visits every live expression of a table: its tag, name and formula.
using ExpVisitor = std::function<void(tag_t tag, const char* name, const char* rhs)>;
using ExpSource = std::function<void(const ExpVisitor&)>;

class NameIndex {
public:
    NameIndex(std::uint32_t partition, tag_t table, const ExpSource& source);

    // The expression the name was last given to, or 0. A candidate: the
    // caller checks that it is still alive and named so.
    tag_t Find(const std::string& name) const;
    // The name now names `tag` (0: nothing). Recorded for undo.
    void SetName(const std::string& name, tag_t tag);
    // The formula of `user` names each variable (plain or foreign, as
    // written; a foreign name is kept under its local name).
    void AddUses(tag_t user, const std::vector<std::string>& variables);
    // Expressions whose formula may name `name` (local name), each once and
    // in no particular order; a superset, which `uses` narrows. Candidates it
    // refuses are forgotten while no undo mark could bring their formulas
    // back.
    std::vector<tag_t> UsersOf(const std::string& name, const std::function<bool(tag_t)>& uses);

    tag_t Table() const { return m_table; }
    std::uint64_t Generation() const { return m_generation; }

    // Undo of a record logged by SetName or AddUses (see the source).
    void Restore(const std::string& name, tag_t tag);

private:
    struct Entry {
        tag_t tag = 0;
        std::uint32_t loggedEpoch = 0;  // the undo epoch its prior value was recorded in
    };
    void logGuard();
    void addUses(tag_t user, const std::vector<std::string>& variables);

    std::uint32_t m_partition;
    tag_t m_table;
    std::uint64_t m_generation;
    std::uint32_t m_guardEpoch = 0;
    std::unordered_map<std::string, Entry> m_names;
    std::unordered_map<std::string, std::vector<tag_t>> m_users;
};

// The index of the partition's expression table (`table`), built from
// `source` when there is none yet or it was made for another table or
// dropped.
NameIndex& IndexOf(std::uint32_t partition, tag_t table, const ExpSource& source);
// Forgets the partition's index; the next IndexOf builds it again.
void DropIndex(std::uint32_t partition);

// A count of the times expressions' names may have changed after they were
// made: each rename notes itself, and each undo of a name record moves it.
std::uint64_t RenameRevision();
void NoteRename();

}  // namespace Exp
}  // namespace Vemo
