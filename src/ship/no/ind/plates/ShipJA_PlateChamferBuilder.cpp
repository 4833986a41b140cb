// The plate chamfer builder: the inputs of one chamfer, their checks against
// the plates, and the feature it creates or edits, in the plate's own part
// when the work part is another.
#include <cmath>
#include <vector>

#include "ship/no/ind/ShipJA_PlateChamferBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateChamfer_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/plates/Ship_PlateChamferUtil.h"
#include "vemo/body_topology.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char kChamferBuilderSource[] = "src/ship/no/ind/ShipJA_PlateChamferBuilder";
// Slack shared by the clearance, angle and ratio checks, so that rounding alone neither fails a
// distance that equals the tolerance nor lets an angle or ratio of practically 0 through.
const double kChamferBuilderEps = 1e-10;
const int kChamferBadParms = 690000;
const int kNullPointer = 670156;
const int kLinkedTool = 600008;
// Setting, undoing and deleting a mark each pass its name again, so both mark names are constants.
const char kCreateMark[] = "Plate Chamfer";
const char kEditMark[] = "Edit Plate Chamfer";

// A null collector becomes NULL_TAG, so callers can hand on a collector that was not set without
// testing it first.
tag_t ChamferTagOf(const SC_collector* c) { return c ? OM_ask_object_tag(c) : NULL_TAG; }
// The dynamic_cast gives null for a tag that names an object of another class, so callers must be
// ready for a null collector.
SC_collector* ChamferCollectorOf(tag_t tag) { return dynamic_cast<SC_collector*>(OM::TAG_ask_pointer_of_tag(tag)); }
// A missing expression reads as 0, which the angle and ratio checks then refuse as they would a
// typed 0.
double ChamferValueOf(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }

// Tells a filled collector from one that is merely there: InitCreate makes the collectors empty,
// so a non-null pointer says nothing about a selection.
bool ChamferHoldsSomething(const SC_collector* c) { return c && !SC_ask_stored_members(ChamferTagOf(c)).empty(); }

// Null both for a null record and for a record whose parameters are of another class; the two
// conversions raise kChamferBadParms on it.
Ship::PlateChamfer* ChamferOf(FEATURE_RECORD* record) {
    return record ? dynamic_cast<Ship::PlateChamfer*>(record->GetParms()) : nullptr;
}

using Ship::Kernel::Alive;

// The prototype of the first body of a collector, and whether it is a
// plate with a live kernel body.
tag_t FirstPlate(const SC_collector* c, double* thickness) {
    if (!ChamferHoldsSomething(c)) return NULL_TAG;
    std::vector<tag_t> bodies = Ship::PlateChamferUtil_GetBodiesFromSc(ChamferTagOf(c));
    tag_t body = bodies.empty() ? NULL_TAG : bodies.front();
    // Changes the tag in place. The thickness and the kernel body below are thus asked of the
    // prototype, also when an occurrence was picked.
    Ship::PlateChamferUtil_GetProtoTag(&body);
    double t = 0;
    if (!body || !Ship::PlateChamferUtil_GetPlateThickness(body, &t) || !Alive(SOLID_ask_kernel_body(body)))
        return NULL_TAG;
    // Written only once every test has passed; on failure the caller's value stays as it was.
    // Callers that need just the body pass nullptr.
    if (thickness) *thickness = t;
    return body;
}

// The body object of the plate an edge reference names: through its edge,
// or, for an edge the chamfer itself took away, through the reference's
// body reference.
tag_t BodyOfEdgeReference(tag_t reference, tag_t edge) {
    // The edge is the direct way to the body. The reference is tried only when there is no edge or
    // the edge yields no body.
    tag_t body = edge ? TOPOL_ask_body(edge) : NULL_TAG;
    if (!body && reference)
        if (tag_t bref = CM_reference_ask_bref(reference)) body = BREF_ask_zaneid_of_bref(bref);
    Ship::PlateChamferUtil_GetProtoTag(&body);
    return body;
}

// A null tag, or one that no longer leads to an object, is skipped, so a collector that is already
// gone can be passed.
void ChamferLogForDeletion(tag_t object) {
    if (object && OM::TAG_ask_pointer_of_tag(object)) UPDATE_log_object_to_delete(object);
}

