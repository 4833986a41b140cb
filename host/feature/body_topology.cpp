// Host faces and edges of bodies, the maps between kernel entities and host
// objects, and how host faces and edges follow their body through builds.
//
// A face or edge object is bound, for the session, to one kernel entity of
// its body's kernel body (kernel tags are not stored). It stays bound while
// the kernel keeps that entity's tag in that body. When a build replaces or
// changes the body, the object finds its kernel entity again (resolve):
//  1. the entity it had in that same kernel body earlier in the session
//     (undo brings kernel bodies back under their tags);
//  2. the kernel history of the build: what the kernel's bulletin board says
//     the operations made of the entity it had (vemo/kernel_bulletin.h);
//  3. for a kernel body as loaded from the part file, its stored position;
//  4. its label: a face's face label, an edge's the labels of its two faces
//     (vemo/face_label.h), when exactly one entity of the body carries them;
//     for an edge, a piece of a split face stands for the whole face when
//     the body holds that face unsplit;
// and otherwise it is lost: no kernel entity (TOPOL_find_kernel_entity
// answers FEATURE_ERR_TOPOLOGY_LOST), never another entity in its place. No
// two objects of a body are bound to one entity: the older object wins.
//
// The object keeps its labels (noted at the end of every build that involves
// its body, undone with the part) and, in the part file, its position in the
// body as saved.
#include "vemo/body_topology.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <new>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "feature_internal.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/kernel.h"
#include "vemo/kernel_bulletin.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/om_storage.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace {

typedef std::array<int, 6> Labels;  // {stamp, number, piece} of a face, or of an edge's two faces

class BodyEntity : public OM::TaggedObject {
public:
    tag_t m_body = NULL_TAG;  // two-way: cleared when the body goes
    int m_index = 0;          // position in the body when made; as saved, once loaded
    tag_t m_feature = NULL_TAG;  // the record that made it, when the bulletin board told
    int m_label[6] = {0, 0, 0, 0, 0, 0};  // the labels that name it (see labelsOf)
    tag_t m_kernel = NULL_TAG;  // for the session only; 0 while unbound
    static OM::AttributeId m_bodyAttId, m_indexAttId, m_featureAttId, m_labelAttId;

protected:
    BodyEntity(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId BodyEntity::m_bodyAttId, BodyEntity::m_indexAttId, BodyEntity::m_featureAttId,
    BodyEntity::m_labelAttId;

class Face : public BodyEntity {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) Face(classId, context) : nullptr;
    }

protected:
    Face(int classId, void* context) : BodyEntity(classId, context) {}
};

class Edge : public BodyEntity {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) Edge(classId, context) : nullptr;
    }

protected:
    Edge(int classId, void* context) : BodyEntity(classId, context) {}
};

int BodyEntityClassId = 0, FaceClassId = 0, EdgeClassId = 0;

void saveEntity(const OM::Object* o, std::string& out);
void loadEntity(OM::Object* o, const void* data, std::size_t size);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct BodyTopologyRegistrar {
    BodyTopologyRegistrar() {
        using OM::HostAttribute;
        int* id = &BodyEntityClassId;
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(id, &BodyEntity::m_bodyAttId, "m_body", offsetof(BodyEntity, m_body), 9, 1, 0x4000),
            HostAttribute(id, &BodyEntity::m_indexAttId, "m_index", offsetof(BodyEntity, m_index), 3, 2),
            HostAttribute(id, &BodyEntity::m_featureAttId, "m_feature", offsetof(BodyEntity, m_feature), 9, 3),
            HostAttribute(id, &BodyEntity::m_labelAttId, "m_label", offsetof(BodyEntity, m_label),
                          (6u << 16) | OM::OM_TYPE_INTEGER, 4),
        };
        static OM::HostClassRegistration r1("Vemo::Solid::BodyEntity", "Vemo::OM::TaggedObject", id,
                                            OM::OM_CLASS_ABSTRACT, attrs, 4, nullptr, nullptr);
        static OM::HostClassRegistration r2("Vemo::Solid::Face", "Vemo::Solid::BodyEntity", &FaceClassId, 0, nullptr, 0,
                                            &Face::Create, [](void*) -> unsigned int { return sizeof(Face); });
        static OM::HostClassRegistration r3("Vemo::Solid::Edge", "Vemo::Solid::BodyEntity", &EdgeClassId, 0, nullptr, 0,
                                            &Edge::Create, [](void*) -> unsigned int { return sizeof(Edge); });
        OM::StorageHooks hooks;
        hooks.save = &saveEntity;
        hooks.load = &loadEntity;
        OM::OM_set_class_storage_hooks(BodyEntityClassId, hooks);
        OBJ_set_class_type("Vemo::Solid::Body", OBJ_TYPE_SOLID_BODY, OBJ_SUBTYPE_BODY);
        OBJ_set_class_type("Vemo::Solid::Face", OBJ_TYPE_SOLID_BODY, OBJ_SUBTYPE_FACE);
        OBJ_set_class_type("Vemo::Solid::Edge", OBJ_TYPE_SOLID_BODY, OBJ_SUBTYPE_EDGE);
    }
} g_bodyTopologyRegistrar;
#pragma GCC diagnostic pop

