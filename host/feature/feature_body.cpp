// Bodies built by features, body references, reference-manager entities and
// the clean-up of kernel bodies that no body object holds any more.
#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

#include "feature_internal.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_store.h"
#include "vemo/om_host.h"
#include "vemo/om_storage.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {

namespace Solid {
// Keeps the links between feature records, body objects and kernel bodies, and decides when a
// kernel body can be deleted. A body object holds a kernel body's tag; body references tie bodies
// to the records that use them. Kernel bodies given to body objects or loaded are noted in one
// shared set, and a replaced one is kept while undo marks are open, since undo could bring its
// holder back. With no marks open, DeleteReplacedKernelBody deletes single bodies and
// CollectKernelGarbage those that no live body object holds. Storage hooks write a kernel body as
// a blob and read it back.
int BodyClassId = 0;
Body::~Body() = default;
OM::Object* Body::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) Body(classId, context) : nullptr;
}
}  // namespace Solid

int BREF_referenceClassId = 0;
int RM_entityClassId = 0;
int ES_base_parameterClassId = 0;

BREF_reference::~BREF_reference() = default;
OM::Object* BREF_reference::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) BREF_reference(classId, context) : nullptr;
}
RM_entity::~RM_entity() = default;
ES_base_parameter::~ES_base_parameter() = default;

OM::AttributeId BodyAccess::bodyCreatorAttId, BodyAccess::bodyKernelAttId;
OM::AttributeId BodyAccess::brefFrecsAttId, BodyAccess::brefBodyAttId;
OM::AttributeId BodyAccess::rmOwnerAttId, BodyAccess::rmTypeAttId, BodyAccess::rmSubtypeAttId,
    BodyAccess::rmFlagAttId;

