// The older end cut's builder: validation of its selections, the commit that
// writes the end cut and creates or edits its slaves, and the preview.
#include "ship/no/ind/ShipJA_ShipEndCutBuilder_SchemaRegistrant.h"

#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_EndCut_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_placement.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/endcuts/Ship_EndCutConversion.h"
#include "ship/no/ind/endcuts/ship_cut_builders.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/display_state.h"
#include "vemo/datum_csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_comment.h"
#include "vemo/exp_formula.h"
#include "vemo/extrude_sheet.h"
#include "vemo/face_features.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/sweep_extruded.h"
#include "vemo/update.h"

using Vemo::Ship::EndCut;

namespace Vemo {
namespace ShipJA {

namespace {

const char kShipEndCutBuilderSource[] = "src/ship/no/ind/ShipJA_ShipEndCutBuilder";
enum { kEndCutTaperOffsetError = 3685405 };

// An empty selection object and a missing one both read as NULL_TAG, so callers test only the tag.
tag_t endCutSelected(const SELECT_OBJECT* s) { return s ? s->GetValue() : NULL_TAG; }
// Six decimals and no unit: 10 becomes "10.000000". The text is used as the right-hand side of
// expressions and as extrusion limits.
std::string endCutFormatted(double v) { return FormatC("%f", v); }
tag_t endCutWorkPartTag() { return OM_ask_object_tag(CONTEXT_ask_work_part()); }

// The null tag is never passed to the kernel, and a query that returns an error code counts as not
// alive.
bool kernelAlive(tag_t entity) {
    logical is = false;
    return entity && QG_ENTITY_is(entity, &is) == 0 && is;
}
bool hasKernelGeometry(tag_t faceOrEdge) { return faceOrEdge && kernelAlive(TOPOL_ask_kernel_entity(faceOrEdge)); }

// The body an older extruded feature's cut lands in: the target of its
// first slave (its boolean), or without slaves the body it cuts or builds.
tag_t endCutTargetOf(FEATURE_RECORD* extrude) {
    // An extruded record and an extrude sheet keep their target in different places, so the
    // record's kind decides which way to ask. The result may still be NULL_TAG when neither source
    // gives a body.
    if (SWEEP_is_an_extruded_frec(extrude)) {
        const std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(extrude);
        if (!slaves.empty()) return FREC_ask_top_target_of_frec(slaves.front());
        if (tag_t target = FREC_ask_top_target_of_frec(extrude)) return target;
        return FREC_ask_body(extrude);
    }
    int bodyType = 0, booleanType = 0;
    tag_t target = NULL_TAG;
    EXTRUDE_SHEET_ask_boolean(extrude, &bodyType, &booleanType, &target);
    return target;
}

// The face the extrusion swept from the output curve, found by the curve's
// lateral label among the faces of the body its cut landed in (the piece
// that kept the label when the face was split since).
tag_t labelledFaceOf(FEATURE_RECORD* extrude, tag_t section, tag_t curve) {
    int label = -1;
    if (SWEEP_is_an_extruded_frec(extrude)) {
        // Lateral labels are matched to curves by position, counted through all the chains of the
        // section output. With chains {a, b} and {c}, curve c is at position 2 and takes
        // labels[2]. The counter therefore has to advance for every member, not only for matches.
        // A position past the end of the labels leaves the label at -1.
        const std::vector<int> labels = SWEEP_ask_lateral_labels(extrude);
        std::size_t at = 0;
        for (const std::vector<tag_t>& chain : SC_section_ask_output(section))
            for (tag_t member : chain) {
                if (member == curve && at < labels.size()) label = labels[at];
                ++at;
            }
    } else {
        for (const EXTRUDE_lateral_label_s& l : EXTRUDE_SHEET_ask_lateral_labels(extrude))
            if (l.curve == curve) label = l.label;
    }
    const tag_t body = endCutTargetOf(extrude);
    const tag_t kernelBody = body ? SOLID_ask_kernel_body(body) : NULL_TAG;
    // A curve that was not found keeps label -1 and ends here, as does a body that is no longer
    // alive in the kernel; both give NULL_TAG.
    if (label < 0 || !kernelAlive(kernelBody)) return NULL_TAG;
    const std::vector<tag_t> faces = FREF_ask_faces_of_record_label(kernelBody, extrude, label);
    if (faces.empty()) return NULL_TAG;
    // The label lookup answers with kernel entities, while callers need the tag of the body's
    // face. The faces are walked to find the one whose kernel entity is the first match.
    for (tag_t face : BODY_ask_faces(body))
        if (TOPOL_ask_kernel_entity(face) == faces.front()) return face;
    return NULL_TAG;
}

SC_section* endCutSectionOf(tag_t tag) { return static_cast<SC_section*>(TAG_ask_pointer_of_tag(tag)); }

// Destroys the builder when the scope ends, also when ERROR_raise leaves it by an exception. Do
// not copy one: each copy would destroy the same builder.
template <typename B>
struct Destroyed {
    B* builder;
    ~Destroyed() {
        if (builder) JAX_destroy_builder(builder);
    }
};

}  // namespace

char* ShipEndCutBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

EndCut* ShipEndCutBuilder::EndCutOf() const {
    return static_cast<EndCut*>(
        Ship::OlderFeatureParmsOf(get_frec(), m_newRecord, Ship::EndCutClassId, kShipEndCutBuilderSource));
}

// --- creation and its data --------------------------------------------------------------

void ShipEndCutBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    // The part passed in is replaced before anything uses it, so the base initialisation and the
    // preview builders work on the same part.
    cm = Ship::CutBuilderPart(this, cm);
    init_feat_builder(cm, record);
    InitPreviewData(cm);
    PART_part* owner = ask_owning_part();
    // The scope object lives to the end of the function, so the selection objects and the block
    // builder made below are all created while it is in force.
    OM::PartitionScope scope(PART_ask_partition(owner));
    OM::SetReferencedSubObject(this, m_selectTargetFaceAttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectEdgeAttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectCSYSFaceAttId, SELECT_create_object());
    SHIP_LIBRARY_get_default_part_sketches(3);
    // When editing, ConvertFrecToBuilderData makes the block builder from the record's own taper
    // expressions and sets the mode. The return keeps the lines below from putting an empty block
    // builder and MODE_CREATE over that.
    if (record) {
        ConvertFrecToBuilderData(record);
        return;
    }
    OM::SetReferencedObject(this, m_endCutBlockBuilderAttId, EndCutBlockBuilderFactory::Create(owner, nullptr, nullptr));
    SetMode(MODE_CREATE);
}

// These builders and the section are made once and reused by each preview. The offset face builder
// gets no record, so it edits no existing feature.
void ShipEndCutBuilder::InitPreviewData(CM_part* cm) {
    SetExtrudeBuilder(Ship::NewPreviewExtrude(cm));
    SetFirstTimePreview(true);
    SetOffsetFacePreview(ModlFeatureJA::OffsetFaceBuilder::Create(cm, nullptr));
    SetPreviewSection(Ship::NewPreviewSection());
}

void ShipEndCutBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    EndCut* p = static_cast<EndCut*>(record->GetParms());
    // The record's angle and offset expressions are handed to the block builder, which gives them
    // back through GetAngle and GetOffset when TransferBuilderDataToFrec runs.
    EndCutBlockBuilder* block = EndCutBlockBuilderFactory::Create(ask_owning_part(), p->GetTaperAngle(),
                                                                   p->GetTaperOffset());
    OM::SetReferencedObject(this, m_endCutBlockBuilderAttId, block);
    block->GetSketchBlock()->SetSketchTag(p->SlaveSketchOfFeature());
    // Placement counts as alive only if the face, the edge reference and the edge all still exist.
    // Otherwise the mode is MODE_EDIT_LOST: both selections stay empty, validation does not ask
    // for them, and the transfer leaves the stored placement alone.
    const bool alive = p->TargetFaceAlive() && p->GetPlacementEref() && p->PlacementEdgeAlive();
    SetMode(alive ? MODE_EDIT : MODE_EDIT_LOST);
    if (alive) {
        m_selectEdge->SetValue(p->GetPlacementEdge());
        m_selectTargetFace->SetValue(p->GetTargetFace());
    }
    SetPlacementType(JA_SHIP_END_CUT_BUILDER_CreationMethod_FaceEdge);
    block->SetTaperType(p->GetTaperType());
}

