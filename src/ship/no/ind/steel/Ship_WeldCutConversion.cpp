// The older weld cut from a rule-language weld cut: its corner (point on the
// corner edge and frame) or its guide and face read from the rule, a copy of
// the library sketch its weld type names driven by the rule's dimensions,
// and its extrusion taken over as the slave extrusion. Everything is looked
// up before anything changes, so that an old weld cut lacking a weld type,
// library sketch or extrusion stops the conversion as it was.
#include <strings.h>

#include <string>

#include "ship/no/ind/ShipJA_WeldCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_WeldCut_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/endcuts/Ship_EndCutConversion.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "ship/no/ind/steel/ship_conversion_children.h"
#include "vemo/csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_zr.h"
#include "vemo/extrude.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/part.h"
#include "vemo/profile.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sweep_extruded.h"
#include "vemo/text.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

const char kWeldCutConversionSource[] = "src/ship/no/ind/Ship_WeldCutConversion";
// What a conversion that cannot go on raises, with the check that failed.
const int kWeldCutConversionFailed = 3685083;
// The weld-cut library of the template library.
const int kWeldCutConversionLibrary = 6;
const char kWeldOnEdge[] = "orvo_ship_weld_on_edge_01";
const char kWeldAlongEdge[] = "orvo_ship_weld_along_edge_02";

[[noreturn]] void WeldCutConversionFails(int line, const char* check) {
    ERROR_raise(kWeldCutConversionSource, line, kWeldCutConversionFailed, check);
}

std::string WeldCutRulePath(const std::string& chain, const char* rule) { return chain + rule; }

// A name read from the part that would change what a rule path reads (a
// separator or a quote) is refused.
void WeldCutCheckRuleName(const std::string& name) {
    if (name.find_first_of(":\"'") != std::string::npos) WeldCutConversionFails(__LINE__, "instance name");
}

bool WeldCutRuleCoords(const std::string& path, bool vector, double coords[3]) {
    TEXT_p_t text = TEXT_create(path.c_str());
    const int code = vector ? SHIPZR_ask_zr_vector_coords(text, coords) : SHIPZR_ask_zr_point_coords(text, coords);
    TEXT_free(text);
    return code == 0;
}

// The first extrusion among the slaves of the object's record.
FEATURE_RECORD* WeldCutSweepOf(FEATURE_RECORD* owner) {
    if (!owner) return nullptr;
    for (FEATURE_RECORD* child : FREC_ask_slave_features(owner))
        if (EXTRUDE_ask_parms(child)) return child;
    return nullptr;
}

// An extrusion of the rule language whose profile was made before sections
// gets a section holding its curves.
void WeldCutGiveSection(FEATURE_RECORD* extrude) {
    if (!extrude || !SWEEP_is_an_extruded_frec(extrude)) return;
    CM_profile* profile = SWEEP_ask_profile(extrude);
    if (SHIP_UTILS_get_section_builder_of_profile(profile)) return;
    const double tolerance = MODL_ask_distance_tolerance();
    if (int code = CMP_cnvt_old_profile_by_add_section(profile, tolerance, tolerance, MODL_ask_angle_tolerance()))
        ERROR_raise(kWeldCutConversionSource, __LINE__, code, ERROR_decode(code));
}

// The copy's dimensions named by their comments (any case) take the rule's.
void WeldCutTransferDimensions(tag_t sketch, const std::string& instance) {
    static const struct {
        const char* comment;
        const char* rule;
    } kDimensions[] = {{"DEPTH (A)", "weld_depth"},    {"LENGTH (L)", "weld_length"}, {"OFFSET (A)", "weld_width"},
                       {"OFFSET (C)", "weld_offset"},  {"RADIUS (R)", "weld_radius"},
                       {"SET BACK (B)", "weld_breadth"}, {"WIDTH (B)", "weld_width"}};
    for (EXP_expression* e : SKET_ask_exps_of_sketch(sketch)) {
        const std::string comment = ExpZr::ExtractComment(e).str();
        if (comment.empty()) continue;
        for (const auto& d : kDimensions)
            if (strcasecmp(comment.c_str(), d.comment) == 0)
                TransferExpressionForConversion(SHIPZR_ask_zr_expression(instance.c_str(), d.rule), e);
    }
}

}  // namespace

