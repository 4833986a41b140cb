// Components (stored with the parent part) and occurrences (objects of the
// session, made on demand and dropped when any part closes).
#include "vemo/occurrence.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <unordered_map>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "part_internal.h"
#include "vemo/assy_options.h"
#include "vemo/error.h"
#include "vemo/object.h"
#include "vemo/om_class_index.h"
#include "vemo/om_host.h"

namespace Vemo {
namespace {

// A component names its child part by text, not by pointer or tag, so it can exist while that part
// is not loaded. Code here reads the members directly but writes them through the OM_set_ calls
// with the matching AttId, so a plain assignment to a member would bypass the object system.
class Component : public OM::TaggedObject {
public:
    OM::Utf8String m_partName;
    OM::Utf8String m_refSet;
    // Row by row, with the rotation in elements 0-2, 4-6 and 8-10 and the translation in 3, 7 and
    // 11. The default is the identity, which is what a component keeps when it is created without
    // a placement.
    double m_placement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    OM::Utf8String m_instanceName;
    // -1 is the value outside the user layer range that ASSY_add_part_to_assembly also accepts.
    int m_layer = -1;
    bool m_suppressed = false;
    bool m_nonGeometric = false;
    static OM::AttributeId m_partNameAttId, m_refSetAttId, m_placementAttId, m_instanceNameAttId, m_layerAttId,
        m_suppressedAttId, m_nonGeometricAttId;
    // Builds the object in memory the caller has already obtained. Null memory gives null back
    // instead of a constructor call on it.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) Component(classId, context) : nullptr;
    }

protected:
    Component(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId Component::m_partNameAttId, Component::m_refSetAttId, Component::m_placementAttId,
    Component::m_instanceNameAttId, Component::m_layerAttId, Component::m_suppressedAttId,
    Component::m_nonGeometricAttId;
int ComponentClassId = 0;

// Occurrences hold plain members: they live in the session's partition,
// which is never stored, and are not logged for undo.
class PartOcc : public OM::TaggedObject {
public:
    tag_t m_parent = NULL_TAG;     // parent part occurrence, none for a root
    tag_t m_component = NULL_TAG;  // none for a root
    tag_t m_rootPart = NULL_TAG;   // the part of a root
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) PartOcc(classId, context) : nullptr;
    }

protected:
    PartOcc(int classId, void* context) : TaggedObject(classId, context) {}
};
int PartOccClassId = 0;

// One object of a part as seen through one part occurrence. The same prototype has a separate
// ObjectOcc for each part occurrence it is asked for through, so a bolt used twice gives two
// occurrences of the same face.
class ObjectOcc : public OM::TaggedObject {
public:
    tag_t m_partOcc = NULL_TAG;
    tag_t m_prototype = NULL_TAG;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) ObjectOcc(classId, context) : nullptr;
    }

protected:
    ObjectOcc(int classId, void* context) : TaggedObject(classId, context) {}
};
int ObjectOccClassId = 0;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Registers the three classes while static objects are being constructed, through
// g_occurrenceRegistrar. The two occurrence classes register no attributes, as their members are
// plain, while each stored Component member needs its entry in attrs.
struct OccurrenceRegistrar {
    OccurrenceRegistrar() {
        using OM::HostAttribute;
        int* id = &ComponentClassId;
        // Static, like the registrations below, so that the table outlives this constructor. Each
        // entry ties a member's offset to its AttId, so a new stored member needs an entry here,
        // an AttId definition and a higher count in r1.
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(id, &Component::m_partNameAttId, "m_partName", offsetof(Component, m_partName), 16, 1,
                          0x10000200),
            HostAttribute(id, &Component::m_refSetAttId, "m_refSet", offsetof(Component, m_refSet), 16, 2,
                          0x10000200),
            HostAttribute(id, &Component::m_placementAttId, "m_placement", offsetof(Component, m_placement),
                          0x100006, 3),
            HostAttribute(id, &Component::m_instanceNameAttId, "m_instanceName", offsetof(Component, m_instanceName),
                          16, 4, 0x10000200),
            HostAttribute(id, &Component::m_layerAttId, "m_layer", offsetof(Component, m_layer), OM::OM_TYPE_INTEGER,
                          4),
            HostAttribute(id, &Component::m_suppressedAttId, "m_suppressed", offsetof(Component, m_suppressed), 0, 5),
            HostAttribute(id, &Component::m_nonGeometricAttId, "m_nonGeometric", offsetof(Component, m_nonGeometric),
                          0, 5),
        };
        // The 7 is the number of entries in attrs and has to change together with it.
        static OM::HostClassRegistration r1("Vemo::ASSY_component", "Vemo::OM::TaggedObject", id, 0, attrs, 7,
                                            &Component::Create,
                                            [](void*) -> unsigned int { return sizeof(Component); });
        static OM::HostClassRegistration r2("Vemo::ASSY_part_occurrence", "Vemo::OM::TaggedObject", &PartOccClassId, 0,
                                            nullptr, 0, &PartOcc::Create,
                                            [](void*) -> unsigned int { return sizeof(PartOcc); });
        static OM::HostClassRegistration r3("Vemo::ASSY_object_occurrence", "Vemo::OM::TaggedObject",
                                            &ObjectOccClassId, 0, nullptr, 0, &ObjectOcc::Create,
                                            [](void*) -> unsigned int { return sizeof(ObjectOcc); });
        OBJ_set_class_type("Vemo::ASSY_component", OBJ_TYPE_COMPONENT, 0);
    }
} g_occurrenceRegistrar;
#pragma GCC diagnostic pop

// Turns a tag into its component or raises. Callers dereference the result at once, so they rely
// on the raise not coming back here.
Component* checkedComponent(tag_t tag) {
    Component* c = Part::ObjectOfClass<Component>(tag, ComponentClassId);
    if (!c) ERROR_raisef(__FILE__, __LINE__, OM_ERR_WRONG_CLASS, "Tag %u is not a component", tag);
    return c;
}

