// Run-time tag sets. Registered with the object manager like every host class;
// they have no stored attributes, so part files and undo leave their members
// alone.
#include "vemo/om_set.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "vemo/om_attribute.h"
#include "vemo/om_host.h"

namespace Vemo {
namespace OM {

// Keeps sets of tags in insertion order: a vector gives order and indexed access, an index beside
// it rejects duplicates, and every change updates both. On top sits a pool of scratch sets: while
// a ScratchSetScope is open, a finished ScratchSet hands its emptied set to the pool and the next
// one takes it from there. The last scope to close deletes what the pool holds.
int SetClassId = 0;
int TagSetClassId = 0;

Set::~Set() = default;
TagSet::~TagSet() = default;

bool Set::Insert(tag_t tag) {
    if (tag == NULL_TAG || !m_index.insert(tag).second) return false;
    m_members.push_back(tag);
    return true;
}

bool Set::Remove(tag_t tag) {
    if (!m_index.erase(tag)) return false;
    // The index has just confirmed the tag, so the search finds it. Later members move down:
    // removing 5 from 4, 5, 6 leaves 6 at index 1.
    m_members.erase(std::find(m_members.begin(), m_members.end(), tag));
    return true;
}

tag_t Set::At(int index) const {
    if (index < 0 || index >= Count()) ThrowIndexOutOfRange(index, 0, Count() - 1);
    return m_members[static_cast<std::size_t>(index)];
}

void Set::Clear() {
    m_members.clear();
    m_index.clear();
}

Object* Set::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) Set(classId, context) : nullptr;
}

Object* TagSet::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) TagSet(classId, context) : nullptr;
}

namespace {

Object* createInSession(int classId) {
    PartitionScope session(0);
    return OM_create_object(classId);
}

const HostClassRegistration kSet("Vemo::OM::Set", "Vemo::OM::MethodicObject", &SetClassId, 0, nullptr, 0,
                                 &Set::Create, [](void*) -> unsigned int { return sizeof(Set); });
const HostClassRegistration kTagSet("Vemo::OM::TagSet", "Vemo::OM::Set", &TagSetClassId, 0, nullptr, 0,
                                    &TagSet::Create, [](void*) -> unsigned int { return sizeof(TagSet); });

}  // namespace

Set* OM_create_set() { return static_cast<Set*>(createInSession(SetClassId)); }
TagSet* OM_create_tag_set() { return static_cast<TagSet*>(createInSession(TagSetClassId)); }

namespace {

struct KeptScratchSets {
    int scopes = 0;
    std::vector<std::pair<Set*, tag_t>> kept;
};

KeptScratchSets& keptScratchSets() {
    static KeptScratchSets k;
    return k;
}

// The set still stands where it was made: undo did not take it away.
bool scratchStands(Set* set, tag_t tag) { return tag != NULL_TAG && TAG_ask_pointer_of_tag(tag) == set; }

}  // namespace

ScratchSetScope::ScratchSetScope() { ++keptScratchSets().scopes; }

ScratchSetScope::~ScratchSetScope() {
    KeptScratchSets& k = keptScratchSets();
    // Scopes nest: with two open, the first to close leaves the count at 1 and the pool untouched.
    if (--k.scopes > 0) return;
    std::vector<std::pair<Set*, tag_t>> kept;
    // Emptied before the deletions, so nothing they run can draw a set about to go.
    kept.swap(k.kept);
    for (const auto& [set, tag] : kept)
        if (scratchStands(set, tag)) OM_delete_object(set);
}

ScratchSet::ScratchSet() {
    KeptScratchSets& k = keptScratchSets();
    while (k.scopes > 0 && !k.kept.empty()) {
        auto [set, tag] = k.kept.back();
        k.kept.pop_back();
        // A set that undo removed is dropped from the pool without being dereferenced.
        if (!scratchStands(set, tag)) continue;
        m_set = set;
        m_tag = tag;
        return;
    }
    m_set = OM_create_set();
    m_tag = OM_ask_object_tag(m_set);
}

ScratchSet::~ScratchSet() {
    // Looks up the tag before touching m_set, which may already be gone.
    if (!scratchStands(m_set, m_tag)) return;
    KeptScratchSets& k = keptScratchSets();
    if (k.scopes > 0) {
        // The constructor reuses a pooled set as it is, so it must be emptied here.
        m_set->Clear();
        k.kept.emplace_back(m_set, m_tag);
    } else {
        OM_delete_object(m_set);
    }
}

}  // namespace OM
}  // namespace Vemo
