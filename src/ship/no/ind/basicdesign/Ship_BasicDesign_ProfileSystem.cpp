// The profile system: its names, labelled output, the update that turns the
// kinds' curves into labelled, trimmed traces and their united solids, the
// parents, model check and attributes after an update. The curve producers,
// bridging, orientation and trimming are in
// Ship_BasicDesign_ProfileSystem_curves.cpp.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_ProfileSystem_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/Ship_BasicDesign_SeamLinks.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "vemo/attr.h"
#include "vemo/curve_eval.h"
#include "vemo/debug.h"
#include "vemo/diagnostic.h"
#include "vemo/feature_slaves.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/om_check.h"
#include "vemo/om_set.h"
#include "vemo/parent_select.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

const char* const kProfileSystemSource = "src/ship/no/ind/basicdesign/Ship_BasicDesign_ProfileSystem";
const int kProfileInvalidBoundary = 3686320;
const int kProfileCheckSeverity = 5;
const int kInvalidParameters = 670156;
// A system kept although its definition places no member.
const int kProfileNoTraceCurve = 3686746;

// Builds the message head for the model check reports. The prefix with the printed address fits
// well inside 64 characters, and snprintf would cut rather than overrun; `rest` is appended
// outside the buffer, so its length does not matter.
std::string ProfileRecordText(const FEATURE_RECORD* record, const char* rest) {
    char head[64];
    std::snprintf(head, sizeof head, "Feature record &%p ", static_cast<const void*>(record));
    return std::string(head) + rest;
}

bool ProfileCurveAsleep(tag_t curve) { return RM_ask_sleep_state(curve) == 1; }

// Maps a null record to NULL_TAG, so callers can pass the result on without testing the record
// first.
tag_t ProfileFeatureOf(const FEATURE_RECORD* record) { return record ? OM_ask_object_tag(record) : NULL_TAG; }

// The reference set the customer default names, in the work part.
tag_t ProfileModelReferenceSet() {
    // The string is owned here and freed after the lookup. With no default set, or an empty one,
    // the result stays NULL_TAG and ReplaceOutput then leaves reference sets alone.
    char* name = PMAN_ask_string("Assemblies_ModelReferenceSet");
    tag_t set = NULL_TAG;
    if (name && *name) set = OCC_find_ref_set_by_name(CONTEXT_ask_work_part(), name);
    SM_free(name);
    return set;
}

}  // namespace

char* ProfileSystem::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.ProfileSystem"); }

char* ProfileSystem::ask_name_prefix() const { return SM_string_copy("Profile System"); }

UString ProfileSystem::GetName() { return "Profile System"; }

void ProfileSystem::ProfileSystem_ClassConstructor(OM::ClassConstructorCallReason reason) {
    // The bridging log is offered only where checking is on; nothing is
    // registered while the library unloads.
    if (reason == OM::CLASS_CONSTRUCTOR_INITIALISE && RDEBUG_ask_check_level() > 0)
        RDEBUG_register_token("BASIC_DESIGN_Profile_bridge");
}

// Fills the pair with distance first and angle second, and also returns the distance alone for
// callers that need just that one.
double ProfileSystem::Tolerances(double tolerances[2]) const {
    tolerances[0] = m_distanceTolerance;
    tolerances[1] = m_angleTolerance;
    return m_distanceTolerance;
}

// --- labelled output --------------------------------------------------------------

void ProfileSystem::AddCurve(tag_t curve, tag_t source, int index, bool flag) {
    // A table to fill exists only from the start of ApplyFeature until ReplaceOutput has taken it
    // over; outside that span the call is ignored and the curve gets no label.
    if (!m_newOutput) return;
    m_newOutput->AddEntity(TRACK_curve_target_entity::Create(curve, TRACK_origination::Create(source, index, flag)));
}

void ProfileSystem::AddCurve(tag_t curve, tag_t source1, tag_t source2, int index, bool flag) {
    if (!m_newOutput) return;
    m_newOutput->AddEntity(
        TRACK_curve_target_entity::Create(curve, TRACK_origination::Create(source1, source2, index, flag)));
}

