// Stored names of body occurrences held by collectors.
#include "sc_body_occurrence.h"

#include <cstddef>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "vemo/cross_part_reference.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/om_object.h"
#include "vemo/om_vla.h"
#include "vemo/part.h"

namespace Vemo {
namespace Modeling {

namespace {

// Lets a collector store a body seen through an assembly as an object of names, child places and a
// time stamp, and finds the occurrence again from these. NameBodyOccurrence has describe work out
// the values and writes them to a new object; FindNamedBodyOccurrence goes the other way. It first
// tries the occurrence remembered for the session, which names compares with the stored values,
// and otherwise has resolve walk down from the root part. Both directions share the map behind
// found, which is not saved.
class BodyOccurrenceName : public OM::TaggedObject {
public:
    OM::Utf8String m_rootPart;             // the assembly the occurrence lies in
    OM::IntVla* m_components = nullptr;    // place of each component among its parent's, from the root down
    OM::Utf8String m_bodyPart;             // the part of the body
    int m_stamp = 0;                       // time stamp of the feature building the body
    static OM::AttributeId m_rootPartAttId, m_componentsAttId, m_bodyPartAttId, m_stampAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) BodyOccurrenceName(classId, context) : nullptr;
    }

protected:
    BodyOccurrenceName(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId BodyOccurrenceName::m_rootPartAttId, BodyOccurrenceName::m_componentsAttId,
    BodyOccurrenceName::m_bodyPartAttId, BodyOccurrenceName::m_stampAttId;
int BodyOccurrenceNameClassId = 0;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct BodyOccurrenceNameRegistrar {
    BodyOccurrenceNameRegistrar() {
        using OM::HostAttribute;
        using N = BodyOccurrenceName;
        int* id = &BodyOccurrenceNameClassId;
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(id, &N::m_rootPartAttId, "m_rootPart", offsetof(N, m_rootPart), 16, 1, 0x10000200),
            HostAttribute(id, &N::m_componentsAttId, "m_components", offsetof(N, m_components), 0xffff0003, 1, 0x200),
            HostAttribute(id, &N::m_bodyPartAttId, "m_bodyPart", offsetof(N, m_bodyPart), 16, 1, 0x10000200),
            HostAttribute(id, &N::m_stampAttId, "m_stamp", offsetof(N, m_stamp), OM::OM_TYPE_INTEGER, 1),
        };
        static OM::HostClassRegistration r("Vemo::SC_body_occurrence_name", "Vemo::OM::TaggedObject", id, 0, attrs, 4,
                                           &N::Create, [](void*) -> unsigned int { return sizeof(N); });
    }
} g_bodyOccurrenceNameRegistrar;
#pragma GCC diagnostic pop

// Gives nullptr for NULL_TAG, for a tag with no object and for an object of another class. The
// class id is compared before the cast, so the static_cast only meets a BodyOccurrenceName.
BodyOccurrenceName* nameOf(tag_t tag) {
    OM::Object* o = tag ? OM::TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && o->GetClassId() == BodyOccurrenceNameClassId ? static_cast<BodyOccurrenceName*>(o) : nullptr;
}

// The feature that builds the body, when it is one feature's body.
FEATURE_RECORD* builderOf(tag_t body) {
    FEATURE_RECORD* r = body ? FREC_ask_frec_of_object(body) : nullptr;
    // The feature must lead back to the same body, because resolve later goes from time stamp to
    // feature to body and would otherwise end at a different one.
    return r && FREC_ask_body(r) == body && FREC_ask_time_stamp(r) > 0 ? r : nullptr;
}

// What each stored name found last in this session; checked before use, as
// closing a part drops its occurrences.
std::unordered_map<tag_t, tag_t>& found() {
    static std::unordered_map<tag_t, tag_t> map;
    return map;
}

// What names an occurrence; false for one that cannot be named.
struct Description {
    std::string root, bodyPart;
    std::vector<int> places;
    int stamp = 0;
};
// The description counts only when the result is true; on false it may be partly filled, and both
// callers drop it.
bool describe(tag_t occurrence, Description& d) {
    if (!OCC_is_occurrence(occurrence) || OCC_is_part_occurrence(occurrence)) return false;
    const tag_t body = OCC_ask_prototype(occurrence);
    FEATURE_RECORD* builder = builderOf(body);
    if (!builder) return false;
    if (!XREF_describe_part_occ(OCC_ask_part_occ(occurrence), &d.root, &d.places)) return false;
    d.bodyPart = PART_ask_name(PART_ask_part_of_object(body)).utf8_str();
    d.stamp = FREC_ask_time_stamp(builder);
    return true;
}

// Whether the occurrence is the one the stored name names.
bool names(const BodyOccurrenceName* n, tag_t occurrence) {
    Description d;
    if (!describe(occurrence, d)) return false;
    // No list means no levels: the body then lies in the root part itself.
    const int levels = n->m_components ? n->m_components->GetCount() : 0;
    // Comparing the number of places here keeps the loop below inside d.places.
    if (d.stamp != n->m_stamp || static_cast<int>(d.places.size()) != levels ||
        d.root != std::string(OM_ask_string(n, BodyOccurrenceName::m_rootPartAttId)) ||
        d.bodyPart != std::string(OM_ask_string(n, BodyOccurrenceName::m_bodyPartAttId)))
        return false;
    for (int i = 0; i < levels; ++i)
        if (d.places[i] != n->m_components->GetValue(i)) return false;
    return true;
}

tag_t resolve(const BodyOccurrenceName* n) {
    PART_part* root = PART_ask_part_of_name(OM_ask_string(n, BodyOccurrenceName::m_rootPartAttId));
    tag_t partOcc = root ? ASSY_ask_root_part_occ(root) : NULL_TAG;
    const int levels = n->m_components ? n->m_components->GetCount() : 0;
    // Each place picks one of the parent part's components, and the child occurrence made from
    // that component becomes the next parent. With places 1, 0 the walk takes the root's second
    // component, then the first component below it. When no child matches, partOcc becomes null
    // and the loop ends.
    for (int level = 0; partOcc && level < levels; ++level) {
        const std::vector<tag_t> components = ASSY_ask_components(OCC_ask_part_of_part_occ(partOcc));
        const int place = n->m_components->GetValue(level);
        if (place < 0 || place >= static_cast<int>(components.size())) return NULL_TAG;
        tag_t child = NULL_TAG;
        for (tag_t c : ASSY_ask_part_occ_children(partOcc))
            if (OCC_ask_component(c) == components[place]) child = c;
        partOcc = child;
    }
    PART_part* part = partOcc ? OCC_ask_part_of_part_occ(partOcc) : nullptr;
    // A component since pointed at another part holds no such body.
    if (!part || PART_ask_name(part).utf8_str() != std::string(OM_ask_string(n, BodyOccurrenceName::m_bodyPartAttId))) return NULL_TAG;
    // The first feature with the stored stamp decides: if it has no body the result is NULL_TAG,
    // and no later feature is tried.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (FREC_ask_time_stamp(r) == n->m_stamp) {
            const tag_t body = FREC_ask_body(r);
            return body ? OCC_find_occurrence(partOcc, body) : NULL_TAG;
        }
    return NULL_TAG;
}

}  // namespace

