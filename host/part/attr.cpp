// User attributes, one object each in the part of the object they describe,
// listed by the part.
#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "part_internal.h"
#include "vemo/attr.h"
#include "vemo/object_asleep.h"
#include "vemo/error.h"
#include "vemo/om_host.h"

namespace Vemo {
namespace Attr {

namespace {

// Stores user attributes as objects of their own, identified by owner, title and value type.
// SetUserAttribute looks for a match through a per-part index and overwrites it, or makes a new
// object, adds its tag to the part's list and then to the index. Look-ups run through forEachOf,
// which passes on live attributes that still name the owner, and describe turns an object into an
// independent value for the caller. The index is keyed by the part's address, so it has to be
// forgotten before that address can stand for another part.
class UserAttributeObject : public OM::TaggedObject {
public:
    OM::Utf8String m_category;
    OM::Utf8String m_title;
    // Text of a string or a date; stored empty for the other types.
    OM::Utf8String m_string;
    OM::Utf8String m_unit;
    double m_real = 0.0;
    tag_t m_owner = NULL_TAG;  // two-way: cleared when the owner goes
    tag_t m_source = NULL_TAG;  // the object the attribute was copied from
    // Selects the member that holds the value, and is part of the key: under one title an object
    // can have an integer and a real attribute side by side.
    int m_type = 0;
    // Holds booleans as well, zero being false.
    int m_integer = 0;
    bool m_locked = false;
    static OM::AttributeId m_categoryAttId, m_titleAttId, m_stringAttId, m_realAttId, m_ownerAttId, m_sourceAttId,
        m_typeAttId, m_integerAttId, m_lockedAttId, m_unitAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        // Constructing in place at a null address would be undefined, so null memory gives a null
        // object.
        return memory ? new (memory) UserAttributeObject(classId, context) : nullptr;
    }

protected:
    UserAttributeObject(int classId, void* context) : TaggedObject(classId, context) {}
};
// Defined above g_attrRegistrar because objects of one source file are initialised in order of
// definition: the ids exist before the registrar hands out their addresses.
OM::AttributeId UserAttributeObject::m_categoryAttId, UserAttributeObject::m_titleAttId,
    UserAttributeObject::m_stringAttId, UserAttributeObject::m_realAttId, UserAttributeObject::m_ownerAttId,
    UserAttributeObject::m_sourceAttId, UserAttributeObject::m_typeAttId, UserAttributeObject::m_integerAttId, UserAttributeObject::m_lockedAttId,
    UserAttributeObject::m_unitAttId;
int UserAttributeClassId = 0;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The constructor of the one global instance registers the class during static initialisation. The
// silenced warning is GCC's about offsetof on a class that is not standard-layout.
struct AttrRegistrar {
    AttrRegistrar() {
        using OM::HostAttribute;
        using U = UserAttributeObject;
        int* id = &UserAttributeClassId;
        // Static, like the registration below, so that pointers to the table stay valid after the
        // constructor returns.
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(id, &U::m_categoryAttId, "m_category", offsetof(U, m_category), 16, 1, 0x10000200),
            HostAttribute(id, &U::m_titleAttId, "m_title", offsetof(U, m_title), 16, 2, 0x10000200),
            HostAttribute(id, &U::m_stringAttId, "m_string", offsetof(U, m_string), 16, 3, 0x10000200),
            HostAttribute(id, &U::m_realAttId, "m_real", offsetof(U, m_real), 6, 4),
            HostAttribute(id, &U::m_ownerAttId, "m_owner", offsetof(U, m_owner), 9, 5, 0x4000),
            HostAttribute(id, &U::m_typeAttId, "m_type", offsetof(U, m_type), 3, 6),
            HostAttribute(id, &U::m_integerAttId, "m_integer", offsetof(U, m_integer), 3, 7),
            HostAttribute(id, &U::m_lockedAttId, "m_locked", offsetof(U, m_locked), 0, 8),
            HostAttribute(id, &U::m_sourceAttId, "m_source", offsetof(U, m_source), 9, 9),
            HostAttribute(id, &U::m_unitAttId, "m_unit", offsetof(U, m_unit), 16, 10, 0x10000200),
        };
        static OM::HostClassRegistration r("Vemo::Attr::UserAttribute", "Vemo::OM::TaggedObject", id, 0, attrs,
                                           sizeof attrs / sizeof attrs[0], &U::Create,
                                           [](void*) -> unsigned int { return sizeof(U); });
    }
} g_attrRegistrar;
#pragma GCC diagnostic pop

// The attributes of each owner, so that a look-up does not walk the part's
// whole list: an object of a ship grid has a few attributes, the part
// thousands. The index is built from the part's list on first use and
// grows with every attribute made here. Tags are never dropped from it: an
// attribute deleted, or made and undone, is skipped while its tag is dead,
// and one that an undo brings back is found again under its old tag.
struct OwnerIndex {
    // The key is the owner at the time of indexing. It does not follow later changes of m_owner,
    // so readers compare that member again.
    std::unordered_map<tag_t, std::vector<tag_t>> byOwner;
};
// An unordered_map keeps references to its elements valid when others are added, so an OwnerIndex
// reference survives the indexing of further parts, until its own entry is erased.
std::unordered_map<const PART_part*, OwnerIndex>& indexes() {
    static std::unordered_map<const PART_part*, OwnerIndex> map;
    return map;
}

UserAttributeObject* liveAttribute(tag_t t) {
    OM::Object* o = t ? TAG_ask_pointer_of_tag(t) : nullptr;
    return o && o->GetClassId() == UserAttributeClassId ? static_cast<UserAttributeObject*>(o) : nullptr;
}

OwnerIndex& indexOf(const PART_part* p) {
    auto it = indexes().find(p);
    if (it != indexes().end()) return it->second;
    OwnerIndex& index = indexes()[p];
    const OM::TagVla* list = PartAccess::attributes(p);
    // A part without a list gets an empty index, which addToIndex fills later. Attributes with no
    // owner have no key to be filed under and are left out.
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (UserAttributeObject* a = liveAttribute(list->GetValue(i)))
            if (a->m_owner) index.byOwner[a->m_owner].push_back(list->GetValue(i));
    return index;
}

void addToIndex(const PART_part* p, tag_t owner, tag_t attribute) {
    std::vector<tag_t>& tags = indexOf(p).byOwner[owner];
    // If this call is the one that builds the index, the part's list already holds the new
    // attribute; the search keeps it from being entered twice.
    if (std::find(tags.begin(), tags.end(), attribute) == tags.end()) tags.push_back(attribute);
}

template <typename F>
void forEachOf(tag_t object, F f) {
    PART_part* p = PART_ask_part_of_object(object);
    if (!p) return;
    OwnerIndex& index = indexOf(p);
    auto it = index.byOwner.find(object);
    if (it == index.byOwner.end()) return;
    // A copy: the callback may make attributes of the object.
    const std::vector<tag_t> tags = it->second;
    for (tag_t t : tags) {
        UserAttributeObject* a = liveAttribute(t);
        // Tested anew for each tag, so an attribute that an earlier callback deleted is skipped.
        // The walk ends as soon as the callback returns false.
        if (a && a->m_owner == object && !f(a)) return;
    }
}

UserAttributeObject* find(tag_t object, const char* title, Type type) {
    UserAttributeObject* found = nullptr;
    forEachOf(object, [&](UserAttributeObject* a) {
        // Title and type must match exactly, upper and lower case being different; a null title
        // counts as empty. The category is not compared, so setting an attribute under another
        // category moves it there instead of making a second one.
        if (a->m_type == type && !std::strcmp(CharsOf(a->m_title), title ? title : "")) found = a;
        return !found;
    });
    return found;
}

UserAttribute describe(const UserAttributeObject* a) {
    UserAttribute out;
    out.category = CharsOf(a->m_category);
    out.title = CharsOf(a->m_title);
    switch (a->m_type) {
        case TYPE_INTEGER: out.value = Value(a->m_integer); break;
        case TYPE_REAL:
            out.value = Value(a->m_real);
            out.value.SetUnit(CharsOf(a->m_unit));
            break;
        case TYPE_BOOLEAN: out.value = Value::Boolean(a->m_integer != 0); break;
        case TYPE_DATE: out.value = Value::Date(UString(CharsOf(a->m_string))); break;
        // A type not named above is read as text.
        default: out.value = Value(UString(CharsOf(a->m_string))); break;
    }
    out.locked = a->m_locked;
    if (out.locked) {
        // SetUserAttribute takes the lock from the value, so it has to travel there as well for a
        // copied attribute to stay locked.
        out.value.SetLocked(true);
        out.value.SetLockedNow();
    }
    return out;
}

}  // namespace