void ProfileSystem::GetAllCurves(std::vector<tag_t>& curves) const { GetAllCurves(NULL_TAG, curves); }

void ProfileSystem::GetAllCurves(tag_t source, std::vector<tag_t>& curves) const {
    if (!m_output) return;
    for (int i = 0; i < m_output->AskNumEntities(); ++i) {
        const TRACK_curve_target_entity* e = m_output->AskEntity(i);
        if (!e || !e->AskCurve()) continue;
        // NULL_TAG as the source lets every curve through. With a real source, an entity that has
        // no origination is left out, as it cannot be shown to come from that source.
        if (source && !(e->AskOrigination() && e->AskOrigination()->HasSource(source))) continue;
        curves.push_back(e->AskCurve());
    }
}

// Works in three steps whose order matters: label the new table against the old one while both
// still exist, make the new table the output, then walk it to drop sleeping curves and to register
// the others. Without a record the labelling, reference set, link and attribute steps are skipped.
void ProfileSystem::ReplaceOutput(const FEATURE_RECORD* record) {
    TRACK_label_table* fresh = m_newOutput;
    if (record && m_output && fresh) {
        TRACK_labeling_manager manager(fresh, m_output, std::make_unique<TRACK_match_maker>());
        manager.Label(record);
    }
    // The new table becomes the output; the old one goes with its entities
    // (the curves it named are either carried into the new table or asleep
    // in it, for the walk below to remove).
    if (fresh) SetOutput(fresh);
    // From here on AddCurve does nothing until the next update creates a table. `fresh` lives on
    // as m_output.
    SetNewOutput(nullptr);
    if (!m_output) return;

    const tag_t referenceSet = record ? ProfileModelReferenceSet() : NULL_TAG;
    const tag_t feature = ProfileFeatureOf(record);
    // Runs from the end because RemoveEntity shifts the later entries down. Removing entry 1 of 3
    // moves entry 2 to place 1, which has already been visited; a forward walk would skip it.
    for (int i = m_output->AskNumEntities() - 1; i >= 0; --i) {
        const tag_t curve = m_output->AskEntity(i)->AskCurve();
        if (!curve) continue;
        if (ProfileCurveAsleep(curve)) {
            // The link record goes first, while the curve still exists, then the curve is logged
            // for deletion and its entry leaves the table, so that GetAllCurves no longer returns
            // it.
            es_dcurve_delete_link_rec(curve);
            UPDATE_log_object_to_delete(curve);
            m_output->RemoveEntity(i);
            continue;
        }
        if (referenceSet) {
            // A curve carried over from the last update may already be a member, so membership is
            // checked before adding.
            std::vector<tag_t> members = REFSET_ask_members(referenceSet);
            if (std::find(members.begin(), members.end(), curve) == members.end())
                REFSET_add_members(referenceSet, 1, &curve);
        }
        DISP_regenerate(curve);
        if (record) {
            // Curves that kept their tag through the labelling already have a link to the feature;
            // only those without one get it, which avoids a second link on each update.
            if (es_dcurve_ask_num_links(curve) == 0) es_dcurve_create_link_rec(curve, feature);
            // The mark is an integer 0 that is locked. It is written once, so a curve that already
            // carries it is not touched again.
            if (!Attr::HasUserAttribute(curve, "ProfileSystem", Attr::TYPE_INTEGER)) {
                Attr::Value mark(0);
                mark.SetLocked(true);
                mark.SetLockedNow();
                Attr::SetUserAttribute(curve, "", "ProfileSystem", mark);
            }
        }
    }
}

void ProfileSystem::WakeOutputCurves() const {
    std::vector<tag_t> curves;
    GetAllCurves(curves);
    for (tag_t c : curves) CM_wake_entity(c);
}

// --- update -----------------------------------------------------------------------------

