// The custom bracket's builder: its lists of names and materials, its data
// and that of an edited bracket, the preview of its extrude sub-builder, and
// the commit, which writes the bracket and makes or keeps its measure,
// sketch copy, extrusion and trim.
#include "ship/no/ind/ShipJA_CustomBracketBuilder_SchemaRegistrant.h"

#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_Bracket_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_placement.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/endcuts/ship_cut_builders.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "vemo/attr.h"
#include "vemo/body_feature_builders.h"
#include "vemo/cformat.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_comment.h"
#include "vemo/exp_units.h"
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
#include "vemo/smart_object.h"
#include "vemo/sweep_extruded.h"
#include "vemo/text.h"
#include "vemo/update.h"

using Vemo::Ship::Bracket;

namespace Vemo {
namespace ShipJA {

namespace {

// Builds or edits a bracket from a library sketch, a placement, a heel offset and a thickness.
// InitCreate fills the name and material lists and makes the sketch block, then loads an edited
// bracket's data or sets defaults. The preview sends that sketch block through its own section and
// extrude, while the commit runs TransferBuilderDataToFrec, which keeps or remakes the measure,
// sketch copy, extrusion and trim as slaves of the bracket's record. Whether the chosen sketch is
// still the bracket's own decides between keeping and remaking.
const char kCustomBracketBuilderSource[] = "src/ship/no/ind/ShipJA_CustomBracketBuilder";
// The bracket library of the template library.
const int kCustomBracketLibrary = 7;
// A trim that makes no feature: the commit is undone and this is its status.
const int kTrimFailed = 670219;

// The unit normal of a plane (a planar face or a datum plane), false when
// it gives none.
bool normalOf(tag_t plane, double n[3]) {
    double at[3];
    // Zeroed first, so that a query which writes nothing is caught by the length test below.
    n[0] = n[1] = n[2] = 0;
    if (!plane) return false;
    SHIP_CUTOUT_get_face_normal(plane, n, at);
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Also keeps the division below from dividing by a length of zero.
    if (l <= 1e-10) return false;
    for (int i = 0; i < 3; ++i) n[i] /= l;
    return true;
}

// The first expression of the sketch whose comment, upper-cased, is "REF".
EXP_expression* referenceOf(tag_t sketch) {
    for (EXP_expression* e : SKET_ask_exps_of_sketch(sketch)) {
        std::string comment = ExpZr::ExtractComment(e).str();
        // The cast matters because toupper is only defined for unsigned char values and EOF; a
        // plain char may be negative. "ref" and "Ref" match as well.
        for (char& c : comment) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (comment == "REF") return e;
    }
    return nullptr;
}

// Writes a formula into a hidden reference expression, keeping its comment.
void editReference(EXP_expression* e, const std::string& formula) {
    // Shown for the edit and hidden again at the end.
    EXP_set_exp_visibility(e, true);
    EXP_edit_exp(OM_ask_object_tag(CONTEXT_ask_work_part()), e, formula.c_str());
    // Written again after the edit, because referenceOf finds the expression by this comment
    // alone.
    EXP_set_comment(e, "REF");
    EXP_set_exp_visibility(e, false);
}

void stringList(const std::vector<std::string>& list, int* count, char*** out) {
    *count = 0;
    *out = nullptr;
    // An empty list gives a count of 0 and a null array, with nothing to free.
    if (list.empty()) return;
    *out = static_cast<char**>(SM_alloc(list.size() * sizeof(char*)));
    // The array and its strings are separate SM allocations that pass to the caller, who has to
    // free every string as well as the array.
    for (std::size_t i = 0; i < list.size(); ++i) (*out)[i] = SM_string_copy(list[i].c_str());
    *count = static_cast<int>(list.size());
}

}  // namespace

char* CustomBracketBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

Bracket* CustomBracketBuilder::BracketOf() const {
    return static_cast<Bracket*>(
        Ship::OlderFeatureParmsOf(get_frec(), m_newRecord, Ship::BracketClassId, kCustomBracketBuilderSource));
}

// --- lists ---------------------------------------------------------------------------------

std::string CustomBracketBuilder::NameAt(int i) const {
    // An index outside the list gives an empty text, so callers such as StampBody need no range
    // check of their own.
    return i >= 0 && i < GetAvailableAttributeNamesCount() ? GetAvailableAttributeName(i) : "";
}
std::string CustomBracketBuilder::MaterialAt(int i) const {
    return i >= 0 && i < GetAvailableAttributeMaterialsCount() ? GetAvailableAttributeMaterial(i) : "";
}

int CustomBracketBuilder::GetAvailableAttributeNames(char*** names) const {
    std::vector<std::string> list;
    for (int i = 0; i < GetAvailableAttributeNamesCount(); ++i) list.push_back(NameAt(i));
    int count = 0;
    stringList(list, &count, names);
    return count;
}

int CustomBracketBuilder::GetAvailableAttributeMaterials(char*** materials) const {
    std::vector<std::string> list;
    for (int i = 0; i < GetAvailableAttributeMaterialsCount(); ++i) list.push_back(MaterialAt(i));
    int count = 0;
    stringList(list, &count, materials);
    return count;
}

void CustomBracketBuilder::FindAvailableMaterialValues() {
    const std::vector<std::string> materials = SHIP_UTILS_ask_manufacturing_materials();
    SetAvailableAttributeMaterialsCount(static_cast<int>(materials.size()));
    for (std::size_t i = 0; i < materials.size(); ++i)
        SetAvailableAttributeMaterial(static_cast<int>(i), materials[i].c_str());
}

// --- creation and its data --------------------------------------------------------------

void CustomBracketBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    PART_part* owner = init_feat_builder_in_owning_part(cm, record);
    InitPreviewData(cm);
    // The scope lasts to the end of the method, so what is made below is made under the owning
    // part's partition, or under the current one when there is no owner.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    int count = 0;
    char** names = nullptr;
    PMAN_ask_string_list("PMAN_Steel_Features_Profile_Plate_Name", &count, &names);
    SetAvailableAttributeNamesCount(count);
    for (int i = 0; i < count; ++i) {
        SetAvailableAttributeName(i, names[i]);
        // The strings and the array that holds them are this method's to free, the array last.
        SM_free(names[i]);
    }
    SM_free(names);
    // Both lists have to be filled before an edited bracket is loaded, because its name and
    // material are matched against them by index.
    FindAvailableMaterialValues();
    // Made before the branch below, since loading an edited bracket writes its sketch into this
    // block.
    OM::SetReferencedObject(this, m_sketchBlockAttId, SketchExpressionModifierBuilderFactory::Create(owner));
    if (record) {
        ConvertFrecToBuilderData(record);
    } else {
        // A new bracket starts with an empty face collector, which the commit reads as no trim,
        // and with heel offset and thickness expressions of "0".
        SetSelectTrimFace(static_cast<SC_collector*>(TAG_ask_pointer_of_tag(SC_create_face_collector())));
        const tag_t part = ask_owning_part_tag();
        const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
        SetHeelOffset(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
        SetThickness(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
    }
    SHIP_LIBRARY_get_default_part_sketches(kCustomBracketLibrary);
}

void CustomBracketBuilder::InitPreviewData(CM_part* cm) { Ship::InitCutPreview(this, cm); }

void CustomBracketBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    auto* p = static_cast<Bracket*>(record->GetParms());
    SetHeelOffset(p->GetHeelOffset());
    SetThickness(p->GetThickness());
    m_sketchBlock->SetSketchTag(p->GetSlaveSketch() ? SHIP_UTILS_get_sketch_rm_tag(p->GetSlaveSketch()) : NULL_TAG);
    // A bracket without slave features is one whose slaves the commit has still to attach.
    if (FREC_ask_slave_features(record).empty()) m_sketchBlock->SetExpressions();
    SetPlacementPlane(p->GetPlacementPlane());
    SetReferencePlane(p->GetReferencePlane());
    SetHeelPoint(p->GetHeelPoint());
    // A coordinate system on the bracket decides the placement type. The two kinds do not mix,
    // because the commit clears the inputs of one when it writes the other.
    if (p->GetCoordSystem()) {
        SetCoordSystem(p->GetCoordSystem());
        SetPlacementType(JA_CUSTOM_BRACKET_BUILDER_CreationMethod_SpecifyCSYS);
    } else {
        SetPlacementType(JA_CUSTOM_BRACKET_BUILDER_CreationMethod_PlanesAndPoint);
    }
    SetReverseDirection(p->GetReverseDirection());
    tag_t collector = NULL_TAG;
    if (FEATURE_RECORD* trim = Ship::OlderFeatureRecordOf(p->GetSlaveTrim())) {
        // The trim faces are read through a temporary builder on the existing trim, which is
        // destroyed as soon as its collector is known.
        TRIM_BODY_FEAT_BUILDER* b = TRIM_BODY_FEAT_BUILDER::Create(trim->GetPart(), trim);
        collector = b->GetTool();
        JAX_destroy_builder(b);
    }
    // Without a trim or a tool the builder still gets a collector, an empty one for the user's
    // faces.
    if (!collector) collector = SC_create_face_collector();
    SetSelectTrimFace(static_cast<SC_collector*>(TAG_ask_pointer_of_tag(collector)));
    // The parts-list values are read back from a body of the bracket's own
    // extrusion, not from the rule language's.
    FEATURE_RECORD* extrude = Ship::OlderFeatureRecordOf(p->GetSlaveExtrude());
    const tag_t body = extrude && !SWEEP_is_an_extruded_frec(extrude) ? p->AskOwningBody() : NULL_TAG;
    if (!body) return;
    UString name, material;
    // The stored text is turned back into a list index and the first equal entry wins. A text that
    // is no longer in the list leaves the index as it was.
    if (Ship::SHIP_UTILS_GetAttributeValue(body, "VUZ_NAME", &name))
        for (int i = 0; i < GetAvailableAttributeNamesCount(); ++i)
            if (NameAt(i) == name.str()) {
                SetAttributeName(i);
                break;
            }
    if (Ship::SHIP_UTILS_GetAttributeValue(body, "VUZ_MATERIAL", &material))
        for (int i = 0; i < GetAvailableAttributeMaterialsCount(); ++i)
            if (MaterialAt(i) == material.str()) {
                SetAttributeMaterial(i);
                break;
            }
}

void CustomBracketBuilder::implement_destroy() {
    Ship::DestroyCutPreview(this);
    // Destroys the sketch block that InitCreate made.
    Ship::DestroySubBuilder(this, m_sketchBlockAttId, m_sketchBlock);
}

// --- preview ------------------------------------------------------------------------------

void CustomBracketBuilder::UpdateExtrudeBuilderLimits() {
    // Without the extrude or one of the expressions there is nothing to limit yet.
    if (!m_extrude || !m_heelOffset || !m_thickness) return;
    const std::string heel = EXP_ask_name(m_heelOffset), thickness = EXP_ask_name(m_thickness);
    m_extrude->SetStartLimit(heel.c_str());
    // The limits are formulas on the expression names, not values: with a heel offset p10 and a
    // thickness p11 the extrude runs from "p10" to "p10 + p11" and follows later edits of either.
    m_extrude->SetEndLimit(FormatC("%s + %s", heel.c_str(), thickness.c_str()).c_str());
}

// The opening angle between the planes goes into the sketch block's
// reference expression in its own unit; any other unit is only noted.
void CustomBracketBuilder::SetReferenceAngle() {
    auto* reference = static_cast<EXP_expression*>(TAG_ask_pointer_of_tag(m_sketchBlock->GetReferenceExp()));
    double p[3], q[3];
    // A sketch without a reference expression, or a plane without a normal, leaves the angle as it
    // is.
    if (!reference || !normalOf(GetPlacementPlane(), p) || !normalOf(GetReferencePlane(), q)) return;
    // Rounding can push the product of two unit vectors just past 1, where acos gives no number;
    // the clamp prevents that.
    const double c = std::max(-1.0, std::min(1.0, p[0] * q[0] + p[1] * q[1] + p[2] * q[2]));
    const double a = std::acos(c);
    // An expression without a unit is in the system's angle unit, degrees.
    const std::string unit = EXP_ask_unit_type(reference) < 0 ? "Degrees" : EXP_ask_unit_display_name(reference);
    double value = 0;
    if (unit == "Degrees" || unit == TEXT_translate("Degrees")) {
        // The opening is the supplement of the angle between the normals. A cosine of 0.5 gives a
        // = 60 degrees, so 120 is written here, or about 2.094 in the radian branch.
        value = 180 - a * 57.29577951308235;
    } else if (unit == "Radian" || unit == TEXT_translate("Radian")) {
        value = 3.141592653589793 - a;
    } else {
        ERROR_lprintf("Found invalid unit '%s' for reference angle expression [%u]\n", unit.c_str(),
                      OM_ask_object_tag(reference));
        // The expression keeps its former value and the preview goes on with it.
        return;
    }
    EXP_edit_exp(OM_ask_object_tag(CONTEXT_ask_work_part()), reference, FormatC("%f", value).c_str());
    EXP_set_comment(reference, "REF");
}

std::vector<tag_t> CustomBracketBuilder::MakePreview() {
    const bool byCsys = GetPlacementType() == JA_CUSTOM_BRACKET_BUILDER_CreationMethod_SpecifyCSYS;
    // Must come before UpdateSketch below, so that the sketch is updated with the new angle. A
    // placement by coordinate system has no pair of planes to measure.
    if (!byCsys) SetReferenceAngle();
    Math::Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Math::Point3 origin;
    // Only the inputs of the chosen placement are passed, so a plane or coordinate system left
    // over from the other type cannot steer the result.
    SHIP_BRACKET_find_sketch_translation(byCsys ? GetCoordSystem() : NULL_TAG, byCsys ? NULL_TAG : GetPlacementPlane(),
                                         byCsys ? NULL_TAG : GetReferencePlane(), byCsys ? NULL_TAG : GetHeelPoint(),
                                         &x, &y, &z, &origin);
    m_sketchBlock->UpdateSketch();
    const tag_t section = OM_ask_object_tag(m_previewSection);
    const double sign = GetReverseDirection() ? -1.0 : 1.0;
    // Reversing flips the extrusion alone. The sketch axes x and y stay, so the profile is not
    // mirrored: z = (0,0,1) becomes (0,0,-1) and nothing else changes.
    const Math::Vector3 along{sign * z.x, sign * z.y, sign * z.z};
    Ship::FillSectionFromSketch(m_sketchBlock->GetSketchTag(), x, y, along, origin, section);
    Ship::AimPreviewExtrude(m_extrude, section, origin, along);
    // Set after the extrude has its section and direction and before its bodies are made.
    UpdateExtrudeBuilderLimits();
    return m_extrude->CreatePreviewBodies();
}

void CustomBracketBuilder::PreviewBody(int* count, int** bodies) {
    Ship::CutPreviewBody(this, count, bodies, [this] { return MakePreview(); });
}

// --- commit -------------------------------------------------------------------------------

int CustomBracketBuilder::commit_feature(FEATURE_RECORD** record) {
    Ship::OlderCommit how;
    how.classId = Ship::BracketClassId;
    how.includeFlag = true;
    // The planes are brought up to date before the bracket is built on them.
    how.prepare = [this] {
        SO_update(GetPlacementPlane());
        SO_update(GetReferencePlane());
    };
    how.askName = [this](char** name) { BracketOf()->AskName(name); };
    how.transfer = [this] { TransferBuilderDataToFrec(); };
    // A trim that makes no feature undoes the commit and is its status.
    how.returnsStatus = [](bool, int code) { return code == kTrimFailed; };
    // Passed by address because the commit may have to fill in a new record, which BracketOf then
    // reads.
    return Ship::OlderFeatureCommit(this, &m_newRecord, how, kCustomBracketBuilderSource, record);
}

void CustomBracketBuilder::TransferBuilderDataToFrec() {
    Bracket* p = BracketOf();
    FEATURE_RECORD* record = p->AskOwningRecord();
    // A converted bracket whose slaves are still to be attached.
    FEATURE_RECORD* chosen = SKETCH_ask_feature(m_sketchBlock->GetSketchTag());
    // Stays true for a new bracket and for an exchanged sketch; only a bracket whose own sketch is
    // still the chosen one turns it false.
    bool newSketch = true;
    FEATURE_RECORD* oldExtrude = Ship::OlderFeatureRecordOf(p->GetSlaveExtrude());
    // Worked out before any slave is released below. Afterwards the slave list would be empty, and
    // a bracket with an exchanged sketch could pass for a converted one.
    const bool converted = p->GetSlaveSketch() && oldExtrude && SWEEP_is_an_extruded_frec(oldExtrude) &&
                           FREC_ask_slave_features(record).empty();
    // Another library sketch starts every slave anew.
    if (tag_t old = p->GetSlaveSketch()) {
        if (Ship::OlderFeatureRecordOf(old) != chosen) {
            // The slaves are released from the bracket before they are logged for deletion.
            for (FEATURE_RECORD* slave : FREC_ask_slave_features(record)) FREC_release_slave_feature(record, slave);
            UPDATE_log_object_to_delete(old);
            if (FEATURE_RECORD* extrude = Ship::OlderFeatureRecordOf(p->GetSlaveExtrude())) {
                // The extrude's parent curves are reached through the extrude, so they are dealt
                // with before it is logged for deletion.
                SHIP_STEEL_delete_parent_curves_of_extrude(extrude);
                UPDATE_log_object_to_delete(OM_ask_object_tag(extrude));
            }
            for (tag_t t : {p->GetSlaveMeasure(), p->GetSlaveTrim()})
                if (t) UPDATE_log_object_to_delete(t);
            // The cleared tags steer the steps below: each finds no slave and makes a new one
            // instead of reusing what has just been logged for deletion.
            p->SetSlaveSketch(NULL_TAG);
            p->SetSlaveExtrude(NULL_TAG);
            p->SetSlaveMeasure(NULL_TAG);
            p->SetSlaveTrim(NULL_TAG);
        } else {
            // With the same sketch the existing slaves stay, and only the sketch and its measure
            // objects are brought up to date.
            m_sketchBlock->UpdateSketch();
            m_sketchBlock->UpdateMeasureObjects(old);
            SHIP_LIBRARY_show_sketch_expressions(chosen);
            newSketch = false;
        }
    }
    // Handed over only when the bracket has none. An edited bracket keeps its own expressions,
    // which ConvertFrecToBuilderData gave to this builder.
    if (!p->GetThickness()) p->SetThickness(m_thickness);
    if (!p->GetHeelOffset()) p->SetHeelOffset(m_heelOffset);
    p->SetReverseDirection(GetReverseDirection());
    const bool byCsys = GetPlacementType() == JA_CUSTOM_BRACKET_BUILDER_CreationMethod_SpecifyCSYS;
    if (byCsys) {
        // The planes and the heel point are cleared so that the coordinate system is the only
        // placement left on the bracket.
        p->SetHeelPoint(NULL_TAG);
        p->SetPlacementPlane(NULL_TAG);
        p->SetReferencePlane(NULL_TAG);
        p->SetCoordSystem(GetCoordSystem());
    } else {
        p->SetCoordSystem(NULL_TAG);
        // These three references are written only when they differ, so an unchanged one is not set
        // again.
        if (p->GetHeelPoint() != GetHeelPoint()) p->SetHeelPoint(GetHeelPoint());
        if (p->GetPlacementPlane() != GetPlacementPlane()) p->SetPlacementPlane(GetPlacementPlane());
        if (p->GetReferencePlane() != GetReferencePlane()) p->SetReferencePlane(GetReferencePlane());
    }
    // A collector without faces counts as no trim.
    const bool trimmed = m_selectTrimFace && !SC_ask_faces(OM_ask_object_tag(m_selectTrimFace)).empty();
    // The measure of the planes' angle.
    tag_t measure = NULL_TAG;
    if (!byCsys) {
        // An existing measure is reused. With a coordinate system the measure stays null, and the
        // steps below that depend on it are skipped.
        measure = p->GetSlaveMeasure();
        if (!measure) {
            const tag_t planes[2] = {GetPlacementPlane(), GetReferencePlane()};
            measure = m_sketchBlock->CreateGeomAngleFeat(planes);
        }
    }
    if (newSketch && !p->GetSlaveSketch()) {
        // The bracket gets a copy of the sketch as its slave, not the sketch of the block itself.
        p->SetSlaveSketch(m_sketchBlock->CopySketch());
        SHIP_LIBRARY_show_sketch_expressions(Ship::OlderFeatureRecordOf(p->GetSlaveSketch()));
    }
    const tag_t sketch = SHIP_UTILS_get_sketch_rm_tag(p->GetSlaveSketch());
    // The reference angle follows the measure.
    if ((newSketch || converted) && measure) {
        if (EXP_expression* reference = referenceOf(sketch)) {
            // The reference expression gets the name of the measure's expression as its formula,
            // so the sketch angle changes with the planes without another commit.
            editReference(reference, EXP_ask_name(MEASURE_ask_expression(measure)));
            // The sketch is logged for update because its reference formula has just changed.
            UPDATE_log_object_to_update(p->GetSlaveSketch());
        }
    }
    // The rule language's extrusion keeps its profile: no section is filled.
    FEATURE_RECORD* extrude = Ship::OlderFeatureRecordOf(p->GetSlaveExtrude());
    // Stays null for an extrusion of the rule language, whose profile is left alone.
    tag_t section = NULL_TAG;
    if (!extrude)
        section = Ship::CutoutNewSection();
    else if (!SWEEP_is_an_extruded_frec(extrude))
        if (EXTRUDE_parms* parms = EXTRUDE_ask_parms(extrude)) section = EXTRUDE_ask_section(parms);
    // The default only stands when the sketch is kept; a new sketch gives its own direction as it
    // is put into the section.
    Math::Vector3 direction{0, 0, 1};
    if (newSketch) direction = p->TranslateSketch(section);
    if (newSketch || converted) {
        // Slaves are attached in the order in which they depend on each other: the measure drives
        // the sketch, the sketch feeds the extrusion, and the trim cuts the body of the extrusion.
        if (measure) {
            p->SetSlaveMeasure(measure);
            FREC_add_slave_feature(record, Ship::OlderFeatureRecordOf(measure), true);
        }
        FREC_add_slave_feature(record, Ship::OlderFeatureRecordOf(p->GetSlaveSketch()), true);
    }
    if (!extrude) {
        // The formulas name the bracket's own expressions, in the same form as the preview limits,
        // so a later change of offset or thickness moves the solid.
        const std::string heel = EXP_ask_name(p->GetHeelOffset()), thickness = EXP_ask_name(p->GetThickness());
        extrude = Ship::CreateSolidExtrude(
            PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), section, direction, heel.c_str(),
            FormatC("%s + %s", heel.c_str(), thickness.c_str()).c_str(), EXTRUDE_BOOLEAN_NONE, NULL_TAG,
            "Failed to create bracket slave extrude feature", kCustomBracketBuilderSource);
        p->SetSlaveExtrude(OM_ask_object_tag(extrude));
    }
    // A kept extrusion of a bracket that was not converted is attached already.
    if (newSketch || converted) FREC_add_slave_feature(record, extrude, true);
    // The trim follows the trim faces: none releases and deletes it.
    const tag_t body = p->AskOwningBody();
    // A bracket without a body has nothing to trim, so it is treated like one without trim faces.
    if (!body || !trimmed) {
        if (FEATURE_RECORD* trim = Ship::OlderFeatureRecordOf(p->GetSlaveTrim())) {
            // Released and its tag cleared before the deletion, so the bracket no longer refers to
            // the trim when it goes.
            FREC_release_slave_feature(record, trim);
            p->SetSlaveTrim(NULL_TAG);
            // Deleted now rather than at the end of the next update: until
            // then it would trim the rebuilt body once more and leave it so.
            FREC_delete_features({trim});
        }
    } else {
        UpdateTrim(p, body);
    }
    if (body) StampBody(body);
}

void CustomBracketBuilder::UpdateTrim(Bracket* p, tag_t body) {
    // Null for a first trim, in which case the builder below makes a new feature instead of
    // editing one.
    FEATURE_RECORD* existing = Ship::OlderFeatureRecordOf(p->GetSlaveTrim());
    TRIM_BODY_FEAT_BUILDER* b = TRIM_BODY_FEAT_BUILDER::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()),
                                                               existing);
    FEATURE_RECORD* made = existing;
    int code = 0;
    try {
        b->SetTargets({body});
        b->SetTool(OM_ask_object_tag(m_selectTrimFace));
        // The direction is set on the tool data, so it has to follow SetTool and come before the
        // commit.
        p->UpdateTrimDirection(b->GetToolData());
        code = b->commit_feature(&made);
    } catch (Error::Exception& e) {
        // Caught here so that the builder is also destroyed when the trim fails. The cause is not
        // passed on: the raise below reports kTrimFailed in its place.
        code = e.askCode();
        e.Acknowledge();
        made = nullptr;
    }
    // The builder goes before anything could be undone past it.
    JAX_destroy_builder(b);
    // A commit that answers 0 but leaves no feature counts as a failure too.
    if (code || !made)
        ERROR_raise(kCustomBracketBuilderSource, __LINE__, kTrimFailed,
                    "Cannont create bracket with the selected optional trim");
    p->SetSlaveTrim(OM_ask_object_tag(made));
    if (!existing) FREC_add_slave_feature(p->AskOwningRecord(), made, true);
}

// The body of the parts list: its layer and colour, its name and material.
void CustomBracketBuilder::StampBody(tag_t body) {
    // An empty or non-numeric default reads as 0, which leaves the body on its layer; the colour
    // is set whatever its value.
    const int layer = std::atoi(Ship::CustomerDefault("PMAN_Ship_Bracket_Layer").c_str());
    if (layer) PART_set_layer(body, layer);
    DISPLAY_set_color(body, std::atoi(Ship::CustomerDefault("PMAN_Ship_Bracket_Color").c_str()));
    // With no name chosen the index lies outside the list and an empty name is written.
    Ship::SHIP_UTILS_SetAttributeValue(body, "VUZ_NAME", UString(NameAt(GetAttributeName())));
    const std::string material = MaterialAt(GetAttributeMaterial());
    // A material that is empty or only spaces and tabs removes the attribute instead of storing a
    // blank, so a later edit finds no material to match.
    if (material.find_first_not_of(" \t") != std::string::npos)
        Ship::SHIP_UTILS_SetAttributeValue(body, "VUZ_MATERIAL", UString(material));
    else
        Attr::DeleteUserAttribute(body, "VUZ_MATERIAL", Attr::TYPE_STRING);
}

}  // namespace ShipJA
}  // namespace Vemo
