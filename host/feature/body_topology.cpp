// Host faces and edges of bodies, and the maps between kernel entities and
// host objects.
//
// A face or edge object stores its body and its position among the body's
// faces (edges) when it was made; the kernel tag it stands for is kept only
// for the session (kernel tags are not stored), and a loaded face finds its
// kernel face again by that position.
#include "vemo/body_topology.h"

#include <new>
#include <unordered_map>

#include "feature_internal.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace {

class BodyEntity : public OM::TaggedObject {
public:
    tag_t m_body = NULL_TAG;  // two-way: cleared when the body goes
    int m_index = 0;
    tag_t m_kernel = NULL_TAG;  // for the session only; 0 until bound
    tag_t m_feature = NULL_TAG;  // the record that made it, when the bulletin board told
    static OM::AttributeId m_bodyAttId, m_indexAttId, m_featureAttId;

protected:
    BodyEntity(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId BodyEntity::m_bodyAttId, BodyEntity::m_indexAttId, BodyEntity::m_featureAttId;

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

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct Registrar {
    Registrar() {
        using OM::HostAttribute;
        int* id = &BodyEntityClassId;
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(id, &BodyEntity::m_bodyAttId, "m_body", offsetof(BodyEntity, m_body), 9, 1, 0x4000),
            HostAttribute(id, &BodyEntity::m_indexAttId, "m_index", offsetof(BodyEntity, m_index), 3, 2),
            HostAttribute(id, &BodyEntity::m_featureAttId, "m_feature", offsetof(BodyEntity, m_feature), 9, 3),
        };
        static OM::HostClassRegistration r1("Vemo::Solid::BodyEntity", "Vemo::OM::TaggedObject", id,
                                            OM::OM_CLASS_ABSTRACT, attrs, 3, nullptr, nullptr);
        static OM::HostClassRegistration r2("Vemo::Solid::Face", "Vemo::Solid::BodyEntity", &FaceClassId, 0, nullptr, 0,
                                            &Face::Create, [](void*) -> unsigned int { return sizeof(Face); });
        static OM::HostClassRegistration r3("Vemo::Solid::Edge", "Vemo::Solid::BodyEntity", &EdgeClassId, 0, nullptr, 0,
                                            &Edge::Create, [](void*) -> unsigned int { return sizeof(Edge); });
        OBJ_set_class_type("Vemo::Solid::Body", OBJ_TYPE_SOLID_BODY, OBJ_SUBTYPE_BODY);
        OBJ_set_class_type("Vemo::Solid::Face", OBJ_TYPE_SOLID_BODY, OBJ_SUBTYPE_FACE);
        OBJ_set_class_type("Vemo::Solid::Edge", OBJ_TYPE_SOLID_BODY, OBJ_SUBTYPE_EDGE);
    }
} g_registrar;
#pragma GCC diagnostic pop

// Kernel entity -> host object, checked on every use.
std::unordered_map<tag_t, tag_t>& hostOfKernel() {
    static auto* m = new std::unordered_map<tag_t, tag_t>;
    return *m;
}

BodyEntity* entityOf(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && (o->GetClassId() == FaceClassId || o->GetClassId() == EdgeClassId) ? static_cast<BodyEntity*>(o)
                                                                                    : nullptr;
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

// The host faces (edges) of a body object, made where missing.
std::vector<tag_t> entitiesOfBody(Solid::Body* body, int classId) {
    tag_t kernelBody = SOLID_ask_kernel_body(OM_ask_object_tag(body));
    if (!Feature::KernelLive(kernelBody)) return {};
    tag_t bodyTag = OM_ask_object_tag(body);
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
    // Objects of the body not bound in this session (loaded with the part)
    // take the kernel entity at their stored position.
    std::uint32_t partition = OM::OM_ask_object_partition(body);
    for (OM::Object* o : OM::OM_ask_partition_objects(partition)) {
        if (o->GetClassId() != classId) continue;
        auto* e = static_cast<BodyEntity*>(o);
        if (e->m_body != bodyTag || e->m_kernel) continue;
        if (e->m_index >= 0 && static_cast<std::size_t>(e->m_index) < kernel.size() && !out[e->m_index]) {
            e->m_kernel = kernel[e->m_index];
            out[e->m_index] = OM_ask_object_tag(e);
            map[e->m_kernel] = out[e->m_index];
        }
    }
    OM::PartitionScope scope(partition);
    for (std::size_t i = 0; i < kernel.size(); ++i) {
        if (out[i]) continue;
        auto* e = static_cast<BodyEntity*>(OM_create_object(classId));
        OM_set_tag(e, BodyEntity::m_bodyAttId, bodyTag);
        OM_set_int(e, BodyEntity::m_indexAttId, static_cast<int>(i));
        e->m_kernel = kernel[i];
        out[i] = OM_ask_object_tag(e);
        map[kernel[i]] = out[i];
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
    for (PART_part* p : PART_ask_loaded_parts())
        for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(p)))
            if (OM::IsSubClass(o->GetClassId(), Solid::BodyClassId) &&
                SOLID_ask_kernel_body(OM_ask_object_tag(o)) == kernelBody)
                return map[kernelBody] = OM_ask_object_tag(o);
    return NULL_TAG;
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

}  // namespace Feature
}  // namespace Vemo

