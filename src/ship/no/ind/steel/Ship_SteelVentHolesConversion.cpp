// The steel vent holes from rule-language vent holes: faces, guide, flags
// and expressions read from the rule, a copy of the library cutout sketch of
// the rule's cut type driven by the rule's dimensions, and the rule's
// extrusions taken over as the slave extrusions in hole order. Everything is
// checked before anything is changed: a missing library sketch, a rule
// without extrusions, boolean features that do not pair with them or an
// instance name that would change the rule paths stop the conversion with
// the check's text, the part as it was.
#include <strings.h>

#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_SteelVentHolesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelVentHoles_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/endcuts/Ship_EndCutConversion.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_internal.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_zr.h"
#include "vemo/extrude.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/profile.h"
#include "vemo/sc.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sweep_extruded.h"
#include "vemo/text.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

const char kSteelVentHolesConversionSource[] = "src/ship/no/ind/Ship_SteelVentHolesConversion";
// What a conversion that cannot go on raises, with the check that failed.
const int kVentHolesConversionFailed = 3685083;
// The cutout library of the template library.
const int kVentHolesCutoutLibrary = 2;

const char* VentHolesSketchNameOfType(int type) {
    switch (type) {
        case 2: return "RECTANGULAR";
        case 3: return "MANHOLE";
        case 4: return "ELLIPSE";
        default: return "CIRCULAR";
    }
}

[[noreturn]] void VentHolesConversionStops(int line, const char* check) {
    ERROR_raise(kSteelVentHolesConversionSource, line, kVentHolesConversionFailed, check);
}

bool VentHolesRuleBoolean(const std::string& path) {
    TEXT_p_t text = TEXT_create(path.c_str());
    bool value = false;
    const int code = SHIPZR_ask_zr_boolean(text, &value);
    TEXT_free(text);
    return code == 0 && value;
}

// A name taken from the part that would end a rule path early or quote
// into it.
bool VentHolesNameIsPlain(const std::string& name) { return name.find_first_of(":\"'") == std::string::npos; }

// The copy's dimensions named by their comments take the rule's.
void VentHolesTransferDimensions(tag_t sketch, const std::string& instance) {
    static const struct {
        const char* comment;
        const char* rule;
    } kDimensions[] = {{"WIDTH (L)", "cutout_width"}, {"HEIGHT (B)", "cutout_height"}, {"RADIUS (RE)", "cutout_radius"}};
    for (EXP_expression* e : SKET_ask_exps_of_sketch(sketch)) {
        const std::string comment = ExpZr::ExtractComment(e).str();
        for (const auto& d : kDimensions)
            if (!comment.empty() && strcasecmp(comment.c_str(), d.comment) == 0)
                TransferExpressionForConversion(SHIPZR_ask_zr_expression(instance.c_str(), d.rule), e);
    }
}

// An extrusion of the rule language whose profile was made before sections
// gets a section holding its curves.
void VentHolesGiveSection(FEATURE_RECORD* extrude) {
    if (!extrude || !SWEEP_is_an_extruded_frec(extrude)) return;
    CM_profile* profile = SWEEP_ask_profile(extrude);
    if (SHIP_UTILS_get_section_builder_of_profile(profile)) return;
    const double tolerance = MODL_ask_distance_tolerance();
    if (int code = CMP_cnvt_old_profile_by_add_section(profile, tolerance, tolerance, MODL_ask_angle_tolerance()))
        ERROR_raise(kSteelVentHolesConversionSource, __LINE__, code, ERROR_decode(code));
}

bool VentHolesIsExtrude(FEATURE_RECORD* slave) { return EXTRUDE_ask_parms(slave) || SWEEP_is_an_extruded_frec(slave); }
bool VentHolesIsBoolean(FEATURE_RECORD* slave) { return FREC_ask_name(slave).str().rfind("META", 0) == 0; }

