// The marking-line design builder: one commit marks every plate of the ship.
// It settles the cutting sides, gathers the reference lines on them (lines
// on the chosen grid planes are made where missing), and gives the part of
// every plate component its marking-line design feature, new or refreshed;
// a marked component then shows the marked reference set.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_MarkingLineDesignBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_CuttingSideFacesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_PmanAccessors.h"
#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_body_reduction.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "ship/no/ind/marking/MarkingLineUtils_intersection.h"
#include "ship/no/ind/marking/MarkingLineUtils_services.h"
#include "ship/no/ind/marking/Ship_MarkingLineDesignData_marks.h"
#include "vemo/body_topology.h"
#include "vemo/commit_services.h"
#include "vemo/curve_eval.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/jam_host_interfaces.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/progress.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Marks the plates of a ship in one commit. commit_feature settles the cutting-side faces, then
// the reference lines for them, and picks one plate body per component; MarkPlate then refreshes
// or makes the feature of one component, which is the work occurrence meanwhile. Each plate has
// its own undo mark, so a plate that gets no marks is rolled back without touching the others.
// Editing a feature skips the plate loop and only writes the inputs back. Face cache, progress bar
// and work occurrence are shared by the run and put back whether it succeeds or fails.
const char* const kDesignSource = __FILE__;
const char* const kPlateMark = "MLCreate";
const char* const kReferenceSetMark = "Change Reference Set";
const char* const kProgressTitle = "Generating marking lines";
const char* const kCreateToken = "performance_Ship_MARKING_LINE_CreateFeature";
const double kDesignEps = 1e-10;

const int kNothingMarked = 3685052;
const int kNoPlates = 3685053;
const char* const kNothingMarkedText = "Input did not generate any marking lines.";
const char* const kNoPlatesText = "No plates with cutting side faces found. Input did not generate any marking lines.";

tag_t DesignTagOf(const OM::Object* o) { return o ? OM_ask_object_tag(o) : NULL_TAG; }
tag_t DesignPrototype(tag_t object) { return object && OCC_is_occurrence(object) ? OCC_ask_prototype(object) : object; }

bool IsLoadedForDesign(tag_t object) {
    PART_part* part = object ? PART_ask_part_of_object(object) : nullptr;
    return part && PART_is_fully_loaded(part);
}

std::string DesignCuttingFaceName() {
    std::string name;
    Ship::ReadCustomerDefault("PMAN_Ship_Manufacturing_Cutting_Face_Name", &name);
    return name;
}

// Lengths are compared first, because std::equal reads as many characters of b as a has; the casts
// keep negative char values out of std::tolower, which is not defined for them.
bool SameNameCaseBlind(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether some face of the body carries the cutting-side name, as its host
// attribute or as the kernel mark of its kernel face.
bool PlateHasCuttingSideFace(tag_t body, const std::string& name) {
    if (name.empty()) return false;
    for (tag_t face : BODY_ask_faces(DesignPrototype(body))) {
        UString value;
        if (Ship::SHIP_UTILS_GetAttributeValue(face, "MK_SIDE", &value) && value.str() == name) return true;
        const tag_t kernel = TOPOL_ask_kernel_entity(face);
        if (char* mark = kernel ? SHIP_UTILS_get_qg_attr_value(kernel, "RAREVIRE/MK_SIDE", 0) : nullptr) {
            // The mark is compared before SM_free releases its text, and released before either
            // way out.
            const bool same = name == mark;
            SM_free(mark);
            if (same) return true;
        }
    }
    return false;
}

// Whether the curve lies in the plane: its least distance to the plane
// (over its two ends and evenly spread points between) and the distances of
// both ends are within the tolerance.
bool CurveLiesInPlane(tag_t curve, tag_t plane, double tolerance) {
    double origin[3], normal[3];
    if (!DPLANE_ask(DesignPrototype(plane), origin, normal) && !PLANE_ask(DesignPrototype(plane), origin, normal)) return false;
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (length < kDesignEps) return false;
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(curve, &evaluator) || !evaluator) return false;
    double limits[2] = {0, 0};
    bool inPlane = false;
    if (!EVC_ask_curve_limits(evaluator, limits)) {
        // Dividing by the normal's length lets the normal have any length: with origin (0,0,0),
        // normal (0,0,2) and point (1,1,3) the product is 6 and the distance 6 / 2 = 3.
        auto distance = [&](double t) {
            double p[3];
            EVC_evaluate(evaluator, 0, t, p, nullptr);
            return std::fabs((p[0] - origin[0]) * normal[0] + (p[1] - origin[1]) * normal[1] +
                             (p[2] - origin[2]) * normal[2]) /
                   length;
        };
        const double start = distance(limits[0]), end = distance(limits[1]);
        double least = std::min(start, end);
        // Fifteen points split the parameter range into sixteen equal steps: for limits 0 and 8
        // they are at 0.5, 1.0 and so on up to 7.5.
        for (int i = 1; i < 16; ++i) least = std::min(least, distance(limits[0] + (limits[1] - limits[0]) * i / 16));
        // The small addition makes the strict comparisons work for a tolerance of 0: a distance of
        // 0 passes, as 0 < 1e-10.
        const double within = tolerance + kDesignEps;
        inPlane = least < within && start < within && end < within;
    }
    EVC_free(evaluator);
    return inPlane;
}