// A new expression of the part with the formula "0", of the measure's unit
// (a negative measure: no unit).
EXP_expression* ChamferNewExpression(tag_t part, int measure) {
    const UNIT_unit* unit = measure >= 0 ? UNIT_ask_default_unit_obj_for_measure(measure) : nullptr;
    return EXP_create_sys_exp_with_units_all_errors(part, "0", unit);
}

// A copy of an expression's formula into the work part.
EXP_expression* CopyOf(EXP_expression* source, EXP_expression* target) {
    // The target stays the same object and only takes over the formula. It is returned so that the
    // clone can set its own expression in the same statement.
    Vemo::Ship::CpdUtils(__FILE__)->CopyExpression(source, target);
    return target;
}

}  // namespace

void PlateChamferBuilder::SetExpression(const OM::AttributeId& id, EXP_expression* expression) {
    OM::SetReferencedObject(this, id, expression);
}

// A record means editing and its absence creating. Without a given part the work part is used; if
// there is none either, the null goes on to init_feat_builder.
void PlateChamferBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    if (!cm) {
        PART_part* work = CONTEXT_ask_work_part();
        cm = work ? PART_ask_cm_part_of_part_p(work) : nullptr;
    }
    init_feat_builder(cm, record);
    PART_part* part = ask_owning_part();
    // Opened before the first collector or expression is made, and for both branches, since
    // reading a feature can create collectors too. It needs the owning part, so it comes after
    // init_feat_builder.
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    // An edited feature brings its own collectors and expressions, so the return keeps the new
    // ones below from being made for it.
    if (record) {
        ConvertFrecToBuilderData(record);
        return;
    }
    const tag_t partTag = part ? OM_ask_object_tag(part) : NULL_TAG;
    // All four collectors are made whatever the type, because ConvertBuilderDataToFrec raises on a
    // null collector even when the chosen type does not use it.
    SetSelectEdge(ChamferCollectorOf(SC_create_face_collector()));
    SetSelectTarget(ChamferCollectorOf(SC_create_face_collector()));
    SetSelectTool(ChamferCollectorOf(SC_create_face_collector()));
    SetSelectThinnerPlate(ChamferCollectorOf(SC_create_face_collector()));
    // The four expressions are likewise required together at commit. They start at 0, so neither
    // the angle nor the ratio passes validation until it has been given a value.
    SetExpression(m_ratioAttId, ChamferNewExpression(partTag, -1));
    SetExpression(m_angularDimensionAttId, ChamferNewExpression(partTag, Exp::UNIT_ANGLE));
    SetExpression(m_depthAttId, ChamferNewExpression(partTag, Exp::UNIT_LENGTH));
    SetExpression(m_restDepthAttId, ChamferNewExpression(partTag, Exp::UNIT_LENGTH));
}

// The return type is a writable char pointer, so a copy is handed out and not the literal itself.
char* PlateChamferBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.PlateChamferBuilder");
}

// --- validation ----------------------------------------------------------------------