void ShipEndCutBuilder::implement_destroy() {
    Ship::DestroyCutPreview(this);
    // The member is cleared before the builder is destroyed, so this object never refers to a
    // destroyed builder.
    if (ModlFeatureJA::OffsetFaceBuilder* preview = m_offsetFacePreview) {
        SetOffsetFacePreview(nullptr);
        JAX_destroy_builder(preview);
    }
    Ship::DestroySubBuilder(this, m_endCutBlockBuilderAttId, m_endCutBlockBuilder);
}

// --- validation ---------------------------------------------------------------------------

int ShipEndCutBuilder::validate_nothrow() {
    // Placement by coordinate system ends validation here, before the selections are looked at.
    if (GetPlacementType() == JA_SHIP_END_CUT_BUILDER_CreationMethod_SpecifyCSYS) return MODL_ERR_SPECIFY_CSYS;
    // MODE_EDIT_LOST is left out because its selections are empty by design; checking them would
    // make such an end cut impossible to edit.
    if (GetMode() == MODE_CREATE || GetMode() == MODE_EDIT) {
        const tag_t face = endCutSelected(m_selectTargetFace);
        // An occurrence is refused before the geometry test, with a note that tells the cause,
        // since the returned code is the same as for a face without geometry.
        if (face && OCC_is_occurrence(face)) {
            ERROR_note(kShipEndCutBuilderSource, __LINE__, MODL_NOTE_OCCURRENCE_SELECTION, nullptr);
            return MODL_ERR_FACE_NOT_LOADED;
        }
        // An empty selection fails here too, because hasKernelGeometry is false for NULL_TAG.
        if (!hasKernelGeometry(face)) return MODL_ERR_FACE_NOT_LOADED;
        const tag_t edge = endCutSelected(m_selectEdge);
        if (edge && OCC_is_occurrence(edge)) {
            ERROR_note(kShipEndCutBuilderSource, __LINE__, MODL_NOTE_OCCURRENCE_SELECTION, nullptr);
            return MODL_ERR_EDGE_NOT_LOADED;
        }
        if (!hasKernelGeometry(edge)) return MODL_ERR_EDGE_NOT_FOUND;
    }
    // A negative offset is refused only beyond the distance tolerance. With a tolerance of 0.01,
    // -0.005 passes and the transfer then treats it as zero, while -0.02 gives
    // kEndCutTaperOffsetError. Trim and extend is exempt because the transfer sets its offset to
    // "0" anyway.
    EndCutBlockBuilder* block = m_endCutBlockBuilder;
    if (block && block->GetTaperType() != EndCut::TAPER_TRIM_AND_EXTEND && block->GetOffset() &&
        EXP_ask_value_of_exp(block->GetOffset()) < -MODL_ask_distance_tolerance())
        return kEndCutTaperOffsetError;
    return 0;
}

// --- commit -------------------------------------------------------------------------------