int ProfileSystem::ApplyFeature(const FEATURE_RECORD* record, int a, int, int, OM::Set*) {
    SetNewOutput(TRACK_label_table::Create());
    // Without a record the method stops here, with the fresh table left in place for later
    // AddCurve calls and the previous output untouched.
    if (!record) return 0;
    std::vector<tag_t> curves;
    CreateCurves(curves);
    // With `a` equal to 1 an empty result is refused whatever the structure says. This error and
    // the one below are raised before ReplaceOutput, so m_output still holds the last update's
    // curves at that point.
    if (a == 1 && curves.empty())
        ERROR_raise(kProfileSystemSource, __LINE__, kInvalidParameters, "The profile system gives no trace curve.");
    if (curves.empty()) {
        // On a ship structure the definition had something to meet and met
        // nothing (a cutting plane beside the deck or in it): refused. A
        // system of no structure, or one whose pillars reach no limit, is
        // kept, but said: an empty system taken for a good one would leave
        // its members out of the steel lists without a word.
        tag_t structure = NULL_TAG;
        // The base GetShipStructure gives NULL_TAG, so a kind that does not override it gets the
        // warning below rather than the error.
        std::vector<int> parts;
        GetShipStructure(&structure, parts);
        if (structure)
            ERROR_raise(kProfileSystemSource, __LINE__, kInvalidParameters,
                        "The system gives no trace curve: its definition does not meet its ship structure.");
        Diagnostic::LogDiagnostic(ProfileFeatureOf(record), kProfileNoTraceCurve, ERROR_decode(kProfileNoTraceCurve),
                                  nullptr, 0, Diagnostic::TYPE_WARNING);
    }
    // Stands outside the try block: the new curves are in the output before solids are attempted,
    // and a failure of the solids does not undo them.
    ReplaceOutput(record);
    std::vector<int> bodies;
    int result = 0;
    try {
        CreateSolidBodies(bodies, false);
        // Zero entries are removed because UniteSolidBodies takes the first entry as its target
        // and hands the others over as tools. For example {0, 12, 0, 15} becomes {12, 15}.
        bodies.erase(std::remove(bodies.begin(), bodies.end(), 0), bodies.end());
        result = UniteSolidBodies(bodies);
        // A result of 0, from no bodies or from a failed union, sets an empty list and so clears
        // the solids of the last update.
        SetSolidBodies(result ? std::vector<int>{result} : std::vector<int>{});
    } catch (Error::Exception& e) {
        // The curves stay; the solids of the last update would show a shape
        // this update no longer has, so the representation is emptied and
        // the failure reported on the feature.
        for (int b : bodies) {
            tag_t body = static_cast<tag_t>(b);
            int cls = 0;
            // Some bodies may already be gone, since a union consumes its tools. The class query
            // is used only for its return code, which tells whether the tag still names an entity;
            // the class itself is not looked at.
            if (body && QG_ENTITY_ask_class(body, &cls) == 0) QG_ENTITY_delete(1, &body);
        }
        // A second failure while clearing is swallowed so that the first one, still held in `e`,
        // is what gets reported.
        try {
            SetSolidBodies({});
        } catch (Error::Exception&) {
        }
        e.SetLocation(kProfileSystemSource, __LINE__);
        Diagnostic::LogDiagnostic(ProfileFeatureOf(record), e.askCode(), e.askText().c_str(), nullptr, 0,
                                  Diagnostic::TYPE_ERROR);
        ERROR_report(e);
    }
    // A failure of the solids also ends in 0; it shows only in the diagnostic and the error
    // report, not in the return value.
    return 0;
}