int PlateChamferBuilder::validate_nothrow() {
    try {
        // One plane is enough; limits are refused only when both planes are missing.
        if (m_useLimits && !m_startPlane && !m_endPlane) return Ship::PLATE_CHAMFER_ERR_NO_LIMITS;
        if (GetType() == JA_PLATE_CHAMFER_BUILDER_types_ToPlate) {
            const tag_t target = FirstPlate(m_selectTarget, nullptr);
            if (!target) return Ship::PLATE_CHAMFER_ERR_TARGET;
            const tag_t tool = FirstPlate(m_selectTool, nullptr);
            if (!tool) return Ship::PLATE_CHAMFER_ERR_TOOL;
            int result = 0;
            QG_range_2_t range{};
            // The range is measured between kernel bodies, so the tolerance is scaled from part to
            // kernel units before comparing. With a factor of 0.001, a tolerance of 0.5 would
            // allow a distance of 0.0005 plus the slack. A result other than "found" also counts
            // as a clearance failure.
            QG_TOPOL_range(SOLID_ask_kernel_body(target), SOLID_ask_kernel_body(tool), nullptr, &result, &range);
            if (result != QG_range_result_found ||
                range.distance > m_clearanceTolerance * Ship::Units::PartToKernel() + kChamferBuilderEps)
                return Ship::PLATE_CHAMFER_ERR_CLEARANCE;
            if (Ship::PlateChamferUtil_IsBodyLinkedToTool(target, tool)) return kLinkedTool;
        } else {
            if (!ChamferHoldsSomething(m_selectEdge)) return Ship::PLATE_CHAMFER_ERR_EDGE;
            const std::vector<tag_t> edges = Ship::PlateChamferUtil_GetEdgesFromSc(ChamferTagOf(m_selectEdge));
            // A collector can hold members and still yield no edge. The lines below use the first
            // edge, so both an empty list and a null first edge stop here.
            if (edges.empty() || !edges.front()) return Ship::PLATE_CHAMFER_ERR_EDGE;
            // The first reference and the first edge are taken together; the plate found through
            // them stands for the whole selection.
            const tag_t body =
                BodyOfEdgeReference(SC_ask_edge_references(ChamferTagOf(m_selectEdge)).front(), edges.front());
            double t = 0;
            if (!body || !Ship::PlateChamferUtil_GetPlateThickness(body, &t)) return Ship::PLATE_CHAMFER_ERR_EDGE;
            // The chamfer under edit took its edges away; its update finds
            // them again on the plate as the features before it leave it, and
            // fails there when they are gone for good.
            if (get_mode() == MODE_CREATE)
                for (tag_t e : edges)
                    if (!Alive(TOPOL_ask_kernel_entity(e))) return Ship::PLATE_CHAMFER_ERR_EDGE;
            // The chordal tolerance serves as the margin of both depth checks. The thickness
            // comparison of the thinner plate does without it.
            const double c = m_chordalTolerance;
            if (GetOffsetOption() == JA_PLATE_CHAMFER_BUILDER_OffsetMethod_ThinnerPlate) {
                double t2 = 0;
                if (!FirstPlate(m_selectThinnerPlate, &t2)) return Ship::PLATE_CHAMFER_ERR_THINNER_PLATE;
                // Equal thicknesses pass: 20 against 20 is accepted, 20 against 25 is not.
                if (t < t2) return Ship::PLATE_CHAMFER_ERR_THINNER_THICKER;
            } else if (GetOffsetOption() == JA_PLATE_CHAMFER_BUILDER_OffsetMethod_RestDepth) {
                const double rest = ChamferValueOf(m_restDepth);
                // Mirrors the depth check, as the rest depth is what remains of the thickness.
                // With t = 20 and c = 0.1 the rest may run from -0.1 to 19.9, which matches depths
                // from 20.1 down to 0.1.
                if (rest < -c || rest > t - c) return Ship::PLATE_CHAMFER_ERR_REST_DEPTH;
            } else {
                const double depth = ChamferValueOf(m_depth);
                // The depth must reach at least the tolerance and may pass the thickness by no
                // more than it: with t = 20 and c = 0.1, from 0.1 to 20.1. A depth equal to the
                // thickness is therefore accepted.
                if (depth < c || depth > t + c) return Ship::PLATE_CHAMFER_ERR_DEPTH;
            }
        }
        // An angle of 0 or 90 degrees and a ratio of 0 make no chamfer (and
        // would divide by zero): the bounds are open, for either type.
        if (GetAngleOption() == JA_PLATE_CHAMFER_BUILDER_AngleMethod_Angle) {
            // The value is compared in degrees: 45 passes, while 0, 90 and anything within 1e-10
            // of them fail.
            const double angle = ChamferValueOf(m_angularDimension);
            if (angle <= kChamferBuilderEps || angle >= 90.0 - kChamferBuilderEps) return Ship::PLATE_CHAMFER_ERR_ANGLE;
        } else if (ChamferValueOf(m_ratio) <= kChamferBuilderEps) {
            // The ratio has a lower bound only; 0, negative values and a missing expression end
            // here.
            return Ship::PLATE_CHAMFER_ERR_RATIO;
        }
    } catch (Error::Exception& e) {
        // The code is read before the exception is acknowledged. An exception without a code
        // becomes ERROR_INTERNAL, since a returned 0 would mean valid input.
        const int code = e.askCode();
        e.Acknowledge();
        return code ? code : ERROR_INTERNAL;
    }
    return 0;
}

