// Rolling lines of the earlier rule-language generation turned into rolling
// line features in the same record: the faces, angles, distance and start
// point of the rule instance, and the curves it made, taken over.
#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_RollingLine_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/feature.h"
#include "vemo/feature_curves.h"
#include "vemo/klink.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/text.h"

namespace Vemo {
namespace Ship {

namespace {

// Moves a rule-language instance's data into a rolling line feature that takes its place in the
// same record. implement_convert_parms collects the old curves, puts this object into the record,
// fills it with default inputs and then lets ConvertZrParms overwrite what the rules can supply.
// The order matters: ConvertZrParms edits expressions and a collector that must already exist, and
// rounds with a tolerance that must already be set. Rules that give no value leave the defaults
// standing.
const char kRollingConversionSource[] = "src/ship/no/ind/Ship_RollingLineConversion";
// Degrees per radian, 180 / pi: 0.261799 rad becomes about 15.
const double kRollingRadiansToDegrees = 57.29577951308235;

// Runs a reader on the rule `chain` + `rule`; false when the rule gives no
// value of that kind.
template <typename Reader>
bool RollingReadRule(const std::string& chain, const char* rule, Reader read) {
    TEXT_p_t text = TEXT_create((chain + rule).c_str());
    // The reader returns 0 on success. Its code is kept so that the text can be freed on both
    // outcomes.
    const int code = read(text);
    TEXT_free(text);
    return code == 0;
}

// The value goes in as text with six decimals, so finer digits are lost. The edit itself triggers
// no update; a failure raises and ends the conversion.
void RollingSetFormula(tag_t part, EXP_expression* e, double value) {
    if (int code = EXP_edit_exp_no_update(part, e, FormatC("%f", value).c_str()))
        ERROR_raise(kRollingConversionSource, __LINE__, code, nullptr);
}

}  // namespace

// Halves go up, also below zero: 14.996 gives 15.0 and -0.125 gives -0.12.
double RollingLine::RoundToHundredths(double value) { return std::floor(100.0 * value + 0.5) / 100.0; }

// The first test also catches zero and negative tolerances, which keeps the division below from
// dividing by zero. With 0.25, 500.13 gives floor(2001.02) * 0.25 = 500.25; with 1.0, 12.347 goes
// to hundredths and gives 12.35.
double RollingLine::RoundByTolerance(double value, double tolerance) {
    if (tolerance <= 1e-10) return value;
    if (tolerance >= 0.9999999999) return RoundToHundredths(value);
    return std::floor(value / tolerance + 0.5) * tolerance;
}

void RollingLine::implement_convert_parms(FEATURE_PARMS* oldParms, FEATURE_RECORD* record, FEATURE_RECORD*) {
    if (!oldParms || !OM::IsSubClass(oldParms->GetClassId(), ZR_feature_parmsClassId))
        ERROR_raisef(kRollingConversionSource, __LINE__, MODL_ERR_BAD_INPUT, "Can't convert from type %s",
                     oldParms ? OM::OM_ask_class_name(oldParms->GetClassId()) : "(none)");
    if (!record) ERROR_raise(kRollingConversionSource, __LINE__, ERROR_NULL_PTR, "No record to convert.");

    // The curves the rule instance made become the feature's; they stop
    // depending on the old feature.
    std::vector<tag_t> curves;
    // Gathered before FREC_replace_parms, while the record still holds the rule instance's
    // parameters.
    OM::Set* children = nullptr;
    SHIP_UTILS_ask_rm_children_of_feature_tree(record, &children);
    if (children) {
        for (tag_t child : children->Members())
            if (CURVE_is_curve(child)) {
                if (es_dcurve_ask_num_links(child) > 0) es_dcurve_delete_link_rec(child);
                curves.push_back(child);
            }
        // Only the set is disposed of; the curves in it are still needed below.
        OM::OM_delete_object(children);
    }

    FREC_replace_parms(record, this);
    // The prefix is a new host string, so it is freed once the record has been named.
    char* name = ask_name_prefix();
    FREC_set_name(record, name);
    SM_free(name);

    PART_part* part = PART_ask_part_of_object(OM_ask_object_tag(record));
    const tag_t partTag = part ? OM_ask_object_tag(part) : NULL_TAG;
    // Opened before the collector and expressions are created and held to the end of the method.
    // Without a part, the current partition is used.
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    // Must come before ConvertZrParms, which rounds the distance by this tolerance.
    SetDistanceTolerance(MODL_ask_distance_tolerance());
    SetAngleTolerance(MODL_ask_angle_tolerance());
    SetHideConstructionProcess(true);
    SetSurface(SC_create_face_collector());
    auto expression = [&](const char* rhs, const UNIT_unit* unit) {
        return EXP_create_sys_exp_with_units_all_errors(partTag, rhs, unit);
    };
    // These four start values remain wherever ConvertZrParms finds no rule value; the planar
    // radius limit is never read from a rule.
    SetOffset(expression("500.0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
    SetAngle(expression("15.0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE)));
    SetAngleDivisions(expression("3.0", nullptr));
    SetPlanarRadiusLimit(expression("1000000.0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));

    ConvertZrParms(record);

    if (!curves.empty()) {
        std::string text;
        int layer = 1;
        if (ReadCustomerDefault("PMAN_Ship_Rolling_Line_Layer", &text) && !text.empty()) layer = std::atoi(text.c_str());
        for (tag_t c : curves) {
            const int at = PART_ask_layer(c);
            // Curves on a layer within the permitted range stay there; only those outside it are
            // moved to the default layer, or to 1 if that default is missing or empty.
            if (at < PART_LAYER_FIRST || at > PART_LAYER_LAST_USER) PART_set_layer(c, layer);
        }
        SetOutputCurves(curves);
    }
    SHIP_UTILS_detach_brefs_of_feature_tree(record, -1, false);
}

void RollingLine::ConvertZrParms(FEATURE_RECORD* record) {
    // Set before the early returns, so an instance without a rule name or faces is marked as
    // converted too.
    SetAlgorithmVersion(0);
    const char* full = record ? SHIPZR_get_object_full_rule_name(OM_ask_object_tag(record)) : nullptr;
    if (!full) return;
    const std::string chain = full;
    int count = 0;
    tag_t* faces = nullptr;
    const bool haveFaces =
        RollingReadRule(chain, "face:", [&](TEXT_s* t) { return SHIPZR_ask_zr_objs_list(t, &count, &faces); });
    std::vector<tag_t> faceList;
    if (haveFaces)
        for (int i = 0; i < count; ++i) faceList.push_back(faces[i]);
    // The tags have been copied into the vector, so the host's array can go before the early
    // return.
    SM_free(faces);
    // Without faces, none of the other rules is read: the defaults stay and the collector stays
    // empty, which ImplementCheck reports as an error.
    if (faceList.empty()) return;

    const tag_t partTag = OM_ask_object_tag(PART_ask_part_of_object(OM_ask_object_tag(record)));
    double value = 0;
    // The rule gives radians and the expression takes degrees: 0.0872665 rad becomes 5.0. The
    // shared value is used only after a successful read, so a failed one cannot pass on the
    // previous number.
    if (RollingReadRule(chain, "deltaAngle:", [&](TEXT_s* t) { return SHIPZR_ask_zr_double(t, &value); }))
        RollingSetFormula(partTag, m_angleDivisions, RoundToHundredths(value * kRollingRadiansToDegrees));
    if (RollingReadRule(chain, "rangeAngle:", [&](TEXT_s* t) { return SHIPZR_ask_zr_double(t, &value); }))
        RollingSetFormula(partTag, m_angle, RoundToHundredths(value * kRollingRadiansToDegrees));
    // Rounded by the distance tolerance instead of to hundredths: 499.9996 with a tolerance of
    // 0.01 becomes 500.
    if (RollingReadRule(chain, "constantDistance:", [&](TEXT_s* t) { return SHIPZR_ask_zr_double(t, &value); }))
        RollingSetFormula(partTag, m_offset, RoundByTolerance(value, GetDistanceTolerance()));
    double point[3];
    if (RollingReadRule(chain, "startPoint:", [&](TEXT_s* t) { return SHIPZR_ask_zr_point_coords(t, point); }))
        SetPointOnFace(Math::Point3{point[0], point[1], point[2]});
    // Emptied first so that the collector holds the converted faces and nothing else.
    SC_collector_reset(m_surface);
    SC_add_faces_rule(m_surface, faceList);
}

}  // namespace Ship
}  // namespace Vemo
