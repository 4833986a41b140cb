// Sub-feature lists (one record object per owning feature, in its part),
// withdrawal from body references, and the active feature group.
#include "vemo/feature_tree.h"

#include <algorithm>
#include <map>
#include <new>

#include "feature_internal.h"
#include "vemo/error.h"
#include "vemo/om_host.h"

namespace Vemo {
namespace {

// Keeps sub-feature lists, the links between features and body references, and the active group of
// a part. Sub-features lie in a separate list object, which listOf finds by its owner tag in the
// record's partition and creates when a sub-feature is first added. Members are stored as tags and
// turned into records when asked for, so a tag that gives no record drops out of the answer. The
// active group lives in a map in memory, not in an object attribute.
class SubFeatureList : public OM::TaggedObject {
public:
    tag_t m_owner = NULL_TAG;          // two-way: cleared when the owner goes
    OM::TagVla* m_members = nullptr;   // two-way
    static OM::AttributeId m_ownerAttId, m_membersAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) SubFeatureList(classId, context) : nullptr;
    }

protected:
    SubFeatureList(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId SubFeatureList::m_ownerAttId, SubFeatureList::m_membersAttId;
int SubFeatureListClassId = 0;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Registers the list class while static objects are initialised. The class and attribute ids are
// defined above it because objects in one source file are initialised from top to bottom.
struct FeatureTreeRegistrar {
    FeatureTreeRegistrar() {
        using OM::HostAttribute;
        using L = SubFeatureList;
        int* id = &SubFeatureListClassId;
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(id, &L::m_ownerAttId, "m_owner", offsetof(L, m_owner), 9, 1, 0x4000),
            HostAttribute(id, &L::m_membersAttId, "m_members", offsetof(L, m_members), 0xffff0009, 2, 0x4200),
        };
        // The attribute table and the registration are function statics, so they stay valid after
        // the constructor returns.
        static OM::HostClassRegistration r("Vemo::FREC_sub_feature_list", "Vemo::OM::TaggedObject", id, 0, attrs, 2,
                                           &L::Create, [](void*) -> unsigned int { return sizeof(L); });
    }
} g_featureTreeRegistrar;
#pragma GCC diagnostic pop

// Without create, a record that has no list gives null, so plain queries add no objects to the
// part.
SubFeatureList* listOf(const FEATURE_RECORD* record, bool create) {
    tag_t owner = OM_ask_object_tag(record);
    std::uint32_t partition = Feature::PartitionOf(record);
    if (SubFeatureList* l = OM::FindPartitionObject<SubFeatureList>(
            partition, SubFeatureListClassId, [&](SubFeatureList* s) { return s->m_owner == owner; }))
        return l;
    if (!create) return nullptr;
    // The new list must lie in the record's partition, since the search above looks nowhere else;
    // in another partition it would not be found and a second one would be made.
    OM::PartitionScope scope(partition);
    auto* l = static_cast<SubFeatureList*>(OM_create_object(SubFeatureListClassId));
    OM_set_tag(l, SubFeatureList::m_ownerAttId, owner);
    return l;
}

// Clears the list elements that hold the tag; true when there was one.
bool clearTag(OM::TagVla* list, const OM::AttributeId& attribute, tag_t tag) {
    // Matching elements are set to null in place and the list keeps its length, so indexes do not
    // shift during the loop. Clearing b in [a, b, c] leaves [a, null, c]. A null list gives false.
    bool found = false;
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (list->GetValue(i) == tag) {
            list->SetTwoWayTagValue(attribute, i, NULL_TAG);
            found = true;
        }
    return found;
}

std::map<tag_t, tag_t>& activeGroups() {
    // Allocated once and not destroyed at exit, so the map stays usable while other static objects
    // are torn down.
    static auto* m = new std::map<tag_t, tag_t>;
    return *m;
}

}  // namespace
}  // namespace Vemo

using namespace Vemo;

std::vector<FEATURE_RECORD*> FREC_ask_sub_features(const FEATURE_RECORD* record) {
    std::vector<FEATURE_RECORD*> out;
    if (SubFeatureList* l = listOf(Feature::CheckedRecord(record), false))
        for (tag_t t : Feature::LiveTags(l->m_members))
            if (FEATURE_RECORD* r = Feature::RecordOf(t)) out.push_back(r);
    return out;
}

void FREC_add_sub_feature(FEATURE_RECORD* record, FEATURE_RECORD* sub) {
    FEATURE_RECORD* r = Feature::CheckedRecord(record);
    FEATURE_RECORD* s = Feature::CheckedRecord(sub);
    std::vector<FEATURE_RECORD*> now = FREC_ask_sub_features(r);
    // A sub-feature must be another record of the same part and not yet in the list. The check
    // comes before listOf creates anything, so a refused call leaves no empty list behind.
    if (s == r || s->GetPart() != r->GetPart() || std::find(now.begin(), now.end(), s) != now.end())
        ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_BAD_RECORD, "The record cannot be a sub-feature of this feature.");
    SubFeatureList* l = listOf(r, true);
    Feature::AppendTag(l, SubFeatureList::m_membersAttId, l->m_members, OM_ask_object_tag(s), true);
}

bool FREC_remove_sub_feature(FEATURE_RECORD* record, FEATURE_RECORD* sub) {
    SubFeatureList* l = listOf(Feature::CheckedRecord(record), false);
    return l && sub && clearTag(l->m_members, SubFeatureList::m_membersAttId, OM_ask_object_tag(sub));
}

bool BREF_remove_usedby_frec_from_bref(tag_t bodyRef, FEATURE_RECORD* record) {
    FEATURE_RECORD* r = Feature::CheckedRecord(record);
    BREF_reference* ref = Feature::CheckedBref(bodyRef);
    // Both directions are cleared, but the result tells only whether the body reference named the
    // record.
    bool used = clearTag(BodyAccess::frecs(ref), BodyAccess::brefFrecsAttId, OM_ask_object_tag(r));
    clearTag(FeatureAccess::bodyRefs(r), FeatureAccess::recordBodyRefsAttId, bodyRef);
    return used;
}

void FSET_set_active_group(CM_part* part, FEATURE_RECORD* group) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    if (group && (!FSET_frec_is_a_group(Feature::CheckedRecord(group)) || group->GetPart() != part))
        ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_NOT_A_GROUP, nullptr);
    // A null group stores a null tag for the part and so ends the active state.
    activeGroups()[OM_ask_object_tag(part)] = group ? OM_ask_object_tag(group) : NULL_TAG;
}

FEATURE_RECORD* FSET_ask_active_group(const CM_part* part) {
    if (!part) return nullptr;
    auto it = activeGroups().find(OM_ask_object_tag(part));
    // The tag is resolved at each call, so no record pointer is kept between calls.
    return it == activeGroups().end() ? nullptr : Feature::RecordOf(it->second);
}