// --- commit --------------------------------------------------------------------------

PART_part* PlateChamferBuilder::PlatePart() const {
    // Asks the part of the prototype body, so a plate picked as an occurrence in an assembly gives
    // the part that holds its geometry. commit_feature compares this part with the work part.
    tag_t body = PlateBody();
    return body ? PART_ask_part_of_object(body) : nullptr;
}

// A chamfer on edges finds its plate through the first edge or that edge's reference, and turns to
// the target bodies only if that gives nothing. A chamfer to plates goes to the targets at once.
tag_t PlateChamferBuilder::PlateBody() const {
    if (GetType() != JA_PLATE_CHAMFER_BUILDER_types_ToPlate) {
        const std::vector<tag_t> edges = Ship::PlateChamferUtil_GetEdgesFromSc(ChamferTagOf(m_selectEdge));
        if (!edges.empty()) {
            const tag_t body =
                BodyOfEdgeReference(SC_ask_edge_references(ChamferTagOf(m_selectEdge)).front(), edges.front());
            if (body) return body;
        }
    }
    std::vector<tag_t> targets = Ship::PlateChamferUtil_GetBodiesFromSc(ChamferTagOf(m_selectTarget));
    tag_t body = targets.empty() ? NULL_TAG : targets.front();
    Ship::PlateChamferUtil_GetProtoTag(&body);
    return body;
}

// Takes one of three ways: edit the record the builder has, create in the work part, or commit a
// clone in the plate's part. Failures are raised as errors, so a normal return is 0.
int PlateChamferBuilder::commit_feature(FEATURE_RECORD** out) {
    if (int code = validate_nothrow()) ERROR_raise(kChamferBuilderSource, __LINE__, code, nullptr);
    if (FEATURE_RECORD* record = get_frec()) {
        if (out) *out = record;
        EditFrec(record);
    } else {
        PART_part* work = CONTEXT_ask_work_part();
        PART_part* platePart = PlatePart();
        // A plate part that was not found also goes to the other branch, where it raises an error
        // before a clone is made or the work part changed.
        if (platePart && platePart == work) {
            CreateFrec(out);
        } else {
            // The plate lives in another part: a copy of this builder makes
            // the chamfer there, and the work part comes back as it was.
            const tag_t workOcc = CONTEXT_ask_work_occ();
            if (!platePart)
                ERROR_raise(kChamferBuilderSource, __LINE__, MODL_ERR_EDGE_NOT_LOADED,
                            "Part of edge could not be loaded");
            // Null until CloneToWorkOcc fills it, which lets the handler below tell whether there
            // is a builder to destroy.
            PlateChamferBuilder* clone = nullptr;
            try {
                // Must come before the cloning: CloneToWorkOcc reads the work part to decide where
                // the new builder, its collectors and its planes belong.
                Vemo::Ship::CpdUtils(__FILE__)->SetCreationPart(OM_ask_object_tag(platePart));
                CloneToWorkOcc(&clone);
                JAX_commit_builder(clone);
                // The committed record is asked for while the clone still exists; the clone is
                // destroyed right after.
                if (out) *out = dynamic_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(clone->ask_committed_record()));
            } catch (...) {
                // The same cleanup as on success, in the same order: first the clone, then the
                // work occurrence. The error then goes on to the caller.
                if (clone) JAX_destroy_builder(clone);
                if (workOcc) CONTEXT_set_work_occ_quiet(workOcc);
                throw;
            }
            JAX_destroy_builder(clone);
            if (workOcc) CONTEXT_set_work_occ_quiet(workOcc);
        }
    }
    // EditFrec only logs the record for update, and this call carries the update out. CreateFrec
    // has already run one inside its own undo mark.
    if (int code = UPDATE_do_update()) ERROR_raise(kChamferBuilderSource, __LINE__, code, nullptr);
    return 0;
}

