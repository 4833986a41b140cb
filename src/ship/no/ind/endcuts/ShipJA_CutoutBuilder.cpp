// The older cutout's builder: its data and that of an edited cutout, the
// previews of its extrude sub-builder, and the commit, which writes the
// cutout and makes or keeps its sketch copy and cutting extrusion.
#include "ship/no/ind/ShipJA_CutoutBuilder_SchemaRegistrant.h"

#include <exception>
#include <vector>

#include "ship/no/ind/Ship_Cutout_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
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
#include "vemo/modeling_tolerance.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using Vemo::Ship::Cutout;

namespace Vemo {
namespace ShipJA {

namespace {

const char kSource[] = "src/ship/no/ind/ShipJA_CutoutBuilder";
// The cutout library of the template library.
const int kCutoutLibrary = 2;

tag_t selected(const SELECT_OBJECT* s) { return s ? s->GetValue() : NULL_TAG; }
FEATURE_RECORD* recordOf(tag_t t) { return t ? FREC_ask_frec_of_object(t) : nullptr; }
SC_section* sectionOf(tag_t tag) { return static_cast<SC_section*>(TAG_ask_pointer_of_tag(tag)); }

// The body the extrusion cuts, 0 when it cuts none.
tag_t targetOf(FEATURE_RECORD* extrude) {
    tag_t target = NULL_TAG;
    EXTRUDE_SHEET_ask_boolean(extrude, nullptr, nullptr, &target);
    return target;
}

}  // namespace

char* CutoutBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

Cutout* CutoutBuilder::CutoutOf() const {
    return static_cast<Cutout*>(Ship::OlderFeatureParmsOf(get_frec(), m_newRecord, Ship::CutoutClassId, kSource));
}

// --- creation and its data --------------------------------------------------------------

void CutoutBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    if (!cm) {
        PART_part* owner = ask_owning_part();
        cm = PART_ask_cm_part_of_part_p(owner ? owner : CONTEXT_ask_work_part());
    }
    init_feat_builder(cm, record);
    InitPreviewData(cm);
    PART_part* owner = ask_owning_part();
    OM::PartitionScope scope(PART_ask_partition(owner));
    OM::SetReferencedSubObject(this, m_selectTargetFaceAttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectLine1AttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectLine2AttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectCSYSFaceAttId, SELECT_create_object());
    OM::SetReferencedObject(this, m_sketchBlockAttId, SketchExpressionModifierBuilderFactory::Create(owner));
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
    SHIP_LIBRARY_get_default_part_sketches(kCutoutLibrary);
}

void CutoutBuilder::InitPreviewData(CM_part* cm) {
    const double distance = MODL_ask_distance_tolerance(), angle = MODL_ask_angle_tolerance();
    SetExtrudeBuilder(EXTRUDE_BUILDERFactory::extrude_data(cm, nullptr, distance, angle, 0.95 * distance));
    SetFirstTimePreview(true);
    SetPreviewSection(sectionOf(Ship::CutoutNewSection()));
}

void CutoutBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    auto* p = static_cast<Cutout*>(record->GetParms());
    SetLinearOffset1(p->GetLinearOffset1());
    SetLinearOffset2(p->GetLinearOffset2());
    SetAngularDim(p->GetAngularDim());
    SetReverseDirection1(p->GetReverseDirection1());
    SetReverseDirection2(p->GetReverseDirection2());
    m_sketchBlock->SetSketchTag(p->SlaveSketchOfFeature());
    if (tag_t csys = p->GetCoordSystem()) {
        SetCoordSystem(csys);
        m_selectCSYSFace->SetValue(p->GetTargetFace());
        SetPlacementType(JA_SHIP_CUTOUT_BUILDER_CreationMethod_SpecifyCSYS);
    } else {
        m_selectTargetFace->SetValue(p->GetTargetFace());
        m_selectLine1->SetValue(p->GetLine1());
        m_selectLine2->SetValue(p->GetLine2());
        SetPlacementType(JA_SHIP_CUTOUT_BUILDER_CreationMethod_Face2Lines);
    }
}