namespace {

// Kernel bodies that body objects have held; those no live body object
// holds are deleted when no undo mark could bring a holder back.
std::unordered_set<tag_t>& knownKernelBodies() {
    static std::unordered_set<tag_t> s;
    return s;
}
// Tags of the body objects made or loaded. Some may be dead by now, so readers pass them through
// BodyOf, and CollectKernelGarbage drops the dead ones.
std::vector<tag_t>& bodyObjects() {
    static std::vector<tag_t> v;
    return v;
}
// Kernel bodies replaced while undo marks were open, with the body objects
// that held them.
std::vector<std::pair<tag_t, tag_t>>& replacedUnderMarks() {
    static std::vector<std::pair<tag_t, tag_t>> v;
    return v;
}

// A body is stored as one byte (1 with a kernel body, 0 without) and the
// kernel's body blob.
void saveBody(const OM::Object* o, std::string& out) {
    auto* b = static_cast<const Solid::Body*>(o);
    tag_t kernel = static_cast<tag_t>(BodyAccess::kernel(b));
    if (!Feature::KernelLive(kernel)) {
        out.push_back('\0');
        return;
    }
    std::size_t size = 0;
    unsigned char* blob = nullptr;
    QG_BODY_save_blob(kernel, &size, &blob);
    out.push_back('\1');
    out.append(reinterpret_cast<const char*>(blob), size);
    SM_free(blob);
}

void loadBody(OM::Object* o, const void* data, std::size_t size);
void discardBody(OM::Object* o);

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The counts given to the registrations have to match the rows of their attribute tables, so a new
// attribute changes both.
void BodyAccess::registerClasses() {
    using OM::HostAttribute;
    using OM::HostClassRegistration;
    using B = Solid::Body;
    static const char* const bodyRef[] = {"Vemo::Solid::Body"};
    static OM::ClassAttributeStruct body[] = {
        HostAttribute(&Solid::BodyClassId, &bodyCreatorAttId, "m_creator", offsetof(B, m_creator), 9, 1),
        HostAttribute(&Solid::BodyClassId, &bodyKernelAttId, "m_kernelBody", offsetof(B, m_kernelBody), 17, 2),
    };
    static OM::ClassAttributeStruct bref[] = {
        HostAttribute(&BREF_referenceClassId, &brefFrecsAttId, "m_frecs", offsetof(BREF_reference, m_frecs),
                      0xffff0009, 1, 0x4200),
        HostAttribute(&BREF_referenceClassId, &brefBodyAttId, "m_body", offsetof(BREF_reference, m_body), 9, 2,
                      0x4000, bodyRef, 1),
    };
    static OM::ClassAttributeStruct rm[] = {
        HostAttribute(&RM_entityClassId, &rmOwnerAttId, "m_owner", offsetof(RM_entity, m_owner), 9, 1),
        HostAttribute(&RM_entityClassId, &rmTypeAttId, "m_type", offsetof(RM_entity, m_type), 3, 2),
        HostAttribute(&RM_entityClassId, &rmSubtypeAttId, "m_subtype", offsetof(RM_entity, m_subtype), 3, 3),
        HostAttribute(&RM_entityClassId, &rmFlagAttId, "m_flag", offsetof(RM_entity, m_flag), 0, 4),
    };
    static HostClassRegistration r1("Vemo::Solid::Body", "Vemo::OM::TaggedObject", &Solid::BodyClassId, 0, body, 2,
                                    &B::Create, [](void*) -> unsigned int { return sizeof(B); });
    static HostClassRegistration r2("Vemo::BREF_reference", "Vemo::OM::TaggedObject", &BREF_referenceClassId, 0,
                                    bref, 2, &BREF_reference::Create,
                                    [](void*) -> unsigned int { return sizeof(BREF_reference); });
    static HostClassRegistration r3("Vemo::RM_entity", "Vemo::OM::VersionedObject", &RM_entityClassId,
                                    OM::OM_CLASS_ABSTRACT, rm, 4, nullptr, nullptr);
    static HostClassRegistration r4("Vemo::ES_base_parameter", "Vemo::RM_entity", &ES_base_parameterClassId,
                                    OM::OM_CLASS_ABSTRACT, nullptr, 0, nullptr, nullptr);
    OM::StorageHooks hooks;
    hooks.save = &saveBody;
    hooks.load = &loadBody;
    hooks.discard = &discardBody;
    // The hooks are tied to the class id, which the first registration has filled in by now.
    OM::OM_set_class_storage_hooks(Solid::BodyClassId, hooks);
    // The module's tables name body references by the alias of the class.
    OM::OM_add_class_alias("Vemo::BREF", "Vemo::BREF_reference");
}
#pragma GCC diagnostic pop

namespace {

struct FeatureBodyRegistrar {
    FeatureBodyRegistrar() { BodyAccess::registerClasses(); }
} g_featureBodyRegistrar;

void setKernel(Solid::Body* b, int kernel) {
    // Logged before the direct write, so that undo has the old kernel tag to give back.
    OM::OM__log(b);
    BodyAccess::kernelRef(b) = kernel;
}

// Gives the body object the kernel body: the one it held before, or none
// when it held that one already.
tag_t swapKernel(Solid::Body* b, tag_t kernelBody) {
    tag_t old = static_cast<tag_t>(BodyAccess::kernel(b));
    if (old == kernelBody) return NULL_TAG;
    setKernel(b, static_cast<int>(kernelBody));
    if (kernelBody) knownKernelBodies().insert(kernelBody);
    return old;
}

// A new body object in the record's partition, made by the record.
Solid::Body* newBodyOf(FEATURE_RECORD* record) {
    OM::PartitionScope scope(Feature::PartitionOf(record));
    auto* b = static_cast<Solid::Body*>(OM_create_object(Solid::BodyClassId));
    OM_set_tag(b, BodyAccess::bodyCreatorAttId, OM_ask_object_tag(record));
    bodyObjects().push_back(OM_ask_object_tag(b));
    return b;
}

void loadBody(OM::Object* o, const void* data, std::size_t size) {
    auto* b = static_cast<Solid::Body*>(o);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // A body without a kernel body is exactly one byte, so a 0 followed by more data is refused as
    // damage.
    if (size < 1 || bytes[0] > 1 || (bytes[0] == 0 && size != 1))
        ERROR_raise(__FILE__, __LINE__, PART_ERR_DAMAGED, "the stored body data is neither a kernel body nor none");
    tag_t kernel = 0;
    if (bytes[0] == 1)
        OM::ReadStoredData(QG_ERROR_blob_corrupt, "the kernel body of the body",
                           [&] { QG_BODY_load_blob(size - 1, bytes + 1, &kernel); });
    BodyAccess::kernelRef(b) = static_cast<int>(kernel);
    if (kernel) {
        // Loaded kernel bodies join the known set like built ones, or the clean-up would not see
        // them.
        knownKernelBodies().insert(kernel);
        Feature::NoteStoredKernelBody(kernel);
    }
    bodyObjects().push_back(OM_ask_object_tag(b));
}

// A refused file takes back the kernel body its body made.
void discardBody(OM::Object* o) {
    tag_t kernel = static_cast<tag_t>(BodyAccess::kernel(static_cast<Solid::Body*>(o)));
    std::vector<tag_t>& objects = bodyObjects();
    objects.erase(std::remove(objects.begin(), objects.end(), OM_ask_object_tag(o)), objects.end());
    // Erasing from the set doubles as a guard: a kernel body already taken out is not deleted a
    // second time.
    if (!kernel || !knownKernelBodies().erase(kernel)) return;
    if (Feature::KernelLive(kernel)) QG_ENTITY_delete(1, &kernel);
}

BREF_reference* brefOf(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && o->GetClassId() == BREF_referenceClassId ? static_cast<BREF_reference*>(o) : nullptr;
}

}  // namespace

void RM_entity::init_object(tag_t owner, int type, int subtype, bool flag) {
    OM_set_tag(this, BodyAccess::rmOwnerAttId, owner);
    OM_set_int(this, BodyAccess::rmTypeAttId, type);
    OM_set_int(this, BodyAccess::rmSubtypeAttId, subtype);
    OM_set_logical(this, BodyAccess::rmFlagAttId, flag);
}

OM::UpdateResult RM_entity::update() {
    OM::UpdateResult r;
    r.object = ask_tag();
    return r;
}

namespace Feature {

// Accepts derived classes and gives null for a null, dead or foreign tag, so it also serves to
// test whether a body object still lives.
Solid::Body* BodyOf(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), Solid::BodyClassId) ? static_cast<Solid::Body*>(o) : nullptr;
}

