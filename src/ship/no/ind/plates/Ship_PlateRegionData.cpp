// The region record of a plate: which region of its cut mould sheet the
// plate is, by the boundary objects that enclose it. Geometric keys let a
// record made against one set of boundary objects be re-pointed at copies of
// them (the plate builder clones a plate's inputs into the feature).
#include <map>
#include <string>

#include "ship/no/ind/Ship_PlateParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/sc.h"

namespace Vemo {
namespace Ship {

namespace {

// Every value is nudged before it is rounded into the key so that values a
// hair either side of a rounding boundary still agree.
const double kKeyNudge = 5e-05;

// A boundary object the record may hold: a live object. Objects of a part
// that is not loaded (stubs) have no live tag in this session.
bool IsStoredObject(tag_t object) { return object && OBJ_is_alive(object); }

std::string Triple(const double v[3], const char* format) {
    return FormatC(format, v[0] + kKeyNudge, v[1] + kKeyNudge, v[2] + kKeyNudge);
}

const char* const kTwoDecimals = "%16.2lf,%16.2lf,%16.2lf";
const char* const kNoDecimals = "%16.0lf,%16.0lf,%16.0lf";

std::string BoxKey(tag_t entity) {
    double box[6] = {0, 0, 0, 0, 0, 0};
    MODL_ask_object_box(entity, box);
    return Triple(box, kTwoDecimals) + " " + Triple(box + 3, kTwoDecimals);
}

std::string CurveKey(tag_t entity) {
    double mid[3] = {0, 0, 0};
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(entity, &evaluator) == 0 && evaluator) {
        double limits[2] = {0, 0};
        if (EVC_ask_curve_limits(evaluator, limits) == 0)
            EVC_evaluate(evaluator, 0, 0.5 * (limits[0] + limits[1]), mid, nullptr);
        EVC_free(evaluator);
    }
    return BoxKey(entity) + " " + Triple(mid, kNoDecimals);
}

std::string FaceKey(tag_t face) {
    double centre[3] = {0, 0, 0};
    tag_t kernel = TOPOL_ask_kernel_entity(face);
    if (kernel) {
        double amount = 0, mass = 0, c[3] = {0, 0, 0};
        if (QG_TOPOL_eval_mass_props(1, &kernel, 0.0, nullptr, &amount, &mass, c, nullptr, nullptr) == 0) {
            const double back = Units::KernelToPart();
            for (int i = 0; i < 3; ++i) centre[i] = c[i] * back;
        }
    }
    return BoxKey(face) + " " + Triple(centre, kTwoDecimals);
}

std::string PlaneKey(tag_t plane) {
    double point[3] = {0, 0, 0}, direction[3] = {0, 0, 0};
    DPLANE_ask_point(plane, point);
    DPLANE_ask_direction(plane, direction);
    return Triple(point, kTwoDecimals) + " " + Triple(direction, kTwoDecimals);
}

std::string KeyOf(tag_t entity) {
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(entity, &type, &subtype);
    if (type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_FACE) return FaceKey(entity);
    if (type == OBJ_TYPE_DATUM_PLANE) return PlaneKey(entity);
    return CurveKey(entity);
}

// What a stored boundary stands for: the prototype of an occurrence, the
// entity of an edge or face reference, the datum plane of a plane's face
// reference, else the object itself (the host keeps no separate body
// references).
tag_t ResolvedEntity(tag_t object) {
    if (OCC_is_occurrence(object)) object = OCC_ask_prototype(object);
    if (tag_t edge = EDGEREF_ask_edge(object)) return edge;
    tag_t plane = NULL_TAG;
    if (DATUM_is_a_datum_fref(object, &plane)) return plane;
    if (tag_t face = FACEREF_ask_face(object)) return face;
    return object;
}

// The object a record stores for a mapped entity: the reference the host has
// for an edge or face, the face reference of a datum plane, else the entity;
// `fallback` when the host has no such reference.
tag_t StoredObjectOf(tag_t mapped, tag_t fallback) {
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(mapped, &type, &subtype);
    if (type == OBJ_TYPE_SOLID_BODY) {
        tag_t reference = NULL_TAG;
        if (subtype == OBJ_SUBTYPE_EDGE)
            reference = EDGEREF_ask_reference_of_edge(mapped);
        else if (subtype == OBJ_SUBTYPE_FACE)
            reference = FACEREF_ask_reference_of_face(mapped);
        else
            return mapped;  // a body stands for itself
        return reference ? reference : fallback;
    }
    if (type == OBJ_TYPE_DATUM_PLANE) {
        tag_t reference = DATUM_ask_fref_of_plane(mapped);
        return reference ? reference : fallback;
    }
    return mapped;
}

void AddKey(std::map<std::string, tag_t>& keys, const std::string& key, tag_t entity) { keys.emplace(key, entity); }

// The boundary entry in slot i of the region, made when the slot is empty.
PlateBoundaryData* EntryAt(PlateRegionData& region, int i) {
    PlateBoundaryData* entry = region.GetNthBoundaryObject(i);
    if (!entry) {
        entry = static_cast<PlateBoundaryData*>(OM_create_object(PlateBoundaryDataClassId));
        region.SetNthBoundaryObject(i, entry);
    }
    return entry;
}

}  // namespace

std::vector<PlateBoundaryData*> PlateRegionData::GetBoundaryDataObjects() const {
    std::vector<PlateBoundaryData*> out;
    for (int i = 0; i < GetNumBoundaryObjects(); ++i) out.push_back(GetNthBoundaryObject(i));
    return out;
}

void PlateRegionData::GetData(PlateUtil_RegionData_t* data) const {
    if (!data) return;
    data->boundaries.clear();
    data->regionNumber = m_regionId;
    for (int i = 0; i < GetNumBoundaryObjects(); ++i) {
        PlateBoundaryData* entry = GetNthBoundaryObject(i);
        PlateUtil_RegionBoundary_t b;
        if (entry) {
            b.object = entry->GetBoundaryObject();
            b.flip = entry->GetFlipStatus();
        }
        data->boundaries.push_back(b);
    }
}

void PlateRegionData::Clear() {
    // Taking an entry out of its owning slot deletes it.
    for (int i = 0; i < GetNumBoundaryObjects(); ++i)
        if (GetNthBoundaryObject(i)) SetNthBoundaryObject(i, nullptr);
    SetNumBoundaryObjects(0);
    SetRegionId(0);
}

void PlateRegionData::SetData(const PlateUtil_RegionData_t* data) {
    if (!data) return;
    Clear();
    SetRegionId(data->regionNumber);
    const int n = static_cast<int>(data->boundaries.size());
    SetNumBoundaryObjects(n);
    for (int i = 0; i < n; ++i) {
        PlateBoundaryData* entry = EntryAt(*this, i);
        const tag_t object = data->boundaries[i].object;
        if (IsStoredObject(object))
            entry->SetBoundaryObject(object);
        else
            ERROR_note(__FILE__, __LINE__, 0, "Plate boundary object is OM Stub.\n");
        entry->SetFlipStatus(data->boundaries[i].flip);
    }
}

void PlateRegionData::SetMappedRegionData(const PlateUtil_RegionData_t* data, const PlateParms* plate) {
    if (!data) return;
    Clear();
    SetRegionId(data->regionNumber);
    const int n = static_cast<int>(data->boundaries.size());
    SetNumBoundaryObjects(n);

    // Key text to entity of the plate's own boundaries; the first entity
    // stored under a key wins.
    std::map<std::string, tag_t> keys;
    if (plate) {
        if (SC_section* section = plate->GetCurveBoundary())
            for (const PlateUtil_SectionCurveData_t& c : PlateUtil_GetSectionCurveData(OM_ask_object_tag(section)))
                AddKey(keys, KeyOf(ResolvedEntity(c.source)), c.source);
        if (PlateBoundaryList* list = plate->GetFacePlaneBoundaryObjects()) {
            for (int j = 0; j < list->GetNumOffsetBoundaryObjs(); ++j) {
                SC_collector* collector = list->GetNthOffsetBoundaryObjs(j);
                if (!collector) continue;
                for (tag_t member : PlateUtil_GetSortedEntitiesFromSc(OM_ask_object_tag(collector))) {
                    tag_t plane = NULL_TAG;
                    if (DATUM_is_a_datum_fref(member, &plane)) {
                        AddKey(keys, PlaneKey(plane), plane);
                    } else if (tag_t face = FACEREF_ask_face(member)) {
                        AddKey(keys, FaceKey(face), face);
                    }
                }
            }
        }
        for (int j = 0; j < plate->GetNumOfBodyBoundary(); ++j) {
            tag_t body = PlateUtil_AskBodyOfReference(plate->GetNthBodyBoundary(j));
            if (!body) continue;
            for (tag_t face : BODY_ask_faces(body)) AddKey(keys, FaceKey(face), face);
        }
    }

    for (int i = 0; i < n; ++i) {
        PlateBoundaryData* entry = EntryAt(*this, i);
        const tag_t object = data->boundaries[i].object;
        tag_t result = object;
        auto it = keys.find(KeyOf(ResolvedEntity(object)));
        if (it == keys.end())
            ERROR_lprintf("\n+++ Plate region boundary mapping, cannot find mapping entity for %u", object);
        else if (it->second)
            result = StoredObjectOf(it->second, object);
        entry->SetBoundaryObject(result);
        entry->SetFlipStatus(data->boundaries[i].flip);
    }
}

void PlateRegionData::implement_destroy() { Clear(); }

}  // namespace Ship
}  // namespace Vemo
