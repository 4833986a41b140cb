// The cutting-side faces builder: which of the two large faces of each plate
// of the work part is worked from. Stiffeners and plates attached to one side
// decide; a plate nothing decides takes the side that runs smoothly on from,
// or lies in the plane of, a side already chosen, and finally its larger
// side. The commit stamps the chosen faces and their opposite faces; it makes
// no object.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_CuttingSideFacesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_PmanAccessors.h"
#include "ship/no/ind/core/Ship_UtilsSolids.h"
#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_body_reduction.h"
#include "ship/no/ind/core/ship_output_curves.h"
#include "ship/no/ind/core/ship_utils_cutting_face.h"
#include "ship/no/ind/core/ship_utils_extremes.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/marking/MarkingLine_body_search.h"
#include "ship/no/ind/marking/Ship_MarkingLineDesignData_marks.h"
#include "ship/no/ind/marking/Ship_MarkingLineDesign_run.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/exp_formula.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/kernel_qgp.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/occurrence.h"
#include "vemo/om_attribute.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/progress.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace K = Vemo::Ship::Kernel;

namespace Vemo {
namespace ShipJA {

namespace {

const char* const kSource = __FILE__;
const char* const kMarkName = "Identify Cutting Side";

// The builder holds its plate list as an untyped pointer, and the code here reaches the vector
// through this cast. Null stays null.
std::vector<tag_t>* plateList(void* held) { return static_cast<std::vector<tag_t>*>(held); }

// The layer is asked of the prototype, so all occurrences of one body pass or fail together.
// Layers 1 and 256 pass, 0 and 257 do not.
bool onModelLayer(tag_t body) {
    const int layer = PART_ask_layer(K::Prototype(body));
    return layer >= 1 && layer <= 256;
}

// Goes from the face to its prototype, to that one's host body and to the kernel body. Faces of
// two occurrences of one body thus lead to the same kernel body, which is what the list lookups
// compare. A missing step gives null.
tag_t kernelBodyOfFace(tag_t face) {
    const tag_t body = face ? TOPOL_ask_body(K::Prototype(face)) : NULL_TAG;
    return body ? K::Of(body) : NULL_TAG;
}

// Position in the list of the body whose kernel body is `kernelBody`; -1 when none.
int FindPosition(tag_t kernelBody, const std::vector<tag_t>& bodies) {
    // Without this check a face that has no kernel body would match the first listed body that has
    // none either.
    if (!kernelBody) return -1;
    for (size_t i = 0; i < bodies.size(); ++i)
        if (K::Of(bodies[i]) == kernelBody) return static_cast<int>(i);
    return -1;
}

// Takes the body of the face out of the list: true when it was there.
bool RemoveFaceBody(tag_t face, std::vector<tag_t>& bodies) {
    const int at = FindPosition(kernelBodyOfFace(face), bodies);
    if (at < 0) return false;
    bodies.erase(bodies.begin() + at);
    return true;
}

void RemoveBodies(const std::vector<tag_t>& decided, std::vector<tag_t>& bodies) {
    for (tag_t body : decided) {
        // Looked up anew for each body, because every erase shifts the positions behind it.
        const int at = FindPosition(K::Of(body), bodies);
        if (at >= 0) bodies.erase(bodies.begin() + at);
    }
}

// The host faces opposite the faces (faces without one are skipped).
std::vector<tag_t> GetOppositeFaces(const std::vector<tag_t>& faces) {
    // The result can be shorter than the input, so the two lists must not be paired by index.
    std::vector<tag_t> opposite;
    for (tag_t face : faces) {
        const tag_t kernelOpposite = SHIP_UTILS_getOppositeFace(K::Of(face));
        if (const tag_t host = K::HostOf(kernelOpposite)) opposite.push_back(host);
    }
    return opposite;
}

bool contains(const std::vector<tag_t>& list, tag_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

void append(std::vector<tag_t>& to, const std::vector<tag_t>& from) { to.insert(to.end(), from.begin(), from.end()); }

// One progress bar for a run; a failed run destroys it, a finished one deletes it.
class Progress {
public:
    Progress() : m_bar(ProgressBar::Create()) {}
    ~Progress() { Destroy(); }
    void Step(const char* text, int position, int total) {
        if (m_bar) m_bar->Update(text, 0, total, position);
    }
    // Finish and Destroy both clear the pointer, so the destructor does nothing after a finished
    // run. A bar that could not be created is null and every step passes it by.
    void Finish() {
        if (m_bar) ProgressBar::Delete(m_bar);
        m_bar = nullptr;
    }
    void Destroy() {
        if (m_bar) ProgressBar::Destroy(m_bar);
        m_bar = nullptr;
    }

private:
    ProgressBar* m_bar = nullptr;
};

// Kernel bodies moved into assembly position for one stage, moved back when
// the stage ends on any path; copies for further occurrences deleted then.
class PlacedBodies {
public:
    // The tolerance is in kernel units; callers convert their part-unit distance first.
    explicit PlacedBodies(double kernelTolerance) : m_tolerance(kernelTolerance) {}
    ~PlacedBodies() {
        // A failure is noted here and not passed on, because an exception leaving a destructor
        // would end the program.
        try {
            Release();
        } catch (Error::Exception& e) {
            ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
        }
    }
    // Records the body's kernel body, moved where the work part sees it the
    // first time it is met; a further occurrence of the same kernel body gets
    // a copy placed there. A body that cannot be moved or copied stays where
    // it is (noted).
    void Add(tag_t body) {
        const tag_t kernel = K::Of(body);
        if (!kernel) return;
        auto found = m_placed.find(kernel);
        if (found == m_placed.end()) {
            m_firstOf.emplace(kernel, body);
            try {
                m_placed.emplace(kernel, std::make_unique<Ship::MarkingRun::PlacedBody>(body, m_tolerance));
            } catch (Error::Exception& e) {
                ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
                // The null entry keeps the kernel body in the list that Kernels gives, so it still
                // takes part as an attachment from where it stands.
                m_placed.emplace(kernel, nullptr);
            }
            return;
        }
        // The same occurrence may be added twice. With plates A and B on one kernel body, the
        // automatic run first adds only A; the attachment stage then adds both, A returns here and
        // B gets a copy.
        if (m_firstOf.at(kernel) == body) return;
        try {
            // The copy is made from the body in its own coordinates, then
            // the first occurrence goes back where the assembly places it.
            std::unique_ptr<Ship::MarkingRun::PlacedBody>& first = found->second;
            const bool moved = first && first->Moved();
            if (moved) {
                first->Restore();
                first.reset();
            }
            tag_t copy = NULL_TAG;
            // The error is held back until the first occurrence has been placed again. Thrown at
            // once, it would leave that body in its own coordinates for the rest of the stage.
            std::exception_ptr failure;
            try {
                copy = Ship::MarkSteps::CopyBodyInWorkPart(body);
            } catch (...) {
                failure = std::current_exception();
            }
            if (moved) first = std::make_unique<Ship::MarkingRun::PlacedBody>(m_firstOf.at(kernel), m_tolerance);
            if (failure) std::rethrow_exception(failure);
            if (copy) m_copies.push_back(copy);
        } catch (Error::Exception& e) {
            ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
        }
    }
    const std::vector<tag_t>& Copies() const { return m_copies; }
    std::set<tag_t> Kernels() const {
        std::set<tag_t> out;
        for (const auto& [kernel, placed] : m_placed) out.insert(kernel);
        return out;
    }
    void ReleaseCopies() {
        if (m_copies.empty()) return;
        std::vector<tag_t> copies;
        // The list is emptied before the delete, so a delete that fails is not repeated by the
        // destructor.
        copies.swap(m_copies);
        QG_ENTITY_delete(static_cast<int>(copies.size()), copies.data());
    }
    // Stages call this themselves so that a failure goes up to them. The destructor's later call
    // then finds both containers empty and does nothing.
    void Release() {
        ReleaseCopies();
        std::map<tag_t, std::unique_ptr<Ship::MarkingRun::PlacedBody>> placed;
        placed.swap(m_placed);
        for (auto& [kernel, body] : placed)
            if (body) body->Restore();
    }

private:
    double m_tolerance;
    std::map<tag_t, std::unique_ptr<Ship::MarkingRun::PlacedBody>> m_placed;
    std::map<tag_t, tag_t> m_firstOf;
    std::vector<tag_t> m_copies;
};

// The working data of one automatic run.
struct AutomaticRun {
    // Distance tolerance in part units; the box checks and the placing of bodies need it converted
    // to kernel units.
    double dist = 0.0;
    // Sine of the angular tolerance, not the angle itself.
    double sinA = 0.0;
    std::vector<tag_t> bodies;     // plates still undecided
    std::vector<tag_t> result;     // host faces chosen, in order
    std::vector<tag_t> decided;    // faces chosen by attachments
    // Selected faces with their tangent neighbours, kept apart from the result as references for
    // the tangent and coplanar stages.
    std::vector<tag_t> selectedTangent;
    // This list and the next run in step: index k means the same plate in both. Settled plates are
    // emptied, not erased, so that the indexes hold.
    std::vector<std::vector<tag_t>> groups;     // an undecided plate's default side
    std::vector<std::vector<tag_t>> opposites;  // the faces opposite that side
    Progress progress;

    // Settles plate k. Both lists are emptied so that later passes skip it, and the face serves
    // only to find the plate to take out of the undecided bodies.
    void Choose(size_t k, const std::vector<tag_t>& side, tag_t face) {
        append(result, side);
        groups[k].clear();
        opposites[k].clear();
        RemoveFaceBody(face, bodies);
    }
};

void GetSelectedTangentFaces(AutomaticRun& run, const std::vector<tag_t>& selected) {
    int done = 0;
    for (tag_t face : selected) {
        Ship::RaiseIfAborted(kSource);
        run.progress.Step("Getting Selected Tangent Faces", ++done, static_cast<int>(selected.size()));
        // The face already came in with an earlier selection. If F1 and F2 are tangent and both
        // selected, F1 brings in the two of them and F2 is skipped, which avoids duplicates in the
        // result.
        if (contains(run.result, face)) continue;
        std::vector<tag_t> hosts, kernels;
        Ship::Utils::CollectTangentFaces(face, run.dist, run.sinA, hosts, kernels);
        append(run.result, hosts);
        // A plate with a selected face leaves the undecided list here, so the attachments no
        // longer get to judge it.
        RemoveFaceBody(face, run.bodies);
    }
    // The copy has to be taken now, while the result holds nothing but selected and tangent faces;
    // the later stages append to the same list.
    run.selectedTangent = run.result;
}

void ProcessMaximumAttachments(AutomaticRun& run, PlacedBodies& plates, const std::vector<tag_t>& plateBodies,
                               double gap) {
    if (run.bodies.empty()) return;
    // Stiffeners are sought from the root part of the assembly, so those in other components count
    // as attachments too. The work part stands in when there is no root.
    PART_part* root = CONTEXT_ask_user_root_part_p();
    if (!root) root = CONTEXT_ask_work_part();
    std::vector<tag_t> stiffeners;
    Ship::GetStiffenerBodies(0, root ? OM_ask_object_tag(root) : NULL_TAG, &stiffeners, nullptr);
    const int total = static_cast<int>(stiffeners.size() + plateBodies.size() + run.bodies.size());
    int done = 0;

    // A part placed more than once stands at every place: its further
    // occurrences are copies.
    PlacedBodies attachments(run.dist * Ship::Units::PartToKernel());
    // Removes the copies of plates when this stage ends on any path. The plates themselves stay
    // placed, because the tangent and coplanar stages still measure them in assembly position.
    struct CopiesOfPlates {
        PlacedBodies& plates;
        ~CopiesOfPlates() {
            try {
                plates.ReleaseCopies();
            } catch (Error::Exception& e) {
                ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
            }
        }
    } plateCopies{plates};
    for (tag_t body : stiffeners) {
        Ship::RaiseIfAborted(kSource);
        run.progress.Step("Getting Maximum Attachments", ++done, total);
        if (onModelLayer(body)) attachments.Add(body);
    }
    for (tag_t body : plateBodies) {
        Ship::RaiseIfAborted(kSource);
        run.progress.Step("Getting Maximum Attachments", ++done, total);
        if (onModelLayer(body)) plates.Add(body);
    }
    std::vector<tag_t> attached = attachments.Copies();
    append(attached, plates.Copies());
    // A set, so that a kernel body recorded both as a stiffener and as a plate is handed over
    // once.
    std::set<tag_t> recorded = attachments.Kernels();
    for (tag_t kernel : plates.Kernels()) recorded.insert(kernel);
    attached.insert(attached.end(), recorded.begin(), recorded.end());

    // Collected first and removed after the loop, since erasing from the list being walked would
    // invalidate the loop's iterators.
    std::vector<tag_t> decidedBodies;
    for (tag_t body : run.bodies) {
        Ship::RaiseIfAborted(kSource);
        run.progress.Step("Getting Maximum Attachments", ++done, total);
        std::vector<tag_t> faces;
        const bool decided = Ship::Utils::FindMainFaceGroups(body, attached, gap, run.dist, run.sinA, faces);
        // A plate without main faces gets no group, and as the later stages work through the
        // groups, none of them gives it a side.
        if (faces.empty()) continue;
        if (decided) {
            append(run.decided, faces);
            append(run.result, faces);
            decidedBodies.push_back(body);
        } else {
            // Undecided: the returned faces become the plate's default side, which the orphan
            // stage takes if no tangent or coplanar reference speaks for either side.
            run.groups.push_back(faces);
            run.opposites.push_back(GetOppositeFaces(faces));
        }
    }
    RemoveBodies(decidedBodies, run.bodies);
    // Released by hand so that a failure to move the bodies back goes up; the destructor would
    // only note it.
    attachments.Release();
}

// The references come by value because the pass extends them: faces chosen for one plate can lead
// to the next. If plate 0 is tangent to a reference and plate 1 only to plate 0, both are settled
// in one pass. The groups are walked once, so such a chain is followed in list order.
void TangentPass(AutomaticRun& run, std::vector<tag_t> references, double gap, double threshold, const char* text) {
    if (references.empty()) return;
    for (size_t k = 0; k < run.groups.size() && !run.bodies.empty(); ++k) {
        Ship::RaiseIfAborted(kSource);
        run.progress.Step(text, static_cast<int>(k + 1), static_cast<int>(run.groups.size()));
        if (run.groups[k].empty()) continue;
        const tag_t body = TOPOL_ask_body(K::Prototype(run.groups[k].front()));
        const tag_t face =
            Ship::Utils::FindTangentFace(body, references, run.dist, gap, threshold, 33, 0.0, true);
        if (!face) continue;
        std::vector<tag_t> side;
        // The face found tells which side runs on from the references, and that whole side is
        // taken. A face on neither side, such as an edge face, leaves the plate undecided.
        if (contains(run.groups[k], face)) side = run.groups[k];
        else if (contains(run.opposites[k], face)) side = run.opposites[k];
        else continue;
        for (tag_t f : side)
            if (const tag_t kernel = K::Of(f)) references.push_back(kernel);
        run.Choose(k, side, face);
    }
}

std::vector<tag_t> kernelsOf(const std::vector<tag_t>& faces) {
    std::vector<tag_t> out;
    for (tag_t face : faces)
        if (const tag_t kernel = K::Of(face)) out.push_back(kernel);
    return out;
}

// Sides decided by attachments are tried first and the selected ones then serve the plates still
// left. The second pass starts from the selected faces alone; what the first one added to its
// references is not carried over.
void ProcessTangentFaces(AutomaticRun& run, double gap, double threshold) {
    if (run.bodies.empty()) return;
    TangentPass(run, kernelsOf(run.decided), gap, threshold, "Getting Tangent Attachment Faces");
    if (!run.bodies.empty())
        TangentPass(run, kernelsOf(run.selectedTangent), gap, threshold, "Getting Tangent Selected Faces");
}

// False when the face has no kernel face or the query reports a nonzero code; the normal must not
// be used then. The point is asked for only because the call gives both.
bool midNormal(tag_t face, double normal[3]) {
    double point[3];
    const tag_t kernel = K::Of(face);
    return kernel && QGP_FACE_GetMidFaceNormal(kernel, point, normal) == 0;
}

// The first face of the list coplanar with the box's plane whose normal
// agrees with `normal`; 0 when none.
tag_t coplanarFace(const std::vector<tag_t>& faces, const QG_NABOX_t& box, double tolK, const double normal[3]) {
    for (tag_t face : faces) {
        // The check works on a copy, so the reference's box stays the same for every face tested,
        // whatever the call writes to it.
        QG_NABOX_t test = box;
        if (!SHIP_UTILS_is_flat_in_box(K::Of(face), tolK, false, &test)) continue;
        double n[3];
        if (!midNormal(face, n)) continue;
        // The sign tells the two sides of a plate apart: with a reference normal of (0,0,1), a
        // face with (0,0,1) gives 1 and passes, while one with (0,0,-1) gives -1 and does not. The
        // small bound also rejects square normals.
        if (normal[0] * n[0] + normal[1] * n[1] + normal[2] * n[2] >= 1e-10) return face;
    }
    return NULL_TAG;
}

void GetCoplanarFacesByBox(AutomaticRun& run, const QG_NABOX_t& box, double tolK, const double normal[3]) {
    // The loop goes on after a hit, as several plates can lie in the plane of one reference. The
    // default side is tried before its opposite, and settled plates have both lists empty.
    for (size_t k = 0; k < run.groups.size(); ++k) {
        if (run.groups[k].empty() && run.opposites[k].empty()) continue;
        if (const tag_t face = coplanarFace(run.groups[k], box, tolK, normal)) {
            run.Choose(k, std::vector<tag_t>(run.groups[k]), face);
        } else if (const tag_t other = coplanarFace(run.opposites[k], box, tolK, normal)) {
            run.Choose(k, std::vector<tag_t>(run.opposites[k]), other);
        }
    }
}

void ProcessCoplanarFaces(AutomaticRun& run) {
    if (run.bodies.empty()) return;
    const double tolK = run.dist * Ship::Units::PartToKernel();
    // The references are fixed for this stage. Faces chosen here go to the result alone and,
    // unlike in the tangent pass, do not become references themselves.
    const std::vector<tag_t> decided = run.decided, selected = run.selectedTangent;
    const int total = static_cast<int>(decided.size() + selected.size());
    int done = 0;
    auto from = [&](tag_t reference) {
        Ship::RaiseIfAborted(kSource);
        run.progress.Step("Getting Coplanar Faces", ++done, total);
        QG_NABOX_t box{};
        // A curved reference does not fit a flat box and is skipped, as it has no plane to share.
        if (!SHIP_UTILS_is_flat_in_box(K::Of(reference), tolK, true, &box)) return;
        double normal[3];
        if (!midNormal(reference, normal)) return;
        GetCoplanarFacesByBox(run, box, tolK, normal);
    };
    // Attachment faces go first, so where both kinds of reference would fit a plate, the
    // attachment settles it and its emptied lists keep the selected faces from choosing again.
    for (tag_t face : decided) from(face);
    for (tag_t face : selected) {
        if (run.bodies.empty()) break;
        from(face);
    }
}

void ProcessOrphans(AutomaticRun& run) {
    for (size_t k = 0; k < run.groups.size() && !run.bodies.empty(); ++k) {
        Ship::RaiseIfAborted(kSource);
        run.progress.Step("Getting Largest Area Faces", static_cast<int>(k + 1), static_cast<int>(run.groups.size()));
        if (run.groups[k].empty()) continue;
        // The removal succeeds only while the plate is still undecided, so its default side is
        // appended at most once.
        if (RemoveFaceBody(run.groups[k].front(), run.bodies)) append(run.result, run.groups[k]);
    }
}

}  // namespace

void CuttingSideFacesBuilder::InitCreate(PART_part* part) {
    init_builder(part);
    const tag_t partTag = part ? OM_ask_object_tag(part) : NULL_TAG;
    const tag_t collector = SC_create_face_collector();
    OM::SetReferencedSubObject(this, m_cuttingSideFacesAttId, static_cast<OM::Object*>(TAG_ask_pointer_of_tag(collector)));
    OM::SetReferencedSubObject(
        this, m_tangentFaceThresholdAttId,
        EXP_create_sys_exp_with_units_all_errors(partTag, "15.0",
                                                 UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE)));
    OM::SetReferencedSubObject(
        this, m_weldGapThresholdAttId,
        EXP_create_sys_exp_with_units_all_errors(partTag, "0.0",
                                                 UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
    SetDistanceTolerance(TOLER_ask_distance_tol());
    std::vector<tag_t> bodies;
    MarkingLine_CollectBodies(partTag, SHIP_BODY_TYPE_PLATE, true, 0, 0, bodies);
    // The list is allocated here and deleted in implement_destroy. Bodies that are no occurrences
    // count as well, so plates modelled in the work part itself are included.
    SetPlateBodies(new std::vector<tag_t>(Ship::ReduceBodyVector(0, 19, nullptr, bodies)));
}

void CuttingSideFacesBuilder::implement_destroy() {
    delete plateList(m_plateBodies);
    // Cleared so that PlateBodies falls back to its empty list and a second call deletes nothing.
    m_plateBodies = nullptr;
}

char* CuttingSideFacesBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.CuttingSideFacesBuilder");
}

tag_t CuttingSideFacesBuilder::GetCuttingSideFaces() const {
    return m_cuttingSideFaces ? OM_ask_object_tag(m_cuttingSideFaces) : NULL_TAG;
}

const std::vector<tag_t>& CuttingSideFacesBuilder::PlateBodies() const {
    // Static because a reference is returned, which must outlive the call when the builder has no
    // list.
    static const std::vector<tag_t> none;
    return m_plateBodies ? *plateList(m_plateBodies) : none;
}

int CuttingSideFacesBuilder::validate_nothrow() {
    // Lets rounding noise through: -1e-12 counts as zero, -0.001 is an error. A missing threshold
    // expression is not checked, and the automatic run takes it as 0.
    const double margin = 1e-10;
    if (m_distanceTolerance < -margin) return MODL_ERR_DISTANCE_TOLERANCE;
    if (m_tangentFaceThreshold && EXP_ask_value_of_exp(m_tangentFaceThreshold) < -margin)
        return MODL_ERR_ANGLE_TOLERANCE;
    if (m_weldGapThreshold && EXP_ask_value_of_exp(m_weldGapThreshold) < -margin) return MODL_ERR_WELD_GAP_TOLERANCE;
    // Only these two types depend on a selection. The automatic run also reads the collector, but
    // an empty one merely gives it no selected faces.
    if (GetType() == JA_CUTTING_SIDE_FACES_BUILDER_types_Manual ||
        GetType() == JA_CUTTING_SIDE_FACES_BUILDER_types_Reverse) {
        const tag_t collector = GetCuttingSideFaces();
        if (!collector) return FEATURE_ERR_NOT_OF_CLASS;
        if (SC_ask_faces(collector).empty()) return MODL_ERR_GUIDE_NO_FACE;
    }
    return 0;
}

tag_t CuttingSideFacesBuilder::commit() {
    // Bad input fails before anything is stamped, also for a caller that
    // commits without validating first.
    if (const int code = validate_nothrow()) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    std::vector<tag_t> faces;
    // All faces are found before the first is stamped, so the reverse type reads the "MK_SIDE"
    // marks as they were before this commit.
    GetCuttingSideFaces(faces);
    AssignAttributes(faces);
    UPDATE_do_update();
    return NULL_TAG;
}

bool CuttingSideFacesBuilder::IsOnValidPlateBody(tag_t face) const {
    const tag_t kernel = kernelBodyOfFace(face);
    return kernel && FindPosition(kernel, PlateBodies()) >= 0;
}

void CuttingSideFacesBuilder::GetCuttingSideFaces(std::vector<tag_t>& faces) {
    switch (GetType()) {
        case JA_CUTTING_SIDE_FACES_BUILDER_types_Manual: GetManualFaces(faces); break;
        case JA_CUTTING_SIDE_FACES_BUILDER_types_Reverse: GetReverseFaces(faces); break;
        default: GetAutomaticFaces(faces); break;
    }
}

void CuttingSideFacesBuilder::GetManualFaces(std::vector<tag_t>& faces) const {
    const tag_t collector = GetCuttingSideFaces();
    if (!collector) return;
    for (tag_t face : SC_ask_faces(collector)) {
        // Faces on bodies outside the plate list are left out without an error. The match is by
        // kernel body, so a face picked on any occurrence of a listed plate counts.
        if (IsOnValidPlateBody(face)) faces.push_back(face);
        Ship::RaiseIfAborted(kSource);
    }
}

void CuttingSideFacesBuilder::GetReverseFaces(std::vector<tag_t>& faces) const {
    std::string name;
    Ship::PmanAccessors().GetString("PMAN_Ship_Manufacturing_Cutting_Face_Name", Ship::PmanAccessors::STRING_ANY,
                                    &name);
    std::vector<tag_t> selected;
    GetManualFaces(selected);
    for (tag_t face : selected) {
        // Only a selected face that already carries the configured name is turned over. Without a
        // configured name no face can qualify and the result is empty.
        if (name.empty() || !SHIP_UTILS_zantag_has_attribute_value(face, "MK_SIDE", name.c_str())) continue;
        const tag_t opposite = K::HostOf(SHIP_UTILS_getOppositeFace(K::Of(face)));
        if (opposite) faces.push_back(opposite);
    }
}

// The stages share one run and each takes the plates it settles out of the undecided bodies, so an
// earlier stage outranks a later one. The order is also needed for the data: the attachment stage
// creates the groups that the tangent, coplanar and orphan stages work through.
void CuttingSideFacesBuilder::GetAutomaticFaces(std::vector<tag_t>& out) {
    AutomaticRun run;
    run.dist = m_distanceTolerance;
    // Degrees become a sine: a tolerance of 0.5 gives about 0.0087.
    run.sinA = std::sin(TOLER_ask_angular_tol() * M_PI / 180.0);
    const double kernelTolerance = run.dist * Ship::Units::PartToKernel();
    {
        // Plates of other components are worked on where the assembly
        // places them; they go back when the decision is made, on any path.
        PlacedBodies plates(kernelTolerance);
        for (tag_t body : PlateBodies()) {
            // A further occurrence of a kernel body is left out here, so each plate is decided
            // once; the attachment stage still adds that occurrence as a possible neighbour.
            if (!onModelLayer(body) || FindPosition(K::Of(body), run.bodies) >= 0) continue;
            run.bodies.push_back(body);
            plates.Add(body);
        }
        std::vector<tag_t> selected;
        GetManualFaces(selected);
        GetSelectedTangentFaces(run, selected);
        ProcessMaximumAttachments(run, plates, PlateBodies(), m_weldGapThreshold ? EXP_ask_value_of_exp(m_weldGapThreshold) : 0.0);
        if (m_processTangent)
            ProcessTangentFaces(run, m_weldGapThreshold ? EXP_ask_value_of_exp(m_weldGapThreshold) : 0.0,
                                m_tangentFaceThreshold ? EXP_ask_value_of_exp(m_tangentFaceThreshold) : 0.0);
        if (m_processCoplanar) ProcessCoplanarFaces(run);
        ProcessOrphans(run);
        plates.Release();
    }
    run.progress.Finish();
    // Reversal is applied once, to the finished result, so the stages need not know of it. Faces
    // without an opposite drop out, and the output can then be shorter than the result.
    if (m_reverseSide) {
        append(out, GetOppositeFaces(run.result));
    } else {
        append(out, run.result);
    }
}

void CuttingSideFacesBuilder::AssignAttributes(const std::vector<tag_t>& faces) {
    Progress progress;
    int done = 0;
    for (tag_t face : faces) {
        // The part is loaded before the kernel face is asked for; a face that still has none is
        // passed over.
        SHIP_UTILS_loadPartOfObject(face);
        if (const tag_t kernel = K::Of(face)) SHIP_UTILS_SetCuttingFaceAttributes(kernel);
        // An abort leaves the faces before it stamped. The static run takes these back through its
        // undo mark.
        Ship::RaiseIfAborted(kSource);
        progress.Step("Attributing", ++done, static_cast<int>(faces.size()));
    }
    progress.Finish();
}

void CuttingSideFacesBuilder::GenerateCuttingSideFacesStatic(double distanceTolerance, double angleTolerance,
                                                             std::vector<tag_t>& faces) {
    // Emptied first and filled only at the very end, so a failed run or one without a work part
    // leaves no faces to the caller.
    faces.clear();
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) return;
    CuttingSideFacesBuilder* builder = CuttingSideFacesBuilderFactory::Create(work);
    if (!builder) return;
    // The tag is kept because an undo may replace or remove the object; the builder is looked up
    // by it again before it is destroyed.
    const tag_t builderTag = OM_ask_object_tag(builder);

