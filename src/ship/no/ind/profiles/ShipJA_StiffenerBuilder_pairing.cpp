// The stiffener builder's input pairing and previews: the selections sorted
// into placements (one collector per smoothly joined face group) and paths
// (one section per loop), every path loop running the reference direction,
// the pairs of a path with the placements it lies on, and the preview
// bodies and curves of those pairs.
#include "ship/no/ind/ShipJA_StiffenerBuilder_SchemaRegistrant.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "vemo/composite_curve.h"
#include "vemo/composite_curve_builder.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_groups.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"
#include "vemo/ship_plate_info.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char kPairingSource[] = "src/ship/no/ind/ShipJA_StiffenerBuilder";
const int kPairingInvalidPathGeometry = 3686201;
const int kOneLoopOnly = 3686202;
const int kPairingNoPairs = 3686210;
const int kPairingCpdFailed = 3685109;
const int kCannotApplyEndCuts = 3686222;
// Vectors no longer than this count as zero, which is how the code tells that the reference
// direction has not been set yet.
const double kPairingTiny = 1e-10;
// Angular tolerances are held in degrees while the kernel calls and std::sin take radians, so an
// angle of 0.5 becomes about 0.0087 before use.
const double kRadiansPerDegree = 0.01745329251994328;
// The construction-data field of a sewn face naming the host face it was
// made from.
const int kSourceFaceField = 7;

// A null expression reads as 0.0, so a path offset that was not given cuts at the datum plane
// itself.
double PairingValueOf(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }
// Multiply by this to go from part units to kernel units, and divide to come back. Distance
// tolerances, the points of kernel curves and range distances all cross this border, so check
// which side a value is on before comparing it.
double PairingScale() { return Ship::Units::PartToKernel(); }

bool PairingIsSection(tag_t object) { return object && SHIP_UTILS_isTagSubClass(object, SC_sectionClassId); }
bool PairingIsCollector(tag_t object) { return object && SHIP_UTILS_isTagSubClass(object, SC_collectorClassId); }
// Whether a feature holds the object: one that took a sorted collector or
// section as its input (without collaborative design a stiffener stores the
// one its pair was made of).
bool HeldByFeature(tag_t object) {
    for (OM::Object* holder : OM::OM_ask_holders(object)) {
        // A holder may be an object nested in something larger, so its top object decides whether
        // a feature stands behind it.
        const OM::Object* top = OM::OM_ask_top_object(holder);
        if (top && (OM::IsSubClass(top->GetClassId(), FEATURE_RECORDClassId) ||
                    OM::IsSubClass(top->GetClassId(), FEATURE_PARMSClassId)))
            return true;
    }
    return false;
}
// The point query doubles as the type test: it succeeds only for a datum plane, and the point
// itself is thrown away.
bool PairingIsDatumPlane(tag_t object) {
    double p[3];
    return object && DPLANE_ask_point(object, p);
}
// The host type alone does not tell a solid from other kinds of body, so the kernel body is asked
// as well. An object without a kernel body does not qualify.
bool PairingIsSolidBody(tag_t object) {
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(object, &type, &subtype);
    if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_BODY) return false;
    const tag_t kernel = Ship::Kernel::Of(object);
    int kind = 0;
    return kernel && QG_BODY_ask_type(kernel, &kind) == 0 && kind == QG_BODY_type_solid;
}

double PairingLength(const Math::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Null tags and tags that no longer resolve to an object are skipped, so cleanup paths may log the
// same object twice or pass a section that was not made yet.
void PairingLogForDeletion(tag_t object) {
    if (object && OM::TAG_ask_pointer_of_tag(object)) UPDATE_log_object_to_delete(object);
}

// Cleanup paths hand over whatever they hold, including tags still NULL_TAG because an earlier
// step threw. Only entities still alive go to the kernel, in one call, and the call is left out
// when none remain.
void DeleteKernel(std::vector<tag_t> entities) {
    std::vector<tag_t> live;
    for (tag_t e : entities)
        if (Ship::Kernel::Alive(e)) live.push_back(e);
    if (!live.empty()) QG_ENTITY_delete(static_cast<int>(live.size()), live.data());
}

// Faces without a kernel face are dropped, so the result can be shorter than the collector's own
// list and must not be matched to it by index.
std::vector<tag_t> KernelFacesOfCollector(tag_t collector) {
    std::vector<tag_t> out;
    for (tag_t face : SC_ask_faces(collector))
        if (tag_t k = Ship::Kernel::Of(face)) out.push_back(k);
    return out;
}

// The faces are looked up on the prototype of the body and found by the MOLDINGLINE value under
// either attribute name. They come back in tag order, and a body with no such face gives an empty
// list.
std::vector<tag_t> MoldingFacesOfBody(tag_t body) {
    const std::set<tag_t> faces = SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(
        Ship::Kernel::Prototype(body), "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE", false);
    return std::vector<tag_t>(faces.begin(), faces.end());
}

// The object is tested as given, so callers pass the prototype when the selection may be an
// occurrence.
bool PairingIsFace(tag_t object) {
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(object, &type, &subtype);
    return type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_FACE;
}

// Null and objects that are not occurrences come back unchanged, so the result can be used without
// a test of its own.
tag_t PairingPrototypeOf(tag_t object) {
    return object && OCC_is_occurrence(object) ? OCC_ask_prototype(object) : object;
}

// A curve, or an edge of a body: what a section's curves rule takes.
bool PairingIsCurveOrEdge(tag_t object) {
    if (!object) return false;
    if (CURVE_is_curve(object)) return true;
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(PairingPrototypeOf(object), &type, &subtype);
    return type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_EDGE;
}

// Whether the loop of the section holds the picked object: one of its curves
// or edges, or what one of its members was made from.
bool LoopHolds(tag_t section, const SC_loop& loop, tag_t picked) {
    // A null pick is refused first, since it would otherwise equal the null source or edge of a
    // member that has none.
    if (!picked) return false;
    for (tag_t member : loop.GetMembers())
        if (member == picked || SC_section_ask_curve_source(section, member) == picked ||
            SC_ask_edge_of_member(member) == picked)
            return true;
    return false;
}

// A curve of the work part with the same geometry.
tag_t CopyOfCurve(tag_t curve) {
    // The kernel curve is copied and the new curve is built on that copy over the same interval,
    // so it no longer depends on the original, which may be deleted. A curve without kernel
    // geometry raises an error.
    const tag_t kernel = CURVE_ask_kernel_curve(curve);
    if (!kernel) ERROR_raise(kPairingSource, __LINE__, kPairingInvalidPathGeometry, nullptr);
    tag_t copy = NULL_TAG;
    QG_ENTITY_copy(kernel, &copy);
    double interval[2] = {0, 0};
    CURVE_ask_interval(curve, interval);
    return CURVE_create_from_kernel(copy, interval);
}

}  // namespace

void StiffenerBuilder::SetSelectionList(const OM::AttributeId& id, SELECT_OBJECT_list* list) {
    OM::SetReferencedSubObject(this, id, list);
}