int ShipEndCutBuilder::commit_feature(FEATURE_RECORD** record) {
    // A known modelling error is the status; any other is raised.
    Ship::OlderCommit how;
    how.classId = Ship::EndCutClassId;
    how.includeFlag = true;
    how.askName = [this](char** name) { EndCutOf()->AskName(name); };
    // The transfer reaches the end cut through EndCutOf, which looks at m_newRecord as well as the
    // builder's own record; that is why the member's address goes into the commit below.
    how.transfer = [this] { TransferBuilderDataToFrec(); };
    how.returnsStatus = [](bool, int code) { return MSWP_is_known_error(code); };
    return Ship::OlderFeatureCommit(this, &m_newRecord, how, kShipEndCutBuilderSource, record);
}

// The steps build on each other: the sketch supplies direction, height and depth, the datum plane
// supplies the dividing plane, the offset face and extrusion use the sketch's results, and the
// taper needs the divided face. Most update steps return the slave they replaced, or NULL_TAG.
// Those tags are collected and logged for deletion only after the end cut points at their
// successors.
void ShipEndCutBuilder::TransferBuilderDataToFrec() {
    EndCut* p = EndCutOf();
    EndCutBlockBuilder* block = m_endCutBlockBuilder;
    // Placement.
    if (GetPlacementType() == JA_SHIP_END_CUT_BUILDER_CreationMethod_SpecifyCSYS) {
        // An end cut placed by coordinate system has no edge, so an edge stored earlier is
        // cleared.
        p->SetPlacementEdge(NULL_TAG);
        p->SetTargetFace(endCutSelected(m_selectCSYSFace));
        p->SetCoordSystem(GetCoordSystem());
    } else if (GetMode() != MODE_EDIT_LOST) {
        // In MODE_EDIT_LOST this is skipped; the empty selections would otherwise wipe the stored
        // references.
        p->SetPlacementEdge(endCutSelected(m_selectEdge));
        p->SetTargetFace(endCutSelected(m_selectTargetFace));
    }
    // Taper.
    p->SetTaperAngle(block->GetAngle());
    p->SetTaperOffset(block->GetOffset());
    // Read before SetTaperType below, since the old type is needed to tell whether the taper must
    // be rebuilt.
    const int storedType = p->GetTaperType();
    int type = block->GetTaperType();
    if (type == EndCut::TAPER_TRIM_AND_EXTEND) {
        // Trim and extend has no offset, so a value left from another type is reset. The reverse
        // also holds below: an offset within tolerance of zero turns any other type into trim and
        // extend, and the block builder is told so that both agree. With a tolerance of 0.01, an
        // offset of 0.005 changes the type and 5 keeps it.
        EXP_edit_exp(endCutWorkPartTag(), block->GetOffset(), "0");
    } else if (std::fabs(EXP_ask_value_of_exp(block->GetOffset())) <= MODL_ask_distance_tolerance()) {
        type = EndCut::TAPER_TRIM_AND_EXTEND;
        block->SetTaperType(type);
    }
    // A changed angle value alone does not rebuild an existing taper, because UpdateTaper gives
    // the taper a formula that names this angle expression and so follows it.
    p->SetTaperType(type);
    // The taper is rebuilt when its type changed or an angle now asks for one.
    const bool taperChanged =
        type != storedType ||
        (!p->GetSlaveTaper() && std::fabs(EXP_ask_value_of_exp(block->GetAngle())) > MODL_ask_angle_tolerance());
    // Section and target body.
    tag_t section = NULL_TAG, target = NULL_TAG;
    // Section and target are read before the slaves change, because UpdateExtrude may detach this
    // extrusion from the end cut.
    if (FEATURE_RECORD* extrude = Ship::OlderFeatureRecordOf(p->GetSlaveExtrude())) {
        section = p->SlaveExtrudeSection();
        target = endCutTargetOf(extrude);
    } else {
        // A perpendicular cut makes no extrusion, so for it this new section is deleted again
        // further down.
        section = Ship::CutoutNewSection();
    }
    // The sketch, and what it gives the extrusion.
    double height = 10, offset = 0, depth = 0;
    tag_t body = NULL_TAG;
    Math::Vector3 direction{0, 0, 0};
    // Kept for comparison after UpdateSketch. The same sketch updated in place leaves the tag
    // equal, and the offset face and extrusion are then not touched; a copied or removed sketch
    // changes it.
    const tag_t oldSketch = p->GetSlaveSketch();
    std::vector<tag_t> toDelete;
    toDelete.push_back(UpdateSketch(endCutSectionOf(section), &offset, &height, &depth, &direction, &body));
    const bool sketchChanged = p->GetSlaveSketch() != oldSketch;
    // The datum plane the end cut divides the face by.
    const bool flip =
        SHIP_END_CUT_ask_divide_flip(p->GetCoordSystem(), p->GetSlaveDivideDatum(), endCutSelected(m_selectEdge));
    const tag_t datumPlane = UpdateDatumPlane(flip);
    // A new sketch needs a new offset face and extrusion.
    if (sketchChanged) {
        toDelete.push_back(UpdateOffsetFace(depth));
        // The body found while placing the sketch is preferred; the old extrusion's target is used
        // only when placing gave none.
        toDelete.push_back(UpdateExtrude(endCutSectionOf(section), height, offset, direction, body ? body : target));
    }
    // A section no extrude uses goes.
    if (section && (!p->GetSlaveExtrude() || p->SlaveExtrudeSection() != section))
        SHIP_STEEL_delete_section_and_parent_curves(section);
    // The taper and divided face follow the new geometry.
    if (sketchChanged || taperChanged || GetMode() == MODE_CREATE) {
        // The new sketch and extrusion must be computed before GetDraftData, which looks for the
        // taper face among the faces of the body they cut.
        UPDATE_do_update();
        const tag_t taperFace = GetDraftData();
        // The divide comes before the taper because UpdateTaper collects the edges that the divide
        // made.
        toDelete.push_back(UpdateDivideFace(taperFace, datumPlane));
        UpdateTaper(taperFace, datumPlane, flip);
    }
    // What the new slaves replaced goes.
    for (tag_t t : toDelete)
        if (t) UPDATE_log_entity_to_delete(t);
    // Reattaching comes last, when the end cut holds its final set of slaves.
    ResetSlaves();
    if ((sketchChanged || taperChanged) && GetMode() != MODE_EDIT_LOST) UPDATE_do_update();
}

