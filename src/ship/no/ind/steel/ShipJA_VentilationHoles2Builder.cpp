// The newer ventilation holes' builder: its data and that of an edited
// feature, the creation of one feature in the work part (record,
// spreadsheet slave, hole frames, one subtracting extrusion per hole, the
// holes' attributes) and the commit, which for a face of another part
// commits a copy of the builder made there.
#include "ship/no/ind/ShipJA_VentilationHoles2Builder_SchemaRegistrant.h"

#include <string>
#include <vector>

#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_VentilationHoles2Parms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_undo_marks.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_pdm.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/core/ship_utils_weld_cut.h"
#include "ship/no/ind/endcuts/ship_cut_builders.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/steel/ship_vent_holes_common.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_units.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

namespace K = Ship::Kernel;
using Ship::CustomerDefault;

// Collects the inputs for a row of ventilation holes and turns them into one feature of the work
// part. commit_feature is the centre: for an edit it commits the spreadsheet slave and logs the
// feature for update, for a new feature it calls CreateOneFrec. If the first face belongs to
// another part, CloneToWorkOcc copies the inputs into a second builder, which is committed
// instead. The cloned-builder flag decides whether implement_destroy may delete the expressions.
// An undo mark spans the whole commit, so errors are raised from deep inside without local
// clean-up.
const char* const kVentilationHoles2BuilderSource = "src/ship/no/ind/ShipJA_VentilationHoles2Builder";
const char* const kVentilationHoles2Context = "Cutout";
// A placement face that is no live face.
const int kVentilationHoles2InvalidFace = 3685060;

CPD::ICPDUtils* VentilationHoles2Cpd() { return Ship::CpdUtils(kVentilationHoles2BuilderSource); }

// A selection object that does not exist counts as nothing selected, which spares the callers a
// null check on the trims.
tag_t VentilationHoles2Selected(const SELECT_OBJECT* s) { return s ? s->GetValue() : NULL_TAG; }

// A null record, a record without parameters and one of another class all end in the same error,
// so callers may use the result without a check.
Ship::VentilationHoles2Parms* VentilationHoles2Of(FEATURE_RECORD* record) {
    auto* parms = dynamic_cast<Ship::VentilationHoles2Parms*>(record ? record->GetParms() : nullptr);
    if (!parms) ERROR_raise(kVentilationHoles2BuilderSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS, nullptr);
    return parms;
}

// The record's one slave when it is a spreadsheet feature; null otherwise.
FEATURE_RECORD* VentilationHoles2Spreadsheet(const FEATURE_RECORD* record) {
    const std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(record);
    // Exactly one slave is required: a record with two slaves gives null even if one of them is a
    // spreadsheet feature. Classes derived from the spreadsheet's are accepted too.
    if (slaves.size() != 1) return nullptr;
    FEATURE_PARMS* p = slaves[0]->GetParms();
    return p && OM::IsSubClass(p->GetClassId(), Ship::SteelFeatureSpreadsheetParmsClassId) ? slaves[0] : nullptr;
}

}  // namespace

char* VentilationHoles2Builder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

// --- creation and its data --------------------------------------------------------------

