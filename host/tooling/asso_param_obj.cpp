// Associative parameter objects: what a placed part of a module's kind was
// made from, kept in that part as objects of the object manager, so that
// saving, loading and undo treat them like every other object of the part.
//
// A reference to an object is kept as a small reference record in the
// object's own part (a two-way tag, cleared when the object is deleted) and
// named from the holder by the part's unique identifier (which a rename
// keeps) and the record's key: parts store no tags of other parts, and a
// reference into a part that is not loaded simply reads none. An object seen
// through an assembly (an occurrence, a session object that is never stored)
// is kept by a record in the holder's own part whose target is a cross-part
// reference naming the assembly, the components down to it and its
// prototype (vemo/cross_part_reference.h); it reads the occurrence again
// while those parts are loaded, none otherwise.
#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>

#include "vemo/cross_part_reference.h"
#include "vemo/error.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_vla.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/tooling.h"
#include "vemo/update.h"

namespace Vemo {
namespace Tooling {
namespace apo_store {

using namespace OM;

// Slots of the selection list: five objects, then two planes.
constexpr int kPlaneSlot = APO_NUM_SELECTIONS;
// With five objects and two planes there are 7 slots: objects at 0 to 4, plane 0 at slot 5 and
// plane 1 at slot 6.
constexpr int kSlots = APO_NUM_SELECTIONS + APO_NUM_PLANES;

// One record stands for one entry of one list. Two entries that name the same object have a record
// each, which is why drop can delete a record without asking who else uses it.
class RefRecord : public OM::TaggedObject {
public:
    tag_t m_target = NULL_TAG;  // two-way: cleared when the object goes
    // Counts from 1 and is unique only among the reference records of one partition; a holder
    // stores 0 for an entry without a reference.
    int m_key = 0;
    static OM::AttributeId m_targetAttId, m_keyAttId;
    // Builds the record in memory the object manager has already provided, and gives null back
    // when there is none.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) RefRecord(classId, context) : nullptr;
    }

protected:
    RefRecord(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId RefRecord::m_targetAttId, RefRecord::m_keyAttId;
int RefRecordClassId = 0;

// Holds one parameter object's data. A reference list is a pair of arrays, part names and keys,
// whose equal indices belong together, so both must always have the same length. The named arrays
// are not here: each is an ArrayRecord that points back to this record.
class ApoRecord : public OM::TaggedObject {
public:
    OM::Utf8String m_className;
    OM::Utf8String m_type;
    OM::Utf8String m_subType;
    OM::Utf8String m_leafType;
    OM::Utf8String m_configAttr;
    OM::Utf8StringVla* m_selParts = nullptr;  // per slot: "" for the holder's own part
    OM::IntVla* m_selKeys = nullptr;          // per slot: 0 for none
    // An entry's text is "" both when it was set to an empty text and when it was never set;
    // m_enumSet tells the two apart with 1 and 0.
    OM::Utf8StringVla* m_enums = nullptr;
    OM::IntVla* m_enumSet = nullptr;
    // Unlike the selections, this pair has no fixed number of slots and grows to the highest link
    // number used.
    OM::Utf8StringVla* m_linkParts = nullptr;
    OM::IntVla* m_linkKeys = nullptr;
    static OM::AttributeId m_classNameAttId, m_typeAttId, m_subTypeAttId, m_leafTypeAttId, m_configAttrAttId,
        m_selPartsAttId, m_selKeysAttId, m_enumsAttId, m_enumSetAttId, m_linkPartsAttId, m_linkKeysAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) ApoRecord(classId, context) : nullptr;
    }

protected:
    ApoRecord(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId ApoRecord::m_classNameAttId, ApoRecord::m_typeAttId, ApoRecord::m_subTypeAttId,
    ApoRecord::m_leafTypeAttId, ApoRecord::m_configAttrAttId, ApoRecord::m_selPartsAttId, ApoRecord::m_selKeysAttId,
    ApoRecord::m_enumsAttId, ApoRecord::m_enumSetAttId, ApoRecord::m_linkPartsAttId, ApoRecord::m_linkKeysAttId;
int ApoRecordClassId = 0;

// One named array of a parameter object. Only the storage of its kind is filled: m_strings,
// m_ints, or the pair m_refParts and m_refKeys.
class ArrayRecord : public OM::TaggedObject {
public:
    // The only tie between the array and its parameter object, which keeps no list of its arrays:
    // arraysOf finds them by asking who holds the owner's tag.
    tag_t m_owner = NULL_TAG;  // two-way
    // Gives the arrays of one owner a stable order, the one in which they were created.
    int m_order = 0;
    OM::Utf8String m_name;
    // Fixed when the record is created. Writing values of another kind under the same name raises
    // instead of converting.
    int m_kind = 0;
    OM::Utf8StringVla* m_strings = nullptr;
    OM::Utf8StringVla* m_refParts = nullptr;
    OM::IntVla* m_refKeys = nullptr;
    OM::IntVla* m_ints = nullptr;
    static OM::AttributeId m_ownerAttId, m_orderAttId, m_nameAttId, m_kindAttId, m_stringsAttId, m_refPartsAttId,
        m_refKeysAttId, m_intsAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) ArrayRecord(classId, context) : nullptr;
    }

protected:
    ArrayRecord(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId ArrayRecord::m_ownerAttId, ArrayRecord::m_orderAttId, ArrayRecord::m_nameAttId,
    ArrayRecord::m_kindAttId, ArrayRecord::m_stringsAttId, ArrayRecord::m_refPartsAttId, ArrayRecord::m_refKeysAttId,
    ArrayRecord::m_intsAttId;
int ArrayRecordClassId = 0;

// A group is just a list of references to parameter objects, kept in the same paired form as the
// selections, so members may lie in other parts.
class GroupRecord : public OM::TaggedObject {
public:
    OM::Utf8StringVla* m_refParts = nullptr;
    OM::IntVla* m_refKeys = nullptr;
    static OM::AttributeId m_refPartsAttId, m_refKeysAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) GroupRecord(classId, context) : nullptr;
    }

protected:
    GroupRecord(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId GroupRecord::m_refPartsAttId, GroupRecord::m_refKeysAttId;
int GroupRecordClassId = 0;

// Values used by the attribute tables below. Lists of texts and lists of integers have different
// type values, so an array's entry must take the one that fits its field.
constexpr unsigned kText = 16, kTextFlags = 0x10000200, kTexts = 0xffff0010, kInts = 0xffff0003, kVla = 0x200;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Registers the four record classes while static objects are set up. Each table ties an attribute
// to its field by offset, so a new field needs a table entry, an attribute id and a higher count
// in the registration. The tables are static so that they remain after the constructor has
// returned.
struct Registrar {
    Registrar() {
        using OM::HostAttribute;
        {
            using R = RefRecord;
            int* id = &RefRecordClassId;
            static OM::ClassAttributeStruct attrs[] = {
                HostAttribute(id, &R::m_targetAttId, "m_target", offsetof(R, m_target), 9, 1, 0x4000),
                HostAttribute(id, &R::m_keyAttId, "m_key", offsetof(R, m_key), 3, 2),
            };
            static OM::HostClassRegistration r("Vemo::Tooling::APO_reference", "Vemo::OM::TaggedObject", id, 0,
                                               attrs, 2, &R::Create, [](void*) -> unsigned int { return sizeof(R); });
        }
        {
            using R = ApoRecord;
            int* id = &ApoRecordClassId;
            static OM::ClassAttributeStruct attrs[] = {
                HostAttribute(id, &R::m_classNameAttId, "m_className", offsetof(R, m_className), kText, 1, kTextFlags),
                HostAttribute(id, &R::m_typeAttId, "m_type", offsetof(R, m_type), kText, 2, kTextFlags),
                HostAttribute(id, &R::m_subTypeAttId, "m_subType", offsetof(R, m_subType), kText, 3, kTextFlags),
                HostAttribute(id, &R::m_leafTypeAttId, "m_leafType", offsetof(R, m_leafType), kText, 4, kTextFlags),
                HostAttribute(id, &R::m_configAttrAttId, "m_configAttr", offsetof(R, m_configAttr), kText, 5,
                              kTextFlags),
                HostAttribute(id, &R::m_selPartsAttId, "m_selParts", offsetof(R, m_selParts), kTexts, 6, kTextFlags),
                HostAttribute(id, &R::m_selKeysAttId, "m_selKeys", offsetof(R, m_selKeys), kInts, 7, kVla),
                HostAttribute(id, &R::m_enumsAttId, "m_enums", offsetof(R, m_enums), kTexts, 8, kTextFlags),
                HostAttribute(id, &R::m_enumSetAttId, "m_enumSet", offsetof(R, m_enumSet), kInts, 9, kVla),
                HostAttribute(id, &R::m_linkPartsAttId, "m_linkParts", offsetof(R, m_linkParts), kTexts, 10,
                              kTextFlags),
                HostAttribute(id, &R::m_linkKeysAttId, "m_linkKeys", offsetof(R, m_linkKeys), kInts, 11, kVla),
            };
            static OM::HostClassRegistration r("Vemo::Tooling::AssoParamObj", "Vemo::OM::TaggedObject", id, 0, attrs,
                                               11, &R::Create, [](void*) -> unsigned int { return sizeof(R); });
        }
        {
            using R = ArrayRecord;
            int* id = &ArrayRecordClassId;
            static OM::ClassAttributeStruct attrs[] = {
                HostAttribute(id, &R::m_ownerAttId, "m_owner", offsetof(R, m_owner), 9, 1, 0x4000),
                HostAttribute(id, &R::m_orderAttId, "m_order", offsetof(R, m_order), 3, 2),
                HostAttribute(id, &R::m_nameAttId, "m_name", offsetof(R, m_name), kText, 3, kTextFlags),
                HostAttribute(id, &R::m_kindAttId, "m_kind", offsetof(R, m_kind), 3, 4),
                HostAttribute(id, &R::m_stringsAttId, "m_strings", offsetof(R, m_strings), kTexts, 5, kTextFlags),
                HostAttribute(id, &R::m_refPartsAttId, "m_refParts", offsetof(R, m_refParts), kTexts, 6, kTextFlags),
                HostAttribute(id, &R::m_refKeysAttId, "m_refKeys", offsetof(R, m_refKeys), kInts, 7, kVla),
                HostAttribute(id, &R::m_intsAttId, "m_ints", offsetof(R, m_ints), kInts, 8, kVla),
            };
            static OM::HostClassRegistration r("Vemo::Tooling::APO_array", "Vemo::OM::TaggedObject", id, 0, attrs, 8,
                                               &R::Create, [](void*) -> unsigned int { return sizeof(R); });
        }
        {
            using R = GroupRecord;
            int* id = &GroupRecordClassId;
            static OM::ClassAttributeStruct attrs[] = {
                HostAttribute(id, &R::m_refPartsAttId, "m_refParts", offsetof(R, m_refParts), kTexts, 1, kTextFlags),
                HostAttribute(id, &R::m_refKeysAttId, "m_refKeys", offsetof(R, m_refKeys), kInts, 2, kVla),
            };
            static OM::HostClassRegistration r("Vemo::Tooling::APO_group", "Vemo::OM::TaggedObject", id, 0, attrs, 2,
                                               &R::Create, [](void*) -> unsigned int { return sizeof(R); });
        }
    }
} g_registrar;
#pragma GCC diagnostic pop

// Null removes the text while "" stores an empty one, and the getters keep that difference. The
// change goes through OM_set_text, not into the field directly, so that the object manager knows
// of it.
void setText(OM::Object* o, const OM::AttributeId& att, const char* text) {
    if (!text) {
        OM_set_text(o, att, nullptr);
        return;
    }
    TEXT_s t{const_cast<char*>(text), std::strlen(text)};
    OM_set_text(o, att, &t);
}

// Null stands for a text that was never set or was cleared. Otherwise the caller gets a copy of
// its own, which later changes of the record do not touch.
char* copyOrNull(const OM::Utf8String& s) { return s.GetChars() ? SM_string_copy(s.GetChars()) : nullptr; }

template <typename V>
int countOf(const V* v) {
    // A list that has no array yet counts as empty, so loops over it need no test of their own.
    return v ? v->GetCount() : 0;
}

// The entry check of the functions that take a parameter object's tag. It compares the class id
// before the static_cast, which would accept a record of any other class, and raises for NULL_TAG
// too.
ApoRecord* apoOf(tag_t apo) {
    OM::Object* o = apo ? TAG_ask_pointer_of_tag(apo) : nullptr;
    if (!o || o->GetClassId() != ApoRecordClassId)
        ERROR_raisef(__FILE__, __LINE__, TOOLING_ERR_NOT_APO, "Tag %u is no associative parameter object.", apo);
    return static_cast<ApoRecord*>(o);
}

// The same check for groups; a parameter object's tag is refused here just as a group's is refused
// by apoOf.
GroupRecord* groupOf(tag_t group) {
    OM::Object* o = group ? TAG_ask_pointer_of_tag(group) : nullptr;
    if (!o || o->GetClassId() != GroupRecordClassId)
        ERROR_raisef(__FILE__, __LINE__, TOOLING_ERR_NOT_GROUP, "Tag %u is no group of parameter objects.", group);
    return static_cast<GroupRecord*>(o);
}

// --- References --------------------------------------------------------------

struct Ref {
    std::string part;  // the part's unique identifier; "" for the holder's own part
    int key = 0;       // 0: none
};

// The partition a reference's part stands for; false when that part is not
// loaded.
bool partitionOf(const OM::Object* holder, const std::string& part, std::uint32_t* partition) {
    if (part.empty()) {
        *partition = OM_ask_object_partition(holder);
        return true;
    }
    PART_part* p = PART_ask_part_of_uid(part.c_str());
    // The output is left unset in this case, so callers must look at the returned value first.
    if (!p) return false;
    *partition = PART_ask_partition(p);
    return true;
}

// Searches the records of the partition one by one. Null covers three cases that callers treat
// alike: an entry without a reference, a part that is not loaded and a record that is no longer
// there.
RefRecord* findRecord(const OM::Object* holder, const Ref& ref) {
    std::uint32_t partition = 0;
    if (!ref.key || !partitionOf(holder, ref.part, &partition)) return nullptr;
    for (OM::Object* o : OM_ask_partition_objects_of_class(partition, RefRecordClassId))
        if (static_cast<RefRecord*>(o)->m_key == ref.key) return static_cast<RefRecord*>(o);
    return nullptr;
}

// While the update's observer looks at every parameter object, references
// are resolved through an index of the records built once for the pass.
std::map<std::pair<std::uint32_t, int>, tag_t>* g_refIndex = nullptr;

// What a record's target stands for in the session: an occurrence kept by
// a cross-part reference is found through it (none while its parts are not
// loaded).
tag_t sessionTarget(tag_t stored) { return XREF_resolve(stored); }

// Gives the object behind a reference or NULL_TAG. It raises for none of the cases in which
// nothing is found, so readers can go through lists with gaps.
tag_t resolve(const OM::Object* holder, const Ref& ref) {
    // The index is a snapshot, so while it is set no reference may be made or dropped: a new
    // record would not be found, and a dropped one would still yield its old target.
    if (g_refIndex) {
        std::uint32_t partition = 0;
        if (!ref.key || !partitionOf(holder, ref.part, &partition)) return NULL_TAG;
        auto it = g_refIndex->find({partition, ref.key});
        return it == g_refIndex->end() ? NULL_TAG : sessionTarget(it->second);
    }
    RefRecord* r = findRecord(holder, ref);
    return r ? sessionTarget(r->m_target) : NULL_TAG;
}

// Deletes the record behind an entry but leaves the entry itself, so the caller must overwrite or
// cut it afterwards. An entry without a reference is passed over.
void drop(const OM::Object* holder, const Ref& ref) {
    RefRecord* r = findRecord(holder, ref);
    if (!r) return;
    // The cross-part reference of an occurrence is the record's alone.
    if (XREF_is_reference(r->m_target)) OM_delete_object(TAG_ask_pointer_of_tag(r->m_target));
    // The record goes last, as its m_target is what leads to the cross-part reference deleted
    // above.
    OM_delete_object(r);
}

// Creates the record for a new reference and returns what the holder has to store. It does not
// touch the holder's lists; RefList::Set writes the result there.
Ref make(const OM::Object* holder, tag_t target) {
    // A null target is not an error: it gives a Ref with key 0, which is how a slot is emptied.
    if (!target) return {};
    OM::Object* t = TAG_ask_pointer_of_tag(target);
    // An occurrence of a whole part is left out here and takes the same path as an ordinary
    // object, without a cross-part reference.
    const bool occurrence = t && OCC_is_occurrence(target) && !OCC_is_part_occurrence(target);
    // An occurrence is kept where the holder is; anything else in its own part.
    PART_part* part = occurrence ? PART_ask_part_of_object(OM_ask_object_tag(holder))
                                 : t ? PART_ask_part_of_object(target) : nullptr;
    // This comes before anything is created, so a target that cannot be stored leaves neither a
    // record nor a cross-part reference behind.
    if (!part)
        ERROR_raisef(__FILE__, __LINE__, TOOLING_ERR_UNSTORABLE,
                     "Tag %u is no object of a part; a parameter object cannot refer to it.", target);
    const tag_t stored = occurrence ? XREF_create(OM_ask_object_tag(holder), target) : target;
    std::uint32_t partition = PART_ask_partition(part);
    Ref ref;
    // The part is named only when the record lies outside the holder's partition; the empty name
    // otherwise means the holder's own part, whatever its identifier is.
    if (partition != OM_ask_object_partition(holder)) ref.part = PART_ask_uid(part).utf8_str();
    int key = 0;
    // The new key is one above the highest in the partition and gaps are not filled: with keys 1,
    // 2 and 5 present the next is 6, and the first record of a partition gets 1, which keeps 0
    // free for none.
    for (OM::Object* o : OM_ask_partition_objects_of_class(partition, RefRecordClassId))
        key = std::max(key, static_cast<RefRecord*>(o)->m_key);
    ref.key = key + 1;
    // New objects go into the partition of the current scope, so without this the record could
    // land in another part than the one the returned reference names.
    OM::PartitionScope scope(partition);
    auto* r = static_cast<RefRecord*>(OM_create_object(RefRecordClassId));
    OM_set_int(r, RefRecord::m_keyAttId, ref.key);
    OM_set_tag(r, RefRecord::m_targetAttId, stored);
    return ref;
}

// A list of references kept in two parallel lists of the holder.
struct RefList {
    OM::Object* holder;
    const OM::AttributeId& partsAtt;
    const OM::AttributeId& keysAtt;
    // References to the holder's own pointer fields, not copies: when OM_set_array_length gives
    // the holder another array, the list sees it at once. A RefList must therefore not be used
    // after its holder is deleted.
    OM::Utf8StringVla*& parts;
    OM::IntVla*& keys;

    // The keys alone decide the length, which is right only while both arrays are resized
    // together, as Resize and Remove do.
    int Count() const { return countOf(keys); }
    // An index past the end reads as none, so a list that was never sized can be read slot by
    // slot. Negative indices are not caught and have to be refused by the callers.
    Ref At(int i) const {
        if (i >= Count()) return {};
        return {parts->GetValue(i), keys->GetValue(i)};
    }
    tag_t Resolve(int i) const { return resolve(holder, At(i)); }
    void Resize(int n) {
        // Records of the entries to be cut are deleted first, while the keys that lead to them can
        // still be read. When the list grows, the loop does not run.
        for (int i = n; i < Count(); ++i) drop(holder, At(i));
        OM_set_array_length(holder, partsAtt, n);
        OM_set_array_length(holder, keysAtt, n);
    }
    void Set(int i, tag_t target) {
        // Grows the list just far enough. The new entries must read as key 0, since the next line
        // drops whatever the slot names.
        if (i >= Count()) Resize(i + 1);
        drop(holder, At(i));
        Ref ref = make(holder, target);
        parts->SetValue(i, ref.part.c_str());
        keys->SetValue(i, ref.key);
    }
    void Append(tag_t target) { Set(Count(), target); }
    // Closes the gap and keeps the order: removing index 1 from A, B, C deletes B's record, moves
    // C to index 1 and leaves a length of 2.
    void Remove(int i) {
        drop(holder, At(i));
        int n = Count();
        for (int k = i + 1; k < n; ++k) {
            parts->SetValue(k - 1, parts->GetValue(k));
            keys->SetValue(k - 1, keys->GetValue(k));
        }
        // Resize must not be used here. It would drop the record of the last entry, which after
        // the shift still serves the entry before it.
        OM_set_array_length(holder, partsAtt, n - 1);
        OM_set_array_length(holder, keysAtt, n - 1);
    }
};

// Builds a light view on the record's two arrays. It copies no references, so a change made
// through it is a change of the record.
RefList selections(ApoRecord* a) {
    return {a, ApoRecord::m_selPartsAttId, ApoRecord::m_selKeysAttId, a->m_selParts, a->m_selKeys};
}
RefList links(ApoRecord* a) {
    return {a, ApoRecord::m_linkPartsAttId, ApoRecord::m_linkKeysAttId, a->m_linkParts, a->m_linkKeys};
}
RefList arrayRefs(ArrayRecord* r) {
    return {r, ArrayRecord::m_refPartsAttId, ArrayRecord::m_refKeysAttId, r->m_refParts, r->m_refKeys};
}
RefList members(GroupRecord* g) {
    return {g, GroupRecord::m_refPartsAttId, GroupRecord::m_refKeysAttId, g->m_refParts, g->m_refKeys};
}

// --- Array parameters --------------------------------------------------------

std::vector<ArrayRecord*> arraysOf(const ApoRecord* a) {
    std::vector<ArrayRecord*> arrays;
    // Asks for the holders of the parameter object's tag that are array records, which are those
    // whose m_owner names it.
    for (OM::Object* o : OM::OM_ask_holders(OM_ask_object_tag(a), ArrayRecordClassId))
        arrays.push_back(static_cast<ArrayRecord*>(o));
    // The order in which holders are returned is not relied on; m_order restores the order of
    // creation.
    std::sort(arrays.begin(), arrays.end(), [](const ArrayRecord* x, const ArrayRecord* y) {
        return x->m_order < y->m_order;
    });
    return arrays;
}

// Names are compared exactly, and an array without a name is compared as "". Null means that no
// such array exists yet.
ArrayRecord* findArray(const ApoRecord* a, const char* name) {
    if (!name) return nullptr;
    for (ArrayRecord* r : arraysOf(a))
        if (std::strcmp(r->m_name.GetChars() ? r->m_name.GetChars() : "", name) == 0) return r;
    return nullptr;
}

// The array of the name made ready for `count` new values of the kind.
ArrayRecord* prepareArray(tag_t apo, const char* name, int kind, int count) {
    ApoRecord* a = apoOf(apo);
    if (!name || !*name)
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "An array parameter needs a name.");
    ArrayRecord* r = findArray(a, name);
    // Raises before anything is changed, so the values stored so far survive an attempt to write
    // another kind.
    if (r && r->m_kind != kind)
        ERROR_raisef(__FILE__, __LINE__, TOOLING_ERR_PARAM_KIND,
                     "The array parameter \"%s\" holds values of another kind.", name);
    if (!r) {
        int order = 0;
        // One above the highest order present, or 0 for the first array: with orders 0, 1 and 3
        // the new array gets 4 and stays last.
        for (ArrayRecord* x : arraysOf(a)) order = std::max(order, x->m_order + 1);
        // The array record is created in the parameter object's own partition, since its owner tag
        // may not lead into another part.
        OM::PartitionScope scope(OM_ask_object_partition(a));
        r = static_cast<ArrayRecord*>(OM_create_object(ArrayRecordClassId));
        OM_set_tag(r, ArrayRecord::m_ownerAttId, apo);
        OM_set_int(r, ArrayRecord::m_orderAttId, order);
        setText(r, ArrayRecord::m_nameAttId, name);
        OM_set_int(r, ArrayRecord::m_kindAttId, kind);
    }
    // Old values do not survive an update. References go through Resize so that their records are
    // deleted too, and then only the list of the given kind gets a length. Object arrays stay at
    // length 0 here and grow as references are appended.
    arrayRefs(r).Resize(0);
    OM_set_array_length(r, ArrayRecord::m_stringsAttId, kind == APO_PARAM_STRING ? count : 0);
    OM_set_array_length(r, ArrayRecord::m_intsAttId, kind == APO_PARAM_INTEGER ? count : 0);
    return r;
}

// --- The view handed to callers ---------------------------------------------

class ApoView : public AssoParamObj {
public:
    // Keeps only the tag and looks the record up on each call. A view can thus be held for long
    // and shows later changes, and its readers raise once the tag no longer leads to a parameter
    // object.
    explicit ApoView(tag_t tag) : m_tag(tag) {}
    tag_t Tag() const override { return m_tag; }
    UString ClassName() const override {
        const char* c = apoOf(m_tag)->m_className.GetChars();
        return UString(c ? c : "");
    }
    // Returns a copy of the values that does not follow later updates, or null when no array has
    // the name.
    std::unique_ptr<AssoParam> GetParamByName(const char* name) const override {
        ApoRecord* a = apoOf(m_tag);
        ArrayRecord* r = findArray(a, name);
        if (!r) return nullptr;
        auto p = std::make_unique<AssoParam>();
        p->name = UString(name);
        p->kind = r->m_kind;
        for (int i = 0; i < countOf(r->m_strings); ++i) p->strings.push_back(UString(r->m_strings->GetValue(i)));
        RefList refs = arrayRefs(r);
        // A reference that resolves to nothing is kept as NULL_TAG, so the positions of the other
        // objects stay as they were stored.
        for (int i = 0; i < refs.Count(); ++i) p->objects.push_back(refs.Resolve(i));
        for (int i = 0; i < countOf(r->m_ints); ++i) p->integers.push_back(r->m_ints->GetValue(i));
        return p;
    }
    std::vector<UString> GetParamNames() const override {
        std::vector<UString> names;
        for (ArrayRecord* r : arraysOf(apoOf(m_tag))) names.push_back(UString(r->m_name.GetChars()));
        return names;
    }

private:
    tag_t m_tag;
};

// The map is never deleted, so view pointers handed out do not go bad while static objects are
// torn down at exit.
std::map<tag_t, std::unique_ptr<ApoView>>& views() {
    static auto* v = new std::map<tag_t, std::unique_ptr<ApoView>>;
    return *v;
}

// --- Following the update -----------------------------------------------------

bool isChanged(tag_t object, const std::set<tag_t>& changed, int depth = 0) {
    // The depth limit ends the walk through prototypes of prototypes: the object itself and up to
    // eight levels below it are looked at.
    if (!object || depth > 8) return false;
    if (changed.count(object)) return true;
    // An object also counts as changed when the body it belongs to does. A reference to a face is
    // thus followed even if only its body is in the list.
    tag_t body = UPDATE_ask_parent_body(object);
    if (body && changed.count(body)) return true;
    // An occurrence changes with its prototype. The prototype goes through the same tests, its
    // parent body included.
    return OCC_is_occurrence(object) && isChanged(OCC_ask_prototype(object), changed, depth + 1);
}

// The partitions of loaded parts holding objects of the class, in the order
// of the loaded parts: an assembly's few parts that hold any, without asking
// each of its parts.
std::vector<std::uint32_t> loadedPartitionsOf(int classId) {
    std::vector<std::uint32_t> out;
    for (PART_part* part : PART_ask_loaded_parts_holding(classId)) out.push_back(PART_ask_partition(part));
    return out;
}

// Works in three steps: see whether any parameter object has callbacks, collect which of their
// references changed, then call. Nothing is called while objects are still being walked, as a
// callback may create or delete them.
void onUpdateChanged(const std::vector<tag_t>& rebuilt) {
    const std::set<tag_t> changed(rebuilt.begin(), rebuilt.end());
    // The changes gathered for one callbacks object. The vector keeps these in the order in which
    // they were first met, which a map by pointer would not.
    struct Calls {
        IAssoParamObjCallbacks* callbacks;
        std::vector<std::pair<tag_t, tag_t>> changes;
    };
    std::vector<Calls> calls;
    bool followed = false;
    const std::vector<std::uint32_t> withRecords = loadedPartitionsOf(ApoRecordClassId);
    for (std::uint32_t partition : withRecords)
        for (OM::Object* o : OM_ask_partition_objects_of_class(partition, ApoRecordClassId))
            followed = followed || APO_ask_class_callbacks(static_cast<ApoRecord*>(o)->m_className.GetChars());
    // Without a followed object the index is not built, so an update costs little in a session
    // that registered no callbacks for its parameter objects.
    if (!followed) return;
    // The partition is part of the key because record keys repeat between partitions: key 1 exists
    // in each partition that got a first record.
    std::map<std::pair<std::uint32_t, int>, tag_t> index;
    for (std::uint32_t partition : loadedPartitionsOf(RefRecordClassId)) {
        for (OM::Object* o : OM_ask_partition_objects_of_class(partition, RefRecordClassId))
            index[{partition, static_cast<RefRecord*>(o)->m_key}] = static_cast<RefRecord*>(o)->m_target;
    }
    struct IndexScope {
        explicit IndexScope(std::map<std::pair<std::uint32_t, int>, tag_t>* i) { g_refIndex = i; }
        // Runs on an exception too, so that resolve never keeps a pointer to the local index after
        // this function has ended.
        ~IndexScope() { g_refIndex = nullptr; }
    };
    {
        IndexScope scope(&index);
        for (std::uint32_t partition : withRecords) {
            for (OM::Object* o : OM_ask_partition_objects_of_class(partition, ApoRecordClassId)) {
                auto* a = static_cast<ApoRecord*>(o);
                IAssoParamObjCallbacks* cb = APO_ask_class_callbacks(a->m_className.GetChars());
                if (!cb) continue;
                std::vector<tag_t> refs;
                RefList sel = selections(a), lnk = links(a);
                for (int i = 0; i < sel.Count(); ++i) refs.push_back(sel.Resolve(i));
                for (int i = 0; i < lnk.Count(); ++i) refs.push_back(lnk.Resolve(i));
                // One set for each parameter object: an object used in selection slot 0 and again
                // as link 2 is reported once for it, but once more for another parameter object
                // that refers to it.
                std::set<tag_t> told;
                tag_t apo = OM_ask_object_tag(a);
                for (tag_t r : refs) {
                    // References that resolve to nothing are skipped, so a deleted object or one
                    // in a part that is not loaded causes no call.
                    if (!r || told.count(r) || !isChanged(r, changed)) continue;
                    told.insert(r);
                    // Compared by the callbacks object, not by class name: two classes registered
                    // with the same object share one group and so one OnUpdate.
                    auto it = std::find_if(calls.begin(), calls.end(), [cb](const Calls& c) { return c.callbacks == cb; });
                    if (it == calls.end()) it = calls.insert(calls.end(), Calls{cb, {}});
                    it->changes.emplace_back(apo, r);
                }
            }
        }
    }
    // The callbacks may change the model: the index is gone before they run.
    for (const Calls& c : calls) {
        // Comes once for each callbacks object, ahead of its changes, and not at all for one
        // without changes.
        c.callbacks->OnUpdate(nullptr);
        for (const auto& change : c.changes) c.callbacks->OnObjectChanged(change.first, change.second);
    }
}

// Installs the observer while static objects are set up, so no caller has to turn the following
// on.
struct ObserverRegistrar {
    ObserverRegistrar() { UPDATE_set_changed_observer(&onUpdateChanged); }
} g_observerRegistrar;

}  // namespace apo_store

using namespace apo_store;

// Only the list of the array's kind counts; an unknown kind has length 0.
int AssoParam::Length() const {
    switch (kind) {
        case APO_PARAM_STRING: return static_cast<int>(strings.size());
        case APO_PARAM_OBJECT: return static_cast<int>(objects.size());
        case APO_PARAM_INTEGER: return static_cast<int>(integers.size());
        default: return 0;
    }
}

AssoParamObj::~AssoParamObj() = default;

// Unlike apoOf this answers null for a foreign tag, so it can be used to ask whether a tag is a
// parameter object. Repeated calls with one tag return the same view, which the map owns and the
// caller must not delete.
AssoParamObj* APO_ask_object(tag_t apo) {
    OM::Object* o = apo ? TAG_ask_pointer_of_tag(apo) : nullptr;
    if (!o || o->GetClassId() != ApoRecordClassId) return nullptr;
    // Reached only after the class check, because operator[] adds an entry for any tag it is
    // given.
    auto& v = views()[apo];
    if (!v) v = std::make_unique<ApoView>(apo);
    return v.get();
}

// Returns the first object of the class name in the part, or NULL_TAG. Null arguments are answered
// the same way and do not raise.
tag_t APO_GetAssocParamObjInPart(const PART_part* part, const char* className) {
    if (!part || !className) return NULL_TAG;
    for (OM::Object* o : OM_ask_partition_objects_of_class(PART_ask_partition(part), ApoRecordClassId)) {
        const char* c = static_cast<ApoRecord*>(o)->m_className.GetChars();
        if (c && std::strcmp(c, className) == 0) return OM_ask_object_tag(o);
    }
    return NULL_TAG;
}

tag_t APO_CreateAssocParamObj(PART_part* part, const char* className) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "A parameter object needs a part.");
    if (!className || !*className) ERROR_raise(__FILE__, __LINE__, TOOLING_ERR_NO_CLASS_NAME, nullptr);
    // A second call for the same part and class returns the object already there with its
    // parameters untouched, so callers can use this as "get or create".
    if (tag_t existing = APO_GetAssocParamObjInPart(part, className)) return existing;
    OM::PartitionScope scope(PART_ask_partition(part));
    auto* a = static_cast<ApoRecord*>(OM_create_object(ApoRecordClassId));
    setText(a, ApoRecord::m_classNameAttId, className);
    return OM_ask_object_tag(a);
}