BREF_reference* CheckedBref(tag_t tag) {
    BREF_reference* r = brefOf(tag);
    if (!r) ERROR_raisef(__FILE__, __LINE__, OM_ERR_WRONG_CLASS, "Tag %u is not a body reference", tag);
    return r;
}

bool KernelLive(tag_t kernel) {
    logical live = 0;
    if (kernel) QG_ENTITY_is(kernel, &live);
    return live;
}

// A body object that the record already has is kept and just given the new kernel body, so the
// body's own tag stays the same from build to build. The return value is the replaced kernel body,
// whose deletion is left to the caller. A record without a body that gets no kernel body is left
// as it is.
tag_t SetRecordBody(FEATURE_RECORD* record, tag_t kernelBody) {
    Solid::Body* b = BodyOf(FeatureAccess::body(record));
    if (!b) {
        if (!kernelBody) return NULL_TAG;
        b = newBodyOf(record);
        // The scope inside newBodyOf has ended, so the reference needs its own to be made in the
        // record's partition.
        OM::PartitionScope scope(PartitionOf(record));
        auto* ref = static_cast<BREF_reference*>(OM_create_object(BREF_referenceClassId));
        OM_set_tag(ref, BodyAccess::brefBodyAttId, OM_ask_object_tag(b));
        OM_set_tag(record, FeatureAccess::recordBodyAttId, OM_ask_object_tag(b));
        // The record's own body comes first among its body references.
        std::vector<tag_t> refs = LiveTags(FeatureAccess::bodyRefs(record));
        refs.insert(refs.begin(), OM_ask_object_tag(ref));
        // The length is set before the slots are filled. Inserting at the front shifts the rest,
        // so with references B and C the array grows to 3 and is rewritten as A, B, C.
        OM_set_array_length(record, FeatureAccess::recordBodyRefsAttId, static_cast<int>(refs.size()));
        for (std::size_t i = 0; i < refs.size(); ++i)
            FeatureAccess::bodyRefs(record)->SetTwoWayTagValue(FeatureAccess::recordBodyRefsAttId,
                                                               static_cast<int>(i), refs[i]);
        BREF_add_usedby_frec_to_bref(OM_ask_object_tag(ref), record);
    }
    return swapKernel(b, kernelBody);
}