// --- Session tables -----------------------------------------------------------

// Kernel entity -> host object, checked on every use.
std::unordered_map<tag_t, tag_t>& hostOfKernel() {
    static auto* m = new std::unordered_map<tag_t, tag_t>;
    return *m;
}

// Host object -> the kernel entity it had in each kernel body it was bound
// in, so that undo, which brings a kernel body back, brings the binding back.
std::unordered_map<tag_t, std::vector<std::pair<tag_t, tag_t>>>& bindings() {
    static auto* m = new std::unordered_map<tag_t, std::vector<std::pair<tag_t, tag_t>>>;
    return *m;
}

// Kernel bodies as loaded from part files: stored positions hold in them
// until a build may change them.
std::unordered_set<tag_t>& storedKernelBodies() {
    static auto* s = new std::unordered_set<tag_t>;
    return *s;
}

// --- Kernel side ----------------------------------------------------------------

BodyEntity* entityOf(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && (o->GetClassId() == FaceClassId || o->GetClassId() == EdgeClassId) ? static_cast<BodyEntity*>(o)
                                                                                    : nullptr;
}

bool isFaceEntity(const BodyEntity* e) { return e->GetClassId() == FaceClassId; }

int kernelClassForClassId(int classId) { return classId == FaceClassId ? QG_CLASS_face : QG_CLASS_edge; }

// The kernel body of a live topology of the class, 0 otherwise.
tag_t kernelBodyOf(tag_t kernel, int kernelClass) {
    if (!Feature::KernelLive(kernel)) return NULL_TAG;
    int cls = 0;
    QG_ENTITY_ask_class(kernel, &cls);
    if (cls != kernelClass) return NULL_TAG;
    tag_t body = NULL_TAG;
    QG_TOPOL_ask_body(kernel, &body);
    return body;
}

std::vector<tag_t> kernelEntities(tag_t kernelBody, int classId) {
    int n = 0;
    tag_t* list = nullptr;
    if (classId == FaceClassId)
        QG_BODY_ask_faces(kernelBody, &n, &list);
    else
        QG_BODY_ask_edges(kernelBody, &n, &list);
    std::vector<tag_t> out(list, list + n);
    SM_free(list);
    return out;
}

// The labels that name a kernel face (its own) or edge (its faces', in the
// edge's order; an edge of one face has one).
Labels labelsOf(tag_t kernel, bool face) {
    Labels out{};
    auto put = [&](int slot, tag_t f) {
        FREF_face_label_t l = FREF_ask_face_label(f);
        out[3 * slot] = l.stamp;
        out[3 * slot + 1] = l.number;
        out[3 * slot + 2] = l.piece;
    };
    if (face) {
        put(0, kernel);
        return out;
    }
    int n = 0;
    tag_t* faces = nullptr;
    QG_EDGE_ask_faces(kernel, &n, &faces);
    for (int i = 0; i < n && i < 2; ++i) put(i, faces[i]);
    SM_free(faces);
    return out;
}