// ---- sorting ---------------------------------------------------------------------

void StiffenerBuilder::SortPlacementGeometry() {
    // The list is made on first use and emptied on each run, before the early return. Edge
    // reinforcement therefore starts with an empty list, which FindAllInputPairs fills from the
    // path edges, and that method relies on the list existing by then.
    if (!m_sortedPlacementGeometry) SetSelectionList(m_sortedPlacementGeometryAttId, SELECT_create_object_list());
    m_sortedPlacementGeometry->Clear();
    if (GetType() == JA_STIFFENER_BUILDER_types_EdgeReinforcement || !m_placementGeometry) return;
    // Faces selected one by one (a program or journal picks faces of
    // bodies, not collectors) count as one collector of them all, sorted
    // where the first of them was selected.
    std::vector<tag_t> pickedFaces;
    // This first pass gathers the single faces, so that the main loop can handle them all when it
    // meets the first one. A selection of collector A, face f1, datum D, face f2 is sorted as the
    // groups of A, the groups of f1 and f2 together, then D.
    for (tag_t placement : m_placementGeometry->GetObjects())
        if (PairingIsFace(PairingPrototypeOf(placement)))
            if (tag_t k = Ship::Kernel::Of(PairingPrototypeOf(placement))) pickedFaces.push_back(k);
    bool pickedFacesSorted = false;
    for (tag_t placement : m_placementGeometry->GetObjects()) {
        const bool face = PairingIsFace(PairingPrototypeOf(placement));
        if (face && pickedFacesSorted) continue;
        if (PairingIsCollector(placement) || face) {
            const std::vector<tag_t> kernelFaces = face ? pickedFaces : KernelFacesOfCollector(placement);
            pickedFacesSorted = pickedFacesSorted || face;
            std::set<tag_t> faces(kernelFaces.begin(), kernelFaces.end());
            Ship::StiffenerMaker::FaceMap byBody;
            Ship::StiffenerMaker::SortQgFacesByQgBody(faces, byBody);
            // Faces of one body can be grouped directly. Faces of several bodies do not share
            // edges, so they are sewn first to let a smooth group run across the joint. An empty
            // set also takes this branch and adds nothing.
            if (byBody.size() <= 1) {
                AddQgFaceSetToSortedPlacementGeometry(faces, false);
                continue;
            }
            std::set<tag_t> sewnFaces, sewnBodies;
            if (GetAllQGFacesAfterSewn(byBody, sewnFaces, sewnBodies)) {
                try {
                    // The host faces are read from data on the sewn faces, so the sewn bodies must
                    // live until this call returns. They are only scaffolding and are deleted on
                    // both the normal and the throwing path.
                    AddQgFaceSetToSortedPlacementGeometry(sewnFaces, true);
                } catch (...) {
                    DeleteKernel(std::vector<tag_t>(sewnBodies.begin(), sewnBodies.end()));
                    throw;
                }
                DeleteKernel(std::vector<tag_t>(sewnBodies.begin(), sewnBodies.end()));
            } else {
                // When sewing fails the faces are grouped as they were selected. A fresh set is
                // built because the grouping empties the one it is given.
                std::set<tag_t> unsewn(kernelFaces.begin(), kernelFaces.end());
                AddQgFaceSetToSortedPlacementGeometry(unsewn, false);
            }
        } else if (PairingIsDatumPlane(placement) || PairingIsSolidBody(placement)) {
            // Datum planes and solid bodies go in as they were selected, not as copies, which is
            // why ClearSortedInputLists logs nothing but collectors for deletion here. Selections
            // of other kinds are passed over.
            m_sortedPlacementGeometry->Add(placement);
        }
    }
}

// Splits the face set into groups joined smoothly within the angular tolerance and adds one new
// collector per group. The set is emptied on the way, so callers that need it later keep their own
// copy. The return value is true in every case, also when nothing was added.
bool StiffenerBuilder::AddQgFaceSetToSortedPlacementGeometry(std::set<tag_t>& faces, bool fromSewn) {
    const double angle = GetAngularTolerance() * kRadiansPerDegree;
    while (!faces.empty()) {
        // Any remaining face will do as the seed. The loop ends because each group takes its seed
        // out of the set, so the group returned for a seed must contain that seed.
        const tag_t seed = *faces.rbegin();
        const std::vector<tag_t> group = QG_FACE_ask_g1_group(faces, seed, angle);
        std::vector<tag_t> hostFaces;
        for (tag_t face : group) {
            faces.erase(face);
            tag_t host = NULL_TAG;
            if (fromSewn) {
                // A sewn face is a temporary copy with no host face of its own to ask for, so the
                // host tag written on it during sewing is read back.
                int source = 0;
                if (Ship::StiffenerMaker::GetStiffenerQgAttr(face, kSourceFaceField, source))
                    host = static_cast<tag_t>(source);
            } else {
                host = Ship::Kernel::HostOf(face);
            }
            if (host) hostFaces.push_back(host);
        }
        // A group none of whose faces leads to a host face gives no collector, since an empty one
        // could not carry a stiffener.
        if (hostFaces.empty()) continue;
        const tag_t collector = SC_create_face_collector();
        SC_add_faces_rule(collector, hostFaces);
        m_sortedPlacementGeometry->Add(collector);
    }
    return true;
}

// On success the caller owns the bodies in sewnBodies and must delete them once the faces are no
// longer needed. On failure whatever was made is deleted here and the output sets are left as they
// came.
bool StiffenerBuilder::GetAllQGFacesAfterSewn(const std::map<tag_t, std::set<tag_t>>& facesByBody,
                                              std::set<tag_t>& faces, std::set<tag_t>& sewnBodies) {
    std::set<tag_t> sewn, unsewn;
    if (!Ship::StiffenerMaker::MakeSheetBodyFromFacesOfMultipleBodies(
            facesByBody, GetDistanceTolerance() * PairingScale(), sewn, unsewn)) {
        DeleteKernel(std::vector<tag_t>(sewn.begin(), sewn.end()));
        DeleteKernel(std::vector<tag_t>(unsewn.begin(), unsewn.end()));
        return false;
    }
    // Bodies that did not join the others still contribute their faces, so no selected body drops
    // out of the grouping merely because it stands apart.
    for (const std::set<tag_t>* bodies : {&sewn, &unsewn})
        for (tag_t body : *bodies) {
            sewnBodies.insert(body);
            for (tag_t face : Ship::Kernel::BodyFaces(body)) faces.insert(face);
        }
    return true;
}

