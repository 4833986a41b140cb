// Cross-part references and the anchors that name their targets in the
// targets' own parts (see vemo/cross_part_reference.h).
#include "vemo/cross_part_reference.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "part_internal.h"
#include "vemo/error.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_object.h"
#include "vemo/om_vla.h"
#include "vemo/part.h"

namespace Vemo {
namespace {

// Beside the target in the target's part: the target as a tag of that part
// and an identifier unique among the part's anchors.
class XrefAnchor : public OM::TaggedObject {
public:
    tag_t m_target = NULL_TAG;
    int m_id = 0;
    static OM::AttributeId m_targetAttId, m_idAttId;
    // The object manager supplies the memory, with the size given by the lambda at the
    // registration; the object is constructed in place there.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) XrefAnchor(classId, context) : nullptr;
    }

protected:
    XrefAnchor(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId XrefAnchor::m_targetAttId, XrefAnchor::m_idAttId;
int XrefAnchorClassId = 0;

// In the holder's part: where the target is.
class XrefReference : public OM::TaggedObject {
public:
    OM::Utf8String m_rootPart;           // the assembly of an occurrence, empty for a plain object
    // Null or empty for a plain object, and also for an occurrence directly under the root;
    // XREF_ask_target takes both as no levels.
    OM::IntVla* m_components = nullptr;  // place of each component among its parent's, from the root down
    OM::Utf8String m_targetPart;         // the part holding the target (the prototype of an occurrence)
    int m_anchor = 0;                    // the identifier of the target's anchor there
    static OM::AttributeId m_rootPartAttId, m_componentsAttId, m_targetPartAttId, m_anchorAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) XrefReference(classId, context) : nullptr;
    }

protected:
    XrefReference(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId XrefReference::m_rootPartAttId, XrefReference::m_componentsAttId, XrefReference::m_targetPartAttId,
    XrefReference::m_anchorAttId;
int XrefReferenceClassId = 0;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The constructor of the static object registers both classes when the program is loaded. The
// attribute arrays are static because the registrations receive pointers to them, and the counts
// passed, 2 and 4, must match their rows.
struct XrefRegistrar {
    XrefRegistrar() {
        using OM::HostAttribute;
        using A = XrefAnchor;
        using R = XrefReference;
        static OM::ClassAttributeStruct anchor[] = {
            HostAttribute(&XrefAnchorClassId, &A::m_targetAttId, "m_target", offsetof(A, m_target), OM::OM_TYPE_TAG, 1),
            HostAttribute(&XrefAnchorClassId, &A::m_idAttId, "m_id", offsetof(A, m_id), OM::OM_TYPE_INTEGER, 1),
        };
        static OM::HostClassRegistration ra("Vemo::XREF_anchor", "Vemo::OM::TaggedObject", &XrefAnchorClassId, 0,
                                            anchor, 2, &A::Create, [](void*) -> unsigned int { return sizeof(A); });
        static OM::ClassAttributeStruct reference[] = {
            HostAttribute(&XrefReferenceClassId, &R::m_rootPartAttId, "m_rootPart", offsetof(R, m_rootPart), 16, 1,
                          0x10000200),
            HostAttribute(&XrefReferenceClassId, &R::m_componentsAttId, "m_components", offsetof(R, m_components),
                          0xffff0003, 1, 0x200),
            HostAttribute(&XrefReferenceClassId, &R::m_targetPartAttId, "m_targetPart", offsetof(R, m_targetPart), 16,
                          1, 0x10000200),
            HostAttribute(&XrefReferenceClassId, &R::m_anchorAttId, "m_anchor", offsetof(R, m_anchor),
                          OM::OM_TYPE_INTEGER, 1),
        };
        static OM::HostClassRegistration rr("Vemo::XREF_reference", "Vemo::OM::TaggedObject", &XrefReferenceClassId,
                                            0, reference, 4, &R::Create,
                                            [](void*) -> unsigned int { return sizeof(R); });
    }
} g_xrefRegistrar;
#pragma GCC diagnostic pop

std::uint32_t partitionOf(tag_t tag) { return OM::OM_ask_object_partition(OM::TAG_ask_pointer_of_tag(tag)); }

// Anchors found before, checked before use: parts close, anchors go with
// their undo, and tags come back for other objects. A part's anchors are
// read once (when a reference first needs them), then kept as they are made;
// an identifier not found reads the part again, as a part loaded in two
// steps may have brought more.
std::unordered_map<tag_t, tag_t>& anchorOfTarget() {
    static std::unordered_map<tag_t, tag_t> map;
    return map;
}
// The partition belongs to the key because identifiers are unique within one part only: 5 in one
// part and 5 in another are two anchors.
std::map<std::pair<std::uint32_t, int>, tag_t>& anchorOfId() {
    static std::map<std::pair<std::uint32_t, int>, tag_t> map;
    return map;
}
std::unordered_set<std::uint32_t>& indexedParts() {
    static std::unordered_set<std::uint32_t> set;
    return set;
}

// Adds and overwrites entries but removes none; outdated ones are weeded out by the checks in
// anchorOf and anchorWithId.
void indexAnchors(std::uint32_t partition) {
    for (OM::Object* o : OM::OM_ask_partition_objects_of_class(partition, XrefAnchorClassId)) {
        auto* a = static_cast<XrefAnchor*>(o);
        const tag_t tag = OM_ask_object_tag(a);
        anchorOfId()[{partition, a->m_id}] = tag;
        // An anchor without a target still keeps its identifier in the other map, so freshId does
        // not give it out again.
        if (a->m_target) anchorOfTarget()[a->m_target] = tag;
    }
    indexedParts().insert(partition);
}

// The tag from the map counts only if it still belongs to an anchor, that anchor still points at
// the target, and it lies in the target's partition. Otherwise the result is null, and makeAnchor
// makes a new anchor.
XrefAnchor* anchorOf(tag_t target) {
    const std::uint32_t partition = partitionOf(target);
    if (!indexedParts().count(partition)) indexAnchors(partition);
    auto at = anchorOfTarget().find(target);
    XrefAnchor* a = at != anchorOfTarget().end() ? Part::ObjectOfClass<XrefAnchor>(at->second, XrefAnchorClassId) : nullptr;
    return a && a->m_target == target && partitionOf(at->second) == partition ? a : nullptr;
}

// Looks in the map, reads the part's anchors again on a miss, and looks once more. This also
// serves a part not indexed yet, so indexedParts is not asked. An identifier that is really gone
// costs a full read at each call.
XrefAnchor* anchorWithId(std::uint32_t partition, int id) {
    auto valid = [&]() -> XrefAnchor* {
        auto at = anchorOfId().find({partition, id});
        if (at == anchorOfId().end()) return nullptr;
        XrefAnchor* a = Part::ObjectOfClass<XrefAnchor>(at->second, XrefAnchorClassId);
        return a && a->m_id == id && partitionOf(at->second) == partition ? a : nullptr;
    };
    if (XrefAnchor* a = valid()) return a;
    indexAnchors(partition);
    return valid();
}

// Identifiers are drawn at random, so that an anchor made while the part's
// anchors were not all read yet cannot take an identifier one of them has.
int freshId(std::uint32_t partition) {
    static std::mt19937 draw(std::random_device{}());
    // The range starts at 1 because 0 is what m_id and m_anchor hold before they are set.
    std::uniform_int_distribution<int> range(1, 0x7fffffff);
    for (;;) {
        const int id = range(draw);
        if (!anchorOfId().count({partition, id})) return id;
    }
}

// References to the same target share one anchor. The call of anchorOf must come before freshId:
// it also makes sure that the part's anchors have been read, so that the draw can avoid their
// identifiers.
XrefAnchor* makeAnchor(tag_t target) {
    if (XrefAnchor* a = anchorOf(target)) return a;
    const std::uint32_t partition = partitionOf(target);
    const int id = freshId(partition);
    // The anchor has to be created in the target's partition, whichever is current, or the
    // partition checks would reject it later.
    OM::PartitionScope scope(partition);
    auto* a = static_cast<XrefAnchor*>(OM_create_object(XrefAnchorClassId));
    OM::OM_set_tag(a, XrefAnchor::m_targetAttId, target);
    OM::OM_set_int(a, XrefAnchor::m_idAttId, id);
    const tag_t tag = OM_ask_object_tag(a);
    // Both maps are filled at once, since anchorOf does not read a part again after it has been
    // indexed; without the entry the next call would make a second anchor for this target.
    anchorOfTarget()[target] = tag;
    anchorOfId()[{partition, id}] = tag;
    return a;
}

bool isObjectOccurrence(tag_t tag) { return OCC_is_occurrence(tag) && !OCC_is_part_occurrence(tag); }

}  // namespace
}  // namespace Vemo

using namespace Vemo;

// Walks from the part occurrence up to the root and puts each component's place in front, so the
// path reads from the root down. For component 2 of a subassembly that is component 0 of the root,
// places becomes {2} and then {0, 2}. The root's own occurrence gives an empty path. On failure
// root is untouched, but places may hold part of a path.
bool XREF_describe_part_occ(tag_t partOcc, std::string* root, std::vector<int>* places) {
    places->clear();
    // The body moves partOcc to its parent, so the same question yields the next component up; the
    // loop ends at the root occurrence, which has none.
    for (tag_t component = OCC_ask_component(partOcc); component; component = OCC_ask_component(partOcc)) {
        // A component deleted since leaves an occurrence that lies nowhere.
        PART_part* parent = PART_ask_part_of_object(component);
        if (!parent) return false;
        // The place counts in the order of ASSY_ask_components. XREF_ask_target indexes the same
        // list, so both sides must keep to that order.
        const std::vector<tag_t> siblings = ASSY_ask_components(parent);
        int place = 0;
        while (place < static_cast<int>(siblings.size()) && siblings[place] != component) ++place;
        if (place == static_cast<int>(siblings.size())) return false;
        places->insert(places->begin(), place);
        partOcc = OCC_ask_part_occ(partOcc);
    }
    PART_part* rootPart = OCC_ask_part_of_part_occ(partOcc);
    if (!rootPart) return false;
    *root = PART_ask_name(rootPart).utf8_str();
    return true;
}

// An object occurrence needs a reference whatever part it belongs to, so that test comes before
// the parts are compared. A plain object needs one only when its part is not the holder's. For a
// null or dead target the answer is false.
bool XREF_needs_reference(tag_t holder, tag_t target) {
    PART_part* holderPart = holder ? PART_ask_part_of_object(holder) : nullptr;
    if (!holderPart || !target || !OBJ_is_alive(target)) return false;
    if (isObjectOccurrence(target)) return true;
    PART_part* part = PART_ask_part_of_object(target);
    return part && part != holderPart;
}

// All arguments are checked before makeAnchor, so a refused call leaves no anchor behind. A
// successful one may change two parts: the anchor goes to the target's part, the reference to the
// holder's.
tag_t XREF_create(tag_t holder, tag_t target) {
    PART_part* holderPart = holder ? PART_ask_part_of_object(holder) : nullptr;
    if (!holderPart)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "XREF_create: holder %u is no object of a part",
                     holder);
    if (!XREF_needs_reference(holder, target))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT,
                     "XREF_create: tag %u is neither an object occurrence nor an object of another part", target);
    std::string root;
    std::vector<int> places;
    tag_t object = target;
    if (isObjectOccurrence(target)) {
        // The anchor is set on the prototype, the object that lies in the part. The occurrence
        // itself is described by root and places and is found again from them.
        object = OCC_ask_prototype(target);
        if (!object || !XREF_describe_part_occ(OCC_ask_part_occ(target), &root, &places))
            ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT,
                         "XREF_create: the occurrence %u lies in no component of a loaded assembly", target);
    }
    PART_part* targetPart = PART_ask_part_of_object(object);
    if (!targetPart)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "XREF_create: tag %u lies in no part", target);
    // The anchor comes before the scope below: makeAnchor opens and closes its own scope on the
    // target's partition, and the reference then goes to the holder's.
    const int anchor = makeAnchor(object)->m_id;
    OM::PartitionScope scope(PART_ask_partition(holderPart));
    auto* r = static_cast<XrefReference*>(OM_create_object(XrefReferenceClassId));
    OM_set_text(r, XrefReference::m_rootPartAttId, root);
    OM_set_text(r, XrefReference::m_targetPartAttId, PART_ask_name(targetPart).utf8_str());
    OM::OM_set_int(r, XrefReference::m_anchorAttId, anchor);
    // The length must be set first, as the loop writes into the array this provides. For a plain
    // object it is 0 and the loop does nothing.
    OM_set_array_length(r, XrefReference::m_componentsAttId, static_cast<int>(places.size()));
    for (std::size_t i = 0; i < places.size(); ++i) r->m_components->SetValue(static_cast<int>(i), places[i]);
    return OM_ask_object_tag(r);
}