tag_t APO_CreateShipStdPartObj(PART_part* part) { return APO_CreateAssocParamObj(part, APO_SHIP_STD_PART_CLASS); }

tag_t APO_GetShipStdPartParamInPart(const PART_part* part) {
    return APO_GetAssocParamObjInPart(part, APO_SHIP_STD_PART_CLASS);
}

std::vector<tag_t> APO_ask_objects_in_part(const PART_part* part) {
    std::vector<tag_t> tags;
    if (!part) return tags;
    for (OM::Object* o : OM_ask_partition_objects_of_class(PART_ask_partition(part), ApoRecordClassId))
        tags.push_back(OM_ask_object_tag(o));
    return tags;
}

// Empties the parameter object but keeps it and its class name, so its tag stays valid and its
// callbacks are still found.
void APO_FlushAllParams(tag_t apo) {
    ApoRecord* a = apoOf(apo);
    for (const OM::AttributeId* att : {&ApoRecord::m_typeAttId, &ApoRecord::m_subTypeAttId,
                                       &ApoRecord::m_leafTypeAttId, &ApoRecord::m_configAttrAttId})
        setText(a, *att, nullptr);
    // Goes through Resize, not a plain length change, so that the reference records are deleted as
    // well, including those in other loaded parts.
    selections(a).Resize(0);
    links(a).Resize(0);
    OM_set_array_length(a, ApoRecord::m_enumsAttId, 0);
    OM_set_array_length(a, ApoRecord::m_enumSetAttId, 0);
    // arraysOf returns a list of its own, so deleting records inside the loop does not disturb it.
    for (ArrayRecord* r : arraysOf(a)) {
        // The references must go before their holder: the records are separate objects, and they
        // can be found only through the array's keys.
        arrayRefs(r).Resize(0);
        OM_delete_object(r);
    }
}

