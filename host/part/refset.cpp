// Reference sets: named sets of a part's objects with an origin and an
// orientation, listed by the part.
#include <algorithm>
#include <cstring>
#include <new>

#include "part_internal.h"
#include "vemo/error.h"
#include "vemo/object.h"
#include "vemo/om_host.h"

namespace Vemo {
namespace {

// Stored object behind a reference set tag. The object model reaches its fields through the
// offsets registered below, so a field that is to be stored needs an attribute entry there as
// well.
class RefSet : public OM::TaggedObject {
public:
    double m_origin[3] = {0, 0, 0};
    double m_matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    OM::Utf8String m_name;
    // Removing a member empties its slot without closing the gap, so loops over this list have to
    // expect NULL_TAG entries.
    OM::TagVla* m_members = nullptr;  // two-way
    static OM::AttributeId m_originAttId, m_matrixAttId, m_nameAttId, m_membersAttId;
    // Builds the object in memory that the caller provides, whose size comes from the function
    // registered beside this one. Null memory gives a null object.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) RefSet(classId, context) : nullptr;
    }

protected:
    RefSet(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId RefSet::m_originAttId, RefSet::m_matrixAttId, RefSet::m_nameAttId, RefSet::m_membersAttId;
int RefSetClassId = 0;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Its global instance registers the class during static initialisation. The attribute table and
// the registration are static, so both outlive the constructor.
struct RefsetRegistrar {
    RefsetRegistrar() {
        using OM::HostAttribute;
        int* id = &RefSetClassId;
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(id, &RefSet::m_originAttId, "m_origin", offsetof(RefSet, m_origin), 0x30006, 1),
            HostAttribute(id, &RefSet::m_matrixAttId, "m_matrix", offsetof(RefSet, m_matrix), 0x90006, 2),
            HostAttribute(id, &RefSet::m_nameAttId, "m_name", offsetof(RefSet, m_name), 16, 3, 0x10000200),
            HostAttribute(id, &RefSet::m_membersAttId, "m_members", offsetof(RefSet, m_members), 0xffff0009, 4, 0x4200),
        };
        // The 4 is the length of attrs and has to change together with the table.
        static OM::HostClassRegistration r("Vemo::REFSET_reference_set", "Vemo::OM::TaggedObject", id, 0, attrs, 4,
                                           &RefSet::Create, [](void*) -> unsigned int { return sizeof(RefSet); });
    }
} g_refsetRegistrar;
#pragma GCC diagnostic pop

// Raises for a null tag, a tag without an object and an object of another class. The class ids
// must be equal, so the cast below needs no further test.
RefSet* refSetOf(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    if (!o || o->GetClassId() != RefSetClassId)
        ERROR_raisef(__FILE__, __LINE__, OM_ERR_WRONG_CLASS, "Tag %u is not a reference set", tag);
    return static_cast<RefSet*>(o);
}

const char* nameOf(const RefSet* r) { return r->m_name.GetChars() ? r->m_name.GetChars() : ""; }

// Linear search. NULL_TAG would match an emptied slot, so callers pass real tags.
bool holds(const RefSet* r, tag_t member) {
    for (int i = 0; r->m_members && i < r->m_members->GetCount(); ++i)
        if (r->m_members->GetValue(i) == member) return true;
    return false;
}

}  // namespace
}  // namespace Vemo

using namespace Vemo;

// The arguments and the name's uniqueness are checked before the object is created, so a refused
// call leaves the part unchanged.
tag_t PART_create_ref_set(PART_part* part, const char* name, const double origin[3], const double matrix[9]) {
    PART_part* p = RequirePart(part);
    if (!name || !*name) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A reference set needs a name.");
    if (OCC_find_ref_set_by_name(p, name))
        ERROR_raisef(__FILE__, __LINE__, PART_ERR_REF_SET_EXISTS, "%s (%s)", ERROR_decode(PART_ERR_REF_SET_EXISTS),
                     name);
    // Set before the creation below and in force until the function returns, so the set is made
    // under the part's partition.
    OM::PartitionScope scope(OM_ask_object_partition(p));
    auto* r = static_cast<RefSet*>(OM_create_object(RefSetClassId));
    TEXT_s t{const_cast<char*>(name), std::strlen(name)};
    OM_set_text(r, RefSet::m_nameAttId, &t);
    // A null origin or matrix keeps the constructor's values: the point 0,0,0 and the identity
    // matrix.
    if (origin) OM::OM_set_reals(r, RefSet::m_originAttId, 3, origin);
    if (matrix) OM::OM_set_reals(r, RefSet::m_matrixAttId, 9, matrix);
    // Without this entry the set would exist but PART_ask_ref_sets, and with it the search by
    // name, would not find it.
    AppendTwoWayTag(p, PartAccess::refSetsAttId, PartAccess::refSets(p), OM_ask_object_tag(r));
    return OM_ask_object_tag(r);
}