void CutoutBuilder::implement_destroy() {
    if (m_previewSection) {
        tag_t section = OM_ask_object_tag(m_previewSection);
        SetPreviewSection(nullptr);
        SHIP_STEEL_delete_section_and_parent_curves(section);
    }
    if (EXTRUDE_BUILDER* extrude = m_extrude) {
        SetExtrudeBuilder(nullptr);
        JAX_destroy_builder(extrude);
    }
    if (SketchExpressionModifierBuilder* block = m_sketchBlock) {
        OM::SetReferencedObject(this, m_sketchBlockAttId, static_cast<OM::Object*>(nullptr));
        JAX_destroy_builder(block);
    }
}

// --- commit -------------------------------------------------------------------------------

int CutoutBuilder::commit_feature(FEATURE_RECORD** record) {
    // A failed create leaves nothing behind: no half-filled cutout, no
    // slaves.
    const int mark = CMERR_set_temp_undo_mark();
    FEATURE_RECORD* made = get_frec();
    const bool editing = made != nullptr;
    int code = 0;
    try {
        if (editing) {
            TransferBuilderDataToFrec();
            UPDATE_log_object_to_update(OM_ask_object_tag(made));
        } else {
            if ((code = CM_create_frec(ask_cm_part(), Ship::CutoutClassId, &made)))
                ERROR_raise(kSource, __LINE__, code, nullptr);
            m_newRecord = OM_ask_object_tag(made);
            char* name = nullptr;
            CutoutOf()->AskName(&name);
            FREC_set_name(made, name);
            SM_free(name);
            TransferBuilderDataToFrec();
            code = CM_include_frec(made, false);
            if (!code) code = CM_apply_frec(made, false);
            if (!code) {
                UPDATE_log_object_created(m_newRecord);
                UPDATE_do_update();
            }
        }
    } catch (std::exception& caught) {
        Error::Exception e = Error::Severe::Convert(caught);
        e.SetLocation(kSource, __LINE__);
        m_newRecord = NULL_TAG;
        CMERR_undo_and_delete_mark(mark);
        if (editing) throw e;
        e.Acknowledge();
        return e.askCode();
    }
    m_newRecord = NULL_TAG;
    if (code) {
        CMERR_undo_and_delete_mark(mark);
        return code;
    }
    if (int removal = UNDO_ZAN_delete_to_mark(mark, nullptr))
        ERROR_raisef(kSource, __LINE__, removal, "Cannot delete to markd %d", mark);
    if (record) *record = made;
    return 0;
}

