// The older profile cutout from a rule-language profile cutout: a slave
// profile made anew along a guide curve of the guide body, with the rule's
// sweep as its extrusion and the library section of the body's size and
// the cutout size; the rule's pierce faces and booleans taken over; every
// other slave of the rule's features let go.
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_ProfileBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipProfileCutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ProfileCutout_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/endcuts/ship_profile_cutout_faces.h"
#include "ship/no/ind/profiles/Ship_ProfileConversion.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "ship/no/ind/steel/ship_conversion_children.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/part.h"
#include "vemo/profile.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/sweep_extruded.h"
#include "vemo/text.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

const char kProfileCutoutConversionSource[] = "src/ship/no/ind/Ship_ProfileCutoutConversion";
// A cutout whose booleans do not match its pierce faces.
const int kInvalidCutout = 3685083;

// A section of the work part with the tolerances conversions use, holding
// the curves as one rule.
SC_section* sectionOf(const std::vector<tag_t>& curves) {
    const double distance = MODL_ask_distance_tolerance(), angle = MODL_ask_angle_tolerance();
    const tag_t section = SC_create_section();
    SC_section_set_tolerances(section, 0.95 * distance, distance, angle);
    const double origin[3] = {0, 0, 0};
    SC_section_add_curves_rule(section, curves, 1e-8, 1e-8, 1e-10, origin);
    return static_cast<SC_section*>(TAG_ask_pointer_of_tag(section));
}

// The guide curve of a profile body: along the edge its moulding-line and
// base-line faces share, over every edge of the body on that edge's curve.
tag_t GuideCurve(tag_t body) {
    const tag_t edge =
        ProfileCutoutCommonEdge(ProfileCutoutFaceOfRole(body, "MOLDINGLINE"), ProfileCutoutFaceOfRole(body, "BASELINE"));
    const tag_t kernelEdge = edge ? TOPOL_ask_kernel_entity(edge) : NULL_TAG;
    tag_t curve = NULL_TAG;
    if (!kernelEdge || QG_EDGE_ask_curve(kernelEdge, &curve) || !curve) return NULL_TAG;
    double t0 = 0, t1 = 0;
    bool first = true;
    for (tag_t e : BODY_ask_edges(body)) {
        const tag_t k = TOPOL_ask_kernel_entity(e);
        tag_t c = NULL_TAG;
        QG_INTERVAL_t interval{};
        if (!k || QG_EDGE_ask_curve(k, &c) || c != curve || QG_EDGE_find_interval(k, &interval)) continue;
        if (first || interval.value[0] < t0) t0 = interval.value[0];
        if (first || interval.value[1] > t1) t1 = interval.value[1];
        first = false;
    }
    if (first) return NULL_TAG;
    if (Kernel::ClassOf(curve) == QG_CLASS_line) {
        double a[3], b[3];
        QG_CURVE_eval(curve, t0, 0, a);
        QG_CURVE_eval(curve, t1, 0, b);
        const double back = 1.0 / Units::PartToKernel();
        for (int i = 0; i < 3; ++i) {
            a[i] *= back;
            b[i] *= back;
        }
        tag_t line = NULL_TAG;
        SHIP_ENDCUT_UTILS_create_line(OM_ask_object_tag(CONTEXT_ask_work_part()), a, b, &line);
        return line;
    }
    const double interval[2] = {t0, t1};
    tag_t trimmed = NULL_TAG;
    return kcrvev(curve, interval, &trimmed) ? NULL_TAG : trimmed;
}

// The output curve of a curve-length feature in a section of its own.
SC_section* SectionOfCurveLength(tag_t feature) {
    int count = 0;
    tag_t* curves = nullptr;
    SC_CURVE_ask_feature_curves(OlderFeatureRecordOf(feature), &count, &curves);
    return sectionOf(Kernel::Take(count, curves));
}

}  // namespace

