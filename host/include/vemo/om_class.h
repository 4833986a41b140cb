// Object manager: class registration.
//
// A class is declared to the object manager by constructing one
// ClassRegistrant with its name, version, flags, superclass name, attribute
// records and callbacks. The host keeps classes by name, resolves a
// superclass that is registered later, writes the class identifier and fills
// every AttributeId of the class. Host classes and module classes register the
// same way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vemo/om_object.h"

namespace Vemo {
namespace Memory {

// Memory for C++ objects that the host owns on a module's behalf.
class CppMemory {
public:
    static void* allocate(std::size_t size);
    static void deallocate(void* block);
};

}  // namespace Memory

namespace OM {

// Class flags (argument 6 of the registrant).
enum : unsigned int {
    OM_CLASS_ABSTRACT = 0x1,
    OM_CLASS_SUB_OBJECT = 0x200,
    OM_CLASS_RUNTIME_VERSIONS = 0x1000,
    // Objects live in memory and in the undo log only: part files leave them
    // out and store references to them as none.
    OM_CLASS_TRANSIENT = 0x4000
};

// Type codes: the low 16 bits give the element kind, the high 16 the shape.
enum : unsigned int {
    OM_TYPE_LOGICAL = 0,
    OM_TYPE_INTEGER = 3,
    OM_TYPE_OBJECT = 4,
    OM_TYPE_REAL = 6,
    OM_TYPE_TAG = 9,
    OM_TYPE_STRING = 13,
    OM_TYPE_POINTER = 15,
    OM_TYPE_TEXT = 16,
    OM_TYPE_KI_TAG = 17,
    OM_SHAPE_LIST = 0xFFFF,
    OM_SHAPE_REAL_ARRAY = 2
};

// Type flags (word 15 of the attribute record) the object manager acts on.
enum : unsigned int {
    OM_ATTR_RUNTIME_VERSION = 0x1,
    OM_ATTR_VARIABLE = 0x200,
    OM_ATTR_TWO_WAY = 0x4000,
    OM_ATTR_SUB_OBJECT = 0x10000,
    OM_ATTR_TEXT = 0x10000000
};

// Bits of word 18 below the count of referenced class names.
enum : unsigned int { OM_VALUE_DEFAULT = 1, OM_VALUE_MINIMUM = 2, OM_VALUE_MAXIMUM = 4 };

struct AttributeInfo;  // the host's record of a registered attribute

// The identifier of one attribute of a class, filled by the host when the
// class registers.
class AttributeId {
public:
    AttributeId();
    bool IsValid() const { return m_info != nullptr; }
    int GetClassId() const;
    const char* GetName() const;
    const AttributeInfo* GetInfo() const { return m_info; }

private:
    friend class Internal;
    const AttributeInfo* m_info;
};

// One entry of a measure list: the measure code, one further word and two
// zero words.
struct MeasureEntry {
    std::intptr_t code;
    std::intptr_t extra;
    std::intptr_t reserved1;
    std::intptr_t reserved2;
};
struct MeasureList {
    std::intptr_t count;
    const MeasureEntry* entries;
};

// The 19-word attribute record.
struct ClassAttributeStruct {
    int* classId;                             // 0
    AttributeId* attributeId;                 // 1
    const char* name;                         // 2
    const int* dims;                          // 3 {rows, columns} of a real array
    const void* values;                       // 4 default, minimum, maximum
    const char* const* referencedClasses;     // 5
    std::intptr_t word6;                      // 6
    const MeasureList* measures;              // 7
    std::intptr_t word8;                      // 8
    std::intptr_t word9;                      // 9
    std::intptr_t word10;                     // 10 (-1)
    std::intptr_t word11;                     // 11 (-1)
    std::uintptr_t version;                   // 12
    std::uintptr_t word13;                    // 13
    std::uintptr_t offset;                    // 14 position of the member
    std::uintptr_t typeFlags;                 // 15
    std::uintptr_t word16;                    // 16
    std::uintptr_t typeCode;                  // 17
    std::uintptr_t valueBits;                 // 18 (names << 16) | value bits
};
static_assert(sizeof(ClassAttributeStruct) == 19 * sizeof(void*), "an attribute record is 19 words");

enum ClassConstructorCallReason {
    // The class and all its superclasses are registered; called once, before
    // the first object of the class is created or loaded.
    CLASS_CONSTRUCTOR_INITIALISE = 1,
    // The class is being unregistered (its library unloads).
    CLASS_CONSTRUCTOR_TERMINATE = 2
};

typedef Object* (*CreateCallback)(void* memory, int classId, void* context);
typedef unsigned int (*SizeOfCallback)(void*);
typedef void* (*AllocateCallback)(unsigned int, OM_memory_type_t, void*);
typedef void (*DestroyCallback)(Object*);
typedef void (*ClassConstructor)(ClassConstructorCallReason);

class ClassRegistrant {
public:
    ClassRegistrant(const char* name, unsigned int nameCount, const char* const* names, int* classId,
                    unsigned int version, unsigned int flags, unsigned int attributeCount,
                    ClassAttributeStruct* attributes, const char* superclassName, const char* declaringClassName,
                    unsigned int listCount, const char* const* list, unsigned int revision, CreateCallback create,
                    SizeOfCallback sizeOf, AllocateCallback allocate, DestroyCallback destroy);
    ~ClassRegistrant();
    ClassRegistrant(const ClassRegistrant&) = delete;
    ClassRegistrant& operator=(const ClassRegistrant&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* block);
    // Unregisters the class and releases the registrant (null is accepted).
    static void Destroy(ClassRegistrant* registrant);

    void SetClassConstructor(ClassConstructor constructor);
    int GetClassId() const;

private:
    struct ClassInfo* m_class;
};

// Runs the class constructors of classes that are completely registered and
// not initialised yet. Creating or loading an object does this by itself.
void OM_initialise_classes();

bool IsSubClass(int classId, int superClassId);
// The identifiers of the class and of every registered class below it, in
// identifier order; empty for an unknown class. Kept until a class registers
// or unregisters, so that asking again costs no walk of the classes.
const std::vector<int>& OM_ask_subclass_ids(int classId);
// The registered name of a class; "" for an unknown identifier.
const char* OM_ask_class_name(int classId);
// The identifier of a class's superclass: 0 for an unknown class, one with no
// superclass, or one whose superclass is not registered yet. Walks up a class
// chain cost no copy of the class's description.
int OM_ask_superclass_id(int classId);
// The identifier of a registered class, or 0. A name given as an alias of a
// class (OM_add_class_alias) answers that class's identifier.
int OM_ask_class_id(const char* name);
// Another name by which code and tables refer to a class (a type alias of the
// class in the host's headers), so that references declared with it are
// checked as references to the class.
void OM_add_class_alias(const char* alias, const char* name);

// What the host holds about one class (for listings and tests).
struct ClassDescription {
    int id = 0;
    std::string name;
    std::string superclassName;
    std::string declaringClassName;
    unsigned int version = 0;
    unsigned int flags = 0;
    unsigned int revision = 0;
    int superclassId = 0;        // 0 while the superclass is not registered
    bool complete = false;       // the whole superclass chain is registered
    bool hasClassConstructor = false;
    std::vector<std::string> attributes;  // this class level, in record order
};
std::vector<ClassDescription> OM_ask_classes();
ClassDescription OM_describe_class(int classId);

}  // namespace OM
}  // namespace Vemo

using Vemo::OM::OM_ask_class_name;