tag_t NameBodyOccurrence(tag_t collector, tag_t occurrence) {
    Description d;
    // Done before anything is created, so an occurrence that cannot be named leaves no object
    // behind.
    if (!describe(occurrence, d)) return NULL_TAG;
    OM::PartitionScope scope(OM::OM_ask_object_partition(OM::TAG_ask_pointer_of_tag(collector)));
    auto* n = static_cast<BodyOccurrenceName*>(OM_create_object(BodyOccurrenceNameClassId));
    OM_set_text(n, BodyOccurrenceName::m_rootPartAttId, d.root);
    OM_set_text(n, BodyOccurrenceName::m_bodyPartAttId, d.bodyPart);
    OM::OM_set_int(n, BodyOccurrenceName::m_stampAttId, d.stamp);
    // The list needs its length before SetValue can fill it. With no places the loop does not run
    // and m_components is not touched.
    OM_set_array_length(n, BodyOccurrenceName::m_componentsAttId, static_cast<int>(d.places.size()));
    for (std::size_t i = 0; i < d.places.size(); ++i) n->m_components->SetValue(static_cast<int>(i), d.places[i]);
    const tag_t tag = OM_ask_object_tag(n);
    // Remembered at once, so the first lookup need not walk the assembly while the occurrence
    // still fits.
    found()[tag] = occurrence;
    return tag;
}

bool IsBodyOccurrenceName(tag_t tag) { return nameOf(tag) != nullptr; }

tag_t FindNamedBodyOccurrence(tag_t name) {
    const BodyOccurrenceName* n = nameOf(name);
    if (!n) return NULL_TAG;
    auto at = found().find(name);
    // Tags of occurrences dropped with their parts may come back for others.
    if (at != found().end() && names(n, at->second)) return at->second;
    // Reached when nothing is remembered or the remembered occurrence no longer fits. A failed
    // search also drops the entry, and the next call searches again, so a name can be found once
    // its parts are loaded.
    const tag_t occurrence = resolve(n);
    if (occurrence)
        found()[name] = occurrence;
    else
        found().erase(name);
    return occurrence;
}

}  // namespace Modeling
}  // namespace Vemo