// The undo mark of one step; a mark the host refuses is noted and the step
// goes on without one.
int SetNotedMark(int visibility, const char* name) {
    const int mark = UNDO_ZAN_set_mark(visibility, name);
    if (mark <= 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Failed to set mark = code %d", mark);
        ERROR_note(kDesignSource, __LINE__, mark, text);
    }
    return mark;
}

// The component of the work occurrence shows the marked reference set. Never
// fails the commit: a failure is undone and noted.
void SwitchToMarkedReferenceSet() {
    const Ship::MarkingLineUtils::ReferenceSetNames& names = Ship::MarkingLineUtils::MarkingReferenceSetNames();
    // There is nothing to switch when no marked set is configured or when both names mean the same
    // set, as "Marked" and "MARKED" would.
    if (names.marked.empty() || SameNameCaseBlind(names.marked, names.marking)) return;
    const tag_t work = CONTEXT_ask_work_occ();
    // The reference set is changed in the parent assembly, so a work occurrence without a parent
    // is left as it is.
    const tag_t parent = work && OCC_is_part_occurrence(work) ? OCC_ask_part_occ(work) : NULL_TAG;
    PART_part* parentPart = parent ? OCC_ask_part_of_part_occ(parent) : nullptr;
    if (!parentPart) return;
    const SM_mark_t memory = SM_set_mark();
    const int mark = SetNotedMark(UNDO_ZAN_INVISIBLE, kReferenceSetMark);
    try {
        ReplaceComponentReferenceSet(DesignTagOf(parentPart), work, names.marked.c_str());
    } catch (Error::Exception& e) {
        if (mark > 0) UNDO_ZAN_undo_to_mark(mark, kReferenceSetMark);
        ERROR_note(kDesignSource, __LINE__, e.askCode(), e.what());
        e.Acknowledge();
    }
    if (mark > 0) UNDO_ZAN_delete_mark(mark, kReferenceSetMark);
    SM_free_to_mark(memory);
}

}  // namespace

// Raises when the interface is not there; SwitchToMarkedReferenceSet catches that and the marking
// goes on.
void ReplaceComponentReferenceSet(tag_t parentPart, tag_t component, const char* referenceSet) {
    auto* assembly = static_cast<JAM::ComponentAssembly_Interface*>(
        JAM::ClassInitializer::GetUnjournalledInterface("Assemblies.ComponentAssembly"));
    if (!assembly)
        ERROR_raise(kDesignSource, __LINE__, ERROR_INTERNAL, "The host offers no component assembly to change components with.");
    assembly->ReplaceReferenceSet(parentPart, component, referenceSet);
}

