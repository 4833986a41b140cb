// Run-time sets of object tags. The feature manager hands sets to feature
// operations (parents, children, objects being deleted) and callers keep sets
// of bodies; a set is an object-manager object so that it can be referenced,
// but its members are not stored in part files and not logged for undo.
//
// Members keep their insertion order; each tag is held once.
#pragma once
#include <unordered_set>
#include <vector>

#include "vemo/om_object.h"

namespace Vemo {
namespace OM {

class Set : public MethodicObject {
public:
    // True when the tag was not a member yet. NULL_TAG is never a member.
    bool Insert(tag_t tag);
    bool Remove(tag_t tag);
    bool Contains(tag_t tag) const { return m_index.count(tag) != 0; }
    int Count() const { return static_cast<int>(m_members.size()); }
    tag_t At(int index) const;
    const std::vector<tag_t>& Members() const { return m_members; }
    void Clear();

    static Object* Create(void* memory, int classId, void* context);

protected:
    Set(int classId, void* context) : MethodicObject(classId, context) {}
    ~Set() override;

private:
    std::vector<tag_t> m_members;
    std::unordered_set<tag_t> m_index;
};

// A set that holds bodies, faces or other tagged entities.
class TagSet : public Set {
public:
    static Object* Create(void* memory, int classId, void* context);

protected:
    TagSet(int classId, void* context) : Set(classId, context) {}
    ~TagSet() override;
};

extern int SetClassId;
extern int TagSetClassId;

// New empty sets. They belong to the session, never to a part, whatever part
// is current. Delete them with OM_delete_object.
Set* OM_create_set();
TagSet* OM_create_tag_set();

// A set for one question asked over and over (a record's parents, the bodies
// it changes, at every record of every update). Each new set is an object of
// the session: its tag, its place in the class index and its entries in the
// undo log cost more than most answers. While a ScratchSetScope lives, a
// ScratchSet gives its set back emptied when it goes and the next one takes
// it; the outermost scope deletes the sets kept. Outside any scope a
// ScratchSet creates and deletes its own. A kept set that undo took away
// (made after a mark undone since) is dropped, never handed out.
class ScratchSetScope {
public:
    ScratchSetScope();
    ~ScratchSetScope();
    ScratchSetScope(const ScratchSetScope&) = delete;
    ScratchSetScope& operator=(const ScratchSetScope&) = delete;
};

class ScratchSet {
public:
    ScratchSet();
    ~ScratchSet();
    ScratchSet(const ScratchSet&) = delete;
    ScratchSet& operator=(const ScratchSet&) = delete;
    Set* get() const { return m_set; }
    Set* operator->() const { return m_set; }

private:
    Set* m_set = nullptr;
    tag_t m_tag = NULL_TAG;
};

}  // namespace OM
}  // namespace Vemo
