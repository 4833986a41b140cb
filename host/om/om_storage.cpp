// The stored form of objects: one encoded value per persistent attribute of
// the class chain, and the loader that rebuilds objects from it.
//
// Encoding (little-endian, as the host's memory): logicals one byte; integers,
// kernel entities and tags four bytes; reals eight; an object reference the
// four-byte tag of its object (0 for none); a string or text a four-byte
// length (0xFFFFFFFF for none) and its bytes; a fixed array its elements; a
// list a four-byte count (-1 for a list never given a length) and its
// elements.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "om_internal.h"
#include "vemo/error.h"

namespace Vemo {
namespace OM {

namespace Storage {

namespace {

const StorageHooks* hooksOf(const ClassInfo* c) {
    for (; c; c = c->super)
        if (c->hasHooks) return &c->hooks;
    return nullptr;
}

template <typename T>
void put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void putChars(std::string& out, const char* chars) {
    std::uint32_t n = chars ? static_cast<std::uint32_t>(std::strlen(chars)) : UINT32_MAX;
    put(out, n);
    if (chars) out.append(chars, n);
}

// The tags the save at work leaves out of its file (none outside a save).
const std::unordered_set<tag_t>* g_leftOut = nullptr;

struct LeftOutScope {
    explicit LeftOutScope(const std::unordered_set<tag_t>* leftOut) : m_before(g_leftOut) { g_leftOut = leftOut; }
    ~LeftOutScope() { g_leftOut = m_before; }
    const std::unordered_set<tag_t>* m_before;
};

std::vector<SaveExclusion>& saveExclusions() {
    static auto* v = new std::vector<SaveExclusion>;
    return *v;
}

// A reference as stored: the tag of an object of the same partition. A tag
// whose object is gone, or that the save leaves out, is stored as none; a
// live object elsewhere cannot be.
tag_t storedTag(const Object* holder, const AttributeInfo* a, tag_t tag) {
    if (tag == NULL_TAG) return NULL_TAG;
    Object* target = TAG_ask_pointer_of_tag(tag);
    if (!target || !IsStored(target) || (g_leftOut && g_leftOut->count(tag))) return NULL_TAG;
    if (Internal::partition(target) != Internal::partition(holder))
        RaiseOm(PART_ERR_OUTSIDE_REFERENCE,
                "Attribute %s of an object of class %s (tag %u) refers to tag %u, which belongs to another part",
                a->name.c_str(), OM_ask_class_name(holder->GetClassId()), Internal::tag(holder), tag);
    return tag;
}

void putElement(std::string& out, const Object* holder, const AttributeInfo* a, const void* element) {
    switch (a->kind) {
        case OM_TYPE_LOGICAL: put<std::uint8_t>(out, *static_cast<const bool*>(element) ? 1 : 0); break;
        case OM_TYPE_INTEGER:
        case OM_TYPE_KI_TAG: put(out, *static_cast<const std::int32_t*>(element)); break;
        case OM_TYPE_REAL: put(out, *static_cast<const double*>(element)); break;
        case OM_TYPE_TAG: put(out, storedTag(holder, a, *static_cast<const tag_t*>(element))); break;
        case OM_TYPE_OBJECT: {
            const Object* target = *static_cast<Object* const*>(element);
            put(out, storedTag(holder, a, target ? Internal::tag(target) : NULL_TAG));
            break;
        }
        case OM_TYPE_STRING:
        case OM_TYPE_TEXT: putChars(out, *static_cast<char* const*>(element)); break;
        default: break;
    }
}

// Reads the stored bytes of one object; every read is bounds-checked, so a
// damaged value is reported rather than read past.
class Reader {
public:
    Reader(const void* data, std::size_t size, const std::string& source, tag_t tag, const std::string& className)
        : m_p(static_cast<const char*>(data)), m_end(m_p + size), m_source(source), m_tag(tag), m_class(className) {}
    template <typename T>
    T get() {
        need(sizeof(T));
        T v;
        std::memcpy(&v, m_p, sizeof v);
        m_p += sizeof v;
        return v;
    }
    char* getChars() {
        std::uint32_t n = get<std::uint32_t>();
        if (n == UINT32_MAX) return nullptr;
        need(n);
        char* s = static_cast<char*>(std::malloc(std::size_t(n) + 1));
        if (!s) RaiseOm(OM_ERR_BAD_OBJECT, "Out of memory reading part file %s", m_source.c_str());
        std::memcpy(s, m_p, n);
        s[n] = 0;
        if (std::strlen(s) != n) {
            std::free(s);
            damaged("a string holds a zero byte");
        }
        m_p += n;
        return s;
    }
    bool atEnd() const { return m_p == m_end; }
    [[noreturn]] void damaged(const char* why) const {
        RaiseOm(PART_ERR_DAMAGED, "Part file %s is damaged: %s (object %u of class %s)", m_source.c_str(), why, m_tag,
                m_class.c_str());
    }

private:
    void need(std::size_t n) {
        if (static_cast<std::size_t>(m_end - m_p) < n) damaged("an object's data ends too early");
    }
    const char* m_p;
    const char* m_end;
    const std::string& m_source;
    tag_t m_tag;
    const std::string& m_class;
};

}  // namespace

ClassSchema DescribeStoredClass(int classId) {
    const ClassInfo* c = FindClass(classId);
    if (!c) RaiseOm(OM_ERR_UNKNOWN_CLASS, "No class has the identifier %d", classId);
    ClassSchema s;
    s.name = c->name;
    s.version = c->version;
    for (const AttributeInfo* a : c->all)
        if (a->persistent()) s.attributes.push_back(AttributeSchema{a->name, a->version, a->typeCode});
    return s;
}

bool IsStored(const Object* object) { return object && !(ClassOf(object)->flags & OM_CLASS_TRANSIENT); }

void AddSaveExclusion(SaveExclusion exclusion) {
    if (exclusion && std::find(saveExclusions().begin(), saveExclusions().end(), exclusion) == saveExclusions().end())
        saveExclusions().push_back(exclusion);
}

std::unordered_set<tag_t> AskLeftOutOfSave(std::uint32_t partition) {
    // An exclusion may leave out what only objects another one leaves out
    // hold: they run again until none adds a tag.
    std::unordered_set<tag_t> out;
    for (std::size_t before = out.size() + 1; before != out.size();) {
        before = out.size();
        for (SaveExclusion exclusion : saveExclusions()) exclusion(partition, out);
    }
    return out;
}

void EncodeObject(const Object* object, std::string& out, const std::unordered_set<tag_t>* leftOut) {
    LeftOutScope scope(leftOut);
    const ClassInfo* c = ClassOf(object);
    for (const AttributeInfo* a : c->all) {
        if (!a->persistent()) continue;
        if (!a->list) {
            const char* member = reinterpret_cast<const char*>(object) + a->offset;
            for (int i = 0; i < a->elements; ++i) putElement(out, object, a, member + a->elementSize * i);
            continue;
        }
        const VariableObject* list = ListOf(object, a);
        if (!list) {
            put<std::int32_t>(out, -1);
            continue;
        }
        int n = list->GetCount();
        put<std::int32_t>(out, n);
        auto data = static_cast<const char*>(Internal::data(const_cast<VariableObject*>(list)));
        if (a->kind == OM_TYPE_REAL) {
            out.append(data, sizeof(double) * static_cast<std::size_t>(n));
        } else {
            for (int i = 0; i < n; ++i) putElement(out, object, a, data + a->elementSize * i);
        }
    }
}

bool EncodeExtra(const Object* object, std::string& out) {
    const StorageHooks* h = hooksOf(ClassOf(object));
    if (!h || !h->save) return false;
    h->save(object, out);
    return true;
}

struct StoredClass {
    ClassInfo* info;
    unsigned int version;
    std::vector<const AttributeInfo*> attributes;  // in stored order
};

// A reference to resolve once every object of the file exists.
struct Fixup {
    Object* holder;
    const AttributeInfo* attribute;
    void* slot;  // the member or list element to write
    int index;   // the element the slot is, for references filled later
    tag_t stored;
    Object* target = nullptr;  // resolved by Commit
};

struct Loader::State {
    std::string source;
    std::vector<StoredClass> classes;
    std::vector<Object*> objects;  // in file order
    std::unordered_map<tag_t, Object*> byStoredTag;
    std::vector<Fixup> fixups;
    std::vector<std::pair<Object*, std::string>> extras;
    std::vector<Object*> restored;  // objects whose load hook ran, to discard on refusal
    std::vector<std::pair<Object*, std::string>> roots;
    bool bound = false;
    bool committed = false;
    // Partial load: stored tags left in the file, and where to record the
    // references to them.
    std::unordered_set<tag_t> deferTags;
    DeferredReferences* deferred = nullptr;
    // Load of the rest: the partition to join and the partial load before.
    std::uint32_t resumePartition = 0;
    const DeferredReferences* earlier = nullptr;
};

Loader::Loader(std::string source) : m_state(new State) { m_state->source = std::move(source); }

Loader::~Loader() {
    State& s = *m_state;
    if (s.committed) return;
    // Nothing of a refused file stays: unbind what was bound, free everything.
    for (Object* o : s.restored)
        if (const StorageHooks* h = hooksOf(ClassOf(o)); h && h->discard) h->discard(o);
    if (s.bound) {
        for (Object* o : s.objects) UnbindForUndo(o);
    } else {
        for (Object* o : s.objects) FreeObject(o);
    }
}

std::size_t Loader::ObjectCount() const { return m_state->objects.size(); }

void Loader::DeferTags(std::unordered_set<tag_t> storedTags, DeferredReferences* deferred) {
    m_state->deferTags = std::move(storedTags);
    m_state->deferred = deferred;
}

void Loader::ResumeInto(std::uint32_t partition, const DeferredReferences* earlier) {
    m_state->resumePartition = partition;
    m_state->earlier = earlier;
}

int Loader::AddClass(const ClassSchema& stored) {
    State& s = *m_state;
    const char* file = s.source.c_str();
    int id = OM_ask_class_id(stored.name.c_str());
    ClassInfo* c = FindClass(id);
    if (!c)
        RaiseOm(PART_ERR_UNKNOWN_CLASS, "Part file %s holds objects of class %s, which this session does not know",
                file, stored.name.c_str());
    CheckInstantiable(c);
    StoredClass sc{c, stored.version, {}};
    for (const AttributeSchema& as : stored.attributes) {
        const AttributeInfo* match = nullptr;
        for (const AttributeInfo* a : c->all)
            if (a->persistent() && a->name == as.name && a->version == as.version) match = a;
        if (!match)
            RaiseOm(PART_ERR_UNKNOWN_ATTRIBUTE,
                    "Part file %s holds attribute %s (version 0x%x) of class %s, which this session does not know",
                    file, as.name.c_str(), as.version, stored.name.c_str());
        if (match->typeCode != as.typeCode)
            RaiseOm(PART_ERR_UNKNOWN_ATTRIBUTE,
                    "Part file %s holds attribute %s of class %s as type 0x%x; this session has type 0x%x", file,
                    as.name.c_str(), stored.name.c_str(), as.typeCode, match->typeCode);
        for (const AttributeInfo* seen : sc.attributes)
            if (seen == match) RaiseOm(PART_ERR_DAMAGED, "Part file %s is damaged: attribute %s of class %s is stored twice",
                                       file, as.name.c_str(), stored.name.c_str());
        sc.attributes.push_back(match);
    }
    // Unknown attributes are named first; a newer version with no unknown
    // attribute is refused all the same, since its meaning may have changed.
    if (stored.version > c->version)
        RaiseOm(PART_ERR_NEWER_CLASS,
                "Part file %s was written with version 0x%x of class %s; this session has the older version 0x%x",
                file, stored.version, stored.name.c_str(), c->version);
    s.classes.push_back(std::move(sc));
    return static_cast<int>(s.classes.size()) - 1;
}

namespace {

void readElement(Reader& in, Object* o, const AttributeInfo* a, void* slot, int index, std::vector<Fixup>& fixups) {
    switch (a->kind) {
        case OM_TYPE_LOGICAL: {
            std::uint8_t b = in.get<std::uint8_t>();
            if (b > 1) in.damaged("a logical is neither true nor false");
            *static_cast<bool*>(slot) = b != 0;
            break;
        }
        case OM_TYPE_INTEGER:
        case OM_TYPE_KI_TAG: *static_cast<std::int32_t*>(slot) = in.get<std::int32_t>(); break;
        case OM_TYPE_REAL: *static_cast<double*>(slot) = in.get<double>(); break;
        case OM_TYPE_TAG:
        case OM_TYPE_OBJECT: {
            tag_t t = in.get<tag_t>();
            if (t != NULL_TAG) fixups.push_back(Fixup{o, a, slot, index, t});
            break;
        }
        case OM_TYPE_STRING:
        case OM_TYPE_TEXT: *static_cast<char**>(slot) = in.getChars(); break;
        default: break;
    }
}

}  // namespace

void Loader::AddObject(int classIndex, tag_t storedTag, long long omFlags, bool root, const char* rootFile,
                       const void* data, std::size_t size, const void* extra, std::size_t extraSize) {
    State& s = *m_state;
    if (classIndex < 0 || static_cast<std::size_t>(classIndex) >= s.classes.size())
        RaiseOm(PART_ERR_DAMAGED, "Part file %s is damaged: object %u names no stored class", s.source.c_str(),
                storedTag);
    const StoredClass& sc = s.classes[classIndex];
    if (storedTag == NULL_TAG || s.byStoredTag.count(storedTag))
        RaiseOm(PART_ERR_DAMAGED, "Part file %s is damaged: object tag %u is missing or repeated", s.source.c_str(),
                storedTag);
    // The one object flag stored is the undo-logging switch.
    if (omFlags < 0 || (omFlags & ~static_cast<long long>(OM_FLAG_NOT_LOGGED)))
        RaiseOm(PART_ERR_DAMAGED, "Part file %s is damaged: object %u of class %s has flags %lld, which no object has",
                s.source.c_str(), storedTag, sc.info->name.c_str(), omFlags);
    Object* o = ConstructObject(sc.info, nullptr);
    s.objects.push_back(o);
    s.byStoredTag.emplace(storedTag, o);
    ApplyDefaults(o, sc.info);
    Internal::flags(o) = static_cast<unsigned short>(omFlags);
    if (IsSubClass(o->GetClassId(), VersionedObjectClassId))
        Internal::loadedVersion(static_cast<VersionedObject*>(o)) = sc.version;

    Reader in(data, size, s.source, storedTag, sc.info->name);
    for (const AttributeInfo* a : sc.attributes) {
        if (!a->list) {
            char* member = reinterpret_cast<char*>(o) + a->offset;
            for (int i = 0; i < a->elements; ++i) readElement(in, o, a, member + a->elementSize * i, i, s.fixups);
            continue;
        }
        std::int32_t n = in.get<std::int32_t>();
        if (n < -1) in.damaged("a list has a negative length");
        if (n == -1) continue;
        // The smallest element takes one byte: a count beyond what is left is damage.
        if (static_cast<std::size_t>(n) > size) in.damaged("a list is longer than its data");
        VariableObject* list = ConstructList(o, a);
        ResizeList(list, n);
        char* elements = static_cast<char*>(Internal::data(list));
        for (int i = 0; i < n; ++i) readElement(in, o, a, elements + a->elementSize * i, i, s.fixups);
    }
    if (!in.atEnd()) in.damaged("an object's data is longer than its attributes");
    if (extra) s.extras.emplace_back(o, std::string(static_cast<const char*>(extra), extraSize));
    if (root) s.roots.emplace_back(o, rootFile ? rootFile : "");
}

namespace {

// The slot of a reference recorded for later: null when the holder's list is
// shorter now than when the reference was read.
void* slotOf(Object* holder, const AttributeInfo* a, int index) {
    if (!a->list) return reinterpret_cast<char*>(holder) + a->offset + a->elementSize * index;
    VariableObject* list = ListOf(holder, a);
    if (!list || index >= list->GetCount()) return nullptr;
    return static_cast<char*>(Internal::data(list)) + a->elementSize * index;
}

}  // namespace

std::uint32_t Loader::Commit() {
    State& s = *m_state;
    auto earlierObject = [&](tag_t stored, bool* known) -> Object* {
        *known = false;
        if (!s.earlier) return nullptr;
        auto it = s.earlier->liveOfStored.find(stored);
        if (it == s.earlier->liveOfStored.end()) return nullptr;
        *known = true;
        return TAG_ask_pointer_of_tag(it->second);
    };
    // Every reference must find its object before anything becomes visible.
    std::vector<Fixup> resolved, deferred;
    for (Fixup& f : s.fixups) {
        auto it = s.byStoredTag.find(f.stored);
        bool known = it != s.byStoredTag.end();
        f.target = known ? it->second : earlierObject(f.stored, &known);
        if (!known && s.deferTags.count(f.stored)) {
            deferred.push_back(f);
            continue;
        }
        if (!known)
            RaiseOm(PART_ERR_DANGLING_REFERENCE,
                    "Part file %s: attribute %s of an object of class %s refers to tag %u, which the file does not hold",
                    s.source.c_str(), f.attribute->name.c_str(), OM_ask_class_name(f.holder->GetClassId()), f.stored);
        // An earlier object deleted since the partial load is referred to as
        // none, as a saved reference to a deleted object is.
        if (!f.target) continue;
        resolved.push_back(f);
    }
    if (s.earlier)
        for (const DeferredReferences::Reference& r : s.earlier->references)
            if (!s.byStoredTag.count(r.stored))
                RaiseOm(PART_ERR_DANGLING_REFERENCE,
                        "Part file %s no longer holds the object of tag %u that its part, loaded partly before, refers to",
                        s.source.c_str(), r.stored);
    s.fixups.swap(resolved);
    for (Fixup& f : s.fixups) {
        const Object* target = f.target;
        if (f.attribute->kind == OM_TYPE_OBJECT) {
            if (f.attribute->subObject && target == f.holder)
                RaiseOm(PART_ERR_DAMAGED, "Part file %s is damaged: an object owns itself", s.source.c_str());
            bool known = false, fits = f.attribute->referencedClasses.empty();
            for (const std::string& name : f.attribute->referencedClasses) {
                int id = OM_ask_class_id(name.c_str());
                known = known || id;
                fits = fits || (id && IsSubClass(target->GetClassId(), id));
            }
            if (known && !fits)
                RaiseOm(PART_ERR_DAMAGED, "Part file %s is damaged: attribute %s of class %s refers to an object of class %s",
                        s.source.c_str(), f.attribute->name.c_str(), OM_ask_class_name(f.holder->GetClassId()),
                        OM_ask_class_name(target->GetClassId()));
            *static_cast<Object**>(f.slot) = f.target;
        }
    }
    std::uint32_t partition = s.resumePartition ? s.resumePartition : OM_create_partition();
    for (Object* o : s.objects) {
        BindObject(o, partition);
        const ClassInfo* c = ClassOf(o);
        for (const AttributeInfo* a : c->lists)
            if (VariableObject* l = ListOf(o, a)) {
                Internal::state(l) = STATE_ALIVE;
                Internal::partition(l) = partition;
            }
    }
    s.bound = true;
    for (Fixup& f : s.fixups)
        if (f.attribute->kind == OM_TYPE_TAG) *static_cast<tag_t*>(f.slot) = Internal::tag(f.target);
    for (auto& [o, data] : s.extras) {
        const StorageHooks* h = hooksOf(ClassOf(o));
        if (!h || !h->load)
            RaiseOm(PART_ERR_DAMAGED, "Part file %s holds extra data for class %s, which does not read it",
                    s.source.c_str(), OM_ask_class_name(o->GetClassId()));
        try {
            h->load(o, data.data(), data.size());
        } catch (const Vemo::Error::Exception& e) {
            if (e.askCode() != PART_ERR_DAMAGED) throw;
            tag_t stored = NULL_TAG;
            for (auto& [t, made] : s.byStoredTag)
                if (made == o) stored = t;
            RaiseOm(PART_ERR_DAMAGED, "Part file %s is damaged: %s (object %u of class %s)", s.source.c_str(),
                    e.askText().c_str(), stored, OM_ask_class_name(o->GetClassId()));
        }
        s.restored.push_back(o);
    }
    // Roots are roots before the checks, which may ask; a refused load
    // unregisters them with its objects.
    for (auto& [o, file] : s.roots) OM_create_root_object(o, file.c_str());
    for (Object* o : s.objects)
        if (const StorageHooks* h = hooksOf(ClassOf(o)); h && h->check) h->check(o, s.source.c_str());
    for (Object* o : s.objects) AddBackLinks(o);
    if (s.earlier)
        for (const DeferredReferences::Reference& r : s.earlier->references) {
            Object* holder = TAG_ask_pointer_of_tag(r.holder);
            const auto* a = static_cast<const AttributeInfo*>(r.attribute);
            void* slot = holder ? slotOf(holder, a, r.index) : nullptr;
            if (!slot) continue;
            Object* target = s.byStoredTag[r.stored];
            // A slot given another value since the partial load keeps it.
            if (a->kind == OM_TYPE_OBJECT) {
                if (*static_cast<Object**>(slot)) continue;
                *static_cast<Object**>(slot) = target;
            } else {
                if (*static_cast<tag_t*>(slot)) continue;
                *static_cast<tag_t*>(slot) = Internal::tag(target);
            }
            if (a->tracked()) AddBackLink(Internal::tag(target), holder);
        }
    if (s.deferred) {
        for (auto& [stored, o] : s.byStoredTag) s.deferred->liveOfStored[stored] = Internal::tag(o);
        for (const Fixup& f : deferred)
            s.deferred->references.push_back({Internal::tag(f.holder), f.attribute, f.index, f.stored});
    }
    // Loaded objects are bound without the notes of making them: a load,
    // the rest of a partial one included, counts as one change.
    NotePartitionRevised(partition);
    s.committed = true;
    return partition;
}

}  // namespace Storage
}  // namespace OM
}  // namespace Vemo
