// The pillar builder: its inputs, the preview through the pillar maker, and
// the commit that creates or edits the pillar feature with its section
// features.
#include <algorithm>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_PillarBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PillarParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_pdm.h"
#include "ship/no/ind/steel/Ship_PillarMaker.h"
#include "vemo/datum.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp_formula.h"
#include "vemo/feature_slaves.h"
#include "vemo/om_attribute.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/commit_services.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/part.h"
#include "vemo/selection.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Holds the inputs of a pillar and turns them into a preview body or a feature. InitCreate fills a
// new builder with zero dimensions and empty section sub-builders, or loads an existing feature
// through FrecToBuilder. PreviewBody hands the inputs to a pillar maker without creating the
// pillar feature. commit_feature commits the sections first, because BuilderToFrec stores and
// attaches their features, then updates the edited pillar or creates a new one, all under one undo
// mark. In collaborative design a new pillar first gets its sections and expressions remade for
// the design element, which is the work part by then.
const char* const kPillarBuilderSource = "src/ship/no/ind/steel/ShipJA_PillarBuilder";
const char* const kPillarCommitMark = "ShipJA::PillarBuilder::commit_feature";
const int kPillarCpdFailed = 3685109;

// A system expression with the value 0 in the default unit of the measure, so a new builder starts
// with every offset, thickness and angle at zero.
EXP_expression* PillarNewExpression(tag_t part, int measure) {
    return EXP_create_sys_exp_with_units_all_errors(part, "0", UNIT_ask_default_unit_obj_for_measure(measure));
}

tag_t PillarTagOf(const OM::Object* object) { return object ? OM_ask_object_tag(object) : NULL_TAG; }

// Null for a missing record as well as for one whose parameters are of another class;
// BuilderToFrec and FrecToBuilder raise an error on it.
Ship::PillarParms* PillarParmsOf(FEATURE_RECORD* record) {
    return record ? dynamic_cast<Ship::PillarParms*>(record->GetParms()) : nullptr;
}

// The spreadsheet feature a sub-builder made or edits.
FEATURE_RECORD* PillarStockRecord(SteelFeatureSpreadsheetBuilder* stock) { return stock ? stock->get_frec() : nullptr; }

// Whether an object other than the builder (or what it owns) holds the
// expression: a feature it was handed to keeps it.
bool PillarHeldElsewhere(EXP_expression* exp, const OM::Object* builder) {
    for (OM::Object* holder : EXP_ask_holders(exp))
        if (holder != builder) return true;
    return false;
}

}  // namespace

// A null feature gives a sub-builder for a new section, an existing one a sub-builder that edits
// it. The builder's owning part is preferred, then the work part, then the builder's own CM part.
// The ship number and the registration file are read again at each call.
SteelFeatureSpreadsheetBuilder* PillarBuilder::NewStock(const char* steelType, FEATURE_RECORD* feature) {
    PART_part* part = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    CM_part* cm = part ? PART_ask_cm_part_of_part_p(part) : ask_cm_part();
    const std::string shipNumber = Ship::CustomerDefault("PMAN_Ship_Number");
    const std::string registration = Ship::Utils::GetSteelFeatureRegistrationFileName().str();
    return SteelFeatureSpreadsheetBuilderFactory::Create(cm, feature, steelType, shipNumber.c_str(),
                                                         registration.c_str());
}

void PillarBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    PART_part* part = init_feat_builder_in_owning_part(cm, record);
    // The selection objects and sub-builders below are created with the part's own partition
    // current; without a part the current partition stays.
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_guideCurveAttId, SELECT_OBJECTFactory::Create(part));
    OM::SetReferencedSubObject(this, m_line1AttId, SELECT_OBJECTFactory::Create(part));
    OM::SetReferencedSubObject(this, m_line2AttId, SELECT_OBJECTFactory::Create(part));
    OM::SetReferencedSubObject(this, m_orientationLineAttId, SELECT_OBJECTFactory::Create(part));
    // An existing feature supplies its own sections and expressions through FrecToBuilder, so the
    // defaults below must not be made for it. The selection objects above have to exist first, as
    // FrecToBuilder only sets values in those it finds.
    if (record) {
        FrecToBuilder(record);
        SetIsEdit(true);
        return;
    }
    // A section sub-builder that is already set is kept. Both caps use the steel type "Pillar
    // Cap", the main section "Pillar".
    if (!m_mainStock) OM::SetReferencedSubObject(this, m_mainStockAttId, NewStock("Pillar", nullptr));
    if (!m_startCapStock) OM::SetReferencedSubObject(this, m_startCapStockAttId, NewStock("Pillar Cap", nullptr));
    if (!m_endCapStock) OM::SetReferencedSubObject(this, m_endCapStockAttId, NewStock("Pillar Cap", nullptr));
    const tag_t partTag = PillarTagOf(part);
    SetAngularDim(PillarNewExpression(partTag, Exp::UNIT_ANGLE));
    SetLine1Offset(PillarNewExpression(partTag, Exp::UNIT_LENGTH));
    SetLine2Offset(PillarNewExpression(partTag, Exp::UNIT_LENGTH));
    SetStartOffset(PillarNewExpression(partTag, Exp::UNIT_LENGTH));
    SetEndOffset(PillarNewExpression(partTag, Exp::UNIT_LENGTH));
    SetStartCapThickness(PillarNewExpression(partTag, Exp::UNIT_LENGTH));
    SetEndCapThickness(PillarNewExpression(partTag, Exp::UNIT_LENGTH));
    SetIsEdit(false);
}

char* PillarBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

// Brings the section's sketch into the model and returns its feature, or NULL_TAG when there is no
// sub-builder, its steel type is not valid or no sketch is among the imported objects. It imports
// and updates, so a call changes the model.
tag_t PillarBuilder::GetSketchFrecTag(SteelFeatureSpreadsheetBuilder* stock) {
    if (!stock || !stock->IsSteelTypeValid()) return NULL_TAG;
    stock->ImportSketch();
    if (int code = UPDATE_do_update()) ERROR_raise(kPillarBuilderSource, __LINE__, code, nullptr);
    int count = 0;
    tag_t* objects = nullptr;
    stock->GetImportedSketches(&count, &objects);
    tag_t found = NULL_TAG;
    // Searched from the end, so the last sketch in the list is taken: with three objects of which
    // 0 and 1 are sketches, index 1 is returned.
    for (int i = count - 1; i >= 0 && !found; --i) {
        const FEATURE_RECORD* record = FREC_ask_frec_of_object(objects[i]);
        if (record && SKET_is_a_sketch_frec(record)) found = OM_ask_object_tag(record);
    }
    // The array belongs to this method once it is handed over; the tags in it stay valid after it
    // is freed.
    SM_free(objects);
    return found;
}

// Both outputs are optional and are cleared first, so a caller finds 0 and null when no body is
// made or an error is raised on the way. The array is allocated with SM_alloc and passes to the
// caller.
void PillarBuilder::PreviewBody(int* count, tag_t** bodies) {
    if (count) *count = 0;
    if (bodies) *bodies = nullptr;
    std::vector<tag_t> made;
    {
        // The maker lives only within this block, so it is gone before the bodies are handed out.
        Ship::PillarMaker maker;
        maker.SetStartPlane(m_startPlane);
        maker.SetEndPlane(m_endPlane);
        maker.SetCoordSystem(m_coordSystem);
        maker.SetGuideCurve(m_guideCurve ? m_guideCurve->GetValue() : NULL_TAG);
        maker.SetLine1(m_line1 ? m_line1->GetValue() : NULL_TAG);
        maker.SetLine2(m_line2 ? m_line2->GetValue() : NULL_TAG);
        maker.SetOrientationLine(m_orientationLine ? m_orientationLine->GetValue() : NULL_TAG);
        maker.SetMainStock(GetSketchFrecTag(m_mainStock));
        // Without caps no cap section is imported, and the maker is left with none set.
        if (m_supportCapOptions != JA_PILLAR_BUILDER_CapOptions_None) {
            maker.SetStartCapStock(GetSketchFrecTag(m_startCapStock));
            // Symmetric caps are both cut from the start cap's section.
            maker.SetEndCapStock(GetSketchFrecTag(m_supportCapOptions == JA_PILLAR_BUILDER_CapOptions_Symmetric
                                                      ? m_startCapStock
                                                      : m_endCapStock));
        }
        maker.SetDistanceTolerance(m_distanceTolerance);
        maker.SetAngularTolerance(m_angleTolerance);
        // The maker receives the expressions themselves, not their numbers; the reverse flags
        // further down go in separately.
        maker.SetAngularDim(m_angularDim);
        maker.SetLine1Offset(m_line1Offset);
        maker.SetLine2Offset(m_line2Offset);
        maker.SetStartOffset(m_startOffset);
        maker.SetEndOffset(m_endOffset);
        maker.SetStartCapThickness(m_startCapThickness);
        maker.SetEndCapThickness(m_endCapThickness);
        maker.SetReverseLine1Offset(m_reverseLine1Offset);
        maker.SetReverseLine2Offset(m_reverseLine2Offset);
        maker.SetReverseStartOffset(m_reverseStartOffset);
        maker.SetReverseEndOffset(m_reverseEndOffset);
        maker.SetSupportCapOptions(m_supportCapOptions);
        maker.SetPlacementMethod(m_placementMethod);
        maker.CreateQgBody(made);
    }
    if (count) *count = static_cast<int>(made.size());
    if (bodies && !made.empty()) {
        *bodies = static_cast<tag_t*>(SM_alloc(made.size() * sizeof(tag_t)));
        std::copy(made.begin(), made.end(), *bodies);
    }
}

