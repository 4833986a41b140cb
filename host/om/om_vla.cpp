// List objects of list attributes: creation on first length, growth and
// shrinking, element setters.
#include <cstdlib>

#include "om_internal.h"

namespace Vemo {
namespace OM {

namespace {

// Keeps the elements of a list attribute in a separate object, reached through a pointer member of
// its owner. OM_vset_array_length makes that object on the first non-zero length and passes on to
// ResizeList, which grows or shrinks the element array; the setters of the typed lists then fill
// single slots. LogObject saves the state as it stands when called, so ResizeList and the setters
// prepare a change before they touch an element. The counter rises in ConstructList and falls in
// FreeList.
std::size_t g_listCount = 0;

std::size_t elementSize(const VariableObject* list) {
    return Internal::attribute(const_cast<VariableObject*>(list))->elementSize;
}

bool holdsStrings(VariableObject* list) { return Internal::attribute(list)->isString(); }

char*& stringAt(VariableObject* list, int index) { return static_cast<char**>(Internal::data(list))[index]; }

// Doubles the capacity, with 4 as the least: 5 elements in room for 4 give 8, but 20 in room for 8
// give 20, as 16 is too few. Array and capacity are replaced after the allocation succeeded, so a
// failure leaves the list as it was. Pointers into the old array are invalid afterwards.
void reserve(VariableObject* list, int length) {
    int& capacity = Internal::capacity(list);
    if (length <= capacity) return;
    int grown = capacity < 4 ? 4 : capacity * 2;
    if (grown < length) grown = length;
    void* data = std::realloc(Internal::data(list), elementSize(list) * static_cast<std::size_t>(grown));
    if (!data) RaiseOm(OM_ERR_BAD_OBJECT, "Out of memory growing a list to %d elements", length);
    Internal::data(list) = data;
    capacity = grown;
}

void checkAttribute(VariableObject* list, const AttributeId& attribute, const char* op) {
    if (attribute.GetInfo() != Internal::attribute(list))
        RaiseOm(OM_ERR_BAD_ATTRIBUTE, "%s: the list does not belong to attribute %s", op, attribute.GetName());
}

}  // namespace

VariableObject::~VariableObject() = default;

void VariableObject::ThrowIndexOutOfRange(int index) const {
    OM::ThrowIndexOutOfRange(index, 0, m_count - 1);
}

// The index is checked first, so a bad one leaves no record behind. What gets saved is the whole
// list, not the one element, and once per epoch.
void VariableObject::PrepareElementChange(int index) {
    if (!InRange(index)) ThrowIndexOutOfRange(index);
    LogObject(this);
}

VariableObject* ListOf(const Object* object, const AttributeInfo* a) { return *Member<VariableObject*>(object, a); }

VariableObject* ConstructList(Object* owner, const AttributeInfo* a) {
    ClassInfo* c = FindClass(a->listClassId);
    void* memory = AllocateObject(ObjectSize(c));
    auto* list = static_cast<VariableObject*>(c->create(memory, c->id, nullptr));
    Internal::owner(list) = owner;
    Internal::attribute(list) = a;
    Internal::state(list) = Internal::state(owner);
    // Changes to the list are counted against its own partition field, so it has to match the
    // owner's.
    Internal::partition(list) = Internal::partition(owner);
    ++g_listCount;
    *Member<VariableObject*>(owner, a) = list;
    return list;
}

VariableObject* CreateList(Object* owner, const AttributeInfo* a) {
    // The owner is recorded before its list pointer changes. LogCreated has to follow
    // ConstructList, since it reads the list's owner and partition.
    LogObject(owner);
    VariableObject* list = ConstructList(owner, a);
    LogCreated(list);
    return list;
}

void ResizeList(VariableObject* list, int length) {
    int count = list->GetCount();
    if (length == count) return;
    LogObject(list);
    const AttributeInfo* a = Internal::attribute(list);
    // Sub-objects cut off the end are gathered here and dropped after the count is lowered, so
    // that by then they lie outside the list. Shrinking keeps the array and its capacity.
    std::vector<Object*> dropped;
    if (length < count) {
        for (int i = length; i < count; ++i) {
            if (holdsStrings(list)) {
                FreeChars(stringAt(list, i));
            } else if (a->subObject) {
                if (Object* sub = static_cast<Object**>(Internal::data(list))[i]) dropped.push_back(sub);
            }
        }
    } else {
        reserve(list, length);
        // realloc leaves new bytes undefined, and slots given up by an earlier shrink still hold
        // old pointers, so the added range is cleared. Going from 3 to 5 elements of 8 bytes
        // zeroes bytes 24 to 39.
        std::memset(static_cast<char*>(Internal::data(list)) + elementSize(list) * static_cast<std::size_t>(count), 0,
                    elementSize(list) * static_cast<std::size_t>(length - count));
    }
    Internal::count(list) = length;
    Object* owner = Internal::owner(list);
    for (Object* sub : dropped) DropSubObjectIfUnheld(owner, sub);
}

void FreeList(VariableObject* list) {
    if (holdsStrings(list))
        for (int i = 0; i < list->GetCount(); ++i) FreeChars(stringAt(list, i));
    std::free(Internal::data(list));
    Object* owner = Internal::owner(list);
    VariableObject*& member = *Member<VariableObject*>(owner, Internal::attribute(list));
    // An owner that already points at another list keeps it.
    if (member == list) member = nullptr;
    --g_listCount;
    // Taken while the object still exists, since its class cannot be asked for after the
    // destructor.
    std::size_t size = ObjectSize(ClassOf(list));
    static_cast<Object*>(list)->~Object();
    ReleaseObject(list, size);
}

std::size_t OM_ask_list_object_count() { return g_listCount; }

void OM_vset_array_length(Object* object, const AttributeId& attribute, int length, int dimension) {
    const AttributeInfo* a = CheckedAttribute(object, attribute, "OM_vset_array_length");
    if (!a->list)
        RaiseOm(OM_ERR_BAD_ATTRIBUTE, "OM_vset_array_length: attribute %s of class %s is not a list", a->name.c_str(),
                a->owner->name.c_str());
    if (dimension != 0) RaiseOm(OM_ERR_BAD_ATTRIBUTE, "OM_vset_array_length: lists have one dimension");
    if (length < 0) RaiseOm(OM_ERR_INDEX_OUT_OF_RANGE, "A list cannot have %d elements", length);
    VariableObject* list = ListOf(object, a);
    if (!list) {
        // An absent list already reads as length 0, so no object is made for it. An existing list
        // set to 0 stays in place, empty.
        if (length == 0) return;
        list = CreateList(object, a);
    }
    ResizeList(list, length);
}

void OM_set_array_length(Object* object, const AttributeId& attribute, int length) {
    OM_vset_array_length(object, attribute, length, 0);
}

int OM_vask_array_length(const Object* object, const AttributeId& attribute, int dimension) {
    const AttributeInfo* a = CheckedAttribute(object, attribute, "OM_vask_array_length");
    if (!a->list || dimension != 0)
        RaiseOm(OM_ERR_BAD_ATTRIBUTE, "OM_vask_array_length: attribute %s of class %s is not a list", a->name.c_str(),
                a->owner->name.c_str());
    VariableObject* list = ListOf(object, a);
    return list ? list->GetCount() : 0;
}

namespace {

// Strings and texts are held alike: one owned character array an element.
const char* stringValue(const VariableObject* list, int index, const char* const* data) {
    // As unsigned, -1 becomes 4294967295, so one comparison refuses both negative and too large
    // indexes.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(list->GetCount())) list->ThrowIndexOutOfRange(index);
    return data[index] ? data[index] : "";
}

void setString(VariableObject* list, int index, const char* value) {
    Internal::prepareElementChange(list, index);
    char*& slot = stringAt(list, index);
    char* old = slot;
    // Copied before the old string is freed, because value may point at that very string, as when
    // a slot is set to its own GetValue result.
    slot = CopyChars(value);
    FreeChars(old);
}

}  // namespace

const char* StringVla::GetValue(int index) const {
    return stringValue(this, index, static_cast<char* const*>(m_data));
}
void StringVla::SetValue(int index, const char* value) { setString(this, index, value); }
const char* Utf8StringVla::GetValue(int index) const {
    return stringValue(this, index, static_cast<char* const*>(m_data));
}
void Utf8StringVla::SetValue(int index, const char* utf8) { setString(this, index, utf8); }

void TagVla::SetOneWayTagValue(const AttributeId& attribute, int index, tag_t value) {
    checkAttribute(this, attribute, "SetOneWayTagValue");
    CheckTagTarget(Internal::attribute(this), value);
    PrepareElementChange(index);
    static_cast<tag_t*>(m_data)[index] = value;
}

void TagVla::SetTwoWayTagValue(const AttributeId& attribute, int index, tag_t value) {
    checkAttribute(this, attribute, "SetTwoWayTagValue");
    CheckTagTarget(Internal::attribute(this), value);
    PrepareElementChange(index);
    static_cast<tag_t*>(m_data)[index] = value;
    // The back link names the list's owner, not the list, as the object that refers to the value.
    AddBackLink(value, Internal::owner(this));
}

namespace {

// Checks and logs, but leaves the write to the caller. A null attribute skips the test that the
// list belongs to it. An owner may not stand in its own sub-object list, though this test lets it
// through for plain pointer lists.
void setPointer(PointerVla* list, const AttributeId* attribute, int index, Object* value, const char* op) {
    if (attribute) checkAttribute(list, *attribute, op);
    CheckReferenceTarget(Internal::attribute(list), value);
    if (value == Internal::owner(list) && Internal::attribute(list)->subObject)
        RaiseOm(OM_ERR_BAD_OBJECT, "An object cannot own itself");
    Internal::prepareElementChange(list, index);
}

}  // namespace

void PointerVla::SetOneWayPointerValue(const AttributeId& attribute, int index, Object* value) {
    setPointer(this, &attribute, index, value, "SetOneWayPointerValue");
    static_cast<Object**>(m_data)[index] = value;
    if (value) AddBackLink(Internal::tag(value), Internal::owner(this));
}

void PointerVla::SetTwoWayPointerValue(const AttributeId& attribute, int index, Object* value) {
    setPointer(this, &attribute, index, value, "SetTwoWayPointerValue");
    static_cast<Object**>(m_data)[index] = value;
    if (value) AddBackLink(Internal::tag(value), Internal::owner(this));
}

void PointerVla::SetSubObjectPointerValue(int index, Object* value) {
    setPointer(this, nullptr, index, value, "SetSubObjectPointerValue");
    Object*& slot = static_cast<Object**>(m_data)[index];
    Object* old = slot;
    slot = value;
    if (value) AddBackLink(Internal::tag(value), Internal::owner(this));
    // The slot already holds the new value, so it no longer counts as holding the old object.
    // Storing the same object again must not drop it, hence the comparison.
    if (old && old != value) DropSubObjectIfUnheld(Internal::owner(this), old);
}

}  // namespace OM
}  // namespace Vemo
