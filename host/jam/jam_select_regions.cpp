// Regions picked on bodies and the lists that hold them, with the
// journalled "Part" call that makes a region.
#include <algorithm>
#include <cstddef>
#include <new>

#include "jam_internal.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/select_region_list.h"

namespace Vemo {

namespace ModlUtilsJA {
// Creates regions, each a point tag and a body tag, and lists that can be searched or pruned by
// body. Regions hold tags and not pointers, and each read checks that the tag still leads to an
// object, so a region can outlast what it was picked on. The classes are registered with the
// object manager during static initialisation and then declared to the automation layer, where the
// "Part" call runs through the same creation function as direct callers.
int SelectRegionClassId = 0;
int SelectRegionListClassId = 0;
}  // namespace ModlUtilsJA

using ModlUtilsJA::SelectRegion;
using ModlUtilsJA::SelectRegionList;

// Gathers the outside code that touches a region's members directly: set fills them and
// registerClasses takes their offsets.
struct SelectRegionAccess {
    static OM::AttributeId pointAttId, bodyAttId;
    static void set(SelectRegion* r, tag_t point, tag_t body) {
        r->m_point = point;
        r->m_body = body;
    }
    static void registerClasses();
};
OM::AttributeId SelectRegionAccess::pointAttId, SelectRegionAccess::bodyAttId;

namespace {

// Gives NULL_TAG for a tag whose object is gone; the tag stored in the region is left as it is.
tag_t LiveOrNull(tag_t t) { return t && OM::TAG_ask_pointer_of_tag(t) ? t : NULL_TAG; }

// Accepts subclasses of the body class too, and answers false for tag 0 or a tag without an
// object.
bool IsBodyObject(tag_t t) {
    OM::Object* o = t ? OM::TAG_ask_pointer_of_tag(t) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), Solid::BodyClassId);
}

}  // namespace

namespace ModlUtilsJA {

SelectRegion::~SelectRegion() = default;

OM::Object* SelectRegion::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) SelectRegion(classId, context) : nullptr;
}

tag_t SelectRegion::GetPoint() const { return LiveOrNull(m_point); }
tag_t SelectRegion::GetBody() const { return LiveOrNull(m_body); }

SelectRegionList::~SelectRegionList() = default;

OM::Object* SelectRegionList::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) SelectRegionList(classId, context) : nullptr;
}

namespace {
// Null means the item is gone or is no region. GetPoints skips such items, while
// RemoveRegionsOnBody keeps them.
const SelectRegion* RegionOfItem(tag_t item) {
    OM::Object* o = OM::TAG_ask_pointer_of_tag(item);
    return o && OM::IsSubClass(o->GetClassId(), SelectRegionClassId) ? static_cast<const SelectRegion*>(o) : nullptr;
}
}  // namespace

// NULL_TAG as the body means no filter. The points come in list order, and a point marked by two
// regions appears twice.
std::vector<tag_t> SelectRegionList::GetPoints(tag_t body) const {
    std::vector<tag_t> out;
    for (tag_t item : GetItems()) {
        const SelectRegion* r = RegionOfItem(item);
        if (!r || !r->GetPoint()) continue;
        if (body && r->GetBody() != body) continue;
        out.push_back(r->GetPoint());
    }
    return out;
}

// With NULL_TAG this drops the regions whose body no longer exists, since GetBody reports NULL_TAG
// for them.
void SelectRegionList::RemoveRegionsOnBody(tag_t body) {
    std::vector<tag_t> items = GetItems();
    std::vector<tag_t> kept;
    for (tag_t item : items) {
        const SelectRegion* r = RegionOfItem(item);
        // With regions r1 on body A, r2 on B and r3 on A, removing A keeps only r2.
        if (!r || r->GetBody() != body) kept.push_back(item);
    }
    // The list is written back only if something was dropped: in that example 1 item differs from
    // 3, so SetItems runs.
    if (kept.size() != items.size()) SetItems(kept);
}

// Replaces all three targets at once and checks none of them.
void SelectRegionList::SetTargets(tag_t body, tag_t kernelBody, const std::vector<tag_t>& kernelEdges) {
    m_targetBody = body;
    m_targetKernelBody = kernelBody;
    m_targetKernelEdges = kernelEdges;
}

// Both tags are checked before the object is made, so a wrong point or body leaves no half-filled
// region behind.
SelectRegion* SelectRegion_create(PART_part* part, tag_t point, tag_t body) {
    // The coordinates are not used; POINT_ask serves here as the test that the tag is a point.
    double position[3];
    if (!POINT_ask(point, position))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "%u is no point object to mark a region with.",
                     point);
    if (!IsBodyObject(body))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "%u is no body to pick a region on.", body);
    // Without a part the work part is taken, and if there is none either, the current partition is
    // used.
    if (!part) part = CONTEXT_ask_work_part();
    // The scope has to be alive when OM_create_object runs, as it selects the partition for the
    // new object.
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    auto* r = static_cast<SelectRegion*>(OM_create_object(SelectRegionClassId));
    SelectRegionAccess::set(r, point, body);
    return r;
}