// Null clears the type, as setText does, and the getter then returns null.
void APO_AddPartTypeParam(tag_t apo, const char* type) { setText(apoOf(apo), ApoRecord::m_typeAttId, type); }
void APO_AddSubPartTypeParam(tag_t apo, const char* subType) {
    setText(apoOf(apo), ApoRecord::m_subTypeAttId, subType);
}
void APO_AddSubSubPartTypeParam(tag_t apo, const char* leafType) {
    setText(apoOf(apo), ApoRecord::m_leafTypeAttId, leafType);
}
char* APO_GetPartTypeParam(tag_t apo) { return copyOrNull(apoOf(apo)->m_type); }
char* APO_GetPartSubtypeParam(tag_t apo) { return copyOrNull(apoOf(apo)->m_subType); }
char* APO_GetPartSubSubtypeParam(tag_t apo) { return copyOrNull(apoOf(apo)->m_leafType); }

void APO_AddSelectionObject(tag_t apo, int ordinal, tag_t object) {
    ApoRecord* a = apoOf(apo);
    if (ordinal < 0 || ordinal >= APO_NUM_SELECTIONS)
        ERROR_raisef(__FILE__, __LINE__, TOOLING_ERR_BAD_ORDINAL, "Selection ordinal %d is outside 0..%d.", ordinal,
                     APO_NUM_SELECTIONS - 1);
    RefList sel = selections(a);
    // The first selection makes room for planes too, so slot numbers are the same whichever of the
    // two kinds is set first.
    if (sel.Count() < kSlots) sel.Resize(kSlots);
    // NULL_TAG empties the slot; in either case the record of the earlier selection is dropped.
    sel.Set(ordinal, object);
}