// The value must not be null, as strlen reads it. The length leaves out the terminator: "bolt" is
// passed with length 4. The const_cast is there because TEXT_s holds a non-const pointer.
void setComponentText(OM::Object* o, const OM::AttributeId& id, const char* value) {
    TEXT_s t{const_cast<char*>(value), std::strlen(value)};
    OM_set_text(o, id, &t);
}

// The session's one table of occurrences. The first three maps give an occurrence its identity, so
// asking twice for the same pair yields the same tag while the object lives. The other two hold
// results worked out from the parts and are checked against revision counts before use.
struct Occurrences {
    std::map<tag_t, tag_t> roots;                         // part -> root occurrence
    std::map<std::pair<tag_t, tag_t>, tag_t> children;    // (parent occurrence, component) -> occurrence
    std::map<std::pair<tag_t, tag_t>, tag_t> objects;     // (part occurrence, prototype) -> occurrence
    // Each parent partition's components by their place among its
    // components, worked out while no component anywhere came or went.
    struct Places {
        // The component class's membership revision at the time the map was filled. A different
        // count now means the places must be worked out again.
        std::uint64_t membership = 0;
        std::unordered_map<tag_t, int> of;
    };
    // Keyed by the partition of the parent part, not by its tag.
    std::unordered_map<std::uint32_t, Places> places;
    // Each assembly's part occurrences by their part, in the order a walk
    // of its tree meets them, worked out while no component anywhere changed
    // and no part was loaded, closed or named anew.
    struct OccsOfParts {
        // The two revision counts the walk belongs to. Both must still match for the lists to be
        // used.
        std::uint64_t components = 0, parts = 0;
        std::unordered_map<const PART_part*, std::vector<tag_t>> of;
    };
    std::unordered_map<tag_t, OccsOfParts> occsOfParts;
    bool watching = false;
};

// Allocated once and not deleted, so no destructor runs at exit and the table stays valid for code
// that runs during shutdown.
Occurrences& occurrences() {
    static auto* o = new Occurrences;
    return *o;
}

// Deletes every occurrence in the maps, whichever part is closing, since an occurrence may hang on
// the closing part through any of its parents. Occurrence tags held across a part close are
// therefore dead afterwards.
void dropAll(tag_t, void*) {
    Occurrences& occ = occurrences();
    auto drop = [](const std::map<std::pair<tag_t, tag_t>, tag_t>& m) {
        // A map entry can outlast its object, so a tag that no longer leads to one is passed over.
        // The maps themselves are emptied at the end, after the loops over them are done.
        for (const auto& e : m)
            if (OM::Object* o = TAG_ask_pointer_of_tag(e.second)) OM_delete_object(o);
    };
    drop(occ.objects);
    drop(occ.children);
    occ.places.clear();
    occ.occsOfParts.clear();
    for (const auto& e : occ.roots)
        if (OM::Object* o = TAG_ask_pointer_of_tag(e.second)) OM_delete_object(o);
    occ.roots.clear();
    occ.children.clear();
    occ.objects.clear();
}

// The occurrences, watched from the first use on: they and what is worked
// out from the parts are dropped whenever a part closes.
Occurrences& watchedOccurrences() {
    Occurrences& occ = occurrences();
    // The flag keeps the callback from being added a second time. It stays set after dropAll,
    // which empties the maps but leaves the callback in place.
    if (!occ.watching) {
        PART_add_start_delete_part_cb(&dropAll, nullptr);
        occ.watching = true;
    }
    return occ;
}

template <typename T>
T* makeOccurrence(int classId) {
    // Makes sure the callback is in place before the first occurrence exists, so that none can
    // miss being dropped when a part closes. The caller still has to fill in the members and enter
    // the tag in the matching map.
    watchedOccurrences();
    OM::PartitionScope scope(0);
    auto* o = static_cast<T*>(OM_create_object(classId));
    OM::OM_set_not_logged(o, true);
    return o;
}

// The cached occurrence when it is still alive.
tag_t cached(const std::map<std::pair<tag_t, tag_t>, tag_t>& m, tag_t a, tag_t b) {
    // Returns NULL_TAG both for an unknown pair and for one whose object is gone. Callers then
    // make a new occurrence and store it under the same key, which replaces the dead entry.
    auto it = m.find({a, b});
    return it != m.end() && TAG_ask_pointer_of_tag(it->second) ? it->second : NULL_TAG;
}

// Looks the child part up by name on each call. Null means that no loaded part has that name,
// which is how the rest of the code tells an unloaded component.
PART_part* partOfComponent(const Component* c) { return PART_ask_part_of_name(CharsOf(c->m_partName)); }

const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Null is refused too, as ASSY_is_rigid_placement answers false for it. Callers for whom null is
// allowed must test for it first.
void requireRigid(const double placement[16]) {
    if (!ASSY_is_rigid_placement(placement))
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT,
                    "A component placement must be a rotation and a translation.");
}

}  // namespace
}  // namespace Vemo

using namespace Vemo;

// With no placement given the component keeps its default, the identity.
tag_t ASSY_create_component(PART_part* parent, const char* childName, const char* refSetName) {
    return ASSY_create_component(parent, childName, refSetName, nullptr);
}

tag_t ASSY_create_component(PART_part* parent, const char* childName, const char* refSetName,
                            const double placement[16]) {
    PART_part* p = RequirePart(parent);
    if (!childName || !*childName)
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A component needs a part name.");
    // The arguments are checked before ASSY_add_component changes the parent, so a bad name or
    // placement raises with nothing half done.
    if (placement) requireRigid(placement);
    ASSY_add_component(p, childName);
    // The component has to be created in the parent's own partition, because ASSY_ask_components
    // finds a part's components by looking there.
    OM::PartitionScope scope(PART_ask_partition(p));
    auto* c = static_cast<Component*>(OM_create_object(ComponentClassId));
    setComponentText(c, Component::m_partNameAttId, childName);
    // A null or empty name falls back to ASSY_ENTIRE_PART_NAME, so an empty reference set name is
    // not stored.
    setComponentText(c, Component::m_refSetAttId, refSetName && *refSetName ? refSetName : ASSY_ENTIRE_PART_NAME);
    if (placement) OM::OM_set_reals(c, Component::m_placementAttId, 16, placement);
    return OM_ask_object_tag(c);
}