tag_t ShipEndCutBuilder::UpdateSketch(SC_section* section, double* offset, double* height, double* depth,
                                      Math::Vector3* direction, tag_t* body) {
    EndCut* p = EndCutOf();
    SketchExpressionModifierBuilder* sketchBlock = m_endCutBlockBuilder->GetSketchBlock();
    // No library sketch means a perpendicular cut. The old sketch is detached and returned for
    // deletion. Without a slave sketch UpdateOffsetFace and UpdateExtrude only detach, so a zero
    // direction has no effect on an extrusion.
    const tag_t librarySketch = sketchBlock->GetSketchTag();
    if (!librarySketch) {
        // A perpendicular cut.
        const tag_t old = p->GetSlaveSketch();
        p->SetSlaveSketch(NULL_TAG);
        if (p->GetCoordSystem())
            *direction = Math::Vector3{0, 0, 0};
        else
            *direction = p->TranslateSketch(height, offset, body, nullptr, depth);
        return old;
    }
    tag_t old = NULL_TAG;
    // When the slave sketch is already the chosen one it is updated in place and nothing is
    // returned for deletion. Any other choice is copied into a new slave and the previous one is
    // returned, which the caller sees as a changed sketch.
    if (p->GetSlaveSketch() && SKETCH_ask_sketch_of_feature(p->GetSlaveSketch()) == librarySketch) {
        sketchBlock->UpdateSketch();
    } else {
        old = p->GetSlaveSketch();
        p->SetSlaveSketch(sketchBlock->CopySketch());
    }
    SHIP_LIBRARY_show_sketch_expressions(Ship::OlderFeatureRecordOf(p->GetSlaveSketch()));
    // The reference expression is made once, with a starting value of 10, and kept by later edits.
    if (!p->GetRefExpression()) {
        const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
        p->SetRefExpression(
            EXP_create_sys_exp_with_units_all_errors(ask_owning_part_tag(), endCutFormatted(10).c_str(), length));
    }
    // With the placement lost there is no face and edge to place by, and the body comes from the
    // stored face reference if there is one. This path does not set height and offset, so they
    // keep the caller's 10 and 0.
    if (GetMode() == MODE_EDIT_LOST) {
        *direction = p->TranslateSketchInEdit(section, depth);
        const tag_t bref = p->GetTargetFref() ? CM_reference_ask_bref(OM_ask_object_tag(p->GetTargetFref())) : NULL_TAG;
        *body = bref ? MOD_UI_disp_entity_of_ref(bref) : NULL_TAG;
    } else {
        *direction = p->TranslateSketch(height, offset, body, section, depth);
    }
    // The sketch's own reference is given the name of the end cut's expression as its formula, so
    // that it follows that expression instead of holding a number. It is made visible, unlocked
    // and not owned before the edit, and hidden again afterwards.
    if (EXP_expression* reference = static_cast<EXP_expression*>(TAG_ask_pointer_of_tag(sketchBlock->GetReferenceExp()))) {
        EXP_set_exp_visibility(reference, true);
        EXP_set_locked(reference, false);
        EXP_set_owned(reference, false);
        EXP_edit_exp(endCutWorkPartTag(), reference, EXP_ask_name(p->GetRefExpression()));
        EXP_set_comment(reference, "REF");
        EXP_set_exp_visibility(reference, false);
    }
    return old;
}

tag_t ShipEndCutBuilder::UpdateDatumPlane(bool flip) {
    EndCut* p = EndCutOf();
    // Without a coordinate system there is nothing to place a plane by; callers must accept
    // NULL_TAG here.
    if (!p->GetCoordSystem()) return NULL_TAG;
    CONSTR_MNGMT_data_s data;
    SHIP_END_CUT_offset_plane_data(p->GetCoordSystem(), p->GetTaperOffset(), flip, &data);
    // An existing datum gets new constraint data in place. Its tag stays the same, so a divide
    // that already uses it needs no new dividing object and there is nothing to delete.
    if (tag_t divide = p->GetSlaveDivideDatum()) {
        if (int code = DATUM_CONSTR_replace_constraint_data(divide, &data))
            ERROR_raise(kShipEndCutBuilderSource, __LINE__, code, nullptr);
        return DATUM_CONSTR_ask_plane(divide);
    }
    double point[3], matrix[9];
    // The constraint data is evaluated to a point and matrix for the plane itself, and the same
    // data then goes into the feature, so plane and constraint start out in agreement.
    if (int code = CONSTR_MNGMT_plane_evaluate(&data, point, matrix))
        ERROR_raise(kShipEndCutBuilderSource, __LINE__, code, nullptr);
    const tag_t plane = DPLANE_create_doubles(point, matrix);
    p->SetSlaveDivideDatum(DATUM_CONSTR_plane_create_feature(plane, &data));
    return plane;
}

