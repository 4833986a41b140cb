// Single selections and selection lists.
#include "vemo/selection.h"

#include <cstddef>
#include <cstdint>
#include <new>

#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {

// Makes two selection classes known to the OM object system, one holding a single tag and one
// holding a list of tags, and implements their operations. The static registrar at the end gives
// OM the class ids, attribute ids, member offsets, sizes and creators. Objects are then made
// through the factory by class id, and changes to stored tags go through OM calls that take the
// attribute ids. Registration therefore has to come before the first create or set.
int SELECT_OBJECTClassId = 0;
int SELECT_OBJECT_listClassId = 0;
OM::AttributeId SELECT_OBJECT::m_objectAttId;
OM::AttributeId SELECT_OBJECT_list::m_objectsAttId;

SELECT_OBJECT::~SELECT_OBJECT() = default;
SELECT_OBJECT_list::~SELECT_OBJECT_list() = default;

// OM supplies the storage and the object is built in place; without storage the result is null and
// no constructor runs.
OM::Object* SELECT_OBJECT::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) SELECT_OBJECT(classId, context) : nullptr;
}

OM::Object* SELECT_OBJECT_list::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) SELECT_OBJECT_list(classId, context) : nullptr;
}

void SELECT_OBJECT::SetValue(tag_t object) { OM::SetReferencedObject(this, m_objectAttId, object); }

tag_t SELECT_OBJECT_list::GetObject(int index) const {
    // With no array there is no valid index at all, so the error names the empty range 0 to -1.
    if (!m_objects) OM::ThrowIndexOutOfRange(index, 0, -1);
    return m_objects->GetValue(index);
}

std::vector<tag_t> SELECT_OBJECT_list::GetObjects() const {
    std::vector<tag_t> out;
    for (int i = 0; i < GetSize(); ++i) {
        tag_t t = m_objects->GetValue(i);
        // Null tags and tags that no longer lead to an object are left out, so positions here may
        // differ from list indices: from [a, null, b] the caller gets [a, b], with b at 1 instead
        // of 2.
        if (t != NULL_TAG && OM::TAG_ask_pointer_of_tag(t)) out.push_back(t);
    }
    return out;
}

bool SELECT_OBJECT_list::Contains(tag_t object) const {
    for (int i = 0; i < GetSize(); ++i)
        if (m_objects->GetValue(i) == object) return true;
    return false;
}

bool SELECT_OBJECT_list::Add(tag_t object) {
    // Refusing duplicates keeps each tag at most once in a list built through Add; false means the
    // list was not changed.
    if (object == NULL_TAG || Contains(object)) return false;
    int n = GetSize();
    // The array must have its new slot before it is written. A list of 2 gets length 3, and the
    // old size, 2, is the index of the new last slot.
    OM::OM_set_array_length(this, m_objectsAttId, n + 1);
    m_objects->SetTwoWayTagValue(m_objectsAttId, n, object);
    return true;
}

bool SELECT_OBJECT_list::Remove(tag_t object) {
    std::vector<tag_t> kept;
    bool found = false;
    for (int i = 0; i < GetSize(); ++i) {
        tag_t t = m_objects->GetValue(i);
        if (t == object)
            found = true;
        else
            kept.push_back(t);
    }
    // Nothing has been written so far, so a tag that is not in the list leaves the array
    // untouched.
    if (!found) return false;
    // The array is emptied and then refilled in the old order. Removing b from [a, b, c] sets the
    // length to 0, then to 2, and writes a at 0 and c at 1.
    OM::OM_set_array_length(this, m_objectsAttId, 0);
    OM::OM_set_array_length(this, m_objectsAttId, static_cast<int>(kept.size()));
    for (std::size_t i = 0; i < kept.size(); ++i)
        m_objects->SetTwoWayTagValue(m_objectsAttId, static_cast<int>(i), kept[i]);
    return true;
}

void SELECT_OBJECT_list::Clear() {
    if (GetSize()) OM::OM_set_array_length(this, m_objectsAttId, 0);
}