// Turns each loop of each selected section into a section of its own and passes datum planes
// through. The first loop sets the reference direction if there is none yet, so the order of the
// selection decides which way the later loops are turned. Running it can therefore change the
// builder's reference direction and point.
void StiffenerBuilder::SortPathGeometry() {
    if (!m_sortedPathGeometry) SetSelectionList(m_sortedPathGeometryAttId, SELECT_create_object_list());
    m_sortedPathGeometry->Clear();
    if (!m_pathGeometry) return;
    // Curves and edges selected one by one (as a program or journal picks
    // them) chain into one section of their own, sorted where the first of
    // them was selected; it goes once its loops are cloned.
    std::vector<tag_t> pickedCurves;
    for (tag_t path : m_pathGeometry->GetObjects())
        if (PairingIsCurveOrEdge(path)) pickedCurves.push_back(path);
    tag_t pickedSection = NULL_TAG;
    for (tag_t path : m_pathGeometry->GetObjects()) {
        if (PairingIsCurveOrEdge(path)) {
            if (pickedSection) continue;
            // The chaining tolerance stays a little under the distance tolerance: with a distance
            // of 0.01, curves chain across gaps up to 0.0095.
            const double distance = GetDistanceTolerance(), chaining = 0.95 * distance;
            const double angle = GetAngularTolerance();
            pickedSection = SC_create_section();
            SC_section_set_tolerances(pickedSection, chaining, distance, angle);
            SC_section_add_curves_rule(pickedSection, pickedCurves, chaining, distance, angle, nullptr);
            // Logged before the cloning below, so that an error there cannot leave the section
            // behind. The section is still read after this, so logging must only mark it and not
            // delete it at once.
            PairingLogForDeletion(pickedSection);
            path = pickedSection;
        }
        if (PairingIsSection(path)) {
            const std::size_t loops = SC_loop::AskLoops(path).size();
            for (std::size_t i = 0; i < loops; ++i) {
                // A null result tells CloneLoopSection to make a new section, so each loop ends up
                // alone in its section, as the direction methods require.
                tag_t made = NULL_TAG;
                CloneLoopSection(path, static_cast<int>(i), NULL_TAG, NULL_TAG, &made);
                try {
                    Math::Vector3 reference{0, 0, 0};
                    GetReferenceDirection(reference);
                    // The reference has to be set before the next call, which compares against it.
                    // For the loop that has just set it the comparison finds agreement; later
                    // loops are reversed if they run against it.
                    if (PairingLength(reference) <= kPairingTiny) EstablishReferenceDirection(made);
                    MakeSectionDirectionConsistent(made);
                } catch (...) {
                    PairingLogForDeletion(made);
                    throw;
                }
                m_sortedPathGeometry->Add(made);
            }
        } else if (PairingIsDatumPlane(path)) {
            m_sortedPathGeometry->Add(path);
        }
    }
}

// Undoes the two sorts once a preview or a dialog call is finished: objects made for the sorting
// are logged for deletion, and both lists are emptied. Whatever a feature has taken as its input
// stays alive.
void StiffenerBuilder::ClearSortedInputLists() {
    if (m_sortedPlacementGeometry) {
        // Only the collectors the sorting made and no feature took; selected
        // placements stay.
        for (tag_t t : m_sortedPlacementGeometry->GetObjects())
            if (PairingIsCollector(t) && !(m_placementGeometry && m_placementGeometry->Contains(t)) &&
                !HeldByFeature(t))
                PairingLogForDeletion(t);
        m_sortedPlacementGeometry->Clear();
    }
    if (m_sortedPathGeometry) {
        // SortPathGeometry adds no sections but its own clones, so they need no check against the
        // selection as the collectors do. Everything to be dropped is gathered before any of it is
        // logged, because the composite curves are found through the members of these sections.
        // The set also keeps a composite that supplies several members from being handled more
        // than once.
        std::set<tag_t> dropped;
        std::set<FEATURE_RECORD*> composites;
        for (tag_t t : m_sortedPathGeometry->GetObjects()) {
            if (!PairingIsSection(t) || HeldByFeature(t)) continue;
            dropped.insert(t);
            for (int e = 0; e < SC_section_ask_element_count(t); ++e)
                for (tag_t m : SC_section_ask_members(t, e))
                    if (FEATURE_RECORD* r = CM_ask_feature_of_curve(m))
                        if (CCURVE_is_composite_curve(r)) composites.insert(r);
        }
        // The copies of other parts' loops go with the sorted sections
        // built on them, unless a section that stays holds their curves: a
        // stiffener's path, or a design element's copy of it, which lies in
        // another part (so every loaded part's sections are looked at).
        std::set<tag_t> used;
        // Walking through the objects of every loaded part is costly, so it is done only when
        // there are composite curves whose fate depends on it.
        if (!composites.empty())
            for (PART_part* part : PART_ask_loaded_parts())
                for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(part))) {
                    const tag_t t = OM_ask_object_tag(o);
                    // The sections being dropped do not count as users; if they did, they would
                    // keep their own composite curves alive.
                    if (!dropped.count(t) && PairingIsSection(t))
                        for (tag_t m : SC_section_ask_all_members(t)) used.insert(m);
                }
        for (FEATURE_RECORD* r : composites) {
            bool held = false;
            // One curve in use is enough to keep the whole composite, since the feature goes or
            // stays with all of its curves.
            for (tag_t c : CCURVE_ask_curves(r)) held = held || used.count(c) > 0;
            if (!held) PairingLogForDeletion(OM_ask_object_tag(r));
        }
        for (tag_t t : dropped) PairingLogForDeletion(t);
        m_sortedPathGeometry->Clear();
    }
}