// Failures leave as exceptions, so the returned code is always 0, and out is written only when the
// whole commit has succeeded.
int PillarBuilder::commit_feature(FEATURE_RECORD** out) {
    CPD::ICPDUtils* cpd = Ship::CpdUtils(kPillarBuilderSource);
    // Remembered because entering a design element can change the work occurrence; both ways out
    // put it back.
    const tag_t workOcc = CONTEXT_ask_work_occ();
    // Spans everything from the sections to the last update, so an error also takes back section
    // features that had already been committed.
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, kPillarCommitMark);
    FEATURE_RECORD* made = nullptr;
    try {
        // Sections without a valid steel type are passed over and so may have no feature;
        // BuilderToFrec skips those. The others need their features before the pillar's parameters
        // can refer to them.
        for (SteelFeatureSpreadsheetBuilder* stock : {m_mainStock, m_startCapStock, m_endCapStock}) {
            if (!stock || !stock->IsSteelTypeValid()) continue;
            FEATURE_RECORD* record = stock->get_frec();
            if (int code = stock->commit_feature(&record)) ERROR_raise(kPillarBuilderSource, __LINE__, code, nullptr);
        }
        if (int code = UPDATE_do_update()) ERROR_raise(kPillarBuilderSource, __LINE__, code, nullptr);
        if (FEATURE_RECORD* edited = get_frec()) {
            BuilderToFrec(edited);
            // The changed parameters are only stored so far; logging the pillar makes the update
            // further down rebuild it.
            UPDATE_log_object_to_update(OM_ask_object_tag(edited));
            // Comes after BuilderToFrec, since newly chosen inputs may lie later in the history
            // than the pillar does.
            ReorderAfterNewestParent(edited);
            made = edited;
        } else {
            // Raises when the ship's system has no design element to take
            // the pillar; the mark then takes back what was made.
            if (cpd->IsCollaborativeModeActive()) Ship::EnterDesignElement("Pillar");
            CreateFeature(&made);
        }
        // The work occurrence is restored before the closing update, and only if it has changed.
        if (workOcc && CONTEXT_ask_work_occ() != workOcc) CONTEXT_set_work_occ_quiet(workOcc);
        if (made)
            if (int code = UPDATE_do_update()) ERROR_raise(kPillarBuilderSource, __LINE__, code, nullptr);
        // Deleting the mark keeps the changes; the branch below first rolls back to it and then
        // deletes it.
        UNDO_ZAN_delete_mark(mark, kPillarCommitMark);
    } catch (Error::Exception& e) {
        if (workOcc && CONTEXT_ask_work_occ() != workOcc) CONTEXT_set_work_occ_quiet(workOcc);
        UNDO_ZAN_undo_to_mark(mark, kPillarCommitMark);
        UNDO_ZAN_delete_mark(mark, kPillarCommitMark);
        // The error gets this commit's location before it goes on to the caller.
        e.SetLocation(kPillarBuilderSource, __LINE__);
        throw;
    }
    if (out) *out = made;
    return 0;
}

