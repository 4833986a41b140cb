// The seam feature: its names, the update that draws its curves by the
// definition method and hands them to the sub-systems features, the queries
// the seam tools ask, parents, expressions and deletion. The rectangular grid
// is in Ship_BasicDesign_Seam_rectangular.cpp, the equally spaced seams in
// Ship_BasicDesign_Seam_equal.cpp.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_Seam_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_output_curves.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/curve_join.h"
#include "vemo/datum.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_set.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/smart_object.h"
#include "vemo/track.h"
#include "vemo/trim_curve.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

const char kSeamSource[] = "src/ship/no/ind/Ship_BasicDesign_Seam";
// Raised when the definition method is none of the three the seam knows.
const int kSeamInvalidParameters = 670156;
// A seam by objects, planes or curves that meets no ship structure.
const int kSeamNoCurve = 3686752;

// Runs `make` on a temporary copy of a crossing plate's body moved to its
// thickness side (its second face); nothing when the body cannot be copied.
template <typename Make>
void SeamOnThicknessSide(int plateBody, Make make) {
    // The callback runs while the holder is in scope, so it must finish with the copy before it
    // returns and must not keep the handle.
    Utils::TemporaryEntityHolder holder;
    if (const int copy = Utils::CopyBodyOffsetByFaceMaterial(true, plateBody, holder)) make(copy);
}

// The curve types that IsSectionFromSeamOrEdge accepts before it asks whether a seam owns the
// curve.
bool SeamIsCurveType(int type) {
    return type == OBJ_TYPE_LINE || type == OBJ_TYPE_CIRCLE || type == OBJ_TYPE_CONIC || type == OBJ_TYPE_SPLINE;
}

// A body reference stands for its body: the entity, and whether it was one.
tag_t SeamStructureEntity(tag_t tag, bool* wasBody) {
    // The class id is looked up once, on the first call. An id of zero is read as no such class,
    // and then no tag counts as a body reference.
    static const int bodyReference = OM::OM_ask_class_id("Vemo::BREF_reference");
    const OM::Object* object = tag ? OM::TAG_ask_pointer_of_tag(tag) : nullptr;
    *wasBody = object && bodyReference && OM::IsSubClass(object->GetClassId(), bodyReference);
    return Utils::AskZanEidOfTaggedObject(tag);
}

// The kernel body of a solid body entity (subtype body); 0 otherwise.
int SeamKernelBodyOf(tag_t entity) {
    // A result of 0 also steers CreateFeatureCurvePlaneShipMode: it treats such a structure as a
    // profile and makes points on it instead of curves.
    int type = OBJ_TYPE_NONE, subtype = 0;
    OBJ_ask_type_and_subtype(entity, &type, &subtype);
    if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_BODY) return 0;
    return static_cast<int>(SOLID_ask_kernel_body(entity));
}

// Returns null for a null record and for a feature of another kind, so the callers use it both to
// reach the seam and to test whether there is one.
Seam* SeamParmsOfRecord(const FEATURE_RECORD* record) {
    return record ? dynamic_cast<Seam*>(FREC_ask_parms_of_frec(const_cast<FEATURE_RECORD*>(record))) : nullptr;
}

// The feature record that owns an entity (through the curve's feature link
// first, as seam curves are tied to their seam).
FEATURE_RECORD* SeamOwnerOf(tag_t entity) {
    if (!entity) return nullptr;
    // An entity without a feature link is looked up directly, so tags that are not linked curves
    // can still lead to their record.
    const tag_t feature = es_dcurve_ask_feature(entity);
    return feature ? FREC_ask_frec_of_object(feature) : FREC_ask_frec_of_object(entity);
}

}  // namespace

char* Seam::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.Seam"); }

char* Seam::ask_name_prefix() const { return SM_string_copy("Seam"); }

UString Seam::GetName() { return "Seam"; }

void Seam::Seam_ClassConstructor(OM::ClassConstructorCallReason) {
    // The equally spaced seams' debug displays are offered only while the
    // host checks.
    static bool done = false;
    // The flag is set before the check level is read, so the first call settles the matter: a
    // level raised later in the session does not register the tokens.
    if (done) return;
    done = true;
    if (RDEBUG_ask_check_level() < 1) return;
    RDEBUG_register_token("BASIC_DESIGN_Seam_equal_show_samples");
    RDEBUG_register_token("BASIC_DESIGN_Seam_equal_show_fit_points");
}

// --- update -----------------------------------------------------------------------------------