// Picks the partition in the same way as SelectRegion_create and puts no items in the list.
SelectRegionList* SelectRegionList_create(PART_part* part) {
    if (!part) part = CONTEXT_ask_work_part();
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    return static_cast<SelectRegionList*>(OM_create_object(SelectRegionListClassId));
}

SelectRegionList* SelectRegionListFactory::object(PART_part* part) { return SelectRegionList_create(part); }

}  // namespace ModlUtilsJA

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void SelectRegionAccess::registerClasses() {
    int* rid = &ModlUtilsJA::SelectRegionClassId;
    // Static because the registration object, which is static as well, is handed a pointer to this
    // array.
    static OM::ClassAttributeStruct regionAttrs[] = {
        OM::HostAttribute(rid, &pointAttId, "m_point", offsetof(SelectRegion, m_point), 9, 1, 0x4000),
        OM::HostAttribute(rid, &bodyAttId, "m_body", offsetof(SelectRegion, m_body), 9, 2, 0x4000),
    };
    static OM::HostClassRegistration region("Vemo::ModlUtilsJA::SelectRegion", "Vemo::OM::TaggedObject", rid, 0,
                                            regionAttrs, 2, &SelectRegion::Create,
                                            [](void*) -> unsigned int { return sizeof(SelectRegion); });
    // The list stores its items through its base; its targets are the
    // working state of a dialog.
    static OM::HostClassRegistration list("Vemo::ModlUtilsJA::SelectRegionList", "Vemo::UICOMPJA_list",
                                          &ModlUtilsJA::SelectRegionListClassId, 0, nullptr, 0,
                                          &SelectRegionList::Create,
                                          [](void*) -> unsigned int { return sizeof(SelectRegionList); });
}
#pragma GCC diagnostic pop

namespace {

// Its constructor runs the registration during static initialisation, ahead of
// g_selectRegionAutomation, which is defined later in this file and refers to both classes by
// name.
struct SelectRegionRegistrar {
    SelectRegionRegistrar() { SelectRegionAccess::registerClasses(); }
} g_selectRegionRegistrar;

// These handles are null until the SelectRegionAutomation constructor fills them;
// XJA_PART_create_region passes them on with each call.
JAM_type_class_s* g_regionPart = nullptr;
JAM_type_class_s* g_regionPoint = nullptr;
JAM_type_class_s* g_regionBody = nullptr;
JAM_type_class_s* g_region = nullptr;

// Declared early because both the registration and the call itself name the adapter before its
// definition.
void createRegionAdapter(JAM::Call& call);

struct SelectRegionAutomation {
    SelectRegionAutomation() {
        g_regionPart = JAM_lookup_or_create_class("Part");
        g_regionPoint = JAM_lookup_or_create_class("Point");
        g_regionBody = JAM_lookup_or_create_class("TaggedObject");
        // The region class is created before the list template that takes it as its element type.
        g_region = JAM_create_class("SelectRegion", "TaggedObject");
        JAM_declare_object_class(g_region, "Vemo::ModlUtilsJA::SelectRegion");
        JAM_type_class_s* list = JAM_lookup_or_create_template_class("SelectRegionList", "ObjectList", "SelectRegion");
        JAM_declare_object_class(list, "Vemo::ModlUtilsJA::SelectRegionList");
        JAM_declare_call_adapter(g_regionPart, 0, "CreateRegion", createRegionAdapter);
    }
} g_selectRegionAutomation;

}  // namespace
}  // namespace Vemo

using namespace Vemo;

// The first lambda describes the object, inputs and result of the call; the second does the work.
// The int returned is whatever RunHostBody reports.
int XJA_PART_create_region(void* part, tag_t point, tag_t body, tag_t* region) {
    return JAM::Internal::RunHostBody(
        g_regionPart, 0, "CreateRegion", createRegionAdapter,
        [&] {
            JAM_this_ptr(part);
            JAM_in_tag(g_regionPoint, &point, "point");
            JAM_in_tag(g_regionBody, &body, "body");
            // Takes the address and not the value, because the tag is written only when the second
            // lambda runs.
            JAM_result_tag(g_region, region, "region");
        },
        [&] {
            // Checked before the region is created, so no object is made that the caller could not
            // receive.
            if (!region) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            PART_part* p = JAM::Internal::PartOfObject(part, "part");
            *region = ModlUtilsJA::SelectRegion_create(p, point, body)->ask_tag();
        });
}

namespace Vemo {
namespace {
// Indexes follow the order in which the call describes its arguments: 0 is the point, 1 the body
// and 2 the place for the new tag.
void createRegionAdapter(JAM::Call& call) {
    call.SetResult(XJA_PART_create_region(call.Object(), call.InTag(0), call.InTag(1), call.Out<tag_t>(2)));
}
}  // namespace
}  // namespace Vemo