// Makes the plate body current, then creates, fills, includes, applies and updates the record. A
// failure at any of these steps rolls the model back to the mark, and the caller's pointer is set
// only after the last one.
void PlateChamferBuilder::CreateFrec(FEATURE_RECORD** out) {
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, kCreateMark);
    try {
        PART_part* part = PlatePart();
        // Without a plate part the chamfer is created in the part the builder was set up with.
        CM_part* cm = part ? PART_ask_cm_part_of_part_p(part) : ask_cm_part();
        // The chamfer goes on the plate's body: it is the part's current one.
        if (tag_t body = PlateBody()) BREF_set_current_target(cm, SOLID_ask_kernel_body(body));
        FEATURE_RECORD* record = nullptr;
        if (int code = CM_create_frec(cm, Ship::PlateChamferClassId, &record))
            ERROR_raise(kChamferBuilderSource, __LINE__, code, nullptr);
        // The parameters are filled in before the record is included and applied, so that applying
        // it finds the complete input.
        ConvertBuilderDataToFrec(record);
        if (int code = CM_include_frec(record, false)) ERROR_raise(kChamferBuilderSource, __LINE__, code, nullptr);
        if (int code = CM_apply_frec(record, false)) ERROR_raise(kChamferBuilderSource, __LINE__, code, nullptr);
        // Updating inside the try block means that a chamfer whose geometry fails is taken back
        // together with its record.
        if (int code = UPDATE_do_update()) ERROR_raise(kChamferBuilderSource, __LINE__, code, nullptr);
        if (out) *out = record;
    } catch (...) {
        // Without a valid mark there is nothing to go back to, and the error is just passed on.
        if (mark > 0) {
            UNDO_ZAN_undo_to_mark(mark, kCreateMark);
            UNDO_ZAN_delete_mark(mark, kCreateMark);
        }
        throw;
    }
    if (mark > 0) UNDO_ZAN_delete_mark(mark, kCreateMark);
}

// Writes the inputs to the existing record under an undo mark and logs it for update. The update
// itself runs in commit_feature, after the mark has been deleted.
void PlateChamferBuilder::EditFrec(FEATURE_RECORD* record) {
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, kEditMark);
    try {
        // Only a chamfer on edges makes its plate current here. PlateBody can find that plate
        // through the edge's reference even though the chamfer has consumed the edge.
        if (GetType() != JA_PLATE_CHAMFER_BUILDER_types_ToPlate)
            if (tag_t body = PlateBody()) BREF_set_current_target(record->GetPart(), SOLID_ask_kernel_body(body));
        ConvertBuilderDataToFrec(record);
        UPDATE_log_object_to_update(OM_ask_object_tag(record));
    } catch (...) {
        if (mark > 0) {
            UNDO_ZAN_undo_to_mark(mark, kEditMark);
            UNDO_ZAN_delete_mark(mark, kEditMark);
        }
        throw;
    }
    if (mark > 0) UNDO_ZAN_delete_mark(mark, kEditMark);
}

// --- between builder and feature ------------------------------------------------------