void VentilationHoles2Builder::InitCreate(CM_part* part, FEATURE_RECORD* record) {
    PART_part* owner = init_feat_builder_in_owning_part(part, record);
    InitPreviewData(part);
    // Without an owning part the objects are made in the current partition; the scope holds until
    // the method ends.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_selectTargetFaceAttId, SELECT_create_object_list());
    SetSectionGuide(static_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(Ship::CutoutNewSection())));
    OM::SetReferencedSubObject(this, m_selectStartTrimAttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectEndTrimAttId, SELECT_create_object());
    if (record) {
        // For a builder opened on a record, the flag makes implement_destroy return before it
        // reaches the deletion of the offset, angle and spacing expressions.
        SetClonedBuilderFlag(true);
        ConvertFrecToBuilderData(record);
        // Only the sketch block is set up for an edited record. The offset, angle, spacing and
        // on-path fields stay unset here, so code that can run during an edit has to allow for
        // null.
        return;
    }
    // A new feature starts with "0" for each expression, in the part's default length or angle
    // unit. These same expressions are the targets when CloneToWorkOcc fills a clone.
    const tag_t partTag = owner ? OM_ask_object_tag(owner) : NULL_TAG;
    const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
    const UNIT_unit* angle = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE);
    OM::SetReferencedObject(this, m_guideOffsetAttId, EXP_create_sys_exp_with_units_all_errors(partTag, "0", length));
    OM::SetReferencedObject(this, m_angularDimOffsetAttId,
                            EXP_create_sys_exp_with_units_all_errors(partTag, "0", angle));
    OM::SetReferencedObject(this, m_ventSpacingAttId, EXP_create_sys_exp_with_units_all_errors(partTag, "0", length));
    SetOnPathStartOffset(ONPATH_DIM_create(owner, EXP_create_sys_exp_with_units_all_errors(partTag, "0", length)));
    SetOnPathEndOffset(ONPATH_DIM_create(owner, EXP_create_sys_exp_with_units_all_errors(partTag, "0", length)));
    // There is no spreadsheet feature to read from yet, so the block starts empty with the ship
    // number of the customer defaults.
    CreateSketchBlock(part, nullptr, CustomerDefault("PMAN_Ship_Number").c_str());
}

// A null spreadsheet makes a block for a new feature, a given one a block that edits it. Both
// InitCreate and ConvertFrecToBuilderData come through here, so the context and the registration
// file are the same either way.
void VentilationHoles2Builder::CreateSketchBlock(CM_part* part, FEATURE_RECORD* spreadsheet, const char* shipNumber) {
    const std::string registration = Ship::Utils::GetSteelFeatureRegistrationFileName().str();
    OM::SetReferencedSubObject(this, m_sketchBlockAttId,
                               SteelFeatureSpreadsheetBuilderFactory::Create(part, spreadsheet,
                                                                             kVentilationHoles2Context, shipNumber,
                                                                             registration.c_str()));
}

void VentilationHoles2Builder::InitPreviewData(CM_part* part) { Ship::InitCutPreview(this, part); }

void VentilationHoles2Builder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    FEATURE_RECORD* spreadsheet = VentilationHoles2Spreadsheet(record);
    std::string shipNumber;
    if (spreadsheet)
        shipNumber = static_cast<Ship::SteelFeatureSpreadsheetParms*>(spreadsheet->GetParms())->GetShipNumber().str();
    // The number stored in the spreadsheet comes first; the customer default steps in when there
    // is no spreadsheet slave or its number is empty.
    if (shipNumber.empty()) shipNumber = CustomerDefault("PMAN_Ship_Number");
    CreateSketchBlock(record->GetPart(), spreadsheet, shipNumber.c_str());
}

void VentilationHoles2Builder::implement_destroy() {
    if (SC_section* section = GetPreviewSection()) {
        // The tag is taken before the reference is cleared, because the deletion works by tag and
        // the builder should no longer hold the section when it goes.
        const tag_t tag = OM_ask_object_tag(section);
        SetPreviewSection(nullptr);
        SHIP_STEEL_delete_section_and_parent_curves(tag);
    }
    if (EXTRUDE_BUILDER* extrude = GetExtrudeBuilder()) {
        // Cleared before the destruction, so the builder does not hold a pointer to a destroyed
        // extrusion builder.
        SetExtrudeBuilder(nullptr);
        JAX_destroy_builder(extrude);
    }
    OM::SetReferencedSubObject(this, m_sketchBlockAttId, nullptr);
    // The on-path dimensions are the builder's own; their expressions are
    // the feature's once it is made.
    for (OnPathDimBuilder* dim : {m_onPathStartOffset, m_onPathEndOffset})
        if (dim) UPDATE_log_object_to_delete(OM_ask_object_tag(dim));
    // The three expressions are deleted only in collaborative mode and only by a builder that is
    // neither a clone nor opened on a record. In other cases they stay, as a feature may be using
    // them.
    if (!VentilationHoles2Cpd()->IsCollaborativeModeActive() || GetClonedBuilderFlag()) return;
    for (EXP_expression* e : {m_guideOffset, m_angularDimOffset, m_ventSpacing})
        if (e) UPDATE_log_object_to_delete(OM_ask_object_tag(e));
    // The fields are cleared after the loop, which still needs the pointers to log the expressions
    // for deletion.
    OM::SetReferencedObject(this, m_guideOffsetAttId, nullptr);
    OM::SetReferencedObject(this, m_angularDimOffsetAttId, nullptr);
    OM::SetReferencedObject(this, m_ventSpacingAttId, nullptr);
}