    // Remembered because the run sets the modelling angle tolerance to the caller's value, which
    // must not outlast the run.
    const double angle = MODL_ask_angle_tolerance();
    const SM_mark_t memory = SM_set_mark();
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, kMarkName);
    if (mark <= 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Failed to set mark = code %d", mark);
        ERROR_note(__FILE__, __LINE__, mark, text);
    }
    // Holds the error until the tolerance, the undo mark, the builder and the memory have been
    // dealt with; it is thrown again after that.
    std::exception_ptr failure;
    std::vector<tag_t> found;
    try {
        MODL_set_angle_tolerance(angleTolerance);
        Ship::PmanAccessors pman;
        bool flag = false;
        // A setting is passed on only when the default could be read; otherwise the builder keeps
        // its own value. The same holds for the settings below.
        if (pman.GetLogical("PMAN_Ship_Manufacturing_Cutting_Reverse_Assignment", &flag)) builder->SetReverseSide(flag);
        if (pman.GetLogical("PMAN_Ship_Manufacturing_Cutting_Process_Coplanar_Faces", &flag))
            builder->SetProcessCoplanar(flag);
        if (pman.GetLogical("PMAN_Ship_Manufacturing_Cutting_Process_Tangent_Faces", &flag))
            builder->SetProcessTangent(flag);
        const tag_t partTag = OM_ask_object_tag(work);
        char text[64];
        double value = 0.0;
        if (pman.GetReal("PMAN_Ship_Manufacturing_Cutting_Tangent_Face_Threshold", Ship::PmanAccessors::REAL_ANY,
                         &value)) {
            // Expressions are edited as text, here with six decimals: 12.5 becomes "12.500000".
            std::snprintf(text, sizeof text, "%f", value);
            EXP_edit_exp(partTag, builder->GetTangentFaceThreshold(), text);
        }
        // The gap is a length, so there is one default for each unit system; the angle above needs
        // only one.
        const bool english = PART_ask_units(work) == PART_UNITS_ENGLISH;
        if (pman.GetReal(english ? "PMAN_Ship_Manufacturing_Cutting_Weld_Gap_Tolerance_EU"
                                 : "PMAN_Ship_Manufacturing_Cutting_Weld_Gap_Tolerance_MU",
                         Ship::PmanAccessors::REAL_ANY, &value)) {
            std::snprintf(text, sizeof text, "%f", value);
            EXP_edit_exp(partTag, builder->GetWeldGapThreshold(), text);
        }
        builder->SetDistanceTolerance(distanceTolerance);
        builder->SetType(JA_CUTTING_SIDE_FACES_BUILDER_types_Automatic);
        // The steps of a commit are called one by one here, because commit keeps the found faces
        // to itself and this caller wants them.
        builder->GetAutomaticFaces(found);
        builder->AssignAttributes(found);
        UPDATE_do_update();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        // Runs after success and failure alike. An error here is noted and not thrown, so that it
        // cannot hide the held one or skip the cleanup below.
        MODL_set_angle_tolerance(angle);
    } catch (Error::Exception& e) {
        ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
    }
    if (mark > 0) {
        // A failed run takes back every side it stamped: no plate keeps half
        // of its marks.
        if (failure) UNDO_ZAN_undo_to_mark(mark, kMarkName);
        UNDO_ZAN_delete_mark(mark, kMarkName);
    }
    // The builder goes after the mark is settled: an undo would bring back a
    // builder deleted under the mark together with the plate list it had
    // already freed.
    if (auto* left = dynamic_cast<CuttingSideFacesBuilder*>(TAG_ask_pointer_of_tag(builderTag)))
        JAX_destroy_builder(left);
    SM_free_to_mark(memory);
    if (failure) std::rethrow_exception(failure);
    append(faces, found);
}

}  // namespace ShipJA
}  // namespace Vemo
