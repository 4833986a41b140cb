// The object manager's own records: registered classes and attributes, the
// tag table, and the helpers the service's sources share. Not a public header.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "vemo/om.h"
#include "vemo/om_storage.h"

// Nothing here leaves the host library: calls between its sources stay direct.
#pragma GCC visibility push(hidden)

namespace Vemo {
namespace OM {

struct ClassInfo;

struct AttributeInfo {
    const ClassAttributeStruct* record = nullptr;
    ClassInfo* owner = nullptr;
    AttributeId* id = nullptr;
    std::string name;
    unsigned int version = 0;
    unsigned int typeFlags = 0;
    unsigned int typeCode = 0;
    unsigned int kind = 0;   // low 16 bits of the type code
    unsigned int shape = 0;  // high 16 bits
    std::size_t offset = 0;
    // In-place storage: element count and size; a list attribute holds one
    // pointer to its list object instead (elements 0).
    int elements = 1;
    std::size_t elementSize = 0;
    bool list = false;
    int pointDimension = 0;  // 3 or 2 for a variable real array (point list)
    int rows = 0, columns = 0;
    bool twoWay = false;
    bool subObject = false;
    bool hasDefault = false, hasMinimum = false, hasMaximum = false;
    double realDefault = 0, realMinimum = 0, realMaximum = 0;
    int intDefault = 0, intMinimum = 0, intMaximum = 0;
    bool logicalDefault = false;
    std::vector<std::string> referencedClasses;
    int listClassId = 0;

    std::size_t memberSize() const { return list ? sizeof(void*) : elementSize * static_cast<std::size_t>(elements); }
    bool isString() const { return kind == OM_TYPE_STRING || kind == OM_TYPE_TEXT; }
    // Holds object pointers (single or list).
    bool holdsPointers() const { return kind == OM_TYPE_OBJECT; }
    // References whose targets keep a back link: every object pointer and
    // two-way tags.
    bool tracked() const { return kind == OM_TYPE_OBJECT || (kind == OM_TYPE_TAG && twoWay); }
    // Stored in part files (opaque pointers are run-time only).
    bool persistent() const { return kind != OM_TYPE_POINTER; }
};

enum class ClassKind { Regular, List };

struct ClassInfo {
    int id = 0;
    int* idSlot = nullptr;
    std::string name;
    std::string superName;
    std::string declaringName;
    unsigned int version = 0;
    unsigned int flags = 0;
    unsigned int revision = 0;
    ClassKind kind = ClassKind::Regular;
    std::vector<AttributeInfo> own;  // never resized after registration
    ClassInfo* super = nullptr;
    bool complete = false;
    int depth = 0;
    CreateCallback create = nullptr;
    SizeOfCallback sizeOf = nullptr;
    ClassConstructor constructor = nullptr;
    bool constructed = false;
    StorageHooks hooks;
    bool hasHooks = false;
    std::size_t objectSize = 0;  // 0 until first asked
    bool creatable = false;      // checked once: complete, concrete, laid out
    bool layoutChecked = false;
    std::string layoutProblem;

    // Filled when the class becomes complete: every attribute of the chain,
    // superclass levels first, and the plans derived from them.
    std::vector<const AttributeInfo*> all;
    std::vector<std::pair<std::size_t, std::size_t>> rawRanges;  // undo copies
    std::vector<const AttributeInfo*> strings;     // single strings and texts
    std::vector<const AttributeInfo*> lists;       // list attributes
    std::vector<const AttributeInfo*> tracked;     // see AttributeInfo::tracked
    std::vector<const AttributeInfo*> subObjects;  // owning references
    std::vector<const AttributeInfo*> defaults;

    // The library whose registration made the class (its link map; null when
    // it cannot be told) and whether another library registered the name
    // first: such a class is found through its own library only.
    const void* library = nullptr;
    bool secondRegistration = false;

