// The cutout builder: its data and that of an edited cutout, the previews
// made by its extrude sub-builder, the creation of one cutout with its
// library-sketch feature and its slave extrusion, and the commit, which for
// a face of another part commits a clone made there.
#include "ship/no/ind/ShipJA_Cutout2Builder_SchemaRegistrant.h"

#include <string>
#include <vector>

#include "ship/no/ind/Ship_Cutout2Parms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_pdm.h"
#include "ship/no/ind/core/ship_utils_placement.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/core/ship_utils_weld_cut.h"
#include "ship/no/ind/endcuts/ship_cut_builders.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

namespace K = Ship::Kernel;
using Ship::CustomerDefault;

const char* const kCutout2BuilderSource = "src/ship/no/ind/ShipJA_Cutout2Builder";
const char* const kCutout2Context = "Cutout";

// Passes this builder's source name, the same one ERROR_raise gets throughout, to the shared
// collaborative-design utilities.
CPD::ICPDUtils* Cutout2Cpd() { return Ship::CpdUtils(kCutout2BuilderSource); }

// Hands back the cutout data of a record or raises: a null record, a record without parms and
// parms of another class all end in the same error. Callers can therefore use the result without
// testing it.
Ship::Cutout2Parms* CutoutOf(FEATURE_RECORD* record) {
    auto* parms = dynamic_cast<Ship::Cutout2Parms*>(record ? record->GetParms() : nullptr);
    if (!parms) ERROR_raise(kCutout2BuilderSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS, nullptr);
    return parms;
}

// Lets callers read a selection that may not exist; a missing one looks the same as an empty one.
tag_t Selected(const SELECT_OBJECT* selection) { return selection ? selection->GetValue() : NULL_TAG; }

// The record's one data slave, its library-sketch feature; null otherwise.
FEATURE_RECORD* SpreadsheetSlave(const FEATURE_RECORD* record) {
    // With no data slave, or with two or more, nothing is picked, since it would be unclear which
    // one is the sketch. The class test below is what makes the static_cast in
    // ConvertFrecToBuilderData valid.
    std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features_of_category(record, FREC_SLAVE_CATEGORY_DATA);
    if (slaves.size() != 1) return nullptr;
    FEATURE_PARMS* p = slaves[0]->GetParms();
    return p && OM::IsSubClass(p->GetClassId(), Ship::SteelFeatureSpreadsheetParmsClassId) ? slaves[0] : nullptr;
}

// Attached as a slave, shown as part of the cutout rather than on its own.
void AttachSlave(FEATURE_RECORD* record, FEATURE_RECORD* slave) {
    FREC_add_slave_feature(record, slave, false);
    // Clears just the shown bit; the slave's other flags stay as they were.
    FREC_set_slave_flags(slave, FREC_ask_slave_flags(slave) & ~FREC_SLAVE_FLAG_SHOWN);
}

}  // namespace

char* Cutout2Builder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

// --- creation and its data --------------------------------------------------------------

void Cutout2Builder::InitCreate(CM_part* part, FEATURE_RECORD* record) {
    // The sub-objects made below have to live with this builder, so they are created in the
    // partition of the owning part, or in the current partition when there is no owner. The scope
    // object restores the earlier partition on each way out, including the early return for an
    // edit.
    PART_part* owner = init_feat_builder_in_owning_part(part, record);
    InitPreviewData(part);
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_selectTargetFaceAttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectLine1AttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectLine2AttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectCSYSFaceAttId, SELECT_create_object());
    // An edit takes its expressions from the feature and returns before new ones are made. The
    // flag is set so that implement_destroy leaves those expressions alone.
    if (record) {
        SetClonedBuilderFlag(true);
        ConvertFrecToBuilderData(record);
        return;
    }
    SetClonedBuilderFlag(false);
    tag_t partTag = owner ? OM_ask_object_tag(owner) : NULL_TAG;
    // Lengths in the part's own unit, the angle in degrees.
    const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
    const UNIT_unit* angle = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE);
    // A new cutout starts with both offsets and the angle at 0, so it sits unshifted and unturned
    // until the user types something. These expressions are this builder's own until a feature
    // takes them over.
    OM::SetReferencedObject(this, m_linearOffset1AttId, EXP_create_sys_exp_with_units_all_errors(partTag, "0", length));
    OM::SetReferencedObject(this, m_linearOffset2AttId, EXP_create_sys_exp_with_units_all_errors(partTag, "0", length));
    OM::SetReferencedObject(this, m_angularDimensionAttId,
                            EXP_create_sys_exp_with_units_all_errors(partTag, "0", angle));
    CreateSketchBlock(part, nullptr, CustomerDefault("PMAN_Ship_Number").c_str());
}

