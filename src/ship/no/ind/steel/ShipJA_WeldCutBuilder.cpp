// The older weld cut's builder: its data and that of an edited weld cut, the
// previews of its extrude sub-builder, and the commit, which writes the weld
// cut and makes or keeps its sketch copy, angle measurement and cutting
// extrusion. A commit that fails leaves nothing of what it made.
#include "ship/no/ind/ShipJA_WeldCutBuilder_SchemaRegistrant.h"

#include <cctype>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_WeldCut_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/core/ship_utils_weld_cut.h"
#include "ship/no/ind/endcuts/ship_cut_builders.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "vemo/cformat.h"
#include "vemo/exp.h"
#include "vemo/exp_comment.h"
#include "vemo/exp_zr.h"
#include "vemo/extrude.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/measure.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using Vemo::Ship::WeldCut;

namespace Vemo {
namespace ShipJA {

namespace {

const char kWeldCutBuilderSource[] = "src/ship/no/ind/ShipJA_WeldCutBuilder";
// The weld-cut library of the template library.
const int kWeldCutLibrary = 6;
// A weld location at which no two edges meet.
const int kWeldCutNoCorner = 3686743;

// A corner cut is placed where two edges meet at its location: a location
// on no corner (a point in space) would place it at the origin, along no
// edge, and the section made there has no size.
void weldCutRequireCorner(tag_t location, int line) {
    Math::Vector3 x, y, z;
    Math::Point3 origin;
    double thickness = 0;
    tag_t body = NULL_TAG;
    if (!SHIP_WELD_CUT_find_sketch_translation_corner(location, NULL_TAG, &x, &y, &z, &origin, &thickness, &body))
        ERROR_raise(kWeldCutBuilderSource, line, kWeldCutNoCorner, nullptr);
}

tag_t weldCutSelected(const SELECT_OBJECT* s) { return s ? s->GetValue() : NULL_TAG; }

// The body the extrusion cuts, 0 when it cuts none.
tag_t weldCutTargetOf(FEATURE_RECORD* extrude) {
    tag_t target = NULL_TAG;
    if (extrude) EXTRUDE_SHEET_ask_boolean(extrude, nullptr, nullptr, &target);
    return target;
}

bool weldCutIsReference(const EXP_expression* e) {
    std::string comment = ExpZr::ExtractComment(e).str();
    for (char& c : comment) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return comment == "REF";
}

}  // namespace

char* WeldCutBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

WeldCut* WeldCutBuilder::WeldCutOf() const {
    return static_cast<WeldCut*>(
        Ship::OlderFeatureParmsOf(get_frec(), m_newRecord, Ship::WeldCutClassId, kWeldCutBuilderSource));
}

// --- creation and its data --------------------------------------------------------------

void WeldCutBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    cm = Ship::CutBuilderPart(this, cm);
    init_feat_builder(cm, record);
    InitPreviewData(cm);
    PART_part* owner = ask_owning_part();
    OM::PartitionScope scope(PART_ask_partition(owner));
    OM::SetReferencedSubObject(this, m_selectGuideCurveAttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectTargetFaceAttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectCSYSFaceAttId, SELECT_create_object());
    OM::SetReferencedObject(this, m_sketchBlockAttId, SketchExpressionModifierBuilderFactory::Create(owner));
    if (record) ConvertFrecToBuilderData(record);
    SHIP_LIBRARY_get_default_part_sketches(kWeldCutLibrary);
}

void WeldCutBuilder::InitPreviewData(CM_part* cm) { Ship::InitCutPreview(this, cm); }

void WeldCutBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    auto* p = static_cast<WeldCut*>(record->GetParms());
    m_sketchBlock->SetSketchTag(p->SlaveSketchOfFeature());
    if (tag_t location = p->GetWeldLocation()) {
        SetWeldLocation(location);
        SetPlacementType(JA_WELD_CUT_BUILDER_CreationMethod_Corner);
    } else if (tag_t csys = p->GetCoordSystem()) {
        SetCoordSystem(csys);
        m_selectCSYSFace->SetValue(p->GetTargetFace());
        SetPlacementType(JA_WELD_CUT_BUILDER_CreationMethod_SpecifyCSYS);
    } else {
        m_selectGuideCurve->SetValue(p->GetGuideCurve());
        m_selectTargetFace->SetValue(p->GetTargetFace());
        SetPlacementType(JA_WELD_CUT_BUILDER_CreationMethod_AlongGuide);
    }
}

