// The older cutout's builder: its data and that of an edited cutout, the
// previews of its extrude sub-builder, and the commit, which writes the
// cutout and makes or keeps its sketch copy and cutting extrusion.
#include "ship/no/ind/ShipJA_CutoutBuilder_SchemaRegistrant.h"

#include <vector>

#include "ship/no/ind/Ship_Cutout_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/endcuts/ship_cut_builders.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/extrude.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using Vemo::Ship::Cutout;

namespace Vemo {
namespace ShipJA {

namespace {

// Creates and edits a cutout: placement, offsets, angle and library sketch are gathered on the
// builder and then written to a feature record whose slaves are a copied sketch and a cutting
// extrusion. InitCreate sets up the selections, sketch block and preview, and fills them from a
// record when there is one. The commit hands TransferBuilderDataToFrec to a shared routine as its
// transfer step, and that step decides whether the slaves are kept or made anew. Previews run
// separately, through MakePreview and the extrude sub-builder.
const char kCutoutBuilderSource[] = "src/ship/no/ind/ShipJA_CutoutBuilder";
// The cutout library of the template library.
const int kCutoutBuilderLibrary = 2;

tag_t cutoutSelected(const SELECT_OBJECT* s) { return s ? s->GetValue() : NULL_TAG; }

// The body the extrusion cuts, 0 when it cuts none.
tag_t cutoutTargetOf(FEATURE_RECORD* extrude) {
    // Starting from null means that a query which writes nothing reads as "cuts no body", and
    // TransferBuilderDataToFrec then skips its replacement branch.
    tag_t target = NULL_TAG;
    EXTRUDE_SHEET_ask_boolean(extrude, nullptr, nullptr, &target);
    return target;
}

}  // namespace

char* CutoutBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

// Two places are searched because get_frec() is null during a create, when the record under way is
// held in m_newRecord instead.
Cutout* CutoutBuilder::CutoutOf() const {
    return static_cast<Cutout*>(
        Ship::OlderFeatureParmsOf(get_frec(), m_newRecord, Ship::CutoutClassId, kCutoutBuilderSource));
}

// --- creation and its data --------------------------------------------------------------

void CutoutBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    // The argument is replaced first, so that the base initialisation and the preview both work on
    // the part chosen here.
    cm = Ship::CutBuilderPart(this, cm);
    init_feat_builder(cm, record);
    InitPreviewData(cm);
    PART_part* owner = ask_owning_part();
    // The scope keeps the owner's partition current until the method returns, so the selection
    // objects and the sketch block are created there.
    OM::PartitionScope scope(PART_ask_partition(owner));
    OM::SetReferencedSubObject(this, m_selectTargetFaceAttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectLine1AttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectLine2AttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectCSYSFaceAttId, SELECT_create_object());
    OM::SetReferencedObject(this, m_sketchBlockAttId, SketchExpressionModifierBuilderFactory::Create(owner));
    // An edit takes over the expressions the cutout already has. Only a create makes three new
    // ones, each with the formula 0.
    if (record) {
        ConvertFrecToBuilderData(record);
    } else {
        const tag_t part = ask_owning_part_tag();
        const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
        const UNIT_unit* angle = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE);
        SetLinearOffset1(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
        SetLinearOffset2(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
        SetAngularDim(EXP_create_sys_exp_with_units_all_errors(part, "0", angle));
    }
    SHIP_LIBRARY_get_default_part_sketches(kCutoutBuilderLibrary);
}

void CutoutBuilder::InitPreviewData(CM_part* cm) { Ship::InitCutPreview(this, cm); }

void CutoutBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    auto* p = static_cast<Cutout*>(record->GetParms());
    SetLinearOffset1(p->GetLinearOffset1());
    SetLinearOffset2(p->GetLinearOffset2());
    SetAngularDim(p->GetAngularDim());
    SetReverseDirection1(p->GetReverseDirection1());
    SetReverseDirection2(p->GetReverseDirection2());
    // Needs the sketch block that InitCreate has just made. Pointing it at the slave sketch lets a
    // later commit recognise the same sketch feature and keep the slaves.
    m_sketchBlock->SetSketchTag(p->SlaveSketchOfFeature());
    Ship::CutoutBuilderTakePlacement(this, p, JA_SHIP_CUTOUT_BUILDER_CreationMethod_SpecifyCSYS,
                                     JA_SHIP_CUTOUT_BUILDER_CreationMethod_Face2Lines);
}

void CutoutBuilder::implement_destroy() {
    Ship::DestroyCutPreview(this);
    Ship::DestroySubBuilder(this, m_sketchBlockAttId, m_sketchBlock);
}

// --- commit -------------------------------------------------------------------------------

int CutoutBuilder::commit_feature(FEATURE_RECORD** record) {
    // A failed create leaves nothing behind: no half-filled cutout, no
    // slaves; its error is its status. A failed edit raises.
    Ship::OlderCommit how;
    how.classId = Ship::CutoutClassId;
    how.includeFlag = false;
    how.askName = [this](char** name) { CutoutOf()->AskName(name); };
    how.transfer = [this] { TransferBuilderDataToFrec(); };
    how.returnsStatus = [](bool editing, int) { return !editing; };
    // The commit gets the address of m_newRecord, and the callbacks look the cutout up through it
    // when they run, because a new record does not exist yet at this point.
    return Ship::OlderFeatureCommit(this, &m_newRecord, how, kCutoutBuilderSource, record);
}

void CutoutBuilder::TransferBuilderDataToFrec() {
    Cutout* p = CutoutOf();
    FEATURE_RECORD* record = p->AskOwningRecord();
    // A sketch block on another library sketch starts the slaves anew.
    FEATURE_RECORD* chosen = SKETCH_ask_feature(m_sketchBlock->GetSketchTag());
    // Stays true when there is no slave sketch yet or when another sketch was chosen. It then
    // makes the steps below copy the sketch and attach both slaves.
    bool newSketch = true;
    if (tag_t old = p->GetSlaveSketch()) {
        if (Ship::OlderFeatureRecordOf(old) != chosen) {
            // The extrusion is released here too, but only the sketch is deleted. If the target
            // body stays the same, the extrusion is kept and attached again at the end.
            for (FEATURE_RECORD* slave : FREC_ask_slave_features(record)) FREC_release_slave_feature(record, slave);
            UPDATE_log_object_to_delete(old);
            p->SetSlaveSketch(NULL_TAG);
        } else {
            m_sketchBlock->UpdateSketch();
            SHIP_LIBRARY_show_sketch_expressions(chosen);
            newSketch = false;
        }
    }
    // Fills gaps only. A new record takes the builder's three expressions, while an edited one
    // keeps its own, which ConvertFrecToBuilderData gave to the builder.
    if (!p->GetLinearOffset1()) p->SetLinearOffset1(m_linearOffset1);
    if (!p->GetLinearOffset2()) p->SetLinearOffset2(m_linearOffset2);
    if (!p->GetAngularDim()) p->SetAngularDim(m_angularDim);
    p->SetReverseDirection1(GetReverseDirection1());
    p->SetReverseDirection2(GetReverseDirection2());
    if (GetPlacementType() == JA_SHIP_CUTOUT_BUILDER_CreationMethod_SpecifyCSYS) {
        // Each branch clears the fields of the other placement, so switching an edited cutout from
        // two lines to a coordinate system leaves no old line behind.
        p->SetTargetFace(cutoutSelected(m_selectCSYSFace));
        p->SetLine1(NULL_TAG);
        p->SetLine2(NULL_TAG);
        p->SetCoordSystem(GetCoordSystem());
    } else {
        p->SetTargetFace(cutoutSelected(m_selectTargetFace));
        p->SetLine1(cutoutSelected(m_selectLine1));
        p->SetLine2(cutoutSelected(m_selectLine2));
        p->SetCoordSystem(NULL_TAG);
    }
    if (newSketch) {
        p->SetSlaveSketch(m_sketchBlock->CopySketch());
        SHIP_LIBRARY_show_sketch_expressions(Ship::OlderFeatureRecordOf(p->GetSlaveSketch()));
    }
    FEATURE_RECORD* extrude = Ship::OlderFeatureRecordOf(p->GetSlaveExtrude());
    EXTRUDE_parms* parms = extrude ? EXTRUDE_ask_parms(extrude) : nullptr;
    // An existing extrusion lends its own section to TranslateSketch, and only a cutout without
    // one gets a new section.
    tag_t section = parms ? EXTRUDE_ask_section(parms) : Ship::CutoutNewSection();
    const tag_t current = extrude ? cutoutTargetOf(extrude) : NULL_TAG;
    double depth = 0, offset = 0;
    tag_t target = NULL_TAG;
    Math::Vector3 z = p->TranslateSketch(&depth, &offset, &target, section);
    // The face moved to another body: the old cut goes, a new one is made.
    bool replaced = false;
    // Comparing the body cut so far with the one just found tells whether the face has moved. A
    // null current means there is no old cut to remove.
    if (current && current != target) {
        // Only slaves with extrude parameters are released, so the sketch stays attached.
        for (FEATURE_RECORD* slave : FREC_ask_slave_features(record))
            if (EXTRUDE_ask_parms(slave)) FREC_release_slave_feature(record, slave);
        // The curves are found through the extrusion, so they must go before it is deleted.
        SHIP_STEEL_delete_parent_curves_of_extrude(extrude);
        UPDATE_log_object_to_delete(OM_ask_object_tag(extrude));
        p->SetSlaveExtrude(NULL_TAG);
        extrude = nullptr;
        section = Ship::CutoutNewSection();
        // The first translation filled the section of the extrusion now being deleted, so it runs
        // again into the new section.
        z = p->TranslateSketch(&depth, &offset, &target, section);
        replaced = true;
    }
    if (newSketch) FREC_add_slave_feature(record, Ship::OlderFeatureRecordOf(p->GetSlaveSketch()), true);
    if (!extrude) {
        // A new cutout's extrusion is cut by the commit's update, after the
        // cutout's own build has placed it on the plate as the records before
        // it leave it: cut now, the cutout would measure through its own hole
        // and the update would rebuild the plate and every cut on it.
        // Updates locked leave it built now, as the commit's update builds
        // nothing then.
        const bool creating = get_frec() == nullptr && !UPDATE_lock();
        extrude = Ship::CutoutCreateSlaveExtrude(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), section, z,
                                                 depth, offset, target, kCutoutBuilderSource, !creating);
        p->SetSlaveExtrude(OM_ask_object_tag(extrude));
    }
    // newSketch covers a first commit and slaves released above, and replaced covers a cut made
    // anew on another body. A kept extrusion is still attached and must not be added twice.
    if (newSketch || replaced) FREC_add_slave_feature(record, extrude, true);
}