tag_t ShipEndCutBuilder::UpdateOffsetFace(double depth) {
    EndCut* p = EndCutOf();
    // Without a sketch the offset face has no use; it is detached and handed back for deletion.
    if (!p->GetSlaveSketch()) {
        const tag_t old = p->GetSlaveOffsetFace();
        p->SetSlaveOffsetFace(NULL_TAG);
        return old;
    }
    tag_t feature = p->GetSlaveOffsetFace();
    // The face is offset by twice the depth, so a depth of 15 gives 30. The tag goes in and out:
    // an existing feature is edited, and NULL_TAG asks for a new one.
    if (int code = SHIP_END_CUT_update_offset_face_feature(p->GetTargetFace(), 2 * depth, &feature))
        ERROR_raise(kShipEndCutBuilderSource, __LINE__, code, nullptr);
    p->SetSlaveOffsetFace(feature);
    return NULL_TAG;
}

tag_t ShipEndCutBuilder::UpdateExtrude(SC_section* section, double height, double offset,
                                       const Math::Vector3& direction, tag_t body) {
    EndCut* p = EndCutOf();
    if (!p->GetSlaveSketch()) {
        const tag_t old = p->GetSlaveExtrude();
        p->SetSlaveExtrude(NULL_TAG);
        return old;
    }
    FEATURE_RECORD* extrude = Ship::OlderFeatureRecordOf(p->GetSlaveExtrude());
    // Height, offset and direction matter only when the extrusion is made; an existing one keeps
    // its limits and direction.
    if (!extrude) {
        // The extrusion reaches twice the height to either side of the offset. Height 10 and
        // offset 5 give "-15.000000" to "25.000000"; the 10 and 0 of a lost placement give -20 to
        // 20.
        const std::string start = endCutFormatted(offset - 2 * height), end = endCutFormatted(offset + 2 * height);
        extrude = Ship::CreateCuttingExtrude(
            PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), OM_ask_object_tag(section), direction, start.c_str(),
            end.c_str(), body, "Failed to create end cut slave extrude feature", kShipEndCutBuilderSource);
        p->SetSlaveExtrude(OM_ask_object_tag(extrude));
        return NULL_TAG;
    }
    if (section) SC_section_ask_output(OM_ask_object_tag(section));
    // An older extruded feature of a converted part stays as it was made.
    if (SWEEP_is_an_extruded_frec(extrude)) return NULL_TAG;
    // An existing extrusion is given its new target, if there is one, and logged as changed so
    // that the next update recomputes it.
    try {
        if (body) EXTRUDE_SHEET_set_target(extrude, body);
        UPDATE_log_entity_changed(OM_ask_object_tag(extrude));
    } catch (Error::Exception& e) {
        // The code is read before the exception is acknowledged, then raised again with a message
        // that names the failed step.
        const int code = e.askCode();
        e.Acknowledge();
        ERROR_raise(kShipEndCutBuilderSource, __LINE__, code, "Failed to create end cut slave extrude feature");
    }
    return NULL_TAG;
}

// Finds the face to taper and returns it as a reference, not as a face. A perpendicular cut uses
// the target face's reference. Otherwise the path runs from the sketch's taper curve to its
// translated copy in the section output, and from there by lateral label to the face the extrusion
// made. NULL_TAG means no such face, and both callers of the result then fall back to the target
// face.
tag_t ShipEndCutBuilder::GetDraftData() {
    EndCut* p = EndCutOf();
    if (!p->GetSlaveSketch()) return p->GetTargetFref() ? OM_ask_object_tag(p->GetTargetFref()) : NULL_TAG;
    tag_t curve = NULL_TAG;
    if (!SHIP_UTILS_get_sketch_taper_curve(p->SlaveSketchOfFeature(), &curve)) return NULL_TAG;
    FEATURE_RECORD* extrude = Ship::OlderFeatureRecordOf(p->GetSlaveExtrude());
    if (!extrude || !p->GetCoordSystem()) return NULL_TAG;
    const tag_t section = p->SlaveExtrudeSection();
    const tag_t csys = DATUM_CSYS__ask_feature_components(p->GetCoordSystem()).at(DATUM_CSYS_COMPONENT_CSYS);
    const tag_t output = SHIP_LIBRARY_get_translated_output_curve(curve, section, csys);
    if (!output) return NULL_TAG;
    const tag_t face = labelledFaceOf(extrude, section, output);
    return face ? MOD_UI_ask_fref_of_disp_entity(face) : NULL_TAG;
}

tag_t ShipEndCutBuilder::UpdateDivideFace(tag_t faceReference, tag_t datumPlane) {
    EndCut* p = EndCutOf();
    // Trim and extend tapers a whole face, so it needs no divide; one left from another type is
    // detached and returned for deletion.
    if (p->GetTaperType() == EndCut::TAPER_TRIM_AND_EXTEND) {
        const tag_t old = p->GetSlaveDivideFace();
        p->SetSlaveDivideFace(NULL_TAG);
        return old;
    }
    FEATURE_RECORD* divide = Ship::OlderFeatureRecordOf(p->GetSlaveDivideFace());
    double start[3], end[3];
    // A divide by a line (of a converted part) keeps its own line.
    if (divide && CURVE_ask_line_ends(DIVIDE_FACE_ask(divide).tool, start, end)) return NULL_TAG;
    CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    // An existing divide is edited, otherwise a new one is started. The guard destroys the builder
    // also when a commit below raises.
    Destroyed<DIVIDEFACE_BUILDER> b{divide ? DIVIDEFACE_BUILDERFactory::edit_divideface_data(cm, divide)
                                           : DIVIDEFACE_BUILDERFactory::divideface_data(cm)};
    // An existing divide keeps its dividing object, as UpdateDatumPlane changes the datum's data
    // in place.
    if (!divide) b.builder->SetDividingObject(datumPlane);
    const tag_t target = p->GetTargetFace();
    tag_t face = faceReference ? FACEREF_ask_face(faceReference) : NULL_TAG;
    if (!face) face = target;
    // A referenced face may have no kernel geometry yet. The divide is then committed on the
    // target face first and moved to the wanted face by a second commit.
    const bool later = !hasKernelGeometry(face);
    b.builder->SetTolerance(MODL_ask_distance_tolerance());
    const tag_t collector = b.builder->GetFaceCollector();
    SC_collector_reset(collector);
    SC_add_faces_rule(collector, {later ? target : face});
    FEATURE_RECORD* made = divide;
    if (int code = b.builder->commit_feature(&made)) ERROR_raise(kShipEndCutBuilderSource, __LINE__, code, nullptr);
    // The record from the first commit is passed in again, so this edits the divide just made and
    // does not create another.
    if (later) {
        SC_collector_reset(collector);
        SC_add_faces_rule(collector, {face});
        if (int code = b.builder->commit_feature(&made)) ERROR_raise(kShipEndCutBuilderSource, __LINE__, code, nullptr);
    }
    p->SetSlaveDivideFace(OM_ask_object_tag(made));
    return NULL_TAG;
}