FEATURE_RECORD* PlateChamferBuilder::ConvertBuilderDataToFrec(FEATURE_RECORD* record) {
    // Can raise halfway, with part of the inputs already stored. CreateFrec and EditFrec call it
    // under their undo marks, which take such a partial change back.
    Ship::PlateChamfer* parms = ChamferOf(record);
    if (!parms) ERROR_raise(kChamferBuilderSource, __LINE__, kChamferBadParms, "Invalid Plate Chamfer Parms");
    // Read before the collectors are stored below, since afterwards the feature would answer with
    // the new input. It looks at the edges or the targets, depending on the type now set in the
    // builder.
    const bool hadInput = GetType() == JA_PLATE_CHAMFER_BUILDER_types_ToPlate
                              ? ChamferHoldsSomething(ChamferCollectorOf(parms->GetTargetBodyCollector()))
                              : ChamferHoldsSomething(ChamferCollectorOf(parms->GetEdgeCollector()));
    const bool cpd = Vemo::Ship::CpdUtils(__FILE__)->IsCollaborativeModeActive();
    parms->SetType(GetType());

    // A collector the feature held before and no longer holds goes.
    auto store = [&](SC_collector* mine, tag_t held, int code, bool dropAsEntity, void (Ship::PlateChamfer::*set)(unsigned)) {
        // Checked for each of the four collectors, also those the type does not use; the code
        // passed in names the input at fault.
        if (!mine) ERROR_raise(kChamferBuilderSource, __LINE__, code, "NULL collector error");
        const tag_t tag = ChamferTagOf(mine);
        // An unchanged collector must not be deleted, as the feature goes on using it. Replaced
        // edge and target collectors are logged every time, replaced tool and thinner plate
        // collectors only in collaborative mode and when the feature had input before.
        if (held && held != tag && (!dropAsEntity || (cpd && hadInput))) ChamferLogForDeletion(held);
        (parms->*set)(tag);
    };
    store(m_selectEdge, parms->GetEdgeCollector(), Ship::PLATE_CHAMFER_ERR_EDGE, false,
          &Ship::PlateChamfer::SetEdgeCollector);
    parms->SetAngleOption(GetAngleOption());
    parms->SetOffsetOption(GetOffsetOption());
    parms->SetChamferBothSides(m_chamferBothSides);
    parms->SetReverseDirection(m_reverseDirection);
    store(m_selectTarget, parms->GetTargetBodyCollector(), Ship::PLATE_CHAMFER_ERR_TARGET, false,
          &Ship::PlateChamfer::SetTargetBodyCollector);
    store(m_selectTool, parms->GetToolBodyCollector(), Ship::PLATE_CHAMFER_ERR_TOOL, true,
          &Ship::PlateChamfer::SetToolBodyCollector);
    store(m_selectThinnerPlate, parms->GetThinnerPlateCollector(), Ship::PLATE_CHAMFER_ERR_THINNER_PLATE, true,
          &Ship::PlateChamfer::SetThinnerPlateCollector);

    // Each of the four expressions must exist, whichever options are chosen: a chamfer by angle
    // still needs its ratio expression.
    if (!m_angularDimension)
        ERROR_raise(kChamferBuilderSource, __LINE__, Ship::PLATE_CHAMFER_ERR_ANGLE, "Invalid input");
    parms->SetAngle(m_angularDimension);
    if (!m_ratio) ERROR_raise(kChamferBuilderSource, __LINE__, Ship::PLATE_CHAMFER_ERR_RATIO, "Invalid input");
    parms->SetRatio(m_ratio);
    if (!m_depth) ERROR_raise(kChamferBuilderSource, __LINE__, Ship::PLATE_CHAMFER_ERR_DEPTH, "Invalid input");
    parms->SetDepth(m_depth);
    if (!m_restDepth) ERROR_raise(kChamferBuilderSource, __LINE__, Ship::PLATE_CHAMFER_ERR_REST_DEPTH, "Invalid input");
    parms->SetRestDepth(m_restDepth);

    parms->SetUseLimits(m_useLimits);
    // With limits off, the planes the feature holds are left as they are, and
    // ConvertFrecToBuilderData reads them back on the next edit.
    if (m_useLimits) {
        parms->SetStartPlane(m_startPlane);
        parms->SetEndPlane(m_endPlane);
    }
    parms->SetChordalTol(m_chordalTolerance);
    parms->SetClearanceTol(m_clearanceTolerance);
    return record;
}

