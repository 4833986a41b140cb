// Object types by class, objects of a part by type, and object names.
//
// A name is kept in a small record object in the part of the object it
// names, so that it is stored and undone with the part; a record whose
// object is gone names nothing.
//
// The records are found through an index per partition, by the object they
// name and by the name, so that naming each of many objects (a grid of
// thousands of frames) costs the same whatever the part holds. The records
// stay the truth: the index lists candidates, each checked against its record
// when asked. Every record enters the index when it is made, however it is
// made (a new name, a load, a copy): its constructor puts it on a list that
// the next lookup files under its partition once it has a tag. A new name
// adds the record under that name and leaves it under the old one, so that an
// undo that gives the record its old name back finds it there; candidates
// that fail their check are forgotten only while no undo mark is open, when
// nothing can make them right again.
#include "vemo/object.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "part_internal.h"
#include "vemo/error.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"

namespace Vemo {
namespace {

struct TypeEntry {
    int type;
    int subtype;
    OBJ_type_fn_t fn;
};

std::map<std::string, TypeEntry>& declaredTypes() {
    static auto* m = new std::map<std::string, TypeEntry>;
    return *m;
}

// The declared entry of each class asked for so far, or null; forgotten
// whenever a type is declared. Every walk over a part's objects asks it once
// an object.
std::unordered_map<int, const TypeEntry*>& typesByClass() {
    static auto* m = new std::unordered_map<int, const TypeEntry*>;
    return *m;
}

// The declared entry of the class or its nearest ancestor.
const TypeEntry* typeOfClass(int classId) {
    auto& known = typesByClass();
    auto at = known.find(classId);
    if (at != known.end()) return at->second;
    const auto& declared = declaredTypes();
    const TypeEntry* found = nullptr;
    for (int c = classId; c && !found;) {
        auto it = declared.find(OM_ask_class_name(c));
        if (it != declared.end()) found = &it->second;
        c = OM::OM_ask_superclass_id(c);
    }
    known.emplace(classId, found);
    return found;
}

class NameRecord;

// Candidate records by the object they name and by name, of one partition.
struct NameIndex {
    std::unordered_map<tag_t, std::vector<tag_t>> byOwner;
    std::unordered_map<std::string, std::vector<tag_t>> byName;
};

struct NameIndexes {
    std::unordered_set<NameRecord*> unfiled;  // made, not yet in an index
    std::unordered_map<std::uint32_t, NameIndex> byPartition;
};

NameIndexes& nameIndexes() {
    static auto* i = new NameIndexes;  // records may be freed at exit
    return *i;
}

class NameRecord : public OM::TaggedObject {
public:
    tag_t m_owner = NULL_TAG;  // two-way: cleared when the object goes
    OM::Utf8String m_name;
    static OM::AttributeId m_ownerAttId, m_nameAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) NameRecord(classId, context) : nullptr;
    }

protected:
    NameRecord(int classId, void* context) : TaggedObject(classId, context) { nameIndexes().unfiled.insert(this); }
    ~NameRecord() override { nameIndexes().unfiled.erase(this); }
};
OM::AttributeId NameRecord::m_ownerAttId, NameRecord::m_nameAttId;
int NameRecordClassId = 0;

template <typename Key>
void addCandidate(std::unordered_map<Key, std::vector<tag_t>>& map, const Key& key, tag_t record) {
    std::vector<tag_t>& candidates = map[key];
    if (std::find(candidates.begin(), candidates.end(), record) == candidates.end()) candidates.push_back(record);
}

// Files the records made since the last lookup that have a tag by now (a
// load gives its records tags only once the whole file is read).
void fileNewRecords() {
    NameIndexes& all = nameIndexes();
    for (auto it = all.unfiled.begin(); it != all.unfiled.end();) {
        NameRecord* r = *it;
        tag_t tag = OM_ask_object_tag(r);
        if (!tag) {
            ++it;
            continue;
        }
        NameIndex& index = all.byPartition[OM_ask_object_partition(r)];
        if (r->m_owner) addCandidate(index.byOwner, r->m_owner, tag);
        if (const char* name = r->m_name.GetChars()) addCandidate(index.byName, std::string(name), tag);
        it = all.unfiled.erase(it);
    }
}

