// The steel vent holes' builder: its data and that of edited vent holes,
// the preview of the holes' frames and of the first hole's cut, and the
// commit, which writes the vent holes, keeps the slave sketch in step with
// the sketch block and makes, keeps or removes one subtracting extrusion per
// hole.
#include "ship/no/ind/ShipJA_SteelVentHolesBuilder_SchemaRegistrant.h"

#include <vector>

#include "ship/no/ind/Ship_SteelVentHoles_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/endcuts/ship_cut_builders.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "ship/no/ind/steel/Ship_SteelVentHoles_method.h"
#include "ship/no/ind/steel/ship_vent_holes_common.h"
#include "vemo/cformat.h"
#include "vemo/display.h"
#include "vemo/exp.h"
#include "vemo/exp_units.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/temp_markers.h"
#include "vemo/update.h"

using Vemo::Ship::SteelVentHoles;
using Vemo::Ship::VentHoleInputs;

namespace Vemo {
namespace ShipJA {

namespace {

// Drives one set of input fields through filling, preview and commit. InitCreate makes the
// selections, guide section, sketch block and expressions, or has ConvertFrecToBuilderData take
// the values of an edited feature. Inputs gathers the fields into one VentHoleInputs, which
// MakePreview and TransferBuilderDataToFrec both lay out through Ship::VentHoleFrames, so preview
// and commit place the holes by the same rule. commit_feature runs the transfer through
// Ship::OlderFeatureCommit, and m_newRecord serves as the record while a feature is being created.
// Frames travel as flat arrays with three numbers per hole.
const char kSteelVentHolesBuilderSource[] = "src/ship/no/ind/ShipJA_SteelVentHolesBuilder";
// The cutout library of the template library.
const int kVentHolesBuilderLibrary = 2;
// The colour the hole frames are shown in, before the display's palette.
const int kVentHolesPreviewColour = 223;

// A selection object that does not exist counts as nothing selected, so Inputs can be asked while
// the trim fields are still null.
tag_t ventHolesSelected(const SELECT_OBJECT* s) { return s ? s->GetValue() : NULL_TAG; }

}  // namespace

char* SteelVentHolesBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

// Both the builder's record and m_newRecord are passed because get_frec() is null while a feature
// is being created; the commit then reaches the new parameters through m_newRecord. The
// static_cast relies on the record being of the class whose id is passed here.
SteelVentHoles* SteelVentHolesBuilder::VentHolesOf() const {
    return static_cast<SteelVentHoles*>(Ship::OlderFeatureParmsOf(get_frec(), m_newRecord,
                                                                  Ship::SteelVentHolesClassId,
                                                                  kSteelVentHolesBuilderSource));
}

// --- creation and its data --------------------------------------------------------------

void SteelVentHolesBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    // The part may be replaced here, so this has to come before the builder and its preview are
    // set up with it.
    cm = Ship::CutBuilderPart(this, cm);
    init_feat_builder(cm, record);
    InitPreviewData(cm);
    PART_part* owner = ask_owning_part();
    // The scope lasts to the end of the method, so the selections, the section and the expressions
    // below are made under the owning part's partition.
    OM::PartitionScope scope(PART_ask_partition(owner));
    OM::SetReferencedSubObject(this, m_selectTargetFaceAttId, SELECT_create_object_list());
    SetSectionGuide(static_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(Ship::CutoutNewSection())));
    OM::SetReferencedSubObject(this, m_selectStartTrimAttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectEndTrimAttId, SELECT_create_object());
    // The sketch block and the selections must exist before ConvertFrecToBuilderData runs, since
    // it uses m_selectTargetFace, m_sketchBlock and both trims without a null check.
    OM::SetReferencedObject(this, m_sketchBlockAttId, SketchExpressionModifierBuilderFactory::Create(owner));
    if (record) {
        ConvertFrecToBuilderData(record);
    } else {
        // A new feature starts with expressions of "0" in the part's default length and angle
        // units. An edited one skips this, because ConvertFrecToBuilderData supplies the feature's
        // expressions and a second set would be left over.
        const tag_t part = ask_owning_part_tag();
        const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
        const UNIT_unit* angle = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE);
        SetAngularDim(EXP_create_sys_exp_with_units_all_errors(part, "0", angle));
        SetGuideOffset(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
        OM::SetReferencedObject(this, m_onPathStartOffsetAttId,
                                ONPATH_DIM_create(owner, EXP_create_sys_exp_with_units_all_errors(part, "0", length)));
        OM::SetReferencedObject(this, m_onPathEndOffsetAttId,
                                ONPATH_DIM_create(owner, EXP_create_sys_exp_with_units_all_errors(part, "0", length)));
        SetVentSpacing(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
    }
    SHIP_LIBRARY_get_default_part_sketches(kVentHolesBuilderLibrary);
}

void SteelVentHolesBuilder::InitPreviewData(CM_part* cm) { Ship::InitCutPreview(this, cm); }

// Needs a record whose parameters are SteelVentHoles, as the cast is not checked, and a builder
// whose selections and sketch block InitCreate has already made.
void SteelVentHolesBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    auto* p = static_cast<SteelVentHoles*>(record->GetParms());
    m_selectTargetFace->Clear();
    // Null entries are dropped, so the builder's list can be shorter than the feature's: faces
    // {f1, null, f3} become {f1, f3}.
    for (tag_t face : p->TargetFaces())
        if (face) m_selectTargetFace->Add(face);
    // The builder edits the feature's own guide section.
    if (SC_section* own = GetSectionGuide()) {
        // The reference is cleared before the section InitCreate made is logged for deletion, so
        // the builder does not point at an object on its way out.
        SetSectionGuide(nullptr);
        UPDATE_log_object_to_delete(OM_ask_object_tag(own));
    }
    SetSectionGuide(p->GetSectionGuide());
    m_sketchBlock->SetSketchTag(p->SlaveSketchOfFeature());
    m_selectStartTrim->SetValue(p->GetStartTrim());
    m_selectEndTrim->SetValue(p->GetEndTrim());
    SetAngularDim(p->GetAngularDim());
    SetGuideOffset(p->GetGuideOffset());
    SetReverseGuideOffset(p->GetReverseGuideOffset());
    SetToggleEqualSpacing(p->GetEqualSpacing());
    SetToggleSymmetricOffset(p->GetSymmetricOffset());
    SetNumVents(p->GetNumVents());
    SetVentSpacing(p->GetVentSpacing());
    PART_part* owner = ask_owning_part();
    // InitCreate leaves both on-path dimensions unset for an edited feature, so they are first
    // made here, as new wrappers round the feature's own expressions.
    OM::SetReferencedObject(this, m_onPathStartOffsetAttId, ONPATH_DIM_create(owner, p->GetOnPathStartOffset()));
    OM::SetReferencedObject(this, m_onPathEndOffsetAttId, ONPATH_DIM_create(owner, p->GetOnPathEndOffset()));
}