// The guide: a new section of the curves, starting at the point.
tag_t VentHolesGuideSection(const std::vector<tag_t>& curves, const double start[3]) {
    const double distance = MODL_ask_distance_tolerance();
    const tag_t section = SC_create_section();
    SC_section_set_tolerances(section, 0.95 * distance, distance, MODL_ask_angle_tolerance());
    SC_section_add_curves_rule(section, curves, 0.95 * distance, distance, MODL_ask_angle_tolerance(), start);
    tag_t member = NULL_TAG;
    double at[3] = {0, 0, 0};
    if (SC_section_ask_start(section, &member, at)) {
        const double dx = at[0] - start[0], dy = at[1] - start[1], dz = at[2] - start[2];
        if (dx * dx + dy * dy + dz * dz > distance * distance) SC_section_reverse_first_loop(section);
    }
    return section;
}

// What a conversion needs that must be there before anything changes.
struct VentHolesConversionPlan {
    std::string chain, instance;
    tag_t library = NULL_TAG;
    std::vector<FEATURE_RECORD*> extrudes, booleans, others;
};

// The checks of a conversion, raising 3685083 with the failed check's text:
// a plain instance name, the library sketch of the cut type, at least one
// extrusion among the record's slaves and, when boolean features are there,
// one for each extrusion.
VentHolesConversionPlan VentHolesCheckConversion(FEATURE_RECORD* owner) {
    if (!owner) VentHolesConversionStops(__LINE__, "false");
    VentHolesConversionPlan plan;
    OlderFeatureRuleNames(owner, &plan.chain, &plan.instance);
    if (!VentHolesNameIsPlain(plan.instance))
        VentHolesConversionStops(__LINE__, "instance name without ':' or quotes");
    const int type = OlderFeatureRuleInteger(plan.chain + "cutType:");
    plan.library = SHIP_CONVERSION_find_library_sketch(VentHolesSketchNameOfType(type), kVentHolesCutoutLibrary,
                                                       "RAREVIRE_CUTOUT_LIB");
    if (!plan.library) VentHolesConversionStops(__LINE__, "sketchTag != NULL_TAG");
    for (FEATURE_RECORD* slave : FREC_ask_slave_features(owner)) {
        if (VentHolesIsExtrude(slave))
            plan.extrudes.push_back(slave);
        else if (VentHolesIsBoolean(slave))
            plan.booleans.push_back(slave);
        else
            plan.others.push_back(slave);
    }
    if (plan.extrudes.empty()) VentHolesConversionStops(__LINE__, "!extrudeFrecTagList.empty()");
    if (!plan.booleans.empty() && plan.booleans.size() != plan.extrudes.size())
        VentHolesConversionStops(__LINE__, "extrudeFrecTagList.size() == booleanFrecTagList.size()");
    return plan;
}

}  // namespace