void APO_AddSelectionPlane(tag_t apo, int ordinal, tag_t plane) {
    ApoRecord* a = apoOf(apo);
    if (ordinal < 0 || ordinal >= APO_NUM_PLANES)
        ERROR_raisef(__FILE__, __LINE__, TOOLING_ERR_BAD_ORDINAL, "Plane ordinal %d is outside 0..%d.", ordinal,
                     APO_NUM_PLANES - 1);
    RefList sel = selections(a);
    if (sel.Count() < kSlots) sel.Resize(kSlots);
    // Planes follow the objects in the same list: plane ordinal 1 goes to slot 5 + 1 = 6.
    sel.Set(kPlaneSlot + ordinal, plane);
}

// The result has one entry for each object slot even if nothing was ever set, with NULL_TAG for an
// empty or unresolved slot, so an index in it is the ordinal.
std::vector<tag_t> APO_GetSelectionParam(tag_t apo) {
    RefList sel = selections(apoOf(apo));
    std::vector<tag_t> tags;
    for (int i = 0; i < APO_NUM_SELECTIONS; ++i) tags.push_back(sel.Resolve(i));
    return tags;
}

std::vector<tag_t> APO_GetSelectionPlaneParam(tag_t apo) {
    RefList sel = selections(apoOf(apo));
    std::vector<tag_t> tags;
    for (int i = 0; i < APO_NUM_PLANES; ++i) tags.push_back(sel.Resolve(kPlaneSlot + i));
    return tags;
}