// Puts one loop of a section into *result. A null *result gets a new section with the source's
// tolerances; otherwise the loop is added to the section given. An index outside the loops raises
// an error: with two loops, 0 and 1 are valid. The two unnamed tags are not used.
void StiffenerBuilder::CloneLoopSection(tag_t section, int loopIndex, tag_t, tag_t, tag_t* result) {
    const std::vector<SC_loop> loops = SC_loop::AskLoops(section);
    if (loopIndex < 0 || loopIndex >= static_cast<int>(loops.size()))
        ERROR_raise(kPairingSource, __LINE__, kPairingCpdFailed, "An error occurred in the Ship CPD module.");
    const SC_loop& loop = loops[loopIndex];
    std::vector<tag_t> members = loop.GetMembers();
    PART_part* work = CONTEXT_ask_work_part();
    PART_part* owner = PART_ask_part_of_object(section);
    if (work && owner && owner != work) {
        // A loop of another part: an associative composite curve copies it
        // into the work part, where the section is built on the copies and
        // follows the loop when that part changes it.
        auto* builder = ModlCurveJA::CompositeCurveBuilder::Create(PART_ask_cm_part_of_part_p(work), nullptr);
        FEATURE_RECORD* copy = nullptr;
        try {
            builder->SetSources(members);
            builder->SetAssociative(true);
            // Validation runs before the commit, so bad input raises its own error code before a
            // feature is made. The builder is destroyed on both ways out.
            if (int code = builder->validate_nothrow()) ERROR_raise(kPairingSource, __LINE__, code, nullptr);
            builder->commit_feature(&copy);
        } catch (...) {
            JAX_destroy_builder(builder);
            throw;
        }
        JAX_destroy_builder(builder);
        // From here on the clone is built on the copied curves, while loop still refers to the
        // members in the other part.
        members = CCURVE_ask_curves(copy);
    }
    double tolerances[3] = {0, 0, 0};
    SC_section_ask_tolerances(section, tolerances);
    if (!*result) {
        *result = SC_create_section();
        SC_section_set_tolerances(*result, tolerances[0], tolerances[1], tolerances[2]);
    }
    double start[3], end[3], startDir[3], endDir[3];
    loop.AskStartAndEndPoints(start, end);
    loop.AskStartAndEndDirections(startDir, endDir);
    // The selection intent of the section's rules that reach the loop, with
    // a help point just inside the loop's start.
    double rule[3] = {tolerances[0], tolerances[1], tolerances[2]};
    // The first element sharing a member with the loop supplies the rule tolerances, and setting e
    // to the count ends the outer loop too. If none matches, the section's own tolerances stay.
    // The search goes by the loop's source members, because the elements hold those and not the
    // copies; the inner members hides the outer list that the new rule takes.
    for (int e = 0; e < SC_section_ask_element_count(section); ++e) {
        const std::vector<tag_t> members = SC_section_ask_members(section, e);
        for (tag_t m : members)
            if (std::find(loop.GetMembers().begin(), loop.GetMembers().end(), m) != loop.GetMembers().end()) {
                SC_section_ask_rule_tolerances(section, e, rule);
                e = SC_section_ask_element_count(section);
                break;
            }
    }
    // Twice the larger tolerance puts the help point clearly off the start: with 0.01 for the
    // section and 0.02 for the rule it lies 0.04 along the start direction.
    const double along = 2.0 * std::max(tolerances[1], rule[1]);
    const double help[3] = {start[0] + along * startDir[0], start[1] + along * startDir[1],
                            start[2] + along * startDir[2]};
    SC_section_add_curves_rule(*result, members, rule[0], rule[1], rule[2], help);
    // Fixing the start curve and point keeps the clone starting where the source loop does.
    // EstablishReferenceDirection and MakeSectionDirectionConsistent read the start back from the
    // clone and depend on it.
    SC_section_set_start(*result, members.front(), start);
}

// ---- direction -----------------------------------------------------------------

void StiffenerBuilder::EstablishReferenceDirection(tag_t section) {
    // Takes the start point and start direction of the section's single loop as the reference. It
    // overwrites any earlier reference, so callers first check that none is set. With no path
    // selected it does nothing, and a section with more or fewer than one loop raises an error.
    if (!m_pathGeometry || m_pathGeometry->GetSize() == 0) return;
    const std::vector<SC_loop> loops = SC_loop::AskLoops(section);
    if (loops.size() != 1) ERROR_raise(kPairingSource, __LINE__, kOneLoopOnly, nullptr);
    double start[3], end[3], startDir[3], endDir[3];
    loops[0].AskStartAndEndPoints(start, end);
    loops[0].AskStartAndEndDirections(startDir, endDir);
    SetReferenceDirection(Math::Vector3{startDir[0], startDir[1], startDir[2]});
    SetReferencePoint(Math::Point3{start[0], start[1], start[2]});
}

// Reverses the section if it runs against the reference direction. The comparison is made at the
// end of the loop nearer the reference point, because on a curved path the directions at the two
// ends can differ widely. The section must hold exactly one loop.
void StiffenerBuilder::MakeSectionDirectionConsistent(tag_t section) {
    const std::vector<SC_loop> loops = SC_loop::AskLoops(section);
    if (loops.size() != 1) ERROR_raise(kPairingSource, __LINE__, kPairingInvalidPathGeometry, nullptr);
    Math::Vector3 reference{0, 0, 0};
    GetReferenceDirection(reference);
    Math::Point3 point{0, 0, 0};
    GetReferencePoint(point);
    double start[3], end[3], startDir[3], endDir[3];
    loops[0].AskStartAndEndPoints(start, end);
    loops[0].AskStartAndEndDirections(startDir, endDir);
    auto distance = [&](const double p[3]) {
        return std::sqrt((p[0] - point.x) * (p[0] - point.x) + (p[1] - point.y) * (p[1] - point.y) +
                         (p[2] - point.z) * (p[2] - point.z));
    };
    const double tolerance = GetDistanceTolerance();
    // The end is used only when it is nearer by more than the tolerance, so near ties go to the
    // start. Example: reference (1,0,0) at the origin, a loop from (10,0,0) to (0,0,0) with end
    // direction (-1,0,0). The distances are 10 and 0, so the end direction counts, the dot product
    // is -1 and the loop is reversed.
    const double* direction = distance(end) + tolerance < distance(start) ? endDir : startDir;
    const double dot = reference.x * direction[0] + reference.y * direction[1] + reference.z * direction[2];
    // A path nearly square to the reference is left as it is: with a tolerance of 0.01, a dot
    // product of -0.005 does not reverse it. A zero reference gives 0 and reverses nothing.
    if (dot < -tolerance) SC_section_reverse_first_loop(section);
}

// ---- pairing -------------------------------------------------------------------

void StiffenerBuilder::FindAllInputPairs(StiffenerInputPairs& pairs) {
    pairs.clear();
    const bool edge = GetType() == JA_STIFFENER_BUILDER_types_EdgeReinforcement;
    if (!m_sortedPathGeometry || m_sortedPathGeometry->GetSize() == 0) return;
    if (!edge && (!m_sortedPlacementGeometry || m_sortedPlacementGeometry->GetSize() == 0)) return;
    // Evaluated anew at each use, because the first pair found may set the reference in the middle
    // of the loops.
    auto referenceUnset = [&] {
        Math::Vector3 reference{0, 0, 0};
        GetReferenceDirection(reference);
        return PairingLength(reference) <= kPairingTiny;
    };
    for (tag_t path : m_sortedPathGeometry->GetObjects()) {
        if (edge) {
            if (!PairingIsSection(path)) continue;
            int count = 0;
            // The array belongs to this method, so it is copied into a vector and freed at once. A
            // path without thickness faces gives no pair.
            tag_t* faces = SHIP_UTILS_get_thickness_faces_from_section(path, &count);
            std::vector<tag_t> list(faces, faces + count);
            SM_free(faces);
            if (list.empty()) continue;
            const tag_t collector = SC_create_face_collector();
            SC_add_faces_rule(collector, list);
            // Adding the new collector to the sorted list hands it to ClearSortedInputLists, which
            // removes it later unless a feature has taken it.
            m_sortedPlacementGeometry->Add(collector);
            pairs.insert({collector, path});
            if (referenceUnset()) EstablishReferenceDirection(path);
        } else if (PairingIsSection(path)) {
            for (tag_t placement : m_sortedPlacementGeometry->GetObjects())
                if (CheckForCoincidentGeometry(path, placement)) {
                    pairs.insert({placement, path});
                    if (referenceUnset()) EstablishReferenceDirection(path);
                }
        } else if (PairingIsDatumPlane(path)) {
            for (tag_t placement : m_sortedPlacementGeometry->GetObjects()) {
                // Asked for each placement: the section is needed only to read a direction from,
                // so once one cut has set the reference the later cuts give curves alone.
                const bool wantSection = referenceUnset();
                std::vector<tag_t> curves;
                tag_t section = NULL_TAG;
                if (!Ship::StiffenerMaker::IntersectPlaneWithPlacementGeom(
                        path, placement, PairingValueOf(m_pathOffset), GetDistanceTolerance(), GetAngularTolerance(),
                        &curves, wantSection, &section))
                    continue;
                // The cut curves serve only to show that plane and placement meet; they are
                // remembered as temporary so that they are cleaned up later, also when the pair is
                // dropped.
                for (tag_t c : curves) RememberTemporary(c);
                if (!IsThisPairCoincidentWithPrevious(placement, path, pairs)) pairs.insert({placement, path});
                if (wantSection && section) {
                    // The flip must come before the direction is read, so that the reference
                    // already points the flipped way. The section has then done its work and is
                    // logged for deletion.
                    if (GetFlipPathDatum()) SC_section_reverse_first_loop(section);
                    EstablishReferenceDirection(section);
                    PairingLogForDeletion(section);
                }
            }
        }
    }
}