// Ends the preview objects and the sketch block first and then logs the two on-path dimensions for
// deletion. Either dimension may be null if the set-up did not get that far.
void SteelVentHolesBuilder::implement_destroy() {
    Ship::DestroyCutPreview(this);
    Ship::DestroySubBuilder(this, m_sketchBlockAttId, m_sketchBlock);
    // The on-path dimensions are the builder's own; their expressions are
    // the feature's once it is made.
    for (OnPathDimBuilder* dim : {m_onPathStartOffset, m_onPathEndOffset})
        if (dim) UPDATE_log_object_to_delete(OM_ask_object_tag(dim));
}

// --- preview ------------------------------------------------------------------------------

VentHoleInputs SteelVentHolesBuilder::Inputs() const {
    // Takes a snapshot: later changes to the fields do not reach a VentHoleInputs already handed
    // out. Missing face, guide, trim and on-path objects become an empty list, NULL_TAG or 0.0,
    // which leaves it to the layout and its checks to judge incomplete input.
    VentHoleInputs in;
    in.faces = m_selectTargetFace ? m_selectTargetFace->GetObjects() : std::vector<tag_t>{};
    in.guide = m_sectionGuide ? OM_ask_object_tag(m_sectionGuide) : NULL_TAG;
    in.guideOffset = Ship::VentHoleValueOf(m_guideOffset);
    in.reverseGuideOffset = GetReverseGuideOffset();
    in.numVents = GetNumVents();
    in.startOffset = m_onPathStartOffset ? m_onPathStartOffset->AskValue() : 0.0;
    in.endOffset = m_onPathEndOffset ? m_onPathEndOffset->AskValue() : 0.0;
    in.equalSpacing = GetToggleEqualSpacing();
    in.symmetric = GetToggleSymmetricOffset();
    in.spacing = Ship::VentHoleValueOf(m_ventSpacing);
    in.startTrim = ventHolesSelected(m_selectStartTrim);
    in.endTrim = ventHolesSelected(m_selectEndTrim);
    in.angle = Ship::VentHoleValueOf(m_angularDim);
    return in;
}