// --- placement faces and previews ------------------------------------------------------------

tag_t VentilationHoles2Builder::FindPlacementFace(int index) const {
    // An index outside the selection is answered with NULL_TAG rather than an error, so
    // commit_feature can ask for face 0 of an empty selection and report it itself.
    if (!m_selectTargetFace || index < 0 || index >= m_selectTargetFace->GetSize()) return NULL_TAG;
    tag_t face = m_selectTargetFace->GetObject(index);
    if (!face) return NULL_TAG;
    // The type test and the kernel test below are made on the prototype, and it is the prototype
    // that is returned, not the selected occurrence.
    face = K::Prototype(face);
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(face, &type, &subtype);
    if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_FACE) return NULL_TAG;
    // A tag of the right type is not enough: the kernel entity behind it must still be alive,
    // otherwise the face counts as missing.
    return K::Alive(TOPOL_ask_kernel_entity(face)) ? face : NULL_TAG;
}

void VentilationHoles2Builder::FindPlacementFaces(int* count, tag_t** faces) const {
    const int n = m_selectTargetFace ? m_selectTargetFace->GetSize() : 0;
    // The count is the size of the selection, not the number of usable faces. If the second of
    // three faces is dead, the result is 3 and {f0, NULL_TAG, f2}, so positions still match the
    // selection. The list is host memory the caller frees, and null when nothing is selected.
    if (count) *count = n;
    if (!faces) return;
    *faces = n > 0 ? static_cast<tag_t*>(SM_alloc(n * sizeof(tag_t))) : nullptr;
    for (int i = 0; i < n; ++i) (*faces)[i] = FindPlacementFace(i);
}

// The extrusion runs from b - a to b + 1.1 a. With a = 10 and b = 5 the limits are the texts
// "-5.000000" and "16.000000". Without a preview extrusion nothing happens.
void VentilationHoles2Builder::UpdateExtrudeBuilderLimits(double a, double b) {
    if (!m_extrude) return;
    m_extrude->SetStartLimit(FormatC("%f", b - a).c_str());
    m_extrude->SetEndLimit(FormatC("%f", b + 1.1 * a).c_str());
}

// Reports an empty preview: no bodies are made, and either pointer may be null.
void VentilationHoles2Builder::PreviewBody(int* count, int** bodies) {
    if (count) *count = 0;
    if (bodies) *bodies = nullptr;
}

// --- the feature -------------------------------------------------------------------------