// Decides whether a path section lies on a placement. Only the first loop is looked at, which is
// enough for sorted paths because each holds one loop. Datum planes are checked by point
// distances, and faces by distance, then direction, then an imprint, from the cheapest test to the
// dearest.
bool StiffenerBuilder::CheckForCoincidentGeometry(tag_t path, tag_t placement) {
    if (!PairingIsSection(path)) return false;
    const std::vector<SC_loop> loops = SC_loop::AskLoops(path);
    if (loops.empty()) return false;
    const SC_loop& loop = loops.front();
    const double tolerance = GetDistanceTolerance();
    if (PairingIsDatumPlane(placement)) {
        double origin[3], normal[3];
        DPLANE_ask_point(placement, origin);
        DPLANE_ask_direction(placement, normal);
        tag_t curve = NULL_TAG;
        QG_INTERVAL_t interval{{0, 0}};
        Ship::StiffenerMaker::MakeQgCurveFromLoop(loop, tolerance * PairingScale(), curve, interval);
        bool on = true;
        // Both ends and the middle of the loop's curve are measured: for an interval from 0 to 10,
        // the parameters 0, 10 and 5.
        for (double t : {interval.value[0], interval.value[1], 0.5 * (interval.value[0] + interval.value[1])}) {
            double p[3] = {0, 0, 0}, tangent[3];
            QG_CURVE_eval_with_tangent(curve, t, 0, p, tangent);
            double d = 0;
            // The evaluated point is in kernel units and the datum's origin in part units, so the
            // point is converted before the distance along the normal is taken.
            for (int i = 0; i < 3; ++i) d += (p[i] / PairingScale() - origin[i]) * normal[i];
            on = on && std::fabs(d) <= tolerance;
        }
        DeleteKernel({curve});
        return on;
    }
    std::vector<tag_t> faces;
    // Zero means that no plate is known; the two distances accepted below then fall together and
    // only contact with the face counts.
    double thickness = 0;
    if (PairingIsCollector(placement)) {
        faces = KernelFacesOfCollector(placement);
        // Faces of a plate: the path may lie on either side of the plate,
        // as it may for the plate's body.
        const std::vector<tag_t> hostFaces = SC_ask_faces(placement);
        if (!hostFaces.empty()) {
            bool found = false;
            double t = 0;
            // The plate data is asked of the body of the first face only and applied to the whole
            // collector. The prototype is used because the selected face may be an occurrence.
            const tag_t body = TOPOL_ask_body(PairingPrototypeOf(hostFaces.front()));
            if (body && get_ship_plate_info_from_body(body, &found, nullptr, nullptr, &t) == 0 && found) thickness = t;
        }
    } else if (PairingIsSolidBody(placement)) {
        bool found = false;
        // A solid body without plate data cannot be paired, unlike a collector, which then goes on
        // with a thickness of zero.
        if (get_ship_plate_info_from_body(placement, &found, nullptr, nullptr, &thickness) != 0 || !found)
            return false;
        faces = MoldingFacesOfBody(placement);
    } else {
        return false;
    }
    if (faces.empty()) return false;

    tag_t curve = NULL_TAG, wire = NULL_TAG;
    std::vector<tag_t> sheets;
    bool lies = false;
    try {
        QG_INTERVAL_t interval{{0, 0}};
        Ship::StiffenerMaker::MakeQgCurveFromLoop(loop, tolerance * PairingScale(), curve, interval);
        wire = Ship::StiffenerMaker::MakeQGWireBodyFromCurveAndInterval(curve, interval);
        QG_TOPOL_range_o_t options{};
        options.o_t_version = 1;
        options.bound = QG_range_bound_upper;
        // The bound lets the kernel give up early on faces that are too far off. With a tolerance
        // of 0.01 and a thickness of 12, anything beyond 12.01 is reported as not found and
        // skipped.
        options.bound_distance = (tolerance + thickness) * PairingScale();
        bool near = false;
        QG_range_2_t best{};
        best.distance = -1;
        tag_t nearestFace = NULL_TAG;
        for (tag_t face : faces) {
            int result = 0;
            QG_range_2_t range{};
            if (QG_TOPOL_range(face, wire, &options, &result, &range) != 0 || result != QG_range_result_found)
                continue;
            const double d = range.distance / PairingScale();
            // The path must lie on the face or one plate thickness away from it. With thickness 12
            // and tolerance 0.01, distances of 0.005 and 12.005 pass, while 6, in the middle of
            // the plate, does not.
            const bool onSide = std::fabs(d) <= tolerance || std::fabs(d - thickness) <= tolerance;
            if (onSide && (!near || range.distance < best.distance)) {
                best = range;
                nearestFace = face;
                near = true;
            }
        }
        if (near) {
            double normal[3] = {0, 0, 0}, tangent[3] = {0, 0, 0}, p[3];
            // The nearest point may lie on an edge or vertex of the face: the
            // normal is the face's there.
            QGP_FACE_evaluate_normal(nearestFace, best.ends[0].vector, normal);
            QG_GEOM_range_o_t curveOptions{};
            curveOptions.o_t_version = 1;
            QG_range_1_t onCurve{};
            int result = 0;
            // The tangent is taken at the point of the path nearest the face. If the point cannot
            // be found on the curve the tangent stays zero, which the next lines treat as a
            // mismatch.
            if (QG_GEOM_range_vector(curve, best.ends[1].vector, &curveOptions, &result, &onCurve) == 0)
                QG_CURVE_eval_with_tangent(curve, onCurve.end.parameters[0], 0, p, tangent);
            const double n = Ship::Kernel::Length(normal), t = Ship::Kernel::Length(tangent);
            // The fallback of 1.0 stands for a path running straight along the normal, so a
            // missing normal or tangent fails the test below instead of passing as a dot product
            // of zero.
            const double dot = n > 0 && t > 0 ? Ship::Kernel::Dot(normal, tangent) / (n * t) : 1.0;
            // A path lying on the face runs square to its normal, so the dot product must be near
            // zero. An angular tolerance of 0.5 degrees allows 5 degrees off, a limit of about
            // 0.087. A path that merely pierces the face is turned away here, before the costly
            // imprint.
            if (std::fabs(dot) <= std::sin(10.0 * GetAngularTolerance() * kRadiansPerDegree)) {
                // Any face on which the loop imprints will do; the nearest
                // is tried first, as it nearly always is the one.
                std::vector<tag_t> order = {nearestFace};
                for (tag_t face : faces)
                    if (face != nearestFace) order.push_back(face);
                for (tag_t face : order) {
                    tag_t sheet = NULL_TAG;
                    // The imprint is made on a sheet body built from the face, so the edges it
                    // adds do not end up on the selected body. Each sheet is noted at once for
                    // deletion, and a face that gives none is passed over.
                    if (QG_FACE_make_sheet_body(1, &face, &sheet) != 0 || !sheet) continue;
                    sheets.push_back(sheet);
                    std::vector<tag_t> edges;
                    Ship::StiffenerMaker::ImprintLoopOnBody(loop, sheet, tolerance, edges);
                    if (!edges.empty()) {
                        lies = true;
                        break;
                    }
                }
            }
        }
    } catch (...) {
        DeleteKernel(sheets);
        DeleteKernel({wire, curve});
        throw;
    }
    DeleteKernel(sheets);
    DeleteKernel({wire, curve});
    return lies;
}