void ShipEndCutBuilder::UpdateTaper(tag_t faceReference, tag_t datumPlane, bool flip) {
    EndCut* p = EndCutOf();
    // With no taper yet the record is null and a new draft is made; otherwise the existing one is
    // edited.
    FEATURE_RECORD* taper = Ship::OlderFeatureRecordOf(p->GetSlaveTaper());
    CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    Destroyed<DRAFT_BUILDER> b{DRAFT_BUILDERFactory::object(cm, taper)};
    const int type = p->GetTaperType();
    // Read before SetAngle puts a new expression in its place, so that the old one can be cleaned
    // up after the commit.
    EXP_expression* oldAngle = taper ? TAPER_ask(taper).angle : nullptr;
    // Trim and extend tapers the whole face about the datum plane. The other types taper from the
    // edges the divide made, which is why the divide has to exist by now.
    if (type == EndCut::TAPER_TRIM_AND_EXTEND) {
        b.builder->SetType(TAPER_TYPE_FACES);
        b.builder->SetStationaryReference(datumPlane);
        const tag_t set = b.builder->GetFaceSet();
        SC_collector_reset(set);
        // A library sketch without a taper line gives no face of its own:
        // the target face is tapered, as the divide divides it then.
        tag_t face = faceReference ? FACEREF_ask_face(faceReference) : NULL_TAG;
        if (!face) face = p->GetTargetFace();
        if (face) SC_add_faces_rule(set, {face});
    } else {
        b.builder->SetType(TAPER_TYPE_EDGES);
        const tag_t set = b.builder->GetEdgeSet();
        SC_collector_reset(set);
        FEATURE_RECORD* divide = Ship::OlderFeatureRecordOf(p->GetSlaveDivideFace());
        if (divide) SC_add_edges_rule(set, DIVIDE_FACE_ask_new_edges(divide));
    }
    // The formula refers to the angle by name, so later angle edits reach the taper. For an angle
    // expression called p7 the formula is "p7", or "-p7" for TAPER_EXTEND.
    const std::string name = EXP_ask_name(p->GetTaperAngle());
    const std::string formula = type == EndCut::TAPER_EXTEND ? "-" + name : name;
    b.builder->SetAngle(EXP_create_sys_exp_with_units_all_errors(
        ask_owning_part_tag(), formula.c_str(), UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE)));
    if (datumPlane) {
        double normal[3];
        DPLANE_ask_direction(datumPlane, normal);
        // TAPER_EXTEND reverses the plane normal when flip is false, the other types when flip is
        // true. For a normal of (0, 0, 1) and no flip, extend pulls along (0, 0, -1) and the
        // others along (0, 0, 1).
        const bool reversed = type == EndCut::TAPER_EXTEND ? !flip : flip;
        if (reversed)
            for (double& c : normal) c = -c;
        b.builder->SetDirection(DIRR_create(normal));
    }
    FEATURE_RECORD* made = taper;
    if (int code = b.builder->commit_feature(&made)) ERROR_raise(kShipEndCutBuilderSource, __LINE__, code, nullptr);
    p->SetSlaveTaper(OM_ask_object_tag(made));
    // The old angle is deleted only if the commit really replaced it and nothing else holds it;
    // other users of the expression would lose it otherwise.
    if (oldAngle && oldAngle != TAPER_ask(made).angle && OM::OM_ask_holders(OM_ask_object_tag(oldAngle)).empty())
        UPDATE_log_entity_to_delete(OM_ask_object_tag(oldAngle));
    // In MODE_EDIT_LOST the closing update of TransferBuilderDataToFrec is skipped, so a trim and
    // extend taper is updated here.
    if (type == EndCut::TAPER_TRIM_AND_EXTEND && GetMode() == MODE_EDIT_LOST) UPDATE_do_update();
}

void ShipEndCutBuilder::ResetSlaves() {
    EndCut* p = EndCutOf();
    FEATURE_RECORD* record = p->AskOwningRecord();
    // All slaves are released first, then those the end cut still names are attached again in the
    // order they build on each other. A replaced or dropped slave is thus no longer attached.
    // Entries may be NULL_TAG: a perpendicular cut has no sketch, offset face or extrusion.
    for (FEATURE_RECORD* slave : FREC_ask_slave_features(record)) FREC_release_slave_feature(record, slave);
    // tag, shown, third setting cleared, datum mark, feature mark
    Ship::OlderFeatureAttachSlaves(record, {{p->GetCoordSystem(), false, true, true, false},
                                            {p->GetSlaveSketch(), true, false, true, false},
                                            {p->GetSlaveDivideDatum(), false, false, true, false},
                                            {p->GetSlaveOffsetFace(), false, false, false, false},
                                            {p->GetSlaveExtrude(), false, false, false, false},
                                            {p->GetSlaveDivideFace(), false, false, false, true},
                                            {p->GetSlaveTaper(), false, false, false, true}});
}

