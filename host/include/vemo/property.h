// The host's property registry: typed property values, property lists, and
// the property owners through which the host reads and writes the properties
// of an automation object by name.
//
// One owner is registered per automation class with the mapper, together
// with the name of the class's automation superclass. An owner answers for
// the properties its class declares and hands every other name to the owner
// of the superclass. The host's own owners end every chain: "TaggedObject"
// raises JAM_ERR_UNKNOWN_PROPERTY for a name nobody knows.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vemo/math.h"
#include "vemo/text.h"
#include "vemo/types.h"

namespace Vemo {
namespace Property {

enum class Kind { Subobject, Enum, UtfString, Logical, Integer, Double, Tag, String, Point, Vector };

// A property value. The getters of another kind than the value's raise
// JAM_ERR_WRONG_VALUE_KIND (an integer written to an enumeration property,
// a text to a logical one).
class Value {
public:
    virtual ~Value();
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    virtual Kind GetKind() const = 0;
    const char* KindName() const;

    virtual int GetEnum() const;
    virtual bool GetLogical() const;
    virtual int GetInteger() const;
    virtual double GetDouble() const;
    virtual tag_t GetTag() const;
    virtual const TEXT_s* GetTextString() const;
    virtual const std::string& GetString() const;
    virtual Math::Point3 GetPoint() const;
    virtual Math::Vector3 GetVector() const;
    virtual void* GetSubobject() const;

    virtual void SetSubobject(void* object);
    virtual void SetTag(tag_t tag);
    // Keeps a copy of the text; null stores no text.
    virtual void SetTextString(const TEXT_s* text);

    // The value as a journal writes it.
    virtual std::string ToText() const = 0;
    // Takes the value from its journal text; raises JAM_ERR_WRONG_VALUE_KIND
    // for a text of another kind and JAM_ERR_UNKNOWN_ENUM_MEMBER for an
    // enumeration member that does not exist.
    virtual void SetFromText(const char* text);

    // Values live in the host's memory for C++ objects.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

protected:
    Value() = default;
    [[noreturn]] void WrongKind(const char* wanted) const;
};

class Subobject : public Value {
public:
    Subobject() = default;
    Kind GetKind() const override { return Kind::Subobject; }
    void* GetSubobject() const override { return m_object; }
    void SetSubobject(void* object) override { m_object = object; }
    void SetClassName(const char* className) { m_class = className ? className : ""; }
    const std::string& GetClassName() const { return m_class; }
    std::string ToText() const override;

private:
    void* m_object = nullptr;
    std::string m_class;
};

class Enum : public Value {
public:
    typedef std::vector<std::string> StringVector;
    typedef std::map<std::string, int> EnumMap;
    // A new vector of the names of a comma-separated member list.
    static StringVector* CreateStringVector(const char* members);
    // A new map from member name to value; one value per member, in order.
    static EnumMap* CreateEnumMap(const StringVector* members, const int* values);