// Gives the plane of a datum plane, or the common plane of a collector's faces or a body's molding
// line faces, with the point in part units. It fails on the first face that is not planar or not
// coincident with the first one: two coplanar faces give the plane of the first, two faces at an
// angle give false.
bool StiffenerBuilder::GetPlaneDefinition(tag_t object, double point[3], double normal[3]) const {
    for (int i = 0; i < 3; ++i) point[i] = normal[i] = 0;
    if (PairingIsDatumPlane(object)) return DPLANE_ask_point(object, point) && DPLANE_ask_direction(object, normal);
    std::vector<tag_t> faces;
    if (PairingIsCollector(object))
        faces = KernelFacesOfCollector(object);
    else if (PairingIsSolidBody(object))
        faces = MoldingFacesOfBody(object);
    bool first = true;
    for (tag_t face : faces) {
        tag_t surface = NULL_TAG;
        int kind = 0;
        if (QG_FACE_ask_surf(face, &surface) != 0 || QG_ENTITY_ask_class(surface, &kind) != 0 || kind != QG_CLASS_plane)
            return false;
        double p[3], n[3];
        QGP_FACE_GetMidFaceNormal(face, p, n);
        // The mid-face point is in kernel units, while the distance tolerance used to compare
        // planes and the datum points are in part units.
        for (double& v : p) v /= PairingScale();
        if (first) {
            for (int i = 0; i < 3; ++i) point[i] = p[i], normal[i] = n[i];
            first = false;
        } else if (!PLN3_is_coincident(point, normal, p, n, GetDistanceTolerance(), GetAngularTolerance())) {
            return false;
        }
    }
    return true;
}

// Tells whether an earlier pair already covers this one: the same datum path on a placement in the
// same plane. The check applies only when both limits have geometry, because then both ends are
// fixed by the limits and not by the extent of the placement. Without both limits coplanar
// placements stay separate pairs.
bool StiffenerBuilder::IsThisPairCoincidentWithPrevious(tag_t placement, tag_t path,
                                                        const StiffenerInputPairs& pairs) {
    if (!PairingIsDatumPlane(path)) return false;
    for (const StiffenerLimitBuilder* limit : {m_startLimit, m_endLimit})
        if (!limit || !limit->GetLimitGeometry() || !limit->GetLimitGeometry()->GetValue()) return false;
    double point[3], normal[3];
    if (!GetPlaneDefinition(placement, point, normal)) return false;
    for (const auto& pair : pairs) {
        if (pair.second != path) continue;
        double p[3], n[3];
        // An earlier placement that is not planar cannot match and is passed over, without ending
        // the search.
        if (GetPlaneDefinition(pair.first, p, n) &&
            PLN3_is_coincident(point, normal, p, n, GetDistanceTolerance(), GetAngularTolerance()))
            return true;
    }
    return false;
}

// ---- the dialog's path of the last pair ------------------------------------------------

tag_t StiffenerBuilder::LimitedCopyOfLoop(tag_t section) {
    // The maker trims the loop on curves it deletes when it goes: the copy
    // holds curves of its own, which go with the builder.
    Ship::StiffenerMaker maker;
    // The null placement and path mean that the maker gets only the builder's settings; the
    // section to work on is passed in the next call.
    PopulateMaker(NULL_TAG, NULL_TAG, &maker);
    const tag_t limited = maker.ApplyLimitGeometryToPathEnds(section, true);
    // The same tag coming back means that the limits changed nothing, so the curves are not the
    // maker's and a plain copy is enough.
    if (limited == section) return SC_section_copy(section);
    PairingLogForDeletion(limited);
    const tag_t copy = SC_section_copy(limited);
    std::map<tag_t, tag_t> copies;
    try {
        for (int e = 0; e < SC_section_ask_element_count(copy); ++e) {
            std::vector<tag_t> members = SC_section_ask_members(copy, e);
            for (tag_t& member : members) {
                // The map gives each source curve one copy, even if it occurs in several elements,
                // and keeps them joined to the same curve. The reference into the map stays valid
                // while other entries are added.
                tag_t& own = copies[member];
                if (!own) {
                    own = CopyOfCurve(member);
                    RememberTemporary(own);
                }
                member = own;
            }
            SC_section_replace_members(copy, e, members);
        }
    } catch (...) {
        PairingLogForDeletion(copy);
        throw;
    }
    tag_t start = NULL_TAG;
    double point[3];
    // The start still names a curve of the limited section, so it is moved to that curve's copy.
    // If the start is not among the copied members, the copy keeps the start it has.
    if (SC_section_ask_start(limited, &start, point) && copies.count(start))
        SC_section_set_start(copy, copies[start], point);
    return copy;
}