// Used for new and edited cutouts alike: a null spreadsheet starts a fresh sketch block, while an
// existing spreadsheet feature is opened for editing.
void Cutout2Builder::CreateSketchBlock(CM_part* part, FEATURE_RECORD* spreadsheet, const char* shipNumber) {
    const std::string registration = Ship::Utils::GetSteelFeatureRegistrationFileName().str();
    OM::SetReferencedSubObject(this, m_sketchBlockAttId,
                               SteelFeatureSpreadsheetBuilderFactory::Create(part, spreadsheet, kCutout2Context,
                                                                             shipNumber, registration.c_str()));
}

void Cutout2Builder::InitPreviewData(CM_part* part) { Ship::InitCutPreview(this, part); }

// Loads an edited cutout into the builder. The sketch block is made here rather than in InitCreate
// because it needs the spreadsheet slave and the ship number stored with it.
void Cutout2Builder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    Ship::Cutout2Parms* parms = CutoutOf(record);
    OM::SetReferencedObject(this, m_linearOffset1AttId, parms->GetLinearOffset1());
    OM::SetReferencedObject(this, m_linearOffset2AttId, parms->GetLinearOffset2());
    OM::SetReferencedObject(this, m_angularDimensionAttId, parms->GetAngularDimension());
    SetReverseDirection1(parms->GetReverseDirection1());
    SetReverseDirection2(parms->GetReverseDirection2());
    FEATURE_RECORD* spreadsheet = SpreadsheetSlave(record);
    std::string shipNumber;
    if (spreadsheet)
        shipNumber = static_cast<Ship::SteelFeatureSpreadsheetParms*>(spreadsheet->GetParms())->GetShipNumber().str();
    // Covers two cases: a cutout without a library-sketch slave, and a slave whose stored number
    // is blank. Both fall back to the customer default that a new cutout uses.
    if (shipNumber.empty()) shipNumber = CustomerDefault("PMAN_Ship_Number");
    CreateSketchBlock(record->GetPart(), spreadsheet, shipNumber.c_str());
    Ship::CutoutBuilderTakePlacement(this, parms, JA_CUTOUT2_BUILDER_CreationMethod_SpecifyCSYS,
                                     JA_CUTOUT2_BUILDER_CreationMethod_Face2Lines);
}

void Cutout2Builder::implement_destroy() {
    Ship::DestroyCutPreview(this);
    // The sketch sub-builder is this builder's own: it goes with it, and
    // its spreadsheet data with it.
    OM::SetReferencedSubObject(this, m_sketchBlockAttId, nullptr);
    // Expressions of an edit or a clone belong to a feature.
    if (!Cutout2Cpd()->IsCollaborativeModeActive() || GetClonedBuilderFlag()) return;
    // Deletion has to be logged while the members still point at the expressions; the references
    // are cleared only afterwards. A null member is skipped, so a partly set up builder can be
    // destroyed too.
    for (EXP_expression* e : {m_linearOffset1, m_linearOffset2, m_angularDimension})
        if (e) UPDATE_log_object_to_delete(OM_ask_object_tag(e));
    OM::SetReferencedObject(this, m_linearOffset1AttId, nullptr);
    OM::SetReferencedObject(this, m_linearOffset2AttId, nullptr);
    OM::SetReferencedObject(this, m_angularDimensionAttId, nullptr);
}

