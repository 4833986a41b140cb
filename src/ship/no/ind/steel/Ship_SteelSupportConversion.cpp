// The steel support from a rule-language support: its planes become plane
// objects that follow the rule's faces, its lines, library sketches,
// expressions and cap choices are read from the rule, and its old
// extrusions (given a section where their profile has none) become the
// support's slaves; everything else the rule made goes.
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_SteelSupportBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelSupport_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_placement.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_internal.h"
#include "ship/no/ind/rules/shipzr_library_lists.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "ship/no/ind/steel/ship_conversion_children.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_zr.h"
#include "vemo/extrude.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/profile.h"
#include "vemo/smart_object.h"
#include "vemo/sweep_extruded.h"
#include "vemo/text.h"

namespace Vemo {
namespace Ship {

namespace {

// Carries a support's parameters from rule paths and named expressions into SteelSupport fields.
// implement_convert_parms checks the old parameters and hands ConvertZrParms to the shared
// converter as a callback. ConvertZrParms then works in a fixed order: it reads the rule, finds
// the old extrusions, works out the reverse flags, releases the rule's children, sets the fields
// and attaches the extrusions as slaves. Reading comes before releasing because the release takes
// apart the rule's children. The small helpers turn an absent object into false, zero or null, so
// an optional part of the rule needs no special case in the main path.
const char kSteelSupportConversionSource[] = "src/ship/no/ind/Ship_SteelSupportConversion";

// Reads as true only when the rule can be evaluated and holds true. A nonzero code counts as
// false, so a rule that cannot be read leaves its option off instead of stopping the conversion.
bool SupportRuleBoolean(const std::string& path) {
    TEXT_p_t text = TEXT_create(path.c_str());
    bool value = false;
    const int code = SHIPZR_ask_zr_boolean(text, &value);
    TEXT_free(text);
    return code == 0 && value;
}

// A plane object that follows the face (offset "0"); 0 without a face.
tag_t SupportPlaneThrough(tag_t face) { return face ? SO_create_plane_through_face(face, "0") : NULL_TAG; }

// The extrusion a child object of the rule stands for: its own record when
// that is an extrusion, else the first extrusion among its record's slaves.
FEATURE_RECORD* SupportOldExtrude(tag_t child) {
    // A null child gives a null record here, so callers can pass the result of a child lookup
    // without testing it first.
    FEATURE_RECORD* record = child ? FREC_ask_frec_of_object(child) : nullptr;
    if (!record) return nullptr;
    // The record itself is tried before its slaves; the slave search stops at the first match, so
    // slave order decides when several extrusions are there.
    if (EXTRUDE_ask_parms(record)) return record;
    for (FEATURE_RECORD* slave : FREC_ask_slave_features(record))
        if (EXTRUDE_ask_parms(slave)) return slave;
    return nullptr;
}

// An extrusion of the rule language whose profile was made before sections
// gets a section holding its curves.
void SupportGiveSection(FEATURE_RECORD* extrude) {
    // Null is accepted because the main, foot and head extrusions are each optional. Records that
    // are not swept extrusions are left alone.
    if (!extrude || !SWEEP_is_an_extruded_frec(extrude)) return;
    CM_profile* profile = SWEEP_ask_profile(extrude);
    // A profile that already has a section builder is kept as it is, so a second call adds no
    // second section.
    if (SHIP_UTILS_get_section_builder_of_profile(profile)) return;
    const double tolerance = MODL_ask_distance_tolerance();
    // The distance tolerance is passed for both length arguments. A nonzero code is raised with
    // its decoded text, which ends the conversion before any rule child has been released.
    if (int code = CMP_cnvt_old_profile_by_add_section(profile, tolerance, tolerance, MODL_ask_angle_tolerance()))
        ERROR_raise(kSteelSupportConversionSource, __LINE__, code, ERROR_decode(code));
}

// An expression the rule does not have counts as an offset of 0.
double SupportConversionValueOf(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }

}  // namespace

void SteelSupport::ConvertZrParms() {
    FEATURE_RECORD* owner = AskOwningRecord();
    // Without an owning record there is no rule to read, and the fields keep their values.
    if (!owner) return;
    std::string chain, instance;
    // Two keys come out of this: chain is put directly before rule names such as "libName:", while
    // instance is the name under which the expressions are looked up.
    OlderFeatureRuleNames(owner, &chain, &instance);
    SHIP_LIBRARY_get_default_part_sketches(JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Support);
    SHIP_LIBRARY_get_default_part_sketches(JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_SupportCap);

    // The bottom face gives the start plane and the top face the end plane. The foot and head
    // extrusions further down follow the same pairing, so start and end must be swapped in both
    // places or in neither.
    const tag_t startPlane = SupportPlaneThrough(SHIPZR_ask_first_zr_object("%sbottomFace:", chain.c_str()));
    const tag_t endPlane = SupportPlaneThrough(SHIPZR_ask_first_zr_object("%stopFace:", chain.c_str()));
    const tag_t guide = SHIPZR_ask_first_zr_object("%sline:", chain.c_str());
    // The presence of a guide line alone decides the placement method. The coordinate system
    // method is not chosen here, which is why the coordinate system is set to null below.
    const int method =
        guide ? JA_STEEL_SUPPORT_BUILDER_CreationMethod_SpecifyLine : JA_STEEL_SUPPORT_BUILDER_CreationMethod_TwoPlanesandLines;
    const tag_t line1 = SHIPZR_ask_first_zr_object("%sdistanceRef1:", chain.c_str());
    const tag_t line2 = SHIPZR_ask_first_zr_object("%sdistanceRef2:", chain.c_str());
    const tag_t orientation = SHIPZR_ask_first_zr_object("%sangleRef:", chain.c_str());
    const std::string type = OlderFeatureRuleString(chain + "libName:"), size = OlderFeatureRuleString(chain + "libSize:");
    // These are the expression objects, not their values. The setters below receive the same
    // objects; numbers are taken only for the trial placement.
    EXP_expression* angle = SHIPZR_ask_zr_expression(instance.c_str(), "angle_of_rotation");
    EXP_expression* offset1 = SHIPZR_ask_zr_expression(instance.c_str(), "edge1_offset");
    EXP_expression* offset2 = SHIPZR_ask_zr_expression(instance.c_str(), "edge2_offset");
    EXP_expression* startOffset = SHIPZR_ask_zr_expression(instance.c_str(), "start_offset");
    EXP_expression* endOffset = SHIPZR_ask_zr_expression(instance.c_str(), "end_offset");
    // The later test wins: with both rules true the result is Symmetric, with only createEndCaps
    // it is TwoSided, and with neither it stays None.
    int caps = JA_STEEL_SUPPORT_BUILDER_CapOptions_None;
    if (SupportRuleBoolean(chain + "createEndCaps:")) caps = JA_STEEL_SUPPORT_BUILDER_CapOptions_TwoSided;
    if (SupportRuleBoolean(chain + "createsameCaps:")) caps = JA_STEEL_SUPPORT_BUILDER_CapOptions_Symmetric;
    const std::string startCapType = OlderFeatureRuleString(chain + "startCapLibType:");
    const std::string startCapSize = OlderFeatureRuleString(chain + "startCapLibSize:");
    const std::string endCapType = OlderFeatureRuleString(chain + "endCapLibType:");
    const std::string endCapSize = OlderFeatureRuleString(chain + "endCapLibSize:");
    EXP_expression* startCap = SHIPZR_ask_zr_expression(instance.c_str(), "start_cap_width");
    EXP_expression* endCap = SHIPZR_ask_zr_expression(instance.c_str(), "end_cap_width");

    // The old extrusions, each with a section.
    FEATURE_RECORD* main = SupportOldExtrude(OlderFeatureRuleChild(chain + "supportInst:support:"));
    // Any of the three may be null, for instance when the rule made no caps. Each later loop over
    // them has to cope with that.
    FEATURE_RECORD* foot = SupportOldExtrude(OlderFeatureRuleChild(chain + "supportInst:foot:"));
    FEATURE_RECORD* head = SupportOldExtrude(OlderFeatureRuleChild(chain + "supportInst:head:"));
    for (FEATURE_RECORD* extrude : {main, foot, head}) SupportGiveSection(extrude);

    // Placed by planes and lines, the reverse flags are those of the first
    // sign pair that puts the origin on the rule's insert point; with none,
    // both are set.
    bool reverse1 = false, reverse2 = false;
    if (method == JA_STEEL_SUPPORT_BUILDER_CreationMethod_TwoPlanesandLines) {
        // The rule's insert point is the reference the trial origins are compared with.
        double insert[3] = {0, 0, 0};
        TEXT_p_t insertRule = TEXT_create((chain + "insertPoint:").c_str());
        SHIPZR_ask_zr_point_coords(insertRule, insert);
        TEXT_free(insertRule);
        const double d1 = SupportConversionValueOf(offset1), d2 = SupportConversionValueOf(offset2);
        const double tolerance = MODL_ask_distance_tolerance();
        // The order matters because the first match is taken. If both offsets are 0, all four
        // pairs describe the same placement, and {false, false} wins when it fits, leaving both
        // flags clear.
        const bool pairs[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
        // Set before the loop so that a search without a match ends with both flags true; a match
        // overwrites both.
        reverse1 = reverse2 = true;
        for (const auto& pair : pairs) {
            Math::Vector3 x, y, z;
            Math::Point3 origin;
            double length = 0;
            // Each pass places the sketch with one choice of signs. With offsets 10 and 5 the
            // passes try (10, 5), (-10, 5), (10, -5) and (-10, -5); a match on the third gives
            // reverse1 false and reverse2 true.
            SHIP_SUPPORT_find_sketch_translation_face2lines(startPlane, endPlane, CutoutCurrentLine(line1),
                                                            CutoutCurrentLine(line2), pair[0] ? -d1 : d1,
                                                            pair[1] ? -d2 : d2, 0.0, &x, &y, &z, &origin, &length);
            const double dx = origin.x - insert[0], dy = origin.y - insert[1], dz = origin.z - insert[2];
            // Squared lengths are compared, so no root is needed: a tolerance of 0.01 admits a
            // squared distance up to 0.0001.
            if (dx * dx + dy * dy + dz * dz <= tolerance * tolerance) {
                reverse1 = pair[0];
                reverse2 = pair[1];
                break;
            }
        }
    }

    // Only the extrusions stay of what the rule made.
    std::set<tag_t> keep;
    // The set holds object tags and leaves out null extrusions. It is what protects the old
    // extrusions when the owner's children are released.
    for (FEATURE_RECORD* extrude : {main, foot, head})
        if (extrude) keep.insert(OM_ask_object_tag(extrude));
    // The slaves are released from the support instance first, so that the extrusions among them
    // can be attached to the owner at the end.
    if (FEATURE_RECORD* inst = FREC_ask_frec_of_object(OlderFeatureRuleChild(chain + "supportInst:")))
        for (FEATURE_RECORD* slave : FREC_ask_slave_features(inst)) FREC_release_slave_feature(inst, slave);
    // The empty set means that no child of the section rule is kept, unlike the call for the owner
    // that follows.
    SHIP_CONVERSION_release_zr_children(FREC_ask_frec_of_object(OlderFeatureRuleChild(chain + "supportsection:")), {});
    SHIP_CONVERSION_release_zr_children(owner, keep);

    SetPlacementMethod(method);
    SetStartPlane(startPlane);
    SetEndPlane(endPlane);
    // Lines go through CutoutStoredLine because the field holds a stored reference, not
    // necessarily the picked object; CutoutCurrentLine is the way back.
    SetGuideCurveRef(CutoutStoredLine(guide));
    SetLine1Ref(CutoutStoredLine(line1));
    SetLine2Ref(CutoutStoredLine(line2));
    SetOrientationLineRef(CutoutStoredLine(orientation));
    SetCoordSystem(NULL_TAG);
    SetSupportType(type.c_str());
    SetSupportSize(size.c_str());
    SetAngularDim(angle);
    SetLine1Offset(offset1);
    SetLine2Offset(offset2);
    SetStartOffset(startOffset);
    SetEndOffset(endOffset);
    // These can be true only for placement by planes and lines. With a guide line the search is
    // skipped and both stay false.
    SetReverseLine1Offset(reverse1);
    SetReverseLine2Offset(reverse2);
    SetReverseStartOffset(false);
    SetReverseEndOffset(false);
    SetSupportCapOptions(static_cast<JA_STEEL_SUPPORT_BUILDER_CapOptions>(caps));
    SetStartCapType(startCapType.c_str());
    SetStartCapSize(startCapSize.c_str());
    SetStartCapThickness(startCap);
    SetEndCapType(endCapType.c_str());
    SetEndCapSize(endCapSize.c_str());
    SetEndCapThickness(endCap);
    // A missing extrusion is stored as a null tag, which the update callback tests before it moves
    // anything.
    SetSlaveMainExtrude(main ? OM_ask_object_tag(main) : NULL_TAG);
    SetSlaveStartExtrude(foot ? OM_ask_object_tag(foot) : NULL_TAG);
    SetSlaveEndExtrude(head ? OM_ask_object_tag(head) : NULL_TAG);
    std::vector<OlderFeatureSlave> slaves;
    // Slaves are listed as main, foot, head with gaps closed up, so a position in this list does
    // not tell which extrusion it is; the three slave fields do.
    for (FEATURE_RECORD* extrude : {main, foot, head})
        if (extrude) slaves.push_back({OM_ask_object_tag(extrude), false, false, false, false});
    OlderFeatureAttachSlaves(owner, slaves);
}

void SteelSupport::implement_convert_parms(FEATURE_PARMS* oldParms, FEATURE_RECORD* record, FEATURE_RECORD*) {
    // The check comes first, ahead of loading the library and of any change to the record.
    OlderFeatureCheckConvertible(oldParms, kSteelSupportConversionSource);
    // The library part is loaded whole before anything is read; the work
    // occurrence stays as it was.
    { Library::TemplateScope loaded; }
    // ConvertZrParms runs as a callback of the shared converter, which is also given a factory for
    // the support's builder.
    OlderFeatureConvertParms(
        this, oldParms, record, [this] { ConvertZrParms(); },
        [](CM_part* part, FEATURE_RECORD* r) { return ShipJA::SteelSupportBuilderFactory::Create(part, r); },
        kSteelSupportConversionSource);
}

}  // namespace Ship
}  // namespace Vemo