// --- preview ------------------------------------------------------------------------------

void ShipEndCutBuilder::UpdateExtrudeBuilderLimits(double height, double offset) {
    // Uses the same limits as UpdateExtrude, so that preview and committed cut reach equally far.
    if (!m_extrude) return;
    m_extrude->SetStartLimit(endCutFormatted(offset - 2 * height).c_str());
    m_extrude->SetEndLimit(endCutFormatted(offset + 2 * height).c_str());
}

// Shows the cut without making features: it works out the placement, drives the sketch by the
// measured depth, then fills the two lists from the offset face and extrusion builders. Both lists
// stay as passed in when no library sketch is chosen.
void ShipEndCutBuilder::MakePreview(std::vector<tag_t>* extrudeBodies, std::vector<tag_t>* offsetBodies) {
    Math::Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Math::Point3 origin;
    double thickness = 10, offset = 0;
    tag_t body = NULL_TAG;
    const bool byCsys = GetPlacementType() == JA_SHIP_END_CUT_BUILDER_CreationMethod_SpecifyCSYS;
    const tag_t face = endCutSelected(byCsys ? m_selectCSYSFace : m_selectTargetFace);
    if (byCsys)
        SHIP_END_CUT_find_sketch_translation_specify_csys(GetCoordSystem(), face, &x, &y, &z, &origin, &thickness,
                                                          &offset, &body);
    else
        SHIP_END_CUT_find_sketch_translation_face_and_edge(face, endCutSelected(m_selectEdge), true, &x, &y, &z,
                                                           &origin, &thickness, &offset, &body);
    double height = 0, depth = 0;
    SHIP_END_CUT_find_face_height(face, x, y, z, origin, &height, &depth);
    // The thickness found with the placement is replaced by the measured face height, which then
    // sets the extrusion limits.
    thickness = height;
    SketchExpressionModifierBuilder* sketchBlock = m_endCutBlockBuilder->GetSketchBlock();
    // The preview writes the depth as a plain number, where UpdateSketch links the expression by
    // name. It must happen before the sketch update below, which is to use the new value.
    if (auto* reference = static_cast<EXP_expression*>(TAG_ask_pointer_of_tag(sketchBlock->GetReferenceExp()))) {
        EXP_edit_exp(endCutWorkPartTag(), reference, endCutFormatted(depth).c_str());
        EXP_set_comment(reference, "REF");
    }
    const tag_t sketch = sketchBlock->GetSketchTag();
    if (!sketch) return;
    sketchBlock->UpdateSketch();
    double minU = 0, maxU = 0, minV = 0, maxV = 0;
    SHIP_LIBRARY_get_sketch_dimensions(sketch, &minU, &maxU, &minV, &maxV);
    const double tol = MODL_ask_distance_tolerance();
    // The offset face is previewed only when the sketch reaches past the face on both counts. With
    // depth 15 and tolerance 0.01, minU must be below -30.01 and maxV above 15.01: a sketch from
    // -40 in U and up to 20 in V qualifies, one that ends at 15 in V does not.
    if (-2 * depth - tol > minU && depth + tol < maxV && m_offsetFacePreview) {
        int n = 0;
        tag_t* made = nullptr;
        // The tags are copied into the vector before the array is freed. A failed preview adds no
        // offset bodies, and the extrusion is still shown.
        if (SHIP_END_CUT_preview_offset_face(face, 2 * depth, m_offsetFacePreview, &n, &made) == 0)
            offsetBodies->assign(made, made + n);
        SM_free(made);
    }
    const tag_t section = OM_ask_object_tag(m_previewSection);
    Ship::FillSectionFromSketch(sketch, x, y, z, origin, section);
    Ship::AimPreviewExtrude(m_extrude, section, origin, z);
    UpdateExtrudeBuilderLimits(thickness, offset);
    *extrudeBodies = m_extrude->CreatePreviewBodies();
}

void ShipEndCutBuilder::PreviewBody(int* count, int** bodies) {
    Ship::CutPreviewBody(this, count, bodies, [this] {
        std::vector<tag_t> made, offset;
        MakePreview(&made, &offset);
        // Offset bodies show in the profile's colour. They come from the
        // kernel bare: each gets a body object of its own, as the
        // extrusion's do, to carry the colour and to be handed out like them.
        const tag_t profile = TOPOL_ask_body(endCutSelected(m_selectTargetFace));
        for (tag_t b : offset) {
            tag_t object = TOPOL_ask_object_of_kernel(b);
            if (!object) object = SOLID_create_free_body(ask_owning_part(), b);
            // Without a profile body to take a colour from, the offset body still has its object
            // but keeps its own colour.
            if (!profile) continue;
            const int before = DISPLAY_ask_color(object), colour = DISPLAY_ask_color(profile);
            DISPLAY_set_color(object, colour);
            DISP_regenerate(object);
            ERROR_lprintf("\n\nOld Body color: '%i'   New Body color: '%i'\n\n", before, colour);
        }
        made.insert(made.end(), offset.begin(), offset.end());
        return made;
    });
}

}  // namespace ShipJA
}  // namespace Vemo

// --- free functions of the end cut's slaves ---------------------------------------------------