SELECT_OBJECT* SELECT_create_object() {
    return static_cast<SELECT_OBJECT*>(OM::ObjectFactory::CreateObject(SELECT_OBJECTClassId, OM_MEMORY_PERSISTENT, nullptr));
}

SELECT_OBJECT* SELECT_OBJECTFactory::Create(PART_part* part) {
    if (!part) part = CONTEXT_ask_work_part();
    // The scope has to be alive while the object is created, so that it lands in the part's
    // partition. With neither a given part nor a work part, the current partition is used.
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    return SELECT_create_object();
}

SELECT_OBJECT_list* SELECT_create_object_list() {
    return static_cast<SELECT_OBJECT_list*>(
        OM::ObjectFactory::CreateObject(SELECT_OBJECT_listClassId, OM_MEMORY_PERSISTENT, nullptr));
}

namespace {

unsigned int sizeOfObject(void*) { return sizeof(SELECT_OBJECT); }
unsigned int sizeOfList(void*) { return sizeof(SELECT_OBJECT_list); }

}  // namespace

namespace {

OM::ClassAttributeStruct attribute(int* classId, OM::AttributeId* id, const char* name, std::size_t offset,
                                   unsigned int typeCode, unsigned int typeFlags) {
    // Fields not assigned below keep the value the empty braces give them. The ids are passed on
    // as addresses, not as values.
    OM::ClassAttributeStruct r{};
    r.classId = classId;
    r.attributeId = id;
    r.name = name;
    r.word10 = r.word11 = -1;
    r.version = 1;
    r.offset = offset;
    r.typeFlags = typeFlags;
    r.typeCode = typeCode;
    return r;
}

}  // namespace

struct SelectionRegistration {
    SelectionRegistration() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        // Both tables are static because the registrants receive their addresses and outlive this
        // constructor.
        static OM::ClassAttributeStruct objectAttributes[] = {attribute(
            &SELECT_OBJECTClassId, &SELECT_OBJECT::m_objectAttId, "m_object",
            offsetof(SELECT_OBJECT, m_object), OM::OM_TYPE_TAG, 0)};
        static OM::ClassAttributeStruct listAttributes[] = {attribute(
            &SELECT_OBJECT_listClassId, &SELECT_OBJECT_list::m_objectsAttId, "m_objects",
            offsetof(SELECT_OBJECT_list, m_objects), (OM::OM_SHAPE_LIST << 16) | OM::OM_TYPE_TAG,
            OM::OM_ATTR_VARIABLE | OM::OM_ATTR_TWO_WAY)};
#pragma GCC diagnostic pop
        object = new OM::ClassRegistrant("Vemo::SELECT_OBJECT", 0, nullptr, &SELECT_OBJECTClassId, 1, OM::OM_CLASS_SUB_OBJECT,
                                1, objectAttributes, "Vemo::OM::SubObject", "Vemo::SELECT_OBJECT", 0, nullptr, 1,
                                SELECT_OBJECT::Create, sizeOfObject, nullptr, nullptr);
        list = new OM::ClassRegistrant("Vemo::SELECT_OBJECT_list", 0, nullptr, &SELECT_OBJECT_listClassId, 1,
                                OM::OM_CLASS_SUB_OBJECT, 1, listAttributes, "Vemo::OM::SubObject",
                                "Vemo::SELECT_OBJECT_list", 0, nullptr, 1, SELECT_OBJECT_list::Create, sizeOfList,
                                nullptr, nullptr);
    }
    // The classes stay registered for the life of the library: the
    // registrants are kept, never destroyed.
    OM::ClassRegistrant* object = nullptr;
    OM::ClassRegistrant* list = nullptr;
};

namespace {
// Its constructor registers both classes during static initialisation, with no call needed. It
// must stay below the id definitions, since statics of one source file are initialised from top to
// bottom.
SelectionRegistration g_selectionClasses;
}  // namespace

}  // namespace Vemo
