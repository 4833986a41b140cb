// The rolling-line builder: the inputs of a rolling line, their validation,
// the commit that makes or edits the feature and the preview that computes
// the lines without one.
#include <memory>
#include <vector>

#include "ship/no/ind/ShipJA_RollingLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_RollingLine_SchemaRegistrant.h"
#include "ship/no/ind/mfgcurves/ship_mfgcurves_commit.h"
#include "vemo/body_topology.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/feature.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sc_notify.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char kRollingBuilderSource[] = "src/ship/no/ind/ShipJA_RollingLineBuilder";
const char kRollingCommitMark[] = "ShipJA::RollingLineBuilder::commit_feature";
const double kRollingEps = 1e-10;

// A missing expression counts as zero, which validate_nothrow then rejects as too small.
double RollingBuilderValue(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }

tag_t RollingTagOf(const OM::Object* o) { return o ? OM_ask_object_tag(o) : NULL_TAG; }

// Gives null for a null tag and for an object of another type, so callers need to test the result
// and nothing else.
template <typename T>
T* RollingObjectOf(tag_t tag) {
    return tag ? dynamic_cast<T*>(OM::TAG_ask_pointer_of_tag(tag)) : nullptr;
}

// The collector's callback is a plain function. The builder passed at registration comes back as
// the untyped pointer and must still be alive.
void RollingSurfaceChanged(void* builder, tag_t collector) {
    static_cast<RollingLineBuilder*>(builder)->Notify(collector);
}

Ship::RollingLine* RollingParmsOf(FEATURE_PARMS* parms) {
    if (!parms) ERROR_raise(kRollingBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Feature has no database parameters.");
    auto* rolling = dynamic_cast<Ship::RollingLine*>(parms);
    if (!rolling) ERROR_raise(kRollingBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Feature is not a Rolling Line.");
    return rolling;
}

}  // namespace

// Reads the inputs from a record or makes fresh ones in the owner's partition. The fresh
// expressions start at zero, below the minimums in validate_nothrow, so a new builder cannot be
// committed until they are set.
void RollingLineBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    PART_part* owner = init_feat_builder_in_owning_part(cm, record);
    const tag_t partTag = owner ? OM_ask_object_tag(owner) : NULL_TAG;
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    SetDupinIndicatrix(ModlAO::DupinBuilder::Create(partTag));
    if (record) {
        ConvertFrecToBuilderData(record);
    } else {
        SetSurface(RollingObjectOf<SC_collector>(SC_create_face_collector()));
        auto expression = [&](int measure) {
            return EXP_create_sys_exp_with_units_all_errors(partTag, "0.0",
                                                            UNIT_ask_default_unit_obj_for_measure(measure));
        };
        SetOffset(expression(Exp::UNIT_LENGTH));
        SetAngle(expression(Exp::UNIT_ANGLE));
        // Divisions are a count, so this expression has no unit.
        SetAngleDivisions(EXP_create_sys_exp_with_units_all_errors(partTag, "0.0", nullptr));
        SetPlanarRadiusLimit(expression(Exp::UNIT_LENGTH));
        SetDistanceTolerance(MODL_ask_distance_tolerance());
        SetAngleTolerance(MODL_ask_angle_tolerance());
    }
    // Registered after both branches, since the collector is either the new one or the record's.
    // implement_destroy has to take it off again.
    if (m_surface) SC_set_change_notify(RollingTagOf(m_surface), &RollingSurfaceChanged, this);
}

void RollingLineBuilder::implement_destroy() {
    // A record's collector outlives the builder, and without this it would go on calling a builder
    // that is gone.
    if (m_surface) SC_set_change_notify(RollingTagOf(m_surface), nullptr, nullptr);
    if (m_dupinIndicatrix) {
        OM::Object* dupin = m_dupinIndicatrix;
        SetDupinIndicatrix(nullptr);
        OM::OM_delete_object(dupin);
    }
    // The collector and expressions of a builder that never handed them to
    // a feature are its own; a record's are shared and stay.
    if (get_mode() == MODE_CREATE && !ask_committed_record()) {
        // The pointers are gathered first and the members cleared next, so the builder holds no
        // pointer to an object while that object is deleted.
        std::vector<OM::Object*> own = {m_surface, m_offset, m_angle, m_angleDivisions, m_planarRadiusLimit};
        SetSurface(nullptr);
        SetOffset(nullptr);
        SetAngle(nullptr);
        SetAngleDivisions(nullptr);
        SetPlanarRadiusLimit(nullptr);
        for (OM::Object* o : own)
            if (o) OM::OM_delete_object(o);
    }
}

char* RollingLineBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.RollingLineBuilder");
}