// Makes the section for the pair selected last and returns whether one was produced. *section is
// both input and output: a section passed in receives the loop, and null gets a new one.
// *referenceSet tells whether this call set the reference from the finished or the cut section.
// The sorted lists are rebuilt for the work and cleared again on the way out.
bool StiffenerBuilder::CreateSectionFromLastSelection(tag_t placement, tag_t path, tag_t* section,
                                                      bool* referenceSet) {
    bool set = false;
    if (referenceSet) *referenceSet = false;
    if (!section) ERROR_raise(kPairingSource, __LINE__, ERROR_NULL_PTR, nullptr);
    const tag_t given = *section;
    placement = PairingPrototypeOf(placement);
    path = PairingPrototypeOf(path);
    auto referenceUnset = [&] {
        Math::Vector3 reference{0, 0, 0};
        GetReferenceDirection(reference);
        return PairingLength(reference) <= kPairingTiny;
    };
    // Read before any sorting, because SortPathGeometry sets the reference itself when there is
    // none. The later step can then still take the reference from the section the caller receives.
    const bool unsetBefore = referenceUnset();
    const bool datumPath = PairingIsDatumPlane(path);
    bool produced = false;
    // Sections made on the way go when the call ends; a section made for
    // the caller goes too when the call fails.
    std::vector<tag_t> intermediate;
    auto dropMade = [&] {
        for (tag_t s : intermediate) PairingLogForDeletion(s);
        ClearSortedInputLists();
        // Only a section made during this call is dropped; one the caller passed in is left alone,
        // and the pointer is put back to its value at entry.
        if (*section != given) {
            PairingLogForDeletion(*section);
            *section = given;
        }
    };
    // The flip comes before the reference is read, and set records that it was done. Calling this
    // again for the same path would flip it a second time, so the later call is guarded by set.
    auto establish = [&](tag_t s) {
        if (datumPath && GetFlipPathDatum()) SC_section_reverse_first_loop(s);
        EstablishReferenceDirection(s);
        set = true;
    };
    try {
        if (datumPath) {
            SortPlacementGeometry();
            tag_t cutWith = placement;
            // A picked face is replaced by the sorted collector that holds it, so the datum cuts
            // the whole smooth group and not just the one face. If no collector holds it, the face
            // itself is cut.
            if (PairingIsFace(placement))
                for (tag_t sorted : m_sortedPlacementGeometry->GetObjects()) {
                    const std::vector<tag_t> faces =
                        PairingIsCollector(sorted) ? SC_ask_faces(sorted) : std::vector<tag_t>();
                    if (std::find(faces.begin(), faces.end(), placement) != faces.end()) {
                        cutWith = sorted;
                        break;
                    }
                }
            std::vector<tag_t> curves;
            tag_t cut = NULL_TAG;
            Ship::StiffenerMaker::IntersectPlaneWithPlacementGeom(path, cutWith, PairingValueOf(m_pathOffset),
                                                                  GetDistanceTolerance(), GetAngularTolerance(),
                                                                  &curves, true, &cut);
            if (cut) intermediate.push_back(cut);
            for (tag_t c : curves) RememberTemporary(c);
            produced = !curves.empty() && cut;
            if (produced) {
                tag_t loop = cut;
                if (IsNeedTrimOrExtend()) {
                    // The cut must run the reference direction before the limits are applied to
                    // its ends, so the direction is settled here first and not after the cloning
                    // as in the untrimmed case.
                    if (referenceUnset()) establish(cut);
                    MakeSectionDirectionConsistent(cut);
                    loop = LimitedCopyOfLoop(cut);
                    intermediate.push_back(loop);
                }
                CloneLoopSection(loop, 0, NULL_TAG, NULL_TAG, section);
            }
        } else {
            SortPathGeometry();
            for (tag_t sorted : m_sortedPathGeometry->GetObjects()) {
                if (!PairingIsSection(sorted)) continue;
                const std::vector<SC_loop> loops = SC_loop::AskLoops(sorted);
                // Sorted sections hold one loop each, so the first loop stands for the section.
                // The search stops at the first section made from the picked object; if none
                // matches, the result is false and *section stays as it was.
                if (loops.empty() || !LoopHolds(sorted, loops.front(), path)) continue;
                produced = true;
                if (!*section) {
                    const double tolerance = GetDistanceTolerance();
                    *section = SC_create_section();
                    SC_section_set_tolerances(*section, tolerance, 0.95 * tolerance, GetAngularTolerance());
                }
                tag_t loop = sorted;
                if (IsNeedTrimOrExtend()) {
                    loop = LimitedCopyOfLoop(sorted);
                    intermediate.push_back(loop);
                }
                CloneLoopSection(loop, 0, NULL_TAG, NULL_TAG, section);
                break;
            }
        }
        if (produced) {
            // Skipped when the trimming branch has already set the reference, or when one was set
            // before the call, so a direction chosen earlier is kept and the section is turned to
            // follow it.
            if (unsetBefore && !set) establish(*section);
            MakeSectionDirectionConsistent(*section);
        }
    } catch (Error::Exception&) {
        dropMade();
        throw;
    } catch (const std::exception& e) {
        // Other standard exceptions are wrapped in the module's error type after the cleanup. If
        // the error is not to be raised again it is reported, and the caller sees false with
        // *referenceSet still false.
        dropMade();
        Error::Exception held(kPairingSource, __LINE__, ERROR_INTERNAL, e.what());
        if (ERROR_should_be_reraised(held.askCode(), Error::KIND_NORMAL)) throw held;
        ERROR_report(held);
        return false;
    }
    for (tag_t s : intermediate) PairingLogForDeletion(s);
    ClearSortedInputLists();
    if (referenceSet) *referenceSet = set;
    return produced;
}

// ---- previews ----------------------------------------------------------------------

void StiffenerBuilder::PrepareMakerForPair(Ship::StiffenerMaker* maker, tag_t placement, tag_t path) {
    maker->ResetDerivedData();
    maker->SetPlacementGeometry(placement);
    maker->SetPathGeometry(path);
    Math::Vector3 reference{0, 0, 0};
    GetReferenceDirection(reference);
    bool flip = false;
    if (PairingIsDatumPlane(path) && PairingLength(reference) > kPairingTiny) {
        // A datum path has no direction of its own, so the maker's derived one is compared with
        // the reference. Reference (1,0,0) and derived (-1,0,0) give -1, and the path is flipped.
        // Without a reference the flip stays off.
        const Math::Vector3 derived = GetMakerDerivedPathDirection(placement, path);
        flip = reference.x * derived.x + reference.y * derived.y + reference.z * derived.z < -kPairingTiny;
    }
    maker->SetFlipPathDatum(flip);
    if (PairingIsSection(path)) {
        const std::vector<SC_loop> loops = SC_loop::AskLoops(path);
        if (!loops.empty()) {
            double start[3], end[3], startDir[3], endDir[3];
            loops[0].AskStartAndEndPoints(start, end);
            loops[0].AskStartAndEndDirections(startDir, endDir);
            // The sorting has already turned the section to the reference direction, so its own
            // start direction and point are handed on; they fit this path better than those of the
            // first loop.
            maker->SetReferenceDir(Math::Vector3{startDir[0], startDir[1], startDir[2]});
            maker->SetReferencePoint(Math::Point3{start[0], start[1], start[2]});
        }
    }
}

