// Objects: creation, tags, deletion, back links of references, roots and
// partitions.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <unordered_map>

#include "om_internal.h"
#include "vemo/om_class_index.h"
#include "vemo/cformat.h"
#include "vemo/error.h"

namespace Vemo {
namespace OM {

namespace {

// The tag table: tags are never given twice, so that a stale tag resolves to
// nothing rather than to a newer object. It grows by blocks, which never
// move; a block whose objects are all gone for good (not kept for undo) gives
// its memory to the next new block, so that the table follows the live
// objects rather than every object ever made.
class TagTable {
public:
    // Blocks of 4,096 tags (32 KB): a long run that makes and deletes objects
    // holds the first block, the one being filled and the one before it while
    // its last objects go, so the blocks' size is what such a run keeps.
    static constexpr unsigned kBits = 12;
    static constexpr tag_t kBlock = tag_t(1) << kBits;

    tag_t next() const { return m_next; }
    tag_t add(Object* o) {
        tag_t t = m_next++;
        std::size_t b = t >> kBits;
        if (b >= m_blocks.size()) newBlock();
        m_blocks[b].slots[t & (kBlock - 1)] = o;
        ++m_blocks[b].held;
        index(t, o);
        return t;
    }
    Object* get(tag_t t) const {
        if (t == 0 || t >= m_next || (t >> kBits) >= m_blocks.size()) return nullptr;
        Object** slots = m_blocks[t >> kBits].slots;
        return slots ? slots[t & (kBlock - 1)] : nullptr;
    }
    void set(tag_t t, Object* o) {
        Object*& slot = m_blocks[t >> kBits].slots[t & (kBlock - 1)];
        if (slot && slot != o) unindex(t, slot);
        if (o && slot != o) {
            index(t, o);
            ++m_rebound[classKey(Internal::partition(o), o->GetClassId())];
        }
        slot = o;
    }
    // The object of the tag is gone for good.
    void release(tag_t t) {
        std::size_t b = t >> kBits;
        if (Object* o = m_blocks[b].slots[t & (kBlock - 1)]) unindex(t, o);
        m_blocks[b].slots[t & (kBlock - 1)] = nullptr;
        if (--m_blocks[b].held == 0 && b + 1 < m_blocks.size()) {
            m_spare.push_back(m_blocks[b].slots);
            m_blocks[b].slots = nullptr;
        }
    }
    // Every live object, in tag order.
    template <typename F>
    void forEach(F f) const {
        for (tag_t t = 1; t < m_next; ++t) {
            Object** slots = m_blocks[t >> kBits].slots;
            if (!slots) {
                t |= kBlock - 1;
                continue;
            }
            if (Object* o = slots[t & (kBlock - 1)]) f(o);
        }
    }

    // Every live object of the partition, in tag order.
    template <typename F>
    void forEachOfPartition(std::uint32_t partition, F f) const {
        auto at = m_byPartition.find(partition);
        if (at == m_byPartition.end()) return;
        for (tag_t t : at->second)
            if (Object* o = get(t)) f(o);
    }