// Proposes a point in the middle of the first face when the selection changes. If the collector is
// empty or a kernel query fails, the earlier point stays.
void RollingLineBuilder::Notify(tag_t object) {
    if (!m_surface || object != RollingTagOf(m_surface)) return;
    const std::vector<tag_t> faces = SC_ask_faces(object);
    if (faces.empty()) return;
    tag_t kernel = NULL_TAG, surface = NULL_TAG;
    if (TOPOL_find_kernel_entity(faces.front(), &kernel) != 0 || !kernel) return;
    QG_UVBOX_t box{};
    // The face's own box: the surface under it may run on without end.
    if (QG_FACE_ask_surf(kernel, &surface) || QG_FACE_find_uvbox(kernel, &box)) return;
    double p[3];
    // Entries 0 and 2 bound the first parameter, 1 and 3 the second. A box of 0, 0, 4, 2 is
    // evaluated at (2, 1), and the result is divided by the kernel scale to get part units.
    if (QG_SURF_eval(surface, 0.5 * (box.param[0] + box.param[2]), 0.5 * (box.param[1] + box.param[3]), 0, 0, false,
                     p))
        return;
    const double scale = PART_ask_kernel_scale(ask_owning_part());
    SetPointOnFace(Math::Point3{p[0] / scale, p[1] / scale, p[2] / scale});
}

int RollingLineBuilder::validate_nothrow() {
    try {
        if (m_distanceTolerance < -kRollingEps) return MODL_ERR_DISTANCE_TOLERANCE;
        if (m_angleTolerance < -kRollingEps) return MODL_ERR_ANGLE_TOLERANCE;
        // Offset, angle and radius must exceed the matching tolerance by more than rounding noise.
        // With a tolerance of 0.01, an offset of 0.01 is refused and 0.02 passes. The tolerances
        // are checked first, since these limits build on them.
        if (RollingBuilderValue(m_offset) < m_distanceTolerance + kRollingEps) return SURFLINE_ERR_BAD_OFFSET;
        if (RollingBuilderValue(m_angle) < m_angleTolerance + kRollingEps) return FEATURE_ERR_NEGATIVE_ANGLE_TOLERANCE;
        // The limit is one less 1e-10, so a computed count of one that falls short by rounding
        // still passes.
        if (RollingBuilderValue(m_angleDivisions) < 0.9999999999) return SURFLINE_ERR_BAD_DIVISIONS;
        if (RollingBuilderValue(m_planarRadiusLimit) < m_distanceTolerance + kRollingEps) return SURFLINE_ERR_BAD_RADIUS;
    } catch (Error::Exception& e) {
        e.Acknowledge();
        // An exception without a code must not come back as 0, which would read as valid.
        return e.askCode() ? e.askCode() : ERROR_INTERNAL;
    }
    return 0;
}

// Serves the edit, the creation and the preview. The collector and expressions are handed over
// themselves, not as copies, so the feature and builder share them. ConvertFrecToBuilderData is
// the counterpart, and an input added to one needs adding to the other.
void RollingLineBuilder::ConvertBuilderToParmsData(Ship::RollingLine* parms) {
    Ship::RollingLine* p = RollingParmsOf(parms);
    p->SetDistanceTolerance(m_distanceTolerance);
    p->SetAngleTolerance(m_angleTolerance);
    p->SetSurface(RollingTagOf(m_surface));
    p->SetSpecifyDirection(m_specifyDirection);
    p->SetEvaluationPointOption(m_evaluationPointOption);
    p->SetEvaluationPoint(m_evaluationPoint);
    p->SetConstructionMethodOption(m_constructionMethodOption);
    p->SetOffset(m_offset);
    p->SetAngle(m_angle);
    p->SetAngleDivisions(m_angleDivisions);
    p->SetHideConstructionProcess(m_hideConstructionProcess);
    p->SetPlanarRadiusLimit(m_planarRadiusLimit);
    p->SetType(m_type);
    Math::Point3 point;
    GetPointOnFace(point);
    p->SetPointOnFace(point);
}

void RollingLineBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    if (!record) ERROR_raise(kRollingBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Feature has no database parameters.");
    const Ship::RollingLine* p = RollingParmsOf(record->GetParms());
    SetDistanceTolerance(p->GetDistanceTolerance());
    SetAngleTolerance(p->GetAngleTolerance());
    SetSurface(RollingObjectOf<SC_collector>(p->GetSurface()));
    SetSpecifyDirection(p->GetSpecifyDirection());
    SetEvaluationPointOption(static_cast<JA_ROLLING_LINE_BUILDER_StartEvaluationTypes>(p->GetEvaluationPointOption()));
    SetEvaluationPoint(p->GetEvaluationPoint());
    SetConstructionMethodOption(
        static_cast<JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes>(p->GetConstructionMethodOption()));
    SetOffset(p->GetOffset());
    SetAngle(p->GetAngle());
    SetAngleDivisions(p->GetAngleDivisions());
    SetHideConstructionProcess(p->GetHideConstructionProcess());
    SetPlanarRadiusLimit(p->GetPlanarRadiusLimit());
    SetType(static_cast<JA_ROLLING_LINE_BUILDER_Types>(p->GetType()));
    Math::Point3 point;
    p->GetPointOnFace(point);
    SetPointOnFace(point);
}