// Sets up a new builder from the customer defaults, or an edited one from its feature. The list
// for grid planes is made first in both cases, because ConvertFrecToBuilderData adds the stored
// planes to it and reads no planes without it.
void MarkingLineDesignBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    PART_part* part = init_feat_builder_in_owning_part(cm, record);
    {
        // The list is created in the partition of the owning part, or in the current one when
        // there is no part; the scope ends before the feature is read.
        OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
        OM::SetReferencedSubObject(this, m_gridPlanesAttId, SELECT_create_object_list());
    }
    if (record) {
        ConvertFrecToBuilderData(record);
        return;
    }
    Ship::PmanAccessors pman;
    double value = 0.0;
    if (pman.GetReal("PMAN_Ship_Manufacturing_Marking_Line_Angle_Tolerance", Ship::PmanAccessors::REAL_ANY, &value))
        SetAngleTolerance(value);
    PART_part* work = CONTEXT_ask_work_part();
    // The distance depends on the part's units, so its default is read under one of two names;
    // without a work part the _MU one is used.
    const bool english = work && PART_ask_units(work) == PART_UNITS_ENGLISH;
    if (pman.GetReal(english ? "PMAN_Ship_Manufacturing_Marking_Line_Tolerance_EU"
                             : "PMAN_Ship_Manufacturing_Marking_Line_Tolerance_MU",
                     Ship::PmanAccessors::REAL_ANY, &value))
        SetDistanceTolerance(value);
}

char* MarkingLineDesignBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.MarkingLineDesignBuilder");
}

// The exact class id is compared, which is what lets MarkPlate cast the parameters without a
// check.
bool MarkingLineDesignBuilder::IsMarkingLineFeature(const FEATURE_RECORD* record) {
    const FEATURE_PARMS* parms = record ? record->GetParms() : nullptr;
    return parms && parms->GetClassId() == Ship::MarkingLineDesignClassId;
}

// Loads the stored inputs. Planes come back as occurrences under the work occurrence where one
// exists, else as stored; TransferBuilderDataToParms turns them into prototypes again. Planes of
// parts not loaded are not listed, and that method keeps them in the feature.
void MarkingLineDesignBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    auto* parms = record ? dynamic_cast<Ship::MarkingLineDesign*>(record->GetParms()) : nullptr;
    if (!parms) return;
    SetDistanceTolerance(parms->GetDistanceTolerance());
    SetAngleTolerance(parms->GetAngleTolerance());
    SetUseExistingCuttingSideFace(parms->GetUseExistingCuttingSideFace());
    if (!m_gridPlanes) return;
    const tag_t work = CONTEXT_ask_work_occ();
    for (int i = 0; i < parms->GetNumGridPlanes(); ++i) {
        const tag_t plane = parms->GetGridPlanes(i);
        if (!plane || !IsLoadedForDesign(plane)) continue;
        const tag_t occurrence = work && OCC_is_part_occurrence(work) ? OCC_find_occurrence(work, plane) : NULL_TAG;
        m_gridPlanes->Add(occurrence ? occurrence : plane);
    }
}