FEATURE_RECORD* VentilationHoles2Builder::CreateOneFrec(int count, const tag_t* faces) {
    // One bad face refuses the whole feature, since raising here comes before anything is made.
    // The message names the face as the user selected it where the selection has that index, as
    // the list passed in holds prototypes.
    std::vector<tag_t> placement;
    for (int i = 0; i < count; ++i) {
        const tag_t face = faces ? faces[i] : NULL_TAG;
        if (!Ship::VentHoleFaceValid(face))
            ERROR_raisef(kVentilationHoles2BuilderSource, __LINE__, kVentilationHoles2InvalidFace,
                         "The placement face %u was invalid.",
                         m_selectTargetFace && i < m_selectTargetFace->GetSize() ? m_selectTargetFace->GetObject(i)
                                                                                 : face);
        placement.push_back(face);
    }
    if (placement.empty())
        ERROR_raisef(kVentilationHoles2BuilderSource, __LINE__, kVentilationHoles2InvalidFace,
                     "The placement face %u was invalid.", 0u);

    // The frames by the older vent holes' layout; a row that places no hole
    // is refused before anything is made for it.
    const bool equalSpacing = GetEnumSpacing() == JA_VENTILATION_HOLES2_BUILDER_ArraySpacing_EvenDistribution;
    Ship::VentHoleInputs in;
    in.faces = placement;
    in.guide = m_sectionGuide ? OM_ask_object_tag(m_sectionGuide) : NULL_TAG;
    in.guideOffset = Ship::VentHoleValueOf(m_guideOffset);
    in.numVents = GetIntNumVents();
    in.startOffset = m_onPathStartOffset ? m_onPathStartOffset->AskValue() : 0.0;
    in.endOffset = m_onPathEndOffset ? m_onPathEndOffset->AskValue() : 0.0;
    in.equalSpacing = equalSpacing;
    in.symmetric = GetToggleSymmetricOffsets();
    in.spacing = Ship::VentHoleValueOf(m_ventSpacing);
    in.startTrim = VentilationHoles2Selected(m_selectStartTrim);
    in.endTrim = VentilationHoles2Selected(m_selectEndTrim);
    in.angle = Ship::VentHoleValueOf(m_angularDimOffset);
    std::vector<double> origins, xs, ys;
    // Fills the three arrays with three numbers per hole and returns the number of holes; the loop
    // further down reads hole j from index 3 * j.
    const int holes = Ship::VentHoleFrames(in, &origins, &xs, &ys);
    Ship::VentHoleCheckSomePlaced(in, holes);

    // The spreadsheet feature of the chosen section, on the first face's body.
    const tag_t faceRef = MOD_UI_ask_fref_of_disp_entity(placement[0]);
    // Goes from the face's reference to its body's reference to the body. A gap at either step
    // gives NULL_TAG as the context.
    const tag_t bref = faceRef ? CM_reference_ask_bref(faceRef) : NULL_TAG;
    const tag_t body = bref ? BREF_ask_zaneid_of_bref(bref) : NULL_TAG;
    // The context body is set and the sketch imported before the commit, because the commit makes
    // the spreadsheet feature whose sketch is needed below.
    m_sketchBlock->SetContextEntity(body);
    m_sketchBlock->ImportSketch();
    FEATURE_RECORD* spreadsheet = nullptr;
    if (int code = m_sketchBlock->commit_feature(&spreadsheet))
        ERROR_raise(kVentilationHoles2BuilderSource, __LINE__, code, nullptr);
    // Without the hole's sketch there is nothing to cut with: a feature
    // without holes would look made. The library's sketch is missing; the
    // commit undoes what was made for it, the spreadsheet feature too.
    auto* sheet = spreadsheet ? dynamic_cast<Ship::SteelFeatureSpreadsheetParms*>(spreadsheet->GetParms()) : nullptr;
    if (!sheet || !sheet->GetSketchTag())
        ERROR_raise(kVentilationHoles2BuilderSource, __LINE__, SHIP_LIBRARY_ERR_NO_SKETCH, nullptr);
    // Needs the real sketch and so cannot run with the layout checks above, but still comes before
    // the feature's own record is created.
    Ship::VentHoleCheckOverlap(sheet->GetSketchTag(), origins, xs, ys);

    CM_part* work = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    FEATURE_RECORD* record = nullptr;
    // From here on a half-made record exists. Errors below simply raise, and the undo in
    // commit_feature takes the record away again.
    if (int code = CM_create_frec(work, Ship::VentilationHoles2ParmsClassId, &record))
        ERROR_raise(kVentilationHoles2BuilderSource, __LINE__, code, nullptr);
    Ship::VentilationHoles2Parms* parms = VentilationHoles2Of(record);
    FREC_set_name(record, parms->GetName().str().c_str());
    parms->SetTargetFaceCount(0);
    for (std::size_t i = 0; i < placement.size(); ++i) parms->SetTargetFace(static_cast<int>(i), placement[i]);
    parms->SetSectionGuide(m_sectionGuide);
    parms->SetStartTrim(VentilationHoles2Selected(m_selectStartTrim));
    parms->SetEndTrim(VentilationHoles2Selected(m_selectEndTrim));
    parms->SetGuideOffset(m_guideOffset);
    parms->SetAngularDimension(m_angularDimOffset);
    parms->SetVentSpacing(m_ventSpacing);
    // The feature takes the expression inside the on-path dimension, not the dimension itself,
    // which implement_destroy later deletes with the builder.
    parms->SetOnPathStartOffset(m_onPathStartOffset ? m_onPathStartOffset->GetExpression() : nullptr);
    parms->SetOnPathEndOffset(m_onPathEndOffset ? m_onPathEndOffset->GetExpression() : nullptr);
    parms->SetNumVents(GetIntNumVents());
    parms->SetEqualSpacing(equalSpacing);
    parms->SetSymmetricOffset(GetToggleSymmetricOffsets());
    parms->SetReverseGuideOffset(false);
    // Added before the slave sketch is asked for below, so that the record already has its
    // spreadsheet slave by then.
    if (spreadsheet) FREC_add_slave_feature(record, spreadsheet, false);

    parms->StoreFrames(holes, origins, xs, ys);

    // One subtracting extrusion per hole.
    const tag_t sketch = parms->GetSlaveSketch() ? SHIP_UTILS_get_sketch_rm_tag(parms->GetSlaveSketch()) : NULL_TAG;
    // The list starts from zero and is filled in hole order, so extrusion j belongs to frame j
    // stored above.
    parms->SetSlaveExtrudeCount(0);
    if (sketch)
        for (int j = 0; j < holes; ++j) {
            const double* o = &origins[3 * j];
            const double* x = &xs[3 * j];
            const double* y = &ys[3 * j];
            double z[3];
            Ship::VentHoleZ(x, y, z);
            // A separate section per hole is needed, as the sketch curves are written into it
            // transformed to that hole's frame.
            const tag_t section = Ship::CutoutNewSection();
            SHIP_STEEL_update_section_with_transformed_sketch_curves(sketch, x, y, z, o, section);
            // Depth, offset and target body are found at this hole's own origin, so the faces of
            // one selection may differ from hole to hole.
            const Ship::VentHoleCut cut = Ship::VentHoleCutAt(placement, sketch, o, x, y, true);
            FEATURE_RECORD* extrude = Ship::CutoutCreateSlaveExtrude(
                work, section, Math::Vector3{z[0], z[1], z[2]}, cut.thickness, cut.offset, cut.body,
                kVentilationHoles2BuilderSource, true);
            parms->SetSlaveExtrude(j, OM_ask_object_tag(extrude));
        }
    // The record is included and applied only after its parameters and extrusions are complete. A
    // failure of either step is raised with its decoded text.
    if (int code = CM_include_frec(record, false))
        ERROR_raise(kVentilationHoles2BuilderSource, __LINE__, code, ERROR_decode(code));
    if (int code = CM_apply_frec(record, false))
        ERROR_raise(kVentilationHoles2BuilderSource, __LINE__, code, ERROR_decode(code));
    // The attributes are assigned after the record has been applied, when the cuts of the holes
    // have been made.
    parms->AssignAttributes(record);
    UPDATE_log_object_created(OM_ask_object_tag(record));
    return record;
}