int Seam::ApplyFeature(const FEATURE_RECORD* record, int, int, int, OM::Set*) {
    // Starts a fresh label table, lets the chosen method draw, and then has ReplaceOutput take
    // over the result. The warning and the hand-over to the sub-systems come after that because
    // both read the seam's finished curves.
    SetNewOutput(TRACK_label_table::Create());
    switch (m_definitionMethod) {
        case CurvesPlanesShip: CreateFeatureCurvePlaneShipMode(); break;
        case EquallySpaced: CreateFeatureEquallySpacedMode(); break;
        case Rectangular: CreateFeatureRectangularMode(); break;
        default: ERROR_raise(kSeamSource, __LINE__, kSeamInvalidParameters, "Invalid seam method.");
    }
    ReplaceOutput(record);
    // Without a record there is no feature to warn about or to hand curves on from, so both this
    // check and the next step are skipped.
    if (record && m_definitionMethod == CurvesPlanesShip) {
        // The seam is kept as the user made it, but says it cuts nothing:
        // its structure would otherwise stay one piece without a word.
        std::vector<tag_t> made;
        GetAllCurves(made);
        if (made.empty()) AddWarningDiagnostic(kSeamNoCurve, ERROR_decode(kSeamNoCurve));
    }
    // Only scantling and intersection seams are passed on; other types end with their own curves.
    if (record && (m_type == Scantling || m_type == Intersection)) HandCurvesToSubSystems(record);
    return 0;
}

void Seam::HandCurvesToSubSystems(const FEATURE_RECORD*) {
    // Goes from each structure to its feature, from there to the sub-systems feature built on it,
    // and gives that feature the seam's curves. A structure where a link of that path is absent is
    // skipped and the others are still served.
    for (int i = 0; i < GetShipStructureLength(); ++i) {
        const tag_t tag = GetShipStructureElement(i);
        if (!tag) continue;
        bool wasBody = false;
        const tag_t entity = SeamStructureEntity(tag, &wasBody);
        FEATURE_RECORD* parentRecord = entity ? FREC_ask_frec_of_object(entity) : nullptr;
        FEATURE_RECORD* subRecord = parentRecord ? SubSystems::GetSubSystemsOfParent(parentRecord) : nullptr;
        auto* subSystems = subRecord ? dynamic_cast<SubSystems*>(FREC_ask_parms_of_frec(subRecord)) : nullptr;
        if (!subSystems) continue;
        std::vector<tag_t> curves;
        // A structure given through a body reference is asked for with a null tag instead of its
        // entity. The list is handed over even when it is empty, so the sub-systems feature also
        // hears of a seam that no longer has curves there.
        GetAllCurves(wasBody ? NULL_TAG : entity, curves);
        subSystems->UpdateSeams(curves);
    }
}