    // Every live object of exactly the class in the partition whose tag is
    // above `after`, in tag order.
    template <typename F>
    void forEachOfClass(std::uint32_t partition, int classId, F f, tag_t after = NULL_TAG) const {
        auto at = m_byClass.find(classKey(partition, classId));
        if (at == m_byClass.end()) return;
        for (auto t = at->second.upper_bound(after); t != at->second.end(); ++t)
            if (Object* o = get(*t)) f(o);
    }
    // The partitions holding a live object of exactly the class, ascending.
    std::vector<std::uint32_t> partitionsOf(int classId) const {
        auto at = m_partitionsOfClass.find(classId);
        if (at == m_partitionsOfClass.end()) return {};
        return std::vector<std::uint32_t>(at->second.begin(), at->second.end());
    }
    std::uint64_t rebound(std::uint32_t partition, int classId) const {
        auto at = m_rebound.find(classKey(partition, classId));
        return at == m_rebound.end() ? 0 : at->second;
    }
    std::uint64_t membership(int classId) const { return countOf(m_membership, classId); }
    std::uint64_t removals(int classId) const { return countOf(m_removals, classId); }
    std::uint64_t content(int classId) const { return countOf(m_content, classId); }
    static void bump(std::vector<std::uint64_t>& counts, int classId) {
        if (classId < 0) return;
        if (static_cast<std::size_t>(classId) >= counts.size()) counts.resize(classId + 1, 0);
        ++counts[classId];
    }
    void noteMembership(int classId) { bump(m_membership, classId); }
    void noteContent(int classId) { bump(m_content, classId); }

private:
    static std::uint64_t classKey(std::uint32_t partition, int classId) {
        return (std::uint64_t(partition) << 32) | std::uint32_t(classId);
    }
    // An object is indexed under the partition it was bound to, which it
    // keeps for life.
    void index(tag_t t, const Object* o) {
        const std::uint32_t partition = Internal::partition(o);
        m_byPartition[partition].insert(t);
        std::set<tag_t>& ofClass = m_byClass[classKey(partition, o->GetClassId())];
        ofClass.insert(t);
        if (ofClass.size() == 1) m_partitionsOfClass[o->GetClassId()].insert(partition);
        noteMembership(o->GetClassId());
    }
    static std::uint64_t countOf(const std::vector<std::uint64_t>& counts, int classId) {
        return classId >= 0 && static_cast<std::size_t>(classId) < counts.size() ? counts[classId] : 0;
    }
    // Emptied sets go, so that closed parts leave nothing behind.
    template <typename Map, typename Key>
    static void erase(Map& map, const Key& key, tag_t t) {
        auto at = map.find(key);
        if (at == map.end()) return;
        at->second.erase(t);
        if (at->second.empty()) map.erase(at);
    }
    void unindex(tag_t t, const Object* o) {
        const std::uint32_t partition = Internal::partition(o);
        erase(m_byPartition, partition, t);
        const std::uint64_t key = classKey(partition, o->GetClassId());
        erase(m_byClass, key, t);
        if (!m_byClass.count(key)) {
            auto at = m_partitionsOfClass.find(o->GetClassId());
            if (at != m_partitionsOfClass.end() && at->second.erase(partition) && at->second.empty())
                m_partitionsOfClass.erase(at);
        }
        noteMembership(o->GetClassId());
        bump(m_removals, o->GetClassId());
    }
    struct Block {
        Object** slots;
        std::size_t held;  // tags of the block whose objects exist (alive or kept for undo)
    };
    void newBlock() {
        Object** slots;
        if (!m_spare.empty()) {
            slots = m_spare.back();
            m_spare.pop_back();
            std::memset(slots, 0, sizeof(Object*) * kBlock);
        } else {
            slots = new Object*[kBlock]();
        }
        m_blocks.push_back(Block{slots, 0});
        if (m_blocks.size() == 1) m_blocks[0].held = 1;  // tag 0 is never given and never released
    }
    std::vector<Block> m_blocks;
    std::vector<Object**> m_spare;
    tag_t m_next = 1;
    // The tags whose objects are live, by partition and by class within a
    // partition: asking for a part's objects, or those of one class, costs
    // what the answer holds, not what the whole session holds.
    std::unordered_map<std::uint32_t, std::set<tag_t>> m_byPartition;
    std::unordered_map<std::uint64_t, std::set<tag_t>> m_byClass;
    // The partitions that have a set in m_byClass, by class: services that
    // look for the few parts holding objects of a class ask these instead of
    // every partition of the session.
    std::unordered_map<int, std::set<std::uint32_t>> m_partitionsOfClass;
    // By partition and class, how many times an object came back to a tag it
    // had held (undo, redo): new objects always take a tag above every other,
    // so an index kept beside these sets stays whole by reading what lies
    // above the last tag it read, until this count moves.
    std::unordered_map<std::uint64_t, std::uint64_t> m_rebound;
    // Per class: every object of it indexed or taken out (or named a root
    // file), in any partition; and every change noted of one.
    std::vector<std::uint64_t> m_membership, m_content;
    // Per class: every object of it taken out of its tag.
    std::vector<std::uint64_t> m_removals;
};

// Holders of references to one target: most targets have one, kept inline.
struct Holders {
    tag_t first = NULL_TAG;
    std::vector<tag_t> more;
    void add(tag_t h) {
        if (first == NULL_TAG) {
            first = h;
        } else if (first != h && (more.empty() || more.back() != h)) {
            more.push_back(h);
        }
    }
};

struct Session {
    TagTable tags;
    std::size_t live = 0;
    std::size_t retained = 0;
    std::uint32_t currentPartition = 0;
    std::uint32_t nextPartition = 1;
    // Holders of references to a target, by the target's tag. Entries may be
    // stale (the holder changed its value or is gone); users re-check.
    std::unordered_map<tag_t, Holders> backLinks;
    std::unordered_map<tag_t, std::string> roots;
    std::vector<TagReleasedFn> releaseListeners;
};

Session& session() {
    static Session* s = new Session;  // outlives the exit actions that unregister classes
    return *s;
}

}  // namespace

Object* ConstructObject(ClassInfo* c, void* context) {
    std::size_t size = ObjectSize(c);
    void* memory = AllocateObject(size);
    Object* o = nullptr;
    try {
        o = c->create(memory, c->id, context);
    } catch (...) {
        ReleaseObject(memory, size);
        throw;
    }
    if (static_cast<void*>(o) != memory) {
        if (o) o->~Object();
        ReleaseObject(memory, size);
        RaiseOm(OM_ERR_REGISTRATION, "The create callback of class %s did not build its object in place",
                c->name.c_str());
    }
    return o;
}

namespace {

bool isMethodic(const ClassInfo* c) {
    static const ClassInfo* methodic = FindClass(MethodicObjectClassId);
    return IsSubClassInfo(c, methodic);
}

void deleteNow(Object* o);

}  // namespace

Object::Object(int classId, void*) : m_classId(classId) {}
Object::~Object() = default;
StorableObject::~StorableObject() = default;
MethodicObject::~MethodicObject() = default;
void MethodicObject::cascade_destroy() {}
void MethodicObject::destroy() { cascade_destroy(); }
TaggedObject::~TaggedObject() = default;
tag_t TaggedObject::ask_tag() const { return Internal::tag(this); }
VersionedObject::~VersionedObject() = default;
SubObject::~SubObject() = default;

char* CopyChars(const char* chars) {
    if (!chars) return nullptr;
    std::size_t n = std::strlen(chars) + 1;
    char* p = static_cast<char*>(std::malloc(n));
    if (!p) RaiseOm(OM_ERR_BAD_OBJECT, "Out of memory copying a string");
    std::memcpy(p, chars, n);
    return p;
}

void FreeChars(char* chars) { std::free(chars); }

void ApplyDefaults(Object* o, const ClassInfo* c) {
    for (const AttributeInfo* a : c->defaults) {
        for (int i = 0; i < a->elements; ++i) {
            switch (a->kind) {
                case OM_TYPE_REAL: Member<double>(o, a)[i] = a->realDefault; break;
                case OM_TYPE_INTEGER: Member<int>(o, a)[i] = a->intDefault; break;
                case OM_TYPE_LOGICAL: Member<bool>(o, a)[i] = a->logicalDefault; break;
                default: break;
            }
        }
    }
}

void BindObject(Object* o, std::uint32_t partition) {
    Session& s = session();
    Internal::partition(o) = partition;  // the tag table indexes by it
    Internal::tag(o) = s.tags.add(o);
    Internal::state(o) = STATE_ALIVE;
    ++s.live;
}

tag_t NextTag() { return session().tags.next(); }

Object* ObjectFactory::CreateObject(int classId, OM_memory_type_t, void* context) {
    ClassInfo* c = FindClass(classId);
    if (!c) RaiseOm(OM_ERR_UNKNOWN_CLASS, "No class has the identifier %d", classId);
    CheckInstantiable(c);
    RunPendingClassConstructors();
    Object* o = ConstructObject(c, context);
    ApplyDefaults(o, c);
    BindObject(o, session().currentPartition);
    LogCreated(o);
    return o;
}

Object* OM_create_object(int classId) { return ObjectFactory::CreateObject(classId, OM_MEMORY_PERSISTENT, nullptr); }

tag_t OM_ask_object_tag(const Object* object) { return object ? Internal::tag(object) : NULL_TAG; }

Object* TAG_ask_pointer_of_tag(tag_t tag) {
    Session& s = session();
    return s.tags.get(tag);
}

bool TAG_ask_tag_loaded(tag_t tag) { return TAG_ask_pointer_of_tag(tag) != nullptr; }

tag_t OM_check_tag_class(const char* file, int line, tag_t tag, int classId) {
    if (tag == NULL_TAG) return tag;
    Object* o = TAG_ask_pointer_of_tag(tag);
    if (!o) ERROR_raisef(file, line, OM_ERR_DELETED_TAG, "Tag %u has no object", tag);
    if (!IsSubClass(o->GetClassId(), classId))
        ERROR_raisef(file, line, OM_ERR_WRONG_CLASS, "Tag %u is an object of class %s, not of class %s", tag,
                     OM_ask_class_name(o->GetClassId()), OM_ask_class_name(classId));
    return tag;
}

void ThrowDeletedTagError(tag_t tag, const char* typeName) {
    const char* what = typeName ? typeName : "object";
    RaiseOm(OM_ERR_DELETED_TAG, "Tag %u of %s %s has been deleted", tag, Vemo::IndefiniteArticle(what), what);
}

// The object is named by its tag and class: an address tells a user nothing.
void ThrowBadObjectError(const Object* object, const char* typeName) {
    const char* what = typeName ? typeName : "object";
    if (!object) RaiseOm(OM_ERR_BAD_OBJECT, "A null object is not a valid %s", what);
    const ClassInfo* c = FindClass(object->GetClassId());
    const char* cls = c ? c->name.c_str() : "unknown";
    switch (Internal::state(object)) {
    case STATE_ALIVE:
        RaiseOm(OM_ERR_BAD_OBJECT, "Tag %u is an object of class %s, not a valid %s", Internal::tag(object), cls, what);
    case STATE_DELETED:
        RaiseOm(OM_ERR_BAD_OBJECT, "Tag %u is a deleted object of class %s, not a valid %s", Internal::tag(object), cls,
                what);
    default:
        RaiseOm(OM_ERR_BAD_OBJECT, "An object of class %s that is still being made is not a valid %s", cls, what);
    }
}

void OM_set_not_logged(Object* object, bool notLogged) {
    if (!object) ThrowBadObjectError(object, "object");
    unsigned short& f = Internal::flags(object);
    f = notLogged ? (f | OM_FLAG_NOT_LOGGED) : (f & ~OM_FLAG_NOT_LOGGED);
}

void AddBackLink(tag_t target, Object* holder) {
    if (target == NULL_TAG) return;
    session().backLinks[target].add(Internal::tag(holder));
}

void AddBackLinks(Object* holder, bool withLists) {
    const ClassInfo* c = ClassOf(holder);
    if (c->kind == ClassKind::List) {
        auto* list = static_cast<VariableObject*>(holder);
        const AttributeInfo* a = Internal::attribute(list);
        Object* owner = Internal::owner(list);
        if (!a->tracked() || !owner) return;
        int n = list->GetCount();
        void* data = Internal::data(list);
        for (int i = 0; i < n; ++i) {
            if (a->kind == OM_TYPE_OBJECT) {
                if (Object* t = static_cast<Object**>(data)[i]) AddBackLink(Internal::tag(t), owner);
            } else {
                AddBackLink(static_cast<tag_t*>(data)[i], owner);
            }
        }
        return;
    }
    for (const AttributeInfo* a : c->tracked) {
        if (a->list) {
            if (!withLists) continue;
            if (VariableObject* l = ListOf(holder, a)) AddBackLinks(l);
        } else if (a->kind == OM_TYPE_OBJECT) {
            if (Object* t = *Member<Object*>(holder, a)) AddBackLink(Internal::tag(t), holder);
        } else {
            for (int i = 0; i < a->elements; ++i) AddBackLink(Member<tag_t>(holder, a)[i], holder);
        }
    }
}

namespace {

// Calls `visit` with each tag the holder holds through a tracked reference
// (object references, two-way tags, single, in arrays or in lists), in
// attribute order, until it answers true; answers whether it did.
template <typename F>
bool anyTrackedTag(Object* holder, F visit) {
    for (const AttributeInfo* a : ClassOf(holder)->tracked) {
        if (a->list) {
            VariableObject* l = ListOf(holder, a);
            if (!l) continue;
            void* data = Internal::data(l);
            for (int i = 0; i < l->GetCount(); ++i) {
                Object* e = a->kind == OM_TYPE_OBJECT ? static_cast<Object**>(data)[i] : nullptr;
                if (visit(a->kind == OM_TYPE_OBJECT ? (e ? Internal::tag(e) : NULL_TAG) : static_cast<tag_t*>(data)[i]))
                    return true;
            }
        } else if (a->kind == OM_TYPE_OBJECT) {
            Object* m = *Member<Object*>(holder, a);
            if (visit(m ? Internal::tag(m) : NULL_TAG)) return true;
        } else {
            for (int i = 0; i < a->elements; ++i)
                if (visit(Member<tag_t>(holder, a)[i])) return true;
        }
    }
    return false;
}

bool holdsTag(Object* holder, tag_t tag) {
    return tag != NULL_TAG && anyTrackedTag(holder, [tag](tag_t t) { return t == tag; });
}

}  // namespace

tag_t OM_ask_next_tag() { return session().tags.next(); }

std::vector<tag_t> OM_ask_tracked_references(const Object* holder) {
    std::vector<tag_t> out;
    if (!holder || Internal::state(holder) != STATE_ALIVE) return out;
    anyTrackedTag(const_cast<Object*>(holder), [&](tag_t t) {
        if (t != NULL_TAG && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
        return false;
    });
    return out;
}

std::vector<Object*> OM_ask_holders(tag_t target, int classId) {
    std::vector<Object*> out;
    auto it = session().backLinks.find(target);
    if (target == NULL_TAG || it == session().backLinks.end()) return out;
    // Asked for every curve of every extrusion whose parents are asked: the
    // links are read where they stand (checking a holder reads only the
    // holder) rather than copied first.
    const Holders& links = it->second;
    auto consider = [&](tag_t h) {
        Object* holder = TAG_ask_pointer_of_tag(h);
        if (!holder || Internal::state(holder) != STATE_ALIVE || (classId && holder->GetClassId() != classId)) return;
        if (std::find(out.begin(), out.end(), holder) == out.end() && holdsTag(holder, target)) out.push_back(holder);
    };
    consider(links.first);
    for (tag_t h : links.more) consider(h);
    return out;
}

namespace {

// What the holder wants done with its two-way tag reference to a deleted
// object.
int referenceAction(Object* holder, const AttributeInfo* a, tag_t deleted) {
    int action = OM_REFERENCE_CLEAR;
    if (auto* m = dynamic_cast<MethodicObject*>(holder))
        if (a->id) m->on_reference_deleted(*a->id, deleted, &action);
    return action;
}

}  // namespace

void ClearReferencesTo(Object* target) {
    Session& s = session();
    tag_t tag = Internal::tag(target);
    auto it = s.backLinks.find(tag);
    if (it == s.backLinks.end()) return;
    Holders found = std::move(it->second);
    s.backLinks.erase(it);
    found.more.insert(found.more.begin(), found.first);
    for (tag_t h : found.more) {
        Object* holder = TAG_ask_pointer_of_tag(h);
        if (!holder || holder == target || Internal::state(holder) != STATE_ALIVE) continue;
        const ClassInfo* c = ClassOf(holder);
        for (const AttributeInfo* a : c->tracked) {
            if (a->list) {
                VariableObject* l = ListOf(holder, a);
                if (!l) continue;
                void* data = Internal::data(l);
                for (int i = 0; i < l->GetCount(); ++i) {
                    if (a->kind == OM_TYPE_OBJECT) {
                        Object*& e = static_cast<Object**>(data)[i];
                        if (e == target) {
                            LogObject(l);
                            e = nullptr;
                        }
                    } else {
                        tag_t* tags = static_cast<tag_t*>(data);
                        if (tags[i] != tag) continue;
                        LogObject(l);
                        if (referenceAction(holder, a, tag) == OM_REFERENCE_REMOVE) {
                            int& n = Internal::count(l);
                            std::copy(tags + i + 1, tags + n, tags + i);
                            --n;
                            --i;
                        } else {
                            tags[i] = NULL_TAG;
                        }
                    }
                }
            } else if (a->kind == OM_TYPE_OBJECT) {
                Object*& m = *Member<Object*>(holder, a);
                if (m == target) {
                    LogObject(holder);
                    m = nullptr;
                }
            } else {
                for (int i = 0; i < a->elements; ++i) {
                    tag_t& m = Member<tag_t>(holder, a)[i];
                    if (m == tag) {
                        LogObject(holder);
                        m = NULL_TAG;
                    }
                }
            }
        }
    }
}

bool OwnerHolds(Object* owner, const Object* sub) {
    const ClassInfo* c = ClassOf(owner);
    for (const AttributeInfo* a : c->subObjects) {
        if (a->list) {
            VariableObject* l = ListOf(owner, a);
            if (!l) continue;
            auto data = static_cast<Object* const*>(Internal::data(l));
            for (int i = 0; i < l->GetCount(); ++i)
                if (data[i] == sub) return true;
        } else if (*Member<Object*>(owner, a) == sub) {
            return true;
        }
    }
    return false;
}

void DropSubObjectIfUnheld(Object* owner, Object* sub) {
    if (sub && Internal::state(sub) == STATE_ALIVE && !OwnerHolds(owner, sub)) OM_delete_object(sub);
}

std::size_t ObjectSize(ClassInfo* c) {
    if (!c->objectSize) c->objectSize = c->sizeOf(nullptr);
    return c->objectSize;
}

void FreeObject(Object* o) {
    ClassInfo* c = ClassOf(o);
    if (c && c->kind == ClassKind::List) {
        FreeList(static_cast<VariableObject*>(o));
        return;
    }
    if (c) {
        for (const AttributeInfo* a : c->strings) FreeChars(*Member<char*>(o, a));
        for (const AttributeInfo* a : c->lists)
            if (VariableObject* l = ListOf(o, a)) FreeList(l);
    }
    tag_t released = Internal::tag(o);
    if (released) {
        Session& s = session();
        s.roots.erase(released);
        s.tags.release(released);
    }
    std::size_t size = ObjectSize(c);
    o->~Object();
    ReleaseObject(o, size);
    if (released)
        for (TagReleasedFn listener : session().releaseListeners) listener(released);
}

void OM_add_tag_release_listener(TagReleasedFn listener) {
    if (listener) session().releaseListeners.push_back(listener);
}

namespace {

void deleteNow(Object* o) {
    Session& s = session();
    const ClassInfo* c = ClassOf(o);
    Internal::state(o) = STATE_DELETED;
    // Owned sub-objects go with their owner; the owner keeps its pointers so
    // that undo brings the whole group back as it was. They are collected by
    // tag first: one sub-object may be held twice, and deleting it may free it.
    std::vector<tag_t> owned;
    for (const AttributeInfo* a : c->subObjects) {
        if (a->list) {
            if (VariableObject* l = ListOf(o, a)) {
                auto data = static_cast<Object**>(Internal::data(l));
                for (int i = 0; i < l->GetCount(); ++i)
                    if (data[i]) owned.push_back(Internal::tag(data[i]));
            }
        } else if (Object* sub = *Member<Object*>(o, a)) {
            owned.push_back(Internal::tag(sub));
        }
    }
    for (tag_t t : owned)
        if (Object* sub = TAG_ask_pointer_of_tag(t); sub && Internal::state(sub) == STATE_ALIVE) OM_delete_object(sub);
    ClearReferencesTo(o);
    s.tags.set(Internal::tag(o), nullptr);
    --s.live;
    if (LogDeleted(o)) {
        ++s.retained;
    } else {
        FreeObject(o);
    }
}

}  // namespace

void OM_delete_object(Object* object) {
    if (!object || Internal::state(object) != STATE_ALIVE) ThrowBadObjectError(object, "live object");
    const ClassInfo* c = ClassOf(object);
    if (c->kind == ClassKind::List)
        RaiseOm(OM_ERR_BAD_OBJECT, "A list is deleted with its owner, not by itself");
    if (isMethodic(c)) {
        Internal::destroy(static_cast<MethodicObject*>(object));
        if (Internal::state(object) != STATE_ALIVE) return;  // its clean-up deleted it
    }
    deleteNow(object);
}

void UnbindForUndo(Object* o) {
    Session& s = session();
    if (ClassOf(o)->kind != ClassKind::List) {
        s.tags.set(Internal::tag(o), nullptr);
        --s.live;
    }
    FreeObject(o);
}

void RebindForUndo(Object* o) {
    Session& s = session();
    s.tags.set(Internal::tag(o), o);
    Internal::state(o) = STATE_ALIVE;
    ++s.live;
    --s.retained;
}

void FreeRetained(Object* o) {
    --session().retained;
    FreeObject(o);
}

void OM_create_root_object(Object* root, const char* file) {
    if (!root || Internal::state(root) != STATE_ALIVE) ThrowBadObjectError(root, "live object");
    session().roots[Internal::tag(root)] = file ? file : "";
    // A part's name is its file's: readers of the partition, and of which
    // objects of the class there are by name, see it change.
    NotePartitionRevised(Internal::partition(root));
    session().tags.noteMembership(root->GetClassId());
}

bool OM_is_root_object(const Object* object) {
    return object && session().roots.count(Internal::tag(object)) != 0;
}

const char* OM_ask_root_file(const Object* object) {
    if (!object) return nullptr;
    auto& roots = session().roots;
    auto it = roots.find(Internal::tag(object));
    return it == roots.end() ? nullptr : it->second.c_str();
}

std::vector<Object*> OM_ask_root_objects(std::uint32_t partition) {
    std::vector<Object*> out;
    for (Object* o : OM_ask_partition_objects(partition))
        if (OM_is_root_object(o)) out.push_back(o);
    return out;
}

std::uint32_t OM_create_partition() { return session().nextPartition++; }
void OM_set_current_partition(std::uint32_t partition) { session().currentPartition = partition; }
std::uint32_t OM_ask_current_partition() { return session().currentPartition; }
std::uint32_t OM_ask_object_partition(const Object* object) { return object ? Internal::partition(object) : 0; }

std::vector<Object*> OM_ask_partition_objects_of_class(std::uint32_t partition, int classId) {
    std::vector<Object*> out;
    session().tags.forEachOfClass(partition, classId, [&](Object* o) { out.push_back(o); });
    return out;
}

std::vector<std::uint32_t> OM_ask_partitions_of_class(int classId) { return session().tags.partitionsOf(classId); }

std::vector<Object*> OM_ask_partition_objects_of_class_after(std::uint32_t partition, int classId, tag_t after) {
    std::vector<Object*> out;
    session().tags.forEachOfClass(partition, classId, [&](Object* o) { out.push_back(o); }, after);
    return out;
}

std::uint64_t OM_ask_partition_class_rebinds(std::uint32_t partition, int classId) {
    return session().tags.rebound(partition, classId);
}

std::uint64_t OM_ask_class_membership_revision(int classId) { return session().tags.membership(classId); }

std::uint64_t OM_ask_class_removals(int classId) { return session().tags.removals(classId); }

std::uint64_t OM_ask_class_revision(int classId) {
    return session().tags.membership(classId) + session().tags.content(classId);
}

void NoteClassRevised(int classId) { session().tags.noteContent(classId); }

std::vector<Object*> OM_ask_partition_objects(std::uint32_t partition) {
    std::vector<Object*> out;
    session().tags.forEachOfPartition(partition, [&](Object* o) { out.push_back(o); });
    return out;
}

namespace {

// Frees a group of objects for good, without undo (closing a part, unloading
// a class): the undo log may hold their states, so it goes first; references
// held to them from outside the group are cleared.
void removeForGood(const std::vector<Object*>& objects, bool keepLog = false) {
    if (objects.empty()) return;
    if (!keepLog) DiscardUndoLog();
    Session& s = session();
    for (Object* o : objects) Internal::state(o) = STATE_DELETED;
    for (Object* o : objects) ClearReferencesTo(o);
    for (Object* o : objects) {
        s.tags.set(Internal::tag(o), nullptr);
        --s.live;
    }
    for (Object* o : objects) FreeObject(o);
}

}  // namespace

void OM_close_partition(std::uint32_t partition) {
    DiscardUndoLog();
    removeForGood(OM_ask_partition_objects(partition));
}

void OM_close_partition_undone(std::uint32_t partition) { removeForGood(OM_ask_partition_objects(partition), true); }

void PurgeObjectsOfClass(const ClassInfo* c) {
    std::vector<Object*> doomed;
    session().tags.forEach([&](Object* o) {
        if (IsSubClassInfo(ClassOf(o), c)) doomed.push_back(o);
    });
    removeForGood(doomed);
}

std::size_t OM_ask_live_object_count() { return session().live; }
std::size_t OM_ask_retained_object_count() { return session().retained; }

}  // namespace OM
}  // namespace Vemo