void WeldCutBuilder::implement_destroy() {
    Ship::DestroyCutPreview(this);
    Ship::DestroySubBuilder(this, m_sketchBlockAttId, m_sketchBlock);
}

// --- commit -------------------------------------------------------------------------------

int WeldCutBuilder::commit_feature(FEATURE_RECORD** record) {
    // Whatever the data transfer raises undoes everything the commit made
    // (the record, the sketch copy, the measurement) and is raised again.
    Ship::OlderCommit how;
    how.classId = Ship::WeldCutClassId;
    how.includeFlag = false;
    how.askName = [this](char** name) { WeldCutOf()->AskName(name); };
    how.transfer = [this] { TransferBuilderDataToFrec(); };
    how.returnsStatus = [](bool, int) { return false; };
    return Ship::OlderFeatureCommit(this, &m_newRecord, how, kWeldCutBuilderSource, record);
}

void WeldCutBuilder::DriveReferenceAngle(tag_t sketchFeature, tag_t measure) {
    const tag_t sketch = sketchFeature ? SKETCH_ask_sketch_of_feature(sketchFeature) : NULL_TAG;
    if (!sketch || !measure) return;
    const EXP_expression* angle = MEASURE_ask_expression(measure);
    if (!angle) return;
    for (EXP_expression* e : SKET_ask_exps_of_sketch(sketch)) {
        if (!weldCutIsReference(e)) continue;
        const std::string comment = ExpZr::ExtractComment(e).str();
        EXP_set_exp_visibility(e, true);
        const tag_t part = OM_ask_object_tag(CONTEXT_ask_work_part());
        EXP_set_locked(e, false);
        EXP_set_owned(e, false);
        if (int code = EXP_edit_exp(part, e, FormatC("%s / 2", EXP_ask_name(angle)).c_str()))
            ERROR_raise(kWeldCutBuilderSource, __LINE__, code, nullptr);
        EXP_set_comment(e, comment.c_str());
        EXP_set_exp_visibility(e, false);
        UPDATE_log_object_to_update(sketchFeature);
        return;
    }
}