std::vector<tag_t> PART_ask_ref_sets(const PART_part* part) {
    std::vector<tag_t> out;
    const OM::TagVla* list = PartAccess::refSets(RequirePart(part));
    // Passes over emptied slots and tags that no longer lead to an object, so callers can use the
    // tags directly.
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (list->GetValue(i) && TAG_ask_pointer_of_tag(list->GetValue(i))) out.push_back(list->GetValue(i));
    return out;
}

// The comparison is case-sensitive and the first match in list order wins. A null name finds
// nothing.
tag_t OCC_find_ref_set_by_name(const PART_part* part, const char* name) {
    if (!name) return NULL_TAG;
    for (tag_t t : PART_ask_ref_sets(part))
        if (!std::strcmp(nameOf(refSetOf(t)), name)) return t;
    return NULL_TAG;
}

// The class check comes first, so a tag of some other object raises instead of deleting that
// object.
void OCC_delete_ref_set(tag_t refSet) { OM_delete_object(refSetOf(refSet)); }

UString REFSET_ask_name(tag_t refSet) { return UString(nameOf(refSetOf(refSet))); }

// Types are checked for the whole array before the first append, whereas the part is checked
// member by member just before each append.
void REFSET_add_members(tag_t refSet, int count, const tag_t* members) {
    RefSet* r = refSetOf(refSet);
    for (int i = 0; i < count; ++i) {
        const int type = members[i] ? OBJ_ask_type(members[i]) : OBJ_TYPE_NONE;
        if (type == OBJ_TYPE_PART || type == OBJ_TYPE_EXPRESSION || type == OBJ_TYPE_REFERENCE_SET)
            ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT,
                         "Object %u cannot be a member of a reference set", members[i]);
    }
    for (int i = 0; i < count; ++i) {
        // Null tags and present members are skipped: adding 5, 5, 0 to an empty set stores 5 once.
        if (!members[i] || holds(r, members[i])) continue;
        if (PART_ask_part_of_object(members[i]) != PART_ask_part_of_object(refSet))
            ERROR_raisef(__FILE__, __LINE__, PART_ERR_NOT_IN_PART, "Object %u is not in the reference set's part",
                         members[i]);
        AppendTwoWayTag(r, RefSet::m_membersAttId, r->m_members, members[i]);
    }
}

void REFSET_remove_members(tag_t refSet, int count, const tag_t* members) {
    RefSet* r = refSetOf(refSet);
    // Slots are set to NULL_TAG in place, so the indexes do not shift while the loop runs. Tags
    // that are not members are ignored.
    for (int i = 0; r->m_members && i < r->m_members->GetCount(); ++i)
        if (std::find(members, members + count, r->m_members->GetValue(i)) != members + count)
            r->m_members->SetTwoWayTagValue(RefSet::m_membersAttId, i, NULL_TAG);
}

// Slots holding 7, 0, 9 come back as 7, 9, so positions in the result are not positions in the
// stored list.
std::vector<tag_t> REFSET_ask_members(tag_t refSet) {
    RefSet* r = refSetOf(refSet);
    std::vector<tag_t> out;
    for (int i = 0; r->m_members && i < r->m_members->GetCount(); ++i)
        if (tag_t m = r->m_members->GetValue(i)) out.push_back(m);
    return out;
}

// The set is read before the selector is judged, so a bad tag is reported ahead of a bad selector.
std::vector<tag_t> REFSET_ask_members_by_selector(tag_t refSet, int selector) {
    std::vector<tag_t> all = REFSET_ask_members(refSet);
    if (selector == REFSET_SELECT_ALL) return all;
    if (selector != REFSET_SELECT_BODIES)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "%d selects no members of a reference set", selector);
    std::vector<tag_t> out;
    for (tag_t m : all)
        if (OBJ_ask_type(m) == OBJ_TYPE_SOLID_BODY) out.push_back(m);
    return out;
}

// Searching the object's own part is enough, because REFSET_add_members refuses objects of other
// parts. An object without a part gives an empty list.
std::vector<tag_t> REFSET_ask_sets_of_object(tag_t object) {
    std::vector<tag_t> out;
    PART_part* p = PART_ask_part_of_object(object);
    if (!p) return out;
    for (tag_t t : PART_ask_ref_sets(p))
        if (holds(refSetOf(t), object)) out.push_back(t);
    return out;
}