// Writes the inputs into the feature. A null plateBody leaves the stored body reference alone,
// which is how an existing feature is refreshed; only a new one gets its body here.
void MarkingLineDesignBuilder::TransferBuilderDataToParms(Ship::MarkingLineDesign* parms, tag_t plateBody,
                                                          std::set<tag_t> referenceLines) {
    if (plateBody) {
        const tag_t bodyRef = BREF_ask_bref_of_eidbody(DesignPrototype(plateBody));
        if (!bodyRef)
            ERROR_raise(kDesignSource, __LINE__, ERROR_INVALID_ARGUMENT, "The plate body has no body reference.");
        parms->SetPlateBody(static_cast<BREF*>(TAG_ask_pointer_of_tag(bodyRef)));
    }
    parms->SetDistanceTolerance(m_distanceTolerance);
    parms->SetAngleTolerance(m_angleTolerance);
    parms->SetUseExistingCuttingSideFace(m_useExistingCuttingSideFace);

    // Grid planes: those still chosen stay where they are, planes no longer
    // chosen go, planes of parts not loaded are kept as they are, and newly
    // chosen planes come last.
    std::vector<tag_t> chosen;
    if (m_gridPlanes)
        for (tag_t plane : m_gridPlanes->GetObjects()) chosen.push_back(DesignPrototype(plane));
    std::vector<tag_t> planes;
    for (int i = 0; i < parms->GetNumGridPlanes(); ++i) planes.push_back(parms->GetGridPlanes(i));
    std::vector<bool> keep(planes.size(), false);
    // Each match uses up its entry in chosen, so what is left over at the end is new. With stored
    // A, U, C, where U is not loaded, and chosen C, D, the result is U, C, D. Walking from the end
    // keeps the last of two equal stored planes when the plane is chosen once.
    for (int i = static_cast<int>(planes.size()) - 1; i >= 0; --i) {
        if (!planes[i]) continue;
        if (!IsLoadedForDesign(planes[i])) {
            keep[i] = true;
            continue;
        }
        auto it = std::find(chosen.begin(), chosen.end(), planes[i]);
        if (it == chosen.end()) continue;
        chosen.erase(it);
        keep[i] = true;
    }
    std::vector<tag_t> result;
    for (size_t i = 0; i < planes.size(); ++i)
        if (keep[i]) result.push_back(planes[i]);
    result.insert(result.end(), chosen.begin(), chosen.end());
    // Without a plane list the feature ends up with no grid planes, not even those of parts not
    // loaded.
    if (!m_gridPlanes) result.clear();
    for (size_t i = 0; i < result.size(); ++i) parms->SetGridPlanes(static_cast<int>(i), result[i]);
    // The count is set last and cuts off old entries: going from three planes to two, it drops the
    // third.
    parms->SetNumGridPlanes(static_cast<int>(result.size()));

    int n = 0;
    for (tag_t line : referenceLines) parms->SetReferenceLines(n++, line);
    parms->SetNumReferenceLines(n);
}

int MarkingLineDesignBuilder::validate_nothrow() {
    // Rounding noise passes: -1e-12 is accepted, -0.001 is refused.
    if (m_distanceTolerance < -kDesignEps) return FEATURE_ERR_NEGATIVE_DISTANCE_TOLERANCE;
    if (m_angleTolerance < -kDesignEps) return FEATURE_ERR_NEGATIVE_ANGLE_TOLERANCE;
    return 0;
}

// Works in two modes. When sides are generated, plates stays empty and commit_feature gathers the
// plates itself afterwards. With existing sides both lists come from the valid plates, and a plate
// without a marked face is still listed, to be sorted out later by PlateHasCuttingSideFace.
void MarkingLineDesignBuilder::CollectCuttingSideFaces(FEATURE_RECORD* record, std::vector<tag_t>& faces,
                                                       std::vector<tag_t>& plates) {
    faces.clear();
    plates.clear();
    if (!m_useExistingCuttingSideFace) {
        CuttingSideFacesBuilder::GenerateCuttingSideFacesStatic(m_distanceTolerance, m_angleTolerance, faces);
        return;
    }
    std::vector<tag_t> valid;
    SHIP_UTILS_find_valid_bodies(SHIP_BODY_TYPE_PLATE, valid);
    plates = Ship::ReduceBodyVector(0, 19, record, valid);
    const std::string name = DesignCuttingFaceName();
    for (tag_t plate : plates)
        for (tag_t face : BODY_ask_faces(plate)) {
            UString value;
            if (Ship::SHIP_UTILS_GetAttributeValue(face, "MK_SIDE", &value) && value.str() == name)
                faces.push_back(face);
        }
}