// Changes the name in two places that must agree: the parent's own entry for the component and the
// component's attribute. It does not look at whether a part of the new name is loaded.
void ASSY_set_component_part_name(tag_t component, const char* childName) {
    Component* c = checkedComponent(component);
    if (!childName || !*childName)
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A component needs a part name.");
    // Copied before the attribute is overwritten, since renaming the entry needs both the old and
    // the new name.
    std::string old = CharsOf(c->m_partName);
    ASSY_rename_component_entry(RequirePartOf(component), old.c_str(), childName);
    setComponentText(c, Component::m_partNameAttId, childName);
}

void ASSY_delete_component(tag_t component) {
    Component* c = checkedComponent(component);
    // The name and the parent are both asked for while the component still exists, so the entry
    // goes first and the object last.
    std::string name = CharsOf(c->m_partName);
    ASSY_remove_component_entry(RequirePartOf(component), name.c_str());
    OM_delete_object(c);
}

// Lists the direct components whose part name matches no loaded part. Components further down are
// not looked at.
std::vector<tag_t> ASSY_ask_unloaded_components(const PART_part* parent) {
    std::vector<tag_t> out;
    for (tag_t c : ASSY_ask_components(parent))
        if (!partOfComponent(Part::ObjectOfClass<Component>(c, ComponentClassId))) out.push_back(c);
    return out;
}

void ASSY_set_component_suppressed(tag_t component, bool suppressed) {
    OM_set_logical(checkedComponent(component), Component::m_suppressedAttId, suppressed);
}

bool ASSY_is_component_suppressed(tag_t component) { return checkedComponent(component)->m_suppressed; }

void ASSY_set_component_non_geometric(tag_t component, bool nonGeometric) {
    OM_set_logical(checkedComponent(component), Component::m_nonGeometricAttId, nonGeometric);
}

bool ASSY_is_component_non_geometric(tag_t component) { return checkedComponent(component)->m_nonGeometric; }

// The caller provides room for 16 doubles, laid out as in m_placement.
void ASSY_ask_component_placement(tag_t component, double placement[16]) {
    std::memcpy(placement, checkedComponent(component)->m_placement, sizeof(double) * 16);
}

void ASSY_set_component_placement(tag_t component, const double placement[16]) {
    Component* c = checkedComponent(component);
    if (!placement) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "No placement given.");
    requireRigid(placement);
    OM::OM_set_reals(c, Component::m_placementAttId, 16, placement);
}

// Accepts a proper rotation plus a translation, within 1e-9. The tests are that all elements are
// finite, the last row is 0 0 0 1, the three rows are unit length and perpendicular to each other,
// and the determinant is positive.
bool ASSY_is_rigid_placement(const double m[16]) {
    const double tol = 1e-9;
    if (!m) return false;
    // This has to come first: a comparison with NaN is false, so the tolerance tests would let it
    // through, and the translation in 3, 7 and 11 is not looked at by any later test.
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i])) return false;
    if (std::fabs(m[12]) > tol || std::fabs(m[13]) > tol || std::fabs(m[14]) > tol || std::fabs(m[15] - 1) > tol)
        return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Dot product of rows i and j: 1 for a row with itself, 0 for two different rows. A
            // scale of 1.001 along X gives 1.002001 for the first row and is refused.
            double dot = m[4 * i] * m[4 * j] + m[4 * i + 1] * m[4 * j + 1] + m[4 * i + 2] * m[4 * j + 2];
            if (std::fabs(dot - (i == j ? 1.0 : 0.0)) > tol) return false;
        }
    // The row tests also hold for a mirror, such as a diagonal of 1, 1, -1. Its determinant is -1,
    // so the sign is what tells it from a rotation.
    double det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                 m[2] * (m[4] * m[9] - m[5] * m[8]);
    return det > 0;
}

// Computes a times b, so the result applies b first and then a. With b moving 5 along X and a
// moving 10, element 3 becomes 1*5 + 10*1 = 15.
void ASSY_multiply_placements(const double a[16], const double b[16], double out[16]) {
    // Worked out in a local array so that out may be the same array as a or b. OCC_ask_placement
    // relies on this when it passes m as both input and output.
    double r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[4 * i + k] * b[4 * k + j];
            r[4 * i + j] = s;
        }
    std::memcpy(out, r, sizeof r);
}