void APO_AddPartItemEnumParam(tag_t apo, int index, const char* value) {
    ApoRecord* a = apoOf(apo);
    if (index < 0) ERROR_raisef(__FILE__, __LINE__, TOOLING_ERR_BAD_ORDINAL, "Enum index %d is negative.", index);
    // Both arrays grow together. Setting index 3 first gives a length of 4, and indices 0 to 2
    // read as null because their flag is not 1.
    if (index >= countOf(a->m_enums)) {
        OM_set_array_length(a, ApoRecord::m_enumsAttId, index + 1);
        OM_set_array_length(a, ApoRecord::m_enumSetAttId, index + 1);
    }
    a->m_enums->SetValue(index, value ? value : "");
    // The flag is what makes a value count: null stores "" with flag 0 and so unsets the entry,
    // while "" given by the caller gets flag 1.
    a->m_enumSet->SetValue(index, value ? 1 : 0);
}

char* APO_GetPartItemEnumParam(tag_t apo, int index) {
    ApoRecord* a = apoOf(apo);
    // The range is tested before the flag is read. An entry outside the list and one that was
    // unset both give null.
    if (index < 0 || index >= countOf(a->m_enumSet) || !a->m_enumSet->GetValue(index)) return nullptr;
    return SM_string_copy(a->m_enums->GetValue(index));
}