FREF_face_label_t labelAt(const Labels& l, int slot) { return {l[3 * slot], l[3 * slot + 1], l[3 * slot + 2]}; }

// What finding objects' entities again needs of one kernel body, gathered
// once for all the objects of the body that ask: its faces and edges in the
// kernel's order and its faces by label. Split faces share their label until
// their pieces are told apart, which the lookup does first unless it must not
// change the kernel (while the part is being saved).
class Lookup {
public:
    Lookup(tag_t kernelBody, bool settle) : m_body(kernelBody), m_settle(settle) {}
    tag_t Body() const { return m_body; }
    const std::vector<tag_t>& Entities(int classId) {
        std::vector<tag_t>& list = classId == FaceClassId ? m_faces : m_edges;
        bool& have = classId == FaceClassId ? m_haveFaces : m_haveEdges;
        if (!have) list = kernelEntities(m_body, classId);
        have = true;
        return list;
    }
    // The one face carrying the label, 0 when none or several do.
    tag_t FaceOfLabel(const FREF_face_label_t& label) {
        if (!label.stamp) return NULL_TAG;
        if (!m_haveLabels) {
            if (m_settle) Feature::SettleFaceLabelPieces(m_body);
            for (tag_t f : Entities(FaceClassId)) {
                FREF_face_label_t l = FREF_ask_face_label(f);
                if (l.stamp) m_labels[{l.stamp, l.number, l.piece}].push_back(f);
            }
            m_haveLabels = true;
        }
        auto it = m_labels.find({label.stamp, label.number, label.piece});
        return it != m_labels.end() && it->second.size() == 1 ? it->second.front() : NULL_TAG;
    }
    // The face a piece was split from, when the body holds it whole again
    // (its first piece and no other): 0 otherwise.
    tag_t WholeFaceOfPiece(const FREF_face_label_t& piece) {
        if (!piece.stamp || piece.piece == 0) return NULL_TAG;
        const tag_t whole = FaceOfLabel({piece.stamp, piece.number, 0});
        if (!whole) return NULL_TAG;
        for (auto it = m_labels.lower_bound({piece.stamp, piece.number, 1});
             it != m_labels.end() && std::get<0>(it->first) == piece.stamp && std::get<1>(it->first) == piece.number;
             ++it)
            if (!it->second.empty()) return NULL_TAG;
        return whole;
    }

private:
    tag_t m_body;
    bool m_settle;
    std::vector<tag_t> m_faces, m_edges;
    bool m_haveFaces = false, m_haveEdges = false, m_haveLabels = false;
    std::map<std::tuple<int, int, int>, std::vector<tag_t>> m_labels;
};

// --- Binding --------------------------------------------------------------------

Labels storedLabels(const BodyEntity* e) {
    Labels l;
    std::copy(e->m_label, e->m_label + 6, l.begin());
    return l;
}

void noteLabels(BodyEntity* e, const Labels& labels) {
    if (storedLabels(e) == labels) return;
    OM::OM__log(e);
    std::copy(labels.begin(), labels.end(), e->m_label);
}

void bind(BodyEntity* e, tag_t kernelBody, tag_t kernel) {
    e->m_kernel = kernel;
    if (!kernel) return;
    tag_t tag = OM_ask_object_tag(e);
    hostOfKernel()[kernel] = tag;
    auto& list = bindings()[tag];
    // Kernel bodies that are gone for good cannot come back.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& b) { return !Feature::KernelLive(b.first); }),
               list.end());
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& b) { return b.first == kernelBody; });
    if (it != list.end())
        it->second = kernel;
    else
        list.push_back({kernelBody, kernel});
}

// Whether another object of the same body holds the kernel entity.
bool claimedByOther(const BodyEntity* e, tag_t kernel) {
    auto it = hostOfKernel().find(kernel);
    if (it == hostOfKernel().end() || it->second == OM_ask_object_tag(e)) return false;
    const BodyEntity* other = entityOf(it->second);
    return other && other->m_kernel == kernel && other->m_body == e->m_body;
}

// A candidate is taken when it is an entity of the class in the body that no
// other object of the body holds.
bool takes(const BodyEntity* e, tag_t kernelBody, tag_t kernel) {
    return kernel && kernelBodyOf(kernel, kernelClassForClassId(e->GetClassId())) == kernelBody &&
           !claimedByOther(e, kernel);
}