// Holds for rigid placements only, which is not checked here: the inverse of a rotation is its
// transpose, and the new translation is the old one turned back and negated. As the result goes
// through r, out may be m.
void ASSY_invert_placement(const double m[16], double out[16]) {
    double r[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[4 * i + j] = m[4 * j + i];
    // For a quarter turn about Z with translation (10, 0, 0), the transposed second row is -1 0 0,
    // so element 7 becomes -(-1*10) = 10. The original then maps (0, 10, 0) back to the origin.
    for (int i = 0; i < 3; ++i) r[4 * i + 3] = -(r[4 * i] * m[3] + r[4 * i + 1] * m[7] + r[4 * i + 2] * m[11]);
    std::memcpy(out, r, sizeof r);
}

// The direct components in the order the object system lists them. ComponentPlace numbers the same
// list, so the two agree on a component's index. Suppressed and unloaded components are included.
std::vector<tag_t> ASSY_ask_components(const PART_part* parent) {
    std::vector<tag_t> out;
    for (OM::Object* o : OM::OM_ask_partition_objects_of_class(PART_ask_partition(RequirePart(parent)), ComponentClassId))
        out.push_back(OM_ask_object_tag(o));
    return out;
}

std::vector<PART_part*> ASSY_ask_loaded_assemblies() { return PART_ask_loaded_parts_holding(ComponentClassId); }

namespace Vemo {
namespace Part {

// The index of a component among its parent's components, counted from 0, or -1 if the tag is not
// a component. The whole partition is numbered at once and kept, so asking for each component in
// turn does not list them all each time.
int ComponentPlace(tag_t component) {
    Component* c = ObjectOfClass<Component>(component, ComponentClassId);
    if (!c) return -1;
    Occurrences& occ = watchedOccurrences();
    const std::uint32_t partition = OM_ask_object_partition(c);
    const std::uint64_t membership = OM::OM_ask_class_membership_revision(ComponentClassId);
    auto at = occ.places.find(partition);
    // The revision counts components in all parts, so adding one anywhere makes each partition's
    // places stale. They are renumbered one partition at a time, when next asked for.
    if (at == occ.places.end() || at->second.membership != membership) {
        Occurrences::Places& places = occ.places[partition];
        places.membership = membership;
        places.of.clear();
        int place = 0;
        for (OM::Object* o : OM::OM_ask_partition_objects_of_class(partition, ComponentClassId))
            places.of[OM_ask_object_tag(o)] = place++;
        // Looked up again because the iterator was at the end if the partition had no entry
        // before.
        at = occ.places.find(partition);
    }
    auto found = at->second.of.find(component);
    return found == at->second.of.end() ? -1 : found->second;
}

}  // namespace Part
}  // namespace Vemo

UString ASSY_ask_component_part_name(tag_t component) {
    return UString(CharsOf(checkedComponent(component)->m_partName));
}

UString ASSY_ask_component_ref_set_name(tag_t component) {
    return UString(CharsOf(checkedComponent(component)->m_refSet));
}

void ASSY_set_component_ref_set_name(tag_t component, const char* refSetName) {
    setComponentText(checkedComponent(component), Component::m_refSetAttId,
            refSetName && *refSetName ? refSetName : ASSY_ENTIRE_PART_NAME);
}

// A part without components is not an assembly and has no root, so the answer is NULL_TAG.
// Otherwise the root is made on the first call and returned again while it lives.
tag_t ASSY_ask_root_part_occ(PART_part* part) {
    if (!part || ASSY_ask_components(part).empty()) return NULL_TAG;
    tag_t partTag = OM_ask_object_tag(part);
    Occurrences& occ = occurrences();
    auto it = occ.roots.find(partTag);
    if (it != occ.roots.end() && TAG_ask_pointer_of_tag(it->second)) return it->second;
    auto* root = makeOccurrence<PartOcc>(PartOccClassId);
    root->m_rootPart = partTag;
    return occ.roots[partTag] = OM_ask_object_tag(root);
}

// Gives one child per direct component whose part is loaded, and makes those not met before. Each
// is keyed by this occurrence and the component, so a subassembly used twice has separate children
// under each use. Suppressed components are not left out; callers that care must ask
// OCC_is_suppressed.
std::vector<tag_t> ASSY_ask_part_occ_children(tag_t partOcc) {
    std::vector<tag_t> out;
    PART_part* part = OCC_ask_part_of_part_occ(partOcc);
    if (!part) return out;
    Occurrences& occ = occurrences();
    for (tag_t c : ASSY_ask_components(part)) {
        if (!partOfComponent(Part::ObjectOfClass<Component>(c, ComponentClassId))) continue;
        tag_t child = cached(occ.children, partOcc, c);
        if (!child) {
            auto* o = makeOccurrence<PartOcc>(PartOccClassId);
            o->m_parent = partOcc;
            o->m_component = c;
            child = occ.children[{partOcc, c}] = OM_ask_object_tag(o);
        }
        out.push_back(child);
    }
    return out;
}

namespace {
// Visits an occurrence before those below it. A visitor that returns false ends the whole walk,
// not just its own branch, since the false is passed up through every level.
bool visitBelow(tag_t partOcc, ASSY_part_occ_visitor_t visitor, void* client) {
    if (!visitor(partOcc, client)) return false;
    for (tag_t child : ASSY_ask_part_occ_children(partOcc))
        if (!visitBelow(child, visitor, client)) return false;
    return true;
}
}  // namespace

// Object occurrences, other tags and a null visitor are ignored without an error.
void ASSY_visit_part_occs(tag_t partOcc, ASSY_part_occ_visitor_t visitor, void* client) {
    if (partOcc && visitor && OCC_is_part_occurrence(partOcc)) visitBelow(partOcc, visitor, client);
}

bool OCC_is_occurrence(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && (o->GetClassId() == PartOccClassId || o->GetClassId() == ObjectOccClassId);
}

// Occurrences are full objects already, so the same tag comes back; anything else gives NULL_TAG.
tag_t OCC_promote_lwo(tag_t occurrence) { return OCC_is_occurrence(occurrence) ? occurrence : NULL_TAG; }

bool OCC_is_part_occurrence(tag_t tag) { return Part::ObjectOfClass<PartOcc>(tag, PartOccClassId) != nullptr; }

// A root knows its part directly, while any other part occurrence finds it through its component's
// part name. The result is null for a tag that is not a part occurrence, for a component that is
// gone and for a part that is not loaded.
PART_part* OCC_ask_part_of_part_occ(tag_t partOcc) {
    PartOcc* o = Part::ObjectOfClass<PartOcc>(partOcc, PartOccClassId);
    if (!o) return nullptr;
    if (o->m_rootPart) return PART_ask_part_of_object(o->m_rootPart);
    Component* c = Part::ObjectOfClass<Component>(o->m_component, ComponentClassId);
    return c ? partOfComponent(c) : nullptr;
}

// For an object occurrence this is the object it stands for, or NULL_TAG once that object has been
// deleted. For a part occurrence it is the tag of its part.
tag_t OCC_ask_prototype(tag_t occurrence) {
    if (ObjectOcc* o = Part::ObjectOfClass<ObjectOcc>(occurrence, ObjectOccClassId))
        return TAG_ask_pointer_of_tag(o->m_prototype) ? o->m_prototype : NULL_TAG;
    PART_part* p = OCC_ask_part_of_part_occ(occurrence);
    return p ? OM_ask_object_tag(p) : NULL_TAG;
}

// One step up the tree: an object occurrence gives the part occurrence that holds it, a part
// occurrence gives its parent, and a root gives NULL_TAG.
tag_t OCC_ask_part_occ(tag_t occurrence) {
    if (ObjectOcc* o = Part::ObjectOfClass<ObjectOcc>(occurrence, ObjectOccClassId)) return o->m_partOcc;
    PartOcc* p = Part::ObjectOfClass<PartOcc>(occurrence, PartOccClassId);
    return p ? p->m_parent : NULL_TAG;
}

tag_t OCC_ask_component(tag_t partOcc) {
    PartOcc* p = Part::ObjectOfClass<PartOcc>(partOcc, PartOccClassId);
    return p ? p->m_component : NULL_TAG;
}

// The placement of an occurrence relative to the root of its tree. An object occurrence has no
// placement of its own and takes that of the part occurrence holding it.
void OCC_ask_placement(tag_t occurrence, double placement[16]) {
    if (!OCC_is_occurrence(occurrence))
        ERROR_raisef(__FILE__, __LINE__, OM_ERR_WRONG_CLASS, "Tag %u is not an occurrence", occurrence);
    if (!OCC_is_part_occurrence(occurrence)) occurrence = OCC_ask_part_occ(occurrence);
    double m[16];
    std::memcpy(m, kIdentity, sizeof m);
    // From the occurrence up: each parent's component placement goes in front.
    int depth = 0;
    // At most 64 occurrences are followed upwards. A root has no component and adds nothing. For a
    // part at X 5 in a subassembly at X 10, m goes from the identity to 5 and then to 15.
    for (PartOcc* p = Part::ObjectOfClass<PartOcc>(occurrence, PartOccClassId); p && depth < 64;
         p = Part::ObjectOfClass<PartOcc>(p->m_parent, PartOccClassId), ++depth)
        if (Component* c = Part::ObjectOfClass<Component>(p->m_component, ComponentClassId))
            ASSY_multiply_placements(c->m_placement, m, m);
    std::memcpy(placement, m, sizeof m);
}

namespace {
Component* componentOfOcc(tag_t partOcc) {
    PartOcc* p = Part::ObjectOfClass<PartOcc>(partOcc, PartOccClassId);
    return p ? Part::ObjectOfClass<Component>(p->m_component, ComponentClassId) : nullptr;
}
}  // namespace

// Looks at the occurrence's own component only, so one inside a suppressed subassembly is not
// reported as suppressed by itself. A root has no component and gives false.
bool OCC_is_suppressed(tag_t partOcc) {
    Component* c = componentOfOcc(partOcc);
    return c && c->m_suppressed;
}

bool OCC_is_non_geometric(tag_t partOcc) {
    Component* c = componentOfOcc(partOcc);
    return c && c->m_nonGeometric;
}

bool OCC_is_stub(tag_t partOcc) {
    Component* c = componentOfOcc(partOcc);
    // The part asked about here is the one that holds the component, that is the parent, not the
    // part the component names.
    return c && !PART_is_fully_loaded(PART_ask_part_of_object(OM_ask_object_tag(c)));
}

// The handle is the address of the PartOcc itself under another type, and OCC_ask_part_occ_tag
// turns it back. It dies with the occurrence, so it must not be kept across the closing of a part;
// the tag can be tested for that, the pointer cannot.
OCC_part_occurrence* OCC_ask_part_occ_object(tag_t partOcc) {
    return reinterpret_cast<OCC_part_occurrence*>(Part::ObjectOfClass<PartOcc>(partOcc, PartOccClassId));
}

tag_t OCC_ask_part_occ_tag(const OCC_part_occurrence* partOcc) {
    return partOcc ? OM_ask_object_tag(reinterpret_cast<const PartOcc*>(partOcc)) : NULL_TAG;
}

// A root has no component to take a reference set from and so reports the entire part.
UString OCC_ask_ref_set_name(tag_t partOcc) {
    PartOcc* p = Part::ObjectOfClass<PartOcc>(partOcc, PartOccClassId);
    if (!p) ERROR_raisef(__FILE__, __LINE__, OM_ERR_WRONG_CLASS, "Tag %u is not a part occurrence", partOcc);
    Component* c = Part::ObjectOfClass<Component>(p->m_component, ComponentClassId);
    return UString(c ? CharsOf(c->m_refSet) : ASSY_ENTIRE_PART_NAME);
}

// The prototype must lie in the very part this occurrence shows, not in one further down, and must
// not be an occurrence itself. If so, its occurrence is found or made; otherwise the answer is
// NULL_TAG.
tag_t OCC_find_occurrence(tag_t partOcc, tag_t prototype) {
    PART_part* part = OCC_ask_part_of_part_occ(partOcc);
    if (!part || !prototype || PART_ask_part_of_object(prototype) != part || OCC_is_occurrence(prototype))
        return NULL_TAG;
    Occurrences& occ = occurrences();
    if (tag_t t = cached(occ.objects, partOcc, prototype)) return t;
    auto* o = makeOccurrence<ObjectOcc>(ObjectOccClassId);
    o->m_partOcc = partOcc;
    o->m_prototype = prototype;
    return occ.objects[{partOcc, prototype}] = OM_ask_object_tag(o);
}

std::vector<tag_t> OCC_ask_objects_of_type(tag_t partOcc, int type) {
    std::vector<tag_t> out;
    PART_part* part = OCC_ask_part_of_part_occ(partOcc);
    if (!part) return out;
    for (tag_t t : OBJ_ask_objects_of_type(part, type)) out.push_back(OCC_find_occurrence(partOcc, t));
    return out;
}

namespace {
// Assemblies that hold themselves are cut off at a depth no real one reaches.
void collectBelow(tag_t partOcc, int type, int depth, std::vector<tag_t>& out) {
    // The objects of this level come first, then those of each child in turn, so the result
    // follows the order of the tree.
    std::vector<tag_t> own = OCC_ask_objects_of_type(partOcc, type);
    out.insert(out.end(), own.begin(), own.end());
    if (depth < 64)
        for (tag_t child : ASSY_ask_part_occ_children(partOcc)) collectBelow(child, type, depth + 1, out);
}
}  // namespace

std::vector<tag_t> OCC_ask_all_objects_of_type(tag_t partOcc, int type) {
    std::vector<tag_t> out;
    collectBelow(partOcc, type, 0, out);
    return out;
}

namespace {

// Files each occurrence below partOcc under its part, before the ones below it in turn. The
// starting occurrence is not entered, so a root does not appear among the occurrences of its own
// part.
void collectOccs(tag_t partOcc, std::unordered_map<const PART_part*, std::vector<tag_t>>* out) {
    for (tag_t child : ASSY_ask_part_occ_children(partOcc)) {
        if (const PART_part* part = OCC_ask_part_of_part_occ(child)) (*out)[part].push_back(child);
        collectOccs(child, out);
    }
}

}  // namespace

// Reports bad arguments by its return code, with *component already set to NULL_TAG. Here the
// placement is required, unlike in ASSY_create_component. A part cannot be added directly to
// itself, and the layer must be -1 or lie between PART_LAYER_FIRST and PART_LAYER_LAST_USER.
int ASSY_add_part_to_assembly(PART_part* parent, PART_part* child, const char* instanceName, const char* refSetName,
                              int layer, const double placement[16], tag_t* component) {
    if (component) *component = NULL_TAG;
    if (!parent || !child || parent == child || !placement || !ASSY_is_rigid_placement(placement) ||
        !(layer == -1 || (layer >= PART_LAYER_FIRST && layer <= PART_LAYER_LAST_USER)))
        return ERROR_INVALID_ARGUMENT;
    tag_t made = ASSY_create_component(parent, PART_ask_name(child).str().c_str(), refSetName, placement);
    Component* c = checkedComponent(made);
    setComponentText(c, Component::m_instanceNameAttId, instanceName ? instanceName : "");
    OM::OM_set_int(c, Component::m_layerAttId, layer);
    if (component) *component = made;
    return 0;
}

UString ASSY_ask_component_instance_name(tag_t component) {
    return UString(CharsOf(checkedComponent(component)->m_instanceName));
}

int ASSY_ask_component_layer(tag_t component) { return checkedComponent(component)->m_layer; }

// Deletes a component together with the occurrences made for it. A tag that is not a component is
// answered with an error code instead of a raise.
int OCC_delete_component(tag_t component) {
    Component* c = Part::ObjectOfClass<Component>(component, ComponentClassId);
    if (!c) return OM_ERR_WRONG_CLASS;
    // Done while the component still exists, as its name is read from it.
    if (PART_part* parent = PART_ask_part_of_object(component)) RemoveComponentName(parent, CharsOf(c->m_partName));
    // The occurrences the component gave, and the object occurrences in them.
    Occurrences& occ = occurrences();
    // The map is sorted by parent occurrence first, so the entries of one component are scattered
    // over it and the whole map must be read. The iterator moves on either by ++ or through what
    // erase returns, as an erased entry's iterator can no longer be used.
    for (auto it = occ.children.begin(); it != occ.children.end();) {
        if (it->first.second != component) {
            ++it;
            continue;
        }
        tag_t gone = it->second;
        // The object occurrences are found by the tag of the part occurrence holding them, so they
        // go before it does.
        for (auto o = occ.objects.begin(); o != occ.objects.end();) {
            if (o->first.first != gone) {
                ++o;
                continue;
            }
            if (OM::Object* obj = TAG_ask_pointer_of_tag(o->second)) OM_delete_object(obj);
            o = occ.objects.erase(o);
        }
        if (OM::Object* obj = TAG_ask_pointer_of_tag(gone)) OM_delete_object(obj);
        it = occ.children.erase(it);
    }
    OM_delete_object(c);
    return 0;
}

// The occurrences of a part at any depth below the assembly, in tree order. The answer is a copy,
// so it stays usable when the stored walk is replaced. A part that is not in the tree gives an
// empty list.
std::vector<tag_t> OCC_ask_occs_of_part_in_assy(PART_part* assembly, const PART_part* part) {
    if (!assembly || !part) return {};
    Occurrences& occ = watchedOccurrences();
    // One walk of the tree answers for every part until the tree changes.
    const std::uint64_t components = OM::OM_ask_class_revision(ComponentClassId);
    const std::uint64_t parts = OM::OM_ask_class_membership_revision(PART_partClassId);
    auto at = occ.occsOfParts.find(OM_ask_object_tag(assembly));
    if (at == occ.occsOfParts.end() || at->second.components != components || at->second.parts != parts) {
        // Filled apart from the map and entered when the walk is done, so no iterator into
        // occsOfParts is held while the walk makes occurrences. An assembly without components has
        // no root, and its empty result is kept as well.
        Occurrences::OccsOfParts walked;
        if (tag_t root = ASSY_ask_root_part_occ(assembly)) collectOccs(root, &walked.of);
        walked.components = OM::OM_ask_class_revision(ComponentClassId);
        walked.parts = OM::OM_ask_class_membership_revision(PART_partClassId);
        at = occ.occsOfParts.insert_or_assign(OM_ask_object_tag(assembly), std::move(walked)).first;
    }
    auto found = at->second.of.find(part);
    return found == at->second.of.end() ? std::vector<tag_t>() : found->second;
}

// Meant for comparing with a value asked for earlier: the same number means that neither count has
// moved. With counts 7 and 3 it is 10, and a change to one component makes it at least 11.
std::uint64_t ASSY_ask_structure_revision() {
    // Both counts only grow: their sum moves whenever either does.
    return OM::OM_ask_class_revision(ComponentClassId) + OM::OM_ask_class_membership_revision(PART_partClassId);
}

// Tests the tag first, so a wrong one gives false and leaves transform untouched, where
// OCC_ask_placement would raise.
bool OCC_ask_transform_of_occurrence(tag_t occurrence, double transform[16]) {
    if (!OCC_is_occurrence(occurrence)) return false;
    OCC_ask_placement(occurrence, transform);
    return true;
}

// --- Assembly options, search folders, loading a component ---------------------

namespace {

// Settings for the whole session. folders and subFolders run in parallel: entry i of the second
// says whether folder i is searched in depth.
struct AssySession {
    ASSY_assy_options_t options;
    std::vector<std::string> folders;
    std::vector<bool> subFolders;
};

AssySession& assySession() {
    static auto* s = new AssySession;
    return *s;
}

// stat follows symbolic links, so a link to a file counts, while a folder with the same name does
// not.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file of the leaf in the folder or, with `deep`, in one of its
// sub-folders (searched in name order); "" when none holds it.
std::string findIn(const std::string& folder, const std::string& leaf, bool deep, int depth) {
    // An empty folder leaves the bare leaf, which is then looked for in the working directory.
    const std::string direct = (folder.empty() || folder.back() == '/' ? folder : folder + "/") + leaf;
    if (isRegularFile(direct)) return direct;
    // The depth limit also ends a search that goes round through a link back to a folder above.
    if (!deep || depth > 16) return std::string();
    std::vector<std::string> subs;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string n = e->d_name, sub = folder + "/" + n;
            struct stat st;
            if (n != "." && n != ".." && ::stat(sub.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) subs.push_back(sub);
        }
        ::closedir(dir);
    }
    // readdir promises no order, so without the sort two files of the same name could be picked
    // differently from one run to the next. Each sub-folder is searched to its full depth before
    // the next: a match in a/x is taken before one in b.
    std::sort(subs.begin(), subs.end());
    for (const std::string& sub : subs) {
        std::string found = findIn(sub, leaf, true, depth + 1);
        if (!found.empty()) return found;
    }
    return std::string();
}

}  // namespace