int PillarBuilder::CreateFeature(FEATURE_RECORD** out) {
    // Asked here and not earlier, because entering the design element has just changed the work
    // part: the pillar is created where the work part now is.
    PART_part* work = CONTEXT_ask_work_part();
    CM_part* cm = work ? PART_ask_cm_part_of_part_p(work) : ask_cm_part();
    FEATURE_RECORD* made = nullptr;
    if (int code = CM_create_frec(cm, Ship::PillarParmsClassId, &made))
        ERROR_raise(kPillarBuilderSource, __LINE__, code, nullptr);
    Ship::PillarParms* parms = PillarParmsOf(made);
    FREC_set_name(made, parms->GetName().utf8_str());
    // The parameters are filled before the record is included in the history, so the pillar enters
    // it with its inputs and sections in place.
    BuilderToFrec(made);
    if (int code = CM_include_frec(made, true)) ERROR_raise(kPillarBuilderSource, __LINE__, code, nullptr);
    UPDATE_log_object_created(OM_ask_object_tag(made));
    if (int code = UPDATE_do_update()) ERROR_raise(kPillarBuilderSource, __LINE__, code, nullptr);
    if (out) *out = made;
    return 0;
}

// Copies the builder's inputs into the pillar's parameters, for a new feature as well as an edited
// one. FrecToBuilder is its counterpart, so an input added to one belongs in the other too.
void PillarBuilder::BuilderToFrec(FEATURE_RECORD* record) {
    Ship::PillarParms* parms = PillarParmsOf(record);
    if (!parms) ERROR_raise(kPillarBuilderSource, __LINE__, FEATURE_ERR_PARMS_OF_OTHER_CLASS, nullptr);
    CPD::ICPDUtils* cpd = Ship::CpdUtils(kPillarBuilderSource);
    const bool collaborative = cpd->IsCollaborativeModeActive();
    const bool created = !m_isEdit;
    // The clones replace the builder's section sub-builders and expressions, so they must come
    // before any of these is stored. Otherwise the parameters would refer to the objects they
    // replace.
    if (collaborative && created) {
        CloneSketches(record);
        CloneExpressions(record);
    }
    parms->SetPlacementMethod(GetPlacementMethod());
    // In collaborative design the feature stores the objects taken into its
    // design element; a datum of the element's own part is itself.
    auto map = [&](tag_t object, tag_t stored) -> tag_t {
        // Outside collaborative design, and for a null tag, the object passes through unchanged. A
        // new pillar maps its object into the element; an edit also hands over the reference
        // stored so far.
        if (!collaborative || !object) return object;
        return created ? cpd->MapObjectIntoElement(object) : cpd->MapObjectForEdit(object, stored);
    };
    parms->SetStartPlane(map(m_startPlane, parms->GetStartPlane()));
    parms->SetEndPlane(map(m_endPlane, parms->GetEndPlane()));
    parms->SetCoordSystem(map(m_coordSystem, parms->GetCoordSystem()));
    // The stored references are read into the table before a setter runs, so the mapping of each
    // line sees the value from before this commit.
    const struct {
        SELECT_OBJECT* selection;
        void (Ship::PillarParms::*set)(tag_t);
        tag_t stored;
    } lines[] = {{m_guideCurve, &Ship::PillarParms::SetGuideCurve, parms->GetGuideCurveRef()},
                 {m_orientationLine, &Ship::PillarParms::SetOrientationLine, parms->GetOrientationLineRef()},
                 {m_line1, &Ship::PillarParms::SetLine1, parms->GetLine1Ref()},
                 {m_line2, &Ship::PillarParms::SetLine2, parms->GetLine2Ref()}};
    for (const auto& l : lines) {
        const tag_t object = l.selection ? l.selection->GetValue() : NULL_TAG;
        // An empty selection leaves the stored reference alone in collaborative design; otherwise
        // NULL_TAG is written and clears it.
        if (collaborative && !object) continue;
        (parms->*l.set)(map(object, l.stored));
    }
    // The section features are the pillar's hidden slaves.
    const struct {
        SteelFeatureSpreadsheetBuilder* stock;
        void (Ship::PillarParms::*set)(unsigned int);
    } stocks[] = {{m_mainStock, &Ship::PillarParms::SetMainStock},
                  {m_startCapStock, &Ship::PillarParms::SetStartCapStock},
                  {m_endCapStock, &Ship::PillarParms::SetEndCapStock}};
    // The table is built after the cloning, so it holds the sub-builders that replaced the first
    // ones.
    for (const auto& s : stocks) {
        FEATURE_RECORD* sheet = PillarStockRecord(s.stock);
        if (!sheet) continue;
        (parms->*s.set)(OM_ask_object_tag(sheet));
        // FrecToBuilder releases the sections of a pillar opened for editing, and new ones have no
        // master yet. The test keeps a section that is already attached from being added twice.
        if (FREC_ask_master_feature(sheet) != record) FREC_add_slave_feature(record, sheet, false);
        FREC_set_slave_flags(sheet, 0);
        // The features the section itself owns get the same flags, one level down.
        for (FEATURE_RECORD* own : FREC_ask_slave_features(sheet)) FREC_set_slave_flags(own, 0);
    }
    // The expressions are shared, not copied: the feature now refers to the same ones as the
    // builder, which is why implement_destroy asks who else holds them before deleting.
    parms->SetAngularDim(m_angularDim);
    parms->SetLine1Offset(m_line1Offset);
    parms->SetLine2Offset(m_line2Offset);
    parms->SetStartOffset(m_startOffset);
    parms->SetEndOffset(m_endOffset);
    parms->SetStartCapThickness(m_startCapThickness);
    parms->SetEndCapThickness(m_endCapThickness);
    parms->SetReverseLine1Offset(m_reverseLine1Offset);
    parms->SetReverseLine2Offset(m_reverseLine2Offset);
    parms->SetReverseStartOffset(m_reverseStartOffset);
    parms->SetReverseEndOffset(m_reverseEndOffset);
    parms->SetSupportCapOptions(GetSupportCapOptions());
    parms->SetDistanceTolerance(m_distanceTolerance);
    parms->SetAngleTolerance(m_angleTolerance);
}

