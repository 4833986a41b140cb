// What a selected entity stands for in basic design: the model entity behind
// a reference, and whether a basic-design feature made the entity.
#include <cstring>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_FeatureParms_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_tools.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/commit_services.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_class.h"
#include "vemo/om_object.h"
#include "vemo/om_set.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

// Whether the record's parameters are of the class named, or one of its
// kinds. Classes register when their subsystem does: until then nothing is
// of them.
bool ParmsOfClass(const FEATURE_RECORD* record, const char* className) {
    // A null record is answered here, so callers can pass on the result of a record lookup without
    // testing it first.
    if (!record) return false;
    const int classId = OM::OM_ask_class_id(className);
    const FEATURE_PARMS* parms = FREC_ask_parms_of_frec(record);
    return classId && parms && OM::IsSubClass(parms->GetClassId(), classId);
}

// Turns an occurrence into its prototype and gives an entity without one back as it came, so
// callers can go on with the result in both cases.
tag_t Prototype(tag_t tag) {
    if (tag_t prototype = OCC_ask_prototype(tag)) return prototype;
    return tag;
}

// The record that made an entity: a face's or edge's feature, a body's, a
// curve's through its link.
FEATURE_RECORD* OwnerOf(tag_t entity) {
    // For a solid entity the topology lookup comes first. Only when it gives nothing does the
    // general lookup on the object decide, and the curve link is the last resort.
    if (OBJ_ask_type(entity) == OBJ_TYPE_SOLID_BODY)
        if (FEATURE_RECORD* record = TOPOL_ask_frec(entity)) return record;
    if (FEATURE_RECORD* record = FREC_ask_frec_of_object(entity)) return record;
    if (tag_t feature = es_dcurve_ask_feature(entity))
        return static_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(feature));
    return nullptr;
}

// Only the title is compared, exactly and with its case. The attribute's value is not read, so a
// curve with this title counts whatever is written in it.
bool HasProfileSystemAttribute(tag_t curve) {
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(curve))
        if (std::strcmp(a.title.utf8_str(), "ProfileSystem") == 0) return true;
    return false;
}

}  // namespace

bool IsFromPlateSystem(tag_t body) {
    if (!body || !OM::TAG_ask_pointer_of_tag(body)) return false;
    // The class of the record's parameters settles most of the question without the kernel. A body
    // whose record is of another class gets a second chance through the body-type attribute below.
    if (ParmsOfClass(FREC_ask_frec_of_object(body), "Vemo::Ship::BasicDesign::PlateSystem")) return true;
    UString type;
    const tag_t kernel = SOLID_ask_kernel_body(body);
    // The attribute sits on the kernel body, so a body without one cannot pass here. The text read
    // into type is dropped: only whether the attribute was found matters.
    return kernel && Utils::AskBodyTypeAttribute(static_cast<int>(kernel), type);
}