void SteelVentHoles::ConvertZrParms() {
    const VentHolesConversionPlan plan = VentHolesCheckConversion(AskOwningRecord());
    FEATURE_RECORD* owner = AskOwningRecord();
    const std::string& chain = plan.chain;
    const std::string& instance = plan.instance;
    const tag_t library = plan.library;
    const std::vector<FEATURE_RECORD*>& extrudes = plan.extrudes;
    const std::vector<FEATURE_RECORD*>& booleans = plan.booleans;
    const std::vector<FEATURE_RECORD*>& others = plan.others;

    const std::vector<tag_t> faces = OlderFeatureRuleObjects(chain + "faces:");
    const std::vector<tag_t> curves = OlderFeatureRuleObjects(chain + "curves:");
    double start[3] = {0, 0, 0};
    TEXT_p_t startRule = TEXT_create((chain + "sectionStartPoint:").c_str());
    SHIPZR_ask_zr_point_coords(startRule, start);
    TEXT_free(startRule);
    // Read as the rule keeps them; the trims are not taken over.
    OlderFeatureRuleObjects(chain + "bound2FromUI:");
    OlderFeatureRuleObjects(chain + "bound1FromUI:");
    EXP_expression* guideOffset = SHIPZR_ask_zr_expression(instance.c_str(), "guide_offset");
    const bool reverse = VentHolesRuleBoolean(chain + "switchCurveSegment:");
    const bool equal = VentHolesRuleBoolean(chain + "equalSpacing:");
    const int count = OlderFeatureRuleInteger(chain + "count:");
    EXP_expression* spacing = SHIPZR_ask_zr_expression(instance.c_str(), "cutout_spacing");
    EXP_expression* angle = SHIPZR_ask_zr_expression(instance.c_str(), "cutout_angle");
    EXP_expression* startOffset = SHIPZR_ask_zr_expression(instance.c_str(), "Start_Offset");
    EXP_expression* endOffset = SHIPZR_ask_zr_expression(instance.c_str(), "End_Offset");

    // From here on the part changes.
    const tag_t copy = CopySketchForConversion(library);
    if (!copy) VentHolesConversionStops(__LINE__, "newSketchTag != NULL_TAG");
    const tag_t sketch = SKETCH_ask_sketch_of_feature(copy);
    VentHolesTransferDimensions(sketch, instance);
    UPDATE_log_object_to_update(copy);
    SKETCH_update(sketch, SKETCH_UPDATE_EXPRESSIONS | SKETCH_UPDATE_FEATURE);
    if (!spacing)
        spacing = EXP_create_sys_exp_with_units_all_errors(
            OM_ask_object_tag(PART_ask_part_of_object(OM_ask_object_tag(owner))), "0",
            UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
    for (FEATURE_RECORD* extrude : extrudes) VentHolesGiveSection(extrude);
    for (FEATURE_RECORD* slave : FREC_ask_slave_features(owner)) FREC_release_slave_feature(owner, slave);
    for (FEATURE_RECORD* other : others) UPDATE_log_object_to_delete(OM_ask_object_tag(other));

    SetTargetFaceCount(0);
    for (std::size_t i = 0; i < faces.size(); ++i) SetTargetFace(static_cast<int>(i), faces[i]);
    SetSectionGuide(static_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(VentHolesGuideSection(curves, start))));
    SetStartTrimRef(NULL_TAG);
    SetEndTrimRef(NULL_TAG);
    SetSlaveSketch(copy);
    SetSlaveExtrudeCount(0);
    for (std::size_t i = 0; i < extrudes.size(); ++i)
        SetSlaveExtrude(static_cast<int>(i), OM_ask_object_tag(extrudes[i]));
    SetGuideOffset(guideOffset);
    SetReverseGuideOffset(reverse);
    SetEqualSpacing(equal);
    SetNumVents(count);
    SetVentSpacing(spacing);
    SetAngularDim(angle);
    SetOnPathStartOffset(startOffset);
    SetOnPathEndOffset(endOffset);
    SetSymmetricOffset(false);

    std::vector<OlderFeatureSlave> slaves = {{copy, true, false, false, false}};
    for (FEATURE_RECORD* extrude : extrudes) slaves.push_back({OM_ask_object_tag(extrude), true, false, false, false});
    OlderFeatureAttachSlaves(owner, slaves);
    for (std::size_t i = 0; i < booleans.size(); ++i)
        OlderFeatureAttachSlaves(extrudes[i], {{OM_ask_object_tag(booleans[i]), false, false, false, false}});
}

void SteelVentHoles::implement_convert_parms(FEATURE_PARMS* oldParms, FEATURE_RECORD* record, FEATURE_RECORD*) {
    OlderFeatureCheckConvertible(oldParms, kSteelVentHolesConversionSource);
    // The library part is loaded whole before anything is read; the work
    // occurrence stays as it was.
    { Library::TemplateScope loaded; }
    // Checked while the record still holds the rule's parameters, so that a
    // conversion that cannot go on leaves the record as it was.
    VentHolesCheckConversion(record);
    OlderFeatureConvertParms(
        this, oldParms, record, [this] { ConvertZrParms(); },
        [](CM_part* part, FEATURE_RECORD* r) { return ShipJA::SteelVentHolesBuilderFactory::Create(part, r); },
        kSteelVentHolesConversionSource);
}

}  // namespace Ship
}  // namespace Vemo
