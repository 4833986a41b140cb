// The custom bracket from a rule-language bracket: its planes and heel
// point read from the rule, a measure of the planes' angle, a copy of the
// conversion library's sketch of its class driven by the rule's dimensions
// and the measure, and its extrusion taken over, its limits following the
// heel offset and the thickness.
#include <strings.h>

#include <cstring>
#include <string>

#include "ship/no/ind/ShipJA_CustomBracketBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Bracket_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/core/ship_rule_sections.h"
#include "ship/no/ind/core/ship_utils_placement.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/endcuts/Ship_EndCutConversion.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "ship/no/ind/steel/ship_conversion_children.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_comment.h"
#include "vemo/exp_zr.h"
#include "vemo/extrude.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/measure.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/part.h"
#include "vemo/profile.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/sweep_extruded.h"
#include "vemo/text.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

const char kBracketConversionSource[] = "src/ship/no/ind/Ship_BracketConversion";
const int kBracketConversionFailed = 3685083;
// The bracket library.
const int kBracketLibrary = 7;

struct BracketClass {
    const char* ruleClass;
    const char* sketch;
    const char* h1Rule;
    const char* h1Comment;
};
const BracketClass kClasses[] = {
    {"orvo_ship_bracket_inner_radius_01", "BRKT-ZRPRE75-CONV-INRAD", "int_radius", "INSIDE RADIUS (H1)"},
    {"orvo_ship_bracket_outer_radius_01", "BRKT-ZRPRE75-CONV-OUTRAD", "int_radius", "OUTSIDE RADIUS (H1)"},
    {"orvo_ship_bracket_chamfer_01", "BRKT-ZRPRE75-CONV-CHAMFER", "int_chamfer", "CHAMFER (H1)"},
};
const BracketClass kOtherClass = {"", "BRKT-ZRPRE75-CONV", nullptr, nullptr};

const BracketClass& ClassOf(const char* name) {
    for (const BracketClass& c : kClasses)
        if (name && std::strcmp(name, c.ruleClass) == 0) return c;
    return kOtherClass;
}

// The sweep: the first child feature of the rule object that is an older
// extruded feature.
FEATURE_RECORD* Sweep(FEATURE_RECORD* owner) {
    for (FEATURE_RECORD* child : FREC_ask_slave_features(owner))
        if (SWEEP_is_an_extruded_frec(child)) return child;
    return nullptr;
}

// An expression's formula without its comment.
std::string FormulaOf(const EXP_expression* e) {
    std::string rhs = EXP_ask_rhs(e);
    const std::size_t comment = rhs.find("//");
    if (comment != std::string::npos) rhs.erase(comment);
    const std::size_t end = rhs.find_last_not_of(" \t");
    return end == std::string::npos ? std::string() : rhs.substr(0, end + 1);
}

// A limit of the sweep takes a formula as the user would write it: the
// host's protections of the limit are let go first.
void EditLimit(EXP_expression* limit, tag_t part, const std::string& formula) {
    EXP_set_locked(limit, false);
    EXP_set_owned(limit, false);
    EXP_edit_exp(part, limit, formula.c_str());
}

}  // namespace

