// Session maps of objects to objects.
#include "vemo/om_transient_map.h"

#include <new>

#include "vemo/om_host.h"

namespace Vemo {

// Maps objects to objects by holding the tags of both instead of pointers. Lookups turn a tag back
// into an object on each call, so an entry whose object is gone yields null or is skipped rather
// than giving a stale pointer.
int OM_TransientObjectMapClassId = 0;

OM_TransientObjectMap::~OM_TransientObjectMap() = default;

void OM_TransientObjectMap::Set(const OM::Object* key, const OM::Object* value) {
    if (!key) return;
    // A null value still makes an entry: Contains then returns true while Ask returns null.
    m_entries[OM_ask_object_tag(key)] = value ? OM_ask_object_tag(value) : NULL_TAG;
}

bool OM_TransientObjectMap::Contains(const OM::Object* key) const {
    return key && m_entries.count(OM_ask_object_tag(key)) != 0;
}

OM::Object* OM_TransientObjectMap::Ask(const OM::Object* key) const {
    if (!key) return nullptr;
    auto it = m_entries.find(OM_ask_object_tag(key));
    // Null can mean no entry, a null value or a value whose object is gone; Contains tells the
    // first from the other two.
    return it == m_entries.end() || it->second == NULL_TAG ? nullptr : OM::TAG_ask_pointer_of_tag(it->second);
}

bool OM_TransientObjectMap::Remove(const OM::Object* key) {
    return key && m_entries.erase(OM_ask_object_tag(key)) != 0;
}

std::vector<OM::Object*> OM_TransientObjectMap::Keys() const {
    std::vector<OM::Object*> keys;
    // Keys without a live object are left out, so the result can be shorter than the map.
    for (const auto& e : m_entries)
        if (OM::Object* o = OM::TAG_ask_pointer_of_tag(e.first)) keys.push_back(o);
    return keys;
}

OM::Object* OM_TransientObjectMap::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) OM_TransientObjectMap(classId, context) : nullptr;
}

namespace {
// With the transient flag, IsStored is false for a map, so a saved reference to one is written as
// none.
const OM::HostClassRegistration kTransientMap("Vemo::OM_TransientObjectMap", "Vemo::OM::MethodicObject",
                                              &OM_TransientObjectMapClassId, OM::OM_CLASS_TRANSIENT, nullptr, 0,
                                              &OM_TransientObjectMap::Create,
                                              [](void*) -> unsigned int { return sizeof(OM_TransientObjectMap); });
}  // namespace

OM_TransientObjectMap* OM_create_transient_object_map() {
    OM::PartitionScope session(0);
    return static_cast<OM_TransientObjectMap*>(OM::OM_create_object(OM_TransientObjectMapClassId));
}

}  // namespace Vemo
