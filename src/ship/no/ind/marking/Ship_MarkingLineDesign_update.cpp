// The update of a marking-line design feature: which bodies of the assembly
// meet the base plate, sorting them into stiffeners lying on it, abutting
// profiles and plates, keeping the data entries found again and letting
// every entry draw its marks.
#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_UtilsSolids.h"
#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_body_reduction.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_cutting_face.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_on_stiffener.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_topology.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/marking/MarkingLineUtils_face_queries.h"
#include "ship/no/ind/marking/MarkingLineUtils_intersection.h"
#include "ship/no/ind/marking/Ship_MarkingLineDesignData_marks.h"
#include "ship/no/ind/marking/Ship_MarkingLineDesign_run.h"
#include "vemo/abort.h"
#include "vemo/body_topology.h"
#include "vemo/commit_services.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"

namespace K = Vemo::Ship::Kernel;

namespace Vemo {
namespace Ship {

using MarkSteps::MarkMonitor;

namespace MarkingRun {

namespace {
// These values are shared by the whole process, not held by a feature: CreateCurves sets the first
// two at its start, before any contact test reads them, and ApplyFeature zeroes the count of
// displaced bodies.
double g_weldGap = 0.0;
double g_tangentThreshold = 0.0;
int g_displaced = 0;
}  // namespace

// Null entries are ignored. The search is linear because the list must keep array order, which
// decides the entry that is reused first.
void AddEntry(std::vector<MarkingLineDesignData*>& entries, MarkingLineDesignData* entry) {
    if (entry && !HasEntry(entries, entry)) entries.push_back(entry);
}

bool HasEntry(const std::vector<MarkingLineDesignData*>& entries, const MarkingLineDesignData* entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

double WeldGap() { return g_weldGap; }
double TangentThreshold() { return g_tangentThreshold; }
void SetAdjacentValues(double weldGap, double tangentThreshold) {
    g_weldGap = weldGap;
    g_tangentThreshold = tangentThreshold;
}

// When the body has no kernel body or WorkPlacement reports no placement, nothing is moved: m_back
// stays null, Moved answers false and Restore does nothing.
PlacedBody::PlacedBody(tag_t body, double tolerance) : m_tolerance(tolerance) {
    m_kernel = K::Of(body);
    double m[4][4];
    if (!m_kernel || !MarkSteps::WorkPlacement(body, m)) return;
    tag_t there = NULL_TAG;
    try {
        QG_TRANSF_create(m, &there);
        // For a quarter turn about z with a shift of (5, 0, 0), the rows are (0, -1, 0, 5), (1, 0,
        // 0, 0) and (0, 0, 1, 0). The inverse translation comes out as (0, 5, 0): the origin goes
        // to (5, 0, 0), the transposed rotation takes that to (0, -5, 0), and the shift brings it
        // back to the origin.
        double inverse[4][4] = {};
        // The placement is rigid: the inverse rotation is the transpose and
        // the translation goes back through it.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) inverse[r][c] = m[c][r];
            inverse[r][3] = -(m[0][r] * m[0][3] + m[1][r] * m[1][3] + m[2][r] * m[2][3]);
        }
        inverse[3][3] = 1.0;
        // The way back is created before the body is moved, so a failure to create it leaves the
        // shared geometry where it was. The count goes up only once the move has succeeded.
        QG_TRANSF_create(inverse, &m_back);
        QG_BODY_transform(m_kernel, there, m_tolerance);
        ++g_displaced;
    } catch (...) {
        // A constructor that raises gets no destructor call, so both transforms have to be deleted
        // here before the error goes on.
        if (m_back) QG_ENTITY_delete(1, &m_back);
        m_back = NULL_TAG;
        if (there) QG_ENTITY_delete(1, &there);
        throw;
    }
    QG_ENTITY_delete(1, &there);
}

// The count drops and m_back is cleared only after the move back has succeeded. If the move
// raises, the body stays counted and the destructor tries once more. After a success a further
// call does nothing.
void PlacedBody::Restore() {
    if (!m_back) return;
    QG_BODY_transform(m_kernel, m_back, m_tolerance);
    --g_displaced;
    QG_ENTITY_delete(1, &m_back);
    m_back = NULL_TAG;
}

PlacedBody::~PlacedBody() {
    if (!m_back) return;
    try {
        // A destructor must not raise, so a failure is only noted here; the count it leaves behind
        // is what makes ApplyFeature raise.
        Restore();
    } catch (Error::Exception& e) {
        ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
    } catch (const std::exception& e) {
        ERROR_note(__FILE__, __LINE__, ERROR_INTERNAL, e.what());
    }
}

int DisplacedBodies() { return g_displaced; }

const std::string& CuttingFaceName() {
    // The function-local static is filled on the first call, so a later change of the customer
    // default is not seen until the next session.
    static const std::string name = [] {
        std::string n;
        ReadCustomerDefault("PMAN_Ship_Manufacturing_Cutting_Face_Name", &n);
        return n;
    }();
    return name;
}
// Called at the start of each update, so that a body left displaced by an earlier one does not
// fail this one.
void ForgetDisplacedBodies() { g_displaced = 0; }

}  // namespace MarkingRun

namespace {

// Must name every definition that the collection passes to StampForRun. A definition missing here
// would leave its attributes on the faces after the run.
const char* const kTempDefinitions[] = {"RAREVIRE/MK_QG_TEMP", "RAREVIRE/MK_CANTED_QG_TEMP", "RAREVIRE/MK_SIDE"};

// Points the feature's update-only fields back at nothing when the run
// ends, however it ends.
struct FieldsCleared {
    MarkingLineDesign* feature;
    ~FieldsCleared() { feature->CleanTransientData(); }
};

// Keeps the abort lock level, lets the run be aborted, and sets it back.
class AbortUnlocked {
public:
    // Scopes may nest: CreateCurves opens one inside ApplyFeature's, finds the level already 0 and
    // changes nothing, on entry or on exit. The outer one puts the original level back.
    AbortUnlocked() : m_level(ABORT_ask_lock_level()) {
        if (m_level) ABORT_reset_lock_level(0);
    }
    ~AbortUnlocked() {
        if (m_level && ABORT_ask_lock_level() != m_level) ABORT_reset_lock_level(m_level);
    }

private:
    int m_level;
};

const char kNothingMarked[] =
    "Can not update this Marking Line feature correctly. Input did not generate any marking lines.";

// A build again of a feature without marks that still finds nothing fails,
// saying why on the feature.
[[noreturn]] void FailNothingMarked(tag_t record) {
    // The diagnostic needs a record to hang on, but the error is raised with or without one.
    // ApplyFeature catches it and returns its code.
    if (record) Diagnostic::LogDiagnostic(record, 3685031, kNothingMarked, nullptr, 0, Diagnostic::TYPE_ERROR);
    ERROR_raise(__FILE__, __LINE__, 3685031, kNothingMarked);
}

// Tells the user, on the feature and in the log, that its build found
// nothing to mark and removed the marks it had.
void ReportMarksRemoved(tag_t record) {
    const std::string text = std::string(kNothingMarked) + " The marking lines it had are removed.";
    if (record) Diagnostic::LogDiagnostic(record, 3685031, text.c_str(), nullptr, 0, Diagnostic::TYPE_WARNING);
    // The exception object is only built to be reported, not thrown, so the build goes on and
    // counts as done.
    Error::Exception e(__FILE__, __LINE__, 3685031, text);
    ERROR_report(e);
}

// The base plate's box (kernel units, where the work part sees the plate)
// grown by the reach of a touch: a body whose own box, moved to where the
// work part sees it, stays outside it is farther from the plate than the
// touch gap, so it is neither copied nor measured. A box that cannot be
// had leaves the body to the measurement.
class PlateReach {
public:
    // The box holds its low corner in the first three values and its high corner in the last
    // three. A plate from 0 to 0.01 on one axis with a reach of 0.002 gives the range -0.002 to
    // 0.012.
    PlateReach(tag_t plate, double reach) {
        try {
            QG_BOX_t box{};
            QG_TOPOL_find_box(K::Of(plate), &box);
            for (int i = 0; i < 3; ++i) {
                m_low[i] = box.coord[i] - reach;
                m_high[i] = box.coord[i + 3] + reach;
            }
            // Set last, so that a failed box query leaves the reach unknown and Beyond excludes
            // nothing.
            m_known = true;
        } catch (Error::Exception& e) {
            e.Acknowledge();
        }
    }
    bool Known() const { return m_known; }
    const double* Low() const { return m_low; }
    const double* High() const { return m_high; }
    bool Beyond(tag_t body) const {
        double low[3], high[3];
        if (!m_known || !MarkSteps::WorkBox(body, low, high)) return false;
        // Being apart on one axis is enough to be out of reach. A box that just meets the limit is
        // not beyond it and goes on to the measurement.
        for (int i = 0; i < 3; ++i)
            if (high[i] < m_low[i] || low[i] > m_high[i]) return true;
        return false;
    }

private:
    bool m_known = false;
    double m_low[3] = {0, 0, 0}, m_high[3] = {0, 0, 0};
};

bool HasCuttingSideFace(tag_t body, const std::string& name) {
    for (tag_t face : BODY_ask_faces(K::Prototype(body)))
        if (SHIP_UTILS_zantag_has_attribute_value(face, "MK_SIDE", name.c_str())) return true;
    return false;
}

}  // namespace

// Answers false only for an occurrence whose prototype lies in the feature's own part. The
// prototype is handed back in either case, so the caller need not look it up again.
bool MarkingLineDesign::IsOutsideFeaturePart(tag_t body, const PART_part* part, tag_t* prototype) {
    const tag_t proto = K::Prototype(body);
    if (prototype) *prototype = proto;
    if (!OCC_is_occurrence(body)) return true;
    return PART_ask_part_of_object(proto) != part;
}

// A body from outside is accepted as it is. One from the feature's own part must come from an
// earlier feature: with a time stamp of 40, a root feature at 12 passes and one at 40 or 55 does
// not. A body without a root feature is refused.
bool MarkingLineDesign::IsBodyUsableForFeature(int timeStamp, const PART_part* part, tag_t body) {
    tag_t prototype = NULL_TAG;
    if (IsOutsideFeaturePart(body, part, &prototype)) return true;
    FEATURE_RECORD* root = GetRootFeatureOfBody(prototype);
    return root && FREC_ask_time_stamp(root) < timeStamp;
}

// Measures on a temporary copy placed in the work part, so the shared geometry of the occurrence
// is not moved. Gap and tolerance are in kernel units.
bool MarkingLineDesign::BodiesTouch(FEATURE_RECORD* record, tag_t plate, double gap, double tolerance,
                                    tag_t body) const {
    MarkMonitor monitor("performance_Ship_MARKING_LINE_BodiesTouch");
    bool touch = false;
    tag_t copy = NULL_TAG;
    try {
        const tag_t plateKernel = K::Of(plate);
        copy = MarkSteps::CopyBodyInWorkPart(body);
        if (plateKernel && copy) {
            // The gap serves as an upper bound, so the kernel can give up on bodies farther apart.
            // Only a found range that is also within the gap counts as a touch.
            QG_TOPOL_range_o_t options = K::UpperBound(gap);
            options.tolerance = tolerance;
            int result = 0;
            QG_range_2_t range{};
            QG_TOPOL_range(plateKernel, copy, &options, &result, &range);
            touch = result == QG_range_result_found && std::fabs(range.distance) <= gap;
        }
    } catch (Error::Exception& e) {
        ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
        // A body that cannot be measured counts as not touching, and the copy is still deleted
        // below.
        touch = false;
    }
    if (copy) QG_ENTITY_delete(1, &copy);
    monitor.Stop(record ? OM_ask_object_tag(record) : NULL_TAG);
    return touch;
}

// Tells a profile lying on the plate from one that only abuts it. The on-stiffener test skips its
// own distance check, so BodiesTouch has to have accepted the body first, as both loops in
// CreateCurves see to.
bool MarkingLineDesign::BodiesOnPlate(FEATURE_RECORD* record, tag_t plate, tag_t body, double tolerance) const {
    MarkMonitor monitor("performance_Ship_MARKING_LINE_BodiesClash");
    const tag_t recordTag = record ? OM_ask_object_tag(record) : NULL_TAG;
    // A failure to move the body into place fails the update: it raises.
    MarkingRun::PlacedBody placed(body, tolerance);
    bool on = false;
    try {
        MarkMonitor inner("performance_Ship_MARKING_LINE_BodiesOnPlate");
        const std::set<tag_t> bodySet{placed.Kernel()}, plateSet{K::Of(plate)};
        // The tolerance arrives in kernel units for the move, while the on-stiffener test is given
        // it in part units.
        const double d = tolerance * Units::KernelToPart();
        tag_t stiffenerFace = NULL_TAG, plateFace = NULL_TAG;
        on = SHIP_UTILS_is_on_stiffener(SHIP_ON_STIFFENER_SKIP_DISTANCE_CHECK, bodySet, plateSet, false,
                                        MarkingRun::WeldGap(), MarkingRun::TangentThreshold(), 100 * d, 1.0, d,
                                        &stiffenerFace, &plateFace);
        inner.Stop(recordTag);
    } catch (Error::Exception& e) {
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
        on = false;
    }
    // Restored explicitly rather than by the destructor, so that a failure raises here instead of
    // only being noted.
    placed.Restore();
    monitor.Stop(recordTag);
    return on;
}

// Takes the run's stamps off again. Only faces in the set are touched, which is why StampForRun
// leaves out a face that already carried the attribute.
void MarkingLineDesign::CleanTempAttributes(std::set<tag_t>& faces) const {
    std::vector<tag_t> definitions;
    for (const char* name : kTempDefinitions) {
        tag_t definition = NULL_TAG;
        QG_ATTDEF_find(name, &definition);
        // A definition the kernel does not find cannot be on a face, so it is left out.
        if (definition) definitions.push_back(definition);
    }
    for (tag_t face : faces) {
        // A face may have gone since it was stamped, and its tag must not be used then.
        if (!K::Alive(face)) continue;
        for (tag_t definition : definitions) {
            int deleted = 0;
            QG_ENTITY_delete_attribs(face, definition, &deleted);
        }
    }
    faces.clear();
}

// Closes the gap by moving later entries down: dropping index 1 of A, B, C, D gives A, C, D and a
// count of 3. The index must be within the array. The entry's own marks are not touched, so the
// caller cleans it first.
void MarkingLineDesign::DropMarkingLineDataAt(int index) {
    const int count = GetNumMarkingLineData();
    for (int j = index; j + 1 < count; ++j) SetMarkingLineData(j, GetMarkingLineData(j + 1));
    SetMarkingLineData(count - 1, nullptr);
    SetNumMarkingLineData(count - 1);
}

// Runs the update between the set-up and clean-up of the face cache and the deferred deletes. It
// returns 0 or an error code. It raises only for errors that must go up or while a marked body is
// still displaced.
int MarkingLineDesign::ApplyFeature(const FEATURE_RECORD* constRecord, int mode, int, int, OM::Set* set) {
    FEATURE_RECORD* record = const_cast<FEATURE_RECORD*>(constRecord);
    const tag_t recordTag = record ? OM_ask_object_tag(record) : NULL_TAG;
    MarkMonitor monitor("performance_Ship_MARKING_LINE_ApplyFeature");
    AbortUnlocked unlocked;
    SHIP_UTILS_clear_deferred_deletes();
    MarkingLineUtils::StartFaceCache(0);
    MarkingRun::ForgetDisplacedBodies();
    int result = 0;
    // An error that must go up is held here until the face cache is stopped and the deferred
    // deletes are processed; raising it inside the handler would skip both.
    std::unique_ptr<Error::Exception> raised;
    try {
        if (!record || !FREC_is_suppressed(record)) {
            // Asked before CreateCurves, which may drop the very entries this has to know about.
            const bool hadMarks = !IsEmpty();
            CreateCurves(record);
            if (mode == 2 && IsEmpty()) {
                // A build again that finds nothing any more has taken the
                // marks it had away (their bodies went): failing would bring
                // them back, stale, into the part and its cutting data. The
                // feature stays built without marks and says so.
                if (!hadMarks) FailNothingMarked(recordTag);
                ReportMarksRemoved(recordTag);
            }
            // Reached only when the build succeeded, so a failed build does not overwrite the
            // standing noted for the last good one.
            MarkingRun::NoteMarkedBodies(record, this);
        }
    } catch (Error::Exception& e) {
        ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
        result = e.askCode();
        // A user abort goes up, and so does an update that left a marked
        // body of another component displaced: the host's undo of the
        // failed update puts the shared geometry back.
        if (ERROR_should_be_reraised(e.askCode(), e.askKind()) || MarkingRun::DisplacedBodies() > 0)
            raised.reset(new Error::Exception(e));
    } catch (const std::exception& e) {
        Error::Exception converted = Error::Severe::Convert(e);
        ERROR_note(__FILE__, __LINE__, converted.askCode(), converted.what());
        result = converted.askCode();
        if (MarkingRun::DisplacedBodies() > 0) raised.reset(new Error::Exception(converted));
    }
    MarkingLineUtils::StopFaceCache(0);
    SHIP_UTILS_process_deferred_deletes(set);
    monitor.Stop(recordTag);
    if (raised) raised->Rethrow();
    return result;
}

// Finds the base plate's faces, sorts the bodies that meet it, fills or creates an entry for each
// kind of contact, hides or drops the entries not found again, and then has the current ones draw
// their marks. The order matters: original entries must be gathered before the collection adds new
// ones, and dropped ones removed before drawing.
void MarkingLineDesign::CreateCurves(FEATURE_RECORD* record) {
    MarkingRun::Containers run;
    const tag_t recordTag = record ? OM_ask_object_tag(record) : NULL_TAG;
    // Declared after the containers and therefore destroyed before them, so the feature does not
    // keep pointers to locals that are gone.
    FieldsCleared cleared{this};
    SetValidCuttingSideFaces(&run.cuttingFaces);
    SetValidLithonCuttingSideFaces(&run.kernelCuttingFaces);
    SetValidOpposingCuttingSideFaces(&run.opposingFaces);
    SetValidLithonOpposingCuttingSideFaces(&run.kernelOpposingFaces);
    SetOppCutFaceToCutFaceTagMap(&run.oppositeToCutting);
    SetOppCutFaceToCutFaceQGTagMap(&run.kernelOppositeToCutting);
    SetOriginalDataObjects(&run.original);
    SetCurrentDataObjects(&run.current);
    SetAllReferenceLines(&run.referenceLines);
    SetTransientAttributedFaces(&run.attributedFaces);
    std::unique_ptr<MarkMonitor> validate(new MarkMonitor("Ship_MARKING_LINE_ValidateInput"));
    std::unique_ptr<MarkMonitor> line;
    AbortUnlocked unlocked;
    try {
        // Tolerances.
        SetUserUIDistanceTolerance(GetDistanceTolerance());
        SetUserUIAngleTolerance(GetAngleTolerance());
        SetOrvoDistanceTolerance(TOLER_ask_distance_tol());
        SetOrvoAngleTolerance(TOLER_ask_angular_tol());
        double gap = 0.0, tangent = 0.0;
        // The gap comes in part units and is scaled where kernel measurements need it; the tangent
        // threshold is in degrees.
        GetAdjacentPlateDefaults(&gap, &tangent);
        MarkingRun::SetAdjacentValues(gap, tangent);
        SetGapAdjacentCheck(gap);
        SetAngleAdjacentCheck(tangent);

        // The base plate.
        BREF* plateRef = GetPlateBody();
        const tag_t plate =
            plateRef ? BREF_ask_zaneid_of_bref(OM_ask_object_tag(reinterpret_cast<const OM::Object*>(plateRef)))
                     : NULL_TAG;
        if (!plate || !K::Of(plate))
            ERROR_raise(__FILE__, __LINE__, MODL_ERR_NO_MARKED_PLATE,
                        "No body defines as the base plate for the marking line feature");

        // Its cutting side and the faces opposite it.
        run.cuttingFaces = SHIP_UTILS_get_cutting_side_faces(plate);
        // Faces without a kernel face or an opposite are skipped in the later lists, so the lists
        // need not line up by index. With three cutting faces, one of them lacking an opposite,
        // there are three kernel cutting faces and two opposing ones. The maps, not the positions,
        // pair the faces.
        for (tag_t face : run.cuttingFaces) {
            const tag_t kernelFace = K::Of(face);
            if (!kernelFace) continue;
            run.kernelCuttingFaces.push_back(kernelFace);
            const tag_t opposite = SHIP_UTILS_getOppositeFace(kernelFace);
            if (!opposite) continue;
            run.kernelOpposingFaces.push_back(opposite);
            run.kernelOppositeToCutting[opposite] = kernelFace;
            if (const tag_t hostOpposite = K::HostOf(opposite)) {
                run.oppositeToCutting[hostOpposite] = face;
                run.opposingFaces.push_back(hostOpposite);
            }
        }
        const std::vector<tag_t> kernelCutting = run.kernelCuttingFaces;

        // Which bodies meet the plate.
        std::vector<tag_t> stiffeners, abutments, plates;
        {
            MarkMonitor analysis("performance_Ship_MARKING_LINE_AnalyzeBodies");
            SHIP_UTILS_set_current_feature(record);
            const int stamp = record ? FREC_ask_time_stamp(record) : 0;
            const PART_part* part = PART_ask_part_of_object(recordTag ? recordTag : OM_ask_object_tag(this));
            const double s0 = Units::PartToKernel();
            const double gapTolerance = gap * s0, systemTolerance = GetOrvoDistanceTolerance() * s0;
            // Twice the system tolerance beyond the gap: the boxes are tight
            // on the geometry and the measurement works to that tolerance.
            const PlateReach reach(plate, gapTolerance + 2 * systemTolerance);
            // Only the bodies near the plate are looked at: those the reach
            // leaves out are beyond it. The search's boxes are kept from
            // earlier updates, so it is asked for a little more (the kernel
            // may have boxed a body moved and moved back a hair otherwise);
            // the reach decides as before.
            const auto near = [&](SHIP_bodyType_e_t kind, int moreFlags, std::vector<tag_t>& bodies) {
                if (!reach.Known()) return SHIP_UTILS_collect_valid_bodies(kind, 0, moreFlags, bodies);
                double low[3], high[3];
                for (int i = 0; i < 3; ++i) {
                    // For limits of -0.5 and 1.5 the slack is 1e-9 * (1 + 0.5 + 1.5) = 3e-9. It
                    // grows with the coordinates, as rounding does.
                    const double slack = 1e-9 * (1 + std::fabs(reach.Low()[i]) + std::fabs(reach.High()[i]));
                    low[i] = reach.Low()[i] - slack;
                    high[i] = reach.High()[i] + slack;
                }
                SHIP_UTILS_collect_valid_bodies_near(kind, 0, moreFlags, low, high, bodies);
            };
            std::vector<tag_t> profiles;
            near(SHIP_BODY_TYPE_STIFFENER, 0, profiles);
            for (tag_t body : profiles) {
                ABORT_check(__FILE__, __LINE__);
                // The tests run from cheap to costly: time stamp, then box, then the copy and
                // measurement. Only a body that passes them all is moved to decide between lying
                // and abutting.
                if (!IsBodyUsableForFeature(stamp, part, body) || reach.Beyond(body) ||
                    !BodiesTouch(record, plate, gapTolerance, systemTolerance, body))
                    continue;
                (BodiesOnPlate(record, plate, body, systemTolerance) ? stiffeners : abutments).push_back(body);
            }
            std::vector<tag_t> candidates;
            near(SHIP_BODY_TYPE_PLATE, 0, candidates);
            near(SHIP_BODY_TYPE_STANDARD_PART, 8, candidates);
            const std::string& cuttingName = MarkingRun::CuttingFaceName();
            for (tag_t body : candidates) {
                ABORT_check(__FILE__, __LINE__);
                if (!IsBodyUsableForFeature(stamp, part, body)) continue;
                // The part is loaded before the box and the face attributes are asked for.
                SHIP_UTILS_loadPartOfObject(K::Prototype(body));
                if (reach.Beyond(body)) continue;
                const bool profileLike =
                    !MarkingLineUtils::GetFacesByAttributeName(body, "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE", 1)
                         .empty();
                // The base plate may turn up as itself or as an occurrence of itself, and would
                // otherwise be found touching itself.
                if (body == plate || K::Prototype(body) == plate) continue;
                if (!BodiesTouch(record, plate, gapTolerance, systemTolerance, body)) continue;
                // Unlike the profiles above, a candidate with moulding faces that does not lie on
                // the plate is left out altogether and does not become an abutment.
                if (profileLike && !BodiesOnPlate(record, plate, body, systemTolerance)) continue;
                if (Utils::FindTangentFace(body, kernelCutting, GetOrvoDistanceTolerance(), gap, tangent, 7, 0.0,
                                           true))
                    continue;
                // A candidate with neither moulding faces nor a face carrying the cutting-face
                // name falls through both branches and gets no marks.
                if (profileLike)
                    stiffeners.push_back(body);
                else if (HasCuttingSideFace(body, cuttingName))
                    plates.push_back(body);
            }
            SHIP_UTILS_set_current_feature(nullptr);
            analysis.Stop(recordTag);
        }

        // One body per part, as the history and the layers leave them.
        stiffeners = ReduceBodyVector(0, 0x13, record, stiffeners);
        abutments = ReduceBodyVector(0, 0x13, record, abutments);
        plates = ReduceBodyVector(0, 0x13, record, plates);

        for (int i = 0; i < GetNumReferenceLines(); ++i)
            if (const tag_t lineTag = GetReferenceLines(i)) run.referenceLines.insert(lineTag);
        // Each entry is cleared of what it held from its last run before the collection compares
        // and refills it. The list is a snapshot of the entries present before this run.
        for (int i = 0; i < GetNumMarkingLineData(); ++i) {
            if (MarkingLineDesignData* data = GetMarkingLineData(i)) {
                data->CleanTransientData();
                MarkingRun::AddEntry(run.original, data);
            }
        }

        if (!stiffeners.empty()) {
            MarkMonitor step("performance_Ship_MARKING_LINE_CategorizeStiffeners");
            CollectProfileMarkingLineData(record, stiffeners, false);
            step.Stop(recordTag);
        }
        if (!abutments.empty()) {
            MarkMonitor step("performance_Ship_MARKING_LINE_CategorizeAbutments");
            CollectProfileMarkingLineData(record, abutments, true);
            step.Stop(recordTag);
        }
        if (!plates.empty()) {
            MarkMonitor step("performance_Ship_MARKING_LINE_CategorizePlates");
            CollectPlateMarkingLineData(record, plates);
            step.Stop(recordTag);
        }
        validate->Stop(recordTag);
        validate.reset();
        line.reset(new MarkMonitor("performance_Ship_MARKING_LINE_Line"));

        // Entries not found again: hidden while their body is elsewhere,
        // deleted when their body is gone or now gives another kind of mark.
        std::set<tag_t> meeting(stiffeners.begin(), stiffeners.end());
        meeting.insert(abutments.begin(), abutments.end());
        meeting.insert(plates.begin(), plates.end());
        std::vector<MarkingLineDesignData*> dropped;
        for (MarkingLineDesignData* data : run.original) {
            if (MarkingRun::HasEntry(run.current, data)) {
                data->DisplayData(true);
            } else if (data->ShouldDelete()) {
                dropped.push_back(data);
            } else {
                const tag_t body = data->GetBodyFromCollector();
                if (body && meeting.count(body))
                    dropped.push_back(data);
                else
                    data->DisplayData(false);
            }
        }
        for (MarkingLineDesignData* data : dropped) {
            // The index is looked up afresh for each entry, because every drop shifts the ones
            // after it. Clean comes first, while the entry is still in the array.
            for (int i = 0; i < GetNumMarkingLineData(); ++i) {
                if (GetMarkingLineData(i) != data) continue;
                data->Clean(record);
                DropMarkingLineDataAt(i);
                break;
            }
        }

        // Marks.
        for (MarkingLineDesignData* data : run.current) {
            ABORT_check(__FILE__, __LINE__);
            MarkMonitor step("performance_Ship_MARKING_LINE_CreateLines");
            // The user's angle is in degrees and is handed on in radians, so 10 becomes about
            // 0.1745; both distances stay in part units.
            data->CreateMarkingLines(record, GetUserUIDistanceTolerance(), GetOrvoDistanceTolerance(),
                                     GetUserUIAngleTolerance() * M_PI / 180.0);
            step.Stop(recordTag);
        }
    } catch (Error::Exception& e) {
        ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
        // The failure may have come while the current feature was still set for the body search,
        // so it is reset here too. The stamps come off before the rethrow, while the set that
        // lists them still exists.
        SHIP_UTILS_set_current_feature(nullptr);
        CleanTempAttributes(run.attributedFaces);
        throw;
    } catch (const std::exception& e) {
        Error::Exception converted = Error::Severe::Convert(e);
        ERROR_note(__FILE__, __LINE__, converted.askCode(), converted.what());
        SHIP_UTILS_set_current_feature(nullptr);
        CleanTempAttributes(run.attributedFaces);
        // Thrown as the converted type, so that ApplyFeature's first handler receives it with its
        // code.
        throw converted;
    }
    SHIP_UTILS_set_current_feature(nullptr);
    CleanTempAttributes(run.attributedFaces);
    if (line) line->Stop(recordTag);
}

}  // namespace Ship
}  // namespace Vemo