void APO_AddConfigAttribute1(tag_t apo, const char* value) {
    setText(apoOf(apo), ApoRecord::m_configAttrAttId, value);
}
char* APO_GetConfigAttribute1(tag_t apo) { return copyOrNull(apoOf(apo)->m_configAttr); }

void APO_AddLinkRef(tag_t apo, int number, tag_t link) {
    ApoRecord* a = apoOf(apo);
    if (number < 0) ERROR_raisef(__FILE__, __LINE__, TOOLING_ERR_BAD_ORDINAL, "Link number %d is negative.", number);
    // Set grows the list by itself: link number 3 on an empty list gives four entries, of which
    // the first three are none.
    links(a).Set(number, link);
}

// The result is as long as the stored list, with NULL_TAG in its gaps, so that an index in it is
// the link number.
std::vector<tag_t> APO_GetLinkRefParam(tag_t apo) {
    RefList lnk = links(apoOf(apo));
    std::vector<tag_t> tags;
    for (int i = 0; i < lnk.Count(); ++i) tags.push_back(lnk.Resolve(i));
    return tags;
}

// Replaces the whole array. prepareArray has already given m_strings the right length, so each
// value only has to be put in its place.
void APO_UpdateStringParam(tag_t apo, const char* name, const std::vector<UString>& values) {
    ArrayRecord* r = prepareArray(apo, name, APO_PARAM_STRING, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) r->m_strings->SetValue(static_cast<int>(i), values[i]);
}