int ProfileSystem::UniteSolidBodies(std::vector<int>& bodies) const {
    if (bodies.empty()) return 0;
    if (bodies.size() == 1) return bodies[0];
    // The first body is the target that the others are united into, so on success the result keeps
    // the tag of bodies[0] and the tools must not be used afterwards.
    std::vector<tag_t> tools(bodies.begin() + 1, bodies.end());
    QG_BODY_boolean_o_t options{1, QG_boolean_unite, 0.0};
    int n = 0;
    tag_t* out = nullptr;
    QG_TRACK_r_t tracking{};
    QG_RESULT_r_t results{};
    int status = 0;
    try {
        QG_BODY_boolean(static_cast<tag_t>(bodies[0]), static_cast<int>(tools.size()), tools.data(), &options, &n,
                        &out, &tracking, &results);
        status = results.status;
    } catch (Error::Exception&) {
        // The exception becomes a status, so tracking, results and the output array are released
        // on the same path as after a normal return.
        status = -1;
    }
    QG_TRACK_r_f(&tracking);
    QG_RESULT_r_f(&results);
    SM_free(out);
    if (status == QG_boolean_result_success || status == QG_boolean_result_repaired) return bodies[0];
    // The vector still holds its old tags after this, so a caller must go by the returned 0.
    // Bodies the kernel already consumed fail the class query and are passed over.
    for (int b : bodies) {
        tag_t t = static_cast<tag_t>(b);
        int cls = 0;
        if (QG_ENTITY_ask_class(t, &cls) == 0) QG_ENTITY_delete(1, &t);
    }
    return 0;
}

// --- base kinds' steps --------------------------------------------------------------

void ProfileSystem::CreateCurves(std::vector<tag_t>& curves) {
    // The line runs the full x length of the box at mid y and mid z. A box of {0, -2, 0, 10, 2, 6}
    // gives y = 0 and z = 3, so a line from (0, 0, 3) to (10, 0, 3). With no box the vector stays
    // as it came, and ApplyFeature handles the empty case.
    double box[6];
    if (!GetBoundingBox(box)) return;
    const double y = 0.5 * (box[1] + box[4]), z = 0.5 * (box[2] + box[5]);
    tag_t line = Utils::CreateCurveFromPoints(Math::Point3{box[0], y, z}, Math::Point3{box[3], y, z});
    curves.push_back(line);
    TrimCurves(curves);
    for (tag_t c : curves) DISP_regenerate(c);
}

void ProfileSystem::CreateSolidBodiesWithCurveAndStock(std::vector<std::pair<std::vector<tag_t>, tag_t>>&,
                                                       std::vector<int>&, StiffenerStock*, tag_t,
                                                       std::vector<int>& bodies) {
    bodies.clear();
}

void ProfileSystem::GetStock(StiffenerStock** stock, tag_t* stockData) const {
    if (stock) *stock = nullptr;
    if (stockData) *stockData = NULL_TAG;
}

void ProfileSystem::SetStock(StiffenerStock*, tag_t, FEATURE_RECORD*) {}

void ProfileSystem::GetShipStructure(tag_t* first, std::vector<int>& bodies) const {
    if (first) *first = NULL_TAG;
    bodies.clear();
}

void ProfileSystem::CopyBuildInfo(ProfileSystem*) {}

void ProfileSystem::RemoveSlaveSketchFrec(tag_t sketchFeature, FEATURE_RECORD* record) const {
    if (!sketchFeature || !record) return;
    FEATURE_RECORD* slave = FREC_ask_frec_of_object(sketchFeature);
    if (slave) FREC_release_slave_feature(record, slave);
}

// Each boundary may be given by an object, by a plane or not at all; only both at once is invalid.
// ImplementCheck tests the same pairs and must stay in step with this.
int ProfileSystem::ValidateData() const {
    if ((m_boundary1 && m_boundary1Plane) || (m_boundary2 && m_boundary2Plane)) return kProfileInvalidBoundary;
    return 0;
}

// --- seams ---------------------------------------------------------------------------------