void VentilationHoles2Builder::CloneToWorkOcc(int count, const tag_t* faces, VentilationHoles2Builder** clone) {
    if (!clone) ERROR_raise(kVentilationHoles2BuilderSource, __LINE__, ERROR_NULL_PTR, nullptr);
    // The caller may pass in a builder to be filled; with a null one a new builder is made in the
    // current work part, so the work part must be the intended one before the call.
    if (!*clone)
        *clone = VentilationHoles2BuilderFactory::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), nullptr);
    VentilationHoles2Builder* c = *clone;
    CPD::ICPDUtils* cpd = VentilationHoles2Cpd();
    // Marks the copy so that its implement_destroy leaves the expressions alone, which the feature
    // it commits will be using.
    c->SetClonedBuilderFlag(true);
    // The faces replace what the clone had selected. Null entries are left out, so indices in the
    // clone can differ from those in the list.
    c->m_selectTargetFace->Clear();
    for (int i = 0; i < count; ++i)
        if (faces && faces[i]) c->m_selectTargetFace->Add(faces[i]);
    if (m_sectionGuide) {
        // The guide is mapped to the work part's context. The section the clone made for itself is
        // logged for deletion, unless the mapping returned that very section.
        const tag_t mapped = cpd->MapObjectToWorkContext(OM_ask_object_tag(m_sectionGuide));
        if (SC_section* previous = c->GetSectionGuide())
            if (OM_ask_object_tag(previous) != mapped) UPDATE_log_object_to_delete(OM_ask_object_tag(previous));
        c->SetSectionGuide(static_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(mapped)));
    }
    c->m_selectStartTrim->SetValue(cpd->MapObjectToWorkContext(VentilationHoles2Selected(m_selectStartTrim)));
    c->m_selectEndTrim->SetValue(cpd->MapObjectToWorkContext(VentilationHoles2Selected(m_selectEndTrim)));
    // The targets are the expressions the clone made in its own InitCreate, so the values are
    // carried over without the two builders sharing an expression.
    EXP_expression* target = c->m_guideOffset;
    cpd->CopyExpression(m_guideOffset, target);
    target = c->m_angularDimOffset;
    cpd->CopyExpression(m_angularDimOffset, target);
    target = c->m_ventSpacing;
    cpd->CopyExpression(m_ventSpacing, target);
    // Copied only when both builders have the dimension, since either may lack one.
    if (m_onPathStartOffset && c->m_onPathStartOffset) {
        target = c->m_onPathStartOffset->GetExpression();
        cpd->CopyExpression(m_onPathStartOffset->GetExpression(), target);
    }
    if (m_onPathEndOffset && c->m_onPathEndOffset) {
        target = c->m_onPathEndOffset->GetExpression();
        cpd->CopyExpression(m_onPathEndOffset->GetExpression(), target);
    }
    c->SetEnumSpacing(GetEnumSpacing());
    c->SetIntNumVents(GetIntNumVents());
    c->SetToggleSymmetricOffsets(GetToggleSymmetricOffsets());
    // The clone has its own sketch block, made by its InitCreate; the chosen section and its
    // values are taken over into it here.
    c->m_sketchBlock->Copy(m_sketchBlock);
}