void APO_UpdateObjectParam(tag_t apo, const char* name, const std::vector<tag_t>& values) {
    // The count is 0 because Append adds one entry at a time and makes its record. A NULL_TAG
    // among the values keeps its place as an entry with key 0.
    ArrayRecord* r = prepareArray(apo, name, APO_PARAM_OBJECT, 0);
    RefList refs = arrayRefs(r);
    for (tag_t t : values) refs.Append(t);
}

void APO_UpdateIntegerParam(tag_t apo, const char* name, const std::vector<int>& values) {
    ArrayRecord* r = prepareArray(apo, name, APO_PARAM_INTEGER, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) r->m_ints->SetValue(static_cast<int>(i), values[i]);
}

tag_t APO_GetStdPartGroup(const PART_part* part) {
    if (!part) return NULL_TAG;
    auto objects = OM_ask_partition_objects_of_class(PART_ask_partition(part), GroupRecordClassId);
    return objects.empty() ? NULL_TAG : OM_ask_object_tag(objects.front());
}

tag_t APO_CreateGroupInPart(PART_part* part) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "A group of parameter objects needs a part.");
    // Keeps to one group in a part: an existing one is returned with its members.
    if (tag_t existing = APO_GetStdPartGroup(part)) return existing;
    OM::PartitionScope scope(PART_ask_partition(part));
    return OM_ask_object_tag(OM_create_object(GroupRecordClassId));
}

