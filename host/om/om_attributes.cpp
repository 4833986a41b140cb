// Attribute values: strings, identifier-based setters and getters,
// references, range checks.
#include <cstdarg>

#include "om_internal.h"
#include "vemo/cross_part_reference.h"
#include "vemo/cformat.h"
#include "vemo/error.h"

namespace Vemo {
namespace OM {

namespace {

// Checks, reads and writes attribute values that live at fixed offsets inside objects. An accessor
// first resolves the identifier through CheckedAttribute, often by way of single, which
// establishes a live object, a matching class and the expected type before the raw member address
// is used. Setters then test the range or the reference target where one applies, log the object
// for undo and store the value after that, so a refused value leaves the object unchanged.
// Reference setters finish by adding back links. Failures are raised through RaiseOm with codes
// such as those in this table.
const ERROR_table_entry_s kOmErrors[] = {
    {OM_ERR_INDEX_OUT_OF_RANGE, "Index out of range."},
    {OM_ERR_ATTRIBUTE_OUT_OF_RANGE, "Attribute value out of range."},
    {OM_ERR_DELETED_TAG, "The object of the tag has been deleted."},
    {OM_ERR_BAD_OBJECT, "Invalid object."},
    {OM_ERR_WRONG_CLASS, "Object of the wrong class."},
    {OM_ERR_UNKNOWN_CLASS, "Unknown class."},
    {OM_ERR_BAD_ATTRIBUTE, "Invalid attribute."},
    {OM_ERR_REGISTRATION, "Class registration failed."},
    {OM_ERR_NOT_INSTANTIABLE, "Objects of the class cannot be created."},
    {OM_ERR_BAD_MARK, "No such undo mark."},
    {OM_ERR_ABSTRACT_METHOD, "Attempt to invoke abstract method."},
    {PART_ERR_NOT_A_PART_FILE, "The file is not a part file."},
    {PART_ERR_DAMAGED, "The part file is damaged."},
    {PART_ERR_UNKNOWN_CLASS, "The part file holds objects of an unknown class."},
    {PART_ERR_UNKNOWN_ATTRIBUTE, "The part file holds an unknown attribute."},
    {PART_ERR_NEWER_CLASS, "The part file was written with a newer class version."},
    {PART_ERR_DANGLING_REFERENCE, "The part file holds a reference to a missing object."},
    {PART_ERR_OUTSIDE_REFERENCE, "An object of the part refers to an object outside the part."},
    {PART_ERR_WRITE, "The part file could not be written."},
    {XREF_ERR_PART_NOT_LOADED, "A part that a reference to another part names is not loaded."},
    {XREF_ERR_TARGET_GONE, "The object that a reference to another part names is no longer there."},
    {0, nullptr}};

// Admits only one value stored in place, neither a list nor an array, of one of two kinds. The
// default kind2 matches nothing, because a kind holds just the low 16 bits of the type code.
// Callers rely on this before they cast the member address to a C++ type.
const AttributeInfo* single(const Object* o, const AttributeId& id, const char* op, unsigned int kind,
                            unsigned int kind2 = 0xFFFFFFFFu) {
    const AttributeInfo* a = CheckedAttribute(o, id, op);
    if (a->list || a->elements != 1 || (a->kind != kind && a->kind != kind2))
        RaiseOm(OM_ERR_BAD_ATTRIBUTE, "%s: attribute %s of class %s has type 0x%x", op, a->name.c_str(),
                a->owner->name.c_str(), a->typeCode);
    return a;
}

}  // namespace

// A value a reference attribute may hold: a live object of one of the
// referenced classes that are registered (names of classes this session does
// not know are not checked).
void CheckReferenceTarget(const AttributeInfo* a, const Object* value) {
    // Null is a valid value and clears the reference.
    if (!value) return;
    // Staged objects are refused as well as deleted ones.
    if (Internal::state(value) != STATE_ALIVE) ThrowBadObjectError(value, "live object");
    if (ClassOf(value)->kind == ClassKind::List) RaiseOm(OM_ERR_WRONG_CLASS, "A list cannot be referenced");
    if (a->referencedClasses.empty()) return;
    bool anyKnown = false;
    for (const std::string& name : a->referencedClasses) {
        int id = OM_ask_class_id(name.c_str());
        // If one of two names is registered, the value must belong to that class or a subclass of
        // it; if neither is, anyKnown stays false and the value passes.
        if (!id) continue;
        anyKnown = true;
        if (IsSubClass(value->GetClassId(), id)) return;
    }
    if (anyKnown)
        RaiseOm(OM_ERR_WRONG_CLASS, "Attribute %s of class %s cannot refer to an object of class %s", a->name.c_str(),
                a->owner->name.c_str(), OM_ask_class_name(value->GetClassId()));
}

// Tags get the same checks as pointers once resolved. A tag that no longer leads to an object
// raises its own error, while NULL_TAG passes and clears the reference.
void CheckTagTarget(const AttributeInfo* a, tag_t value) {
    if (value == NULL_TAG) return;
    Object* o = TAG_ask_pointer_of_tag(value);
    if (!o) ThrowDeletedTagError(value, "object");
    CheckReferenceTarget(a, o);
}

namespace {

// Writes the limits for error messages: an integer attribute with minimum 0 and no maximum gives
// "[0, inf]".
std::string rangeText(const AttributeInfo* a) {
    std::string lo = a->hasMinimum ? (a->kind == OM_TYPE_REAL ? FormatC("%g", a->realMinimum)
                                                              : FormatC("%d", a->intMinimum))
                                   : std::string("-inf");
    std::string hi = a->hasMaximum ? (a->kind == OM_TYPE_REAL ? FormatC("%g", a->realMaximum)
                                                              : FormatC("%d", a->intMaximum))
                                   : std::string("inf");
    return "[" + lo + ", " + hi + "]";
}

// Both limits are inclusive: with 0 and 10 set, 10 passes and 11 fails. Integer limits are
// compared as doubles, which hold an int exactly. A limit counts only when its flag is set.
bool inRange(const AttributeInfo* a, double v) {
    double lo = a->kind == OM_TYPE_REAL ? a->realMinimum : a->intMinimum;
    double hi = a->kind == OM_TYPE_REAL ? a->realMaximum : a->intMaximum;
    return !(a->hasMinimum && v < lo) && !(a->hasMaximum && v > hi);
}

}  // namespace

void RaiseOm(int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = VFormatC(format, args);
    // The argument list must be closed before raising, since control does not come back from the
    // next call.
    va_end(args);
    ERROR_raise(__FILE__, __LINE__, code, text.c_str());
}

// Must run before errors with these codes can be decoded into the texts of kOmErrors, whose zero
// entry ends the table.
void RegisterOmErrors() { ERROR_register_decoder_fn(OM_ERROR_BASE, 1000, ERROR_decode_in_table, kOmErrors); }

// The identifier is tested first because the later messages use its name and owner, then the
// object, then its class. An attribute declared by a superclass is accepted for objects of its
// subclasses.
const AttributeInfo* CheckedAttribute(const Object* object, const AttributeId& attribute, const char* operation) {
    const AttributeInfo* a = attribute.GetInfo();
    if (!a) RaiseOm(OM_ERR_BAD_ATTRIBUTE, "%s: the attribute identifier is not registered", operation);
    if (!object || Internal::state(object) != STATE_ALIVE) ThrowBadObjectError(object, "live object");
    const ClassInfo* c = ClassOf(object);
    if (!c || !IsSubClassInfo(c, a->owner))
        RaiseOm(OM_ERR_BAD_ATTRIBUTE, "%s: an object of class %s has no attribute %s of class %s", operation,
                OM_ask_class_name(object->GetClassId()), a->name.c_str(), a->owner->name.c_str());
    return a;
}

// The result holds its own copy of the characters, to be released with OM__delete_string. Null
// stays null.
String OM_create_string(const char* chars) {
    String s;
    Internal::chars(s) = CopyChars(chars);
    return s;
}

void OM__delete_string(String string) { FreeChars(Internal::chars(string)); }

Utf8String OM_create_utf8_string(const char* utf8) {
    Utf8String s;
    Internal::chars(s) = CopyChars(utf8);
    return s;
}

void OM__delete_utf8_string(Utf8String string) { FreeChars(Internal::chars(string)); }

// Call this before changing members directly, because the undo log takes the state as it stands at
// the call.
void OM__log(Object* object) {
    if (!object) ThrowBadObjectError(object, "object");
    LogObject(object);
}

void OM_set_int(Object* object, const AttributeId& attribute, int value) {
    const AttributeInfo* a = single(object, attribute, "OM_set_int", OM_TYPE_INTEGER, OM_TYPE_KI_TAG);
    // The range test comes before logging, so a rejected value neither adds an undo entry nor
    // touches the member.
    if (!inRange(a, value)) ThrowAttributeOutOfRange(attribute, value);
    LogObject(object);
    *Member<int>(object, a) = value;
}

void OM_set_double(Object* object, const AttributeId& attribute, double value) {
    const AttributeInfo* a = single(object, attribute, "OM_set_double", OM_TYPE_REAL);
    if (!inRange(a, value)) ThrowAttributeOutOfRange(attribute, value);
    LogObject(object);
    *Member<double>(object, a) = value;
}

void OM_set_logical(Object* object, const AttributeId& attribute, bool value) {
    const AttributeInfo* a = single(object, attribute, "OM_set_logical", OM_TYPE_LOGICAL);
    LogObject(object);
    *Member<bool>(object, a) = value;
}

void OM_set_tag(Object* object, const AttributeId& attribute, tag_t value) {
    SetReferencedObject(object, attribute, value);
}

void OM_set_reals(Object* object, const AttributeId& attribute, int count, const double* values) {
    const AttributeInfo* a = CheckedAttribute(object, attribute, "OM_set_reals");
    // The count must equal the declared element count, since the copy below replaces the whole
    // array. A null pointer is refused for any count but zero.
    if (a->kind != OM_TYPE_REAL || a->list || a->elements != count || (count && !values))
        RaiseOm(OM_ERR_BAD_ATTRIBUTE, "OM_set_reals: attribute %s of class %s does not hold %d reals in place",
                a->name.c_str(), a->owner->name.c_str(), count);
    LogObject(object);
    std::memcpy(Member<double>(object, a), values, sizeof(double) * static_cast<std::size_t>(count));
}

void OM_set_string(Object* object, const AttributeId& attribute, const char* value) {
    const AttributeInfo* a = single(object, attribute, "OM_set_string", OM_TYPE_STRING);
    char*& chars = *Member<char*>(object, a);
    // The copy is taken before the old characters are freed, so value may point into the
    // attribute's current string.
    char* copy = CopyChars(value);
    char* old = chars;
    // Logging must come while the member still holds the old characters, as the undo state copies
    // them.
    LogObject(object);
    chars = copy;
    FreeChars(old);
}

void OM_set_text(Object* object, const AttributeId& attribute, const TEXT_s* text) {
    const AttributeInfo* a = single(object, attribute, "OM_set_text", OM_TYPE_TEXT);
    char*& chars = *Member<char*>(object, a);
    // A null text stores a null pointer, which OM_ask_string reads back as an empty string.
    char* copy = CopyChars(text ? TEXT_ask_utf8(text) : nullptr);
    char* old = chars;
    LogObject(object);
    chars = copy;
    FreeChars(old);
}

int OM_ask_int(const Object* object, const AttributeId& attribute) {
    return *Member<int>(object, single(object, attribute, "OM_ask_int", OM_TYPE_INTEGER, OM_TYPE_KI_TAG));
}

double OM_ask_double(const Object* object, const AttributeId& attribute) {
    return *Member<double>(object, single(object, attribute, "OM_ask_double", OM_TYPE_REAL));
}

bool OM_ask_logical(const Object* object, const AttributeId& attribute) {
    return *Member<bool>(object, single(object, attribute, "OM_ask_logical", OM_TYPE_LOGICAL));
}

tag_t OM_ask_tag(const Object* object, const AttributeId& attribute) {
    return *Member<tag_t>(object, single(object, attribute, "OM_ask_tag", OM_TYPE_TAG));
}

Object* OM_ask_object(const Object* object, const AttributeId& attribute) {
    return *Member<Object*>(object, single(object, attribute, "OM_ask_object", OM_TYPE_OBJECT));
}

// The search climbs from the class to its superclasses, so the most derived attribute of that name
// wins. An unknown class, a null name or no match gives null.
const AttributeId* OM_find_attribute(int classId, const char* name) {
    const ClassInfo* c = FindClass(classId);
    if (!c || !name) return nullptr;
    for (; c; c = c->super)
        for (const AttributeInfo& a : c->own)
            if (a.name == name) return a.id;
    return nullptr;
}

void OM_set_text(Object* object, const AttributeId& attribute, const std::string& utf8) {
    // This text only borrows the buffer of utf8 for the call. The cast is harmless because the
    // overload called next copies the characters.
    TEXT_s text{const_cast<char*>(utf8.c_str()), utf8.size()};
    OM_set_text(object, attribute, &text);
}

// The pointer refers to the object's own storage, and setting the attribute again frees it; copy
// the text to keep it longer.
const char* OM_ask_string(const Object* object, const AttributeId& attribute) {
    const char* s = *Member<char*>(object, single(object, attribute, "OM_ask_string", OM_TYPE_STRING, OM_TYPE_TEXT));
    return s ? s : "";
}

void SetReferencedObject(Object* object, const AttributeId& attribute, Object* value) {
    const AttributeInfo* a = single(object, attribute, "SetReferencedObject", OM_TYPE_OBJECT);
    // An owning attribute takes the other path, which also deals with the sub-object being
    // replaced.
    if (a->subObject) return SetReferencedSubObject(object, attribute, value);
    CheckReferenceTarget(a, value);
    LogObject(object);
    *Member<Object*>(object, a) = value;
    // The back link lets the deletion of the target find this holder and clear its reference.
    if (value) AddBackLink(Internal::tag(value), object);
}

void SetReferencedObject(Object* object, const AttributeId& attribute, tag_t value) {
    const AttributeInfo* a = single(object, attribute, "SetReferencedObject", OM_TYPE_TAG);
    CheckTagTarget(a, value);
    LogObject(object);
    *Member<tag_t>(object, a) = value;
    // Only two-way tags are tracked; a one-way tag is stored without its target knowing the
    // holder.
    if (a->twoWay) AddBackLink(value, object);
}

void SetReferencedObject(Object* object, const AttributeId& attribute, int index, tag_t value) {
    const AttributeInfo* a = CheckedAttribute(object, attribute, "SetReferencedObject");
    if (a->kind != OM_TYPE_TAG || a->list)
        RaiseOm(OM_ERR_BAD_ATTRIBUTE, "SetReferencedObject: attribute %s of class %s is not a tag array",
                a->name.c_str(), a->owner->name.c_str());
    // The unsigned cast rejects negative indexes in the same comparison: -1 becomes 4294967295,
    // above any element count.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(a->elements)) ThrowIndexOutOfRange(index, 0, a->elements);
    CheckTagTarget(a, value);
    LogObject(object);
    Member<tag_t>(object, a)[index] = value;
    if (a->twoWay) AddBackLink(value, object);
}

void SetReferencedSubObject(Object* object, const AttributeId& attribute, Object* value) {
    const AttributeInfo* a = single(object, attribute, "SetReferencedSubObject", OM_TYPE_OBJECT);
    CheckReferenceTarget(a, value);
    // Ownership must stay free of cycles, as the walk to the top owner and deep copying follow it.
    if (value == object) RaiseOm(OM_ERR_BAD_OBJECT, "An object cannot own itself");
    LogObject(object);
    Object*& member = *Member<Object*>(object, a);
    Object* old = member;
    member = value;
    if (value) AddBackLink(Internal::tag(value), object);
    // The member already holds the new value here, so the check whether the owner still holds the
    // old sub-object sees the final state. Storing the same value again drops nothing.
    if (old && old != value) DropSubObjectIfUnheld(object, old);
}

// Detaches the sub-object without deleting it, so the caller takes over responsibility for it. The
// result is null if the attribute was empty.
Object* ReleaseSubObject(Object* object, const AttributeId& attribute) {
    const AttributeInfo* a = single(object, attribute, "ReleaseSubObject", OM_TYPE_OBJECT);
    if (!a->subObject) RaiseOm(OM_ERR_BAD_OBJECT, "ReleaseSubObject needs an owning attribute");
    LogObject(object);
    Object*& member = *Member<Object*>(object, a);
    Object* old = member;
    member = nullptr;
    return old;
}

void ThrowIndexOutOfRange(int index, int low, int high) {
    RaiseOm(OM_ERR_INDEX_OUT_OF_RANGE, "Index %d is out of range [%d, %d]", index, low, high);
}

// Tests a value without raising. An unregistered attribute has no known limits, so any value
// passes.
bool CheckAttributeValue(const AttributeId& attribute, int value) {
    const AttributeInfo* a = attribute.GetInfo();
    return !a || inRange(a, value);
}

bool CheckAttributeValue(const AttributeId& attribute, double value) {
    const AttributeInfo* a = attribute.GetInfo();
    return !a || inRange(a, value);
}

// Works without a registered attribute too, putting placeholders in the message, because it must
// not fail while reporting another error.
void ThrowAttributeOutOfRange(const AttributeId& attribute, int value) {
    const AttributeInfo* a = attribute.GetInfo();
    RaiseOm(OM_ERR_ATTRIBUTE_OUT_OF_RANGE, "Value %d of attribute %s of class %s is outside %s", value,
            a ? a->name.c_str() : "?", a ? a->owner->name.c_str() : "?", a ? rangeText(a).c_str() : "its range");
}

void ThrowAttributeOutOfRange(const AttributeId& attribute, double value) {
    const AttributeInfo* a = attribute.GetInfo();
    RaiseOm(OM_ERR_ATTRIBUTE_OUT_OF_RANGE, "Value %g of attribute %s of class %s is outside %s", value,
            a ? a->name.c_str() : "?", a ? a->owner->name.c_str() : "?", a ? rangeText(a).c_str() : "its range");
}

}  // namespace OM
}  // namespace Vemo