void CutoutBuilder::TransferBuilderDataToFrec() {
    Cutout* p = CutoutOf();
    FEATURE_RECORD* record = p->AskOwningRecord();
    // 1, 2: a sketch block on another library sketch starts the slaves anew.
    FEATURE_RECORD* chosen = SKETCH_ask_feature(m_sketchBlock->GetSketchTag());
    bool newSketch = true;
    if (tag_t old = p->GetSlaveSketch()) {
        if (recordOf(old) != chosen) {
            for (FEATURE_RECORD* slave : FREC_ask_slave_features(record)) FREC_release_slave_feature(record, slave);
            UPDATE_log_object_to_delete(old);
            p->SetSlaveSketch(NULL_TAG);
        } else {
            m_sketchBlock->UpdateSketch();
            SHIP_LIBRARY_show_sketch_expressions(chosen);
            newSketch = false;
        }
    }
    // 3
    if (!p->GetLinearOffset1()) p->SetLinearOffset1(m_linearOffset1);
    if (!p->GetLinearOffset2()) p->SetLinearOffset2(m_linearOffset2);
    if (!p->GetAngularDim()) p->SetAngularDim(m_angularDim);
    p->SetReverseDirection1(GetReverseDirection1());
    p->SetReverseDirection2(GetReverseDirection2());
    // 4
    if (GetPlacementType() == JA_SHIP_CUTOUT_BUILDER_CreationMethod_SpecifyCSYS) {
        p->SetTargetFace(selected(m_selectCSYSFace));
        p->SetLine1(NULL_TAG);
        p->SetLine2(NULL_TAG);
        p->SetCoordSystem(GetCoordSystem());
    } else {
        p->SetTargetFace(selected(m_selectTargetFace));
        p->SetLine1(selected(m_selectLine1));
        p->SetLine2(selected(m_selectLine2));
        p->SetCoordSystem(NULL_TAG);
    }
    // 5
    if (newSketch) {
        p->SetSlaveSketch(m_sketchBlock->CopySketch());
        SHIP_LIBRARY_show_sketch_expressions(recordOf(p->GetSlaveSketch()));
    }
    // 6, 7
    FEATURE_RECORD* extrude = recordOf(p->GetSlaveExtrude());
    EXTRUDE_parms* parms = extrude ? EXTRUDE_ask_parms(extrude) : nullptr;
    tag_t section = parms ? EXTRUDE_ask_section(parms) : Ship::CutoutNewSection();
    const tag_t current = extrude ? targetOf(extrude) : NULL_TAG;
    double depth = 0, offset = 0;
    tag_t target = NULL_TAG;
    Math::Vector3 z = p->TranslateSketch(&depth, &offset, &target, section);
    // 8: the face moved to another body: the old cut goes, a new one is made.
    bool replaced = false;
    if (current && current != target) {
        for (FEATURE_RECORD* slave : FREC_ask_slave_features(record))
            if (EXTRUDE_ask_parms(slave)) FREC_release_slave_feature(record, slave);
        SHIP_STEEL_delete_parent_curves_of_extrude(extrude);
        UPDATE_log_object_to_delete(OM_ask_object_tag(extrude));
        p->SetSlaveExtrude(NULL_TAG);
        extrude = nullptr;
        section = Ship::CutoutNewSection();
        z = p->TranslateSketch(&depth, &offset, &target, section);
        replaced = true;
    }
    // 9
    if (newSketch) FREC_add_slave_feature(record, recordOf(p->GetSlaveSketch()), true);
    // 10
    if (!extrude) {
        extrude = Ship::CutoutCreateSlaveExtrude(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), section, z,
                                                 depth, offset, target, kSource);
        p->SetSlaveExtrude(OM_ask_object_tag(extrude));
    }
    // 11
    if (newSketch || replaced) FREC_add_slave_feature(record, extrude, true);
}

// --- preview ------------------------------------------------------------------------------

void CutoutBuilder::UpdateExtrudeBuilderLimits(double depth, double offset) {
    if (!m_extrude) return;
    m_extrude->SetStartLimit(FormatC("%f", offset - depth).c_str());
    m_extrude->SetEndLimit(FormatC("%f", offset + 2 * depth).c_str());
}

void CutoutBuilder::MakePreview(std::vector<tag_t>* bodies) {
    m_sketchBlock->UpdateSketch();
    const tag_t sketch = m_sketchBlock->GetSketchTag();
    const Ship::CutoutPlacement placement =
        GetPlacementType() == JA_SHIP_CUTOUT_BUILDER_CreationMethod_SpecifyCSYS
            ? Ship::CutoutPlacementOf(selected(m_selectCSYSFace), GetCoordSystem(), NULL_TAG, NULL_TAG, nullptr, false,
                                      nullptr, false, nullptr)
            : Ship::CutoutPlacementOf(selected(m_selectTargetFace), NULL_TAG, selected(m_selectLine1),
                                      selected(m_selectLine2), m_linearOffset1, GetReverseDirection1(),
                                      m_linearOffset2, GetReverseDirection2(), m_angularDim);
    double depth = 10.0, offset = 0.0;
    Ship::CutoutPreparePreview(placement, sketch, OM_ask_object_tag(m_previewSection), m_extrude, &depth, &offset);
    UpdateExtrudeBuilderLimits(depth, offset);
    *bodies = m_extrude->CreatePreviewBodies();
}

void CutoutBuilder::PreviewBody(int* count, int** bodies) {
    if (!count || !bodies) return;
    *count = 0;
    *bodies = nullptr;
    if (!m_extrude) return;
    Ship::HandOutPreview(
        GetFirstTimePreview(), [this] { SetFirstTimePreview(false); },
        [this] {
            std::vector<tag_t> made;
            MakePreview(&made);
            return made;
        },
        count, bodies);
}

}  // namespace ShipJA
}  // namespace Vemo