NameIndex& indexOf(std::uint32_t partition) {
    fileNewRecords();
    return nameIndexes().byPartition[partition];
}

// The live record of the tag in the partition, or null.
NameRecord* recordOfTag(tag_t tag, std::uint32_t partition) {
    OM::Object* o = TAG_ask_pointer_of_tag(tag);
    if (!o || o->GetClassId() != NameRecordClassId || OM_ask_object_partition(o) != partition) return nullptr;
    return static_cast<NameRecord*>(o);
}

// The candidates under `key` that pass `check`, in tag order; the others are
// forgotten when no undo could make them pass again.
template <typename Key, typename Check>
std::vector<NameRecord*> checkedCandidates(std::unordered_map<Key, std::vector<tag_t>>& map, const Key& key,
                                           std::uint32_t partition, Check check) {
    std::vector<NameRecord*> out;
    auto it = map.find(key);
    if (it == map.end()) return out;
    const bool forget = UNDO_ZAN_ask_mark_count() == 0;
    std::vector<tag_t>& candidates = it->second;
    std::vector<tag_t> kept;
    for (tag_t t : candidates) {
        NameRecord* r = recordOfTag(t, partition);
        if (r && check(r)) {
            out.push_back(r);
            kept.push_back(t);
        } else if (!forget) {
            kept.push_back(t);
        }
    }
    if (kept.empty())
        map.erase(it);
    else
        candidates.swap(kept);
    std::sort(out.begin(), out.end(),
              [](NameRecord* a, NameRecord* b) { return OM_ask_object_tag(a) < OM_ask_object_tag(b); });
    return out;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct ObjectRegistrar {
    ObjectRegistrar() {
        using OM::HostAttribute;
        int* id = &NameRecordClassId;
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(id, &NameRecord::m_ownerAttId, "m_owner", offsetof(NameRecord, m_owner), 9, 1, 0x4000),
            HostAttribute(id, &NameRecord::m_nameAttId, "m_name", offsetof(NameRecord, m_name), 16, 2, 0x10000200),
        };
        static OM::HostClassRegistration r("Vemo::OBJ_name_record", "Vemo::OM::TaggedObject", id, 0, attrs, 2,
                                           &NameRecord::Create,
                                           [](void*) -> unsigned int { return sizeof(NameRecord); });
        OBJ_set_class_type("Vemo::PART_part", OBJ_TYPE_PART, 0);
        OBJ_set_class_type("Vemo::REFSET_reference_set", OBJ_TYPE_REFERENCE_SET, 0);
        OBJ_set_class_type("Vemo::EXP_expression", OBJ_TYPE_EXPRESSION, 0);
        // Every feature record, whatever its class; the feature service
        // registers the class later.
        OBJ_set_class_type("Vemo::FEATURE_RECORD", OBJ_TYPE_FEATURE, 0);
    }
} g_objectRegistrar;
#pragma GCC diagnostic pop

NameRecord* nameRecordOf(tag_t object) {
    PART_part* p = PART_ask_part_of_object(object);
    if (!p) return nullptr;
    std::uint32_t partition = PART_ask_partition(p);
    std::vector<NameRecord*> records = checkedCandidates(indexOf(partition).byOwner, object, partition,
                                                         [&](NameRecord* r) { return r->m_owner == object; });
    return records.empty() ? nullptr : records.front();
}

}  // namespace
}  // namespace Vemo

using namespace Vemo;

void OBJ_set_class_type(const char* className, int type, int subtype) {
    if (!className || !*className) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A type needs a class.");
    declaredTypes()[className] = TypeEntry{type, subtype, nullptr};
    typesByClass().clear();
}