void ASSY_ask_assy_options(ASSY_assy_options_t* options) {
    if (!options) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No options record.");
    *options = assySession().options;
}

void ASSY_set_assy_options(const ASSY_assy_options_t* options) {
    if (!options) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No options record.");
    assySession().options = *options;
}

void ASSY_ask_search_directories(std::vector<std::string>* folders, std::vector<bool>* subFolders) {
    if (folders) *folders = assySession().folders;
    if (subFolders) *subFolders = assySession().subFolders;
}

void ASSY_set_search_directories(const std::vector<std::string>& folders, const std::vector<bool>& subFolders) {
    // ASSY_find_part_file reads both lists with one index, so they must be equally long.
    if (folders.size() != subFolders.size())
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Each search folder needs its sub-folder flag.");
    assySession().folders = folders;
    assySession().subFolders = subFolders;
}

// The first folder in the list that holds the file wins. An empty result means that no name was
// given or that no folder holds it.
std::string ASSY_find_part_file(const char* name) {
    if (!name || !*name) return std::string();
    std::string leaf = name;
    // A name with a slash is taken as a path and returned as it is, without a look at whether the
    // file exists.
    if (leaf.find('/') != std::string::npos) return leaf;
    // "bolt" becomes "bolt.prt", while "bolt.v2" already has a dot and is searched for unchanged.
    if (Part::LeafOf(name).find('.') == std::string::npos) leaf += ".prt";
    const AssySession& s = assySession();
    for (std::size_t i = 0; i < s.folders.size(); ++i) {
        std::string found = findIn(s.folders[i], leaf, s.subFolders[i], 0);
        if (!found.empty()) return found;
    }
    return std::string();
}