using namespace Vemo;

std::vector<tag_t> BODY_ask_faces(tag_t body) { return askEntities(body, FaceClassId); }
std::vector<tag_t> BODY_ask_edges(tag_t body) { return askEntities(body, EdgeClassId); }

tag_t TOPOL_ask_body(tag_t faceOrEdge) {
    if (OCC_is_occurrence(faceOrEdge)) {
        tag_t body = TOPOL_ask_body(OCC_ask_prototype(faceOrEdge));
        return body ? OCC_find_occurrence(OCC_ask_part_occ(faceOrEdge), body) : NULL_TAG;
    }
    BodyEntity* e = entityOf(faceOrEdge);
    return e && Feature::BodyOf(e->m_body) ? e->m_body : NULL_TAG;
}

tag_t TOPOL_ask_kernel_entity(tag_t object) {
    if (OCC_is_occurrence(object)) object = OCC_ask_prototype(object);
    tag_t kernel = NULL_TAG;
    if (Feature::BodyOf(object)) {
        kernel = SOLID_ask_kernel_body(object);
    } else if (BodyEntity* e = entityOf(object)) {
        if (!e->m_kernel && Feature::BodyOf(e->m_body)) askEntities(e->m_body, e->GetClassId());  // binds loaded ones
        kernel = e->m_kernel;
    }
    return Feature::KernelLive(kernel) ? kernel : NULL_TAG;
}

tag_t TOPOL_ask_object_of_kernel(tag_t kernelEntity) {
    if (!Feature::KernelLive(kernelEntity)) return NULL_TAG;
    int cls = 0;
    QG_ENTITY_ask_class(kernelEntity, &cls);
    tag_t kernelBody = NULL_TAG;
    int classId = 0;
    if (cls == QG_CLASS_body) return bodyOfKernelBody(kernelEntity);
    if (cls == QG_CLASS_face) {
        QG_FACE_ask_body(kernelEntity, &kernelBody);
        classId = FaceClassId;
    } else if (cls == QG_CLASS_edge) {
        int n = 0;
        tag_t* faces = nullptr;
        QG_EDGE_ask_faces(kernelEntity, &n, &faces);
        if (n) QG_FACE_ask_body(faces[0], &kernelBody);
        SM_free(faces);
        classId = EdgeClassId;
    } else {
        return NULL_TAG;
    }
    if (tag_t bound = Feature::BoundObjectOfKernel(kernelEntity)) return bound;
    Solid::Body* body = Feature::BodyOf(bodyOfKernelBody(kernelBody));
    if (!body) return NULL_TAG;
    entitiesOfBody(body, classId);
    auto& map = hostOfKernel();
    auto it = map.find(kernelEntity);
    return it == map.end() ? NULL_TAG : it->second;
}

FEATURE_RECORD* TOPOL_ask_frec(tag_t faceOrEdge) {
    if (OCC_is_occurrence(faceOrEdge)) faceOrEdge = OCC_ask_prototype(faceOrEdge);
    BodyEntity* e = entityOf(faceOrEdge);
    if (!e) return nullptr;
    if (FEATURE_RECORD* r = Feature::RecordOf(e->m_feature)) return r;
    return Feature::BodyOf(e->m_body) ? FREC_ask_frec_of_object(e->m_body) : nullptr;
}
