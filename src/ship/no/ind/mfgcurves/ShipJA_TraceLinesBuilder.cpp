// The trace lines builder: its inputs, validation and commit. A commit makes
// (or edits) the intersection curve of the datum planes with the placement
// faces, computes each line's points on those curves and makes (or edits)
// one curve-on-surface feature per line through them; with associativity
// the trace-lines feature holds all of them as its members, without it only
// the curves on the faces remain.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "ship/no/ind/ShipJA_TraceLinesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TraceLines_SchemaRegistrant.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "ship/no/ind/mfgcurves/Ship_TraceLines_method.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_on_surface_builder.h"
#include "vemo/datum.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/intersection_curve.h"
#include "vemo/intersection_curve_builder.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_intersect.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Makes one curve on the placement faces for each trace line and, when associative, a feature that
// holds these curves. commit_feature validates, sets an undo mark and calls
// TransferBuilderDataToFrec, which commits the intersection curve of faces and planes, has
// TraceLinesComputePoints find points on it and commits a curve through the points of each line.
// m_associative decides whether a record is written at all. InitCreate starts with empty inputs or
// takes those of a record through ConvertFrecToBuilderData. FindMinAndMaxSeparation works apart
// from the commit, on temporary curves that it deletes again.
const char kTraceLinesBuilderSource[] = "src/ship/no/ind/ShipJA_TraceLinesBuilder";
enum {
    kTraceLinesNotTangent = MODL_ERR_FACES_NOT_TANGENT,
    kTraceLinesNoDatumPlane = MODL_ERR_NOT_DATUM_PLANE,
    kTraceLinesBuilderCannotJoin = 3685082,
    kTraceLinesBuilderConversion = 690027,
    kTraceLinesNoRecord = 670060
};

// Does not return, so callers can go on after a check without an else branch.
[[noreturn]] void traceLinesBuilderRaise(int line, int code) {
    ERROR_raise(kTraceLinesBuilderSource, line, code, ERROR_decode(code));
}

// The datum plane a selected datum feature stands for (a plane selected as
// itself counts too); NULL_TAG for anything else.
tag_t traceLinesPlaneOf(tag_t selected) {
    // Origin and normal are not used; DPLANE_ask serves here only as the test whether the tag is a
    // datum plane.
    double o[3], n[3];
    if (selected && DPLANE_ask(selected, o, n)) return selected;
    tag_t plane = DATUM_ask_plane_of_feature(selected);
    return plane && DPLANE_ask(plane, o, n) ? plane : NULL_TAG;
}

tag_t traceLinesTagOf(const OM::Object* o) { return o ? OM_ask_object_tag(o) : NULL_TAG; }

}  // namespace

void TraceLinesBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    init_feat_builder(cm, record);
    PART_part* owner = ask_owning_part();
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    // The list is made before the record is read, because ConvertFrecToBuilderData clears it
    // without testing for null.
    OM::SetReferencedSubObject(this, m_datumPlanesAttId, SELECT_create_object_list());
    if (record) {
        ConvertFrecToBuilderData(record);
        return;
    }
    const double d = MODL_ask_distance_tolerance();
    SetPlacementFace(static_cast<SC_collector*>(TAG_ask_pointer_of_tag(SC_create_face_collector())));
    auto section = [&] {
        tag_t s = SC_create_section();
        // The first tolerance is kept just below the distance tolerance: with d = 0.01 the section
        // gets 0.0095 and 0.01.
        SC_section_set_tolerances(s, 0.95 * d, d, MODL_ask_angle_tolerance());
        return static_cast<SC_section*>(TAG_ask_pointer_of_tag(s));
    };
    SetReferenceCurve(section());
    SetStartCurve(section());
    SetEndCurve(section());
    SetOffset(EXP_create_sys_exp_with_units_all_errors(owner ? OM_ask_object_tag(owner) : NULL_TAG, "0",
                                                        UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
}

char* TraceLinesBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.TraceLinesBuilder");
}

void TraceLinesBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    auto* f = Ship::ParmsOfClass<Ship::TraceLines>(record, Ship::TraceLinesClassId);
    if (!f) traceLinesBuilderRaise(__LINE__, kTraceLinesNoRecord);
    SetOffsetType(static_cast<JA_TRACE_LINES_BUILDER_TraceLineType>(f->GetOffsetType()));
    // Only an associative commit leaves a trace-lines feature, so a builder opened on a record is
    // associative by definition.
    SetAssociative(true);
    m_datumPlanes->Clear();
    for (int i = 0; i < f->GetDatumElementsCount(); ++i) {
        tag_t plane = f->GetDatumElements(i);
        // The feature stores planes, while the selection holds datum features where there is one.
        // traceLinesPlaneOf turns either form back into the plane.
        tag_t feature = DATUM_ask_feature_of_entity(plane);
        m_datumPlanes->Add(feature ? feature : plane);
    }
    // An edit works on the feature's own collector, sections and offset.
    SetPlacementFace(f->GetPlacementFace());
    // Only the inputs of the stored line type are read; type 1 uses a reference curve with an
    // offset and direction, the other a start and an end curve. The line count is not taken from
    // an input of its own but from the number of member slots.
    if (f->GetOffsetType() == 1) {
        SetReferenceCurve(f->GetReferenceCurve());
        SetOffset(f->GetOffset());
        SetDirection(f->GetDirection());
        SetOffsetCurveCount(f->GetCurveOnSurfaceSlavesCount());
    } else {
        SetStartCurve(f->GetStartCurve());
        SetEndCurve(f->GetEndCurve());
        SetCurveCount(f->GetCurveOnSurfaceSlavesCount());
    }
}

