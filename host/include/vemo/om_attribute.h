// Object manager: attribute values. Strings owned by objects, setters that go
// through attribute identifiers, references, range errors and undo logging.
#pragma once
#include <string>

#include "vemo/om_class.h"
#include "vemo/text.h"

namespace Vemo {
namespace OM {

// A character string held by an object. The handle is one pointer; an empty
// handle holds no string.
class String {
public:
    String() = default;
    const char* GetChars() const { return m_chars; }

private:
    friend class Internal;
    char* m_chars = nullptr;
};

// A UTF-8 text held by an object.
class Utf8String {
public:
    Utf8String() = default;
    const char* GetChars() const { return m_chars; }
    const char* GetUtf8() const { return m_chars; }

private:
    friend class Internal;
    char* m_chars = nullptr;
};

String OM_create_string(const char* chars);
void OM__delete_string(String string);
Utf8String OM_create_utf8_string(const char* utf8);
void OM__delete_utf8_string(Utf8String string);

// Records the object's state for undo before its first change after the
// latest undo mark. Does nothing without a mark, for an object created after
// the latest mark, or when the object's flags have OM_FLAG_NOT_LOGGED.
void OM__log(Object* object);

// Identifier-based setters: check that the attribute belongs to the object's
// class and has the kind, check the value against the attribute's range
// (ThrowAttributeOutOfRange), log, store.
void OM_set_int(Object* object, const AttributeId& attribute, int value);
void OM_set_double(Object* object, const AttributeId& attribute, double value);
void OM_set_logical(Object* object, const AttributeId& attribute, bool value);
void OM_set_tag(Object* object, const AttributeId& attribute, tag_t value);
// Stores count reals into an in-place real attribute (three reals, a point).
void OM_set_reals(Object* object, const AttributeId& attribute, int count, const double* values);
void OM_set_string(Object* object, const AttributeId& attribute, const char* value);
// Stores a copy of the text record's UTF-8 text; null stores no text.
void OM_set_text(Object* object, const AttributeId& attribute, const TEXT_s* text);
// Stores a copy of the UTF-8 string as the text attribute.
void OM_set_text(Object* object, const AttributeId& attribute, const std::string& utf8);

int OM_ask_int(const Object* object, const AttributeId& attribute);
double OM_ask_double(const Object* object, const AttributeId& attribute);
bool OM_ask_logical(const Object* object, const AttributeId& attribute);
tag_t OM_ask_tag(const Object* object, const AttributeId& attribute);
// "" when no string is stored (strings and texts).
const char* OM_ask_string(const Object* object, const AttributeId& attribute);
// The object an object-reference attribute holds (null for none).
Object* OM_ask_object(const Object* object, const AttributeId& attribute);
// The identifier of the class's attribute of that name, looked up through its
// superclasses too; null when there is none. Hosts that list module objects
// read their attributes by name this way.
const AttributeId* OM_find_attribute(int classId, const char* name);

// References. The object form stores a pointer in an object-reference
// attribute, the tag forms a tag in a tag attribute or in one element of a
// fixed tag array. A referenced object must be of one of the attribute's
// referenced classes when they are registered.
void SetReferencedObject(Object* object, const AttributeId& attribute, Object* value);
void SetReferencedObject(Object* object, const AttributeId& attribute, tag_t value);
void SetReferencedObject(Object* object, const AttributeId& attribute, int index, tag_t value);
// Stores an owned sub-object; the one it replaces is deleted unless the owner
// still holds it in another owning attribute.
void SetReferencedSubObject(Object* object, const AttributeId& attribute, Object* value);
// Lets go of the owned sub-object an attribute holds, without deleting it:
// the attribute is cleared (logged for undo) and the sub-object, now owned
// by nobody, is returned (null when there was none) for the caller to keep
// or delete.
Object* ReleaseSubObject(Object* object, const AttributeId& attribute);

// Range errors. The index error reads "Index %d is out of range [%d, %d]" (a
// high bound of -1 stands for the end of a variable list).
[[noreturn]] void ThrowIndexOutOfRange(int index, int low, int high);
bool CheckAttributeValue(const AttributeId& attribute, int value);
bool CheckAttributeValue(const AttributeId& attribute, double value);
[[noreturn]] void ThrowAttributeOutOfRange(const AttributeId& attribute, int value);
[[noreturn]] void ThrowAttributeOutOfRange(const AttributeId& attribute, double value);

}  // namespace OM
}  // namespace Vemo

using Vemo::OM::OM__delete_string;
using Vemo::OM::OM__delete_utf8_string;
using Vemo::OM::OM_create_string;
using Vemo::OM::OM_create_utf8_string;
using Vemo::OM::OM_set_int;
using Vemo::OM::OM_set_text;