void APO_AddAssocParamObjToGroup(tag_t group, tag_t apo) {
    GroupRecord* g = groupOf(group);
    // Called only for its check: a tag that is no parameter object raises before the list is
    // changed.
    apoOf(apo);
    RefList m = members(g);
    // Members are compared by the objects they resolve to, so adding one twice leaves a single
    // entry.
    for (int i = 0; i < m.Count(); ++i)
        if (m.Resolve(i) == apo) return;
    m.Append(apo);
}

void APO_DeleteAssocParamObjFromGroup(tag_t group, tag_t apo) {
    GroupRecord* g = groupOf(group);
    RefList m = members(g);
    // NULL_TAG must not be compared: it would equal an entry whose member is not loaded and remove
    // that one.
    for (int i = 0; i < m.Count(); ++i)
        if (apo && m.Resolve(i) == apo) {
            m.Remove(i);
            // Stops at the first match, since Remove has shifted the later entries and the loop's
            // index no longer fits. An object that is no member changes nothing.
            return;
        }
}

std::vector<tag_t> APO_GetGroupMembers(tag_t group) {
    RefList m = members(groupOf(group));
    std::vector<tag_t> tags;
    // Members that resolve to nothing are left out, so the result can be shorter than the stored
    // list and its indices are not those of the list.
    for (int i = 0; i < m.Count(); ++i)
        if (tag_t t = m.Resolve(i)) tags.push_back(t);
    return tags;
}

// True for an empty group. Otherwise each entry with a key must resolve, and a part named by an
// entry must be fully loaded as well.
bool APO_IsAllGroupMembersLoaded(tag_t group) {
    RefList m = members(groupOf(group));
    for (int i = 0; i < m.Count(); ++i) {
        Ref ref = m.At(i);
        if (!ref.key) continue;
        if (!ref.part.empty() && !PART_is_fully_loaded(PART_ask_part_of_uid(ref.part.c_str()))) return false;
        // Also covers members of the group's own part, for which no loading state is asked: an
        // entry that finds no object makes the answer false.
        if (!m.Resolve(i)) return false;
    }
    return true;
}

}  // namespace Tooling
}  // namespace Vemo