void Seam::CreateFeatureCurvePlaneShipMode() {
    // For each structure, draws where the definition objects, planes and section curves meet it. A
    // structure with a kernel body gets curves, any other is taken as a profile curve and gets
    // points. The results are added object by object, each with its source, which the queries
    // below use to find the way back.
    double tolerances[2];
    Tolerances(tolerances);
    const bool intersection = m_type == Intersection;
    // These codes are the projection types of DoProjectCurves: 1 for the normal of the curve's
    // plane, 2 for the vector, and 0 for the face normals, which is also what any other setting
    // gives.
    const int direction = m_definitionProjectionDirectionMethod == AlongCurvePlaneNormal ? 1
                          : m_definitionProjectionDirectionMethod == AlongVector       ? 2
                                                                                       : 0;
    // Z stands in when no direction is set or it cannot be read. The vector is always passed
    // along, but only projection type 2 looks at it.
    Math::Vector3 vector{0, 0, 1};
    double dir[3];
    if (m_definitionProjectionDirectionVector && DIRR_ask_direction(m_definitionProjectionDirectionVector, dir))
        vector = {dir[0], dir[1], dir[2]};

    for (int s = 0; s < GetShipStructureLength(); ++s) {
        const tag_t tag = GetShipStructureElement(s);
        if (!tag) continue;
        bool wasBody = false;
        const tag_t structure = SeamStructureEntity(tag, &wasBody);
        if (!structure) continue;
        // The part is loaded before the body is asked for, since a structure that yields no body
        // would be treated as a profile below.
        SHIP_UTILS_loadPartOfObject(structure);
        const int body = SeamKernelBodyOf(structure);
        if (body) {
            for (int i = 0; i < GetDefinitionObjectsLength(); ++i) {
                const tag_t object = Utils::AskZanEidOfTaggedObject(GetDefinitionObjectsElement(i));
                if (!object) continue;
                int type = OBJ_TYPE_NONE, subtype = 0;
                OBJ_ask_type_and_subtype(object, &type, &subtype);
                if (type == OBJ_TYPE_SOLID_BODY) {
                    const int objectBody = SeamKernelBodyOf(object);
                    if (!objectBody) continue;
                    // The seam type doubles as the combine choice: an intersection seam tries to
                    // join the pieces cut by one object into a single curve, other types keep them
                    // apart. These curves are not trimmed to the boundaries.
                    CurveFromBodyBody(body, objectBody, intersection, object, false);
                    // The crossing plate has two faces: the second family of
                    // curves is made on its copy moved to the thickness side.
                    if (intersection && IsFromPlateSystem(object))
                        SeamOnThicknessSide(objectBody, [&](int copy) {
                            // The source is the same object as above and only the flag differs.
                            // That is how the two families from one plate stay apart when
                            // FindSeamsOfSourceObject looks for them.
                            CurveFromBodyBody(body, copy, intersection, object, true);
                        });
                } else if (type == OBJ_TYPE_DATUM_PLANE) {
                    Math::Point3 point;
                    Math::Vector3 normal;
                    Utils::GetPlaneOriginAndNormal(object, point, normal);
                    std::vector<tag_t> curves;
                    Utils::CreateCurvesFromPlaneBody(point, normal, body, true, tolerances, curves);
                    // Trimming can remove and add curves in the list, so the index has to be
                    // counted afterwards. The same order holds for the projected curves and for
                    // the planes below.
                    TrimCurves(curves);
                    for (std::size_t k = 0; k < curves.size(); ++k) AddCurve(curves[k], object, static_cast<int>(k), false);
                } else {
                    // Whatever is neither a solid body nor a datum plane is taken as a curve and
                    // projected onto the structure.
                    std::vector<tag_t> curves = DoProjectCurves(body, nullptr, 1, &object, direction, &vector);
                    for (tag_t c : curves) CM_wake_entity(c);
                    TrimCurves(curves);
                    for (std::size_t k = 0; k < curves.size(); ++k) AddCurve(curves[k], object, static_cast<int>(k), false);
                }
            }
            // Planes go through the same cut and trim as datum planes among the objects, with the
            // plane's own tag as the source.
            for (int i = 0; i < GetDefinitionPlanesLength(); ++i) {
                const tag_t plane = GetDefinitionPlanesElement(i);
                if (!plane) continue;
                Math::Point3 point;
                Math::Vector3 normal;
                Utils::GetPlaneOriginAndNormal(plane, point, normal);
                std::vector<tag_t> curves;
                Utils::CreateCurvesFromPlaneBody(point, normal, body, true, tolerances, curves);
                TrimCurves(curves);
                for (std::size_t k = 0; k < curves.size(); ++k) AddCurve(curves[k], plane, static_cast<int>(k), false);
            }
            if (m_definitionCurves) {
                const tag_t section = OM_ask_object_tag(m_definitionCurves);
                for (const std::vector<tag_t>& chain : SC_section_ask_output(section)) {
                    if (chain.empty()) continue;
                    std::vector<tag_t> sources;
                    // One source is pushed for each member, the member itself standing in when it
                    // has none. CurveFromCurvesBody reads the two arrays by the same index, so
                    // they must keep equal length and order.
                    for (tag_t member : chain) {
                        const tag_t source = SC_section_ask_curve_source(section, member);
                        sources.push_back(source ? source : member);
                    }
                    // The combine choice is fixed to true here: pieces of one projected member are
                    // joined when they can be, while different members remain separate curves.
                    CurveFromCurvesBody(body, true, direction, &vector, static_cast<int>(chain.size()), chain.data(),
                                        sources.data());
                }
            }
        } else {
            // A seam on a profile is a point on its curve.
            for (int i = 0; i < GetDefinitionObjectsLength(); ++i) {
                const tag_t object = Utils::AskZanEidOfTaggedObject(GetDefinitionObjectsElement(i));
                if (!object) continue;
                int type = OBJ_TYPE_NONE, subtype = 0;
                OBJ_ask_type_and_subtype(object, &type, &subtype);
                if (type == OBJ_TYPE_SOLID_BODY) {
                    const int objectBody = SeamKernelBodyOf(object);
                    if (!objectBody) continue;
                    // The structure is the curve being cut, so each place where the object's body
                    // meets it gives one point.
                    PointFromBodyCurve(objectBody, structure, object, false);
                    if (intersection && IsFromPlateSystem(object))
                        SeamOnThicknessSide(objectBody, [&](int copy) {
                            PointFromBodyCurve(copy, structure, object, true);
                        });
                } else {
                    // Anything that is not a solid body is read as a plane here, unlike on a
                    // plate, where other objects are projected as curves.
                    Math::Point3 point;
                    Math::Vector3 normal;
                    Utils::GetPlaneOriginAndNormal(object, point, normal);
                    PointFromPlaneCurve(&point, &normal, structure, object);
                }
            }
            for (int i = 0; i < GetDefinitionPlanesLength(); ++i) {
                const tag_t plane = GetDefinitionPlanesElement(i);
                if (!plane) continue;
                Math::Point3 point;
                Math::Vector3 normal;
                Utils::GetPlaneOriginAndNormal(plane, point, normal);
                PointFromPlaneCurve(&point, &normal, structure, plane);
            }
        }
    }
}