// Bodies are matched to kernel bodies by position. With three old bodies and two kernel bodies the
// first two objects are kept and refilled and the third is deleted; with one old body and two
// kernel bodies a second object is made.
std::vector<tag_t> SetExtraBodies(FEATURE_RECORD* record, const std::vector<tag_t>& bodies,
                                  const std::vector<tag_t>& kernelBodies) {
    std::vector<tag_t> out;
    for (std::size_t i = 0; i < kernelBodies.size(); ++i) {
        Solid::Body* b = i < bodies.size() ? BodyOf(bodies[i]) : nullptr;
        if (!b) b = newBodyOf(record);
        // The body object takes its new kernel body before the old one is deleted, so it is not
        // left holding a dead tag. The holder is passed so that the deletion can be reconsidered
        // once the marks are gone.
        DeleteReplacedKernelBody(swapKernel(b, kernelBodies[i]), OM_ask_object_tag(b));
        out.push_back(OM_ask_object_tag(b));
    }
    for (std::size_t i = kernelBodies.size(); i < bodies.size(); ++i)
        if (Solid::Body* b = BodyOf(bodies[i])) OM_delete_object(b);
    return out;
}

std::vector<tag_t> BodiesMadeBy(const std::unordered_set<tag_t>& records) {
    std::vector<tag_t> out;
    for (tag_t t : bodyObjects())
        if (Solid::Body* b = BodyOf(t); b && records.count(BodyAccess::creator(b))) out.push_back(t);
    return out;
}

bool MayBeHeldByBody(tag_t kernelBody) { return kernelBody && knownKernelBodies().count(kernelBody) != 0; }

// With marks open nothing is deleted: given a holder, the pair is queued for later, and without
// one the body waits for CollectKernelGarbage.
void DeleteReplacedKernelBody(tag_t kernelBody, tag_t holder) {
    if (!kernelBody) return;
    if (UNDO_ZAN_ask_mark_count() != 0) {
        if (holder) replacedUnderMarks().emplace_back(holder, kernelBody);
        return;
    }
    // A body outside the known set is left alone, which also makes a second request for the same
    // body harmless.
    if (!knownKernelBodies().erase(kernelBody)) return;
    if (KernelLive(kernelBody)) QG_ENTITY_delete(1, &kernelBody);
}

void DeleteKernelBodiesReplacedUnderMarks() {
    if (UNDO_ZAN_ask_mark_count() != 0) return;
    std::vector<std::pair<tag_t, tag_t>> replaced;
    replaced.swap(replacedUnderMarks());
    for (const auto& [holder, kernel] : replaced) {
        // Undo to a mark may have given the holder its body back.
        Solid::Body* b = BodyOf(holder);
        if (b && static_cast<tag_t>(BodyAccess::kernel(b)) == kernel) continue;
        DeleteReplacedKernelBody(kernel);
    }
}