    bool isAbstract() const { return (flags & OM_CLASS_ABSTRACT) != 0; }
};

// Object states.
enum : unsigned short { STATE_STAGED = 0, STATE_ALIVE = 1, STATE_DELETED = 2 };

class Internal {
public:
    // End of the object header: members of derived classes may start here,
    // inside the header's tail padding.
    static std::size_t headerEnd() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        return offsetof(Object, m_logEpoch) + sizeof(std::uint32_t);
#pragma GCC diagnostic pop
    }
    static int& classId(Object* o) { return o->m_classId; }
    static unsigned short& flags(Object* o) { return o->m_omFlags; }
    static unsigned short& state(Object* o) { return o->m_state; }
    static unsigned short state(const Object* o) { return o->m_state; }
    static tag_t& tag(Object* o) { return o->m_tag; }
    static tag_t tag(const Object* o) { return o->m_tag; }
    static std::uint32_t& partition(Object* o) { return o->m_partition; }
    static std::uint32_t partition(const Object* o) { return o->m_partition; }
    static std::uint32_t& logEpoch(Object* o) { return o->m_logEpoch; }
    static void destroy(MethodicObject* o) { o->destroy(); }
    static unsigned int& loadedVersion(VersionedObject* o) { return o->m_loadedVersion; }
    static char*& chars(String& s) { return s.m_chars; }
    static char*& chars(Utf8String& s) { return s.m_chars; }
    static const AttributeInfo*& info(AttributeId& id) { return id.m_info; }
    static Object*& owner(VariableObject* v) { return v->m_owner; }
    static const AttributeInfo*& attribute(VariableObject* v) { return v->m_attribute; }
    static void*& data(VariableObject* v) { return v->m_data; }
    static int& count(VariableObject* v) { return v->m_count; }
    static int& capacity(VariableObject* v) { return v->m_capacity; }
    static void prepareElementChange(VariableObject* v, int index) { v->PrepareElementChange(index); }
};

// Registry.
ClassInfo* FindClass(int classId);  // null for an unknown identifier
ClassInfo* ClassOf(const Object* object);
bool IsSubClassInfo(const ClassInfo* c, const ClassInfo* super);
void RunPendingClassConstructors();
// Raises unless objects of the class can be created (complete, concrete,
// attributes laid out inside the object).
void CheckInstantiable(ClassInfo* c);
// Objects of a class being unregistered are removed first.
void PurgeObjectsOfClass(const ClassInfo* c);

// Attribute checks shared by the setters: raises unless the attribute is valid
// and belongs to the object's class chain.
const AttributeInfo* CheckedAttribute(const Object* object, const AttributeId& attribute, const char* operation);
template <typename T>
T* Member(Object* o, const AttributeInfo* a) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(o) + a->offset);
}
template <typename T>
const T* Member(const Object* o, const AttributeInfo* a) {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(o) + a->offset);
}

// Raise unless the value may be stored in the reference attribute.
void CheckReferenceTarget(const AttributeInfo* a, const Object* value);
void CheckTagTarget(const AttributeInfo* a, tag_t value);

// Strings owned by objects and lists.
char* CopyChars(const char* chars);  // null stays null
void FreeChars(char* chars);

// Memory of objects and lists (zeroed), released with the same size.
void* AllocateObject(std::size_t size);
void ReleaseObject(void* block, std::size_t size);
// The size of a class's objects (its size callback's answer, kept).
std::size_t ObjectSize(ClassInfo* c);

// Objects.
// Allocates and constructs an object through its class's create callback
// (state STAGED, no tag).
Object* ConstructObject(ClassInfo* c, void* context);
void BindObject(Object* object, std::uint32_t partition);  // gives a tag, makes it alive
// The tag the next object gets: tags are given in rising order, never twice.
tag_t NextTag();
void ApplyDefaults(Object* object, const ClassInfo* c);
// Releases an object for good: its strings and lists, its destructor, its
// memory. The tag must already be unbound.
void FreeObject(Object* object);
void UnbindForUndo(Object* object);  // removes an object created after a mark
void FreeRetained(Object* object);   // frees a deleted object kept for undo
void RebindForUndo(Object* object);  // brings a deleted object back
// Clears the references to a deleted object that its holders keep back links
// for; each holder is logged first.
void ClearReferencesTo(Object* target);
void AddBackLink(tag_t target, Object* holder);
// For every tracked value the holder holds; with `withLists` false, its
// variable lists are left to themselves (an undo restores each list from its
// own entry, and until then a list may still name objects the undo freed).
void AddBackLinks(Object* holder, bool withLists = true);
// Deletes an owned sub-object that the owner no longer holds anywhere.
void DropSubObjectIfUnheld(Object* owner, Object* sub);
bool OwnerHolds(Object* owner, const Object* sub);

// Lists. ConstructList makes the list of an owner in the owner's state
// without logging (for objects being loaded); CreateList logs.
VariableObject* ConstructList(Object* owner, const AttributeInfo* a);
VariableObject* CreateList(Object* owner, const AttributeInfo* a);
VariableObject* ListOf(const Object* object, const AttributeInfo* a);
void ResizeList(VariableObject* list, int length);
void FreeList(VariableObject* list);

// Undo.
void LogObject(Object* object);  // honours the flag and the epoch
void LogCreated(Object* object);
// With a mark open, records the deletion and returns true (the object is kept
// for undo); else returns false and the caller frees it.
bool LogDeleted(Object* object);
void DiscardUndoLog();
// Undo copies of objects: every attribute value of the chain (lists as their
// pointers), with strings copied; and of lists, their elements.
void SaveState(const Object* object, std::string& out);
const char* RestoreState(Object* object, const char* in);

// Errors of the service.
[[noreturn]] void RaiseOm(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
void RegisterOmErrors();

}  // namespace OM
}  // namespace Vemo

#pragma GCC visibility pop