// --- commit -------------------------------------------------------------------------------

int VentilationHoles2Builder::commit_feature(FEATURE_RECORD** record) {
    // Without a mark a failed commit could not be taken back: nothing starts.
    const int mark = Ship::SetUndoMarkOrRaise(UNDO_ZAN_INVISIBLE, "VentilationHoles2Builder commit",
                                              kVentilationHoles2BuilderSource, __LINE__,
                                              "Failed to set undo mark = code %d");
    // Declared outside the try block so that the handler can still free the list and find the
    // clone.
    tag_t cloneTag = NULL_TAG;
    tag_t* faces = nullptr;
    try {
        FEATURE_RECORD* made = nullptr;
        // The caller's record is read as input too: a non-null *record is edited in preference to
        // the builder's own, so a caller creating a feature must pass null in it.
        FEATURE_RECORD* edited = record ? *record : nullptr;
        if (!edited) edited = get_frec();
        bool cloned = false;
        if (edited) {
            // An edit commits only the sketch block, and only if the record has a spreadsheet
            // slave. The faces, guide, offsets and other fields are not written to the record
            // here.
            if (FEATURE_RECORD* spreadsheet = VentilationHoles2Spreadsheet(edited))
                if (int code = m_sketchBlock->commit_feature(&spreadsheet))
                    ERROR_raise(kVentilationHoles2BuilderSource, __LINE__, code, nullptr);
            UPDATE_log_object_to_update(OM_ask_object_tag(edited));
            made = edited;
        } else {
            int count = 0;
            FindPlacementFaces(&count, &faces);
            // The first face alone decides in which part the feature is made; the other faces are
            // not compared with it.
            const tag_t face = FindPlacementFace(0);
            PART_part* work = CONTEXT_ask_work_part();
            if (!face)
                ERROR_raisef(kVentilationHoles2BuilderSource, __LINE__, kVentilationHoles2InvalidFace,
                             "The placement face %u was invalid.",
                             m_selectTargetFace && m_selectTargetFace->GetSize() > 0
                                 ? m_selectTargetFace->GetObject(0)
                                 : NULL_TAG);
            if (PART_ask_part_of_object(face) == work) {
                made = CreateOneFrec(count, faces);
            } else {
                // The part of the face must be loaded before it can be asked for and made the
                // creation part, otherwise the commit stops here.
                if (!SHIP_UTILS_loadPartOfObject(face))
                    ERROR_raise(kVentilationHoles2BuilderSource, __LINE__, MODL_ERR_FACE_NOT_LOADED,
                                "Part of face could not be loaded");
                PART_part* facePart = PART_ask_part_of_object(face);
                VentilationHoles2Cpd()->SetCreationPart(facePart ? OM_ask_object_tag(facePart) : NULL_TAG);
                VentilationHoles2Builder* clone = nullptr;
                CloneToWorkOcc(count, faces, &clone);
                // Kept at once, before the clone is committed, so that an error in that commit
                // still lets the handler destroy it.
                cloneTag = OM_ask_object_tag(clone);
                made = FREC_ask_frec_of_object(JAX_commit_builder(clone));
                UPDATE_log_object_to_delete(cloneTag);
                cloned = true;
                // The creation part was set for the clone, so the work part remembered at the
                // start of this branch is put back quietly.
                if (work) CONTEXT_set_work_part_quiet(work);
            }
        }
        // The update runs while the undo mark still exists, so a feature that cannot be updated is
        // undone like any other failure.
        UPDATE_do_update();
        SM_free(faces);
        faces = nullptr;
        UNDO_ZAN_delete_mark(mark, nullptr);
        // After a commit through a clone this builder's own sketch block was not used, so its data
        // is cleared.
        if (cloned && m_sketchBlock) m_sketchBlock->ClearBuilderData();
        // Written only on success: when the commit raises, the caller's record pointer keeps its
        // old value.
        if (record) *record = made;
    } catch (std::exception& caught) {
        SM_free(faces);
        Error::Exception e = Error::Severe::Convert(caught);
        e.SetLocation(kVentilationHoles2BuilderSource, __LINE__);
        // The clone is destroyed before the undo, while its tag still leads to the builder;
        // afterwards the mark could have taken the object away.
        if (auto* clone = dynamic_cast<VentilationHoles2Builder*>(OM::TAG_ask_pointer_of_tag(cloneTag)))
            JAX_destroy_builder(clone);
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
        // Failures leave as an exception carrying this location, so the method returns only on
        // success, with 0.
        throw e;
    }
    return 0;
}

}  // namespace ShipJA
}  // namespace Vemo