int SHIP_END_CUT_update_offset_face_feature(tag_t face, double distance, tag_t* feature) {
    using namespace Vemo;
    using namespace Vemo::ShipJA;
    // Exceptions end here and become the returned code, which UpdateOffsetFace raises again. The
    // builder's guard is inside the block, so the builder is destroyed before the handler runs.
    try {
        FEATURE_RECORD* existing = FREC_ask_frec_of_object(*feature);
        // Only a new feature needs a face with geometry at this point; an existing one can be
        // edited without it.
        if (!existing && !hasKernelGeometry(face))
            ERROR_raise(kShipEndCutBuilderSource, __LINE__, MODL_ERR_OFFSET_FACE_GEOMETRY,
                        "The face to be offset does not have lithon geometry.");
        // The feature belongs in the part that owns the face, and the distance expression is
        // edited in that same part; the work part serves only when there is no face.
        PART_part* part = face ? PART_ask_part_of_object(face) : CONTEXT_ask_work_part();
        ShipJA::Destroyed<ModlFeatureJA::OffsetFaceBuilder> b{
            ModlFeatureJA::OffsetFaceBuilder::Create(PART_ask_cm_part_of_part_p(part), existing)};
        const tag_t collector = b.builder->GetFaceCollector();
        SC_collector_reset(collector);
        SC_add_faces_rule(collector, {face});
        EXP_edit_exp(OM_ask_object_tag(part), b.builder->GetDistance(), endCutFormatted(distance).c_str());
        // If validation fails nothing is committed: the tag stays as it was and the function still
        // returns 0.
        if (b.builder->validate_nothrow() == 0) {
            FEATURE_RECORD* made = existing;
            if (int code = b.builder->commit_feature(&made))
                ERROR_raise(kShipEndCutBuilderSource, __LINE__, code, nullptr);
            *feature = OM_ask_object_tag(made);
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kShipEndCutBuilderSource, __LINE__);
        return e.askCode();
    }
    return 0;
}

bool SHIP_END_CUT_ask_divide_flip(tag_t csysFeature, tag_t divideDatum, tag_t edge) {
    using namespace Vemo;
    using namespace Vemo::ShipJA;
    double o[3], m[9];
    // The edge decides the flip when coordinate system, edge and placement are all at hand.
    // Otherwise, as in MODE_EDIT_LOST where no edge is selected, the existing datum keeps the
    // direction stored in its constraint data.
    if (csysFeature && edge && DATUM_CSYS_ask_placement(csysFeature, o, m)) {
        double first[3], second[3];
        tag_t vertices[2] = {NULL_TAG, NULL_TAG}, points[2] = {NULL_TAG, NULL_TAG};
        const tag_t kernelEdge = TOPOL_ask_kernel_entity(edge);
        if (!kernelEdge || QG_EDGE_ask_vertices(kernelEdge, vertices) || !vertices[0]) return false;
        // A closed edge may have a single vertex; it then serves as both ends.
        if (!vertices[1]) vertices[1] = vertices[0];
        QG_VERTEX_ask_point(vertices[0], &points[0]);
        QG_VERTEX_ask_point(vertices[1], &points[1]);
        QG_POINT_ask(points[0], first);
        QG_POINT_ask(points[1], second);
        // The placement origin is in part units and the vertex points are in kernel units, so the
        // origin is scaled before the two are compared.
        const double scale = Ship::Units::PartToKernel();
        const double origin[3] = {o[0] * scale, o[1] * scale, o[2] * scale};
        auto dist = [&](const double* q) {
            return std::sqrt((q[0] - origin[0]) * (q[0] - origin[0]) + (q[1] - origin[1]) * (q[1] - origin[1]) +
                             (q[2] - origin[2]) * (q[2] - origin[2]));
        };
        // The farther end is used because the nearer one may lie on the origin and give no
        // direction. Ends equally far within 1e-10 count as a tie, which the first wins, so
        // rounding does not switch the choice.
        const double* far = dist(second) > dist(first) + 1e-10 ? second : first;
        double v[3] = {far[0] - origin[0], far[1] - origin[1], far[2] - origin[2]};
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // An edge that does not leave the origin has no direction, so there is no flip, and the
        // division below is spared a zero length.
        if (length <= 1e-7) return false;
        // This is the cosine between the edge direction and the matrix's third axis. An edge
        // vector (0, 0, -2) against axis (0, 0, 1) gives -1 and flips; a perpendicular edge gives
        // 0 and does not. The small margin keeps rounding around 0 from flipping.
        return (v[0] * m[6] + v[1] * m[7] + v[2] * m[8]) / length < -1e-10;
    }
    if (divideDatum) {
        CONSTR_MNGMT_data_s data;
        CONSTR_MNGMT_init_data(&data);
        if (DATUM_CONSTR_get_constraint_data(divideDatum, &data) == 0) return data.reversed;
    }
    return false;
}

int SHIP_END_CUT_preview_offset_face(tag_t face, double distance, Vemo::ModlFeatureJA::OffsetFaceBuilder* builder,
                                     int* count, tag_t** bodies) {
    using namespace Vemo;
    using namespace Vemo::ShipJA;
    *count = 0;
    *bodies = nullptr;
    // The count and array are already cleared, so a caller that gets an error code can still free
    // the array.
    try {
        PART_part* part = face ? PART_ask_part_of_object(face) : CONTEXT_ask_work_part();
        const tag_t collector = builder->GetFaceCollector();
        SC_collector_reset(collector);
        SC_add_faces_rule(collector, {face});
        EXP_edit_exp(OM_ask_object_tag(part), builder->GetDistance(), endCutFormatted(distance).c_str());
        const int code = builder->PreviewBody(count, bodies);
        // The builder is kept and used again for the next preview, so its collector is emptied and
        // does not hold on to this face.
        SC_collector_reset(collector);
        return code;
    } catch (Error::Exception& e) {
        e.SetLocation(kShipEndCutBuilderSource, __LINE__);
        return e.askCode();
    }
}