// --- preview ------------------------------------------------------------------------------

void CutoutBuilder::UpdateExtrudeBuilderLimits(double depth, double offset) {
    if (!m_extrude) return;
    // The span is three depths long, from one depth before the offset to two after it. Depth 10
    // and offset 0 give limits of -10 and 20.
    m_extrude->SetStartLimit(FormatC("%f", offset - depth).c_str());
    m_extrude->SetEndLimit(FormatC("%f", offset + 2 * depth).c_str());
}

std::vector<tag_t> CutoutBuilder::MakePreview() {
    // Edited dimensions must reach the sketch before the preview section is prepared from it.
    m_sketchBlock->UpdateSketch();
    const tag_t sketch = m_sketchBlock->GetSketchTag();
    const Ship::CutoutPlacement placement = Ship::CutoutBuilderPlacement(
        this, GetPlacementType() == JA_SHIP_CUTOUT_BUILDER_CreationMethod_SpecifyCSYS, m_angularDim);
    // These values stand unless CutoutPreparePreview writes others, so the limits set from them
    // are defined either way.
    double depth = 10.0, offset = 0.0;
    Ship::CutoutPreparePreview(placement, sketch, OM_ask_object_tag(m_previewSection), m_extrude, &depth, &offset);
    UpdateExtrudeBuilderLimits(depth, offset);
    return m_extrude->CreatePreviewBodies();
}

void CutoutBuilder::PreviewBody(int* count, int** bodies) {
    Ship::CutPreviewBody(this, count, bodies, [this] { return MakePreview(); });
}

}  // namespace ShipJA
}  // namespace Vemo