void WeldCut::ConvertZrParms() {
    FEATURE_RECORD* owner = AskOwningRecord();
    if (!owner) WeldCutConversionFails(__LINE__, "false");
    std::string chain, instance;
    OlderFeatureRuleNames(owner, &chain, &instance);
    WeldCutCheckRuleName(instance);
    SHIP_LIBRARY_get_default_part_sketches(kWeldCutConversionLibrary);
    TEXT_p_t chainText = TEXT_create(chain.c_str());
    TEXT_s* classText = SHIPZR_ask_instance_class(chainText);
    TEXT_free(chainText);
    const std::string ruleClass = classText ? TEXT_ask_utf8(classText) : "";
    if (classText) TEXT_free(classText);
    const bool onEdge = ruleClass == kWeldOnEdge;
    if (!onEdge && ruleClass != kWeldAlongEdge) WeldCutConversionFails(__LINE__, "false");

    // What the old weld cut needs, checked before anything changes.
    const int type = OlderFeatureRuleInteger(WeldCutRulePath(chain, "WeldType:")) - 1;
    if (type != 0 && type != 1) WeldCutConversionFails(__LINE__, "zrType == 0 || zrType == 1");
    const char* sketchName =
        onEdge ? (type == 1 ? "ON-EDGE-SETBACK" : "ON-EDGE-SIMPLE") : (type == 1 ? "ALONG-EDGE-FLAT" : "ALONG-EDGE-T");
    const tag_t library =
        SHIP_CONVERSION_find_library_sketch(sketchName, kWeldCutConversionLibrary, "RAREVIRE_WELDON_LIB");
    if (!library) WeldCutConversionFails(__LINE__, "sketchTag != NULL_TAG");
    const tag_t cut = OlderFeatureRuleChild(WeldCutRulePath(chain, "weldCutInst:"));
    FEATURE_RECORD* cutOwner = cut ? FREC_ask_frec_of_object(cut) : nullptr;
    FEATURE_RECORD* sweep = WeldCutSweepOf(owner);
    if (!sweep) sweep = WeldCutSweepOf(cutOwner);
    if (!sweep) WeldCutConversionFails(__LINE__, "sweepFrec != NULL");

    // The copy is the last check that can fail: the weld location point is
    // made only once it is there, so that a failed conversion leaves no point.
    const tag_t copy = CopySketchForConversion(library);
    if (!copy) WeldCutConversionFails(__LINE__, "newSketchTag != NULL_TAG");

    Math::Point3 origin{0, 0, 0};
    Math::Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    tag_t location = NULL_TAG, guide = NULL_TAG, face = NULL_TAG;
    if (onEdge) {
        double o[3] = {0, 0, 0}, v[3];
        WeldCutRuleCoords(WeldCutRulePath(chain, "insertPoint:"), false, o);
        origin = {o[0], o[1], o[2]};
        tag_t edge = SHIPZR_ask_first_zr_object("%sedgeFromUI:", chain.c_str());
        if (!edge) edge = SHIPZR_ask_first_zr_object("%sedgeFromUicomp:", chain.c_str());
        if (edge) {
            const tag_t part = OM_ask_object_tag(CONTEXT_ask_work_part());
            const EXP_expression* scalar = EXP_create_sys_exp_with_units_all_errors(part, "0", nullptr);
            location = POINT_create_on_curve(edge, scalar);
        } else {
            location = POINT_create(o);
        }
        if (WeldCutRuleCoords(WeldCutRulePath(chain, "xVec:"), true, v)) x = {v[0], v[1], v[2]};
        if (WeldCutRuleCoords(WeldCutRulePath(chain, "yVec:"), true, v)) y = {v[0], v[1], v[2]};
        if (WeldCutRuleCoords(WeldCutRulePath(chain, "zVec:"), true, v)) z = {v[0], v[1], v[2]};
    } else {
        guide = SHIPZR_ask_first_zr_object("%sselCurve:", chain.c_str());
        face = SHIPZR_ask_first_zr_object("%sface:", chain.c_str());
    }

    const tag_t sketch = SKETCH_ask_sketch_of_feature(copy);
    WeldCutTransferDimensions(sketch, instance);
    WeldCutGiveSection(sweep);
    UPDATE_log_object_to_update(copy);
    SKETCH_update(sketch, SKETCH_UPDATE_EXPRESSIONS | SKETCH_UPDATE_FEATURE);
    // Only the sweep stays of what the rule object made.
    if (onEdge) {
        SHIP_CONVERSION_delete_zr_children(cut, sweep);
        SHIP_CONVERSION_delete_zr_children(OM_ask_object_tag(owner), sweep);
    }
    SetPlacementOrigin(origin);
    SetPlacementXVector(x);
    SetPlacementYVector(y);
    SetPlacementZVector(z);
    SetWeldLocation(location);
    SetGuideCurve(guide);
    SetTargetFace(face);
    SetSlaveSketch(copy);
    SetSlaveExtrude(OM_ask_object_tag(sweep));
    SetCoordSystem(NULL_TAG);
    SetSlaveMeasure(NULL_TAG);
    OlderFeatureAttachSlaves(owner, {{copy, true, false, false, false}, {OM_ask_object_tag(sweep), false, false, false, false}});
    // The converted sketch can be edited on its own, as the old one could.
    FREC_set_slave_setting(FREC_ask_frec_of_object(copy), 3, true);
}

void WeldCut::implement_convert_parms(FEATURE_PARMS* oldParms, FEATURE_RECORD* record, FEATURE_RECORD*) {
    OlderFeatureConvertParms(
        this, oldParms, record, [this] { ConvertZrParms(); },
        [](CM_part* part, FEATURE_RECORD* r) { return ShipJA::WeldCutBuilderFactory::Create(part, r); },
        kWeldCutConversionSource);
}

}  // namespace Ship
}  // namespace Vemo