// Finds the file, opens the part and adds it to the parent as a component. The instance pointer is
// required, status is not. A missing origin or axis takes its default: the origin at zero, X along
// (1, 0, 0) and Y along (0, 1, 0).
int ASSY_load_and_add_part(PART_part* parent, const char* file, const char* refSetName, const char* instanceName,
                           const double origin[3], const double xAxis[3], const double yAxis[3], int layer,
                           tag_t* instance, PART_load_status_s* status) {
    if (instance) *instance = NULL_TAG;
    if (status) *status = PART_load_status_s{};
    if (!parent || !file || !instance) return ERROR_NULL_PTR;
    const std::string path = ASSY_find_part_file(file);
    if (path.empty()) return PART_ERR_NO_FILE_NAME;
    PART_load_status_s loaded;
    PART_part* child = PART_open_quiet(path.c_str(), &loaded);
    // Read before the load status may be released below.
    const int loadCode = loaded.failed && loaded.n_parts > 0 ? loaded.statuses[0] : 0;
    // The status and the arrays in it pass to a caller who asked for it, who then releases it with
    // PART_free_load_status. Otherwise it is released here.
    if (status)
        *status = loaded;
    else
        PART_free_load_status(&loaded);
    if (!child) return loadCode ? loadCode : PART_ERR_INVALID_PART;
    // The placement from its origin and axes: Z completes the frame.
    const double zero[3] = {0, 0, 0}, ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0};
    const double* o = origin ? origin : zero;
    const double* x = xAxis ? xAxis : ex;
    const double* y = yAxis ? yAxis : ey;
    // The cross product of X and Y. The default axes give (0, 0, 1*1 - 0*0) = (0, 0, 1). Z is a
    // right-handed unit vector only if X and Y are unit length and perpendicular; other axes are
    // refused as not rigid by ASSY_add_part_to_assembly.
    const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    // The axes are the columns and the origin is the last column, matching the row by row layout
    // of m_placement.
    const double placement[16] = {x[0], y[0], z[0], o[0], x[1], y[1], z[1], o[1],
                                  x[2], y[2], z[2], o[2], 0,    0,    0,    1};
    return ASSY_add_part_to_assembly(parent, child, instanceName, refSetName, layer, placement, instance);
}