tag_t byHistory(const BodyEntity* e, tag_t kernelBody) {
    // Whatever the object had last, in this body or in the one it replaced.
    tag_t from = e->m_kernel;
    if (!from) {
        auto it = bindings().find(OM_ask_object_tag(e));
        if (it == bindings().end() || it->second.empty()) return NULL_TAG;
        from = it->second.back().second;
    }
    int n = 0;
    tag_t* images = nullptr;
    QG_BULLETIN_ask_images(from, &n, &images);
    tag_t found = NULL_TAG;
    for (int i = 0; i < n && !found; ++i)
        if (takes(e, kernelBody, images[i])) found = images[i];
    SM_free(images);
    return found;
}

tag_t byLabel(const BodyEntity* e, Lookup& lookup) {
    Labels l = storedLabels(e);
    if (isFaceEntity(e)) return lookup.FaceOfLabel(labelAt(l, 0));
    // An edge is where the faces of its two labels meet, once. An edge of a
    // piece of a split face lies on that face when the body holds it whole
    // (a body built again before what splits it): the edge it ran along.
    auto faceOf = [&lookup](const FREF_face_label_t& label) {
        const tag_t f = lookup.FaceOfLabel(label);
        return f ? f : lookup.WholeFaceOfPiece(label);
    };
    tag_t a = faceOf(labelAt(l, 0)), b = faceOf(labelAt(l, 1));
    if (!a || !b) return NULL_TAG;
    int n = 0;
    tag_t* common = nullptr;
    QG_FACE_find_edges_common(a, b, &n, &common);
    tag_t found = n == 1 ? common[0] : NULL_TAG;
    SM_free(common);
    return found;
}

tag_t byPosition(const BodyEntity* e, Lookup& lookup) {
    if (!storedKernelBodies().count(lookup.Body()) || e->m_index < 0) return NULL_TAG;
    const std::vector<tag_t>& all = lookup.Entities(e->GetClassId());
    return static_cast<std::size_t>(e->m_index) < all.size() ? all[static_cast<std::size_t>(e->m_index)] : NULL_TAG;
}

// The object's kernel entity in the lookup's kernel body, found again when
// the body changed (see the head of this file); binds it, or unbinds a lost
// object.
tag_t resolveEntity(BodyEntity* e, Lookup& lookup) {
    tag_t kernelBody = lookup.Body();
    if (!kernelBody) return NULL_TAG;
    int kernelClass = kernelClassForClassId(e->GetClassId());
    if (e->m_kernel && kernelBodyOf(e->m_kernel, kernelClass) == kernelBody) return e->m_kernel;
    tag_t found = NULL_TAG;
    auto it = bindings().find(OM_ask_object_tag(e));
    if (it != bindings().end())
        for (const auto& [body, kernel] : it->second)
            if (body == kernelBody && takes(e, kernelBody, kernel)) found = kernel;
    if (!found) found = byHistory(e, kernelBody);
    if (!found) found = byPosition(e, lookup);
    if (!found) {
        tag_t labelled = byLabel(e, lookup);
        if (takes(e, kernelBody, labelled)) found = labelled;
    }
    bind(e, kernelBody, found);
    return found;
}

// The body's faces (edges) as host objects, oldest first.
std::vector<BodyEntity*> objectsOfBody(tag_t body, int classId) {
    std::vector<BodyEntity*> out;
    for (OM::Object* o : OM::OM_ask_holders(body, classId)) {
        auto* e = static_cast<BodyEntity*>(o);
        if (e->m_body == body) out.push_back(e);
    }
    std::sort(out.begin(), out.end(),
              [](const BodyEntity* a, const BodyEntity* b) { return OM_ask_object_tag(a) < OM_ask_object_tag(b); });
    return out;
}