// Runs the whole chain for both previews: sort the placements, sort the paths, pair them, then
// call build once per pair. The order matters, as pairing reads both sorted lists. The sorted
// lists are left filled for the caller to clear. line lets a raised error point at the calling
// preview method.
void StiffenerBuilder::PreviewPairs(int line, const std::function<void(Ship::StiffenerMaker&)>& build) {
    StiffenerInputPairs pairs;
    SortPlacementGeometry();
    SortPathGeometry();
    FindAllInputPairs(pairs);
    // Finding no pair is an error only when both placements and paths are selected, which means
    // that they do not meet. An incomplete selection simply gives no preview.
    if (pairs.empty() && m_placementGeometry && m_placementGeometry->GetSize() > 0 && m_pathGeometry &&
        m_pathGeometry->GetSize() > 0)
        ERROR_raise(kPairingSource, line, kPairingNoPairs, nullptr);
    if (pairs.empty()) return;
    // One maker serves all pairs: the general settings are filled in once, and PrepareMakerForPair
    // changes only what depends on the pair.
    Ship::StiffenerMaker maker;
    PopulateMaker(NULL_TAG, NULL_TAG, &maker);
    for (const auto& pair : pairs) {
        PrepareMakerForPair(&maker, pair.first, pair.second);
        build(maker);
    }
}

// Returns one kernel body per pair in an array allocated with SM_alloc, which the caller takes
// over. In wireframe mode, or without pairs, the count is 0 and the array null.
void StiffenerBuilder::PreviewBody(int* count, int** bodies) {
    if (!count || !bodies) return;
    *count = 0;
    *bodies = nullptr;
    if (GetWireframePreview()) return;
    std::vector<int> made;
    try {
        PreviewPairs(__LINE__, [&](Ship::StiffenerMaker& maker) {
            // The body is recorded before the end cuts are applied, so that an error in the cuts
            // still finds it in the list and deletes it.
            made.push_back(maker.CreateQgBody());
            ApplyEndCutsToPreviewBody(static_cast<int>(made.back()));
        });
    } catch (Error::Exception& e) {
        ClearSortedInputLists();
        DeleteKernel(std::vector<tag_t>(made.begin(), made.end()));
        e.SetLocation(kPairingSource, __LINE__);
        throw;
    }
    ClearSortedInputLists();
    if (made.empty()) return;
    *bodies = static_cast<int*>(SM_alloc(made.size() * sizeof(int)));
    for (std::size_t i = 0; i < made.size(); ++i) (*bodies)[i] = made[i];
    *count = static_cast<int>(made.size());
}

// The counterpart of PreviewBody for wireframe mode: for a given setting only one of the two gives
// output, so both may be called in turn. The caller takes over the array here as well.
void StiffenerBuilder::PreviewWireframe(int* count, unsigned** curves) {
    if (!count || !curves) return;
    *count = 0;
    *curves = nullptr;
    if (!GetWireframePreview()) return;
    std::vector<tag_t> made;
    try {
        // The maker appends to made directly, so curves finished before an error are known to the
        // handler below. They are objects of the host, not kernel entities, and so are deleted one
        // by one through the object manager.
        PreviewPairs(__LINE__, [&](Ship::StiffenerMaker& maker) { maker.CreateWireframePreview(made); });
    } catch (Error::Exception& e) {
        ClearSortedInputLists();
        for (tag_t c : made)
            if (OM::Object* o = OM::TAG_ask_pointer_of_tag(c)) OM_delete_object(o);
        e.SetLocation(kPairingSource, __LINE__);
        throw;
    }
    ClearSortedInputLists();
    if (made.empty()) return;
    *curves = static_cast<unsigned*>(SM_alloc(made.size() * sizeof(unsigned)));
    for (std::size_t i = 0; i < made.size(); ++i) (*curves)[i] = made[i];
    *count = static_cast<int>(made.size());
}

// The end faces of a preview body carry the end they stand at; the faces
// round an end carry their role in the cross section. The end-cut builders
// cut the body in place, the start end first; a cut at one end may rebuild
// the body's faces, so the other end is looked for again afterwards.
void StiffenerBuilder::ApplyEndCutsToPreviewBody(int qgBody) {
    const tag_t body = static_cast<tag_t>(qgBody);
    // Looks the face up by its label on each call instead of keeping the tags, as the first cut
    // may replace the faces. Label 1 is the start end and 2 the other end; the first face with the
    // label wins.
    auto endFace = [body](int end) {
        for (tag_t face : Ship::Kernel::BodyFaces(body)) {
            int label = 0;
            if (Ship::StiffenerMaker::GetStiffenerQgAttr(face, Ship::StiffenerMaker::kLabel, label) && label == end)
                return face;
        }
        return NULL_TAG;
    };
    // A body without faces, or with neither end labelled, cannot be cut and raises an error. One
    // labelled end is enough to go on, and the other is skipped in the loop.
    if (Ship::Kernel::BodyFaces(body).empty() || (!endFace(1) && !endFace(2)))
        ERROR_raise(kPairingSource, __LINE__, kCannotApplyEndCuts, nullptr);
    for (int end : {1, 2}) {
        const tag_t face = endFace(end);
        if (!face) continue;
        tag_t base = NULL_TAG, molding = NULL_TAG, opposing = NULL_TAG, shear = NULL_TAG;
        // The faces sharing an edge with the end face are sorted by the role stored on them. Where
        // several carry the same role, the last one met is kept.
        for (tag_t edge : Ship::Kernel::FaceEdges(face))
            for (tag_t neighbour : Ship::Kernel::EdgeFaces(edge)) {
                if (neighbour == face) continue;
                int role = 0, curve = 0;
                if (Ship::StiffenerMaker::GetStiffenerQgAttr(neighbour, Ship::StiffenerMaker::kSectionRole, role)) {
                    if (role == Ship::StiffenerMaker::kMoldingLine) molding = neighbour;
                    if (role == Ship::StiffenerMaker::kOpposingMoldingLine) opposing = neighbour;
                    if (role == Ship::StiffenerMaker::kBaseLine) base = neighbour;
                }
                // The shear face is recognised differently: its attribute holds the tag of the
                // sketch curve it came from, and that curve must be marked as the SHEAR axis.
                if (Ship::StiffenerMaker::GetStiffenerQgAttr(neighbour, Ship::StiffenerMaker::kSketchCurve, curve) &&
                    curve && Ship::SHIP_UTILS_HasAttributeValue(static_cast<tag_t>(curve), "MK_AXIS", "SHEAR", false))
                    shear = neighbour;
            }
        // A section without a marked shear axis uses the molding line face instead, which is why
        // shear is not among the faces required on the next line.
        if (!shear) shear = molding;
        if (!base || !molding || !opposing) continue;
        // The end builder is used only at end 2 of a two-sided cut; otherwise the start builder
        // cuts both ends. A null builder leaves that end uncut.
        EndCutBuilder* builder =
            end == 2 && GetEndcutType() == JA_STIFFENER_BUILDER_EndCutTypes_TwoSided ? m_endEndCut : m_startEndCut;
        if (builder)
            builder->QGPreviewBody(static_cast<int>(face), static_cast<int>(base), static_cast<int>(shear),
                                   static_cast<int>(molding), static_cast<int>(opposing));
    }
}

}  // namespace ShipJA
}  // namespace Vemo