void WeldCutBuilder::TransferBuilderDataToFrec() {
    WeldCut* p = WeldCutOf();
    FEATURE_RECORD* record = p->AskOwningRecord();
    // A sketch block on another library sketch starts the slaves anew.
    FEATURE_RECORD* chosen = SKETCH_ask_feature(m_sketchBlock->GetSketchTag());
    bool newSketch = true;
    if (tag_t old = p->GetSlaveSketch()) {
        if (Ship::OlderFeatureRecordOf(old) != chosen) {
            for (FEATURE_RECORD* slave : FREC_ask_slave_features(record)) FREC_release_slave_feature(record, slave);
            UPDATE_log_object_to_delete(old);
            p->SetSlaveSketch(NULL_TAG);
            if (FEATURE_RECORD* extrude = Ship::OlderFeatureRecordOf(p->GetSlaveExtrude())) {
                if (EXTRUDE_ask_parms(extrude)) SHIP_STEEL_delete_parent_curves_of_extrude(extrude);
                UPDATE_log_object_to_delete(p->GetSlaveExtrude());
            }
            if (Ship::OlderFeatureRecordOf(p->GetSlaveMeasure())) UPDATE_log_object_to_delete(p->GetSlaveMeasure());
            p->SetSlaveExtrude(NULL_TAG);
            p->SetSlaveMeasure(NULL_TAG);
        } else {
            m_sketchBlock->UpdateSketch();
            SHIP_LIBRARY_show_sketch_expressions(chosen);
            newSketch = false;
        }
    }
    const tag_t oldLocation = p->GetWeldLocation();
    switch (GetPlacementType()) {
        case JA_WELD_CUT_BUILDER_CreationMethod_Corner:
            // An unmoved location of an edited cut may have lost its corner
            // for now: the cut then stays where it was last placed.
            if (GetWeldLocation() != oldLocation) weldCutRequireCorner(GetWeldLocation(), __LINE__);
            p->SetWeldLocation(GetWeldLocation());
            p->SetGuideCurve(NULL_TAG);
            p->SetTargetFace(NULL_TAG);
            p->SetCoordSystem(NULL_TAG);
            break;
        case JA_WELD_CUT_BUILDER_CreationMethod_AlongGuide:
            p->SetWeldLocation(NULL_TAG);
            p->SetGuideCurve(weldCutSelected(m_selectGuideCurve));
            p->SetTargetFace(weldCutSelected(m_selectTargetFace));
            p->SetCoordSystem(NULL_TAG);
            break;
        default:
            p->SetWeldLocation(NULL_TAG);
            p->SetGuideCurve(NULL_TAG);
            p->SetTargetFace(weldCutSelected(m_selectCSYSFace));
            p->SetCoordSystem(GetCoordSystem());
            break;
    }
    // A new sketch at a corner gets a measurement between the corner's two
    // edges (only a new sketch takes one, so none is left over).
    tag_t measure = NULL_TAG;
    if (newSketch && !p->GetSlaveMeasure() && GetWeldLocation()) {
        tag_t edges[2] = {NULL_TAG, NULL_TAG};
        if (SHIP_WELD_CUT_find_two_edges_of_corner_point(GetWeldLocation(), &edges[0], &edges[1]))
            measure = m_sketchBlock->CreateGeomAngleFeat(edges);
    }
    if (newSketch) {
        p->SetSlaveSketch(m_sketchBlock->CopySketch());
        SHIP_LIBRARY_show_sketch_expressions(Ship::OlderFeatureRecordOf(p->GetSlaveSketch()));
        if (measure) DriveReferenceAngle(p->GetSlaveSketch(), measure);
    }
    FEATURE_RECORD* extrude = Ship::OlderFeatureRecordOf(p->GetSlaveExtrude());
    tag_t section = extrude ? Ship::OlderFeatureExtrudeSection(extrude) : Ship::CutoutNewSection();
    const tag_t current = weldCutTargetOf(extrude);
    double thickness = 0, offset = 0;
    tag_t target = NULL_TAG;
    Math::Vector3 z = p->TranslateSketch(&thickness, &offset, &target, section);
    // A corner that did not move and found no body keeps the body it cuts.
    if (GetPlacementType() == JA_WELD_CUT_BUILDER_CreationMethod_Corner && oldLocation == GetWeldLocation() &&
        !target)
        target = current;
    // The cut moved to another body: a sheet extrusion is made anew.
    bool replaced = false;
    if (extrude && current != target && EXTRUDE_ask_parms(extrude)) {
        for (FEATURE_RECORD* slave : FREC_ask_slave_features(record))
            if (EXTRUDE_ask_parms(slave)) FREC_release_slave_feature(record, slave);
        SHIP_STEEL_delete_parent_curves_of_extrude(extrude);
        UPDATE_log_object_to_delete(OM_ask_object_tag(extrude));
        p->SetSlaveExtrude(NULL_TAG);
        extrude = nullptr;
        section = Ship::CutoutNewSection();
        z = p->TranslateSketch(&thickness, &offset, &target, section);
        replaced = true;
    }
    if (newSketch) {
        if (measure) {
            p->SetSlaveMeasure(measure);
            Ship::OlderFeatureAttachSlaves(record, {{measure, false, false, false, false}});
        }
        FREC_add_slave_feature(record, Ship::OlderFeatureRecordOf(p->GetSlaveSketch()), true);
    }
    if (!extrude) {
        // A new extrusion is cut by the next update, after the weld cut's own
        // build has placed it on the plate as the records before it leave it
        // (cut now, it would be placed at a corner an old cut has changed).
        // Updates locked leave it built now.
        extrude = Ship::CutoutCreateSlaveExtrude(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), section, z,
                                                 thickness, offset, target, kWeldCutBuilderSource, UPDATE_lock());
        p->SetSlaveExtrude(OM_ask_object_tag(extrude));
    }
    if (newSketch || replaced) FREC_add_slave_feature(record, extrude, true);
}