void OBJ_set_class_type_fn(const char* className, OBJ_type_fn_t fn) {
    if (!className || !*className || !fn)
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A type needs a class and a function.");
    declaredTypes()[className] = TypeEntry{OBJ_TYPE_NONE, 0, fn};
    typesByClass().clear();
}

bool OBJ_is_alive(tag_t object) { return object && TAG_ask_pointer_of_tag(object); }

void OBJ_ask_type_and_subtype(tag_t object, int* type, int* subtype) {
    int t = OBJ_TYPE_NONE, s = 0;
    if (OCC_is_occurrence(object)) object = OCC_ask_prototype(object);
    if (OM::Object* o = object ? TAG_ask_pointer_of_tag(object) : nullptr)
        if (const TypeEntry* e = typeOfClass(o->GetClassId())) {
            t = e->type;
            s = e->subtype;
            if (e->fn) e->fn(object, &t, &s);
        }
    if (type) *type = t;
    if (subtype) *subtype = s;
}

int OBJ_ask_type(tag_t object) {
    int type = 0;
    OBJ_ask_type_and_subtype(object, &type, nullptr);
    return type;
}

bool OBJ_is_displayable(tag_t object) {
    switch (OBJ_ask_type(object)) {
        case OBJ_TYPE_POINT:
        case OBJ_TYPE_LINE:
        case OBJ_TYPE_CIRCLE:
        case OBJ_TYPE_CONIC:
        case OBJ_TYPE_SPLINE:
        case OBJ_TYPE_COMPONENT:
        case OBJ_TYPE_SOLID_BODY:
        case OBJ_TYPE_SKETCH:
        case OBJ_TYPE_DATUM_PLANE:
            return true;
        default:
            return false;
    }
}

std::vector<tag_t> OBJ_ask_objects_of_type(const PART_part* part, int type) {
    std::vector<tag_t> out;
    for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(RequirePart(part)))) {
        const TypeEntry* e = typeOfClass(o->GetClassId());
        if (!e) continue;
        tag_t tag = OM_ask_object_tag(o);
        int t = e->type, s = e->subtype;
        if (e->fn) e->fn(tag, &t, &s);
        if (t != OBJ_TYPE_NONE && (type == OBJ_TYPE_NONE || t == type)) out.push_back(tag);
    }
    return out;
}

void OBJ_set_name(tag_t object, const char* name) {
    PART_part* p = RequirePartOf(object);
    NameRecord* r = nameRecordOf(object);
    if (!name || !*name) {
        if (r) OM_delete_object(r);
        return;
    }
    if (!r) {
        OM::PartitionScope scope(PART_ask_partition(p));
        r = static_cast<NameRecord*>(OM_create_object(NameRecordClassId));
        OM_set_tag(r, NameRecord::m_ownerAttId, object);
    }
    TEXT_s t{const_cast<char*>(name), std::strlen(name)};
    OM_set_text(r, NameRecord::m_nameAttId, &t);
    NameIndex& index = indexOf(PART_ask_partition(p));
    addCandidate(index.byOwner, object, OM_ask_object_tag(r));
    addCandidate(index.byName, std::string(name), OM_ask_object_tag(r));
}

UString OBJ_ask_name(tag_t object) {
    if (OCC_is_occurrence(object)) object = OCC_ask_prototype(object);
    NameRecord* r = object ? nameRecordOf(object) : nullptr;
    return UString(r && r->m_name.GetChars() ? r->m_name.GetChars() : "");
}

std::vector<tag_t> OBJ_ask_objects_of_name(const PART_part* part, const char* name) {
    std::vector<tag_t> out;
    if (!part || !name || !*name) return out;
    std::uint32_t partition = PART_ask_partition(part);
    for (NameRecord* r : checkedCandidates(indexOf(partition).byName, std::string(name), partition, [&](NameRecord* r) {
             return r->m_name.GetChars() && std::strcmp(r->m_name.GetChars(), name) == 0;
         }))
        if (r->m_owner && OBJ_is_alive(r->m_owner)) out.push_back(r->m_owner);
    std::sort(out.begin(), out.end());
    return out;
}