    Enum(const EnumMap* map, const StringVector* members) : m_map(map), m_members(members) {}
    Kind GetKind() const override { return Kind::Enum; }
    int GetEnum() const override { return m_value; }
    void SetValue(int value) { m_value = value; }
    // The member name of the value; "" when no member has it.
    std::string GetMemberName() const;
    const StringVector* GetMembers() const { return m_members; }
    std::string ToText() const override;
    void SetFromText(const char* text) override;

private:
    const EnumMap* m_map;
    const StringVector* m_members;
    int m_value = 0;
};

class UtfString : public Value {
public:
    UtfString() = default;
    ~UtfString() override;
    Kind GetKind() const override { return Kind::UtfString; }
    const TEXT_s* GetTextString() const override { return m_text; }
    void SetTextString(const TEXT_s* text) override;
    std::string ToText() const override;
    void SetFromText(const char* text) override;

private:
    TEXT_s* m_text = nullptr;
};

class Logical : public Value {
public:
    Kind GetKind() const override { return Kind::Logical; }
    bool GetLogical() const override { return m_value; }
    void SetValue(bool value) { m_value = value; }
    std::string ToText() const override { return m_value ? "true" : "false"; }
    void SetFromText(const char* text) override;

private:
    bool m_value = false;
};

class Integer : public Value {
public:
    Kind GetKind() const override { return Kind::Integer; }
    int GetInteger() const override { return m_value; }
    void SetValue(int value) { m_value = value; }
    std::string ToText() const override;
    void SetFromText(const char* text) override;

private:
    int m_value = 0;
};

class Double : public Value {
public:
    Kind GetKind() const override { return Kind::Double; }
    double GetDouble() const override { return m_value; }
    void SetValue(double value) { m_value = value; }
    std::string ToText() const override;
    void SetFromText(const char* text) override;

private:
    double m_value = 0.0;
};

class Tag : public Value {
public:
    Kind GetKind() const override { return Kind::Tag; }
    tag_t GetTag() const override { return m_tag; }
    void SetTag(tag_t tag) override { m_tag = tag; }
    std::string ToText() const override;
    void SetFromText(const char* text) override;

private:
    tag_t m_tag = NULL_TAG;
};

class String : public Value {
public:
    Kind GetKind() const override { return Kind::String; }
    const std::string& GetString() const override { return m_value; }
    // Null stores the empty string.
    void SetValue(const char* value) { m_value = value ? value : ""; }
    std::string ToText() const override;
    void SetFromText(const char* text) override;

private:
    std::string m_value;
};

class Point : public Value {
public:
    Kind GetKind() const override { return Kind::Point; }
    Math::Point3 GetPoint() const override { return m_value; }
    void SetValue(const Math::Point3& value) { m_value = value; }
    std::string ToText() const override;
    void SetFromText(const char* text) override;

private:
    Math::Point3 m_value;
};

class Vector : public Value {
public:
    Kind GetKind() const override { return Kind::Vector; }
    Math::Vector3 GetVector() const override { return m_value; }
    void SetValue(const Math::Vector3& value) { m_value = value; }
    std::string ToText() const override;
    void SetFromText(const char* text) override;

private:
    Math::Vector3 m_value;
};

// Named values. The list owns what it holds.
class List {
public:
    List() = default;
    ~List();
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    // Stores the value under the name, replacing (and deleting) what was
    // there; returns 0.
    int SetValue(const char* name, Value* value);
    // The value stored under the name; null when none.
    Value* GetProperty(const char* name) const;
    std::vector<std::string> GetNames() const;

private:
    std::vector<std::pair<std::string, Value*>> m_values;
};

// The base of property owners. The four operations of a class's owner take
// the automation object (a pointer; the owners compare it with null and
// hand it on).
class Owner {
public:
    virtual ~Owner();
    virtual int GetProperties(void* object, List& list) = 0;
    virtual int SetProperties(void* object, List& list) = 0;
    virtual Value* GetProperty(void* object, const char* name) = 0;
    virtual int SetProperty(void* object, const char* name, Value* value) = 0;

protected:
    Owner() = default;
};

// Reads and writes a property of an object of an automation class through
// its owner (the class's own, else that of its nearest superclass or
// template class that has one). Raises JAM_ERR_NO_PROPERTY_OWNER when none.
Value* GetPropertyOf(void* object, const char* className, const char* name);
int SetPropertyOf(void* object, const char* className, const char* name, Value* value);
// Sets a property from its journal text: reads the current value to learn
// the kind, parses the text into it and writes it.
void SetPropertyFromText(void* object, const char* className, const char* name, const char* text);
// "Property" or "Property.Sub": the path's last property of the sub-object
// the first one yields.
void SetPropertyByPath(void* object, const char* className, const char* path, const char* text);

// Raises the code a property's set operation returned, with the text of the
// error that ended the operation's call: the user reads what the setter
// said. A setter that returned its code without raising gets the code's
// message.
[[noreturn]] void RaiseSetFailure(const char* file, int line, int code);

}  // namespace Property

namespace JAM {

class PropertyMapper {
public:
    // Records the owner of a class and the name of the class's superclass.
    static void RegisterPropertyOwner(const char* className, const char* superclassName, Property::Owner* owner);
    // The owner registered for the superclass that `owner` named. Never
    // null: a superclass without an owner gets a stand-in that raises
    // JAM_ERR_NO_PROPERTY_OWNER, so that an owner forwarding a name cannot
    // crash the host.
    static Property::Owner* GetSuperclassOwner(const Property::Owner* owner);
    // The owner of a class itself; null when none is registered.
    static Property::Owner* GetOwner(const char* className);
    // The owner that answers for the class: its own or the nearest
    // superclass's (automation superclasses, then a template's template).
    static Property::Owner* FindOwner(const char* className);
    static std::string GetSuperclassName(const char* className);
};

// The host's base of owners: forwards everything to the superclass owner.
class TaggedObjectPropertyOwner : public Property::Owner {
public:
    ~TaggedObjectPropertyOwner() override;
    int GetProperties(void* object, Property::List& list) override;
    int SetProperties(void* object, Property::List& list) override;
    Property::Value* GetProperty(void* object, const char* name) override;
    int SetProperty(void* object, const char* name, Property::Value* value) override;

protected:
    TaggedObjectPropertyOwner() = default;
};

}  // namespace JAM
}  // namespace Vemo

// 0 when the two strings are equal without regard to letter case.
int STR_compare_i(const char* a, const char* b);