// --- placement ----------------------------------------------------------------------------

tag_t Cutout2Builder::FindPlacementFace() const {
    // Reads only the selection that belongs to the current placement type, so a face left over in
    // the other one has no effect. The result is a prototype face with a live kernel entity, or
    // NULL_TAG. commit_feature relies on that null: an edit then keeps its stored placement, while
    // a creation raises an error.
    tag_t face = Selected(GetPlacementType() == JA_CUTOUT2_BUILDER_CreationMethod_SpecifyCSYS ? m_selectCSYSFace
                                                                                               : m_selectTargetFace);
    if (!face) return NULL_TAG;
    // The type test and the kernel lookup below work on the prototype, so a face picked through an
    // occurrence is converted first.
    face = K::Prototype(face);
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(face, &type, &subtype);
    if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_FACE) return NULL_TAG;
    return K::Alive(TOPOL_ask_kernel_entity(face)) ? face : NULL_TAG;
}

// --- previews -----------------------------------------------------------------------------

void Cutout2Builder::UpdateExtrudeBuilderLimits(double depth, double offset) {
    if (!m_extrude) return;
    // The preview reaches a little past the plate; the feature's own cut
    // goes on to twice the depth.
    m_extrude->SetStartLimit(FormatC("%f", offset - depth).c_str());
    // With a depth of 10 and an offset of 2 the limits become "-8.000000" and "13.000000": one
    // full depth before the offset and 1.1 depths after it.
    m_extrude->SetEndLimit(FormatC("%f", offset + 1.1 * depth).c_str());
}

// Builds the preview in a fixed order: import the library sketch, bring its model up to date with
// the spreadsheet data, find the sketch among the imported objects, place it in the preview
// section, then extrude. Without a sketch block or a sketch the result is empty, which is not an
// error.
std::vector<tag_t> Cutout2Builder::MakePreview() {
    double depth = 10.0, offset = 0.0;
    if (!m_sketchBlock) return {};
    m_sketchBlock->ImportSketch();
    if (Tooling::KRUSpreadsheetData* data = m_sketchBlock->GetKRUData()) data->UpdateModel(true);
    int n = 0;
    tag_t* imported = nullptr;
    m_sketchBlock->GetImportedSketches(&n, &imported);
    tag_t sketch = NULL_TAG;
    for (tag_t t : K::Take(n, imported)) {
        FEATURE_RECORD* r = FREC_ask_frec_of_object(t);
        // The first sketch wins. Comparing the tags makes sure that t is the feature itself and
        // not some object that merely belongs to one, because sketch_of_feature is asked with t.
        if (!sketch && r && OM_ask_object_tag(r) == t && SKET_is_a_sketch_frec(r))
            sketch = SKETCH_ask_sketch_of_feature(t);
    }
    if (!sketch) return {};
    const Ship::CutoutPlacement placement = Ship::CutoutBuilderPlacement(
        this, GetPlacementType() == JA_CUTOUT2_BUILDER_CreationMethod_SpecifyCSYS, m_angularDimension);
    Ship::CutoutPreparePreview(placement, sketch, OM_ask_object_tag(m_previewSection), m_extrude, &depth, &offset);
    UpdateExtrudeBuilderLimits(depth, offset);
    return m_extrude->CreatePreviewBodies();
}

void Cutout2Builder::PreviewBody(int* count, int** bodies) {
    // The shared helper decides when to call back; the lambda supplies the part that is specific
    // to cutouts.
    Ship::CutPreviewBody(this, count, bodies, [this] { return MakePreview(); });
}

// --- the feature -------------------------------------------------------------------------