namespace {

void loadComponentsOf(PART_part* parent, std::vector<std::pair<std::string, int>>& tried, int depth) {
    if (depth > 64) return;  // an assembly that holds itself
    for (const UString& name : ASSY_ask_component_names(parent)) {
        // A name that is already loaded is neither opened again nor recorded, and its own
        // components are not followed from here.
        if (PART_ask_part_of_name(name.utf8_str())) continue;
        std::string file = ASSY_find_part_file(name.utf8_str());
        if (file.empty()) {
            // When no search folder has it, the file is expected next to the parent's. With a
            // folder of /parts, "bolt" gives /parts/bolt.prt. An empty folder or "/" gets no
            // further slash.
            const std::string beside = Part::FolderOf(PART_ask_filename_of_part(parent));
            file = (beside.empty() || beside == "/" ? beside : beside + "/") + name.str() + ".prt";
        }
        PART_load_status_s one;
        PART_part* child = PART_open_quiet(file.c_str(), &one);
        // Failures are recorded too, each with its first status code; 0 stands for a part that
        // opened without one.
        tried.emplace_back(file, one.failed && one.n_parts > 0 ? one.statuses[0] : 0);
        PART_free_load_status(&one);
        if (child) loadComponentsOf(child, tried, depth + 1);
    }
}

}  // namespace

