// The older cutout from a rule-language cutout: its lines, face and
// expressions read from the rule, a copy of the library sketch of its type
// driven by the rule's dimensions, its hole's extrusion taken over as the
// slave extrusion, and the reverse flags that put the sketch where the rule
// had its insert point.
#include <strings.h>

#include <string>

#include "ship/no/ind/ShipJA_CutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Cutout_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/core/ship_utils_placement.h"
#include "ship/no/ind/endcuts/Ship_EndCutConversion.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "ship/no/ind/steel/ship_conversion_children.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_comment.h"
#include "vemo/exp_zr.h"
#include "vemo/extrude.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

const char kCutoutConversionSource[] = "src/ship/no/ind/Ship_CutoutConversion";
// What a conversion that cannot go on raises, with the check that failed.
const int kCutoutConversionFailed = 3685083;
// The cutout library of the template library.
const int kCutoutLibrary = 2;

const char* SketchNameOfType(int type) {
    switch (type) {
        case 1: return "RECTANGULAR";
        case 2: return "MANHOLE";
        case 3: return "ELLIPSE";
        default: return "CIRCLE";
    }
}

std::string RulePath(const std::string& chain, const char* rule) { return chain + rule; }

// The first of the rule object's child features that is an extrusion.
FEATURE_RECORD* HoleSweep(tag_t hole) {
    FEATURE_RECORD* owner = hole ? FREC_ask_frec_of_object(hole) : nullptr;
    if (!owner) return nullptr;
    for (FEATURE_RECORD* child : FREC_ask_slave_features(owner))
        if (EXTRUDE_ask_parms(child)) return child;
    return nullptr;
}

// The copy's dimensions named by their comments take the rule's.
void TransferDimensions(tag_t sketch, const std::string& instance) {
    static const struct {
        const char* comment;
        const char* rule;
    } kDimensions[] = {{"WIDTH (L)", "cutout_width"}, {"HEIGHT (B)", "cutout_height"}, {"RADIUS (RE)", "cutout_radius"}};
    for (EXP_expression* e : SKET_ask_exps_of_sketch(sketch)) {
        const std::string comment = ExpZr::ExtractComment(e).str();
        if (comment.empty()) continue;
        for (const auto& d : kDimensions)
            if (strcasecmp(comment.c_str(), d.comment) == 0)
                TransferExpressionForConversion(SHIPZR_ask_zr_expression(instance.c_str(), d.rule), e);
    }
}

// The displayed face of a face or face reference.
tag_t DisplayedFace(tag_t face) { return face && FACEREF_ask_face(face) ? MOD_UI_disp_entity_of_ref(face) : face; }

}  // namespace