void ProfileSystem::GetSeamParameters(const std::vector<tag_t>& seamPoints, std::vector<double>& starts,
                                      std::vector<Math::Point3>& startPoints, std::vector<double>& ends,
                                      std::vector<Math::Point3>& endPoints) const {
    // All four lists are cleared before the first exit, so every early return below leaves them
    // empty instead of holding a caller's old values.
    starts.clear();
    startPoints.clear();
    ends.clear();
    endPoints.clear();
    if (seamPoints.empty()) return;
    std::vector<tag_t> curves;
    GetAllCurves(curves);
    tag_t joined = NULL_TAG;
    if (!CreateCombinedCurveWithBridge(curves, &joined) || !joined) return;
    // The joined curve serves this question only.
    RM_set_sleep_state(joined, 1);
    UPDATE_log_object_to_delete(joined);

    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(joined, &evaluator) != 0 || !evaluator) return;
    double limits[2];
    EVC_ask_curve_limits(evaluator, limits);
    // The ends of the joined curve count as plain breaks. Seam points that cannot be read or
    // projected are skipped, so if none is usable the whole trace comes back as one interval.
    std::vector<double> plain{limits[0], limits[1]}, offsets;
    for (tag_t point : seamPoints) {
        double at[3], t = 0, closest[3];
        if (!POINT_ask(point, at) || EVC_ask_closest_point(evaluator, at, &t, closest) != 0) continue;
        const FeatureParms* seam = GetSeamParms(point);
        (seam && seam->IsOffsetSeam(point) ? offsets : plain).push_back(t);
    }
    // SeamIntervals walks both lists once from front to back and depends on ascending order; the
    // seam points arrive in the caller's order.
    std::sort(plain.begin(), plain.end());
    std::sort(offsets.begin(), offsets.end());
    // Evaluates position only, with no derivatives. It uses the evaluator by reference, so it must
    // not be called after EVC_free.
    auto pointAt = [&](double t) {
        double p[3] = {0, 0, 0};
        EVC_evaluate(evaluator, 0, t, p, nullptr);
        return Math::Point3{p[0], p[1], p[2]};
    };
    SeamIntervals(plain, offsets, starts, ends);
    for (double t : starts) startPoints.push_back(pointAt(t));
    for (double t : ends) endPoints.push_back(pointAt(t));
    EVC_free(evaluator);
}

// With plain {0, 10, 20} and offsets {3, 10, 16}: in 0 to 10 the offset 3 is nearer the start,
// giving 3 to 10. For the next interval the offset 10 lies at its start and is used up, then 16 is
// nearer the end, giving 10 to 16.
void ProfileSystem::SeamIntervals(const std::vector<double>& plain, const std::vector<double>& offsets,
                                  std::vector<double>& starts, std::vector<double>& ends) {
    std::size_t nextOffset = 0;
    // Written as i + 1 < size rather than i < size - 1, because the size is unsigned and an empty
    // list would wrap around. Fewer than two breaks give no interval.
    for (std::size_t i = 0; i + 1 < plain.size(); ++i) {
        double a = plain[i], b = plain[i + 1];
        // An offset point at or before this interval's start belongs to no
        // later interval: it is used up, so that it does not hold back the
        // offset points behind it.
        while (nextOffset < offsets.size() && offsets[nextOffset] <= a) ++nextOffset;
        // At most one offset is taken per interval. A second one in the same interval stays behind
        // and is used up by the loop above on the next pass, since it lies before that interval's
        // start.
        if (nextOffset < offsets.size() && offsets[nextOffset] < b) {
            const double f = offsets[nextOffset++];
            // The small margin settles a tie, rounding included, in favour of moving the end: for
            // 0 to 10 with an offset at 5, 4.9999999999 > 5 is false, so the interval becomes 0 to
            // 5.
            if (b - f - 1e-10 > f - a)
                a = f;
            else
                b = f;
        }
        starts.push_back(a);
        ends.push_back(b);
    }
}

// --- post-update, parents, check, deletion -----------------------------------------------