// Loads the builder from a pillar and, in doing so, detaches the pillar's section features from
// it. The record is therefore changed before the commit, which attaches them again in
// BuilderToFrec.
void PillarBuilder::FrecToBuilder(FEATURE_RECORD* record) {
    Ship::PillarParms* parms = PillarParmsOf(record);
    if (!parms) ERROR_raise(kPillarBuilderSource, __LINE__, FEATURE_ERR_PARMS_OF_OTHER_CLASS, nullptr);
    SetPlacementMethod(parms->GetPlacementMethod());
    SetStartPlane(parms->GetStartPlane());
    SetEndPlane(parms->GetEndPlane());
    SetCoordSystem(parms->GetCoordSystem());
    if (m_guideCurve) m_guideCurve->SetValue(parms->GetGuideCurve());
    if (m_line1) m_line1->SetValue(parms->GetLine1());
    if (m_line2) m_line2->SetValue(parms->GetLine2());
    if (m_orientationLine) m_orientationLine->SetValue(parms->GetOrientationLine());
    const struct {
        tag_t stock;
        const char* type;
        OM::AttributeId* attribute;
    } stocks[] = {{parms->GetMainStock(), "Pillar", &m_mainStockAttId},
                  {parms->GetStartCapStock(), "Pillar Cap", &m_startCapStockAttId},
                  {parms->GetEndCapStock(), "Pillar Cap", &m_endCapStockAttId}};
    for (const auto& s : stocks) {
        // A pillar without one of the sections, such as one with no caps, gives a null sheet, and
        // NewStock then makes an empty sub-builder of that type, so all three exist after loading.
        FEATURE_RECORD* sheet = s.stock ? FREC_ask_frec_of_object(s.stock) : nullptr;
        OM::SetReferencedSubObject(this, *s.attribute, NewStock(s.type, sheet));
        // The commit attaches the section feature again.
        if (sheet && FREC_ask_master_feature(sheet) == record) FREC_release_slave_feature(record, sheet);
    }
    SetAngularDim(parms->GetAngularDim());
    SetLine1Offset(parms->GetLine1Offset());
    SetLine2Offset(parms->GetLine2Offset());
    SetStartOffset(parms->GetStartOffset());
    SetEndOffset(parms->GetEndOffset());
    SetStartCapThickness(parms->GetStartCapThickness());
    SetEndCapThickness(parms->GetEndCapThickness());
    SetReverseLine1Offset(parms->GetReverseLine1Offset());
    SetReverseLine2Offset(parms->GetReverseLine2Offset());
    SetReverseStartOffset(parms->GetReverseStartOffset());
    SetReverseEndOffset(parms->GetReverseEndOffset());
    SetSupportCapOptions(parms->GetSupportCapOptions());
    SetDistanceTolerance(parms->GetDistanceTolerance());
    SetAngleTolerance(parms->GetAngleTolerance());
}