void ProfileCutout::ConvertZrParms() {
    FEATURE_RECORD* owner = AskOwningRecord();
    if (!owner) return;
    std::string chain, instance;
    OlderFeatureRuleNames(owner, &chain, &instance);
    const std::vector<tag_t> guideBodies = OlderFeatureRuleObjects(chain + "guideBody:");
    // Without a guide body there is no guide, no face and no name.
    if (guideBodies.empty()) ERROR_raise(kProfileCutoutConversionSource, __LINE__, kInvalidCutout, "guideBody");
    const tag_t guideBody = guideBodies.front();
    bool linear = false;
    {
        TEXT_p_t rule = TEXT_create((chain + "linear?:").c_str());
        if (SHIPZR_ask_zr_boolean(rule, &linear)) linear = false;
        TEXT_free(rule);
    }
    const std::string cutoutSize = OlderFeatureRuleString(chain + "cutOutSize:");
    // The guide comes first: a body that gives none stops the conversion
    // before anything is made.
    const tag_t guideCurve = GuideCurve(guideBody);
    if (!guideCurve) ERROR_raise(kProfileCutoutConversionSource, __LINE__, kInvalidCutout, "guide curve");
    const tag_t work = OM_ask_object_tag(CONTEXT_ask_work_part());
    const UNIT_unit* none = UNIT_ask_default_unit_obj_for_measure(-1);
    EXP_expression* zero[5];
    for (EXP_expression*& e : zero) e = EXP_create_sys_exp_with_units_all_errors(work, "0", none);
    SC_section* guide = sectionOf({guideCurve});
    // Curve lengths over the whole guide: one for the profile, one for its
    // end cuts.
    const double start = EXP_ask_value_of_exp(zero[0]), end = EXP_ask_value_of_exp(zero[1]);
    const tag_t curveLength = CreateCurveLengthForConversion(guide, start, end);
    const tag_t endCutLength = CreateCurveLengthForConversion(guide, start, end);
    // Frames for the two end cuts and for the sections along the guide.
    const tag_t startCsys = CreateAbsoluteDatumCsys(true), endCsys = CreateAbsoluteDatumCsys(true);
    const tag_t csys = CreateAbsoluteDatumCsys(linear);
    // The new profile along the guide, on the guide body's base-line face.
    FEATURE_RECORD* profileRecord = nullptr;
    if (int code = CM_create_frec(owner->GetPart(), ProfileClassId, &profileRecord))
        ERROR_raise(kProfileCutoutConversionSource, __LINE__, code, nullptr);
    auto* profile = static_cast<Profile*>(profileRecord->GetParms());
    profile->SetGuideSection(guide);
    profile->SetFaceOffsetExpression(zero[2]);
    profile->SetGuideOffsetExpression(zero[3]);
    profile->SetAngleOfRotation(zero[4]);
    profile->SetSlaveEndCutCurveLength(endCutLength);
    profile->SetEndCutSection(SectionOfCurveLength(endCutLength));
    profile->SetSlaveCurveLength(curveLength);
    profile->SetCurveLengthSection(SectionOfCurveLength(curveLength));
    profile->SetUseExtrude(linear);
    profile->SetStartECCoordSystem(startCsys);
    profile->SetEndECCoordSystem(endCsys);
    profile->SetFaceOffsetVector(true);
    const tag_t faces = SC_create_face_collector();
    if (tag_t base = ProfileCutoutFaceOfRole(guideBody, "BASELINE")) SC_add_faces_rule(faces, {base});
    profile->SetSelectFace(static_cast<SC_collector*>(TAG_ask_pointer_of_tag(faces)));
    profile->SetSectionType(1);
    // Its section comes from the library, by the body's size and the cutout
    // size.
    std::string name;
    ProfileCutoutLibraryName(guideBody, cutoutSize, &name);
    profile->SetCreateFromLibString(true);
    profile->SetFullLibString(name.c_str());
    // The rule's sweep becomes the profile's extrusion.
    const tag_t sweep = OlderFeatureRuleChild(chain + "sweptFeature:");
    if (FEATURE_RECORD* sweepRecord = OlderFeatureRecordOf(sweep)) {
        FREC_release_slave_feature(owner, sweepRecord);
        if (SWEEP_is_an_extruded_frec(sweepRecord)) {
            CM_profile* old = SWEEP_ask_profile(sweepRecord);
            const double tolerance = MODL_ask_distance_tolerance();
            if (!SHIP_UTILS_get_section_builder_of_profile(old))
                if (int code = CMP_cnvt_old_profile_by_add_section(old, tolerance, tolerance, MODL_ask_angle_tolerance()))
                    ERROR_raise(kProfileCutoutConversionSource, __LINE__, code, nullptr);
        }
    }
    profile->SetSlaveExtrude(sweep);
    // A straight profile has one frame; a curved one places its section
    // frames along the guide.
    if (linear) {
        profile->SetCoordSystem(csys);
    } else {
        profile->SetCsysElementsCount(1);
        profile->SetCsysElements(0, csys);
        PlaceSweepFramesForConversion(profile);
    }
    int status = CM_include_frec(profileRecord, true);
    if (!status) status = CM_apply_frec(profileRecord, true);
    if (!status) UPDATE_log_object_created(OM_ask_object_tag(profileRecord));
    // The profile builder builds the profile's sketch and slaves from
    // the library name.
    ShipJA::ProfileBuilder* builder = ShipJA::ProfileBuilderFactory::Create(owner->GetPart(), profileRecord);
    try {
        builder->SetFullLibString(name.c_str());
        builder->SetFaceOffsetVector(true);
        builder->SetCreateFromLibString(true);
        FEATURE_RECORD* made = profileRecord;
        if (int code = builder->commit_feature(&made))
            ERROR_raise(kProfileCutoutConversionSource, __LINE__, code, nullptr);
    } catch (...) {
        JAX_destroy_builder(builder);
        throw;
    }
    UPDATE_log_object_to_delete(OM_ask_object_tag(builder));
    // The rule's booleans and its sweep stay; every other slave of the rule
    // and of its cutouts goes.
    const std::vector<tag_t> booleans = OlderFeatureRuleObjects(chain + "cutouts:booleans:");
    std::set<tag_t> keep(booleans.begin(), booleans.end());
    keep.insert(sweep);
    SHIP_CONVERSION_release_zr_children(OlderFeatureRecordOf(OlderFeatureRuleChild(chain + "cutouts:")), keep);
    SHIP_CONVERSION_release_zr_children(owner, keep);
    SetProfileBref(static_cast<BREF*>(TAG_ask_pointer_of_tag(BREF_ask_bref_of_eidbody(guideBody))));
    SetSize(cutoutSize.c_str());
    const std::vector<tag_t> pierce = OlderFeatureRuleObjects(chain + "pierceFaces:");
    SetPierceFacesCount(static_cast<int>(pierce.size()));
    for (std::size_t i = 0; i < pierce.size(); ++i) SetPierceFaces(static_cast<int>(i), pierce[i]);
    SetSlaveExtrude(OM_ask_object_tag(profileRecord));
    // Pierce faces without booleans would cut nothing.
    if (!pierce.empty() && booleans.empty())
        ERROR_raise(kProfileCutoutConversionSource, __LINE__, kInvalidCutout,
                    "This cutout has an invalid cutout(boolean).");
    SetCutoutBooleanCount(static_cast<int>(booleans.size()));
    for (std::size_t i = 0; i < booleans.size(); ++i) {
        if (!booleans[i])
            ERROR_raise(kProfileCutoutConversionSource, __LINE__, kInvalidCutout,
                        "This cutout has an invalid cutout(boolean).");
        SetCutoutBoolean(static_cast<int>(i), booleans[i]);
    }
    // The new profile and the booleans become hidden, unselectable slaves.
    std::vector<tag_t> slaves{OM_ask_object_tag(profileRecord)};
    slaves.insert(slaves.end(), booleans.begin(), booleans.end());
    for (tag_t tag : slaves) {
        FEATURE_RECORD* slave = OlderFeatureRecordOf(tag);
        FREC_add_slave_feature(owner, slave, true);
        FREC_set_slave_setting(slave, 1, false);
        FREC_set_slave_setting(slave, 2, false);
    }
}

void ProfileCutout::implement_convert_parms(FEATURE_PARMS* oldParms, FEATURE_RECORD* record, FEATURE_RECORD*) {
    OlderFeatureConvertParms(
        this, oldParms, record, [this] { ConvertZrParms(); },
        [](CM_part* part, FEATURE_RECORD* r) { return ShipJA::ShipProfileCutoutBuilderFactory::Create(part, r); },
        kProfileCutoutConversionSource);
}

}  // namespace Ship
}  // namespace Vemo