void ProfileSystem::ImplementPostUpdate(FEATURE_RECORD*) {
    StiffenerStock* stock = nullptr;
    tag_t stockData = NULL_TAG;
    GetStock(&stock, &stockData);
    std::vector<tag_t> curves;
    GetAllCurves(curves);
    // Either a stock or spreadsheet data is enough to go on, so one of the two may still be null
    // in the calls below.
    if (curves.empty() || (!stock && !stockData)) return;
    for (tag_t c : curves) {
        Utils::AssignStringAttribute(c, "Profile Attributes", "MK_TYPE", "MOLDINGLINE", true);
        Utils::AssignStiffenerStockAttributes(stock, c, true);
        Utils::AssignSpreadSheetStockAttributes(stockData, c, true);
    }
}

void ProfileSystem::ImplementGetParents(const FEATURE_RECORD* record, int mode, OM::Set* parents) const {
    for (tag_t t : {m_boundary1, m_boundary2, m_boundary1Plane, m_boundary2Plane})
        if (t) GetParentsOfTag(record, t, mode, parents);
}

void ProfileSystem::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    if (!count || !parents) return;
    auto add = [&](tag_t object, const char* label) {
        // A tag can outlive its object, so one without a live pointer is not offered as a parent.
        if (object && OM::TAG_ask_pointer_of_tag(object)) CMCP_append_parent_select(parents, count, object, label);
    };
    add(m_boundary1, "Select Object for Boundary 1");
    add(m_boundary2, "Select Object for Boundary 2");
    add(m_boundary1Plane, "Specify Plane for Boundary 1");
    add(m_boundary2Plane, "Specify Plane for Boundary 2");
}

void ProfileSystem::ImplementCheck(const FEATURE_RECORD* record, OM_check_control_s* control) const {
    if (!control) return;
    // The boundaries are tested one by one, so a system with both wrong gets two reports, each
    // tied to its own attribute, where ValidateData gives a single code.
    if (m_boundary1 && m_boundary1Plane)
        OM_check_report(control, this, &m_boundary1AttId, kProfileCheckSeverity,
                        ProfileRecordText(record, "specified invalid boundary 1"));
    if (m_boundary2 && m_boundary2Plane)
        OM_check_report(control, this, &m_boundary2AttId, kProfileCheckSeverity,
                        ProfileRecordText(record, "specified invalid boundary 2"));
}

void ProfileSystem::ImplementPopulateParmsFromSC(const FEATURE_RECORD*, const SC_collector*, OM::AttributeId,
                                                 const OM::Object*, int count1, const unsigned int* tags1,
                                                 int count2, const unsigned int* tags2) {
    if (!m_newOutput) return;
    // Collects the tags of the second list that are not in the first, each once and in their
    // order: {5, 7} against {7, 9, 9, 4} gives {9, 4}. A null tags1 counts as an empty list
    // whatever count1 says.
    std::vector<tag_t> first(tags1, tags1 + (tags1 ? count1 : 0)), added;
    for (int i = 0; tags2 && i < count2; ++i)
        if (std::find(first.begin(), first.end(), tags2[i]) == first.end() &&
            std::find(added.begin(), added.end(), tags2[i]) == added.end())
            added.push_back(tags2[i]);
    m_newOutput->SetCollectedObjects(added);
}

void ProfileSystem::ImplementDeleteParms(const FEATURE_RECORD*) {
    if (!m_output) return;
    std::vector<tag_t> curves;
    GetAllCurves(curves);
    for (tag_t c : curves) {
        es_dcurve_delete_link_rec(c);
        UPDATE_log_object_to_delete(c);
    }
    // Emptied after the curves are logged for deletion, so the table does not go on naming them.
    m_output->Clear();
}

void ProfileSystem::ImplementAskRMChildren(const FEATURE_RECORD* record, OM::Set* children) const {
    if (!children) return;
    std::vector<tag_t> curves;
    GetAllCurves(curves);
    for (tag_t c : curves) children->Insert(c);
    // Sub-systems add their own children to the same set, so the caller gets the curves of this
    // system together with theirs.
    for (FeatureParms* subSystems : GetSubSystemsOfParent(this)) subSystems->AskRMChildren(record, children);
}

void ProfileSystem::implement_destroy() {}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
