// Property values, lists, the property mapper and the host's own owners.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "jam_internal.h"
#include "vemo/cformat.h"
#include "vemo/om.h"
#include "vemo/property.h"

int STR_compare_i(const char* a, const char* b) {
    // Two nulls are equal, and a null sorts before any string, even an empty one.
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    for (;; ++a, ++b) {
        // tolower is undefined for negative arguments, so a plain char above 127 must pass through
        // unsigned char first.
        int ca = std::tolower(static_cast<unsigned char>(*a));
        int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
}

namespace Vemo {
namespace Property {

using JAM::Internal::Raise;

namespace {

// Strips spaces and tabs at both ends, but not line breaks: " 12 " has b = 1 and e = 2, which
// yields "12". Null and all-blank text both become the empty string.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    std::size_t b = s.find_first_not_of(" \t");
    std::size_t e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The whole string must be one number; a trailing character or a range error fails, and *out is
// then left as it was.
bool parseDouble(const std::string& s, double* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = Vemo::StrtodC(s.c_str(), &end);
    if (!end || *end || errno == ERANGE) return false;
    *out = v;
    return true;
}

bool parseInt(const std::string& s, int* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    // Where long has 64 bits, "3000000000" parses without ERANGE, so the int limits need their own
    // test before the cast.
    if (!end || *end || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

// "(x, y, z)" or "x y z" or "x, y, z".
bool parseTriple(const std::string& s, double v[3]) {
    std::string t = s;
    if (!t.empty() && t.front() == '(') {
        // A lone "(" fails here as well, since its last character is not ")"; the size below is
        // thus at least 2 and the subtraction cannot wrap.
        if (t.back() != ')') return false;
        t = t.substr(1, t.size() - 2);
    }
    // Commas simply become blanks, so "(1, 2, 3)" is read as "1  2  3".
    for (char& c : t)
        if (c == ',') c = ' ';
    const char* p = t.c_str();
    for (int i = 0; i < 3; ++i) {
        while (*p == ' ' || *p == '\t') ++p;
        char* end = nullptr;
        v[i] = Vemo::StrtodC(p, &end);
        // An unmoved end means that no number was found, as for the third value of "1 2".
        // Infinities and NaN are refused too.
        if (end == p || !std::isfinite(v[i])) return false;
        p = end;
    }
    while (*p == ' ' || *p == '\t') ++p;
    // Anything left after the third number fails the parse, so "1 2 3 4" is not a triple.
    return *p == 0;
}

// Points and vectors.
template <typename Triple>
std::string tripleText(const Triple& t) {
    using Vemo::JAM::Internal::FormatDouble;
    return "(" + FormatDouble(t.x) + ", " + FormatDouble(t.y) + ", " + FormatDouble(t.z) + ")";
}

template <typename Triple>
void readTriple(const char* text, const char* kind, Triple* out) {
    // Parsed into a local array first, so a failed parse, which raises, leaves *out with its old
    // coordinates.
    double v[3];
    if (!parseTriple(trimmed(text), v)) Raise(JAM_ERR_WRONG_VALUE_KIND, "\"%s\" is not %s %s", text ? text : "", Vemo::IndefiniteArticle(kind), kind);
    out->x = v[0];
    out->y = v[1];
    out->z = v[2];
}

}  // namespace

// ---- Value ---------------------------------------------------------------------

Value::~Value() = default;

// Values are allocated and released through the same CppMemory pair, so a value made with new must
// be released with delete and not with another allocator's free.
void* Value::operator new(std::size_t size) { return Memory::CppMemory::allocate(size); }
void Value::operator delete(void* block) { Memory::CppMemory::deallocate(block); }

const char* Value::KindName() const {
    switch (GetKind()) {
    case Kind::Subobject: return "sub-object";
    case Kind::Enum: return "enumeration";
    case Kind::UtfString: return "text";
    case Kind::Logical: return "logical";
    case Kind::Integer: return "integer";
    case Kind::Double: return "double";
    case Kind::Tag: return "tag";
    case Kind::String: return "string";
    case Kind::Point: return "point";
    case Kind::Vector: return "vector";
    }
    // Reached only if GetKind gives something outside the cases above. The switch has no default,
    // so a compiler can warn when a new Kind lacks its case.
    return "value";
}

// Must not return: the value-returning accessors below have no return statement after calling it.
void Value::WrongKind(const char* wanted) const {
    Raise(JAM_ERR_WRONG_VALUE_KIND, "%s %s value where %s %s is wanted", Vemo::IndefiniteArticle(KindName()), KindName(), Vemo::IndefiniteArticle(wanted),
          wanted);
}

// The accessors from here on are the fallbacks of the base class. A subclass overrides those that
// fit its kind, and a call to one it leaves alone raises an error naming both the actual and the
// wanted kind.
int Value::GetEnum() const { WrongKind("enumeration"); }
bool Value::GetLogical() const { WrongKind("logical"); }
int Value::GetInteger() const { WrongKind("integer"); }
double Value::GetDouble() const { WrongKind("double"); }
tag_t Value::GetTag() const { WrongKind("tag"); }
const TEXT_s* Value::GetTextString() const { WrongKind("text"); }
const std::string& Value::GetString() const { WrongKind("string"); }
Math::Point3 Value::GetPoint() const { WrongKind("point"); }
Math::Vector3 Value::GetVector() const { WrongKind("vector"); }
void* Value::GetSubobject() const { WrongKind("sub-object"); }
void Value::SetSubobject(void*) { WrongKind("sub-object"); }
void Value::SetTag(tag_t) { WrongKind("tag"); }
void Value::SetTextString(const TEXT_s*) { WrongKind("text"); }
void Value::SetFromText(const char* text) {
    Raise(JAM_ERR_WRONG_VALUE_KIND, "%s %s property cannot be set from \"%s\"", Vemo::IndefiniteArticle(KindName()), KindName(),
          text ? text : "");
}

// Gives the same "#tag" form as Tag::ToText, or "null" when no object is held.
std::string Subobject::ToText() const {
    if (!m_object) return "null";
    return "#" + std::to_string(JAM::Internal::TagOfPointer(m_object));
}

// Splits at commas without trimming, so blanks around a name stay part of it. "A,B" gives two
// names, "A," gives "A" and an empty name, and null or empty input gives one empty name. The
// vector is allocated with new and handed to the caller.
Enum::StringVector* Enum::CreateStringVector(const char* members) {
    auto* v = new StringVector;
    std::string all = members ? members : "";
    std::size_t start = 0;
    // The test is <= so that the empty piece after a trailing comma is still added; the last piece
    // sets start to size + 1 and ends the loop.
    while (start <= all.size()) {
        std::size_t comma = all.find(',', start);
        if (comma == std::string::npos) comma = all.size();
        v->push_back(all.substr(start, comma - start));
        start = comma + 1;
    }
    return v;
}

// Pairs names and values by position, so values must hold at least as many entries as members. A
// repeated name keeps its last value, and a null argument gives an empty map.
Enum::EnumMap* Enum::CreateEnumMap(const StringVector* members, const int* values) {
    auto* m = new EnumMap;
    if (members && values)
        for (std::size_t i = 0; i < members->size(); ++i) (*m)[(*members)[i]] = values[i];
    return m;
}

// Searches the map by value. If several names share the value, the first one met in the map's
// order is returned; no match or no map gives an empty string.
std::string Enum::GetMemberName() const {
    if (m_map)
        for (const auto& [name, value] : *m_map)
            if (value == m_value) return name;
    return std::string();
}

// A value without a name is shown as its number.
std::string Enum::ToText() const {
    std::string name = GetMemberName();
    return name.empty() ? std::to_string(m_value) : name;
}

// Looks the trimmed text up among the map's names. On failure m_value is unchanged, and the error
// lists m_members, which serves only for that message here.
void Enum::SetFromText(const char* text) {
    std::string t = trimmed(text);
    if (m_map) {
        auto it = m_map->find(t);
        if (it != m_map->end()) {
            m_value = it->second;
            return;
        }
    }
    std::string known;
    if (m_members)
        for (const std::string& m : *m_members) known += (known.empty() ? "" : ", ") + m;
    Raise(JAM_ERR_UNKNOWN_ENUM_MEMBER, "\"%s\" is not a member of the enumeration (%s)", t.c_str(), known.c_str());
}

// The object owns m_text, which is why both setters free the old text before storing a new one.
UtfString::~UtfString() { TEXT_free(m_text); }

void UtfString::SetTextString(const TEXT_s* text) {
    TEXT_free(m_text);
    // A null argument leaves the value without text, shown by ToText as null without quotes;
    // SetFromText with null creates an empty text instead.
    m_text = text ? TEXT_copy(text) : nullptr;
}

std::string UtfString::ToText() const {
    return m_text ? JAM::Internal::QuoteText(TEXT_ask_utf8(m_text)) : std::string("null");
}

void UtfString::SetFromText(const char* text) {
    TEXT_free(m_text);
    m_text = TEXT_create(text ? text : "");
}

// Accepts "true" and "false" in any letter case, or "1" and "0", with blanks around them. Other
// text raises and leaves the value unchanged.
void Logical::SetFromText(const char* text) {
    std::string t = trimmed(text);
    if (!STR_compare_i(t.c_str(), "true") || t == "1")
        m_value = true;
    else if (!STR_compare_i(t.c_str(), "false") || t == "0")
        m_value = false;
    else
        Raise(JAM_ERR_WRONG_VALUE_KIND, "\"%s\" is not a logical", t.c_str());
}

std::string Integer::ToText() const { return std::to_string(m_value); }
void Integer::SetFromText(const char* text) {
    // parseInt writes m_value only on success, so a refused text keeps the old number.
    if (!parseInt(trimmed(text), &m_value))
        Raise(JAM_ERR_WRONG_VALUE_KIND, "\"%s\" is not an integer", trimmed(text).c_str());
}

std::string Double::ToText() const { return JAM::Internal::FormatDouble(m_value); }
void Double::SetFromText(const char* text) {
    if (!parseDouble(trimmed(text), &m_value))
        Raise(JAM_ERR_WRONG_VALUE_KIND, "\"%s\" is not a number", trimmed(text).c_str());
}

std::string Tag::ToText() const { return m_tag == NULL_TAG ? "null" : "#" + std::to_string(m_tag); }
// "#12" gives tag 12, while "null" and "0" give NULL_TAG. A bare "12" is refused, and so is "#0",
// because the number after the sign must be positive.
void Tag::SetFromText(const char* text) {
    std::string t = trimmed(text);
    if (t == "null" || t == "0") {
        m_tag = NULL_TAG;
        return;
    }
    int v = 0;
    if (t.size() > 1 && t[0] == '#' && parseInt(t.substr(1), &v) && v > 0) {
        m_tag = static_cast<tag_t>(v);
        return;
    }
    Raise(JAM_ERR_WRONG_VALUE_KIND, "\"%s\" is not an object", t.c_str());
}

std::string String::ToText() const { return JAM::Internal::QuoteText(m_value.c_str()); }
// The text is stored as it stands, blanks and quotes included, whereas ToText passes it through
// QuoteText; the two are not exact inverses.
void String::SetFromText(const char* text) { m_value = text ? text : ""; }

std::string Point::ToText() const { return tripleText(m_value); }
void Point::SetFromText(const char* text) { readTriple(text, "point", &m_value); }

std::string Vector::ToText() const { return tripleText(m_value); }
void Vector::SetFromText(const char* text) { readTriple(text, "vector", &m_value); }

// ---- List ----------------------------------------------------------------------------

List::~List() {
    // The list owns its values, so a pointer obtained from GetProperty is valid no longer than the
    // list.
    for (auto& [name, value] : m_values) delete value;
}

// Takes ownership of the value. A name already present keeps its place and its old value is
// deleted, so pointers to that old value become invalid. Names are compared with exact case, and a
// null name is stored as an empty one.
int List::SetValue(const char* name, Value* value) {
    std::string n = name ? name : "";
    for (auto& [k, v] : m_values) {
        if (k == n) {
            // Storing the same pointer again must not delete it, or the entry would be left
            // dangling.
            if (v != value) delete v;
            v = value;
            return 0;
        }
    }
    m_values.emplace_back(n, value);
    return 0;
}

// Returns a pointer the list still owns, or null for a null or unknown name; callers must not
// delete it.
Value* List::GetProperty(const char* name) const {
    for (const auto& [k, v] : m_values)
        if (name && k == name) return v;
    return nullptr;
}

// Names come in the order they were first added.
std::vector<std::string> List::GetNames() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : m_values) out.push_back(k);
    return out;
}

Owner::~Owner() = default;

// ---- Access by class -----------------------------------------------------------------

namespace {
// The owner that answers for the class, for an object the owner's getters
// and setters may take for one of the class.
Owner* ownerFor(void* object, const char* className) {
    // This may be the owner of an ancestor, when the class has none registered of its own.
    Owner* owner = JAM::PropertyMapper::FindOwner(className);
    if (!owner) Raise(JAM_ERR_NO_PROPERTY_OWNER, "no property owner for the class %s", className ? className : "");
    JAM::Internal::RequireObjectOfClass(object, className, "object #" + std::to_string(JAM::Internal::TagOfPointer(object)));
    return owner;
}
}  // namespace

// The returned value belongs to the caller, unlike one fetched from a List.
Value* GetPropertyOf(void* object, const char* className, const char* name) {
    return ownerFor(object, className)->GetProperty(object, name);
}

int SetPropertyOf(void* object, const char* className, const char* name, Value* value) {
    return ownerFor(object, className)->SetProperty(object, name, value);
}

// Fetches the current value first because its dynamic type decides how the text is parsed; it then
// sends the changed value back through the owner. A text that does not parse raises before the
// object is touched.
void SetPropertyFromText(void* object, const char* className, const char* name, const char* text) {
    std::unique_ptr<Value> value(GetPropertyOf(object, className, name));
    if (!value) Raise(JAM_ERR_UNKNOWN_PROPERTY, "unknown property \"%s\"", name ? name : "");
    value->SetFromText(text);
    // The value is still owned here and is deleted on return, so an owner's SetProperty must take
    // what it needs from it and not keep the pointer.
    SetPropertyOf(object, className, name, value.get());
}

// Follows a dotted path one sub-object at a time. For "A.B.C" it fetches "A", then calls itself on
// that object with "B.C", then "C"; the last name has no dot and is set from the text.
void SetPropertyByPath(void* object, const char* className, const char* path, const char* text) {
    std::string p = path ? path : "";
    std::size_t dot = p.find('.');
    if (dot == std::string::npos) {
        SetPropertyFromText(object, className, p.c_str(), text);
        return;
    }
    std::string first = p.substr(0, dot);
    std::unique_ptr<Value> sub(GetPropertyOf(object, className, first.c_str()));
    // The cast gives null both when the property is missing and when it is of another kind, so one
    // test covers the two cases.
    auto* so = dynamic_cast<Subobject*>(sub.get());
    if (!so) Raise(JAM_ERR_UNKNOWN_PROPERTY, "\"%s\" of \"%s\" is not a sub-object", first.c_str(), p.c_str());
    if (!so->GetSubobject()) Raise(ERROR_NULL_PTR, "\"%s\" holds no object", first.c_str());
    // The next step uses the class name held by the sub-object value, not the class of the outer
    // object.
    SetPropertyByPath(so->GetSubobject(), so->GetClassName().c_str(), p.substr(dot + 1).c_str(), text);
}

void RaiseSetFailure(const char* file, int line, int code) {
    // Looks for the text recorded for this code; with none, a null message is passed on.
    std::string text = JAM::Internal::LastEndedCallError(code);
    ERROR_raise(file, line, code, text.empty() ? nullptr : text.c_str());
}

}  // namespace Property

// ---- Mapper -----------------------------------------------------------------------------

namespace JAM {

namespace {

struct OwnerEntry {
    Property::Owner* owner;
    std::string superclass;
};

// Two indexes that RegisterPropertyOwner fills together: byClass finds the owner of a class, and
// classOf tells an owner which class it was registered for, so that it can find its superclass.
// The owner pointers are not owned here.
struct Mapper {
    std::map<std::string, OwnerEntry> byClass;
    std::map<const Property::Owner*, std::string> classOf;
};

Mapper& mapper() {
    // Built on first use because owners register from static initialisers, such as g_hostOwners
    // below, and left undestroyed so that it outlasts other static data.
    static Mapper* m = new Mapper;
    return *m;
}

// Stands in for the owner of a superclass that nobody registered.
class MissingOwner : public Property::Owner {
public:
    // Calls for a whole list succeed and do nothing, so a chain may end here quietly; calls for a
    // single property raise, since nobody is left to know the name.
    int GetProperties(void*, Property::List&) override { return 0; }
    int SetProperties(void*, Property::List&) override { return 0; }
    Property::Value* GetProperty(void*, const char* name) override { fail(name); }
    int SetProperty(void*, const char* name, Property::Value*) override { fail(name); }

private:
    [[noreturn]] void fail(const char* name) {
        Internal::Raise(JAM_ERR_UNKNOWN_PROPERTY, "unknown property \"%s\" (no owner answers for it)",
                        name ? name : "");
    }
};

}  // namespace

// Registering a class again replaces its entry. An owner registered under several names answers to
// each of them, but its superclass is looked up from the last name only.
void PropertyMapper::RegisterPropertyOwner(const char* className, const char* superclassName,
                                           Property::Owner* owner) {
    std::string name = className ? className : "";
    mapper().byClass[name] = OwnerEntry{owner, superclassName ? superclassName : ""};
    mapper().classOf[owner] = name;
}

Property::Owner* PropertyMapper::GetOwner(const char* className) {
    auto& m = mapper().byClass;
    auto it = m.find(className ? className : "");
    return it == m.end() ? nullptr : it->second.owner;
}

std::string PropertyMapper::GetSuperclassName(const char* className) {
    auto& m = mapper().byClass;
    auto it = m.find(className ? className : "");
    return it == m.end() ? std::string() : it->second.superclass;
}

Property::Owner* PropertyMapper::GetSuperclassOwner(const Property::Owner* owner) {
    static MissingOwner missing;
    auto it = mapper().classOf.find(owner);
    if (it == mapper().classOf.end()) return &missing;
    std::string super = GetSuperclassName(it->second.c_str());
    // FindOwner rather than GetOwner, so that a superclass without its own owner is answered for
    // by an ancestor.
    Property::Owner* found = super.empty() ? nullptr : FindOwner(super.c_str());
    return found ? found : &missing;
}

Property::Owner* PropertyMapper::FindOwner(const char* className) {
    std::string current = className ? className : "";
    // Climbs from the class to its parents until one has an owner. The limit of 64 steps ends the
    // walk even if the inheritance data forms a loop.
    for (int guard = 0; guard < 64 && !current.empty(); ++guard) {
        if (Property::Owner* o = GetOwner(current.c_str())) return o;
        JAM_type_class_s* c = Internal::EnsureClass(current);
        if (!c) return nullptr;
        // The step up follows the inheritance of the class itself, not the superclass name given
        // at registration.
        current = Internal::InheritedClassName(*c);
    }
    return nullptr;
}

TaggedObjectPropertyOwner::~TaggedObjectPropertyOwner() = default;

int TaggedObjectPropertyOwner::GetProperties(void* object, Property::List& list) {
    return PropertyMapper::GetSuperclassOwner(this)->GetProperties(object, list);
}
int TaggedObjectPropertyOwner::SetProperties(void* object, Property::List& list) {
    return PropertyMapper::GetSuperclassOwner(this)->SetProperties(object, list);
}
Property::Value* TaggedObjectPropertyOwner::GetProperty(void* object, const char* name) {
    return PropertyMapper::GetSuperclassOwner(this)->GetProperty(object, name);
}
int TaggedObjectPropertyOwner::SetProperty(void* object, const char* name, Property::Value* value) {
    return PropertyMapper::GetSuperclassOwner(this)->SetProperty(object, name, value);
}

namespace {

// The root of every owner chain: the tag of the object, read only.
class RootOwner : public TaggedObjectPropertyOwner {
public:
    // The empty superclass name marks the end of the chain.
    RootOwner() { PropertyMapper::RegisterPropertyOwner("TaggedObject", "", this); }
    int GetProperties(void* object, Property::List& list) override {
        // The list takes over the new value and deletes it.
        list.SetValue("Tag", makeTag(object));
        return 0;
    }
    int SetProperties(void*, Property::List&) override { return 0; }
    Property::Value* GetProperty(void* object, const char* name) override {
        if (!object) Internal::Raise(ERROR_NULL_PTR, "null ptr");
        // The name matches in any letter case; a null name does not match and falls through to the
        // error.
        if (!STR_compare_i(name, "Tag")) return makeTag(object);
        Internal::Raise(JAM_ERR_UNKNOWN_PROPERTY, "unknown property \"%s\"", name ? name : "");
    }
    // Refuses "Tag" along with unknown names, while SetProperties above ignores what it is given
    // and returns 0.
    int SetProperty(void*, const char* name, Property::Value*) override {
        Internal::Raise(JAM_ERR_UNKNOWN_PROPERTY, "unknown or read-only property \"%s\"", name ? name : "");
    }

private:
    // Makes a new Integer on each call, which whoever receives it must delete.
    static Property::Value* makeTag(void* object) {
        auto* v = new Property::Integer;
        v->SetValue(static_cast<int>(Internal::TagOfPointer(object)));
        return v;
    }
};

// Host classes whose properties are all their superclasses'.
class ForwardingOwner : public TaggedObjectPropertyOwner {
public:
    ForwardingOwner(const char* name, const char* superclass) {
        // Registration stores only the pointer and copies of the names, so it can run in the
        // constructor; the object must then stay at its address.
        PropertyMapper::RegisterPropertyOwner(name, superclass, this);
    }
};

// Building this one object registers the host's classes. The names given as superclasses need not
// be registered yet, since they are looked up when a property is accessed.
struct HostOwners {
    RootOwner root;
    ForwardingOwner orvoObject{"OrvoObject", "TaggedObject"};
    ForwardingOwner builder{"Builder", "TaggedObject"};
    ForwardingOwner featureBuilder{"Features.FeatureBuilder", "Builder"};
    ForwardingOwner collection{"TaggedObjectCollection", "TaggedObject"};
    ForwardingOwner featureCollection{"Features.FeatureCollection", "TaggedObjectCollection"};
    ForwardingOwner feature{"Features.Feature", "OrvoObject"};
    ForwardingOwner bodyFeature{"Features.BodyFeature", "Features.Feature"};
    ForwardingOwner curveFeature{"Features.CurveFeature", "Features.Feature"};
};

HostOwners* g_hostOwners = new HostOwners;  // kept for the life of the process

}  // namespace

}  // namespace JAM
}  // namespace Vemo