// The host faces (edges) of a body object, made where missing.
std::vector<tag_t> entitiesOfBody(Solid::Body* body, int classId) {
    tag_t bodyTag = OM_ask_object_tag(body);
    tag_t kernelBody = SOLID_ask_kernel_body(bodyTag);
    if (!Feature::KernelLive(kernelBody)) return {};
    std::vector<tag_t> kernel = kernelEntities(kernelBody, classId);
    std::vector<tag_t> out(kernel.size(), NULL_TAG);
    auto& map = hostOfKernel();
    bool missing = false;
    for (std::size_t i = 0; i < kernel.size(); ++i) {
        auto it = map.find(kernel[i]);
        BodyEntity* e = it == map.end() ? nullptr : entityOf(it->second);
        if (e && e->m_kernel == kernel[i] && e->m_body == bodyTag && e->GetClassId() == classId)
            out[i] = it->second;
        else
            missing = true;
    }
    if (!missing) return out;
    // The body's objects find their entities before new objects are made for
    // what is left, so that none of them is replaced by a new object.
    std::unordered_map<tag_t, std::size_t> position;
    for (std::size_t i = 0; i < kernel.size(); ++i) position.emplace(kernel[i], i);
    Lookup lookup(kernelBody, true);
    for (BodyEntity* e : objectsOfBody(bodyTag, classId)) {
        tag_t k = resolveEntity(e, lookup);
        auto at = k ? position.find(k) : position.end();
        if (at != position.end() && !out[at->second]) out[at->second] = OM_ask_object_tag(e);
    }
    OM::PartitionScope scope(OM::OM_ask_object_partition(body));
    for (std::size_t i = 0; i < kernel.size(); ++i) {
        if (out[i]) continue;
        auto* e = static_cast<BodyEntity*>(OM_create_object(classId));
        OM_set_tag(e, BodyEntity::m_bodyAttId, bodyTag);
        OM_set_int(e, BodyEntity::m_indexAttId, static_cast<int>(i));
        Labels labels = labelsOf(kernel[i], classId == FaceClassId);
        std::copy(labels.begin(), labels.end(), e->m_label);
        bind(e, kernelBody, kernel[i]);
        out[i] = OM_ask_object_tag(e);
    }
    return out;
}

std::vector<tag_t> askEntities(tag_t body, int classId) {
    if (OCC_is_occurrence(body)) {
        tag_t partOcc = OCC_ask_part_occ(body);
        std::vector<tag_t> out;
        for (tag_t t : askEntities(OCC_ask_prototype(body), classId)) out.push_back(OCC_find_occurrence(partOcc, t));
        return out;
    }
    Solid::Body* b = Feature::BodyOf(body);
    if (!b) ERROR_raisef(__FILE__, __LINE__, OM_ERR_WRONG_CLASS, "Tag %u is not a body", body);
    return entitiesOfBody(b, classId);
}

// The body object holding a kernel body.
tag_t bodyOfKernelBody(tag_t kernelBody) {
    auto& map = hostOfKernel();
    auto it = map.find(kernelBody);
    if (it != map.end() && Feature::BodyOf(it->second) && SOLID_ask_kernel_body(it->second) == kernelBody)
        return it->second;
    // Kernel bodies no body object holds (the tools and previews builds
    // make) are asked about often: they are told apart without a scan.
    if (!Feature::MayBeHeldByBody(kernelBody)) return NULL_TAG;
    // The parts' body objects only (no class derives from the body), not
    // every object of every part. A body found so is one of many that were
    // never asked for (those of parts loaded from their files): the walk
    // notes every body object's kernel body on its way, the first holder of
    // each as the walk finds it, keeping the notes that are still right, so
    // that asking for the bodies of a whole ship one by one walks it once.
    tag_t out = NULL_TAG;
    std::vector<std::pair<tag_t, tag_t>> seen;
    for (PART_part* p : PART_ask_loaded_parts())
        for (OM::Object* o : OM::OM_ask_partition_objects_of_class(PART_ask_partition(p), Solid::BodyClassId)) {
            const tag_t tag = OM_ask_object_tag(o);
            const tag_t held = SOLID_ask_kernel_body(tag);
            if (!out && held == kernelBody) out = tag;
            if (held) seen.emplace_back(held, tag);
        }
    if (!out) return NULL_TAG;
    for (const auto& [held, tag] : seen) {
        auto it = map.find(held);
        if (it == map.end())
            map.emplace(held, tag);
        else if (it->second != tag && !(Feature::BodyOf(it->second) && SOLID_ask_kernel_body(it->second) == held))
            it->second = tag;
    }
    return out;
}