int TraceLinesBuilder::validate_nothrow() {
    try {
        std::vector<tag_t> faces = m_placementFace ? SC_ask_faces(traceLinesTagOf(m_placementFace)) : std::vector<tag_t>();
        if (faces.size() >= 2) {
            // Grows a temporary collector from the first face across tangent edges and requires
            // every selected face to be in it. One face alone needs no test. The collector is
            // deleted before the comparison, so the early return leaves nothing behind.
            tag_t tangent = SC_create_face_collector();
            SC_add_tangent_face_rule(tangent, faces[0], MODL_ask_angle_tolerance());
            std::vector<tag_t> reached = SC_ask_faces(tangent);
            OM_delete_object(TAG_ask_pointer_of_tag(tangent));
            for (tag_t face : faces)
                if (std::find(reached.begin(), reached.end(), face) == reached.end()) return kTraceLinesNotTangent;
        }
        for (tag_t selected : m_datumPlanes->GetObjects())
            if (!traceLinesPlaneOf(selected)) return kTraceLinesNoDatumPlane;
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

// Does the whole work of a commit: writes the inputs, makes or edits the intersection curve, then
// the lines, and finally rebuilds the member list. Without associativity f is null and the steps
// that touch the feature are skipped. Errors are raised, and commit_feature undoes what was done
// up to then.
void TraceLinesBuilder::TransferBuilderDataToFrec() {
    FEATURE_RECORD* record = m_associative ? get_frec() : nullptr;
    Ship::TraceLines* f = record ? Ship::ParmsOfClass<Ship::TraceLines>(record, Ship::TraceLinesClassId) : nullptr;
    if (m_associative && !f) traceLinesBuilderRaise(__LINE__, kTraceLinesNoRecord);
    CM_part* cm = ask_cm_part();
    const double dt = MODL_ask_distance_tolerance();
    const bool offsetMode = m_offsetType == 1;
    // A negative count becomes 0, since n is used as a vector size below.
    const int n = std::max(offsetMode ? m_offsetCurveCount : m_curveCount, 0);

    std::vector<tag_t> planes;
    for (tag_t selected : m_datumPlanes->GetObjects())
        if (tag_t plane = traceLinesPlaneOf(selected)) planes.push_back(plane);

    FEATURE_RECORD* oldIntersection = f ? FREC_ask_frec_of_object(f->GetSlaveIntersectCurve()) : nullptr;
    if (f) {
        f->SetOffsetType(m_offsetType);
        // Emptied first, so that planes of an earlier, longer selection do not remain behind the
        // new ones.
        f->SetDatumElementsCount(0);
        for (std::size_t i = 0; i < planes.size(); ++i) f->SetDatumElements(static_cast<int>(i), planes[i]);
        f->SetPlacementFace(m_placementFace);
        if (offsetMode) {
            f->SetReferenceCurve(m_referenceCurve);
            f->SetDirection(m_direction);
            f->SetOffset(m_offset);
        } else {
            f->SetStartCurve(m_startCurve);
            f->SetEndCurve(m_endCurve);
        }
    }

    // The curves where the datum planes cut the placement faces.
    auto* cut = ModlCurveJA::IntersectionCurveBuilder::Create(cm, oldIntersection);
    FEATURE_RECORD* intersection = nullptr;
    try {
        SC_collector_assign(cut->GetFirstFaceSet(), traceLinesTagOf(m_placementFace));
        // An edited builder brings the planes of its last commit along, so the second set is
        // cleared before the new rule goes in.
        SC_collector_reset(cut->GetSecondFaceSet());
        SC_add_datum_planes_rule(cut->GetSecondFaceSet(), planes);
        cut->SetTolerance(dt);
        cut->SetAssociative(true);
        intersection = FREC_ask_frec_of_object(cut->commit());
        // An edited intersection curve has to be rebuilt now, because the points of the lines are
        // computed from it below, before the feature's own update.
        if (oldIntersection)
            if (int failed = UPDATE_do_update()) traceLinesBuilderRaise(__LINE__, failed);
    } catch (...) {
        // The builder is destroyed on both ways out, and the error is passed on to commit_feature,
        // which undoes the commit.
        JAX_destroy_builder(cut);
        throw;
    }
    JAX_destroy_builder(cut);

    Ship::TraceLinesInputs in;
    in.offsetType = offsetMode ? 1 : 0;
    in.placementFaces = traceLinesTagOf(m_placementFace);
    // The reference curve travels in the start curve field in offset mode; offsetType tells the
    // computation how to read it.
    in.startCurve = traceLinesTagOf(offsetMode ? m_referenceCurve : m_startCurve);
    in.endCurve = traceLinesTagOf(m_endCurve);
    in.direction = m_direction;
    // A missing offset expression counts as 0.
    in.offset = m_offset ? EXP_ask_value_of_exp(m_offset) : 0.0;
    in.intersectionCurve = traceLinesTagOf(intersection);
    in.datumPlanes = planes;
    in.lineCount = n;
    in.diagnosticOwner = traceLinesTagOf(record);
    std::vector<std::vector<COS_point_s>> points = Ship::TraceLinesComputePoints(in);

    // One curve on the faces per line: the old member edited where there
    // is one, a new one otherwise.
    std::vector<tag_t> oldSlaves;
    // The old members are noted here because the feature's list is emptied before the new one is
    // written.
    for (int i = 0; f && i < f->GetCurveOnSurfaceSlavesCount(); ++i) oldSlaves.push_back(f->GetCurveOnSurfaceSlaves(i));
    std::vector<tag_t> slaves(static_cast<std::size_t>(n), NULL_TAG);
    std::vector<FEATURE_RECORD*> toDelete;
    for (int i = 0; i < n; ++i) {
        const std::vector<COS_point_s>& linePoints = points[static_cast<std::size_t>(i)];
        FEATURE_RECORD* old = i < static_cast<int>(oldSlaves.size()) ? FREC_ask_frec_of_object(oldSlaves[i]) : nullptr;
        if (offsetMode && linePoints.size() < 2) {
            // An offset line that reaches fewer than two datum planes has no curve.
            if (old) toDelete.push_back(old);
            continue;
        }
        auto* line = ModlCurveJA::CurveOnSurfaceBuilder::Create(cm, old);
        try {
            // An edited curve still has the points of its last commit, and the new ones would
            // otherwise be added to them.
            line->ClearPointConstraints();
            for (const COS_point_s& p : linePoints) line->AddPointConstraint(p.face, p.u, p.v);
            SC_collector_assign(line->GetFaceCollector(), traceLinesTagOf(m_placementFace));
            line->SetDistanceTolerance(dt);
            line->SetAngleTolerance(MODL_ask_angle_tolerance());
            line->SetFitDegree(7);
            line->SetFitContinuity(1);
            if (int code = line->validate_nothrow()) traceLinesBuilderRaise(__LINE__, code);
            slaves[static_cast<std::size_t>(i)] = line->commit();
        } catch (...) {
            JAX_destroy_builder(line);
            throw;
        }
        JAX_destroy_builder(line);
    }
    for (std::size_t i = static_cast<std::size_t>(n); i < oldSlaves.size(); ++i)
        if (FEATURE_RECORD* old = FREC_ask_frec_of_object(oldSlaves[i])) toDelete.push_back(old);

    // The intersection curve was needed only to find the points, so it goes once the lines exist.
    if (!f) {
        // Without associativity the curves on the faces stand alone.
        FREC_delete_features({intersection});
        return;
    }
    // All members are released before any is deleted or added, so the feature does not hold a
    // deleted one and the new list follows the order of the lines.
    for (FEATURE_RECORD* member : FREC_ask_slave_features(record)) FREC_release_slave_feature(record, member);
    if (!toDelete.empty()) FREC_delete_features(toDelete);
    f->SetCurveOnSurfaceSlavesCount(0);
    f->SetSlaveIntersectCurve(traceLinesTagOf(intersection));
    FREC_add_slave_feature(record, intersection, false);
    for (int setting = 1; setting <= 3; ++setting) FREC_set_slave_setting(intersection, setting, false);
    for (std::size_t i = 0; i < slaves.size(); ++i) {
        if (FEATURE_RECORD* slave = FREC_ask_frec_of_object(slaves[i])) {
            // A line made just now is built from these very inputs; one
            // edited is built again after the feature.
            const bool made = std::find(oldSlaves.begin(), oldSlaves.end(), slaves[i]) == oldSlaves.end();
            FREC_add_slave_feature(record, slave, !made);
            FREC_set_slave_setting(slave, 1, false);
            FREC_set_slave_setting(slave, 2, false);
            FREC_set_slave_setting(slave, 3, true);
            FREC_set_slave_setting(slave, 4, true);
        }
        // A line without a curve is written as NULL_TAG at its own index, which keeps the matching
        // of members to lines intact for the next edit.
        f->SetCurveOnSurfaceSlaves(static_cast<int>(i), slaves[i]);
    }
}

// The record passed in selects the way: one that is set is edited, otherwise the lines are made
// alone or with a new feature. A new record is handed out only after its update has succeeded, and
// the lines alone leave it null.
int TraceLinesBuilder::commit_feature(FEATURE_RECORD** record) {
    // Runs before the undo mark is set, so returning here has no mark to clean up.
    if (int code = validate_nothrow()) return code;
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "ShipJA::TraceLinesBuilder::commit_feature");
    try {
        if (*record) {
            // An edit works associatively; the feature's own update waits
            // until the members are written.
            SetAssociative(true);
            Ship::TraceLines* f = Ship::ParmsOfClass<Ship::TraceLines>(*record, Ship::TraceLinesClassId);
            if (!f) traceLinesBuilderRaise(__LINE__, kTraceLinesNoRecord);
            // The flag is switched off again on success and on failure, since a feature left with
            // it on would keep holding back its update.
            f->SetDelayUpdate(true);
            try {
                TransferBuilderDataToFrec();
            } catch (...) {
                f->SetDelayUpdate(false);
                throw;
            }
            f->SetDelayUpdate(false);
            UPDATE_log_object_to_update(OM_ask_object_tag(*record));
        } else if (!m_associative) {
            TransferBuilderDataToFrec();
        } else {
            FEATURE_RECORD* made = nullptr;
            if (int code = CM_create_frec(ask_cm_part(), Ship::TraceLinesClassId, &made))
                traceLinesBuilderRaise(__LINE__, code);
            // The builder must be bound to the new record before the transfer, which gets its
            // record from get_frec().
            init_feat_builder(ask_cm_part(), made);
            char* name = nullptr;
            static_cast<Ship::TraceLines*>(made->GetParms())->AskName(&name);
            FREC_set_name(made, name);
            SM_free(name);
            TransferBuilderDataToFrec();
            if (int code = CM_include_frec(made, true)) traceLinesBuilderRaise(__LINE__, code);
            // The lines were just made from the feature's own inputs, which
            // its first build leaves as they are: the feature is built once,
            // not handed to the update to compute them and build its lines
            // again. What the lines reported stays on it across that build.
            const tag_t madeTag = OM_ask_object_tag(made);
            // Copied before the build below, then logged again with fresh display data for each
            // highlighted object.
            const std::vector<Diagnostic::Entry> reported = Diagnostic::AskDiagnostics(madeTag);
            if (int code = CM_apply_frec(made, true)) traceLinesBuilderRaise(__LINE__, code);
            for (const Diagnostic::Entry& d : reported) {
                std::vector<const Diagnostic::DisplayData*> shown;
                for (tag_t object : d.highlighted) shown.push_back(Diagnostic::CreatePersistentDisplayData(object));
                Diagnostic::LogDiagnostic(madeTag, d.code, d.text.c_str(), shown, d.owner_token, d.type);
            }
            if (int failed = UPDATE_do_update()) traceLinesBuilderRaise(__LINE__, failed);
            *record = made;
        }
        UNDO_ZAN_delete_mark(mark, nullptr);
    } catch (Error::Exception& e) {
        e.SetLocation(kTraceLinesBuilderSource, __LINE__);
        e.Acknowledge();
        // The undo has to come before the mark is deleted, as it needs the mark to return to.
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
        return e.askCode();
    }
    return 0;
}

// Gives the smallest and largest distance between neighbouring lines, measured along the curve in
// which each datum plane cuts the placement faces. Returns false with both values 0 in offset
// mode, when an input is missing, or when no plane cuts the faces.
bool TraceLinesBuilder::FindMinAndMaxSeparation(double* min, double* max) {
    *min = *max = 0.0;
    if (m_offsetType == 1) return false;
    std::vector<tag_t> temporary;
    bool found = false;
    try {
        tag_t start = Ship::TraceLinesJoinSection(traceLinesTagOf(m_startCurve));
        // Each temporary curve is listed as soon as it exists, so that it is deleted at the end
        // even if a later step raises.
        if (start) temporary.push_back(start);
        tag_t end = Ship::TraceLinesJoinSection(traceLinesTagOf(m_endCurve));
        if (end) temporary.push_back(end);
        std::vector<tag_t> faces = m_placementFace ? SC_ask_faces(traceLinesTagOf(m_placementFace)) : std::vector<tag_t>();
        std::vector<tag_t> planes;
        for (tag_t selected : m_datumPlanes->GetObjects())
            if (tag_t plane = traceLinesPlaneOf(selected)) planes.push_back(plane);
        if (start && end && !faces.empty() && !planes.empty() && m_curveCount > 0) {
            const double dt = MODL_ask_distance_tolerance();
            for (tag_t plane : planes) {
                std::vector<tag_t> pieces;
                for (tag_t face : faces)
                    for (tag_t c : INT_object_object_no_reset_tol(face, plane, dt)) pieces.push_back(c);
                temporary.insert(temporary.end(), pieces.begin(), pieces.end());
                tag_t d = Ship::TraceLinesJoinCurves(pieces);
                // A plane whose pieces give no joined curve is left out and does not affect the
                // result.
                if (!d) continue;
                temporary.push_back(d);
                const double a = Ship::TraceLinesIntersectionParam(start, d);
                const double b = Ship::TraceLinesIntersectionParam(end, d);
                EVC_p_t e = nullptr;
                if (EVC_initialize(d, &e) != 0 || !e) traceLinesBuilderRaise(__LINE__, kTraceLinesBuilderConversion);
                double length = 0.0;
                EVC_ask_arc_length(e, a, b, &length);
                EVC_free(e);
                // The lines divide the stretch between start and end curve into one more gap than
                // there are lines: a length of 12 with 3 lines gives 12 / 4 = 3. The count was
                // tested to be above 0.
                const double spacing = length / (m_curveCount + 1);
                // The first plane measured sets both values, so the initial 0 never counts as a
                // minimum.
                if (!found) {
                    *min = *max = spacing;
                    found = true;
                } else {
                    // Differences up to 1e-10 are taken as rounding, so equal spacings do not come
                    // out as a range. After 3, a spacing of 2.5 lowers the minimum and leaves the
                    // maximum at 3.
                    if (spacing > *max + 1e-10) *max = spacing;
                    if (spacing < *min - 1e-10) *min = spacing;
                }
            }
        }
    } catch (...) {
        Ship::TraceLinesDeleteCurves(temporary);
        throw;
    }
    Ship::TraceLinesDeleteCurves(temporary);
    return found;
}

}  // namespace ShipJA
}  // namespace Vemo
