// Object manager: the objects themselves, their tags and their lifetime.
//
// Every persistent object of the host and of a module is a C++ object whose
// class is registered with the object manager (vemo/om_class.h). The object
// manager allocates it, constructs it through the class's create callback,
// gives it a tag, logs its changes for undo (vemo/om_undo.h) and stores it in
// part files (vemo/part_file.h). Objects are single-inheritance descendants of
// Object, so an object's address and its Object address are the same.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vemo/om_check.h"
#include "vemo/types.h"

// Memory kinds a caller may ask for when creating an object. The host keeps
// every object in one kind of memory; the value is accepted and ignored.
enum OM_memory_type_t { OM_MEMORY_TRANSIENT = 0, OM_MEMORY_PERSISTENT = 1 };

namespace Vemo {
namespace OM {

class Internal;  // the object manager's own access to the header fields

// Object flags (GetOmFlags).
enum : unsigned short {
    // Changes of the object are not logged for undo: OM__log does nothing and
    // setters store without logging.
    OM_FLAG_NOT_LOGGED = 4
};

// What becomes of a two-way reference whose object is deleted
// (MethodicObject::on_reference_deleted).
enum { OM_REFERENCE_CLEAR = 0, OM_REFERENCE_REMOVE = 3 };

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetClassId() const { return m_classId; }
    unsigned short GetOmFlags() const { return m_omFlags; }

protected:
    // The class identifier and the creation context of the create callback,
    // passed down unchanged by every constructor of a registered class.
    Object(int classId, void* context);

private:
    friend class Internal;
    int m_classId;
    unsigned short m_omFlags = 0;
    unsigned short m_state = 0;
    tag_t m_tag = NULL_TAG;
    std::uint32_t m_partition = 0;
    std::uint32_t m_logEpoch = 0;
};

// An object whose registered attributes are stored in part files.
class StorableObject : public Object {
protected:
    StorableObject(int classId, void* context) : Object(classId, context) {}
    ~StorableObject() override;
};

// A storable object with the operations the host calls on it. Deleting such an
// object first calls destroy(), which reaches cascade_destroy() of the most
// derived class; each class level cleans up what it owns there.
class MethodicObject : public StorableObject {
public:
    // The object's check of its own data (OM_check_object); the host's has
    // nothing to report.
    virtual void check_validity(OM_check_control_s* control);
    // The objects a part navigator lists below this one, appended in the
    // order it shows them; the host's own objects list none.
    virtual void get_navigator_substructure(std::vector<Object*>& children) const;
    // Objects that must be brought up to date before this one whenever it
    // changes, beyond its parents: each is reported through the callback
    // (object, argument, the caller's data). `changed` carries the update's
    // change flags. The host's objects report none.
    typedef void (*DependeeCallback)(tag_t object, int argument, void* userData);
    virtual void ask_more_dependees(int changed, DependeeCallback callback, void* userData);
    // Asked when an object this one names through a two-way tag attribute is
    // deleted: `action` comes in as OM_REFERENCE_CLEAR (the reference becomes
    // NULL_TAG) and may be set to OM_REFERENCE_REMOVE, which takes the
    // element out of a list (the list closes up; a single tag is cleared).
    // The host's objects keep the default.
    virtual void on_reference_deleted(const AttributeId& attribute, tag_t deleted, int* action);

protected:
    MethodicObject(int classId, void* context) : StorableObject(classId, context) {}
    ~MethodicObject() override;
    virtual void cascade_destroy();

private:
    friend class Internal;
    virtual void destroy();
};

// A stand-alone object that module code addresses by its tag.
class TaggedObject : public MethodicObject {
public:
    tag_t ask_tag() const;

protected:
    TaggedObject(int classId, void* context) : MethodicObject(classId, context) {}
    ~TaggedObject() override;
};

// A tagged object that remembers the class version of the part file it was
// loaded from (0 for an object created in this session), so that its class can
// convert older data after loading.
class VersionedObject : public TaggedObject {
public:
    unsigned int ask_loaded_version() const { return m_loadedVersion; }

protected:
    VersionedObject(int classId, void* context) : TaggedObject(classId, context) {}
    ~VersionedObject() override;

private:
    friend class Internal;
    unsigned int m_loadedVersion = 0;
};

// An object owned by another object through an owning reference (type flag
// 0x10000): it is deleted with its owner, and replacing it in the owning
// reference deletes it unless the owner still holds it elsewhere.
class SubObject : public MethodicObject {
protected:
    SubObject(int classId, void* context) : MethodicObject(classId, context) {}
    ~SubObject() override;
};

// The object that owns a sub-object through an owning reference (single or
// list), null for an object that nobody owns.
Object* OM_ask_owner(const Object* object);
// The end of the owner chain: the object itself when nobody owns it.
Object* OM_ask_top_object(const Object* object);
// A name for messages: the object's class name and tag ("Vemo::X 123").
std::string OM_ask_debug_name(const Object* object);
// A copy of the object in the current partition: values, strings and lists
// copied, references shared, owned sub-objects copied in turn (the copy owns
// their copies). The copy is owned by nobody until a setter makes it so;
// null for a null source.
Object* OM_deep_copy_object(const Object* source);

// Class identifiers of the host's own base classes.
extern int ObjectClassId;
extern int StorableObjectClassId;
extern int MethodicObjectClassId;
extern int TaggedObjectClassId;
extern int VersionedObjectClassId;
extern int SubObjectClassId;

class ObjectFactory {
public:
    // Allocates an object of the class, runs its create callback with the
    // class identifier and `context`, applies the defaults of its attribute
    // records and gives it a tag. Raises for an unknown, abstract or
    // incompletely registered class.
    static Object* CreateObject(int classId, OM_memory_type_t memory, void* context);
};

Object* OM_create_object(int classId);
// Deletes an object: destroy() for methodic objects, then its owned
// sub-objects and lists; references held to it are cleared (pointer
// references always, tag references when they are two-way). With an undo mark
// open the object is kept so that undo can bring it back.
void OM_delete_object(Object* object);
// Makes an object a root of the object manager, optionally naming the file it
// roots. Roots are kept in part files as such.
void OM_create_root_object(Object* root, const char* file);
bool OM_is_root_object(const Object* object);
// The file a root names ("" for none); null for an object that is no root.
const char* OM_ask_root_file(const Object* object);
// The roots of a partition (see below), in tag order.
std::vector<Object*> OM_ask_root_objects(std::uint32_t partition);

tag_t OM_ask_object_tag(const Object* object);
// The object of a tag, or null for a tag that was never given or whose object
// was deleted.
Object* TAG_ask_pointer_of_tag(tag_t tag);
bool TAG_ask_tag_loaded(tag_t tag);
// Checks that the tag's object is of the class or one of its subclasses and
// returns the tag; raises an error naming file and line otherwise. NULL_TAG
// passes.
tag_t OM_check_tag_class(const char* file, int line, tag_t tag, int classId);
[[noreturn]] void ThrowDeletedTagError(tag_t tag, const char* typeName);
[[noreturn]] void ThrowBadObjectError(const Object* object, const char* typeName);

// Services that keep something by tag for objects they do not own (what the
// automation layer knows of an object's class, the names of a journal
// recording) let it go when the object is gone for good: deleted with no undo
// mark to bring it back, removed by undo, or freed when the undo log lets go
// of it. Tags are never given twice, so nothing asks for that entry again.
// Listeners are kept for the life of the process and called in the order
// they were added, after the object is freed.
using TagReleasedFn = void (*)(tag_t tag);
void OM_add_tag_release_listener(TagReleasedFn listener);

// Switches undo logging of one object off (the flag OM_FLAG_NOT_LOGGED) or on.
void OM_set_not_logged(Object* object, bool notLogged);

// Partitions: every object belongs to the partition that was current when it
// was created (lists and sub-objects follow their owner). A part file holds
// one partition. Partition 0 is the session's own.
std::uint32_t OM_create_partition();
void OM_set_current_partition(std::uint32_t partition);
std::uint32_t OM_ask_current_partition();
std::uint32_t OM_ask_object_partition(const Object* object);
// Live objects of a partition in tag order (lists not included).
std::vector<Object*> OM_ask_partition_objects(std::uint32_t partition);
// The same restricted to objects of exactly the class (not its subclasses),
// without walking the other objects of the session.
std::vector<Object*> OM_ask_partition_objects_of_class(std::uint32_t partition, int classId);
// The partitions holding a live object of exactly the class (not its
// subclasses), in ascending order, without walking the other partitions.
std::vector<std::uint32_t> OM_ask_partitions_of_class(int classId);
// Whether the partition holds what its file does not: an object it held when
// it was last marked unchanged was changed or deleted (or an undo took it
// back), or an object made since is alive. Objects of transient classes do
// not count, nor an object made and deleted again. Changes count as they are
// logged for undo (OM__log and the setters), whether a mark is open or not.
bool OM_ask_partition_changed(std::uint32_t partition);
// `changed` false: the partition is now as its file holds it (made, loaded or
// saved); true: it has changes its file lacks until it is marked again.
void OM_set_partition_changed(std::uint32_t partition, bool changed);
// A count that moves whenever an object of the partition is made, changed or
// deleted (transient and unlogged ones, undo and loading included) and when
// its file is named anew: a reader that keeps what it worked out from the
// partition may use it again while the count stays the same.
std::uint64_t OM_ask_partition_revision(std::uint32_t partition);
// A count that moves with the revision of any partition: a reader that keeps
// what it worked out from many partitions asks which of them moved since,
// instead of asking each.
std::uint64_t OM_ask_revision();
// The partitions whose revision moved since OM_ask_revision answered
// `revision`, in ascending order.
std::vector<std::uint32_t> OM_ask_partitions_revised_since(std::uint64_t revision);
// Deletes every object of the partition without undo; the undo log is
// discarded, since it may hold states of the closed partition.
void OM_close_partition(std::uint32_t partition);
// The same while an undo takes back what was made after a mark, for a
// partition made after that mark: the log keeps its other records, which
// hold no state of the partition's objects (their own records were undone
// first).
void OM_close_partition_undone(std::uint32_t partition);

// Number of live tagged objects, of deleted objects kept only for undo, and of
// list objects in memory.
std::size_t OM_ask_live_object_count();
std::size_t OM_ask_retained_object_count();
std::size_t OM_ask_list_object_count();

}  // namespace Vemo::OM
}  // namespace Vemo

// The object manager's C-style entry points, usable without qualification.
using Vemo::OM::OM_ask_object_tag;
using Vemo::OM::OM_check_tag_class;
using Vemo::OM::OM_create_object;
using Vemo::OM::OM_create_root_object;
using Vemo::OM::OM_delete_object;
using Vemo::OM::TAG_ask_pointer_of_tag;
using Vemo::OM::TAG_ask_tag_loaded;