// The kernel entity of a face or edge object, found again when its body
// changed; 0 when it is lost or its body has no kernel body.
tag_t kernelOf(BodyEntity* e, bool settle = true) {
    if (!Feature::BodyOf(e->m_body)) return NULL_TAG;
    tag_t kernelBody = SOLID_ask_kernel_body(e->m_body);
    if (!Feature::KernelLive(kernelBody)) return NULL_TAG;
    Lookup lookup(kernelBody, settle);
    return resolveEntity(e, lookup);
}

// Part files keep, after the attributes, the object's position among its
// body's faces (edges) as saved: -1 when it has no kernel entity.
void saveEntity(const OM::Object* o, std::string& out) {
    auto* e = const_cast<BodyEntity*>(static_cast<const BodyEntity*>(o));
    std::int32_t index = -1;
    if (tag_t k = kernelOf(e, false)) {
        int i = -1;
        QG_TOPOL_ask_index_in_body(k, &i);
        index = i;
    }
    out.append(reinterpret_cast<const char*>(&index), sizeof index);
}

void loadEntity(OM::Object* o, const void* data, std::size_t size) {
    if (size != sizeof(std::int32_t))
        ERROR_raise(__FILE__, __LINE__, PART_ERR_DAMAGED, "the stored position of a face or edge is damaged");
    std::int32_t index;
    std::memcpy(&index, data, sizeof index);
    if (index < -1) ERROR_raise(__FILE__, __LINE__, PART_ERR_DAMAGED, "a face or edge has a negative position");
    static_cast<BodyEntity*>(o)->m_index = index;
}

// The bodies a record builds or changes.
std::vector<tag_t> bodiesOfRecord(FEATURE_RECORD* record) {
    std::vector<tag_t> bodies = FREC_ask_body_eids(record);
    if (tag_t own = FREC_ask_body(record))
        if (std::find(bodies.begin(), bodies.end(), own) == bodies.end()) bodies.insert(bodies.begin(), own);
    return bodies;
}

}  // namespace

namespace Feature {

tag_t BoundObjectOfKernel(tag_t kernelEntity) {
    auto& map = hostOfKernel();
    auto it = map.find(kernelEntity);
    if (it == map.end()) return NULL_TAG;
    BodyEntity* e = entityOf(it->second);
    return e && e->m_kernel == kernelEntity ? it->second : NULL_TAG;
}

void SetTopolRecord(tag_t faceOrEdge, tag_t record) {
    BodyEntity* e = entityOf(faceOrEdge);
    if (e && e->m_feature != record) OM_set_tag(e, BodyEntity::m_featureAttId, record);
}

void NoteStoredKernelBody(tag_t kernelBody) { storedKernelBodies().insert(kernelBody); }

void BeforeBuild(FEATURE_RECORD* record, tag_t unchanged) {
    // Every face and edge object of the bodies takes its entity now, while
    // stored positions still hold: the build may change the bodies in place.
    for (tag_t body : bodiesOfRecord(record)) {
        tag_t kernelBody = SOLID_ask_kernel_body(body);
        if (!KernelLive(kernelBody) || kernelBody == unchanged) continue;
        Lookup lookup(kernelBody, true);
        for (int classId : {FaceClassId, EdgeClassId})
            for (BodyEntity* e : objectsOfBody(body, classId)) resolveEntity(e, lookup);
        storedKernelBodies().erase(kernelBody);
    }
}

void AfterBuild(FEATURE_RECORD* record, tag_t unchanged) {
    for (tag_t body : bodiesOfRecord(record)) {
        tag_t kernelBody = SOLID_ask_kernel_body(body);
        if (!KernelLive(kernelBody) || kernelBody == unchanged) continue;
        SettleFaceLabelPieces(kernelBody);
        Lookup lookup(kernelBody, false);  // settled just now
        for (int classId : {FaceClassId, EdgeClassId})
            for (BodyEntity* e : objectsOfBody(body, classId))
                if (tag_t k = resolveEntity(e, lookup)) noteLabels(e, labelsOf(k, classId == FaceClassId));
    }
}

}  // namespace Feature
}  // namespace Vemo