// --- queries -------------------------------------------------------------------------------

Seam* Seam::GetParms(tag_t tag) {
    // Finds the seam that owns the object behind the tag, or null when another feature or none
    // owns it.
    if (!tag) return nullptr;
    const tag_t entity = Utils::AskZanEidOfTaggedObject(tag);
    return SeamParmsOfRecord(SeamOwnerOf(entity));
}

bool Seam::IsSeamObject(tag_t tag) {
    // Tests for a live object before going on to its prototype, so a stale tag answers false.
    if (!tag || !OM::TAG_ask_pointer_of_tag(tag)) return false;
    const tag_t prototype = Ship::Kernel::Prototype(tag);
    // The part is loaded before the owner is looked up, since the answer depends on reaching the
    // prototype's feature.
    SHIP_UTILS_loadPartOfObjectAndJournal(prototype);
    return SeamParmsOfRecord(SeamOwnerOf(prototype)) != nullptr;
}

bool Seam::IsIntersectionSeam(tag_t curve) {
    if (!curve) return false;
    // The owner is asked on the tag as given, without a step to the prototype.
    const Seam* seam = SeamParmsOfRecord(SeamOwnerOf(curve));
    return seam && seam->m_type == Intersection;
}

// True when the entity is one of the structures this seam splits. Only an intersection seam
// defined by objects, planes or curves qualifies; the seam's stored tags are resolved to entities
// before they are compared, so the caller must pass an entity too.
bool Seam::IsFeatureOfSplitStructure(const FEATURE_RECORD* record, tag_t entity) {
    const Seam* seam = SeamParmsOfRecord(record);
    if (!seam || seam->m_type != Intersection || seam->m_definitionMethod != CurvesPlanesShip) return false;
    for (int i = 0; i < seam->GetShipStructureLength(); ++i)
        if (entity && Utils::AskZanEidOfTaggedObject(seam->GetShipStructureElement(i)) == entity) return true;
    return false;
}

void Seam::GetSplitStructure(const FEATURE_RECORD* record, tag_t object, OM_object_map& objectToStructure,
                             OM_one2many_object_map& structureToObjects, std::set<tag_t>& seams) {
    const Seam* seam = SeamParmsOfRecord(record);
    if (!seam || seam->m_type != Intersection || seam->m_definitionMethod != CurvesPlanesShip) return;
    // A seam without definition objects, for example one made by planes alone, cannot have been
    // made by the given object.
    if (seam->GetDefinitionObjectsLength() < 1 || !object) return;
    const tag_t prototype = Ship::Kernel::Prototype(object);
    bool made = false;
    // Looks for the object among those that define the seam and stops at the first match. It may
    // match as the stored tag, as the entity behind it, or as the source that entity is linked
    // from, so a linked copy still leads back to its original.
    for (int i = 0; i < seam->GetDefinitionObjectsLength() && !made; ++i) {
        const tag_t definition = seam->GetDefinitionObjectsElement(i);
        if (!definition) continue;
        made = definition == prototype || Utils::AskZanEidOfTaggedObject(definition) == prototype ||
               Ship::CpdUtils(kSeamSource)->AskLinkedSource(Utils::AskZanEidOfTaggedObject(definition)) == prototype;
    }
    if (!made) return;
    for (int i = 0; i < seam->GetShipStructureLength(); ++i) {
        const tag_t tag = seam->GetShipStructureElement(i);
        if (!tag) continue;
        bool wasBody = false;
        const tag_t entity = SeamStructureEntity(tag, &wasBody);
        FEATURE_RECORD* structure = entity ? FREC_ask_frec_of_object(entity) : nullptr;
        FEATURE_RECORD* subRecord = structure ? SubSystems::GetSubSystemsOfParent(structure) : nullptr;
        auto* subSystems = subRecord ? dynamic_cast<SubSystems*>(FREC_ask_parms_of_frec(subRecord)) : nullptr;
        if (!subSystems) continue;
        // The seam is reported only once a structure with a sub-systems feature is found. The set
        // and both maps are added to and not cleared, so a caller can gather over several seams.
        seams.insert(OM_ask_object_tag(record));
        const tag_t structureTag = OM_ask_object_tag(structure);
        std::vector<tag_t> pieces;
        subSystems->GetSubSystemsEntities(pieces);
        for (tag_t piece : pieces) {
            // Both maps are filled together to stay in step. For pieces P and Q of structure S,
            // the first gets P to S and Q to S, the second S to P and S to Q.
            objectToStructure.Insert(piece, structureTag);
            structureToObjects.Insert(structureTag, piece);
        }
    }
}