namespace Utils {

// The entity is not taken to its prototype first, as IsBasicDesignEntity does, so an occurrence is
// looked up as it is.
FEATURE_RECORD* AskFeatureOfEntity(tag_t entity) { return entity ? OwnerOf(entity) : nullptr; }

// Takes a face, edge or body reference back to the entity it refers to. A tag that is none of
// these comes back unchanged, and a null or dead tag gives null.
tag_t AskZanEidOfTaggedObject(tag_t tag) {
    if (!tag || !OM::TAG_ask_pointer_of_tag(tag)) return NULL_TAG;
    if (tag_t face = FACEREF_ask_face(tag)) return face;
    if (tag_t edge = EDGEREF_ask_edge(tag)) return edge;
    static const int bodyReference = OM::OM_ask_class_id("Vemo::BREF_reference");
    const OM::Object* object = OM::TAG_ask_pointer_of_tag(tag);
    if (bodyReference && OM::IsSubClass(object->GetClassId(), bodyReference)) return BREF_ask_zaneid_of_bref(tag);
    return tag;
}

bool IsBasicDesignEntity(tag_t tag, bool includeSeams) {
    if (!tag || !OM::TAG_ask_pointer_of_tag(tag)) return false;
    const tag_t entity = Prototype(tag);
    int type = OBJ_TYPE_NONE, subtype = 0;
    OBJ_ask_type_and_subtype(entity, &type, &subtype);
    bool counted = false;
    if (type == OBJ_TYPE_SOLID_BODY) {
        // A face or edge answers for the body that holds it, so it counts with its plate body
        // whichever feature made the face or edge itself.
        const tag_t body = subtype == OBJ_SUBTYPE_BODY ? entity : TOPOL_ask_body(entity);
        counted = IsFromPlateSystem(body);
    } else if (type == OBJ_TYPE_LINE || type == OBJ_TYPE_CIRCLE || type == OBJ_TYPE_CONIC || type == OBJ_TYPE_SPLINE) {
        counted = HasProfileSystemAttribute(entity);
    }
    // The seam test asks for the owner of the entity itself, not of its body: a face made by a
    // seam is left out while the other faces of the same body still count.
    if (counted && !includeSeams && ParmsOfClass(OwnerOf(entity), "Vemo::Ship::BasicDesign::Seam")) return false;
    return counted;
}

namespace {

// IsBasicDesignEntity lists the same four types inline, so a change to the curve types has to be
// made in both places.
bool IsCurve(int type) {
    return type == OBJ_TYPE_LINE || type == OBJ_TYPE_CIRCLE || type == OBJ_TYPE_CONIC || type == OBJ_TYPE_SPLINE;
}

// The bodies a record builds (not those it only uses).
std::vector<tag_t> BuiltBodies(FEATURE_RECORD* record) {
    std::vector<tag_t> bodies;
    for (tag_t body : FREC_ask_body_eids(record))
        if (FREC_ask_frec_of_object(body) == record) bodies.push_back(body);
    return bodies;
}

// A plate system's record: of a plate-system class, or building a body
// that carries the plate kind.
bool IsPlateSystemRecord(FEATURE_RECORD* record) {
    // For a body this record builds, IsFromPlateSystem asks the class of the same record again, so
    // what the loop can add is the kernel body's attribute.
    if (ParmsOfClass(record, "Vemo::Ship::BasicDesign::PlateSystem")) return true;
    for (tag_t body : BuiltBodies(record))
        if (IsFromPlateSystem(body)) return true;
    return false;
}

// The curves among the record's own children, in their order.
std::vector<tag_t> CurvesOf(FEATURE_RECORD* record) {
    std::vector<tag_t> curves;
    OM::Set* children = nullptr;
    FMI_invoke_ask_rm_children(record, &children);
    if (!children) return curves;
    for (tag_t child : children->Members())
        if (child && IsCurve(OBJ_ask_type(child))) curves.push_back(child);
    // The set came from the call above and is deleted here once read. The early return needs no
    // delete, as there is no set then.
    OM::OM_delete_object(children);
    return curves;
}

}  // namespace

// Finds the feature behind the selected entity, fills the list with what that feature made and
// returns its parameters. A null result leaves the list empty. The class tests run in order and
// the first match decides for a record that would pass several.
FeatureParms* GetCreatedFacesOrCurvesFromInputEntity(tag_t entity, bool seamCurves, std::vector<tag_t>& entities) {
    entities.clear();
    if (!entity || !OM::TAG_ask_pointer_of_tag(entity)) return nullptr;
    const tag_t prototype = Prototype(entity);
    if (!SHIP_UTILS_loadPartOfObjectAndJournal(prototype)) return nullptr;
    int type = OBJ_TYPE_NONE, subtype = 0;
    OBJ_ask_type_and_subtype(prototype, &type, &subtype);
    FEATURE_RECORD* record = nullptr;
    // A face or edge goes by the feature of its body here, not by the one that made the face,
    // which OwnerOf would give. Other entities go through OwnerOf.
    if (type == OBJ_TYPE_SOLID_BODY) {
        const tag_t body = subtype == OBJ_SUBTYPE_BODY ? prototype : TOPOL_ask_body(prototype);
        record = body ? FREC_ask_frec_of_object(body) : nullptr;
    } else {
        record = OwnerOf(prototype);
    }
    auto* parms = record ? dynamic_cast<FeatureParms*>(FREC_ask_parms_of_frec(record)) : nullptr;
    if (!parms) return nullptr;
    if (ParmsOfClass(record, "Vemo::Ship::BasicDesign::SubSystems")) {
        // A piece's face or curve: the entities of every piece of the split.
        parms->GetSubSystemsEntities(entities);
        return parms;
    }
    if (ParmsOfClass(record, "Vemo::Ship::BasicDesign::Seam")) {
        // A seam asked for without its curves ends here and does not go on to the plate and
        // profile tests.
        if (!seamCurves) return nullptr;
        entities = CurvesOf(record);
        return parms;
    }
    if (IsPlateSystemRecord(record)) {
        for (tag_t body : BuiltBodies(record))
            for (tag_t face : BODY_ask_faces(body)) entities.push_back(face);
        return parms;
    }
    // The attribute on the picked curve is enough, even when the record is not of the profile
    // class. The list still holds all curves among the record's children, not just the picked one.
    const bool profileCurve = IsCurve(type) && HasProfileSystemAttribute(prototype);
    if (profileCurve || ParmsOfClass(record, "Vemo::Ship::BasicDesign::ProfileSystem")) {
        entities = CurvesOf(record);
        return parms;
    }
    return nullptr;
}

// Gives the object to store for a selection: the reference of a body, face or edge, or the
// prototype when it has no reference, is not a solid entity or prototypeOnly is set.
tag_t AskStoringTaggedObjectOfSolid(FEATURE_RECORD* record, bool prototypeOnly, tag_t object) {
    if (!object || !OM::TAG_ask_pointer_of_tag(object)) return NULL_TAG;
    const tag_t prototype = OCC_is_occurrence(object) ? OCC_ask_prototype(object) : object;
    int type = OBJ_TYPE_NONE, subtype = 0;
    OBJ_ask_type_and_subtype(prototype, &type, &subtype);
    if (!prototype || type != OBJ_TYPE_SOLID_BODY || prototypeOnly) return prototype;
    SHIP_UTILS_loadPartOfObject(prototype);
    if (subtype == OBJ_SUBTYPE_BODY) {
        const tag_t reference = BREF_ask_bref_of_eidbody(prototype);
        if (!reference) return prototype;
        // Only a body reference gets the record noted as its user; face and edge references are
        // returned without that.
        if (record) BREF_add_usedby_frec_to_bref(reference, record);
        return reference;
    }
    const tag_t reference = subtype == OBJ_SUBTYPE_FACE   ? FACEREF_ask_reference_of_face(prototype)
                            : subtype == OBJ_SUBTYPE_EDGE ? EDGEREF_ask_reference_of_edge(prototype)
                                                          : NULL_TAG;
    return reference ? reference : prototype;
}

// The way back from a stored tag to one to select: the occurrence of its prototype under the work
// occurrence. Without such a context or occurrence the tag itself is returned.
tag_t AskUsingTagFromParmsToBuilder(tag_t tag) {
    if (!tag || !OM::TAG_ask_pointer_of_tag(tag)) return NULL_TAG;
    // Objects of this type are selected as they are stored, never through
    // an occurrence.
    constexpr int kSelectedAsStored = 113;
    if (OBJ_ask_type(tag) == kSelectedAsStored) return tag;
    const tag_t context = CONTEXT_ask_work_occ();
    if (!context || !OCC_is_part_occurrence(context)) return tag;
    // The tag may be an occurrence already, so it is taken to its prototype before the search
    // under the work occurrence.
    const tag_t prototype = OCC_is_occurrence(tag) ? OCC_ask_prototype(tag) : tag;
    if (const tag_t occurrence = OCC_find_occurrence(context, prototype)) return occurrence;
    return tag;
}

tag_t CloneFerrelObjectForEdit(tag_t tag) {
    if (!tag || !OM::TAG_ask_pointer_of_tag(tag)) return NULL_TAG;
    CPD::ICPDUtils* utils = Vemo::Ship::CpdUtils(__FILE__);
    // A linked copy is edited through the object it links to; anything else
    // is copied for the edit as it is.
    const tag_t link = utils->AskLinkedSource(tag);
    return utils->MapObjectOutOfElement(link ? link : tag);
}

void GetPlaneOriginAndNormal(tag_t plane, Math::Point3& point, Math::Vector3& normal) {
    // A null or dead plane keeps these zeros, so the caller gets a zero normal, which is no
    // direction.
    double origin[3] = {0, 0, 0}, direction[3] = {0, 0, 0};
    if (plane && OM::TAG_ask_pointer_of_tag(plane) && !DPLANE_ask(plane, origin, direction))
        PLANE_ask(plane, origin, direction);
    point = {origin[0], origin[1], origin[2]};
    normal = {direction[0], direction[1], direction[2]};
}

}  // namespace Utils
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