void PillarBuilder::CloneSketches(FEATURE_RECORD*) {
    if (m_isEdit) return;
    // The section features are made anew in the design element (the work
    // part now): each sub-builder's choice moves to a new one there.
    const struct {
        SteelFeatureSpreadsheetBuilder* stock;
        OM::AttributeId* attribute;
    } stocks[] = {{m_mainStock, &m_mainStockAttId},
                  {m_startCapStock, &m_startCapStockAttId},
                  {m_endCapStock, &m_endCapStockAttId}};
    for (const auto& s : stocks) {
        // A section with no feature was passed over by the commit, for lack of a valid steel type,
        // so there is nothing to move.
        if (!s.stock || !PillarStockRecord(s.stock)) continue;
        SteelFeatureSpreadsheetBuilder* copy = NewStock(s.stock->GetSteelType().utf8_str(), nullptr);
        // The choices must be copied before the old sub-builder is cleared and destroyed a few
        // lines down.
        copy->Copy(s.stock);
        // The old feature is taken while its sub-builder still knows it. That builder's data is
        // cleared before the feature is logged for deletion.
        FEATURE_RECORD* old = PillarStockRecord(s.stock);
        s.stock->ClearBuilderData();
        if (old) UPDATE_log_object_to_delete(OM_ask_object_tag(old));
        JAX_destroy_builder(s.stock);
        OM::SetReferencedSubObject(this, *s.attribute, copy);
        FEATURE_RECORD* record = nullptr;
        // Committed at once, because BuilderToFrec next asks each sub-builder for the feature it
        // has to store and attach.
        if (int code = copy->commit_feature(&record)) ERROR_raise(kPillarBuilderSource, __LINE__, code, nullptr);
    }
    // A single update, after all the sections, carries out the logged deletions and builds the new
    // features.
    if (int code = UPDATE_do_update()) ERROR_raise(kPillarBuilderSource, __LINE__, code, nullptr);
}

void PillarBuilder::CloneExpressions(FEATURE_RECORD*) {
    if (m_isEdit) return;
    CPD::ICPDUtils* cpd = Ship::CpdUtils(kPillarBuilderSource);
    PART_part* work = CONTEXT_ask_work_part();
    const struct {
        EXP_expression* exp;
        void (PillarBuilder::*set)(EXP_expression*);
    } owned[] = {{m_angularDim, &PillarBuilder::SetAngularDim},
                 {m_line1Offset, &PillarBuilder::SetLine1Offset},
                 {m_line2Offset, &PillarBuilder::SetLine2Offset},
                 {m_startOffset, &PillarBuilder::SetStartOffset},
                 {m_endOffset, &PillarBuilder::SetEndOffset},
                 {m_startCapThickness, &PillarBuilder::SetStartCapThickness},
                 {m_endCapThickness, &PillarBuilder::SetEndCapThickness}};
    for (const auto& o : owned) {
        // An expression that already lives in the work part is used as it is. Only those of
        // another part are copied, and the setter puts the copy in the builder's member, from
        // which BuilderToFrec then stores it.
        if (!o.exp || !work || PART_ask_part_of_object(OM_ask_object_tag(o.exp)) == work) continue;
        EXP_expression* copy = nullptr;
        cpd->CopyExpression(o.exp, copy);
        (this->*o.set)(copy);
    }
}