// --- preview ------------------------------------------------------------------------------

void WeldCutBuilder::UpdateExtrudeBuilderLimits(double thickness, double offset) {
    if (!m_extrude) return;
    m_extrude->SetStartLimit(FormatC("%f", offset - thickness).c_str());
    m_extrude->SetEndLimit(FormatC("%f", offset + 2 * thickness).c_str());
}

std::vector<tag_t> WeldCutBuilder::MakePreview() {
    Math::Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Math::Point3 origin{0, 0, 0};
    double thickness = 0, offset = 0;
    tag_t body = NULL_TAG;
    m_sketchBlock->UpdateSketch();
    const tag_t sketch = m_sketchBlock->GetSketchTag();
    switch (GetPlacementType()) {
        case JA_WELD_CUT_BUILDER_CreationMethod_AlongGuide:
            SHIP_WELD_CUT_find_sketch_translation_along_guide(weldCutSelected(m_selectGuideCurve),
                                                              weldCutSelected(m_selectTargetFace), get_frec(), sketch,
                                                              &x, &y, &z, &origin, &thickness, &body);
            break;
        case JA_WELD_CUT_BUILDER_CreationMethod_SpecifyCSYS:
            SHIP_WELD_CUT_find_sketch_translation_specify_csys(GetCoordSystem(), weldCutSelected(m_selectCSYSFace),
                                                               sketch, &x, &y, &z, &origin, &thickness, &offset,
                                                               &body);
            break;
        default: {
            if (tag_t ref = m_sketchBlock->GetReferenceExp())
                SHIP_WELD_CUT_update_ref_angle_for_corner_point(GetWeldLocation(),
                                                                 static_cast<EXP_expression*>(TAG_ask_pointer_of_tag(ref)));
            SHIP_WELD_CUT_find_sketch_translation_corner(GetWeldLocation(), sketch, &x, &y, &z, &origin, &thickness,
                                                         &body);
            // Editing a corner cut at the same point previews it where the
            // cut stands.
            FEATURE_RECORD* edited = get_frec();
            auto* p = edited ? static_cast<WeldCut*>(edited->GetParms()) : nullptr;
            if (!p || p->GetWeldLocation() != GetWeldLocation()) weldCutRequireCorner(GetWeldLocation(), __LINE__);
            if (p && p->GetWeldLocation() == GetWeldLocation()) {
                p->GetPlacementOrigin(origin);
                p->GetPlacementXVector(x);
                p->GetPlacementYVector(y);
                p->GetPlacementZVector(z);
                thickness = p->GetPlacementThickness();
                offset = p->GetPlacementThicknessOffset();
            }
            break;
        }
    }
    const tag_t section = OM_ask_object_tag(m_previewSection);
    Ship::FillSectionFromSketch(sketch, x, y, z, origin, section);
    Ship::AimPreviewExtrude(m_extrude, section, origin, z);
    UpdateExtrudeBuilderLimits(thickness, offset);
    return m_extrude->CreatePreviewBodies();
}

void WeldCutBuilder::PreviewBody(int* count, int** bodies) {
    Ship::CutPreviewBody(this, count, bodies, [this] { return MakePreview(); });
}

}  // namespace ShipJA
}  // namespace Vemo