void Cutout2Builder::TransferBuilderDataToFrec(FEATURE_RECORD* record) {
    // Serves both creation and edit. The placement references must already be set on the parms,
    // since TranslateSketch works from the parms and not from this builder.
    Ship::Cutout2Parms* parms = CutoutOf(record);
    parms->SetAngularDimension(m_angularDimension);
    parms->SetLinearOffset1(m_linearOffset1);
    parms->SetLinearOffset2(m_linearOffset2);
    parms->SetReverseDirection1(GetReverseDirection1());
    parms->SetReverseDirection2(GetReverseDirection2());

    // Null on a first commit, when a new section is made. On an edit the section of the existing
    // extrusion is reused, so translating the sketch into it changes the cut in place.
    FEATURE_RECORD* extrude = parms->GetSlaveExtrudeFrec();
    tag_t section = NULL_TAG, oldTarget = NULL_TAG;
    if (extrude) {
        section = EXTRUDE_ask_section(EXTRUDE_ask_parms(extrude));
        EXTRUDE_SHEET_ask_boolean(extrude, nullptr, nullptr, &oldTarget);
    } else {
        section = Ship::CutoutNewSection();
    }
    double depth = 0, offset = 0;
    tag_t target = NULL_TAG;
    // Fills in depth, offset and target body, and returns the direction in which the extrusion is
    // made.
    Math::Vector3 z = parms->TranslateSketch(&depth, &offset, &target, section);
    if (extrude && oldTarget && oldTarget != target) {
        // The face moved to another body: the old cut goes, a new one is made.
        FREC_release_slave_feature(record, extrude);
        // The slave is released from the cutout before it is deleted, so the record no longer
        // holds it when the deletion is carried out. Its parent curves are removed while the
        // extrusion can still be asked for them.
        SHIP_STEEL_delete_parent_curves_of_extrude(extrude);
        UPDATE_log_object_to_delete(OM_ask_object_tag(extrude));
        extrude = nullptr;
        section = Ship::CutoutNewSection();
        // The first translation went into the section of the old cut, so it is repeated for the
        // new, still empty one.
        z = parms->TranslateSketch(&depth, &offset, &target, section);
    }
    // Reached with an extrusion only if its target is unchanged or it had none; the update then
    // rebuilds it from the changed section.
    if (extrude) return;
    extrude =
        Ship::CutoutCreateSlaveExtrude(record->GetPart(), section, z, depth, offset, target, kCutout2BuilderSource,
                                       true);
    AttachSlave(record, extrude);
}