using namespace Vemo;

std::vector<tag_t> BODY_ask_faces(tag_t body) { return askEntities(body, FaceClassId); }
std::vector<tag_t> BODY_ask_edges(tag_t body) { return askEntities(body, EdgeClassId); }

namespace {

// The kernel entity of a host face or edge (of its prototype), checked for
// its class; raises for another object, 0 for a lost one.
tag_t kernelOfTopol(tag_t object, int kernelClass, const char* what) {
    tag_t proto = OCC_is_occurrence(object) ? OCC_ask_prototype(object) : object;
    BodyEntity* e = entityOf(proto);
    if (!e || e->GetClassId() != (kernelClass == QG_CLASS_face ? FaceClassId : EdgeClassId))
        ERROR_raisef(__FILE__, __LINE__, OM_ERR_WRONG_CLASS, "Tag %u is not %s", object, what);
    return TOPOL_ask_kernel_entity(proto);
}

// Host objects of kernel faces or edges, as occurrences where `like` is one.
std::vector<tag_t> hostObjectsLike(tag_t like, const std::vector<tag_t>& kernels) {
    const tag_t partOcc = OCC_is_occurrence(like) ? OCC_ask_part_occ(like) : NULL_TAG;
    std::vector<tag_t> out;
    for (tag_t k : kernels) {
        tag_t host = TOPOL_ask_object_of_kernel(k);
        if (host && partOcc) host = OCC_find_occurrence(partOcc, host);
        if (host) out.push_back(host);
    }
    return out;
}

// The loop's edges with each one meeting the next at a shared vertex,
// starting from the first: a loop keeps its fins in the order they were
// made, which after a sweep or a sewing need not be the order they connect
// in. A loop the walk cannot cover whole (a seam met twice, an edge without
// vertices) keeps its order.
std::vector<tag_t> edgesInLoopOrder(const std::vector<tag_t>& edges) {
    if (edges.size() < 3) return edges;
    std::vector<std::array<tag_t, 2>> ends(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        tag_t v[2] = {NULL_TAG, NULL_TAG};
        if (QG_EDGE_ask_vertices(edges[i], v) || !v[0] || !v[1]) return edges;
        ends[i] = {v[0], v[1]};
    }
    std::vector<tag_t> walked{edges[0]};
    std::vector<bool> used(edges.size(), false);
    used[0] = true;
    // Walk on from the first edge's second vertex; the direction does not
    // matter for a closed loop, only that each edge meets the next.
    tag_t at = ends[0][1];
    for (std::size_t step = 1; step < edges.size(); ++step) {
        std::size_t next = edges.size();
        for (std::size_t i = 0; i < edges.size() && next == edges.size(); ++i)
            if (!used[i] && (ends[i][0] == at || ends[i][1] == at)) next = i;
        if (next == edges.size()) return edges;
        used[next] = true;
        walked.push_back(edges[next]);
        at = ends[next][0] == at ? ends[next][1] : ends[next][0];
    }
    return at == ends[0][0] ? walked : edges;
}

std::vector<tag_t> takeList(int n, tag_t* list) {
    std::vector<tag_t> out(list, list + (list ? n : 0));
    SM_free(list);
    return out;
}

}  // namespace

std::vector<tag_t> FACE_ask_edges(tag_t face) {
    const tag_t k = kernelOfTopol(face, QG_CLASS_face, "a face");
    if (!k) return {};
    int n = 0;
    tag_t* edges = nullptr;
    QG_FACE_ask_edges(k, &n, &edges);
    return hostObjectsLike(face, takeList(n, edges));
}