void Cutout::ConvertZrParms() {
    FEATURE_RECORD* owner = AskOwningRecord();
    if (!owner) ERROR_raise(kCutoutConversionSource, __LINE__, kCutoutConversionFailed, "false");
    std::string chain, instance;
    OlderFeatureRuleNames(owner, &chain, &instance);

    // What the rule object kept: the cut type, the two lines, the face and
    // the dimensions.
    const int type = OlderFeatureRuleInteger(RulePath(chain, "cutType:"));
    const tag_t line1 = SHIPZR_ask_first_zr_object("%se1Edge:", chain.c_str());
    const tag_t line2 = SHIPZR_ask_first_zr_object("%se2Edge:", chain.c_str());
    const tag_t face = DisplayedFace(SHIPZR_ask_first_zr_object("%ss1Face:", chain.c_str()));
    EXP_expression* angle = SHIPZR_ask_zr_expression(instance.c_str(), "cutout_angle");
    EXP_expression* offset1 = SHIPZR_ask_zr_expression(instance.c_str(), "cutout_offset1");
    EXP_expression* offset2 = SHIPZR_ask_zr_expression(instance.c_str(), "cutout_offset2");
    // A copy of the library sketch of the cut type.
    const tag_t library = SHIP_CONVERSION_find_library_sketch(SketchNameOfType(type), kCutoutLibrary,
                                                              "RAREVIRE_CUTOUT_LIB");
    if (!library) ERROR_raise(kCutoutConversionSource, __LINE__, kCutoutConversionFailed, "sketchTag != NULL_TAG");
    const tag_t copy = CopySketchForConversion(library);
    if (!copy) ERROR_raise(kCutoutConversionSource, __LINE__, kCutoutConversionFailed, "newSketchTag != NULL_TAG");
    const tag_t sketch = SKETCH_ask_sketch_of_feature(copy);
    TransferDimensions(sketch, instance);
    // The sweep of the rule's hole.
    const tag_t hole = OlderFeatureRuleChild(RulePath(chain, "holeInst:"));
    FEATURE_RECORD* sweep = HoleSweep(hole);
    if (!sweep) ERROR_raise(kCutoutConversionSource, __LINE__, kCutoutConversionFailed, "sweepFrec != NULL");
    UPDATE_log_object_to_update(copy);
    SKETCH_update(sketch, SKETCH_UPDATE_EXPRESSIONS | SKETCH_UPDATE_FEATURE);
    // The first flag pair that puts the origin at the insert point; none
    // leaves both set.
    double insert[3] = {0, 0, 0};
    TEXT_p_t insertRule = TEXT_create(RulePath(chain, "insertPoint:").c_str());
    SHIPZR_ask_zr_point_coords(insertRule, insert);
    TEXT_free(insertRule);
    const double d1 = offset1 ? EXP_ask_value_of_exp(offset1) : 0.0, d2 = offset2 ? EXP_ask_value_of_exp(offset2) : 0.0;
    const double tolerance = MODL_ask_distance_tolerance();
    const bool pairs[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    bool reverse1 = true, reverse2 = true;
    for (const auto& pair : pairs) {
        Math::Vector3 x, y, z;
        Math::Point3 origin;
        double depth = 0, offset = 0;
        tag_t body = NULL_TAG;
        SHIP_CUTOUT_find_sketch_translation_face2lines(face, CutoutCurrentLine(line1), CutoutCurrentLine(line2),
                                                       pair[0] ? -d1 : d1, pair[1] ? -d2 : d2, 0.0, false, sketch, &x,
                                                       &y, &z, &origin, &depth, &offset, &body);
        const double dx = origin.x - insert[0], dy = origin.y - insert[1], dz = origin.z - insert[2];
        if (dx * dx + dy * dy + dz * dz <= tolerance * tolerance) {
            reverse1 = pair[0];
            reverse2 = pair[1];
            break;
        }
    }
    // Only the sweep stays of what the rule object and its hole made.
    SHIP_CONVERSION_delete_zr_children(hole, sweep);
    SHIP_CONVERSION_delete_zr_children(OM_ask_object_tag(owner), sweep);
    SetTargetFace(face);
    SetLine1Ref(line1);
    SetLine2Ref(line2);
    SetSlaveSketch(copy);
    SetSlaveExtrude(OM_ask_object_tag(sweep));
    SetLinearOffset1(offset1);
    SetLinearOffset2(offset2);
    SetAngularDim(angle);
    SetReverseDirection1(reverse1);
    SetReverseDirection2(reverse2);
    FREC_add_slave_feature(owner, FREC_ask_frec_of_object(copy), true);
    FREC_add_slave_feature(owner, sweep, true);
}

void Cutout::implement_convert_parms(FEATURE_PARMS* oldParms, FEATURE_RECORD* record, FEATURE_RECORD*) {
    OlderFeatureConvertParms(
        this, oldParms, record, [this] { ConvertZrParms(); },
        [](CM_part* part, FEATURE_RECORD* r) { return ShipJA::CutoutBuilderFactory::Create(part, r); },
        kCutoutConversionSource);
}

}  // namespace Ship
}  // namespace Vemo
