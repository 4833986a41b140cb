// Object manager: variable-length lists.
//
// A list attribute holds a pointer to a list object owned by the object; the
// pointer is null until the list is first given a length
// (OM_set_array_length), and such a list counts as empty. List objects are
// logged for undo by themselves: every setter below logs the list before it
// changes an element, unless the list's flags have OM_FLAG_NOT_LOGGED.
#pragma once
#include "vemo/om_attribute.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace OM {

class VariableObject : public Object {
public:
    int GetCount() const { return m_count; }
    // The owner and attribute the list belongs to.
    Object* GetOwner() const { return m_owner; }
    const AttributeInfo* GetAttribute() const { return m_attribute; }
    // The list's own index error: (index, 0, count - 1).
    [[noreturn]] void ThrowIndexOutOfRange(int index) const;

protected:
    VariableObject(int classId, void* context) : Object(classId, context) {}
    ~VariableObject() override;
    // Raises for an index not below the count, then logs the list.
    void PrepareElementChange(int index);
    bool InRange(int index) const { return static_cast<unsigned>(index) < static_cast<unsigned>(m_count); }

    void* m_data = nullptr;
    int m_count = 0;
    int m_capacity = 0;

private:
    friend class Internal;
    Object* m_owner = nullptr;
    const AttributeInfo* m_attribute = nullptr;
};

template <typename T>
class ValueVla : public VariableObject {
public:
    T GetValue(int index) const {
        if (!InRange(index)) ThrowIndexOutOfRange(index);
        return static_cast<const T*>(m_data)[index];
    }
    const T* GetValues() const { return static_cast<const T*>(m_data); }
    void SetValue(int index, T value) {
        PrepareElementChange(index);
        static_cast<T*>(m_data)[index] = value;
    }

protected:
    ValueVla(int classId, void* context) : VariableObject(classId, context) {}
};

class BoolVla : public ValueVla<bool> {
public:
    BoolVla(int classId, void* context) : ValueVla<bool>(classId, context) {}
};

class IntVla : public ValueVla<int> {
public:
    IntVla(int classId, void* context) : ValueVla<int>(classId, context) {}
};

// Reals; also the flat storage of point lists (three or two reals a point).
class DoubleVla : public ValueVla<double> {
public:
    DoubleVla(int classId, void* context) : ValueVla<double>(classId, context) {}
    // Direct access for callers that have logged the list themselves.
    double* GetWritableValues() { return static_cast<double*>(m_data); }
};

// Kernel entities (integer tags of the geometric kernel).
class KiTagVla : public ValueVla<int> {
public:
    KiTagVla(int classId, void* context) : ValueVla<int>(classId, context) {}
};

class StringVla : public VariableObject {
public:
    StringVla(int classId, void* context) : VariableObject(classId, context) {}
    // "" for an element that holds no string.
    const char* GetValue(int index) const;
    void SetValue(int index, const char* value);
};

class Utf8StringVla : public VariableObject {
public:
    Utf8StringVla(int classId, void* context) : VariableObject(classId, context) {}
    const char* GetValue(int index) const;
    void SetValue(int index, const char* utf8);
    void SetValue(int index, const UString& value) { SetValue(index, value.utf8_str()); }
};

// Tags of persistent objects. A two-way element is cleared when its object is
// deleted; a one-way element keeps the tag, which then resolves to null.
class TagVla : public VariableObject {
public:
    TagVla(int classId, void* context) : VariableObject(classId, context) {}
    tag_t GetValue(int index) const {
        if (!InRange(index)) ThrowIndexOutOfRange(index);
        return static_cast<const tag_t*>(m_data)[index];
    }
    const tag_t* GetValues() const { return static_cast<const tag_t*>(m_data); }
    void SetOneWayTagValue(const AttributeId& attribute, int index, tag_t value);
    void SetTwoWayTagValue(const AttributeId& attribute, int index, tag_t value);
};

// Object pointers. An element is cleared when its object is deleted; owned
// sub-objects are deleted with the list's owner.
class PointerVla : public VariableObject {
public:
    PointerVla(int classId, void* context) : VariableObject(classId, context) {}
    Object* GetValue(int index) const {
        if (!InRange(index)) ThrowIndexOutOfRange(index);
        return static_cast<Object* const*>(m_data)[index];
    }
    void SetOneWayPointerValue(const AttributeId& attribute, int index, Object* value);
    void SetTwoWayPointerValue(const AttributeId& attribute, int index, Object* value);
    // Stores an owned sub-object; the one it replaces is deleted unless the
    // owner still holds it.
    void SetSubObjectPointerValue(int index, Object* value);
};

extern int BoolVlaClassId;
extern int IntVlaClassId;
extern int DoubleVlaClassId;
extern int KiTagVlaClassId;
extern int StringVlaClassId;
extern int Utf8StringVlaClassId;
extern int TagVlaClassId;
extern int PointerVlaClassId;

// Sets the number of elements of a list attribute, creating the list on first
// use; new elements are zero, false, null or empty. For a real array of
// variable extent the length is the flat number of reals. `dimension` must
// be 0. A negative length raises.
void OM_vset_array_length(Object* object, const AttributeId& attribute, int length, int dimension);
void OM_set_array_length(Object* object, const AttributeId& attribute, int length);
// The flat length of a list attribute; 0 for a list never given a length.
int OM_vask_array_length(const Object* object, const AttributeId& attribute, int dimension);

}  // namespace OM
}  // namespace Vemo

using Vemo::OM::OM_set_array_length;
using Vemo::OM::OM_vask_array_length;
using Vemo::OM::OM_vset_array_length;