// Returns the lines near the faces plus new ones for grid planes that none of those lines lies in.
// The new lines are made in one call after the pairs of plane and face have been looked at, and
// the set keeps a line from being listed twice.
std::set<tag_t> MarkingLineDesignBuilder::CollectReferenceLines(FEATURE_RECORD* record,
                                                                const std::vector<tag_t>& faces) {
    std::vector<tag_t> objects(faces);
    const std::set<tag_t> near = SHIP_UTILS_find_reference_lines_near_objects(
        static_cast<int>(objects.size()), objects.data(), m_distanceTolerance);
    std::set<tag_t> lines = near;
    std::vector<tag_t> planesToLine, facesToLine;
    for (tag_t plane : m_gridPlanes ? m_gridPlanes->GetObjects() : std::vector<tag_t>()) {
        for (tag_t face : faces) {
            auto found = std::find_if(near.begin(), near.end(),
                                      [&](tag_t curve) { return CurveLiesInPlane(curve, plane, m_distanceTolerance); });
            if (found != near.end()) {
                lines.insert(*found);
                continue;
            }
            planesToLine.push_back(plane);
            if (std::find(facesToLine.begin(), facesToLine.end(), face) == facesToLine.end())
                facesToLine.push_back(face);
        }
    }
    if (planesToLine.empty() || facesToLine.empty()) return lines;
    std::map<tag_t, FEATURE_RECORD*> created;
    SHIP_UTILS_create_reference_lines(planesToLine, facesToLine, record, created);
    for (const auto& made : created) {
        OM::Set* children = nullptr;
        const int code = FMI_invoke_ask_rm_children(made.second, &children);
        // The set of children is this method's to delete, and it goes before a failure code is
        // raised, so the raise leaves nothing behind.
        if (children) {
            for (tag_t child : children->Members()) lines.insert(child);
            OM::OM_delete_object(children);
        }
        if (code) ERROR_raise(kDesignSource, __LINE__, code, nullptr);
    }
    return lines;
}

// Marks the part of the current work occurrence, so the caller must have made the plate's
// component the work occurrence. Returns the feature, or null when none could be made; a failed
// update on refresh sets failed and still returns the feature. The caller does the undoing.
FEATURE_RECORD* MarkingLineDesignBuilder::MarkPlate(tag_t plateBody, const std::set<tag_t>& referenceLines,
                                                    bool* failed, bool* refreshed) {
    *failed = false;
    *refreshed = false;
    PART_part* work = CONTEXT_ask_work_part();
    CM_part* cm = work ? PART_ask_cm_part_of_part_p(work) : nullptr;
    if (!cm) {
        *failed = true;
        return nullptr;
    }
    // A component marked before keeps its feature: it is refreshed.
    const std::vector<FEATURE_RECORD*> history = FREC_ask_all_frecs_of_part(cm);
    // Searched from the end, so with several marking-line features the last in the list is the one
    // refreshed.
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        if (!IsMarkingLineFeature(*it)) continue;
        auto* parms = static_cast<Ship::MarkingLineDesign*>((*it)->GetParms());
        Ship::MarkingLineUtils::ReorderNewerFeatures(referenceLines, *it);
        TransferBuilderDataToParms(parms, NULL_TAG, referenceLines);
        UPDATE_log_object_to_update(DesignTagOf(*it));
        // An update that fails leaves the feature as it was; one that finds
        // nothing any more keeps the feature without the marks it had.
        if (UPDATE_do_update()) *failed = true;
        *refreshed = true;
        return *it;
    }

    Ship::MarkingLineDesign* parms = nullptr;
    {
        OM::PartitionScope scope(PART_ask_partition(work));
        parms = Ship::MarkingLineDesignFactory::Create();
    }
    if (!parms) return nullptr;
    FEATURE_RECORD* made = nullptr;
    if (int code = CM_create_frec_using_parms(cm, parms, &made)) ERROR_raise(kDesignSource, __LINE__, code, nullptr);
    TransferBuilderDataToParms(parms, plateBody, referenceLines);
    // Runs after the transfer, which is what sets the plate body read here.
    BREF_add_usedby_frec_to_bref(DesignTagOf(parms->GetPlateBody()), made);
    char* prefix = parms->ask_name_prefix();
    FREC_set_name(made, prefix);
    SM_free(prefix);
    Ship::MarkSteps::MarkMonitor monitor(kCreateToken);
    // The feature is applied only if including it worked. Failure here is reported through failed,
    // not raised, so the commit goes on with the next plate.
    if (CM_include_frec(made, true) || CM_apply_frec(made, true)) {
        *failed = true;
        return nullptr;
    }
    monitor.Stop(DesignTagOf(made));
    UPDATE_log_object_created(DesignTagOf(made));
    if (UPDATE_do_update()) {
        *failed = true;
        return nullptr;
    }
    // Reached only after a good update; whether any marks came out is tested by the caller with
    // IsEmpty.
    parms->PostUpdate(made);
    return made;
}

