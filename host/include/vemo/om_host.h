// Helpers for host services that keep their data in object-manager objects:
// registering a host class from a static initialiser, filling its attribute
// records, and creating objects in a given partition.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vemo/om_class.h"
#include "vemo/om_object.h"

namespace Vemo {
namespace OM {

// One attribute record, filled the way the generator fills it: default or
// range values with their bits, referenced class names, array dimensions.
inline ClassAttributeStruct AttributeRecord(int* classId, AttributeId* id, const char* name, std::size_t offset,
                                            unsigned int typeCode, unsigned int version, unsigned int typeFlags = 0,
                                            const void* values = nullptr, unsigned int valueBits = 0,
                                            const char* const* refs = nullptr, unsigned int refCount = 0,
                                            const int* dims = nullptr) {
    ClassAttributeStruct r{};
    r.classId = classId;
    r.attributeId = id;
    r.name = name;
    r.dims = dims;
    r.values = values;
    r.referencedClasses = refs;
    r.word10 = r.word11 = -1;
    r.version = version;
    r.offset = offset;
    r.typeFlags = typeFlags;
    r.typeCode = typeCode;
    r.valueBits = (static_cast<std::uintptr_t>(refCount) << 16) | valueBits;
    return r;
}

// One attribute record of a host class (no values or dimensions).
inline ClassAttributeStruct HostAttribute(int* classId, AttributeId* id, const char* name, std::size_t offset,
                                          unsigned int typeCode, unsigned int version, unsigned int typeFlags = 0,
                                          const char* const* refs = nullptr, unsigned int refCount = 0) {
    return AttributeRecord(classId, id, name, offset, typeCode, version, typeFlags, nullptr, 0, refs, refCount);
}

// Registers a host class for the life of the process (host classes are never
// unregistered). The attribute table must outlive the registration.
class HostClassRegistration {
public:
    HostClassRegistration(const char* name, const char* superclass, int* classId, unsigned int flags,
                          ClassAttributeStruct* attributes, unsigned int attributeCount, CreateCallback create,
                          SizeOfCallback sizeOf, unsigned int version = 1) {
        m_registrant = new ClassRegistrant(name, 0, nullptr, classId, version, flags, attributeCount,
                                           attributeCount ? attributes : nullptr, superclass, name, 0, nullptr, 1,
                                           create, sizeOf, nullptr, nullptr);
    }
    ClassRegistrant* Registrant() const { return m_registrant; }

private:
    ClassRegistrant* m_registrant;
};

// The live objects that hold a tracked reference (an object reference or a
// two-way tag) to the object of the tag, each once; with a class, only
// holders of exactly that class. The object manager keeps this index to clear
// references to deleted objects; a service that keeps a record object beside
// each object it describes (with a two-way reference to it) finds the record
// through it at the cost of the object's holders.
std::vector<Object*> OM_ask_holders(tag_t target, int classId = 0);
// The tags the object holds through tracked references (object references
// and two-way tags, single, in arrays or in lists), each once, in attribute
// order: the other side of OM_ask_holders.
std::vector<tag_t> OM_ask_tracked_references(const Object* holder);
// The tag the next new object gets: tags only grow, so an object of a tag at
// or above it was made after it was asked.
tag_t OM_ask_next_tag();

// The first object of the class (exactly) in the partition that `matches`
// accepts, or null: how services find the record objects they keep beside
// the objects they describe.
template <typename T, typename F>
T* FindPartitionObject(std::uint32_t partition, int classId, F matches) {
    for (Object* o : OM_ask_partition_objects(partition))
        if (o->GetClassId() == classId && matches(static_cast<T*>(o))) return static_cast<T*>(o);
    return nullptr;
}

// Makes a partition current for the scope: objects created meanwhile belong
// to it.
class PartitionScope {
public:
    explicit PartitionScope(std::uint32_t partition) : m_previous(OM_ask_current_partition()) {
        OM_set_current_partition(partition);
    }
    ~PartitionScope() { OM_set_current_partition(m_previous); }
    PartitionScope(const PartitionScope&) = delete;
    PartitionScope& operator=(const PartitionScope&) = delete;

private:
    std::uint32_t m_previous;
};

}  // namespace OM
}  // namespace Vemo