void SetUserAttribute(tag_t object, const char* category, const char* title, const Value& value) {
    PART_part* p = RequirePartOf(object);
    if (!title) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    UserAttributeObject* a = find(object, title, value.GetType());
    if (!a) {
        // The new object belongs in the partition of the owner's part, whichever partition is
        // current for the caller.
        OM::PartitionScope scope(OM_ask_object_partition(p));
        a = static_cast<UserAttributeObject*>(OM_create_object(UserAttributeClassId));
        OM_set_tag(a, UserAttributeObject::m_ownerAttId, object);
        OM_set_text(a, UserAttributeObject::m_titleAttId, title);
        OM_set_int(a, UserAttributeObject::m_typeAttId, value.GetType());
        AppendTwoWayTag(p, PartAccess::attributesAttId, PartAccess::attributes(p), OM_ask_object_tag(a));
        addToIndex(p, object, OM_ask_object_tag(a));
    }
    OM_set_text(a, UserAttributeObject::m_categoryAttId, category ? category : "");
    // Members that do not belong to the type are emptied: a real of 2.5 with unit mm stores an
    // empty string, the unit and 2.5. The number members are written for all types, and describe
    // picks by type.
    bool text = value.GetType() == TYPE_STRING || value.GetType() == TYPE_DATE;
    OM_set_text(a, UserAttributeObject::m_stringAttId, text ? value.GetString().str() : "");
    OM_set_text(a, UserAttributeObject::m_unitAttId, value.GetType() == TYPE_REAL ? value.GetUnit().str() : "");
    OM_set_int(a, UserAttributeObject::m_integerAttId, value.GetInteger());
    OM_set_double(a, UserAttributeObject::m_realAttId, value.GetReal());
    OM_set_logical(a, UserAttributeObject::m_lockedAttId, value.IsLocked());
}

