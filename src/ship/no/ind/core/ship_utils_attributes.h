// String attributes of host objects and of kernel entities, and class checks
// on tags.
//
// Host attributes are the host's user attributes of the string type, found
// by title; an occurrence reads and writes its prototype's. Kernel attributes
// are attributes of a named kernel definition with two string fields; an
// entity is taken to hold at most one attribute per definition (the first).
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/om_object.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

// True when the object's string attribute `title` has the value: the same
// byte length and equal bytes (exact) or equal letters ignoring case.
KEELFORM_EXPORT bool SHIP_UTILS_HasAttributeValue(tag_t tag, const char* title, const char* value, bool exact);
// Whether the attribute exists; `out` (when given) receives the value or is
// cleared when there is none.
KEELFORM_EXPORT bool SHIP_UTILS_GetAttributeValue(tag_t tag, const char* title, UString* out);
// Adds the string attribute, replacing a value of the same title.
KEELFORM_EXPORT void SHIP_UTILS_SetAttributeValue(tag_t tag, const char* title, const UString& value);

}  // namespace Ship
}  // namespace Vemo

// HasAttributeValue ignoring case.
KEELFORM_EXPORT bool SHIP_UTILS_zantag_has_attribute_value(tag_t tag, const char* title, const char* value);
// The same for the host object of a kernel entity (false when it has none).
KEELFORM_EXPORT bool SHIP_UTILS_qgtag_has_attribute_value(tag_t entity, const char* title, const char* value);
// Writes the attribute only when it does not hold the value already (in any
// letter case).
KEELFORM_EXPORT void SHIP_UTILS_Set_Attr_Value_No_Update(tag_t tag, const char* title, const char* value);

// Sets string field `field` of the entity's attribute of the definition,
// making the definition (class 6, the entity's class as owner, two string
// fields) and the attribute when they are missing. Nothing happens for a tag
// that is no live kernel entity.
KEELFORM_EXPORT void SHIP_UTILS_set_qg_type_attr(tag_t entity, const char* definition, int field, const char* value);
// The text of string field `field` of the entity's attribute of the
// definition (host memory, SM_free), or null when the entity is not alive,
// the definition or the attribute does not exist, or the field is empty.
KEELFORM_EXPORT char* SHIP_UTILS_get_qg_attr_value(tag_t entity, const char* definition, int field);

// A new upper-case copy (host memory, SM_free) of at most 255 bytes, cut at
// a character boundary; null for a null text.
KEELFORM_EXPORT char* SHIP_UTILS_convert_to_upper(const char* text);

// Whether the object (the prototype of an occurrence) is of the class or one
// of its subclasses; false for tag 0 and dead tags.
KEELFORM_EXPORT bool SHIP_UTILS_isTagSubClass(tag_t tag, int classId);

// The object of a tag checked against a class: null for tag 0; raises the
// object manager's deleted-tag error for a tag without a live object and its
// bad-object error for an object of another class, naming `className`.
KEELFORM_EXPORT Vemo::OM::Object* SHIP_UTILS_ask_object_of_class(tag_t tag, int classId, const char* className);
template <typename T>
T* SHIP_UTILS_ask_object_of_class(tag_t tag, int classId, const char* className) {
    return static_cast<T*>(SHIP_UTILS_ask_object_of_class(tag, classId, className));
}

// The object of a member called by tag (the builder the tag names): as
// SHIP_UTILS_ask_object_of_class, but tag 0 is no object to call a member
// on and raises the host's null-pointer error (68, "null ptr"). With the
// host's checking level above 0 the tag's class is checked first.
KEELFORM_EXPORT Vemo::OM::Object* SHIP_UTILS_ask_object_of_tag(tag_t tag, int classId, const char* className);
template <typename T>
T* SHIP_UTILS_ask_object_of_tag(tag_t tag, int classId, const char* className) {
    return static_cast<T*>(SHIP_UTILS_ask_object_of_tag(tag, classId, className));
}

// Reads the object's "MK_TYPE": false without one (name untouched); true
// with one, and for an anchor point ("ANCHOR_POINT" or
// "DEFAULT_ANCHOR_POINT", any case) the name becomes the object's name, or
// "Point" when it has none.
KEELFORM_EXPORT bool SHIP_UTILS_findAnchorPointName(tag_t tag, Vemo::UString& name);