// Returns the first source of the first table entry for this curve. The flag is reset at the top,
// so it reads 0 on each path that finds nothing, and a stored flag other than 1 also reads as 0.
tag_t Seam::FindSourceObject(tag_t curve, int* offsetFlag) const {
    if (offsetFlag) *offsetFlag = 0;
    const TRACK_label_table* output = GetOutput();
    if (!curve || !output) return NULL_TAG;
    for (int i = 0; i < output->AskNumEntities(); ++i) {
        const TRACK_curve_target_entity* e = output->AskEntity(i);
        if (!e || e->AskCurve() != curve) continue;
        const TRACK_origination* origination = e->AskOrigination();
        if (!origination) return NULL_TAG;
        if (offsetFlag) *offsetFlag = origination->AskFlag() == 1 ? 1 : 0;
        return origination->AskSource(0);
    }
    return NULL_TAG;
}

// Gathers the sources of each entry for this curve, where FindSourceObject stops at the first
// source of the first entry. Null sources are left out and duplicates merge in the set.
std::set<tag_t> Seam::FindSourceObjects(tag_t curve) const {
    std::set<tag_t> objects;
    const TRACK_label_table* output = GetOutput();
    if (!curve || !output) return objects;
    for (int i = 0; i < output->AskNumEntities(); ++i) {
        const TRACK_curve_target_entity* e = output->AskEntity(i);
        if (!e || e->AskCurve() != curve || !e->AskOrigination()) continue;
        for (tag_t source : e->AskOrigination()->AskSources())
            if (source) objects.insert(source);
    }
    return objects;
}

void Seam::FindSeamsOfSourceObject(tag_t object, int offsetFlag, std::vector<tag_t>& curves) const {
    const TRACK_label_table* output = GetOutput();
    if (!output) return;
    for (int i = 0; i < output->AskNumEntities(); ++i) {
        const TRACK_curve_target_entity* e = output->AskEntity(i);
        if (!e || !e->AskCurve() || !e->AskOrigination()) continue;
        const TRACK_origination* origination = e->AskOrigination();
        // Compares the first source only, with the flag reduced to 0 or 1 as in FindSourceObject,
        // so a pair obtained there can be passed straight in. Matches are appended to what curves
        // already holds.
        if (origination->AskSource(0) == object && (origination->AskFlag() == 1 ? 1 : 0) == offsetFlag)
            curves.push_back(e->AskCurve());
    }
}

bool Seam::IsOffsetSeam(tag_t curve) const {
    int flag = 0;
    // The source is ignored; a curve that is not in the table leaves the flag at 0 and so counts
    // as not offset.
    FindSourceObject(curve, &flag);
    return flag == 1;
}

// Gives the curves with the same source and the same flag, so the curve asked about is itself in
// the result.
std::vector<tag_t> Seam::FindSeamsFromSameObject(tag_t curve) {
    std::vector<tag_t> curves;
    if (!IsIntersectionSeam(curve)) return curves;
    // Cannot be null here, as the test above has already found this curve's seam by the same
    // lookup.
    const Seam* seam = SeamParmsOfRecord(SeamOwnerOf(curve));
    int flag = 0;
    const tag_t source = seam->FindSourceObject(curve, &flag);
    if (source) seam->FindSeamsOfSourceObject(source, flag, curves);
    return curves;
}