// The reverse of ConvertBuilderDataToFrec, run by InitCreate when a feature is edited.
void PlateChamferBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    if (!record) ERROR_raise(kChamferBuilderSource, __LINE__, kNullPointer, "NULL pointer error");
    Ship::PlateChamfer* parms = ChamferOf(record);
    if (!parms) ERROR_raise(kChamferBuilderSource, __LINE__, kChamferBadParms, "Invalid Plate Chamfer Parms");
    SetType(static_cast<JA_PLATE_CHAMFER_BUILDER_types>(parms->GetType()));
    // The feature's collectors, and with collaborative design copies of
    // those the edit may change: the edges and thinner plates of a chamfer on
    // edges, the tool plates of one to plates.
    SetSelectEdge(ChamferCollectorOf(parms->GetEdgeCollector()));
    SetSelectTarget(ChamferCollectorOf(parms->GetTargetBodyCollector()));
    SetSelectTool(ChamferCollectorOf(parms->GetToolBodyCollector()));
    SetSelectThinnerPlate(ChamferCollectorOf(parms->GetThinnerPlateCollector()));
    CPD::ICPDUtils* cpd = Vemo::Ship::CpdUtils(__FILE__);
    // The copies have tags of their own, so on commit the store step sees them as replacements for
    // the feature's collectors and logs the old ones for deletion.
    if (cpd->IsCollaborativeModeActive()) {
        auto bodiesFor = [&](tag_t collector) {
            std::vector<tag_t> bodies;
            // Each body passes through UnlinkObjectForSelection, and the new collector is built
            // from what that returns.
            for (tag_t b : Ship::PlateChamferUtil_GetBodiesFromSc(collector))
                bodies.push_back(cpd->UnlinkObjectForSelection(b));
            return ChamferCollectorOf(Ship::PlateChamferUtil_CreateBodyCollector(bodies));
        };
        if (parms->GetType() == JA_PLATE_CHAMFER_BUILDER_types_OnEdge) {
            // If no collector can be made from the edges, the feature's own one, set above, stays
            // in place.
            if (SC_collector* edges = ChamferCollectorOf(Ship::PlateChamferUtil_CreateEdgeCollector(
                    Ship::PlateChamferUtil_GetEdgesFromSc(parms->GetEdgeCollector()))))
                SetSelectEdge(edges);
            SetSelectThinnerPlate(bodiesFor(parms->GetThinnerPlateCollector()));
        } else {
            SetSelectTool(bodiesFor(parms->GetToolBodyCollector()));
        }
    }
    SetAngleOption(static_cast<JA_PLATE_CHAMFER_BUILDER_AngleMethod>(parms->GetAngleOption()));
    SetOffsetOption(static_cast<JA_PLATE_CHAMFER_BUILDER_OffsetMethod>(parms->GetOffsetOption()));
    SetChamferBothSides(parms->GetChamferBothSides());
    SetReverseDirection(parms->GetReverseDirection());
    // The builder refers to the expressions the feature returns and makes no new ones; on commit
    // the same pointers are stored again.
    SetExpression(m_angularDimensionAttId, parms->GetAngle());
    SetExpression(m_ratioAttId, parms->GetRatio());
    SetExpression(m_depthAttId, parms->GetDepth());
    SetExpression(m_restDepthAttId, parms->GetRestDepth());
    SetUseLimits(parms->GetUseLimits());
    SetStartPlane(parms->GetStartPlane());
    SetEndPlane(parms->GetEndPlane());
    SetChordalTolerance(parms->GetChordalTol());
    SetClearanceTolerance(parms->GetClearanceTol());
}