void Bracket::ConvertZrParms() {
    FEATURE_RECORD* owner = AskOwningRecord();
    if (!owner) ERROR_raise(kBracketConversionSource, __LINE__, kBracketConversionFailed, "false");
    std::string chain, instance;
    OlderFeatureRuleNames(owner, &chain, &instance);
    // What the rule object kept: the web's expressions and the three placements.
    EXP_expression* webOffset = SHIPZR_ask_zr_expression(instance.c_str(), "web_offset");
    EXP_expression* webThickness = SHIPZR_ask_zr_expression(instance.c_str(), "web_thickness");
    const tag_t placement = SHIPZR_ask_first_zr_object_in_list("%sface1FromUicomp:", chain.c_str());
    const tag_t reference = SHIPZR_ask_first_zr_object("%sface2FromUicomp:", chain.c_str());
    const tag_t heel = SHIPZR_ask_first_zr_object("%swebFromUicomp:", chain.c_str());
    // The measure of the planes' angle drives the sketch's reference angle.
    const tag_t measure = MEASURE_create_angle_feature(CONTEXT_ask_work_part(), placement, reference, Exp::UNIT_ANGLE);
    // A copy of the library sketch of the bracket's class.
    const char* className = nullptr;
    TEXT_p_t classRule = TEXT_create((chain + "bracketClass:").c_str());
    SHIPZR_ask_zr_name(classRule, &className);
    TEXT_free(classRule);
    const BracketClass& kind = ClassOf(className);
    SHIP_LIBRARY_get_75_conversion_part_sketches(kBracketLibrary);
    const tag_t library = SHIP_CONVERSION_find_sketch_in_set(kind.sketch, "RAREVIRE_BRACKET_LIB");
    if (!library) ERROR_raise(kBracketConversionSource, __LINE__, kBracketConversionFailed, "sketchTag != NULL_TAG");
    const tag_t copy = CopySketchForConversion(library);
    if (!copy) ERROR_raise(kBracketConversionSource, __LINE__, kBracketConversionFailed, "newSketchTag != NULL_TAG");
    const tag_t sketch = SKETCH_ask_sketch_of_feature(copy);
    // The sketch takes the rule's dimensions by their comments.
    static const struct {
        const char* comment;
        const char* rule;
    } kDimensions[] = {{"END 1 RADIUS (S1)", "end1_radius"},       {"END 2 RADIUS (S2)", "end2_radius"},
                       {"HORIZONTAL FLAT (N2)", "horizontal_flat"}, {"HORIZONTAL LENGTH (L2)", "horizontal_length"},
                       {"VERTICAL FLAT (N1)", "vertical_flat"},     {"VERTICAL LENGTH (L1)", "vertical_length"}};
    for (EXP_expression* e : SKET_ask_exps_of_sketch(sketch)) {
        const std::string comment = ExpZr::ExtractComment(e).str();
        if (comment.empty()) continue;
        if (strcasecmp(comment.c_str(), "REF") == 0) {
            EXP_set_exp_visibility(e, true);
            EXP_edit_exp(OM_ask_object_tag(CONTEXT_ask_work_part()), e, EXP_ask_name(MEASURE_ask_expression(measure)));
            EXP_set_comment(e, "REF");
            EXP_set_exp_visibility(e, false);
            continue;
        }
        const char* rule = nullptr;
        for (const auto& d : kDimensions)
            if (comment == d.comment) rule = d.rule;
        if (kind.h1Comment && comment == kind.h1Comment) rule = kind.h1Rule;
        if (rule) TransferExpressionForConversion(SHIPZR_ask_zr_expression(instance.c_str(), rule), e);
    }
    // A profile made before sections gets one holding its curves.
    FEATURE_RECORD* sweep = Sweep(owner);
    if (!sweep) ERROR_raise(kBracketConversionSource, __LINE__, kBracketConversionFailed, "sweepFrec != NULL");
    CM_profile* profile = SWEEP_ask_profile(sweep);
    if (!SHIP_UTILS_get_section_builder_of_profile(profile)) {
        const double tolerance = MODL_ask_distance_tolerance();
        if (int code = CMP_cnvt_old_profile_by_add_section(profile, tolerance, tolerance, MODL_ask_angle_tolerance()))
            ERROR_raise(kBracketConversionSource, __LINE__, code, nullptr);
    }
    // The web offset and thickness: the rule's, else read from the sweep's limits.
    EXP_expression* limits[2] = {nullptr, nullptr};
    SWEEP_ask_limits(sweep, &limits[0], &limits[1]);
    if (!limits[0] || !limits[1])
        ERROR_raise(kBracketConversionSource, __LINE__, kBracketConversionFailed, "sweep limits");
    const tag_t work = OM_ask_object_tag(CONTEXT_ask_work_part());
    const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
    if (!webOffset) webOffset = EXP_create_sys_exp_with_units_all_errors(work, FormulaOf(limits[0]).c_str(), length);
    if (!webThickness) {
        const double start = EXP_ask_value_of_exp(limits[0]), end = EXP_ask_value_of_exp(limits[1]);
        webThickness = EXP_create_sys_exp_with_units_all_errors(work, FormatC("%g", end - start).c_str(), length);
    }
    // The sweep's limits follow the web offset and thickness.
    const std::string heelName = EXP_ask_name(webOffset), thicknessName = EXP_ask_name(webThickness);
    EditLimit(limits[0], work, heelName);
    EditLimit(limits[1], work, FormatC("%s + %s", heelName.c_str(), thicknessName.c_str()));
    UPDATE_log_object_to_update(copy);
    SKETCH_update(sketch, SKETCH_UPDATE_EXPRESSIONS | SKETCH_UPDATE_FEATURE);
    // The frame of the planes and the heel point, moved by the heel offset.
    Math::Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Math::Point3 origin;
    SHIP_BRACKET_find_sketch_translation(NULL_TAG, placement, reference, heel, &x, &y, &z, &origin);
    const double h = EXP_ask_value_of_exp(webOffset);
    const double xs[3] = {x.x, x.y, x.z}, ys[3] = {y.x, y.y, y.z}, zs[3] = {z.x, z.y, z.z};
    const double os[3] = {origin.x + h * z.x, origin.y + h * z.y, origin.z + h * z.z};
    // A section chained from the rule language's curves keeps them (each
    // takes its copy's geometry); one made above from the profile's own
    // curves has no rule to match and is refilled like any other.
    const tag_t section = SHIP_UTILS_get_section_builder_of_profile(profile);
    if (GetRuleObjectOfSection(section))
        SHIP_STEEL_update_legacy_section_with_transformed_sketch_curves(sketch, xs, ys, zs, os, section);
    else
        SHIP_STEEL_update_section_with_transformed_sketch_curves(sketch, xs, ys, zs, os, section);
    // The extrusion follows its new section and limits at the next update.
    FREC_mark_out_of_date(sweep);
    // Only the sweep stays of what the rule object made.
    SHIP_CONVERSION_delete_zr_children(OM_ask_object_tag(owner), sweep);
    SetHeelOffset(webOffset);
    SetThickness(webThickness);
    SetPlacementPlane(placement);
    SetReferencePlane(reference);
    SetHeelPoint(heel);
    SetSlaveSketch(copy);
    SetSlaveMeasure(measure);
    SetSlaveExtrude(OM_ask_object_tag(sweep));
}

void Bracket::implement_convert_parms(FEATURE_PARMS* oldParms, FEATURE_RECORD* record, FEATURE_RECORD*) {
    OlderFeatureConvertParms(
        this, oldParms, record, [this] { ConvertZrParms(); },
        [](CM_part* part, FEATURE_RECORD* r) { return ShipJA::CustomBracketBuilderFactory::Create(part, r); },
        kBracketConversionSource);
}

}  // namespace Ship
}  // namespace Vemo