std::vector<tag_t> Seam::FindRelatedIntersectionSeams(tag_t curve) {
    std::vector<tag_t> curves;
    if (!IsIntersectionSeam(curve)) return curves;
    const Seam* seam = SeamParmsOfRecord(SeamOwnerOf(curve));
    int flag = 0;
    const tag_t source = seam->FindSourceObject(curve, &flag);
    // Swaps the flag to reach the other face of the same crossing plate: a curve with flag 1 asks
    // for those with 0, and the reverse.
    if (source) seam->FindSeamsOfSourceObject(source, flag == 1 ? 0 : 1, curves);
    return curves;
}

std::vector<tag_t> Seam::FindConnectedSeamCurves(tag_t curve) {
    std::vector<tag_t> created;
    // Takes the curves made by the same feature, sorts them into chains with that feature's own
    // tolerance and returns the chain that holds the curve. The result is empty when no feature is
    // found or no chain holds it.
    FeatureParms* parms = Utils::GetCreatedFacesOrCurvesFromInputEntity(curve, true, created);
    if (!parms || created.empty()) return {};
    // The chains are searched for the prototype, so a curve picked as an occurrence is matched
    // too.
    const tag_t prototype = Ship::Kernel::Prototype(curve);
    for (const std::vector<tag_t>& chain : SC_sort_wireframes(created, parms->GetDistanceTolerance()))
        if (std::find(chain.begin(), chain.end(), prototype) != chain.end()) return chain;
    return {};
}

// --- delete-seam support -----------------------------------------------------------------------

bool Seam::RemoveSeamObjectDefinitions(const std::vector<tag_t>& curves) {
    // Takes the objects behind the given curves out of the seam's definition. True means that no
    // definition is left, or that the method is one whose definition is not reduced here; false
    // means that something remains or that the curves have no known source.
    std::set<tag_t> objects;
    for (tag_t curve : curves) {
        const std::set<tag_t> sources = FindSourceObjects(curve);
        objects.insert(sources.begin(), sources.end());
    }
    if (objects.empty()) return false;
    switch (m_definitionMethod) {
        case CurvesPlanesShip: return RemoveDefinitionObjectsCurvePlaneShipMode(objects);
        // These methods are not defined by a list of crossing objects that could be shortened, so
        // nothing is changed and true is returned at once.
        case EquallySpaced:
        case Rectangular: return true;
        default: ERROR_raise(kSeamSource, __LINE__, kSeamInvalidParameters, "Invalid seam method.");
    }
    return false;
}

// Filters the objects, the planes and the section in turn against the same set. Other curves made
// by a removed object lose their definition too, not just those the caller named.
bool Seam::RemoveDefinitionObjectsCurvePlaneShipMode(const std::set<tag_t>& objects) {
    std::vector<tag_t> keptObjects;
    for (int i = 0; i < GetDefinitionObjectsLength(); ++i) {
        const tag_t entity = Utils::AskZanEidOfTaggedObject(GetDefinitionObjectsElement(i));
        // The comparison is made on resolved entities, and it is the entity that is stored back.
        // Elements that resolve to nothing are dropped as well.
        if (entity && !objects.count(entity)) keptObjects.push_back(entity);
    }
    // Clearing the list and refilling it from index 0 leaves no empty places between the kept
    // elements.
    SetDefinitionObjectsLength(0);
    for (std::size_t i = 0; i < keptObjects.size(); ++i)
        SetDefinitionObjectsElement(static_cast<int>(i), keptObjects[i]);

    std::vector<tag_t> keptPlanes;
    for (int i = 0; i < GetDefinitionPlanesLength(); ++i) {
        const tag_t plane = GetDefinitionPlanesElement(i);
        if (plane && !objects.count(plane)) keptPlanes.push_back(plane);
    }
    SetDefinitionPlanesLength(0);
    for (std::size_t i = 0; i < keptPlanes.size(); ++i) SetDefinitionPlanesElement(static_cast<int>(i), keptPlanes[i]);

    int elementsLeft = 0;
    if (m_definitionCurves) {
        const tag_t section = OM_ask_object_tag(m_definitionCurves);
        for (int e = 0; e < SC_section_ask_element_count(section); ++e) {
            std::vector<tag_t> members = SC_section_ask_members(section, e);
            std::vector<tag_t> chained;
            SC_section_ask_chained_objects(section, e, &chained);
            // A section is reduced by whole elements: one member, member source or chained object
            // in the set is enough to empty the element, including members that are not in the
            // set.
            bool refers = false;
            for (tag_t m : members) refers = refers || objects.count(m) || objects.count(SC_section_ask_curve_source(section, m));
            for (tag_t c : chained) refers = refers || objects.count(c);
            if (refers)
                SC_section_replace_members(section, e, {});
            else if (!members.empty())
                ++elementsLeft;
        }
    }
    // With no objects or planes kept and two section elements of which one was emptied,
    // elementsLeft is 1 and the result is false. Elements that were already empty do not count as
    // left.
    return keptObjects.empty() && keptPlanes.empty() && elementsLeft == 0;
}

