// Object manager: the stored form of objects, for part files.
//
// An object is stored as its class name and version, and one encoded value per
// persistent attribute of its class chain (superclass levels first), each
// attribute named by name, version and type code. Classes whose data the
// attribute records cannot describe (kernel bodies) add a save/load hook that
// stores one extra blob per object.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/om_class.h"

namespace Vemo {
namespace OM {

struct StorageHooks {
    // Appends the object's extra data to `blob`.
    void (*save)(const Object* object, std::string& blob) = nullptr;
    // Restores the extra data after the attributes are filled and references
    // resolved; raises a host error for data it cannot read (PART_ERR_DAMAGED
    // for data that is damaged: the loader adds the file and the object to
    // its text). An object whose load fails is freed with the rest of the
    // file (its destructor runs).
    void (*load)(Object* object, const void* data, std::size_t size) = nullptr;
    // Undoes what a successful `load` made outside the object (kernel
    // entities, session tables) when a later failure refuses the file; the
    // object is freed afterwards. Must not raise.
    void (*discard)(Object* object) = nullptr;
    // Checks a loaded object once every object of the file has its tag, its
    // references, its extra data and, for a root, its root file; raises
    // PART_ERR_DAMAGED (the text naming `source`, the file) for a value or a
    // structure that no session writes. The whole load is refused then and
    // nothing of it stays.
    void (*check)(const Object* object, const char* source) = nullptr;
};
// The hooks apply to the class and its subclasses (the nearest class with
// hooks wins).
void OM_set_class_storage_hooks(int classId, const StorageHooks& hooks);

// For load hooks: runs `read`; a host error of code `damage` that it raises
// (the reading service's code for unreadable data) becomes PART_ERR_DAMAGED,
// its text prefixed with `what` ("the kernel body of the body").
template <typename F>
void ReadStoredData(int damage, const char* what, F&& read) {
    try {
        read();
    } catch (Error::Exception& e) {
        if (e.askCode() != damage) throw;
        e.Acknowledge();
        ERROR_raisef(__FILE__, __LINE__, PART_ERR_DAMAGED, "%s cannot be read: %s", what, e.askText().c_str());
    }
}

namespace Storage {

struct AttributeSchema {
    std::string name;
    unsigned int version = 0;
    unsigned int typeCode = 0;
};

struct ClassSchema {
    std::string name;
    unsigned int version = 0;
    std::vector<AttributeSchema> attributes;
};

// The stored attributes of a registered class, in stored order.
ClassSchema DescribeStoredClass(int classId);

// Encodes the stored attribute values of an object. References are written as
// tags of the same partition (none for an object that is not stored); a
// reference to a live object of another
// partition raises PART_ERR_OUTSIDE_REFERENCE, a tag whose object is gone is
// written as no tag.
// References to the objects of `leftOut` (tags a save leaves out of the
// file, see AskLeftOutOfSave) are written as none too.
void EncodeObject(const Object* object, std::string& out, const std::unordered_set<tag_t>* leftOut = nullptr);
// The extra blob of the object's class hooks; false when it has none.
bool EncodeExtra(const Object* object, std::string& out);
// Whether a part file holds the object: false for objects of a transient
// class (OM_CLASS_TRANSIENT), which references store as none.
bool IsStored(const Object* object);

// A service whose objects a save must leave out of the file although their
// classes are stored (the automation layer's builders, which live for one
// dialog or journal; a table of expressions that lists none the file keeps)
// adds their tags of the partition to `leftOut`, given what the others left
// out: the exclusions run again until none adds a tag.
using SaveExclusion = void (*)(std::uint32_t partition, std::unordered_set<tag_t>& leftOut);
void AddSaveExclusion(SaveExclusion exclusion);
// The tags of the partition that every added exclusion leaves out of a save.
std::unordered_set<tag_t> AskLeftOutOfSave(std::uint32_t partition);

// What a partial load leaves for the load of the rest of the same file: the
// session tag of every object it made (by stored tag), and the references of
// those objects to objects it did not read (their slots stay empty until the
// rest is loaded).
struct DeferredReferences {
    struct Reference {
        tag_t holder;           // session tag of the object holding the reference
        const void* attribute;  // the host's record of the attribute
        int index;              // element of the attribute (list or fixed array)
        tag_t stored;           // stored tag of the object referred to
    };
    std::unordered_map<tag_t, tag_t> liveOfStored;
    std::vector<Reference> references;
};

// Builds the objects of one stored partition. Nothing becomes visible until
// Commit succeeds; a loader destroyed before that frees every object it made.
class Loader {
public:
    // `source` names the file in error texts.
    explicit Loader(std::string source);
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // Declares a stored class; returns its index for AddObject. Raises for a
    // class this session does not know, a newer class version, or a stored
    // attribute the class does not have.
    int AddClass(const ClassSchema& stored);
    // Creates one object through its class's create callback and fills its
    // attributes. Raises PART_ERR_DAMAGED when the data does not decode or
    // the object flags hold one no object has.
    void AddObject(int classIndex, tag_t storedTag, long long omFlags, bool root, const char* rootFile,
                   const void* data, std::size_t size, const void* extra, std::size_t extraSize);
    // Resolves the references between the objects (a reference to a tag the
    // file does not hold raises PART_ERR_DANGLING_REFERENCE), gives the
    // objects tags in a new partition, runs the class hooks (loads, then
    // checks) and returns the partition.
    std::uint32_t Commit();
    std::size_t ObjectCount() const;

    // Partial loads: references to these stored tags (objects the file holds
    // but this load leaves out) are not dangling; Commit records them in
    // `deferred` with the session tags of the objects it made.
    void DeferTags(std::unordered_set<tag_t> storedTags, DeferredReferences* deferred);
    // The load of the rest: the objects join `partition` (which holds the
    // objects of the partial load `earlier`), references may go to the
    // earlier objects, and Commit fills the earlier objects' deferred
    // references. Every deferred reference must find its object in this
    // load, or Commit raises PART_ERR_DANGLING_REFERENCE before anything
    // changes.
    void ResumeInto(std::uint32_t partition, const DeferredReferences* earlier);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace Storage
}  // namespace OM
}  // namespace Vemo