bool XREF_is_reference(tag_t tag) { return Part::ObjectOfClass<XrefReference>(tag, XrefReferenceClassId) != nullptr; }

// Returns 0 and the target, or an error code with a null target and the reason in why; both
// pointers may be null. XREF_ERR_PART_NOT_LOADED can pass once the part is loaded, while
// XREF_ERR_TARGET_GONE means that the loaded parts no longer match the reference. It raises if the
// tag is no reference at all.
int XREF_ask_target(tag_t reference, tag_t* target, std::string* why) {
    if (target) *target = NULL_TAG;
    const XrefReference* r = Part::ObjectOfClass<XrefReference>(reference, XrefReferenceClassId);
    if (!r)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "XREF_ask_target: tag %u is no cross-part reference",
                     reference);
    auto fail = [&](int code, const std::string& text) {
        if (why) *why = text;
        return code;
    };
    const std::string root(OM_ask_string(r, XrefReference::m_rootPartAttId));
    const std::string partName(OM_ask_string(r, XrefReference::m_targetPartAttId));
    const int levels = r->m_components ? r->m_components->GetCount() : 0;
    tag_t partOcc = NULL_TAG;
    if (!root.empty()) {
        PART_part* rootPart = PART_ask_part_of_name(root.c_str());
        if (!rootPart) return fail(XREF_ERR_PART_NOT_LOADED, "the assembly " + root + " is not loaded");
        partOcc = ASSY_ask_root_part_occ(rootPart);
        // Follows the stored path down from the root occurrence: {0, 2} takes component 0 of the
        // root and then component 2 of the part found there.
        for (int level = 0; level < levels; ++level) {
            const std::vector<tag_t> components = partOcc ? ASSY_ask_components(OCC_ask_part_of_part_occ(partOcc))
                                                          : std::vector<tag_t>();
            const int place = r->m_components->GetValue(level);
            // The place was stored earlier and the assembly may have lost components since, so it
            // is checked before it is used as an index.
            if (place < 0 || place >= static_cast<int>(components.size()))
                return fail(XREF_ERR_TARGET_GONE, "the assembly " + root + " no longer has the component");
            tag_t child = NULL_TAG;
            // Children are matched by component and not by place, because the list of children can
            // be shorter. With components a, b and c and the part of b not loaded, c has place 2
            // but is the second child.
            for (tag_t c : ASSY_ask_part_occ_children(partOcc))
                if (OCC_ask_component(c) == components[place]) child = c;
            // A component whose part is not loaded gives no occurrence.
            if (!child)
                return fail(XREF_ERR_PART_NOT_LOADED, "the part " + ASSY_ask_component_part_name(components[place]).str() +
                                                          " of a component of " + root + " is not loaded");
            partOcc = child;
        }
    }
    // With a path, the part comes from the occurrence reached; a plain object's part is looked up
    // by name.
    PART_part* part = partOcc ? OCC_ask_part_of_part_occ(partOcc) : PART_ask_part_of_name(partName.c_str());
    if (!part) return fail(XREF_ERR_PART_NOT_LOADED, "the part " + partName + " is not loaded");
    // A component since pointed at another part holds no such object.
    if (PART_ask_name(part).utf8_str() != partName)
        return fail(XREF_ERR_TARGET_GONE, "the component now shows " + PART_ask_name(part).str() + ", not " + partName);
    tag_t found = NULL_TAG;
    const XrefAnchor* anchor = anchorWithId(PART_ask_partition(part), r->m_anchor);
    const tag_t object = anchor && anchor->m_target && OBJ_is_alive(anchor->m_target) ? anchor->m_target : NULL_TAG;
    // The anchor gives the object in its part; under an assembly it is turned into its occurrence
    // below partOcc. If there is none, the target is reported as gone.
    if (object) found = partOcc ? OCC_find_occurrence(partOcc, object) : object;
    if (!found) return fail(XREF_ERR_TARGET_GONE, "the part " + partName + " no longer holds the object");
    if (target) *target = found;
    return 0;
}

// A tag that is no reference comes back as it is, so callers can pass whatever they have stored. A
// reference that cannot be followed gives a null tag without a reason; XREF_ask_target tells why.
tag_t XREF_resolve(tag_t stored) {
    if (!XREF_is_reference(stored)) return stored;
    tag_t target = NULL_TAG;
    XREF_ask_target(stored, &target);
    return target;
}

// Returns the tag for the holder to keep: the target itself, or a reference to it. A current
// reference that already leads to the target is kept, so storing the same target again makes no
// new object. A reference that is replaced is not deleted here.
tag_t XREF_store(tag_t holder, tag_t target, tag_t current) {
    if (current && XREF_is_reference(current) && XREF_resolve(current) == target) return current;
    return XREF_needs_reference(holder, target) ? XREF_create(holder, target) : target;
}