// The plate's part must already be the work part. A null *clone is created here and then belongs
// to the caller; a builder passed in is filled instead.
void PlateChamferBuilder::CloneToWorkOcc(PlateChamferBuilder** clone) {
    if (!clone) ERROR_raise(kChamferBuilderSource, __LINE__, kNullPointer, "NULL pointer error");
    PART_part* work = CONTEXT_ask_work_part();
    // The null record makes the clone a builder that creates a chamfer, not one that edits.
    if (!*clone) *clone = PlateChamferBuilderFactory::Create(work ? PART_ask_cm_part_of_part_p(work) : nullptr, nullptr);
    PlateChamferBuilder* c = *clone;
    CPD::ICPDUtils* cpd = Vemo::Ship::CpdUtils(__FILE__);
    OM::PartitionScope scope(work ? PART_ask_partition(work) : OM::OM_ask_current_partition());
    c->SetClonedBuilderFlag(true);
    c->SetType(GetType());
    auto mappedBodies = [&](const SC_collector* from) {
        std::vector<tag_t> bodies;
        for (tag_t b : Ship::PlateChamferUtil_GetBodiesFromSc(ChamferTagOf(from))) {
            // The plate's part is the work part now: a picked occurrence
            // stands for its prototype there.
            Ship::PlateChamferUtil_GetProtoTag(&b);
            bodies.push_back(cpd->MapObjectToWorkContext(b));
        }
        return ChamferCollectorOf(Ship::PlateChamferUtil_CreateBodyCollector(bodies));
    };
    // The clone starts with collectors of its own. When one is replaced, the old one is logged for
    // deletion so that it does not stay behind in the part unused.
    auto replace = [&](SC_collector* previous, SC_collector* now, void (PlateChamferBuilder::*set)(SC_collector*)) {
        if (previous && previous != now) ChamferLogForDeletion(ChamferTagOf(previous));
        (c->*set)(now);
    };
    // Only the collectors of the current type are carried over. The others keep what the clone was
    // created with, which satisfies the null checks at commit.
    if (GetType() == JA_PLATE_CHAMFER_BUILDER_types_ToPlate) {
        replace(c->GetSelectTarget(), mappedBodies(m_selectTarget), &PlateChamferBuilder::SetSelectTarget);
        replace(c->GetSelectTool(), mappedBodies(m_selectTool), &PlateChamferBuilder::SetSelectTool);
    } else {
        // Edges are brought to their prototypes but, unlike the bodies above, not passed through
        // MapObjectToWorkContext.
        std::vector<tag_t> picked = Ship::PlateChamferUtil_GetEdgesFromSc(ChamferTagOf(m_selectEdge));
        for (tag_t& e : picked) Ship::PlateChamferUtil_GetProtoTag(&e);
        SC_collector* edges = ChamferCollectorOf(Ship::PlateChamferUtil_CreateEdgeCollector(picked));
        // An empty collector stands in when none can be made from the edges, so the clone has a
        // collector to hold and its validation reports the missing edge.
        replace(c->GetSelectEdge(), edges ? edges : ChamferCollectorOf(SC_create_face_collector()),
                &PlateChamferBuilder::SetSelectEdge);
    }
    c->SetAngleOption(GetAngleOption());
    c->SetOffsetOption(GetOffsetOption());
    c->SetChamferBothSides(m_chamferBothSides);
    c->SetReverseDirection(m_reverseDirection);
    // Depends on the offset option alone; with another option the thinner plate selection is not
    // carried over.
    if (GetOffsetOption() == JA_PLATE_CHAMFER_BUILDER_OffsetMethod_ThinnerPlate)
        replace(c->GetSelectThinnerPlate(), mappedBodies(m_selectThinnerPlate),
                &PlateChamferBuilder::SetSelectThinnerPlate);
    // The clone keeps its own expressions and takes over only the formulas, so the two builders
    // share no expression.
    c->SetExpression(m_angularDimensionAttId, CopyOf(m_angularDimension, c->m_angularDimension));
    c->SetExpression(m_ratioAttId, CopyOf(m_ratio, c->m_ratio));
    c->SetExpression(m_depthAttId, CopyOf(m_depth, c->m_depth));
    c->SetExpression(m_restDepthAttId, CopyOf(m_restDepth, c->m_restDepth));
    c->SetUseLimits(m_useLimits);
    if (m_useLimits) {
        // The limiting planes again in the plate's part, where they are.
        auto again = [](tag_t plane) -> tag_t {
            double origin[3], normal[3];
            // A null plane stays null, so a chamfer limited on one side only remains so in the
            // clone.
            if (!plane) return NULL_TAG;
            // Datum planes and other planes are read through different calls, but both fill origin
            // and normal, from which the new plane is made.
            const bool read = OBJ_ask_type(plane) == OBJ_TYPE_DATUM_PLANE ? DPLANE_ask(plane, origin, normal)
                                                                           : PLANE_ask(plane, origin, normal);
            // A plane that cannot be read becomes null. If both end up null with limits on, the
            // clone's validation refuses the input.
            return read ? PLANE_create(origin, normal) : NULL_TAG;
        };
        c->SetStartPlane(again(m_startPlane));
        c->SetEndPlane(again(m_endPlane));
    }
    c->SetChordalTolerance(m_chordalTolerance);
    c->SetClearanceTolerance(m_clearanceTolerance);
}

}  // namespace ShipJA
}  // namespace Vemo