// Creates the cutout in the part of the face's body. The sketch feature is committed first, then
// the record is created, given its references and slaves, and only then included and applied. Any
// non-zero code raises, and commit_feature undoes what was done so far.
FEATURE_RECORD* Cutout2Builder::CreateOneFrec(tag_t face) {
    const bool byCsys = GetPlacementType() == JA_CUTOUT2_BUILDER_CreationMethod_SpecifyCSYS;
    // References of the placement type not in use are stored as null, so the feature does not
    // depend on geometry that plays no role in it.
    const tag_t line1 = byCsys ? NULL_TAG : Selected(m_selectLine1);
    const tag_t line2 = byCsys ? NULL_TAG : Selected(m_selectLine2);
    const tag_t csys = byCsys ? GetCoordSystem() : NULL_TAG;
    const tag_t faceRef = MOD_UI_ask_fref_of_disp_entity(face);
    if (!faceRef) ERROR_raise(kCutout2BuilderSource, __LINE__, MODL_ERR_FACE_NOT_LOADED, "No face reference found");
    const tag_t bref = CM_reference_ask_bref(faceRef);
    const tag_t body = bref ? BREF_ask_zaneid_of_bref(bref) : NULL_TAG;

    // The sketch block must know the body before it imports and commits.
    m_sketchBlock->SetContextEntity(body);
    m_sketchBlock->ImportSketch();
    FEATURE_RECORD* spreadsheet = nullptr;
    if (int code = m_sketchBlock->commit_feature(&spreadsheet))
        ERROR_raise(kCutout2BuilderSource, __LINE__, code, nullptr);

    PART_part* part = body ? PART_ask_part_of_object(body) : CONTEXT_ask_work_part();
    FEATURE_RECORD* record = nullptr;
    if (int code = CM_create_frec(PART_ask_cm_part_of_part_p(part), Ship::Cutout2ParmsClassId, &record))
        ERROR_raise(kCutout2BuilderSource, __LINE__, code, nullptr);
    Ship::Cutout2Parms* parms = CutoutOf(record);
    FREC_set_name(record, parms->GetName().str().c_str());
    // Set before TransferBuilderDataToFrec, which translates the sketch by means of these
    // references.
    parms->SetTargetFace(face);
    parms->SetLine1(line1);
    parms->SetLine2(line2);
    parms->SetCoordSystem(csys);
    if (spreadsheet) AttachSlave(record, spreadsheet);
    TransferBuilderDataToFrec(record);
    if (int code = CM_include_frec(record, false))
        ERROR_raise(kCutout2BuilderSource, __LINE__, code, ERROR_decode(code));
    if (int code = CM_apply_frec(record, false)) ERROR_raise(kCutout2BuilderSource, __LINE__, code, ERROR_decode(code));
    UPDATE_log_object_created(OM_ask_object_tag(record));
    return record;
}

// Copies this builder's input into one that lives in the current work part, which commit_feature
// has by then switched to the part of the face. A null *clone is created here; an existing one is
// refilled.
void Cutout2Builder::CloneToWorkOcc(tag_t face, Cutout2Builder** clone) {
    if (!clone) ERROR_raise(kCutout2BuilderSource, __LINE__, ERROR_NULL_PTR, nullptr);
    if (!*clone) *clone = Cutout2BuilderFactory::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), nullptr);
    Cutout2Builder* c = *clone;
    CPD::ICPDUtils* cpd = Cutout2Cpd();
    // Creation with a null record has just cleared this flag, so it is set again here. Destroying
    // the clone then spares its expressions, which the new feature uses.
    c->SetClonedBuilderFlag(true);
    c->SetPlacementType(GetPlacementType());
    if (GetPlacementType() == JA_CUTOUT2_BUILDER_CreationMethod_SpecifyCSYS) {
        c->m_selectTargetFace->SetValue(NULL_TAG);
        c->m_selectCSYSFace->SetValue(face);
    } else {
        c->m_selectTargetFace->SetValue(face);
        c->m_selectCSYSFace->SetValue(NULL_TAG);
    }
    // Lines and coordinate system were picked in the original work part and have to be expressed
    // in the clone's context. The face is already a prototype in the clone's part and is passed as
    // it is.
    c->m_selectLine1->SetValue(cpd->MapObjectToWorkContext(Selected(m_selectLine1)));
    c->m_selectLine2->SetValue(cpd->MapObjectToWorkContext(Selected(m_selectLine2)));
    c->SetCoordSystem(cpd->MapObjectToWorkContext(GetCoordSystem()));
    c->m_sketchBlock->Copy(m_sketchBlock);
    EXP_expression* target = c->m_linearOffset1;
    // The values go into expressions the clone made in its own part, so the two builders share
    // none.
    cpd->CopyExpression(m_linearOffset1, target);
    target = c->m_linearOffset2;
    cpd->CopyExpression(m_linearOffset2, target);
    target = c->m_angularDimension;
    cpd->CopyExpression(m_angularDimension, target);
    c->SetReverseDirection1(GetReverseDirection1());
    c->SetReverseDirection2(GetReverseDirection2());
}

// --- commit -------------------------------------------------------------------------------