bool GetUserAttribute(tag_t object, const char* title, Type type, UserAttribute* out) {
    UserAttributeObject* a = find(object, title, type);
    // Without a match the caller's structure stays untouched; a null out just asks whether there
    // is one.
    if (a && out) *out = describe(a);
    return a != nullptr;
}

bool HasUserAttribute(tag_t object, const char* title, Type type) { return find(object, title, type) != nullptr; }

bool DeleteUserAttribute(tag_t object, const char* title, Type type) {
    UserAttributeObject* a = find(object, title, type);
    if (!a) return false;
    // Tested before the deletion, so a locked attribute is reported while it is still whole.
    if (a->m_locked)
        ERROR_raisef(__FILE__, __LINE__, PART_ERR_LOCKED_ATTRIBUTE, "%s (%s)", ERROR_decode(PART_ERR_LOCKED_ATTRIBUTE),
                     title);
    OM_delete_object(a);
    return true;
}

std::vector<UserAttribute> GetUserAttributes(tag_t object) {
    std::vector<UserAttribute> out;
    forEachOf(object, [&](UserAttributeObject* a) {
        out.push_back(describe(a));
        return true;
    });
    return out;
}

std::vector<UserAttribute> GetUserAttributesOfAsleep(tag_t object) {
    if (!object) return {};
    if (TAG_ask_pointer_of_tag(object)) return GetUserAttributes(object);
    std::uint32_t partition = 0;
    // The owner's partition comes from its deletion entry in the undo log. Once that entry is
    // discarded, the answer is an empty list.
    if (!OM_ask_asleep_partition(object, &partition)) return {};
    // Deleting the owner cleared its attributes' owner (undo sets it again);
    // the index still lists them under the owner's tag.
    std::vector<UserAttribute> out;
    // Nothing in this loop may call indexOf: adding a part to the map could rehash it and
    // invalidate the iteration.
    for (auto& entry : indexes()) {
        if (PART_ask_partition(entry.first) != partition) continue;
        auto it = entry.second.byOwner.find(object);
        if (it == entry.second.byOwner.end()) continue;
        for (tag_t t : it->second)
            if (UserAttributeObject* a = liveAttribute(t); a && !a->m_owner) out.push_back(describe(a));
    }
    return out;
}

}  // namespace Attr

// The next look-up in the part builds its index afresh from the part's list. A part that has no
// index is left as it is.
void Part::ForgetAttributeIndex(const PART_part* part) { Attr::indexes().erase(part); }

}  // namespace Vemo

using namespace Vemo;

void Attr_CopyUserAttributes(tag_t from, tag_t to) {
    using namespace Vemo::Attr;
    // The loop runs over finished copies, so making attributes meanwhile does not disturb it, even
    // when both objects lie in one part.
    for (const UserAttribute& a : GetUserAttributes(from)) {
        Value v = a.value;
        SetUserAttribute(to, a.category.utf8_str(), a.title.utf8_str(), v);
        // SetUserAttribute returns nothing, so the copy is looked up again. The source is the
        // object copied from directly: after copying A to B and B to C, the attribute of C names
        // B.
        if (UserAttributeObject* copy = find(to, a.title.utf8_str(), v.GetType()))
            OM_set_tag(copy, UserAttributeObject::m_sourceAttId, from);
    }
}

void Attr_RemoveUserAttributeSourceReference(tag_t object) {
    using namespace Vemo::Attr;
    forEachOf(object, [](UserAttributeObject* a) {
        // Attributes without a source are not written, which spares them a needless change. Values
        // and owner stay as they are.
        if (a->m_source) OM_set_tag(a, UserAttributeObject::m_sourceAttId, NULL_TAG);
        return true;
    });
}

tag_t Attr_AskUserAttributeSource(tag_t object, const char* title, Attr::Type type) {
    using namespace Vemo::Attr;
    UserAttributeObject* a = find(object, title, type);
    // NULL_TAG stands both for a missing attribute and for one that was not copied.
    return a ? a->m_source : NULL_TAG;
}