tag_t MarkingLineDesignBuilder::commit() {
    try {
        return JAX_FEAT_BUILDER::commit();
    } catch (Error::Exception& e) {
        // The host raises a returned code with the code's own text; the
        // user needs to know which input marked nothing.
        const int code = e.askCode();
        // Other codes go up unchanged; the two of this builder are acknowledged and raised again
        // with their text.
        if (code != kNothingMarked && code != kNoPlates) throw;
        e.Acknowledge();
        ERROR_raise(kDesignSource, __LINE__, code, code == kNoPlates ? kNoPlatesText : kNothingMarkedText);
    }
}

// Edits one feature or marks the ship's plates; record receives the edited feature, or the first
// one made or refreshed. The two codes for nothing marked come back as the return value, and other
// errors are thrown on after the state is restored.
int MarkingLineDesignBuilder::commit_feature(FEATURE_RECORD** record) {
    // Comes before the cache starts, so this early return has nothing to restore.
    if (int code = validate_nothrow()) return code;
    const tag_t startOcc = CONTEXT_ask_work_occ();
    PART_part* startPart = CONTEXT_ask_work_part();
    Ship::MarkingLineUtils::StartFaceCache(1);
    ProgressBar* progress = nullptr;
    int result = 0;
    // Whatever happens, the face cache is off again, the progress bar
    // closed and the work occurrence the one the commit began in.
    auto restore = [&](bool failedRun) {
        // progress is captured by reference: it is still null when an edit or an early error ends
        // the run, and then no bar is closed.
        if (progress) {
            if (failedRun) ProgressBar::Destroy(progress);
            else ProgressBar::Delete(progress);
            progress = nullptr;
        }
        Ship::MarkingLineUtils::StopFaceCache(1);
        // A run that began without a work occurrence is put back by its work part instead.
        if (startOcc && CONTEXT_ask_work_occ() != startOcc) CONTEXT_set_work_occ_quiet(startOcc);
        else if (!startOcc && startPart && CONTEXT_ask_work_part() != startPart) CONTEXT_set_work_part(startPart);
    };
    try {
        FEATURE_RECORD* edited = get_frec();
        std::vector<tag_t> faces, plates;
        CollectCuttingSideFaces(edited, faces, plates);
        const std::set<tag_t> lines = CollectReferenceLines(edited, faces);

        if (edited) {
            auto* parms = dynamic_cast<Ship::MarkingLineDesign*>(edited->GetParms());
            if (!parms) ERROR_raise(kDesignSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS, nullptr);
            Ship::MarkingLineUtils::ReorderNewerFeatures(lines, edited);
            TransferBuilderDataToParms(parms, NULL_TAG, lines);
            // The update is only logged here, not run, unlike the refresh in MarkPlate.
            UPDATE_log_object_to_update(DesignTagOf(edited));
            if (record) *record = edited;
            restore(false);
            return 0;
        }

        if (record) *record = nullptr;
        // Generated sides bring no plate list with them, so it is gathered now, after the faces
        // have been stamped.
        if (plates.empty()) {
            std::vector<tag_t> valid;
            SHIP_UTILS_find_valid_bodies(SHIP_BODY_TYPE_PLATE, valid);
            plates = Ship::ReduceBodyVector(0, 19, nullptr, valid);
        }
        // One plate body per component, the later body of a part winning;
        // plates of the root part itself have no component and stay out.
        PART_part* root = CONTEXT_ask_user_root_part_p();
        if (!root) root = startPart;
        const std::string name = DesignCuttingFaceName();
        std::map<tag_t, tag_t> plateOfComponent;
        std::map<const PART_part*, tag_t> componentOfPart;
        for (tag_t plate : plates) {
            if (!PlateHasCuttingSideFace(plate, name)) continue;
            const PART_part* part = PART_ask_part_of_object(DesignPrototype(plate));
            if (!part) continue;
            auto known = componentOfPart.find(part);
            if (known == componentOfPart.end()) {
                const std::vector<tag_t> occurrences = root ? OCC_ask_occs_of_part_in_assy(root, part) : std::vector<tag_t>();
                // A part that is not used in the assembly has no component to make the work
                // occurrence; its plate is skipped.
                if (occurrences.empty()) continue;
                known = componentOfPart.emplace(part, occurrences.front()).first;
            }
            plateOfComponent[known->second] = plate;
        }

        progress = ProgressBar::Create();
        const int total = static_cast<int>(plateOfComponent.size());
        int k = 0;
        bool reported = false;
        for (const auto& [component, plate] : plateOfComponent) {
            progress->Update(kProgressTitle, 0, total, k++);
            // Set before the undo mark and before MarkPlate, which finds its part through the work
            // context.
            CONTEXT_set_work_occ_quiet(component);
            const int mark = SetNotedMark(UNDO_ZAN_VISIBLE, kPlateMark);
            const SM_mark_t memory = SM_set_mark();
            bool failed = false, refreshed = false;
            FEATURE_RECORD* made = nullptr;
            try {
                made = MarkPlate(plate, lines, &failed, &refreshed);
            } catch (...) {
                // What goes up leaves nothing of the plate's step behind.
                SM_free_to_mark(memory);
                if (mark > 0) {
                    UNDO_ZAN_undo_to_mark(mark, kPlateMark);
                    UNDO_ZAN_delete_mark(mark, kPlateMark);
                }
                throw;
            }
            auto* parms = made ? static_cast<Ship::MarkingLineDesign*>(made->GetParms()) : nullptr;
            // A feature refreshed empty stays: rolled back, the marks its
            // bodies no longer give would come back.
            if (failed || !made || (!refreshed && parms->IsEmpty())) {
                // The plate keeps nothing of its step; the first such plate
                // reports why.
                try {
                    // Raised and acknowledged on the spot, so the loop goes on; with three
                    // unmarked plates this happens once.
                    if (!reported) {
                        reported = true;
                        ERROR_raise(kDesignSource, __LINE__, kNothingMarked, kNothingMarkedText);
                    }
                } catch (Error::Exception& e) {
                    e.Acknowledge();
                }
                SM_free_to_mark(memory);
                if (mark > 0) UNDO_ZAN_undo_to_mark(mark, kPlateMark);
            } else {
                // Must run while the component is still the work occurrence, because the switch
                // reads it from the context; the reset comes further down.
                if (startOcc) SwitchToMarkedReferenceSet();
                // The first marked plate in the map's order is the one returned; later ones do not
                // replace it.
                if (record && !*record) *record = made;
            }
            if (mark > 0) UNDO_ZAN_delete_mark(mark, kPlateMark);
            if (CONTEXT_ask_work_occ() != startOcc) CONTEXT_set_work_occ_quiet(startOcc);
        }
        // An empty map means no plate had both a cutting side and a component; otherwise there
        // were candidates and none kept a feature. Both raises are caught just below and become
        // return codes.
        if (record && !*record) {
            if (plateOfComponent.empty()) ERROR_raise(kDesignSource, __LINE__, kNoPlates, kNoPlatesText);
            ERROR_raise(kDesignSource, __LINE__, kNothingMarked, kNothingMarkedText);
        }
    } catch (Error::Exception& e) {
        const int code = e.askCode();
        if (code != kNoPlates && code != kNothingMarked) {
            restore(true);
            throw;
        }
        e.Acknowledge();
        result = code;
    } catch (...) {
        restore(true);
        throw;
    }
    restore(result != 0);
    return result;
}

}  // namespace ShipJA
}  // namespace Vemo