// True when each member comes from an edge or is a seam's curve. One other member is enough for
// false; a section without members passes, a null section does not.
bool Seam::IsSectionFromSeamOrEdge(SC_section* sectionObject) const {
    if (!sectionObject) return false;
    const tag_t section = OM_ask_object_tag(sectionObject);
    for (tag_t member : SC_section_ask_all_members(section)) {
        // An edge is accepted at once, so the curve tests below apply only to the remaining
        // members.
        if (SC_ask_edge_of_member(member)) continue;
        const tag_t curve = MOD_UI_disp_entity_of_ref(member);
        if (!curve || !SeamIsCurveType(OBJ_ask_type(curve)) || !IsSeamObject(curve)) return false;
    }
    return true;
}

tag_t Seam::CreateQgLineInZanUnit(const Math::Point3& start, const Math::Point3& end) const {
    // Both points are scaled from part to kernel units before the line is made. With a factor of
    // 0.001, an x of 2500 becomes 2.5.
    const double s = Units::PartToKernel();
    const Math::Point3 a{start.x * s, start.y * s, start.z * s}, b{end.x * s, end.y * s, end.z * s};
    double interval[2];
    return Utils::CreateCurveFromPoints(a, b, interval);
}

void Seam::TrimCurveWithTwoPoints(tag_t curve, const Math::Point3& first, const Math::Point3& second) const {
    const double a[3] = {first.x, first.y, first.z}, b[3] = {second.x, second.y, second.z};
    std::vector<tag_t> deleted, created;
    // Both points are always passed, so the trim applies to both ends. Curves the trim reports as
    // created are logged for deletion and not returned.
    TRCRV_create_non_assoc_curves(1, &curve, TRCRV_OPTION_BETWEEN_POINTS, a, b, false, m_distanceTolerance, &deleted,
                                  &created);
    for (tag_t c : created) UPDATE_log_object_to_delete(c);
}

tag_t Seam::CreateProjectedCurveFromSection(SC_section* section, int body) const {
    // Joins the section's curves into one, projects that onto the body along the face normals and
    // joins the pieces again if there are several. Null is returned as soon as a step yields
    // nothing, so the caller gets one whole curve or none.
    if (!section || !body) return NULL_TAG;
    std::vector<tag_t> curves;
    for (const std::vector<tag_t>& chain : SC_section_ask_output(OM_ask_object_tag(section)))
        curves.insert(curves.end(), chain.begin(), chain.end());
    if (curves.empty()) return NULL_TAG;
    tag_t joined = NULL_TAG;
    if (!CreateCombinedCurveWithBridge(curves, &joined) || !joined) return NULL_TAG;
    // The join may hand back one of its inputs. Those belong to the section, so only a newly made
    // curve is logged for deletion.
    if (std::find(curves.begin(), curves.end(), joined) == curves.end()) UPDATE_log_object_to_delete(joined);
    double tolerances[2];
    Tolerances(tolerances);
    std::vector<tag_t> projected;
    Utils::ProjectCurveToBodyFaceNormal(joined, body, tolerances, projected);
    if (projected.empty()) return NULL_TAG;
    tag_t result = projected.front();
    if (projected.size() > 1) {
        tag_t combined = NULL_TAG;
        // A failed join must not leave loose pieces behind, so all of them are logged before
        // returning null.
        if (!CreateCombinedCurveWithBridge(projected, &combined) || !combined) {
            for (tag_t p : projected) UPDATE_log_object_to_delete(p);
            return NULL_TAG;
        }
        // The combined curve may be one of the pieces; it is skipped here because it is logged
        // once below.
        for (tag_t p : projected)
            if (p != combined) UPDATE_log_object_to_delete(p);
        result = combined;
    }
    // The returned curve is itself logged for deletion, so the caller may use it in the current
    // update but must not store its tag.
    UPDATE_log_object_to_delete(result);
    return result;
}