// Puts the extrusion's limits one thickness before the offset and two after it. With thickness 10
// and offset 5 the limits are the texts "-5.000000" and "25.000000". Without a preview extrusion
// nothing happens.
void SteelVentHolesBuilder::UpdateExtrudeBuilderLimits(double thickness, double offset) {
    if (!m_extrude) return;
    m_extrude->SetStartLimit(FormatC("%f", offset - thickness).c_str());
    m_extrude->SetEndLimit(FormatC("%f", offset + 2 * thickness).c_str());
}

std::vector<tag_t> SteelVentHolesBuilder::MakePreview(int* holes, double* angle, double origin[3], double x[3],
                                                      double y[3]) {
    // The markers of the previous preview go first, before any check below can raise, so a refused
    // input does not leave old hole positions on display.
    DSS_TEMP_erase();
    const VentHoleInputs in = Inputs();
    *angle = in.angle;
    Ship::VentHoleCheckFaces(in.faces);
    std::vector<double> origins, xs, ys;
    *holes = Ship::VentHoleFrames(in, &origins, &xs, &ys);
    Ship::VentHoleCheckSomePlaced(in, *holes);
    // Only an edited feature has extrusions to compare with the new hole count; while creating
    // there is no record for VentHolesOf to read.
    if (get_frec()) Ship::VentHoleCheckCutBody(VentHolesOf()->SlaveExtrudes(), *holes, in.faces);
    const int colour = DSS_TEMP_ask_nearest_colour(kVentHolesPreviewColour);
    static const char* const kLabels[3] = {"X", "Y", "Z"};
    // Each hole owns three consecutive numbers in the arrays, so hole 2 reads from index 6. Every
    // hole gets a marker and a triad, while the solid preview further down is made for the first
    // hole only.
    for (int i = 0; i < *holes; ++i) {
        DSS_TEMP_display_marker(&origins[3 * i], DSS_TEMP_MARKER_ASTERISK, colour);
        DSS_TEMP_display_triad(&origins[3 * i], &xs[3 * i], &ys[3 * i], kLabels, 0.5, colour);
    }
    if (*holes == 0) return {};
    // Reached only with at least one hole. A count of zero that passes the check above returns no
    // bodies and leaves origin, x and y as the caller set them.
    for (int k = 0; k < 3; ++k) {
        origin[k] = origins[k];
        x[k] = xs[k];
        y[k] = ys[k];
    }
    // The sketch is brought up to date before its tag is used, so the overlap check, the section
    // curves and the cut depth below work from the values now in the sketch block.
    m_sketchBlock->UpdateSketch();
    const tag_t sketch = m_sketchBlock->GetSketchTag();
    Ship::VentHoleCheckOverlap(sketch, origins, xs, ys);
    double z[3];
    Ship::VentHoleZ(x, y, z);
    const Math::Vector3 vx{x[0], x[1], x[2]}, vy{y[0], y[1], y[2]}, vz{z[0], z[1], z[2]};
    const Math::Point3 o{origin[0], origin[1], origin[2]};
    const tag_t section = OM_ask_object_tag(m_previewSection);
    // The section is filled from the sketch in the first hole's frame before the extrusion is
    // aimed at it. The limits follow from the cut found at that same frame, and the bodies are
    // made last.
    Ship::FillSectionFromSketch(sketch, vx, vy, vz, o, section);
    Ship::AimPreviewExtrude(m_extrude, section, o, vz);
    const Ship::VentHoleCut cut = Ship::VentHoleCutAt(in.faces, sketch, origin, x, y, true);
    UpdateExtrudeBuilderLimits(cut.thickness, cut.offset);
    return m_extrude->CreatePreviewBodies();
}

int SteelVentHolesBuilder::PreviewBody(int* count, int** bodies, double* angle, double firstOrigin[3],
                                       double firstX[3], double firstY[3]) {
    int holes = 0;
    // The zeros are what the caller gets when no hole is placed, since MakePreview then writes no
    // frame.
    double a = 0, o[3] = {0, 0, 0}, x[3] = {0, 0, 0}, y[3] = {0, 0, 0};
    Ship::CutPreviewBody(this, count, bodies, [&] { return MakePreview(&holes, &a, o, x, y); });
    // MakePreview erases the temporary display itself; this covers a builder that has no preview
    // extrusion.
    if (!m_extrude) DSS_TEMP_erase();
    if (angle) *angle = a;
    for (int k = 0; k < 3; ++k) {
        if (firstOrigin) firstOrigin[k] = o[k];
        if (firstX) firstX[k] = x[k];
        if (firstY) firstY[k] = y[k];
    }
    return holes;
}

// --- commit -------------------------------------------------------------------------------