// Works by mark and sweep: the kernel bodies of live body objects are collected, then known bodies
// outside that set are deleted. If body objects hold kernel bodies 5 and 7 and the known set is 5,
// 6 and 7, then 6 goes.
void CollectKernelGarbage() {
    // What waited for marks is garbage now or held again: the walk below
    // tells which, now or at the end of a later update when marks are open.
    replacedUnderMarks().clear();
    if (UNDO_ZAN_ask_mark_count() != 0) return;
    std::unordered_set<tag_t> held;
    std::vector<tag_t>& objects = bodyObjects();
    std::vector<tag_t> alive;
    for (tag_t t : objects)
        if (Solid::Body* b = Feature::BodyOf(t)) {
            alive.push_back(t);
            // The tag may be 0 for an empty body; that does no harm, as 0 is not put in the known
            // set.
            held.insert(static_cast<tag_t>(BodyAccess::kernel(b)));
        }
    objects.swap(alive);
    // Gathered first because erasing from the set while walking it would invalidate the iterator
    // in use.
    std::vector<tag_t> doomed;
    for (tag_t k : knownKernelBodies())
        if (!held.count(k)) doomed.push_back(k);
    for (tag_t k : doomed) {
        knownKernelBodies().erase(k);
        if (KernelLive(k)) QG_ENTITY_delete(1, &k);
    }
}

}  // namespace Feature
}  // namespace Vemo

using namespace Vemo;

tag_t FREC_ask_body(const FEATURE_RECORD* record) {
    tag_t b = FeatureAccess::body(Feature::CheckedRecord(record));
    return Feature::BodyOf(b) ? b : NULL_TAG;
}

tag_t FREC_ask_kernel_body(const FEATURE_RECORD* record) { return SOLID_ask_kernel_body(FREC_ask_body(record)); }

std::vector<tag_t> FREC_ask_body_refs(const FEATURE_RECORD* record) {
    return Feature::LiveTags(FeatureAccess::bodyRefs(Feature::CheckedRecord(record)));
}

std::vector<tag_t> FREC_ask_body_eids(const FEATURE_RECORD* record) {
    std::vector<tag_t> out;
    for (tag_t r : FREC_ask_body_refs(record))
        if (tag_t b = BREF_ask_zaneid_of_bref(r)) out.push_back(b);
    return out;
}

std::vector<tag_t> FREC_set_extra_bodies(FEATURE_RECORD* record, const std::vector<tag_t>& bodies,
                                         const std::vector<tag_t>& kernelBodies) {
    return Feature::SetExtraBodies(Feature::CheckedRecord(record), bodies, kernelBodies);
}

int CM_create_frec_mbf(FEATURE_RECORD* record, int count, const tag_t* bodyRefs, bool) {
    FEATURE_RECORD* r = Feature::CheckedRecord(record);
    // A bad count or array is returned as a code, while a tag that is no body reference raises an
    // error.
    if (count < 0 || (count && !bodyRefs)) return ERROR_INVALID_ARGUMENT;
    // The references are all checked before the first link is made, so a wrong tag leaves none of
    // them linked.
    for (int i = 0; i < count; ++i) Feature::CheckedBref(bodyRefs[i]);
    for (int i = 0; i < count; ++i) BREF_add_usedby_frec_to_bref(bodyRefs[i], r);
    return 0;
}

// Keeps both sides of the link: the record among the reference's users and the reference among the
// record's. Each side is tested on its own, so calling again adds nothing and a half-made link is
// completed.
void BREF_add_usedby_frec_to_bref(tag_t bodyRef, FEATURE_RECORD* record) {
    BREF_reference* ref = Feature::CheckedBref(bodyRef);
    FEATURE_RECORD* r = Feature::CheckedRecord(record);
    tag_t rt = OM_ask_object_tag(r);
    std::vector<tag_t> users = Feature::LiveTags(BodyAccess::frecs(ref));
    if (std::find(users.begin(), users.end(), rt) == users.end())
        Feature::AppendTag(ref, BodyAccess::brefFrecsAttId, BodyAccess::frecs(ref), rt, true);
    std::vector<tag_t> mine = FREC_ask_body_refs(r);
    if (std::find(mine.begin(), mine.end(), bodyRef) == mine.end())
        Feature::AppendTag(r, FeatureAccess::recordBodyRefsAttId, FeatureAccess::bodyRefs(r), bodyRef, true);
}