// Moves an edited pillar behind the newest feature it depends on, since a feature can only use
// what is built before it. A pillar that already lies behind all its parents is left where it is.
void PillarBuilder::ReorderAfterNewestParent(FEATURE_RECORD* record) {
    std::vector<FEATURE_RECORD*> candidates;
    for (tag_t parent : FREC_ask_parents(record))
        if (FEATURE_RECORD* r = FREC_ask_frec_of_object(parent)) candidates.push_back(r);
    // The builder's inputs are added to the recorded parents. A plane or coordinate system can
    // lead to a feature in two ways, by the entity itself or as the datum of a feature, and both
    // are tried.
    for (tag_t plane : {m_startPlane, m_endPlane, m_coordSystem}) {
        if (!plane) continue;
        if (FEATURE_RECORD* r = frec_by_eid(plane)) candidates.push_back(r);
        if (const tag_t datum = DATUM_ask_feature_of_entity(plane))
            if (FEATURE_RECORD* r = FREC_ask_frec_of_object(datum)) candidates.push_back(r);
    }
    for (SELECT_OBJECT* s : {m_guideCurve, m_line1, m_line2, m_orientationLine})
        if (FEATURE_RECORD* r = s && s->GetValue() ? frec_by_eid(s->GetValue()) : nullptr) candidates.push_back(r);
    FEATURE_RECORD* newest = nullptr;
    for (FEATURE_RECORD* r : candidates) {
        // The pillar itself, features of other parts and the pillar's own sections do not count:
        // the sections are its slaves and must not push it back.
        if (!r || r == record || r->GetPart() != record->GetPart() || FREC_ask_master_feature(r) == record) continue;
        if (!newest || FREC_ask_time_stamp(r) > FREC_ask_time_stamp(newest)) newest = r;
    }
    // A negative comparison means that the newest parent already comes before the pillar.
    if (!newest || FREC_compare(newest, record) < 0) return;
    // Everything between the pillar and its newest parent moves in front of
    // the pillar, which so comes directly behind that parent.
    std::vector<FEATURE_RECORD*> history = FREC_ask_all_frecs_of_part(record->GetPart());
    // Sorted, because the walk below relies on history order to find what lies between the pillar
    // and its parent.
    FREC_sort_frecs(history);
    std::vector<FEATURE_RECORD*> moving;
    bool after = false;
    // With the history A, pillar, B, C, D and C as the newest parent, B and C are collected and
    // the walk stops. Moved in front, they give A, B, C, pillar, D.
    for (FEATURE_RECORD* r : history) {
        if (r == record) {
            after = true;
            continue;
        }
        // Slave features are left out of the list; only features without a master are moved by
        // name.
        if (!after || FREC_ask_master_feature(r)) continue;
        moving.push_back(r);
        if (r == newest) break;
    }
    if (!moving.empty()) FREC_reorder_before(record, moving);
}

// Runs for cancelled and committed builders alike, so it removes only what nothing else uses.
void PillarBuilder::implement_destroy() {
    // A sub-builder is destroyed only while its tag still leads back to that same object.
    for (JAX_BASE_BUILDER* sub : {static_cast<JAX_BASE_BUILDER*>(m_mainStock),
                                  static_cast<JAX_BASE_BUILDER*>(m_startCapStock),
                                  static_cast<JAX_BASE_BUILDER*>(m_endCapStock)})
        if (sub && OM::TAG_ask_pointer_of_tag(OM_ask_object_tag(sub)) == sub) JAX_destroy_builder(sub);
    // After a commit the pillar holds these expressions and they stay. Those of a builder given up
    // before that have no other holder and are logged for deletion, which the next update carries
    // out.
    for (EXP_expression* e : {m_angularDim, m_line1Offset, m_line2Offset, m_startOffset, m_endOffset,
                              m_startCapThickness, m_endCapThickness})
        if (e && !PillarHeldElsewhere(e, this)) UPDATE_log_object_to_delete(OM_ask_object_tag(e));
}

}  // namespace ShipJA
}  // namespace Vemo