int Cutout2Builder::commit_feature(FEATURE_RECORD** record) {
    // Everything from here on is undone as one step if anything fails.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "Cutout2Builder commit");
    // An undo frees an object it takes back without its destroy hook, which
    // alone releases a clone's sketch sub-builder: a failed commit destroys
    // the clone first.
    tag_t cloneTag = NULL_TAG;
    try {
        FEATURE_RECORD* made = nullptr;
        FEATURE_RECORD* edited = record ? *record : nullptr;
        // An edit is recognised by the record passed in or, failing that, by the one the builder
        // was opened on. With neither, a cutout is created.
        if (!edited) edited = get_frec();
        bool cloned = false;
        const bool byCsys = GetPlacementType() == JA_CUTOUT2_BUILDER_CreationMethod_SpecifyCSYS;
        if (edited) {
            Ship::Cutout2Parms* parms = CutoutOf(edited);
            if (tag_t face = FindPlacementFace()) {
                parms->SetTargetFace(face);
                parms->SetLine1(byCsys ? NULL_TAG : Selected(m_selectLine1));
                parms->SetLine2(byCsys ? NULL_TAG : Selected(m_selectLine2));
                parms->SetCoordSystem(byCsys ? GetCoordSystem() : NULL_TAG);
            }
            if (FEATURE_RECORD* spreadsheet = SpreadsheetSlave(edited))
                if (int code = m_sketchBlock->commit_feature(&spreadsheet))
                    ERROR_raise(kCutout2BuilderSource, __LINE__, code, nullptr);
            TransferBuilderDataToFrec(edited);
            UPDATE_log_object_to_update(OM_ask_object_tag(edited));
            made = edited;
        } else {
            const tag_t face = FindPlacementFace();
            PART_part* work = CONTEXT_ask_work_part();
            if (face && PART_ask_part_of_object(face) == work) {
                // The clone's own commit also comes through here: its face lies in what is then
                // the work part, so it creates the feature directly and does not clone again.
                made = CreateOneFrec(face);
            } else {
                if (!face || !SHIP_UTILS_loadPartOfObject(face))
                    ERROR_raise(kCutout2BuilderSource, __LINE__, MODL_ERR_FACE_NOT_LOADED,
                                "Part of face could not be loaded");
                PART_part* facePart = PART_ask_part_of_object(face);
                // Has to come before CloneToWorkOcc, which creates the clone in whatever is the
                // work part at that moment.
                Cutout2Cpd()->SetCreationPart(facePart ? OM_ask_object_tag(facePart) : NULL_TAG);
                Cutout2Builder* clone = nullptr;
                CloneToWorkOcc(face, &clone);
                cloneTag = OM_ask_object_tag(clone);
                made = FREC_ask_frec_of_object(JAX_commit_builder(clone));
                UPDATE_log_object_to_delete(cloneTag);
                cloned = true;
                // The user's work part is put back before the update runs.
                if (work) CONTEXT_set_work_part_quiet(work);
            }
            // Only a creation updates here; an edit merely logs its record and leaves the update
            // to whoever runs the next one.
            UPDATE_do_update();
        }
        UNDO_ZAN_delete_mark(mark, nullptr);
        if (cloned && m_sketchBlock) m_sketchBlock->ClearBuilderData();
        // Written on success only, so after an error the caller's pointer still holds what it held
        // before.
        if (record) *record = made;
    } catch (std::exception& caught) {
        // The error is converted and kept before the cleanup, then thrown again after it. Failure
        // is reported by exception; the return value is 0 whenever the method returns.
        Error::Exception e = Error::Severe::Convert(caught);
        e.SetLocation(kCutout2BuilderSource, __LINE__);
        if (auto* clone = dynamic_cast<Cutout2Builder*>(OM::TAG_ask_pointer_of_tag(cloneTag)))
            JAX_destroy_builder(clone);
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
        throw e;
    }
    return 0;
}

}  // namespace ShipJA
}  // namespace Vemo