tag_t BREF_ask_bref_of_eidbody(tag_t body) {
    Solid::Body* b = Feature::BodyOf(body);
    if (!b) return NULL_TAG;
    FEATURE_RECORD* creator = Feature::RecordOf(BodyAccess::creator(b));
    // The creator's own references are tried first, which can spare the search of the partition
    // below.
    if (creator)
        for (tag_t r : FREC_ask_body_refs(creator))
            if (BodyAccess::body(brefOf(r)) == body) return r;
    // A body whose building record is gone may still have its reference.
    PART_part* part = PART_ask_part_of_object(body);
    std::uint32_t partition = part ? PART_ask_partition(part) : OM_ask_object_partition(b);
    BREF_reference* ref = OM::FindPartitionObject<BREF_reference>(
        partition, BREF_referenceClassId, [&](BREF_reference* r) { return BodyAccess::body(r) == body; });
    return ref ? OM_ask_object_tag(ref) : NULL_TAG;
}

// A wrong reference tag raises an error, but a reference whose body is gone gives the null tag.
tag_t BREF_ask_zaneid_of_bref(tag_t bodyRef) {
    tag_t b = BodyAccess::body(Feature::CheckedBref(bodyRef));
    return Feature::BodyOf(b) ? b : NULL_TAG;
}

tag_t BREF_ask_wqtag_of_bref(tag_t bodyRef) { return SOLID_ask_kernel_body(BREF_ask_zaneid_of_bref(bodyRef)); }

std::vector<FEATURE_RECORD*> BREF_ask_all_frecs_of_bref(tag_t bodyRef) {
    std::vector<FEATURE_RECORD*> out;
    for (tag_t t : Feature::LiveTags(BodyAccess::frecs(Feature::CheckedBref(bodyRef))))
        if (FEATURE_RECORD* r = Feature::RecordOf(t)) out.push_back(r);
    return out;
}

tag_t SOLID_ask_kernel_body(tag_t body) {
    Solid::Body* b = Feature::BodyOf(body);
    return b ? static_cast<tag_t>(BodyAccess::kernel(b)) : NULL_TAG;
}

tag_t SOLID_create_free_body(PART_part* part, tag_t kernelBody) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "A body needs a part.");
    int type = 0;
    if (!kernelBody || QG_BODY_ask_type(kernelBody, &type) != 0)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Kernel body %u does not exist.", kernelBody);
    OM::PartitionScope scope(PART_ask_partition(part));
    auto* b = static_cast<Solid::Body*>(OM_create_object(Solid::BodyClassId));
    // No creator is set, as the body is made for a part and not by a feature record. Listing it
    // here is needed: CollectKernelGarbage would otherwise take its kernel body for garbage.
    bodyObjects().push_back(OM_ask_object_tag(b));
    swapKernel(b, kernelBody);
    return OM_ask_object_tag(b);
}

void SOLID_replace_kernel_body(tag_t body, tag_t kernelBody) {
    Solid::Body* b = Feature::BodyOf(body);
    if (!b) ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Object %u is no body.", body);
    // The replaced kernel body is not deleted here. It stays in the known set for
    // CollectKernelGarbage.
    swapKernel(b, kernelBody);
}

// An unmapped type and subtype gives null without an error; a mapped class outside RM_entity
// raises one, since the cast below depends on it.
RM_entity* RM_create_entity(tag_t owner, int type, int subtype) {
    int classId = RM_ask_type_class_mapping(type, subtype);
    if (!classId) return nullptr;
    if (!OM::IsSubClass(classId, RM_entityClassId))
        ERROR_raisef(__FILE__, __LINE__, OM_ERR_WRONG_CLASS, "Class %s is not a reference-manager entity class",
                     OM_ask_class_name(classId));
    OM::Object* o = owner ? TAG_ask_pointer_of_tag(owner) : nullptr;
    // The entity goes where its owner lies, or to the current partition when there is no owner
    // object.
    OM::PartitionScope scope(o ? OM_ask_object_partition(o) : OM::OM_ask_current_partition());
    auto* e = static_cast<RM_entity*>(OM_create_object(classId));
    e->init_object(owner, type, subtype, false);
    return e;
}
