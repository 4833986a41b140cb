// User attributes: titled values (text, integer, real with its unit, logical or
// date) attached to objects of
// a part, with a category. They are stored with the part and undone with it.
// A locked attribute cannot be deleted by the user; writing an attribute of
// the same title and type replaces the old one, locked or not.
#pragma once
#include <string>
#include <vector>

#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Attr {

enum Type { TYPE_INTEGER = 1, TYPE_REAL = 2, TYPE_STRING = 3, TYPE_BOOLEAN = 4, TYPE_DATE = 5 };

class Value {
public:
    Value() = default;
    explicit Value(const UString& text) : m_type(TYPE_STRING), m_string(text.str()) {}
    explicit Value(int value) : m_type(TYPE_INTEGER), m_integer(value) {}
    explicit Value(double value) : m_type(TYPE_REAL), m_real(value) {}

    // A logical value, and a date written as its text ("2026-12-13").
    static Value Boolean(bool value) {
        Value v;
        v.m_type = TYPE_BOOLEAN;
        v.m_integer = value ? 1 : 0;
        return v;
    }
    static Value Date(const UString& text) {
        Value v(text);
        v.m_type = TYPE_DATE;
        return v;
    }

    Type GetType() const { return m_type; }
    bool GetLogical() const { return m_integer != 0; }
    // The unit of a real ("mm", "kg"... as expressions name them); "" for none.
    void SetUnit(const UString& unit) { m_unit = unit.str(); }
    UString GetUnit() const { return UString(m_unit); }
    UString GetString() const { return UString(m_string); }
    int GetInteger() const { return m_integer; }
    double GetReal() const { return m_real; }

    // A value written locked stays locked; SetLockedNow makes the lock part
    // of this very write (the only way this host applies locks).
    void SetLocked(bool locked) { m_locked = locked; }
    void SetLockedNow() { m_lockNow = true; }
    bool IsLocked() const { return m_locked && m_lockNow; }

private:
    Type m_type = TYPE_STRING;
    std::string m_string;
    int m_integer = 0;
    double m_real = 0.0;
    std::string m_unit;
    bool m_locked = false;
    bool m_lockNow = false;
};

struct UserAttribute {
    UString category;
    UString title;
    Value value;
    bool locked = false;
};

// Raise PART_ERR_NOT_IN_PART for an object of no part.
void SetUserAttribute(tag_t object, const char* category, const char* title, const Value& value);
// The attribute of that title and type; false when there is none.
bool GetUserAttribute(tag_t object, const char* title, Type type, UserAttribute* out);
bool HasUserAttribute(tag_t object, const char* title, Type type);
// Raises PART_ERR_LOCKED_ATTRIBUTE for a locked one; false when there is none.
bool DeleteUserAttribute(tag_t object, const char* title, Type type);
std::vector<UserAttribute> GetUserAttributes(tag_t object);

}  // namespace Attr
}  // namespace Vemo

// Copies every user attribute of one object onto another (replacing those of
// the same title and type); the copies remember the object they came from.
void Attr_CopyUserAttributes(tag_t from, tag_t to);
// The object's attributes forget where they were copied from.
void Attr_RemoveUserAttributeSourceReference(tag_t object);
// The object a copied attribute came from (NULL_TAG for attributes written
// directly).
tag_t Attr_AskUserAttributeSource(tag_t object, const char* title, Vemo::Attr::Type type);

// The part attributes (the part's own user attributes) a save kept in a part
// file, in their order, read without loading the part. A part file saved
// before they were kept beside the objects is loaded for the reading and
// closed again (the loaded part is read when that file is loaded already).
// Raises ERROR_FILE_NOT_FOUND for a missing file and PART_ERR_NOT_A_PART_FILE
// for another file or another format.
std::vector<Vemo::Attr::UserAttribute> PART_ask_part_attrs_in_file(const char* path);