std::vector<tag_t> FACE_ask_peripheral_edges(tag_t face) {
    const tag_t k = kernelOfTopol(face, QG_CLASS_face, "a face");
    if (!k) return {};
    int n = 0;
    tag_t* loops = nullptr;
    QG_FACE_ask_loops(k, &n, &loops);
    const std::vector<tag_t> loopList = takeList(n, loops);
    for (tag_t loop : loopList) {
        int type = 0;
        QG_LOOP_ask_type(loop, &type);
        if (type != QG_LOOP_type_outer && type != QG_LOOP_type_likely_outer) continue;
        int nf = 0;
        tag_t* fins = nullptr;
        QG_LOOP_ask_fins(loop, &nf, &fins);
        std::vector<tag_t> edges;
        for (tag_t fin : takeList(nf, fins)) {
            tag_t edge = NULL_TAG;
            QG_FIN_ask_edge(fin, &edge);
            if (edge) edges.push_back(edge);
        }
        return hostObjectsLike(face, edgesInLoopOrder(edges));
    }
    return {};
}

std::vector<tag_t> EDGE_ask_faces(tag_t edge) {
    const tag_t k = kernelOfTopol(edge, QG_CLASS_edge, "an edge");
    if (!k) return {};
    int n = 0;
    tag_t* faces = nullptr;
    QG_EDGE_ask_faces(k, &n, &faces);
    return hostObjectsLike(edge, takeList(n, faces));
}

tag_t TOPOL_ask_body(tag_t faceOrEdge) {
    if (OCC_is_occurrence(faceOrEdge)) {
        tag_t body = TOPOL_ask_body(OCC_ask_prototype(faceOrEdge));
        return body ? OCC_find_occurrence(OCC_ask_part_occ(faceOrEdge), body) : NULL_TAG;
    }
    BodyEntity* e = entityOf(faceOrEdge);
    return e && Feature::BodyOf(e->m_body) ? e->m_body : NULL_TAG;
}

tag_t TOPOL_ask_kernel_entity(tag_t object) {
    tag_t kernel = NULL_TAG;
    return TOPOL_find_kernel_entity(object, &kernel) == 0 ? kernel : NULL_TAG;
}

int TOPOL_find_kernel_entity(tag_t object, tag_t* kernel) {
    if (!kernel) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "The kernel entity output is null");
    *kernel = NULL_TAG;
    if (OCC_is_occurrence(object)) object = OCC_ask_prototype(object);
    if (Feature::BodyOf(object)) {
        tag_t k = SOLID_ask_kernel_body(object);
        if (!Feature::KernelLive(k)) return FEATURE_ERR_TOPOLOGY_LOST;
        *kernel = k;
        return 0;
    }
    BodyEntity* e = entityOf(object);
    if (!e) return OM_ERR_WRONG_CLASS;
    *kernel = kernelOf(e);
    return *kernel ? 0 : FEATURE_ERR_TOPOLOGY_LOST;
}

tag_t TOPOL_ask_object_of_kernel(tag_t kernelEntity) {
    if (!Feature::KernelLive(kernelEntity)) return NULL_TAG;
    int cls = 0;
    QG_ENTITY_ask_class(kernelEntity, &cls);
    if (cls == QG_CLASS_body) return bodyOfKernelBody(kernelEntity);
    if (cls != QG_CLASS_face && cls != QG_CLASS_edge) return NULL_TAG;
    if (tag_t bound = Feature::BoundObjectOfKernel(kernelEntity)) return bound;
    tag_t kernelBody = NULL_TAG;
    QG_TOPOL_ask_body(kernelEntity, &kernelBody);
    Solid::Body* body = Feature::BodyOf(bodyOfKernelBody(kernelBody));
    if (!body) return NULL_TAG;
    entitiesOfBody(body, cls == QG_CLASS_face ? FaceClassId : EdgeClassId);
    return Feature::BoundObjectOfKernel(kernelEntity);
}

FEATURE_RECORD* TOPOL_ask_frec(tag_t faceOrEdge) {
    if (OCC_is_occurrence(faceOrEdge)) faceOrEdge = OCC_ask_prototype(faceOrEdge);
    BodyEntity* e = entityOf(faceOrEdge);
    if (!e) return nullptr;
    if (FEATURE_RECORD* r = Feature::RecordOf(e->m_feature)) return r;
    return Feature::BodyOf(e->m_body) ? FREC_ask_frec_of_object(e->m_body) : nullptr;
}
