// A map from objects to objects that lives in the session only: never stored
// in a part file (its class is transient) and not logged for undo. Entries
// are kept by tag, so an object that is gone simply answers null.
#pragma once
#include <map>
#include <vector>

#include "vemo/om_object.h"

namespace Vemo {

class OM_TransientObjectMap : public OM::MethodicObject {
public:
    // Sets the key's entry (a null value keeps an empty entry). A null key
    // is ignored.
    void Set(const OM::Object* key, const OM::Object* value);
    // Whether the key has an entry (perhaps empty).
    bool Contains(const OM::Object* key) const;
    // The value of the key's entry; null for no entry, an empty entry or a
    // value that no longer exists.
    OM::Object* Ask(const OM::Object* key) const;
    // True when the key had an entry.
    bool Remove(const OM::Object* key);
    void Clear() { m_entries.clear(); }
    int Count() const { return static_cast<int>(m_entries.size()); }
    // The keys that still exist, in tag order.
    std::vector<OM::Object*> Keys() const;

    static Object* Create(void* memory, int classId, void* context);

protected:
    OM_TransientObjectMap(int classId, void* context) : MethodicObject(classId, context) {}
    ~OM_TransientObjectMap() override;

private:
    std::map<tag_t, tag_t> m_entries;
};

extern int OM_TransientObjectMapClassId;

// A new empty map; it belongs to the session, whatever part is current.
// Delete it with OM_delete_object.
OM_TransientObjectMap* OM_create_transient_object_map();

}  // namespace Vemo