// With a record the inputs are written back and the feature is logged for a later update. Without
// one a feature is created and updated at once, under an undo mark, and counts as made when it has
// curves.
int RollingLineBuilder::commit_feature(FEATURE_RECORD** out) {
    if (int code = validate_nothrow()) return code;
    if (FEATURE_RECORD* record = get_frec()) {
        try {
            ConvertBuilderToParmsData(dynamic_cast<Ship::RollingLine*>(record->GetParms()));
        } catch (Error::Exception& e) {
            e.Acknowledge();
            return e.askCode();
        }
        UPDATE_log_object_to_update(OM_ask_object_tag(record));
        if (out) *out = record;
        return 0;
    }
    // A commit that cannot make the feature leaves the part as it was.
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, kRollingCommitMark);
    FEATURE_RECORD* made = nullptr;
    int result = 0;
    try {
        PART_part* part = ask_owning_part();
        Ship::RollingLine* parms = nullptr;
        {
            OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
            parms = Ship::RollingLineFactory::Create();
        }
        if (!parms)
            ERROR_raise(kRollingBuilderSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS, "No rolling line could be made.");
        ConvertBuilderToParmsData(parms);
        if (int code = CM_create_frec_using_parms(ask_cm_part(), parms, &made))
            ERROR_raise(kRollingBuilderSource, __LINE__, code, nullptr);
        if (!made) ERROR_raise(kRollingBuilderSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS, "No rolling line could be made.");
        char* name = parms->ask_name_prefix();
        FREC_set_name(made, name);
        SM_free(name);
        // The builder is tied to the new record before the update runs; the failure branch unties
        // it again.
        init_feat_builder(ask_cm_part(), made);
        // An update that made no curve leaves the record failed: the commit
        // did not do its job.
        Ship::MfgCommit_IncludeAndUpdate(kRollingBuilderSource, made, true);
        std::vector<tag_t> curves;
        parms->GetOutputCurves(curves);
        if (curves.empty())
            ERROR_raise(kRollingBuilderSource, __LINE__, SURFLINE_ERR_NO_LINES, ERROR_decode(SURFLINE_ERR_NO_LINES));
    } catch (Error::Exception& e) {
        result = e.askCode() ? e.askCode() : ERROR_INTERNAL;
        e.Acknowledge();
        made = nullptr;
        // The undo removes the new record, so the builder and the local pointer let go of it
        // beforehand.
        init_feat_builder(ask_cm_part(), nullptr);
        UNDO_ZAN_undo_to_mark(mark, kRollingCommitMark);
    }
    UNDO_ZAN_delete_mark(mark, kRollingCommitMark);
    // A caller gets null here after a failed creation, together with the error code.
    if (out) *out = made;
    return result;
}

// Computes the lines through a temporary feature that gets no record in the history. The copies
// are appended to the caller's vector, whose earlier entries stay; after an exception nothing is
// added.
int RollingLineBuilder::CreateRollingLines(std::vector<tag_t>& curves) {
    PART_part* part = ask_owning_part();
    Ship::RollingLine* temporary = nullptr;
    std::vector<tag_t> copies;
    int result = 0;
    try {
        {
            OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
            temporary = Ship::RollingLineFactory::Create();
        }
        ConvertBuilderToParmsData(temporary);
        // The engine is made from the temporary feature and is released at the end of this block,
        // before that feature is deleted.
        std::unique_ptr<ModlCurve::SurfaceLineEngine> engine(temporary->CreateEngine());
        std::vector<tag_t> made;
        if (engine) result = engine->CreateSurfaceLineCurve(made);
        else result = SURFLINE_ERR_NO_LINES;
        if (engine) SurfaceLineUtils::DeleteOrvoTagList(engine->TemporaryCurves());
        // The preview hands out copies; the lines the engine made go.
        for (tag_t c : made) {
            const tag_t kernel = CURVE_ask_kernel_curve(c);
            double interval[2];
            // The copy is limited to the same interval as the line it replaces, since the kernel
            // curve by itself may run further.
            CURVE_ask_interval(c, interval);
            tag_t copy = NULL_TAG;
            QG_ENTITY_copy(kernel, &copy);
            copies.push_back(CURVE_create_from_kernel(copy, interval));
            OM::OM_delete_object(OM::TAG_ask_pointer_of_tag(c));
        }
    } catch (Error::Exception& e) {
        ERROR_note(kRollingBuilderSource, __LINE__, e.askCode(), e.what());
        result = e.askCode() ? e.askCode() : ERROR_INTERNAL;
        e.Acknowledge();
        // Copies made before the error are deleted, so a failed preview leaves none of them in the
        // part.
        for (tag_t c : copies)
            if (OM::Object* o = OM::TAG_ask_pointer_of_tag(c)) OM::OM_delete_object(o);
        copies.clear();
    }
    // The builder's objects were only lent to the temporary feature.
    if (temporary) {
        // The references are dropped before the deletion, so the builder's collector and
        // expressions do not go with the temporary feature.
        temporary->ReleaseReferences();
        OM::OM_delete_object(temporary);
    }
    curves.insert(curves.end(), copies.begin(), copies.end());
    return result;
}

}  // namespace ShipJA
}  // namespace Vemo