// Returns how many parts were opened without an error code, at every level reached, not how many
// were tried. The optional status lists all the tries with their codes. A null part gives 0 and an
// empty status.
int ASSY_load_component_parts(PART_part* part, PART_load_status_s* status) {
    if (status) *status = PART_load_status_s{};
    if (!part) return 0;
    std::vector<std::pair<std::string, int>> tried;
    loadComponentsOf(part, tried, 0);
    int loaded = 0;
    for (const auto& t : tried) loaded += t.second == 0 ? 1 : 0;
    if (status && !tried.empty()) {
        status->n_parts = static_cast<int>(tried.size());
        // Released by PART_free_load_status, as every load status is.
        status->file_names = static_cast<char**>(std::calloc(tried.size(), sizeof(char*)));
        status->statuses = static_cast<int*>(std::calloc(tried.size(), sizeof(int)));
        if (!status->file_names || !status->statuses) {
            PART_free_load_status(status);
            ERROR_raise(__FILE__, __LINE__, ERROR_INTERNAL, "No memory for a load status.");
        }
        for (std::size_t i = 0; i < tried.size(); ++i) {
            // Each name is a copy of its own on the heap, as tried is gone when this returns.
            status->file_names[i] = ::strdup(tried[i].first.c_str());
            status->statuses[i] = tried[i].second;
            // One failure is enough to mark the whole load as failed, even though other parts were
            // loaded.
            status->failed = status->failed || tried[i].second != 0;
        }
    }
    return loaded;
}

int ASSY_remove_component(tag_t component) { return OCC_delete_component(component); }

// Null and empty both end up as ASSY_ENTIRE_PART_NAME through the setter.
void OCC_set_ref_set_used(tag_t component, const char* refSetName) {
    ASSY_set_component_ref_set_name(component, refSetName ? refSetName : "");
}

PART_part* OCC_ask_parent_part_of_instance(tag_t component) {
    // Called for its raise on a wrong tag; the result is not needed.
    checkedComponent(component);
    return PART_ask_part_of_object(component);
}

// Null when the component's part is not loaded.
PART_part* OCC_ask_child_part_of_instance(tag_t component) {
    return PART_ask_part_of_name(ASSY_ask_component_part_name(component).utf8_str());
}

// Looks only among the direct children of the parent's own root, so it gives the occurrence in the
// tree where the parent is the top, not those in larger assemblies using the parent. NULL_TAG
// comes back when the component's part is not loaded, since it then has no child occurrence.
tag_t OCC_ask_part_occ_of_instance(tag_t component) {
    PART_part* parent = OCC_ask_parent_part_of_instance(component);
    tag_t root = ASSY_ask_root_part_occ(parent);
    for (tag_t child : root ? ASSY_ask_part_occ_children(root) : std::vector<tag_t>())
        if (OCC_ask_component(child) == component) return child;
    return NULL_TAG;
}

// Gives the part a new file name and then updates the components that refer to it. They find their
// part by name, so without the loop they would count as unloaded. Parents that are not loaded keep
// the old name.
int PART_rename_part(PART_part* part, const char* newFile) {
    if (!part) return PART_ERR_INVALID_PART;
    if (int code = PART_validate_part_for_creation(newFile)) return code;
    // Must be read before the new file name is given, as it is what the components are matched by
    // afterwards.
    const std::string oldName = PART_ask_name(part).str();
    OM_create_root_object(part, newFile);
    Part::NoteFileOfPart(part);
    const std::string newName = PART_ask_name(part).str();
    for (PART_part* parent : PART_ask_loaded_parts())
        for (tag_t c : ASSY_ask_components(parent))
            if (ASSY_ask_component_part_name(c).str() == oldName) ASSY_set_component_part_name(c, newName.c_str());
    return 0;
}

void OCC_set_name(tag_t component, const char* name) {
    Component* c = checkedComponent(component);
    // The limit counts bytes, not letters, so accented text in UTF-8 reaches it sooner. A name of
    // exactly OCC_MAX_NAME_LENGTH bytes is still accepted, and null clears the name.
    if (name && std::strlen(name) > static_cast<std::size_t>(OCC_MAX_NAME_LENGTH))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "The occurrence name \"%s\" is longer than %d characters.",
                     name, OCC_MAX_NAME_LENGTH);
    setComponentText(c, Component::m_instanceNameAttId, name ? name : "");
}