// --- parents, expressions, deletion --------------------------------------------------------

void Seam::ImplementGetParents(const FEATURE_RECORD* record, int mode, OM::Set* parents) const {
    // Collects what the seam depends on in three ways: structures and definition objects go
    // through GetParentsOfTag with the mode, smart objects contribute their own parents, and
    // sections contribute their parents and themselves. Any reference added to the seam later
    // needs its place here too.
    if (!parents) return;
    auto add = [&](tag_t t) {
        if (t) GetParentsOfTag(record, t, mode, parents);
    };
    auto addSmart = [&](tag_t t) {
        // Only the parents of the smart object are inserted, not the object; tags that are not
        // smart objects add nothing.
        if (t && SO_is_smart_object(t))
            for (tag_t p : SO_ask_parents(t)) parents->Insert(p);
    };
    auto addSection = [&](const SC_section* section) {
        if (!section) return;
        const tag_t t = OM_ask_object_tag(section);
        SC_add_parents_to_set(t, parents);
        parents->Insert(t);
    };
    for (int i = 0; i < GetShipStructureLength(); ++i) add(GetShipStructureElement(i));
    for (int i = 0; i < GetDefinitionObjectsLength(); ++i) add(GetDefinitionObjectsElement(i));
    addSection(m_definitionCurves);
    addSmart(m_definitionProjectionDirectionVector);
    for (int i = 0; i < GetDefinitionPlanesLength(); ++i) addSmart(GetDefinitionPlanesElement(i));
    addSmart(m_definitionRectangularCorner);
    addSmart(m_definitionRectangularPlane);
    addSmart(m_definitionRectangularLengthDirection);
    // Besides the parents it may have as a smart object, the plane itself is inserted, and for a
    // datum plane also the face reference obtained from it.
    if (m_definitionRectangularPlane) {
        parents->Insert(m_definitionRectangularPlane);
        if (OBJ_ask_type(m_definitionRectangularPlane) == OBJ_TYPE_DATUM_PLANE)
            if (tag_t face = DATUM_ask_fref_of_plane(m_definitionRectangularPlane)) parents->Insert(face);
    }
    addSection(m_definitionEquallySpacedCurve1);
    addSection(m_definitionEquallySpacedCurve2);
}

void Seam::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    // Reports an empty list; either pointer may be null.
    if (count) *count = 0;
    if (parents) *parents = nullptr;
}

void Seam::ImplementCheck(const FEATURE_RECORD*, OM_check_control_s*) const {}

void Seam::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                            std::vector<UString>& descriptions) const {
    const std::pair<EXP_expression*, const char*> named[] = {
        {m_definitionEquallySpacedNumber, "Number of Equally Spaced Seams"},
        {m_definitionRectangularLength, "Rectangle Length"},
        {m_definitionRectangularWidth, "Rectangle Width"}};
    // A name is added only together with its expression, so both lists stay parallel. Expressions
    // the current definition does not have are skipped.
    for (const auto& [exp, name] : named) {
        if (!exp) continue;
        exps.push_back(exp);
        descriptions.emplace_back(name);
    }
}

void Seam::ImplementProcessDeleteLinks(const FEATURE_RECORD*, bool, OM::Set* toDelete, bool* goOn) {
    // The deletion is told to go on even when there is no set to fill.
    if (goOn) *goOn = true;
    if (!toDelete) return;
    // The seam's curves are deleted along with it; those already in the set are not inserted
    // again.
    std::vector<tag_t> curves;
    GetAllCurves(curves);
    for (tag_t c : curves)
        if (!toDelete->Contains(c)) toDelete->Insert(c);
}

void Seam::ImplementDeleteParms(const FEATURE_RECORD*) {
    // The member is cleared before the section is logged for deletion, so the seam never points at
    // a section that is about to go. The two equally spaced sections follow the same order.
    if (SC_section* section = m_definitionCurves) {
        SetDefinitionCurves(nullptr);
        UPDATE_log_object_to_delete(OM_ask_object_tag(section));
    }
    if (SC_section* section = m_definitionEquallySpacedCurve1) {
        SetDefinitionEquallySpacedCurve1(nullptr);
        UPDATE_log_object_to_delete(OM_ask_object_tag(section));
    }
    if (SC_section* section = m_definitionEquallySpacedCurve2) {
        SetDefinitionEquallySpacedCurve2(nullptr);
        UPDATE_log_object_to_delete(OM_ask_object_tag(section));
    }
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