int SteelVentHolesBuilder::commit_feature(FEATURE_RECORD** record) {
    Ship::OlderCommit how;
    how.classId = Ship::SteelVentHolesClassId;
    how.includeFlag = false;
    // The name is asked through VentHolesOf when the callback runs, not when it is set up, because
    // a new record does not exist yet at this point.
    how.askName = [this](char** name) { VentHolesOf()->AskName(name); };
    how.transfer = [this] { TransferBuilderDataToFrec(); };
    // A failed create leaves nothing and its error is its status; a failed
    // edit raises.
    how.returnsStatus = [](bool editing, int) { return !editing; };
    int status = 0;
    // The temporary markers are erased on both ways out, and an error is passed on unchanged after
    // that.
    try {
        status = Ship::OlderFeatureCommit(this, &m_newRecord, how, kSteelVentHolesBuilderSource, record);
    } catch (...) {
        DSS_TEMP_erase();
        throw;
    }
    DSS_TEMP_erase();
    return status;
}

void SteelVentHolesBuilder::TransferBuilderDataToFrec() {
    SteelVentHoles* p = VentHolesOf();
    FEATURE_RECORD* record = p->AskOwningRecord();
    // Objects to be removed are only collected here and logged for deletion in step 9, after the
    // feature has stopped referring to them and its slaves have been rebuilt. setAside holds the
    // old sketch and the surplus extrusions, goneSections their sections and curves.
    std::vector<tag_t> setAside, goneSections;

    // 1. The slave sketch against the sketch block's sketch.
    FEATURE_RECORD* chosen = SKETCH_ask_feature(m_sketchBlock->GetSketchTag());
    if (tag_t old = p->GetSlaveSketch()) {
        // Compares feature records, not tags. When another sketch was chosen, clearing the slave
        // sketch makes step 3 copy the sketch block's; when it is the same one, it is updated in
        // place.
        if (Ship::OlderFeatureRecordOf(old) != chosen) {
            setAside.push_back(old);
            p->SetSlaveSketch(NULL_TAG);
        } else {
            m_sketchBlock->UpdateSketch();
            SHIP_LIBRARY_show_sketch_expressions(chosen);
        }
    }
    // 2. The fields; the expressions only while the feature has none. A
    // face that is gone is refused before the feature takes it.
    const VentHoleInputs in = Inputs();
    Ship::VentHoleCheckFaces(in.faces);
    // Resetting the count drops surplus faces of an earlier, longer list before the new ones are
    // written from index 0.
    p->SetTargetFaceCount(0);
    for (std::size_t i = 0; i < in.faces.size(); ++i) p->SetTargetFace(static_cast<int>(i), in.faces[i]);
    // In an edit the builder normally holds the feature's own section, so the setter is skipped
    // unless the guide was really exchanged.
    if (p->GetSectionGuide() != m_sectionGuide) p->SetSectionGuide(m_sectionGuide);
    p->SetStartTrim(in.startTrim);
    p->SetEndTrim(in.endTrim);
    p->SetReverseGuideOffset(GetReverseGuideOffset());
    p->SetEqualSpacing(GetToggleEqualSpacing());
    p->SetSymmetricOffset(GetToggleSymmetricOffset());
    p->SetNumVents(GetNumVents());
    if (!p->GetGuideOffset()) p->SetGuideOffset(m_guideOffset);
    if (!p->GetAngularDim()) p->SetAngularDim(m_angularDim);
    if (!p->GetVentSpacing()) p->SetVentSpacing(m_ventSpacing);
    if (!p->GetOnPathStartOffset() && m_onPathStartOffset)
        p->SetOnPathStartOffset(m_onPathStartOffset->GetExpression());
    if (!p->GetOnPathEndOffset() && m_onPathEndOffset) p->SetOnPathEndOffset(m_onPathEndOffset->GetExpression());
    // 3. The slave sketch: kept, or a copy of the sketch block's.
    m_sketchBlock->UpdateSketch();
    if (!p->GetSlaveSketch()) p->SetSlaveSketch(m_sketchBlock->CopySketch());
    FEATURE_RECORD* slaveSketch = Ship::OlderFeatureRecordOf(p->GetSlaveSketch());
    SHIP_LIBRARY_show_sketch_expressions(slaveSketch);
    const tag_t sketch = p->SlaveSketchOfFeature();

    // 4. The frames.
    std::vector<double> origins, xs, ys;
    // The layout uses the same snapshot as the fields stored above, so the frames match the faces,
    // trims and offsets the feature now holds.
    const int m = Ship::VentHoleFrames(in, &origins, &xs, &ys);
    Ship::VentHoleCheckSomePlaced(in, m);
    Ship::VentHoleCheckOverlap(sketch, origins, xs, ys);
    std::vector<tag_t> extrudes = p->SlaveExtrudes();
    Ship::VentHoleCheckCutBody(extrudes, m, in.faces);
    int k = static_cast<int>(extrudes.size());
    // 5. Fewer holes: the first extrusions go, the last ones serve the holes.
    if (m < k) {
        // With five extrusions and three holes, entries 0 and 1 are released and entries 2, 3 and
        // 4 move down to serve holes 0, 1 and 2. The count k then becomes 3, so the loop of step 6
        // finds an extrusion for each hole.
        for (int i = 0; i < k - m; ++i) {
            FEATURE_RECORD* gone = Ship::OlderFeatureRecordOf(extrudes[i]);
            if (!gone) continue;
            FREC_release_slave_feature(record, gone);
            // The extrusion goes before its section and the section's
            // curves: its parents are asked while it is deleted.
            setAside.push_back(extrudes[i]);
            if (const tag_t section = Ship::OlderFeatureExtrudeSection(gone)) {
                goneSections.push_back(section);
                for (tag_t curve : SC_section_ask_all_members(section)) goneSections.push_back(curve);
            }
        }
        extrudes.erase(extrudes.begin(), extrudes.begin() + (k - m));
        k = m;
    }
    // 6. Each hole's extrusion, existing ones re-placed before new ones cut.
    p->StoreFrames(m, origins, xs, ys);
    CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    const bool creating = get_frec() == nullptr && !UPDATE_lock();
    for (int j = 0; j < m; ++j) {
        const double* o = &origins[3 * j];
        const double* x = &xs[3 * j];
        const double* y = &ys[3 * j];
        double z[3];
        Ship::VentHoleZ(x, y, z);
        // An entry whose record can no longer be found counts as missing: the hole gets a new
        // section and extrusion, which takes over the same place in the list.
        FEATURE_RECORD* existing = j < k ? Ship::OlderFeatureRecordOf(extrudes[j]) : nullptr;
        const tag_t section = existing ? Ship::OlderFeatureExtrudeSection(existing) : Ship::CutoutNewSection();
        SHIP_STEEL_update_section_with_transformed_sketch_curves(sketch, x, y, z, o, section);
        if (existing) {
            // An existing extrusion keeps its section, whose curves were just rewritten for the
            // new frame, and so only has to be logged for update.
            UPDATE_log_object_to_update(extrudes[j]);
            continue;
        }
        if (j == k && k > 0) {
            // The existing holes are re-placed before the new ones are cut.
            UPDATE_do_update();
            // Stores the frames again after the update, so that the feature holds the ones
            // computed in step 4 when the new holes are cut.
            p->StoreFrames(m, origins, xs, ys);
        }
        // Thickness, offset and body are found separately for each new hole, as the holes may lie
        // on different faces of the selection.
        const Ship::VentHoleCut cut = Ship::VentHoleCutAt(in.faces, sketch, o, x, y, true);
        FEATURE_RECORD* made = Ship::CutoutCreateSlaveExtrude(cm, section, Math::Vector3{z[0], z[1], z[2]},
                                                              cut.thickness, cut.offset, cut.body,
                                                              kSteelVentHolesBuilderSource, !creating);
        const tag_t tag = OM_ask_object_tag(made);
        UPDATE_log_object_created(tag);
        if (j < static_cast<int>(extrudes.size()))
            extrudes[j] = tag;
        else
            extrudes.push_back(tag);
    }
    // 7. The extrusions in hole order.
    p->SetSlaveExtrudeCount(0);
    for (std::size_t i = 0; i < extrudes.size(); ++i) p->SetSlaveExtrude(static_cast<int>(i), extrudes[i]);
    // 8. The slaves anew: the sketch, then the extrusions.
    for (FEATURE_RECORD* slave : FREC_ask_slave_features(record)) FREC_release_slave_feature(record, slave);
    FREC_add_slave_feature(record, slaveSketch, true);
    for (tag_t extrude : extrudes)
        if (FEATURE_RECORD* e = Ship::OlderFeatureRecordOf(extrude)) FREC_add_slave_feature(record, e, true);
    // 9. What was set aside goes.
    for (tag_t gone : setAside) UPDATE_log_object_to_delete(gone);
    for (tag_t gone : goneSections) UPDATE_log_object_to_delete(gone);
    // 10. The holes' faces.
    SteelVentHoles_post_update(record);
}

}  // namespace ShipJA
}  // namespace Vemo
